// The preview model's value mappings: the numbers of the tabs' menus to the scan module's codes.
// Each mapping takes the value and the request mode; only the feeder pre-read reads the model.
#include <cstring>
#include <iterator>

#include "ui/module/core/preview_info.h"
#include "ui/module/models/preference_info.h"

using Model = ZEZ1800_PreviewInfo;
using namespace uim;

namespace {

// Scan-module codes written here.
constexpr std::int32_t kPhoto = 0x3000, kMagazine = 0x2000, kText = 0x1000;
// These codes fill the group column of the basic table and are passed as keys to the preference's
// getColorSetting. They jump from 1 to 3, so they can't index a packed three-entry array.
constexpr std::int32_t kGroupBW = 0, kGroupGray = 1, kGroupColour = 3;  // colour-mode codes naming the groups

// One row per value of the basic tab's image-source menu.
struct BasicRow {
    // Rows are filled by position and these fields share one type, so swapping two of them still
    // compiles and sends codes out in the wrong column. Value 1 shows why the pairs are separate:
    // it previews with colour 2 but scans with 3, and it has kText for the image but kMagazine for
    // the crop.
    std::int32_t inputSource, imageSource, previewColour, scanColour, bitDepth, imageDocumentType, cropDocumentType;
    std::int32_t uiSettingDocument, group;
    // The feeder flag must agree with the range in isBasicFeeder. The crop document type reads
    // this flag, while the pre-read and copy gamma test the range, so a new feeder row needs both
    // changed.
    bool thumbnailOnePass, feeder;
};
// value  input image colour(prev/scan) bits  image-doc  crop-doc   UISetDoc group       thumb  feeder
constexpr BasicRow kBasic[] = {
    /* 0 */ {0, 0, 2, 2, 8, kPhoto, kPhoto, 1, kGroupColour, true, false},
    /* 1 */ {0, 0, 2, 3, 8, kText, kMagazine, 2, kGroupColour, true, false},
    /* 2 */ {0, 0, 0, 0, 1, kText, kText, 3, kGroupBW, true, false},
    /* 3 */ {0, 0, 1, 1, 8, kText, kText, 4, kGroupGray, true, false},
    /* 4 */ {3, 1, 2, 2, 8, kPhoto, kPhoto, 8, kGroupColour, false, false},
    /* 5 */ {4, 1, 2, 2, 8, kPhoto, kPhoto, 7, kGroupColour, false, false},
    /* 6 */ {1, 0, 2, 2, 8, kText, kText, 5, kGroupColour, false, true},
    /* 7 */ {1, 0, 1, 1, 8, kText, kText, 31, kGroupGray, false, true},
    /* 8 */ {1, 0, 2, 2, 8, kText, kText, 5, kGroupColour, false, true},
    /* 9 */ {1, 0, 1, 1, 8, kText, kText, 31, kGroupGray, false, true},
    /* 10 */ {2, 0, 2, 2, 8, kText, kText, 6, kGroupColour, false, true},
    /* 11 */ {2, 0, 1, 1, 8, kText, kText, 32, kGroupGray, false, true},
    /* 12 */ {0, 0, 1, 1, 8, kText, kText, 3, kGroupGray, true, false},
    /* 13 */ {0, 0, 2, 2, 8, kText, kText, 33, kGroupColour, true, false},
};

// One row per value of the multi-scan tab's image-source menu.
struct MultiRow {
    // onePass holds the finished code here, not a flag as in BasicRow, and getOnePassToSM returns
    // it unchanged: 2 for the rows with input source 0, 4 for the two film rows.
    std::int32_t inputSource, imageSource, previewColour, scanColour, bitDepth, imageDocumentType, onePass;
};
// value  input image colour(prev/scan) bits image-doc one-pass
constexpr MultiRow kMulti[] = {
    /* 0 */ {0, 0, 2, 2, 8, 0, 2},
    /* 1 */ {0, 0, 1, 1, 8, 0, 2},
    /* 2 */ {0, 0, 0, 0, 1, kText, 2},
    /* 3 */ {0, 0, 3, 3, 8, 0, 2},
    /* 4 */ {0, 0, 1, 1, 8, 0, 2},
    /* 5 */ {3, 1, 2, 2, 8, 0, 4},
    /* 6 */ {4, 1, 2, 2, 8, 0, 4},
};

// What a value outside the tables, mode 3 and any other mode give.
constexpr std::int32_t kDefaultColourMode = 2, kDefaultBitDepth = 8;

// Gives a pointer into the constant table, so it stays valid and needs no release. With 14 rows,
// 13 is the last valid value; 14 and -1 both give null, which callers must test before reading a
// column.
const BasicRow* basicRow(std::int32_t v) {
    return v >= 0 && v < static_cast<std::int32_t>(std::size(kBasic)) ? &kBasic[v] : nullptr;
}
// Same contract as basicRow, with seven rows: 6 gives the last one and 7 gives null.
const MultiRow* multiRow(std::int32_t v) {
    return v >= 0 && v < static_cast<std::int32_t>(std::size(kMulti)) ? &kMulti[v] : nullptr;
}

// The advanced tab's image-source menu.
bool isAdvancedFilm(std::int32_t s) { return s >= 1 && s <= 4; }
// Takes the menu value, not the converted input source code. Menu 5 and 6 become codes 1 and 2,
// while code 5 stands for film choice 3, so testing a converted code here would classify it
// wrongly.
bool isAdvancedFeeder(std::int32_t s) { return s == 5 || s == 6; }
// The two tabs number their sources differently, so their tests aren't interchangeable: basic
// value 5 is a film row, yet isAdvancedFeeder(5) is true.
bool isBasicFeeder(std::int32_t s) { return s >= 6 && s <= 11; }

// Advanced colour adjustment on the platen (choice 0): photo, text (document or newspaper), magazine.
std::int32_t platenDocumentType(std::int32_t colorAdjust) {
    // Choices 3 and 5 share a code, so the result can't be turned back into the choice. Choices 0
    // and 1 and unknown values give 0.
    switch (colorAdjust) {
    case 2: return kPhoto;
    case 3: return kText;
    case 4: return kMagazine;
    case 5: return kText;
    default: return 0;
    }
}

// A mapping by request mode: the basic and multi-scan tables' columns, the advanced tab's rule,
// and what a value outside the tables and every other mode give.
template <class Advanced>
std::int32_t byMode(std::int32_t v, std::int32_t mode, std::int32_t BasicRow::*basic, Advanced advanced,
                    std::int32_t MultiRow::*multi, std::int32_t fallback) {
    // The member pointers pick the column, so one bounds-checked lookup serves several mappings.
    // Value 2 in basic mode with &BasicRow::bitDepth reads row 2 and gives 1; value 14 has no row
    // and gives the fallback.
    switch (mode) {
    case kRequestBasic: {
        const BasicRow* r = basicRow(v);
        return r ? r->*basic : fallback;
    }
    // The fallback isn't applied on this branch, so the callable must itself give a result for
    // values outside the advanced menu.
    case kRequestAdvanced: return advanced(v);
    case kRequestMultiScan: {
        const MultiRow* r = multiRow(v);
        return r ? r->*multi : fallback;
    }
    default: return fallback;
    }
}

}  // namespace

std::int32_t Model::getInputSourceToSM(std::int32_t source, std::int32_t mode) const {
    const auto advanced = [](std::int32_t s) {
        // Film choices 1 to 4 become 3 to 6, and feeder choices 5 and 6 become 1 and 2. The limit
        // of 7 in the return must follow the length of this array.
        constexpr std::int32_t kAdvanced[] = {0, 3, 4, 5, 6, 1, 2};
        return s >= 0 && s < 7 ? kAdvanced[s] : 0;
    };
    return byMode(source, mode, &BasicRow::inputSource, advanced, &MultiRow::inputSource, 0);
}

std::int32_t Model::getImageSourceToSM(std::int32_t source, std::int32_t mode) const {
    const auto advanced = [](std::int32_t s) { return isAdvancedFilm(s) ? 1 : 0; };
    return byMode(source, mode, &BasicRow::imageSource, advanced, &MultiRow::imageSource, 0);
}

std::int32_t Model::getImageDocumentTypeToSM(std::int32_t source, std::int32_t mode) const {
    // The platen gives 0 here whatever is on it; its type depends on the colour adjustment, which
    // the crop document mappings take as an argument.
    const auto advanced = [](std::int32_t s) { return isAdvancedFilm(s) ? kPhoto : isAdvancedFeeder(s) ? kText : 0; };
    return byMode(source, mode, &BasicRow::imageDocumentType, advanced, &MultiRow::imageDocumentType, 0);
}

std::int32_t Model::getBitDepthToSM(std::int32_t value, std::int32_t mode) const {
    // In advanced mode the value is the colour mode, whereas the table modes pass the image-source
    // value in the same parameter. Mode 4 gives 16, mode 0 gives 1, and 3 or an unknown 9 gives 8.
    const auto advanced = [](std::int32_t c) { return c == 2 || c == 4 ? 16 : c == 0 ? 1 : 8; };
    return byMode(value, mode, &BasicRow::bitDepth, advanced, &MultiRow::bitDepth, kDefaultBitDepth);
}

std::int32_t Model::getColorModeToSM_scanMode_type(std::int32_t value, std::int32_t mode, std::int32_t type) const {
    // Any type other than 1 counts as a preview. The choice shows at basic value 1 and at advanced
    // colour mode 5, where a scan gets 3 and a preview gets 2.
    const bool scan = type == 1;
    const auto advanced = [scan](std::int32_t c) {
        switch (c) {
        case 0: return 0;
        case 1:
        case 2: return 1;
        case 5: return scan ? 3 : 2;
        default: return 2;
        }
    };
    return byMode(value, mode, scan ? &BasicRow::scanColour : &BasicRow::previewColour, advanced,
                  scan ? &MultiRow::scanColour : &MultiRow::previewColour, kDefaultColourMode);
}

std::int32_t Model::getColorModeToSM(std::int32_t value, std::int32_t mode) const {
    // Type 0 selects the preview colour, so basic value 1 gives 2 here; a caller that needs the
    // scan's 3 must use the typed version.
    return getColorModeToSM_scanMode_type(value, mode, 0);
}

std::int32_t Model::getColorSettingToSM(std::int32_t value, const ZEZ1800_PreferenceInfo* pref,
                                        std::int32_t mode) const {
    // The 0 for a missing preference is also a colour setting that other mappings here act on, so
    // the caller can't tell the two apart.
    if (!pref) return 0;
    std::int32_t code = kGroupColour;
    switch (mode) {
    case kRequestBasic: {
        const BasicRow* r = basicRow(value);
        code = r ? r->group : kGroupColour;
        break;
    }
    // The colour mode is itself the key and isn't range-checked here: mode 4 asks for entry 4, not
    // for one of the three group codes.
    case kRequestAdvanced: code = value; break;
    case kRequestFramePicker: code = value == 0 ? kGroupBW : value == 1 ? kGroupGray : kGroupColour; break;
    default: break;
    }
    return pref->getColorSetting(code);
}

std::int32_t Model::getOnePassToSM(std::int32_t source, bool multiCrop, std::int32_t mode, bool thumbnail) const {
    switch (mode) {
    case kRequestBasic: {
        const BasicRow* r = basicRow(source);
        // The thumbnail code wins over multi-crop: source 0 with both set gives 8. Film source 4
        // has the flag clear and goes on to give 1, as does a value outside the table when
        // multiCrop is set.
        if (r && r->thumbnailOnePass && thumbnail) return 8;
        return multiCrop ? 1 : 0;
    }
    case kRequestAdvanced:
        if (source == 0 && thumbnail) return 8;
        return multiCrop ? 1 : 0;
    case kRequestMultiScan: {
        // Multi-scan ignores both multiCrop and thumbnail.
        const MultiRow* r = multiRow(source);
        return r ? r->onePass : 0;
    }
    default: return 0;
    }
}

std::int32_t Model::getAutoExitToSM(std::int32_t afterScan) const {
    return afterScan == 0 ? 1 : afterScan == 2 ? 2 : 0;
}

std::int32_t Model::getADFPrefetch(std::int32_t source, std::int32_t mode) const {
    // A zero or negative setting ends here for every mode, so a negative count isn't passed on.
    if (mADFPrefetch <= 0) return 0;
    bool feeder = false;
    switch (mode) {
    case kRequestBasic: feeder = isBasicFeeder(source); break;
    case kRequestAdvanced: feeder = isAdvancedFeeder(source); break;
    // The source isn't examined in this mode, so even value 5, whose input source code is 3, gets
    // the pre-read count.
    case kRequestMultiScan: feeder = true; break;
    default: break;
    }
    return feeder ? mADFPrefetch : 0;
}

std::int32_t Model::getADFRotationToSM(std::int32_t source, std::int32_t direction, std::int32_t mode) const {
    return mode == kRequestAdvanced && isAdvancedFeeder(source) && direction == 1 ? 1 : 0;
}

std::int32_t Model::getADFInvertToSM(std::int32_t source, std::int32_t direction, std::int32_t binding, bool revised,
                                     std::int32_t mode) const {
    // Rotation accepts both feeder choices, but inversion applies to choice 6 alone, the one sent
    // out as input source 2.
    if (mode != kRequestAdvanced || source != 6) return 0;
    if (direction == 0) return binding == 0 ? 1 : 0;
    // For direction 1 the revised flag swaps which binding inverts: binding 0 when it is set,
    // binding 1 when it is clear. Direction 0 ignores the flag, and other bindings fall through to
    // 0.
    if (direction == 1) {
        if (binding == 0) return revised ? 1 : 0;
        if (binding == 1) return revised ? 0 : 1;
    }
    return 0;
}

std::int32_t Model::getCopyGammaToSM(std::int32_t source, std::int32_t colorMode, std::int32_t colorSetting,
                                     const ZEZ1800_CropInfo* crop, std::int32_t mode) const {
    if (!crop || colorSetting != 0) return 0;
    bool applies = false;
    // The tabs apply different conditions. Basic needs document correction off and ignores
    // colorMode; advanced needs colour mode 1 or 3 and ignores document correction.
    if (mode == kRequestBasic)
        applies = isBasicFeeder(source) && crop->getAutoDocCorrect() == 0;
    else if (mode == kRequestAdvanced)
        applies = isAdvancedFeeder(source) && (colorMode == 1 || colorMode == 3);
    if (!applies) return 0;
    const std::int32_t v = crop->getCopyGamma();
    return v == 2 ? 1 : v == 4 ? 2 : 0;
}

std::int32_t Model::getDestinationToSM(std::int32_t destination) const {
    // Adding one keeps 0 free for an unknown destination, so choice 0 goes out as 1.
    return destination >= 0 && destination <= 2 ? destination + 1 : 0;
}

std::int32_t Model::getAutoToneToSM(std::int32_t colorAdjust, std::int32_t mode) const {
    if (mode == kRequestBasic) return 1;
    if (mode == kRequestAdvanced) return colorAdjust != 0 ? 1 : 0;
    return 0;
}

std::int32_t Model::getFilmDetectAreaToSM(std::int32_t value, std::int32_t mode) const {
    // The same value means different things by mode: 2 gives -1 here but 0 in the frame picker,
    // and 1 gives 0 here but -1 there.
    if (mode == kRequestBasic || mode == kRequestAdvanced) return value == 0 ? 1 : value == 2 ? -1 : 0;
    if (mode == kRequestFramePicker) return value == 1 ? -1 : 0;
    return 0;
}

bool Model::getSourceProfileToSM(std::int32_t inputSource, const ZEZ1800_PreferenceInfo* pref,
                                 CMProfileLocation* location) const {
    if (!pref || !location) return false;
    std::int32_t type = 0;
    // These are codes from getInputSourceToSM, not menu values. Advanced choice 3 arrives as 5 and
    // takes type 1; choice 4 arrives as 6 and takes type 2.
    switch (inputSource) {
    case 0:
    case 1:
    case 2: type = 0; break;
    case 3:
    case 5: type = 1; break;
    case 4:
    case 6: type = 2; break;
    default: return false;
    }
    const CMProfileLocation found = pref->getInputPf_Location(type);
    // A path that fills its field without ending would be read past its end by the scan module.
    constexpr std::int16_t kPathBasedProfile = 5;
    // The search is bounded by the field's size, so it stops at the end even without a terminator.
    // It runs on the local copy before the assignment, which leaves the caller's location
    // unchanged on failure.
    if (found.locType == kPathBasedProfile && !std::memchr(found.u.path, '\0', sizeof found.u.path)) return false;
    *location = found;
    return true;
}

std::int32_t Model::getCropImageDocumetType_imageSource_colSet_sMode(std::int32_t colorAdjust, std::int32_t source,
                                                                     std::int32_t colorSetting,
                                                                     std::int32_t mode) const {
    if (mode == kRequestBasic) {
        const BasicRow* r = basicRow(source);
        if (!r) return 0;
        // Feeder rows depend on the colour setting and the others don't: row 6 gives kText for
        // setting 0 and 0 for setting 1, while row 0 gives kPhoto for both.
        if (r->feeder) return colorSetting == 0 ? r->cropDocumentType : 0;
        return r->cropDocumentType;
    }
    if (mode != kRequestAdvanced) return 0;
    // Must stay ahead of the next test, which turns away every non-zero setting and would drop the
    // film photo type for setting 2.
    if (colorSetting == 2) return isAdvancedFilm(source) ? kPhoto : 0;
    if (colorSetting != 0) return 0;
    if (source == 0) return platenDocumentType(colorAdjust);
    if (isAdvancedFilm(source)) return colorAdjust == 0 || colorAdjust == 2 ? kPhoto : 0;
    if (isAdvancedFeeder(source)) return kText;
    return 0;
}

std::int32_t Model::getCropImageDocumetType_imageSource_sMode(std::int32_t colorAdjust, std::int32_t source,
                                                              std::int32_t mode) const {
    if (mode == kRequestBasic) {
        const BasicRow* r = basicRow(source);
        return r ? r->cropDocumentType : 0;
    }
    if (mode != kRequestAdvanced) return 0;
    // Film follows the platen rule here, unlike in the version that takes the colour setting: film
    // with adjustment 3 gives kText here and 0 there.
    return isAdvancedFeeder(source) ? kText : platenDocumentType(colorAdjust);
}

std::int32_t Model::getUISettingDocumentToSM(std::int32_t source, std::int32_t colorSetting, std::int32_t colorMode,
                                             bool preview, std::int32_t imageAdjust, std::int32_t copyGamma,
                                             std::int32_t autoFine, std::int32_t mode) const {
    switch (mode) {
    case kRequestBasic: {
        const BasicRow* r = basicRow(source);
        return r ? r->uiSettingDocument : 0;
    }
    case kRequestAdvanced: {
        const bool rich = colorSetting == 0 && colorMode >= 1 && colorMode <= 4;
        switch (source) {
        case 0: {
            // Entry 0 keeps the array aligned with the adjustment numbers; the range test skips
            // it, and adjustment 0 reaches the 9 below. The codes aren't in order: adjustment 3
            // gives 14 and 4 gives 12.
            constexpr std::int32_t kByAdjust[] = {9, 10, 11, 14, 12, 13};
            if (rich && preview && imageAdjust >= 1 && imageAdjust <= 5) return kByAdjust[imageAdjust];
            return 9;
        }
        case 1:
        case 2:
        case 3:
        case 4: {
            // The case labels limit source to 1 to 4, which keeps the index within 0 to 3. Source
            // 3 gives 30 when rich with adjustment 2, otherwise 24; preview plays no part.
            constexpr std::int32_t kRich[] = {28, 27, 30, 29}, kPlain[] = {22, 21, 24, 23};
            return (rich && imageAdjust == 2 ? kRich : kPlain)[source - 1];
        }
        case 5: return rich && copyGamma == 2 ? 16 : rich && copyGamma == 4 ? 17 : 15;
        case 6: return rich && copyGamma == 2 ? 19 : rich && copyGamma == 4 ? 20 : 18;
        default: return 0;
        }
    }
    case kRequestMultiScan: return colorSetting == 0 && autoFine == 1 ? 26 : 25;
    default: return 0;
    }
}
