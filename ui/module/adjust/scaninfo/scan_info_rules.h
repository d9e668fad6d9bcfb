// The view-free rules of the scan information panel: its rows in display order, which of them the
// platen and the film rules show, the height of the visible column, and the texts of the values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/module/models/scanner_info.h"

namespace adjust::scaninfo {

// The text rows and the separators, top to bottom.
enum class Item : int {
    DriverVer,
    LLDVer,
    Interface,
    Separator1,
    Source,
    PaperSize,
    FilmSize,
    InputW,
    InputH,
    Separator2,
    ColorMode,
    Resolution,
    OutputSize,
    OutputW,
    OutputH,
    OutputScale,
    DataSize,
    PixelSize,
    Separator3,
    AutoTone,
    AutoDocCorrect,
    ColorAdjust,
    CopyGamma,
    Unsharp,
    Descreen,
    ReduceDust,
    RemoveDust,
    ReduceDustFAU,
    Fading,
    Grain,
    BackLight,
    Book,
    Exposure,
    ExposureValue,
    SaveFrameTone,
    SaveCropTone,
    HighQualityMode,
    CalbEveryScan,
    Separator4,
    ColorSetting,
    SilentMode,
    Separator5,
    NumberCrop,
};
inline constexpr std::size_t kItemCount = static_cast<std::size_t>(Item::NumberCrop) + 1;
inline constexpr std::size_t at(Item i) { return static_cast<std::size_t>(i); }
bool isSeparator(Item i);
// A short name for tests and logs ("AutoTone").
const char* itemName(Item i);

// The key of a text row's title in the "UserInterface" table ("" for the pixel count and the
// separators); the film size and the tone rows are named by generation.
std::string titleKey(Item i, const ZEZ1800_UIScannerInfo& info);

using Visible = std::array<bool, kItemCount>;

// Scan modes.
inline constexpr int kScanPlaten = 0, kScanPlatenThumbnail = 1, kScanFilm = 2, kScanFilmThumbnail = 3, kScanFeeder = 4;

// The platen and feeder rule (scan modes 0, 1 and 4).
Visible platenRule(const ZEZ1800_UIScannerInfo& info, int uiMode, int scanMode, int colorMode, int colorSetting,
                   bool multiCrop, int outputSize);
// The film rule (scan modes 2 and 3).
Visible filmRule(const ZEZ1800_UIScannerInfo& info, int scanMode, int imageSource, int colorMode, int colorSetting,
                 bool hasPreview, int outputSize, bool exposure);
// The film rule for scan modes 2 and 3, the platen rule for every other.
Visible visibleRows(const ZEZ1800_UIScannerInfo& info, int uiMode, int scanMode, bool hasPreview, bool multiCrop,
                    int imageSource, int colorMode, int colorSetting, int outputSize, bool exposure);

// The column's height: 10, and for every visible row and every separator its height and 5.
double columnHeight(const Visible& visible, const std::function<double(Item)>& heightOf);

// ---- value texts

// A key's text in the "UserInterface" table ("none" for a key it does not hold).
using Lookup = std::function<std::string(const std::string& key)>;

// The value cut (not rounded) to digits decimals by zez1800::widgets::roundDown and printed with
// exactly that many; "nan" for a value that is no number.
std::string roundDownForString(int digits, double value);

std::string paperSizeText(int number, const ZEZ1800_UIScannerInfo& info, const Lookup& text);
std::string colorModeText(int mode, const Lookup& text);
// unit 0 inch, 1 cm (millimetres from the 1300 generation on), 2 pixel; -1 none.
std::string lengthText(int unit, double value, const ZEZ1800_UIScannerInfo& info, const Lookup& text);
std::string resolutionText(int dpi, const Lookup& text);
std::string percentText(int percent, const Lookup& text);
std::string dataSizeText(std::uint64_t bytes, const ZEZ1800_UIScannerInfo& info, const Lookup& text);
std::string autoToneText(int v, const Lookup& text);
std::string colorAdjustText(int v, const Lookup& text);
std::string onIfOneText(int v, const Lookup& text);  // automatic document correction, descreen
std::string copyGammaText(int v, const Lookup& text);
std::string unsharpText(int v, const Lookup& text);
std::string levelText(int v, const Lookup& text);  // the dust, fading, grain, backlight, gutter levels
std::string onOffText(bool on, const Lookup& text);
std::string offOnOrEmptyText(int v, const Lookup& text);  // high-quality mode, calibration
std::string colorSettingText(int v, const Lookup& text);
std::string numberCropText(int n);

}  // namespace adjust::scaninfo
