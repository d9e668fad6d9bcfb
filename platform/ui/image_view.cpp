/*
 * Places and draws an image within a view, and draws a progress bar from a value between two
 * limits. The setters store their value and ask for redisplay; the geometry is worked out anew
 * from the current bounds at each drawing. The image view gets its rectangle from imageRect, which
 * applies scaling first and alignment second. The progress limits both pass through
 * setDoubleValue, so the value is brought back into range whenever a limit moves.
 */
#include "platform/ui/image_view.h"

#include <algorithm>

#include "platform/ui/bezier_path.h"
#include "platform/ui/graphics_context.h"

namespace ui {

ImageView::ImageView(const Rect& frame) : Control(frame) {}

void ImageView::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    setNeedsDisplay(true);
}

void ImageView::setImageScaling(ImageScaling s) {
    scaling_ = s;
    setNeedsDisplay(true);
}

void ImageView::setImageAlignment(ImageAlignment a) {
    alignment_ = a;
    setNeedsDisplay(true);
}

void ImageView::setImageFrameStyle(ImageFrameStyle s) {
    frameStyle_ = s;
    setNeedsDisplay(true);
}

Rect ImageView::imageRect() const {
    // Besides meaning nothing to draw, this keeps a zero width or height from reaching the
    // divisions below.
    if (!image_ || image_->size().width <= 0 || image_->size().height <= 0) return Rect();
    const Rect area = frameStyle_ == ImageFrameNone ? bounds() : InsetRect(bounds(), 2, 2);
    const Size is = image_->size();
    Size s = is;
    switch (scaling_) {
    // The image fills the area, so there is nothing left to align.
    case ImageScaleAxesIndependently: return area;
    case ImageScaleNone: break;
    case ImageScaleProportionallyDown:
    case ImageScaleProportionallyUpOrDown: {
        // The smaller ratio lets the whole image fit: 200 x 100 in an area of 100 x 100 gives
        // min(0.5, 1) = 0.5, so 100 x 50. The down-only mode caps the factor at 1, so small images
        // keep their size.
        double k = std::min(area.width() / is.width, area.height() / is.height);
        if (scaling_ == ImageScaleProportionallyDown) k = std::min(k, 1.0);
        s = Size{is.width * k, is.height * k};
        break;
    }
    }
    // Alignment: horizontal then vertical part of the code, y up (top = max y unless flipped).
    double x = area.midX() - s.width / 2, y = area.midY() - s.height / 2;
    // An axis the alignment doesn't name keeps the centred position computed above: plain left
    // moves x and leaves y in the middle.
    const bool left =
        alignment_ == ImageAlignLeft || alignment_ == ImageAlignTopLeft || alignment_ == ImageAlignBottomLeft;
    const bool right =
        alignment_ == ImageAlignRight || alignment_ == ImageAlignTopRight || alignment_ == ImageAlignBottomRight;
    const bool top = alignment_ == ImageAlignTop || alignment_ == ImageAlignTopLeft || alignment_ == ImageAlignTopRight;
    const bool bottom =
        alignment_ == ImageAlignBottom || alignment_ == ImageAlignBottomLeft || alignment_ == ImageAlignBottomRight;
    if (left) x = area.minX();
    if (right) x = area.maxX() - s.width;
    if (top) y = isFlipped() ? area.minY() : area.maxY() - s.height;
    if (bottom) y = isFlipped() ? area.maxY() - s.height : area.minY();
    return Rect(x, y, s.width, s.height);
}

void ImageView::drawRect(const Rect&) {
    if (frameStyle_ == ImageFrameGrayBezel || frameStyle_ == ImageFrameGroove || frameStyle_ == ImageFramePhoto) {
        Color::colorWithCalibratedWhite(0.62, 1).setStroke();
        // The half-unit inset puts the middle of the 1-unit line at the centre of a pixel row, so
        // it isn't spread over two.
        BezierPath frame = BezierPath::bezierPathWithRect(InsetRect(IntegralRect(bounds()), 0.5, 0.5));
        frame.setLineWidth(1);
        frame.stroke();
    }
    const Rect r = imageRect();
    // Also covers a missing image, for which imageRect is empty, so image_ is not null below.
    if (IsEmptyRect(r)) return;
    image_->drawInRect(r, Rect(), CompositeSourceOver, isEnabled() || !dimsImageWhenDisabled() ? 1.0 : 0.5);
}

ProgressIndicator::ProgressIndicator(const Rect& frame) : View(frame) {}

void ProgressIndicator::setMinValue(double v) {
    min_ = v;
    // Clamps the value again: with value 10, raising the minimum to 20 makes it 20. Lowering the
    // minimum later doesn't bring the 10 back.
    setDoubleValue(value_);
}

void ProgressIndicator::setMaxValue(double v) {
    max_ = v;
    setDoubleValue(value_);
}

void ProgressIndicator::setDoubleValue(double v) {
    // std::clamp requires its lower bound not to exceed the upper one. The limits are set one at a
    // time and may cross for a while, as when the minimum becomes 150 while the maximum is still
    // 100; the range is then 100 to 150.
    value_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    setNeedsDisplay(true);
}

void ProgressIndicator::setIndeterminate(bool on) {
    indeterminate_ = on;
    setNeedsDisplay(true);
}

void ProgressIndicator::setStyle(ProgressIndicatorStyle s) {
    style_ = s;
    setNeedsDisplay(true);
}

void ProgressIndicator::drawRect(const Rect&) {
    if (!animating_ && !displayedWhenStopped_) return;
    const Rect track = InsetRect(IntegralRect(bounds()), 0.5, 0.5);
    BezierPath body = BezierPath::bezierPathWithRoundedRect(track, 3, 3);
    Color::whiteColor().setFill();
    body.fill();
    const double span = max_ - min_;
    // The filled share of the track. Indeterminate bars are full while animating and empty when
    // stopped; equal limits give 0 instead of a division by zero. With limits 0 and 100, a value
    // of 25 fills a quarter.
    const double t = indeterminate_ ? (animating_ ? 1.0 : 0.0) : span == 0 ? 0 : (value_ - min_) / span;
    if (t > 0) {
        Color fill = indeterminate_ ? Color::colorWithCalibratedRed(0.6, 0.74, 0.93, 1)
                                    : Color::colorWithCalibratedRed(0.23, 0.51, 0.86, 1);
        fill.setFill();
        BezierPath::bezierPathWithRoundedRect(Rect(track.minX(), track.minY(), track.width() * t, track.height()), 3, 3)
            .fill();
    }
    // The outline is stroked last so that the fill doesn't cover its inner half.
    Color::colorWithCalibratedWhite(0.62, 1).setStroke();
    body.setLineWidth(1);
    body.stroke();
}

}  // namespace ui
