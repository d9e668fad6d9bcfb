// Opening, the patient search, closing, calibration, unit queries, device errors and settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "devices/mld/mld_operations.h"
#include "devices/mld/mld_work.h"
#include "devices/mld/testing/fake_lld.h"
#include "platform/cf/value.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace mld_testing;

// The driver calls openTail makes, in order, once FindScannerEx has succeeded.
const std::vector<std::string> kOpenTail = {"InitializeScanner", "InitialButton", "GetScannerAbilitySize",
                                            "GetScannerAbilityXp", "TestScanner"};

// The product id must reach the search call, and the tail must follow in its exact order. The
// second device_terminate finds deviceOpen at 0, so the driver sees a single TerminateScanner.
TEST(MLDOpen, OpensWithTheTailAndClosesOnce) {
    Session s(false);
    mld::set_PID(s.work, 7);
    ASSERT_EQ(s.open(), 0u);
    std::vector<std::string> want = {"FindScannerEx"};
    want.insert(want.end(), kOpenTail.begin(), kOpenTail.end());
    EXPECT_EQ(s.lld.ops(), want);
    EXPECT_EQ(s.lld.calls()[0].args[0], 7);
    EXPECT_EQ(s.lld.calls().back().args, (std::vector<std::int64_t>{32, 1, 0, 0}));
    EXPECT_EQ(s.work->deviceOpen, 1);
    EXPECT_EQ(mld::device_terminate(s.work), 0u);
    EXPECT_EQ(mld::device_terminate(s.work), 0u);
    EXPECT_EQ(s.lld.count("TerminateScanner"), 1);
}

// InitialButton fails after the search has produced a handle but before deviceOpen is set.
// device_terminate would skip such a record, so device_initialize has to close the context itself.
TEST(MLDOpen, AFailureAfterTheDeviceWasFoundClosesTheDriverSession) {
    Session s(false);
    s.lld.fail("InitialButton", {status16(155, 0)});
    EXPECT_EQ(s.open(), word(155));
    EXPECT_EQ(s.lld.count("TerminateScanner"), 1);
    EXPECT_EQ(s.work->deviceOpen, 0);
}

// Runs the opening once per kind of driver interface and checks which member of the parameter
// object was filled in.
TEST(MLDOpen, ParameterObjectByDriverInterface) {
    const ql_testing::TempFolder dir("mld_open_test");
    const std::string list = dir / "LLDParam.plist";
    std::ofstream(list) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>FENNOW</key><string>sim.tbl</string></dict></plist>)";

    // path and dictionary say which of the two the driver must receive; keys is the expected
    // dictionary size, including the port name.
    struct Row {
        const char* iid;
        const char* parameter;
        std::uint32_t result;
        bool path, dictionary;
        std::size_t keys;
    };
    // The path row names a file that need not exist, since the path is only handed on. One key
    // means the port name alone in an empty dictionary; two means the port name beside the single
    // key of the list written above.
    const Row rows[] = {
        {"F5D2721B-6196-48F9-8B2B-2A294787DC16", "p.plist", 0, true, false, 0},
        {"E8B3DBA9-46C8-446A-82E5-EAC61CC07940", nullptr, kMLDStatusNoDriverParameters, false, false, 0},
        {"9B308B0F-7735-11D8-BD34-000A95ACBD68", nullptr, 0, false, true, 1},
        {"196243E5-3B25-4E23-920C-D756B245C484", list.c_str(), 0, false, true, 2},
        {"196243E5-3B25-4E23-920C-D756B245C484", "/nonexistent/LLDParam.plist", kMLDStatusNoDriverParameters, false,
         false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.iid);
        Session s(false);
        s.lld.setInterface(r.iid);
        s.lld.setParameter(r.parameter);
        mld::set_Button_PortName(s.work, "usb:0001");
        EXPECT_EQ(s.open(), r.result);
        if (r.result) {
            // A parameter failure must end the opening before the driver is called at all.
            EXPECT_EQ(s.lld.count("FindScannerEx"), 0);
            continue;
        }
        const auto args = s.lld.calls()[0].args;
        EXPECT_EQ(args[1] != 0, r.path);
        EXPECT_EQ(args[2] != 0, r.dictionary);
        if (r.dictionary) {
            // Read from the record after the opening, which works because the parameter object
            // only points at this dictionary.
            const cf::Dictionary& d = s.work->parameterDictionary;
            EXPECT_EQ(d.size(), r.keys);
            EXPECT_EQ(d.get("PORTNAME").stringValue(), "usb:0001");
        }
    }
}

// ---- the patient search ----

struct Search {
    // A session whose search always fails with status 249, which the search treats as not found.
    // Each message is stored with the number of search calls made before it, so a test can check
    // when a window appeared. The callback captures this, so the object must stay where it was
    // built.
    explicit Search(int tries, bool network = false) : s(false) {
        mld::set_FindRetry(s.work, tries);
        mld::set_Network(s.work, network);
        s.lld.failAlways("FindScannerEx", status16(249));
        s.onMessage = [this](std::uint32_t m) { callsAtMessage.emplace_back(m, s.lld.count("FindScannerEx")); };
    }
    Session s;
    std::vector<std::pair<std::uint32_t, int>> callsAtMessage;
};

// The fifth failure arrives with i at 4, which exceeds 3 and ends the loop before i can reach 5,
// the count that would show the window.
TEST(MLDSearch, ThreeTriesMakeFiveCallsWithoutTheConnectWindow) {
    Search t(3);
    EXPECT_EQ(t.s.open(), word(249));
    EXPECT_EQ(t.s.lld.count("FindScannerEx"), 5);
    EXPECT_TRUE(t.callsAtMessage.empty());
    // The first retry waits until a second has passed since the search began.
    EXPECT_EQ(t.s.clock.count(100), 11);
}

// The loop stops when i is 11, the first value above 10, which makes twelve calls. The window
// opens when i becomes 5, after the fifth call, and closes once the search is over.
TEST(MLDSearch, TenTriesShowTheWindowAfterTheFifthTry) {
    Search t(10);
    EXPECT_EQ(t.s.open(), word(249));
    EXPECT_EQ(t.s.lld.count("FindScannerEx"), 12);
    EXPECT_EQ(t.callsAtMessage, (std::vector<std::pair<std::uint32_t, int>>{{kMLDMessageConnectWindow, 5},
                                                                            {kMLDMessageCloseConnectWindow, 12}}));
}

// With no retries the first failure ends the search, so the window opens before any call and
// closes after one.
TEST(MLDSearch, TheNetworkFlagShowsTheWindowFirst) {
    Search t(0, true);
    EXPECT_EQ(t.s.open(), word(249));
    EXPECT_EQ(t.callsAtMessage, (std::vector<std::pair<std::uint32_t, int>>{{kMLDMessageConnectWindow, 0},
                                                                            {kMLDMessageCloseConnectWindow, 1}}));
}

// The flag is raised during the sixth call and seen at the end of that round, so there is no
// seventh. The window has been open since the fifth call and must still be closed.
TEST(MLDSearch, CancelEndsTheSearchAndClosesTheWindow) {
    Search t(10);
    t.s.lld.onCall("FindScannerEx", [&] {
        if (t.s.lld.count("FindScannerEx") == 6) mld::smif_scan_Cancel(t.s.work);
    });
    EXPECT_EQ(t.s.open(), kMLDStatusCancelled);
    EXPECT_EQ(t.s.lld.count("FindScannerEx"), 6);
    ASSERT_FALSE(t.callsAtMessage.empty());
    EXPECT_EQ(t.callsAtMessage.back().first, kMLDMessageCloseConnectWindow);
}

// Status 150 is treated as busy, so each of the two failures costs one wait of 1000 ms and the
// third call succeeds. No retry count is set here: the busy case does not depend on it.
TEST(MLDSearch, ABusyDeviceIsWaitedOutAndTheSearchSucceeds) {
    Session s(false);
    s.lld.fail("FindScannerEx", {status16(150), status16(150)});
    EXPECT_EQ(s.open(), 0u);
    EXPECT_EQ(s.clock.count(1000), 2);
}

// ---- version 0 opening ----

TEST(MLDOpen, InitializeOfVersionZeroOpensAndMakesTheToneTables) {
    // No Session here, because the function under test creates the record itself. The callback is
    // null in both openings.
    FakeLLD lld;
    MLDWork* work = nullptr;
    ASSERT_EQ(mld::smif_scan_initialize(&work, lld.info(), nullptr), 0u);
    ASSERT_NE(work, nullptr);
    EXPECT_NE(work->gamma10, nullptr);
    EXPECT_NE(work->gamma18, nullptr);
    EXPECT_NE(work->gamma22, nullptr);
    EXPECT_EQ(work->deviceOpen, 1);
    mld::smif_scan_terminate(&work);
    EXPECT_EQ(work, nullptr);
    EXPECT_EQ(lld.count("TerminateScanner"), 1);

    // Status 155 is not busy, so it is returned without a retry. The pointer must stay null, since
    // the half-made record has already been freed.
    lld.fail("FindScannerEx", {status16(155, 0)});
    EXPECT_EQ(mld::smif_scan_initialize(&work, lld.info(), nullptr), word(155));
    EXPECT_EQ(work, nullptr);
}

// ---- calibration, test, unit queries ----

TEST(MLDCalibration, FilmWithoutAFilmUnitUnlocksAndClosesTheWindow) {
    // The fake reports no film unit by default, so kind 2 stops after GetOPUMode. No lamp or
    // calibration call may follow, yet the unlock and the closing message must.
    Session s;
    s.lld.clearCalls();
    EXPECT_EQ(mld::smif_scan_DoCalibration(s.work, 2), kMLDStatusNoFilmUnit);
    EXPECT_EQ(s.lld.ops(), (std::vector<std::string>{"LockScanner", "GetOPUMode", "UnlockScanner"}));
    EXPECT_EQ(s.messageCodes(),
              (std::vector<std::uint32_t>{kMLDMessageCalibrationMessage, kMLDMessageCloseCalibrationWindow}));
    // The driver never reported this status; it is visible here because smif_scan_DoCalibration
    // stores its error in lastStatus.
    EXPECT_EQ(mld::smif_scan_GetScannerStatus(s.work), kMLDStatusNoFilmUnit);
}

TEST(MLDCalibration, FilmWithAFilmUnitUsesTheFilmLamp) {
    Session s;
    s.lld.unitStatus.filmUnit = 1;
    s.lld.clearCalls();
    EXPECT_EQ(mld::smif_scan_DoCalibration(s.work, 2), 0u);
    const auto calls = s.lld.calls();
    // Lock, unit status, lamp, one call from waiting for the lamp, calibration, unlock. The wait
    // is why DoCalibration is at index 4 rather than 3.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[2].op, "SetLamp");
    EXPECT_EQ(calls[2].args[0], 4);
    EXPECT_EQ(calls[4].op, "DoCalibration");
    // The leading 1 comes from a kind other than 1.
    EXPECT_EQ(calls[4].args, (std::vector<std::int64_t>{1, 2, 0}));
}

TEST(MLDScannerTest, MessagesFollowTheOutcome) {
    Session s;
    EXPECT_EQ(mld::smif_scan_DoScannerTest(s.work), 0u);
    s.lld.fail("TestScanner", {status16(155, 50)});
    EXPECT_EQ(mld::smif_scan_DoScannerTest(s.work), word(155, 50));
    // Each run sends its outcome and then the end message 7: 5 for success, 6 with the status for
    // failure.
    EXPECT_EQ(s.messages,
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{5, 0}, {7, 0}, {6, word(155, 50)}, {7, 0}}));
}

TEST(MLDUnits, PaperCheckFeederAndFilmUnit) {
    Session s;
    // 0x11 has both bits set and shows that 0x01 takes precedence over 0x10.
    const std::pair<std::uint8_t, std::int32_t> paper[] = {{0x11, 0}, {0x10, 2}, {0x00, 1}, {0x01, 0}};
    for (const auto& [flags, want] : paper) {
        s.lld.unitStatus.paperFlags = flags;
        // Starts at a value the function never sets on success, so the check below proves it was
        // overwritten with 0.
        std::int32_t status = -7;
        EXPECT_EQ(mld::smif_scan_ADF_Paper_Check(s.work, &status), want) << int(flags);
        EXPECT_EQ(status, 0);
    }
    s.lld.fail("GetOPUMode", {status16(155, 50)});
    std::int32_t status = 0;
    EXPECT_EQ(mld::smif_scan_ADF_Paper_Check(s.work, &status), -1);
    EXPECT_EQ(static_cast<std::uint32_t>(status), word(155, 50));

    // A feeder value of 3 must still be reported as 1, because only its lowest bit is used.
    s.lld.unitStatus = OPUPARAMETER{1, 3, 0, {}, 0, 0};
    std::int32_t adf = 0, fau = 0;
    EXPECT_EQ(mld::smif_scan_GetADF(s.work, &adf), 0u);
    EXPECT_EQ(mld::smif_scan_GetFAU(s.work, &fau), 0u);
    EXPECT_EQ(adf, 1);
    EXPECT_EQ(fau, 1);
}

// ---- device errors and settings ----

TEST(MLDDeviceError, AFailedSetErrorIsReturnedEvenAfterABusyUnlock) {
    // The unlock is busy once and is repeated. Its later success must not replace the error kept
    // from SetErrorToDevice.
    Session s;
    s.lld.fail("SetErrorToDevice", {status16(155, 50)});
    s.lld.fail("UnlockScanner", {status16(150)});
    s.lld.clearCalls();
    EXPECT_EQ(mld::v5_device_setError(s.work, 0x12345), word(155, 50));
    EXPECT_EQ(s.lld.calls()[0].args, (std::vector<std::int64_t>{1}));  // locked for this call
    // Only the low 16 bits are sent, so 0x12345 arrives as 0x2345.
    EXPECT_EQ(s.lld.calls()[1].args, (std::vector<std::int64_t>{0x2345}));
    EXPECT_EQ(s.lld.count("UnlockScanner"), 2);

    // The reverse case: the error is delivered but the unlock fails, and then the unlock's status
    // is the result.
    s.lld.fail("UnlockScanner", {status16(155, 0)});
    EXPECT_EQ(mld::v5_device_setError(s.work, 1), word(155));
}

TEST(MLDDeviceSettings, QuietTimeAndPowerOff) {
    Session s;
    // The slot count in the record decides whether settings are allowed, so the test sets it
    // directly to reach both outcomes.
    s.work->lldSlots = kLLDFullTableSlots;
    // Bytes 1 to 5 are the quiet time, 1, 22:30 to 7:15, and byte 6 is the power-off value 9.
    s.lld.deviceSettings = DEVICESETTINGS{{0, 1, 22, 30, 7, 15, 9}};
    std::int32_t v[5] = {-1, -1, -1, -1, -1};
    EXPECT_EQ(mld::v7_getSilentMode(s.work, &v[0], &v[1], &v[2], &v[3], &v[4]), 0u);
    EXPECT_EQ(std::vector<std::int32_t>(v, v + 5), (std::vector<std::int32_t>{1, 22, 30, 7, 15}));
    std::int32_t power = -1;
    EXPECT_EQ(mld::v7_getAutoPowerOff(s.work, &power), 0u);
    EXPECT_EQ(power, 9);
    EXPECT_EQ(mld::v7_setAutoPowerOff(s.work, 4), 0u);
    // Selector 2 comes first and the new value 4 last; the 0 between them shows that the earlier
    // quiet-time data was cleared.
    EXPECT_EQ(s.lld.calls().back().args, (std::vector<std::int64_t>{2, 0, 4}));

    s.work->lldSlots = kLLDShortTableSlots;  // the driver's table has no settings slots
    EXPECT_EQ(mld::v7_getAutoPowerOff(s.work, &power), kMLDStatusInternal);
    // The earlier 9 is gone: the output is set to 0 before the slot check refuses the call.
    EXPECT_EQ(power, 0);
}

}  // namespace
