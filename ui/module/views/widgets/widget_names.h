// The fixed names the composite widgets post (object: the inner control, no userInfo) and the
// inner controls' own announcements that come first.
#pragma once

namespace zez1800::widgets {

// Announcements of the inner controls (posted before the widget's own notification).
inline constexpr const char* kButtonDown = "BUTTON_DOWN";
inline constexpr const char* kPopupDown = "POPUP_DOWN";
inline constexpr const char* kRadioDown = "RADIO_DOWN";
inline constexpr const char* kControlYes = "CONTROL_YES";

// The thumbnail buttons of the preview area.
inline constexpr const char* kNextThumbnailPost = "NextThumbnailPost";
inline constexpr const char* kBackThumbnailPost = "BackThumbnailPost";

// The toolbar.
inline constexpr const char* kToolThumbnailButtonPost = "ToolThumbnailButtonPost";
inline constexpr const char* kToolSelectAllCropButtonPost = "ToolSelectAllCropButtonPost";
inline constexpr const char* kToolSelectAllFrameButtonPost = "ToolSelectAllFrameButtonPost";
inline constexpr const char* kToolMultiCropButtonPost = "ToolMultiCropButtonPost";
// The multi-crop button's tool tips, in the "ToolTips" table.
inline constexpr const char* kToolTipsTable = "ToolTips";
inline constexpr const char* kTTMultiResetButton = "TT_PGADV_MULTIRESET_BTN";
inline constexpr const char* kTTMultiApplyButton = "TT_PGADV_MULTIAPPLY_BTN";

// The basic mode's steps.
inline constexpr const char* kImageSourceChangePost = "ImageSourceChangePost";
inline constexpr const char* kPreviewStartPost = "PreviewStartPost";
inline constexpr const char* kDestinationChangePost = "DestinationChangePost";
inline constexpr const char* kOutputSizeChangePost = "OutputSizeChangePost";
inline constexpr const char* kDirectionChangePost = "DirectionChangePost";
inline constexpr const char* kColorPatternOpenPost = "ColorPatternOpenPost";
inline constexpr const char* kScanStartPost = "ScanStartPost";

}  // namespace zez1800::widgets
