/*
 * Fits a pattern's picture into its tile and draws it turned and mirrored. setImage does all the
 * arithmetic, moving the view and storing a transform, so that drawRect only has to apply it.
 * Clicks are passed on in the name of the superview.
 */
#include "ui/module/views/color_pattern_image_view.h"

#include <cmath>

#include "platform/ui/graphics_context.h"
#include "ui/module/base/display_transform.h"
#include "ui/module/base/unit_helpers.h"
#include "ui/module/views/color_pattern_frame_view.h"

ZEZ1800_ColorPatternImageView::ZEZ1800_ColorPatternImageView(const ui::Rect& frame) : ui::View(frame) {}

void ZEZ1800_ColorPatternImageView::setImage(std::shared_ptr<ui::Image> image, std::int32_t rotation, bool mirror) {
    mImage = std::move(image);
    setNeedsDisplay(true);
    if (!mImage) return;
    ui::Size shown = mImage->size();
    // A quarter turn exchanges the sides, so W and H are the sides as seen on screen.
    if (rotation == 90 || rotation == 270) std::swap(shown.width, shown.height);
    const double W = shown.width, H = shown.height;
    // Fitting divides by both sides: an image without area has nothing to fit.
    if (!(W > 0) || !(H > 0)) {
        // Drops the previous picture's transform, which makes drawRect stop early.
        mTransform.reset();
        return;
    }
    // The longer side keeps 100: 400 × 300 turned by 90 is seen as 300 × 400 and becomes 75 × 100.
    double width = kBoxSide, height = kBoxSide;
    if (H > W)
        width = toInt32(kBoxSide * W / H);
    else
        height = toInt32(kBoxSide * H / W);
    const ui::Size around = superview() ? superview()->frame().size : ui::Size{width, height};
    const double x = toInt32(std::floor(0.5 * (around.width - width)));
    const double y = toInt32(std::floor(0.5 * (around.height - height)));
    setFrame(ui::Rect(x, y, width, height));

    ui::AffineTransform t = uim::displayTransform(rotation, mirror, width, height);
    // Lets drawRect use the image's own, unturned size; in the example above the scale is 75 / 300
    // = 0.25.
    t.scaleBy(width / W);
    mTransform = t;
}

void ZEZ1800_ColorPatternImageView::mouseDown(const ui::Event&) {
    if (!mPostNotification) return;
    zez1800::postPatternClick(*this, superview());
}

void ZEZ1800_ColorPatternImageView::drawRect(const ui::Rect& dirtyRect) {
    if (!mImage) {
        ui::View::drawRect(dirtyRect);
        return;
    }
    if (!mTransform) return;
    // Keeps the transform from affecting whatever is drawn afterwards.
    ui::GraphicsContext::saveGraphicsState();
    mTransform->concat();
    const ui::Size s = mImage->size();
    mImage->drawInRect(ui::Rect(0, 0, s.width, s.height), ui::Rect(), ui::CompositeSourceOver, 1.0);
    ui::GraphicsContext::restoreGraphicsState();
}
