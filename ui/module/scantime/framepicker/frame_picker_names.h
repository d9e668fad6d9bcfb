// The message ids, text keys and pictures of the frame picker.
#pragma once

#include <cstdint>

namespace framepicker {

// Messages of table "Message".
inline constexpr std::int32_t kNothingCheckedMessage = 1311;
inline constexpr std::int32_t kGiveUpMessage = 1400;

// Tables.
inline constexpr const char* kUserInterface = "UserInterface";
inline constexpr const char* kToolTips = "ToolTips";

// Texts of table "UserInterface".
inline constexpr const char* kWindowCaption = "WINDOW_CAPTION_1200";
inline constexpr const char* kSelectFrameTitle = "UIOFF_THUMBDLG_SELECTFRAME_TITLE";
inline constexpr const char* kMessageText = "UIOFF_THUMBDLG_MSG_TXT";
inline constexpr const char* kMessageText1300 = "UIOFF_THUMBDLG_MSG_TXT_1300";
inline constexpr const char* kSelectAll = "UIOFF_THUMBDLG_SELECTALL_CHK";
inline constexpr const char* kSelectAll1300 = "UIOFF_THUMBDLG_SELECTALL_CHK_1300";
inline constexpr const char* kScanStepTitle = "UIOFF_THUMBDLG_SCAN_BTN";
inline constexpr const char* kNextButton = "UIOFF_THUMBDLG_NEXT_BTN";
inline constexpr const char* kBackButton = "UIOFF_THUMBDLG_BACK_BTN";
inline constexpr const char* kCancelButton = "CANCEL_BTN";
inline constexpr const char* kScanCaption = "SCAN";

// Tool tips of table "ToolTips".
inline constexpr const char* kSelectAllTip = "TT_UIOFF_CHK_SELECTALL";
inline constexpr const char* kScanTip = "TT_UIOFF_BTN_SCAN";
inline constexpr const char* kCancelTip = "TT_UIOFF_BTN_CANCEL";

// Pictures of the framework's bundle.
inline constexpr const char* kStepLine = "step_line.tif";
inline constexpr const char* kStepNumber1 = "step_number_1.icns";
inline constexpr const char* kStepNumber2 = "step_number_2.icns";
inline constexpr const char* kDotLine = "dot_line_3.icns";
inline constexpr const char* kVerticalLine = "VerticalLine.tiff";
inline constexpr const char* kStep1 = "Step1.icns";
inline constexpr const char* kStep2 = "Step2.icns";
inline constexpr const char* kDot3 = "Dot3.tiff";
inline constexpr const char* kScanNormal = "scan_btn_n.tiff";
inline constexpr const char* kScanPressed = "scan_btn_p.tiff";
inline constexpr const char* kScanIn = "ScanButton_In.tiff";
inline constexpr const char* kScanOut = "ScanButton_Out.tiff";
inline constexpr const char* kScanDown = "ScanButton_Down.tiff";

// Window geometry in points (times the display's scale factor).
inline constexpr double kContentWidth = 850;
inline constexpr double kContentHeight = 638;
inline constexpr double kRightPanelWidth = 350;
inline constexpr int kWindowLevel = 9;

}  // namespace framepicker
