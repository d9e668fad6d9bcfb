// The feeder pre-read's stored answers: page bounds, the waits of the caller's loads and how
// they end.
#include "devices/lld/driver/adf_auto_read_handler.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

#include "platform/ns/clock.h"

namespace {

// Members are destroyed in reverse order, so the handler goes first and the clock last; the scope
// holds a reference to the clock and must not outlive it. Tests count sleeps on this clock instead
// of measuring real time.
class Handler : public testing::Test {
protected:
    ns::ManualClock clock;
    ns::ScopedClock scoped{clock};
    ADFAutoReadHandler h;
};

// Valid pages run from 1 to kFeederLastPage, so the saves try both ends, the first number past
// them and the largest 32-bit value.
TEST_F(Handler, PagesOutsideTheTablesAreRefused) {
    SCANPARAMETER p{};
    p.xResolution = 300;
    EXPECT_EQ(h.Save_ScanParameter(p, 0), 0);
    EXPECT_EQ(h.Save_ScanParameter(p, kFeederLastPage), 1);
    EXPECT_EQ(h.Save_ScanParameter(p, kFeederSlots), 0);  // page 1000
    EXPECT_EQ(h.Save_ScanParameter(p, 0xFFFFFFFF), 0);
    SCANPARAMETER out{};
    EXPECT_EQ(h.Load_ScanParameter(out, kFeederLastPage), 1);
    EXPECT_EQ(out.xResolution, 300);
    // Neither the refused saves nor the successful load leaves an error behind.
    EXPECT_EQ(h.Get_LastError(), 0);
    // Calibration and read records of page 1000 are not kept either.
    h.Save_GetCalibrationStatus(0, kFeederSlots);
    READSTATUS rs{};
    h.Save_ReadStatus_ForLastLine(rs, kFeederSlots);
    EXPECT_EQ(h.Get_ReadStatusLastNo(kFeederSlots), 0u);

    // Page 1000 is never stored: asking for it fails at once with 250/0, the end of a full job,
    // even before the thread has ended.
    using Load = std::uint8_t (*)(ADFAutoReadHandler&);
    // The lambdas capture nothing and so convert to the plain function pointer type, which lets
    // loads of five different record types share one table.
    const std::pair<const char*, Load> loads[] = {
        {"scan parameter",
         [](ADFAutoReadHandler& x) {
             SCANPARAMETER r{};
             return x.Load_ScanParameter(r, kFeederSlots);
         }},
        {"start control",
         [](ADFAutoReadHandler& x) {
             DIRECTIONCONTROL r{};
             return x.Load_StartScan(r, kFeederSlots);
         }},
        {"device state",
         [](ADFAutoReadHandler& x) {
             OPUPARAMETER r{};
             return x.LoadOPUParameter(r, kFeederSlots);
         }},
        {"data status",
         [](ADFAutoReadHandler& x) {
             DATASTATUS r{};
             return x.Load_GetDataStatus(r, kFeederSlots);
         }},
        {"read status",
         [](ADFAutoReadHandler& x) {
             READSTATUS r{};
             return x.Load_ReadStatus(r, 1, kFeederSlots);
         }},
    };
    // Each row gets a fresh handler, because an error of 250 left by one load would let the next
    // row's check pass without proving anything.
    for (const auto& [what, load] : loads) {
        ADFAutoReadHandler x;
        EXPECT_EQ(load(x), 0) << what;
        EXPECT_EQ(x.Get_LastError(), 250) << what;
        EXPECT_EQ(x.Get_LastErrorDetail(), 0) << what;
    }
    // A count of zero is the proof that the loads failed at once instead of waiting first.
    EXPECT_EQ(clock.sleepCount(), 0);
}

// Nothing has been stored and no error or thread end is set, yet device state for page 1 and data
// status for page 0 fail without a sleep. The same page number works for save and load from page 2
// on.
TEST_F(Handler, FirstPagesAnswerAtOnce) {
    OPUPARAMETER state{};
    DATASTATUS data{};
    EXPECT_EQ(h.LoadOPUParameter(state, 1), 0);
    EXPECT_EQ(h.Load_GetDataStatus(data, 0), 0);
    EXPECT_EQ(clock.sleepCount(), 0);
    state.paperFlags = 1;
    ASSERT_EQ(h.SaveOPUParameter(state, 2), 1);
    OPUPARAMETER out{};
    EXPECT_EQ(h.LoadOPUParameter(out, 2), 1);
    EXPECT_EQ(out.paperFlags, 1);
}

TEST_F(Handler, LoadsWaitForTheThreadThatStoresThem) {
    DATASTATUS stored{};
    stored.bytesPerLine = 1234;
    // The writer stores only after three sleeps have been counted, so the load below must already
    // be waiting when its record arrives.
    std::thread writer([&] {
        while (clock.sleepCount() < 3) std::this_thread::yield();
        h.Save_GetDataStatus(stored, 2);
    });
    DATASTATUS out{};
    // This is EXPECT and not ASSERT because an early return would skip the join, and destroying a
    // joinable thread terminates the program.
    EXPECT_EQ(h.Load_GetDataStatus(out, 2), 1);
    writer.join();
    EXPECT_EQ(out.bytesPerLine, 1234u);
    EXPECT_GE(clock.sleepCount(), 3);
}

TEST_F(Handler, WaitsEndOnAnErrorAStopOrAnEndedThread) {
    struct Row {
        const char* what;
        void (*end)(ADFAutoReadHandler&);
        // The class Get_LastError gives after the failed load: an error set beforehand is kept, a
        // stop request leaves 0, and an ended thread gives 105 or 250 depending on the flag passed
        // to setThreadExited.
        std::uint16_t errorClass;
    };
    const Row rows[] = {
        {"last error", [](ADFAutoReadHandler& x) { x.Set_LastError(9, 3); }, 9},
        {"stop request", [](ADFAutoReadHandler& x) { x.StopThread(); }, 0},
        {"feeder ran empty", [](ADFAutoReadHandler& x) { x.setThreadExited(true); }, 105},
        {"thread ended otherwise", [](ADFAutoReadHandler& x) { x.setThreadExited(false); }, 250},
    };
    for (const Row& r : rows) {
        ADFAutoReadHandler x;
        // The ending condition is set before the first load, so no second thread is needed to
        // release the waits.
        r.end(x);
        SCANPARAMETER p{};
        EXPECT_EQ(x.Load_ScanParameter(p, 3), 0) << r.what;
        EXPECT_EQ(x.Get_LastError(), r.errorClass) << r.what;
        READSTATUS rs{};
        EXPECT_EQ(x.Load_ReadStatus(rs, 5, 3), 0) << r.what;
        std::uint8_t state = 0;
        EXPECT_EQ(x.Load_GetCalibrationStatus(&state, 1, 3), 0) << r.what;
    }
    // A record stored before the thread ended is still delivered.
    ADFAutoReadHandler x;
    DIRECTIONCONTROL control{};
    control.byte[3] = 1;
    ASSERT_EQ(x.Save_StartScan(control, 2), 1);
    x.setThreadExited(true);
    DIRECTIONCONTROL out{};
    EXPECT_EQ(x.Load_StartScan(out, 2), 1);
    EXPECT_EQ(out.byte[3], 1);
    // Delivering the stored record does not turn the thread's end into an error.
    EXPECT_EQ(x.Get_LastError(), 0);
}

TEST_F(Handler, ClearingResetsTheHighWaterMark) {
    SCANPARAMETER p{};
    ASSERT_EQ(h.Save_ScanParameter(p, 4), 1);
    h.Clear_ScanParameter();
    // No thread stores page 1 here, so the load needs the ended thread to finish its wait. A mark
    // still at 4 would make page 1 count as stored.
    h.setThreadExited(false);
    EXPECT_EQ(h.Load_ScanParameter(p, 1), 0);  // a new job waits for its own page 1
}

TEST_F(Handler, ReadStatusOfTheLastLineAndOfOthers) {
    READSTATUS line{};
    line.size = 600;
    READSTATUS last{};
    last.pageEnd = 1;
    last.size = 600;
    h.Save_ReadStatus(line, 1);
    h.Save_ReadStatus(line, 1);
    h.Save_ReadStatus_ForLastLine(last, 1);
    // Lines that pad the window after the device's page end report the end again.
    h.Save_ReadStatus_ForLastLine(last, 1);
    EXPECT_EQ(h.Get_ReadStatusLastNo(1), 3u);
    for (const auto& [lineNo, pageEnd] : {std::pair{2u, 0u}, {3u, 1u}, {4u, 1u}}) {
        READSTATUS out{};
        ASSERT_EQ(h.Load_ReadStatus(out, lineNo, 1), 1) << lineNo;
        EXPECT_EQ(out.pageEnd, pageEnd) << lineNo;
        EXPECT_EQ(out.size, 600u) << lineNo;
    }
    // Calibration: the stored state is reported once it was stored often enough.
    h.Clear_GetCalibrationStatus();
    h.Save_GetCalibrationStatus(1, 2);
    // The second save meets the count of 2 asked for below, so the load returns without waiting
    // and gives the newer state, 0, not the earlier 1. Starting from 9 shows that the result was
    // really written.
    h.Save_GetCalibrationStatus(0, 2);
    std::uint8_t state = 9;
    ASSERT_EQ(h.Load_GetCalibrationStatus(&state, 2, 2), 1);
    EXPECT_EQ(state, 0);
}

TEST_F(Handler, QueueTakesWholeLinesOnly) {
    ASSERT_EQ(h.Initial_ADFBuffer(16), 1);
    const std::uint8_t line[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(h.Set_Data(line, 10), 1);
    // 10 of 16 bytes are taken, so 6 are free and a line of 10 is refused whole.
    EXPECT_EQ(h.Set_Data(line, 10), 0);  // no room
    std::uint8_t out[10] = {};
    EXPECT_EQ(h.takeData(out, 10), 1);
    EXPECT_EQ(out[9], 10);
    // The queue is empty after one line, which shows that the refused line left no part of itself
    // in the 6 free bytes.
    EXPECT_EQ(h.takeData(out, 1), 0);
}

}  // namespace
