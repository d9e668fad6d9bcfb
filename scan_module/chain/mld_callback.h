// What the middle-level driver's callback posts: the notification names and userInfo keys.
#pragma once

#include "scan_module/session/sm_keys.h"

namespace sm {
// The two names tell an observer where the answer goes: with this one the address is a pointer
// value under kObject in userInfo, with the next it is the notification's object itself.
inline constexpr char kTWAIN_MODAL_DIALOG_OBJECT[] = "TWAIN_MODAL_DIALOG_OBJECT";
inline constexpr char kTWAIN_MODAL_DIALOG[] = "TWAIN_MODAL_DIALOG";
// Three messages share this name; kDisplayMode in userInfo tells them apart.
inline constexpr char kDisplayCalibrationProcWindowPost[] = "displayCalibrationProcWindowPost";
inline constexpr char kCloseCalibrationProcWindowPost[] = "closeCalibrationProcWindowPost";
using progress::kSetInformationDataPost;
using progress::kShowProgressWindowPost;
inline constexpr char kDisplayScannerTestStatusPost[] = "DisplayScannerTestStatusPost";
inline constexpr char kEndScannerTestPost[] = "EndScannerTestPost";
inline constexpr char kDisplayScannerConnectWindow[] = "displayScannerConnectWindow";
inline constexpr char kCloseScannerConnectWindow[] = "closeScannerConnectWindow";
inline constexpr char kCheckScannerConnectWindow[] = "checkScannerConnectWindow";

// Carries the driver's value as received, without decoding.
inline constexpr char kErrorNumber[] = "ErrorNumber";
inline constexpr char kDisplayMode[] = "DisplayMode";
using progress::kCancelButton;
using progress::kDetailInfo;
using progress::kMessageID;
using progress::kPROGRESS_CAPTION;
using progress::kProgressBar;
using progress::kProgressTitle;
// Holds kScannerTestPassed after a success and the decoded message after a failure; only a failure
// adds the three numbers below.
inline constexpr char kTestStatus[] = "TestStatus";
inline constexpr char kNumber1[] = "Number1";
inline constexpr char kNumber2[] = "Number2";
inline constexpr char kNumber3[] = "Number3";

inline constexpr int kLampWaitMessageID = 1300;
inline constexpr int kScannerTestPassed = 1630;
}  // namespace sm
