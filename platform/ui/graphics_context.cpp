/*
 * Draws in points through cairo, keeping its own stack of states in step with cairo's save stack.
 * A state holds the colors, operator, antialiasing, focus ring request and two transforms, and
 * each transform change recomputes the matrix given to cairo. Drawing functions build a path on
 * the current context, then call fillCurrentPath or strokeCurrentPath, which set the source, draw
 * a requested ring, report to the draw tap and clear the path. The free functions and color
 * setters find their context through one shared pointer and do nothing while it is null.
 */
#include "platform/ui/graphics_context.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace ui {

namespace {

// Borrowed, not owned: a context that is destroyed while current clears this itself.
GraphicsContext* gCurrent = nullptr;
DrawTap& drawTap() {
    static DrawTap tap;
    return tap;
}

cairo_matrix_t toCairo(const AffineTransformStruct& m) {
    cairo_matrix_t c;
    // cairo takes xx, yx, xy, yy, x0, y0, which is the field order here, so nothing is transposed.
    cairo_matrix_init(&c, m.m11, m.m12, m.m21, m.m22, m.tX, m.tY);
    return c;
}

}  // namespace

void Color::set() const {
    if (GraphicsContext* c = GraphicsContext::currentContext()) {
        c->setFillColor(*this);
        c->setStrokeColor(*this);
    }
}

void Color::setFill() const {
    if (GraphicsContext* c = GraphicsContext::currentContext()) c->setFillColor(*this);
}

void Color::setStroke() const {
    if (GraphicsContext* c = GraphicsContext::currentContext()) c->setStrokeColor(*this);
}

// Takes its own reference on the surface, released in the destructor, so the caller keeps and
// releases its own.
GraphicsContext::GraphicsContext(cairo_surface_t* surface, double heightPoints, double scale)
    : surface_(cairo_surface_reference(surface)), cr_(cairo_create(surface)), height_(heightPoints), scale_(scale) {
    // applyTransform reads the top state, so the base state must exist first; restoreState never
    // pops it.
    stack_.emplace_back();
    applyTransform();
}

GraphicsContext::~GraphicsContext() {
    if (gCurrent == this) gCurrent = nullptr;
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

GraphicsContext* GraphicsContext::currentContext() { return gCurrent; }

void GraphicsContext::setCurrentContext(GraphicsContext* context) { gCurrent = context; }

void GraphicsContext::saveGraphicsState() {
    if (gCurrent) gCurrent->saveState();
}

void GraphicsContext::restoreGraphicsState() {
    if (gCurrent) gCurrent->restoreState();
}

void GraphicsContext::setDrawTap(DrawTap tap) { drawTap() = std::move(tap); }

void GraphicsContext::saveState() {
    cairo_save(cr_);
    // The copy includes a pending focus ring, so drawing the ring inside leaves the outer state's
    // request in place.
    stack_.push_back(stack_.back());
}

void GraphicsContext::restoreState() {
    if (stack_.size() <= 1) return;  // unbalanced restore: the base state stays
    stack_.pop_back();
    // The clip lives only in cairo and comes back here; the matrix and antialiasing are then set
    // again from the uncovered state.
    cairo_restore(cr_);
    applyTransform();
    cairo_set_antialias(cr_, stack_.back().antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void GraphicsContext::setShouldAntialias(bool on) {
    stack_.back().antialias = on;
    cairo_set_antialias(cr_, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

bool GraphicsContext::shouldAntialias() const { return stack_.back().antialias; }

void GraphicsContext::setCompositingOperation(CompositingOperation op) { stack_.back().op = op; }

CompositingOperation GraphicsContext::compositingOperation() const { return stack_.back().op; }

AffineTransform GraphicsContext::currentTransform() const {
    // Points go through user first, then base: with user a scale by 2 and base a move by 100, x 5
    // lands on 110.
    AffineTransform t = stack_.back().user;
    t.appendTransform(stack_.back().base);
    return t;
}

void GraphicsContext::applyTransform() {
    // Turns y-up points into y-down pixels: with height 50 and scale 2, y 0 goes to 100 and y 50
    // to 0.
    const AffineTransformStruct flip{scale_, 0, 0, -scale_, 0, height_ * scale_};
    const AffineTransformStruct m = multiply(currentTransform().transformStruct(), flip);
    const cairo_matrix_t c = toCairo(m);
    // A singular matrix (a zero scale) would put cairo into an error state for good.
    cairo_matrix_t probe = c;
    // cairo inverts its argument in place, so the test runs on a copy and c stays usable.
    if (cairo_matrix_invert(&probe) != CAIRO_STATUS_SUCCESS) return;
    cairo_set_matrix(cr_, &c);
}

void GraphicsContext::concatTransform(const AffineTransform& t) {
    // Prepending makes t the innermost step, so later drawing coordinates go through t before the
    // transforms already there.
    stack_.back().user.prependTransform(t);
    applyTransform();
}

void GraphicsContext::setUserTransform(const AffineTransform& t) {
    stack_.back().user = t;
    // The base goes too, leaving t alone in front of the flip; a state saved earlier still holds
    // both and returns on restore.
    stack_.back().base = AffineTransform();
    applyTransform();
}

void GraphicsContext::setBaseTransform(const AffineTransform& t) {
    stack_.back().base = t;
    stack_.back().user = AffineTransform();
    applyTransform();
}

void GraphicsContext::setFocusRing(FocusRingPlacement placement) {
    // A one-time request: the next fill or stroke in this state takes it.
    stack_.back().ring = true;
    stack_.back().ringPlacement = placement;
}

void GraphicsContext::clipToRect(const Rect& r) {
    // Drops any unfinished path so that it cannot join the clip. cairo_clip intersects with the
    // clip in force, so the area can only shrink until the state is restored.
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height());
    cairo_clip(cr_);
}

void GraphicsContext::setFillColor(const Color& c) { stack_.back().fill = c; }
void GraphicsContext::setStrokeColor(const Color& c) { stack_.back().stroke = c; }
Color GraphicsContext::fillColor() const { return stack_.back().fill; }
Color GraphicsContext::strokeColor() const { return stack_.back().stroke; }

void GraphicsContext::applySource(const Color& c) {
    cairo_set_source_rgba(cr_, c.redComponent(), c.greenComponent(), c.blueComponent(), c.alphaComponent());
    // Set on every draw because cairo keeps the last operator. Operations other than clear and
    // copy are drawn as over.
    switch (stack_.back().op) {
    case CompositeClear: cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR); break;
    case CompositeCopy: cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE); break;
    default: cairo_set_operator(cr_, CAIRO_OPERATOR_OVER); break;
    }
}

void GraphicsContext::drawRing(double width) {
    const Color ring = Color::keyboardFocusIndicatorColor().colorWithAlphaComponent(0.6);
    // Brings back the caller's source, operator and line width afterwards. The path is not part of
    // cairo's saved state, and the preserving stroke keeps it for the fill or stroke that follows.
    cairo_save(cr_);
    cairo_set_source_rgba(cr_, ring.redComponent(), ring.greenComponent(), ring.blueComponent(), ring.alphaComponent());
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    cairo_set_line_width(cr_, width);
    cairo_stroke_preserve(cr_);
    cairo_restore(cr_);
}

void GraphicsContext::fillCurrentPath(bool evenOdd, const Rect& userBounds) {
    State& s = stack_.back();
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    const bool ring = std::exchange(s.ring, false);
    // Drawn before the fill, which then covers the inner half: of the 6 wide ring, centered on the
    // path, 3 stay visible outside an opaque shape.
    if (ring && s.ringPlacement != FocusRingAbove) drawRing(6);
    // A ring-only request skips the fill and its report, so the draw tap sees nothing.
    if (!ring || s.ringPlacement != FocusRingOnly) {
        applySource(s.fill);
        cairo_fill_preserve(cr_);
        report("fill", userBounds, s.fill);
    }
    if (ring && s.ringPlacement == FocusRingAbove) drawRing(6);
    // The path must last until here, since the fill and either ring all use it.
    cairo_new_path(cr_);
}

void GraphicsContext::strokeCurrentPath(double lineWidth, const Rect& userBounds) {
    State& s = stack_.back();
    const bool ring = std::exchange(s.ring, false);
    // The ring is wider than the line and lies under it: a 1 wide line gets a 6 wide ring, showing
    // 2.5 on each side.
    if (ring) drawRing(lineWidth + 5);
    if (!ring || s.ringPlacement != FocusRingOnly) {
        applySource(s.stroke);
        // Uses the line width already set in cairo; lineWidth sizes only the ring and the report,
        // so a caller must set both.
        cairo_stroke_preserve(cr_);
        report("stroke", userBounds, s.stroke, lineWidth);
    }
    cairo_new_path(cr_);
}

Rect GraphicsContext::toDestination(const Rect& r) const {
    const AffineTransform t = currentTransform();
    // All four corners are needed because a turn can move any of them to an extreme: (0, 0, 30,
    // 10) turned by 90 degrees gives (-10, 0, 10, 30). The result is in y-up points, before the
    // flip and scale.
    const Point p[4] = {t.transformPoint({r.minX(), r.minY()}), t.transformPoint({r.maxX(), r.minY()}),
                        t.transformPoint({r.minX(), r.maxY()}), t.transformPoint({r.maxX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void GraphicsContext::report(const std::string& kind, const Rect& userBounds, const Color& color, double lineWidth,
                             const std::string& text) {
    const DrawTap& tap = drawTap();
    if (!tap) return;
    DrawOp op{kind, toDestination(userBounds), color, lineWidth, text};
    tap(op);
}

// previous_ is read before the body switches contexts. It is put back as it was, so that context
// has to outlive the scope.
FocusScope::FocusScope(GraphicsContext& context) : context_(context), previous_(GraphicsContext::currentContext()) {
    GraphicsContext::setCurrentContext(&context_);
    context_.saveState();
}

FocusScope::~FocusScope() {
    // Goes to context_ directly, so the right state is popped even if another context was made
    // current meanwhile.
    context_.restoreState();
    GraphicsContext::setCurrentContext(previous_);
}

namespace {

void fillRect(const Rect& r, CompositingOperation op, const Color* color) {
    GraphicsContext* c = GraphicsContext::currentContext();
    if (!c || IsEmptyRect(r)) return;
    // Keeps the operator and color changes below from reaching the caller's state. A null color
    // fills with the current fill color.
    c->saveState();
    c->setCompositingOperation(op);
    if (color) c->setFillColor(*color);
    cairo_new_path(c->cairo());
    cairo_rectangle(c->cairo(), r.minX(), r.minY(), r.width(), r.height());
    c->fillCurrentPath(false, r);
    c->restoreState();
}

}  // namespace

void RectFill(const Rect& r) {
    GraphicsContext* c = GraphicsContext::currentContext();
    if (c) fillRect(r, c->compositingOperation(), nullptr);
}

void RectFillUsingOperation(const Rect& r, CompositingOperation op) { fillRect(r, op, nullptr); }

void EraseRect(const Rect& r) {
    const Color white = Color::whiteColor();
    // Copy replaces the pixels, alpha included, instead of blending.
    fillRect(r, CompositeCopy, &white);
}

void FrameRectWithWidth(const Rect& r, double width) {
    GraphicsContext* c = GraphicsContext::currentContext();
    if (!c || IsEmptyRect(r)) return;
    // Four bands inside r, filled like RectFill, as AppKit frames.
    const double w = std::min(width, std::min(r.width(), r.height()) / 2);
    c->saveState();
    cairo_t* cr = c->cairo();
    cairo_new_path(cr);
    cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
    // The even-odd rule turns this inner rectangle into a hole. Since w is at most half the
    // shorter side, its size cannot go negative: a 10 by 4 rect with width 3 gets w 2, the hole
    // has no height, and the whole rect is filled.
    cairo_rectangle(cr, r.minX() + w, r.minY() + w, r.width() - 2 * w, r.height() - 2 * w);
    c->fillCurrentPath(true, r);
    c->restoreState();
}

void FrameRect(const Rect& r) { FrameRectWithWidth(r, 1); }

void RectClip(const Rect& r) {
    if (GraphicsContext* c = GraphicsContext::currentContext()) c->clipToRect(r);
}

void SetFocusRingStyle(FocusRingPlacement placement) {
    if (GraphicsContext* c = GraphicsContext::currentContext()) c->setFocusRing(placement);
}

void DrawFocusRing(const Rect& r) {
    GraphicsContext* c = GraphicsContext::currentContext();
    if (!c) return;
    c->saveState();
    // With ring-only placement the stroke below draws just the ring, 1 + 5 wide, with no line and
    // no report. The restore brings back whatever ring request the caller had.
    c->setFocusRing(FocusRingOnly);
    cairo_new_path(c->cairo());
    cairo_rectangle(c->cairo(), r.minX(), r.minY(), r.width(), r.height());
    c->strokeCurrentPath(1, r);
    c->restoreState();
}

}  // namespace ui
