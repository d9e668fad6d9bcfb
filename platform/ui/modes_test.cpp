// Run-loop modes, delayed calls, timers, modal sessions and tracking loops as the views see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/panel.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/probe_view.h"

namespace {

using namespace std::chrono_literals;
using ui::Point;
using ui::Rect;
using ui::testing::Log;
using ui::testing::ProbeView;

// The members' order matters: the driver is constructed before the window and destroyed after it.
// Each test starts with the window ordered front and made key.
struct UiModes : ::testing::Test {
    ui::testing::Driver driver;
    Log log;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(100, 100, 300, 200), ui::TitledWindowMask);

    void SetUp() override { window->makeKeyAndOrderFront(); }
};

// The three ways a test can make the main run loop turn: a plain default-mode pass, a wait for an
// event in the tracking mode, and a modal session.
enum class Context { DefaultPass, TrackingLoop, ModalSession };

// Schedules the six kinds of work, runs the context for 0.2 s, answers what ran inside it and
// what ran afterwards in the default mode.
std::pair<Log, Log> runMatrix(ui::testing::Driver& driver, ui::Window& window, Context context) {
    // Each closure shares ownership of its own run's log. The modal-only call does not run in the
    // first two cases, so whenever it does run later it still has a live log to write to and
    // cannot disturb the lists of another run.
    auto log = std::make_shared<Log>();
    auto note = [log](const char* what) { return [log, what] { log->push_back(what); }; };
    std::thread queuer([&] { ns::MainThread::performOnMainThread(note("thread"), false, ns::kDefaultRunLoopMode); });
    // Joined at once, which is possible because this call does not wait for its work; it also puts
    // "thread" in the queue ahead of everything else.
    queuer.join();
    std::atomic<bool> aboutToWait{false};
    // This thread blocks until the main thread has run its call, so joining it here would hang the
    // test. The flag only tells that the call is about to be made; the short real-time sleep below
    // covers the step from there into the queue.
    std::thread waiter([&] {
        aboutToWait = true;
        ns::MainThread::performOnMainThread(note("waiting"), true);  // common modes
    });
    while (!aboutToWait) ns::yieldThread();
    ns::realClock().sleepFor(20ms);  // the waiting call is queued by now
    ns::performAfterDelay(note("zero"), 0);
    ns::performAfterDelay(note("0.1 default+modal"), 0.1, ns::kDefaultRunLoopMode | ns::kModalPanelRunLoopMode);
    ns::performAfterDelay(note("0.1 modal"), 0.1, ns::kModalPanelRunLoopMode);
    // Due at 0.05, before the 0.1 calls, which is why it precedes them in the default pass.
    ns::RunLoop::main().addTimer(0.05, false, note("timer default+tracking"),
                                 ns::kDefaultRunLoopMode | ns::kEventTrackingRunLoopMode);
    switch (context) {
    case Context::DefaultPass: driver.advance(0.2); break;
    case Context::TrackingLoop:
        // No button is released, so the wait ends by its timeout with nullptr. Its 0.2 s outlast
        // the latest due time of 0.1.
        EXPECT_EQ(window.nextEventMatchingMask(ui::LeftMouseUpMask, 0.2, ns::kEventTrackingRunLoopMode), nullptr);
        break;
    case Context::ModalSession: {
        // The stop must be scheduled in the modal mode, or it would not run in the session it has
        // to end. At 0.2 it comes after both 0.1 calls.
        ns::RunLoop::main().addTimer(
            0.2, false, [] { ui::App().stopModalWithCode(7); }, ns::kModalPanelRunLoopMode);
        EXPECT_EQ(ui::App().runModalForWindow(&window), 7);
        break;
    }
    }
    // The log is copied and emptied here, so what the following default-mode pass adds is exactly
    // the work the context held back.
    Log inside = *log;
    log->clear();
    driver.advance(0.3);
    // The waiter can be joined only now that its call has run.
    waiter.join();
    return {inside, *log};
}

TEST_F(UiModes, EachKindOfWorkRunsOnlyInItsModesAndHeldWorkRunsLaterInOrder) {
    struct Case {
        Context context;
        Log inside, after;
    };
    // Read each row against the modes given above. In the tracking loop, for example, only the
    // common-modes call and the timer match; the zero-delay call was given no mode and waits for
    // the default one. The modal-only call is in neither list of the first two rows.
    const Case cases[] = {
        {Context::DefaultPass, {"thread", "waiting", "zero", "timer default+tracking", "0.1 default+modal"}, {}},
        {Context::TrackingLoop, {"waiting", "timer default+tracking"}, {"thread", "zero", "0.1 default+modal"}},
        {Context::ModalSession,
         {"waiting", "0.1 default+modal", "0.1 modal"},
         {"thread", "zero", "timer default+tracking"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.context));
        auto [inside, after] = runMatrix(driver, *window, c.context);
        EXPECT_EQ(inside, c.inside);
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(UiModes, MainThreadCallsKeepEachCallersOrderAndAWaitingCallOnMainRunsInline) {
    constexpr int kThreads = 8, kCalls = 200;
    std::vector<std::pair<int, int>> ran;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ran, t] {
            for (int i = 0; i < kCalls; ++i)
                ns::MainThread::performOnMainThread([&ran, t, i] { ran.emplace_back(t, i); }, false);
        });
    }
    // The calls do not wait, so all eight threads finish before the main thread has run anything.
    // The vector needs no lock, since only the main thread appends to it.
    for (auto& t : threads) t.join();
    driver.runUntilIdle();
    ASSERT_EQ(ran.size(), std::size_t{kThreads * kCalls});
    // How the threads interleave is not fixed, so only the order within each thread is checked:
    // next[t] is the call number expected from thread t, and it must go from 0 to 199 without a
    // gap.
    std::vector<int> next(kThreads, 0);
    for (auto [t, i] : ran) EXPECT_EQ(i, next[t]++) << "thread " << t;

    bool inlineRan = false;
    // The loop is not run between this call and the check. Queued instead of run inline, a waiting
    // call from the main thread would wait for itself.
    ns::MainThread::performOnMainThread([&] { inlineRan = true; }, true);
    EXPECT_TRUE(inlineRan);
}

TEST_F(UiModes, AZeroDelayCallFromMouseDownRunsAfterItReturnsBeforeTheNextEvent) {
    auto v = std::make_shared<ProbeView>(Rect(10, 10, 100, 100), log, "V");
    window->contentView()->addSubview(v);
    // The delayed call is made before "down returns" is logged, yet must appear after it and still
    // ahead of the release that ends the same click.
    v->onMouseDown = [&](const ui::Event&) {
        ns::performAfterDelay([&] { log.push_back("delayed"); }, 0);
        log.push_back("down returns");
    };
    driver.click(window.get(), {50, 50});
    EXPECT_EQ(log, (Log{"V accepts?", "V down", "down returns", "delayed", "V up"}));
}

TEST_F(UiModes, NestedSessionsStoppedFromNotificationHandlersReturnInnermostFirst) {
    auto m2 = std::make_shared<ui::Window>(Rect(0, 0, 100, 100), ui::TitledWindowMask);
    auto m3 = std::make_shared<ui::Window>(Rect(0, 0, 100, 100), ui::TitledWindowMask);
    ns::NotificationCenter& centre = ns::NotificationCenter::defaultCenter();
    // Only the address of this variable matters; it identifies the observer for the removal below.
    int observer = 0;
    for (int code : {1, 2, 3}) {
        centre.addObserver(&observer, "stop " + std::to_string(code), nullptr, [&, code](const ns::Notification&) {
            // Stopping does not unwind the session on the spot: the handler goes on, and the depth
            // it logs still counts the session being stopped.
            ui::App().stopModalWithCode(code);
            log.push_back("after stop " + std::to_string(code) + " at depth " + std::to_string(ui::App().modalDepth()));
        });
    }
    auto inModal = [](std::function<void()> fn) {
        ns::RunLoop::main().perform(std::move(fn), ns::kModalPanelRunLoopMode);
    };
    // Each closure is queued for the modal mode, so it runs only once the session started after it
    // is turning. The session on window runs the outer closure, which starts m2, whose session
    // runs the next one, which starts m3; that session posts "stop 3" and the calls return from
    // the inside out.
    inModal([&] {
        inModal([&] {
            inModal([&] { centre.post("stop 3"); });
            log.push_back("session 3 returned " + std::to_string(ui::App().runModalForWindow(m3.get())));
            centre.post("stop 2");
        });
        log.push_back("session 2 returned " + std::to_string(ui::App().runModalForWindow(m2.get())));
        centre.post("stop 1");
    });
    log.push_back("session 1 returned " + std::to_string(ui::App().runModalForWindow(window.get())));
    // The handlers refer to this test's locals, while the default centre lives on after it.
    centre.removeObserver(&observer);
    EXPECT_EQ(log, (Log{"after stop 3 at depth 3", "session 3 returned 3", "after stop 2 at depth 2",
                        "session 2 returned 2", "after stop 1 at depth 1", "session 1 returned 1"}));
}

TEST_F(UiModes, OnlyTheModalWindowItsChildAndPanelsThatWorkWhenModalGetClicks) {
    auto other = std::make_shared<ui::Window>(Rect(500, 100, 100, 100), ui::TitledWindowMask);
    auto child = std::make_shared<ui::Window>(Rect(500, 300, 100, 100), ui::TitledWindowMask);
    auto works = std::make_shared<ui::Panel>(Rect(700, 100, 100, 100), ui::TitledWindowMask);
    works->setWorksWhenModal(true);
    auto plainPanel = std::make_shared<ui::Panel>(Rect(700, 300, 100, 100), ui::TitledWindowMask);
    std::vector<std::shared_ptr<ProbeView>> views;
    for (auto& [w, name] : std::vector<std::pair<ui::Window*, std::string>>{{window.get(), "modal"},
                                                                            {other.get(), "other"},
                                                                            {child.get(), "child"},
                                                                            {works.get(), "works"},
                                                                            {plainPanel.get(), "panel"}}) {
        w->orderFront();
        auto v = std::make_shared<ProbeView>(Rect(0, 0, 100, 100), log, name);
        // Every view accepts a first click, so a missing press can only come from the modal rule,
        // not from its window not being key.
        v->firstMouseAnswer = true;
        w->contentView()->addSubview(v);
        views.push_back(v);
    }
    window->addChildWindow(child.get(), ui::WindowAbove);
    views[0]->onMouseDown = [](const ui::Event& e) {
        if (e.clickCount() == 2) ui::App().stopModalWithCode(1);
    };
    // Registered beforehand, because runModalForWindow does not return until something stops the
    // session.
    driver.onModal([&](ui::Window* w) { return w == window.get(); },
                   [&](ui::testing::Driver& d) {
                       for (ui::Window* w : std::vector<ui::Window*>{other.get(), child.get(), works.get(),
                                                                     plainPanel.get(), window.get()}) {
                           d.click(w, {50, 50});
                       }
                       d.click(window.get(), {50, 50});  // the second click in place: a double click stops it
                   });
    EXPECT_EQ(ui::App().runModalForWindow(window.get()), 1);
    Log downs;
    std::copy_if(log.begin(), log.end(), std::back_inserter(downs),
                 [](const std::string& s) { return s.ends_with(" down"); });
    // Of the six clicks, those on "other" and on the plain panel are dropped. The modal window
    // gets two, the second with click count 2, which ends the session.
    EXPECT_EQ(downs, (Log{"child down", "works down", "modal down", "modal down"}));
    EXPECT_FALSE(plainPanel->isKeyWindow());
}

// A dialog that closes itself ends its session: the window under it becomes key again, so the
// user's next click there reaches its view at once instead of only making the window key.
TEST_F(UiModes, TheWindowUnderADialogTakesTheFirstClickAfterTheDialogCloses) {
    auto view = std::make_shared<ProbeView>(Rect(0, 0, 100, 100), log, "main");
    window->contentView()->addSubview(view);  // takes no first click
    auto dialog = std::make_shared<ui::Window>(Rect(150, 150, 100, 100), ui::TitledWindowMask);
    driver.onModal([&](ui::Window* w) { return w == dialog.get(); },
                   [&](ui::testing::Driver&) {
                       dialog->orderOut();  // the dialog's OK: out first, then the session ends
                       ui::App().stopModalWithCode(ui::kOKButton);
                   });
    EXPECT_EQ(ui::App().runModalForWindow(dialog.get()), ui::kOKButton);
    EXPECT_TRUE(window->isKeyWindow());
    driver.click(window.get(), {50, 50});
    EXPECT_NE(std::find(log.begin(), log.end(), "main down"), log.end()) << "the first click was lost";
}

TEST_F(UiModes, ATrackingLoopLeavesOtherEventsInPlaceAndThePumpReturnsInATenthOfASecond) {
    auto v = std::make_shared<ProbeView>(Rect(10, 10, 100, 100), log, "V");
    v->acceptsFirstResponderAnswer = true;
    window->contentView()->addSubview(v);
    v->onMouseDown = [&](const ui::Event&) {
        // The key press does not match the mask, so the loop passes over it. It stays queued and
        // reaches the view only after the loop has ended, hence "V key k" last, though it was
        // typed before the drag.
        while (auto e = window->nextEventMatchingMask(ui::LeftMouseUpMask | ui::LeftMouseDraggedMask)) {
            log.push_back(e->type() == ui::LeftMouseUp ? "loop up" : "loop dragged");
            if (e->type() == ui::LeftMouseUp) break;
        }
    };
    // All four inputs are queued before anything is dispatched, so the loop finds the whole
    // gesture waiting; the move arrives as a drag since the button is down.
    ui::InputTranslator& in = ui::App().input();
    in.buttonDown(window->convertBaseToScreen({50, 50}));
    in.key("k", 0, 0, true);
    in.pointerMoved(window->convertBaseToScreen({60, 50}));
    in.buttonUp(window->convertBaseToScreen({60, 50}));
    driver.runUntilIdle();
    EXPECT_EQ(log, (Log{"V accepts?", "V accepts?", "V become", "V down (first responder)", "loop dragged", "loop up",
                        "V key k"}));

    bool workRan = false;
    std::thread([&] {
        ns::MainThread::performOnMainThread([&] { workRan = true; }, false, ns::kDefaultRunLoopMode);
    }).join();
    // Measured on the driver's clock, the one the loop's waits are checked against. With no input
    // left, the pump has to give up within 100 ms.
    const auto start = driver.clock().now();
    ui::App().performMethods();
    EXPECT_TRUE(workRan);
    ui::App().sendAnyEvents(true);
    EXPECT_LE(driver.clock().now() - start, 100ms);
}

TEST_F(UiModes, ATimerFiresOncePerDueTimeInDefaultAndTrackingButNotInAModalSession) {
    int fires = 0;
    ns::Timer timer = ns::RunLoop::main().addTimer(
        0.2, true, [&] { ++fires; }, ns::kDefaultRunLoopMode | ns::kEventTrackingRunLoopMode);
    driver.advance(1.0);
    // One second at an interval of 0.2 gives five fires, and the same count is expected below
    // while a button is held.
    EXPECT_EQ(fires, 5);

    auto v = std::make_shared<ProbeView>(Rect(10, 10, 100, 100), log, "V");
    window->contentView()->addSubview(v);
    v->onMouseDown = [&](const ui::Event&) {
        while (auto e = window->nextEventMatchingMask(ui::LeftMouseUpMask)) {
            if (e->type() == ui::LeftMouseUp) break;
        }
    };
    fires = 0;
    driver.hold(window.get(), {50, 50}, 1.0);
    EXPECT_EQ(fires, 5);

    fires = 0;
    // The timer that ends the session is in the modal mode; the repeating one is not and stays
    // silent for the whole second.
    ns::RunLoop::main().addTimer(
        1.0, false, [] { ui::App().stopModalWithCode(0); }, ns::kModalPanelRunLoopMode);
    ui::App().runModalForWindow(window.get());
    EXPECT_EQ(fires, 0);
    driver.runUntilIdle();
    EXPECT_EQ(fires, 1);  // the fires it missed meanwhile come as one

    fires = 0;
    // The clock jumps a second inside the handler, past several due times of the repeating timer,
    // and again a single fire makes up for them.
    ns::performAfterDelay([&] { driver.clock().advance(1s); }, 0.05);  // a handler that takes a second
    driver.advance(0.1);
    EXPECT_EQ(fires, 1);
    // The timer repeats and its closure refers to a local of this test, so it must stop before
    // that local goes away.
    timer.invalidate();
}

}  // namespace
