// The line ring between the line pump (writer) and the data source's memory transfer (reader).
// Line n of a page lives in slot n mod 16. The writer runs at most 14 lines ahead, so it never
// touches the slot that the reader took last, which stays valid until the reader's next call.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

namespace {
constexpr std::int64_t kRingSlots = 16;
constexpr std::int64_t kRingMaxUnread = 14;
constexpr std::int32_t kRingOutOfMemory = 0x10010000;
constexpr auto kOneSecond = std::chrono::seconds(1);
}  // namespace

std::int32_t ScanInterface_5::CancelFlag() {
    if (!cancel_flag_mutex) return cancel_flag;
    std::lock_guard<std::mutex> guard(*cancel_flag_mutex);
    return cancel_flag;
}

void ScanInterface_5::SetCancelFlag(std::int32_t value) {
    if (!cancel_flag_mutex) {
        cancel_flag = value;
        return;
    }
    std::lock_guard<std::mutex> guard(*cancel_flag_mutex);
    cancel_flag = value;
}

void ScanInterface_5::FreeLineSlots() {
    std::lock_guard<std::mutex> guard(*LineModeLock);
    for (std::size_t i = 0; i < std::size(rw_line_buffer); ++i) {
        if (!rw_line_buffer[i]) continue;
        rw_spare_buffer[i] = std::move(rw_line_buffer[i]);
        rw_spare_bytes[i] = rw_slot_bytes;
    }
    for (auto& length : rw_line_length) length = 0;
    rw_slot_bytes = 0;
}

std::int32_t ScanInterface_5::AllocateLineSlots(std::int32_t count, std::uint64_t bytes) {
    FreeLineSlots();
    if (count < 0 || count > kRingSlots) return kRingOutOfMemory;
    std::lock_guard<std::mutex> guard(*LineModeLock);
    for (std::int32_t i = 0; i < count; ++i) {
        if (rw_spare_buffer[i] && rw_spare_bytes[i] >= bytes) {
            // A kept slot: its old bytes are never read, every line is written before it is handed on.
            rw_line_buffer[i] = std::move(rw_spare_buffer[i]);
            continue;
        }
        rw_spare_buffer[i].reset();
        // Zeroed by the allocator: a slot is ten times the longest line the caller expects, and
        // pages that no line reaches are then never touched.
        rw_line_buffer[i] = SmBlock(static_cast<std::uint8_t*>(std::calloc(bytes ? bytes : 1, 1)));
        if (!rw_line_buffer[i]) {
            for (auto& slot : rw_line_buffer) slot.reset();
            return kRingOutOfMemory;
        }
    }
    rw_slot_bytes = bytes;
    return 0;
}

void ScanInterface_5::LineRingReset() {
    std::lock_guard<std::mutex> guard(*LineModeLock);
    LineModeWriteLines = 0;
    LineModeReadLines = 0;
}

std::uint8_t* ScanInterface_5::LineRingWrite(std::int32_t length) {
    auto unread = [this] {
        std::lock_guard<std::mutex> guard(*LineModeLock);
        return LineModeWriteLines - LineModeReadLines;
    };
    if (unread() >= kRingMaxUnread) {
        // The condition's mutex before LineModeLock, never the other way round.
        std::unique_lock<std::mutex> lock(read_cond->mutex);
        while (!read_cond->waitOnce(lock, kOneSecond, [&] { return unread() < kRingMaxUnread || CancelFlag(); })) {
        }
    }
    std::uint8_t* next = nullptr;
    std::int64_t ready = 0;
    {
        std::lock_guard<std::mutex> guard(*LineModeLock);
        rw_line_length[LineModeWriteLines % kRingSlots] = length;
        ++LineModeWriteLines;
        next = rw_line_buffer[LineModeWriteLines % kRingSlots].get();
        ready = LineModeWriteLines - LineModeReadLines;
    }
    if (ready >= rw_read_wanted.load(std::memory_order_relaxed)) write_cond->signal();
    return next;
}

std::uint8_t* ScanInterface_5::smReadScan() {
    rw_read_length = 0;
    if (!LineModeLock || !write_cond) return nullptr;
    std::uint8_t* line = nullptr;
    std::int32_t length = 0;
    {
        std::unique_lock<std::mutex> lock(write_cond->mutex);
        auto ready = [this] {
            std::lock_guard<std::mutex> guard(*LineModeLock);
            return LineModeReadLines < LineModeWriteLines;
        };
        if (!ready()) {
            // The newer flow only looks (its host handles events between tries and then waits
            // for lines): a wait of a few nanoseconds would still put the thread to sleep.
            const std::int32_t flow = spam ? spam->TWAINFLOW : 0;
            if (flow >= 2008) return nullptr;
            if (!write_cond->waitOnce(lock, kOneSecond, ready)) return nullptr;
        }
        std::lock_guard<std::mutex> guard(*LineModeLock);
        const std::int64_t slot = LineModeReadLines % kRingSlots;
        line = rw_line_buffer[slot].get();
        length = rw_line_length[slot];
        ++LineModeReadLines;
    }
    if (!line) return nullptr;
    rw_read_length = length;
    read_cond->signal();
    return line;
}

bool ScanInterface_5::smWaitForLine(ns::Clock::Duration d, std::int32_t lines) {
    if (!LineModeLock || !write_cond) return false;
    const std::int64_t wanted = std::clamp<std::int64_t>(lines, 1, kRingMaxUnread);
    std::unique_lock<std::mutex> lock(write_cond->mutex);
    rw_read_wanted = wanted;
    const bool met = write_cond->waitOnce(lock, d, [this, wanted] {
        if (CancelFlag()) return true;
        std::lock_guard<std::mutex> guard(*LineModeLock);
        return LineModeWriteLines - LineModeReadLines >= wanted;
    });
    rw_read_wanted = 1;
    return met;
}

std::int32_t ScanInterface_5::smStartScan() {
    if (!start_cond || !TWAIN_BITMAP_LOCK) return -1;
    {
        std::lock_guard<std::mutex> guard(start_cond->mutex);
        smStartScanDone = 1;
        if (start_cond->waiting) {
            start_cond->waiting = 0;
            start_cond->cond.notify_all();
        }
    }
    std::lock_guard<std::mutex> guard(*TWAIN_BITMAP_LOCK);
    return twainBitmap ? 0 : -1;
}

void ScanInterface_5::smEndScan(std::int32_t normal) {
    if (!cancel_cond || !LineModeLock) return;
    if (NowScanning()) {
        if (normal == 0) {
            SetCancelFlag(1);
            // The scan thread may be waiting for the page to be taken; it ends now, not a second later.
            WakeJobWaits();
        }
        std::unique_lock<std::mutex> lock(cancel_cond->mutex);
        // The scan thread sets 2 when it ends; a job that is gone without doing so must not hang us.
        while (CancelFlag() == 1 && NowScanning())
            cancel_cond->waitOnce(lock, kOneSecond, [this] { return CancelFlag() != 1; });
    }
    SetCancelFlag(0);
    FreeLineSlots();
    {
        std::lock_guard<std::mutex> guard(*TWAIN_BITMAP_LOCK);
        twainBitmap.reset();
    }
    end_cond->signal();
}
