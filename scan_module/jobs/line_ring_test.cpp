// The line ring: writer and reader threads, the waits on the replaceable clock, cancel and end.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include "platform/ns/clock.h"
#include "platform/testing/allocation_count.h"
#include "scan_module/session/scan_interface.h"

namespace {

// Both the slot size and the length reported for a line, in bytes. It must stay at 8 or more,
// because write() copies a 64-bit line number into the slot.
constexpr std::int32_t kLine = 64;

class LineRing : public ::testing::Test {
protected:
    void SetUp() override {
        module.Initialize(nullptr);
        module.spam = std::make_unique<SPAM>();
        // With flow 2008 smReadScan returns null at once on an empty ring, so the tests below can
        // poll it without passing time on the clock.
        module.spam->TWAINFLOW = 2008;
        ASSERT_EQ(module.AllocateLineSlots(16, kLine), 0);
        module.LineRingReset();
        working = module.rw_line_buffer[0].get();
    }
    void TearDown() override { module.Terminate(); }
    // Writes line n into the working slot and hands it over.
    void write(std::int64_t n) {
        std::memcpy(working, &n, sizeof n);
        // The returned slot belongs to line n + 1. Calls must therefore come from one thread at a
        // time and with rising n.
        working = module.LineRingWrite(kLine);
    }
    // Takes the ring's lock because the counters may be moving in another thread. The caller must
    // not hold that lock already.
    std::int64_t unread() {
        std::lock_guard<std::mutex> guard(*module.LineModeLock);
        return module.LineModeWriteLines - module.LineModeReadLines;
    }
    ScanInterface_5 module;
    std::uint8_t* working = nullptr;
};

TEST_F(LineRing, WritingAndReadingLinesAllocatesNothing) {
    // Warm: the first calls may set up what stays.
    write(0);
    ASSERT_NE(module.smReadScan(), nullptr);
    // Counting starts only after the warm-up line, so setup done once by the first write and read
    // is not charged to the loop.
    ql_testing::AllocationCount count;
    for (std::int64_t n = 1; n <= 1000; ++n) {
        write(n);
        // The line is already in the ring here, so the wait's condition holds at once; this brings
        // the waiting path into the allocation count too.
        if (n % 3 == 0) {
            ASSERT_TRUE(module.smWaitForLine(std::chrono::milliseconds(1)));
        }
        std::uint8_t* line = module.smReadScan();
        ASSERT_NE(line, nullptr);
        std::int64_t got = 0;
        std::memcpy(&got, line, sizeof got);
        ASSERT_EQ(got, n);
    }
    EXPECT_EQ(count.count(), 0u);
}

TEST_F(LineRing, APageSetUpThatFitsTheKeptSlotsAllocatesNone) {
    // Moves the 16 slots to the spare list with their size of 64 bytes. The request for 32 bytes
    // then fits and takes them back, while the later one for 256 does not.
    module.FreeLineSlots();
    {
        ql_testing::AllocationCount count;
        ASSERT_EQ(module.AllocateLineSlots(16, kLine / 2), 0);
        EXPECT_EQ(count.count(), 0u);
    }
    for (const auto& slot : module.rw_line_buffer) EXPECT_TRUE(slot);
    // A larger layout gets slots of its size.
    ASSERT_EQ(module.AllocateLineSlots(16, 4 * kLine), 0);
    EXPECT_EQ(module.rw_slot_bytes, 4u * kLine);
}

TEST_F(LineRing, ReaderGetsEveryLineInOrderAndItsSlotStaysUntilTheNextCall) {
    constexpr std::int64_t kLines = 400;
    std::atomic<std::int64_t> maxAhead{0};
    std::thread writer([&] {
        // Fixed seeds repeat the same pattern of yields in writer and reader; the real
        // interleaving of the threads still differs from run to run.
        std::minstd_rand random(7);
        for (std::int64_t n = 0; n < kLines; ++n) {
            if (random() % 4 == 0) std::this_thread::yield();
            write(n);
            // A plain load and store is enough for this maximum, as only the writer thread changes
            // it.
            maxAhead = std::max(maxAhead.load(), unread());
        }
    });
    std::minstd_rand random(11);
    std::int64_t expected = 0;
    while (expected < kLines) {
        std::uint8_t* line = module.smReadScan();
        // Null means that the writer has not finished the next line yet, so the loop tries again
        // without counting it.
        if (!line) continue;
        ASSERT_EQ(module.smReadScanLength(), kLine);
        std::int64_t n = 0;
        std::memcpy(&n, line, sizeof n);
        ASSERT_EQ(n, expected);
        for (int i = 0, e = static_cast<int>(random() % 8); i < e; ++i) std::this_thread::yield();
        // The second read of the same slot, after some yields, shows that the writer did not come
        // round to it in the meantime.
        std::memcpy(&n, line, sizeof n);
        ASSERT_EQ(n, expected) << "the writer rewrote the slot the reader holds";
        ++expected;
    }
    writer.join();
    // A write waits until fewer than 14 lines are unread and then adds one, so 13 + 1 = 14 is the
    // highest count it can leave.
    EXPECT_LE(maxAhead.load(), 14);
    EXPECT_EQ(module.smReadScan(), nullptr);
    EXPECT_EQ(module.smReadScanLength(), 0);
}

TEST_F(LineRing, FullRingHoldsTheWriterUntilARead) {
    ns::ManualClock clock;
    ns::ScopedClock scoped(clock);
    // These 14 writes do not block: before the last one 13 lines are unread, still under the
    // limit. The next write is the first that has to wait.
    for (std::int64_t n = 0; n < 14; ++n) write(n);
    std::atomic<bool> written{false};
    std::thread writer([&] {
        write(14);
        written = true;
    });
    // However long the writer waits, it does not pass the reader.
    while (clock.elapsed() < std::chrono::seconds(3)) std::this_thread::yield();
    EXPECT_FALSE(written.load());
    // The read lowers the count from 14 to 13 and signals the writer, whose line brings it back to
    // 14.
    ASSERT_NE(module.smReadScan(), nullptr);
    writer.join();
    EXPECT_EQ(unread(), 14);
}

TEST_F(LineRing, CancelFreesAWaitingWriter) {
    ns::ManualClock clock;
    ns::ScopedClock scoped(clock);
    for (std::int64_t n = 0; n < 14; ++n) write(n);
    std::thread writer([&] { write(14); });
    // The waiting writer tests the flag as well as the count. It then still records its line, so
    // the ring ends at 15 unread, above the usual limit.
    module.SetCancelFlag(1);
    writer.join();
    EXPECT_EQ(unread(), 15);
}

TEST_F(LineRing, EmptyRingWaitDependsOnTheFlow) {
    ns::ManualClock clock;
    ns::ScopedClock scoped(clock);
    auto start = clock.now();
    EXPECT_EQ(module.smReadScan(), nullptr);
    EXPECT_LT(clock.now() - start, std::chrono::milliseconds(1)) << "2008 only looks";

    // An older flow waits once, for one second, before it gives up; the manual clock shows exactly
    // that second.
    module.spam->TWAINFLOW = 2007;
    start = clock.now();
    EXPECT_EQ(module.smReadScan(), nullptr);
    EXPECT_EQ(clock.now() - start, std::chrono::seconds(1));

    // A line completed while the reader waits is returned by that call (a clock that waits long
    // enough in real time for the writer's notify).
    ns::ManualClock patient(std::chrono::seconds(20));
    ns::ScopedClock scopedPatient(patient);
    std::atomic<bool> go{false};
    std::thread writer([&] {
        while (!go) std::this_thread::yield();
        write(0);
    });
    std::uint8_t* line = nullptr;
    std::thread reader([&] { line = module.smReadScan(); });
    // The writer is let go only when the reader is registered as waiting. Otherwise the line could
    // be there before the read, and the wait would not be tested.
    for (bool waiting = false; !waiting; std::this_thread::yield()) {
        std::lock_guard<std::mutex> guard(module.write_cond->mutex);
        waiting = module.write_cond->waiting != 0;
    }
    go = true;
    reader.join();
    writer.join();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line, module.rw_line_buffer[0].get());
}

TEST_F(LineRing, AbortingEndWaitsForTheJobThenFreesRingAndPage) {
    std::atomic<bool> jobEnded{false};
    std::atomic<bool> jobHoldsLock{false};
    std::thread job([&] {
        // The job keeps this lock while it runs, and smEndScan must be called only after it is
        // taken, or it could find no scan to wait for.
        std::lock_guard<std::mutex> lock(*module.SCAN_THREAD_LOCK);
        jobHoldsLock = true;
        while (module.CancelFlag() != 1) std::this_thread::yield();
        jobEnded = true;
        // The flag goes from 1, set by smEndScan, to 2 here, and back to 0 once smEndScan has seen
        // the answer. It is set before the signal so that the woken thread finds it changed.
        module.SetCancelFlag(2);
        module.cancel_cond->signal();
    });
    while (!jobHoldsLock) std::this_thread::yield();
    {
        std::lock_guard<std::mutex> guard(*module.TWAIN_BITMAP_LOCK);
        module.twainBitmap = std::make_shared<smBITMAP_5>();
    }
    module.smEndScan(0);
    EXPECT_TRUE(jobEnded.load());
    job.join();
    EXPECT_EQ(module.CancelFlag(), 0);
    EXPECT_FALSE(module.twainBitmap);
    for (auto& slot : module.rw_line_buffer) EXPECT_FALSE(slot);
}

TEST_F(LineRing, StartAnswersByThePageAndNormalEndReleasesIt) {
    EXPECT_EQ(module.smStartScan(), -1);
    // The start is recorded even when the answer is -1 for a missing page.
    EXPECT_EQ(module.smStartScanDone, 1);
    module.twainBitmap = std::make_shared<smBITMAP_5>();
    EXPECT_EQ(module.smStartScan(), 0);
    // No job is running, so this end skips the wait and goes straight to releasing the slots and
    // the page.
    module.smEndScan(1);
    EXPECT_EQ(module.smStartScan(), -1);
    EXPECT_FALSE(module.rw_line_buffer[0]);
    EXPECT_EQ(module.smReadScan(), nullptr) << "no slot after the end";
}

}  // namespace
