// The scan information panel's rules without a window: one table of scan situations and the rows
// they show or hide, and one table of value texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "ui/module/adjust/scaninfo/scan_info_rules.h"

namespace {

using namespace adjust::scaninfo;

// The dictionary keys that model() turns on for every generation. A name passed in `without` has
// to match one of these to the letter: any other name just adds a false entry beside them and
// leaves the intended ability switched on.
constexpr const char* kAbilities[] = {"AutoTone",       "ImageAdjustment", "CopyGamma",         "Unsharp",
                                      "Descreen",       "ReduceDust",      "ReduceDustForFAU",  "LUNE",
                                      "FadingCorrect",  "GrainCorrect",    "BackLightCorrect",  "BookCorrect",
                                      "AutoDocCorrect", "HighQualityMode", "AlwaysCalibration", "QuietMode"};

// A model of generation gen (310, or 1200 to 1800) with every ability, less those named in `without`
// (space separated), and the quiet-mode setting type.
ZEZ1800_UIScannerInfo model(int gen, const std::string& without = "", int quietType = 0) {
    cf::Dictionary d;
    // Generation 310 has a flag of its own. A 1200 model has neither this flag nor one of the
    // Later flags set, which is how the two differ although both lie below 1300.
    d.set("Ver310", cf::Value(gen == 310));
    // The Later flags add up: model(1500) gets Ver1300Later, Ver1400Later and Ver1500Later true
    // and Ver1600Later to Ver1800Later false.
    for (int g = 1300; g <= 1800; g += 100)
        d.set("Ver" + std::to_string(g) + "Later", cf::Value(gen != 310 && g <= gen));
    for (const char* a : kAbilities) d.set(a, cf::Value(true));
    std::istringstream names(without);
    // This has to follow the loop that turns everything on, since the later set is the one that
    // counts. Reading with >> splits at white space, so an empty `without` gives no names and
    // keeps all abilities.
    for (std::string a; names >> a;) d.set(a, cf::Value(false));
    // The QuietMode ability alone does not decide whether SilentMode is listed: the cases below
    // expect the row for types 0 and 3 and not for types 1 and 2.
    d.set("QuietModeSettingType", cf::Value(quietType));
    return ZEZ1800_UIScannerInfo(d);
}

// Lists the visible text rows by name in display order. The separators are left out because the
// situations name text rows only; the test checks them on their own.
std::vector<std::string> shownNames(const Visible& v) {
    std::vector<std::string> out;
    // An index can be cast back to an Item because the enumeration counts up from 0 without gaps
    // and ends at NumberCrop, from which kItemCount is derived.
    for (std::size_t i = 0; i < kItemCount; ++i) {
        if (v[i] && !isSeparator(static_cast<Item>(i))) out.push_back(itemName(static_cast<Item>(i)));
    }
    return out;
}

// Compares whole names, so ReduceDust is not found where only ReduceDustFAU is shown; a search in
// one joined string would get that wrong.
bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// One call of visibleRows with what it must give. The cases fill the members by position, and
// since neighbours often share a type, a swapped pair still compiles: keep members and cases in
// the same order. A row named in neither list is not checked in that case.
struct Situation {
    const char* name;
    ZEZ1800_UIScannerInfo info;
    int ui, scan;
    bool preview, multiCrop;
    int source, colorMode, colorSetting, outputSize;
    bool exposure;
    const char* shown;   // rows that must show
    const char* hidden;  // rows that must not
};

// Goes through visibleRows, so the choice between the platen and the film rule by scan mode is
// tested as well. Several cases differ from the first one in a single input: the platen gray case
// changes only the colour mode from 3 to 1, which drops Fading.
TEST(uim_scaninfo_rules, VisibleRowsBySituation) {
    const auto m = [](int gen, const std::string& without = "", int quiet = 0) { return model(gen, without, quiet); };
    // ui, scan, preview, multi-crop, source, colour mode, colour setting, output size, exposure
    const Situation cases[] = {
        {"platen colour scan", m(1700), 1, 0, true, false, 1, 3, 0, 0, false,
         "DriverVer LLDVer Interface Source PaperSize InputW InputH ColorMode Resolution OutputSize OutputW OutputH "
         "OutputScale DataSize AutoTone ColorAdjust Unsharp Descreen ReduceDust Fading Grain BackLight Book "
         "CalbEveryScan ColorSetting SilentMode NumberCrop",
         "FilmSize PixelSize AutoDocCorrect CopyGamma RemoveDust ReduceDustFAU Exposure ExposureValue SaveFrameTone "
         "SaveCropTone HighQualityMode"},
        {"platen multi-crop: sizes and data size hidden, crops counted", m(1700), 1, 0, true, true, 1, 3, 0, 0, false,
         "NumberCrop ColorMode Resolution", "InputW InputH OutputSize OutputW OutputH OutputScale DataSize"},
        {"platen thumbnails multi-crop: no crop count", m(1700), 1, 1, true, true, 1, 3, 0, 0, false, "Source",
         "NumberCrop InputW OutputSize DataSize"},
        {"an output size hides the input size and the scale", m(1700), 1, 0, true, false, 1, 3, 0, 4, false,
         "OutputSize OutputW OutputH DataSize", "InputW InputH OutputScale"},
        {"platen black and white: every correction hidden", m(1700), 1, 0, true, false, 1, 0, 0, 0, false,
         "Book CalbEveryScan ColorSetting",
         "AutoTone AutoDocCorrect ColorAdjust CopyGamma Unsharp Descreen ReduceDust Fading Grain BackLight"},
        {"platen text enhanced: every correction hidden", m(1700), 0, 0, true, false, 1, 6, 0, 0, false, "Book",
         "AutoTone AutoDocCorrect ColorAdjust Unsharp Descreen ReduceDust Fading Grain BackLight"},
        {"platen gray: no fading correction", m(1700), 1, 0, true, false, 1, 1, 0, 0, false,
         "AutoTone Unsharp Descreen ReduceDust Grain BackLight", "Fading"},
        {"automatic document correction only in the basic mode", m(1700), 0, 0, true, false, 1, 3, 0, 0, false,
         "AutoDocCorrect", ""},
        {"automatic document correction not before 1700", m(1600), 0, 0, true, false, 1, 3, 0, 0, false, "",
         "AutoDocCorrect"},
        {"automatic document correction without the ability", m(1700, "AutoDocCorrect"), 0, 0, true, false, 1, 3, 0, 0,
         false, "", "AutoDocCorrect"},
        {"colour setting 1 on 1400+: no auto tone, adjustment, fading or backlight", m(1500), 1, 0, true, false, 1, 3,
         1, 0, false, "Unsharp Descreen Grain", "AutoTone ColorAdjust Fading BackLight"},
        {"colour setting 1 before 1400: auto tone still shown", m(1300), 1, 0, true, false, 1, 3, 1, 0, false,
         "AutoTone", "ColorAdjust Fading BackLight"},
        {"colour setting 2 before 1400: no auto tone", m(1300), 1, 0, true, false, 1, 3, 2, 0, false, "", "AutoTone"},
        {"generation 310 wants colour setting 0 for auto tone", m(310), 1, 0, true, false, 1, 3, 1, 0, false, "",
         "AutoTone"},
        {"feeder on 1400+: copy gamma instead of adjustment, no auto tone, fading, backlight or gutter", m(1400), 1, 4,
         true, false, 1, 3, 0, 0, false, "CopyGamma Unsharp Descreen ReduceDust Grain NumberCrop",
         "AutoTone ColorAdjust Fading BackLight Book"},
        {"feeder before 1400 keeps auto tone, fading and backlight", m(1300), 1, 4, true, false, 1, 3, 0, 0, false,
         "AutoTone CopyGamma Fading BackLight", "ColorAdjust Book"},
        {"feeder without copy gamma", m(1400, "CopyGamma"), 1, 4, true, false, 1, 3, 0, 0, false, "", "CopyGamma"},
        {"platen without abilities",
         m(1700,
           "AutoTone ImageAdjustment Unsharp Descreen ReduceDust FadingCorrect "
           "GrainCorrect BackLightCorrect BookCorrect AlwaysCalibration QuietMode"),
         1, 0, true, false, 1, 3, 0, 0, false, "ColorSetting NumberCrop",
         "AutoTone ColorAdjust Unsharp Descreen ReduceDust Fading Grain BackLight Book CalbEveryScan SilentMode"},
        {"quiet mode of setting type 1 is not listed", m(1700, "", 1), 1, 0, true, false, 1, 3, 0, 0, false, "",
         "SilentMode"},
        {"quiet mode of setting type 2 is not listed", m(1700, "", 2), 1, 2, true, false, 1, 3, 0, 0, false, "",
         "SilentMode"},
        {"quiet mode of setting type 3 is listed", m(1700, "", 3), 1, 0, true, false, 1, 3, 0, 0, false, "SilentMode",
         ""},
        {"film with a preview", m(1700), 1, 2, true, false, 1, 3, 0, 0, false,
         "Source FilmSize InputW InputH OutputSize OutputW OutputH OutputScale DataSize AutoTone ColorAdjust Unsharp "
         "RemoveDust ReduceDustFAU Fading Grain BackLight Exposure SaveCropTone HighQualityMode NumberCrop",
         "PaperSize PixelSize AutoDocCorrect CopyGamma Descreen ReduceDust Book ExposureValue SaveFrameTone"},
        {"film without a preview: sizes and data size hidden, crops shown", m(1700), 1, 2, false, false, 1, 3, 0, 0,
         false, "FilmSize OutputSize NumberCrop", "InputW InputH OutputW OutputH OutputScale DataSize"},
        {"film thumbnails: tone for all frames instead of the crops", m(1700), 1, 3, true, false, 1, 3, 0, 0, false,
         "SaveFrameTone Exposure", "FilmSize NumberCrop SaveCropTone"},
        {"film with an output size", m(1700), 1, 2, true, false, 1, 3, 0, 2, false, "OutputW OutputH DataSize",
         "InputW InputH OutputScale"},
        {"film exposure value follows the crop's flag", m(1700), 1, 2, true, false, 1, 3, 0, 0, true,
         "Exposure ExposureValue", ""},
        {"film dust removal needs source 1 or 2", m(1700), 1, 2, true, false, 3, 3, 0, 0, false, "ReduceDustFAU",
         "RemoveDust"},
        {"film dust removal from source 2", m(1700), 1, 2, true, false, 2, 3, 0, 0, false, "RemoveDust", ""},
        {"film without dust removal", m(1700, "LUNE ReduceDustForFAU"), 1, 2, true, false, 1, 3, 0, 0, false, "",
         "RemoveDust ReduceDustFAU"},
        {"film gray: no fading, high quality on 1400+", m(1500), 1, 2, true, false, 1, 1, 0, 0, false,
         "HighQualityMode Unsharp Grain", "Fading"},
        {"film gray before 1400: no high quality", m(1300), 1, 2, true, false, 1, 1, 0, 0, false, "",
         "HighQualityMode Fading"},
        {"film colour before 1400: high quality", m(1300), 1, 2, true, false, 1, 4, 0, 0, false, "HighQualityMode", ""},
        {"film colour setting 1 on 1400+", m(1400), 1, 2, true, false, 1, 3, 1, 0, false, "Unsharp Grain",
         "AutoTone ColorAdjust Fading BackLight"},
        {"film colour setting 1 before 1400", m(1300), 1, 2, true, false, 1, 3, 1, 0, false, "AutoTone",
         "ColorAdjust BackLight"},
        {"film black and white keeps its corrections", m(1700), 1, 2, true, false, 1, 0, 0, 0, false,
         "AutoTone ColorAdjust Unsharp Grain BackLight", "Fading"},
        {"film never shows the platen's rows", m(1700), 0, 2, true, true, 1, 3, 0, 0, false, "OutputSize DataSize",
         "PaperSize AutoDocCorrect CopyGamma Descreen ReduceDust Book"},
        {"film without calibration or quiet mode", m(1700, "AlwaysCalibration QuietMode"), 1, 3, true, false, 1, 3, 0,
         0, false, "ColorSetting", "CalbEveryScan SilentMode"},
        {"feeder multi-crop counts crops", m(1700), 1, 4, true, true, 1, 3, 0, 0, false, "NumberCrop", "DataSize"},
        {"platen thumbnails single crop", m(1700), 1, 1, true, false, 1, 3, 0, 0, false, "InputW DataSize",
         "NumberCrop"},
    };
    for (const Situation& c : cases) {
        SCOPED_TRACE(c.name);
        const Visible v = visibleRows(c.info, c.ui, c.scan, c.preview, c.multiCrop, c.source, c.colorMode,
                                      c.colorSetting, c.outputSize, c.exposure);
        const std::vector<std::string> shown = shownNames(v);
        std::istringstream want(c.shown), unwanted(c.hidden);
        for (std::string s; want >> s;) EXPECT_TRUE(contains(shown, s)) << s << " is hidden";
        // A name that no row has also counts as not shown, so a misspelt entry in this list
        // passes, while one in the list above fails. Take the names from the enumeration when
        // adding a case.
        for (std::string s; unwanted >> s;) EXPECT_FALSE(contains(shown, s)) << s << " is shown";
        // PixelSize has an empty title key as well, so a visible row would stand without a label.
        EXPECT_FALSE(v[at(Item::PixelSize)]) << "never shown";
        // The separators stay visible under both rules and for every situation of the table,
        // whatever text rows are hidden.
        for (Item sep : {Item::Separator1, Item::Separator2, Item::Separator3, Item::Separator4, Item::Separator5}) {
            EXPECT_TRUE(v[at(sep)]);
        }
        // No pair that shares a title shows both.
        EXPECT_FALSE(v[at(Item::ReduceDust)] && v[at(Item::ReduceDustFAU)]);
        // The scan mode splits this pair: film thumbnails (3) show SaveFrameTone, film scans (2)
        // SaveCropTone. At generation 1500 both have the same title key, so showing both would
        // give two rows that read alike.
        EXPECT_FALSE(v[at(Item::SaveFrameTone)] && v[at(Item::SaveCropTone)]);
    }
}

TEST(uim_scaninfo_rules, ColumnHeightCountsVisibleRowsAndSeparators) {
    // The braces set every entry to false, so only the three marked next can add to the height.
    Visible v{};
    v[at(Item::DriverVer)] = v[at(Item::Separator1)] = v[at(Item::NumberCrop)] = true;
    const double h = columnHeight(v, [](Item i) { return isSeparator(i) ? 5.0 : i == Item::NumberCrop ? 26.0 : 13.0; });
    // The sum is 10 + 18 + 10 + 31 = 69. The four separators left false add nothing; counted
    // regardless of their flag, they would bring another 40. All terms are small whole numbers,
    // which a double holds exactly, so EXPECT_EQ is enough.
    EXPECT_EQ(h, 10 + (13 + 5) + (5 + 5) + (26 + 5));
}

// Stands in for the string table and returns the key itself in angle brackets. The expected texts
// thus show which key was looked up, and a literal such as the lone hyphen can be told from a
// looked-up text.
std::string keyed(const std::string& key) { return "<" + key + ">"; }

// Two values guard against binary fractions: 0.29 * 100 comes out just below 29 in a double and
// 2.3 * 100 just below 230, so a bare floor would print 0.28 and 2.29. Real digits must still be
// dropped, as 2.999 becomes 2.99 and 255.9 becomes 255.
TEST(uim_scaninfo_rules, ValueTexts) {
    // These generations differ in the texts tested: length units between 1200 and 1300, paper size
    // keys between all four, and the extra hundredth of a data size between 1500 and 1600.
    const ZEZ1800_UIScannerInfo v1200 = model(1200), v1300 = model(1300), v1500 = model(1500), v1600 = model(1600);
    struct Case {
        std::string got, want;
    };
    // A data size moves to the next unit only above the limit: 1073741824 bytes is still 1024.00
    // MB, one byte more is 1.00 GB. 100 bytes are about 0.098 KB, cut to 0.09; 5 bytes would be
    // cut to 0.00 and, like 0 bytes, show as 0.01. A centimetre length on 1300 is first multiplied
    // by ten and then cut to one decimal, 12.345 giving 123.45 and then 123.4, where 1200 keeps
    // centimetres and two decimals.
    const Case cases[] = {
        {dataSizeText(1073741824, v1500, keyed), "1024.00 <MB>"},
        {dataSizeText(1073741825, v1500, keyed), "1.00 <GB>"},
        {dataSizeText(1073741825, v1600, keyed), "1.01 <GB>"},  // kept: a hundredth more from 1600 on
        {dataSizeText(1048576, v1500, keyed), "1024.00 <KB>"},
        {dataSizeText(1048577, v1500, keyed), "1.00 <MB>"},
        {dataSizeText(100, v1500, keyed), "0.09 <KB>"},
        {dataSizeText(5, v1500, keyed), "0.01 <KB>"},
        {dataSizeText(0, v1500, keyed), "0.01 <KB>"},
        {lengthText(1, 12.345, v1300, keyed), "123.4 <UNT_1300_1>"},
        {lengthText(1, 12.345, v1200, keyed), "12.34 <UNT1>"},
        {lengthText(0, 2.999, v1300, keyed), "2.99 <UNT_1300_0>"},
        {lengthText(0, 0.29, v1200, keyed), "0.29 <UNT0>"},
        {lengthText(0, 2.3, v1200, keyed), "2.30 <UNT0>"},
        {lengthText(2, 1275.9, v1300, keyed), "1275 <UNT_1300_2>"},
        {lengthText(-1, 5, v1300, keyed), "-"},
        {paperSizeText(4, v1200, keyed), "<PAPERSIZE_4>"},
        {paperSizeText(4, v1300, keyed), "<PAPERSIZE_1300_4>"},
        {paperSizeText(4, v1500, keyed), "<PAPERSIZE_1500_4>"},
        {paperSizeText(4, v1600, keyed), "<PAPERSIZE_1600_4>"},
        {colorModeText(-1, keyed), "-"},
        {colorModeText(5, keyed), "<ECOM5>"},
        {resolutionText(300, keyed), "300 <DPI>"},
        {resolutionText(-1, keyed), "-"},
        {percentText(150, keyed), "150 <PERCENT>"},
        {autoToneText(5, keyed), "<DATA_PERSISTENCE>"},
        {autoToneText(2, keyed), ""},
        {colorAdjustText(5, keyed), "<IMAGE_ADJUST_NEWSPAPER>"},
        {colorAdjustText(6, keyed), ""},
        {onIfOneText(2, keyed), "<OFF>"},
        {copyGammaText(4, keyed), "<INFODLG_COPY2>"},
        {copyGammaText(3, keyed), "-"},
        {unsharpText(0, keyed), "<OFF>"},
        {unsharpText(7, keyed), "-"},
        {levelText(3, keyed), "<MEDIUM>"},
        {levelText(1, keyed), "-"},
        {offOnOrEmptyText(1, keyed), "<ON>"},
        {offOnOrEmptyText(2, keyed), ""},
        {colorSettingText(1, keyed), "<PREF_RADIO_GAER_COLORMATCH_1200>"},
        {colorSettingText(9, keyed), "<PREF_RADIO_NONE_COLORMATCH>"},
        {numberCropText(0), "1"},
        {numberCropText(7), "7"},
        {roundDownForString(2, 0.29), "0.29"},
        {roundDownForString(2, 2.3), "2.30"},
        {roundDownForString(0, 255.9), "255"},
        {roundDownForString(0, std::numeric_limits<double>::quiet_NaN()), "nan"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Tests each change of title from both sides: FilmSize changes between 1500 and 1600, the two tone
// rows between 1400 and 1500.
TEST(uim_scaninfo_rules, TitlesNamedByGeneration) {
    EXPECT_EQ(titleKey(Item::FilmSize, model(1600)), "SCANAREA");
    EXPECT_EQ(titleKey(Item::FilmSize, model(1500)), "LABEL_FILM_SIZE");
    EXPECT_EQ(titleKey(Item::SaveFrameTone, model(1500)), titleKey(Item::SaveCropTone, model(1500)));
    EXPECT_EQ(titleKey(Item::SaveFrameTone, model(1400)), "INFODLG_LABEL_TONEDATSHARE_THUMB");
    EXPECT_EQ(titleKey(Item::SaveCropTone, model(1400)), "INFODLG_LABEL_TONEDATSHARE_NONTHUMB");
    EXPECT_EQ(titleKey(Item::PixelSize, model(1700)), "");
}

}  // namespace
