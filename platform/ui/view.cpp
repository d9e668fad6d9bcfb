/*
 * Keeps a tree of views in which a parent owns its subviews through shared pointers and subviews
 * point back with plain pointers. toSuperview maps a view's bounds into its parent, and the point,
 * rectangle and size conversions chain these maps through window coordinates. Changes mark dirty_
 * in the view's own coordinates. collectDirty gathers those areas in window coordinates for the
 * window to display, and drawTree paints a view before its subviews. Drawing outside that pass
 * goes through a stack of locked views, so lockFocus and unlockFocus must pair up in nested order.
 * The key view search at the end follows explicit links first and tree order otherwise.
 */
#include "platform/ui/view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/thread_check.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// One lockFocus still in force. The entry owns its context, which is the current one while the
// view is innermost, and remembers the context that unlockFocus must put back.
struct FocusedView {
    View* view;
    std::unique_ptr<GraphicsContext> context;
    GraphicsContext* previous;
};
std::vector<FocusedView>& focusStack() {
    static std::vector<FocusedView> stack;
    return stack;
}

// All four corners are transformed because a rotation can make any of them the extreme one. Under
// a rotation that is not a multiple of 90 degrees the box is larger than the turned rectangle.
Rect boundingBox(const AffineTransform& t, const Rect& r) {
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

}  // namespace

// bounds_ is built from the sanitized frame_, so frame_ must be declared before bounds_ in the
// class.
View::View(const Rect& frame) : frame_(sanitized(frame)), bounds_(Point{}, frame_.size) {}

// A subview may outlive this view through another shared pointer, so its back pointer and its
// window are cleared here rather than left dangling.
View::~View() {
    for (auto& sub : subviews_) {
        sub->superview_ = nullptr;
        sub->setWindow(nullptr);
    }
    if (window_) window_->viewRemoved(this);
}

Window* View::window() const { return window_; }

void View::addSubview(std::shared_ptr<View> view) { addSubview(std::move(view), WindowAbove, nullptr); }

void View::addSubview(std::shared_ptr<View> view, WindowOrderingMode place, View* relativeTo) {
    QL_UI_MAIN_THREAD("View::addSubview");
    // isDescendantOf also holds for an ancestor at any depth, so a view cannot be added beneath
    // itself and the parent chain stays free of loops.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    std::shared_ptr<View> keep = view;
    if (view->superview_) view->removeFromSuperview();
    // The position is looked up after the removal above, because a view that was already in this
    // list would shift the others. A relativeTo that is not a subview leaves the position at the
    // end, which is the top.
    auto at = subviews_.end();
    if (relativeTo) {
        auto rel =
            std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == relativeTo; });
        if (rel != subviews_.end()) at = place == WindowBelow ? rel : rel + 1;
    } else if (place == WindowBelow) {
        at = subviews_.begin();
    }
    // A view taken from a superview has lost its window by now, so even a move within one window
    // reports a move to null and then a move back.
    if (window_ != view->window_) view->viewWillMoveToWindow(window_);
    view->superview_ = this;
    subviews_.insert(at, view);
    if (window_ != view->window_) {
        view->setWindow(window_);
        view->viewDidMoveToWindow();
    }
    view->setNeedsDisplay(true);
}

void View::removeFromSuperview() {
    QL_UI_MAIN_THREAD("View::removeFromSuperview");
    View* parent = superview_;
    if (!parent) return;
    std::shared_ptr<View> keep = sharedView();  // the superview may hold the last reference
    parent->setNeedsDisplayInRect(frame_);
    // The window is cleared while superview_ is still set, so both notifications can still see the
    // old parent.
    if (window_) {
        viewWillMoveToWindow(nullptr);
        setWindow(nullptr);
        viewDidMoveToWindow();
    }
    superview_ = nullptr;
    auto& subs = parent->subviews_;
    auto it = std::find_if(subs.begin(), subs.end(), [&](const auto& v) { return v.get() == this; });
    if (it != subs.end()) {
        // Moving the pointer out of its slot first means that erase destroys no view while it is
        // shifting the list.
        std::shared_ptr<View> last = std::move(*it);
        subs.erase(it);
    }
}

void View::replaceSubview(View* old, std::shared_ptr<View> replacement) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == old; });
    if (it == subviews_.end()) return addSubview(std::move(replacement));
    // The next sibling is noted before the removal invalidates the iterator. Inserting directly
    // below it gives the replacement the old view's place in the order. A null replacement just
    // removes the old view.
    View* after = it + 1 != subviews_.end() ? (it + 1)->get() : nullptr;
    old->removeFromSuperview();
    if (after) {
        addSubview(std::move(replacement), WindowBelow, after);
    } else {
        addSubview(std::move(replacement));
    }
}

// A view counts as its own descendant, and a null argument gives false.
bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->superview_) {
        if (v == view) return true;
    }
    return false;
}

// The old window is told while window_ still names it, and then the whole subtree follows. The
// move notifications are not sent from here but by the callers that attach or detach a view.
void View::setWindow(Window* window) {
    if (window_ && window_ != window) {
        window_->viewRemoved(this);
        discardCursorRects();
    }
    window_ = window;
    for (auto& sub : subviews_) sub->setWindow(window);
}

// An override has to call this version if its subviews are to hear of the move.
void View::viewWillMoveToWindow(Window* window) {
    for (auto& sub : subviews_) sub->viewWillMoveToWindow(window);
}

void View::setFrameInternal(const Rect& frame) {
    const Rect f = sanitized(frame);
    if (f == frame_) return;
    if (superview_) superview_->setNeedsDisplayInRect(boundingBox(toSuperview(), bounds_));
    const Size old = frame_.size;
    frame_.origin = f.origin;
    // The bounds take the frame's new size and keep their origin, so a scale set through
    // setBoundsSize returns to 1. They must change before the subviews are resized, because
    // resizeWithOldSuperviewSize reads the new size from them.
    if (!(f.size == old)) {
        frame_.size = f.size;
        bounds_.size = f.size;
        if (autoresizesSubviews_) resizeSubviewsWithOldSize(old);
    }
    setNeedsDisplay(true);
}

void View::setFrame(const Rect& frame) {
    QL_UI_MAIN_THREAD("View::setFrame");
    const Rect f = sanitized(frame);
    if (!(f.size == frame_.size)) {
        // Through the override point, so that a subclass sees every size change.
        frame_.origin = f.origin;
        setFrameSize(f.size);
        return;
    }
    setFrameInternal(f);
}

void View::setFrameOrigin(const Point& origin) { setFrame(Rect(origin, frame_.size)); }

// An override has to reach this version for the size to be stored. Calling setFrame with a
// different size from the override would lead straight back into it.
void View::setFrameSize(const Size& size) {
    QL_UI_MAIN_THREAD("View::setFrameSize");
    setFrameInternal(Rect(frame_.origin, size));
}

// The frame stays as it is, so a different bounds size scales the content: a frame 200 wide with
// bounds 100 wide draws at twice the size.
void View::setBounds(const Rect& bounds) {
    bounds_ = sanitized(bounds);
    setNeedsDisplay(true);
}

void View::setBoundsOrigin(const Point& origin) { setBounds(Rect(origin, bounds_.size)); }

void View::setBoundsSize(const Size& size) { setBounds(Rect(bounds_.origin, size)); }

void View::setFrameRotation(double degrees) {
    // The old area has to be marked before rotation_ changes, since toSuperview reads it.
    if (superview_) superview_->setNeedsDisplayInRect(boundingBox(toSuperview(), bounds_));
    rotation_ = finiteOrZero(degrees);
    setNeedsDisplay(true);
}

// Bounds to superview: bounds origin and scale, the flip, the rotation about the frame origin,
// then the frame origin.
AffineTransform View::toSuperview() const {
    // An empty bounds side gives scale 1 instead of a division by zero. An empty frame side over
    // non-empty bounds gives scale 0, which cannot be inverted, so callers check invert().
    const double sx = bounds_.size.width != 0 ? frame_.size.width / bounds_.size.width : 1;
    const double sy = bounds_.size.height != 0 ? frame_.size.height / bounds_.size.height : 1;
    AffineTransformStruct m{1, 0, 0, 1, -bounds_.origin.x, -bounds_.origin.y};
    // The frame is in the superview's coordinates: turned over only when the two differ in
    // flippedness (the window's coordinates are not flipped).
    const bool turn = isFlipped() != (superview_ && superview_->isFlipped());
    // The turn maps y to height minus scaled y: in an unscaled frame 100 high, y = 10 becomes 90.
    m = multiply(m, AffineTransformStruct{sx, 0, 0, turn ? -sy : sy, 0, turn ? frame_.size.height : 0});
    if (rotation_ != 0) {
        AffineTransform r;
        r.rotateByDegrees(rotation_);
        m = multiply(m, r.transformStruct());
    }
    m = multiply(m, AffineTransformStruct{1, 0, 0, 1, frame_.origin.x, frame_.origin.y});
    return AffineTransform(m);
}

// The product runs from this view outwards, innermost map first. In a tree without a window the
// result is relative to the space around the topmost view.
AffineTransform View::transformToWindow() const {
    AffineTransformStruct m;
    for (const View* v = this; v; v = v->superview_) m = multiply(m, v->toSuperview().transformStruct());
    return AffineTransform(m);
}

// A null view stands for window coordinates. If this view's transform cannot be inverted, the
// result is the zero point.
Point View::convertPointFromView(const Point& p, const View* from) const {
    const Point w = from ? from->transformToWindow().transformPoint(p) : p;
    AffineTransform inv = transformToWindow();
    if (!inv.invert()) return Point{};
    return inv.transformPoint(w);
}

Point View::convertPointToView(const Point& p, const View* to) const {
    const Point w = transformToWindow().transformPoint(p);
    if (!to) return w;
    AffineTransform inv = to->transformToWindow();
    if (!inv.invert()) return Point{};
    return inv.transformPoint(w);
}

// Both steps are joined into one matrix before the box is taken. Boxing in window coordinates and
// again here would enlarge the result for rotated views.
Rect View::convertRectFromView(const Rect& r, const View* from) const {
    AffineTransform t = transformToWindow();
    if (!t.invert()) return Rect();
    if (from) t.prependTransform(from->transformToWindow());
    return boundingBox(t, r);
}

Rect View::convertRectToView(const Rect& r, const View* to) const {
    AffineTransform t = transformToWindow();
    if (to) {
        AffineTransform inv = to->transformToWindow();
        if (!inv.invert()) return Rect();
        t.appendTransform(inv);
    }
    return boundingBox(t, r);
}

// The size is that of the converted box, so it is never negative, and 10 by 20 across a quarter
// turn becomes 20 by 10.
Size View::convertSizeFromView(const Size& s, const View* from) const {
    const Rect r = convertRectFromView(Rect(Point{}, s), from);
    return r.size;
}

Size View::convertSizeToView(const Size& s, const View* to) const {
    return convertRectToView(Rect(Point{}, s), to).size;
}

Rect View::visibleRect() const {
    if (!window_ && !superview_) return bounds_;
    Rect visible = bounds_;
    // Clip by every ancestor's bounds, in this view's coordinates.
    for (const View* v = superview_; v; v = v->superview_) {
        visible = IntersectionRect(visible, convertRectFromView(v->bounds_, v));
    }
    if (hidden_ || isHiddenOrHasHiddenAncestor()) return Rect();
    return visible;
}

// The point is in the superview's coordinates. Subviews are tried from last to first because later
// ones are drawn on top. A point outside this view's bounds is rejected before they are asked, so
// a part of a subview that sticks out cannot be hit.
View* View::hitTest(const Point& p) {
    if (hidden_) return nullptr;
    AffineTransform inv = toSuperview();
    if (!inv.invert()) return nullptr;
    const Point local = inv.transformPoint(p);
    if (!mouseInRect(local, bounds_) && !PointInRect(local, bounds_)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        if (View* hit = (*it)->hitTest(local)) return hit;
    }
    return this;
}

void View::setHidden(bool hidden) {
    QL_UI_MAIN_THREAD("View::setHidden");
    if (hidden_ == hidden) return;
    // collectDirty skips hidden views, so the area is marked in the superview, which has to
    // repaint what lies behind.
    if (superview_) superview_->setNeedsDisplayInRect(boundingBox(toSuperview(), bounds_));
    hidden_ = hidden;
    if (hidden && window_) {
        // A hidden view cannot stay first responder.
        Responder* first = window_->firstResponder();
        // The test covers the whole subtree, so focus held by a nested view is handed to the
        // window too.
        if (auto* v = dynamic_cast<View*>(first); v && v->isDescendantOf(this)) window_->makeFirstResponder(window_);
    }
    if (!hidden) setNeedsDisplay(true);
}

bool View::isHiddenOrHasHiddenAncestor() const {
    for (const View* v = this; v; v = v->superview_) {
        if (v->hidden_) return true;
    }
    return false;
}

void View::resizeSubviewsWithOldSize(const Size& oldSize) {
    // Copy: a subclass may change the list while resizing.
    std::vector<std::shared_ptr<View>> subs = subviews_;
    for (auto& sub : subs) sub->resizeWithOldSuperviewSize(oldSize);
}

namespace {

// One axis: the flexible parts among (low margin, size, high margin) share the change in
// proportion to their sizes (equally when all are zero).
void resizeAxis(bool flexLow, bool flexSize, bool flexHigh, double oldSuper, double newSuper, double& origin,
                double& size) {
    const double delta = newSuper - oldSuper;
    if (delta == 0 || (!flexLow && !flexSize && !flexHigh)) return;
    const double low = origin, mid = size, high = oldSuper - origin - size;
    // With 100 growing to 200, low margin 10, size 30 and high margin 60, and the first two
    // flexible, the total is 40. The margin gains 25 and the size 75, giving origin 35, size 105
    // and the same high margin of 60.
    double total = (flexLow ? low : 0) + (flexSize ? mid : 0) + (flexHigh ? high : 0);
    const int count = int(flexLow) + int(flexSize) + int(flexHigh);
    auto share = [&](bool flex, double part) {
        if (!flex) return 0.0;
        // A single flexible part takes the whole change, even when its own length is zero.
        if (count == 1) return delta;
        return total > 0 ? delta * part / total : delta / count;
    };
    // The high margin's share is not stored, since it is whatever the new origin and size leave
    // over.
    const double dLow = share(flexLow, low), dSize = share(flexSize, mid);
    origin += dLow;
    // A shrink larger than the size stops at zero: a size of 30 asked to lose 50 becomes 0.
    size = std::max(0.0, size + dSize);
}

}  // namespace

void View::resizeWithOldSuperviewSize(const Size& oldSize) {
    if (!superview_ || autoresizingMask_ == ViewNotSizable) return;
    const Size now = superview_->bounds_.size;
    Rect f = frame_;
    const unsigned m = autoresizingMask_;
    resizeAxis(m & ViewMinXMargin, m & ViewWidthSizable, m & ViewMaxXMargin, oldSize.width, now.width, f.origin.x,
               f.size.width);
    resizeAxis(m & ViewMinYMargin, m & ViewHeightSizable, m & ViewMaxYMargin, oldSize.height, now.height, f.origin.y,
               f.size.height);
    // Going through setFrame passes a size change on to this view's own subviews.
    if (!(f == frame_)) setFrame(f);
}

void View::setNeedsDisplay(bool needs) {
    // Only this view's record is dropped; the dirty areas of subviews and the window's flag stay.
    if (!needs) {
        dirty_ = Rect();
        return;
    }
    setNeedsDisplayInRect(bounds_);
}

void View::setNeedsDisplayInRect(const Rect& r) {
    QL_UI_MAIN_THREAD("View::setNeedsDisplayInRect");
    const Rect clipped = IntersectionRect(r, bounds_);
    if (IsEmptyRect(clipped)) return;
    // One rectangle holds all the damage, so 10 by 10 patches at (0, 0) and (90, 90) make the full
    // 100 by 100 dirty.
    dirty_ = UnionRect(dirty_, clipped);
    if (window_) window_->setViewsNeedDisplay(true);
}

void View::display() { displayRect(visibleRect()); }

void View::displayIfNeeded() {
    if (!window_) return;
    const Rect dirty = collectDirty(true);
    if (!IsEmptyRect(dirty)) window_->displayRegion(dirty);
}

void View::displayRect(const Rect& r) {
    QL_UI_MAIN_THREAD("View::display");
    if (!window_ || isHiddenOrHasHiddenAncestor()) return;
    collectDirty(true);
    window_->displayRegion(convertRectToView(IntersectionRect(r, bounds_), nullptr));
}

// A hidden view adds nothing and its subviews are not visited, so they keep their marks. With
// clear set, its own mark is still dropped, and setHidden marks it again when it is shown.
Rect View::collectDirty(bool clear) {
    Rect all;
    if (!hidden_) {
        if (!IsEmptyRect(dirty_)) all = convertRectToView(dirty_, nullptr);
        for (auto& sub : subviews_) all = UnionRect(all, sub->collectDirty(clear));
    }
    if (clear) dirty_ = Rect();
    return all;
}

void View::drawTree(GraphicsContext& context, const Rect& dirtyInWindow) {
    if (hidden_) return;
    const Rect mine = convertRectToView(bounds_, nullptr);
    const Rect area = IntersectionRect(mine, dirtyInWindow);
    if (IsEmptyRect(area)) return;
    std::shared_ptr<View> keep = sharedView();  // drawRect may drop the view's last owner
    context.saveState();
    // The base transform is the full map to the window, not a step from the parent's, so each view
    // in the recursion sets its own.
    context.setBaseTransform(transformToWindow());
    context.clipToRect(bounds_);
    const Rect local = IntersectionRect(convertRectFromView(area, nullptr), bounds_);
    // The inner save keeps whatever drawRect does to the context away from the subviews.
    context.saveState();
    drawRect(local);
    context.restoreState();
    // This comes after drawRect, so a mark that drawRect puts on its own view is cleared as well.
    dirty_ = Rect();
    std::vector<std::shared_ptr<View>> subs = subviews_;
    for (auto& sub : subs) {
        // The loop runs over a copy, so a view that was taken out during drawing is skipped here.
        if (sub->superview_ != this) continue;
        sub->drawTree(context, area);
        if (!sub->hidden_ && sub->showsExteriorFocusRing()) {
            context.saveState();
            // The ring lies outside the subview's bounds, so it is drawn here, after the subview's
            // clip has been undone and in this view's coordinates.
            DrawFocusRing(sub->frame());
            context.restoreState();
        }
    }
    context.restoreState();
}

void View::drawRect(const Rect&) {}

bool View::lockFocusIfCanDraw() {
    if (!window_ || isHiddenOrHasHiddenAncestor()) return false;
    lockFocus();
    return true;
}

// Without a window nothing is pushed. Otherwise the view must be unlocked later, and until then
// the stack keeps the context alive.
void View::lockFocus() {
    QL_UI_MAIN_THREAD("View::lockFocus");
    if (!window_) return;
    cairo_surface_t* store = Application::sharedApplication().backend().backingStore(*window_);
    auto context = std::make_unique<GraphicsContext>(store, window_->frame().height());
    context->setBaseTransform(transformToWindow());
    context->clipToRect(bounds_);
    GraphicsContext* previous = GraphicsContext::currentContext();
    GraphicsContext::setCurrentContext(context.get());
    focusStack().push_back(FocusedView{this, std::move(context), previous});
}

void View::unlockFocus() {
    auto& stack = focusStack();
    // Only the innermost lock can be released; a call from another view changes nothing.
    if (stack.empty() || stack.back().view != this) return;
    // The previous context becomes current before pop_back destroys this one, so the current
    // context never points at a freed object.
    GraphicsContext::setCurrentContext(stack.back().previous);
    stack.pop_back();
    if (window_) {
        Application::sharedApplication().backend().present(*window_, convertRectToView(bounds_, nullptr));
    }
}

Responder* View::nextResponder() const {
    if (superview_) return superview_;
    return window_;
}

bool View::acceptsFirstMouse(const Event*) { return false; }

int View::addTrackingRect(const Rect& r, Responder* owner, void* userData, bool assumeInside) {
    QL_UI_MAIN_THREAD("View::addTrackingRect");
    if (!window_) return 0;
    return window_->addTrackingRect(this, r, owner, userData, assumeInside);
}

void View::removeTrackingRect(int tag) {
    if (window_) window_->removeTrackingRect(tag);
}

void View::addCursorRect(const Rect& r, std::shared_ptr<Cursor> cursor) {
    if (!cursor || IsEmptyRect(r)) return;
    cursorRects_.push_back(CursorRect{r, std::move(cursor)});
}

// The cursor is compared by identity, and one call removes only the first match of a duplicated
// entry.
void View::removeCursorRect(const Rect& r, const Cursor* cursor) {
    auto it = std::find_if(cursorRects_.begin(), cursorRects_.end(),
                           [&](const CursorRect& c) { return c.rect == r && c.cursor.get() == cursor; });
    if (it != cursorRects_.end()) cursorRects_.erase(it);
}

void View::discardCursorRects() { cursorRects_.clear(); }

}  // namespace ui

namespace ui {

namespace {

// The views of the window's tree in depth-first subview order.
void collectTree(View* v, std::vector<View*>& out) {
    out.push_back(v);
    for (const auto& sub : v->subviews()) collectTree(sub.get(), out);
}

std::vector<View*> treeOf(const View* v) {
    std::vector<View*> out;
    Window* w = v->window();
    if (w && w->contentView()) collectTree(w->contentView(), out);
    return out;
}

// The neighbour of v in the tree's order, cyclically.
View* treeNeighbour(const View* v, int direction) {
    const std::vector<View*> all = treeOf(v);
    const auto it = std::find(all.begin(), all.end(), v);
    // A view outside the content view's tree, or alone in it, has no neighbour.
    if (it == all.end() || all.size() < 2) return nullptr;
    const long n = static_cast<long>(all.size());
    // Adding n keeps the remainder from going negative: with 5 views, going back from index 0
    // gives 4, and going forward from 4 gives 0.
    const long i = ((it - all.begin()) + direction + n) % n;
    return all[static_cast<std::size_t>(i)];
}

}  // namespace

// The tree is scanned for a view whose link leads here. If several do, the first in depth-first
// order wins.
View* View::previousKeyView() const {
    for (View* v : treeOf(this)) {
        if (v->nextKeyView() == this) return v;
    }
    return nullptr;
}

bool View::canBecomeKeyView() { return window_ && !isHiddenOrHasHiddenAncestor() && acceptsFirstResponder(); }

View* View::nextValidKeyView() {
    // Every view passed is remembered, so a ring of links with no view that can take the focus
    // ends in null. If A links to an unwilling B and B back to A, the second step finds A already
    // seen.
    std::vector<View*> seen{this};
    View* v = this;
    for (;;) {
        View* next = v->nextKeyView() ? v->nextKeyView() : treeNeighbour(v, 1);
        if (!next || std::find(seen.begin(), seen.end(), next) != seen.end()) return nullptr;
        if (next->canBecomeKeyView()) return next;
        seen.push_back(next);
        v = next;
    }
}

View* View::previousValidKeyView() {
    std::vector<View*> seen{this};
    View* v = this;
    for (;;) {
        // Each step may scan the whole tree, and only a view that no link leads to falls back to
        // tree order.
        View* previous = v->previousKeyView();
        if (!previous) previous = treeNeighbour(v, -1);
        if (!previous || std::find(seen.begin(), seen.end(), previous) != seen.end()) return nullptr;
        if (previous->canBecomeKeyView()) return previous;
        seen.push_back(previous);
        v = previous;
    }
}

}  // namespace ui
