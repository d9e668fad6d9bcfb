/*
 * Decides which rows of the scan information panel are visible and turns raw settings into the
 * texts they show. visibleRows picks the film or the platen rule by scan mode; both start from the
 * same common set and then switch rows on from the model's abilities and the current settings.
 * columnHeight adds up the room those rows need. The text functions work apart from this, turning
 * a number into a lookup key or a formatted figure and fetching words through the Lookup they are
 * given. Nothing here keeps state, so the functions can be called in any order.
 */
#include "ui/module/adjust/scaninfo/scan_info_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/module/views/widgets/text_widgets.h"

namespace adjust::scaninfo {

namespace {

// Indexed by the number of the Item, so a new item needs its name at the same position. A name
// missing at the end would compile and leave a null pointer.
constexpr const char* kNames[kItemCount] = {
    "DriverVer",    "LLDVer",          "Interface",     "Separator1", "Source",       "PaperSize",     "FilmSize",
    "InputW",       "InputH",          "Separator2",    "ColorMode",  "Resolution",   "OutputSize",    "OutputW",
    "OutputH",      "OutputScale",     "DataSize",      "PixelSize",  "Separator3",   "AutoTone",      "AutoDocCorrect",
    "ColorAdjust",  "CopyGamma",       "Unsharp",       "Descreen",   "ReduceDust",   "RemoveDust",    "ReduceDustFAU",
    "Fading",       "Grain",           "BackLight",     "Book",       "Exposure",     "ExposureValue", "SaveFrameTone",
    "SaveCropTone", "HighQualityMode", "CalbEveryScan", "Separator4", "ColorSetting", "SilentMode",    "Separator5",
    "NumberCrop",
};

// Neither black and white (0) nor the text-enhanced mode (6).
bool plain(int colorMode) { return colorMode != 0 && colorMode != 6; }
// Narrower than plain: modes 1 and 2 pass plain but not this, so they lose the fading row while
// keeping sharpening.
bool colour(int colorMode) { return colorMode >= 3 && colorMode <= 5; }
// Having a quiet mode is not enough: with setting type 1 or 2 the row stays hidden.
bool quiet(const ZEZ1800_UIScannerInfo& info) {
    return info.quietMode() && info.quietModeSettingType() != 1 && info.quietModeSettingType() != 2;
}

// The rows both rules show, the separators among them.
Visible common(const ZEZ1800_UIScannerInfo& info) {
    // The braces set every entry to false, so a row no rule mentions stays hidden.
    Visible v{};
    for (Item i : {Item::DriverVer, Item::LLDVer, Item::Interface, Item::Source, Item::ColorMode, Item::Resolution,
                   Item::ColorSetting}) {
        v[at(i)] = true;
    }
    // Separators are on in both rules, even when the rows between two of them are all hidden.
    for (std::size_t i = 0; i < kItemCount; ++i) {
        if (isSeparator(static_cast<Item>(i))) v[i] = true;
    }
    v[at(Item::CalbEveryScan)] = info.alwaysCalibration();
    v[at(Item::SilentMode)] = quiet(info);
    return v;
}

// The pattern must hold exactly one %d: "ECOM%d" with 3 gives "ECOM3". A result of 64 characters
// or more would be cut to fit the buffer.
std::string key(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

std::string withUnit(const std::string& number, const std::string& unit) { return number + " " + unit; }

}  // namespace

// Must list every separator, because common relies on it to switch them on.
bool isSeparator(Item i) {
    return i == Item::Separator1 || i == Item::Separator2 || i == Item::Separator3 || i == Item::Separator4 ||
           i == Item::Separator5;
}

const char* itemName(Item i) { return kNames[at(i)]; }

// Gives a key for the text table, not the title itself. Items without a case, such as the
// separators and the pixel count, get an empty key.
std::string titleKey(Item i, const ZEZ1800_UIScannerInfo& info) {
    const bool v1500 = info.isVer1500Later();
    switch (i) {
    case Item::DriverVer: return "INFODLG_LABEL_DRIVER_VER";
    case Item::LLDVer: return "INFODLG_LABEL_LLD_VER";
    case Item::Interface: return "INFODLG_LABEL_IF";
    case Item::Source: return "LABEL_SELECT_IMAGE_SOURCE";
    case Item::PaperSize: return "LABEL_PAPER_SIZE";
    case Item::FilmSize: return info.isVer1600Later() ? "SCANAREA" : "LABEL_FILM_SIZE";
    case Item::InputW:
    case Item::OutputW: return "LABEL_WIDTH";
    case Item::InputH:
    case Item::OutputH: return "LABEL_HEIGHT";
    case Item::ColorMode: return "LABEL_COLOR_MODE";
    case Item::Resolution: return "LABEL_OUTPUT_RESOLUTION";
    case Item::OutputSize: return "LABEL_OUTPUT_SIZE";
    case Item::OutputScale: return "INFODLG_LABEL_SCALE";
    case Item::DataSize: return "LABEL_DATA_SIZE";
    case Item::AutoTone: return "LABEL_AUTO_TONE";
    case Item::AutoDocCorrect: return "INFODLG_LABEL_DOCCORRECT";
    case Item::ColorAdjust: return "LABEL_IMAGE_ADJUST";
    case Item::CopyGamma: return "INFODLG_LABEL_COPYGAMMA";
    case Item::Unsharp: return "LABEL_UNSHARP_MASK";
    case Item::Descreen: return "LABEL_DESCREEN";
    case Item::ReduceDust:
    case Item::ReduceDustFAU: return "INFODLG_LABEL_REDUCEDUST";
    case Item::RemoveDust: return "LABEL_REMOVEDUST";
    case Item::Fading: return "LABEL_FADING_CORRECTION";
    case Item::Grain: return "INFODLG_LABEL_GRAINCORRECT";
    case Item::BackLight: return "LABEL_BACKLIGHT_CORRECTION";
    case Item::Book: return "ADV_LABEL_BOOKSHADOWCORRECT";
    case Item::Exposure: return "LABEL_MANUAL_EXPOSURE";
    case Item::ExposureValue: return "INFODLG_LABEL_EXPOSUREVALUE";
    // From the 1500 generation on, the frame and crop rows carry the same title; that is not
    // confusing on screen because filmRule shows one of them at a time.
    case Item::SaveFrameTone: return v1500 ? "INFODLG_LABEL_TONEDATA_SHARE" : "INFODLG_LABEL_TONEDATSHARE_THUMB";
    case Item::SaveCropTone: return v1500 ? "INFODLG_LABEL_TONEDATA_SHARE" : "INFODLG_LABEL_TONEDATSHARE_NONTHUMB";
    case Item::HighQualityMode: return "INFODLG_LABEL_HIGHMODE";
    case Item::CalbEveryScan: return "INFODLG_LABEL_CALIBRATION";
    case Item::ColorSetting: return "INFODLG_LABEL_COLORSETTING";
    case Item::SilentMode: return "INFODLG_LABEL_SILENTMODE";
    case Item::NumberCrop: return "INFODLG_LABEL_NUMBERCROP";
    default: return "";
    }
}

// Rows for scans that are not film. Conditions combine three things: what the model can do,
// whether the colour mode is plain, and whether the colour setting is 0. Several crops at once
// hide the size rows, as no single size would be true for them all.
Visible platenRule(const ZEZ1800_UIScannerInfo& info, int uiMode, int scanMode, int colorMode, int colorSetting,
                   bool multiCrop, int outputSize) {
    Visible v = common(info);
    const bool v1400 = info.isVer1400Later();
    const bool feeder = scanMode == kScanFeeder;
    const bool p = plain(colorMode);
    v[at(Item::PaperSize)] = true;
    // The input size and the scale appear for output size 0 alone; any other output size leaves
    // just the output rows.
    v[at(Item::InputW)] = v[at(Item::InputH)] = !multiCrop && outputSize == 0;
    v[at(Item::OutputSize)] = v[at(Item::OutputW)] = v[at(Item::OutputH)] = !multiCrop;
    v[at(Item::OutputScale)] = !multiCrop && outputSize == 0;
    v[at(Item::DataSize)] = !multiCrop;
    // Version 310 and the generations from 1400 on need colour setting 0. The others also accept 1
    // and refuse just 2. The feeder hides the row from 1400 on, but not on version 310 alone.
    if (info.isVer310() || v1400) {
        v[at(Item::AutoTone)] = info.AutoTone() && p && colorSetting == 0 && !(v1400 && feeder);
    } else {
        v[at(Item::AutoTone)] = info.AutoTone() && p && colorSetting != 2;
    }
    // The strictest row: besides the ability, a plain mode and setting 0, it needs a 1700 model
    // and UI mode 0.
    v[at(Item::AutoDocCorrect)] =
        info.isVer1700Later() && info.AutoDocCorrect() && p && colorSetting == 0 && uiMode == 0;
    // This row and the next exclude each other: with the same colour conditions, the feeder shows
    // copy gamma and other sources show the image adjustment.
    v[at(Item::ColorAdjust)] = info.ColorAdjust() && p && colorSetting == 0 && !feeder;
    v[at(Item::CopyGamma)] = feeder && info.CopyGamma() && p && colorSetting == 0;
    // From here to the dust row the colour setting plays no part, so these stay visible when
    // colour matching is changed.
    v[at(Item::Unsharp)] = info.Unsharp() && p;
    v[at(Item::Descreen)] = info.Descreen() && p;
    v[at(Item::ReduceDust)] = info.ReduceDust() && p;
    v[at(Item::Fading)] = info.FadingCorrect() && colour(colorMode) && colorSetting == 0 && !(v1400 && feeder);
    v[at(Item::Grain)] = info.GrainCorrect() && p;
    v[at(Item::BackLight)] = info.BackLightCorrect() && p && colorSetting == 0 && !(v1400 && feeder);
    v[at(Item::Book)] = info.BookCorrect() && !feeder;
    v[at(Item::NumberCrop)] = scanMode != kScanPlatenThumbnail;
    return v;
}

// Unlike platenRule, this never asks for a plain colour mode; fading, and high quality on older
// models, look at the colour mode instead. Sizes depend on a preview rather than on the number of
// crops.
Visible filmRule(const ZEZ1800_UIScannerInfo& info, int scanMode, int imageSource, int colorMode, int colorSetting,
                 bool hasPreview, int outputSize, bool exposure) {
    Visible v = common(info);
    const bool thumbnails = scanMode == kScanFilmThumbnail;
    v[at(Item::FilmSize)] = !thumbnails;
    // Without a preview there is no measured area, so the input, output and data size rows go,
    // while the output size name stays.
    v[at(Item::InputW)] = v[at(Item::InputH)] = hasPreview && outputSize == 0;
    v[at(Item::OutputSize)] = true;
    v[at(Item::OutputW)] = v[at(Item::OutputH)] = hasPreview;
    v[at(Item::OutputScale)] = hasPreview && outputSize == 0;
    v[at(Item::DataSize)] = hasPreview;
    if (info.isVer310() || info.isVer1400Later()) {
        v[at(Item::AutoTone)] = info.AutoTone() && colorSetting == 0;
    } else {
        v[at(Item::AutoTone)] = info.AutoTone() && colorSetting != 2;
    }
    v[at(Item::ColorAdjust)] = info.ColorAdjust() && colorSetting == 0;
    v[at(Item::Unsharp)] = info.Unsharp();
    // Needs both the ability and image source 1 or 2; the other dust row below depends on the
    // model alone.
    v[at(Item::RemoveDust)] = info.LUNE() && (imageSource == 1 || imageSource == 2);
    v[at(Item::ReduceDustFAU)] = info.ReduceDustForFAU();
    v[at(Item::Fading)] = info.FadingCorrect() && colour(colorMode) && colorSetting == 0;
    v[at(Item::Grain)] = info.GrainCorrect();
    v[at(Item::BackLight)] = info.BackLightCorrect() && colorSetting == 0;
    v[at(Item::Exposure)] = true;
    v[at(Item::ExposureValue)] = exposure;
    // Exactly one of the two save tone rows is visible, by whether the scan mode works on
    // thumbnails.
    v[at(Item::SaveFrameTone)] = thumbnails;
    v[at(Item::SaveCropTone)] = !thumbnails;
    // From the 1400 generation on the colour mode does not matter; earlier models need one of
    // modes 3 to 5.
    v[at(Item::HighQualityMode)] = info.highQualityMode() && (info.isVer1400Later() || colour(colorMode));
    v[at(Item::NumberCrop)] = scanMode == kScanFilm;
    return v;
}

// Takes the arguments of both rules and drops those the chosen one has no use for: film ignores
// uiMode and multiCrop, while the platen rule ignores hasPreview, imageSource and exposure.
Visible visibleRows(const ZEZ1800_UIScannerInfo& info, int uiMode, int scanMode, bool hasPreview, bool multiCrop,
                    int imageSource, int colorMode, int colorSetting, int outputSize, bool exposure) {
    if (scanMode == kScanFilm || scanMode == kScanFilmThumbnail) {
        return filmRule(info, scanMode, imageSource, colorMode, colorSetting, hasPreview, outputSize, exposure);
    }
    return platenRule(info, uiMode, scanMode, colorMode, colorSetting, multiCrop, outputSize);
}

// Starts with the margin of 10 and adds 5 to each visible row, separators included. Two visible
// rows of 17 give 10 + 22 + 22 = 54. heightOf is not called for hidden rows.
double columnHeight(const Visible& visible, const std::function<double(Item)>& heightOf) {
    double h = 10;
    for (std::size_t i = 0; i < kItemCount; ++i) {
        if (visible[i]) h += heightOf(static_cast<Item>(i)) + 5;
    }
    return h;
}

// ---- value texts

std::string roundDownForString(int digits, double value) {
    // Infinity and not-a-number would print differently from one platform to another, so both
    // become "nan" here.
    if (!std::isfinite(value)) return "nan";
    char buf[64];
    // The value is cut before printing because %.*f rounds to nearest: 2.999 with two digits would
    // otherwise come out as 3.00.
    std::snprintf(buf, sizeof buf, "%.*f", digits, zez1800::widgets::roundDown(value, digits));
    return buf;
}

std::string paperSizeText(int number, const ZEZ1800_UIScannerInfo& info, const Lookup& text) {
    // Newest generation first. A 1600 model also passes the 1500 and 1300 tests, so another order
    // would pick an older table.
    const char* pattern = info.isVer1600Later()   ? "PAPERSIZE_1600_%d"
                          : info.isVer1500Later() ? "PAPERSIZE_1500_%d"
                          : info.isVer1300Later() ? "PAPERSIZE_1300_%d"
                                                  : "PAPERSIZE_%d";
    return text(key(pattern, number));
}

// -1 means no value and gives a dash without a lookup.
std::string colorModeText(int mode, const Lookup& text) { return mode == -1 ? "-" : text(key("ECOM%d", mode)); }

// The unit decides the number of decimals and the unit's name, and the generation can change both.
// Unit -1 has no length to show.
std::string lengthText(int unit, double value, const ZEZ1800_UIScannerInfo& info, const Lookup& text) {
    if (unit == -1) return "-";
    const bool v1300 = info.isVer1300Later();
    std::string number;
    if (unit == 2) {
        number = roundDownForString(0, value);
    } else if (unit == 1 && v1300) {
        // Multiplied by ten to match the unit name in the 1300 table: 3.6 becomes "36.0". Older
        // models take the last branch and show "3.60" with the name from the older table.
        number = roundDownForString(1, value * 10);
    } else {
        number = roundDownForString(2, value);
    }
    return withUnit(number, text(key(v1300 ? "UNT_1300_%d" : "UNT%d", unit)));
}

std::string resolutionText(int dpi, const Lookup& text) {
    return dpi == -1 ? "-" : withUnit(std::to_string(dpi), text("DPI"));
}

std::string percentText(int percent, const Lookup& text) { return withUnit(std::to_string(percent), text("PERCENT")); }

std::string dataSizeText(std::uint64_t bytes, const ZEZ1800_UIScannerInfo& info, const Lookup& text) {
    constexpr std::uint64_t kGB = 1073741824, kMB = 1048576;
    double n = 0;
    const char* unit = "KB";
    // Strictly greater, so exactly 1073741824 bytes fall to the next branch and show as 1024.00
    // MB; the same holds between MB and KB.
    if (bytes > kGB) {
        // Kept as the driver has always shown it: a hundredth more from the 1600 generation on.
        n = static_cast<double>(bytes) / kGB + (info.isVer1600Later() ? 0.01 : 0);
        unit = "GB";
    } else if (bytes > kMB) {
        n = static_cast<double>(bytes) / kMB;
        unit = "MB";
    } else {
        // The floor of 0.01 keeps a tiny or empty scan from being shown as 0.00 KB.
        n = std::max(static_cast<double>(bytes) / 1024, 0.01);
    }
    return withUnit(roundDownForString(2, n), text(unit));
}

// Numbers other than 0, 1 and 5 leave the value blank, where unsharpText and levelText put a dash.
std::string autoToneText(int v, const Lookup& text) {
    switch (v) {
    case 0: return text("OFF");
    case 1: return text("ON");
    case 5: return text("DATA_PERSISTENCE");
    default: return "";
    }
}

std::string colorAdjustText(int v, const Lookup& text) {
    static constexpr const char* kKeys[] = {"IMGSET_NONE",           "IMAGE_ADJUST_AUTO",     "IMAGE_ADJUST_PHOTO",
                                            "IMAGE_ADJUST_DOCUMENT", "IMAGE_ADJUST_MAGAZINE", "IMAGE_ADJUST_NEWSPAPER"};
    // The range test comes before the index, so a number outside the six keys gives a blank value
    // and never reads past the array.
    return v >= 0 && v <= 5 ? text(kKeys[v]) : "";
}

// Everything except 1 counts as off, negative numbers included.
std::string onIfOneText(int v, const Lookup& text) { return text(v == 1 ? "ON" : "OFF"); }

// Defined for 0, 2 and 4; the numbers between them give a dash.
std::string copyGammaText(int v, const Lookup& text) {
    switch (v) {
    case 0: return text("IMGSET_NONE");
    case 2: return text("LOW");
    case 4: return text("INFODLG_COPY2");
    default: return "-";
    }
}

std::string unsharpText(int v, const Lookup& text) {
    if (v == 1) return text("ON");
    if (v == 0) return text("OFF");
    return "-";
}

// There is no level 1: the scale goes from 0 for none straight to 2 for low, and 1 shows a dash
// like any unknown number.
std::string levelText(int v, const Lookup& text) {
    switch (v) {
    case 0: return text("IMGSET_NONE");
    case 2: return text("LOW");
    case 3: return text("MEDIUM");
    case 4: return text("HIGH");
    default: return "-";
    }
}

std::string onOffText(bool on, const Lookup& text) { return text(on ? "ON" : "OFF"); }

// Unlike onIfOneText, an unknown number is left blank instead of being shown as off.
std::string offOnOrEmptyText(int v, const Lookup& text) {
    if (v == 0) return text("OFF");
    if (v == 1) return text("ON");
    return "";
}

// Any number besides 0 and 1 falls through to the text for no colour matching.
std::string colorSettingText(int v, const Lookup& text) {
    if (v == 0) return text("PREF_RADIO_AUTO_COLORMATCH");
    if (v == 1) return text("PREF_RADIO_GAER_COLORMATCH_1200");
    return text("PREF_RADIO_NONE_COLORMATCH");
}

// No crop marked still means one scan, so 0 is shown as 1; other numbers are printed as they are.
std::string numberCropText(int n) { return std::to_string(n == 0 ? 1 : n); }

}  // namespace adjust::scaninfo
