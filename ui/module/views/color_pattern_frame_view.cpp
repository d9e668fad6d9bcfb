/*
 * Draws a pattern tile and carries out the click that the tile shares with the image view lying in
 * it. Both report through postPatternClick, which posts first and then swallows the rest of the
 * press. The two outline helpers build the paths that drawRect strokes: the rounded tile, and over
 * it the mark of a selected or based tile.
 */
#include "ui/module/views/color_pattern_frame_view.h"

#include "platform/ns/notification_center.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/window.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/view_support.h"

namespace zez1800 {

void postPatternClick(ui::View& view, const ui::View* tile) {
    // An observer may drop the view while the notification is being delivered.
    std::shared_ptr<ui::Responder> keep = view.keepAlive();
    ns::NotificationCenter::defaultCenter().post(kMouseClickOnColorPatternFrameViewPost, tile);
    // Read after posting, so a view that an observer took out of its window skips the loop.
    ui::Window* w = view.window();
    while (w) {
        std::shared_ptr<ui::Event> next = w->nextEventMatchingMask(ui::LeftMouseUpMask | ui::LeftMouseDraggedMask);
        // Blocks until the button is released; a missing event ends the wait too.
        if (!next || next->type() == ui::LeftMouseUp) break;
    }
}

}  // namespace zez1800

namespace {

// The outline of r with its corners rounded over `corner` points, both control points of each
// curve on the rectangle's corner.
ui::BezierPath roundedOutline(const ui::Rect& r, double corner) {
    ui::BezierPath p = ui::BezierPath::bezierPath();
    const double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    p.moveToPoint({x0 + corner, y0});
    p.lineToPoint({x1 - corner, y0});
    // With both control points on the corner the curve bulges further out than a circular arc. For
    // x1 = 119, y0 = 1 and corner 10 it runs from (109, 1) to (119, 11), pulled towards (119, 1).
    p.curveToPoint({x1, y0 + corner}, {x1, y0}, {x1, y0});
    p.lineToPoint({x1, y1 - corner});
    p.curveToPoint({x1 - corner, y1}, {x1, y1}, {x1, y1});
    p.lineToPoint({x0 + corner, y1});
    p.curveToPoint({x0, y1 - corner}, {x0, y1}, {x0, y1});
    p.lineToPoint({x0, y0 + corner});
    p.curveToPoint({x0 + corner, y0}, {x0, y0}, {x0, y0});
    p.closePath();
    return p;
}

// The outline of r with its corners cut off diagonally over `cut` points.
ui::BezierPath cutOutline(const ui::Rect& r, double cut) {
    ui::BezierPath p = ui::BezierPath::bezierPath();
    const double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    p.moveToPoint({x0 + cut, y0});
    p.lineToPoint({x1 - cut, y0});
    p.lineToPoint({x1, y0 + cut});
    p.lineToPoint({x1, y1 - cut});
    p.lineToPoint({x1 - cut, y1});
    p.lineToPoint({x0 + cut, y1});
    p.lineToPoint({x0, y1 - cut});
    p.lineToPoint({x0, y0 + cut});
    // Draws the eighth side, the cut at (x0, y0); without it that corner would stay open.
    p.closePath();
    return p;
}

}  // namespace

ZEZ1800_ColorPatternFrameView::ZEZ1800_ColorPatternFrameView(const ui::Rect& frame) : ui::View(frame) {}

void ZEZ1800_ColorPatternFrameView::mouseDown(const ui::Event&) { zez1800::postPatternClick(*this, this); }

void ZEZ1800_ColorPatternFrameView::drawRect(const ui::Rect&) {
    // A 2-point line is centred on its path, so an inset of 1 keeps the whole stroke inside the
    // bounds.
    const ui::Rect r1 = ui::InsetRect(bounds(), 1, 1);
    const ui::Rect r2 = ui::InsetRect(bounds(), 2, 2);
    zez1800::controlHighlightColor().set();
    ui::BezierPath tile = roundedOutline(r1, 10);
    tile.setLineWidth(2);
    tile.stroke();
    ui::RectFill(r2);
    // Selected wins when both flags are set, giving blue rather than black.
    if (!mSelected && !mBased) return;
    (mSelected ? ui::Color::blueColor() : ui::Color::blackColor()).setStroke();
    ui::BezierPath mark = cutOutline(r1, 2);
    mark.setLineWidth(2);
    mark.stroke();
}
