#include "scan_module/usage/alm_info.h"

#include <cmath>
#include <memory>
#include <new>

#include "scan_module/session/scan_info.h"

namespace alm {

const std::array<std::string_view, kALMCounterCount> kCounterNames = {"Size_Width",
                                                                      "Size_Height",
                                                                      "IF_USB11",
                                                                      "IF_USB20",
                                                                      "IF_LAN",
                                                                      "IF_WireLessLAN",
                                                                      "App_DravensholmeEX",
                                                                      "App_Pstudio",
                                                                      "App_FileKAKU",
                                                                      "App_PageManager",
                                                                      "App_YomiKAKU",
                                                                      "App_OPSE",
                                                                      "App_RosettaStone",
                                                                      "App_Photoshop",
                                                                      "App_Office",
                                                                      "App_Other",
                                                                      "Launch",
                                                                      "Scan",
                                                                      "DataSize100MBAndUnder",
                                                                      "DataSize100MBOverTo1GB",
                                                                      "DataSize1GBOver",
                                                                      "FilmSize35mmSleeve",
                                                                      "FilmSize35mmMount",
                                                                      "FilmSize120Format",
                                                                      "SimpleScan",
                                                                      "SimplePhotoColor",
                                                                      "SimpleMagazineColor",
                                                                      "SimpleNewspaperGray",
                                                                      "SimpleDocumentGray",
                                                                      "SimpleNegaFilmColor",
                                                                      "SimplePosiFilmColor",
                                                                      "SimpleDocumentColorADFSimplex",
                                                                      "SimpleDocumentGrayADFSimplex",
                                                                      "SimpleDocumentColorADFDuplex",
                                                                      "SimpleDocumentGrayADFDuplex",
                                                                      "SimplePrint",
                                                                      "SimpleImageDisplay",
                                                                      "SimpleOCR",
                                                                      "SimpleFadingCorrection",
                                                                      "SimpleBacklightCorrection",
                                                                      "SimpleGutterShadowCorrection",
                                                                      "SimpleFilmRemoveDustAndScratches",
                                                                      "SimpleFilmReduceDustAndScratches",
                                                                      "SimpleColorPattern",
                                                                      "SimpleAutoDocumentFix",
                                                                      "SimpleHelp",
                                                                      "AdvancedScan",
                                                                      "Platen",
                                                                      "DocumentADFSimplex",
                                                                      "DocumentADFDuplex",
                                                                      "ColorNegaFilm",
                                                                      "ColorPosiFilm",
                                                                      "MonochromeNegaFilm",
                                                                      "MonochromePosiFilm",
                                                                      "Color",
                                                                      "Grayscale",
                                                                      "BlackAndWhite",
                                                                      "Color48",
                                                                      "Grayscale16",
                                                                      "Resolution75DpiUnder",
                                                                      "Resolution75Dpi",
                                                                      "Resolution100Dpi",
                                                                      "Resolution150Dpi",
                                                                      "Resolution200Dpi",
                                                                      "Resolution300Dpi",
                                                                      "Resolution400Dpi",
                                                                      "Resolution600Dpi",
                                                                      "Resolution1200Dpi",
                                                                      "Resolution2400Dpi",
                                                                      "Resolution4800Dpi",
                                                                      "Resolution9600Dpi",
                                                                      "Resolution9600DpiOver",
                                                                      "ResolutionOtherDpi",
                                                                      "AutoTone",
                                                                      "ShowthroughRemovalHigh",
                                                                      "ShowthroughRemovalLow",
                                                                      "UnsharpMask",
                                                                      "Descreen",
                                                                      "ReduceDustAndScratchesHigh",
                                                                      "ReduceDustAndScratchesMedium",
                                                                      "ReduceDustAndScratchesLow",
                                                                      "FadingCorrectionHigh",
                                                                      "FadingCorrectionMedium",
                                                                      "FadingCorrectionLow",
                                                                      "GrainCorrectionHigh",
                                                                      "GrainCorrectionMedium",
                                                                      "GrainCorrectionLow",
                                                                      "BacklightCorrectionHigh",
                                                                      "BacklightCorrectionMedium",
                                                                      "BacklightCorrectionLow",
                                                                      "GutterShadowCorrectionHigh",
                                                                      "GutterShadowCorrectionMedium",
                                                                      "GutterShadowCorrectionLow",
                                                                      "FilmRemoveDustAndScratchesHigh",
                                                                      "FilmRemoveDustAndScratchesMedium",
                                                                      "FilmRemoveDustAndScratchesLow",
                                                                      "FilmReduceDustAndScratchesHigh",
                                                                      "FilmReduceDustAndScratchesMedium",
                                                                      "FilmReduceDustAndScratchesLow",
                                                                      "SaturationColorBalance",
                                                                      "BrightnessContrast",
                                                                      "Histogram",
                                                                      "ToneCurve",
                                                                      "AdvancedHelp",
                                                                      "AutoScan",
                                                                      "AutoADFDuplex",
                                                                      "AutoAutoDocumentFix",
                                                                      "ViewScannedImages",
                                                                      "AutoHelp",
                                                                      "UIOffScan",
                                                                      "Recommended",
                                                                      "ColorMatching",
                                                                      "None",
                                                                      "MonitorGamma10",
                                                                      "MonitorGamma18",
                                                                      "MonitorGamma22",
                                                                      "MonitorGammaOther",
                                                                      "SimpleDocumentColor",
                                                                      "App_ImageCapture"};

}  // namespace alm

namespace {

using namespace alm;

constexpr std::int64_t k100MiB = 104857600;
constexpr std::int64_t k1GiB = 1073741824;

void add(ALMInfo& info, Counter c) { ALMIncrement(info, c); }

// The basic mode's document choices ("UISettingDocument"); -1 where D is not a basic-mode value.
int basicDocument(std::int32_t d) {
    switch (d) {
    case 1: return SimplePhotoColor;
    case 2: return SimpleMagazineColor;
    case 3: return SimpleNewspaperGray;
    case 4: return SimpleDocumentGray;
    case 5: return SimpleDocumentColorADFSimplex;
    case 6: return SimpleDocumentColorADFDuplex;
    case 7: return SimplePosiFilmColor;
    case 8: return SimpleNegaFilmColor;
    case 31: return SimpleDocumentGrayADFSimplex;
    case 32: return SimpleDocumentGrayADFDuplex;
    case 33: return SimpleDocumentColor;
    default: return -1;
    }
}

// The advanced mode's source choices; -1 where D is not an advanced-mode value.
int advancedSource(std::int32_t d) {
    if (d >= 9 && d <= 14) return Platen;
    if (d >= 15 && d <= 17) return DocumentADFSimplex;
    if (d >= 18 && d <= 20) return DocumentADFDuplex;
    switch (d) {
    case 21:
    case 27: return ColorPosiFilm;
    case 22:
    case 28: return ColorNegaFilm;
    case 23:
    case 29: return MonochromePosiFilm;
    case 24:
    case 30: return MonochromeNegaFilm;
    default: return -1;
    }
}

bool anyHSL(const CropSetting& c) {
    return c.HSLCyanRed != 0 || c.HSLMagentaGreen != 0 || c.HSLYellowBlue != 0 || c.HSLSaturation != 0;
}

void countBasic(ALMInfo& info, const CropSetting& c, std::int32_t scan1st) {
    if (scan1st == 1) add(info, SimpleScan);
    switch (c.ALMBasicDestination) {
    case 1: add(info, SimplePrint); break;
    case 2: add(info, SimpleImageDisplay); break;
    case 3: add(info, SimpleOCR); break;
    default: break;
    }
    if (c.FadingCorrect != 0) add(info, SimpleFadingCorrection);
    if (c.BacklightCorrect != 0) add(info, SimpleBacklightCorrection);
    if (c.RuZE != 0) add(info, SimpleGutterShadowCorrection);
    if (c.IRScan != 0) add(info, SimpleFilmRemoveDustAndScratches);
    if (c.SIRScan != 0) add(info, SimpleFilmReduceDustAndScratches);
    if (c.AUTOFINEDOCUMENT != 0) add(info, SimpleAutoDocumentFix);
    if (anyHSL(c)) add(info, SimpleColorPattern);
}

void countResolution(ALMInfo& info, std::int32_t r) {
    switch (r) {
    case 75: add(info, Resolution75Dpi); return;
    case 100: add(info, Resolution100Dpi); return;
    case 150: add(info, Resolution150Dpi); return;
    case 200: add(info, Resolution200Dpi); return;
    case 300: add(info, Resolution300Dpi); return;
    case 400: add(info, Resolution400Dpi); return;
    case 600: add(info, Resolution600Dpi); return;
    case 1200: add(info, Resolution1200Dpi); return;
    case 2400: add(info, Resolution2400Dpi); return;
    case 4800: add(info, Resolution4800Dpi); return;
    case 9600: add(info, Resolution9600Dpi); return;
    default: break;
    }
    if (r < 75)
        add(info, Resolution75DpiUnder);
    else if (r > 9600)
        add(info, Resolution9600DpiOver);
    else
        add(info, ResolutionOtherDpi);
}

// A level key: 4 high, 3 medium, 2 low; `high` is the first of the three counters.
void countLevel(ALMInfo& info, std::int32_t level, Counter high) {
    if (level < 2 || level > 4) return;
    add(info, static_cast<Counter>(high + (4 - level)));
}

void countAdvanced(ALMInfo& info, const ScanInfo& s, const CropSetting& c, std::int32_t d) {
    if (s.Scan1st == 1) add(info, AdvancedScan);
    switch (s.Setting.ColorMode) {
    case kSMColourBlackWhite: add(info, BlackAndWhite); break;
    case kSMColourGray: add(info, s.BitDepth == 8 ? Grayscale : Grayscale16); break;
    case kSMColourRGB:
    case kSMColourRGBPreferred:
        if (s.BitDepth == 8)
            add(info, Color);
        else if (s.BitDepth == 16)
            add(info, Color48);
        break;
    default: break;
    }
    countResolution(info, c.Resolution);
    if (c.AutoTone != 0) add(info, AutoTone);
    if (d == 16 || d == 19) add(info, ShowthroughRemovalLow);
    if (d == 17 || d == 20) add(info, ShowthroughRemovalHigh);
    if (c.UnsharpMask != 0) add(info, UnsharpMask);
    if (c.Descreen != 0) add(info, Descreen);
    countLevel(info, c.ReduceDust, ReduceDustAndScratchesHigh);
    countLevel(info, c.FadingCorrect, FadingCorrectionHigh);
    countLevel(info, c.GrainCorrect, GrainCorrectionHigh);
    countLevel(info, c.BacklightCorrect, BacklightCorrectionHigh);
    countLevel(info, c.RuZE, GutterShadowCorrectionHigh);
    countLevel(info, c.IRScan, FilmRemoveDustAndScratchesHigh);
    countLevel(info, c.SIRScan, FilmReduceDustAndScratchesHigh);
    if (anyHSL(c)) add(info, SaturationColorBalance);
    if (c.ALMBrightnessContrast != 0) add(info, BrightnessContrast);
    if (c.ALMHistogram != 0) add(info, Histogram);
    if (c.ALMToneCurve != 0) add(info, ToneCurve);
}

void countColourSetting(ALMInfo& info, const ScanSetting& setting) {
    switch (setting.ColorSetting) {
    case 0: add(info, Recommended); break;
    case 1: add(info, ColorMatching); break;
    case 2: add(info, None); break;
    default: break;
    }
    if (setting.ColorMode == kSMColourBlackWhite) return;
    // 1.8 may arrive as 1.7999999: the small addition keeps it 180.
    const double g = std::floor((setting.MonitorGamma + 0.001) * 100.0);
    if (g == 180)
        add(info, MonitorGamma18);
    else if (g == 220)
        add(info, MonitorGamma22);
    else if (g == 100)
        add(info, MonitorGamma10);
    else
        add(info, MonitorGammaOther);
}

void countAllScans(ALMInfo& info, const ScanInfo& s, const CropSetting& c) {
    switch (s.ALMFilmDetectType1P1) {
    case 0: break;
    case 1: add(info, FilmSize35mmSleeve); break;
    case 2: add(info, FilmSize35mmMount); break;
    default: add(info, FilmSize120Format); break;
    }
    if (c.COMPRESSION == 0 && c.ALMDataSize > 0) {
        if (c.ALMDataSize < k100MiB)
            add(info, DataSize100MBAndUnder);
        else if (c.ALMDataSize >= k1GiB)
            add(info, DataSize1GBOver);
        else
            add(info, DataSize100MBOverTo1GB);
    }
}

void count(ALMInfo& info, ScanInfo& s) {
    if (s.targetCrop == 0) s.targetCrop = 1;
    if (s.crop_num < 1) return;
    if (s.targetCrop < 0 || s.targetCrop >= s.crop_num || !s.CropItem[s.targetCrop]) s.targetCrop = 0;
    if (!s.CropItem[s.targetCrop]) return;
    const CropSetting& c = *s.CropItem[s.targetCrop];
    const std::int32_t d = c.UISettingDocument;

    if (d == 0 || d < 0 || d > 33) {
        if (s.Scan1st == 1) add(info, UIOffScan);
    } else if (const int doc = basicDocument(d); doc >= 0) {
        add(info, static_cast<Counter>(doc));
        countBasic(info, c, s.Scan1st);
        countColourSetting(info, s.Setting);
    } else if (const int source = advancedSource(d); source >= 0) {
        add(info, static_cast<Counter>(source));
        countAdvanced(info, s, c, d);
        countColourSetting(info, s.Setting);
    } else {  // 25 and 26: the automatic mode
        if (d == 26) add(info, AutoAutoDocumentFix);
        if (s.Scan1st == 1) add(info, AutoScan);
        if (isTwoSidedSource(s.InputSource)) add(info, AutoADFDuplex);
        if (s.ALMViewScannedImages != 0) add(info, ViewScannedImages);
        countColourSetting(info, s.Setting);
    }
    countAllScans(info, s, c);
}

}  // namespace

void update_ALMInfo_by_ScanDic(const cf::Dictionary& dictionary, ALMInfo* info) {
    if (!info) return;
    std::unique_ptr<ScanInfo> request;
    try {
        request = std::make_unique<ScanInfo>();
    } catch (const std::bad_alloc&) {
        return;
    }
    if (GetDictionary_ScanInfo(dictionary, *request) == 0) count(*info, *request);
    Free_ScanInfo(request);
}
