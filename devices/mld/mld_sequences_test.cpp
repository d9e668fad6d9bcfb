// The scan sequences and the busy rule against the scripted driver; every wait runs on the fake
// clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "devices/mld/mld_codes.h"
#include "devices/mld/mld_operations.h"
#include "devices/mld/mld_work.h"
#include "devices/mld/power_curve.h"
#include "devices/mld/testing/fake_lld.h"

namespace {

using namespace mld_testing;

// A platen page of `lines` lines of 64 bytes at 300 dpi, ready to start.
void platenPage(Session& s, std::uint32_t lines = 4, std::int32_t source = 0) {
    // 64 bytes per line, `lines` lines and a line time of 7, which the platen test reads back.
    s.lld.dataStatus = DATASTATUS{64, lines, 7};
    // Three samples of 8 bits, no offset, 2550 × 3300 pixels at 300 dpi. The trailing zeros start
    // with the calibration and silent values.
    mld::smif_scan_SetScanParameter(s.work, source, 0, 3, 8, 0, 0, 0, 2550, 3300, 300, 300, 0, 0, 0, 0);
}

std::vector<std::string> without(std::vector<std::string> ops, const std::string& drop) {
    // Drops every equal entry, not just the first. The list is taken by value, so the recorded
    // calls stay as they are.
    std::erase(ops, drop);
    return ops;
}

// ---- the busy rule ----

TEST(MLDBusyRule, BusyIsRetriedAfterOneSecondOtherClassesEndTheSequence) {
    Session s;
    // Two queued busy answers, then the driver succeeds: three calls with two one-second sleeps
    // between them.
    s.lld.fail("GetOPUMode", {status16(150), status16(150)});
    std::int32_t present = -1;
    EXPECT_EQ(mld::smif_scan_GetADF(s.work, &present), 0u);
    EXPECT_EQ(s.lld.count("GetOPUMode"), 3);
    EXPECT_EQ(s.clock.count(1000), 2);

    // Class 155 is 0x9B and detail 50 is 0x32, which gives the low half of 0x01009B32. The call
    // count is cumulative, so one call without a retry makes it 4.
    s.lld.fail("GetOPUMode", {status16(155, 50)});
    EXPECT_EQ(mld::smif_scan_GetADF(s.work, &present), 0x01009B32u);
    EXPECT_EQ(s.lld.count("GetOPUMode"), 4);
    EXPECT_EQ(mld::smif_scan_GetScannerStatus(s.work), 0x01009B32u);
    // Reading the status clears it, so the second read answers 0.
    EXPECT_EQ(mld::smif_scan_GetScannerStatus(s.work), 0u);
}

TEST(MLDBusyRule, AStuckDeviceEndsAfterTenMinutesWithTheBusyStatus) {
    Session s;
    s.lld.failAlways("GetOPUMode", status16(150, 3));
    std::int32_t present = 0;
    EXPECT_EQ(mld::smif_scan_GetFAU(s.work, &present), word(150, 3));
    // The first call comes at second 0 and the limit is met after 600 sleeps of one second. The
    // detail 3 must survive in the returned word.
    EXPECT_EQ(s.clock.count(1000), 600);
}

// Every busy wait of every sequence sees a cancel: the driver keeps answering busy at one step and
// the scan module cancels from its own thread meanwhile.
struct CancelCase {
    const char* op;
    // Runs the sequence under test and gives the status to compare, either from the call itself or
    // from the stored last status.
    std::function<std::uint32_t(Session&)> run;
    // Extra setup, run after the platen page is set and before the driver is made busy. By default
    // it does nothing.
    std::function<void(Session&)> prepare = [](Session&) {};
};

TEST(MLDBusyRule, CancelEndsEveryBusyWait) {
    const auto start = [](Session& s) { return mld::smif_scan_StartScan(s.work, 0); };
    // Sets the first two compression values to 1. The second must be non-zero, or StartScan takes
    // a crop count of 1 and never asks the driver.
    const auto compressed = [](Session& s) { mld::setScanParameterJPEG(s.work, 1, 1, 0, 0, 0, 0, 0, 0, 0); };
    const std::vector<CancelCase> cases = {
        {"LockScanner", start},
        {"GetOPUMode", start},
        {"SetLamp", start},
        {"GetLampStatus", start},
        {"SetGamma", start, [](Session& s) { mld::smif_scan_SetScanGamma(s.work, 1.5); }},
        {"SetScanParameter", start},
        {"StartScanEx", start},
        {"GetCropStatus", start, compressed},
        {"GetCalibrationStatus", start},
        {"GetDataStatus", start},
        {"ReadScan",
         [](Session& s) {
             // The start has to succeed for a line size to exist. That works because only ReadScan
             // is answering busy at this point.
             mld::smif_scan_StartScan(s.work, 0);
             s.lld.clearCalls();
             std::vector<std::uint8_t> line(64);
             return mld::smif_scan_ReadScan(s.work, line.data());
         }},
        {"GetReadStatus",
         [](Session& s) {
             // The read status is asked for on feeder or compressed pages, so this case replaces
             // the platen page with source 1 in its prepare step.
             mld::smif_scan_StartScan(s.work, 0);
             std::vector<std::uint8_t> line(64);
             return mld::smif_scan_ReadScan(s.work, line.data());
         },
         [](Session& s) { platenPage(s, 4, 1); }},
        {"SetLamp",
         [](Session& s) {
             // Takes the result from the stored status, which shows that the cancelled word is
             // kept there as well as returned.
             mld::smif_scan_DoCalibration(s.work, 1);
             return mld::smif_scan_GetScannerStatus(s.work);
         }},
        {"DoCalibration", [](Session& s) { return mld::smif_scan_DoCalibration(s.work, 1); }},
        {"GetLampStatus",
         [](Session& s) {
             mld::smif_scan_SetLamp(s.work, 255);
             return mld::smif_scan_GetScannerStatus(s.work);
         }},
        {"SetErrorToDevice", [](Session& s) { return mld::v5_device_setError(s.work, 3); }},
        {"GetDeviceSettings",
         [](Session& s) {
             std::int32_t v;
             return mld::v7_getAutoPowerOff(s.work, &v);
         }},
        {"TestScanner", [](Session& s) { return mld::smif_scan_DoScannerTest(s.work); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        Session s;
        s.work->lldSlots = kLLDFullTableSlots;  // a driver table with the device settings
        platenPage(s);
        c.prepare(s);
        // Armed after prepare, so the setup calls are answered normally.
        s.lld.failAlways(c.op, status16(150));
        int calls = 0;
        s.lld.onCall(c.op, [&] {
            // The flag is set inside the third driver call. The wait must notice it after that
            // answer, so a fourth call would mean that a cancel was slept through.
            if (++calls == 3) mld::smif_scan_Cancel(s.work);
        });
        EXPECT_EQ(c.run(s), kMLDStatusCancelled);
        EXPECT_EQ(calls, 3);
    }
}

// ---- lamp ----

TEST(MLDLamp, AWarmingLampGivesUpAtTheHundredEightyFirstReport) {
    // No table is chosen and the lamp never gets ready, so the start ends in waitForLamp: 180
    // reports are waited out and the next one gives up. The message must appear once, not per
    // report.
    Session s;
    platenPage(s);
    s.lld.failAlways("GetLampStatus", status16(164));
    EXPECT_EQ(mld::smif_scan_StartScan(s.work, 0), kMLDStatusLampTimeout);
    EXPECT_EQ(s.lld.count("GetLampStatus"), 181);
    EXPECT_EQ(s.messageCodes(), (std::vector<std::uint32_t>{kMLDMessageLampWait}));
}

TEST(MLDLamp, TheSameLimitHoldsInCalibrationAndTheFilmUnitQuery) {
    {
        Session s;
        s.lld.failAlways("GetLampStatus", status16(164));
        EXPECT_EQ(mld::smif_scan_DoCalibration(s.work, 1), kMLDStatusLampTimeout);
        EXPECT_EQ(s.lld.count("GetLampStatus"), 181);
        // The timeout must still release the scanner, or the next job would find it locked.
        EXPECT_EQ(s.lld.count("UnlockScanner"), 1);
    }
    {
        Session s;
        s.lld.failAlways("GetLampStatus", status16(164));
        // The result of this call is read through the status getter on the next line.
        mld::smif_scan_SetLamp(s.work, 255);
        EXPECT_EQ(mld::smif_scan_GetScannerStatus(s.work), kMLDStatusLampTimeout);
        EXPECT_EQ(s.lld.count("GetLampStatus"), 181);
    }
}

TEST(MLDLamp, FilmUnitQueryLeavesTheLampStateAsTheLastStatus) {
    Session s;
    // The driver call succeeds but leaves status 167 behind. The query must pass that state on and
    // not overwrite it with 0, even though an unlock follows.
    s.lld.statusAfterSuccess("GetLampStatus", status16(167));
    mld::smif_scan_SetLamp(s.work, 255);
    EXPECT_EQ(mld::smif_scan_GetScannerStatus(s.work), word(167));
    // The recorded calls are not cleared here, so those that opened the session come first; the
    // query itself starts at LockScanner.
    EXPECT_EQ(s.lld.ops(),
              (std::vector<std::string>{"FindScannerEx", "InitializeScanner", "InitialButton", "GetScannerAbilitySize",
                                        "GetScannerAbilityXp", "TestScanner", "LockScanner", "GetOPUMode", "SetLamp",
                                        "GetLampStatus", "UnlockScanner"}));
}

// ---- the request conversion ----

struct GeometryCase {
    const char* name;
    std::int32_t source;
    // The caller's area, in pixels at rx and ry.
    double left, top, width, height, rx, ry;
    std::int32_t sfs;
    // The expected request, in base-resolution pixels, after truncation and clamping.
    std::uint32_t wantLeft, wantTop, wantWidth, wantHeight;
    // Whether a line was added to the height for StopScan to drop.
    std::int32_t wantExtra;
};

TEST(MLDRequest, GeometryAtTheBaseResolution) {
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    // In the odd SFS height, 1001 lines become 2002 base pixels, or 1001 steps of 2; one more step
    // gives 2004 and an extra line. In the last row the infinite height is clamped to 1e15, and
    // twice that plus 0.05 has a fraction below one half, so the height saturates without an extra
    // line.
    const GeometryCase cases[] = {
        // 10200 + 0.025 truncated.
        {"platen 300 dpi", 0, 0, 0, 2550, 3300, 300, 300, 0, 0, 0, 10200, 13200, 0},
        // H = 2 × 100.25 + 0.05 = 200.55: the fraction rounds up by a line that is not image.
        {"300 x 600 extra line", 0, 0, 0, 2550, 100.25, 300, 600, 0, 0, 0, 10200, 201, 1},
        {"300 x 600 no extra line", 0, 0, 0, 2550, 100, 300, 600, 0, 0, 0, 10200, 200, 0},
        // Step 2 at 600 dpi on 1200: W 2002 becomes 2004, H 2000 stays.
        {"SFS step", 0, 0, 0, 1001, 1000, 600, 600, 1, 0, 0, 2004, 2000, 0},
        {"SFS step odd height", 0, 0, 0, 1000, 1001, 600, 600, 1, 0, 0, 2000, 2004, 1},
        // The feeder is 2550 pixels wide at 300 dpi: a 2000-pixel page is centred 275 pixels in.
        {"feeder centring", 1, 50, 0, 2000, 3300, 300, 300, 0, 1100, 0, 8000, 13200, 0},
        {"negative left", 0, -100, -5, 100, 100, 300, 300, 0, 0, 0, 400, 400, 0},
        {"huge width", 0, 0, 0, 1e12, 1e300, 300, 300, 0, 0, 0, kMax, kMax, 0},
        {"infinite height, extra line", 0, 0, 0, 100, HUGE_VAL, 300, 600, 0, 0, 0, 400, kMax, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        // Puts the 600 dpi rows above the area resolution, which the step rounding requires, and
        // leaves the 300 dpi rows at it.
        s.work->ability->AreaResolution = 300;
        mld::smif_set_SFS(s.work, c.sfs);
        mld::smif_scan_SetScanParameter(s.work, c.source, 0, 3, 8, 0, c.left, c.top, c.width, c.height, c.rx, c.ry, 0,
                                        0, 0, 0);
        // The conversion is called directly, without a start, so nothing but the work record is
        // involved.
        ASSERT_EQ(mld::smif_scan_CreateScanParameter(s.work), 0);
        const SCANPARAMETER& p = s.work->request;
        EXPECT_EQ(p.left, c.wantLeft);
        EXPECT_EQ(p.top, c.wantTop);
        EXPECT_EQ(p.width, c.wantWidth);
        EXPECT_EQ(p.height, c.wantHeight);
        EXPECT_EQ(s.work->extraLine, c.wantExtra);
    }
}

TEST(MLDRequest, NaNOrZeroResolutionIsRefused) {
    const double nan = std::nan("");
    // Each row is left, top, width, height and the two resolutions, with one value spoiled: NaN as
    // left, width or x resolution, and 0 as y resolution.
    const double cases[][6] = {
        {nan, 0, 100, 100, 300, 300}, {0, 0, nan, 100, 300, 300}, {0, 0, 100, 100, nan, 300}, {0, 0, 100, 100, 300, 0}};
    for (const auto& g : cases) {
        Session s;
        mld::smif_scan_SetScanParameter(s.work, 0, 0, 3, 8, 0, g[0], g[1], g[2], g[3], g[4], g[5], 0, 0, 0, 0);
        EXPECT_EQ(static_cast<std::uint32_t>(mld::smif_scan_CreateScanParameter(s.work)), 0x01009764u);
        // The start must give the same status, and it must do so before any request reaches the
        // driver.
        EXPECT_EQ(mld::smif_scan_StartScan(s.work, 0), 0x01009764u);
        EXPECT_EQ(s.lld.count("SetScanParameter"), 0);
    }
}

TEST(MLDRequest, RecordBytesFromTheScanSettings) {
    Session s;
    mld::set_LLDExpand16bit(s.work, 1);
    mld::v6_set_AheadScan_ADF(s.work, 2);
    // Nine values: the first goes to compression1 and the other eight to compression[0] to [7], so
    // 2 comes first and 1 last.
    mld::setScanParameterJPEG(s.work, 3, 2, 9, 8, 7, 6, 5, 4, 1);
    // Source 8 is the ordered feeder, which has device code 3 and flag 4. Then come three samples
    // of 16 bits, and after the resolutions calibration 1 and silent value 5.
    mld::smif_scan_SetScanParameter(s.work, 8, 0, 3, 16, 0, 0, 0, 100, 100, 300, 300, 1, 5, 0, 0);
    ASSERT_EQ(mld::smif_scan_CreateScanParameter(s.work), 0);
    const SCANPARAMETER& p = s.work->request;
    EXPECT_EQ(p.source, 3);
    EXPECT_EQ(p.bitsPerPixel, 24);  // 48 halved by the expansion
    EXPECT_EQ(p.option22, 0xFF);
    EXPECT_EQ(p.option25, 0);  // calibration value 1
    EXPECT_EQ(p.option26, 5);
    EXPECT_EQ(p.compression1, 3);
    // The ordered flag and the bits of read-ahead mode 2 must both survive, giving 0x1C.
    EXPECT_EQ(p.feederFlags, 4 | 0x18);
    EXPECT_EQ(p.compression[0], 2);
    EXPECT_EQ(p.compression[7], 1);
    EXPECT_EQ(p.expand16, 1);
}

// ---- start, read, stop ----

TEST(MLDScan, APlatenPageFromStartToStop) {
    Session s;
    platenPage(s, 3);
    // A table has to be chosen, or the start would skip the tone step. With three samples it is
    // sent three times, once per colour channel.
    mld::smif_scan_SetScanGamma(s.work, 2.2);
    s.lld.clearCalls();
    ASSERT_EQ(mld::smif_scan_StartScan(s.work, 1), 0u);
    // No GetCropStatus, since compression is off, and a single calibration poll, since the first
    // state is already 0.
    EXPECT_EQ(s.lld.ops(), (std::vector<std::string>{"LockScanner", "GetOPUMode", "SetLamp", "GetLampStatus",
                                                     "SetGamma", "SetGamma", "SetGamma", "SetScanParameter",
                                                     "StartScanEx", "GetCalibrationStatus", "GetDataStatus"}));
    EXPECT_EQ(mld::smif_scan_Get_ScanLineTime(s.work), 7u);
    std::vector<std::uint8_t> line(64);
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(mld::smif_scan_ReadScan(s.work, line.data()), 0u);
        // The fake driver marks the bytes by line number, so a skipped or repeated line would show
        // here.
        EXPECT_EQ(line[10], FakeLLD::lineByte(i));
    }
    s.lld.clearCalls();
    // No pages left, so the stop is followed by the unlock, in that order.
    EXPECT_EQ(mld::smif_scan_StopScan(s.work, 0), 0u);
    EXPECT_EQ(s.lld.ops(), (std::vector<std::string>{"StopScanEx", "UnlockScanner"}));
    EXPECT_EQ(s.lld.stops.back().byte[5], 0);
}

TEST(MLDScan, TheExtraLineIsReadAndDroppedAtStop) {
    Session s;
    // The driver announces three lines, of which two belong to the image.
    s.lld.dataStatus = DATASTATUS{64, 3, 0};
    // At 600 dpi the height of 100.25 gives 200.55, which rounds up and sets extraLine to 1.
    mld::smif_scan_SetScanParameter(s.work, 0, 0, 3, 8, 0, 0, 0, 2550, 100.25, 300, 600, 0, 0, 0, 0);
    ASSERT_EQ(mld::smif_scan_StartScan(s.work, 0), 0u);
    std::vector<std::uint8_t> line(64);
    // Stops one line short of the announced count, so linesRemaining equals extraLine and StopScan
    // may read the rest.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(mld::smif_scan_ReadScan(s.work, line.data()), 0u);
    EXPECT_EQ(mld::smif_scan_StopScan(s.work, 0), 0u);
    // Two reads by the caller and one inside StopScan.
    EXPECT_EQ(s.lld.count("ReadScan"), 3);
    EXPECT_EQ(s.work->extraLine, 0);
}

TEST(MLDScan, ZeroBytesPerLineRefusesThePage) {
    Session s;
    platenPage(s);
    s.lld.dataStatus.bytesPerLine = 0;
    EXPECT_EQ(mld::smif_scan_StartScan(s.work, 0), 0x01009700u);
    // The refused page leaves a line size of 0, with which the line pump must not be set up
    // either.
    EXPECT_EQ(mld::wb_initialize(s.work, 0, nullptr, 4096), -1);
}

TEST(MLDScan, ATwoPageFeederJob) {
    Session s;
    platenPage(s, 2, 1);
    // Makes the read status report the page end after the second line, which is when ReadScan
    // fixes the page's line count.
    s.lld.pageEndAfterLines = 2;
    // A table is chosen so that its absence from the second page's calls proves the skip; without
    // one, SetGamma would be missing anyway.
    mld::smif_scan_SetScanGamma(s.work, 1.5);
    ASSERT_EQ(mld::smif_scan_StartScan(s.work, 0), 0u);
    std::vector<std::uint8_t> line(64);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(mld::smif_scan_ReadScan(s.work, line.data()), 0u);
    EXPECT_EQ(mld::get_line_count(s.work), 2u);
    EXPECT_EQ(mld::get_read_size(s.work), 64u);
    // The size is handed out once: the first getter call gives 64 and resets it.
    EXPECT_EQ(mld::get_read_size(s.work), 0u);
    s.lld.clearCalls();
    EXPECT_EQ(mld::smif_scan_StopScan(s.work, -1), 0u);
    EXPECT_TRUE(s.lld.ops().empty());  // more may follow: the scanner stays started and locked

    ASSERT_EQ(mld::smif_scan_StartScan(s.work, 0), 0u);
    const auto ops = without(without(s.lld.ops(), "GetReadStatus"), "ReadScan");
    // The second page closes the first and starts anew, with no lock, lamp or tone step, as those
    // settings still hold from the first page.
    EXPECT_EQ(ops, (std::vector<std::string>{"StopScanEx", "GetOPUMode", "SetScanParameter", "StartScanEx",
                                             "GetCalibrationStatus", "GetDataStatus"}));
    // Byte 3 marks a stop that is followed by another page.
    EXPECT_EQ(s.lld.stops.back().byte[3], 1);
    s.lld.clearCalls();
    EXPECT_EQ(mld::smif_scan_StopScan(s.work, 0), 0u);
    EXPECT_EQ(s.lld.ops(), (std::vector<std::string>{"StopScanEx", "UnlockScanner"}));
}

TEST(MLDScan, KeepLockedLeavesTheScannerLocked) {
    Session s;
    platenPage(s);
    // Makes StopScan leave the lock alone even after the last page.
    mld::set_NotUnlock(s.work, 1);
    ASSERT_EQ(mld::smif_scan_StartScan(s.work, 0), 0u);
    EXPECT_EQ(mld::smif_scan_StopScan(s.work, 0), 0u);
    EXPECT_EQ(s.lld.count("UnlockScanner"), 0);
}

TEST(MLDScan, CancelledPageStopsWithTheCancelByteAndUnlocks) {
    Session s;
    platenPage(s);
    ASSERT_EQ(mld::smif_scan_StartScan(s.work, 0), 0u);
    mld::smif_scan_Cancel(s.work);
    std::vector<std::uint8_t> line(64);
    // A read after a cancel answers 0 and makes no driver call, which the count on the next line
    // confirms.
    EXPECT_EQ(mld::smif_scan_ReadScan(s.work, line.data()), 0u);
    EXPECT_EQ(s.lld.count("ReadScan"), 0);
    // A busy device at the stop is waited out even though the page was cancelled.
    s.lld.fail("StopScanEx", {status16(150)});
    // -1 announces more pages, but a cancel overrides it, so both the stop and the unlock are sent
    // now.
    EXPECT_EQ(mld::smif_scan_StopScan(s.work, -1), 0u);
    EXPECT_EQ(s.lld.stops.back().byte[5], 1);
    EXPECT_EQ(s.lld.count("UnlockScanner"), 1);
}

TEST(MLDScan, FeederReadAheadModeTwoFillsLinesAfterThePageEnd) {
    Session s;
    platenPage(s, 4, 1);
    mld::v6_set_AheadScan_ADF(s.work, 2);
    s.lld.pageEndAfterLines = 2;
    ASSERT_EQ(mld::smif_scan_StartScan(s.work, 0), 0u);
    std::vector<std::uint8_t> line(64);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(mld::smif_scan_ReadScan(s.work, line.data()), 0u);
    const int reads = s.lld.count("ReadScan");
    ASSERT_EQ(mld::smif_scan_ReadScan(s.work, line.data()), 0u);
    // The driver count must not move: the third line is filled with 0xFF locally.
    EXPECT_EQ(s.lld.count("ReadScan"), reads);
    EXPECT_EQ(line, std::vector<std::uint8_t>(64, 0xFF));

    // The next sheet's page is read from the driver again.
    ASSERT_EQ(mld::smif_scan_StopScan(s.work, -1), 0u);
    // StartScan clears the page end flag. If it did not, this page would begin with filled lines.
    ASSERT_EQ(mld::smif_scan_StartScan(s.work, 0), 0u);
    ASSERT_EQ(mld::smif_scan_ReadScan(s.work, line.data()), 0u);
    EXPECT_EQ(s.lld.count("ReadScan"), reads + 1);
}

TEST(MLDScan, NoDataYetIsPolledEveryFiftyMilliseconds) {
    Session s;
    platenPage(s);
    ASSERT_EQ(mld::smif_scan_StartScan(s.work, 0), 0u);
    // 148 is the "no data" class: two short sleeps, then the error 155 ends the read with its own
    // status word.
    s.lld.fail("ReadScan", {status16(148), status16(148), status16(155, 50)});
    std::vector<std::uint8_t> line(64);
    EXPECT_EQ(mld::smif_scan_ReadScan(s.work, line.data()), word(155, 50));
    EXPECT_EQ(s.clock.count(50), 2);
}

TEST(MLDScan, CalibrationWaitShowsAndClosesItsMessage) {
    struct Row {
        // What the caller sets: the calibration value, sfs, and the two message values for
        // calibration on and off.
        std::int32_t calibration, sfs, on, off;
        std::uint32_t value;
    };
    // The first three rows cover the built-in values: 1350 needs both calibration and sfs off. In
    // the last two a caller value replaces the built-in one, 77 with calibration off and 66 with
    // it on.
    const Row rows[] = {
        {0, 0, 0, 0, 1350}, {0, 1, 0, 0, 1315}, {1, 0, 0, 0, 1315}, {0, 0, 0, 77, 77}, {1, 0, 66, 0, 66}};
    for (const auto& r : rows) {
        Session s;
        platenPage(s);
        // Replaces the page settings to bring in the row's calibration value, from which the
        // request's option25 is derived as the inverse.
        mld::smif_scan_SetScanParameter(s.work, 0, 0, 3, 8, 0, 0, 0, 100, 100, 300, 300, r.calibration, 0, 0, 0);
        mld::smif_set_SFS(s.work, r.sfs);
        mld::v6_set_cali_mes_on(s.work, r.on);
        mld::v6_set_cali_mes_off(s.work, r.off);
        // The scan setting has to ask for the calibration message, or the wait would stay silent.
        mld::smif_scan_SetScanSetting(s.work, nullptr, 0, 1);
        // Two non-zero states and then 0: two sleeps of 100 ms, but one message and one closing
        // message.
        s.lld.calibrationStates = {1, 1};
        ASSERT_EQ(mld::smif_scan_StartScan(s.work, 0), 0u);
        ASSERT_EQ(s.messages.size(), 2u);
        EXPECT_EQ(s.messages[0], std::make_pair(std::uint32_t(kMLDMessageCalibrationMessage), r.value));
        EXPECT_EQ(s.messages[1].first, kMLDMessageCloseCalibrationWindow);
        EXPECT_EQ(s.clock.count(100), 2);
    }
}

TEST(MLDScan, InfraredPassNearTheLeftEdge) {
    Session s;
    platenPage(s, 2, 3);
    // Replaces the geometry of platenPage; the data status set there stays in force.
    mld::smif_scan_SetScanParameter(s.work, 3, 0, 3, 8, 1, 25, 0, 2550, 100, 2400, 2400, 0, 0, 0, 0);
    ASSERT_EQ(mld::smif_scan_StartScan(s.work, 0), 0u);
    // Copied, because the infrared pass adds another request to the same list.
    const SCANPARAMETER visible = s.lld.requests.back();
    ASSERT_EQ(visible.left, 12u);  // 25 × 1200 / 2400 + 0.2
    s.lld.clearCalls();
    ASSERT_EQ(mld::smif_scan_StartScanIR(s.work), 0u);
    // One SetGamma, as a single table goes to channel 0, and no LockScanner, as the lock of the
    // visible pass is still held.
    EXPECT_EQ(s.lld.ops(),
              (std::vector<std::string>{"GetOPUMode", "SetLamp", "GetLampStatus", "SetGamma", "SetScanParameter",
                                        "StartScanEx", "GetCalibrationStatus", "GetDataStatus"}));
    const SCANPARAMETER ir = s.lld.requests.back();
    // 12 is less than the 480 pixels to be taken off, so the left edge stops at 0. The width still
    // grows by the full 960.
    EXPECT_EQ(ir.left, 0u);
    EXPECT_EQ(ir.width, visible.width + 960);
    // 2400 dpi is halved for this pass, and y follows x.
    EXPECT_EQ(ir.xResolution, 1200);
    EXPECT_EQ(ir.yResolution, 1200);
    EXPECT_EQ(ir.bitsPerPixel, 8);
    EXPECT_EQ(ir.option22, 0x80);
    EXPECT_EQ(s.lld.gammaSamples.back(), 32768);  // the identity table
}

// ---- tone tables ----

// Every table the driver and the scan module truncate from a power curve equals the one the plain
// formula gives: each count, top and exponent below, entry by entry, including exponents at and
// past the series' limit, tables that end on whole values (an exponent of 1, a top of 1) and the
// curves the build makes (gamma 1.8, 2.2 and the page tone's 1.8 on 2.2).
TEST(MLDGamma, PowerCurveEntriesTruncateAsThePlainFormula) {
    struct Case {
        std::size_t count;
        // `top` is the value at the last entry. The curve uses the exponent 1 / gamma, so 0.2
        // means an exponent of 5.
        double top, gamma;
    };
    const Case cases[] = {{65536, 65535, 1.0},       {65536, 65535, 1.8},  {65536, 65535, 2.2}, {65536, 65535, 1 / 2.2},
                          {65536, 65535, 0.25},      {65536, 65535, 0.2},  {65536, 65535, 7.5}, {65536, 65535, 2.0},
                          {4096, 4095, 1.7},         {65536, 255, 0.45},   {256, 65535, 2.2},   {1024, 1.0, 1.3},
                          {65536, 65535, 100.0},     {70000, 65535, 1.45}, {2, 65535, 2.2},     {65, 65535, 2.2},
                          {65536, 65535, 1.8 / 2.2}, {65536, 65536, 1.8},  {65535, 65535, 2.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.top << " " << c.gamma);
        const double last = static_cast<double>(c.count - 1), e = 1.0 / c.gamma;
        std::size_t next = 0, wrong = 0;
        mld::forEachPowerEntry(c.count, last, e, c.top, [&](std::size_t i, double v) {
            // The entries must arrive in order with no gap or repeat, since callers may write them
            // straight into a table.
            ASSERT_EQ(i, next++);
            // Whole parts are compared, not the raw values: a tiny error matters only when it
            // moves an entry across a whole number, because that is what truncation stores.
            if (std::floor(v) != std::floor(std::pow(static_cast<double>(i) / last, e) * c.top)) ++wrong;
        });
        EXPECT_EQ(next, c.count);
        EXPECT_EQ(wrong, 0u);
    }
    std::size_t calls = 0;
    // With no entries the visitor must never be called.
    mld::forEachPowerEntry(0, 1, 1, 1, [&](std::size_t, double) { ++calls; });
    EXPECT_EQ(calls, 0u);
}

// The driver's tables for the same curve asked again (kept from the first time), swapped or not,
// in one plane or three, and shorter than their range: each is the plain table of its request,
// whatever a caller did to an earlier copy.
TEST(MLDGamma, RepeatedTablesAreThePlainTableOfEachRequest) {
    struct Ask {
        double gamma;
        // `count` entries are computed, while `maxPlusOne` is both the length of a plane and one
        // more than its highest value.
        std::size_t count, maxPlusOne;
        bool swap;
        int planes;
    };
    const Ask asks[] = {{2.2, 65536, 65536, false, 1}, {1.8, 65536, 65536, false, 1}, {2.2, 65536, 65536, true, 1},
                        {2.2, 65536, 65536, false, 3}, {2.2, 256, 65536, false, 1},   {2.2, 256, 256, false, 2},
                        {1.8, 4096, 65536, true, 3},   {1.0, 65536, 65536, false, 1}, {1.8, 65536, 65536, false, 1}};
    // The second round asks for curves already made in the first, so a table that was kept must
    // come out the same again.
    for (int round = 0; round < 2; ++round)
        for (const Ask& a : asks) {
            SCOPED_TRACE(testing::Message() << "round " << round << ": " << a.gamma << " " << a.count << "/"
                                            << a.maxPlusOne << " swap " << a.swap << " planes " << a.planes);
            std::uint16_t* t = CreateGamma(a.gamma, a.count, a.maxPlusOne, a.swap, a.planes);
            ASSERT_NE(t, nullptr);
            // Starts as zeros, so the part of the plane past `count` is expected to be 0, as with
            // 256 entries in a plane of 65536.
            std::vector<std::uint16_t> plane(a.maxPlusOne, 0);
            for (std::size_t i = 0; i < a.count; ++i) {
                const double v = std::pow(static_cast<double>(i) / static_cast<double>(a.count - 1), 1.0 / a.gamma) *
                                 static_cast<double>(a.maxPlusOne - 1);
                const auto e = static_cast<std::uint16_t>(v);
                // Exchanges the two bytes of the entry: 0x1234 becomes 0x3412.
                plane[i] = a.swap ? static_cast<std::uint16_t>(e >> 8 | e << 8) : e;
            }
            std::vector<std::uint16_t> want(plane);
            // Three planes repeat the first one. For two planes the inserted range is empty, and
            // the resize below fills the second plane with zeros.
            for (int p = 1; p < a.planes; ++p)
                want.insert(want.end(), a.planes == 3 ? plane.begin() : plane.end(), plane.end());
            want.resize(a.maxPlusOne * static_cast<std::size_t>(a.planes), 0);
            EXPECT_EQ(std::vector<std::uint16_t>(t, t + want.size()), want);
            // Spoils the returned copy before it is freed. If the driver handed out its kept
            // table, a later request for the same curve would fail.
            t[a.count - 1] ^= 0xFFFF;
            std::free(t);
        }
}

TEST(MLDGamma, TablesAndChoices) {
    std::uint16_t* identity = CreateGamma(1.0, 65536, 65536, false, 1);
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity[0], 0);
    EXPECT_EQ(identity[1234], 1234);
    EXPECT_EQ(identity[65535], 65535);
    std::free(identity);
    // Zero, negative and NaN gammas give no table, which is what lets SetScanGamma keep the
    // previous one.
    EXPECT_EQ(CreateGamma(0, 65536, 65536, false, 1), nullptr);
    EXPECT_EQ(CreateGamma(-2.2, 65536, 65536, false, 1), nullptr);
    EXPECT_EQ(CreateGamma(std::nan(""), 65536, 65536, false, 1), nullptr);

    Session s;  // opened with Initialize: no built-in tables until create_gamma_22_table
    mld::smif_scan_SetScanGamma(s.work, 2.2);
    // 2.2 was asked for, but without a built-in table the choice stays 0 and the work record holds
    // a table of its own.
    EXPECT_EQ(s.work->gammaChoice, 0);
    ASSERT_NE(s.work->currentGamma, nullptr);
    const std::uint16_t madeEntry = s.work->currentGamma[32768];
    EXPECT_EQ(madeEntry, static_cast<std::uint16_t>(std::pow(32768.0 / 65535.0, 1 / 2.2) * 65535));

    ASSERT_EQ(mld::create_gamma_22_table(s.work), 0u);
    mld::smif_scan_SetScanGamma(s.work, 2.2);
    EXPECT_EQ(s.work->gammaChoice, 22);
    // The table made earlier is released once the built-in one is chosen.
    EXPECT_EQ(s.work->currentGamma, nullptr);

    mld::smif_scan_SetScanGamma(s.work, 1.4);
    std::uint16_t* kept = s.work->currentGamma;
    mld::smif_scan_SetScanGamma(s.work, 0);  // refused: the 1.4 table stays
    // The pointer itself must be unchanged: a refused gamma neither frees nor rebuilds the table.
    EXPECT_EQ(s.work->currentGamma, kept);
    EXPECT_EQ(s.work->gammaChoice, 0);
}

// ---- callbacks ----

std::vector<std::uint32_t> gPlain;
// This callback type carries no user pointer, so the messages are collected in a global list. The
// value is ignored.
std::int32_t plainCallback(std::uint32_t message, std::uint32_t) {
    gPlain.push_back(message);
    return 0;
}

TEST(MLDCallbacks, TheCallbackWithIdWins) {
    // The list is global and may hold messages from an earlier run.
    gPlain.clear();
    FakeLLD lld;
    MLDWork* work = nullptr;
    ASSERT_EQ(mld::Initialize(&work, lld.info(), plainCallback), 0u);
    mld::smif_closeCalibrationProcWindow(work);
    EXPECT_EQ(gPlain, (std::vector<std::uint32_t>{3}));
    std::vector<std::uint32_t> withId;
    mld::set_callback_with_id(work, &withId, [](std::uint32_t m, std::uint32_t, void* u) {
        static_cast<std::vector<std::uint32_t>*>(u)->push_back(m);
        return 0;
    });
    // With both callbacks set, message 4 must reach the one with the id; the plain list stays at
    // its single entry.
    mld::ShowLampWaitMessage(work);
    EXPECT_EQ(withId, (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(gPlain.size(), 1u);
    mld::Terminate(&work);

    // Opens again without a callback, after Terminate has ended the first session.
    ASSERT_EQ(mld::Initialize(&work, lld.info(), nullptr), 0u);
    EXPECT_EQ(mld::EndScannerTest(work), 0);  // no callback: dropped
    mld::Terminate(&work);
}

TEST(MLDCallbacks, AHandlerThatCallsBackIntoAStartFailsInsteadOfHanging) {
    Session s;
    platenPage(s);
    // One warming report is enough to raise the lamp message while the outer start is still
    // running.
    s.lld.fail("GetLampStatus", {status16(164)});
    std::uint32_t inner = 0;
    s.onMessage = [&](std::uint32_t message) {
        // Calls back into a start from the handler, on the thread that already holds the work
        // lock. The inner call must be refused at the lock.
        if (message == kMLDMessageLampWait) inner = mld::smif_scan_StartScan(s.work, 0);
    };
    // The outer start goes on after the refused inner call and completes.
    EXPECT_EQ(mld::smif_scan_StartScan(s.work, 0), 0u);
    EXPECT_EQ(inner, 0x0100FA00u);
}

TEST(MLDAccessors, LineCountAndAbilityGetters) {
    Session s;
    EXPECT_EQ(mld::get_line_count(s.work), 0u);
    s.work->pageLines = 12;
    s.work->linesDelivered = 10;
    // The page has 12 lines and 10 are delivered, so the count is held back as 0. It is given once
    // all 12 are delivered.
    EXPECT_EQ(mld::get_line_count(s.work), 0u);
    s.work->linesDelivered = 12;
    EXPECT_EQ(mld::get_line_count(s.work), 12u);
    EXPECT_EQ(mld::smif_scan_GetBaseResolution(s.work), 1200);
    EXPECT_EQ(mld::smif_scan_GetFlatbedMaxWidth(s.work), 8.5);
    EXPECT_DOUBLE_EQ(mld::smif_scan_GetFlatbedMaxHeight(s.work), 11.7);
    MLDAbilityXp* a = nullptr;
    EXPECT_EQ(mld::smif_scan_GetScannerAbilityXp(s.work, &a), 0);
    EXPECT_EQ(a, s.work->ability);
    EXPECT_EQ(mld::setScanParameterJPEG(s.work, 1, 2, 3, 4, 5, 6, 7, 8, 9), 9);
    // The remaining 41 bytes are zero; the third byte is read back through the pointer getter.
    const std::uint8_t gain[44] = {1, 2, 3};
    EXPECT_EQ(mld::smif_scan_SetAGData(s.work, gain, 44), 0);
    EXPECT_EQ(static_cast<std::uint8_t*>(mld::smif_scan_GetAGDataPointer(s.work))[2], 3);
}

// The driver's own reading of the input sources: feeder 1, 2 and 8; film 3 to 7 for the device's
// source byte, but only 3 to 6 take the film lamp and the gain data.
TEST(MLDCodes, InputSourcesAsTheDriverReadsThem) {
    struct Row {
        std::int32_t source;
        bool feeder, film, filmLamp;
    };
    // -1 and 9 lie just outside the known sources and must belong to no group. 7 is the one film
    // source without the film lamp.
    const Row rows[] = {{-1, false, false, false}, {0, false, false, false}, {1, true, false, false},
                        {2, true, false, false},   {3, false, true, true},   {4, false, true, true},
                        {5, false, true, true},    {6, false, true, true},   {7, false, true, false},
                        {8, true, false, false},   {9, false, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        EXPECT_EQ(mld_codes::isFeederSource(r.source), r.feeder);
        EXPECT_EQ(mld_codes::isFilmSource(r.source), r.film);
        EXPECT_EQ(mld_codes::isFilmLampSource(r.source), r.filmLamp);
    }
}

}  // namespace
