// The chain set-ups as a decision table: which stage slots they fill and which adapter
// initialisers they ask with which arguments, recorded through the adapter table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/colour/testing/icc_writer.h"
#include "scan_module/chain/chain_setup.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/testing/sm_fixture.h"

namespace {

// ---- the recorder behind the adapter table ----

enum Stage {
    kRuZE,
    kKtf,
    kMask,
    kTiva,
    kIR,
    kSIR,
    kMoire,
    kResize,
    kFading,
    kDivur,
    kHSL,
    kGrain,
    kAusm,
    kDoc,
    kPhoto,
    kRotate,
    kStageCount
};

// One initialiser call as the set-up made it. Arguments are kept as doubles whatever their type,
// so that a test can compare them with a single vector.
struct Call {
    Stage stage;
    PlugInInfo* entry = nullptr;
    // A copy, because the set-up takes the option record off the descriptor right after the call.
    // The copied options pointer must not be followed later; the values worth checking are in args
    // and paths.
    QLGIP_struct gip;
    std::vector<double> args;  // the stage's own arguments or option values
    std::vector<std::string> paths;
};

// Stands in for the plug-ins: it notes each call, answers with a scripted result and counts the
// work records handed out.
struct Recorder {
    std::vector<Call> calls;
    std::map<Stage, std::int32_t> results;  // scripted initialiser results (default 0)
    int live = 0;                           // work records not yet ended

    // A call is noted even when it is scripted to fail, but the slot is filled only on success. A
    // test can therefore tell a stage that was refused from one that was never asked for.
    std::int32_t record(Call call, void** work) {
        const std::int32_t r = results.count(call.stage) ? results[call.stage] : 0;
        calls.push_back(std::move(call));
        if (r == 0) {
            *work = new int(calls.back().stage);
            // Balanced by terminate(). TearDown expects the count back at 0, which catches both a
            // forgotten stage and one ended too often.
            ++live;
        }
        return r;
    }
    // The stages in the order of the calls, for tests where the sequence itself is the result.
    std::vector<Stage> stages() const {
        std::vector<Stage> s;
        for (const auto& c : calls) s.push_back(c.stage);
        return s;
    }
    // Gives the first call of a stage, so a loop over cases has to clear the calls between them.
    // The pointer leads into the vector and is stale after the next record or clear.
    const Call* find(Stage s) const {
        for (const auto& c : calls)
            if (c.stage == s) return &c;
        return nullptr;
    }
};
// The adapters are plain function pointers and cannot carry a recorder with them, so they reach it
// through this global. SetUp points it at the recorder of the running test.
Recorder* rec = nullptr;

// One terminator serves the whole table, since each work record is an int made by
// Recorder::record.
void terminate(void** work) {
    delete static_cast<int*>(*work);
    *work = nullptr;
    // Run on an empty slot this would take the count below 0, which TearDown reports just like a
    // leak.
    --rec->live;
}

// The option values a descriptor initialiser was handed, by kind.
Call descriptorCall(Stage stage, PlugInInfo* entry, QLGIP_struct* gip) {
    // Must run while the initialiser is being called, because the option record is valid only
    // then. A descriptor without a known option type leaves args and paths empty.
    Call c{stage, entry, *gip, {}, {}};
    switch (gip->optionType) {
    case kQLGIPResize: {
        auto* o = static_cast<QLGIPResizeOption*>(gip->options);
        c.args = {double(o->width), double(o->height)};
        break;
    }
    case kQLGIPHSL: {
        auto* o = static_cast<QLGIPHSLOption*>(gip->options);
        c.args = {double(o->cyanRed), double(o->magentaGreen), double(o->yellowBlue), double(o->saturation)};
        break;
    }
    case kQLGIPInfrared: {
        auto* o = static_cast<QLGIPInfraredOption*>(gip->options);
        c.args = {double(o->progressStart), double(o->progressSpan), o->gamma, double(o->film)};
        // Stored as strings of their own, since the pointers belong to the option record.
        for (const char* p : o->path) c.paths.push_back(p);
        break;
    }
    case kQLGIPTiva: {
        auto* o = static_cast<QLGIPTivaOption*>(gip->options);
        c.args = {o->gamma, double(o->version)};
        break;
    }
    case kQLGIPAutoFix:
        // Document and photo fix share one option type but use different records, so the stage
        // decides which cast is right.
        if (stage == kDoc) c.args = {static_cast<QLGIPDocumentFixOption*>(gip->options)->monitorGamma};
        if (stage == kPhoto) c.paths = {static_cast<QLGIPPhotoFixOption*>(gip->options)->path};
        break;
    case kQLGIPRotate: {
        auto* o = static_cast<QLGIPRotateOption*>(gip->options);
        c.args = {double(o->rotation), double(o->mirror), double(o->version)};
        break;
    }
    default: break;
    }
    return c;
}

// Makes a separate function for each stage. The adapter signature has no room for a stage id, so
// it has to be part of the function itself.
template <Stage S>
std::int32_t descriptorInit(void** work, PlugInInfo* entry, QLGIP_struct* gip) {
    return rec->record(descriptorCall(S, entry, gip), work);
}

// The order in which values are put into args here is the order the expectations below rely on; a
// change has to be made in both places.
SMStageAdapters recorderTable() {
    SMStageAdapters t;
    // Only the level and the gamma are kept for this stage, in that order.
    t.pRuZE_Initialzie = [](PlugInInfo* ruze, PlugInInfo*, void** work, std::int32_t level, smBITMAP_5*, void*,
                            double gamma, std::int32_t, const char*) {
        return rec->record({kRuZE, ruze, {}, {double(level), gamma}, {}}, work);
    };
    t.pRuZE_Terminate = terminate;
    // Kept in the order source, table id, width, height, depth, samples, last.
    t.ktfshlib_initialize = [](void** work, PlugInInfo* entry, std::int32_t source, std::int32_t id, std::int32_t w,
                               std::int32_t h, std::int32_t d, std::int32_t s, std::int32_t last) {
        return rec->record({kKtf,
                            entry,
                            {},
                            {double(source), double(id), double(w), double(h), double(d), double(s), double(last)},
                            {}},
                           work);
    };
    t.ktfshlib_terminate = terminate;
    t.rgbmask_initialize = [](void** work, PlugInInfo* entry, std::int32_t source, void*, std::int32_t, const char*,
                              std::int32_t pixels) {
        return rec->record({kMask, entry, {}, {double(source), double(pixels)}, {}}, work);
    };
    t.rgbmask_terminate = terminate;
    // Automatic gamma has a terminator only: Process1Init sets it up through AGSetup and not
    // through an initialiser of this table.
    t.aggamma_terminate = terminate;
    t.Tiva_initialze = descriptorInit<kTiva>;
    t.Tiva_teminate = terminate;
    t.IR_initialze = descriptorInit<kIR>;
    t.IR_terminate = terminate;
    t.SIR_initialze = descriptorInit<kSIR>;
    t.SIR_terminate = terminate;
    t.moire_initialize = descriptorInit<kMoire>;
    t.moire_terminate = terminate;
    t.resize_initialze2 = descriptorInit<kResize>;
    t.resize_teminate = terminate;
    t.GercC_Init = descriptorInit<kFading>;
    t.GercC_Terminate = terminate;
    t.divur_initialize = descriptorInit<kDivur>;
    t.divur_terminate = terminate;
    t.pHSL_Initialzie = descriptorInit<kHSL>;
    t.pHSL_Terminate = terminate;
    t.GercG_Init = descriptorInit<kGrain>;
    t.GercG_Terminate = terminate;
    t.ausm_initialize = descriptorInit<kAusm>;
    t.ausm_terminate = terminate;
    t.af_document_initialize = descriptorInit<kDoc>;
    t.af_document_terminate = terminate;
    // This initialiser has one parameter more than the others and cannot use the template. The
    // extra flag goes to the end of args, so tests read it with args.back().
    t.af_photo_initialize = [](void** work, PlugInInfo* entry, QLGIP_struct* gip, std::int32_t vxm) {
        Call c = descriptorCall(kPhoto, entry, gip);
        c.args.push_back(vxm);
        return rec->record(std::move(c), work);
    };
    t.af_photo_terminate = terminate;
    t.rotate_initialze = descriptorInit<kRotate>;
    t.rotate_terminate = terminate;
    return t;
}

// A zero-filled entry. The recorder keeps just its address, which is enough to check that the
// right list entry was passed on.
PlugInInfoPtr entry() { return PlugInInfoPtr(static_cast<PlugInInfo*>(std::calloc(1, sizeof(PlugInInfo)))); }

std::shared_ptr<smBITMAP_5> bitmap(std::int32_t w, std::int32_t h, std::int32_t s, std::int32_t d, std::int32_t res) {
    auto b = std::make_shared<smBITMAP_5>();
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a bitmap.
    EXPECT_EQ(b->CreateSMBitmap(0, 1, w, h, s, d, res, res, ""), 0);
    return b;
}

// ---- the fixture: a scan-module object that never started, with a parameter list in memory ----

class ChainSetup : public ::testing::Test {
protected:
    void SetUp() override {
        // A display profile set in the environment of the machine would otherwise change what
        // colour matching opens.
        unsetenv(colour::kDisplayProfileVariable);
        rec = &recorder;
        // The stage slots are filled through this table from here on, so it has to be in place
        // before any set-up runs.
        m.stage_adapters = recorderTable();
        m.spam = std::make_unique<SPAM>();
        m.FileUtility = std::make_unique<smif_files_5>();
        m.FileUtility->SetTemporaryPath(temp.path() + "/");
        m.InputBitDepth = 8;
        m.OutputBitDepth = 8;
        request.CropItem[0] = std::make_shared<CropSetting>();
        // There are two crops and the second is the target. A set-up that read crop 0 by mistake
        // would find default values and miss what the tests set.
        request.CropItem[1] = std::make_shared<CropSetting>();
        request.crop_num = 2;
        request.targetCrop = 1;
        request.Setting.ColorMode = 2;
        request.Setting.MonitorGamma = 2.2;
        crop().Resolution = 300;
        crop().Scale = 100;
    }
    void TearDown() override {
        // Both groups of stages are ended before the count is checked, so a test may stop halfway
        // with stages still open.
        m.ImageProcess_Clear();
        m.Process1Term();
        EXPECT_EQ(recorder.live, 0) << "every recorded stage was ended";
    }
    CropSetting& crop() { return *request.CropItem[1]; }
    // A scan (action mode 2, no one-pass) whose device data is a ready 8-bit bitmap.
    void scanOf(std::int32_t w, std::int32_t h, std::int32_t samples, std::int32_t res) {
        // By default the bitmap, the crop rectangle and the module's resolutions agree. With res
        // 300, the fixture's crop resolution, nothing has to be resized, and a test changes just
        // the value it is about.
        m.ActionMode = kSMActionScan;
        m.smBitmap08 = bitmap(w, h, samples, 8, res);
        crop().ScanRect = {0, 0, double(w), double(h)};
        crop().RangeMode = 1;
        m.ResolutionX = m.ResolutionY = m.ScaleResolution = res;
    }

    sm_testing::TempFolder temp;
    // Declared before the module and so destroyed after it: a stage that the module still ended in
    // its destructor would find a living recorder.
    Recorder recorder;
    ScanInterface_5 m;
    ScanInfo request;
};

// ---- Process1Init ----

TEST_F(ChainSetup, FirstGroupByColourModeSettingAndGeneration) {
    // Each row gives a request and the full set of first-group stages expected from it, including
    // those that must stay empty.
    const struct {
        const char* what;
        std::int32_t scanflow, ktfshlib, stad, colorMode, colorSetting, mode, cropCorrect, source, inDepth, onePass;
        // expected
        double degamma;  // 0: no stage; -1: a stage without table (gamma 1.0)
        // These four say whether the slot is filled; the numbers after them matter only where ktf
        // is true.
        bool gamma16, regamma, ktf, mask;
        std::int32_t ktfId, ktfSamples, ktfLast;
        std::int32_t grayDepth;  // 0: no colour-to-gray stage
    } cases[] = {
        {"2007 colour scan, masking", 2007, 0, 1, 2, 0, 2, 0, 0, 8, 0, 1.8, false, false, false, true, 0, 0, 0, 0},
        {"2007 gray preview", 2007, 0, 0, 1, 0, 0, 0, 0, 8, 0, 1.8, false, false, false, false, 0, 0, 0, 16},
        {"2007 black and white scan", 2007, 0, 0, 0, 0, 2, 0, 0, 8, 0, 0, false, false, false, false, 0, 0, 0, 8},
        {"2007 black and white one-pass", 2007, 0, 0, 0, 0, 2, 0, 0, 8, 1, 1.8, false, false, false, false, 0, 0, 0, 8},
        {"2008 colour scan through the 3D table",
         2008,
         1,
         0,
         2,
         0,
         2,
         0,
         0,
         16,
         0,
         0,
         true,
         false,
         true,
         false,
         0x8001,
         3,
         3,
         0},
        {"2008 gray scan", 2008, 1, 0, 1, 0, 2, 0, 0, 16, 0, 0, true, false, true, false, 0x8011, 3, 1, 0},
        {"2008 gray film preview", 2008, 1, 0, 1, 0, 0, 0, 3, 16, 0, 0, true, true, true, false, 0x2011, 3, 1, 0},
        {"2008 colour film preview: no 3D table",
         2008,
         1,
         0,
         2,
         0,
         0,
         0,
         3,
         16,
         0,
         0,
         false,
         false,
         false,
         false,
         0,
         0,
         0,
         0},
        {"2008 matching colour: 3D table only for gray",
         2008,
         1,
         0,
         1,
         1,
         0,
         0,
         1,
         16,
         0,
         0,
         false,
         false,
         true,
         false,
         0x9011,
         3,
         1,
         0},
        {"2008 linear colour: nothing", 2008, 1, 0, 2, 2, 2, 0, 4, 16, 0, 0, false, false, false, false, 0, 0, 0, 0},
        // Without the 3D-table list nothing else makes the gray line of a three-sample preview.
        {"2008 gray crop correction, no 3D-table list",
         2008,
         0,
         0,
         1,
         0,
         6,
         1,
         0,
         8,
         0,
         1.8,
         false,
         false,
         false,
         false,
         0,
         0,
         0,
         16},
        {"2008 black and white preview, no 3D-table list",
         2008,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         8,
         0,
         1.8,
         false,
         false,
         false,
         false,
         0,
         0,
         0,
         16},
        {"2007 3D-table list, gray scan with STAD",
         2007,
         1,
         1,
         1,
         0,
         2,
         0,
         0,
         8,
         0,
         -1,
         false,
         false,
         false,
         false,
         0,
         0,
         0,
         16},
    };
    for (const auto& c : cases) {
        recorder.calls.clear();
        m.spam->SCANFLOW = c.scanflow;
        m.spam->USEKTFSHLIB = c.ktfshlib;
        // The plug-in is listed in every case, also where the row switches the 3D table off. A
        // missing call then shows that USEKTFSHLIB decided and not a missing entry.
        m.spam->KTFSHLIB = entry();
        m.spam->STAD = c.stad ? entry() : nullptr;
        request.Setting.ColorMode = c.colorMode;
        request.Setting.ColorSetting = c.colorSetting;
        request.InputSource = c.source;
        request.OnePass = c.onePass;
        m.InputBitDepth = c.inDepth;
        // The caller's gamma of 1.8 differs from the constants 1.0 and 2.2 used inside the chain,
        // so the degamma check shows where the value came from.
        ASSERT_EQ(m.Process1Init(request, 16, 4, 3, 1.8, nullptr, c.mode, c.cropCorrect), 0) << c.what;
        EXPECT_EQ(m.LineBufferSizeNB, 48) << c.what;
        if (c.degamma == 0) {
            EXPECT_FALSE(m.degamma_work) << c.what;
        } else {
            // ASSERT, because the next line reads through the slot.
            ASSERT_TRUE(m.degamma_work) << c.what;
            EXPECT_EQ(m.degamma_work->gamma, c.degamma < 0 ? 1.0 : c.degamma) << c.what;
        }
        EXPECT_EQ(bool(m.gamma_16_work), c.gamma16) << c.what;
        EXPECT_EQ(bool(m.regamma_work), c.regamma) << c.what;
        if (c.regamma) {
            EXPECT_EQ(m.regamma_work->gamma, 1 / 2.2);
        }
        const Call* ktf = recorder.find(kKtf);
        ASSERT_EQ(ktf != nullptr, c.ktf) << c.what;
        if (ktf) {
            EXPECT_EQ(ktf->entry, m.spam->KTFSHLIB.get());
            // The ids follow from ktfFlags: the gray film preview has 1 + 0x2000 + 0x10 = 0x2011,
            // and the gray feeder request 1 + 0x9000 + 0x10 = 0x9011.
            EXPECT_EQ(ktf->args, (std::vector<double>{double(c.source), double(c.ktfId), 16, 4, double(c.inDepth),
                                                      double(c.ktfSamples), double(c.ktfLast)}))
                << c.what;
        }
        EXPECT_EQ(recorder.find(kMask) != nullptr, c.mask) << c.what;
        // No conversion is expected for colour, nor where the 3D table already delivers the gray
        // line. The 2008 rows with the table switched off show the other side and expect depth 16.
        if (c.grayDepth == 0) {
            EXPECT_FALSE(m.rgbToGray_work) << c.what;
        } else {
            ASSERT_TRUE(m.rgbToGray_work) << c.what;
            EXPECT_EQ(m.rgbToGray_work->depth, c.grayDepth) << c.what;
            EXPECT_EQ(m.rgbToGray_work->outSamples, 1);
        }
        // Ends this case's stages, so that the next row starts from empty slots.
        m.Process1Term();
    }
}

// Takes the gutter stage through its possible outcomes: set up, skipped for want of a preview,
// failed, adapter missing and plug-in not listed.
TEST_F(ChainSetup, FirstGroupGutterShadowAndMissingAdapters) {
    auto preview = bitmap(8, 8, 3, 8, 75);
    crop().RuZE = 4;
    m.spam->RUZE = entry();
    m.spam->SCANFLOW = 2008;
    ASSERT_EQ(m.Process1Init(request, 8, 8, 3, 2.2, preview, 0, 0), 0);
    ASSERT_TRUE(recorder.find(kRuZE));
    // The crop value 4 arrives as level 4 - 2 = 2.
    EXPECT_EQ(recorder.find(kRuZE)->args, (std::vector<double>{2, 1.0}));
    m.Process1Term();
    EXPECT_EQ(m.ruzeWork, nullptr);

    // Without the preview there is no analysis; an initialiser's failure ends the set-up.
    recorder.calls.clear();
    // The crop still asks for gutter shadow here, so the missing preview alone is what stops the
    // call.
    ASSERT_EQ(m.Process1Init(request, 8, 8, 3, 2.2, nullptr, 0, 0), 0);
    EXPECT_TRUE(recorder.calls.empty());
    // The plug-in's code has to come back unchanged, and the slot must stay empty.
    recorder.results[kRuZE] = 0x08000005;
    EXPECT_EQ(m.Process1Init(request, 8, 8, 3, 2.2, preview, 0, 0), 0x08000005);
    EXPECT_EQ(m.ruzeWork, nullptr);

    // An entry in the list whose adapter is not there cannot be set up.
    m.stage_adapters.pRuZE_Initialzie = nullptr;
    EXPECT_EQ(m.Process1Init(request, 8, 8, 3, 2.2, preview, 0, 0), kSMErrorStartUp);
    // The entry is tested before the adapter. With both gone the result is therefore 0 and not the
    // start-up error of the line before.
    m.spam->RUZE.reset();
    EXPECT_EQ(m.Process1Init(request, 8, 8, 3, 2.2, preview, 0, 0), 0) << "no entry: no stage";
}

// ---- Process2Init ----

TEST_F(ChainSetup, SecondGroupToneStagesByGeneration) {
    // The expected user gamma follows from the fixture's monitor gamma of 2.2: unchanged before
    // 2008, 2.2 / 2.2 = 1.0 from 2008 on, and 2.2 again at colour setting 2.
    const struct {
        const char* what;
        std::int32_t scanflow, colorMode, colorSetting, live, actionMode;
        double userGamma;  // 0: no user tone
        bool conv, blackWhite;
    } cases[] = {
        {"2007 colour preview", 2007, 2, 0, 0, 0, 2.2, true, false},
        {"2008 colour preview: gamma relative to 2.2", 2008, 2, 0, 0, 0, 1.0, false, false},
        {"2008 linear data keeps the monitor gamma", 2008, 2, 2, 0, 0, 2.2, false, false},
        {"2008 live preview converts to 8 bits", 2008, 2, 0, 1, 0, 1.0, true, false},
        {"matching colour gets no user tone", 2007, 2, 1, 0, 2, 0, true, false},
        {"2007 black and white live preview", 2007, 0, 0, 1, 0, 0, true, true},
        {"2008 black and white: a user tone of 1 / 2.2", 2008, 0, 0, 0, 2, 1 / 2.2, false, false},
    };
    const std::string srgb = temp / "srgb.icc";
    for (const auto& c : cases) {
        m.spam->SCANFLOW = c.scanflow;
        m.ActionMode = c.actionMode;
        request.Setting.ColorMode = c.colorMode;
        request.Setting.ColorSetting = c.colorSetting;
        // Set in the request's settings, because the live black-and-white stage reads its
        // threshold there and not from the crop.
        request.Setting.Threshold = 140;
        // Only the matching case opens profiles, so only that case needs real files. Source and
        // target may be the same one.
        if (c.colorSetting == 1) {
            colour::testing::WriteSRGBProfile(srgb);
            auto& cs = request.Setting.ColorSync;
            cs.SourceProfile.locType = cs.TargetProfile.locType = colour::cmPathBasedProfile;
            std::strcpy(cs.SourceProfile.u.path, srgb.c_str());
            std::strcpy(cs.TargetProfile.u.path, srgb.c_str());
        }
        ASSERT_EQ(m.Process2Init(request, 16, 4, 3, c.live, nullptr), 0) << c.what;
        EXPECT_FALSE(m.tone_16_work) << "no tone plug-in: no automatic tone";
        EXPECT_EQ(bool(m.cmm_work), c.colorSetting == 1) << c.what;
        ASSERT_EQ(bool(m.user_gamma_work), c.userGamma != 0) << c.what;
        if (c.userGamma != 0) {
            // One plane is enough for the comparison: 65536 entries of two bytes are the 131072
            // bytes compared.
            SmBlock expected = CreateGamma(65536, 65536, 0, 1, c.userGamma);
            EXPECT_EQ(std::memcmp(m.user_gamma_work->red, expected.get(), 131072), 0) << c.what;
            EXPECT_EQ(m.user_gamma_work->count, 1) << "three equal tables run as one";
        }
        EXPECT_EQ(bool(m.conv16to8_work), c.conv) << c.what;
        ASSERT_EQ(bool(m.blackWhite_work), c.blackWhite) << c.what;
        if (c.blackWhite) {
            EXPECT_EQ(m.blackWhite_work->threshold, 140);
            EXPECT_EQ(m.blackWhite_work->pack, 0);
            EXPECT_EQ(m.blackWhite_work->depth, 8);
        }
        // The next case must not find this one's stages; ending them here also exercises the
        // terminate path once per row.
        m.Process2Term();
    }
}

// The steps build on each other: settings, the profile records and the stored user table carry
// over from one call to the next.
TEST_F(ChainSetup, SecondGroupColourMatchingHistogramAndUserTables) {
    const std::string srgb = temp / "srgb.icc";
    ASSERT_TRUE(colour::testing::WriteSRGBProfile(srgb));
    auto& cs = request.Setting.ColorSync;
    cs.SourceProfile.locType = cs.TargetProfile.locType = colour::cmPathBasedProfile;
    std::strcpy(cs.SourceProfile.u.path, srgb.c_str());
    // The target is missing on purpose. Whether the set-up succeeds then shows whether the target
    // was opened.
    std::strcpy(cs.TargetProfile.u.path, (temp / "missing.icc").c_str());
    request.Setting.ColorSetting = 1;
    cs.monitor = 1;
    // Outside a scan the monitor flag stands for the display profile: the target is not opened.
    m.ActionMode = kSMActionPreview;
    ASSERT_EQ(m.Process2Init(request, 16, 4, 3, 0, nullptr), 0);
    EXPECT_TRUE(m.cmm_work);
    m.ActionMode = kSMActionScan;
    // The colour error keeps its low 16 bits under 0x20000000. The cast to unsigned makes the mask
    // work on the bit pattern, also for a negative code.
    EXPECT_EQ(m.Process2Init(request, 16, 4, 3, 0, nullptr),
              std::int32_t((std::uint32_t(colour::cmFileNotFoundErr) & 0xffff) | 0x20000000));
    // The stage of the preview set-up above must be gone too: the slot is ended first and the
    // failed start does not fill it.
    EXPECT_FALSE(m.cmm_work);

    // The histogram request is consumed and makes an 8-bit image of the size.
    request.Setting.ColorSetting = 0;
    m.MakeHistgram = 1;
    ASSERT_EQ(m.Process2Init(request, 16, 4, 3, 0, nullptr), 0);
    EXPECT_EQ(m.MakeHistgram, 0);
    ASSERT_TRUE(m.histgram_work && m.smBitmapHistgram);
    EXPECT_EQ(m.smBitmapHistgram->width, 16);
    EXPECT_EQ(m.smBitmapHistgram->depth, 8);

    // A crop naming a user table that was never stored gets no user tone stage.
    crop().UserGamma = 5;
    // The slot is still empty after step 5, which gives -1. The stage of the call before was ended
    // at the start of that step.
    EXPECT_EQ(m.Process2Init(request, 16, 4, 3, 0, nullptr), -1);
    EXPECT_FALSE(m.user_gamma_work);
    m.ugt[5] = std::make_unique<UserGamma>();
    // A falling table cannot be mistaken for a gamma curve. Entry 0 holds 65535, so reading that
    // value at red[0] proves that the stored table was used.
    for (int i = 0; i < 65536; ++i) m.ugt[5]->Red[i] = m.ugt[5]->Green[i] = m.ugt[5]->Blue[i] = 65535 - i;
    ASSERT_EQ(m.Process2Init(request, 16, 4, 3, 0, nullptr), 0);
    ASSERT_TRUE(m.user_gamma_work);
    EXPECT_EQ(m.user_gamma_work->red[0], 65535);
}

// Stored user tables are converted in place when a request needs another gamma domain, and
// monitor_gamma_adjust remembers the domain they are in at the moment.
TEST_F(ChainSetup, UserTablesMoveBetweenGammaDomains) {
    m.spam->SCANFLOW = 2008;
    m.ugt[3] = std::make_unique<UserGamma>();
    // Halving is easy to follow through the conversions: input 1000 is stored as 500 before any of
    // them.
    for (int i = 0; i < 65536; ++i) m.ugt[3]->Red[i] = m.ugt[3]->Green[i] = m.ugt[3]->Blue[i] = i / 2;
    // Says that the stored table is in the 2.2 domain, so the first request below has to convert
    // it.
    m.monitor_gamma_adjust = 2.2;
    const SmBlock to1 = CreateGamma(65536, 65536, 0, 1, 2.2), to22 = CreateGamma(65536, 65536, 0, 1, 1 / 2.2);
    const auto* t1 = reinterpret_cast<const std::uint16_t*>(to1.get());
    const auto* t22 = reinterpret_cast<const std::uint16_t*>(to22.get());

    request.Setting.ColorSetting = 2;
    SmBlock linear = m.GetUserGammaTable(3, request);
    ASSERT_TRUE(linear);
    EXPECT_EQ(m.monitor_gamma_adjust, 1.0);
    const auto* l = reinterpret_cast<const std::uint16_t*>(linear.get());
    // The conversion applies to the table's output: entry 1000 holds 500 and becomes t1[500],
    // while the input index stays the same.
    for (int i : {0, 1000, 40000, 65535}) EXPECT_EQ(l[i], t1[i / 2]) << i;
    // The third plane starts at 2 * 65536, so this reads its entry 1000.
    EXPECT_EQ(l[2 * 65536 + 1000], t1[500]) << "all three planes";
    // The same table again in the same domain is not converted twice.
    EXPECT_EQ(std::memcmp(m.GetUserGammaTable(3, request).get(), linear.get(), kTone16BlockBytes), 0);

    request.Setting.ColorSetting = 0;
    SmBlock back = m.GetUserGammaTable(3, request);
    EXPECT_EQ(m.monitor_gamma_adjust, 2.2);
    const auto* b = reinterpret_cast<const std::uint16_t*>(back.get());
    // The way back starts from the converted table, not from a kept original. The expectation
    // therefore chains both curves, with the rounding of each, and does not ask for i / 2 again.
    for (int i : {0, 1000, 40000, 65535}) EXPECT_EQ(b[i], t22[t1[i / 2]]) << i;

    EXPECT_FALSE(m.GetUserGammaTable(4, request)) << "never stored";
    EXPECT_FALSE(m.GetUserGammaTable(61, request)) << "outside the 61 slots";
    // A negative slot number has to be refused as well, not just one past the end.
    EXPECT_FALSE(m.GetUserGammaTable(-1, request));
}

// ---- ImageProcess_Initialize and SetUpResize ----

TEST_F(ChainSetup, ScanWithoutReadyBitmapOrOfAnotherDepth) {
    m.ActionMode = kSMActionScan;
    EXPECT_EQ(m.ImageProcess_Initialize(request), kSMErrorNoWork);
    // The bitmap is there now but has 16 bits, while the fixture's output depth is 8.
    m.smBitmap08 = bitmap(8, 8, 3, 16, 300);
    EXPECT_EQ(m.ImageProcess_Initialize(request), kSMErrorNoWork);
}

// The ratio is the scan resolution divided by the crop's effective resolution: 1200 / 300 = 4, and
// with scale 50 the crop counts as 150, so 1200 / 150 = 8. Where a condition fails the ratio is 1,
// and the descreen stage is still set up.
TEST_F(ChainSetup, DescreenRatio) {
    const struct {
        const char* what;
        std::int32_t height, resolution, restype;
        double scale;
        std::int32_t ratio;
    } cases[] = {
        {"300 dpi at 1200: 4", 400, 300, 0, 100, 4},
        {"height not a multiple of 4", 402, 300, 0, 100, 1},
        {"250 dpi", 400, 250, 0, 100, 1},
        {"300 dpi is not a RESTYPE resolution", 400, 300, 1, 100, 1},
        {"400 dpi with RESTYPE: 3", 402, 400, 1, 100, 3},
        {"150 dpi by scale 50 of 300", 400, 300, 0, 50, 8},
    };
    for (const auto& c : cases) {
        recorder.calls.clear();
        // A height of 402 is not divisible by 4 but is by 3 (3 * 134), so it spoils the first
        // ratio and suits the RESTYPE row.
        scanOf(96, c.height, 3, 1200);
        m.spam->MOIRE = entry();
        m.spam->RESTYPE = c.restype;
        crop().Descreen = 1;
        crop().Resolution = c.resolution;
        crop().Scale = c.scale;
        // Overrides what scanOf set, so that the change to 1 checked below is the work of the
        // set-up.
        crop().RangeMode = 0;
        ASSERT_EQ(m.ImageProcess_Initialize(request), 0) << c.what;
        const Call* moire = recorder.find(kMoire);
        ASSERT_TRUE(moire) << c.what;
        EXPECT_EQ(moire->gip.level, c.ratio) << c.what;
        EXPECT_EQ(m.resize_flag, c.ratio != 1 ? 1 : 0) << c.what;
        EXPECT_EQ(crop().RangeMode, 1);
        // The crop rectangle shrinks with the ratio: 96 pixels become 24 at ratio 4, 32 at 3 and
        // 12 at 8.
        EXPECT_EQ(crop().ScanRect.width, 96.0 / c.ratio) << c.what;
        m.ImageProcess_Terminate(request);
    }
}

// Covers three outcomes: equal size without a stage, half size through the zoom plug-in, and a
// needed size change that no plug-in can do.
TEST_F(ChainSetup, ResizeOnlyWhenTheSizeChanges) {
    scanOf(64, 32, 3, 300);
    m.spam->ZOOM = entry();
    ASSERT_EQ(m.ImageProcess_Initialize(request), 0);
    EXPECT_EQ(recorder.find(kResize), nullptr);
    // Both members share one bitmap here, so no separate result has to be moved when the set-up
    // ends.
    EXPECT_EQ(m.smResultImage, m.smCropBuffer08) << "equal size: no new bitmap";
    m.ImageProcess_Terminate(request);

    scanOf(64, 32, 3, 600);
    // Half of 64 by 32, in line with going from 600 to 300 dpi.
    crop().ScanRect = {0, 0, 32, 16};
    crop().Resolution = 300;
    ASSERT_EQ(m.ImageProcess_Initialize(request), 0);
    const Call* resize = recorder.find(kResize);
    ASSERT_TRUE(resize);
    EXPECT_EQ(resize->args, (std::vector<double>{32, 16}));
    // The recorded descriptor is the copy taken during the call. The module's own gip_resize,
    // checked below, already describes the output with a width of 32.
    EXPECT_EQ(resize->gip.width, 64) << "the scaling stage sees the source";
    ASSERT_NE(m.smResultImage, m.smCropBuffer08);
    EXPECT_EQ(m.smResultImage->width, 32);
    EXPECT_EQ(m.smResultImage->resolution_x, 300);
    EXPECT_NE(m.smResultImage->fp, 0) << "on a temporary file";
    EXPECT_EQ(m.gip_resize.width, 32);
    m.ImageProcess_Terminate(request);
    EXPECT_EQ(m.smCropBuffer08->width, 32) << "the result becomes the crop buffer";
    EXPECT_FALSE(m.smResultImage);
    EXPECT_EQ(m.resizeWork, nullptr);

    // Without a zoom plug-in the size cannot change: the set-up fails rather than keep a corner.
    recorder.calls.clear();
    // The same request as above, so that the missing zoom entry is the single difference.
    scanOf(64, 32, 3, 600);
    m.spam->ZOOM.reset();
    crop().ScanRect = {0, 0, 32, 16};
    crop().Resolution = 300;
    EXPECT_EQ(m.ImageProcess_Initialize(request), sm_chain::kNoBitmap);
    EXPECT_EQ(recorder.find(kResize), nullptr);
    m.ImageProcess_Terminate(request);
}

// The packed black-and-white stage of a scan takes its threshold from the crop, and the value is
// moved into the domain of the data.
TEST_F(ChainSetup, BlackAndWhiteByColourModeAndGeneration) {
    const struct {
        const char* what;
        std::int32_t scanflow, colorMode, actionMode, onePass, threshold;
        bool stage;
        std::int32_t pack, T;
    } cases[] = {
        {"colour never", 2008, 2, 2, 0, 128, false, 0, 0},
        {"2007 scan packs", 2007, 0, 2, 0, 128, true, 1, 128},
        {"2008 shifts T", 2008, 0, 2, 0, 128, true, 1, 128 << 8},
        {"2007 one-pass moves T", 2007, 0, 2, 1, 128, true, 1,
         std::int32_t(65535 * std::pow(128 * 256.0 / 65535, 1 / 2.2) / 256)},
    };
    for (const auto& c : cases) {
        // One sample per pixel in all rows, also in the colour row, so that the colour mode and
        // not the sample count decides.
        scanOf(16, 8, 1, 300);
        m.spam->SCANFLOW = c.scanflow;
        request.Setting.ColorMode = c.colorMode;
        request.OnePass = c.onePass;
        if (c.onePass) {
            // The second pass of a one-pass feeder page: the page is the input, no per-crop bitmaps.
            m.FA_ADF_MODE = 2;
            m.ADF_Page = 1;
            m.FA_ADF_ReadLines = 8;
            // All three members share the page bitmap, which lives until the last of them lets go.
            m.smBitmapOnePass = m.smCropBuffer16 = m.smBitmap08;
        }
        crop().Threshold = c.threshold;
        ASSERT_EQ(m.ImageProcess_Initialize(request), 0) << c.what;
        // ASSERT, since the checks in the block below read through the slot.
        ASSERT_EQ(bool(m.blackWhite_work), c.stage) << c.what;
        if (c.stage) {
            EXPECT_EQ(m.blackWhite_work->pack, c.pack) << c.what;
            // For T = 128: the 2007 scan keeps 128 and the 2008 scan uses 128 << 8 = 32768. In the
            // one-pass row 32768 / 65535 is about 0.5, its power 1 / 2.2 about 0.73, and 65535
            // times that over 256 is cut down to 186.
            EXPECT_EQ(m.blackWhite_work->threshold, c.T) << c.what;
        }
        m.ImageProcess_Terminate(request);
        // The feeder state belongs to the module and not to the row, so it is set back here before
        // anything else runs.
        m.FA_ADF_MODE = 0;
        m.smBitmapOnePass.reset();
    }
}

// The number of lines read from the feeder picks the width of a window, which is then centred on
// the page bitmap.
TEST_F(ChainSetup, OnePassFeederPageWindow) {
    const struct {
        std::int32_t lines, windowWidth;
    } cases[] = {{825, 637}, {877, 620}};  // at 75 dpi: 105600 and 112256 in 1/9600 inch
    // At 75 dpi one line is 9600 / 75 = 128 units, so 825 lines are 105600 units, or 11 inches.
    for (const auto& c : cases) {
        m.ActionMode = kSMActionScan;
        request.OnePass = 1;
        request.Setting.ColorMode = 2;
        m.FA_ADF_MODE = 2;
        // Page 1 makes the set-up choose the window afresh, so the second row is not bound by the
        // first.
        m.ADF_Page = 1;
        m.FA_ADF_ReadLines = c.lines;
        m.smBitmapOnePass = bitmap(650, c.lines, 3, 8, 75);
        m.smCropBuffer16 = m.smBitmapOnePass;
        ASSERT_EQ(m.ImageProcess_Initialize(request), 0);
        EXPECT_EQ(m.smBitmapOnePass->width, c.windowWidth);
        // Integer division puts an odd pixel on the right: (650 - 637) / 2 = 6 and (650 - 620) / 2
        // = 15.
        EXPECT_EQ(m.smBitmapOnePass->offsetX, (650 - c.windowWidth) / 2);
        EXPECT_EQ(m.smBitmapOnePass->height, c.lines);
        m.ImageProcess_Terminate(request);
    }
    // A later page reuses the first page's window.
    m.ADF_Page = 2;
    // So few lines give no hint of the page size. The 620 expected below comes from the last row
    // of the table above, so reordering the rows changes this expectation.
    m.FA_ADF_ReadLines = 10;
    m.smBitmapOnePass = bitmap(650, 877, 3, 8, 75);
    m.smCropBuffer16 = m.smBitmapOnePass;
    ASSERT_EQ(m.ImageProcess_Initialize(request), 0);
    EXPECT_EQ(m.smBitmapOnePass->width, 620);
    m.ImageProcess_Terminate(request);
}

// Automatic fixing chooses between a document and a photo stage by the source type of the target
// crop, and the document stage takes over work that other stages would do.
TEST_F(ChainSetup, AutoFineDocumentReplacesToneAndFirstHueStage) {
    scanOf(16, 8, 3, 300);
    m.spam->HSL = entry();
    m.spam->TDG = entry();
    m.spam->AUSM = entry();
    crop().AUTOFINE = 1;
    // Tone and sharpening are requested and the sharpening plug-in is listed, so their absence
    // from the recorded stages comes from the document fix replacing them.
    crop().AutoTone = 1;
    crop().UnsharpMask = 1;
    crop().HSLCyanRed = 5;
    // Indexed like the crops: entry 1 belongs to the target crop. The value 1 leads to the
    // document stage here and 2 to the photo stage below.
    m.SourceType[1] = 1;
    // Differs from the fixture's 2.2, so finding 1.8 in the options shows that it came from the
    // request.
    request.Setting.MonitorGamma = 1.8;
    ASSERT_EQ(m.ImageProcess_Initialize(request), 0);
    EXPECT_EQ(crop().AUTOFINEDOCUMENT, 1);
    // The set-up writes these decisions into the request's own crop, so a caller sees changed
    // settings afterwards.
    EXPECT_EQ(crop().AutoTone, 0);
    EXPECT_EQ(crop().UnsharpMask, 0);
    // The hue stage still runs, but after the document fix and in the second slot, which the two
    // slot checks below confirm.
    EXPECT_EQ(recorder.stages(), (std::vector<Stage>{kDoc, kHSL}));
    EXPECT_EQ(recorder.find(kDoc)->args, (std::vector<double>{1.8}));
    EXPECT_EQ(recorder.find(kHSL)->args, (std::vector<double>{5, 0, 0, 0}));
    EXPECT_EQ(m.hslWork, nullptr);
    EXPECT_NE(m.hslWork2, nullptr);
    m.ImageProcess_Terminate(request);

    // A photo in colour gets the photo auto-fix: FDP before VXM.
    recorder.calls.clear();
    // Assigns into the existing crop record, which drops the flags that the first half left
    // behind. The geometry is lost as well and has to be set again.
    crop() = CropSetting{};
    crop().AUTOFINE = 1;
    crop().Resolution = 300;
    crop().ScanRect = {0, 0, 16, 8};
    crop().RangeMode = 1;
    m.smBitmap08 = bitmap(16, 8, 3, 8, 300);
    m.SourceType[1] = 2;
    // VXM is the only one of the two listed here, so its entry must be passed and the flag must be
    // 1.
    m.spam->VXM = entry();
    ASSERT_EQ(m.ImageProcess_Initialize(request), 0);
    ASSERT_TRUE(recorder.find(kPhoto));
    EXPECT_EQ(recorder.find(kPhoto)->entry, m.spam->VXM.get());
    EXPECT_EQ(recorder.find(kPhoto)->args.back(), 1) << "the VXM flag";
    EXPECT_FALSE(recorder.find(kPhoto)->paths[0].empty());
    m.ImageProcess_Terminate(request);
}

// Checks the order and the options of the film stages, then what a quarter turn does to the
// result, and finally two ways the set-up can fail.
TEST_F(ChainSetup, FilmCleanUpOptionsAndRotation) {
    scanOf(16, 8, 3, 300);
    request.InputSource = kSMSourceFilmNegative;
    // Colour setting 2 keeps the data linear, which is why the gamma values recorded below are
    // 1.0.
    request.Setting.ColorSetting = 2;
    m.spam->TIVA = entry();
    m.spam->IR = entry();
    m.spam->SIR = entry();
    m.spam->ROTATE = entry();
    m.tiva_version = 2;
    m.progress_range = 90;
    crop().ReduceDust = 3;
    crop().IRScan = 4;
    crop().SIRScan = 2;
    crop().Rotation = 1;
    ASSERT_EQ(m.ImageProcess_Initialize(request), 0);
    // The rotation comes last, so the three stages before it see the page in its scanned
    // orientation.
    EXPECT_EQ(recorder.stages(), (std::vector<Stage>{kTiva, kIR, kSIR, kRotate}));
    EXPECT_EQ(recorder.find(kTiva)->gip.level, 1);
    EXPECT_EQ(recorder.find(kTiva)->args, (std::vector<double>{1.0, 2}));
    // The order is progress start, progress span, gamma and film flag, as descriptorCall stores
    // it.
    EXPECT_EQ(recorder.find(kIR)->args, (std::vector<double>{54, 26, 1.0, 1}));
    EXPECT_EQ(recorder.find(kIR)->paths.size(), 4u);
    EXPECT_EQ(recorder.find(kSIR)->args, (std::vector<double>{90, 60, 1.0, 1}));
    EXPECT_EQ(recorder.find(kRotate)->args, (std::vector<double>{1, 0, 0}));
    // The descriptor is shared by several stages, so an option record left on it would be seen by
    // the next one.
    EXPECT_EQ(m.gip_raw.optionType, 0) << "the option record is taken off again";
    // A quarter turn makes a file-backed result of the turned size.
    ASSERT_NE(m.smResultImage, m.smCropBuffer08);
    // 16 by 8 turned by a quarter gives 8 by 16.
    EXPECT_EQ(m.smResultImage->width, 8);
    EXPECT_EQ(m.smResultImage->height, 16);
    EXPECT_NE(m.smResultImage->fp, 0);
    EXPECT_EQ(m.smCropBuffer08->GetBitmapPointer(), nullptr);
    m.ImageProcess_Terminate(request);

    // Without a rotation stage nothing turns the page: the result keeps its shape.
    scanOf(16, 8, 3, 300);
    // The crop still asks for the quarter turn. Only the plug-in entry is gone, and the result
    // must not take the turned size.
    m.spam->ROTATE.reset();
    ASSERT_EQ(m.ImageProcess_Initialize(request), 0);
    EXPECT_EQ(m.rotateWork, nullptr);
    EXPECT_EQ(m.smResultImage->width, 16);
    EXPECT_EQ(m.smResultImage->height, 8);
    m.ImageProcess_Terminate(request);

    // The Tiva adapter missing while TIVA is listed: the set-up cannot be completed.
    scanOf(16, 8, 3, 300);
    // Switches off the other stages so that the missing Tiva adapter alone decides the result; the
    // dust setting stays on and still asks for it.
    crop().IRScan = crop().SIRScan = crop().Rotation = 0;
    m.stage_adapters.Tiva_initialze = nullptr;
    EXPECT_EQ(m.ImageProcess_Initialize(request), kSMErrorStartUp);
    scanOf(16, 8, 3, 300);
    recorder.results[kIR] = 0x03000007;
    // Put back so that this stage succeeds and the failure comes from the one after it. Its open
    // record is then left for TearDown to end.
    m.stage_adapters.Tiva_initialze = descriptorInit<kTiva>;
    crop().IRScan = 3;
    EXPECT_EQ(m.ImageProcess_Initialize(request), 0x03000007);
    EXPECT_EQ(m.IRWork, nullptr);
}

// Ending must work on a module that never set anything up, and doing it twice must have the same
// effect as once.
TEST_F(ChainSetup, ClearWithoutStagesAndTerminatesTwice) {
    m.ImageProcess_Clear();
    m.Process1Term();
    m.Process2Term();
    EXPECT_EQ(m.ImageProcess_Terminate(request), 0);
    scanOf(16, 8, 3, 300);
    m.spam->HSL = entry();
    crop().HSLSaturation = 1;
    ASSERT_EQ(m.ImageProcess_Initialize(request), 0);
    ASSERT_NE(m.hslWork, nullptr);
    m.ImageProcess_Clear();
    // The slot is empty by now. If the terminator ran again, the live count below would be -1 and
    // not 0.
    m.ImageProcess_Clear();
    EXPECT_EQ(m.hslWork, nullptr);
    EXPECT_EQ(recorder.live, 0);
}

}  // namespace
