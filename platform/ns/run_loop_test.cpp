#include "platform/ns/run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct NsRunLoop : ::testing::Test {
    void SetUp() override { ns::MainThread::markMainThread(); }
    ns::RunLoop& main = ns::RunLoop::main();
};

// Timers and time-outs in virtual time: nothing here sleeps.
struct NsRunLoopVirtualTime : NsRunLoop {
    ns::ManualClock clock;
    ns::ScopedClock scope{clock};
    static bool never() { return false; }
};

TEST_F(NsRunLoop, QueuedCallsRunInOrderWhenTheMainLoopRuns) {
    std::vector<int> order;
    ns::MainThread::performOnMainThread([&] { order.push_back(1); }, false);
    std::thread other([&] {
        EXPECT_FALSE(ns::MainThread::isMainThread());
        ns::MainThread::performOnMainThread([&] { order.push_back(2); }, false);
    });
    other.join();
    ns::MainThread::performOnMainThread(
        [&] {
            order.push_back(3);
            ns::MainThread::performOnMainThread([&] { order.push_back(4); }, false);
        },
        false);
    EXPECT_TRUE(order.empty());  // queued, even when queued on the main thread itself

    EXPECT_TRUE(main.runOnce(0));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));  // 4 came during the turn: the next one
    EXPECT_TRUE(main.runOnce(0));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(main.runOnce(0));
}

TEST_F(NsRunLoop, WaitUntilDoneBlocksUntilTheMainThreadRanTheCall) {
    std::atomic<bool> returned{false};
    bool ran = false;
    bool callerStillWaiting = false;
    std::thread::id ranOn;
    std::thread caller([&] {
        ns::MainThread::performOnMainThread(
            [&] {
                ran = true;
                ranOn = std::this_thread::get_id();
                callerStillWaiting = !returned;
            },
            true);
        returned = true;
    });
    EXPECT_TRUE(main.runUntil([&] { return ran; }, 10));
    caller.join();
    EXPECT_TRUE(callerStillWaiting);
    EXPECT_EQ(ranOn, ns::MainThread::mainThreadId());

    bool inlineRan = false;  // on the main thread a waited call runs at once
    ns::MainThread::performOnMainThread([&] { inlineRan = true; }, true);
    EXPECT_TRUE(inlineRan);
}

TEST_F(NsRunLoopVirtualTime, RepeatingTimerFiresEveryIntervalUntilInvalidated) {
    std::vector<double> firedAt;
    ns::Timer timer = main.addTimer(15, true, [&] { firedAt.push_back(clock.nowSeconds()); });
    EXPECT_FALSE(main.runUntil(never, 60));
    EXPECT_EQ(firedAt, (std::vector<double>{15, 30, 45, 60}));
    EXPECT_TRUE(timer.isValid());

    timer.invalidate();
    EXPECT_FALSE(timer.isValid());
    EXPECT_FALSE(main.runUntil(never, 60));
    EXPECT_EQ(firedAt.size(), 4u);
    EXPECT_EQ(clock.elapsed(), 120s);
}

TEST_F(NsRunLoopVirtualTime, DelayedCallsRunInDueOrderAndCanBeCancelled) {
    std::vector<std::pair<char, double>> log;
    auto at = [&](char tag) { return [&, tag] { log.emplace_back(tag, clock.nowSeconds()); }; };
    ns::Timer late = ns::performAfterDelay(at('a'), 0.3);
    ns::performAfterDelay(at('b'), 0.1);
    ns::performAfterDelay(at('c'), 0);
    ns::Timer cancelled = ns::performAfterDelay(at('x'), 0.2);
    cancelled.invalidate();

    EXPECT_TRUE(main.runOnce(0));  // a zero delay runs on the next turn, without waiting
    EXPECT_EQ(log, (std::vector<std::pair<char, double>>{{'c', 0}}));
    EXPECT_TRUE(main.runUntil([&] { return log.size() == 3; }, 60));
    EXPECT_EQ(log, (std::vector<std::pair<char, double>>{{'c', 0}, {'b', 0.1}, {'a', 0.3}}));
    EXPECT_FALSE(late.isValid());  // a one-shot timer ends with its fire
    EXPECT_EQ(clock.elapsed(), 300ms);
}

TEST_F(NsRunLoopVirtualTime, CallsAndTimersRunOnlyInTheirModes) {
    std::vector<char> log;
    main.perform([&] { log.push_back('d'); });
    main.perform([&] { log.push_back('c'); }, ns::kCommonRunLoopModes);
    ns::Timer modalTimer = main.addTimer(
        1, false, [&] { log.push_back('m'); }, ns::kModalPanelRunLoopMode);

    EXPECT_FALSE(main.runUntil(never, 5, ns::kEventTrackingRunLoopMode));
    EXPECT_EQ(log, (std::vector<char>{'c'}));
    main.runOnce(0);
    EXPECT_EQ(log, (std::vector<char>{'c', 'd'}));
    main.runOnce(0, ns::kModalPanelRunLoopMode);  // already overdue in virtual time
    EXPECT_EQ(log, (std::vector<char>{'c', 'd', 'm'}));
}

TEST_F(NsRunLoopVirtualTime, NestedLoopRunsLaterWorkButDoesNotRefireItsTimer) {
    int fires = 0;
    std::vector<int> order;
    ns::Timer timer = main.addTimer(1, true, [&] {
        ++fires;
        main.perform([&] { order.push_back(1); });
        main.perform([&] { order.push_back(2); });
        main.runUntil(never, 10);  // ten intervals pass inside the handler
        order.push_back(3);
    });
    EXPECT_TRUE(main.runOnce(-1));
    EXPECT_EQ(fires, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(clock.elapsed(), 11s);
    EXPECT_TRUE(main.runOnce(0));  // ten fires behind by then: one fire makes up for them
    EXPECT_EQ(fires, 2);
    timer.invalidate();
}

TEST_F(NsRunLoopVirtualTime, WorkQueuedByABeforeWaitingObserverRunsInsteadOfTheWait) {
    // On a thread's own loop, so that a loop that locks itself up fails the test instead of
    // hanging it. The same change from another thread at that moment is a rare race; from an
    // observer it happens every time.
    struct Result {
        bool any = false, ran = false;
        int observed = 0;
    };
    std::promise<Result> promise;
    std::future<Result> future = promise.get_future();
    std::thread worker([&] {
        ns::RunLoop& loop = ns::RunLoop::current();
        Result r;
        const int id = loop.addBeforeWaitingObserver([&](ns::RunLoopModes) {
            if (r.observed++ == 0) loop.perform([&] { r.ran = true; });
        });
        r.any = loop.runOnce(5.0);
        loop.removeBeforeWaitingObserver(id);
        promise.set_value(r);
    });
    if (future.wait_for(30s) != std::future_status::ready) {
        std::fprintf(stderr, "the loop locked itself up after its observer queued a call\n");
        std::_Exit(1);
    }
    worker.join();
    const Result r = future.get();
    EXPECT_TRUE(r.any);
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.observed, 1);
    EXPECT_EQ(clock.elapsed(), 0s);  // nothing waited
}

TEST_F(NsRunLoop, EachThreadRunsItsOwnLoopAndMarkingMovesItsWorkToTheMainLoop) {
    bool mainCallRan = false;
    ns::MainThread::performOnMainThread([&] { mainCallRan = true; }, false);
    std::atomic<bool> movedRan{false};
    std::thread other([&] {
        ns::RunLoop& own = ns::RunLoop::current();
        EXPECT_NE(&own, &main);
        bool ownRan = false;
        ns::performAfterDelay([&] { ownRan = true; }, 0);
        EXPECT_TRUE(own.runUntil([&] { return ownRan; }, 10));
        own.runOnce(0);  // the main loop's call is not this loop's

        ns::performAfterDelay([&] { movedRan = true; }, 0);
        ns::MainThread::markMainThread();
        EXPECT_EQ(&ns::RunLoop::current(), &main);
    });
    other.join();
    EXPECT_FALSE(mainCallRan);

    ns::MainThread::markMainThread();
    EXPECT_TRUE(main.runUntil([&] { return mainCallRan && movedRan; }, 10));
}

// A library's stand-in mark takes only an unmarked main thread and is not the program's; a thread
// that took the mark for a while gives it back as it found it, and the work queued for the main
// loop meanwhile waits for the next main thread. Only the main thread can give the mark away.
TEST_F(NsRunLoop, StandInMarksAndAThreadThatBorrowedTheMarkHandsItBack) {
    const std::thread::id owner = std::this_thread::get_id();
    EXPECT_TRUE(ns::MainThread::currentMark().byProgram);
    EXPECT_FALSE(ns::MainThread::adoptMainThread()) << "a thread is marked already";
    ASSERT_TRUE(ns::MainThread::handBackMainThread({}));
    EXPECT_FALSE(ns::MainThread::hasMainThread());
    EXPECT_TRUE(ns::MainThread::adoptMainThread());
    EXPECT_EQ(ns::MainThread::mainThreadId(), owner);
    EXPECT_FALSE(ns::MainThread::currentMark().byProgram);

    bool queuedRan = false;
    std::thread borrower([&] {
        const ns::MainThread::Mark previous = ns::MainThread::currentMark();
        ns::MainThread::markMainThread();
        EXPECT_TRUE(ns::MainThread::currentMark().byProgram);
        ns::MainThread::performOnMainThread([&] { queuedRan = true; }, false);
        EXPECT_TRUE(ns::MainThread::handBackMainThread(previous));
        EXPECT_FALSE(ns::MainThread::isMainThread());
        EXPECT_FALSE(ns::MainThread::handBackMainThread({})) << "no longer its mark to give";
    });
    borrower.join();
    EXPECT_EQ(ns::MainThread::mainThreadId(), owner);
    EXPECT_FALSE(ns::MainThread::currentMark().byProgram) << "given back as it was found";
    EXPECT_TRUE(main.runUntil([&] { return queuedRan; }, 10));
}

}  // namespace
