// The read thread of one scan: the owner object that the context's waits and the status report
// look at, and the thread itself.
//
// No thread is ever cancelled asynchronously. A stop request (read_thread_cancel) is tested at
// the body's cancellation points (cancellationPoint); a body that sees it returns at once, and the
// thread's exit path then runs read_thread_cleanup with the effects of a cancellation clean-up.
// Blocking waits of the body use the context's conditions with bounded waits, and a blocking pipe
// read is ended by aborting the pipe.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct LLDContext;

// Thread states.
enum : std::int32_t {
    kReadThreadNotStarted = 0,
    kReadThreadReading = 1,
    kReadThreadStarted = 2,
    kReadThreadEnded = 3,
    kReadThreadFailed = 4,
    kReadThreadCancelled = 5,
    kReadThreadPageEnd = 6,
};

class ReadThread {
public:
    ReadThread();
    // Stops and joins a thread that still runs.
    virtual ~ReadThread();
    ReadThread(const ReadThread&) = delete;
    ReadThread& operator=(const ReadThread&) = delete;

    // Stores the context; -1 when the state is not 0, else starts the thread: 0, or -1 when it
    // cannot be started.
    std::int32_t read_thread_start(LLDContext* context);
    // State 0: 0. Otherwise requests a stop, wakes the thread's waits and joins it: 0.
    std::int32_t read_thread_cancel();

    bool stopRequested() const { return mStopRequested.load(); }
    // Whether this thread (the caller) is the read thread.
    bool isCurrentThread() const { return std::this_thread::get_id() == mThreadId.load(); }

    LLDContext* mContext = nullptr;
    std::atomic<std::uint32_t> mTotalBytes{0};
    std::atomic<std::int32_t> mState{kReadThreadNotStarted};
    std::atomic<std::int32_t> mPendingEndState{0};
    std::atomic<std::int32_t> mErrorClass{0};
    std::atomic<std::int32_t> mErrorDetail{0};
    std::atomic<std::int32_t> mIOMutexHeld{0};  // the thread holds the context's I/O mutex
    std::mutex mConditionLock;
    std::condition_variable mCondition;

protected:
    // A cancellation point: true when a stop was requested; the body must then return at once.
    bool cancellationPoint();
    // The read loop.
    virtual void read_thread_main();
    // Called by a stop request after the flag is set: ends a device read the body waits in.
    virtual void wakeBlockedRead() {}

private:
    void run();
    void requestStop();

    std::thread mThread;
    std::atomic<std::thread::id> mThreadId{};
    std::atomic<bool> mStopRequested{false};
    std::atomic<bool> mCancelled{false};
};
