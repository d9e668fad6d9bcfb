// The read thread of one scan with its ring buffer: it sends the read command, writes the chunks
// the scanner answers into the ring, and holds the device back while the ring is full.
#pragma once

#include <cstdint>
#include <memory>

#include "devices/lld/driver/read_thread.h"
#include "devices/lld/linepath/ring_buffer.h"

// Reply to the read command, from the start of the header of length H.
inline constexpr std::uint32_t kReadReplyStatusBits = 0;  // + H
inline constexpr std::uint32_t kReadReplyPad = 2;         // + H
inline constexpr std::uint32_t kReadReplySize = 4;        // + H, big-endian
inline constexpr std::uint32_t kReadReplyData = 8;        // + H

class LineReadThread final : public ReadThread {
public:
    LineReadThread();
    // The body uses the ring and the reply buffer: it ends before they go.
    ~LineReadThread() override;

    // Builds the read command block (opcode 0xD4, class 0x20, the largest request in bytes 12-15).
    std::uint8_t InitReadThread();
    RingBuffer& ring() { return mRingBuffer; }
    const std::uint8_t* readCommand() const { return mReadCommand; }

protected:
    void read_thread_main() override;
    // A stop ends the device read the loop waits in, once the device is silent.
    void wakeBlockedRead() override;

private:
    // The loop; answers with the error to end with (class × 256 + detail), 0 for none. `stopped`
    // is set when a cancellation point saw a stop request.
    std::uint16_t readLoop(bool& stopped);
    // How a step of the loop leaves it: on to the next step, back to the loop's top, or out with
    // the loop's answer in `result`.
    enum class LoopStep { proceed, again, end };
    // One read reply as it came: the header length, the bytes received, the image size and pad,
    // and the reply's status bits.
    struct ReadReply {
        std::uint32_t header = 0, received = 0, size = 0, pad = 0;
        std::uint8_t bits = 0;
    };
    static LoopStep endReadLoop(std::uint16_t& result, std::uint16_t value);
    LoopStep flushKeptSideBlock(bool& stopped, std::uint16_t& result);
    LoopStep receiveReadReply(ReadReply& reply, bool& stopped, std::uint16_t& result);
    LoopStep pauseAfterEmptyReply(std::uint32_t milliseconds, bool& stopped, std::uint16_t& result);
    LoopStep queueReplyImage(const ReadReply& reply, bool& stopped, std::uint16_t& result);
    // Waits for room for count bytes, the I/O mutex released; false on a stop request. `kept`
    // is set when the chunk went into the side block instead.
    bool waitForRoom(std::uint32_t count, const std::uint8_t* chunk, std::uint8_t bits, bool& kept,
                     std::uint16_t& error);
    void releaseIOMutex();
    bool pause(std::uint32_t milliseconds);
    std::uint16_t stoppedOr(std::uint16_t error, bool& stopped);

    std::uint8_t mReadCommand[16] = {};
    std::uint32_t mMaxRequest = 0;
    std::unique_ptr<std::uint8_t[]> mReply;
    std::uint32_t mReplyCapacity = 0;
    RingBuffer mRingBuffer;
};

// The context's read thread when it is one with a ring buffer, else null.
LineReadThread* lineReadThread(LLDContext* context);
