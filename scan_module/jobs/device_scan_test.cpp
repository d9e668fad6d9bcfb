// The device side of a scan against the fake middle-level driver: what is sent before the start,
// the device-start thread and its wait, the stop, and the line reader without the pump.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"

namespace {

using sm_testing::ParamList;
using sm_testing::startDictionary;
using sm_testing::TempFolder;

constexpr int kStart = 5, kStop = 7, kRead = 8, kLamp = 12, kGamma = 14, kSetAG = 18, kSetting = 30, kParameter = 31,
              kLineTime = 32, kCancel = 33, kExpand = 45, kAhead = 64;

class DeviceScan : public ::testing::Test {
protected:
    void SetUp() override { fake().reset(); }
    void TearDown() override {
        if (module_) module_->Terminate();
    }
    fake_mld::Control& fake() { return fake_mld::control(); }

    // A started module on the fixture list of driver version `list`, with a 4 x 3 pixel 8-bit RGB
    // area at 300 dpi and an empty call log.
    ScanInterface_5& start(const char* list = "SMPARAM-v7.plist") {
        module_ = std::make_unique<ScanInterface_5>();
        EXPECT_EQ(module_->InitSetting_object(startDictionary(ParamList(list).write(folder_), folder_), nullptr), 0);
        ScanInterface_5& m = *module_;
        m.ScanSamples = 3;
        m.InputBitDepth = 8;
        m.ImageX = m.ImageXint = 4;
        m.ImageY = m.ImageYint = 3;
        m.OffsetX = 10;
        m.OffsetY = 20;
        m.ResolutionX = m.ResolutionY = 300;
        m.DSS_InputSRC = kSMSourcePlaten;
        m.ActionMode = kSMActionScan;
        std::lock_guard<std::mutex> guard(fake().lock);
        fake().calls.clear();
        return m;
    }
    std::vector<fake_mld::Call> callsOf(int slot) {
        std::vector<fake_mld::Call> out;
        for (auto& c : fake().log())
            if (c.slot == slot) out.push_back(c);
        return out;
    }

    TempFolder folder_;
    std::unique_ptr<ScanInterface_5> module_;
};

TEST_F(DeviceScan, InitializeSendsTheRequestsParametersInOrder) {
    struct Case {
        const char* list;
        std::int32_t action, source, fmprevmode, orderRejection, prefetch, onePass, faReadLines, lampOn;
        std::int64_t sentSource, film, ahead;  // ahead -1: not sent
        double lines;
        std::int64_t lamp;  // -1: not sent
        bool agData;
    };
    const Case cases[] = {
        // platen, newer driver: prefetch off, no lamp
        {"SMPARAM-v7.plist", 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, -1, false},
        // feeder with order rejection, prefetch for a one-pass kind 6, the sheet's lines, book lamp
        {"SMPARAM-v7.plist", 2, 2, 0, 1, 1, 6, 7, 1, 8, 0, 2, 7, 1, false},
        {"SMPARAM-v7.plist", 2, 2, 0, 0, 1, 0, 0, 1, 2, 0, 1, 3, 1, false},
        // film scans: the preview mode's source swap, the film lamp and the gamma data
        {"SMPARAM-v7.plist", 2, 4, 1, 0, 0, 0, 0, 1, 3, 1, 0, 3, 4, true},
        {"SMPARAM-v7.plist", 1, 5, 2, 0, 0, 0, 0, 0, 6, 1, 0, 3, -1, true},
        // film preview: no swap, no film switch, no gamma data
        {"SMPARAM-v7.plist", 3, 4, 1, 0, 0, 0, 0, 0, 4, 0, 0, 3, -1, false},
        // an older driver: no prefetch slot, the area's height even with a sheet length
        {"SMPARAM-v1.plist", 2, 2, 0, 0, 1, 0, 7, 0, 2, 0, -1, 3, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << " action " << c.action << " source " << c.source);
        ScanInterface_5& m = start(c.list);
        m.ActionMode = c.action;
        m.DSS_InputSRC = c.source;
        m.spam->FMPREVMODE = c.fmprevmode;
        m.DSS_OrderRejection = c.orderRejection;
        m.DSS_ADFPrefetch = c.prefetch;
        m.DSS_OnePass = c.onePass;
        m.FA_ADF_ReadLines = c.faReadLines;
        m.spam->ScannerParam->SequenceLampOn = c.lampOn;
        m.DSS_ScanGamma = 1.8;
        m.DSS_SetGammaNeedFlag = 1;
        m.LLDExpand16bit = 1;
        m.Progress_LampWarmUp = 11;
        m.Progress_Calibration = 12;
        m.DSS_Initialize();

        std::vector<int> expected = {kGamma};
        if (m.mld_version > 1) expected.push_back(kExpand);
        if (c.ahead >= 0) expected.push_back(kAhead);
        expected.push_back(kParameter);
        if (c.lamp >= 0) expected.push_back(kLamp);
        if (c.agData) expected.push_back(kSetAG);
        expected.push_back(kSetting);
        EXPECT_EQ(fake().slots(), expected);

        EXPECT_EQ(callsOf(kGamma).at(0).reals, std::vector<double>{1.8});
        EXPECT_EQ(m.DSS_SetGammaNeedFlag, 0);
        if (c.ahead >= 0) {
            EXPECT_EQ(callsOf(kAhead).at(0).ints, std::vector<std::int64_t>{c.ahead});
        }
        if (c.lamp >= 0) {
            EXPECT_EQ(callsOf(kLamp).at(0).ints, std::vector<std::int64_t>{c.lamp});
        }
        const auto p = callsOf(kParameter).at(0);
        EXPECT_EQ(p.ints, (std::vector<std::int64_t>{c.sentSource, c.action, 3, 8, c.film, 0, 0, 0, 0}));
        EXPECT_EQ(p.reals, (std::vector<double>{10, 20, 4, c.lines, 300, 300}));
        EXPECT_EQ(callsOf(kSetting).at(0).ints.at(1), 11);
        EXPECT_EQ(callsOf(kSetting).at(0).ints.at(2), 12);

        // The gamma goes to the device once per set-up.
        {
            std::lock_guard<std::mutex> guard(fake().lock);
            fake().calls.clear();
        }
        m.DSS_Initialize();
        EXPECT_TRUE(callsOf(kGamma).empty());
        m.Terminate();
    }
}

TEST_F(DeviceScan, DeviceStartResultsAndTheWaitForThem) {
    struct Case {
        std::uint32_t started;
        std::int32_t result, cancel;
    };
    const Case cases[] = {
        {0, 0, 0},
        {kSMDeviceCancelled, 0, 1},  // a cancel during the start is no error
        {0x200000, 0x200000, 1},
        {fake_mld::deviceStatus(112), static_cast<std::int32_t>(fake_mld::deviceStatus(112)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.started);
        ScanInterface_5& m = start();
        if (c.started) fake().fail(kStart, {c.started});
        m.DSS_PullPush = 1;
        m.DSS_doing_flag = 1;
        std::int32_t waited = -1;
        std::thread waiter([&] { waited = m.WaitDSSEnd(); });
        ASSERT_TRUE(m.startThread("DoScanStart", [&m] { m.DoScanStart(); }));
        waiter.join();
        EXPECT_EQ(waited, c.result);
        EXPECT_EQ(m.CancelFlag(), c.cancel);
        EXPECT_EQ(m.WaitDSSEnd(), 0);  // the result is reported once
        EXPECT_EQ(callsOf(kStart).at(0).ints, std::vector<std::int64_t>{1});
        m.Terminate();
    }
}

TEST_F(DeviceScan, FirstFilmFrameAsksForTheLineTime) {
    ScanInterface_5& m = start();
    m.DSS_progress = 1;
    m.DSS_progress_num = 1;
    m.DSS_progress_crop_num = 2;
    m.DoScanStart();
    EXPECT_EQ(callsOf(kLineTime).size(), 1u);
    fake().reset();
    m.DSS_progress_num = 2;
    m.DoScanStart();
    EXPECT_TRUE(callsOf(kLineTime).empty());
}

TEST_F(DeviceScan, StopCancelsFirstOnlyAfterACancelOrAnError) {
    struct Case {
        std::int32_t cancel, lastError, errorForStop;
        bool cancels;
    };
    const Case cases[] = {{0, 0, 0, false}, {1, 0, 0, true}, {0, 0x10010000, 0, true}, {0, 0, 1, true}};
    for (const Case& c : cases) {
        ScanInterface_5& m = start();
        m.SetCancelFlag(c.cancel);
        m.last_error = c.lastError;
        m.error_for_stop = c.errorForStop;
        fake().fail(kStop, {0x1234});
        // The driver sees a cancel only while it waits for the device: the stop answers its own result.
        EXPECT_EQ(m.StopScanCommon(-2), 0x1234);
        const std::vector<int> expected = c.cancels ? std::vector<int>{kCancel, kStop} : std::vector<int>{kStop};
        EXPECT_EQ(fake().slots(), expected);
        EXPECT_EQ(callsOf(kStop).at(0).ints, std::vector<std::int64_t>{-2});
        m.SetCancelFlag(0);
        m.Terminate();
    }
}

// A stage that holds each line back until the next get, and gives it inverted.
struct HoldStage {
    std::vector<std::uint8_t> held;
    std::int32_t getError = 0;
    int sets = 0, gets = 0;
};
constexpr std::size_t kLineBytes = 12;
std::int32_t holdSet(void* w, std::uint8_t* line) {
    auto* s = static_cast<HoldStage*>(w);
    ++s->sets;
    s->held.assign(line, line + kLineBytes);
    return 1;
}
std::int32_t holdGet(void* w, std::uint8_t* line) {
    auto* s = static_cast<HoldStage*>(w);
    ++s->gets;
    if (s->getError) return s->getError;
    if (s->held.empty()) return 0;
    for (std::size_t i = 0; i < kLineBytes; ++i) line[i] = static_cast<std::uint8_t>(~s->held[i]);
    s->held.clear();
    return 1;
}

TEST_F(DeviceScan, ReadLineThroughTheFirstDeviceStage) {
    enum class Stage { None, Filter, Smac, Both };
    for (Stage stage : {Stage::None, Stage::Filter, Stage::Smac, Stage::Both}) {
        SCOPED_TRACE(static_cast<int>(stage));
        ScanInterface_5& m = start();
        m.DSS_Initialize();
        ASSERT_EQ(m.mld()->smif_scan_StartScan(m.mld_work, 0), 0u);
        EXPECT_EQ(m.ReadLine(), kSMErrorNoMemory);  // no line buffer yet
        m.LineBuffer = SmAllocate(16);
        HoldStage filter, smac;
        m.stage_adapters.Filter_set_line = m.stage_adapters.SMAC_set_line = holdSet;
        m.stage_adapters.Filter_get_line = m.stage_adapters.SMAC_get_line = holdGet;
        if (stage == Stage::Filter || stage == Stage::Both) m.filterWork = &filter;
        if (stage == Stage::Smac || stage == Stage::Both) m.smac_work = &smac;

        for (std::uint32_t n = 0; n < 2; ++n) {
            ASSERT_EQ(m.ReadLine(), 0);
            for (std::uint32_t i = 0; i < kLineBytes; ++i) {
                std::uint8_t v = fake_mld::sample8(n, i / 3, i % 3);
                if (stage != Stage::None) v = static_cast<std::uint8_t>(~v);
                ASSERT_EQ(m.LineBuffer.get()[i], v) << "line " << n << " byte " << i;
            }
        }
        EXPECT_EQ(filter.sets, stage == Stage::Filter ? 2 : 0);  // sensor correction comes first
        EXPECT_EQ(smac.sets, stage == Stage::Smac || stage == Stage::Both ? 2 : 0);

        // A stage's error and a device error end the read with their codes.
        if (stage != Stage::None) {
            (stage == Stage::Filter ? filter : smac).getError = -3;
            EXPECT_EQ(m.ReadLine(), -3);
            (stage == Stage::Filter ? filter : smac).getError = 0;
        }
        fake().fail(kRead, {fake_mld::deviceStatus(110)});
        EXPECT_EQ(m.ReadLine(), static_cast<std::int32_t>(fake_mld::deviceStatus(110)));
        m.filterWork = m.smac_work = nullptr;
        m.Terminate();
    }
}

}  // namespace
