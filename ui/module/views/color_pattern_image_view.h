// ZEZ1800_ColorPatternImageView: the image of one colour pattern, fitted into a 100 × 100 box
// centred in its tile and rotated and mirrored like the crop. A click posts
// "MouseClickOnColorPatternFrameViewPost" with the tile (the superview) as object, unless posting
// is turned off, when clicks are ignored altogether.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"

class ZEZ1800_ColorPatternImageView : public ui::View {
public:
    static constexpr double kBoxSide = 100;

    explicit ZEZ1800_ColorPatternImageView(const ui::Rect& frame);  // initWithFrame:

    void setPostNotification(bool on) { mPostNotification = on; }
    // rotation in degrees: 0, 90, 180 or 270. No image: the image is cleared, frame and transform
    // stay. An image of no area is kept but not fitted: nothing is drawn, the frame stays.
    void setImage(std::shared_ptr<ui::Image> image, std::int32_t rotation, bool mirror);
    const std::shared_ptr<ui::Image>& image() const { return mImage; }
    const std::optional<ui::AffineTransform>& transform() const { return mTransform; }
    bool ignoresMultiClick() const { return true; }

    void mouseDown(const ui::Event& e) override;
    void drawRect(const ui::Rect& dirtyRect) override;

protected:
    std::shared_ptr<ui::Image> mImage;
    std::optional<ui::AffineTransform> mTransform;
    bool mPostNotification = true;
};
