// Text constants of the data source: its bundle identity, resource names, dictionary keys and the
// notification names it posts. Each text is spelled once, here; the texts of the scan module's
// start dictionary, commands and events are the scan module's own (scan_module/session/sm_keys.h).
#pragma once

#include <string_view>

#include "scan_module/chain/mld_callback.h"
#include "scan_module/session/sm_commands.h"
#include "scan_module/session/sm_keys.h"
#include "scan_module/usage/alm_info.h"

namespace ds {

// The data source bundle's identifier ("TWAINID" of the controller's settings).
inline constexpr std::string_view kTWAINID = "com.pelva.quillora.twain-ds";

// The device-information list: resource "PelvaDevice" of type "QL1".
inline constexpr std::string_view kDevInfoResourceName = "PelvaDevice";
inline constexpr std::string_view kDevInfoResourceType = "QL1";

// Keys of the device-information list.
namespace devinfo {
inline constexpr std::string_view kIdentity = "IDENTITY";
inline constexpr std::string_view kDSName = "DSName";
inline constexpr std::string_view kMajorNum = "MajorNum";
inline constexpr std::string_view kMinorNum = "MinorNum";
inline constexpr std::string_view kVersion = "Version";
inline constexpr std::string_view kPath = "PATH";
inline constexpr std::string_view kInitPath = "InitPath";
inline constexpr std::string_view kPrefPath = "PrefPath";
inline constexpr std::string_view kSMPath = "SMPath";
inline constexpr std::string_view kLanguage = "Language";
inline constexpr std::string_view kFunction = "Function";
inline constexpr std::string_view kADF = "ADF";
inline constexpr std::string_view kNetwork = "Network";
inline constexpr std::string_view kLUNE = "LUNE";
inline constexpr std::string_view kBitDepth = "BitDepth";
inline constexpr std::string_view kModelYear = "ModelYear";
inline constexpr std::string_view kInterval = "Interval";
inline constexpr std::string_view kThreshold = "Threshold";
inline constexpr std::string_view kMaxHeight = "MaxHeight";
inline constexpr std::string_view kMaxWidth8 = "MaxWidth8";
inline constexpr std::string_view kMaxWidth16 = "MaxWidth16";
inline constexpr std::string_view kMaxScanSize = "MaxScanSize";
inline constexpr std::string_view kProfile = "PROFILE";
inline constexpr std::string_view kPaper = "Paper";
inline constexpr std::string_view kNega = "Nega";
inline constexpr std::string_view kPosi = "Posi";
inline constexpr std::string_view kDeviceName = "DeviceName";
inline constexpr std::string_view kDeviceNameForALM = "DeviceNameForALM";
}  // namespace devinfo

// The identity's fixed strings.
inline constexpr std::string_view kManufacturer = "PELVA";
inline constexpr std::string_view kProductFamily = "Quillora";

// Keys of the transfers' page file in the user-interface dictionary.
namespace uidic {
inline constexpr char kFilePath[] = "filePath";
inline constexpr char kFileErase[] = "fileErase";
}  // namespace uidic

// Keys of the scan module's start dictionary.
namespace smstart {
inline constexpr std::string_view kInterface = sm::kINTERFACE;
inline constexpr std::string_view kDeviceName = "DEVICE_NAME";
inline constexpr std::string_view kVersion = sm::kVERSION;
inline constexpr std::string_view kPreference = sm::kPREFERENCE;
inline constexpr std::string_view kInitXml2 = sm::kINITXML2;
inline constexpr std::string_view kSMParam = sm::kSMPARAM;
inline constexpr std::string_view kAppOverride = sm::kAPPOVERRIDE;
inline constexpr std::string_view kScanProgressRange = sm::kSCAN_PROGRESS_RANGE;
}  // namespace smstart

// Preference folders made at open, below the home folder ("%@" in the system's wording).
inline constexpr std::string_view kPrefFolderMaker = "/Library/Preferences/Pelva";
inline constexpr std::string_view kPrefFolderProduct = "/Library/Preferences/Pelva/Quillora";
// The placeholder of "PrefPath" that stands for the home folder.
inline constexpr std::string_view kHomePlaceholder = "%@";

// Keys of the usage-log parameters.
namespace alm {
inline constexpr std::string_view kQLVersion = "QL_VERSION";
inline constexpr std::string_view kDeviceName = smstart::kDeviceName;  // the same key
inline constexpr std::string_view kTwainAppName = "TWAIN_APP_NAME";
inline constexpr std::string_view kLangId = "LANG_ID";
inline constexpr std::string_view kNoLangId = "none";
}  // namespace alm

// String tables of the bundle.
inline constexpr std::string_view kUserInterfaceTable = "UserInterface";

// Keys of the user's "Preference.xml" that the data source reads.
namespace prefs {
inline constexpr std::string_view kPreferenceFile = "Preference.xml";
inline constexpr std::string_view kMonitorGamma = "MonitorGammma";
inline constexpr std::string_view kColor = "Color";
inline constexpr std::string_view kOutProfileFileName = "OutProfileFileName";
inline constexpr std::string_view kLampOffTime = "LampOffTime";
inline constexpr std::string_view kTempFilePath = "TempFilePath";
inline constexpr std::string_view kUIOffColorMode = "UIOffColorMode";
inline constexpr std::string_view kUIOffTextOCR = "UIOffTextOCR";
inline constexpr std::string_view kUIOffThumbSize = "UIOffThumbSize";
inline constexpr std::string_view kQuietMode = "QuietMode";
inline constexpr std::string_view kColorSync = "ColorSync";
inline constexpr std::string_view kGray = "Gray";
inline constexpr std::string_view kInProfileFilePath = "InProfileFilePath";
inline constexpr std::string_view kInProfileNegaFilePath = "InProfileNegaFilePath";
inline constexpr std::string_view kInProfilePosiFilePath = "InProfilePosiFilePath";
inline constexpr std::string_view kOutProfileFilePath = "OutProfileFilePath";
}  // namespace prefs

// Keys of the window-less user tone table ("Set_User_Gamma").
namespace tone {
using sm::kBrightness;
using sm::kContrast;
using sm::kGamma;
using sm::kGrayPoint;
using sm::kH;
using sm::kHilight;
using sm::kMaster;
using sm::kMiddle;
using sm::kPointNum;
using sm::kShadow;
using sm::kSpline;
using sm::kToneParam;
using sm::kUserCurvePoint;
using sm::kV;
}  // namespace tone

// Notifications the data source posts.
inline constexpr std::string_view kCancelScan = sm::kCancel_Scan;

// Notifications the data source observes (its observer groups).
namespace ntf {
inline constexpr std::string_view kDsCloseProgressWin = "DS_CLOSE_PROGRESS_WIN";
inline constexpr std::string_view kClickCloseButton = "Click_CloseButton";
inline constexpr std::string_view kUILessModeCancelClosePost = "UILessMode_CancelClosePost";
inline constexpr std::string_view kNeedScanResultWindowPost = "needScanResultWindowPost";
inline constexpr std::string_view kClickCloseButtonPost = "clickCloseButtonPost";
inline constexpr std::string_view kCloseSelectClickButtonPost = "closeSelectClickButtonPost";
inline constexpr std::string_view kSetALMUserInterfaceData = "setALMUserInterfaceData";
inline constexpr std::string_view kPreviewScan = sm::kPreview_Scan;
inline constexpr std::string_view kCropImageset2 = sm::kCrop_Imageset2;
inline constexpr std::string_view kAutoCrop2 = sm::kAuto_Crop2;
inline constexpr std::string_view kStandardModeScan = sm::kStandardMode_Scan;
inline constexpr std::string_view kMultiScanModeScan = sm::kMultiScanMode_Scan;
inline constexpr std::string_view kAdvancedModeScan = sm::kAdvancedMode_Scan;
inline constexpr std::string_view kZoomScan = sm::kZoom_Scan;
inline constexpr std::string_view kScanModuleBackup2 = sm::kScanModule_Backup2;
inline constexpr std::string_view kScanModuleResume2 = sm::kScanModule_Resume2;
inline constexpr std::string_view kClearPreview = sm::kClear_Preview;
inline constexpr std::string_view kSetUserGamma = sm::kSet_User_Gamma;
inline constexpr std::string_view kExecuteCalibrationPost = sm::kExecuteCalibrationPost;
inline constexpr std::string_view kExecuteScannerTestPost = sm::kExecuteScannerTestPost;
inline constexpr std::string_view kSetShutOffLampTime = sm::kSet_ShutOffLampTime;
inline constexpr std::string_view kUILessModeScan = sm::kUILessMode_Scan;
inline constexpr std::string_view kChangeInputSourcePost = sm::kChangeInputSourcePost;
inline constexpr std::string_view kExecuteHSL = sm::kExecuteHSL;
inline constexpr std::string_view kResizeBitmap = sm::kResizeBitmap;
inline constexpr std::string_view kNcSetSilentSetting = sm::kNC_SetSilentSetting;
inline constexpr std::string_view kNcGetSilentSetting = sm::kNC_GetSilentSetting;
inline constexpr std::string_view kNcSetAutoPowerOffSetting = sm::kNC_SetAutoPowerOffSetting;
inline constexpr std::string_view kNcGetAutoPowerOffSetting = sm::kNC_GetAutoPowerOffSetting;
inline constexpr std::string_view kUILanguageNumPost = "UILanguageNumPost";
inline constexpr std::string_view kUIDSBundleIDPost = "UIDSBundleIDPost";
inline constexpr std::string_view kSmDocumentStart = sm_jobs::kSM_DOCUMENT_START;
inline constexpr std::string_view kSmDocumentEnd = sm_jobs::kSM_DOCUMENT_END;
inline constexpr std::string_view kSmPageStartObject = sm_jobs::kSM_PAGE_START_OBJECT;
inline constexpr std::string_view kSmPageEnd = sm_jobs::kSM_PAGE_END;
inline constexpr std::string_view kSmImageinfo = sm_jobs::kSM_IMAGEINFO;
inline constexpr std::string_view kSmImageinfoDummy = sm_jobs::kSM_IMAGEINFO_DUMMY;
inline constexpr std::string_view kTwainErrorInformationObject = sm::kTWAIN_ERROR_INFORMATION_OBJECT;
inline constexpr std::string_view kTwainModalDialogObject = sm::kTWAIN_MODAL_DIALOG_OBJECT;
inline constexpr std::string_view kErrorWillBeNortified = sm::kERROR_WILL_BE_NORTIFIED;
inline constexpr std::string_view kStartNoSleep = sm_jobs::kStartNoSleep;
inline constexpr std::string_view kStopNoSleep = sm_jobs::kStopNoSleep;
inline constexpr std::string_view kUpdateReadPushButton = sm_jobs::kUpdateReadPushButton;
inline constexpr std::string_view kAlmNotifyFromSm = ::alm::kALM_NOTIFY_FROM_SM;
inline constexpr std::string_view kCreateMainWindowPost = "createMainWindowPost";
inline constexpr std::string_view kShowMainWindowPost = "showMainWindowPost";
inline constexpr std::string_view kCloseMainWindowPost = "closeMainWindowPost";
inline constexpr std::string_view kTerminateMainWindowPost = "terminateMainWindowPost";
inline constexpr std::string_view kSetInitSettingPost = sm::kSetInitSettingPost;
inline constexpr std::string_view kSetPreviewDataPost = sm_jobs::kSetPreviewDataPost;
inline constexpr std::string_view kSetPreviewMakeSizePost = sm_jobs::kSetPreviewMakeSizePost;
inline constexpr std::string_view kDrawPreviewAreaPost = sm_jobs::kDrawPreviewAreaPost;
inline constexpr std::string_view kEndPreviewPost = sm_jobs::kEndPreviewPost;
inline constexpr std::string_view kEndScanPost = sm_jobs::kEndScanPost;
inline constexpr std::string_view kManualCalibrationErrorPost = sm::kManualCalibrationErrorPost;
inline constexpr std::string_view kCreateProgressWindowPost = progress::kCreateProgressWindowPost;
inline constexpr std::string_view kShowProgressWindowPost = progress::kShowProgressWindowPost;
inline constexpr std::string_view kCloseProgressWindowPost = progress::kCloseProgressWindowPost;
inline constexpr std::string_view kReleaseProgressWindowPost = progress::kReleaseProgressWindowPost;
inline constexpr std::string_view kSetInformationDataPost = progress::kSetInformationDataPost;
inline constexpr std::string_view kSetPercentagePost = progress::kSetPercentagePost;
inline constexpr std::string_view kSetScanningInfoPost = progress::kSetScanningInfoPost;
inline constexpr std::string_view kSetEstimatedRemainingTimePost = progress::kSetEstimatedRemainingTimePost;
inline constexpr std::string_view kSetMessageFieldInfoPost = progress::kSetMessageFieldInfoPost;
inline constexpr std::string_view kDisplayCalibrationProcWindowPost = sm::kDisplayCalibrationProcWindowPost;
inline constexpr std::string_view kCloseCalibrationProcWindowPost = sm::kCloseCalibrationProcWindowPost;
inline constexpr std::string_view kDisplayScannerConnectWindow = sm::kDisplayScannerConnectWindow;
inline constexpr std::string_view kCloseScannerConnectWindow = sm::kCloseScannerConnectWindow;
// The application framework's notification that the application is about to end.
inline constexpr std::string_view kApplicationWillTerminate = "NSApplicationWillTerminateNotification";
inline constexpr std::string_view kCancelScan = ds::kCancelScan;
}  // namespace ntf

}  // namespace ds
