// The usage counters record, ALMInfo, and the scan module's contribution to it: the counts of one
// scan report (the request in its dictionary form, as "ALM_NOTIFY_FROM_SM" carries it).
//
// This code is linked into the scan module and into the data source; both copies are the same.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/cf/value.h"

inline constexpr int kALMCounterCount = 119;
// Every counter saturates here.
inline constexpr std::int32_t kALMCounterMax = 65535;

namespace alm {
// The scan module's usage report; its userInfo is the request's dictionary.
inline constexpr char kALM_NOTIFY_FROM_SM[] = "ALM_NOTIFY_FROM_SM";

// Counter numbers, in record order; each is named by its element in the usage-log file.
enum Counter : int {
    Size_Width,
    Size_Height,
    IF_USB11,
    IF_USB20,
    IF_LAN,
    IF_WireLessLAN,
    App_DravensholmeEX,
    App_Pstudio,
    App_FileKAKU,
    App_PageManager,
    App_YomiKAKU,
    App_OPSE,
    App_RosettaStone,
    App_Photoshop,
    App_Office,
    App_Other,
    Launch,
    Scan,
    DataSize100MBAndUnder,
    DataSize100MBOverTo1GB,
    DataSize1GBOver,
    FilmSize35mmSleeve,
    FilmSize35mmMount,
    FilmSize120Format,
    SimpleScan,
    SimplePhotoColor,
    SimpleMagazineColor,
    SimpleNewspaperGray,
    SimpleDocumentGray,
    SimpleNegaFilmColor,
    SimplePosiFilmColor,
    SimpleDocumentColorADFSimplex,
    SimpleDocumentGrayADFSimplex,
    SimpleDocumentColorADFDuplex,
    SimpleDocumentGrayADFDuplex,
    SimplePrint,
    SimpleImageDisplay,
    SimpleOCR,
    SimpleFadingCorrection,
    SimpleBacklightCorrection,
    SimpleGutterShadowCorrection,
    SimpleFilmRemoveDustAndScratches,
    SimpleFilmReduceDustAndScratches,
    SimpleColorPattern,
    SimpleAutoDocumentFix,
    SimpleHelp,
    AdvancedScan,
    Platen,
    DocumentADFSimplex,
    DocumentADFDuplex,
    ColorNegaFilm,
    ColorPosiFilm,
    MonochromeNegaFilm,
    MonochromePosiFilm,
    Color,
    Grayscale,
    BlackAndWhite,
    Color48,
    Grayscale16,
    Resolution75DpiUnder,
    Resolution75Dpi,
    Resolution100Dpi,
    Resolution150Dpi,
    Resolution200Dpi,
    Resolution300Dpi,
    Resolution400Dpi,
    Resolution600Dpi,
    Resolution1200Dpi,
    Resolution2400Dpi,
    Resolution4800Dpi,
    Resolution9600Dpi,
    Resolution9600DpiOver,
    ResolutionOtherDpi,
    AutoTone,
    ShowthroughRemovalHigh,
    ShowthroughRemovalLow,
    UnsharpMask,
    Descreen,
    ReduceDustAndScratchesHigh,
    ReduceDustAndScratchesMedium,
    ReduceDustAndScratchesLow,
    FadingCorrectionHigh,
    FadingCorrectionMedium,
    FadingCorrectionLow,
    GrainCorrectionHigh,
    GrainCorrectionMedium,
    GrainCorrectionLow,
    BacklightCorrectionHigh,
    BacklightCorrectionMedium,
    BacklightCorrectionLow,
    GutterShadowCorrectionHigh,
    GutterShadowCorrectionMedium,
    GutterShadowCorrectionLow,
    FilmRemoveDustAndScratchesHigh,
    FilmRemoveDustAndScratchesMedium,
    FilmRemoveDustAndScratchesLow,
    FilmReduceDustAndScratchesHigh,
    FilmReduceDustAndScratchesMedium,
    FilmReduceDustAndScratchesLow,
    SaturationColorBalance,
    BrightnessContrast,
    Histogram,
    ToneCurve,
    AdvancedHelp,
    AutoScan,
    AutoADFDuplex,
    AutoAutoDocumentFix,
    ViewScannedImages,
    AutoHelp,
    UIOffScan,
    Recommended,
    ColorMatching,
    None,
    MonitorGamma10,
    MonitorGamma18,
    MonitorGamma22,
    MonitorGammaOther,
    SimpleDocumentColor,
    App_ImageCapture,
};
static_assert(App_ImageCapture + 1 == kALMCounterCount);

// The element name of each counter, in record order.
extern const std::array<std::string_view, kALMCounterCount> kCounterNames;
}  // namespace alm

// A plain record, zeroed by its owner. Strings are zero-terminated UTF-8.
struct ALMInfo {
    char NAME[32];
    char LangID[32];
    std::int64_t FirstTime;  // seconds since 1970
    char Version[32];
    char DevID[256];
    std::int32_t counter[kALMCounterCount];
};

// Adds 1 unless the counter is at 65535 (or above, which only a bad record holds).
inline void ALMIncrement(ALMInfo& info, alm::Counter c) {
    if (info.counter[c] < kALMCounterMax) ++info.counter[c];
}

// Adds the counts of one scan report to the record. A dictionary that cannot be decoded, or one
// without a crop, counts nothing.
void update_ALMInfo_by_ScanDic(const cf::Dictionary& dictionary, ALMInfo* info);
