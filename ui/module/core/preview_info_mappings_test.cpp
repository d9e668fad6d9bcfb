// The value mappings against the tables as the tabs' menus number them. Expected values are
// written from the tables, one row per menu value.
#include <gtest/gtest.h>

#include <cstring>

#include "ui/module/base/setting_to_sm.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/models/preference_info.h"

namespace {

using namespace uim;

// Written out again as numbers because the mapping constants are local to their own source file. A
// change to a code there makes these tests fail instead of moving along with it.
constexpr std::int32_t P = 0x3000, M = 0x2000, T = 0x1000;

struct BasicExpect {
    // The rows below are filled by position, so the order here must match the column heading. The
    // group column holds the preference key, 0, 1 or 3, not the setting stored under it.
    std::int32_t input, image, previewColour, scanColour, bits, imageDoc, cropDoc, uiDoc, group;
    bool thumbOnePass, feeder;
};
// value:            input image prev scan bits  image-doc crop-doc UIDoc group(code) thumb feeder
const BasicExpect kBasic[] = {
    /* 0 */ {0, 0, 2, 2, 8, P, P, 1, 3, true, false},
    /* 1 */ {0, 0, 2, 3, 8, T, M, 2, 3, true, false},
    /* 2 */ {0, 0, 0, 0, 1, T, T, 3, 0, true, false},
    /* 3 */ {0, 0, 1, 1, 8, T, T, 4, 1, true, false},
    /* 4 */ {3, 1, 2, 2, 8, P, P, 8, 3, false, false},
    /* 5 */ {4, 1, 2, 2, 8, P, P, 7, 3, false, false},
    /* 6 */ {1, 0, 2, 2, 8, T, T, 5, 3, false, true},
    /* 7 */ {1, 0, 1, 1, 8, T, T, 31, 1, false, true},
    /* 8 */ {1, 0, 2, 2, 8, T, T, 5, 3, false, true},
    /* 9 */ {1, 0, 1, 1, 8, T, T, 31, 1, false, true},
    /* 10 */ {2, 0, 2, 2, 8, T, T, 6, 3, false, true},
    /* 11 */ {2, 0, 1, 1, 8, T, T, 32, 1, false, true},
    /* 12 */ {0, 0, 1, 1, 8, T, T, 3, 1, true, false},
    /* 13 */ {0, 0, 2, 2, 8, T, T, 33, 3, true, false},
};

// A preference whose colour-matching choice tells the three groups apart: 10 + the group's code.
ZEZ1800_PreferenceInfo groupsPreference() {
    // Each stored setting differs from its key, so a mapping that returned the group code without
    // asking the preference would fail: group 3 has to come back as 13.
    ZEZ1800_PreferenceInfo pref;
    pref.setColorSetting(0, 10);
    pref.setColorSetting(1, 11);
    pref.setColorSetting(3, 13);
    return pref;
}

// Runs every basic menu value through each mapping that uses the table, then checks values just
// outside it. Model, preference and crop are set so that a feeder row and a non-feeder row give
// different results.
TEST(uim_mappings, BasicSourceTable) {
    ZEZ1800_PreviewInfo m;
    // A positive count is needed to tell feeder rows, which give 3, from the others, which give 0.
    m.setADFPrefetch(3);
    const ZEZ1800_PreferenceInfo pref = groupsPreference();
    auto crop = ZEZ1800_CropInfo::init();
    // Crop value 4 maps to 2. With document correction off, the row's feeder flag alone decides
    // between 2 and 0 in the loop.
    crop->setCopyGamma(4);
    crop->setAutoDocCorrect(0);
    for (std::int32_t v = 0; v < 14; ++v) {
        // Adds the menu value to any failure message, since the expectations below don't name the
        // row.
        SCOPED_TRACE(v);
        const BasicExpect& e = kBasic[v];
        EXPECT_EQ(m.getInputSourceToSM(v, kRequestBasic), e.input);
        EXPECT_EQ(m.getImageSourceToSM(v, kRequestBasic), e.image);
        EXPECT_EQ(m.getColorModeToSM_scanMode_type(v, kRequestBasic, 0), e.previewColour);
        EXPECT_EQ(m.getColorModeToSM_scanMode_type(v, kRequestBasic, 1), e.scanColour);
        // The untyped call must agree with the preview column. Row 1, with preview 2 and scan 3,
        // is the one that would expose a mix-up.
        EXPECT_EQ(m.getColorModeToSM(v, kRequestBasic), e.previewColour);
        EXPECT_EQ(m.getBitDepthToSM(v, kRequestBasic), e.bits);
        EXPECT_EQ(m.getImageDocumentTypeToSM(v, kRequestBasic), e.imageDoc);
        EXPECT_EQ(m.getCropImageDocumetType_imageSource_colSet_sMode(0, v, 0, kRequestBasic), e.cropDoc);
        // With colour setting 1 the feeder rows lose their document type and the others keep it;
        // the line above covers setting 0, where all rows keep theirs.
        EXPECT_EQ(m.getCropImageDocumetType_imageSource_colSet_sMode(0, v, 1, kRequestBasic), e.feeder ? 0 : e.cropDoc);
        EXPECT_EQ(m.getCropImageDocumetType_imageSource_sMode(0, v, kRequestBasic), e.cropDoc);
        // Only the source matters in basic mode; the remaining settings are filled in with values
        // that would affect the advanced or multi-scan result.
        EXPECT_EQ(m.getUISettingDocumentToSM(v, 0, 3, true, 1, 2, 1, kRequestBasic), e.uiDoc);
        EXPECT_EQ(m.getColorSettingToSM(v, &pref, kRequestBasic), 10 + e.group);
        EXPECT_EQ(m.getOnePassToSM(v, false, kRequestBasic, true), e.thumbOnePass ? 8 : 0);
        // Multi-crop without a thumbnail gives 1 for every row, film included, because the row's
        // flag counts only together with a thumbnail.
        EXPECT_EQ(m.getOnePassToSM(v, true, kRequestBasic, false), 1);
        EXPECT_EQ(m.getADFPrefetch(v, kRequestBasic), e.feeder ? 3 : 0);
        EXPECT_EQ(m.getCopyGammaToSM(v, 3, 0, crop.get(), kRequestBasic), e.feeder ? 2 : 0);
    }
    // 14 is the first value past the table and -1 lies below it, so both ends of the bounds check
    // are covered. Colour and depth must fall back to 2 and 8, not to 0.
    for (std::int32_t v : {14, 100, -1}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(m.getInputSourceToSM(v, kRequestBasic), 0);
        EXPECT_EQ(m.getImageSourceToSM(v, kRequestBasic), 0);
        EXPECT_EQ(m.getImageDocumentTypeToSM(v, kRequestBasic), 0);
        EXPECT_EQ(m.getUISettingDocumentToSM(v, 0, 3, true, 1, 2, 1, kRequestBasic), 0);
        EXPECT_EQ(m.getColorModeToSM_scanMode_type(v, kRequestBasic, 1), 2);
        EXPECT_EQ(m.getBitDepthToSM(v, kRequestBasic), 8);
    }
}

// Covers the advanced tab's computed rules. The source mappings are indexed by the source menu,
// while depth and colour are indexed by the colour mode, hence two loops with different ranges.
TEST(uim_mappings, AdvancedTab) {
    ZEZ1800_PreviewInfo m;
    // Indexed by the menu's source: 0 is the platen, 1 to 4 film, 5 and 6 the feeder. The next two
    // arrays use the same index.
    const std::int32_t input[] = {0, 3, 4, 5, 6, 1, 2};
    const std::int32_t image[] = {0, 1, 1, 1, 1, 0, 0};
    const std::int32_t imageDoc[] = {0, P, P, P, P, T, T};
    for (std::int32_t s = 0; s < 7; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(m.getInputSourceToSM(s, kRequestAdvanced), input[s]);
        EXPECT_EQ(m.getImageSourceToSM(s, kRequestAdvanced), image[s]);
        EXPECT_EQ(m.getImageDocumentTypeToSM(s, kRequestAdvanced), imageDoc[s]);
    }
    // The first value past the seven choices must give 0 and not read beyond the lookup array.
    EXPECT_EQ(m.getInputSourceToSM(7, kRequestAdvanced), 0);
    // colour mode -> bits, preview colour, scan colour
    const std::int32_t bits[] = {1, 8, 16, 8, 16, 8};
    // Differs from the scan array in the last entry alone: colour mode 5 previews as 2 and scans
    // as 3.
    const std::int32_t preview[] = {0, 1, 1, 2, 2, 2};
    const std::int32_t scan[] = {0, 1, 1, 2, 2, 3};
    for (std::int32_t c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(m.getBitDepthToSM(c, kRequestAdvanced), bits[c]);
        EXPECT_EQ(m.getColorModeToSM_scanMode_type(c, kRequestAdvanced, 0), preview[c]);
        EXPECT_EQ(m.getColorModeToSM_scanMode_type(c, kRequestAdvanced, 1), scan[c]);
    }
    // An unknown colour mode gets 2 even for a scan; the 3 belongs to mode 5 alone.
    EXPECT_EQ(m.getColorModeToSM_scanMode_type(9, kRequestAdvanced, 1), 2);
    // One-pass: thumbnails only on the platen.
    EXPECT_EQ(m.getOnePassToSM(0, true, kRequestAdvanced, true), 8);
    // Film ignores the thumbnail request, so multi-crop decides and gives 1; the same flags on the
    // platen gave 8.
    EXPECT_EQ(m.getOnePassToSM(1, true, kRequestAdvanced, true), 1);
    EXPECT_EQ(m.getOnePassToSM(0, false, kRequestAdvanced, false), 0);
    // The colour-matching choice of the colour mode itself.
    ZEZ1800_PreferenceInfo pref;
    // Keys 2 and 4 aren't group codes, so these entries are reached only if the colour mode is
    // used unchanged as the key.
    pref.setColorSetting(2, 2);
    pref.setColorSetting(4, 1);
    EXPECT_EQ(m.getColorSettingToSM(2, &pref, kRequestAdvanced), 2);
    EXPECT_EQ(m.getColorSettingToSM(4, &pref, kRequestAdvanced), 1);
}

// Advanced source 3 goes out as 5 and the reader gives it back as 3.
TEST(uim_mappings, AdvancedFilmSourceReadsBackAsThree) {
    // Sends the mapped code through the dictionary writer and reader, so it checks the mapping
    // together with that conversion and not by itself.
    ZEZ1800_PreviewInfo m;
    ScanInfo s;
    s.InputSource = m.getInputSourceToSM(3, kRequestAdvanced);
    EXPECT_EQ(s.InputSource, 5);
    ScanInfo back;
    // ASSERT stops the test if reading fails, since the check on back would then say little about
    // the conversion.
    ASSERT_EQ(UIM_GetDictionary_ScanInfo(UIM_CreateDictionary_ScanInfoDT(&s, false, false), back), 0);
    EXPECT_EQ(back.InputSource, 3);
    // Film choice 4 makes the same trip: it goes out as 6 and comes back as 4.
    s.InputSource = m.getInputSourceToSM(4, kRequestAdvanced);
    ASSERT_EQ(UIM_GetDictionary_ScanInfo(UIM_CreateDictionary_ScanInfoDT(&s, false, false), back), 0);
    EXPECT_EQ(back.InputSource, 4);
}

// Walks the seven multi-scan values. The pre-read count and colour group are checked in the same
// loop because they must not vary with the value in this mode.
TEST(uim_mappings, MultiScanTable) {
    ZEZ1800_PreviewInfo m;
    m.setADFPrefetch(2);
    struct Row {
        // Filled by position. There are no crop or UI-document columns, as the multi-scan table
        // holds neither.
        std::int32_t input, image, previewColour, scanColour, bits, imageDoc, onePass;
    };
    const Row rows[] = {
        {0, 0, 2, 2, 8, 0, 2}, {0, 0, 1, 1, 8, 0, 2}, {0, 0, 0, 0, 1, T, 2}, {0, 0, 3, 3, 8, 0, 2},
        {0, 0, 1, 1, 8, 0, 2}, {3, 1, 2, 2, 8, 0, 4}, {4, 1, 2, 2, 8, 0, 4},
    };
    ZEZ1800_PreferenceInfo pref = groupsPreference();
    for (std::int32_t v = 0; v < 7; ++v) {
        SCOPED_TRACE(v);
        const Row& e = rows[v];
        EXPECT_EQ(m.getInputSourceToSM(v, kRequestMultiScan), e.input);
        EXPECT_EQ(m.getImageSourceToSM(v, kRequestMultiScan), e.image);
        EXPECT_EQ(m.getColorModeToSM_scanMode_type(v, kRequestMultiScan, 0), e.previewColour);
        EXPECT_EQ(m.getColorModeToSM_scanMode_type(v, kRequestMultiScan, 1), e.scanColour);
        EXPECT_EQ(m.getBitDepthToSM(v, kRequestMultiScan), e.bits);
        EXPECT_EQ(m.getImageDocumentTypeToSM(v, kRequestMultiScan), e.imageDoc);
        // Both flags are false here, yet the result is 2 or 4, because this mode takes the code
        // from the table alone.
        EXPECT_EQ(m.getOnePassToSM(v, false, kRequestMultiScan, false), e.onePass);
        // The colour group for every value; every value counts as a feeder source.
        EXPECT_EQ(m.getColorSettingToSM(v, &pref, kRequestMultiScan), 13);
        EXPECT_EQ(m.getADFPrefetch(v, kRequestMultiScan), 2);
    }
}

// Modes without a table must give the fallbacks for any value. The frame picker, mode 3, differs
// in the colour setting, which is checked after the loops.
TEST(uim_mappings, FramePickerAndOtherModes) {
    ZEZ1800_PreviewInfo m;
    ZEZ1800_PreferenceInfo pref = groupsPreference();
    for (std::int32_t mode : {3, 4, -1}) {
        SCOPED_TRACE(mode);
        // Values 0, 4 and 6 belong to different source kinds in the basic table. Value 4 would
        // give input source 3 and value 6 would give 1 if the lookup ran, so a 0 shows that it
        // didn't.
        for (std::int32_t v : {0, 4, 6}) {
            EXPECT_EQ(m.getInputSourceToSM(v, mode), 0);
            EXPECT_EQ(m.getImageSourceToSM(v, mode), 0);
            EXPECT_EQ(m.getImageDocumentTypeToSM(v, mode), 0);
            EXPECT_EQ(m.getBitDepthToSM(v, mode), 8);
            EXPECT_EQ(m.getColorModeToSM_scanMode_type(v, mode, 1), 2);
            EXPECT_EQ(m.getUISettingDocumentToSM(v, 0, 3, true, 1, 2, 1, mode), 0);
        }
    }
    EXPECT_EQ(m.getColorSettingToSM(0, &pref, 3), 10);
    EXPECT_EQ(m.getColorSettingToSM(1, &pref, 3), 11);
    // Values other than 0 and 1 fall into the colour group, so 2 asks for key 3 and gets 13.
    EXPECT_EQ(m.getColorSettingToSM(2, &pref, 3), 13);
    // A null preference must give 0 without being dereferenced.
    EXPECT_EQ(m.getColorSettingToSM(0, nullptr, 0), 0);
}

// Small mappings are checked as lists of inputs and results. Failures print the inputs, because
// the loops don't use SCOPED_TRACE.
TEST(uim_mappings, FurtherMappings) {
    ZEZ1800_PreviewInfo m;
    // value -> result
    const std::pair<std::int32_t, std::int32_t> autoExit[] = {{0, 1}, {1, 0}, {2, 2}, {3, 0}, {-1, 0}};
    // Choice 1 gives the same 0 as the unknown values 3 and -1.
    for (auto [v, r] : autoExit) EXPECT_EQ(m.getAutoExitToSM(v), r) << v;
    const std::pair<std::int32_t, std::int32_t> destination[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {-1, 0}};
    for (auto [v, r] : destination) EXPECT_EQ(m.getDestinationToSM(v), r) << v;

    struct AutoTone {
        std::int32_t adjust, mode, result;
    };
    // Basic mode gives 1 whatever the adjustment, even 0. Advanced needs a non-zero adjustment,
    // and modes 2 and 3 give 0.
    for (auto [adjust, mode, result] : {AutoTone{0, 0, 1}, AutoTone{3, 0, 1}, AutoTone{0, 1, 0}, AutoTone{2, 1, 1},
                                        AutoTone{2, 2, 0}, AutoTone{2, 3, 0}})
        EXPECT_EQ(m.getAutoToneToSM(adjust, mode), result) << adjust << " " << mode;

    struct FilmDetect {
        std::int32_t value, mode, result;
    };
    // Value 2 gives -1 in modes 0 and 1 but 0 in mode 3, and value 1 does the reverse, so swapping
    // the two rules would fail.
    for (auto [value, mode, result] :
         {FilmDetect{0, 0, 1}, FilmDetect{1, 0, 0}, FilmDetect{2, 0, -1}, FilmDetect{0, 1, 1}, FilmDetect{2, 1, -1},
          FilmDetect{3, 1, 0}, FilmDetect{1, 3, -1}, FilmDetect{0, 3, 0}, FilmDetect{2, 3, 0}, FilmDetect{0, 2, 0}})
        EXPECT_EQ(m.getFilmDetectAreaToSM(value, mode), result) << value << " " << mode;

    struct Rotation {
        std::int32_t source, direction, mode, result;
    };
    // The last two rows differ from a passing row in one input each, source 4 instead of 5 and
    // mode 0 instead of 1, and both must drop to 0.
    for (auto [s, d, mode, r] :
         {Rotation{5, 1, 1, 1}, Rotation{6, 1, 1, 1}, Rotation{5, 0, 1, 0}, Rotation{4, 1, 1, 0}, Rotation{5, 1, 0, 0}})
        EXPECT_EQ(m.getADFRotationToSM(s, d, mode), r) << s << d << mode;

    struct Invert {
        std::int32_t source, direction, binding;
        bool revised;
        std::int32_t mode, result;
    };
    // For direction 1 both bindings appear with the revised flag set and clear, which covers its
    // swap. The last three rows fail on direction, source and mode in turn.
    for (auto [s, d, b, rev, mode, r] :
         {Invert{6, 0, 0, false, 1, 1}, Invert{6, 0, 1, false, 1, 0}, Invert{6, 1, 0, true, 1, 1},
          Invert{6, 1, 0, false, 1, 0}, Invert{6, 1, 1, true, 1, 0}, Invert{6, 1, 1, false, 1, 1},
          Invert{6, 2, 0, true, 1, 0}, Invert{5, 0, 0, false, 1, 0}, Invert{6, 0, 0, false, 0, 0}})
        EXPECT_EQ(m.getADFInvertToSM(s, d, b, rev, mode), r) << s << d << b << rev << mode;
}

// Checks that a setting below 1 gives 0 for every source in all four modes, and that a positive
// one is passed on unchanged for feeder sources.
TEST(uim_mappings, FeederPreReadNeverBelowOne) {
    for (std::int32_t setting : {-1, 0}) {
        // A new model for each setting keeps one round's value out of the next.
        ZEZ1800_PreviewInfo m;
        m.setADFPrefetch(setting);
        for (std::int32_t mode : {0, 1, 2, 3})
            for (std::int32_t source = 0; source < 14; ++source) EXPECT_EQ(m.getADFPrefetch(source, mode), 0);
    }
    // With a positive setting, advanced sources 5 and 6 get the count and film source 4, just
    // below them, gets 0. The frame picker gives 0 even for source 6.
    ZEZ1800_PreviewInfo m;
    m.setADFPrefetch(5);
    EXPECT_EQ(m.getADFPrefetch(5, kRequestAdvanced), 5);
    EXPECT_EQ(m.getADFPrefetch(6, kRequestAdvanced), 5);
    EXPECT_EQ(m.getADFPrefetch(4, kRequestAdvanced), 0);
    EXPECT_EQ(m.getADFPrefetch(6, kRequestFramePicker), 0);
}

// Changes one condition at a time from a passing case, so a failure points at the condition that
// broke. The crop object is shared and changed along the way, so the order of the steps matters.
TEST(uim_mappings, CopyGamma) {
    ZEZ1800_PreviewInfo m;
    auto crop = ZEZ1800_CropInfo::init();
    // The crop's value 2 -> 1, 4 -> 2, others 0.
    for (auto [v, r] : {std::pair{2, 1}, std::pair{4, 2}, std::pair{1, 0}, std::pair{0, 0}}) {
        // This first loop relies on the document correction of a newly made crop being 0; basic
        // mode would otherwise give 0 for every row.
        crop->setCopyGamma(v);
        EXPECT_EQ(m.getCopyGammaToSM(6, 3, 0, crop.get(), kRequestBasic), r);
    }
    // The loop ended with copy gamma 0, so it must be set again before the cases below can give 1.
    crop->setCopyGamma(2);
    // Basic: feeder sources, choice 0, document correction off.
    EXPECT_EQ(m.getCopyGammaToSM(11, 0, 0, crop.get(), kRequestBasic), 1);
    // Sources 5 and 12 sit on either side of the feeder range 6 to 11.
    EXPECT_EQ(m.getCopyGammaToSM(5, 3, 0, crop.get(), kRequestBasic), 0);
    EXPECT_EQ(m.getCopyGammaToSM(12, 3, 0, crop.get(), kRequestBasic), 0);
    // A colour setting other than 0 switches copy gamma off even for a feeder source.
    EXPECT_EQ(m.getCopyGammaToSM(6, 3, 1, crop.get(), kRequestBasic), 0);
    // Stays on for the advanced checks that follow. Their result of 1 therefore also shows that
    // document correction doesn't matter there.
    crop->setAutoDocCorrect(1);
    EXPECT_EQ(m.getCopyGammaToSM(6, 3, 0, crop.get(), kRequestBasic), 0);
    // Advanced: feeder sources, colour modes 1 and 3, choice 0 (document correction not asked).
    EXPECT_EQ(m.getCopyGammaToSM(5, 1, 0, crop.get(), kRequestAdvanced), 1);
    EXPECT_EQ(m.getCopyGammaToSM(6, 3, 0, crop.get(), kRequestAdvanced), 1);
    // Colour modes 1 and 3 are accepted and 2 is not, although it lies between them; a range test
    // in place of the two comparisons would fail here.
    EXPECT_EQ(m.getCopyGammaToSM(6, 2, 0, crop.get(), kRequestAdvanced), 0);
    EXPECT_EQ(m.getCopyGammaToSM(0, 3, 0, crop.get(), kRequestAdvanced), 0);
    EXPECT_EQ(m.getCopyGammaToSM(6, 3, 2, crop.get(), kRequestAdvanced), 0);
    EXPECT_EQ(m.getCopyGammaToSM(6, 3, 0, crop.get(), kRequestMultiScan), 0);
    EXPECT_EQ(m.getCopyGammaToSM(6, 3, 0, nullptr, kRequestBasic), 0);
}

// Covers both versions of the crop document type, with and without the colour setting. The rows
// follow the order of the branches, from setting 2 to the settings that give 0.
TEST(uim_mappings, CropDocumentTypeAdvanced) {
    ZEZ1800_PreviewInfo m;
    struct Row {
        // The choice column is the colour setting argument. It decides first, so the same platen
        // adjustment 2 gives P for choice 0 and nothing for choices 1 and 2.
        std::int32_t adjust, source, choice, result;
    };
    const Row rows[] = {
        // choice 2: film photo, else none
        {0, 1, 2, P},
        {3, 4, 2, P},
        {2, 0, 2, 0},
        {0, 5, 2, 0},
        // choice 0, platen by colour adjustment
        {1, 0, 0, 0},
        {2, 0, 0, P},
        {3, 0, 0, T},
        {4, 0, 0, M},
        {5, 0, 0, T},
        {0, 0, 0, 0},
        // choice 0, film: photo for adjustment 0 or 2
        {0, 2, 0, P},
        {2, 3, 0, P},
        {3, 1, 0, 0},
        // choice 0, feeder
        {0, 5, 0, T},
        {4, 6, 0, T},
        // any other choice
        {2, 0, 1, 0},
        {0, 5, 1, 0},
        {0, 1, 1, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(m.getCropImageDocumetType_imageSource_colSet_sMode(r.adjust, r.source, r.choice, kRequestAdvanced),
                  r.result)
            << r.adjust << " " << r.source << " " << r.choice;
    // The inputs that give P in advanced mode give 0 in multi-scan, as the mode is tested before
    // the adjustment.
    EXPECT_EQ(m.getCropImageDocumetType_imageSource_colSet_sMode(2, 0, 0, kRequestMultiScan), 0);
    // Without the choice: feeder text, otherwise the platen rule.
    EXPECT_EQ(m.getCropImageDocumetType_imageSource_sMode(0, 6, kRequestAdvanced), T);
    EXPECT_EQ(m.getCropImageDocumetType_imageSource_sMode(4, 0, kRequestAdvanced), M);
    // Source 1 is film, but this version sends it through the platen rule, where adjustment 2
    // gives P.
    EXPECT_EQ(m.getCropImageDocumetType_imageSource_sMode(2, 1, kRequestAdvanced), P);
    // The same film inputs give 0 once the mode is neither basic nor advanced.
    EXPECT_EQ(m.getCropImageDocumetType_imageSource_sMode(2, 1, kRequestFramePicker), 0);
}

// Checks the document codes for the advanced tab by source, then the two multi-scan codes. A case
// counts as rich when the choice is 0 and the colour mode is 1 to 4, so rows just outside those
// limits are included.
TEST(uim_mappings, UISettingDocumentAdvancedAndMulti) {
    ZEZ1800_PreviewInfo m;
    struct Row {
        // The colour column is the advanced colour mode. Values 0 and 5 lie just outside the rich
        // range, and platen rows using them must fall back to 9.
        std::int32_t source, choice, colour;
        bool preview;
        std::int32_t adjust, copyGamma, result;
    };
    const Row rows[] = {
        // platen: rich with a preview by colour adjustment, else 9
        {0, 0, 3, true, 1, 0, 10},
        {0, 0, 3, true, 2, 0, 11},
        {0, 0, 3, true, 3, 0, 14},
        {0, 0, 1, true, 4, 0, 12},
        {0, 0, 4, true, 5, 0, 13},
        {0, 0, 3, true, 0, 0, 9},
        {0, 0, 3, false, 2, 0, 9},
        {0, 1, 3, true, 2, 0, 9},
        {0, 0, 0, true, 2, 0, 9},
        {0, 0, 5, true, 2, 0, 9},
        // film: rich with adjustment 2
        {1, 0, 3, false, 2, 0, 28},
        {2, 0, 3, false, 2, 0, 27},
        {3, 0, 3, false, 2, 0, 30},
        {4, 0, 3, false, 2, 0, 29},
        {1, 0, 3, false, 1, 0, 22},
        {2, 2, 3, false, 2, 0, 21},
        {3, 0, 0, false, 2, 0, 24},
        {4, 0, 3, false, 0, 0, 23},
        // feeder by copy gamma when rich
        {5, 0, 3, false, 0, 2, 16},
        {5, 0, 3, false, 0, 4, 17},
        {5, 0, 3, false, 0, 1, 15},
        {5, 1, 3, false, 0, 2, 15},
        {6, 0, 2, false, 0, 2, 19},
        {6, 0, 2, false, 0, 4, 20},
        {6, 0, 2, false, 0, 0, 18},
        {6, 2, 2, false, 0, 4, 18},
        {7, 0, 3, true, 1, 0, 0},
    };
    // Auto-fine is passed as 0 throughout, because the advanced branch doesn't read it.
    for (const Row& r : rows)
        EXPECT_EQ(m.getUISettingDocumentToSM(r.source, r.choice, r.colour, r.preview, r.adjust, r.copyGamma, 0,
                                             kRequestAdvanced),
                  r.result)
            << r.source << " " << r.choice << " " << r.colour << " " << r.adjust << " " << r.copyGamma;
    // 26 needs both colour setting 0 and auto-fine 1; the next two lines drop one condition each
    // and get 25.
    EXPECT_EQ(m.getUISettingDocumentToSM(0, 0, 3, false, 0, 0, 1, kRequestMultiScan), 26);
    EXPECT_EQ(m.getUISettingDocumentToSM(0, 0, 3, false, 0, 0, 0, kRequestMultiScan), 25);
    EXPECT_EQ(m.getUISettingDocumentToSM(0, 1, 3, false, 0, 0, 1, kRequestMultiScan), 25);
}

// Checks which profile type each input source code selects, then that the caller's location stays
// as it was on both kinds of failure.
TEST(uim_mappings, SourceProfile) {
    ZEZ1800_PreviewInfo m;
    ZEZ1800_PreferenceInfo pref;
    // Each type gets a path that contains its own number, so the path copied out shows which type
    // was looked up.
    for (std::int32_t type = 0; type < 3; ++type)
        pref.setInputPf_Location(type, *ZEZ1800_PreferenceInfo::pathLocation("/p/" + std::to_string(type) + ".icc"));
    // input source code -> source type
    const std::int32_t typeOf[] = {0, 0, 0, 1, 2, 1, 2};
    for (std::int32_t code = 0; code < 7; ++code) {
        CMProfileLocation loc;
        // ASSERT ends the test on failure, so the path comparison below isn't made on a location
        // that was not filled in.
        ASSERT_TRUE(m.getSourceProfileToSM(code, &pref, &loc)) << code;
        EXPECT_STREQ(loc.u.path, ("/p/" + std::to_string(typeOf[code]) + ".icc").c_str());
    }
    // Above 6: the destination is left as it was.
    CMProfileLocation untouched;
    // A recognisable value, so that any write made by a failing call shows up.
    std::strcpy(untouched.u.path, "mine");
    EXPECT_FALSE(m.getSourceProfileToSM(7, &pref, &untouched));
    EXPECT_STREQ(untouched.u.path, "mine");
    // A stored path that does not end inside its field is not copied.
    CMProfileLocation full;
    // The terminator check runs for path-based locations alone, so the type must be set or the
    // filled path would not be examined.
    full.locType = 5;
    std::memset(full.u.path, 'a', sizeof full.u.path);
    // Replaces the type 0 path stored earlier, so this step has to come after the loop. Input
    // source 0 then looks up this unterminated entry.
    pref.setInputPf_Location(0, full);
    EXPECT_FALSE(m.getSourceProfileToSM(0, &pref, &untouched));
    // Still holds the text from before both failing calls, which shows that the check runs before
    // the copy.
    EXPECT_STREQ(untouched.u.path, "mine");
}

}  // namespace
