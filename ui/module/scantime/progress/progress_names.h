// The notification names, dictionary keys and text keys of the progress window and of the
// connect, calibration and quiet-time windows it hosts.
#pragma once

namespace progress_window {

// Posted by the window (object: the window unless said otherwise).
inline constexpr const char* kProgressStatusPost = "progressStatusPost";
inline constexpr const char* kCancelScan = "Cancel_Scan";
inline constexpr const char* kSetMainWindowObjectPost = "setMainWindowObjectPost";  // object: the carrier
inline constexpr const char* kSetImageSourceAndColorModeStrPost = "setImageSourceAndColorModeStrPost";
inline constexpr const char* kSetScanningInfoImageAdjustPost = "setScanningInfoImageAdjustPost";
inline constexpr const char* kEndReleaseProgressWindowPost = "endReleaseProgressWindowPost";
inline constexpr const char* kEndDeallocProgressWindowPost = "endDeallocProgressWindowPost";
inline constexpr const char* kPerformRegisterPost = "performRegisterPost";  // no object
inline constexpr const char* kPerformExecutePost = "performExecutePost";    // no object
// Observed from any object: the poll's notification twin.
inline constexpr const char* kProgressMousedownEventPost = "progressMousedownEventPost";

// The information dictionary.
inline constexpr const char* kMessageID = "MessageID";
inline constexpr const char* kProgressBar = "ProgressBar";
inline constexpr const char* kProgressTitle = "ProgressTitle";
inline constexpr const char* kCancelButton = "CancelButton";
inline constexpr const char* kDetailInfo = "DetailInfo";
inline constexpr const char* kDetailInfoSimple = "DetailInfoSimple";
inline constexpr const char* kPercentText = "PercentText";
inline constexpr const char* kRemainTimeInfo = "RemainTimeInfo";
inline constexpr const char* kScanInfo = "ScanInfo";

// The init setting and the model file.
inline constexpr const char* kInitFile = "InitFile";
inline constexpr const char* kScannerInfo = "ScannerInfo";
inline constexpr const char* kVer1500Later = "Ver1500Later";
inline constexpr const char* kVer1600Later = "Ver1600Later";
inline constexpr const char* kVer1700Later = "Ver1700Later";

// The objects of the queued steps.
inline constexpr const char* kPerVal = "PerVal";
inline constexpr const char* kInfoNowVal = "InfoNowVal";
inline constexpr const char* kInfoTotalVal = "InfoTotalVal";
inline constexpr const char* kInfoSourceVal = "InfoSourceVal";
inline constexpr const char* kMesFInfoStr = "keyMesFInfoStr";
inline constexpr const char* kEstTimeVal = "keyEstTimeVal";

// Tables.
inline constexpr const char* kUserInterface = "UserInterface";
inline constexpr const char* kMessage = "Message";

// Texts of table "UserInterface".
inline constexpr const char* kCaption = "PROGRESS_CAPTION";
inline constexpr const char* kCaptionFallback = "Quillora";
inline constexpr const char* kCancelTitle = "CANCEL_BTN";
inline constexpr const char* kConnectCaption = "WINDOW_CAPTION_1200";
inline constexpr const char* kScanFrameLabel = "IDS_PROGRESS_SCAN_FRAME_LABEL";
inline constexpr const char* kScanCrop = "IDS_PROGRESS_SCAN_CROP";
inline constexpr const char* kScanFrame = "IDS_PROGRESS_SCAN_FRAME";
inline constexpr const char* kScanPage = "IDS_PROGRESS_SCAN_PAGE";
inline constexpr const char* kScanTimeLabel = "IDS_PROGRESS_SCAN_TIME_LABEL";
inline constexpr const char* kScanTime = "IDS_PROGRESS_SCAN_TIME";
inline constexpr const char* kScanOneMinute = "IDS_PROGRESS_SCAN_ONE_MINUTE";
inline constexpr const char* kScanOneHour = "IDS_PROGRESS_SCAN_ONE_HOUR";
inline constexpr const char* kProcessImage = "PROCESS_IMAGE";
inline constexpr const char* kInformation = "IDS_PROGRESS_INFORMATION";
inline constexpr const char* kDpi = "DPI";
inline constexpr const char* kHyphen = "HYPHEN";
inline constexpr const char* kOn = "ON";
inline constexpr const char* kOff = "OFF";
inline constexpr const char* kNone = "IMGSET_NONE";
inline constexpr const char* kLow = "LOW";
inline constexpr const char* kMedium = "MEDIUM";
inline constexpr const char* kHigh = "HIGH";

// Keys of table "Message" read directly.
inline constexpr const char* kConnectMessage = "200";
inline constexpr const char* kQuietReadMessage = "1720";
inline constexpr const char* kQuietWriteMessage = "1721";

// Pictures of the framework's bundle: the list folded and unfolded, newer and older layout.
inline constexpr const char* kFoldNewer = "BT_FOLD";
inline constexpr const char* kSpreadNewer = "BT_SPREAD";
inline constexpr const char* kFoldOlder = "Folditem";
inline constexpr const char* kSpreadOlder = "Spreaditem";

// Message ids the window replaces or shows.
inline constexpr int kMessageProgress = 1325;
inline constexpr int kMessageOldPercent = 106;
inline constexpr int kMessagePercent = 1313;
inline constexpr int kMessageFrames = 1317;
inline constexpr int kMessageFramesShown = 1321;
inline constexpr int kCalibrationMessage0 = 1314;
inline constexpr int kCalibrationMessage1 = 1330;

// The window levels.
inline constexpr int kNoticeLevel = 12;
inline constexpr int kAboveMainWindow = 3;

// The tag by which scripts and tests find the bar.
inline constexpr int kProgressBarTag = 106;

}  // namespace progress_window
