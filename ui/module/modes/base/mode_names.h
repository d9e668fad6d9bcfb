// The texts of the base scan mode: notification names, userInfo and file keys, file names.
#pragma once

#include "ui/module/scantime/messages/mes_carriers.h"

namespace uim::modes {

// Notifications the mode observes itself.
inline constexpr const char* kRemakeCropFromCorrectionDlgPost = "remakeCropFromCorrectionDlgPost";
using ::kShowMessagePost;  // the message window's own name
inline constexpr const char* kProgressStatusPost = "progressStatusPost";
inline constexpr const char* kGetDoingPerformActionPost = "GetDoingPerformActionPost";
inline constexpr const char* kSetDoingPerformActionPost = "SetDoingPerformActionPost";
inline constexpr const char* kModule = "Module";
inline constexpr const char* kUpdateImageSetSelectByPreview = "updateImageSetSelectByPreview";

// Requests.
inline constexpr const char* kSetScanSoundTimerPost = "setScanSoundTimerPost";
inline constexpr const char* kPreviewModeChangePost = "previewModeChangePost";
inline constexpr const char* kPreviewMode = "PreviewMode";
inline constexpr const char* kChangeInputSourcePost = "changeInputSourcePost";
inline constexpr const char* kInputSource = "InputSource";
inline constexpr const char* kClearPreviewPost = "Clear_Preview";
inline constexpr const char* kRemoveThumbnailImagePost = "removeThumbnailImagePost";

// String tables.
inline constexpr const char* kUserInterfaceTable = "UserInterface";

// Paper and output sizes: the model file's keys, the default-setting file's path to the menus,
// the user's file and the size dictionaries' keys.
inline constexpr const char* kPaperSizeWH = "PaperSizeWH";
inline constexpr const char* kOutputSizeWH = "OutputSizeWH";
inline constexpr const char* kStandardMode = "StandardMode";
inline constexpr const char* kExtendMode = "ExtendMode";
inline constexpr const char* kOutputSize = "OutputSize";
inline constexpr const char* kMenuItem = "MenuItem";
inline constexpr const char* kPrint = "Print";
inline constexpr const char* kDisplay = "Display";
inline constexpr const char* kOutputSizeFile = "OutputSize.xml";
inline constexpr const char* kFlexible = "Flexible";
// The table's key of the menus' last item, so that its shown text is refused as a size name.
inline constexpr const char* kAdd_Delete = "Add/Delete";
inline constexpr const char* kOutputSize1600Key = "OUTPUTSIZE_1600_%d";
inline constexpr const char* kOutputSize1500Key = "OUTPUTSIZE_1500_%d";
inline constexpr const char* kOutputSize1300Key = "OUTPUTSIZE_1300_%d";
inline constexpr const char* kOutputSizeKey = "OUTPUTSIZE_%d";

}  // namespace uim::modes
