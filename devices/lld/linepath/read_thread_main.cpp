// The read thread's body: start handshake, read loop, reply checks, back-pressure and the side
// block.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "devices/lld/description/device_info_roles.h"
#include "devices/lld/linepath/line_read_thread.h"
#include "devices/lld/setup/scan_checks.h"
#include "devices/lld/transport/command_transport.h"
#include "devices/lld/transport/os_depend.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kHandshakeWait{1000};
constexpr std::uint32_t kRoomPoll = 100;  // ms between checks for ring room
constexpr std::uint16_t kReadKind = 0x0D00;

constexpr std::uint16_t code(std::uint16_t statusClass, std::uint16_t detail) {
    return CreateDetailErrorCode(statusClass, detail);
}

}  // namespace

// A read thread made without a ring buffer (the tests' own threads override the body) has
// nothing to read into.
void ReadThread::read_thread_main() {
    mErrorClass = kClassInternal;
    mErrorDetail = 0;
    mState = kReadThreadFailed;
}

LineReadThread::LineReadThread() = default;

LineReadThread::~LineReadThread() {
    if (mState.load() == kReadThreadNotStarted) mState = kReadThreadStarted;
    read_thread_cancel();
    if (mContext) mRingBuffer.keepMemoryFor(*mContext);
}

LineReadThread* lineReadThread(LLDContext* c) {
    return c ? dynamic_cast<LineReadThread*>(c->readThread.get()) : nullptr;
}

std::uint8_t LineReadThread::InitReadThread() {
    std::memset(mReadCommand, 0, sizeof mReadCommand);
    mReadCommand[0] = 0xD4;
    mReadCommand[1] = 0x20;
    set_DWORD(mReadCommand + 12, mMaxRequest);
    return 1;
}

// A device read that failed under a stop request was ended by the stop: no error of the device.
std::uint16_t LineReadThread::stoppedOr(std::uint16_t error, bool& stopped) {
    if (!cancellationPoint()) return error;
    stopped = true;
    return 0;
}

void LineReadThread::releaseIOMutex() {
    if (mIOMutexHeld.exchange(0) && mContext->ioMutex.heldByCurrentThread()) mContext->ioMutex.unlock();
}

// A pause that a stop request cuts short: false when stopped.
bool LineReadThread::pause(std::uint32_t ms) {
    std::unique_lock lock(mConditionLock);
    ns::currentClock().waitFor(mCondition, lock, milliseconds(ms), [this] { return stopRequested(); });
    lock.unlock();
    return !cancellationPoint();
}

void LineReadThread::wakeBlockedRead() {
    // The destructor's stop runs after the body: only a running body has a read to end.
    if (mContext && mState.load() != kReadThreadNotStarted) iom_stop_reader(mContext);
}

void LineReadThread::read_thread_main() {
    LLDContext* c = mContext;
    if (!c || !c->deviceInfo || !c->modeFlags) {
        mErrorClass = kClassInternal;
        mState = kReadThreadFailed;
        return;
    }
    iom_reader_begin(c);
    struct ReaderEnd {
        LLDContext* c;
        ~ReaderEnd() { iom_reader_end(c); }
    } readerEnd{c};
    const auto wakeStart = [c] {
        std::lock_guard second(c->threadReadyLocks.lock[1]);
        c->threadReadyLocks.condition.notify_all();
    };
    const auto failEarly = [&](std::uint16_t statusClass, std::uint16_t detail) {
        if (statusClass && c->statusClass.load() == 0) setLastErrorDetail(c, statusClass, detail);
        mErrorClass = c->statusClass.load();
        mErrorDetail = c->statusDetail.load();
        mPendingEndState = kReadThreadFailed;
        mState = kReadThreadFailed;
        wakeStart();
    };

    mMaxRequest = CalMaxRequestSize(c);
    InitReadThread();
    if (mMaxRequest == 0) return failEarly(kClassArgument, 0);
    if (!mRingBuffer.InitRingBuffer(c)) return failEarly(0, 0);
    mState = kReadThreadStarted;
    mErrorClass = 0;
    mErrorDetail = 0;
    const std::uint32_t header = replyHeaderLength(c);
    mReplyCapacity = mMaxRequest + header + kReadReplyData;
    mReply.reset(new (std::nothrow) std::uint8_t[mReplyCapacity]);
    if (!mReply) return failEarly(kClassMemory, 0);

    raiseThreadReady(c);

    // The first ReadScan lets the device go.
    LLDHandshake& h = c->readerStartLocks;
    for (;;) {
        h.lock[1].lock();
        if (c->readerStarted.load()) {
            c->readerStarted = 0;
            h.lock[1].unlock();
            break;
        }
        c->readThreadWaiting = 1;
        h.lock[1].waitFor(h.condition, kHandshakeWait,
                          [this, c] { return c->readerStarted.load() != 0 || stopRequested(); });
        c->readThreadWaiting = 0;
        h.lock[1].unlock();
        if (cancellationPoint()) return;
    }
    mState = kReadThreadReading;

    bool stopped = false;
    const std::uint16_t error = readLoop(stopped);
    if (stopped) return;  // the clean-up of the stop request does the rest
    if (error) {
        mErrorClass = GetHighByte(error);
        mErrorDetail = GetLowByte(error);
    }
    if (mErrorClass.load() != 0 || mPendingEndState.load() != kReadThreadEnded) {
        if (mErrorClass.load() == 0) {
            mErrorClass = c->statusClass.load() ? c->statusClass.load() : kClassInternal;
            mErrorDetail = c->statusDetail.load();
        }
        mPendingEndState = kReadThreadFailed;
    }
    c->modeFlags->replyInHand = 0;
    releaseIOMutex();
    mState = mPendingEndState.load();
    // A reader waiting for data learns at once that no more will come.
    mRingBuffer.notifyChange();
}

bool LineReadThread::waitForRoom(std::uint32_t count, const std::uint8_t* chunk, std::uint8_t bits, bool& kept,
                                 std::uint16_t& error) {
    LLDContext* c = mContext;
    // Other commands (unit status, lamp, calibration) go on while the ring drains: the chunk stays
    // in hand and the I/O mutex is free.
    releaseIOMutex();
    while (!mRingBuffer.hasRoom(count)) {
        if (cancellationPoint()) return false;
        if (c->modeFlags->sideBlockState.load() == 1) {
            if (!mRingBuffer.RingWriteSub(chunk, count)) {
                error = code(kClassMemory, 0);
                return true;
            }
            c->modeFlags->sideBlockState = 2;
            c->statusBitsCopy = bits;
            kept = true;
            return true;
        }
        // Woken by the reader's every line, and by a stop; the poll interval is only the longest gap.
        mRingBuffer.waitForRoom(milliseconds(kRoomPoll), count,
                                [&] { return stopRequested() || c->modeFlags->sideBlockState.load() == 1; });
    }
    return !cancellationPoint();
}

// Ends the read loop with `value` as its answer.
LineReadThread::LoopStep LineReadThread::endReadLoop(std::uint16_t& result, std::uint16_t value) {
    result = value;
    return LoopStep::end;
}

// A kept side block goes into the ring first, as soon as there is room.
LineReadThread::LoopStep LineReadThread::flushKeptSideBlock(bool& stopped, std::uint16_t& result) {
    LLDContext* c = mContext;
    LLDModeFlags& flags = *c->modeFlags;
    if (flags.sideBlockState.load() != 2 || !mRingBuffer.sideBlock()) return LoopStep::proceed;
    const std::uint32_t n = mRingBuffer.sideBlockLength();
    if (mRingBuffer.hasRoom(n)) {
        if (n && mRingBuffer.RingWrite(mRingBuffer.sideBlock(), n) != n)
            return endReadLoop(result, code(kClassInternal, 0));
        mRingBuffer.freeSideBlock();
        flags.sideBlockState = 1;
        if (mPendingEndState.load() == kReadThreadEnded) return endReadLoop(result, 0);
    }
    if (c->statusBitsCopy == 0x20) return LoopStep::proceed;
    releaseIOMutex();
    if (!pause(kRoomPoll)) {
        stopped = true;
        result = 0;
        return LoopStep::end;
    }
    return LoopStep::again;
}

// Sends the read command and takes the whole reply: its status word, the rest of the header
// (the status bits mark the page's end), and the image bytes the header announces.
LineReadThread::LoopStep LineReadThread::receiveReadReply(ReadReply& reply, bool& stopped, std::uint16_t& result) {
    LLDContext* c = mContext;
    LLDModeFlags& flags = *c->modeFlags;
    const std::uint32_t header = reply.header;
    std::uint32_t& received = reply.received;
    received = mReplyCapacity;
    if (const std::uint16_t r =
            iom_write_and_read_without_mutex(c, mReadCommand, sizeof mReadCommand, mReply.get(), &received, kReadKind))
        return endReadLoop(result, stoppedOr(r, stopped));
    if (received < header || received < 2) return endReadLoop(result, code(kClassIO, 52));
    const std::uint16_t word = get_WORD(mReply.get());
    if (word == kStatusBusy) return endReadLoop(result, code(kClassInternal, 0));
    if (word == kStatusError) return endReadLoop(result, Get_NG_Error_Without_Mutex(c, 1));
    if (word != kStatusGood) return endReadLoop(result, code(kClassInternal, 20));
    flags.replyInHand = 1;
    // The rest of the header, when the reply came in pieces.
    while (received < header + kReadReplyData) {
        std::uint32_t n = mReplyCapacity - received;
        if (iom_read(c, mReply.get() + received, &n) != 0 || n == 0)
            return endReadLoop(result, stoppedOr(code(kClassIO, 50), stopped));
        received += n;
    }
    reply.bits = mReply[header + kReadReplyStatusBits] & 0x38;
    c->lastStatusBits = reply.bits;
    if (reply.bits == 0x20) mState = kReadThreadPageEnd;
    if (reply.bits == 0x28 || reply.bits == 0x38) {
        mPendingEndState = kReadThreadEnded;
        raisePageEnd(c);
    }
    reply.size = get_DWORD(mReply.get() + header + kReadReplySize);
    reply.pad = mReply[header + kReadReplyPad];
    // The size must fit the reply buffer and the pad the size, whatever the device says.
    if (reply.size > mMaxRequest || reply.pad > reply.size) return endReadLoop(result, code(kClassIO, 51));
    const std::uint32_t total = header + kReadReplyData + reply.size;
    while (received < total) {
        std::uint32_t n = total - received;
        if (iom_read(c, mReply.get() + received, &n) != 0 || n == 0)
            return endReadLoop(result, stoppedOr(code(kClassIO, 50), stopped));
        received += std::min(n, total - received);
    }
    return LoopStep::proceed;
}

LineReadThread::LoopStep LineReadThread::pauseAfterEmptyReply(std::uint32_t milliseconds, bool& stopped,
                                                              std::uint16_t& result) {
    mContext->modeFlags->replyInHand = 0;
    releaseIOMutex();
    result = 0;
    if (mPendingEndState.load() == kReadThreadEnded) return LoopStep::end;
    if (!pause(milliseconds)) {
        stopped = true;
        return LoopStep::end;
    }
    return LoopStep::again;
}

// The reply's image into the ring, waiting for room (or keeping it as the side block).
LineReadThread::LoopStep LineReadThread::queueReplyImage(const ReadReply& reply, bool& stopped, std::uint16_t& result) {
    LLDModeFlags& flags = *mContext->modeFlags;
    result = 0;
    const std::uint32_t image = reply.size - reply.pad;
    const std::uint8_t* chunk = mReply.get() + reply.header + kReadReplyData;
    if (!mRingBuffer.hasRoom(image)) {
        bool kept = false;
        std::uint16_t error = 0;
        if (!waitForRoom(image, chunk, reply.bits, kept, error)) {
            stopped = true;
            return LoopStep::end;
        }
        if (error) return endReadLoop(result, error);
        if (kept) {
            flags.replyInHand = 0;
            return LoopStep::again;
        }
    }
    if (image && mRingBuffer.RingWrite(chunk, image) != image) return endReadLoop(result, code(kClassInternal, 0));
    flags.replyInHand = 0;
    mTotalBytes += reply.size;
    if (mPendingEndState.load() == kReadThreadEnded) return LoopStep::end;
    releaseIOMutex();
    return LoopStep::again;
}

std::uint16_t LineReadThread::readLoop(bool& stopped) {
    LLDContext* c = mContext;
    const bool network = c->modeFlags->network.load() != 0;
    const std::uint32_t emptyPause =
        static_cast<std::uint32_t>(std::max<std::int16_t>(emptyReplyPause(*c->deviceInfo, network), 0));
    ReadReply reply;
    reply.header = replyHeaderLength(c);
    for (;;) {
        c->ioMutex.lock();
        mIOMutexHeld = 1;
        if (cancellationPoint()) {
            stopped = true;
            return 0;
        }
        std::uint16_t result = 0;
        LoopStep step = flushKeptSideBlock(stopped, result);
        if (step == LoopStep::proceed) step = receiveReadReply(reply, stopped, result);
        if (step == LoopStep::proceed)
            step = reply.size == 0 ? pauseAfterEmptyReply(emptyPause, stopped, result)
                                   : queueReplyImage(reply, stopped, result);
        if (step == LoopStep::end) return result;
    }
}
