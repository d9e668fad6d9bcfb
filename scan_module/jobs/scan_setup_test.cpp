// The set-up, whole-image scan and end of one device scan, against the fake middle-level driver
// and the fixture list (no plug-in stages).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"

namespace {

using sm_testing::fixture;
using sm_testing::startDictionary;
using sm_testing::TempFolder;

// Slot numbers under which the fake driver logs its calls; callsOf picks log entries by them. A
// test that never runs a slot gets an empty list back.
constexpr int kStart = 5, kStop = 7, kGamma = 14, kParameter = 31, kCancel = 33, kExpand = 45;

// Each test follows one path: start() builds a module and a base request, the test edits either of
// them, Scan_Initialize and Scan_Terminate run, and the module's fields and the fake's call log
// are then compared with the expected values.
class ScanSetup : public ::testing::Test {
protected:
    // The control object is reached through a free function and is not owned by the fixture, so
    // results queued by one test would reach the next without this reset.
    void SetUp() override { fake().reset(); }
    // module_ is null in a test that never called start(). A test that has already terminated its
    // last module gets a second Terminate here, so Terminate has to tolerate being called twice.
    void TearDown() override {
        if (module_) module_->Terminate();
    }
    fake_mld::Control& fake() { return fake_mld::control(); }

    // A started module in `mode` (with a film unit) and a platen RGB request of a small area at 300 dpi.
    ScanInterface_5& start(std::int32_t mode = 2, const char* list = "SMPARAM-v7.plist") {
        // The old module goes before the fake's abilities change, because the table-driven tests
        // call start() once per case and no two modules should be alive at once.
        module_.reset();
        {
            // A film unit beside the platen.
            std::lock_guard<std::mutex> guard(fake().lock);
            // The abilities are filled in before the module is built, so whatever it reads during
            // its own set-up already sees them. The lock is held because the fake may be used from
            // another thread.
            auto& a = fake().ability;
            a.resolutions = {{75, 75}, {150, 150}, {300, 300}, {600, 600}, {300, 300}, {1200, 1200}};
            a.flatbed.first = a.flatbed.current = 0;
            a.flatbed.last = 3;
            a.tpuRgb = fake_mld::Area{true, 1200, 2400, 3600, 9600, 4, 5, 4, 0, 48};
            fake().fau = 1;
        }
        module_ = std::make_unique<ScanInterface_5>();
        // start() returns a reference, and gtest's ASSERT macros need a void function, so a
        // failing set-up is recorded here but does not stop the test.
        EXPECT_EQ(module_->InitSetting_object(startDictionary(fixture(list), folder_), nullptr), 0);
        module_->FileUtility->SetTemporaryPath(folder_.path() + "/");
        module_->ActionMode = mode;
        // These are the base flows: the older one for scanning, the newer one for the hand-over.
        // Cases that need another flow overwrite them after start() and before Scan_Initialize.
        module_->spam->SCANFLOW = 2007;
        module_->spam->TWAINFLOW = 2008;
        request_ = ScanInfo{};
        // Crop 0 is the frame and crop 1 the area that gets scanned, so one scan needs two
        // entries, with targetCrop pointing at the second.
        request_.crop_num = 2;
        for (auto& c : request_.CropItem) c.reset();
        request_.CropItem[0] = std::make_shared<CropSetting>();
        request_.CropItem[1] = std::make_shared<CropSetting>();
        request_.targetCrop = 1;
        request_.CropItem[1]->Scale = 100;
        request_.CropItem[1]->Resolution = 300;
        request_.CropItem[1]->ScanRect = {0, 0, 10, 6};
        request_.Setting.ScanRect = {0, 0, 1, 1};
        request_.Setting.NeedScan = 1;
        request_.Setting.ColorMode = 2;
        request_.Setting.MonitorGamma = 1.8;
        request_.BitDepth = 8;
        {
            std::lock_guard<std::mutex> guard(fake().lock);
            // Calls made while the module started are dropped, so the tests can count on the first
            // logged call of a slot being their own, or on an empty log.
            fake().calls.clear();
        }
        return *module_;
    }
    // Returns copies in log order. The tests read the first one with at(0), which throws when the
    // call was never made and so fails the test instead of reading past the end.
    std::vector<fake_mld::Call> callsOf(int slot) {
        std::vector<fake_mld::Call> out;
        for (auto& c : fake().log())
            if (c.slot == slot) out.push_back(c);
        return out;
    }
    // Set-up and end; the set-up's result.
    std::int32_t setUpAndEnd() {
        // The end runs even when the set-up failed, and only the set-up's result is returned.
        const std::int32_t r = module_->Scan_Initialize(request_);
        module_->Scan_Terminate(request_);
        return r;
    }

    // Declared before module_, so it is destroyed after it: the temporary folder outlives the
    // module that writes there.
    TempFolder folder_;
    std::unique_ptr<ScanInterface_5> module_;
    ScanInfo request_;
};

TEST_F(ScanSetup, SamplesAndDepths) {
    struct Case {
        const char* name;
        // scanflow goes to the module's settings, the other inputs to the request; kind is stored
        // in OnePass. The second row of fields holds what the set-up must have worked out.
        std::int32_t mode, source, colour, bitDepth, scanflow, kind;
        std::int32_t samples, input, output, expand;
    };
    const Case cases[] = {
        {"8-bit platen, older flow", 2, 0, 2, 8, 2007, 0, 3, 8, 8, 0},
        {"8-bit platen, 2008 flow reads 16 bits", 2, 0, 2, 8, 2008, 0, 3, 16, 8, 1},
        {"gray scan reads one sample", 2, 0, 1, 8, 2007, 0, 1, 8, 8, 0},
        {"gray one-pass kind 6 reads three", 2, 0, 1, 8, 2007, 6, 3, 8, 8, 0},
        {"gray preview reads three", 0, 0, 1, 8, 2007, 0, 3, 8, 8, 0},
        {"film reads 16 bits", 2, 3, 2, 8, 2007, 0, 3, 16, 8, 0},
        {"16-bit scan", 2, 0, 2, 16, 2007, 0, 3, 16, 16, 0},
        {"16-bit preview writes 8", 0, 0, 2, 16, 2007, 0, 3, 16, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanInterface_5& m = start(c.mode);
        m.spam->SCANFLOW = c.scanflow;
        request_.InputSource = c.source;
        request_.Setting.ColorMode = c.colour;
        request_.BitDepth = c.bitDepth;
        request_.OnePass = c.kind;
        EXPECT_EQ(m.Scan_Initialize(request_), 0);
        EXPECT_EQ(m.ScanSamples, c.samples);
        EXPECT_EQ(m.InputBitDepth, c.input);
        EXPECT_EQ(m.OutputBitDepth, c.output);
        EXPECT_EQ(m.LLDExpand16bit, c.expand);
        // A line is rounded up to four bytes. With an ImageXint of 10, three 8-bit samples take 30
        // bytes and give (30 + 3) / 4 * 4 = 32; one sample takes 10 and gives 12.
        EXPECT_EQ(m.LineBufferSize, (c.samples * m.ImageXint * c.input / 8 + 3) / 4 * 4);
        // This buffer has two bytes per sample whatever the input depth: ten pixels of three
        // samples take 60 bytes. When the input is 16 bits deep, both sizes are the same.
        EXPECT_EQ(m.LineBufferSize16, (c.samples * m.ImageXint * 2 + 3) / 4 * 4);
        // The gray buffer exists exactly when one sample per pixel is read; a gray scan that reads
        // three samples has none.
        EXPECT_EQ(m.GraySamplesBuffer != nullptr, c.samples == 1);
        m.Scan_Terminate(request_);
        // The braces build a list of one element holding the flag, not a list of that length. It
        // shows that the value in LLDExpand16bit is the one the driver was told.
        EXPECT_EQ(callsOf(kExpand).at(0).ints, std::vector<std::int64_t>{c.expand});
        EXPECT_FALSE(m.LineBuffer);
        m.Terminate();
    }
}

TEST_F(ScanSetup, ScanGamma) {
    struct Case {
        const char* name;
        // Applied after start() and before the set-up. The unedited base is an 8-bit RGB platen
        // scan with a monitor gamma of 1.8, so each row names only its differences from that. The
        // last rows show that film and black and white keep 1.0 even with FIXEDGMM set.
        std::function<void(ScanInterface_5&, ScanInfo&)> edit;
        double gamma;
    };
    const Case cases[] = {
        {"preview", [](ScanInterface_5& m, ScanInfo&) { m.ActionMode = kSMActionPreview; }, 2.2},
        {"RGB scan: the monitor gamma", [](ScanInterface_5&, ScanInfo&) {}, 1.8},
        {"RGB scan, gamma logic 1", [](ScanInterface_5& m, ScanInfo&) { m.spam->GAMMALOGIC = 1; }, 2.2},
        {"RGB scan, gamma logic 1, colour setting 2",
         [](ScanInterface_5& m, ScanInfo& r) {
             m.spam->GAMMALOGIC = 1;
             r.Setting.ColorSetting = 2;
         },
         1.8},
        {"colour matching keeps 2.2", [](ScanInterface_5&, ScanInfo& r) { r.Setting.ColorSetting = 1; }, 2.2},
        {"16-bit scan", [](ScanInterface_5&, ScanInfo& r) { r.BitDepth = 16; }, 1.0},
        {"gray, setting 2, older flow",
         [](ScanInterface_5&, ScanInfo& r) {
             r.Setting.ColorMode = 1;
             r.Setting.ColorSetting = 2;
         },
         1.0},
        {"gray, setting 2, 2008 flow",
         [](ScanInterface_5& m, ScanInfo& r) {
             m.spam->SCANFLOW = 2008;
             r.Setting.ColorMode = 1;
             r.Setting.ColorSetting = 2;
         },
         1.8},
        {"black and white, older flow", [](ScanInterface_5&, ScanInfo& r) { r.Setting.ColorMode = 0; }, 1.0},
        {"black and white, 2008 flow",
         [](ScanInterface_5& m, ScanInfo& r) {
             m.spam->SCANFLOW = 2008;
             r.Setting.ColorMode = 0;
         },
         2.2},
        {"fixed gamma", [](ScanInterface_5& m, ScanInfo&) { m.spam->FIXEDGMM = 1.5; }, 1.5},
        {"fixed gamma, black and white scan",
         [](ScanInterface_5& m, ScanInfo& r) {
             m.spam->FIXEDGMM = 1.5;
             r.Setting.ColorMode = 0;
         },
         1.0},
        {"film",
         [](ScanInterface_5& m, ScanInfo& r) {
             m.spam->FIXEDGMM = 1.5;
             r.InputSource = kSMSourceFilmNegative;
         },
         1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanInterface_5& m = start();
        c.edit(m, request_);
        setUpAndEnd();  // the chain may refuse a case (no colour profiles); the gamma is set before it
        EXPECT_DOUBLE_EQ(m.ScanGamma, c.gamma);
        // The driver's value is compared exactly, while the field above is allowed the usual
        // rounding tolerance: the gamma must be handed on without further arithmetic.
        EXPECT_EQ(callsOf(kGamma).at(0).reals, std::vector<double>{c.gamma});
        m.Terminate();
    }
}

TEST_F(ScanSetup, WorkBitmapsByModeAndKind) {
    struct Case {
        std::int32_t mode, kind;
        std::int32_t source;
        // Which images must exist after the set-up. In the table the live image appears in modes 0
        // and 1 only, the raw image in those two and in mode 5, and a one-pass image only for kind
        // 3.
        bool raw, out08, live, onePass;
    };
    const Case cases[] = {
        {2, 0, 0, false, true, false, false}, {2, 3, 0, false, false, false, true},
        {5, 0, 3, true, true, false, false},  // the film overview keeps its raw image
        {0, 0, 0, true, true, true, false},   {1, 0, 0, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind);
        ScanInterface_5& m = start(c.mode);
        // An image is put in place beforehand, so the cases with another kind prove that the
        // set-up drops a left-over one rather than that there never was one.
        m.smBitmapOnePass = std::make_shared<smBITMAP_5>();
        request_.OnePass = c.kind;
        request_.InputSource = c.source;
        // A fatal check, because the lines below go through smBitmap08 and would use a null
        // pointer after a failed set-up.
        ASSERT_EQ(m.Scan_Initialize(request_), 0);
        EXPECT_EQ(m.smBitmapRAW != nullptr, c.raw);
        EXPECT_EQ(m.smBitmap08 != nullptr, c.out08);
        EXPECT_EQ(m.smBitmap08Live != nullptr, c.live);
        EXPECT_EQ(m.smBitmapOnePass != nullptr, c.onePass);
        if (c.out08) {
            EXPECT_EQ(m.smBitmap08->width, m.ImageXint);
            EXPECT_EQ(m.smBitmap08->height, m.ImageYint);
        }
        if (c.live) {
            EXPECT_EQ(m.smBitmap08Live->samples, 3);
        }
        EXPECT_EQ(m.Scan_Terminate(request_), 0);
        m.Terminate();
    }
}

TEST_F(ScanSetup, ZoomReprocessingTakesTheRawImageAndStartsNoDevice) {
    ScanInterface_5& m = start(1);
    // With NeedScan at 0 the set-up works from smBitmapRAW instead of the device; without that
    // image it can only refuse.
    request_.Setting.NeedScan = 0;
    EXPECT_EQ(m.Scan_Initialize(request_), kSMErrorStartUp);  // nothing to re-process
    m.Scan_Terminate(request_);

    // The image's size and its two resolutions all differ, so a swapped width and height, or a
    // swapped pair of resolutions, shows in the checks below.
    ASSERT_EQ(ScanInterface_5::ReCreateSMBitmap(&m.smBitmapRAW, 4, 40, 30, 3, 8, 150, 120, nullptr), 0);
    EXPECT_EQ(m.Scan_Initialize(request_), 0);
    EXPECT_EQ(m.ImageXint, 40);
    EXPECT_EQ(m.ImageYint, 30);
    EXPECT_EQ(m.Live_ImageX, 40);
    EXPECT_EQ(m.Live_ImageY, 30);
    EXPECT_DOUBLE_EQ(m.ResolutionX, 150);
    EXPECT_DOUBLE_EQ(m.ResolutionY, 120);
    EXPECT_DOUBLE_EQ(m.ScaleResolution, 120);
    EXPECT_EQ(m.smBitmap08->width, 40);
    EXPECT_EQ(m.Scan_Terminate(request_), 0);
    // start() cleared the log, so this covers both set-ups and both ends: the driver was not
    // called in any of them.
    EXPECT_TRUE(fake().log().empty());
}

TEST_F(ScanSetup, EndReportsTheDeviceStartBeforeTheStop) {
    struct Case {
        // Each case pairs what the driver answers with what Scan_Terminate must return. A failed
        // start wins over a failed stop, as in the first row, where the stop's 0x1234 is dropped.
        std::uint32_t startResult, stopResult;
        std::int32_t twainflow, remain, cancel;
        std::int32_t result;
        // The value sent with the stop. With RemainCrops at 3, the newer flow sends 2 and the
        // older one 3; the feeder's -1 becomes -2, and a cancel makes it 0.
        std::int64_t continuation;
    };
    const std::uint32_t device = fake_mld::deviceStatus(112);
    const Case cases[] = {
        {device, 0x1234, 2008, 0, 0, static_cast<std::int32_t>(device), 0},
        {0, 0x1234, 2008, 0, 0, 0x1234, 0},
        {0, 0, 2008, -1, 0, 0, -2},  // a feeder sheet: the device stops after each one
        {0, 0, 2008, 3, 0, 0, 2},
        {0, 0, 2007, 3, 0, 0, 3},  // the older flow asks the page loop: the platen's crops left
        // A cancel is sent first; the stop answers its own result (the driver sees a cancel only
        // while it waits for the device).
        {0, 0, 2008, 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.startResult << " remain " << c.remain);
        ScanInterface_5& m = start();
        m.spam->TWAINFLOW = c.twainflow;
        m.RemainCrops = c.remain;
        if (c.startResult) fake().fail(kStart, {c.startResult});
        if (c.stopResult) fake().fail(kStop, {c.stopResult});
        // The set-up succeeds even where the start is made to fail: the start's error is only seen
        // at the end of the scan, which is what the next check reads.
        ASSERT_EQ(m.Scan_Initialize(request_), 0);
        if (c.cancel) {
            m.WaitDSSEnd();
            m.SetCancelFlag(1);
        }
        EXPECT_EQ(m.Scan_Terminate(request_), c.result);
        EXPECT_EQ(callsOf(kStop).at(0).ints, std::vector<std::int64_t>{c.continuation});
        EXPECT_EQ(callsOf(kCancel).size(), c.cancel ? 1u : 0u);
        // The parameters are sent once per scan, also when the start fails or the scan is
        // cancelled.
        EXPECT_EQ(callsOf(kParameter).size(), 1u);
        m.SetCancelFlag(0);
        m.Terminate();
    }
}

TEST_F(ScanSetup, WholeImageScanGuardsAndFillValue) {
    ScanInterface_5& m = start();
    request_.OnePass = 3;
    // Called without any set-up: a kind that works from smBitmapOnePass is refused when that image
    // is missing.
    EXPECT_EQ(m.Scan_Main(request_), -1);  // no one-pass image

    struct Case {
        std::int32_t source, fmprevclr, fill;
    };
    // The request still asks for kind 3 without an image, so these calls are refused as well;
    // cancel_fill_data has to be chosen before that refusal. The values are 0xffff for the platen,
    // 1 for film and 0 for film with FMPREVCLR set.
    for (const Case& c : {Case{0, 0, 0xffff}, Case{3, 0, 1}, Case{4, 1, 0}}) {
        m.spam->FMPREVCLR = c.fmprevclr;
        request_.InputSource = c.source;
        m.Scan_Main(request_);
        EXPECT_EQ(m.cancel_fill_data, c.fill);
    }

    // A preview's work images are given up after the scan, whatever the pump answered.
    m.ActionMode = kSMActionPreview;
    // Back to a plain platen request, since the loop above left kind 3 and a film source behind.
    request_.OnePass = 0;
    request_.InputSource = kSMSourcePlaten;
    ASSERT_EQ(m.Scan_Initialize(request_), 0);
    m.Scan_Main(request_);
    EXPECT_FALSE(m.smBitmap08);
    EXPECT_FALSE(m.smBitmap08Live);
    EXPECT_EQ(m.LivePreviewSwitch, 0);
    m.Scan_Terminate(request_);
}

TEST_F(ScanSetup, FilmScanSendsThePreviewsAutomaticGammaData) {
    constexpr int kSetAGData = 18;
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        ScanInterface_5& m = start(2);
        request_.InputSource = kSMSourceFilmNegative;
        std::uint8_t data[44];
        // Byte i holds i * 5 + 1, from 1 to 216. No byte is zero and no two are equal, so a
        // cleared, shifted or shortened copy is noticed.
        for (int i = 0; i < 44; ++i) data[i] = static_cast<std::uint8_t>(i * 5 + 1);
        if (preview) {
            m.AgDataPtr = SmAllocate(44);
            std::memcpy(m.AgDataPtr.get(), data, 44);
        }
        // The size is set in both cases. Without a preview there is a size but no data, and the
        // driver must then be told 0 instead of 44.
        m.AgDataSize = 44;
        ASSERT_EQ(m.Scan_Initialize(request_), 0);
        const auto calls = callsOf(kSetAGData);
        ASSERT_EQ(calls.size(), 1u);
        // Without a preview's data nothing is claimed to be there.
        EXPECT_EQ(calls[0].ints, std::vector<std::int64_t>{preview ? 44 : 0});
        if (preview) {
            // The driver's own buffer is compared with the local array, not with AgDataPtr, so
            // damage to the module's data would show too.
            EXPECT_EQ(std::memcmp(m.mld()->smif_scan_GetAGDataPointer(m.mld_work), data, 44), 0);
        }
        m.Scan_Terminate(request_);
        // The buffer made for this one scan does not outlive it.
        EXPECT_FALSE(m.AgDataPtrForScan);
        m.Terminate();
    }
}

// A page of a plain scan cuts its parameter bitmaps from the preview, except on a feeder, whose
// sheets the preview never saw. Without a raw preview the cut fails, which shows whether it ran.
TEST_F(ScanSetup, PlainScanCutsParameterBitmapsOutsideTheFeederOnly) {
    struct Case {
        std::int32_t source;
        bool feeder;
    };
    // The feeder sources here are 1, 2 and 8. The others must try the cut, and since no raw image
    // was made, they must fail.
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {4, false}, {8, true}, {9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source);
        ScanInterface_5& m = start(2);
        m.PreviewExist = 1;
        request_.OnePass = 0;
        request_.InputSource = c.source;
        const std::int32_t r = m.Scan_Initialize(request_);
        if (c.feeder) {
            EXPECT_EQ(r, 0);
        } else {
            EXPECT_NE(r, 0);
        }
        m.Scan_Terminate(request_);
        m.Terminate();
    }
}

}  // namespace
