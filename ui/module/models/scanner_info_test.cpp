/*
 * Checks what a scanner record holds after it is built from a property-list dictionary, and how
 * single values of such a list turn into numbers and flags. Much of the work is table driven: a
 * row ties a key to its accessor, its default and an override, while other tables hold whole
 * dictionaries or single values with their expected readings. Small helpers build the input
 * dictionaries in place and turn a size into a comparable pair. The last test reads model files
 * from the source tree through the same constructor, so that tree must be present at run time.
 */
#include "ui/module/models/scanner_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "platform/cf/plist.h"
#include "ui/module/models/settings_value.h"

namespace {

using Info = ZEZ1800_UIScannerInfo;

// A pair has == and a printed form in the test framework, so one expectation compares both sides
// and a failure shows both.
std::pair<double, double> widthHeight(const SSizeDouble& s) { return {s.width, s.height}; }

// The entries convert to cf::Value on the way in, so flags, numbers, strings, arrays and nested
// dictionaries can be mixed in one brace list.
cf::Dictionary dict(std::initializer_list<std::pair<const char*, cf::Value>> entries) {
    cf::Dictionary d;
    for (const auto& [k, v] : entries) d.set(k, v);
    return d;
}

// The accessor's result is widened to double whatever its type, so one loop can compare flags (1
// or 0), 32-bit integers and reals. A double holds each of these exactly, so plain equality is
// enough.
struct Field {
    const char* key;
    std::function<double(const Info&)> get;
    double byDefault;
    cf::Value other;  // a value of the key's kind that differs from the default
    // What get must return once the value above is stored under the key, in the same widened form.
    double otherRead;
};

// One row per key of the file, with the default the record starts from.
const std::vector<Field>& fields() {
    // Built on the first call and kept, so the returned reference stays valid and the key pointers
    // are the same on each call; the test below tells rows apart by those pointers.
    static const std::vector<Field> rows = [] {
        std::vector<Field> r;
        // The override of a flag is its negation: CIS starts true (1.0), is stored as false and
        // must then read 0.0.
        auto b = [&](const char* key, bool (Info::*get)() const, bool def) {
            r.push_back({key, [get](const Info& i) { return (i.*get)() ? 1.0 : 0.0; }, def ? 1.0 : 0.0, cf::Value(!def),
                         def ? 0.0 : 1.0});
        };
        // Adding 7 gives an override that cannot equal the default: ThresholdValue goes from 72 to
        // 79, QuietModeSettingType from 0 to 7.
        auto n = [&](const char* key, std::int32_t (Info::*get)() const, std::int32_t def) {
            r.push_back({key, [get](const Info& i) { return double((i.*get)()); }, double(def), cf::Value(def + 7),
                         double(def + 7)});
        };
        // 12.5 has an exact binary form even in single precision, so the comparison holds
        // whichever width the record reads it through. It must differ from the defaults passed
        // here, which are all 850.
        auto d = [&](const char* key, double (Info::*get)() const, double def) {
            r.push_back({key, [get](const Info& i) { return (i.*get)(); }, def, cf::Value(12.5), 12.5});
        };
        b("CIS", &Info::isCIS, true);
        b("CCD", &Info::isCCD, false);
        b("MFP", &Info::isMFP, false);
        b("SFS", &Info::isSFS, true);
        b("FAU", &Info::isFAU, false);
        b("OneFrameFAU", &Info::isOneFrameFAU, false);
        b("ADF", &Info::isADF, false);
        b("TwoSidedADF", &Info::isTwoSidedADF, false);
        b("MountRotation90", &Info::mountRotation90, true);
        b("RevisedADFOrientation", &Info::isRevisedADFOrientation, false);
        b("PlatenThumbnail", &Info::platenThumbnail, false);
        b("FilmThumbnail", &Info::filmThumbnail, true);
        b("PlatenDefaultThumb", &Info::defaultPlatenThumbnail, false);
        b("FilmDefaultThumb", &Info::defaultFilmThumbnail, true);
        b("AllFrameCheckIfOneFrame", &Info::enabledAllFrameCheckIfOneFrame, false);
        b("AllFrameSelectIfOneFrame", &Info::enabledAllFrameSelectIfOneFrame, false);
        b("AutoTone", &Info::AutoTone, true);
        // The key and the accessor have different names here; the key is what the file holds, so
        // renaming one does not rename the other.
        b("ImageAdjustment", &Info::ColorAdjust, false);
        b("CopyGamma", &Info::CopyGamma, false);
        b("Unsharp", &Info::Unsharp, true);
        b("Descreen", &Info::Descreen, true);
        b("ReduceDust", &Info::ReduceDust, true);
        b("ReduceDustForFAU", &Info::ReduceDustForFAU, false);
        b("LUNE", &Info::LUNE, false);
        b("FadingCorrect", &Info::FadingCorrect, true);
        b("GrainCorrect", &Info::GrainCorrect, true);
        b("BackLightCorrect", &Info::BackLightCorrect, true);
        b("BookCorrect", &Info::BookCorrect, true);
        b("AutoDocCorrect", &Info::AutoDocCorrect, false);
        b("AutoPhotoCorrect", &Info::AutoPhotoCorrect, false);
        b("RecommendedImageProc", &Info::recommendedImageProc, false);
        b("HighQualityMode", &Info::highQualityMode, false);
        b("ColorBalance", &Info::colorBalance, true);
        b("ColorPattern", &Info::colorPattern, false);
        n("ThresholdValue", &Info::thresholdValue, 72);
        b("BitEnabled", &Info::bitEnabled, false);
        b("EnableLargeScan", &Info::enableLargeScan, false);
        b("ColorDocument", &Info::colorDocument, true);
        b("IndexLayout", &Info::indexLayout, false);
        b("ImageDocumentTypeToSM", &Info::needsImageDocumentTypeToSM, false);
        b("Calibration", &Info::calibration, false);
        b("AlwaysCalibration", &Info::alwaysCalibration, false);
        b("ScannerTest", &Info::scannerTest, true);
        b("EnergySaveMode", &Info::energySaveMode, false);
        b("QuietMode", &Info::quietMode, false);
        n("QuietModeSettingType", &Info::quietModeSettingType, 0);
        b("ADFSetting_HighSpeed", &Info::adf_HighSpeed, false);
        b("ADFSetting_OrderRejection", &Info::adf_OrderRejection, false);
        // The key ends in 1 but the accessor has no digit, whereas the next row has the 2 in both.
        b("AutoMode_ADFSize1", &Info::autoMode_ADFSize, false);
        b("AutoMode_ADFSize2", &Info::autoMode_ADFSize2, false);
        b("AlwaysAutoTone", &Info::alwaysAutoTone, true);
        // A number, not a flag, although its default is 1: the override is 8, and a reader that
        // reduced it to true or false would fail.
        n("StartUpPreview", &Info::defaultAtStartUpPreview, 1);
        b("CloseSelect", &Info::closeSelect, true);
        b("RoundDownOutputSizeDialog", &Info::roundDownOutputSizeDialog, false);
        b("Ver310", &Info::isVer310, false);
        // The one flag of this Ver group that starts on, so its override turns it off while the
        // later ones stay off as they were.
        b("Ver1200Later", &Info::isVer1200Later, true);
        b("Ver1300Later", &Info::isVer1300Later, false);
        b("Ver1400Later", &Info::isVer1400Later, false);
        b("Ver1500Later", &Info::isVer1500Later, false);
        b("Ver1600Later", &Info::isVer1600Later, false);
        b("Ver1700Later", &Info::isVer1700Later, false);
        b("Ver1800Later", &Info::isVer1800Later, false);
        b("PreviewDataMemFree", &Info::isPreviewDataMemFree, false);
        d("ColorThumbSize", &Info::maxThumbnailDataSize_Color, 850.0);
        d("GrayThumbSize", &Info::maxThumbnailDataSize_Gray, 850.0);
        d("BWThumbSize", &Info::maxThumbnailDataSize_BW, 850.0);
        n("PlatenAutoCropResolution", &Info::platenAutoCropResolution, 75);
        return r;
    }();
    return rows;
}

// The default constructor, an empty dictionary and a null dictionary must agree on each row. Then
// each key is set alone and the whole table is read again, which catches a key wired to the wrong
// field as well as a field that follows another.
TEST(uim_scannerinfo, EveryKeyHasItsDefaultAndAnOverrideChangesOnlyItsField) {
    const Info byInit;
    const Info fromEmpty{cf::Dictionary()};
    const Info fromNull{cf::Dictionary::null()};
    for (const Field& f : fields()) {
        SCOPED_TRACE(f.key);
        EXPECT_EQ(f.get(byInit), f.byDefault);
        EXPECT_EQ(f.get(fromEmpty), f.byDefault);
        EXPECT_EQ(f.get(fromNull), f.byDefault);
        // One entry only, so a difference from the defaults can come from no other key.
        const Info changed{dict({{f.key, f.other}})};
        EXPECT_EQ(f.get(changed), f.otherRead);
        // Every other field keeps its default: the generation flags, for one, derive nothing.
        for (const Field& g : fields())
            if (g.key != f.key) {
                // The row under test is left out by comparing key pointers, which works because
                // both loops walk the same table.
                EXPECT_EQ(g.get(changed), g.byDefault) << "changed by " << f.key << ": " << g.key;
            }
    }
    // From here on, values that have no row in the table because they are strings, lists, sizes or
    // nested limits, or are not set from a key of their own in the table.
    EXPECT_EQ(widthHeight(byInit.windowMinSize()), std::make_pair(850.0, 638.0));
    EXPECT_EQ(byInit.scannerName(), "");
    // Absent is told apart from empty: these two report no value at all, while the scanner name
    // above starts as an empty string.
    EXPECT_FALSE(byInit.os10xPluginInterfaceID());
    EXPECT_FALSE(byInit.twainDsDeviceName());
    EXPECT_EQ(byInit.platenPreviewResolution(), 75);
    EXPECT_FALSE(byInit.autoMode_ADFSizeList());
    EXPECT_FALSE(byInit.autoMode_ADFSizeList2());
    EXPECT_EQ(byInit.maxScanDataSize_24(), 850.0);
    EXPECT_EQ(byInit.maxScanWidth_24(), 21000);
    EXPECT_EQ(byInit.maxScanHeight_24(), 30000);
    EXPECT_EQ(byInit.maxScanWidth_48(), 10000);
    EXPECT_EQ(byInit.maxScanHeight_48(), 30000);
    // The L limits start at zero, unlike the 24 and 48 limits above.
    EXPECT_EQ(byInit.maxScanWidth_L(), 0);
    EXPECT_EQ(byInit.maxScanHeight_L(), 0);
}

// Without explicit buttons, the platen button follows ManualCalibration, which counts as on when
// missing, and the film button needs both ManualCalibration and FAU. An explicit button entry
// overrides the derived result in either direction.
TEST(uim_scannerinfo, CalibrationButtonsAreDerivedOnlyWhenTheFileIsSilent) {
    struct Case {
        const char* what;
        cf::Dictionary info;
        bool platen, film;
    };
    // The last two rows set the buttons against what would be derived: with FAU alone both would
    // be on, and without manual calibration both would be off.
    const Case cases[] = {
        {"init-like empty dictionary: manual calibration defaults on", cf::Dictionary(), true, false},
        {"no manual calibration", dict({{"ManualCalibration", false}}), false, false},
        {"film unit with manual calibration", dict({{"FAU", true}}), true, true},
        {"film unit without manual calibration", dict({{"FAU", true}, {"ManualCalibration", false}}), false, false},
        {"explicit buttons win", dict({{"FAU", true}, {"PlatenCalbBottun", false}, {"FilmCalbBottun", false}}), false,
         false},
        {"explicit buttons win over no calibration",
         dict({{"ManualCalibration", false}, {"PlatenCalbBottun", true}, {"FilmCalbBottun", true}}), true, true},
    };
    const Info byInit;
    // A default-constructed record skips the derivation, so its platen button is off, while the
    // empty dictionary in the first case turns it on. The two ways of construction are not
    // interchangeable here.
    EXPECT_FALSE(byInit.platenCalibration());
    EXPECT_FALSE(byInit.filmCalibration());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Info info{c.info};
        EXPECT_EQ(info.platenCalibration(), c.platen);
        EXPECT_EQ(info.filmCalibration(), c.film);
    }
}

TEST(uim_scannerinfo, SizesAndLimitsReadOnlyWhatIsPresent) {
    // A WindowMinSize dictionary replaces the whole size: the missing height becomes 0, not the
    // default 638.
    const Info widthOnly{dict({{"WindowMinSize", dict({{"Width", 900}})}})};
    EXPECT_EQ(widthHeight(widthOnly.windowMinSize()), std::make_pair(900.0, 0.0));
    // Single precision in the file: a value with more digits comes back rounded to a float.
    const Info fine{dict({{"WindowMinSize", dict({{"Width", 900.1}, {"Height", 700}})}})};
    // 900.1 has no exact float form and comes back as about 900.09998, so comparing with the
    // double 900.1 would fail.
    EXPECT_EQ(fine.windowMinSize().width, double(900.1f));
    EXPECT_EQ(fine.windowMinSize().height, 700.0);

    // Unlike the window size, each scan limit falls back by itself: the 48bit entry has no height,
    // so 30000 remains, and the groups that are not named keep all their defaults.
    const Info only48{dict({{"MaxScanSize", dict({{"48bit", dict({{"DataSize", 2.5}, {"Width", 5000}})}})}})};
    EXPECT_EQ(only48.maxScanDataSize_48(), 2.5);
    EXPECT_EQ(only48.maxScanWidth_48(), 5000);
    EXPECT_EQ(only48.maxScanHeight_48(), 30000);
    EXPECT_EQ(only48.maxScanDataSize_24(), 850.0);
    EXPECT_EQ(only48.maxScanWidth_24(), 21000);
    EXPECT_EQ(only48.maxScanDataSize_L(), 850.0);
    EXPECT_EQ(only48.maxScanWidth_L(), 0);

    const Info thumbs{dict({{"ColorThumbSize", 30.0}, {"GrayThumbSize", 20.0}, {"BWThumbSize", 10.0}})};
    // Mode 0 takes the BW limit, 1 and 2 the gray one, 3 to 5 the color one; a mode outside 0 to 5
    // gives 0. The three limits differ, so a wrong choice shows.
    const std::pair<int, double> modes[] = {{0, 10}, {1, 20}, {2, 20}, {3, 30}, {4, 30}, {5, 30}, {6, 0}, {-1, 0}};
    for (auto [mode, limit] : modes) EXPECT_EQ(thumbs.maxThumbnailDataSizeAtColorMode(mode), limit) << mode;
}

TEST(uim_scannerinfo, StringsListsAndTheTwoSetters) {
    // An integer, a numeric string and a dictionary: the first two can be read as numbers, the
    // third cannot and is dropped from the record's list.
    cf::Array list;
    list.push_back(1);
    list.push_back("3");
    list.push_back(cf::Dictionary());
    Info info{dict({{"ScannerName", "SIM"}, {"Os10xPluginInterfaceID", "ABC"}, {"AutoMode_ADFSizeList1", list}})};
    EXPECT_EQ(info.scannerName(), "SIM");
    EXPECT_EQ(info.os10xPluginInterfaceID(), "ABC");
    ASSERT_TRUE(info.autoMode_ADFSizeList());
    // A copy: the file's array may change without changing the record.
    list.push_back(9);
    // Two entries are left of the three given, and the 9 appended afterwards is not among them.
    EXPECT_EQ(info.autoMode_ADFSizeList().size(), 2u);
    // The string "3" was turned into an integer when the list was read, so a caller gets numbers
    // only.
    EXPECT_EQ(info.autoMode_ADFSizeList().at(1).intValue(), 3);
    EXPECT_FALSE(info.autoMode_ADFSizeList2());

    info.setTwainDsDeviceName("Device A");
    EXPECT_EQ(info.twainDsDeviceName(), "Device A");
    // Passing no value clears the name again, which is different from setting an empty one.
    info.setTwainDsDeviceName(std::nullopt);
    EXPECT_FALSE(info.twainDsDeviceName());
    info.setPlatenPreviewResolution(150);
    EXPECT_EQ(info.platenPreviewResolution(), 150);
}

// Mixes kinds that must be refused with kinds that look wrong but still convert, such as numeric
// strings and a boolean read as a number.
TEST(uim_scannerinfo, WrongTypedValuesKeepTheDefault) {
    cf::Array array;
    const Info info{dict({{"CIS", "not a number"},
                          {"CCD", "1"},
                          {"ThresholdValue", array},
                          {"StartUpPreview", "3"},
                          {"ColorThumbSize", cf::Value::data("x", 1)},
                          {"GrayThumbSize", true},
                          {"PlatenAutoCropResolution", 1e12},
                          {"ScannerName", 5},
                          {"Os10xPluginInterfaceID", false},
                          {"WindowMinSize", "850x638"},
                          {"MaxScanSize", dict({{"24bit", "big"}, {"48bit", dict({{"Width", "wide"}})}})}})};
    // CIS starts true, so text read as zero would show up here as false.
    EXPECT_TRUE(info.isCIS());
    // CCD starts false, so true proves that the string "1" was read and not skipped.
    EXPECT_TRUE(info.isCCD());
    EXPECT_EQ(info.thresholdValue(), 72);
    EXPECT_EQ(info.defaultAtStartUpPreview(), 3);
    EXPECT_EQ(info.maxThumbnailDataSize_Color(), 850.0);
    // A boolean counts as a number, so true replaces the default 850 with 1.
    EXPECT_EQ(info.maxThumbnailDataSize_Gray(), 1.0);
    // 1e12 does not fit 32 bits and is held at the largest value instead of wrapping or being
    // refused.
    EXPECT_EQ(info.platenAutoCropResolution(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(info.scannerName(), "");
    EXPECT_FALSE(info.os10xPluginInterfaceID());
    EXPECT_EQ(widthHeight(info.windowMinSize()), std::make_pair(850.0, 638.0));
    // "24bit" holds text, so its whole group is ignored; "48bit" is a dictionary whose width alone
    // is unreadable, which leaves that width at its default.
    EXPECT_EQ(info.maxScanWidth_24(), 21000);
    EXPECT_EQ(info.maxScanWidth_48(), 10000);
}

// Each row is read three ways. An empty expectation means that the reader must report nothing,
// which differs from reporting 0 or false.
TEST(uim_scannerinfo_values, NumbersBooleansAndNumericStringsOnly) {
    struct Case {
        cf::Value value;
        std::optional<double> number;
        std::optional<std::int32_t> int32;
        std::optional<bool> boolean;
    };
    // Conversion to an integer drops the fraction toward zero, so -2.5 gives -2, and 3e9 is held
    // at the 32-bit maximum. "YES" is text, not a flag, and the data holding the byte for 1 is not
    // a string, so both give nothing.
    const Case cases[] = {
        {cf::Value(7), 7.0, 7, true},
        {cf::Value(0), 0.0, 0, false},
        {cf::Value(-2.5), -2.5, -2, true},
        {cf::Value(true), 1.0, 1, true},
        {cf::Value(false), 0.0, 0, false},
        {cf::Value(" 42 "), 42.0, 42, true},
        {cf::Value("0"), 0.0, 0, false},
        {cf::Value("1.5e3"), 1500.0, 1500, true},
        {cf::Value(3e9), 3e9, std::numeric_limits<std::int32_t>::max(), true},
        {cf::Value(5000000000LL), 5e9, std::numeric_limits<std::int32_t>::max(), true},
        {cf::Value(std::nan("")), std::nullopt, 0, std::nullopt},
        {cf::Value("12abc"), std::nullopt, std::nullopt, std::nullopt},
        {cf::Value("nan"), std::nullopt, std::nullopt, std::nullopt},
        {cf::Value(""), std::nullopt, std::nullopt, std::nullopt},
        {cf::Value("YES"), std::nullopt, std::nullopt, std::nullopt},
        {cf::Value(), std::nullopt, std::nullopt, std::nullopt},
        {cf::Value(cf::Dictionary()), std::nullopt, std::nullopt, std::nullopt},
        {cf::Value(cf::Array()), std::nullopt, std::nullopt, std::nullopt},
        {cf::Value::data("1", 1), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(cf::kindName(c.value.kind()));
        const auto n = uim::numberValue(c.value);
        // Compared before the NaN branch, because that branch leaves the loop body early and the
        // row's expected 0 would otherwise go unchecked.
        EXPECT_EQ(uim::int32Value(c.value), c.int32);
        // A stored NaN is a number: it reads as NaN and stores as 0.
        if (c.value.kind() == cf::Kind::Real && std::isnan(c.value.realValue())) {
            // NaN is unequal to itself, so comparing the optionals could not succeed; presence and
            // isnan are checked separately.
            ASSERT_TRUE(n);
            EXPECT_TRUE(std::isnan(*n));
            continue;
        }
        EXPECT_EQ(n, c.number);
        EXPECT_EQ(uim::boolValue(c.value), c.boolean);
    }
    // The optional itself is tested, so this demands that no value is reported, not that the value
    // is false.
    EXPECT_FALSE(uim::boolValue(cf::Dictionary::null(), "Key"));
    EXPECT_EQ(uim::int32Value(dict({{"Key", "5"}}), "Key"), 5);
}

// QL_SOURCE_DIR is fixed when the test is built. A failed ASSERT ends the test, so the remaining
// models are then not read.
TEST(uim_scannerinfo, ShippedModelFilesDescribeTheirModels) {
    for (const char* model : {"sim-ccd2/QLSIM-CCD2.xml", "sim-cis/QLSIM-CIS.xml", "sim-ccd4/QLSIM-CCD4.xml"}) {
        SCOPED_TRACE(model);
        std::string error;
        auto root = cf::readPlistFile(std::string(QL_SOURCE_DIR) + "/resources/models/" + model, &error);
        ASSERT_TRUE(root) << error;
        cf::Dictionary scannerInfo = root->dictionary().get("ScannerInfo").dictionary();
        // Must come before the record is built: a null dictionary also yields a record, filled
        // with defaults, and the flag check below would pass on it.
        ASSERT_TRUE(scannerInfo);
        const Info info{scannerInfo};
        // The default name is empty, so a name here must have come from the file. The flag below
        // starts true, so that line only shows that the file does not turn it off.
        EXPECT_FALSE(info.scannerName().empty());
        EXPECT_TRUE(info.isVer1200Later());
    }
}

}  // namespace
