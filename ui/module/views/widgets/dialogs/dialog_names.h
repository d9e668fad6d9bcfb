// The fixed names the widgets of the adjustment and settings dialogs post, spelled as their
// observers spell them (typos included).
#pragma once

namespace zez1800::dialogs {

// Channel and preset pop-ups of the adjustment dialogs.
inline constexpr const char* kChannelChangePost = "ChannelChangePost";
inline constexpr const char* kToneCrvChangePost = "ToneCrvChangePost";
inline constexpr const char* kRemakeCropFromCorrectionDlgPost = "remakeCropFromCorrectionDlgPost";
inline constexpr const char* kModule = "Module";
inline constexpr const char* kUpdateImageSetSelectByPreview = "updateImageSetSelectByPreview";
inline constexpr const char* kDrawHistgram = "drawHistgram";

// The output-size dialog.
inline constexpr const char* kDestChangePost = "DestChangePost";
inline constexpr const char* kUnitChangePost = "UnitChangePost";
inline constexpr const char* kWidthChangePost = "WidthChangePost";
inline constexpr const char* kHeightChangePost = "HeightChangePost";
inline constexpr const char* kPrintListSelectPost = "PrintListSelectPost";
inline constexpr const char* kScreenDispListSelectPost = "ScreenDispListSelectPost";

// The preferences dialog.
inline constexpr const char* kPrefADFDocSizeChangePost = "PrefADFDocSizeChangePost";
inline constexpr const char* kPrefADFDocSizeDuplexChangePost = "PrefADFDocSizeDuplexChangePost";
inline constexpr const char* kPrefInputProfileChangePost = "PrefInputProfileChangePost";
inline constexpr const char* kPrefOutputProfileChangePost = "PrefOutputProfileChangePost";
inline constexpr const char* kPrefCalibrationChangePost = "PrefCalibrationChangePost";
inline constexpr const char* kPrefColorSettingChangePost = "PrefColorSettingChangePost";
inline constexpr const char* kPrefMonitorGanmaTextFPost = "PrefMonitorGanmaTextFPost";
inline constexpr const char* kPrefMonitorGanmaStepperPost = "PrefMonitorGanmaStepperPost";
inline constexpr const char* kPrefLampOffTimeChangePost = "PrefLampOffTimeChangePost";
inline constexpr const char* kPrefLampOffTimeStepperPost = "PrefLampOffTimeStepperPost";

// The string table of the titles.
inline constexpr const char* kUserInterfaceTable = "UserInterface";

}  // namespace zez1800::dialogs
