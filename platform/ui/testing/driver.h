// The test driver: scripted raw input through the input translator, then the main loop run until
// nothing is left to do, in virtual time.
//
// A Driver owns a ManualClock (installed for its lifetime), a fresh headless backend and the
// application's test hooks. Each input call posts raw input and runs until idle; inside an
// onModal action or a nested loop the calls only post, and the loop that waits takes them.
// Loops nested in handlers (modal sessions, tracking loops) that would wait with nothing to come
// are a stall: the driver reports it with the tree dump and unwinds every nested loop.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ns/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window.h"

namespace ui {
class PopUpButton;
}

namespace ui::testing {

class Driver : public ApplicationTestHooks {
public:
    // Virtual: the driver's ManualClock is the process's clock for its lifetime. Real: the clock
    // stays the real one (a host whose scan runs in real time); a nested loop with nothing
    // scripted then really waits, and only one that would wait forever is a stall.
    enum class Time { Virtual, Real };
    explicit Driver(Time time = Time::Virtual);
    ~Driver() override;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    ns::ManualClock& clock() { return clock_; }
    HeadlessBackend& backend() { return *backend_; }
    Application& app() { return Application::sharedApplication(); }

    // Pointer input at window coordinates of w (screen coordinates with w null).
    void moveTo(Window* w, const Point& p);
    void click(Window* w, const Point& p, unsigned modifiers = 0);
    void doubleClick(Window* w, const Point& p, unsigned modifiers = 0);
    void mouseDown(Window* w, const Point& p, unsigned modifiers = 0);
    void mouseUp(Window* w, const Point& p, unsigned modifiers = 0);
    // Press at from, steps drags towards to, release at to (the release lands on whatever window).
    void drag(Window* w, const Point& from, const Point& to, int steps = 4, unsigned modifiers = 0);
    void dragScreen(const Point& from, const Point& to, int steps = 4);
    // Press, let seconds of virtual time pass (timers of the tracking loop fire), release.
    void hold(Window* w, const Point& p, double seconds);
    void scroll(Window* w, const Point& p, double dx, double dy);
    void rightClick(Window* w, const Point& p);

    // Keys, to the key window.
    void key(const std::string& characters, int keyCode = 0, unsigned modifiers = 0);
    void type(const std::string& text);
    void flags(unsigned modifiers);

    // The title bar: a button, a drag, the resize corner.
    void clickTitleButton(Window* w, WindowButton button);
    void dragTitle(Window* w, double dx, double dy);
    void resize(Window* w, const Size& newFrameSize);

    // Runs queued calls, due timers and queued events until none is left (top level: default mode).
    void runUntilIdle();
    // Lets virtual time pass, firing the timers due on the way in order.
    void advance(double seconds);

    // When a modal session for a window that matcher accepts goes idle, actions run (once per
    // session); their input calls only post.
    void onModal(std::function<bool(Window*)> matcher, std::function<void(Driver&)> actions);
    // Each time a modal session goes idle with no onModal handler left for it, step runs; it
    // answers whether it did something (posted input or let time pass), else the session's
    // wait goes on as without it. A script that answers a session over several turns uses it.
    void onModalIdle(std::function<bool(Driver&)> step) { modalIdle_ = std::move(step); }
    // When a menu session goes idle, actions run once for it (their input calls only post);
    // the menu's window is passed. Handlers are used once, in the order they were added.
    void onMenu(std::function<void(Driver&, Window* menuWindow)> actions);
    // Clicks the pop-up and then its item at index (-1: a click outside the menu dismisses it).
    void choose(PopUpButton* popUp, int index);
    // A stall's report; the default is a test failure with the message.
    void setStallHandler(std::function<void(const std::string&)> handler) { stallHandler_ = std::move(handler); }
    int stallCount() const { return stalls_; }

    // A PNG of the window or the screen in QL_UI_SNAPSHOT_DIR (nothing when it is not set).
    bool snapshot(Window* w, const std::string& name);

    bool idle(ns::RunLoopModes mode, ns::Clock::Duration wait) override;

private:
    struct Step {
        ns::Clock::TimePoint at;
        std::function<void()> post;
    };
    struct ModalHandler {
        std::function<bool(Window*)> matcher;
        std::function<void(Driver&)> actions;
    };
    Point toScreen(Window* w, const Point& p) const;
    void settle();  // runs until idle unless inside a nested loop
    void stall(const std::string& why);
    void advanceTo(ns::Clock::TimePoint t);

    ns::ManualClock clock_;
    std::optional<ns::ScopedClock> scope_;
    bool realTime_ = false;
    HeadlessBackend* backend_ = nullptr;
    std::deque<Step> steps_;
    std::vector<ModalHandler> modalHandlers_;
    std::function<bool(Driver&)> modalIdle_;
    std::deque<std::function<void(Driver&, Window*)>> menuHandlers_;
    int servedMenu_ = 0;               // the window number of the last menu served
    std::vector<int> servedSessions_;  // modal sessions whose handler ran
    int inHook_ = 0;
    int stalls_ = 0;
    ns::Clock::TimePoint lastInput_{};
    std::function<void(const std::string&)> stallHandler_;
};

}  // namespace ui::testing
