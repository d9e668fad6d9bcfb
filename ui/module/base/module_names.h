// The notification names, dictionary keys, tables and text keys the user-interface module uses.
#pragma once

namespace uim::names {

// Tables and text keys.
inline constexpr const char* kUserInterfaceTable = "UserInterface";
// Table names and text keys are both plain strings to ls_localizedStringForKey(key, table), so
// swapping the two compiles and typically ends in "none" on screen instead of an error.
inline constexpr const char* kMessageTable = "Message";
inline constexpr const char* kWindowCaption = "WINDOW_CAPTION_1200";
// These are keys, not the visible words. A key renamed here has to be renamed in the bundle's
// string table too, or the two-argument lookup gives "none".
inline constexpr const char* kPreferenceTitle = "ADV_BTN_PREFERENCE";
inline constexpr const char* kCloseTitle = "CLOSE_BTN";

// Keys of the data source's request and the start settings.
inline constexpr const char* kADFPrefetch = "ADFPrefetch";
inline constexpr const char* kDeviceNameTitle = "DeviceNameTitle";
inline constexpr const char* kUILessMode = "UILessMode";
inline constexpr const char* kInitFile = "InitFile";
inline constexpr const char* kInitPath = "InitPath";
inline constexpr const char* kModel = "Model";
inline constexpr const char* kFlatbed = "Flatbed";
inline constexpr const char* kPreviewResX = "PreviewResX";
inline constexpr const char* kTPU_RGB = "TPU_RGB";
inline constexpr const char* kADF = "ADF";
inline constexpr const char* kScannerInfo = "ScannerInfo";
inline constexpr const char* kStandardMode = "StandardMode";
inline constexpr const char* kExtendMode = "ExtendMode";
inline constexpr const char* kMultiScanMode = "MultiScanMode";
// Dictionary keys match by exact text, capitals included: "filePath" starts with a small letter
// while "InitPath" does not, so "FilePath" would find nothing.
inline constexpr const char* kFilePath = "filePath";
inline constexpr const char* kFileErase = "fileErase";
inline constexpr const char* kAutoExit = "AutoExit";
inline constexpr const char* kSizeWidth = "SIZE_WIDTH";
inline constexpr const char* kSizeHeight = "SIZE_HEIGHT";

// What the module observes.
inline constexpr const char* kDisableMainWindowControlPost = "disableMainWindowControlPost";
inline constexpr const char* kScanRetryStartPost = "scanRetryStartPost";
// Listing a name here does not subscribe to it. The module hears a notification only after
// addObserver has been called with that name.
inline constexpr const char* kShowScanResultWindowPost = "showScanResultWindowPost";
inline constexpr const char* kAddScanResultImagePost = "addScanResultImagePost";
inline constexpr const char* kCloseScanResultWindowPost = "closeScanResultWindowPost";
inline constexpr const char* kStartEventScanResultWindowPost = "startEventScanResultWindowPost";
inline constexpr const char* kEnableMultiScanWindowPost = "enableMultiScanWindowPost";
inline constexpr const char* kShowCloseSelectWindowPost = "showCloseSelectWindowPost";
// The doubled "Close" is no slip to tidy away: the first is the action, the second belongs to
// "CloseSelectWindow", as in the show name above.
inline constexpr const char* kCloseCloseSelectWindowPost = "closeCloseSelectWindowPost";
inline constexpr const char* kZoomBtnOn = "zoomBtnOn";
inline constexpr const char* kPreferenceButtonPost = "PreferenceButtonPost";
// This one comes in, while "Click_CloseButton" below goes out. Both are plain strings, so
// exchanging them compiles and the notification simply misses its observers.
inline constexpr const char* kCloseMainWindowButtonPost = "CloseMainWindowButtonPost";
inline constexpr const char* kShowModalDialogFolderOpen = "showModalDialog_FolderOpen";
// The folder and sound dialogs have separate open and close names, so a change to one pair leaves
// the other as it is. The underscore is in the text but not in the constant's name.
inline constexpr const char* kShowModalDialogSoundOpen = "showModalDialog_SoundOpen";
inline constexpr const char* kCloseModalDialogFolderOpen = "closeModalDialog_FolderOpen";
inline constexpr const char* kCloseModalDialogSoundOpen = "closeModalDialog_SoundOpen";

// What the module posts.
inline constexpr const char* kClickCloseButton = "Click_CloseButton";
inline constexpr const char* kSetALMUserInterfaceData = "setALMUserInterfaceData";
inline constexpr const char* kAppBecomeActiveFromMainPost = "appBecomeActiveFromMainPost";
inline constexpr const char* kAppResignActiveFromMainPost = "appResignActiveFromMainPost";
inline constexpr const char* kFloatingDialogLevelChangePost = "floatingDialogLevelChangePost";
// The constant leaves out the "_FROM_MAIN" ending that the text carries. The names in
// service_names.h that end in "_TO_MAIN" are different notifications, so the ending must be kept
// exact.
inline constexpr const char* kToneBCMakeKey = "TONEBC_MAKEKEY_FROM_MAIN";
inline constexpr const char* kHistMakeKey = "HIST_MAKEKEY_FROM_MAIN";
inline constexpr const char* kThresholdMakeKey = "THRESHOLD_MAKEKEY_FROM_MAIN";
inline constexpr const char* kColorMakeKey = "COLOR_MAKEKEY_FROM_MAIN";
// The letters of "REFLESH" are what observers register for. Respelling them on one side only would
// make the post pass its observers by without an error.
inline constexpr const char* kHistReflesh = "HIST_REFLESH";
inline constexpr const char* kFinalReflesh = "FINAL_REFLESH";

// Messages of the tab change.
inline constexpr int kMessageChangeTab = 1611;
// The message numbers are int, unlike the text keys above, so they cannot be passed to
// ls_localizedStringForKey, which takes strings.
inline constexpr int kMessageChangeTabWithPreview = 1612;

}  // namespace uim::names
