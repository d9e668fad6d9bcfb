#include "platform/ns/application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

ns::Event event(int type, std::int64_t data1 = 0) {
    ns::Event e;
    e.type = type;
    e.data1 = data1;
    return e;
}

// Events, periodic events and modal loops on the main thread, in virtual time.
struct NsApplication : ::testing::Test {
    ns::ManualClock clock;
    ns::ScopedClock scope{clock};
    ns::Application& app = ns::Application::shared();

    void SetUp() override { ns::MainThread::markMainThread(); }
    void TearDown() override {
        app.setEventHandler({});
        app.stopPeriodicEvents();
        while (app.nextEvent(ns::kAnyEventMask, 0, true)) {
        }
    }
};

TEST_F(NsApplication, NextEventTakesTheFirstEventOfTheMask) {
    app.postEvent(event(ns::Event::KeyDown, 1));
    app.postEvent(event(ns::Event::LeftMouseDown, 2));
    app.postEvent(event(ns::Event::ApplicationDefined, 3), true);

    auto peeked = app.nextEvent(ns::eventMask(ns::Event::LeftMouseDown), 0, false);
    ASSERT_TRUE(peeked);
    EXPECT_EQ(peeked->data1, 2);

    std::vector<std::int64_t> taken;
    const std::uint64_t keysAndClicks = ns::eventMask(ns::Event::KeyDown) | ns::eventMask(ns::Event::LeftMouseDown);
    while (auto e = app.nextEvent(keysAndClicks, 0, true)) taken.push_back(e->data1);
    EXPECT_EQ(taken, (std::vector<std::int64_t>{1, 2}));
    auto rest = app.nextEvent(ns::kAnyEventMask, 0, true);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->type, ns::Event::ApplicationDefined);
    EXPECT_FALSE(app.nextEvent(ns::kAnyEventMask, 0, true));
    EXPECT_EQ(clock.elapsed(), 0s);  // no-wait takes never wait
}

TEST_F(NsApplication, DiscardingBeforeAnEventKeepsItAndWhatCameAfterIt) {
    const std::uint64_t keys = ns::eventMask(ns::Event::KeyDown);
    auto fill = [&] {
        app.postEvent(event(ns::Event::KeyDown, 1));
        app.postEvent(event(ns::Event::LeftMouseDown, 2));
        app.postEvent(event(ns::Event::KeyDown, 3));
        clock.advance(1s);
        app.postEvent(event(ns::Event::KeyDown, 4));
        app.postEvent(event(ns::Event::KeyDown, 5));
    };
    auto drain = [&] {
        std::vector<std::int64_t> ids;
        while (auto e = app.nextEvent(ns::kAnyEventMask, 0, true)) ids.push_back(e->data1);
        return ids;
    };

    // A queued event: the keys of its time posted after it stay, like the later ones.
    fill();
    auto press = app.nextEvent(ns::eventMask(ns::Event::LeftMouseDown), 0, false);
    ASSERT_TRUE(press);
    EXPECT_EQ(app.discardEvents(keys, &*press), 1);
    EXPECT_EQ(drain(), (std::vector<std::int64_t>{2, 3, 4, 5}));

    // An event made now and never posted: only earlier times go.
    fill();
    ns::Event now = event(ns::Event::KeyDown);
    now.timestamp = clock.nowSeconds();
    EXPECT_EQ(app.discardEvents(keys, &now), 2);
    EXPECT_EQ(drain(), (std::vector<std::int64_t>{2, 4, 5}));

    fill();
    EXPECT_EQ(app.discardEvents(keys), 4);
    EXPECT_EQ(drain(), (std::vector<std::int64_t>{2}));
}

TEST_F(NsApplication, PeriodicEventsBoundAWaitAndStopWithTheirQueue) {
    const std::uint64_t periodic = std::uint64_t{1} << 16;
    EXPECT_EQ(ns::eventMask(ns::Event::Periodic), periodic);
    app.startPeriodicEvents(0.5, 0.1);

    auto first = app.nextEvent(periodic, -1, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, ns::Event::Periodic);
    EXPECT_EQ(clock.elapsed(), 500ms);
    EXPECT_TRUE(app.nextEvent(periodic, std::numeric_limits<double>::infinity(), true));
    EXPECT_EQ(clock.elapsed(), 600ms);

    // Not taken for a second: the queue holds one, not ten.
    ns::RunLoop::main().runUntil([] { return false; }, 1.0);
    EXPECT_TRUE(app.nextEvent(periodic, 0, true));
    EXPECT_FALSE(app.nextEvent(periodic, 0, true));

    ns::RunLoop::main().runUntil([] { return false; }, 1.0);
    app.stopPeriodicEvents();  // drops the one that was queued
    EXPECT_FALSE(app.nextEvent(ns::kAnyEventMask, 2.0, true));
    EXPECT_EQ(clock.elapsed(), 4600ms);
}

TEST_F(NsApplication, WaitingForAnEventRunsCallsQueuedByOtherThreads) {
    // The pump of the host's waits: start periodic events, take only the next periodic one.
    bool ran = false;
    std::thread queuer([&] { ns::MainThread::performOnMainThread([&] { ran = true; }, false); });
    queuer.join();
    app.startPeriodicEvents(0, 0.1);
    auto tick = app.nextEvent(ns::eventMask(ns::Event::Periodic), -1, true);
    app.stopPeriodicEvents();
    ASSERT_TRUE(tick);
    EXPECT_TRUE(ran);
    EXPECT_EQ(clock.elapsed(), 0s);  // the first periodic event comes at once

    // Without periodic events a wait without limit ends when a queued call posts an event.
    std::thread poster([&] {
        ns::MainThread::performOnMainThread([&] { app.postEvent(event(ns::Event::ApplicationDefined, 7)); }, false);
    });
    auto posted = app.nextEvent(ns::eventMask(ns::Event::ApplicationDefined), -1, true);
    poster.join();
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->data1, 7);
}

TEST_F(NsApplication, ModalLoopStopsFromAnEventOrATimerAndHoldsBackDefaultModeCalls) {
    app.setEventHandler([&](const ns::Event& e) {
        if (e.type == ns::Event::KeyDown) app.stopModal(static_cast<int>(e.data1));
    });
    bool defaultCallRan = false;
    ns::MainThread::performOnMainThread([&] { defaultCallRan = true; }, false, ns::kDefaultRunLoopMode);
    app.postEvent(event(ns::Event::KeyDown, 5));
    EXPECT_EQ(app.runModal(), 5);
    EXPECT_FALSE(defaultCallRan);  // it waits for the default mode
    ns::RunLoop::main().runOnce(0);
    EXPECT_TRUE(defaultCallRan);

    ns::RunLoop::main().addTimer(
        2.0, false, [&] { app.stopModal(9); }, ns::kModalPanelRunLoopMode);
    EXPECT_EQ(app.runModal(), 9);
    EXPECT_EQ(clock.elapsed(), 2s);
    EXPECT_EQ(app.modalDepth(), 0);
    app.stopModal(3);  // no modal loop: nothing to stop, nothing kept for the next one
}

TEST_F(NsApplication, NestedModalLoopsStopInnermostFirst) {
    std::vector<std::string> log;
    app.setEventHandler([&](const ns::Event& e) {
        if (e.type == ns::Event::ApplicationDefined) {  // opens the inner loop
            app.postEvent(event(ns::Event::KeyDown, 20));
            log.push_back("inner " + std::to_string(app.runModal()));
            app.postEvent(event(ns::Event::KeyDown, 10));
        } else if (e.type == ns::Event::KeyDown) {
            log.push_back("depth " + std::to_string(app.modalDepth()));
            app.stopModal(static_cast<int>(e.data1));
            app.stopModal(99);  // the same loop is already stopping: ignored, the outer goes on
        }
    });
    app.postEvent(event(ns::Event::ApplicationDefined));
    log.push_back("outer " + std::to_string(app.runModal()));
    EXPECT_EQ(log, (std::vector<std::string>{"depth 2", "inner 20", "depth 1", "outer 10"}));
}

// The one wait of the main thread: input queued before or during it is dispatched in order,
// with the calls other threads queue, until the condition holds; a limit ends it in virtual time.
TEST_F(NsApplication, DispatchUntilDispatchesInputWhileItWaits) {
    std::vector<std::int64_t> got;
    bool done = false;
    app.setEventHandler([&](const ns::Event& e) {
        got.push_back(e.data1);
        if (e.data1 == 2) {
            // Input that comes while the wait runs, from another thread's queued call.
            std::thread([&] {
                ns::MainThread::performOnMainThread([&] { app.postEvent(event(ns::Event::LeftMouseUp, 3)); }, false);
            }).join();
        }
        if (e.data1 == 3) done = true;
    });
    app.postEvent(event(ns::Event::KeyDown, 1));
    app.postEvent(event(ns::Event::LeftMouseDown, 2));
    EXPECT_TRUE(app.dispatchUntil([&] { return done; }, -1));
    EXPECT_EQ(got, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(clock.elapsed(), 0s);

    // Already done: nothing is taken.
    app.postEvent(event(ns::Event::KeyDown, 4));
    EXPECT_TRUE(app.dispatchUntil([] { return true; }, -1));
    EXPECT_TRUE(app.hasQueuedEvents());
    // A limit: the queued event is dispatched, then the wait gives up at the limit.
    EXPECT_FALSE(app.dispatchUntil([] { return false; }, 3.0));
    EXPECT_EQ(got.back(), 4);
    EXPECT_EQ(clock.elapsed(), 3s);
    // A timer that makes the condition hold ends it early.
    bool fired = false;
    ns::RunLoop::main().addTimer(1.0, false, [&] { fired = true; });
    EXPECT_TRUE(app.dispatchUntil([&] { return fired; }, 10.0));
    EXPECT_EQ(clock.elapsed(), 4s);
}

TEST_F(NsApplication, OffTheMainThreadEventsAndModalLoopsAnswerAtOnce) {
    app.postEvent(event(ns::Event::KeyDown));
    std::thread other([&] {
        EXPECT_FALSE(app.nextEvent(ns::kAnyEventMask, -1, true));
        EXPECT_EQ(app.runModal(), ns::kModalResponseAbort);
        EXPECT_FALSE(app.dispatchUntil([] { return false; }, -1));
    });
    other.join();
    EXPECT_TRUE(app.nextEvent(ns::kAnyEventMask, 0, true));  // still queued for the main thread
}

}  // namespace
