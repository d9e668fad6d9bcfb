// The fast feeder against the simulated scanner: a one-page job through the pre-read thread
// gives the lines the ordinary path gives, the thread stores the device state for page 2, a page
// the thread never produced is an error instead of a hang, a later page with longer lines arrives
// whole, and a job ends before page 1000.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

#include "devices/lld/driver/adf_auto_read_handler.h"
#include "devices/lld/feeder/fast_adf.h"
#include "devices/lld/testing/setup_abilities.h"
#include "devices/lld/testing/sim_device.h"
#include "platform/testing/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class FastFeeder : public SimDevice {
protected:
    void TearDown() override {
        if (c) fastADF_UnlockScanner(c.get());
        SimDevice::TearDown();
    }

    // `more`: further simulator settings ("feeder=N" sheets).
    void openFeeder(const std::string& unit = "feeder:1,paper:1", const std::string& more = "") {
        path_ = temp_ / "fast_feeder_page.pgm";
        std::ofstream out(path_, std::ios::binary);
        out << "P5\n500 500\n255\n";
        for (std::uint32_t y = 0; y < 500; ++y)
            for (std::uint32_t x = 0; x < 500; ++x) out.put(static_cast<char>((x * 7 + y * 13) & 0xFF));
        out.close();
        open("model=sim-test;image=" + path_ + ";unit=" + unit + (more.empty() ? "" : ";" + more));
        giveSetupAbilities(c.get());
        giveSetupRecords(c.get(), {{1, 75, 75}});
        c->abilities->oneSidedFeederArea->lowestResolutionIndex = 0;
        c->resolutionRecords[0].colourLineGap = 0;
        c->resolutionRecords[0].twoLineStaggerGap = 0;
        c->abilities->connectionKind = 2;
        c->deviceInfo->value24 = 65536;
    }

    SCANPARAMETER request(bool fast) {
        // The feeder's smallest sheet, at 75 dpi: 426 pixels by 426 lines.
        SCANPARAMETER r = setupRequest(75, 24, 1);
        r.left = 0;
        r.top = 0;
        r.width = 13640;
        r.height = 13640;
        if (fast) r.feederFlags = 0x08;
        return r;
    }

    std::uint8_t readLine(Bytes& line) {
        for (int tries = 0; tries < 100000; ++tries) {
            std::uint8_t s = 0;
            if (ReadScan(c.get(), &s, line.data(), static_cast<std::uint32_t>(line.size()))) return 1;
            if (GetHighByte(lastStatusCode(c.get())) != 148) return 0;
            clearLastStatus(c.get());
            std::this_thread::yield();
        }
        return 0;
    }

    // One page as the middle-level driver takes it: set up, start, wait for calibration, then
    // every line. `beforeData` runs just before the data status that starts the pre-read.
    std::vector<Bytes> page(bool fast) { return page(request(fast)); }
    std::vector<Bytes> page(SCANPARAMETER r, const std::function<void()>& beforeData = {}) {
        EXPECT_EQ(SetScanParameter(c.get(), &r), 1) << std::hex << lastStatusCode(c.get());
        DIRECTIONCONTROL control{};
        EXPECT_EQ(StartScanEx(c.get(), &control), 1) << std::hex << lastStatusCode(c.get());
        std::uint8_t state = 2;
        while (GetCalibrationStatus(c.get(), &state) && state != 0) {
        }
        if (beforeData) beforeData();
        DATASTATUS data{};
        EXPECT_EQ(GetDataStatus(c.get(), &data), 1) << std::hex << lastStatusCode(c.get());
        std::vector<Bytes> lines;
        for (std::uint32_t y = 0; y < data.lines; ++y) {
            Bytes line(data.bytesPerLine);
            if (!readLine(line)) {
                ADD_FAILURE() << "line " << y << std::hex << " status " << lastStatusCode(c.get());
                break;
            }
            lines.push_back(line);
        }
        READSTATUS rs{};
        EXPECT_EQ(GetReadStatus(c.get(), &rs), 1);
        EXPECT_EQ(rs.pageEnd, 1u);
        EXPECT_EQ(StopScanEx(c.get(), &control), 1) << std::hex << lastStatusCode(c.get());
        return lines;
    }

    ql_testing::TempFolder temp_{"fast_feeder"};
    std::string path_;
};

TEST_F(FastFeeder, OnePageJobThroughThePreReadThread) {
    openFeeder();
    ASSERT_EQ(LockScanner(c.get(), 1), 1);  // no paper check: the simulated feeder reports empty
    const auto ordinary = page(false);
    ASSERT_EQ(ordinary.size(), 426u);
    ASSERT_EQ(UnlockScanner(c.get()), 1);

    ASSERT_EQ(LockScanner(c.get(), 1), 1);
    const auto fast = page(true);
    ASSERT_TRUE(c->feederHandler);
    EXPECT_EQ(c->modeFlags->fastFeederActive.load(), 1);
    EXPECT_EQ(fast, ordinary);

    // The device state stored after page 1 answers GetOPUMode; the device is not asked. The
    // pre-read thread asks it for that state after the page's last line and then ends (the feeder
    // is empty): its own exchange is over before the caller's is counted.
    while (!c->feederHandler->threadExited()) std::this_thread::yield();
    received();
    OPUPARAMETER state{};
    ASSERT_EQ(GetOPUMode(c.get(), &state), 1);
    EXPECT_EQ(state.paperFlags & 0x01, 1);
    EXPECT_EQ(received(), std::vector<std::string>{});

    // The feeder ran empty: a second page is refused instead of waited for.
    SCANPARAMETER r = request(true);
    ASSERT_EQ(SetScanParameter(c.get(), &r), 1);
    DATASTATUS data{};
    EXPECT_EQ(GetDataStatus(c.get(), &data), 0);
    std::uint16_t status = 0;
    GetScannerStatus(c.get(), &status);
    EXPECT_EQ(status, 105 << 8);

    fastADF_UnlockScanner(c.get());
    EXPECT_FALSE(c->feederHandler);
    EXPECT_EQ(c->modeFlags->fastFeederActive.load(), 0);
}

TEST_F(FastFeeder, PagesFollowUntilUnlockStopsTheThread) {
    openFeeder("feeder:1");  // the feeder never runs empty
    ASSERT_EQ(LockScanner(c.get(), 1), 1);
    const auto first = page(true);
    ASSERT_EQ(first.size(), 426u);
    EXPECT_EQ(c->feederHandler->Get_PageNumber(), 1u);
    const auto second = page(true);
    EXPECT_EQ(c->feederHandler->Get_PageNumber(), 2u);
    EXPECT_EQ(second, first);
    received();
    fastADF_UnlockScanner(c.get());
    // The thread stopped the scan and released the scanner itself.
    const auto sent = received();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "EF"), sent.end());
}

TEST_F(FastFeeder, AStopWhileTheQueueIsFullStillUnlocks) {
    openFeeder();
    ASSERT_EQ(LockScanner(c.get(), 1), 1);
    SCANPARAMETER r = request(true);
    ASSERT_EQ(SetScanParameter(c.get(), &r), 1);
    DIRECTIONCONTROL control{};
    ASSERT_EQ(StartScanEx(c.get(), &control), 1);
    // Room for three lines: the thread then waits for the caller.
    c->modeFlags->fastFeederQueueSize = 3 * 426 * 3;
    DATASTATUS data{};
    ASSERT_EQ(GetDataStatus(c.get(), &data), 1);
    while (clock.sleepCount() < 20) std::this_thread::yield();
    received();
    // The thread leaves its queue-room wait at the next look: on a quiet machine one wait of 50 ms
    // passes after the request. Each thread's waits advance the shared virtual clock while the
    // thread itself runs in real time, so a loaded machine lets a few more pass; a stop that went
    // unseen would leave the unlock waiting for good.
    c->feederHandler->StopThread();
    const auto before = clock.elapsed();
    fastADF_UnlockScanner(c.get());
    EXPECT_LE(clock.elapsed() - before, std::chrono::seconds(5));
    const auto sent = received();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "EF"), sent.end());
}

// The pre-read sets every later page up with the parameter stored for page 1. Stored wider than
// page 1 was set up, it makes the device's page 2 longer-lined than page 1: page 2 still arrives
// whole, as an ordinary scan of the wider window gives it.
TEST_F(FastFeeder, ALaterPageWithLongerLinesIsReadWhole) {
    openFeeder("feeder:1", "feeder=4");  // the same image on every sheet; empty after the fourth
    SCANPARAMETER narrow = request(false), wide = request(false);
    wide.width = 15360;  // 480 pixels against 426
    ASSERT_EQ(LockScanner(c.get(), 1), 1);
    const auto narrowLines = page(narrow);
    const auto wideLines = page(wide);
    ASSERT_EQ(UnlockScanner(c.get()), 1);
    ASSERT_EQ(narrowLines.size(), 426u);
    ASSERT_EQ(wideLines.size(), 426u);
    ASSERT_EQ(wideLines[0].size(), 480u * 3);

    narrow.feederFlags = wide.feederFlags = 0x08;
    ASSERT_EQ(LockScanner(c.get(), 1), 1);
    EXPECT_EQ(page(narrow, [&] { ASSERT_EQ(c->feederHandler->Save_ScanParameter(wide, 1), 1); }), narrowLines);
    EXPECT_EQ(page(wide), wideLines);
    EXPECT_EQ(c->feederHandler->Get_PageNumber(), 2u);
}

// A job holds 999 pages: the pre-read ends before page 1000 with 250/0 and releases the scanner,
// and the caller's page 1000 is refused with that status instead of being stored.
TEST_F(FastFeeder, TheJobEndsBeforePage1000) {
    openFeeder("feeder:1");  // the feeder never runs empty
    // Pages of 10 pixels by 2 lines: the model sets no least feeder page.
    c->tableExtra = std::make_unique<TableExtra_struct>(TableExtra_struct{4, 0, 0, 0, 0});
    SCANPARAMETER r = request(true);
    r.width = 320;
    r.height = 64;
    ASSERT_EQ(LockScanner(c.get(), 1), 1);
    ASSERT_EQ(SetScanParameter(c.get(), &r), 1) << std::hex << lastStatusCode(c.get());
    DIRECTIONCONTROL control{};
    ASSERT_EQ(StartScanEx(c.get(), &control), 1);
    std::uint8_t state = 2;
    while (GetCalibrationStatus(c.get(), &state) && state != 0) {
    }
    received();
    DATASTATUS data{};
    ASSERT_EQ(GetDataStatus(c.get(), &data), 1);
    ADFAutoReadHandler& h = *c->feederHandler;
    while (!h.threadExited()) std::this_thread::yield();
    EXPECT_EQ(h.Get_LastError(), 250);
    EXPECT_EQ(h.Get_LastErrorDetail(), 0);
    const auto sent = received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "D9"), static_cast<long>(kFeederLastPage) - 1);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "EF"), sent.end());

    // The caller, done with page 999, asks for the next one.
    h.Set_PageNumber(kFeederLastPage);
    const auto status = [&] {
        std::uint16_t s = 0;
        GetScannerStatus(c.get(), &s);
        return s;
    };
    OPUPARAMETER unit{};
    EXPECT_EQ(GetOPUMode(c.get(), &unit), 0);
    EXPECT_EQ(status(), 250 << 8);
    EXPECT_EQ(SetScanParameter(c.get(), &r), 0);
    EXPECT_EQ(status(), 250 << 8);
    EXPECT_EQ(received(), std::vector<std::string>{});
}

}  // namespace
