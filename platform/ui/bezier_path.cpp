/*
 * Records a path as a list of move, line, curve and close elements and replays it onto the cairo
 * context of the current GraphicsContext when it is stroked, filled or used as a clip. The shape
 * builders all reduce to the same few element calls, which also keep the current point and the
 * subpath start up to date. trace() does the replay, and stroke() and fill() then hand the
 * painting to the graphics context along with the path's bounds.
 */
#include "platform/ui/bezier_path.h"

#include <cairo.h>

#include <algorithm>

#include "platform/ui/graphics_context.h"

namespace ui {

namespace {
// Shared by all paths but read only when one is constructed, so a change leaves existing paths as
// they are.
double gDefaultLineWidth = 1.0;
constexpr double kKappa = 0.5522847498307936;  // control distance of a quarter circle
}  // namespace

void BezierPath::setDefaultLineWidth(double w) { gDefaultLineWidth = w; }
double BezierPath::defaultLineWidth() { return gDefaultLineWidth; }

BezierPath BezierPath::bezierPathWithRect(const Rect& r) {
    BezierPath p;
    p.appendBezierPathWithRect(r);
    return p;
}

BezierPath BezierPath::bezierPathWithOvalInRect(const Rect& r) {
    BezierPath p;
    p.appendBezierPathWithOvalInRect(r);
    return p;
}

BezierPath BezierPath::bezierPathWithRoundedRect(const Rect& r, double rx, double ry) {
    // A radius can take at most half its side: 30 on a rectangle 40 wide and 100 high becomes rx =
    // 20, ry = 30, and the two horizontal edges shrink to zero length.
    rx = std::clamp(rx, 0.0, r.width() / 2);
    ry = std::clamp(ry, 0.0, r.height() / 2);
    BezierPath p;
    if (rx == 0 || ry == 0) {
        p.appendBezierPathWithRect(r);
        return p;
    }
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    const double kx = rx * kKappa, ky = ry * kKappa;
    // Runs along the minY edge towards maxX and on around, one line and one quarter curve per
    // corner. Each control point lies on the edge line, kx or ky from the curve's end: with rx =
    // 10, kx is about 5.52, so the first one sits about 4.48 short of the corner.
    p.moveToPoint({x0 + rx, y0});
    p.lineToPoint({x1 - rx, y0});
    p.curveToPoint({x1, y0 + ry}, {x1 - rx + kx, y0}, {x1, y0 + ry - ky});
    p.lineToPoint({x1, y1 - ry});
    p.curveToPoint({x1 - rx, y1}, {x1, y1 - ry + ky}, {x1 - rx + kx, y1});
    p.lineToPoint({x0 + rx, y1});
    p.curveToPoint({x0, y1 - ry}, {x0 + rx - kx, y1}, {x0, y1 - ry + ky});
    p.lineToPoint({x0, y0 + ry});
    p.curveToPoint({x0 + rx, y0}, {x0, y0 + ry - ky}, {x0 + rx - kx, y0});
    p.closePath();
    return p;
}

void BezierPath::strokeLineFromPoint(const Point& a, const Point& b) {
    BezierPath p;
    p.moveToPoint(a);
    p.lineToPoint(b);
    p.stroke();
}

void BezierPath::fillRect(const Rect& r) { bezierPathWithRect(r).fill(); }
void BezierPath::strokeRect(const Rect& r) { bezierPathWithRect(r).stroke(); }

void BezierPath::moveToPoint(const Point& p) {
    elements_.push_back({Op::Move, {p, {}, {}}});
    current_ = subpathStart_ = p;
}

void BezierPath::lineToPoint(const Point& p) {
    // A path has to begin with a move; on a new path, a line to (5, 5) is stored as a move to (0,
    // 0) and then the line.
    if (elements_.empty()) moveToPoint(current_);
    elements_.push_back({Op::Line, {p, {}, {}}});
    current_ = p;
}

void BezierPath::curveToPoint(const Point& p, const Point& c1, const Point& c2) {
    if (elements_.empty()) moveToPoint(current_);
    // The end point comes first in the arguments but last in the element, which is the order
    // cairo_curve_to takes.
    elements_.push_back({Op::Curve, {c1, c2, p}});
    current_ = p;
}

void BezierPath::relativeLineToPoint(const Point& d) { lineToPoint({current_.x + d.x, current_.y + d.y}); }

void BezierPath::closePath() {
    if (elements_.empty()) return;
    elements_.push_back({Op::Close, {}});
    // Later segments go on from the start of the closed subpath, as they do in cairo after a
    // close.
    current_ = subpathStart_;
}

void BezierPath::appendBezierPathWithRect(const Rect& r) {
    moveToPoint({r.minX(), r.minY()});
    lineToPoint({r.maxX(), r.minY()});
    lineToPoint({r.maxX(), r.maxY()});
    lineToPoint({r.minX(), r.maxY()});
    closePath();
}

void BezierPath::appendBezierPathWithOvalInRect(const Rect& r) {
    const double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    const double kx = rx * kKappa, ky = ry * kKappa;
    // Four quarter curves from the maxX side through maxY, minX and minY, back to the start.
    moveToPoint({cx + rx, cy});
    curveToPoint({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    curveToPoint({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    curveToPoint({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    curveToPoint({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    closePath();
}

void BezierPath::removeAllPoints() {
    elements_.clear();
    current_ = subpathStart_ = Point{};
}

Rect BezierPath::bounds() const {
    if (elements_.empty()) return Rect();
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Element& e : elements_) {
        // A close has no points of its own; counting its zeroed slots would stretch the bounds to
        // the origin. Control points do count, so the result can exceed the curve: from (0, 0) to
        // (10, 0) with controls (0, 10) and (10, 10) the height is 10, though the curve peaks at
        // 7.5.
        const int n = e.op == Op::Curve ? 3 : (e.op == Op::Close ? 0 : 1);
        for (int i = 0; i < n; ++i) {
            x0 = std::min(x0, e.p[i].x);
            y0 = std::min(y0, e.p[i].y);
            x1 = std::max(x1, e.p[i].x);
            y1 = std::max(y1, e.p[i].y);
        }
    }
    if (x0 > x1) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void BezierPath::setLineDash(const std::vector<double>& pattern, double phase) {
    dash_ = pattern;
    dashPhase_ = phase;
}

void BezierPath::transformUsingAffineTransform(const AffineTransform& t) {
    for (Element& e : elements_) {
        for (Point& p : e.p) p = t.transformPoint(p);
    }
    // These move along with the elements, so that a later relative line or close continues from
    // the transformed path. Line width and dash lengths are not scaled.
    current_ = t.transformPoint(current_);
    subpathStart_ = t.transformPoint(subpathStart_);
}

void BezierPath::trace() const {
    GraphicsContext* c = GraphicsContext::currentContext();
    cairo_t* cr = c->cairo();
    // cairo_save does not cover the path, so one left over on the context would otherwise be drawn
    // along with this one. The callers have already checked that there is a current context.
    cairo_new_path(cr);
    for (const Element& e : elements_) {
        switch (e.op) {
        case Op::Move: cairo_move_to(cr, e.p[0].x, e.p[0].y); break;
        case Op::Line: cairo_line_to(cr, e.p[0].x, e.p[0].y); break;
        case Op::Curve: cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y); break;
        case Op::Close: cairo_close_path(cr); break;
        }
    }
}

void BezierPath::stroke() const {
    GraphicsContext* c = GraphicsContext::currentContext();
    if (!c || elements_.empty()) return;
    cairo_t* cr = c->cairo();
    // Keeps the width, cap, join and dash set below from reaching later drawing.
    cairo_save(cr);
    trace();
    cairo_set_line_width(cr, lineWidth_);
    cairo_set_line_cap(cr, cap_ == RoundLineCapStyle    ? CAIRO_LINE_CAP_ROUND
                           : cap_ == SquareLineCapStyle ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, join_ == RoundLineJoinStyle   ? CAIRO_LINE_JOIN_ROUND
                            : join_ == BevelLineJoinStyle ? CAIRO_LINE_JOIN_BEVEL
                                                          : CAIRO_LINE_JOIN_MITER);
    if (!dash_.empty()) {
        cairo_set_dash(cr, dash_.data(), static_cast<int>(dash_.size()), dashPhase_);
    } else {
        // The saved state may carry a dash from earlier drawing, so a solid line has to clear it.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    const Rect b = bounds();
    // Half the line lies outside the path: bounds from 0 to 10 with width 2 are passed as -1 to
    // 11.
    c->strokeCurrentPath(lineWidth_, InsetRect(b, -lineWidth_ / 2, -lineWidth_ / 2));
    cairo_restore(cr);
}

void BezierPath::fill() const {
    GraphicsContext* c = GraphicsContext::currentContext();
    if (!c || elements_.empty()) return;
    cairo_save(c->cairo());
    trace();
    c->fillCurrentPath(winding_ == EvenOddWindingRule, bounds());
    cairo_restore(c->cairo());
}

void BezierPath::addClip() const {
    GraphicsContext* c = GraphicsContext::currentContext();
    if (!c) return;
    // There is no save and restore here, because the clip has to outlast the call; a caller who
    // wants it undone saves the graphics state beforehand. An empty path is not skipped as in
    // fill(): it clips everything away.
    trace();
    cairo_set_fill_rule(c->cairo(),
                        winding_ == EvenOddWindingRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(c->cairo());
}

}  // namespace ui
