// The texts of the advanced tab: string-table keys, notification names its builders give the
// widgets, and the picture names of the groups (each defined once here).
#pragma once

namespace uim::adv {

// ---- "UserInterface" keys
inline constexpr const char* kAdvCaption = "ADV_CAPTION";
// The text on the right is what gets looked up, so it has to match the string table letter for
// letter. The constant itself can be renamed freely.
inline constexpr const char* kTxtFavorite = "ADV_TXT_FAVORITE";
inline constexpr const char* kTxtInputSettings = "ADV_TXT_INPUT_SETTINGS";
inline constexpr const char* kTxtOutputSettings = "ADV_TXT_OUTPUT_SETTINGS";
inline constexpr const char* kLabelSelectImageSource = "LABEL_SELECT_IMAGE_SOURCE";
inline constexpr const char* kLabelPaperSize = "LABEL_PAPER_SIZE";
inline constexpr const char* kLabelFilmSize = "LABEL_FILM_SIZE";
// No LABEL_ prefix and no underscore here, so a key can't be worked out from the constant's name.
inline constexpr const char* kScanArea = "SCANAREA";
inline constexpr const char* kLabelOrientation = "LABEL_ORIENTATION";
inline constexpr const char* kLabelOrientation1400 = "LABEL_ORIENTATION_1400";
inline constexpr const char* kAdfDlgBtn = "ADFDLG_BTN";
inline constexpr const char* kLabelColorMode = "LABEL_COLOR_MODE";
// LABEL_W and LABEL_H are separate keys from LABEL_WIDTH and LABEL_HEIGHT below; one pair can't
// replace the other without changing what is looked up.
inline constexpr const char* kLabelW = "LABEL_W";
inline constexpr const char* kLabelH = "LABEL_H";
inline constexpr const char* kLabelWidth = "LABEL_WIDTH";
inline constexpr const char* kLabelHeight = "LABEL_HEIGHT";
inline constexpr const char* kLabelOutputResolution = "LABEL_OUTPUT_RESOLUTION";
inline constexpr const char* kDpi = "DPI";
inline constexpr const char* kLabelOutputSize = "LABEL_OUTPUT_SIZE";
inline constexpr const char* kPercent = "PERCENT";
inline constexpr const char* kLabelDataSize = "LABEL_DATA_SIZE";
inline constexpr const char* kDefaultsBtn = "DEFAULTS_BTN";
inline constexpr const char* kBtnZoomReset = "ADV_BTN_ZOOM_RESET";
inline constexpr const char* kBtnZoom = "ADV_BTN_ZOOM";
inline constexpr const char* kPreview = "PREVIEW";
inline constexpr const char* kScan = "SCAN";

// ---- names the builders give the widgets
inline constexpr const char* kAdvImageSourceChangePost = "AdvImageSourceChangePost";
// In this group the text is the constant's name without the leading k. The compiler sees only a
// string, so a sender and a receiver that spell it differently still build; use the constant on
// both sides.
inline constexpr const char* kAdvUnitChangePost = "AdvUnitChangePost";
inline constexpr const char* kAdvOutputSizeChangePost = "AdvOutputSizeChangePost";
inline constexpr const char* kAdvColorBalanceOpenPost = "AdvColorBalanceOpenPost";
inline constexpr const char* kAdvContrastOpenPost = "AdvContrastOpenPost";
inline constexpr const char* kAdvHistogramOpenPost = "AdvHistogramOpenPost";
inline constexpr const char* kAdvToneCurveOpenPost = "AdvToneCurveOpenPost";
inline constexpr const char* kAdvFinalReviewOpenPost = "AdvFinalReviewOpenPost";
inline constexpr const char* kAdvToneCurveChangePost = "AdvToneCurveChangePost";
inline constexpr const char* kAdvToneResetPost = "AdvToneResetPost";

// ---- pictures (pointer over, normal, disabled; the colour buttons also pressed)
inline constexpr const char* kFeederUpper = "FEEDER_UPPER.tiff";
inline constexpr const char* kFeederLeft = "FEEDER_LEFT.tiff";
// The extension is part of the name and isn't uniform: .tif here, .tiff for the feeder pictures
// and the chain.
inline constexpr const char* kAdfFromTop = "AdfFromTop.tif";
inline constexpr const char* kAdfFromLeft = "AdfFromLeft.tif";
inline constexpr const char* kChain = "CHAIN.tiff";
// An icon file, unlike the TIFF pictures above, so code that loads it must not assume one format
// for the group.
inline constexpr const char* kOutputWH = "OutputWH.icns";

}  // namespace uim::adv
