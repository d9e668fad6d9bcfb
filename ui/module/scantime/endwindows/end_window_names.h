// The texts of the close-select, scan-result, process-image and check-box windows: the notification
// names and keys they post and observe, and the keys of their texts and pictures.
#pragma once

namespace endwin {

// Notifications.
inline constexpr const char* kCloseSelectClickButtonPost = "closeSelectClickButtonPost";
// The poll whose notification object is the status itself.
inline constexpr const char* kCloseSelectMousedownEventPost = "closeSelectMousedownEventPost";
// The data source's poll: the object is the source, and the status is in userInfo under
// kPCancelSts. The two names must not be swapped, since statusOfPoll() casts the object of the
// first form without a check.
inline constexpr const char* kCloseSelectMousedownEventPost2 = "closeSelectMousedownEventPost2";
// The scan-result window's answer, held back like the close-select one once the window has been
// polled.
inline constexpr const char* kClickCloseButtonPost = "clickCloseButtonPost";
inline constexpr const char* kSetResultShowStatusPost = "setResultShowStatusPost";
inline constexpr const char* kSetResultCloseStatusPost = "setResultCloseStatusPost";
// The same pair of poll forms for the scan-result window: status as object here, status in
// userInfo in the next.
inline constexpr const char* kScanResultMousedownEventPost = "scanResultMousedownEventPost";
inline constexpr const char* kScanResultMousedownEventPost2 = "scanResultMousedownEventPost2";
// Leads to the level above the parent being restored; the resign notice below drops the window to
// the normal level.
inline constexpr const char* kAppBecomeActiveFromMainPost = "appBecomeActiveFromMainPost";
inline constexpr const char* kAppResignActiveFromMainPost = "appResignActiveFromMainPost";
inline constexpr const char* kShowProcessImageDialogPost = "showProcessImageDialogPost";
inline constexpr const char* kSetProcessImagePercentagePost = "setProcessImagePercentagePost";
inline constexpr const char* kCloseProcessImageDialogPost = "closeProcessImageDialogPost";

// userInfo keys.
inline constexpr const char* kExit = "Exit";
// Holds a ZEZ1800_progressCancelStatus object, not a number: the window writes its reply into it.
inline constexpr const char* kPCancelSts = "pCancelSts";
inline constexpr const char* kPercentage = "Percentage";

// Tables.
inline constexpr const char* kUserInterfaceTable = "UserInterface";

// Texts of table "UserInterface".
inline constexpr const char* kWindowCaption = "WINDOW_CAPTION_1200";
inline constexpr const char* kOkTitle = "PREF_BTN_OK";
inline constexpr const char* kCancelTitle = "CANCEL_BTN";
inline constexpr const char* kCloseTitle = "CLOSE_BTN";
inline constexpr const char* kCheckAgain = "CHKBOXDLG_CHK_AGAIN";
inline constexpr const char* kBookCorrect1400 = "CHKBOXDLG_TXT_MSG_BOOKCORRECT_1400";
inline constexpr const char* kBookCorrectCont = "TXT_MSG_BOOKCORRECT_CONT";
inline constexpr const char* kBookCorrect1300 = "CHKBOXDLG_TXT_MSG_BOOKCORRECT_1300";
inline constexpr const char* kBookCorrect = "CHKBOXDLG_TXT_MSG_BOOKCORRECT";
// Puts an empty line between two texts by means of two carriage returns.
inline constexpr const char* kBookCorrectJoin = "%@\r\r%@";
inline constexpr const char* kRadioClose = "SCANENDDLG_RADIO_CLOSE";
inline constexpr const char* kRadioNotClose = "SCANENDDLG_RADIO_NOTCLOSE";
inline constexpr const char* kRadioClose1400 = "SCANENDDLG_RADIO_CLOSE_1400";
inline constexpr const char* kRadioNotClose1400 = "SCANENDDLG_RADIO_NOTCLOSE_1400";
// This text and the next are formats that may take the window caption through %s.
inline constexpr const char* kRadioCloseTxt = "SCANENDDLG_RADIO_CLOSE_TXT";
inline constexpr const char* kRadioNotCloseTxt = "SCANENDDLG_RADIO_NOTCLOSE_TXT";
inline constexpr const char* kScanEndExplain = "SCANENDDLG_TXT_EXPLAIN";
inline constexpr const char* kScanEndCheckAgain = "SCANENDDLG_CHK_AGAIN";
inline constexpr const char* kScanEndQuestion = "SCANENDDLG_TXT_MSG";
inline constexpr const char* kResultCaption = "RSLTDLG_CAPTION";
inline constexpr const char* kResultText = "RSLTDLG_TXT";
inline constexpr const char* kProcessingCaption = "PROCESSING_IMAGE_CAPTION";
// The percent sign is passed in as the second argument, so it needs no escaping: 42 with
// kPercentSign gives "42%".
inline constexpr const char* kPercentFormat = "%d%@";
inline constexpr const char* kPercentSign = "%";

// Pictures of the framework's bundle.
inline constexpr const char* kBookPicture1500 = "BOOK_EXPLANATION.tiff";
inline constexpr const char* kBookPicture = "Book_explain.tif";
// The single quotes belong to the value: macOS writes a four-character type code this way where a
// file type string is expected.
inline constexpr const char* kCautionFileType = "'caut'";

// Levels.
inline constexpr int kNoticeLevel = 12;
inline constexpr int kProcessImageLevel = 11;
inline constexpr int kScanResultLevel = 11;
// Added to the parent's level, not used as a level. Over the same parent at 4, close-select gets 7
// and scan-result 6, so close-select stays on top.
inline constexpr int kCloseSelectAboveParent = 3;
inline constexpr int kScanResultAboveParent = 2;

}  // namespace endwin
