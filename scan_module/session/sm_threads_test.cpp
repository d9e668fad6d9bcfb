/*
 * Checks with real threads that joining covers nested starts, that a thread may join from within,
 * and that an exception stays inside its thread.
 */
#include "scan_module/session/sm_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(SMThreadStarter, JoinAllWaitsForEveryThreadAndThoseTheyStart) {
    SMThreadStarter threads;
    std::atomic<int> ran{0};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(threads.start("outer", [&] {
            ++ran;
            threads.start("inner", [&] { ++ran; });
        }));
    // Four outer bodies each add one and start one more: 4 + 4 = 8.
    threads.joinAll();
    EXPECT_EQ(ran.load(), 8);
    EXPECT_EQ(threads.tracked(), 0u);
}

TEST(SMThreadStarter, AThreadThatJoinsAllDoesNotWaitForItself) {
    SMThreadStarter threads;
    std::atomic<bool> returned{false};
    threads.start("self", [&] {
        threads.joinAll();
        returned = true;
    });
    // The detached thread sets the flag on its own; wait for it without a time limit.
    while (!returned) std::this_thread::yield();
    EXPECT_EQ(threads.tracked(), 0u);
}

TEST(SMThreadStarter, ABodyThatThrowsEndsOnlyItsThread) {
    SMThreadStarter threads;
    // Uncaught, this would end the process through std::terminate.
    threads.start("throws", [] { throw 1; });
    threads.joinAll();
    SUCCEED();
}

}  // namespace
