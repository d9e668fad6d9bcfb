/*
 * Runs a knob press from announcement to release in one call, taking the post names from the
 * constructor and the picture from the subclass, so the three knobs share all the code here.
 */
#include "ui/controls/point_knobs.h"

#include "platform/ns/notification_center.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/window.h"
#include "ui/controls/mouse_down_gate.h"
#include "ui/controls/notification_names.h"

namespace qlcommon {

void PointKnob::mouseDown(const ui::Event&) {
    // An always-open gate: the announcement, then "CONTROL_YES" for every press.
    MouseDownGate().mouseDown(this, names_.down, kControlYes, MouseDownGate::After::EveryClick, {});
    ui::Window* w = window();
    // Without a window there are no events to wait for: the press has been announced, and no drag
    // or up post follows.
    if (!w) return;
    std::shared_ptr<ui::View> keep = sharedView();  // an observer may drop the knob mid-drag
    auto& center = ns::NotificationCenter::defaultCenter();
    // A null event ends the loop too, and then no up post is sent.
    while (std::shared_ptr<ui::Event> next = w->nextEventMatchingMask(ui::LeftMouseUpMask | ui::LeftMouseDraggedMask)) {
        if (next->type() == ui::LeftMouseUp) {
            center.post(names_.up, this);
            return;
        }
        center.post(names_.drag, this);
    }
}

void PointKnob::drawRect(const ui::Rect& dirtyRect) {
    const std::shared_ptr<ui::Image>& image = knobImage();
    if (!image) {
        ui::ImageView::drawRect(dirtyRect);
        return;
    }
    image->compositeToPoint(ui::Point{dirtyRect.minX() - 5, dirtyRect.minY() - 10}, ui::CompositeSourceOver, 1.0);
}

}  // namespace qlcommon
