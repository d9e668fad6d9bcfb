/*
 * Runs a loop that blocks in the I/O module's interrupt read, filters and classifies the record,
 * and turns button events into bits of the shared button status. A record without a code is either
 * dropped or, when it asks for the time, answered with a clock command from the same thread.
 * Reading happens without the button lock; the lock is taken just for the decoding, so a host
 * fetching the status does not wait for the next press. The long-record decoder works from the raw
 * buffer that the read step left behind, so the two must run in that order on one thread.
 */
#include "devices/lld/buttons/push_button_thread.h"

#include <cstring>
#include <mutex>

#include "devices/lld/transport/command_transport.h"

namespace {

std::mutex& clockLock() {
    static std::mutex m;
    return m;
}
std::function<std::time_t()>& clockSetting() {
    static std::function<std::time_t()> now;
    return now;
}

// The setting is copied under the lock and called outside it, so a replaced clock may take its
// time or change the setting itself.
std::time_t wallNow() {
    std::function<std::time_t()> now;
    {
        std::lock_guard hold(clockLock());
        now = clockSetting();
    }
    return now ? now() : std::time(nullptr);
}

bool networkConnection(const LLDContext* c) { return c->modeFlags && c->modeFlags->network.load() != 0; }

std::uint8_t buttonKind(const LLDContext* c) { return c->deviceInfo ? c->deviceInfo->deviceLineKind : 0; }

// Bits 4 to 7 of a kind-1 code, 1 to 7, pick one button bit.
std::uint8_t kindOneBit(std::uint8_t nibble) {
    // Nibble 3 gives 1 << 2 = 4. Zero and 8 to 15 give 0, which callers take as no button.
    return nibble >= 1 && nibble <= 7 ? std::uint8_t(1u << (nibble - 1)) : 0;
}

constexpr std::uint8_t kEventWaiting = 0x80;

// Status bytes 6 to 19 take raw bytes 5 to 18 within these ranges.
constexpr std::uint8_t kDetailMaximum[14] = {2, 4, 2, 2, 2, 12, 4, 8, 2, 2, 2, 2, 2, 2};

}  // namespace

void setButtonClock(std::function<std::time_t()> now) {
    std::lock_guard hold(clockLock());
    clockSetting() = std::move(now);
}

std::uint32_t eventRecordSize(const LLDContext* c) {
    // Only the exact value 1 selects long records; a null context or missing options fall back to
    // 16 bytes.
    return c && c->tableOptions && c->tableOptions->blockOption == 1 ? kLongEventRecord : kShortEventRecord;
}

extern "C" std::int32_t usb_interrupt(LLDContext* c, void* buffer, std::uint32_t* size) noexcept {
    if (!c || !c->systemRecord || !buffer || !size) return -1;
    _OS_Struct& os = *c->systemRecord;
    if (!os.ioModule || !os.ioModule->interface || !os.moduleContext) return -1;
    return IOMTableOf(os.ioModule->interface).IOMInterrupt(os.moduleContext, buffer, size);
}

void SetUserClock(LLDContext* c) {
    if (!c) return;
    try {
        auto cmd = newLLDCommand(c, 0xEB);
        if (!cmd) return;
        std::uint8_t* data = cmd->writeData();
        // The text, such as "26/12/16 09:05", has 14 characters in a field of 20. Clearing first
        // makes the rest zero, and the whole field zero if the local time cannot be computed.
        std::memset(data, 0, kClockDataLength);
        const std::time_t now = wallNow();
        std::tm local{};
        if (localtime_r(&now, &local))
            std::strftime(reinterpret_cast<char*>(data), kClockDataLength - 1, kClockFormat, &local);
        // The checksum comes after the text is in place, as later changes to the data would
        // invalidate it.
        set_checksum(c, cmd->writeBuffer, cmd->writeLength);
        start_command_sequence_with_busy_wait(c, cmd.get());
    } catch (...) {
    }
}

std::int32_t PushButtonStatus(LLDContext* c) {
    if (!c || !c->systemRecord) return -1;
    _OS_Struct& os = *c->systemRecord;
    const std::uint32_t recordSize = eventRecordSize(c);
    // Allocated once at the long size whatever the model, so both record sizes fit.
    if (!os.rawEventBuffer) os.rawEventBuffer = std::make_unique<std::uint8_t[]>(kLongEventRecord);
    std::uint8_t* raw = os.rawEventBuffer.get();
    std::uint8_t buffer[kInterruptBufferSize];
    while (!os.buttonThreadCancel.load()) {
        // Reset in each cycle because the read replaces the capacity with the number of bytes
        // received.
        std::uint32_t size = sizeof buffer;
        if (usb_interrupt(c, buffer, &size) != 0) return -1;
        // A short record would leave bytes of the previous one to be decoded as new.
        if (size < recordSize || size > sizeof buffer) continue;
        std::memcpy(raw, buffer, recordSize);
        // Long records of kind 0 carry their code in byte 4; the others use bytes 0 and 1 in
        // big-endian order, so 21 02 gives 0x2102. Codes lie between 0 and 0xFFFF and cannot be
        // mistaken for the -1 of a failure.
        const std::int32_t code = recordSize == kLongEventRecord && buttonKind(c) == 0 ? raw[4] : raw[0] << 8 | raw[1];
        if (code != 0) return code;
        if (raw[2] == 0 && raw[3] == 1) SetUserClock(c);
    }
    return -1;
}

void buttonInterpretation(LLDContext* c, std::uint16_t code) {
    if (!c || !c->systemRecord || !c->systemRecord->buttonStatus || code == 0) return;
    std::uint8_t* s = c->systemRecord->buttonStatus->byte;
    if (buttonKind(c) == 1) {
        if (const std::uint8_t bit = kindOneBit(static_cast<std::uint8_t>(code >> 4 & 0x0F))) {
            s[1] |= bit;
            s[0] = kEventWaiting;
        }
        return;
    }
    // Bits are added with OR, so events that arrive before the host reads are collected. The three
    // fields of the code are independent: 0x2102 sets bit 1 for its nibble 1 and bit 8 for its low
    // byte 2, making status byte 1 equal 9, and its high nibble 2 sets status byte 2 to 2.
    auto mark = [s](std::size_t at, std::uint8_t bit) {
        s[at] |= bit;
        s[0] |= kEventWaiting;
    };
    switch (code >> 8 & 0x0F) {
    case 1: mark(1, 1); break;
    case 2: mark(1, 2); break;
    default: break;
    }
    switch (code & 0xFF) {
    case 1: mark(1, 4); break;
    case 2: mark(1, 8); break;
    case 3: mark(1, 16); break;
    case 4: mark(1, 32); break;
    default: break;
    }
    if (const std::uint8_t high = static_cast<std::uint8_t>(code >> 12); high >= 1 && high <= 6)
        mark(2, static_cast<std::uint8_t>(1u << (high - 1)));
}

void buttonInterpretation32(LLDContext* c) {
    if (!c || !c->systemRecord || !c->systemRecord->buttonStatus || !c->systemRecord->rawEventBuffer) return;
    std::uint8_t* s = c->systemRecord->buttonStatus->byte;
    const std::uint8_t* raw = c->systemRecord->rawEventBuffer.get();
    if (buttonKind(c) == 1) {
        // The high nibble of raw byte 1 is the same field as bits 4 to 7 of the short record's
        // code.
        if (const std::uint8_t bit = kindOneBit(static_cast<std::uint8_t>(raw[1] >> 4))) {
            s[1] |= bit;
            s[0] |= kEventWaiting;
        }
        return;
    }
    s[0] = kEventWaiting;
    if (raw[4] == 1) s[5] = 1;
    for (std::size_t k = 5; k <= 18; ++k)
        if (raw[k] <= kDetailMaximum[k - 5]) s[k + 1] = raw[k];
}

void myThreadCleanup(LLDContext* c) {
    if (c && c->systemRecord) c->systemRecord->buttonThreadRunning = false;
}

std::int32_t myThreadMain(LLDContext* c) {
    if (!c || !c->systemRecord) return 0;
    _OS_Struct& os = *c->systemRecord;
    try {
        const bool longRecords = eventRecordSize(c) == kLongEventRecord;
        while (!os.buttonThreadCancel.load()) {
            const std::int32_t code = PushButtonStatus(c);
            if (code == -1) break;
            // Taken after the blocking read and released at the end of the cycle.
            std::lock_guard lock(os.buttonLock);
            if (longRecords)
                buttonInterpretation32(c);
            else
                buttonInterpretation(c, static_cast<std::uint16_t>(code));
        }
    } catch (...) {
    }
    // Placed after the handler so that the running mark is cleared on every way out of the loop.
    // An exception escaping the thread function would end the process.
    myThreadCleanup(c);
    return 0;
}

// Returns 1 also when no thread is wanted; 0 means that a required record is missing or the thread
// could not be created.
std::uint8_t btnThreadStart(LLDContext* c) {
    if (!c || !c->systemRecord || !c->modeFlags) return 0;
    _OS_Struct& os = *c->systemRecord;
    if (!os.imageCaptureFlag || networkConnection(c)) return 1;
    // A thread that has ended but was not joined is still joinable, so a new one cannot start
    // until it is joined. Assigning over a joinable std::thread would terminate the process.
    if (os.buttonThread.joinable()) return 1;  // one thread per opened scanner
    try {
        os.buttonThreadCancel = false;
        // Set before the thread exists: it may fail its first read and clear the mark at once, and
        // setting it later would leave it true with nothing running.
        os.buttonThreadRunning = true;
        os.buttonThread = std::thread([c] { myThreadMain(c); });
        return 1;
    } catch (...) {
        // No thread body ran to clear the mark, so it is withdrawn here.
        os.buttonThreadRunning = false;
        return 0;
    }
}
