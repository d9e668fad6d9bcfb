/*
 * Connects the run loop and the event queue to the windows. The queue hands each event to
 * dispatch, which sends it to a window, lets the windows update and then redraws them; a run loop
 * observer redraws again before the loop sleeps. Windows are held as plain pointers in one list of
 * those that exist and one front-to-back stack, and the key, main and modal windows refer to them
 * too, so a window must be removed before it goes away. The modal sessions form a stack whose last
 * entry decides which windows get input.
 */
#include "platform/ui/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ns/notification_center.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/thread_check.h"
#include "platform/ui/tool_tip.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// These are the events a modal session withholds from other windows and counts as user input.
// Other types reach their target even during a session.
bool isMouseOrKey(int type) {
    switch (type) {
    case LeftMouseDown:
    case LeftMouseUp:
    case RightMouseDown:
    case RightMouseUp:
    case MouseMoved:
    case LeftMouseDragged:
    case RightMouseDragged:
    case KeyDown:
    case KeyUp:
    case FlagsChanged:
    case ScrollWheel: return true;
    default: return false;
    }
}

// ScrollWheel is left out: it goes to its window like a click but does not move the pointer, so no
// tracking follows from it.
bool isPointer(int type) {
    return type == LeftMouseDown || type == LeftMouseUp || type == MouseMoved || type == LeftMouseDragged ||
           type == RightMouseDown || type == RightMouseUp || type == RightMouseDragged;
}

// An unset or empty variable and "headless" select the headless backend without a message, while
// an unknown name selects it with a warning. Only a forced "x11" that fails ends the process.
std::unique_ptr<Backend> chooseBackend() {
    const char* forced = std::getenv("QL_UI_BACKEND");
    if (forced && std::strcmp(forced, "x11") == 0) {
        std::string why;
        if (auto x = makeX11Backend(nullptr, &why)) return x;
        // Forced: falling back would hide the failure from whoever asked for the display.
        std::fprintf(stderr, "ui: QL_UI_BACKEND=x11 but the display cannot be used: %s\n", why.c_str());
        std::abort();
    }
    if (forced && *forced && std::strcmp(forced, "headless") != 0) {
        std::fprintf(stderr, "ui: backend \"%s\" is not available; using headless\n", forced);
    }
    return makeHeadlessBackend();
}

}  // namespace

void requireMainThread(const char* call) {
    // As long as no main thread has been named there is nothing to compare with, so calls pass
    // from whatever thread they come.
    if (!ns::MainThread::hasMainThread() || ns::MainThread::isMainThread()) return;
    std::fprintf(stderr, "ui: %s called off the main thread\n", call);
    std::abort();
}

Application& Application::sharedApplication() {
    static Application* app = new Application();  // lives as long as the process: windows outlive statics
    return *app;
}

// The handler, the observer and the idle hook capture this and are not unregistered here, which
// works because sharedApplication never deletes the object.
Application::Application() : backend_(chooseBackend()), toolTips_(std::make_unique<ToolTips>()) {
    // A program names its main thread itself; a library's windows take the creating thread as a stand-in.
    ns::MainThread::adoptMainThread();
    ns::Application::shared().setEventHandler([this](const ns::Event& e) { dispatch(e); });
    ns::RunLoop& loop = ns::RunLoop::main();
    observer_ = loop.addBeforeWaitingObserver([this](ns::RunLoopModes) { displayWindowsIfNeeded(); });
    loop.setIdleHook([this](ns::RunLoopModes mode, ns::Clock::Duration wait) { return idleHook(mode, wait); });
    cursor_ = Cursor::arrowCursor();
}

void Application::setBackend(std::unique_ptr<Backend> backend) {
    // Ignoring null keeps backend_ usable without a check, as the other methods rely on.
    if (!backend) return;
    backend_ = std::move(backend);
    MenuBar::update();
}

bool Application::idleHook(ns::RunLoopModes mode, ns::Clock::Duration wait) {
    if (!ns::MainThread::isMainThread()) return false;
    if (hooks_) return hooks_->idle(mode, wait);
    return false;
}

std::vector<Window*> Application::windows() const { return windows_; }

std::vector<Window*> Application::orderedWindows() const {
    // By level, then by order calls; a child right above its parent.
    std::vector<Window*> tops;
    // A child counts as a top-level window while its parent is hidden; otherwise it would be
    // reached through no one and vanish from the list.
    for (Window* w : stack_) {
        if (w->isVisible() && !(w->parentWindow() && w->parentWindow()->isVisible())) tops.push_back(w);
    }
    // The sort must be stable, since the order of stack_ decides among windows of equal level.
    std::stable_sort(tops.begin(), tops.end(), [](Window* a, Window* b) { return a->level() > b->level(); });
    std::vector<Window*> out;
    // The lambda receives itself as an argument in order to recurse. With a stack of P, Q, C at
    // one level and C a child of P, tops is P, Q and the result is C, P, Q: the child moves in
    // front of its parent, whatever its own level.
    auto emit = [&](auto&& self, Window* w) -> void {
        // The children in their own front-to-back order, then the window.
        for (Window* s : stack_) {
            if (s->isVisible() && s->parentWindow() == w) self(self, s);
        }
        out.push_back(w);
    };
    for (Window* w : tops) emit(emit, w);
    return out;
}

Window* Application::windowWithWindowNumber(int number) const {
    // Zero stands for no window, so it must not match a window that happens to report that number.
    if (number == 0) return nullptr;
    for (Window* w : windows_) {
        if (w->windowNumber() == number) return w;
    }
    return nullptr;
}

Window* Application::windowAtScreenPoint(const Point& p) const {
    const Window* tip = toolTips_->shownWindow();  // shown over the windows, never in the way
    for (Window* w : orderedWindows()) {
        if (w != tip && PointInRect(p, w->frame())) return w;
    }
    return nullptr;
}

Window* Application::keyWindow() const { return key_; }

Window* Application::mainWindow() const { return main_; }

void Application::addWindow(Window* window) { windows_.push_back(window); }

void Application::removeWindow(Window* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    stack_.erase(std::remove(stack_.begin(), stack_.end(), window), stack_.end());
    // The session itself stays, because runModalForWindow is still running and removes it by id.
    // Until then acceptsEventsFor turns every window away, since the top session may have none.
    for (auto& s : modal_) {
        if (s.window == window) s.window = nullptr;
    }
    if (main_ == window) main_ = nullptr;
    if (key_ == window) {
        key_ = nullptr;
        windowOrderedOut(window);
    }
}

// The front of the stack is its beginning. With A, B, C, placing C above B first takes C out and
// then inserts it at B's position, giving A, C, B; placing C below A inserts one past A and gives
// the same.
void Application::orderWindow(Window* window, WindowOrderingMode place, Window* relativeTo) {
    stack_.erase(std::remove(stack_.begin(), stack_.end(), window), stack_.end());
    // The window must already count as visible when it is ordered in, or it is merely taken out of
    // the stack.
    if (place == WindowOut || !window->isVisible()) return;
    auto at = stack_.begin();
    if (relativeTo && relativeTo != window) {
        auto rel = std::find(stack_.begin(), stack_.end(), relativeTo);
        if (rel != stack_.end()) at = place == WindowAbove ? rel : rel + 1;
    } else if (place == WindowBelow) {
        at = stack_.end();
    }
    stack_.insert(at, window);
}

void Application::setKeyWindow(Window* window) {
    if (key_ == window) return;
    Window* old = key_;
    key_ = window;
    // Both calls run inside the call that changed the key window: the old one first.
    if (old) old->keyWindowChanged(false);
    // The old window's handler may have chosen yet another key window. The nested call has then
    // informed that one, so this window must not be told that it became key.
    if (window && key_ == window) window->keyWindowChanged(true);
}

void Application::setMainWindow(Window* window) {
    if (main_ == window) return;
    Window* old = main_;
    // The field changes before anyone is told, so delegates and observers that ask for the main
    // window see the new one. The old window's delegate and observers hear first, then the new
    // window's.
    main_ = window;
    if (old) {
        if (auto d = old->delegate()) d->windowDidResignMain(old);
        ns::NotificationCenter::defaultCenter().post(kWindowDidResignMainNotification, old);
    }
    if (window) {
        if (auto d = window->delegate()) d->windowDidBecomeMain(window);
        ns::NotificationCenter::defaultCenter().post(kWindowDidBecomeMainNotification, window);
    }
}

void Application::windowOrderedOut(Window* window) {
    // The tip's own window passes through here as well when it is ordered out, and that must not
    // call hide again.
    if (window != toolTips_->shownWindow()) toolTips_->hide();
    if (main_ == window) setMainWindow(nullptr);
    if (key_ != window) return;
    // The key window passes to the frontmost remaining window that can become key.
    for (Window* w : orderedWindows()) {
        if (w != window && w->isVisible() && w->canBecomeKeyWindow() && acceptsEventsFor(w)) {
            w->makeKeyWindow();
            // makeKeyWindow may leave the key elsewhere, so the result is checked and the next
            // candidate tried.
            if (key_ == w) return;
        }
    }
    setKeyWindow(nullptr);
}

void Application::postEvent(const ns::Event& event, bool atStart) {
    ns::Application::shared().postEvent(event, atStart);
}

std::shared_ptr<Event> Application::nextEventMatchingMask(EventMask mask, double untilSeconds, ns::RunLoopModes mode,
                                                          bool dequeue) {
    QL_UI_MAIN_THREAD("Application::nextEventMatchingMask");
    if (unwinding_) return nullptr;
    ++nestedLoops_;
    std::optional<ns::Event> raw = ns::Application::shared().nextEvent(mask, untilSeconds, dequeue, mode);
    --nestedLoops_;
    // Unwinding may have begun during the wait, so it is checked again, and an event that arrived
    // is then not returned.
    if (!raw || unwinding_) return nullptr;
    auto e = std::make_shared<Event>(*raw);
    // A mere peek leaves the current event alone. A removed event may never be passed to sendEvent
    // by the caller, so its window learns the pointer position here.
    if (dequeue) {
        current_ = e;
        if (isPointer(raw->type)) {
            if (Window* w = windowWithWindowNumber(raw->windowNumber)) w->pointerMoved(e->screenLocation());
        }
    }
    return e;
}

// Only the innermost session counts. The modal window accepts events, as does a window whose chain
// of parents leads to it, such as a child of a child of the dialog. Others must answer
// worksWhenModal themselves.
bool Application::acceptsEventsFor(const Window* window) const {
    if (modal_.empty()) return true;
    const Window* modal = modal_.back().window;
    if (!window || !modal) return false;
    if (window == modal) return true;
    for (const Window* p = window->parentWindow(); p; p = p->parentWindow()) {
        if (p == modal) return true;
    }
    return const_cast<Window*>(window)->worksWhenModal();
}

void Application::dispatch(const ns::Event& raw) {
    // Input is noted before it is delivered, and even if the target then refuses it: it shows that
    // someone is there, which keeps headlessAnswer from ending the session.
    if (!modal_.empty() && isMouseOrKey(raw.type)) modal_.back().hadInput = true;
    Event e(raw);
    toolTips_->eventDispatched(e);
    sendEvent(e);
    updateWindows();
    displayWindowsIfNeeded();
}

void Application::sendEvent(const Event& e) {
    QL_UI_MAIN_THREAD("Application::sendEvent");
    // Cursor rectangles reset since the last event are in place before this one.
    for (Window* w : orderedWindows()) w->applyPendingCursorRects();
    current_ = std::make_shared<Event>(e);
    const int type = e.type();
    Window* target = nullptr;
    if (type == KeyDown || type == KeyUp || type == FlagsChanged) {
        target = key_;
        // Keys typed while a window outside the session is key go to the modal window instead of
        // being lost. Its pointer may be null, which the check below catches.
        if (!modal_.empty() && !acceptsEventsFor(target)) target = modal_.back().window;
    } else {
        target = windowWithWindowNumber(e.windowNumber());
    }
    if (isPointer(type)) {
        // Tracking rectangles and cursors follow the pointer in every window under it.
        for (Window* w : orderedWindows()) w->pointerMoved(e.screenLocation());
    }
    if (!target) return;
    // This comes after the pointer tracking, so windows blocked by a session still follow the
    // pointer but receive no clicks.
    if (isMouseOrKey(type) && !acceptsEventsFor(target)) return;
    // The handler may close the window, so this reference keeps it alive until sendEvent returns.
    std::shared_ptr<Responder> keep = target->keepAlive();
    target->sendEvent(e);
}

void Application::discardEventsMatchingMask(EventMask mask, const Event* beforeEvent) {
    ns::Application::shared().discardEvents(mask, beforeEvent ? &beforeEvent->raw() : nullptr);
}

void Application::updateWindows() {
    ns::NotificationCenter::defaultCenter().post(kApplicationWillUpdateNotification, this);
    // The loop runs over a copy of the order, so an update that reorders windows does not disturb
    // it.
    for (Window* w : orderedWindows()) {
        std::shared_ptr<Responder> keep = w->keepAlive();
        w->update();
    }
    ns::NotificationCenter::defaultCenter().post(kApplicationDidUpdateNotification, this);
}

void Application::displayWindowsIfNeeded() {
    if (!ns::MainThread::isMainThread()) return;
    for (Window* w : orderedWindows()) {
        std::shared_ptr<Responder> keep = w->keepAlive();
        w->displayIfNeeded();
    }
}

void Application::sendAnyEvents(bool wait) {
    ns::Application& q = ns::Application::shared();
    if (!wait) {
        q.dispatchNextEvent(0, ns::kDefaultRunLoopMode);
        return;
    }
    // The periodic events bound the wait: with no other event to come, one arrives within about
    // 0.1 seconds and dispatchNextEvent returns.
    q.startPeriodicEvents(0, 0.1);
    q.dispatchNextEvent(-1, ns::kDefaultRunLoopMode);
    q.stopPeriodicEvents();
}

bool Application::runUntil(const std::function<bool()>& done, double timeoutSeconds, ns::RunLoopModes mode) {
    QL_UI_MAIN_THREAD("Application::runUntil");
    return ns::Application::shared().dispatchUntil(done, timeoutSeconds, mode);
}

void Application::performMethods() {
    ns::Application& q = ns::Application::shared();
    q.startPeriodicEvents(0, 0.1);
    // The mask asks for a periodic event, so user events are not the ones taken here. The call
    // gives the run loop a short turn of about 0.1 seconds at most when idle.
    q.nextEvent(PeriodicMask, -1, true, ns::kDefaultRunLoopMode);
    q.stopPeriodicEvents();
}

void Application::run() {
    QL_UI_MAIN_THREAD("Application::run");
    running_ = true;
    // Clears a stop left from an earlier run, but a terminated application returns at once. It
    // precedes finishLaunching so that a stop requested by the delegate there still counts.
    stopRequested_ = terminated_;
    finishLaunching();
    runUntil([this] { return stopRequested_; }, -1, ns::kDefaultRunLoopMode);
    running_ = false;
}

void Application::stop() {
    stopRequested_ = true;
    // The loop may be asleep with no event due, and the flag is not looked at until it wakes.
    ns::RunLoop::main().wake();
}

void Application::terminate() {
    QL_UI_MAIN_THREAD("Application::terminate");
    // While a TerminateLater answer is pending, further calls do not ask the delegate again;
    // replyToApplicationShouldTerminate clears that state.
    if (terminated_ || terminateAsked_) return;
    auto d = delegate();
    const ApplicationTerminateReply reply = d ? d->applicationShouldTerminate(this) : TerminateNow;
    if (reply == TerminateLater) {
        terminateAsked_ = true;
        return;
    }
    replyToApplicationShouldTerminate(reply == TerminateNow);
}

void Application::replyToApplicationShouldTerminate(bool shouldTerminate) {
    terminateAsked_ = false;
    if (!shouldTerminate || terminated_) return;
    // Set before the notification, so an observer that calls terminate again gets no second round.
    terminated_ = true;
    ns::NotificationCenter::defaultCenter().post(kApplicationWillTerminateNotification, this);
    stop();
}

void Application::finishLaunching() {
    if (launched_) return;
    // Set before the delegate runs, since the delegate may itself start the loop and come back
    // here.
    launched_ = true;
    if (auto d = delegate()) d->applicationDidFinishLaunching(this);
}

bool Application::handleReopen() {
    bool visible = false;
    for (Window* w : windows_) visible = visible || w->isVisible();
    auto d = delegate();
    return d ? d->applicationShouldHandleReopen(this, visible) : true;
}

void Application::windowClosed(Window* window) {
    toolTips_->hide();
    for (Window* w : windows_) {
        // The closing window may still report itself visible, and the menu bar's window is not one
        // the user closes, so neither keeps the application running.
        if (w != window && w != MenuBar::window() && w->isVisible()) return;
    }
    auto d = delegate();
    if (d && d->applicationShouldTerminateAfterLastWindowClosed(this)) terminate();
}

bool Application::useDisplay() {
    if (std::strcmp(backend_->name(), "x11") == 0) return true;
    const char* forced = std::getenv("QL_UI_BACKEND");
    const char* display = std::getenv("DISPLAY");
    // A backend named in the environment, installed hooks or an empty DISPLAY leave the present
    // backend in place. Changing to x11 is thus left to programs that made no choice.
    if ((forced && *forced) || hooks_ || !display || !*display) return false;
    std::string why;
    auto x = makeX11Backend(nullptr, &why);
    if (!x) {
        std::fprintf(stderr, "ui: no display (%s); windows stay off screen\n", why.c_str());
        return false;
    }
    backend_ = std::move(x);
    MenuBar::update();
    return true;
}

int Application::runModalForWindow(Window* window) {
    QL_UI_MAIN_THREAD("Application::runModalForWindow");
    if (!window || unwinding_) return kRunAbortedResponse;
    std::shared_ptr<Responder> keep = window->keepAlive();
    const int id = nextSession_++;
    // The session is pushed before the window is made key, so that acceptsEventsFor already judges
    // by it.
    modal_.push_back(ModalSession{id, window, false});
    window->makeKeyAndOrderFront();
    ns::Timer answer;
    if (!hooks_) {
        // Headless outside tests: nobody will answer, so the session gets the configured answer.
        answer = ns::RunLoop::main().addTimer(
            1.0, false, [this, id] { headlessAnswer(id); }, ns::kModalPanelRunLoopMode);
    }
    ++nestedLoops_;
    const int code = ns::Application::shared().runModal();
    --nestedLoops_;
    answer.invalidate();
    // Removal goes by id and not by popping the last entry, because resetForTesting may have
    // cleared the list, and the session's window pointer may be null by now.
    modal_.erase(std::remove_if(modal_.begin(), modal_.end(), [&](const ModalSession& s) { return s.id == id; }),
                 modal_.end());
    // A dialog ordered out inside its own session could not hand the keys on (the other windows
    // took no input then): the front window gets them now, or the user's next click there would
    // only make it key.
    if (!key_ || !key_->isVisible()) {
        for (Window* w : orderedWindows()) {
            if (w->isVisible() && w->canBecomeKeyWindow() && acceptsEventsFor(w)) {
                w->makeKeyWindow();
                if (key_ == w) break;
            }
        }
    }
    return code;
}

void Application::headlessAnswer(int session) {
    // The timer may fire when its session is over, when another one lies on top, or when the user
    // has begun to answer. It does nothing in these cases.
    if (modal_.empty() || modal_.back().id != session || modal_.back().hadInput) return;
    if (std::strcmp(backend_->name(), "headless") != 0) return;
    const char* answer = std::getenv("QL_UI_HEADLESS_ANSWER");
    // A value of "1" ends the session with code 1; text that is no number ends it with 0, as atoi
    // returns.
    stopModalWithCode(answer && *answer ? std::atoi(answer) : kCancelButton);
}

void Application::stopModalWithCode(int code) {
    if (modal_.empty()) return;
    ns::Application::shared().stopModal(code);
}

Window* Application::modalWindow() const { return modal_.empty() ? nullptr : modal_.back().window; }

void Application::activateIgnoringOtherApps(bool) {
    if (active_) return;
    active_ = true;
    ns::NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification, this);
}

void Application::deactivate() {
    if (!active_) return;
    // Observers of the first notification still find the application active, and those of the
    // second find it inactive.
    ns::NotificationCenter::defaultCenter().post(kApplicationWillResignActiveNotification, this);
    active_ = false;
    ns::NotificationCenter::defaultCenter().post(kApplicationDidResignActiveNotification, this);
}

int Application::requestUserAttention(RequestUserAttentionType) {
    ++attentionRequests_;
    backend_->setUrgent(true);
    return nextAttention_++;
}

void Application::cancelUserAttentionRequest(int) { backend_->setUrgent(false); }

void Application::setCurrentCursor(std::shared_ptr<Cursor> cursor) {
    if (!cursor) return;
    cursor_ = std::move(cursor);
    // The parameter is empty after the move, so the backend is given the stored cursor.
    backend_->setCursor(*cursor_);
}

void Application::setUnwinding(bool on) {
    // From here nextEventMatchingMask returns null and runModalForWindow refuses new sessions, so
    // nested loops can return to their callers.
    unwinding_ = on;
    ns::Application::shared().setWaitsInterrupted(on);
}

void Application::resetForTesting() {
    ns::Application::shared().stopAllModal(kRunAbortedResponse);
    modal_.clear();
    toolTips_->hide();
    toolTips_ = std::make_unique<ToolTips>();
    // Iterates over a copy, because ordering a window out runs code that may change windows_.
    for (Window* w : std::vector<Window*>(windows_)) w->orderOut();
    setKeyWindow(nullptr);
    setMainWindow(nullptr);
    current_.reset();
    setUnwinding(false);
    input_.reset();
    ns::Application::shared().discardEvents(ns::kAnyEventMask);
    cursor_ = Cursor::arrowCursor();
    active_ = true;
    attentionRequests_ = 0;
    terminated_ = terminateAsked_ = launched_ = false;
    stopRequested_ = false;
}

}  // namespace ui
