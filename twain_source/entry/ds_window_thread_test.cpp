#include "twain_source/entry/ds_window_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/ns/application.h"
#include "platform/ns/run_loop.h"

namespace {

// The test's thread stands for a host's thread that the source marked as a stand-in main thread.
class WindowThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::MainThread::handBackMainThread({});
        ns::MainThread::adoptMainThread();
        hostMark_ = ns::MainThread::currentMark();
    }
    void TearDown() override { window_.stop(); }

    // Where a call handed to the window ran, and whether that was the main thread then.
    struct Ran {
        std::thread::id thread;
        bool onMain = false;
    };
    Ran handOver() {
        Ran ran;
        window_.perform([&] { ran = {std::this_thread::get_id(), ns::MainThread::isMainThread()}; });
        return ran;
    }

    ns::MainThread::Mark hostMark_;
    ds::WindowThread window_;
};

// While it runs, the window thread is the main thread: calls from other threads run there, and so
// does the main loop's queued work, with nobody else turning the loop. Stopped, it gives the mark
// back as it found it.
TEST_F(WindowThreadTest, CallsFromOtherThreadsRunOnItAsTheMainThread) {
    EXPECT_EQ(handOver().thread, std::this_thread::get_id()) << "without the thread, a call runs where it is made";
    ASSERT_TRUE(window_.start());
    const std::thread::id windowId = ns::MainThread::mainThreadId();
    EXPECT_NE(windowId, std::this_thread::get_id());
    EXPECT_FALSE(window_.onWindowThread());

    const Ran here = handOver();
    EXPECT_EQ(here.thread, windowId);
    EXPECT_TRUE(here.onMain);
    Ran there;
    std::thread other([&] { there = handOver(); });
    other.join();
    EXPECT_EQ(there.thread, windowId);

    std::mutex lock;
    std::condition_variable changed;
    std::thread::id queuedOn;
    ns::MainThread::performOnMainThread(
        [&] {
            std::lock_guard<std::mutex> guard(lock);
            queuedOn = std::this_thread::get_id();
            changed.notify_all();
        },
        false);
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(30), [&] { return queuedOn != std::thread::id{}; }));
    }
    EXPECT_EQ(queuedOn, windowId);

    window_.stop();
    EXPECT_FALSE(window_.running());
    EXPECT_EQ(ns::MainThread::mainThreadId(), hostMark_.thread);
    EXPECT_FALSE(ns::MainThread::currentMark().byProgram);
    EXPECT_EQ(handOver().thread, std::this_thread::get_id());
}

// A host that disables from inside the source's callback stops the thread on the thread itself:
// it ends once that call is back at the top of its loop. A call made there runs at once, a failure
// reaches its caller, and a later start makes a thread again.
TEST_F(WindowThreadTest, StoppedFromItsOwnCallItEndsAfterTheCall) {
    ASSERT_TRUE(window_.start());
    bool nestedRanInline = false;
    bool stillRunningInside = false;
    window_.perform([&] {
        window_.perform([&] { nestedRanInline = window_.onWindowThread(); });
        window_.stop();
        stillRunningInside = window_.running();
    });
    EXPECT_TRUE(nestedRanInline);
    EXPECT_TRUE(stillRunningInside) << "the thread cannot end under its own call";
    window_.stop();  // waits for that end
    EXPECT_FALSE(window_.running());
    EXPECT_EQ(ns::MainThread::mainThreadId(), hostMark_.thread);

    ASSERT_TRUE(window_.start());
    EXPECT_THROW(window_.perform([] { throw std::runtime_error("refused"); }), std::runtime_error);
    EXPECT_TRUE(handOver().onMain) << "the thread goes on after a failed call";
}

// A start while an end is asked for (a host that disables and enables again from its callback)
// keeps the thread for the new window.
TEST_F(WindowThreadTest, AStartBeforeTheEndKeepsTheThread) {
    ASSERT_TRUE(window_.start());
    std::thread::id before;
    window_.perform([&] {
        before = std::this_thread::get_id();
        window_.stop();
        window_.start();
    });
    EXPECT_TRUE(window_.running());
    EXPECT_EQ(handOver().thread, before);
}

// Which triplets hand the source to the window thread: an enable with its record, with the window
// or without, while the main thread's mark is a stand-in; none under a host that marked its own.
TEST_F(WindowThreadTest, AnyEnableOfAHostWithoutALoopOfOursTakesTheThread) {
    TW_USERINTERFACE withWindow{}, without{};
    withWindow.ShowUI = 1;
    struct Row {
        const char* what;
        TW_UINT32 DG;
        TW_UINT16 DAT, MSG;
        const void* data;
        bool takes;
    };
    const Row rows[] = {
        {"enable with the window", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &withWindow, true},
        {"enable without the window", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &without, true},
        {"enable without its record", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, nullptr, false},
        {"disable", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &without, false},
        {"a transfer", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &without, false},
    };
    for (const Row& r : rows) EXPECT_EQ(ds::enablesWithoutHostLoop(r.DG, r.DAT, r.MSG, r.data), r.takes) << r.what;
    ns::MainThread::markMainThread();  // a host of our own, which turns the loop itself
    for (const Row& r : rows) EXPECT_FALSE(ds::enablesWithoutHostLoop(r.DG, r.DAT, r.MSG, r.data)) << r.what;
}

// The display is asked for once per run of the thread, on the thread: before its first window.
TEST_F(WindowThreadTest, TheDisplayIsAskedOncePerRunOnTheThread) {
    EXPECT_FALSE(window_.firstDisplayAsk()) << "no thread";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(window_.start());
        EXPECT_FALSE(window_.firstDisplayAsk()) << "not on the thread";
        bool first = false, second = true;
        window_.perform([&] {
            first = window_.firstDisplayAsk();
            second = window_.firstDisplayAsk();
        });
        EXPECT_TRUE(first);
        EXPECT_FALSE(second);
        window_.stop();
    }
}

}  // namespace
