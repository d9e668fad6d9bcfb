// What the middle-level driver's callback posts: the notification names and userInfo keys.
#pragma once

namespace sm {
inline constexpr char kTWAIN_MODAL_DIALOG_OBJECT[] = "TWAIN_MODAL_DIALOG_OBJECT";
inline constexpr char kTWAIN_MODAL_DIALOG[] = "TWAIN_MODAL_DIALOG";
inline constexpr char kDisplayCalibrationProcWindowPost[] = "displayCalibrationProcWindowPost";
inline constexpr char kCloseCalibrationProcWindowPost[] = "closeCalibrationProcWindowPost";
inline constexpr char kSetInformationDataPost[] = "setInformationDataPost";
inline constexpr char kShowProgressWindowPost[] = "showProgressWindowPost";
inline constexpr char kDisplayScannerTestStatusPost[] = "DisplayScannerTestStatusPost";
inline constexpr char kEndScannerTestPost[] = "EndScannerTestPost";
inline constexpr char kDisplayScannerConnectWindow[] = "displayScannerConnectWindow";
inline constexpr char kCloseScannerConnectWindow[] = "closeScannerConnectWindow";
inline constexpr char kCheckScannerConnectWindow[] = "checkScannerConnectWindow";

inline constexpr char kErrorNumber[] = "ErrorNumber";
inline constexpr char kDisplayMode[] = "DisplayMode";
inline constexpr char kProgressTitle[] = "ProgressTitle";
inline constexpr char kPROGRESS_CAPTION[] = "PROGRESS_CAPTION";
inline constexpr char kMessageID[] = "MessageID";
inline constexpr char kProgressBar[] = "ProgressBar";
inline constexpr char kDetailInfo[] = "DetailInfo";
inline constexpr char kCancelButton[] = "CancelButton";
inline constexpr char kTestStatus[] = "TestStatus";
inline constexpr char kNumber1[] = "Number1";
inline constexpr char kNumber2[] = "Number2";
inline constexpr char kNumber3[] = "Number3";

inline constexpr int kLampWaitMessageID = 1300;
inline constexpr int kScannerTestPassed = 1630;
}  // namespace sm
