/*
 * Hides the slider's track, draws a picture as its knob and posts when mouse tracking ends,
 * without calling the base.
 */
#include "ui/module/views/slider_cell.h"

#include "platform/ns/notification_center.h"
#include "platform/ui/graphics_context.h"
#include "ui/module/views/view_names.h"

void ZEZ1800_SliderCell::drawBarInside(const ui::Rect& rect, bool) {
    ui::Color::windowBackgroundColor().setFill();
    ui::RectFill(rect);
}

void ZEZ1800_SliderCell::drawKnob(const ui::Rect& knobRect) {
    if (!_knobImage) return;
    // A knob rectangle at (20, 3) with height 15 puts the picture at (15, 18).
    _knobImage->compositeToPoint(ui::Point{knobRect.minX() - 5, knobRect.minY() + knobRect.height()},
                                 ui::CompositeSourceOver, 1.0);
}

void ZEZ1800_SliderCell::stopTracking(const ui::Point&, const ui::Point&, ui::View*, bool) {
    ns::NotificationCenter::defaultCenter().post(zez1800::kSliderCellStopTrackingPost, this);
}
