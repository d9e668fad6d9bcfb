// A read thread for tests: a real thread whose body does no device work. The test scripts its
// state, error and page-end signal; the body waits at a cancellation point until it is stopped
// (a thread that never ends) or told to finish, optionally holding the I/O mutex and the second
// reader-start lock as a reading thread would.
#pragma once

#include <atomic>
#include <mutex>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/driver/read_thread.h"

class FakeReadThread final : public ReadThread {
public:
    struct Options {
        std::int32_t state = kReadThreadReading;
        bool holdLocks = false;  // take the I/O mutex and the second reader-start lock first
    };

    FakeReadThread(LLDContext* context, Options options) : holdLocks_(options.holdLocks) {
        read_thread_start(context);
        std::unique_lock lock(mConditionLock);
        mCondition.wait(lock, [this] { return running_; });
        mState = options.state;
    }
    explicit FakeReadThread(LLDContext* context) : FakeReadThread(context, Options{}) {}

    // The body must be gone before this object's members are.
    ~FakeReadThread() override {
        if (mState.load() == kReadThreadNotStarted) mState = kReadThreadStarted;
        read_thread_cancel();
    }

    void setError(std::int32_t statusClass, std::int32_t detail) {
        mErrorClass = statusClass;
        mErrorDetail = detail;
    }
    void endPage() { raisePageEnd(mContext); }
    // Ends the body without a stop request, leaving `state`.
    void finish(std::int32_t state) {
        {
            std::lock_guard lock(mConditionLock);
            finishState_ = state;
        }
        mCondition.notify_all();
    }
    bool wasCleanedUp() const { return mState.load() == kReadThreadCancelled; }

protected:
    void read_thread_main() override {
        if (holdLocks_) {
            mContext->ioMutex.lock();
            mIOMutexHeld = 1;
            mContext->readerStartLocks.lock[1].lock();
        }
        std::unique_lock lock(mConditionLock);
        running_ = true;
        mCondition.notify_all();
        mCondition.wait(lock, [this] { return stopRequested() || finishState_ >= 0; });
        if (cancellationPoint()) return;
        if (holdLocks_) {
            mContext->readerStartLocks.lock[1].unlock();
            mIOMutexHeld = 0;
            mContext->ioMutex.unlock();
        }
        mState = finishState_;
    }

private:
    const bool holdLocks_;
    bool running_ = false;  // under mConditionLock
    std::int32_t finishState_ = -1;
};
