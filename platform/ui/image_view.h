// Image views and progress indicators.
#pragma once

#include <memory>

#include "platform/ui/control.h"
#include "platform/ui/image.h"

namespace ui {

enum ImageScaling {
    ImageScaleProportionallyDown = 0,
    ImageScaleAxesIndependently = 1,
    ImageScaleNone = 2,
    ImageScaleProportionallyUpOrDown = 3
};
enum ImageAlignment {
    ImageAlignCenter = 0,
    ImageAlignTop = 1,
    ImageAlignTopLeft = 2,
    ImageAlignTopRight = 3,
    ImageAlignLeft = 4,
    ImageAlignBottom = 5,
    ImageAlignBottomLeft = 6,
    ImageAlignBottomRight = 7,
    ImageAlignRight = 8
};
enum ImageFrameStyle {
    ImageFrameNone = 0,
    ImageFramePhoto = 1,
    ImageFrameGrayBezel = 2,
    ImageFrameGroove = 3,
    ImageFrameButton = 4
};

class ImageView : public Control {
public:
    explicit ImageView(const Rect& frame = Rect());

    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);  // nullptr: nothing drawn
    ImageScaling imageScaling() const { return scaling_; }
    void setImageScaling(ImageScaling s);
    ImageAlignment imageAlignment() const { return alignment_; }
    void setImageAlignment(ImageAlignment a);
    ImageFrameStyle imageFrameStyle() const { return frameStyle_; }
    void setImageFrameStyle(ImageFrameStyle s);

    // Where the image is drawn within the bounds (empty without an image).
    Rect imageRect() const;

    void mouseDown(const Event&) override {}  // image views take no clicks of their own
    void drawRect(const Rect& dirtyRect) override;

protected:
    // Whether a disabled view draws its image at half opacity; a subclass that veils the image
    // itself answers NO.
    virtual bool dimsImageWhenDisabled() const { return true; }

private:
    std::shared_ptr<Image> image_;
    ImageScaling scaling_ = ImageScaleProportionallyDown;
    ImageAlignment alignment_ = ImageAlignCenter;
    ImageFrameStyle frameStyle_ = ImageFrameNone;
};

enum ProgressIndicatorStyle { ProgressIndicatorBarStyle = 0, ProgressIndicatorSpinningStyle = 1 };

class ProgressIndicator : public View {
public:
    explicit ProgressIndicator(const Rect& frame = Rect());

    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    void setMinValue(double v);
    void setMaxValue(double v);
    double doubleValue() const { return value_; }
    void setDoubleValue(double v);  // clamped to the limits
    void incrementBy(double delta) { setDoubleValue(value_ + delta); }
    bool isIndeterminate() const { return indeterminate_; }
    void setIndeterminate(bool on);
    ProgressIndicatorStyle style() const { return style_; }
    void setStyle(ProgressIndicatorStyle s);
    // Animation is recorded, not run: the bar shows its value.
    void startAnimation(Responder*) { animating_ = true; }
    void stopAnimation(Responder*) { animating_ = false; }
    bool isAnimating() const { return animating_; }
    void setUsesThreadedAnimation(bool on) { threaded_ = on; }
    bool usesThreadedAnimation() const { return threaded_; }
    void setDisplayedWhenStopped(bool on) { displayedWhenStopped_ = on; }

    void drawRect(const Rect& dirtyRect) override;

private:
    double min_ = 0, max_ = 100, value_ = 0;
    bool indeterminate_ = true;
    ProgressIndicatorStyle style_ = ProgressIndicatorBarStyle;
    bool animating_ = false, threaded_ = false, displayedWhenStopped_ = true;
};

}  // namespace ui
