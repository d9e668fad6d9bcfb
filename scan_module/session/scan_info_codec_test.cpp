/*
 * Checks that scan requests survive being written to a dictionary and read back, and that odd or
 * oversized input falls back as the readers promise. Seeded random records go through each writer
 * and its reader, and the result is compared with a view function that predicts which fields are
 * lost, replaced or folded on that route. Separate tests pin what a round trip cannot show: the
 * exact key sets, the stored number kinds, the defaults and the size limits. The views repeat the
 * codec's omission lists and fallbacks by hand, so a change to the codec's keys has to be made
 * here as well.
 */
#include "scan_module/session/scan_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <tuple>

namespace {

using namespace scaninfo;

// ---- random records ----

struct Random {
    // The same seed gives the same engine sequence on each run, so a failure can be repeated from
    // the seed named in its trace.
    std::mt19937 gen;
    explicit Random(unsigned seed) : gen(seed) {}
    // The engine yields 32 unsigned bits, and the cast spreads them over the whole signed range,
    // negative numbers included.
    std::int32_t i32() { return static_cast<std::int32_t>(gen()); }
    std::int32_t between(std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<>(lo, hi)(gen); }
    // Any value but the one a reader replaces.
    std::int32_t except(std::int32_t avoided) {
        std::int32_t v;
        do v = i32();
        while (v == avoided);
        return v;
    }
    // These doubles are later compared exactly, without a tolerance, because the codec is expected
    // to pass them through unchanged.
    double real() { return std::uniform_real_distribution<>(-1e4, 1e4)(gen); }
    ScanRect rect() { return {real(), real(), real(), real()}; }
    void bytes(void* out, std::size_t n) {
        auto* p = static_cast<std::uint8_t*>(out);
        for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(gen());
    }
};

// Reply slots the pointers may name.
std::int32_t gWidth, gHeight;
// Only the addresses of these slots travel and are compared; the tests never write through them.
// DATA_P and DATA_H point at pointers, hence the void* type.
void* gPixels;
void* gHistogram;

// Fills a crop with values that come back unchanged from the scan module's copy. A field that is
// added to CropSetting but not here would stay at its default, and the round trip would then pass
// even if the codec forgot it.
CropSetting randomCrop(Random& r) {
    CropSetting c;
    for (std::int32_t* f : {&c.AutoTone,
                            &c.UnsharpMask,
                            &c.Descreen,
                            &c.ReduceDust,
                            &c.FadingCorrect,
                            &c.GrainCorrect,
                            &c.BacklightCorrect,
                            &c.Threshold,
                            &c.UserGamma,
                            &c.Resolution,
                            &c.RangeMode,
                            &c.SetDataRetain,
                            &c.UseDataRetain,
                            &c.Mirror,
                            &c.RuZE,
                            &c.IRScan,
                            &c.HSLCyanRed,
                            &c.HSLMagentaGreen,
                            &c.HSLYellowBlue,
                            &c.HSLSaturation,
                            &c.SIRScan,
                            &c.BACKPAPERMIRROR,
                            &c.BACKPAPERROTATION,
                            &c.UISettingDocument,
                            &c.COMPRESSION,
                            &c.AUTOFINE,
                            &c.AUTOFINEPHOTO,
                            &c.AUTOFINEDOCUMENT,
                            &c.FREESIZE,
                            &c.ALMBasicDestination,
                            &c.ALMBrightnessContrast,
                            &c.ALMHistogram,
                            &c.ALMToneCurve})
        *f = r.i32();
    c.Rotation = r.except(0);  // 0 would take the request's rotation
    c.meRatio = r.except(0);   // 0 reads as 100
    // -1 is the reader's own mark for a type that was not given and would come back as the
    // request's type.
    c.IMAGEDOCUMENTTYPE = r.except(-1);
    c.ScanRect = r.rect();
    // Drawn separately from ScanRect, so a reader that wrongly fell back to the scan rectangle
    // would be caught.
    c.AGRect = r.rect();
    c.TRIMRECT = r.rect();
    c.CropShape.Format = r.i32();
    r.bytes(c.CropShape.Shape, sizeof c.CropShape.Shape);
    c.Scale = r.real();
    // The low half is made unsigned before it is widened. A low half of -1 then adds 0xFFFFFFFF,
    // where sign extension would set the upper 32 bits as well and wipe out the high half.
    c.ALMDataSize = (static_cast<std::int64_t>(r.i32()) << 32) | static_cast<std::uint32_t>(r.i32());
    // About half the crops keep their default pointers, so both set and unset reply addresses make
    // the trip.
    if (r.between(0, 1)) {
        c.DATA_WIDTH = &gWidth;
        c.DATA_HEIGHT = &gHeight;
        c.DATA_P = &gPixels;
        c.DATA_H = &gHistogram;
    }
    return c;
}

// The caller has to keep crops between 0 and kScanInfoMaxCrops, since the number indexes CropItem
// unchecked.
ScanInfo randomScanInfo(Random& r, int crops) {
    ScanInfo s;
    ScanSetting& g = s.Setting;
    for (std::int32_t* f : {&g.NeedScan, &g.ImageSource, &g.Threshold, &g.ColorMode, &g.WindowWidth, &g.WindowHeight,
                            &g.UiLessScan, &g.NoCloseUI})
        *f = r.i32();
    g.MonitorGamma = r.real();
    // Stays within 0 to 2 so that 1, the one setting that carries profiles, turns up often next to
    // settings that drop them.
    g.ColorSetting = r.between(0, 2);
    g.ColorSync.monitor = r.i32();
    // Random bytes reach the padding and the last path byte too. The comparison is bytewise, so
    // the codec has to carry the whole record, and the view has to end the path as the reader
    // does.
    r.bytes(&g.ColorSync.SourceProfile, sizeof g.ColorSync.SourceProfile);
    r.bytes(&g.ColorSync.TargetProfile, sizeof g.ColorSync.TargetProfile);
    g.ScanRect = r.rect();
    g.temporaryPath = "/tmp/scan" + std::to_string(r.between(0, 999)) + "/";
    // ActionMode and the three error fields are filled although no writer carries them; if one did
    // come back, the comparison with the view's 0 would fail.
    for (std::int32_t* f : {&s.OnePass,
                            &s.Rotation,
                            &s.InvertADF,
                            &s.target_num,
                            &s.BitDepth,
                            &s.CopyGamma,
                            &s.FilmDetectArea,
                            &s.targetCrop,
                            &s.ActionMode,
                            &s.error_number,
                            &s.error_process,
                            &s.errro_detail,
                            &s.Silent,
                            &s.Calibration,
                            &s.HighQuality,
                            &s.ImageDocumentType,
                            &s.PullPush,
                            &s.OrderRejection,
                            &s.HighSpeedScan,
                            &s.InputDocumentSize,
                            &s.ICA,
                            &s.ICAOverView,
                            &s.FAInputSourceADF,
                            &s.RefSumMode,
                            &s.BAF,
                            &s.RawJpeg,
                            &s.MultiPDF,
                            &s.UsbNetwork,
                            &s.MfpSfs,
                            &s.FAADFRotation,
                            &s.ALMViewScannedImages,
                            &s.ALMFilmDetectType1P1,
                            &s.Scan1st,
                            &s.LastError,
                            &s.ADFPrefetch,
                            &s.AutoHV})
        *f = r.i32();
    // The range takes in 5 and 6, which the user interface's reader folds into 3 and 4, as well as
    // numbers it leaves alone.
    s.InputSource = r.between(0, 8);
    s.crop_num = crops;
    for (int i = 0; i < crops; ++i) {
        s.CropItem[i] = std::make_shared<CropSetting>(randomCrop(r));
        s.CropItem[i]->FaceDetectNumber = r.i32();  // not carried
    }
    return s;
}

// What every reader makes of a record: the fields that do not travel are 0.
ScanInfo readerView(const ScanInfo& s) {
    // Copying the record copies only the shared pointers, so at this point both records still name
    // the same crops.
    ScanInfo e = s;
    e.ActionMode = e.error_number = e.error_process = e.errro_detail = 0;
    // Matches the writer, which sends the profiles only with setting 1; otherwise the reader
    // leaves its defaults.
    if (e.Setting.ColorSetting != 1) e.Setting.ColorSync = ColorSyncSetting{};
    for (CMProfileLocation* p : {&e.Setting.ColorSync.SourceProfile, &e.Setting.ColorSync.TargetProfile})
        p->u.path[sizeof p->u.path - 1] = '\0';
    for (int i = 0; i < e.crop_num; ++i) {
        // Each crop gets a record of its own before it is changed. Editing through the shared
        // pointer would alter the original, which the next copy in the round-trip test still
        // needs.
        e.CropItem[i] = std::make_shared<CropSetting>(*s.CropItem[i]);
        e.CropItem[i]->FaceDetectNumber = 0;
    }
    return e;
}

// Predicts a request written by the data source and read by the scan module's reader. Keys the
// writer leaves out come back as that reader's fallback, which is 0 except for the document type.
ScanInfo dataSourceView(const ScanInfo& s) {
    ScanInfo e = readerView(s);
    e.ICA = e.RefSumMode = e.BAF = e.RawJpeg = e.MultiPDF = e.UsbNetwork = e.MfpSfs = 0;
    e.ALMViewScannedImages = e.ALMFilmDetectType1P1 = e.Scan1st = e.targetCrop = e.LastError = 0;
    for (int i = 0; i < e.crop_num; ++i) {
        CropSetting& c = *e.CropItem[i];
        c.DATA_WIDTH = c.DATA_HEIGHT = nullptr;
        c.DATA_P = c.DATA_H = nullptr;
        c.IMAGEDOCUMENTTYPE = e.ImageDocumentType;  // absent: the request's type
        c.UISettingDocument = c.BACKPAPERMIRROR = c.BACKPAPERROTATION = c.FREESIZE = 0;
        c.ALMBasicDestination = c.ALMBrightnessContrast = c.ALMHistogram = c.ALMToneCurve = 0;
        c.ALMDataSize = 0;
    }
    return e;
}

// Predicts the user interface's own pair. FAADFRotation becomes 0 and not the request's rotation,
// because this reader skips the key altogether, fallback included. The reply pointers and the
// crop's document type survive here, unlike in the data source's view.
ScanInfo userInterfaceView(const ScanInfo& s) {
    ScanInfo e = readerView(s);
    e.ICA = e.BAF = e.RawJpeg = e.MultiPDF = e.UsbNetwork = e.MfpSfs = e.FAADFRotation = 0;
    e.ALMFilmDetectType1P1 = e.Scan1st = e.targetCrop = e.LastError = e.AutoHV = 0;
    if (e.InputSource == kSMSourceFilmNegative2) e.InputSource = kSMSourceFilmNegative;
    if (e.InputSource == kSMSourceFilmPositive2) e.InputSource = kSMSourceFilmPositive;
    for (int i = 0; i < e.crop_num; ++i) {
        CropSetting& c = *e.CropItem[i];
        c.BACKPAPERMIRROR = c.BACKPAPERROTATION = c.ALMBrightnessContrast = c.ALMHistogram = c.ALMToneCurve = 0;
        c.ALMDataSize = 0;
    }
    return e;
}

// Returns references into the record, so the tuple must not outlive it. Setting and the crops are
// left out and compared on their own in expectSame; a new request field has to be added here or it
// goes unchecked.
auto scanWide(const ScanInfo& s) {
    return std::tie(s.OnePass, s.InputSource, s.Rotation, s.InvertADF, s.crop_num, s.target_num, s.BitDepth,
                    s.CopyGamma, s.FilmDetectArea, s.targetCrop, s.ActionMode, s.error_number, s.error_process,
                    s.errro_detail, s.Silent, s.Calibration, s.HighQuality, s.ImageDocumentType, s.PullPush,
                    s.OrderRejection, s.HighSpeedScan, s.InputDocumentSize, s.ICA, s.ICAOverView, s.FAInputSourceADF,
                    s.RefSumMode, s.BAF, s.RawJpeg, s.MultiPDF, s.UsbNetwork, s.MfpSfs, s.FAADFRotation,
                    s.ALMViewScannedImages, s.ALMFilmDetectType1P1, s.Scan1st, s.LastError, s.ADFPrefetch, s.AutoHV);
}

// An ASSERT that fails ends only this helper, not the test that called it. The crop counts are
// asserted before the loop because the loop reads both arrays up to the expected count.
void expectSame(const ScanInfo& expected, const ScanInfo& actual) {
    EXPECT_TRUE(expected.Setting == actual.Setting);
    EXPECT_TRUE(scanWide(expected) == scanWide(actual));
    ASSERT_EQ(expected.crop_num, actual.crop_num);
    for (int i = 0; i < expected.crop_num; ++i) {
        ASSERT_NE(actual.CropItem[i], nullptr);
        EXPECT_TRUE(*expected.CropItem[i] == *actual.CropItem[i]) << "crop " << i;
    }
    // Slots past the count have to be empty, so a reader that left stray records behind would
    // fail.
    for (int i = actual.crop_num; i < kScanInfoMaxCrops; ++i) EXPECT_EQ(actual.CropItem[i], nullptr);
}

TEST(ScanInfoCodec, RandomRequestsRoundTripThroughEveryCopy) {
    using Writer = cf::Dictionary (*)(const ScanInfo&);
    using Reader = std::int32_t (*)(const cf::Dictionary&, ScanInfo&);
    using View = ScanInfo (*)(const ScanInfo&);
    // Each row pairs a writer with the reader for its output and the view that predicts the
    // result. The data source's output goes to the scan module's reader.
    const struct {
        const char* name;
        Writer write;
        Reader read;
        View expected;
    } copies[] = {
        {"scan module", CreateDictionary_ScanInfo, GetDictionary_ScanInfo, readerView},
        {"data source", TWAIN_CreateDictionary_ScanInfo, GetDictionary_ScanInfo, dataSourceView},
        {"user interface", UIM_CreateDictionary_ScanInfo, UIM_GetDictionary_ScanInfo, userInterfaceView},
    };
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Random r(seed);
        // Seeds 1 and 2 pin the two ends, no crops and the full 61, which random draws could miss;
        // the other seeds draw the count.
        const int crops = seed == 1 ? 0 : seed == 2 ? kScanInfoMaxCrops : r.between(0, kScanInfoMaxCrops);
        const ScanInfo original = randomScanInfo(r, crops);
        for (const auto& copy : copies) {
            // The trace is attached to failures until the end of this loop pass, including those
            // raised inside expectSame.
            SCOPED_TRACE(testing::Message() << copy.name << ", seed " << seed << ", " << crops << " crops");
            const cf::Dictionary d = copy.write(original);
            ASSERT_TRUE(d);
            ScanInfo back;
            ASSERT_EQ(copy.read(d, back), 0);
            expectSame(copy.expected(original), back);
        }
    }
}

std::set<std::string> keysOf(const cf::Dictionary& d) {
    const auto k = d.keys();
    return {k.begin(), k.end()};
}

template <std::size_t N>
std::set<std::string> minus(std::set<std::string> all, const std::array<std::string_view, N>& omitted) {
    // Erasing has to remove exactly one key. An omission list that names a key the full copy does
    // not write, or names one twice, fails here instead of passing unnoticed.
    for (std::string_view key : omitted) EXPECT_EQ(all.erase(std::string(key)), 1u) << key;
    return all;
}

// Takes the scan module's dictionary as the full set and derives the other two from it by
// subtraction. The fixed counts of 35 and 46 have to be raised whenever a key is added.
TEST(ScanInfoCodec, EachCopyWritesItsKeys) {
    ScanInfo s;
    s.crop_num = 1;
    s.CropItem[0] = std::make_shared<CropSetting>();
    const cf::Dictionary full = CreateDictionary_ScanInfo(s);
    const std::set<std::string> scanKeys = keysOf(full);
    EXPECT_EQ(scanKeys.size(), 35u);  // "ScanSetting", 33 integers, "CropItem"
    const std::set<std::string> cropKeys = keysOf(full.get(kCropItem).array().at(0).dictionary());
    EXPECT_EQ(cropKeys.size(), 46u);

    const cf::Dictionary ds = TWAIN_CreateDictionary_ScanInfo(s);
    EXPECT_EQ(keysOf(ds), minus(scanKeys, kDataSourceOmitsScanInfo));
    EXPECT_EQ(keysOf(ds.get(kCropItem).array().at(0).dictionary()), minus(cropKeys, kDataSourceOmitsCrop));
    const cf::Dictionary ui = UIM_CreateDictionary_ScanInfo(s);
    EXPECT_EQ(keysOf(ui), minus(scanKeys, kUserInterfaceOmitsScanInfo));
    EXPECT_EQ(keysOf(ui.get(kCropItem).array().at(0).dictionary()), minus(cropKeys, kUserInterfaceOmitsCrop));

    // Value kinds: int as double, long, pointer.
    const cf::Dictionary crop = full.get(kCropItem).array().at(0).dictionary();
    // A round trip would not notice a changed kind, because getInt accepts Integer and Real alike,
    // so the kinds are checked directly.
    EXPECT_EQ(crop.get(kRotation).kind(), cf::Kind::Real);
    EXPECT_EQ(crop.get(kHSLSaturation).kind(), cf::Kind::Real);
    EXPECT_EQ(crop.get(kThreshold).kind(), cf::Kind::Integer);
    EXPECT_EQ(crop.get(kALMDataSize).kind(), cf::Kind::Integer);
    EXPECT_EQ(crop.get(kDATA_P).kind(), cf::Kind::Pointer);
    // The default colour setting is not 1, so the settings dictionary has no profile entry.
    EXPECT_EQ(keysOf(full.get(kScanSetting).dictionary()).count(kProfile), 0u);
}

cf::Dictionary dict(std::initializer_list<std::pair<const char*, cf::Value>> entries) {
    cf::Dictionary d;
    for (const auto& [k, v] : entries) d.set(k, v);
    return d;
}

cf::Array array(std::initializer_list<cf::Value> values) {
    cf::Array a;
    for (const auto& v : values) a.push_back(v);
    return a;
}

// An empty and a null dictionary have to give the same result.
TEST(ScanInfoCodec, EmptyRequestsReadAsDefaults) {
    for (const cf::Dictionary& d : {cf::Dictionary(), cf::Dictionary::null()}) {
        ScanInfo s;
        // The record is soiled first, here and in slot 3, so the checks below prove that the
        // reader resets it and does not merely leave a fresh one alone.
        s.OnePass = 9;
        s.CropItem[3] = std::make_shared<CropSetting>();
        ASSERT_EQ(GetDictionary_ScanInfo(d, s), 0);
        EXPECT_EQ(s.FAInputSourceADF, 1);
        EXPECT_EQ(s.OnePass, 0);
        EXPECT_EQ(s.crop_num, 0);
        EXPECT_EQ(s.CropItem[3], nullptr);
        EXPECT_EQ(s.Setting.ColorSetting, 0);
        EXPECT_TRUE(s.Setting == ScanSetting{});
    }
}

TEST(ScanInfoCodec, ReaderRulesAndDefaults) {
    const cf::Dictionary rect = dict({{kX, 1.0}, {kY, 2.0}, {kWidth, 3.0}, {kHeight, 4.0}});
    // The four crops cover the fallbacks: zeros that count as not given, given values that win, a
    // document type that is not a number, and an entry that is no dictionary.
    const cf::Dictionary request = dict({
        {kRotation, 2},
        {kIMAGEDOCUMENTTYPE, 7},
        {kInputSource, 5},
        {kOnePass, "not a number"},
        {kScanSetting, dict({{kColorSetting, 2}, {kProfile, dict({{kMonitor, 1}})}})},
        {kCropItem, array({
                        dict({{kRotation, 0.0}, {kmeRatio, 0.0}, {kScanRect, rect}}),  // 0
                        dict({{kRotation, 1.0}, {kIMAGEDOCUMENTTYPE, 3}, {kAGRect, dict({{kX, 9.0}})}}),
                        dict({{kHSLSaturation, -12.0}, {kmeRatio, 150.0}, {kIMAGEDOCUMENTTYPE, "x"}}),
                        cf::Value("not a crop"),
                    })},
    });
    ScanInfo s;
    ASSERT_EQ(GetDictionary_ScanInfo(request, s), 0);
    EXPECT_EQ(s.FAADFRotation, 2);  // absent: the request's rotation
    EXPECT_EQ(s.OnePass, 0);
    EXPECT_EQ(s.InputSource, 5);
    EXPECT_EQ(s.Setting.ColorSync.monitor, 0);  // "Profile" counts only with colour setting 1
    ASSERT_EQ(s.crop_num, 4);
    const CropSetting& c0 = *s.CropItem[0];
    EXPECT_EQ(c0.Rotation, 2);
    EXPECT_EQ(c0.meRatio, 100);
    EXPECT_EQ(c0.IMAGEDOCUMENTTYPE, 7);
    EXPECT_TRUE(c0.AGRect == (ScanRect{1, 2, 3, 4}));
    const CropSetting& c1 = *s.CropItem[1];
    EXPECT_EQ(c1.Rotation, 1);
    EXPECT_EQ(c1.IMAGEDOCUMENTTYPE, 3);
    // The given dictionary has only x, so the other three sides read as 0 and nothing is taken
    // from the scan rectangle.
    EXPECT_TRUE(c1.AGRect == (ScanRect{9, 0, 0, 0}));
    const CropSetting& c2 = *s.CropItem[2];
    EXPECT_EQ(c2.HSLSaturation, -12);
    EXPECT_EQ(c2.meRatio, 150);
    // The string is not a number, so readCrop keeps its -1 and the last pass puts in the request's
    // 7.
    EXPECT_EQ(c2.IMAGEDOCUMENTTYPE, 7);
    // The string entry counts as a default crop, whose rotation of 0 gives way to the request's 2.
    EXPECT_EQ(s.CropItem[3]->Rotation, 2);

    // The user interface's reader: input sources 5 and 6 become 3 and 4, no document-type fallback,
    // no "FAADFRotation".
    ScanInfo u;
    ASSERT_EQ(UIM_GetDictionary_ScanInfo(request, u), 0);
    EXPECT_EQ(u.InputSource, 3);
    EXPECT_EQ(u.FAADFRotation, 0);
    EXPECT_EQ(u.CropItem[0]->IMAGEDOCUMENTTYPE, 0);
    EXPECT_EQ(u.CropItem[0]->Rotation, 2);
    EXPECT_EQ(u.CropItem[0]->meRatio, 100);
    // The pair 7 and 7 and the pair 3 and 3 show that other sources pass unchanged. The same
    // record is reused each time, which works because the reader resets it.
    for (const auto& [in, out] : {std::pair{6, 4}, std::pair{7, 7}, std::pair{3, 3}}) {
        ASSERT_EQ(UIM_GetDictionary_ScanInfo(dict({{kInputSource, in}}), u), 0);
        EXPECT_EQ(u.InputSource, out);
    }
}

TEST(ScanInfoCodec, ColourProfilesTravelOnlyWithColourMatching) {
    ScanInfo s;
    s.Setting.ColorSetting = 2;
    // A monitor is set although setting 2 does not carry profiles, so the absent key is due to the
    // setting and not to empty data.
    s.Setting.ColorSync.monitor = 1;
    EXPECT_FALSE(CreateDictionary_ScanInfo(s).get(kScanSetting).dictionary().contains(kProfile));
    s.Setting.ColorSetting = 1;
    std::strcpy(s.Setting.ColorSync.TargetProfile.u.path, "/usr/share/color/icc/sRGB.icc");
    ScanInfo back;
    ASSERT_EQ(GetDictionary_ScanInfo(CreateDictionary_ScanInfo(s), back), 0);
    EXPECT_EQ(back.Setting.ColorSync.monitor, 1);
    EXPECT_STREQ(back.Setting.ColorSync.TargetProfile.u.path, "/usr/share/color/icc/sRGB.icc");
}

TEST(ScanInfoCodec, OutsideBlocksAreBounded) {
    // More than 61 crops: the first 61 are read.
    cf::Array crops;
    // Each crop carries its own index as resolution, so the check on slot 60 shows that the first
    // 61 were kept, in order, and the 62nd dropped.
    for (int i = 0; i < 62; ++i) crops.push_back(dict({{kResolution, i}}));
    ScanInfo s;
    ASSERT_EQ(GetDictionary_ScanInfo(dict({{kCropItem, crops}}), s), 0);
    EXPECT_EQ(s.crop_num, 61);
    EXPECT_EQ(s.CropItem[60]->Resolution, 60);
    ASSERT_EQ(UIM_GetDictionary_ScanInfo(dict({{kCropItem, crops}}), s), 0);
    EXPECT_EQ(s.crop_num, 61);

    // Shape data of any length but 32 reads as zeros.
    std::uint8_t shape[40];
    // The bytes run from 1 to 40, none of them 0, so a copied byte cannot be mistaken for a
    // cleared one: the last of the 32 has to read 32.
    for (int i = 0; i < 40; ++i) shape[i] = static_cast<std::uint8_t>(i + 1);
    for (const auto& [size, kept] : {std::pair{31, false}, std::pair{32, true}, std::pair{33, false}}) {
        CropShape out;
        GetDictionary_CropShape(dict({{kFormat, 4}, {kShape, cf::Value::data(shape, size)}}), out);
        EXPECT_EQ(out.Format, 4);
        EXPECT_EQ(out.Shape[0], kept ? 1 : 0) << size;
        EXPECT_EQ(out.Shape[31], kept ? 32 : 0) << size;
    }

    // Profile blocks: at most 1032 bytes, the rest zero, the path always terminated.
    std::vector<std::uint8_t> big(2000, 'a');
    ColorSyncSetting cs;
    GetDictionary_ColorSyncSetting(dict({{kSourceCMProfile, cf::Value::data(big.data(), 10)},
                                         {kTargetCMProfile, cf::Value::data(big.data(), big.size())}}),
                                   cs);
    // The 10 bytes cover locType and the first two bytes of the union, which starts at byte 8; its
    // third byte is already past the data. Both bytes of locType are equal, so byte order does not
    // matter.
    EXPECT_EQ(cs.SourceProfile.locType, 'a' | ('a' << 8));
    EXPECT_EQ(cs.SourceProfile.u.bytes[1], 'a');
    EXPECT_EQ(cs.SourceProfile.u.bytes[2], 0);
    EXPECT_EQ(std::strlen(cs.TargetProfile.u.path), 1023u);

    // A reply address whose block is too small is not taken.
    std::int32_t width = 0;
    CropSetting c;
    GetDictionary_CropSetting(
        dict({{kDATA_WIDTH, cf::Value::pointer(&width, 2)}, {kDATA_HEIGHT, cf::Value::pointer(&width, sizeof width)}}),
        c);
    // The block is declared with 2 bytes where the field needs 4, so the address is dropped. The
    // next one has the full size and is kept.
    EXPECT_EQ(c.DATA_WIDTH, nullptr);
    EXPECT_EQ(c.DATA_HEIGHT, &width);
}

TEST(ScanInfoCodec, UserToneTables) {
    auto gamma = std::make_unique<UserGamma>();
    gamma->Size = 65536;
    gamma->UserGammaNumber = 3;
    for (std::size_t i = 0; i < kUserGammaEntries; ++i) {
        gamma->Red[i] = static_cast<std::uint16_t>(i);
        gamma->Green[i] = static_cast<std::uint16_t>(65535 - i);
        // Each table gets its own pattern, so mixing up two colours would show. The cast keeps the
        // low 16 bits: entry 9363 gives 65541, stored as 5.
        gamma->Blue[i] = static_cast<std::uint16_t>(i * 7);
    }
    const cf::Dictionary d = CreateDictionary_UserGamma(*gamma);
    ASSERT_TRUE(d);
    EXPECT_EQ(d.get(kRed).data()->size(), kUserGammaTableBytes);
    auto back = std::make_unique<UserGamma>();
    GetDictionary_UserGamma(d, *back);
    EXPECT_EQ(back->Size, 65536);
    EXPECT_EQ(back->UserGammaNumber, 3);
    EXPECT_EQ(std::memcmp(back->Red, gamma->Red, kUserGammaTableBytes), 0);
    EXPECT_EQ(std::memcmp(back->Green, gamma->Green, kUserGammaTableBytes), 0);
    EXPECT_EQ(std::memcmp(back->Blue, gamma->Blue, kUserGammaTableBytes), 0);

    // Short tables are copied as far as they go and zeroed after; long ones are cut; missing ones zero.
    std::vector<std::uint8_t> longer(kUserGammaTableBytes + 10, 0x11);
    const std::uint16_t shortTable[2] = {0x1234, 0x5678};
    // The record still holds the first round's values, for example 700 in entry 100 of Blue, so
    // the zeros expected below show that old entries are overwritten.
    GetDictionary_UserGamma(dict({{kRed, cf::Value::data(shortTable, sizeof shortTable)},
                                  {kGreen, cf::Value::data(longer.data(), longer.size())}}),
                            *back);
    EXPECT_EQ(back->Size, 0);
    EXPECT_EQ(back->Red[1], 0x5678);
    EXPECT_EQ(back->Red[2], 0);
    EXPECT_EQ(back->Red[65535], 0);
    EXPECT_EQ(back->Green[65535], 0x1111);
    EXPECT_EQ(back->Blue[100], 0);
}

TEST(ScanInfoCodec, FreeReleasesTheCropsOfOnlyThatRecord) {
    auto info = std::make_unique<ScanInfo>();
    ASSERT_EQ(GetDictionary_ScanInfo(dict({{kCropItem, array({cf::Dictionary(), cf::Dictionary()})}}), *info), 0);
    const ScanInfo shallow = *info;  // shares the crop records, as the scan module's current request does
    // Watches the crop without keeping it alive, so the later check depends only on the shared
    // pointers the records hold.
    const std::weak_ptr<CropSetting> crop = info->CropItem[1];
    Free_ScanInfo(info);
    EXPECT_EQ(info, nullptr);
    // The shallow copy still owns the crop, so freeing the first record must not destroy it.
    EXPECT_FALSE(crop.expired());
    EXPECT_EQ(shallow.CropItem[1]->meRatio, 100);
    // The pointer is null by now; a repeated call has to be harmless.
    Free_ScanInfo(info);
}

}  // namespace
