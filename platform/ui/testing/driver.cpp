/*
 * Drives the UI from a test: each input call feeds the application's input translator, then runs
 * the main loop until nothing is left to do. Time is virtual by default, so timers and waits pass
 * by moving a clock. Inside a nested loop (tracking, menu, modal) the loop calls back into idle,
 * which supplies scheduled input, runs the scripted answer or moves time on. Answers must
 * therefore be registered before the input that opens the session, because that input call settles
 * before it returns.
 */
#include "platform/ui/testing/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ns/run_loop.h"
#include "platform/ui/menu.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/testing/finder.h"

namespace ui::testing {

namespace {
// A nested loop that sees no input for this long in virtual time waits for nothing.
constexpr ns::Clock::Duration kStallHorizon = std::chrono::seconds(600);
// Caps the rounds in runUntilIdle and advance, so work that keeps requeueing itself cannot spin
// the test forever.
constexpr int kMaxIdleRounds = 1000000;
}  // namespace

Driver::Driver(Time time) : realTime_(time == Time::Real) {
    if (!realTime_) scope_.emplace(clock_);
    ns::MainThread::markMainThread();
    auto backend = std::make_unique<HeadlessBackend>();
    // The application takes ownership below; this raw pointer is kept for snapshots.
    backend_ = backend.get();
    Application& a = app();
    a.setBackend(std::move(backend));
    a.resetForTesting();
    a.setTestHooks(this);
    lastInput_ = clock_.now();
    stallHandler_ = [](const std::string& message) { ADD_FAILURE() << message; };
}

Driver::~Driver() {
    Application& a = app();
    // The hooks go first, so nothing run by the reset or the final drain can call idle on a driver
    // being destroyed.
    a.setTestHooks(nullptr);
    a.resetForTesting();
    // Work left queued by the test must not run under the next test's clock.
    ns::RunLoop::main().runPending(ns::kCommonRunLoopModes);
}

Point Driver::toScreen(Window* w, const Point& p) const { return w ? w->convertBaseToScreen(p) : p; }

// Does nothing inside a hook or a nested loop. Input sent from a scripted action is picked up by
// the loop that called idle; running the main loop here would re-enter it beneath that session.
void Driver::settle() {
    if (inHook_ == 0 && app().nestedLoopDepth() == 0) runUntilIdle();
}

void Driver::moveTo(Window* w, const Point& p) {
    lastInput_ = clock_.now();
    app().input().pointerMoved(toScreen(w, p));
    settle();
}

// A press that opens a tracking loop does not return until that loop ends, so a mouseUp written
// after it comes too late. Use click, drag or hold there, which supply the release beforehand.
void Driver::mouseDown(Window* w, const Point& p, unsigned modifiers) {
    lastInput_ = clock_.now();
    app().input().buttonDown(toScreen(w, p), modifiers);
    settle();
}

void Driver::mouseUp(Window* w, const Point& p, unsigned modifiers) {
    lastInput_ = clock_.now();
    app().input().buttonUp(toScreen(w, p), modifiers);
    settle();
}

void Driver::click(Window* w, const Point& p, unsigned modifiers) {
    lastInput_ = clock_.now();
    // Converted once, before the press, so the release lands on the same screen point even if the
    // press moves the window.
    const Point s = toScreen(w, p);
    app().input().buttonDown(s, modifiers);
    app().input().buttonUp(s, modifiers);
    settle();
}

void Driver::doubleClick(Window* w, const Point& p, unsigned modifiers) {
    lastInput_ = clock_.now();
    const Point s = toScreen(w, p);
    for (int i = 0; i < 2; ++i) {
        app().input().buttonDown(s, modifiers);
        app().input().buttonUp(s, modifiers);
    }
    settle();
}

void Driver::drag(Window* w, const Point& from, const Point& to, int steps, unsigned modifiers) {
    lastInput_ = clock_.now();
    InputTranslator& in = app().input();
    const Point a = toScreen(w, from), b = toScreen(w, to);
    in.buttonDown(a, modifiers);
    // At least one move is always sent. With 4 steps the pointer stops at 1/4, 1/2, 3/4 and the
    // end point, where the button is released.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps;
        in.pointerMoved(Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
    in.buttonUp(b, modifiers);
    settle();
}

void Driver::dragScreen(const Point& from, const Point& to, int steps) { drag(nullptr, from, to, steps); }

void Driver::hold(Window* w, const Point& p, double seconds) {
    lastInput_ = clock_.now();
    const Point s = toScreen(w, p);
    app().input().buttonDown(s);
    // The release becomes a timed step, served by idle if the press opened a nested loop and by
    // runUntilIdle otherwise.
    steps_.push_back(
        Step{ns::deadlineAfter(clock_.now(), ns::toDuration(seconds)), [this, s] { app().input().buttonUp(s); }});
    settle();
}

void Driver::scroll(Window* w, const Point& p, double dx, double dy) {
    lastInput_ = clock_.now();
    app().input().scroll(toScreen(w, p), dx, dy);
    settle();
}

void Driver::rightClick(Window* w, const Point& p) {
    lastInput_ = clock_.now();
    const Point s = toScreen(w, p);
    app().input().rightButtonDown(s);
    app().input().rightButtonUp(s);
    settle();
}

void Driver::key(const std::string& characters, int keyCode, unsigned modifiers) {
    lastInput_ = clock_.now();
    app().input().key(characters, keyCode, modifiers, true);
    app().input().key(characters, keyCode, modifiers, false);
    settle();
}

void Driver::type(const std::string& text) {
    lastInput_ = clock_.now();
    // One key per code point.
    for (std::size_t i = 0; i < text.size();) {
        // UTF-8 continuation bytes have the form 10xxxxxx and stay with their lead byte: "é" (C3
        // A9) gives n = 2 and one key press.
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        const std::string ch = text.substr(i, n);
        app().input().key(ch, 0, 0, true);
        app().input().key(ch, 0, 0, false);
        i += n;
    }
    settle();
}

void Driver::flags(unsigned modifiers) {
    lastInput_ = clock_.now();
    app().input().modifiersChanged(modifiers);
    settle();
}

void Driver::clickTitleButton(Window* w, WindowButton button) {
    View* b = w ? w->standardWindowButton(button) : nullptr;
    if (!b) {
        ADD_FAILURE() << "window has no title-bar button " << int(button);
        return;
    }
    click(w, Point{b->frame().midX(), b->frame().midY()});
}

void Driver::dragTitle(Window* w, double dx, double dy) {
    const Point start{w->frame().width() / 2, w->frame().height() - Window::titleBarHeight(w->styleMask()) / 2};
    drag(w, start, Point{start.x + dx, start.y + dy});
}

void Driver::resize(Window* w, const Size& size) {
    const Rect f = w->frame();
    // The grab point is 3 points inside the bottom right corner, with y growing upwards. From 400
    // x 300 to 500 x 350 the drag goes from (397, 3) to (497, -47).
    const Point start{f.width() - 3, 3};
    // The top-left corner stays, so the corner moves by the change of size (down for taller).
    drag(w, start, Point{start.x + size.width - f.width(), start.y - (size.height - f.height())});
}

// Time never runs backwards: a moment already passed leaves the clock alone.
void Driver::advanceTo(ns::Clock::TimePoint t) {
    const ns::Clock::TimePoint now = clock_.now();
    if (t > now) clock_.advance(t - now);
}

// Returns once there is no pending work, queued event or scheduled step. Timers due later do not
// count as work and stay pending; only advance, or a step further ahead, moves time to them.
void Driver::runUntilIdle() {
    ns::RunLoop& loop = ns::RunLoop::main();
    ns::Application& queue = ns::Application::shared();
    for (int round = 0; round < kMaxIdleRounds; ++round) {
        // A stall's unwinding ends once the nested loops have returned; left set, it would make
        // idle refuse to serve the next one.
        if (app().isUnwinding() && app().nestedLoopDepth() == 0) app().setUnwinding(false);
        bool ran = loop.runPending(ns::kDefaultRunLoopMode);
        if (std::optional<ns::Event> e = queue.nextEvent(ns::kAnyEventMask, 0, true, ns::kDefaultRunLoopMode)) {
            queue.sendEvent(*e);
            ran = true;
        }
        if (ran) continue;
        app().displayWindowsIfNeeded();
        // Drawing can itself queue work, so the loop is checked again before it counts as idle.
        if (loop.runPending(ns::kDefaultRunLoopMode) || queue.hasQueuedEvents()) continue;
        if (!steps_.empty()) {
            // Input scheduled for later: time passes up to it, firing what falls due on the way.
            const ns::Clock::TimePoint at = steps_.front().at;
            std::optional<ns::Clock::TimePoint> next = loop.nextTimerDate(ns::kDefaultRunLoopMode);
            if (next && *next < at) {
                advanceTo(*next);
                continue;
            }
            advanceTo(at);
            // Taken off the queue before it posts, so a re-entrant call cannot serve the same step
            // twice.
            Step step = std::move(steps_.front());
            steps_.pop_front();
            step.post();
            continue;
        }
        if (app().isUnwinding()) app().setUnwinding(false);
        return;
    }
    ADD_FAILURE() << "the main loop never went idle";
}

void Driver::advance(double seconds) {
    runUntilIdle();
    // Measured after the first settling, which may already have moved the clock to serve scheduled
    // steps.
    const ns::Clock::TimePoint target = ns::deadlineAfter(clock_.now(), ns::toDuration(seconds));
    for (int round = 0; round < kMaxIdleRounds; ++round) {
        std::optional<ns::Clock::TimePoint> next = ns::RunLoop::main().nextTimerDate(ns::kDefaultRunLoopMode);
        if (!steps_.empty() && (!next || steps_.front().at < *next)) next = steps_.front().at;
        if (!next || *next > target) break;
        // Time stops at each due date in turn, so timers set along the way fire too: with a
        // repeating 0.5 s timer just started, advance(2) stops at 0.5, 1, 1.5 and 2.
        advanceTo(*next);
        runUntilIdle();
    }
    advanceTo(target);
    runUntilIdle();
}

// Handlers are tried in the order added and are kept after use, so one may answer several
// sessions. Menu handlers, by contrast, are used up one per menu.
void Driver::onModal(std::function<bool(Window*)> matcher, std::function<void(Driver&)> actions) {
    modalHandlers_.push_back(ModalHandler{std::move(matcher), std::move(actions)});
}

void Driver::onMenu(std::function<void(Driver&, Window*)> actions) { menuHandlers_.push_back(std::move(actions)); }

void Driver::choose(PopUpButton* popUp, int index) {
    Menu* menu = popUp ? popUp->menu() : nullptr;
    if (!menu || !popUp->window()) {
        ADD_FAILURE() << "no pop-up in a window to choose from";
        return;
    }
    // Registered before the click, since the menu's loop runs inside it. A negative index clicks
    // outside the menu window instead of on an item.
    onMenu([menu, index](Driver& d, Window* w) {
        const Rect r = menu->rectOfItem(index);
        d.click(w, index < 0 ? Point{-20, -20} : Point{r.midX(), r.midY()});
    });
    click(popUp->window(), Finder::centre(popUp));
}

void Driver::stall(const std::string& why) {
    ++stalls_;
    // The tree is dumped before anything unwinds, so the message shows the state that got stuck.
    const std::string message = "ui test stalled: " + why + "\n" + Dump::tree();
    app().setUnwinding(true);
    ns::Application::shared().stopAllModal(kRunAbortedResponse);
    if (stallHandler_) stallHandler_(message);
}

// True tells the waiting loop to look again because input or time has moved; false leaves the wait
// to the loop. The order matters: due steps come first, then menu and modal scripts, and only then
// a stall or the passing of time.
bool Driver::idle(ns::RunLoopModes, ns::Clock::Duration wait) {
    Application& a = app();
    if (a.nestedLoopDepth() == 0 || a.isUnwinding()) return false;
    ++inHook_;
    // Restores the count on every return path, so settle works again afterwards.
    struct Leave {
        int& n;
        ~Leave() { --n; }
    } leave{inHook_};
    const ns::Clock::TimePoint now = clock_.now();
    // Scheduled input whose time comes within this wait.
    if (!steps_.empty() && (ns::isForever(wait) || steps_.front().at <= now + wait)) {
        advanceTo(steps_.front().at);
        Step step = std::move(steps_.front());
        steps_.pop_front();
        step.post();
        return true;
    }
    // A menu session's scripted choice.
    if (Window* menu = Menu::trackingWindow(); menu && menu->windowNumber() != servedMenu_ && !menuHandlers_.empty()) {
        // Marked as served before the actions run, since they may lead back into idle while the
        // same menu is still tracking.
        servedMenu_ = menu->windowNumber();
        auto actions = std::move(menuHandlers_.front());
        menuHandlers_.pop_front();
        lastInput_ = now;
        actions(*this, menu);
        return true;
    }
    // A modal session's scripted answer, once per session.
    if (Window* modal = a.modalWindow(); modal && a.modalDepth() > 0) {
        const int session = a.modalSessionId();
        const bool served = std::find(servedSessions_.begin(), servedSessions_.end(), session) != servedSessions_.end();
        if (!served) {
            // A session no handler matches stays unserved and is tried again on the next call.
            for (auto& h : modalHandlers_) {
                if (h.matcher && h.matcher(modal)) {
                    servedSessions_.push_back(session);
                    lastInput_ = now;
                    h.actions(*this);
                    return true;
                }
            }
        }
        if (modalIdle_ && modalIdle_(*this)) {
            lastInput_ = now;
            return true;
        }
    }
    if (ns::isForever(wait)) {
        stall(a.modalWindow() ? "a modal session waits for input that will never come"
                              : "a nested loop waits for input that will never come");
        return true;
    }
    if (realTime_) return false;  // the loop waits for real
    // Catches loops that wake on a timer and so never wait forever, which the check above would
    // miss.
    if (now - lastInput_ > kStallHorizon) {
        stall("a nested loop saw no input for 600 s");
        return true;
    }
    // Virtual time: the wait passes at once.
    clock_.advance(wait);
    return true;
}

bool Driver::snapshot(Window* w, const std::string& name) {
    // An empty path means no snapshot is written and the result is false. Without a window the
    // whole screen is rendered.
    const std::string path = HeadlessBackend::snapshotPath(name);
    if (path.empty()) return false;
    return w ? backend_->writePNG(w->windowNumber(), path) : backend_->renderScreen(path);
}

}  // namespace ui::testing
