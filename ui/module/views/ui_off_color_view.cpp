/*
 * Paints a rounded blue outline and a blue interior, then lays a white band over the full width,
 * so that blue remains only near the top and bottom. The order of the fills makes the picture.
 */
#include "ui/module/views/ui_off_color_view.h"

#include "platform/ui/bezier_path.h"
#include "platform/ui/color.h"
#include "platform/ui/graphics_context.h"

namespace {

constexpr double kRadius = 10;

// Does not clamp: a side shorter than 2 * d comes out negative.
ui::Rect inset(const ui::Rect& r, double d) {
    return ui::Rect(r.minX() + d, r.minY() + d, r.width() - 2 * d, r.height() - 2 * d);
}

}  // namespace

void ZEZ1800_UIOffColorView::drawRect(const ui::Rect& dirtyRect) {
    const ui::Color blue = ui::Color::colorWithCalibratedRed(0.192, 0.388, 0.612, 1.0);
    blue.set();
    const ui::Rect outer = inset(bounds(), 2);
    const ui::Rect inner = inset(bounds(), 3);
    // Each side of the bounds needs at least 24 points, 2 * 2 of inset and 2 * kRadius, or the
    // straight segments run backwards.
    const double x0 = outer.minX(), y0 = outer.minY(), x1 = outer.maxX(), y1 = outer.maxY();

    // The rounded outline, one path stroked after each of its eight segments.
    ui::BezierPath path;
    path.setLineWidth(2);
    path.moveToPoint({x0, y0 + kRadius});
    path.lineToPoint({x0, y1 - kRadius});
    path.stroke();
    // Both control points sit in the corner itself, which gives a tighter bend than a quarter
    // circle.
    path.curveToPoint({x0 + kRadius, y1}, {x0, y1}, {x0, y1});
    path.stroke();
    path.lineToPoint({x1 - kRadius, y1});
    path.stroke();
    path.curveToPoint({x1, y1 - kRadius}, {x1, y1}, {x1, y1});
    path.stroke();
    path.lineToPoint({x1, y0 + kRadius});
    path.stroke();
    path.curveToPoint({x1 - kRadius, y0}, {x1, y0}, {x1, y0});
    path.stroke();
    path.lineToPoint({x0 + kRadius, y0});
    path.stroke();
    path.curveToPoint({x0, y0 + kRadius}, {x0, y0}, {x0, y0});
    path.stroke();

    // The 2-point stroke centred 2 points in covers 1 to 3, so this fill, starting at 3, joins it
    // without a gap.
    ui::RectFill(inner);
    ui::Color::whiteColor().set();
    // Must come last. With a height of 100 it covers 8 to 92 and hides the outline's sides there.
    ui::RectFill(ui::Rect(0, 8, bounds().width(), bounds().height() - 16));
    ui::View::drawRect(dirtyRect);
}
