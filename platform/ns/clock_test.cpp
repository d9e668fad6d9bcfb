/*
 * Checks that virtual time moves by exactly the sleeps and expired waits, that a notified wait
 * leaves it alone, that a scope restores the earlier clock, and that extreme seconds convert
 * without overflow.
 */
#include "platform/ns/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(NsClock, ManualClockSleepsAndTimedOutWaitsAdvanceVirtualTime) {
    ns::ManualClock clock;
    clock.sleepFor(100ms);
    clock.sleepFor(1s);
    EXPECT_EQ(clock.sleepCount(), 2);
    EXPECT_EQ(clock.sleptTotal(), 1100ms);

    std::mutex m;
    std::condition_variable cv;
    std::unique_lock lock(m);
    EXPECT_FALSE(clock.waitFor(cv, lock, 60s, [] { return false; }));
    EXPECT_TRUE(clock.waitFor(cv, lock, 60s, [] { return true; }));
    EXPECT_FALSE(clock.waitFor(cv, lock, 0s, [] { return false; }));
    // 100 ms and 1 s of sleep plus the one expired 60 s wait make 61100 ms.
    EXPECT_EQ(clock.elapsed(), 61100ms);  // the true and zero waits did not move time
    EXPECT_EQ(clock.sleepCount(), 2);     // waits are not sleeps
}

// Whether the thread sets ready before the wait begins or during its slice, done() holds before
// any advance, so elapsed time stays zero in both orders.
TEST(NsClock, ManualClockWaitEndsOnNotifyWithoutAdvancing) {
    // A long real slice, so the notify (not the slice running out) must end the wait.
    ns::ManualClock clock(std::chrono::seconds(30));
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    std::thread t([&] {
        // Changing ready under the mutex keeps the notify from falling between the waiter's test
        // and its sleep.
        std::lock_guard lock(m);
        ready = true;
        cv.notify_all();
    });
    {
        std::unique_lock lock(m);
        EXPECT_TRUE(clock.waitFor(cv, lock, 10s, [&] { return ready; }));
    }
    t.join();
    EXPECT_EQ(clock.elapsed(), 0s);
}

TEST(NsClock, ScopedClockReplacesAndRestoresTheCurrentClock) {
    EXPECT_EQ(&ns::currentClock(), &ns::realClock());
    {
        ns::ManualClock manual;
        // Declared after the manual clock, the scope is destroyed first, so the current clock
        // never points at a dead object.
        ns::ScopedClock scope(manual);
        EXPECT_EQ(&ns::currentClock(), &manual);
        ns::sleepFor(100ms);
        EXPECT_EQ(manual.sleepCount(), 1);
        // Virtual time starts at zero, so the 100 ms sleep reads as 0.1 seconds.
        EXPECT_DOUBLE_EQ(ns::currentClock().nowSeconds(), 0.1);
    }
    EXPECT_EQ(&ns::currentClock(), &ns::realClock());
}

TEST(NsClock, SecondsConvertWithForeverAndSaturatingDeadlines) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ns::toDuration(0.1), 100ms);
    EXPECT_EQ(ns::toDuration(-1), ns::Clock::Duration::zero());
    EXPECT_EQ(ns::toDuration(std::nan("")), ns::Clock::Duration::zero());
    EXPECT_TRUE(ns::isForever(ns::toDuration(inf)));
    // The century limit is about 3.16e9 seconds, so 1e12 lies well beyond it while an hour stays
    // finite.
    EXPECT_TRUE(ns::isForever(ns::toDuration(1e12)));
    EXPECT_FALSE(ns::isForever(ns::toDuration(3600)));

    const auto now = ns::realClock().now();
    EXPECT_EQ(ns::deadlineAfter(now, ns::Clock::kForever), ns::Clock::TimePoint::max());
    EXPECT_EQ(ns::deadlineAfter(now, 1s), now + 1s);
}

}  // namespace
