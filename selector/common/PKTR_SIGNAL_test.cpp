/*
 * Checks that a send made before the wait is kept and releases one wait only, and that a later
 * send wakes a blocked thread.
 */
#include "selector/common/PKTR_SIGNAL.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

TEST(PKTR_SIGNAL, SignalBeforeTheWaitIsKeptAndConsumedOnce) {
    PKTR_SIGNAL signal;
    signal.send_signal();
    const auto start = Clock::now();
    signal.wait_signal();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));

    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        signal.wait_signal();
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(returned) << "the first signal was consumed";
    const auto sent = Clock::now();
    signal.send_signal();
    waiter.join();
    EXPECT_TRUE(returned);
    // The waiter's one-second recheck falls about 700 ms after this send, so staying under 500 ms
    // takes the notify.
    EXPECT_LT(Clock::now() - sent, std::chrono::milliseconds(500)) << "a waiting thread is woken, not polled";
}

}  // namespace
