// The notification names and dictionary keys of the preview model and its request carrier.
#pragma once

namespace uim::preview {

// The carrier of a setting request ("SetToSM": ZEZ1800_SettingToSM).
inline constexpr const char* kSetToSM = "SetToSM";

// Notifications the preview model observes, from any sender.
inline constexpr const char* kPreviewModeChangePost = "previewModeChangePost";
inline constexpr const char* kRemakeMultiCropButtonPost = "remakeMultiCropButtonPost";
inline constexpr const char* kResetRetainNumberPost = "resetRetainNumberPost";
inline constexpr const char* kSetScanningInfoImageAdjustPost = "setScanningInfoImageAdjustPost";
// The setting posts work as questions: the carrier under "SetToSM" has to be filled with setDataSM
// before the post returns, because the mode copies the record out right afterwards. Nothing in the
// carrier marks it as unanswered; getScanInfoSM then returns the default record.
inline constexpr const char* kPreviewSettingFromStdPost = "previewSettingFromStdPost";
inline constexpr const char* kScanSettingFromStdPost = "scanSettingFromStdPost";
inline constexpr const char* kPreviewSettingFromExtPost = "previewSettingFromExtPost";
inline constexpr const char* kScanSettingFromExtPost = "scanSettingFromExtPost";
// For a multi-scan request the carrier can hold a second mode, the basic one. Both are untyped
// pointers that it does not own, so a cast must match the class the poster stored, and the modes
// must outlive the post.
inline constexpr const char* kScanSettingFromMultiPost = "scanSettingFromMultiPost";
inline constexpr const char* kScanSettingFromAutoPost = "scanSettingFromAutoPost";
inline constexpr const char* kPreviewSettingFromUILessPost = "previewSettingFromUILessPost";
inline constexpr const char* kScanSettingFromUILessPost = "scanSettingFromUILessPost";
inline constexpr const char* kRetainSettingFromExtPost = "retainSettingFromExtPost";
// The capital "U" is part of the text, while the two thumbnail names below start with a small "u".
// Names match case and all, so one cannot be derived from another by adding an ending.
inline constexpr const char* kUpdateFocusCropPost = "UpdateFocusCropPost";
inline constexpr const char* kUpdateFocusThumbnailPost = "updateFocusThumbnailPost";
inline constexpr const char* kUpdateFocusThumbnailPlatenPost = "updateFocusThumbnailPlatenPost";
inline constexpr const char* kRemakeDeleteCropPost = "RemakeDeleteCropPost";
inline constexpr const char* kUpdateImageSetSelectedPost = "UpdateImageSetSelectedPost";
inline constexpr const char* kUpdateImageSetSelectedThumbnailPost = "UpdateImageSetSelectedThumbnailPost";
// The selected names start with a capital and the all-selected names below with a small letter.
// The plain, thumbnail and thumbnail platen forms are three separate notifications, and observing
// one does not bring in the others.
inline constexpr const char* kUpdateImageSetSelectedThumbnailPlatenPost = "UpdateImageSetSelectedThumbnailPlatenPost";
inline constexpr const char* kUpdateImageSetAllSelectedPost = "updateImageSetAllSelectedPost";
inline constexpr const char* kUpdateImageSetAllSelectedThumbnailPost = "updateImageSetAllSelectedThumbnailPost";
inline constexpr const char* kUpdateImageSetAllSelectedThumbnailPlatenPost =
    "updateImageSetAllSelectedThumbnailPlatenPost";
inline constexpr const char* kUpdateImageSetTemplatePost = "updateImageSetTemplatePost";
inline constexpr const char* kRemakeCropAutoCropButtonPost = "remakeCropAutoCropButtonPost";
inline constexpr const char* kUpdateImageSetHSLPost = "updateImageSetHSLPost";

// What the preview model posts.
inline constexpr const char* kAuto_Crop2 = "Auto_Crop2";

// userInfo keys.
inline constexpr const char* kPreviewMode = "PreviewMode";
// "Mode" and "PreviewMode" are separate entries, so a value stored under one is not found under
// the other.
inline constexpr const char* kMode = "Mode";
inline constexpr const char* kCropList = "CropList";
inline constexpr const char* kPoints = "points";
inline constexpr const char* kAutoCropPDic = "autoCropPDic";
// A separate entry from "points", so one dictionary can hold both lists without the second
// replacing the first.
inline constexpr const char* kNewPoints = "newPoints";
inline constexpr const char* kMin = "min";
inline constexpr const char* kMax = "max";
// The axis keys are capitals, while "min" and "max" are small letters; "x" would be a different
// key.
inline constexpr const char* kX = "X";
inline constexpr const char* kY = "Y";

}  // namespace uim::preview
