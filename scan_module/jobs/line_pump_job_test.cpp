// The line pump in whole device scans: the test job against the fake middle-level driver with the
// identity fixture, so that every image can be compared with the fake's pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ns/notification_center.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_test_job.h"

namespace {

using sm_testing::TempFolder;

constexpr int kStartScan = 5, kStopScan = 7, kReadScan = 8, kSetScanSetting = 30, kSetScanParameter = 31, kCancel = 33,
              kWbInitialize = 53, kWbTerminate = 54, kWbReadLine = 55;

// A one-call plug-in stage of the tests (hue and saturation's slot): runs `onLine` on each line.
struct Hook {
    std::function<void(int line)> onLine;
    int lines = 0;
    static std::int32_t line(void* work, std::uint8_t*) {
        auto* h = static_cast<Hook*>(work);
        h->onLine(++h->lines);
        return 1;
    }
};

class PumpJob : public ::testing::Test {
public:
    void SetUp() override { fake().reset(); }
    void TearDown() override {
        if (module_) module_->Terminate();
    }
    fake_mld::Control& fake() { return fake_mld::control(); }

    // A started module in `mode` with the identity list, and the identity request.
    ScanInterface_5& start(std::int32_t mode, std::int32_t width, std::int32_t height, std::int32_t dpi = 300) {
        {
            std::lock_guard<std::mutex> guard(fake().lock);
            // A platen wide enough for a letter page at 300 dpi (2552 pixels), and a feeder.
            fake().ability.flatbed.width = 10240;
            fake().flatbedWidth = 10240;
            fake().ability.adf = fake_mld::Area{true, 0, 0, 10240, 14040, 2, 6, 0, 0, 48};
            fake().adf = 1;
        }
        module_ = std::make_unique<ScanInterface_5>();
        const std::string list = sm_testing::identityParamList(folder_);
        EXPECT_EQ(module_->InitSetting_object(sm_testing::startDictionary(list, folder_), nullptr), 0);
        module_->FileUtility->SetTemporaryPath(folder_.path() + "/");
        module_->ActionMode = mode;
        module_->spam->TWAINFLOW = 2008;
        request_ = sm_testing::identityRequest(width, height, dpi);
        {
            std::lock_guard<std::mutex> guard(fake().lock);
            fake().calls.clear();
        }
        return *module_;
    }
    // The hook in the chain, in place of the hue-and-saturation stage.
    void hook(std::function<void(int)> onLine) {
        hook_.onLine = std::move(onLine);
        module_->hslWork = &hook_;
        module_->stage_adapters.pHSL_Set_and_Get_line = Hook::line;
        module_->stage_adapters.pHSL_Terminate = nullptr;
        hook_.lines = 0;
    }
    std::vector<fake_mld::Call> callsOf(int slot) {
        std::vector<fake_mld::Call> out;
        for (auto& c : fake().log())
            if (c.slot == slot) out.push_back(c);
        return out;
    }
    // Line y of a store (memory or file), lineBytesNB bytes.
    static std::vector<std::uint8_t> line(smBITMAP_5& b, std::int32_t y) {
        if (b.fp == 0) {
            const std::uint8_t* p = b.GetBitmapPointer() + static_cast<std::uint64_t>(y) * b.lineBytes;
            return {p, p + b.lineBytesNB};
        }
        b.Reset();
        const std::uint8_t* p = nullptr;
        for (std::int32_t i = 0; i <= y; ++i) p = b.ReadNext();
        return {p, p + b.lineBytesNB};
    }
    // The fake's 8-bit line `y` of `width` RGB pixels.
    static std::vector<std::uint8_t> pattern(std::int32_t y, std::int32_t width) {
        std::vector<std::uint8_t> l(static_cast<std::size_t>(width) * 3);
        for (std::int32_t p = 0; p < width; ++p)
            for (std::int32_t c = 0; c < 3; ++c) l[p * 3 + c] = fake_mld::sample8(y, p, c);
        return l;
    }
    // Lines [from, to) of the store are the pattern, or the fill byte with `fill` >= 0.
    ::testing::AssertionResult lines(smBITMAP_5& b, std::int32_t from, std::int32_t to, int fill = -1) {
        for (std::int32_t y = from; y < to; ++y) {
            const std::vector<std::uint8_t> expected =
                fill < 0 ? pattern(y, b.width)
                         : std::vector<std::uint8_t>(b.lineBytesNB, static_cast<std::uint8_t>(fill));
            if (line(b, y) != expected) return ::testing::AssertionFailure() << "line " << y << " differs";
        }
        return ::testing::AssertionSuccess();
    }

    TempFolder folder_;
    std::unique_ptr<ScanInterface_5> module_;
    ScanInfo request_;
    Hook hook_;
};

TEST_F(PumpJob, LetterPageAt300DpiIsThePatternByteForByte) {
    ScanInterface_5& m = start(2, 2552, 3508);
    m.RemainCrops = 3;  // two more crops follow: the stop continues with 2
    ASSERT_EQ(sm_testing::RunTestJob(m, request_), 0);
    ASSERT_EQ(m.ImageXint, 2552);
    ASSERT_EQ(m.ImageYint, 3508);
    ASSERT_TRUE(m.smBitmap08);
    smBITMAP_5& page = *m.smBitmap08;
    ASSERT_EQ(page.width, 2552);
    ASSERT_EQ(page.height, 3508);
    ASSERT_EQ(page.samples, 3);
    ASSERT_EQ(page.depth, 8);
    if (page.fp == 0) {
        std::vector<std::uint8_t> expected;
        expected.reserve(static_cast<std::size_t>(page.GetBitmapSize()));
        for (std::int32_t y = 0; y < 3508; ++y) {
            auto l = pattern(y, 2552);
            expected.insert(expected.end(), l.begin(), l.end());
            expected.resize(static_cast<std::size_t>(y + 1) * page.lineBytes);
        }
        EXPECT_EQ(std::memcmp(page.GetBitmapPointer(), expected.data(), expected.size()), 0);
    } else {
        EXPECT_TRUE(lines(page, 0, 3508));
    }

    // The device conversation.
    std::vector<int> order;
    for (int slot : fake().slots())
        if (slot == kSetScanParameter || slot == kSetScanSetting || slot == kStartScan || slot == kReadScan ||
            slot == kStopScan)
            order.push_back(slot);
    std::vector<int> expected = {kSetScanParameter, kSetScanSetting, kStartScan};
    expected.insert(expected.end(), 3508, kReadScan);
    expected.push_back(kStopScan);
    EXPECT_EQ(order, expected);
    const fake_mld::Call parameter = callsOf(kSetScanParameter).at(0);
    EXPECT_EQ(parameter.ints, (std::vector<std::int64_t>{0, 2, 3, 8, 0, 0, 0, 0, 0}));
    EXPECT_EQ(parameter.reals, (std::vector<double>{0, 0, 2552, 3508, 300, 300}));
    EXPECT_EQ(callsOf(kStopScan).at(0).ints, std::vector<std::int64_t>{2});
    EXPECT_TRUE(callsOf(kCancel).empty());
}

TEST_F(PumpJob, MoreLinesThanThePageHas) {
    ScanInterface_5& m = start(2, 16, 10);
    ASSERT_EQ(m.Scan_Initialize(request_), 0);
    // The sink waits for 10 lines; the source may give only 9.
    EXPECT_EQ(m.ScanAndGo(9, nullptr, m.smBitmap08, 0, 1, 0, 0), 0x10080000);
    m.Scan_Terminate(request_);
    EXPECT_EQ(callsOf(kReadScan).size(), 9u);
}

TEST_F(PumpJob, ScanEndsAtACancelAndAtADeviceError) {
    struct Case {
        const char* name;
        std::function<void(PumpJob&, int)> atLine3;
        std::int32_t pump;  // the pump's result; the job's is the first error, else the device stop's
        std::size_t reads;
    };
    const Case cases[] = {
        {"cancel",
         [](PumpJob& t, int n) {
             if (n == 3) t.module_->SetCancelFlag(1);
         },
         0, 3},
        {"device error",
         [](PumpJob& t, int n) {
             if (n == 3) t.fake().fail(kReadScan, {fake_mld::deviceStatus(110)});
         },
         static_cast<std::int32_t>(fake_mld::deviceStatus(110)), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake().reset();
        ScanInterface_5& m = start(2, 16, 10);
        hook([&](int n) { c.atLine3(*this, n); });
        const std::int32_t job = sm_testing::RunTestJob(m, request_);
        EXPECT_EQ(m.ScanAndGo_Error, c.pump);
        if (c.pump != 0) {
            EXPECT_EQ(job, c.pump);
        }
        EXPECT_EQ(callsOf(kReadScan).size(), c.reads);
        EXPECT_EQ(callsOf(kCancel).size(), 1u) << "the stop cancels first";
        EXPECT_TRUE(lines(*m.smBitmap08, 0, 3));
        m.Terminate();
    }
}

// A device that sends no line for a while in the page (the driver waiting out its read
// time-outs): once the notice is due (15 s; here a tenth of a second) the progress window's
// message field says so, and once lines come again it shows the scan's message; the page is whole.
TEST_F(PumpJob, ADeviceThatSendsNothingIsShownInTheProgressWindow) {
    ScanInterface_5& m = start(2, 16, 10);
    EXPECT_EQ(m.ScanAndGo_silent_notice, std::chrono::seconds(15));
    m.ScanAndGo_silent_notice = std::chrono::milliseconds(100);
    // The message fields, each with whether the held read was waiting when it came (a loaded
    // machine may also make an ordinary read outlast a tenth of a second).
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<cf::Dictionary, bool>> fields;
    ns::NotificationCenter::defaultCenter().addObserver(this, progress::kSetMessageFieldInfoPost, &m,
                                                        [&](const ns::Notification& n) {
                                                            bool held = false;
                                                            {
                                                                std::lock_guard<std::mutex> guard(fake().lock);
                                                                held = fake().lineHeld;
                                                            }
                                                            std::lock_guard<std::mutex> guard(lock);
                                                            fields.emplace_back(n.userInfo, held);
                                                            changed.notify_all();
                                                        });
    const auto id = [](const cf::Dictionary& d) { return d.get(progress::kMessageID).intValue(); };
    ASSERT_EQ(m.ProgressDialog->smif_progress_open(cf::Dictionary::null(), 0, 0, 2, &request_), 0);
    ASSERT_EQ(m.ProgressDialog->pwindow_obj, 1);
    {
        std::lock_guard<std::mutex> guard(fake().lock);
        fake().holdLine = 4;
    }
    sm_testing::TestJob job(m, request_);
    ASSERT_TRUE(job.started());
    {
        std::unique_lock<std::mutex> guard(lock);
        EXPECT_TRUE(changed.wait_for(guard, std::chrono::seconds(30), [&] {
            return std::any_of(fields.begin(), fields.end(), [&](const auto& f) {
                return f.second && id(f.first) == progress::kMessageDeviceSilent;
            });
        })) << "nothing said while the device was silent";
    }
    {
        std::lock_guard<std::mutex> guard(fake().lock);
        fake().holdLine = -1;
        fake().held.notify_all();
    }
    EXPECT_EQ(job.wait(), 0);
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_TRUE(lines(*m.smBitmap08, 0, 10));
    m.ProgressDialog->smif_progress_close();

    // Silent and answering again, in turn, ending with the scan's message.
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_FALSE(fields.empty());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const cf::Dictionary& d = fields[i].first;
        if (i % 2 == 0) {
            EXPECT_EQ(id(d), progress::kMessageDeviceSilent) << i;
            EXPECT_EQ(d.get(progress::kPFormat).stringValue(), "%d");
            EXPECT_EQ(d.get(progress::kPParameter).array().at(0).intValue(), 1) << "whole seconds, at least 1";
        } else {
            EXPECT_EQ(id(d), progress::kMessageScan) << i;
        }
    }
    EXPECT_EQ(fields.size() % 2, 0u) << "the scan's message again at the end";
}

TEST_F(PumpJob, PreviewCancelBeforeAndAfterTheFirstChunk) {
    // Each chunk of the live preview is 1/20 of the preview; the first completes it (PreviewDone).
    struct Case {
        int cancelAt;
        bool filled;
    };
    for (const Case c : {Case{5, false}, Case{200, true}}) {
        SCOPED_TRACE(c.cancelAt);
        fake().reset();
        ScanInterface_5& m = start(0, 16, 10);
        // A preview window of 4 x 4 inches: chunks of more than five lines.
        request_.Setting.ScanRect = {0, 0, 4, 4};
        m.PreviewDone = 0;
        hook([&](int n) {
            if (n == c.cancelAt) m.SetCancelFlag(1);
        });
        sm_testing::RunTestJob(m, request_);
        EXPECT_EQ(m.ScanAndGo_Error, 0) << "the pump ends normally";
        ASSERT_TRUE(m.smBitmapRAW);
        smBITMAP_5& raw = *m.smBitmapRAW;
        ASSERT_GT(raw.height, c.cancelAt);
        EXPECT_TRUE(lines(raw, 0, c.cancelAt));
        EXPECT_EQ(callsOf(kReadScan).size(), static_cast<std::size_t>(c.cancelAt));
        if (c.filled) {
            EXPECT_EQ(m.PreviewDone, 1);
            EXPECT_TRUE(lines(raw, c.cancelAt, raw.height, 0xff)) << "the rest is white";
        } else {
            EXPECT_EQ(m.PreviewDone, 0) << "the pump ended before the first chunk";
        }
        m.Terminate();
    }
}

TEST_F(PumpJob, DeviceErrorOfClass110InAZoomCancelsAndFills) {
    ScanInterface_5& m = start(1, 16, 10);
    request_.Setting.ScanRect = {0, 0, 0.5, 0.5};
    const auto error = static_cast<std::int32_t>(fake_mld::deviceStatus(110, 3));
    hook([&](int n) {
        if (n == 4) fake().fail(kReadScan, {fake_mld::deviceStatus(110, 3)});
    });
    EXPECT_EQ(sm_testing::RunTestJob(m, request_), error);
    EXPECT_EQ(m.CancelFlag(), 2) << "the cancel flag was set (and the job's end marked it)";
    ASSERT_TRUE(m.smBitmapRAW);
    smBITMAP_5& raw = *m.smBitmapRAW;
    EXPECT_TRUE(lines(raw, 0, 4));
    EXPECT_TRUE(lines(raw, 4, raw.height, 0xff));
    EXPECT_EQ(callsOf(kReadScan).size(), 5u) << "no read after the error";
}

TEST_F(PumpJob, FeederSheetEndingEarlyIsFilledAndKeepsTheFirstSheetsLength) {
    ScanInterface_5& m = start(2, 16, 20);
    request_.InputSource = kSMSourceFeeder;
    m.FA_ADF_MODE = 1;
    {
        std::lock_guard<std::mutex> guard(fake().lock);
        fake().sheets = {12, 7};
    }
    ASSERT_EQ(sm_testing::RunTestJob(m, request_), 0);
    EXPECT_EQ(m.FA_ADF_ReadLines, 12);
    EXPECT_EQ(callsOf(kReadScan).size(), 12u);
    EXPECT_TRUE(lines(*m.smBitmap08, 0, 12));
    EXPECT_TRUE(lines(*m.smBitmap08, 12, 20, 0xff));

    // The second, shorter sheet is filled as well; the first sheet's count stays.
    ASSERT_EQ(sm_testing::RunTestJob(m, request_), 0);
    EXPECT_EQ(m.FA_ADF_ReadLines, 12);
    EXPECT_TRUE(lines(*m.smBitmap08, 0, 7));
    EXPECT_TRUE(lines(*m.smBitmap08, 7, 20, 0xff));
}

TEST_F(PumpJob, ReadAheadGivesTheSameImage) {
    ScanInterface_5& m = start(2, 40, 30);
    m.spam->MLDMEMORYBUFFERING = 2;
    ASSERT_EQ(sm_testing::RunTestJob(m, request_), 0);
    EXPECT_TRUE(lines(*m.smBitmap08, 0, 30));
    const auto init = callsOf(kWbInitialize);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].ints, (std::vector<std::int64_t>{0, 2 * 1048576}));
    EXPECT_EQ(callsOf(kWbReadLine).size(), 30u);
    EXPECT_EQ(callsOf(kReadScan).size(), 0u);
    EXPECT_EQ(callsOf(kWbTerminate).size(), 1u);

    // A read-ahead the driver refuses: plain reads.
    fake().reset();
    m.Terminate();
    ScanInterface_5& n = start(2, 40, 30);
    n.spam->MLDFILEBUFFERING = 1;
    fake().fail(kWbInitialize, {static_cast<std::uint32_t>(-1)});
    ASSERT_EQ(sm_testing::RunTestJob(n, request_), 0);
    EXPECT_TRUE(lines(*n.smBitmap08, 0, 30));
    ASSERT_EQ(callsOf(kWbInitialize).size(), 1u);
    EXPECT_FALSE(callsOf(kWbInitialize)[0].text.empty()) << "a temporary file for the file buffer";
    EXPECT_EQ(callsOf(kReadScan).size(), 30u);
    EXPECT_EQ(callsOf(kWbTerminate).size(), 0u);
}

}  // namespace
