// The notifications and keys of the module's services to the rest of the user interface and of its
// preview intake.
#pragma once

namespace uim::names {

// Adjustment panels being edited, and what they allow again.
inline constexpr const char* kColorChgToMain = "COLOR_CHG_TO_MAIN";
// This header adds to the same namespace as module_names.h, so a constant defined in both would
// fail to compile in a file that includes the two.
inline constexpr const char* kColorFixToMain = "COLOR_FIX_TO_MAIN";
inline constexpr const char* kToneBCChgToMain = "TONEBC_CHG_TO_MAIN";
inline constexpr const char* kToneBCFixToMain = "TONEBC_FIX_TO_MAIN";
inline constexpr const char* kHistChgToMain = "HIST_CHG_TO_MAIN";
inline constexpr const char* kHistFixToMain = "HIST_FIX_TO_MAIN";
inline constexpr const char* kThresholdChgToMain = "THRESHOLD_CHG_TO_MAIN";
inline constexpr const char* kThresholdFixToMain = "THRESHOLD_FIX_TO_MAIN";
inline constexpr const char* kTitleDownOkFromToneBC = "TITLE_DOWN_OK_FROM_TONEBC";
inline constexpr const char* kTitleDownOkFromHist = "TITLE_DOWN_OK_FROM_HIST";
// The text shortens the panel to "THRE", while its change and fix names say "THRESHOLD", so these
// names cannot be put together from one panel prefix. The colour panel has no such name in this
// list.
inline constexpr const char* kTitleDownOkFromThre = "TITLE_DOWN_OK_FROM_THRE";
inline constexpr const char* kShowErrorFromDlg = "SHOW_ERROR_FROM_DLG";
inline constexpr const char* kCloseErrorFromDlg = "CLOSE_ERROR_FROM_DLG";

// Routed to the visible mode.
inline constexpr const char* kFloatingPanelMouseMovedPost = "FloatingPanelMouseMovedPost";
inline constexpr const char* kFloatingPanelOptionKeyDownPost = "FloatingPanelOptionKeyDownPost";
inline constexpr const char* kFloatingPanelOptionKeyUpPost = "FloatingPanelOptionKeyUpPost";
inline constexpr const char* kReDrawCropbyAutoCropButtonPost = "reDrawCropbyAutoCropButtonPost";
inline constexpr const char* kSetMCPointsByMultiCropButtonPost = "setMCPointsByMultiCropButtonPost";
inline constexpr const char* kPreferenceCalibrationStartPost = "PreferenceCalibrationStartPost";

// Answers in place and state.
inline constexpr const char* kSetMainWindowObjectPost = "setMainWindowObjectPost";
inline constexpr const char* kSetStandardModeIDPost = "setStandardModeIDPost";
// The constant is shorter than its text, which also says "FromExtendMode". Search for the text as
// well as for the constant when tracing who uses it.
inline constexpr const char* kGetChangeTabMessageStatePost = "getChangeTabMessageStateFromExtendModePost";
inline constexpr const char* kSetChangeTabMessageStatePost = "setChangeTabMessageStateFromExtendModePost";
inline constexpr const char* kChangeTabMessageState = "changeTabMessageState";
inline constexpr const char* kSetDefaultSettingFromExtendModePost = "setDefaultSettingFromExtendModePost";
// The object is a pointer to ProgressWindowTexts, and the receiver answers by calling its setters
// during the post. The object reaches the observer without its type, so the poster has to convert
// to exactly that interface first.
inline constexpr const char* kSetImageSourceAndColorModeStrPost = "setImageSourceAndColorModeStrPost";
inline constexpr const char* kSetScanSoundTimerPost = "setScanSoundTimerPost";

// Progress-window text keys of table "UserInterface".
inline constexpr const char* kStandardImageSourceKey = "SIMS%d";
// A pattern, not a finished key: the number has to be formatted in before the lookup. With 2 it
// gives "EIMS_1200_2"; the 1200 is fixed text. Looked up unformatted, the literal "%d" would be
// searched for as part of the key.
inline constexpr const char* kExtendImageSourceKey = "EIMS_1200_%d";
inline constexpr const char* kMultiImageSourceKey = "MIMS%d";
inline constexpr const char* kColorModeKey = "ECOM%d";

// End of a preview.
inline constexpr const char* kAutoMultiRect = "AutoMultiRect";
inline constexpr const char* kPreviewFilmSize = "PreviewFilmSize";
inline constexpr const char* kPreviewFilmPosiNega = "PreviewFilmPosiNega";
inline constexpr const char* kPreviewCancelFlag = "PreviewCancelFlag";
inline constexpr const char* kPreviewErrorFlag = "PreviewErrorFlag";
inline constexpr const char* kMC2DuplicateAuto = "MC2DuplicateAuto";
// This text merely begins like the "UILessMode" key of module_names.h. The underscore and the
// ending make it a name of its own.
inline constexpr const char* kUILessModeCancelClosePost = "UILessMode_CancelClosePost";
// An int like the tab-change messages in module_names.h, so it needs its own conversion before it
// can serve as a text key.
inline constexpr int kMessageNoFilmFrame = 1326;

}  // namespace uim::names
