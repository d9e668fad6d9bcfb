// The count of one scan report: one row per case of the counter rules, each row naming every
// counter that must change (all others must stay 0).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "scan_module/session/scan_info.h"
#include "scan_module/usage/alm_info.h"

namespace {

using namespace alm;

// A two-crop request (crop 0 the whole area, crop 1 the reported one) of a first page in colour
// at 8 bits, colour setting 0 and monitor gamma 1.8; `edit` changes it.
cf::Dictionary request(const std::function<void(ScanInfo&, CropSetting&)>& edit) {
    // Crop 0 keeps its constructed values, so a row that needs it to count sets its document
    // explicitly.
    ScanInfo s;
    s.Setting.ColorMode = 2;
    s.Setting.ColorSetting = 0;
    s.Setting.MonitorGamma = 1.8;
    s.BitDepth = 8;
    s.Scan1st = 1;
    s.targetCrop = 1;
    s.crop_num = 2;
    s.CropItem[0] = std::make_shared<CropSetting>();
    s.CropItem[1] = std::make_shared<CropSetting>();
    s.CropItem[1]->Resolution = 300;
    // The edit comes last so that it can override any default above. It gets crop 1 directly and
    // reaches crop 0 through s.CropItem[0].
    edit(s, *s.CropItem[1]);
    return CreateDictionary_ScanInfo(s);
}

// Keeps just the counters that are not 0, keyed by name. Comparing this map with a row's expected
// one therefore fails for a missed counter, for one that changed without being listed and for a
// wrong amount, and the failure shows names instead of indexes.
std::map<std::string, int> changed(const ALMInfo& info) {
    std::map<std::string, int> out;
    for (int i = 0; i < kALMCounterCount; ++i)
        if (info.counter[i] != 0) out[std::string(kCounterNames[i])] = info.counter[i];
    return out;
}

// Runs one report against a fresh record. The record is zeroed by hand because changed() reads
// each counter, and a leftover value would look like a count.
std::map<std::string, int> counted(const cf::Dictionary& dic) {
    ALMInfo info;
    std::memset(&info, 0, sizeof info);
    update_ALMInfo_by_ScanDic(dic, &info);
    return changed(info);
}

struct Row {
    const char* name;
    std::function<void(ScanInfo&, CropSetting&)> edit;
    std::map<std::string, int> expected;
};

// What colour setting 0 and monitor gamma 1.8 of the standard request add when a window's document
// is counted. Rows that change either setting, or that have no window, spell out their whole map
// instead.
const std::map<std::string, int> kColourDefaults = {{"Recommended", 1}, {"MonitorGamma18", 1}};

// Adds the defaults to a row's own counters. map::insert leaves a key that is already there
// untouched, so a value given by the row wins.
std::map<std::string, int> with(std::map<std::string, int> m,
                                const std::map<std::string, int>& more = kColourDefaults) {
    m.insert(more.begin(), more.end());
    return m;
}

TEST(UpdateALMInfoByScanDic, CountsEachRuleOfTheTable) {
    const Row rows[] = {
        {"basic photo, first page, fading, destination 2",
         [](ScanInfo&, CropSetting& c) {
             c.UISettingDocument = 1;
             c.FadingCorrect = 1;
             c.ALMBasicDestination = 2;
         },
         with({{"SimplePhotoColor", 1}, {"SimpleScan", 1}, {"SimpleImageDisplay", 1}, {"SimpleFadingCorrection", 1}})},
        {"basic corrections and colour pattern, not the first page",
         [](ScanInfo& s, CropSetting& c) {
             // With Scan1st at 0, SimpleScan must stay 0: the scan itself is counted on its first
             // page, while the document type and the corrections count on this page as well.
             s.Scan1st = 0;
             c.UISettingDocument = 33;
             c.BacklightCorrect = c.RuZE = c.IRScan = c.SIRScan = c.AUTOFINEDOCUMENT = 1;
             // A value below 0 still counts as a colour pattern, so a check for greater than 0
             // would fail this row.
             c.HSLSaturation = -3;
             c.ALMBasicDestination = 3;
         },
         with({{"SimpleDocumentColor", 1},
               {"SimpleBacklightCorrection", 1},
               {"SimpleGutterShadowCorrection", 1},
               {"SimpleFilmRemoveDustAndScratches", 1},
               {"SimpleFilmReduceDustAndScratches", 1},
               {"SimpleAutoDocumentFix", 1},
               {"SimpleColorPattern", 1},
               {"SimpleOCR", 1}})},
        {"basic document 8 is the negative film", [](ScanInfo&, CropSetting& c) { c.UISettingDocument = 8; },
         with({{"SimpleNegaFilmColor", 1}, {"SimpleScan", 1}})},
        {"advanced at 5000 dpi",
         [](ScanInfo&, CropSetting& c) {
             c.UISettingDocument = 9;
             c.Resolution = 5000;
         },
         with({{"Platen", 1}, {"AdvancedScan", 1}, {"Color", 1}, {"ResolutionOtherDpi", 1}})},
        {"advanced at 60 dpi",
         [](ScanInfo&, CropSetting& c) {
             c.UISettingDocument = 9;
             c.Resolution = 60;
         },
         with({{"Platen", 1}, {"AdvancedScan", 1}, {"Color", 1}, {"Resolution75DpiUnder", 1}})},
        {"advanced at 12800 dpi",
         [](ScanInfo&, CropSetting& c) {
             c.UISettingDocument = 9;
             // Above 9600 the "over" counter takes it; exactly 9600, in the next row, has a
             // counter of its own.
             c.Resolution = 12800;
         },
         with({{"Platen", 1}, {"AdvancedScan", 1}, {"Color", 1}, {"Resolution9600DpiOver", 1}})},
        {"advanced at 9600 dpi, 48-bit colour",
         [](ScanInfo& s, CropSetting& c) {
             s.BitDepth = 16;
             c.UISettingDocument = 22;
             c.Resolution = 9600;
         },
         with({{"ColorNegaFilm", 1}, {"AdvancedScan", 1}, {"Color48", 1}, {"Resolution9600Dpi", 1}})},
        {"colour at a depth of neither 8 nor 16 counts no colour mode",
         [](ScanInfo& s, CropSetting& c) {
             // At depth 1 the colour mode is left uncounted, but the scan, the resolution and the
             // two defaults still count.
             s.BitDepth = 1;
             c.UISettingDocument = 9;
         },
         with({{"Platen", 1}, {"AdvancedScan", 1}, {"Resolution300Dpi", 1}})},
        {"monitor gamma 1.7999999 is 1.8",
         [](ScanInfo& s, CropSetting& c) {
             // An exact comparison in double precision would put this value under
             // MonitorGammaOther; the row requires it to be treated as equal to 1.8.
             s.Setting.MonitorGamma = 1.7999999;
             s.Setting.ColorSetting = 1;
             s.Setting.ColorMode = 1;
             s.BitDepth = 16;
             c.UISettingDocument = 24;
         },
         {{"MonochromeNegaFilm", 1},
          {"AdvancedScan", 1},
          {"Grayscale16", 1},
          {"Resolution300Dpi", 1},
          {"ColorMatching", 1},
          {"MonitorGamma18", 1}}},
        {"black and white counts no monitor gamma",
         [](ScanInfo& s, CropSetting& c) {
             s.Setting.ColorMode = 0;
             s.Setting.ColorSetting = 2;
             s.Setting.MonitorGamma = 2.2;
             c.UISettingDocument = 9;
         },
         {{"Platen", 1}, {"AdvancedScan", 1}, {"BlackAndWhite", 1}, {"Resolution300Dpi", 1}, {"None", 1}}},
        {"other monitor gammas",
         [](ScanInfo& s, CropSetting& c) {
             s.Setting.MonitorGamma = 1.5;
             // 7 is none of the settings counted elsewhere in the table (0, 1 and 2), so no colour
             // setting counter is expected.
             s.Setting.ColorSetting = 7;
             c.UISettingDocument = 1;
         },
         {{"SimplePhotoColor", 1}, {"SimpleScan", 1}, {"MonitorGammaOther", 1}}},
        {"advanced corrections, levels and adjustments",
         [](ScanInfo& s, CropSetting& c) {
             s.Scan1st = 0;
             c.UISettingDocument = 16;
             c.AutoTone = c.UnsharpMask = c.Descreen = 1;
             // The levels read 2 as low, 3 as medium and 4 as high: dust 4 gives High, fading 3
             // gives Medium, grain 2 gives Low. The film pair below follows the same scale, with 4
             // for IRScan and 2 for SIRScan.
             c.ReduceDust = 4;
             c.FadingCorrect = 3;
             c.GrainCorrect = 2;
             // Backlight and gutter shadow expect no counter in this advanced row, although the
             // same two fields count in the basic row above.
             c.BacklightCorrect = 1;  // not a level
             c.RuZE = 5;              // not a level
             c.IRScan = 4;
             c.SIRScan = 2;
             c.HSLCyanRed = 1;
             c.ALMBrightnessContrast = 1;
             c.ALMHistogram = 2;
             c.ALMToneCurve = 8;
         },
         with({{"DocumentADFSimplex", 1},
               {"Color", 1},
               {"Resolution300Dpi", 1},
               {"AutoTone", 1},
               {"ShowthroughRemovalLow", 1},
               {"UnsharpMask", 1},
               {"Descreen", 1},
               {"ReduceDustAndScratchesHigh", 1},
               {"FadingCorrectionMedium", 1},
               {"GrainCorrectionLow", 1},
               {"FilmRemoveDustAndScratchesHigh", 1},
               {"FilmReduceDustAndScratchesLow", 1},
               {"SaturationColorBalance", 1},
               {"BrightnessContrast", 1},
               {"Histogram", 1},
               {"ToneCurve", 1}})},
        {"show-through removal high", [](ScanInfo&, CropSetting& c) { c.UISettingDocument = 20; },
         with({{"DocumentADFDuplex", 1},
               {"AdvancedScan", 1},
               {"Color", 1},
               {"Resolution300Dpi", 1},
               {"ShowthroughRemovalHigh", 1}})},
        {"automatic mode with document fix, duplex feeder, viewer",
         [](ScanInfo& s, CropSetting& c) {
             s.InputSource = kSMSourceFeederOrdered;
             s.ALMViewScannedImages = 1;
             c.UISettingDocument = 26;
         },
         with({{"AutoAutoDocumentFix", 1}, {"AutoScan", 1}, {"AutoADFDuplex", 1}, {"ViewScannedImages", 1}})},
        {"no window, first page",
         [](ScanInfo& s, CropSetting& c) {
             // The field holds the detected type plus 1, as ALMNotify fills it: 2 is the 35 mm
             // mount, and the rows below use 1 for the sleeve and 7 for 120 film.
             s.ALMFilmDetectType1P1 = 2;
             c.UISettingDocument = 0;
             // Each size limit belongs to the range above it: 1000 falls in the first range,
             // 104857600 (100 x 1024 x 1024) already in the second and 1073741824 (1024 x 1024 x
             // 1024) in the third.
             c.ALMDataSize = 1000;
         },
         {{"UIOffScan", 1}, {"FilmSize35mmMount", 1}, {"DataSize100MBAndUnder", 1}}},
        {"a document above 33 or negative is no window",
         [](ScanInfo& s, CropSetting& c) {
             s.ALMFilmDetectType1P1 = 1;
             c.UISettingDocument = -4;
         },
         {{"UIOffScan", 1}, {"FilmSize35mmSleeve", 1}}},
        {"no window, not the first page, 120 film",
         [](ScanInfo& s, CropSetting& c) {
             s.Scan1st = 0;
             s.ALMFilmDetectType1P1 = 7;
             c.UISettingDocument = 34;
         },
         {{"FilmSize120Format", 1}}},
        {"100 MiB is above the first size",
         [](ScanInfo&, CropSetting& c) { c.ALMDataSize = 104857600; },
         {{"UIOffScan", 1}, {"DataSize100MBOverTo1GB", 1}}},
        {"1 GiB is the largest size",
         [](ScanInfo&, CropSetting& c) { c.ALMDataSize = 1073741824; },
         {{"UIOffScan", 1}, {"DataSize1GBOver", 1}}},
        {"a compressed scan counts no size",
         [](ScanInfo&, CropSetting& c) {
             c.COMPRESSION = 1;
             c.ALMDataSize = 5000;
         },
         {{"UIOffScan", 1}}},
        {"a missing target crop counts crop 0",
         [](ScanInfo& s, CropSetting&) {
             // The request has crops 0 and 1, so index 5 falls back to crop 0 and its document 2
             // is counted.
             s.targetCrop = 5;
             s.CropItem[0]->UISettingDocument = 2;
         },
         with({{"SimpleMagazineColor", 1}, {"SimpleScan", 1}})},
        {"target crop 0 is taken as 1",
         [](ScanInfo& s, CropSetting& c) {
             // Index 0 does not select crop 0: crop 1 is used, so document 3 is counted and crop
             // 0's document 2 must not show up.
             s.targetCrop = 0;
             s.CropItem[0]->UISettingDocument = 2;
             c.UISettingDocument = 3;
         },
         with({{"SimpleNewspaperGray", 1}, {"SimpleScan", 1}})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(counted(request(row.edit)), row.expected);
    }
}

TEST(UpdateALMInfoByScanDic, CountsNothingWithoutACropOrARecord) {
    ScanInfo empty;
    // Marked as a first page, which with a crop would raise at least UIOffScan; without a crop
    // even that stays 0.
    empty.Scan1st = 1;
    EXPECT_TRUE(counted(CreateDictionary_ScanInfo(empty)).empty());
    EXPECT_TRUE(counted(cf::Dictionary::null()).empty());
    update_ALMInfo_by_ScanDic(request([](ScanInfo&, CropSetting&) {}), nullptr);  // must not crash
}

TEST(UpdateALMInfoByScanDic, CountersSaturateAt65535) {
    ALMInfo info;
    std::memset(&info, 0, sizeof info);
    // One counter starts at the limit, the other one below it. The first call brings the second
    // from 65534 to 65535, and the next call must leave both there; a wrapped 16-bit value would
    // show up as 0.
    info.counter[UIOffScan] = 65535;
    info.counter[DataSize100MBAndUnder] = 65534;
    const cf::Dictionary dic = request([](ScanInfo&, CropSetting& c) { c.ALMDataSize = 1; });
    update_ALMInfo_by_ScanDic(dic, &info);
    update_ALMInfo_by_ScanDic(dic, &info);
    EXPECT_EQ(info.counter[UIOffScan], 65535);
    EXPECT_EQ(info.counter[DataSize100MBAndUnder], 65535);
}

// changed() labels counters through this table, so a name out of step with the enum would make the
// rows above report the wrong counter. Several positions are checked because one entry too many or
// too few shifts those after it.
TEST(ALMCounterNames, FollowTheRecordOrder) {
    EXPECT_EQ(kCounterNames[Scan], "Scan");
    EXPECT_EQ(kCounterNames[SimpleDocumentGrayADFDuplex], "SimpleDocumentGrayADFDuplex");
    EXPECT_EQ(kCounterNames[FilmReduceDustAndScratchesLow], "FilmReduceDustAndScratchesLow");
    EXPECT_EQ(kCounterNames[UIOffScan], "UIOffScan");
    EXPECT_EQ(kCounterNames[App_ImageCapture], "App_ImageCapture");
}

}  // namespace
