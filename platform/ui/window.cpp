/*
 * Runs a window: its frame and title bar, its content view tree, the first responder, the drawing
 * pass, cursor and tracking rectangles, child windows and mouse tracking loops. Geometry changes
 * go through setFrame, which moves the title buttons, the content view and the children before it
 * tells the backend, delegate and observers. Events enter at sendEvent and go to the first
 * responder, the view under the pointer, the view that took the press or a tracking owner. Drawing
 * is usually deferred: marks gather until displayIfNeeded collects them and displayRegion paints
 * background, views and title bar in that order. Handlers may remove views or drop the window's
 * last owner, so the code holds keepAlive() references across such calls and checks a view's
 * window again afterwards.
 */
#include "platform/ui/window.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/menu.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/thread_check.h"

namespace ui {

namespace {

// Numbers start at 1, which leaves 0 free to mean "no relative window" in orderWindow.
int gNextWindowNumber = 1;
// One counter serves all windows and only goes up, so a tag is not handed out again after its
// rectangle is removed. pointerMoved relies on this when it looks tags up after handlers have run.
int gNextTrackingTag = 1;

void post(const char* name, const Window* window) { ns::NotificationCenter::defaultCenter().post(name, window); }

// Button slots: the left edge of each of the three, and their square size, per title bar.
constexpr double kButtonX[3] = {8, 28, 48};
constexpr double kUtilityButtonX[3] = {5, 20, 35};
constexpr double kButtonSize = 14;
constexpr double kUtilityButtonSize = 11;

}  // namespace

// An untitled window has a bar of 0, so its frame and content rectangles coincide and drawFrame
// has nothing to paint.
double Window::titleBarHeight(unsigned mask) {
    if (!(mask & TitledWindowMask)) return 0;
    return (mask & UtilityWindowMask) ? kUtilityTitleBarHeight : kTitleBarHeight;
}

// The origin is the bottom-left corner and the bar sits on top, so converting changes the height
// alone and both rectangles share an origin.
Rect Window::frameRectForContentRect(const Rect& content, unsigned mask) {
    const Rect c = sanitized(content);
    return Rect(c.origin, Size{c.size.width, c.size.height + titleBarHeight(mask)});
}

// Undoes frameRectForContentRect, except that a frame shorter than the bar gives a content height
// of 0 instead of a negative one.
Rect Window::contentRectForFrameRect(const Rect& frame, unsigned mask) {
    const Rect f = sanitized(frame);
    return Rect(f.origin, Size{f.size.width, std::max(0.0, f.size.height - titleBarHeight(mask))});
}

// The title is centred on the whole bar, so the room the buttons take on the left is reserved on
// the right as well. For a normal bar that is 48 + 14 + 8 = 70 a side, and a title 50.3 wide needs
// 2 * 70 + 51 = 191. A utility bar reserves 35 + 11 + 8 = 54 a side.
double Window::minFrameWidthWithTitle(const std::string& title, unsigned mask) {
    if (!(mask & TitledWindowMask)) return 0;
    const bool utility = mask & UtilityWindowMask;
    const double buttons = (utility ? kUtilityButtonX[2] + kUtilityButtonSize : kButtonX[2] + kButtonSize) + 8;
    const Font font = utility ? Font::systemFontOfSize(11) : Font::titleBarFontOfSize(13);
    return 2 * buttons + std::ceil(TextMetrics::shared().width(title, font));
}

Window::Window(const Rect& contentRect, unsigned styleMask, int, bool)
    : number_(gNextWindowNumber++), styleMask_(styleMask), frame_(frameRectForContentRect(contentRect, styleMask)) {
    QL_UI_MAIN_THREAD("Window::Window");
    // Needs styleMask_ and frame_, both set by the initialisers above.
    layoutButtons();
    auto content = std::make_shared<View>(Rect(Point{}, sanitized(contentRect).size));
    content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    contentView_ = content;
    contentView_->setWindow(this);
    // The window being its own first responder is the state in which no view has the focus.
    // makeFirstResponder(nullptr) and viewRemoved return to it.
    firstResponder_.reset(this);
    Application::sharedApplication().addWindow(this);
}

// Cuts the links other objects hold to this window. Views can outlive it through their shared
// pointers and keep a plain Window pointer, so the tree is detached first. Children lose their
// parent but are not closed.
Window::~Window() {
    Application& app = Application::sharedApplication();
    if (contentView_) contentView_->setWindow(nullptr);
    for (auto& child : children_) {
        if (Window* c = child.get()) c->parent_.reset();
    }
    if (Window* p = parent_.get()) p->removeChildWindow(this);
    app.removeWindow(this);
    // The backend gets the number, not the object, which is already being destroyed.
    app.backend().windowDestroyed(number_);
}

std::string Window::className() const { return Responder::className(); }

// Places the buttons in window coordinates, centred vertically in the bar, so it must run again
// whenever the frame's height changes. With a bar of 22, a 14-high button starts (22 - 14) / 2 = 4
// above the content's top edge. The buttons are not part of the content view's tree: drawFrame
// paints them and handleTitleBarDown tests them for clicks.
void Window::layoutButtons() {
    const bool utility = styleMask_ & UtilityWindowMask;
    const double size = utility ? kUtilityButtonSize : kButtonSize;
    const double bar = titleBarHeight(styleMask_);
    const double contentHeight = frame_.size.height - bar;
    const unsigned needs[3] = {ClosableWindowMask, MiniaturizableWindowMask, ResizableWindowMask};
    for (int i = 0; i < 3; ++i) {
        // A slot needs a title bar and its own style bit. Utility windows leave the middle slot
        // empty whatever the mask says.
        const bool has = (styleMask_ & TitledWindowMask) && (styleMask_ & needs[i]) && !(utility && i == 1);
        if (!has) {
            buttons_[i].reset();
            continue;
        }
        const Rect r((utility ? kUtilityButtonX : kButtonX)[i], contentHeight + (bar - size) / 2, size, size);
        // An existing button is moved, not rebuilt, so pointers handed out by standardWindowButton
        // and the button's state survive a resize.
        if (!buttons_[i]) {
            buttons_[i] = std::make_shared<WindowButtonView>(static_cast<WindowButton>(i), r);
        } else {
            buttons_[i]->setFrame(r);
        }
    }
}

// Null also when the style gives the window no such button, so callers must check the result.
View* Window::standardWindowButton(WindowButton button) const {
    if (button < 0 || button > 2) return nullptr;
    return buttons_[button].get();
}

void Window::setTitle(const std::string& title) {
    title_ = title;
    // A frame mark makes displayIfNeeded take in the whole window, not just the bar.
    frameNeedsDisplay_ = true;
    setViewsNeedDisplay(true);
}

Screen* Window::screen() const { return Screen::mainScreen(); }

Point Window::mouseLocationOutsideOfEventStream() const { return convertScreenToBase(Event::mouseLocation()); }

// The other frame setters, the tracking loops and zoom all end here. frame_ is stored before
// anything else is told, so the content view, children, delegate and observers read the new frame.
void Window::setFrame(const Rect& frameIn, bool displayNow) {
    QL_UI_MAIN_THREAD("Window::setFrame");
    const Rect f = sanitized(frameIn);
    const bool moved = !(f.origin == frame_.origin);
    const bool resized = !(f.size == frame_.size);
    // An unchanged frame ends here: no notification goes out and nothing is drawn, even with
    // displayNow.
    if (!moved && !resized) return;
    const Point delta{f.origin.x - frame_.origin.x, f.origin.y - frame_.origin.y};
    frame_ = f;
    if (resized) {
        layoutButtons();
        if (contentView_) contentView_->setFrame(Rect(Point{}, contentRectForFrameRect(frame_).size));
        frameNeedsDisplay_ = true;
    }
    // Children keep their place relative to the parent.
    for (auto& child : children_) {
        // A parent going from (100, 100) to (130, 90) shifts its children by (30, -10). The call
        // comes back to setFrame for the child, so grandchildren follow too. A resize that keeps
        // the origin leaves children in place.
        if (Window* c = child.get(); c && moved) {
            c->setFrameOrigin(Point{c->frame_.origin.x + delta.x, c->frame_.origin.y + delta.y});
        }
    }
    // The backend learns of the change before the delegate and observers, who may go on to draw or
    // move the window again.
    Application::sharedApplication().backend().windowFrameChanged(*this);
    if (resized) postResize();
    if (moved) {
        if (auto d = delegate()) d->windowDidMove(this);
        post(kWindowDidMoveNotification, this);
    }
    if (resized) setViewsNeedDisplay(true);
    if (displayNow && visible_) display();
}

void Window::postResize() {
    if (auto d = delegate()) d->windowDidResize(this);
    post(kWindowDidResizeNotification, this);
}

void Window::setFrameOrigin(const Point& origin) { setFrame(Rect(origin, frame_.size), false); }

// The origin is the bottom-left corner, so the height is taken off: a top edge at 500 with a
// height of 200 gives an origin y of 300.
void Window::setFrameTopLeftPoint(const Point& p) {
    setFrame(Rect(Point{p.x, p.y - frame_.size.height}, frame_.size), false);
}

// A frame 300 high at y 100 has its top at 400. If the new frame is 200 high, it goes to y 200.
void Window::setContentSize(const Size& size) {
    const Rect f = frameRectForContentRect(Rect(Point{}, size));
    // The top edge stays where it is.
    setFrame(Rect(Point{frame_.origin.x, frame_.maxY() - f.size.height}, f.size), false);
}

void Window::center() {
    Screen* s = screen();
    if (!s) return;
    const Rect v = s->visibleFrame();
    // AppKit's centring: horizontally centred, a little above the middle.
    const double x = std::floor(v.minX() + (v.width() - frame_.width()) / 2);
    // Two thirds of the free height goes below the window. With 900 visible and a window of 300,
    // the free 600 splits into 400 below and 200 above. A window taller than the visible area has
    // negative free height and starts below the area's bottom edge.
    const double y = std::floor(v.minY() + (v.height() - frame_.height()) * 2 / 3);
    setFrameOrigin(Point{x, y});
}

// Swaps the whole tree. The old view is detached completely before the new one is stored, and the
// will-move and did-move calls bracket setWindow on both sides. A null view is allowed and leaves
// the window without content, which is why other methods test contentView_.
void Window::setContentView(std::shared_ptr<View> view) {
    QL_UI_MAIN_THREAD("Window::setContentView");
    if (view == contentView_) return;
    if (contentView_) {
        contentView_->viewWillMoveToWindow(nullptr);
        contentView_->setWindow(nullptr);
        contentView_->viewDidMoveToWindow();
    }
    contentView_ = std::move(view);
    if (contentView_) {
        // A content view has no superview, as its frame is in window coordinates, so a view taken
        // from another tree must leave it first.
        if (contentView_->superview()) contentView_->removeFromSuperview();
        contentView_->viewWillMoveToWindow(this);
        contentView_->setFrame(Rect(Point{}, contentRectForFrameRect(frame_).size));
        contentView_->setWindow(this);
        contentView_->viewDidMoveToWindow();
        contentView_->setNeedsDisplay(true);
    }
    // The cursor rectangles belonged to the old tree. The next applyPendingCursorRects collects
    // them from the new one.
    allCursorRectsInvalid_ = true;
}

void Window::setLevel(int level) {
    QL_UI_MAIN_THREAD("Window::setLevel");
    level_ = level;
    if (visible_) Application::sharedApplication().backend().windowOrdered(*this, true);
}

void Window::orderFront() { orderWindow(WindowAbove, 0); }

void Window::orderBack() { orderWindow(WindowBelow, 0); }

void Window::orderOut() { orderWindow(WindowOut, 0); }

// Shows, restacks or hides the window. A window that is already visible is only restacked, while
// one that was out is also marked for a full draw and brings its children in. Hiding takes the
// children out as well, and hiding a window that is already out does nothing.
void Window::orderWindow(WindowOrderingMode place, int relativeTo) {
    QL_UI_MAIN_THREAD("Window::orderWindow");
    Application& app = Application::sharedApplication();
    if (place == WindowOut) {
        if (!visible_) return;
        // Cleared before the application and backend are told, so code they call already sees the
        // window as out.
        visible_ = false;
        app.orderWindow(this, WindowOut, nullptr);
        app.windowOrderedOut(this);
        app.backend().windowOrdered(*this, false);
        for (auto& child : children_) {
            if (Window* c = child.get()) c->orderOut();
        }
        return;
    }
    // Must be read before visible_ is set, or the first showing would look like a plain restack.
    const bool appearing = !visible_;
    visible_ = true;
    miniaturized_ = false;
    app.orderWindow(this, place, relativeTo ? app.windowWithWindowNumber(relativeTo) : nullptr);
    if (appearing) {
        frameNeedsDisplay_ = true;
        if (contentView_) contentView_->setNeedsDisplay(true);
        viewsNeedDisplay_ = true;
        for (auto& child : children_) {
            // Children already on screen are skipped, so they keep their place in the stack.
            if (Window* c = child.get(); c && !c->visible_) c->orderWindow(WindowAbove, 0);
        }
    }
    app.backend().windowOrdered(*this, true);
}

void Window::makeKeyAndOrderFront() {
    // The order matters: canBecomeMainWindow requires visible_, so a hidden window made key first
    // would not become main as well.
    orderFront();
    makeKeyWindow();
}

// May decline without a sign, because of the window's kind or a modal session. Callers that need
// to know check isKeyWindow afterwards, as handleMouseDown does.
void Window::makeKeyWindow() {
    QL_UI_MAIN_THREAD("Window::makeKeyWindow");
    if (!canBecomeKeyWindow()) return;
    Application& app = Application::sharedApplication();
    // While a modal session runs, only the windows it lets through become key.
    if (app.modalDepth() > 0 && !app.acceptsEventsFor(this)) return;
    app.setKeyWindow(this);
    if (canBecomeMainWindow()) app.setMainWindow(this);
}

void Window::makeMainWindow() {
    if (canBecomeMainWindow()) Application::sharedApplication().setMainWindow(this);
}

bool Window::isKeyWindow() const { return Application::sharedApplication().keyWindow() == this; }

bool Window::isMainWindow() const { return Application::sharedApplication().mainWindow() == this; }

// A window without a title bar can become key only as a panel.
bool Window::canBecomeKeyWindow() { return (styleMask_ & TitledWindowMask) != 0 || isPanel_; }

// Panels never become main. Unlike key status, main status also requires the window to be visible.
bool Window::canBecomeMainWindow() { return visible_ && (styleMask_ & TitledWindowMask) && !isPanel_; }

void Window::becomeKeyWindow() {
    if (auto d = delegate()) d->windowDidBecomeKey(this);
    post(kWindowDidBecomeKeyNotification, this);
}

void Window::resignKeyWindow() {
    if (auto d = delegate()) d->windowDidResignKey(this);
    post(kWindowDidResignKeyNotification, this);
}

// Runs on gaining and on losing key status. The bar's shade and title colour depend on that
// status, hence the marks. Internal state is settled before the delegate and observers hear of it.
void Window::keyWindowChanged(bool becameKey) {
    frameNeedsDisplay_ = true;
    setViewsNeedDisplay(true);
    if (becameKey) {
        // applyPendingCursorRects puts off a full rebuild while the window is not key, so it is
        // requested again here.
        allCursorRectsInvalid_ = true;
        becomeKeyWindow();
    } else {
        // Forgetting the current rectangle makes updateCursor set its cursor afresh once the
        // window is key again, since another window may have changed the cursor meanwhile.
        cursorView_ = nullptr;
        cursorRectIndex_ = -1;
        resignKeyWindow();
    }
}

void Window::addChildWindow(Window* child, WindowOrderingMode) {
    if (!child || child == this) return;
    // A child has one parent at a time. Adding it again to the same parent removes the old entry
    // first, so the list gets no duplicate.
    if (Window* old = child->parent_.get()) old->removeChildWindow(child);
    child->parent_.reset(this);
    children_.emplace_back(child);
    if (visible_) child->orderWindow(WindowAbove, 0);
    Application::sharedApplication().orderWindow(child, WindowAbove, nullptr);
}

// Also sweeps out entries whose window is gone; a null child does just that. The child's parent
// link is cleared only if it still points here.
void Window::removeChildWindow(Window* child) {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [&](const ResponderRef<Window>& c) { return !c.get() || c.get() == child; }),
                    children_.end());
    if (child && child->parent_.get() == this) child->parent_.reset();
}

std::vector<Window*> Window::childWindows() const {
    std::vector<Window*> out;
    for (const auto& c : children_) {
        if (Window* w = c.get()) out.push_back(w);
    }
    return out;
}

// Hides the window and reports it closed without asking for permission; performClose is the
// version that asks. The delegate and observers hear of it while the window is still on screen.
void Window::close() {
    QL_UI_MAIN_THREAD("Window::close");
    std::shared_ptr<Responder> keep = keepAlive();  // a will-close handler may drop the last owner
    // Comes first so that a running text edit is finished before the will-close handlers look at
    // its field. Being forced, it needs no check of the answer.
    endEditing(true);
    if (auto d = delegate()) d->windowWillClose(this);
    post(kWindowWillCloseNotification, this);
    orderOut();
    Application::sharedApplication().windowClosed(this);
}

void Window::performClose() {
    auto d = delegate();
    // The delegate's answer replaces the window's own; the two are not combined.
    const bool ok = d ? d->windowShouldClose(this) : windowShouldClose();
    if (ok) close();
}

// Toggles between the screen's visible frame and the frame saved in userFrame_. The delegate is
// asked before anything is stored, so a refusal leaves both the flag and the saved frame as they
// were.
void Window::zoom() {
    Screen* s = screen();
    const Rect target = zoomed_ ? userFrame_ : (s ? s->visibleFrame() : Rect());
    auto d = delegate();
    if (d && !d->windowShouldZoom(this, target)) return;
    if (!zoomed_) {
        // Saved only on the way into the zoomed state; saving on the way back would overwrite the
        // frame to return to.
        userFrame_ = frame_;
        zoomed_ = true;
    } else {
        zoomed_ = false;
    }
    setFrame(target, true);
}

void Window::performZoom() { zoom(); }

// Compares frames instead of reading zoomed_. A window moved by hand after zooming reports false
// here, yet the next zoom() still goes back to userFrame_.
bool Window::isZoomed() const {
    Screen* s = screen();
    return s && frame_ == s->visibleFrame();
}

void Window::miniaturize() {
    miniaturized_ = true;
    post(kWindowDidMiniaturizeNotification, this);
}

// Never null: the window stands in when the reference is empty or names a view that has since left
// for another window. Callers can therefore use the result unchecked.
Responder* Window::firstResponder() const {
    Responder* r = firstResponder_.get();
    if (auto* v = dynamic_cast<View*>(r); v && v->window() != this) return const_cast<Window*>(this);
    return r ? r : const_cast<Window*>(this);
}

// Moves the focus in two steps: the old responder must agree to resign, then the new one must
// accept. If the old one refuses, it keeps the focus. If the new one refuses, the answer is also
// false, but the window itself is left as first responder, because the old one has already
// resigned.
bool Window::makeFirstResponder(Responder* responder) {
    QL_UI_MAIN_THREAD("Window::makeFirstResponder");
    if (!responder) responder = this;
    Responder* old = firstResponder();
    if (old == responder) return true;
    // Resigning can run handlers that remove the old responder from the tree, so it is held until
    // the method returns.
    std::shared_ptr<Responder> keepOld = old->keepAlive();
    if (old != this && !old->resignFirstResponder()) return false;
    // The window stands in while becomeFirstResponder runs, so a query during that call does not
    // find the responder that has resigned.
    firstResponder_.reset(this);
    if (responder == this) return true;
    if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder()) return false;
    firstResponder_.reset(responder);
    if (auto* v = dynamic_cast<View*>(responder)) {
        // The editor, not the field, is then the first responder. Making the same field first
        // responder again thus does not match the early return and goes through the whole
        // exchange.
        if (View* editor = v->editorForFirstResponder()) firstResponder_.reset(editor);
    }
    return true;
}

// One editor is shared by the window's fields and is made on first request. With create false the
// result can be null.
FieldEditor* Window::fieldEditor(bool create) {
    if (!fieldEditor_ && create) fieldEditor_ = std::make_shared<FieldEditor>();
    return fieldEditor_.get();
}

// An editor without a delegate is editing nothing, so there is nothing to end and the answer is
// true. Otherwise the answer comes from finish, which can turn down an unforced end.
bool Window::endEditing(bool force) {
    if (!fieldEditor_ || !fieldEditor_->delegate()) return true;
    std::shared_ptr<Responder> keep = keepAlive();
    return fieldEditor_->finish(OtherTextMovement, force);
}

// Null means either that no view can take the focus or that the change of first responder was
// refused.
View* Window::selectKeyViewFollowingView(View* view) {
    View* next = view ? view->nextValidKeyView() : nullptr;
    if (next && !makeFirstResponder(next)) return nullptr;
    return next;
}

View* Window::selectKeyViewPrecedingView(View* view) {
    View* previous = view ? view->previousValidKeyView() : nullptr;
    if (previous && !makeFirstResponder(previous)) return nullptr;
    return previous;
}

namespace {

// The view standing for the first responder in the key-view loop (a field for its editor).
View* keyViewOf(Responder* r) {
    // The window as first responder is not a View, so the cast gives null. The selection methods
    // take that as "no starting point".
    auto* v = dynamic_cast<View*>(r);
    if (auto* e = dynamic_cast<FieldEditor*>(v); e && e->delegate()) return e->delegate();
    return v;
}

}  // namespace

// Steps on from the view with the focus. When no view has it, the initial first responder is
// tried, then the content view itself, and only then the views after the content view.
void Window::selectNextKeyView() {
    View* from = keyViewOf(firstResponder());
    if (!from) {
        if (View* initial = initialFirstResponder(); initial && initial->canBecomeKeyView()) {
            makeFirstResponder(initial);
            return;
        }
        from = contentView_.get();
        if (from && from->canBecomeKeyView()) {
            makeFirstResponder(from);
            return;
        }
    }
    if (from) selectKeyViewFollowingView(from);
}

void Window::selectPreviousKeyView() {
    View* from = keyViewOf(firstResponder());
    // Going backwards, the initial first responder plays no part: without a focused view the
    // search starts from the content view.
    if (!from) from = contentView_.get();
    if (from) selectKeyViewPrecedingView(from);
}

// Drops references into a subtree that is leaving. The focus goes back to the window without
// resignFirstResponder being called. Focus and press are matched against the whole subtree,
// tracking rectangles and the current cursor against the view alone.
void Window::viewRemoved(View* view) {
    // Reads firstResponder_ directly, as firstResponder() would already answer the window for a
    // view whose window has changed.
    if (auto* v = dynamic_cast<View*>(firstResponder_.get()); v && v->isDescendantOf(view)) firstResponder_.reset(this);
    if (View* d = mouseDownView_.get(); d && d->isDescendantOf(view)) mouseDownView_.reset();
    removeTrackingRectsOf(view);
    if (cursorView_ == view) {
        cursorView_ = nullptr;
        cursorRectIndex_ = -1;
    }
}

void Window::setViewsNeedDisplay(bool on) { viewsNeedDisplay_ = on; }

void Window::display() {
    QL_UI_MAIN_THREAD("Window::display");
    // The whole window is about to be drawn, so pending marks are cleared to spare a second
    // drawing at the next displayIfNeeded.
    if (contentView_) contentView_->collectDirty(true);
    frameNeedsDisplay_ = true;
    displayRegion(Rect(Point{}, frame_.size));
}

void Window::displayIfNeeded() {
    if (!viewsNeedDisplay_ && !frameNeedsDisplay_) return;
    Rect dirty = contentView_ ? contentView_->collectDirty(true) : Rect();
    if (frameNeedsDisplay_) dirty = UnionRect(dirty, Rect(Point{}, frame_.size));
    // Cleared before drawing, so that a request made by a view while it draws stays set for the
    // next pass.
    viewsNeedDisplay_ = false;
    if (!IsEmptyRect(dirty)) displayRegion(dirty);
}

// Paints one region, in window coordinates, into the backing store and presents it. Without a
// store it returns with frameNeedsDisplay_ still set, so the bar is drawn once there is one.
void Window::displayRegion(const Rect& region) {
    Backend& backend = Application::sharedApplication().backend();
    cairo_surface_t* store = backend.backingStore(*this);
    if (!store) return;
    std::shared_ptr<Responder> keep = keepAlive();
    const Rect area = IntersectionRect(region, Rect(Point{}, frame_.size));
    if (IsEmptyRect(area)) return;
    GraphicsContext context(store, frame_.height());
    FocusScope focus(context);
    context.clipToRect(area);
    const Rect contentArea(Point{}, contentRectForFrameRect(frame_).size);
    if (IntersectsRect(area, contentArea)) {
        context.saveState();
        cairo_t* cr = context.cairo();
        cairo_set_source_rgba(cr, background_.redComponent(), background_.greenComponent(), background_.blueComponent(),
                              background_.alphaComponent());
        // SOURCE replaces the old pixels, alpha included. With the default operator a translucent
        // background would build up over earlier drawings. The saved state keeps this operator
        // from reaching the views.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(cr, contentArea.minX(), contentArea.minY(), contentArea.width(), contentArea.height());
        cairo_fill(cr);
        context.restoreState();
        if (contentView_) contentView_->drawTree(context, area);
    }
    // With a content height of 200, a region from 150 to 210 reaches into the bar and redraws it;
    // one ending at 200 does not, unless the frame is marked.
    if (frameNeedsDisplay_ || area.maxY() > contentArea.maxY()) {
        drawFrame(context);
        frameNeedsDisplay_ = false;
    }
    backend.present(*this, area);
}

void Window::drawFrame(GraphicsContext& context) {
    const double bar = titleBarHeight(styleMask_);
    if (bar == 0) return;
    const double top = frame_.height();
    cairo_t* cr = context.cairo();
    context.saveState();
    // The bar is laid out in window coordinates, whatever transform was current before.
    context.setBaseTransform(AffineTransform());
    const double shade = isKeyWindow() ? 0.82 : 0.9;
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, shade, shade, shade);
    cairo_rectangle(cr, 0, top - bar, frame_.width(), bar);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.62, 0.62, 0.62);  // the bar's lower edge
    cairo_rectangle(cr, 0, top - bar, frame_.width(), 1);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    static constexpr double kButtonColours[3][3] = {{0.93, 0.33, 0.31}, {0.96, 0.74, 0.25}, {0.38, 0.77, 0.33}};
    // Button frames are in window coordinates, so each circle is drawn straight from its frame; a
    // slot the style leaves empty is skipped.
    for (int i = 0; i < 3; ++i) {
        if (!buttons_[i]) continue;
        const Rect b = buttons_[i]->frame();
        cairo_set_source_rgb(cr, kButtonColours[i][0], kButtonColours[i][1], kButtonColours[i][2]);
        cairo_new_path(cr);
        cairo_arc(cr, b.midX(), b.midY(), b.width() / 2, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    if (!title_.empty()) {
        const Font font = (styleMask_ & UtilityWindowMask) ? Font::systemFontOfSize(11) : Font::titleBarFontOfSize(13);
        const double w = TextMetrics::shared().width(title_, font);
        const double h = TextMetrics::shared().lineHeight(font);
        // Centred on the whole frame width, rounded down to whole units. In a frame 400 wide a
        // title of 101 starts at floor(149.5) = 149.
        drawString(title_, Point{std::floor((frame_.width() - w) / 2), top - bar + std::floor((bar - h) / 2)}, font,
                   isKeyWindow() ? Color::blackColor() : Color::colorWithCalibratedWhite(0.45, 1));
    }
    context.restoreState();
}

void Window::update() {
    if (auto d = delegate()) d->windowDidUpdate(this);
    post(kWindowDidUpdateNotification, this);
}

// Only queues the view; applyPendingCursorRects does the work. A view may be queued twice, since
// duplicates are dropped there.
void Window::invalidateCursorRectsForView(View* view) {
    if (!view) return;
    cursorInvalid_.emplace_back(view);
}

// Old rectangles go at once, but the rebuild waits if the window is not key. Such a window has no
// cursor rectangles in its content tree until it becomes key.
void Window::resetCursorRects() {
    discardCursorRects();
    allCursorRectsInvalid_ = true;
    applyPendingCursorRects();
}

void Window::discardCursorRects() {
    std::vector<View*> all;
    // The lambda takes itself as an argument because it cannot name itself in its own body.
    // Superviews come before their subviews.
    auto walk = [&](auto&& self, View* v) -> void {
        all.push_back(v);
        for (auto& s : v->subviews()) self(self, s.get());
    };
    if (contentView_) walk(walk, contentView_.get());
    for (View* v : all) v->discardCursorRects();
}

// Rebuilds rectangles for the whole tree or just for the queued views. The queue is emptied before
// any view is asked, so a request made during the rebuild waits for the next call.
void Window::applyPendingCursorRects() {
    std::vector<std::shared_ptr<Responder>> keep;
    std::vector<View*> todo;
    if (allCursorRectsInvalid_) {
        allCursorRectsInvalid_ = false;
        cursorInvalid_.clear();
        if (!isKeyWindow()) {
            allCursorRectsInvalid_ = true;  // done when the window becomes key
            return;
        }
        auto walk = [&](auto&& self, View* v) -> void {
            todo.push_back(v);
            for (auto& s : v->subviews()) self(self, s.get());
        };
        if (contentView_) walk(walk, contentView_.get());
    } else {
        for (auto& ref : cursorInvalid_) {
            View* v = ref.get();
            // A queued view may have gone or changed windows since, and may be listed more than
            // once.
            if (v && v->window() == this && std::find(todo.begin(), todo.end(), v) == todo.end()) todo.push_back(v);
        }
        cursorInvalid_.clear();
    }
    // All views are held before the first one is asked, because resetCursorRects is overridable
    // and could remove others still on the list. The window check in the next loop skips those
    // that left.
    for (View* v : todo) keep.push_back(v->keepAlive());
    for (View* v : todo) {
        if (v->window() != this) continue;
        // Views add to their list, so the old rectangles must go first or they would pile up.
        v->discardCursorRects();
        v->resetCursorRects();
    }
    if (!todo.empty()) {
        // The stored index may now stand for a different rectangle, so the next updateCursor has
        // to choose again.
        cursorView_ = nullptr;
        cursorRectIndex_ = -1;
    }
}

// assumeInside is the starting state that pointerMoved compares with. If it is false while the
// pointer is already within the rectangle, the next move reports an entry; if true, the first
// report is an exit.
int Window::addTrackingRect(View* view, const Rect& r, Responder* owner, void* userData, bool assumeInside) {
    const int tag = gNextTrackingTag++;
    trackingRects_.push_back(TrackingRect{tag, view, r, owner, userData, assumeInside});
    return tag;
}

void Window::removeTrackingRect(int tag) {
    trackingRects_.erase(std::remove_if(trackingRects_.begin(), trackingRects_.end(),
                                        [&](const TrackingRect& t) { return t.tag == tag; }),
                         trackingRects_.end());
}

void Window::removeTrackingRectsOf(const View* view) {
    trackingRects_.erase(std::remove_if(trackingRects_.begin(), trackingRects_.end(),
                                        [&](const TrackingRect& t) { return !t.view.get() || t.view.get() == view; }),
                         trackingRects_.end());
}

// Sends entered and exited to the owners of rectangles whose state changed, then updates the
// cursor. Nothing is sent while the pointer stays on the same side of a rectangle.
void Window::pointerMoved(const Point& screenPoint) {
    const Point p = convertScreenToBase(screenPoint);
    std::shared_ptr<Responder> keepWindow = keepAlive();
    // Copy the tags: a handler may add or remove rectangles.
    std::vector<int> tags;
    for (const auto& t : trackingRects_) tags.push_back(t.tag);
    for (int tag : tags) {
        auto it = std::find_if(trackingRects_.begin(), trackingRects_.end(),
                               [&](const TrackingRect& t) { return t.tag == tag; });
        // A handler called earlier in this loop may have removed this rectangle.
        if (it == trackingRects_.end()) continue;
        View* v = it->view.get();
        if (!v) continue;
        const Point local = v->convertPointFromView(p, nullptr);
        // A hidden view or a window that is out counts as not containing the pointer, so an owner
        // that was told of an entry gets its exit at the next pointer move.
        const bool inside = visible_ && !v->isHiddenOrHasHiddenAncestor() && v->mouseInRect(local, it->rect);
        if (inside == it->inside) continue;
        // Stored before the owner is called: the handler may add or remove rectangles, after which
        // the iterator is no longer valid.
        it->inside = inside;
        Responder* owner = it->owner.get();
        if (!owner) continue;
        ns::Event raw;
        raw.type = inside ? MouseEntered : MouseExited;
        raw.windowNumber = number_;
        raw.x = p.x;
        raw.y = p.y;
        raw.screenX = screenPoint.x;
        raw.screenY = screenPoint.y;
        raw.trackingNumber = tag;
        raw.userData = it->userData;
        raw.timestamp = ns::currentClock().nowSeconds();
        raw.modifierFlags = Event::currentModifierFlags();
        std::shared_ptr<Responder> keepOwner = owner->keepAlive();
        const Event e(raw);
        if (inside) {
            owner->mouseEntered(e);
        } else {
            owner->mouseExited(e);
        }
    }
    if (isKeyWindow()) updateCursor(p);
}

void Window::updateCursor(const Point& p) {
    if (!contentView_) return;
    // The topmost view under the pointer that has a rectangle there; its first-added one wins.
    const View* found = nullptr;
    int index = -1;
    auto search = [&](auto&& self, View* v) -> bool {
        // Hiding a view takes its subviews out of the search too.
        if (v->isHidden()) return false;
        const auto& subs = v->subviews();
        // Subviews are searched from the last added, and before their superview. A view on top
        // without a matching rectangle does not block those beneath it.
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
            if (self(self, it->get())) return true;
        }
        const Point local = v->convertPointFromView(p, nullptr);
        const Rect visible = v->visibleRect();
        const auto& rects = v->cursorRects();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            // A part of a rectangle that a superview clips away must not set the cursor.
            const Rect r = IntersectionRect(rects[i].rect, visible);
            if (v->mouseInRect(local, r)) {
                found = v;
                index = static_cast<int>(i);
                return true;
            }
        }
        return false;
    };
    search(search, contentView_.get());
    // The cursor is set on a crossing, not on each move, so one set by other code stays until the
    // pointer crosses into or out of a rectangle.
    if (found == cursorView_ && index == cursorRectIndex_) return;  // no rectangle crossed
    cursorView_ = found;
    cursorRectIndex_ = index;
    if (found) {
        found->cursorRects()[static_cast<std::size_t>(index)].cursor->set();
    } else {
        Cursor::arrowCursor()->set();
    }
}

// The corner is a square at the bottom right. In a window 300 wide, a corner size of 16 would
// cover x from 284 up to but not including 300, and y from 0 up to 16.
bool Window::inResizeCorner(const Point& p) const {
    if (!(styleMask_ & ResizableWindowMask) || !showsResizeIndicator_) return false;
    return p.x >= frame_.width() - kResizeCornerSize && p.x < frame_.width() && p.y >= 0 && p.y < kResizeCornerSize;
}

// The base filter: routes each kind of event to its responder.
void Window::sendEvent(const Event& e) {
    std::shared_ptr<Responder> keep = keepAlive();
    switch (e.type()) {
    case LeftMouseDown: handleMouseDown(e); break;
    case LeftMouseDragged:
    case LeftMouseUp: {
        // Only the view that got the press, until the release; nobody without one.
        View* v = mouseDownView_.get();
        // The press ends before mouseUp runs, and also when the view is gone or has moved to
        // another window, so no later drag reaches it.
        if (e.type() == LeftMouseUp) mouseDownView_.reset();
        if (!v || v->window() != this) break;
        std::shared_ptr<Responder> keepView = v->keepAlive();
        if (e.type() == LeftMouseUp) {
            v->mouseUp(e);
        } else {
            v->mouseDragged(e);
        }
        break;
    }
    case RightMouseDown:
    case RightMouseUp: {
        // Right clicks are not tied to the view that got the press: press and release each go to
        // whatever is under the pointer at the time.
        View* hit = contentView_ ? contentView_->hitTest(e.locationInWindow()) : nullptr;
        if (!hit) break;
        std::shared_ptr<Responder> keepView = hit->keepAlive();
        if (e.type() == RightMouseDown) {
            hit->rightMouseDown(e);
        } else {
            hit->rightMouseUp(e);
        }
        break;
    }
    case MouseMoved: {
        if (!acceptsMouseMoved_) break;
        Responder* r = firstResponder();
        std::shared_ptr<Responder> keepR = r->keepAlive();
        r->mouseMoved(e);
        break;
    }
    case KeyDown:
    case KeyUp:
    case FlagsChanged: {
        // Command keys are key equivalents before they are typing.
        if (e.type() == KeyDown && (e.modifierFlags() & CommandKeyMask)) {
            // The window's buttons come before the main menu. A command key that neither takes
            // goes on to the first responder as a normal key.
            if (performKeyEquivalent(e)) break;
            if (Menu* menu = Menu::mainMenu(); menu && menu->performKeyEquivalent(e)) break;
        }
        Responder* r = firstResponder();
        std::shared_ptr<Responder> keepR = r->keepAlive();
        if (e.type() == KeyDown) {
            r->keyDown(e);
        } else if (e.type() == KeyUp) {
            r->keyUp(e);
        } else {
            r->flagsChanged(e);
        }
        break;
    }
    case ScrollWheel: {
        View* hit = contentView_ ? contentView_->hitTest(e.locationInWindow()) : nullptr;
        if (!hit) break;
        std::shared_ptr<Responder> keepView = hit->keepAlive();
        hit->scrollWheel(e);
        break;
    }
    case MouseEntered:
    case MouseExited: {
        // Matched by tag, so an event whose rectangle was removed while it waited is dropped.
        auto it = std::find_if(trackingRects_.begin(), trackingRects_.end(),
                               [&](const TrackingRect& t) { return t.tag == e.trackingNumber(); });
        if (it == trackingRects_.end()) break;
        Responder* owner = it->owner.get();
        if (!owner) break;
        std::shared_ptr<Responder> keepOwner = owner->keepAlive();
        if (e.type() == MouseEntered) {
            owner->mouseEntered(e);
        } else {
            owner->mouseExited(e);
        }
        break;
    }
    default: break;
    }
}

// Handles a press in stages: title bar, key status, resize corner, first-click rule, focus, and
// then the view's mouseDown. Several stages run handlers, so hit is kept alive and its window is
// checked again before use.
void Window::handleMouseDown(const Event& e) {
    const Point p = e.locationInWindow();
    const Rect content(Point{}, contentRectForFrameRect(frame_).size);
    // Without a title bar the content is as high as the frame, so a press inside the frame does
    // not get here.
    if (p.y >= content.maxY()) {
        handleTitleBarDown(e);
        return;
    }
    View* hit = contentView_ ? contentView_->hitTest(p) : nullptr;
    std::shared_ptr<Responder> keepHit = hit ? hit->keepAlive() : nullptr;
    bool madeKey = false;
    if (!isKeyWindow() && canBecomeKeyWindow() &&
        (!becomesKeyOnlyIfNeeded() || (hit && hit->needsPanelToBecomeKey()))) {
        makeKeyWindow();
        if (!isPanel_) orderFront();
        // Read back because makeKeyWindow can decline; the first-click rule applies only if this
        // press really changed the key window.
        madeKey = isKeyWindow();
    }
    // Comes before delivery to the view, so the corner wins over whatever lies under it.
    if (inResizeCorner(p)) {
        trackResize(e);
        return;
    }
    if (!hit || hit->window() != this) return;
    // A click that made the window key reaches the view only when it takes first clicks.
    if (madeKey && !hit->acceptsFirstMouse(&e)) return;
    // The answer is not checked: the view gets its mouseDown even if the focus change was refused.
    if (hit->acceptsFirstResponder()) makeFirstResponder(hit);
    if (hit->window() != this) return;
    // Set before mouseDown so that drags and the release handled by sendEvent, even during that
    // call, find the view.
    mouseDownView_.reset(hit);
    hit->mouseDown(e);
}

void Window::handleTitleBarDown(const Event& e) {
    if (!isKeyWindow() && canBecomeKeyWindow()) makeKeyWindow();
    // Windows that are not panels come to the front on each title bar press; a panel does so only
    // if it is still not key.
    if (!isPanel_ || !isKeyWindow()) orderFront();
    const Point p = e.locationInWindow();
    for (auto& b : buttons_) {
        // A disabled button does not catch the press, which then starts a drag of the window.
        if (b && b->isEnabled() && PointInRect(p, b->frame())) {
            trackWindowButton(b.get());
            return;
        }
    }
    trackTitleDrag(e);
}

// Swallows drags until the release and acts only if that falls within the button, so moving off it
// cancels. The button is held because its slot may be emptied while events are processed.
void Window::trackWindowButton(WindowButtonView* button) {
    std::shared_ptr<WindowButtonView> keepButton = buttons_[button->kind()];
    const WindowButton kind = button->kind();
    for (;;) {
        std::shared_ptr<Event> next = nextEventMatchingMask(LeftMouseUpMask | LeftMouseDraggedMask);
        if (!next) return;
        if (next->type() != LeftMouseUp) continue;
        if (!PointInRect(next->locationInWindow(), button->frame())) return;
        break;
    }
    switch (kind) {
    case WindowCloseButton: performClose(); break;
    case WindowMiniaturizeButton: performMiniaturize(); break;
    case WindowZoomButton: performZoom(); break;
    }
}

// Works from the press point and the original origin, so rounding does not add up. Screen
// coordinates are needed because window coordinates shift as the window moves. Pressed at (500,
// 400) with the origin at (100, 200), a pointer at (530, 390) puts the window at (130, 190).
void Window::trackTitleDrag(const Event& down) {
    const Point start = down.screenLocation();
    const Point origin = frame_.origin;
    for (;;) {
        std::shared_ptr<Event> next = nextEventMatchingMask(LeftMouseUpMask | LeftMouseDraggedMask);
        if (!next) return;
        const Point s = next->screenLocation();
        setFrameOrigin(Point{origin.x + s.x - start.x, origin.y + s.y - start.y});
        if (next->type() == LeftMouseUp) return;
    }
}

void Window::trackResize(const Event& down) {
    const Point start = down.screenLocation();
    const Rect initial = frame_;
    for (;;) {
        std::shared_ptr<Event> next = nextEventMatchingMask(LeftMouseUpMask | LeftMouseDraggedMask);
        if (!next) return;
        const Point s = next->screenLocation();
        // The top-left corner stays; the bottom-right follows the pointer.
        Size proposed{initial.width() + (s.x - start.x), initial.height() - (s.y - start.y)};
        if (auto d = delegate()) proposed = d->windowWillResize(this, proposed);
        // The limits apply after the delegate, whose answer cannot exceed them. std::clamp
        // requires its lower bound not to be above the upper, so the inner max lets the minimum
        // win if the two conflict.
        proposed.width = std::clamp(proposed.width, minSize_.width, std::max(minSize_.width, maxSize_.width));
        proposed.height = std::clamp(proposed.height, minSize_.height, std::max(minSize_.height, maxSize_.height));
        // Keeps room for the title bar even when the minimum size is smaller.
        proposed.height = std::max(proposed.height, titleBarHeight(styleMask_));
        setFrame(Rect(Point{initial.minX(), initial.maxY() - proposed.height}, proposed), true);
        if (next->type() == LeftMouseUp) return;
    }
}

namespace {

// Every button of the tree, front (last added) first.
void collectButtons(View* v, std::vector<Button*>& out) {
    // Subviews are listed before the view that holds them. defaultButtonCell reads the list
    // backwards and depends on this order.
    for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it) collectButtons(it->get(), out);
    if (auto* b = dynamic_cast<Button*>(v)) out.push_back(b);
}

}  // namespace

void Window::keyDown(const Event& e) {
    // Keys count for the key window or the one running a modal session; others ignore them.
    if (!isKeyWindow() && Application::sharedApplication().modalWindow() != this) return;
    if (performKeyEquivalent(e)) return;
    // Tab and Backtab move along the key-view loop.
    if (e.characters() == "\t" && !(e.modifierFlags() & (ShiftKeyMask | CommandKeyMask | ControlKeyMask))) {
        selectNextKeyView();
    } else if (e.characters() == "\x19" || (e.characters() == "\t" && (e.modifierFlags() & ShiftKeyMask))) {
        selectPreviousKeyView();
    }
}

// Offers the key to the buttons from front to back until one takes it. For Return the default
// button is asked first; it also turns up in the collected list, but is reached again there only
// if nobody has taken the key by then.
bool Window::performKeyEquivalent(const Event& e) {
    if (!contentView_) return false;
    std::shared_ptr<Responder> keep = keepAlive();
    std::vector<Button*> buttons;
    if (e.characters() == "\r") {
        if (ButtonCell* d = defaultButtonCell()) {
            if (auto* b = dynamic_cast<Button*>(d->controlView()); b && b->window() == this) buttons.push_back(b);
        }
    }
    collectButtons(contentView_.get(), buttons);
    std::vector<std::shared_ptr<Responder>> alive;
    // Asking one button may run code that removes others, so all are held first and each one's
    // window is checked before its turn.
    for (Button* b : buttons) alive.push_back(b->keepAlive());
    for (Button* b : buttons) {
        if (b->window() == this && b->performKeyEquivalent(e)) return true;
    }
    return false;
}

ButtonCell* Window::defaultButtonCell() const {
    if (auto cell = defaultButtonCell_.lock()) {
        auto* b = static_cast<ButtonCell*>(cell.get());
        // The stored cell counts only while it still answers to Return. Otherwise the tree is
        // searched.
        if (b->keyEquivalent() == "\r") return b;
    }
    if (!contentView_) return nullptr;
    std::vector<Button*> buttons;
    collectButtons(contentView_.get(), buttons);
    // The list is front first, so reading it backwards favours the button added earliest: with A
    // added before B, both on Return, A is chosen.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        if ((*it)->keyEquivalent() == "\r") return (*it)->buttonCell();
    }
    return nullptr;
}

void Window::setDefaultButtonCell(ButtonCell* cell) {
    if (auto old = defaultButtonCell_.lock(); old && old.get() != cell) {
        auto* b = static_cast<ButtonCell*>(old.get());
        // The old default gives up Return only if it still has it, so a key assigned to it since
        // is left alone.
        if (b->keyEquivalent() == "\r") b->setKeyEquivalent("");
    }
    defaultButtonCell_.reset();
    if (!cell) return;
    cell->setKeyEquivalent("\r");
    // A weak reference: the window does not keep the cell alive, and once the cell is gone
    // defaultButtonCell falls back to its search.
    defaultButtonCell_ = cell->weak_from_this();
    if (Control* c = cell->controlView()) c->setNeedsDisplay(true);
}

std::shared_ptr<Event> Window::nextEventMatchingMask(EventMask mask, double untilSeconds, ns::RunLoopModes mode,
                                                     bool dequeue) {
    return Application::sharedApplication().nextEventMatchingMask(mask, untilSeconds, mode, dequeue);
}

}  // namespace ui
