// The texts of the image-settings box: string-table keys, the names its builder gives the widgets,
// its pictures, and the menu keys of the model's "ExtendMode" dictionary.
#pragma once

namespace uim::adv::image {

// ---- "UserInterface" keys
inline constexpr const char* kTxtImageSettings = "ADV_TXT_IMAGE_SETTINGS";
inline constexpr const char* kLabelAutoTone = "LABEL_AUTO_TONE";
inline constexpr const char* kLabelImageAdjust = "LABEL_IMAGE_ADJUST";
// The title of this row is laid out 140 wide, against 150 for the other eleven correction rows, so
// a long text wraps sooner here.
inline constexpr const char* kLabelCopyGamma = "LABEL_COPYGAMMA";
inline constexpr const char* kLabelUnsharpMask = "LABEL_UNSHARP_MASK";
inline constexpr const char* kLabelDescreen = "LABEL_DESCREEN";
// Titles two rows, the reduce-dust one and the reduce-dust-FAU one, so a changed text shows in
// both.
inline constexpr const char* kLabelReduceDust = "ADV_LABEL_REDUCEDUST";
// Used before generation 1600. When kIconLune yields a text, the builder cuts this label at its
// colon and rebuilds it with a gap for the picture, so the colon's form matters to the code.
inline constexpr const char* kLabelRemoveDust = "LABEL_REMOVEDUST";
inline constexpr const char* kLabelRemoveDust1600 = "LABEL_REMOVEDUST_1600";
inline constexpr const char* kLabelFadingCorrection = "LABEL_FADING_CORRECTION";
inline constexpr const char* kLabelGrainCorrect = "ADV_LABEL_GRAINCORRECT";
inline constexpr const char* kLabelBacklightCorrection = "LABEL_BACKLIGHT_CORRECTION";
inline constexpr const char* kLabelBookShadowCorrect = "ADV_LABEL_BOOKSHADOWCORRECT";
// Not a visible label: the text found under this key is handed to setLuneImage, and an empty text
// leaves out both the picture and the gap in the title.
inline constexpr const char* kIconLune = "ICON_LUNE";
inline constexpr const char* kTxtExposure = "ADV_TXT_EXPOSURE";
inline constexpr const char* kLabelManualExposure = "LABEL_MANUAL_EXPOSURE";
inline constexpr const char* kBtnExposureApply = "ADV_BTN_EXPOSURE_APPLY";
inline constexpr const char* kResetBtn = "RESET_BTN";
// This text and the frame text take turns in one title field, whose size is chosen to fit both.
inline constexpr const char* kLabelExposureCrop = "ADV_LABEL_EXPOSURE_CROP";
inline constexpr const char* kLabelExposureFrame = "ADV_LABEL_EXPOSURE_FRAME";
inline constexpr const char* kTxtScanSettings = "ADV_TXT_SCAN_SETTINGS";
inline constexpr const char* kLabelHighMode = "ADV_LABEL_HIGHMODE";
inline constexpr const char* kTxtCalibSettings = "ADV_TXT_CALIB_SETTINGS";
inline constexpr const char* kLabelCalib = "ADV_LABEL_CALIB";
inline constexpr const char* kBtnCalib = "ADV_BTN_CALIB";
inline constexpr const char* kLabelCalibBeforeScan = "ADV_LABEL_CALIB_BFR_SCAN";
// Menu items.
inline constexpr const char* kOn = "ON";
inline constexpr const char* kOff = "OFF";
// In the level rows the menu numbers are HIGH 4, MEDIUM 3, LOW 2 and IMGSET_NONE 0; there is no 1.
inline constexpr const char* kHigh = "HIGH";
inline constexpr const char* kMedium = "MEDIUM";
inline constexpr const char* kLow = "LOW";
inline constexpr const char* kNone = "IMGSET_NONE";
// Number 5 of the auto-tone row, which goes into just one of that row's two lists.
inline constexpr const char* kDataPersistence = "DATA_PERSISTENCE";
// Takes number 4 in the show-through row, where the level rows have HIGH.
inline constexpr const char* kCopy2 = "INFODLG_COPY2";
// The five adjustment texts carry the numbers 1 to 5 in this order, with IMGSET_NONE as 0.
inline constexpr const char* kAdjustAuto = "IMAGE_ADJUST_AUTO";
inline constexpr const char* kAdjustPhoto = "IMAGE_ADJUST_PHOTO";
inline constexpr const char* kAdjustDocument = "IMAGE_ADJUST_DOCUMENT";
inline constexpr const char* kAdjustMagazine = "IMAGE_ADJUST_MAGAZINE";
inline constexpr const char* kAdjustNewspaper = "IMAGE_ADJUST_NEWSPAPER";

// ---- names the builder gives the widgets (the others post fixed names of their own)
inline constexpr const char* kAdvUnsharpMaskChangePost = "AdvUnsharpMaskChangePost";
// Each of these names is given to a widget when it is built and used again when its observer is
// registered. Both places must use the same constant, or the handler is not reached.
inline constexpr const char* kAdvDescreenChangePost = "AdvDescreenChangePost";
inline constexpr const char* kAdvReduceDustChangePost = "AdvReduceDustChangePost";
inline constexpr const char* kAdvReduceDustFAUChangePost = "AdvReduceDustFAUChangePost";
inline constexpr const char* kAdvFadingCorrectChangePost = "AdvFadingCorrectChangePost";
inline constexpr const char* kAdvGrainCorrectChangePost = "AdvGrainCorrectChangePost";
inline constexpr const char* kAdvLightCorrectChangePost = "AdvLightCorrectChangePost";
inline constexpr const char* kAdvBookCorrectChangePost = "AdvBookCorrectChangePost";
inline constexpr const char* kAdvExposureCheckPost = "AdvExposureCheckPost";
inline constexpr const char* kAdvHighQualityChangePost = "AdvHighQualityChangePost";
inline constexpr const char* kAdvCalibrationStartPost = "AdvCalibrationStartPost";
inline constexpr const char* kAdvCalibrationChangePost = "AdvCalibrationChangePost";

// ---- pictures of the open buttons (on, off): generation 1500 and later, older
inline constexpr const char* kFold = "BT_FOLD.tif";
// Shown in the off state, paired with kFold for on; the arrows below form the same pair for older
// generations.
inline constexpr const char* kSpread = "BT_SPREAD.tif";
inline constexpr const char* kUpArrow = "BtnUpArrow.icns";
inline constexpr const char* kDownArrow = "BtnDownArrow.icns";

// ---- menu keys of the model's "ExtendMode" dictionary
inline constexpr const char* kMenuItem = "MenuItem";
// Each IS key leads to a dictionary whose "MenuItem" array lists the numbers the row offers; the
// image-adjustment key has one more level in between.
inline constexpr const char* kISAutoTone = "ISAutoTone";
inline constexpr const char* kISImageAdjustment = "ISImageAdjustment";
inline constexpr const char* kISCopyGamma = "ISCopyGamma";
inline constexpr const char* kISUnsharpMask = "ISUnsharpMask";
inline constexpr const char* kISDescreen = "ISDescreen";
inline constexpr const char* kISReduceDust = "ISReduceDust";
inline constexpr const char* kISRemoveDust = "ISRemoveDust";
inline constexpr const char* kISReduceDustForFAU = "ISReduceDustForFAU";
inline constexpr const char* kISFadingCorrect = "ISFadingCorrect";
inline constexpr const char* kISGrainCorrect = "ISGrainCorrect";
inline constexpr const char* kISLightCorrect = "ISLightCorrect";
inline constexpr const char* kISBookCorrect = "ISBookCorrect";
inline constexpr const char* kISHighQuality = "ISHighQuality";
inline constexpr const char* kISCalbEveryTime = "ISCalbEveryTime";
// The two keys below "ISImageAdjustment"; each has its own "MenuItem" list.
inline constexpr const char* kPlaten = "Platen";
inline constexpr const char* kFilm = "Film";

// Message of unsharp mask and descreen on together.
inline constexpr int kMessageUnsharpWithDescreen = 1100;

}  // namespace uim::adv::image
