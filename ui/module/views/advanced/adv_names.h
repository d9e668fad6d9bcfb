// The names the advanced tab's widgets post, spelled as the advanced mode observes them
// ("Resolusion" as stored).
#pragma once

namespace zez1800::adv {

// These strings are the link between a widget and whoever handles it. An observer registered under
// another spelling hears nothing, and no compile error points to it, so both sides need the same
// constant.
inline constexpr const char* kAdvFavoriteChangePost = "AdvFavoriteChangePost";
inline constexpr const char* kAdvPaperSizeChangePost = "AdvPaperSizeChangePost";
inline constexpr const char* kAdvFilmSizeChangePost = "AdvFilmSizeChangePost";
inline constexpr const char* kAdvOrientationButtonPost = "AdvOrientationButtonPost";
inline constexpr const char* kAdvColorModeChangePost = "AdvColorModeChangePost";
inline constexpr const char* kAdvInputWidthChangePost = "AdvInputWidthChangePost";
inline constexpr const char* kAdvInputHeightChangePost = "AdvInputHeightChangePost";
inline constexpr const char* kAdvOutputWidthChangePost = "AdvOutputWidthChangePost";
inline constexpr const char* kAdvOutputHeightChangePost = "AdvOutputHeightChangePost";
inline constexpr const char* kAdvFixesRatioChangePost = "AdvFixesRatioChangePost";
inline constexpr const char* kAdvDirectionChangePost = "AdvDirectionChangePost";
inline constexpr const char* kAdvThresholdOpenPost = "AdvThresholdOpenPost";
inline constexpr const char* kAdvAutoToneChangePost = "AdvAutoToneChangePost";
inline constexpr const char* kAdvColorAdjustmentChangePost = "AdvColorAdjustmentChangePost";
inline constexpr const char* kAdvShowThroughChangePost = "AdvShowThroughChangePost";
inline constexpr const char* kAdvRemoveDustChangePost = "AdvRemoveDustChangePost";
inline constexpr const char* kAdvZoomStartPost = "AdvZoomStartPost";
inline constexpr const char* kAdvPreviewStartPost = "AdvPreviewStartPost";
inline constexpr const char* kAdvScanStartPost = "AdvScanStartPost";
inline constexpr const char* kAdvNextThumbnailPost = "AdvNextThumbnailPost";
inline constexpr const char* kAdvBackThumbnailPost = "AdvBackThumbnailPost";

// The resolution widget has two senders with a name each: the number field posts this one, the
// pop-up button beside it the next, so an observer can tell typing from choosing.
inline constexpr const char* kAdvResolusionChangePost = "AdvResolusionChangePost";
inline constexpr const char* kAdvResolusionPopupPost = "AdvResolusionPopupPost";

inline constexpr const char* kAdvMagnificationChangePost = "AdvMagnificationChangePost";
// Kept apart from the field's name because the stepper is the object here. The field already shows
// the stepped value when this is posted.
inline constexpr const char* kAdvMagnificationStepperPost = "AdvMagnificationStepperPost";
inline constexpr const char* kAdvExposureChangePost = "AdvExposureChangePost";
inline constexpr const char* kAdvExposureApplyPost = "AdvExposureApplyPost";
inline constexpr const char* kAdvExposureResetPost = "AdvExposureResetPost";
inline constexpr const char* kAdvExposureOpenPost = "AdvExposureOpenPost";
inline constexpr const char* kAdvScanSettingOpenPost = "AdvScanSettingOpenPost";
inline constexpr const char* kAdvCalibrationOpenPost = "AdvCalibrationOpenPost";

// Paper-size numbers that two-sided feeding offers (A4, Letter), colour modes that need a bit
// depth above 8 per sample (16-bit gray, 48-bit colour).
inline constexpr int kPaperA4 = 10;
// Compared with the number the creator gave each menu entry. With 10 and 17, a feeder list 13, 16,
// 17, 10, 20 shrinks to 17, 10 for two-sided feeding.
inline constexpr int kPaperLetter = 17;
inline constexpr int kColorMode16BitGray = 2;
// Left out together with 2 when bit depth is off, so the modes 0, 1, 2, 3, 4 become 0, 1, 3.
inline constexpr int kColorMode48BitColor = 4;

}  // namespace zez1800::adv
