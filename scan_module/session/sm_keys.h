// The texts that cross the scan module's edge: the keys of its start dictionary, the commands it
// observes, its error notifications and the events of its scan and preview jobs with their
// userInfo keys, the device and image descriptions and the progress window's requests. The data
// source and the user interface name them through this header, so that each is spelled once.
#pragma once

namespace sm {
// Start dictionary keys.
inline constexpr char kINITXML[] = "INITXML";
// The texts are what both sides match, not the constant names, and case counts. Renaming a
// constant is a matter for the compiler; changing a text also breaks any party or stored file that
// spells it out itself.
inline constexpr char kINITXML2[] = "INITXML2";
inline constexpr char kPREFERENCE[] = "PREFERENCE";
inline constexpr char kVERSION[] = "VERSION";
inline constexpr char kAPPOVERRIDE[] = "APPOVERRIDE";
inline constexpr char kLLDPORTNAME[] = "LLDPORTNAME";
inline constexpr char kICA[] = "ICA";
inline constexpr char kINTERFACE[] = "INTERFACE";
inline constexpr char kSCAN_PROGRESS_RANGE[] = "SCAN_PROGRESS_RANGE";
inline constexpr char kSMPARAM[] = "SMPARAM";

// "setInitSettingPost" and its keys.
inline constexpr char kSetInitSettingPost[] = "setInitSettingPost";
inline constexpr char kModel[] = "Model";
inline constexpr char kPreferencePath[] = "PreferencePath";
inline constexpr char kInitPath[] = "InitPath";
inline constexpr char kInitFile[] = "InitFile";
inline constexpr char kUILessMode[] = "UILessMode";
// Differs from the start dictionary's "VERSION" in case alone, so kVersion and kVERSION are two
// keys and cannot stand in for each other.
inline constexpr char kVersion[] = "Version";
inline constexpr char kMaxWidth[] = "MaxWidth";
inline constexpr char kMaxHeight[] = "MaxHeight";

// Error notifications.
inline constexpr char kERROR_WILL_BE_NORTIFIED[] = "ERROR_WILL_BE_NORTIFIED";
// The next key's text is the beginning of this one. They are separate keys, so compare whole texts
// and never a prefix.
inline constexpr char kTWAIN_ERROR_INFORMATION_OBJECT[] = "TWAIN_ERROR_INFORMATION_OBJECT";
inline constexpr char kTWAIN_ERROR_INFORMATION[] = "TWAIN_ERROR_INFORMATION";
// Also reachable as sm_jobs::kObjectKey, which refers to this array; a change here changes the job
// events as well.
inline constexpr char kObject[] = "object";

// The window-less user tone table of "Set_User_Gamma".
inline constexpr char kToneParam[] = "ToneParam";
// UG_GetGamma accepts the "ToneParam" array only with four elements; any other length makes it
// return -1 with no table.
inline constexpr char kSpline[] = "Spline";
inline constexpr char kMaster[] = "Master";
// Must not exceed 16 (kUserCurveMaxPoints) nor the number of points given: a count of 5 with 4
// points is refused, not cut down to 4.
inline constexpr char kPointNum[] = "PointNum";
inline constexpr char kUserCurvePoint[] = "UserCurvePoint";
// Lower case here, whereas deviceinfo::kH is "H". Code that opens both namespaces with
// using-directives finds the plain name kH ambiguous and has to qualify it.
inline constexpr char kH[] = "h";
inline constexpr char kV[] = "v";
inline constexpr char kShadow[] = "Shadow";
inline constexpr char kMiddle[] = "Middle";
inline constexpr char kHilight[] = "Hilight";
inline constexpr char kGrayPoint[] = "GrayPoint";
inline constexpr char kBrightness[] = "Brightness";
inline constexpr char kContrast[] = "Contrast";
inline constexpr char kGamma[] = "Gamma";

// The command table, in the order of registration.
inline constexpr char kPreview_Scan[] = "Preview_Scan";
// The text starts with a small c although the constant has a capital, so take the name from the
// constant and do not derive it from the identifier.
inline constexpr char kCrop_Imageset2[] = "crop_Imageset2";
inline constexpr char kCancel_Scan[] = "Cancel_Scan";
inline constexpr char kChange_Preview_Mode[] = "Change_Preview_Mode";
inline constexpr char kChange_Zoom_Mode[] = "Change_Zoom_Mode";
inline constexpr char kChange_Scan_Mode[] = "Change_Scan_Mode";
// A different command from "Auto_Crop2" further down. The object of this one is the address of a
// cf::Dictionary, so a post with any other object must not use this name.
inline constexpr char kAuto_Crop[] = "Auto_Crop";
inline constexpr char kStandardMode_Scan[] = "StandardMode_Scan";
inline constexpr char kMultiScanMode_Scan[] = "MultiScanMode_Scan";
inline constexpr char kAdvancedMode_Scan[] = "AdvancedMode_Scan";
inline constexpr char kZoom_Scan[] = "Zoom_Scan";
inline constexpr char kSet_TemporaryFolder[] = "Set_TemporaryFolder";
inline constexpr char kScanModule_Backup2[] = "ScanModule_Backup2";
inline constexpr char kScanModule_Resume2[] = "ScanModule_Resume2";
inline constexpr char kClear_Preview[] = "Clear_Preview";
inline constexpr char kRequest_Pixel_Info[] = "Request_Pixel_Info";
inline constexpr char kRequest_Histgram[] = "Request_Histgram";
// The request's dictionary goes to UG_GetGamma, which needs "UserGammaNumber" from 0 to 60 and
// either ready tables or the tone parameters above.
inline constexpr char kSet_User_Gamma[] = "Set_User_Gamma";
inline constexpr char kGet_PreferencePath[] = "Get_PreferencePath";
// Carries an optional "CalibrationMode", 0 if absent. A sender that wants to hear of success has
// to observe "ManualCalibrationErrorPost", which is posted only when the parameter
// MANUALCALIBRATION is set.
inline constexpr char kExecuteCalibrationPost[] = "ExecuteCalibrationPost";
inline constexpr char kExecuteScannerTestPost[] = "ExecuteScannerTestPost";
inline constexpr char kSet_ShutOffLampTime[] = "Set_ShutOffLampTime";
inline constexpr char kUILessMode_Scan[] = "UILessMode_Scan";
inline constexpr char kCancel_ScannerConnect[] = "Cancel_ScannerConnect";
// The source travels under deviceinfo::kInputSource, and this command gives no "FuncStatus" back.
inline constexpr char kChangeInputSourcePost[] = "changeInputSourcePost";
inline constexpr char kResizeBitmap[] = "ResizeBitmap";
inline constexpr char kExecuteHSL[] = "ExecuteHSL";
inline constexpr char kAuto_Crop2[] = "Auto_Crop2";
// This and the next three commands answer inside the userInfo dictionary of the request, under
// "FuncStatus". A post without a dictionary is dropped without an answer.
inline constexpr char kNC_SetSilentSetting[] = "NC_SetSilentSetting";
// Needs no keys, but still needs a dictionary, possibly empty, to receive the five values and the
// status.
inline constexpr char kNC_GetSilentSetting[] = "NC_GetSilentSetting";
// Takes "AutoPowerOffTime" from 0 to 5; 6 is answered with kFuncOutOfRange.
inline constexpr char kNC_SetAutoPowerOffSetting[] = "NC_SetAutoPowerOffSetting";
inline constexpr char kNC_GetAutoPowerOffSetting[] = "NC_GetAutoPowerOffSetting";
}  // namespace sm

namespace sm_jobs {

// Events of a scan job.
inline constexpr char kSM_DOCUMENT_START[] = "SM_DOCUMENT_START";
inline constexpr char kSM_DOCUMENT_END[] = "SM_DOCUMENT_END";
inline constexpr char kSM_IMAGEINFO[] = "SM_IMAGEINFO";
// An event name of its own beside "SM_IMAGEINFO"; the same holds for "SM_PAGE_START_OBJECT" beside
// "SM_PAGE_START". Handle them by full name.
inline constexpr char kSM_IMAGEINFO_DUMMY[] = "SM_IMAGEINFO_DUMMY";
inline constexpr char kSM_PAGE_START[] = "SM_PAGE_START";
inline constexpr char kSM_PAGE_START_OBJECT[] = "SM_PAGE_START_OBJECT";
inline constexpr char kSM_PAGE_END[] = "SM_PAGE_END";
inline constexpr char kEndScanPost[] = "endScanPost";
inline constexpr char kStartNoSleep[] = "StartNoSleep";
inline constexpr char kStopNoSleep[] = "StopNoSleep";
inline constexpr char kUpdateReadPushButton[] = "UpdateReadPushButton";
// Events of a preview job.
inline constexpr char kSetPreviewDataPost[] = "setPreviewDataPost";
inline constexpr char kDrawPreviewAreaPost[] = "drawPreviewAreaPost";
inline constexpr char kEndPreviewPost[] = "endPreviewPost";
inline constexpr char kSetPreviewMakeSizePost[] = "setPreviewMakeSizePost";
inline constexpr char kPreviewWidth[] = "PreviewWidth";
inline constexpr char kPreviewHeight[] = "PreviewHeight";

// userInfo keys.
inline constexpr char kSTATUS[] = "STATUS";
inline constexpr char kFile[] = "File";
// A reference and not a copy: it keeps the array type with its size, and the text stays spelled in
// one place.
inline constexpr const auto& kObjectKey = sm::kObject;
inline constexpr char kAUTOFIX[] = "AUTOFIX";
inline constexpr char kAUTOPHOTOFIX[] = "AUTOPHOTOFIX";
inline constexpr char kAUTODOCUMENTFIX[] = "AUTODOCUMENTFIX";
inline constexpr char kFACEDETECTNUMBER[] = "FACEDETECTNUMBER";
inline constexpr char kButtonStatus[] = "ButtonStatus";
inline constexpr char kPreviewSendSize[] = "PreviewSendSize";
inline constexpr char kPreviewSendData[] = "PreviewSendData";
inline constexpr char kAutoMultiRect[] = "AutoMultiRect";
// sm_commands.h brings this constant into namespace sm for the backup and resume commands, so its
// text serves the preview events and the backup alike.
inline constexpr char kMC2DuplicateAuto[] = "MC2DuplicateAuto";
inline constexpr char kPreviewFilmSize[] = "PreviewFilmSize";
inline constexpr char kPreviewFilmPosiNega[] = "PreviewFilmPosiNega";
inline constexpr char kPreviewErrorFlag[] = "PreviewErrorFlag";
inline constexpr char kPreviewCancelFlag[] = "PreviewCancelFlag";
}  // namespace sm_jobs

// Keys of the device-information dictionary and of the image description (TwainStartDic).
namespace deviceinfo {
inline constexpr char kVendorName[] = "VendorName";
// Not the "Model" of "setInitSettingPost"; the two dictionaries use different keys for similar
// entries.
inline constexpr char kModelName[] = "ModelName";
inline constexpr char kLLDversion[] = "LLDversion";
inline constexpr char kSensorName[] = "SensorName";
inline constexpr char kPortType[] = "PortType";
inline constexpr char kSensorType[] = "SensorType";
inline constexpr char kSupportPortType[] = "SupportPortType";
inline constexpr char kSupportMethod[] = "SupportMethod";
inline constexpr char kMaxWaitTime_Calibration[] = "MaxWaitTime_Calibration";
inline constexpr char kMaxWaitTime_Warmup[] = "MaxWaitTime_Warmup";
inline constexpr char kMaximumResolution[] = "MaximumResolution";
inline constexpr char kOpticalResolution[] = "OpticalResolution";
inline constexpr char kFlatbed[] = "Flatbed";
inline constexpr char kTPU_RGB[] = "TPU_RGB";
inline constexpr char kTPU_IR[] = "TPU_IR";
inline constexpr char kSleeve135[] = "Sleeve135";
inline constexpr char kMount[] = "Mount";
inline constexpr char kSleeve120[] = "Sleeve120";
inline constexpr char kLarge[] = "Large";
inline constexpr char kADF[] = "ADF";
inline constexpr char kADF_W[] = "ADF_W";
// Separate from "SensorType" above, as "Flatbed_Ex" is from "Flatbed": a reader has to ask for
// each key by itself.
inline constexpr char kSensorType2[] = "SensorType2";
inline constexpr char kFlatbed_Ex[] = "Flatbed_Ex";
// Frame lists and frames.
inline constexpr char kX[] = "X";
// sm_commands.h takes kX and kY into namespace sm for its own commands. kH cannot follow the same
// way, because sm already declares a kH with another text.
inline constexpr char kY[] = "Y";
inline constexpr char kW[] = "W";
inline constexpr char kH[] = "H";
inline constexpr char kPreviewResX[] = "PreviewResX";
inline constexpr char kPreviewResY[] = "PreviewResY";
inline constexpr char kResolutions[] = "Resolutions";
// The image description and the error dictionary.
inline constexpr char kCROPS[] = "CROPS";
// kCROPS just above is shared with the job events. That using-declaration stands at the end of the
// header because it needs deviceinfo::kCROPS to be declared first.
inline constexpr char kSAMPLES[] = "SAMPLES";
inline constexpr char kPIXELS[] = "PIXELS";
// Whole words in capitals, in contrast to the "W" and "H" of frames and the "PreviewWidth" and
// "PreviewHeight" of preview events; mixing them up compiles and simply finds no value.
inline constexpr char kWIDTH[] = "WIDTH";
inline constexpr char kHEIGHT[] = "HEIGHT";
inline constexpr char kRESOLUTION[] = "RESOLUTION";
inline constexpr char kNoCloseUI[] = "NoCloseUI";
// Shared with namespace sm for the input-source command. Values 1, 2 and 8 are feeder sources, 3
// to 7 film, and any other value the platen.
inline constexpr char kInputSource[] = "InputSource";
inline constexpr char kTemporaryPath[] = "TemporaryPath";
inline constexpr char kSOURCETYPE[] = "SOURCETYPE";
inline constexpr char kFLAG[] = "FLAG";
}  // namespace deviceinfo

// The progress window's notifications and keys (relayed by the data source to the user interface).
namespace progress {
// Notifications, posted with the sender object.
inline constexpr char kCreateProgressWindowPost[] = "createProgressWindowPost";
inline constexpr char kShowProgressWindowPost[] = "showProgressWindowPost";
// Closing and releasing are two separate requests, as creating and showing are, so posting one
// does not stand for the other.
inline constexpr char kCloseProgressWindowPost[] = "closeProgressWindowPost";
inline constexpr char kReleaseProgressWindowPost[] = "releaseProgressWindowPost";
inline constexpr char kSetInformationDataPost[] = "setInformationDataPost";
inline constexpr char kSetScanningInfoPost[] = "setScanningInfoPost";
inline constexpr char kSetPercentagePost[] = "setPercentagePost";
inline constexpr char kSetEstimatedRemainingTimePost[] = "setEstimatedRemainingTimePost";
inline constexpr char kSetMessageFieldInfoPost[] = "setMessageFieldInfoPost";
// userInfo keys.
inline constexpr char kNowVal[] = "NowVal";
// These keys share one namespace with the notification names above: names ending in Post are
// posted, the others are looked up in userInfo.
inline constexpr char kTotalVal[] = "TotalVal";
inline constexpr char kSourceVal[] = "SourceVal";
inline constexpr char kPercentVal[] = "PercentVal";
inline constexpr char kTimeVal[] = "TimeVal";
inline constexpr char kMessageID[] = "MessageID";
inline constexpr char kPFormat[] = "PFormat";
inline constexpr char kPParameter[] = "PParameter";
inline constexpr char kProgressTitle[] = "ProgressTitle";
inline constexpr char kProgressBar[] = "ProgressBar";
inline constexpr char kCancelButton[] = "CancelButton";
inline constexpr char kDetailInfo[] = "DetailInfo";
inline constexpr char kDetailInfoSimple[] = "DetailInfoSimple";
inline constexpr char kRemainTimeInfo[] = "RemainTimeInfo";
inline constexpr char kPercentText[] = "PercentText";
inline constexpr char kScanInfo[] = "ScanInfo";
// The text key of the window title.
inline constexpr char kPROGRESS_CAPTION[] = "PROGRESS_CAPTION";
}  // namespace progress

namespace sm_jobs {
using deviceinfo::kCROPS;  // "SM_PAGE_END" carries the same key as the image description
}  // namespace sm_jobs
