// The handshakes between the caller and the read thread, the waits for the page end and the end
// of the previous read thread, and the read thread's owner object.
#include <chrono>
#include <system_error>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/driver/read_thread.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kHandshakeWait{1000};
constexpr milliseconds kLastLinePoll{10};
constexpr milliseconds kThreadEndPoll{100};
// About 120 s of 100 ms checks before a read thread that never ends is stopped.
constexpr int kThreadEndChecks = 1201;
// The page end is waited for as long: a device that sent every line but never its end bits would
// otherwise hold the caller (and StopScanEx, which then stops the thread) for ever.
constexpr milliseconds kPageEndLimit{120000};

void raise(LLDHandshake& h, std::atomic<std::uint32_t>& flag, const std::atomic<std::uint32_t>& waiting) {
    std::lock_guard second(h.lock[1]);
    {
        std::lock_guard first(h.lock[0]);
        flag = 1;
    }
    if (waiting.load()) h.condition.notify_all();
}

bool ended(std::int32_t state) {
    return state == kReadThreadNotStarted || state == kReadThreadEnded || state == kReadThreadFailed ||
           state == kReadThreadCancelled;
}

}  // namespace

void raiseReaderStart(LLDContext* c) {
    if (c) raise(c->readerStartLocks, c->readerStarted, c->readThreadWaiting);
}
void raisePageEnd(LLDContext* c) {
    if (c) raise(c->pageEndLocks, c->pageEndSignalled, c->callerWaiting);
}
void raiseThreadReady(LLDContext* c) {
    if (c) raise(c->threadReadyLocks, c->threadReady, c->startWaiting);
}

void waitWEtoPE(LLDContext* c) {
    if (!c || !c->readThread) return;
    ReadThread& thread = *c->readThread;
    ns::Clock& clock = ns::currentClock();
    const ns::Clock::TimePoint deadline = ns::deadlineAfter(clock.now(), kPageEndLimit);
    const auto givenUp = [&] { return thread.stopRequested() || clock.now() >= deadline; };
    if (c->modeFlags && c->modeFlags->lastLine.load())
        while (thread.mState.load() == kReadThreadReading && !givenUp()) ns::sleepFor(kLastLinePoll);
    LLDHandshake& h = c->pageEndLocks;
    while (thread.mState.load() == kReadThreadPageEnd && !givenUp()) {
        h.lock[1].lock();
        h.lock[0].lock();
        if (c->pageEndSignalled.load() == 1) {
            c->pageEndSignalled = 0;
            h.lock[0].unlock();
            h.lock[1].unlock();
            break;
        }
        h.lock[0].unlock();
        c->callerWaiting = 1;
        h.lock[1].waitFor(h.condition, kHandshakeWait, [c, &thread] {
            return c->pageEndSignalled.load() == 1 || thread.mState.load() != kReadThreadPageEnd ||
                   thread.stopRequested();
        });
        c->callerWaiting = 0;
        h.lock[1].unlock();
    }
    if (c->modeFlags) c->modeFlags->lastLine = 0;
}

std::uint16_t confirm_thread_end(LLDContext* c) {
    if (!c) return 0;
    std::uint16_t result = 0;
    if (c->readThread) {
        bool stoppedByFeeder = false;
        for (int checks = 0;;) {
            ReadThread* thread = c->readThread.get();
            if (!thread || ended(thread->mState.load())) break;
            if (feederSource(c)) {
                // The thread's own error is not taken over when the feeder stops the wait.
                if (const std::uint16_t feederClass = ADFStatusCheck_Without_NoPaperError(c)) {
                    thread->read_thread_cancel();
                    result = feederClass;
                    stoppedByFeeder = true;
                    break;
                }
            }
            if (checks >= kThreadEndChecks) {
                thread->read_thread_cancel();
                break;
            }
            ns::sleepFor(kThreadEndPoll);
            ++checks;
        }
        ReadThread* thread = c->readThread.get();
        if (!stoppedByFeeder && thread && thread->mErrorClass.load() != 0) {
            c->statusClass = convErrClassForDevice(c, static_cast<std::uint16_t>(thread->mErrorClass.load()));
            c->statusDetail = static_cast<std::uint8_t>(thread->mErrorDetail.load());
        }
    }
    c->readThread.reset();
    std::lock_guard io(c->ioMutex);
    c->lastStatusBits = 0;
    return result;
}

void read_thread_cleanup(ReadThread* thread) {
    if (!thread) return;
    thread->mState = kReadThreadCancelled;
    LLDContext* c = thread->mContext;
    if (!c) return;
    if (thread->mIOMutexHeld.exchange(0) && c->ioMutex.heldByCurrentThread()) c->ioMutex.unlock();
    // Only a lock this thread holds: another thread's reader-start lock stays as it is.
    if (c->readerStartLocks.lock[1].heldByCurrentThread()) c->readerStartLocks.lock[1].unlock();
}

ReadThread::ReadThread() = default;

ReadThread::~ReadThread() {
    if (!mThread.joinable()) return;
    requestStop();
    if (isCurrentThread())
        mThread.detach();
    else
        mThread.join();
}

std::int32_t ReadThread::read_thread_start(LLDContext* context) {
    mContext = context;
    if (mState.load() != kReadThreadNotStarted || mThread.joinable()) return -1;
    try {
        mThread = std::thread(&ReadThread::run, this);
    } catch (const std::system_error&) {
        return -1;
    }
    return 0;
}

std::int32_t ReadThread::read_thread_cancel() {
    if (mState.load() == kReadThreadNotStarted) return 0;
    requestStop();
    if (mThread.joinable() && !isCurrentThread()) mThread.join();
    return 0;
}

void ReadThread::requestStop() {
    mStopRequested = true;
    // Under the lock, so that a body testing the request before its wait cannot miss the wake-up.
    { std::lock_guard lock(mConditionLock); }
    mCondition.notify_all();
    if (mContext) mContext->readerStartLocks.condition.notify_all();
    wakeBlockedRead();
}

bool ReadThread::cancellationPoint() {
    if (!mStopRequested.load()) return false;
    mCancelled = true;
    return true;
}

void ReadThread::run() {
    mThreadId = std::this_thread::get_id();
    read_thread_main();
    if (mCancelled.load()) read_thread_cleanup(this);
}
