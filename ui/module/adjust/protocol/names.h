// The names of the adjustment panel protocol, each once, spelled as the panels and the main side
// observe them (typos included), with the tables that pick a name by panel tag. Names other
// components already define are their constants.
#pragma once

#include <array>
#include <cstddef>

#include "ui/controls/notification_names.h"
#include "ui/module/base/module_names.h"
#include "ui/module/views/widgets/dialogs/dialog_names.h"

namespace adjust {

// Gives the posts between the adjustment panels and the main side their names, and lets shared
// code pick a name from panel tags instead of branching on the panel. The string constants feed
// three constexpr tables indexed by the numeric value of Tag, so the order of the enum, the order
// of the table rows and kEditingTagCount have to change together. A table row stands for one of
// the four editing panels; in the two request tables a column stands for the side that sends the
// request. The lookups do no range check and answer nullptr for a pairing without a name, so
// callers must ask only for pairings that exist.
inline constexpr const char* kCloseErrorFromDlg = "CLOSE_ERROR_FROM_DLG";
// A pending edit has one name per audience. AdjustPanel::registerProtocolObservers listens to the
// TO_DLG form and to VALUE_FIX; it does not listen to the TO_MAIN form.
inline constexpr const char* kColorChgToDlg = "COLOR_CHG_TO_DLG";
inline constexpr const char* kColorChgToMain = "COLOR_CHG_TO_MAIN";
inline constexpr const char* kColorFixToDlg = "COLOR_FIX_TO_DLG";
inline constexpr const char* kColorFixToMain = "COLOR_FIX_TO_MAIN";
// In the MAKEKEY names the part after FROM is the sender and the part in front is the panel
// addressed. COLOR_MAKEKEY_FROM_CURVE is thus what postMakeKeyForChg posts from the Curve panel
// when Color is the first followed panel with its Chg flag set.
inline constexpr const char* kColorMakeKeyFromCurve = "COLOR_MAKEKEY_FROM_CURVE";
inline constexpr const char* kColorMakeKeyFromFinal = "COLOR_MAKEKEY_FROM_FINAL";
inline constexpr const char* kColorMakeKeyFromHist = "COLOR_MAKEKEY_FROM_HIST";
inline constexpr const char* kColorMakeKeyFromInfo = "COLOR_MAKEKEY_FROM_INFO";
// The value comes from the constant on the right; the literal at the end of the line is only a
// reminder and has to be kept in step by hand.
inline constexpr const char* kColorMakeKeyFromMain = uim::names::kColorMakeKey;  // "COLOR_MAKEKEY_FROM_MAIN"
inline constexpr const char* kColorMakeKeyFromToneBC = "COLOR_MAKEKEY_FROM_TONEBC";
// Without a FROM part the name announces the Color panel's own valid but unapplied value, and
// followers answer it by setting their Fix flag. The FROM forms below travel the other way and ask
// for that value to be applied.
inline constexpr const char* kColorValueFix = "COLOR_VALUE_FIX";
inline constexpr const char* kColorValueFixFromCurve = "COLOR_VALUE_FIX_FROM_CURVE";
inline constexpr const char* kColorValueFixFromFinal = "COLOR_VALUE_FIX_FROM_FINAL";
inline constexpr const char* kColorValueFixFromHist = "COLOR_VALUE_FIX_FROM_HIST";
inline constexpr const char* kColorValueFixFromInfo = "COLOR_VALUE_FIX_FROM_INFO";
inline constexpr const char* kColorValueFixFromToneBC = "COLOR_VALUE_FIX_FROM_TONEBC";
// Both this name and kControlYes lead to AdjustPanel::controlSetYes, which permits closing and
// opens the mouse gate. A panel also posts this one itself when it refuses a close request over a
// set Chg flag.
inline constexpr const char* kControlSetYes = qlcommon::kControlSetYes;  // "CONTROL_SET_YES"
inline constexpr const char* kControlYes = qlcommon::kControlYes;        // "CONTROL_YES"
// Each BECOME_KEY name undoes the NOT_KEY name of the same panel. A NOT_KEY post left without its
// partner would leave the observing panels taking key only if needed.
inline constexpr const char* kDlgBecomeKeyFromColor = "DLG_BECOME_KEY_FROM_COLOR";
inline constexpr const char* kDlgBecomeKeyFromHist = "DLG_BECOME_KEY_FROM_HIST";
inline constexpr const char* kDlgBecomeKeyFromMain = "DLG_BECOME_KEY_FROM_MAIN";
inline constexpr const char* kDlgBecomeKeyFromThreshold = "DLG_BECOME_KEY_FROM_THRESHOLD";
inline constexpr const char* kDlgBecomeKeyFromToneBC = "DLG_BECOME_KEY_FROM_TONEBC";
inline constexpr const char* kDlgMouseDown = qlcommon::kDlgMouseDown;  // "DLG_MOUSE_DOWN"
inline constexpr const char* kDlgNotKeyFromColor = "DLG_NOT_KEY_FROM_COLOR";
inline constexpr const char* kDlgNotKeyFromHist = "DLG_NOT_KEY_FROM_HIST";
inline constexpr const char* kDlgNotKeyFromMain = "DLG_NOT_KEY_FROM_MAIN";
inline constexpr const char* kDlgNotKeyFromThreshold = "DLG_NOT_KEY_FROM_THRESHOLD";
inline constexpr const char* kDlgNotKeyFromToneBC = "DLG_NOT_KEY_FROM_TONEBC";
// Observers match the exact text, so the mixed case must stay although most names here are upper
// case.
inline constexpr const char* kDialogValueChangePost = "DialogValueChangePost";
inline constexpr const char* kFinalreviewUpdate = "FINALREVIEW_UPDATE";
inline constexpr const char* kFinalReflesh = qlcommon::kFinalReflesh;  // "FINAL_REFLESH"
inline constexpr const char* kHistChgToDlg = "HIST_CHG_TO_DLG";
inline constexpr const char* kHistChgToMain = "HIST_CHG_TO_MAIN";
inline constexpr const char* kHistFixToDlg = "HIST_FIX_TO_DLG";
inline constexpr const char* kHistFixToMain = "HIST_FIX_TO_MAIN";
inline constexpr const char* kHistMakeKeyFromColor = "HIST_MAKEKEY_FROM_COLOR";
inline constexpr const char* kHistMakeKeyFromCurve = "HIST_MAKEKEY_FROM_CURVE";
inline constexpr const char* kHistMakeKeyFromFinal = "HIST_MAKEKEY_FROM_FINAL";
inline constexpr const char* kHistMakeKeyFromInfo = "HIST_MAKEKEY_FROM_INFO";
inline constexpr const char* kHistMakeKeyFromMain = uim::names::kHistMakeKey;  // "HIST_MAKEKEY_FROM_MAIN"
inline constexpr const char* kHistMakeKeyFromToneBC = "HIST_MAKEKEY_FROM_TONEBC";
inline constexpr const char* kHistReflesh = uim::names::kHistReflesh;  // "HIST_REFLESH"
inline constexpr const char* kHistValueFix = "HIST_VALUE_FIX";
inline constexpr const char* kHistValueFixFromColor = "HIST_VALUE_FIX_FROM_COLOR";
inline constexpr const char* kHistValueFixFromCurve = "HIST_VALUE_FIX_FROM_CURVE";
inline constexpr const char* kHistValueFixFromFinal = "HIST_VALUE_FIX_FROM_FINAL";
inline constexpr const char* kHistValueFixFromInfo = "HIST_VALUE_FIX_FROM_INFO";
inline constexpr const char* kHistValueFixFromToneBC = "HIST_VALUE_FIX_FROM_TONEBC";
// The main side is not an editing tag and has no row in kEditingNames. Its CHG and FIX names are
// therefore registered directly, for every panel, whatever its followed set is.
inline constexpr const char* kMainChgToDlg = "MAIN_CHG_TO_DLG";
inline constexpr const char* kMainFixToDlg = "MAIN_FIX_TO_DLG";
inline constexpr const char* kMainMakeKeyFromDlg = "MAIN_MAKEKEY_FROM_DLG";
// Opens the error bracket that kCloseErrorFromDlg ends; errorBracket shows the message between the
// two posts.
inline constexpr const char* kShowErrorFromDlg = "SHOW_ERROR_FROM_DLG";
inline constexpr const char* kThresholdChgToDlg = "THRESHOLD_CHG_TO_DLG";
inline constexpr const char* kThresholdChgToMain = "THRESHOLD_CHG_TO_MAIN";
inline constexpr const char* kThresholdFixToDlg = "THRESHOLD_FIX_TO_DLG";
inline constexpr const char* kThresholdFixToMain = "THRESHOLD_FIX_TO_MAIN";
// Threshold requests exist from Info and the main side only, which matches followedSet, where Info
// is the one panel that tracks Threshold.
inline constexpr const char* kThresholdMakeKeyFromInfo = "THRESHOLD_MAKEKEY_FROM_INFO";
inline constexpr const char* kThresholdMakeKeyFromMain =
    uim::names::kThresholdMakeKey;  // "THRESHOLD_MAKEKEY_FROM_MAIN"
inline constexpr const char* kThresholdValueFix = "THRESHOLD_VALUE_FIX";
inline constexpr const char* kThresholdValueFixFromInfo = "THRESHOLD_VALUE_FIX_FROM_INFO";
inline constexpr const char* kTitleDownOkFromColor = "TITLE_DOWN_OK_FROM_COLOR";
inline constexpr const char* kTitleDownOkFromHist = "TITLE_DOWN_OK_FROM_HIST";
// This name ends in THRE, while the other Threshold names spell the word out. Building it from a
// common panel suffix would give a text that differs from this one.
inline constexpr const char* kTitleDownOkFromThre = "TITLE_DOWN_OK_FROM_THRE";
inline constexpr const char* kTitleDownOkFromToneBC = "TITLE_DOWN_OK_FROM_TONEBC";
inline constexpr const char* kToneBCChgToDlg = "TONEBC_CHG_TO_DLG";
inline constexpr const char* kToneBCChgToMain = "TONEBC_CHG_TO_MAIN";
inline constexpr const char* kToneBCFixToDlg = "TONEBC_FIX_TO_DLG";
inline constexpr const char* kToneBCFixToMain = "TONEBC_FIX_TO_MAIN";
inline constexpr const char* kToneBCMakeKeyFromColor = "TONEBC_MAKEKEY_FROM_COLOR";
inline constexpr const char* kToneBCMakeKeyFromCurve = "TONEBC_MAKEKEY_FROM_CURVE";
inline constexpr const char* kToneBCMakeKeyFromFinal = "TONEBC_MAKEKEY_FROM_FINAL";
inline constexpr const char* kToneBCMakeKeyFromHist = "TONEBC_MAKEKEY_FROM_HIST";
inline constexpr const char* kToneBCMakeKeyFromInfo = "TONEBC_MAKEKEY_FROM_INFO";
inline constexpr const char* kToneBCMakeKeyFromMain = uim::names::kToneBCMakeKey;  // "TONEBC_MAKEKEY_FROM_MAIN"
inline constexpr const char* kToneBCValueFix = "TONEBC_VALUE_FIX";
inline constexpr const char* kToneBCValueFixFromColor = "TONEBC_VALUE_FIX_FROM_COLOR";
inline constexpr const char* kToneBCValueFixFromCurve = "TONEBC_VALUE_FIX_FROM_CURVE";
inline constexpr const char* kToneBCValueFixFromFinal = "TONEBC_VALUE_FIX_FROM_FINAL";
inline constexpr const char* kToneBCValueFixFromHist = "TONEBC_VALUE_FIX_FROM_HIST";
inline constexpr const char* kToneBCValueFixFromInfo = "TONEBC_VALUE_FIX_FROM_INFO";
inline constexpr const char* kDrawHistgram = zez1800::dialogs::kDrawHistgram;  // "drawHistgram"
inline constexpr const char* kFloatingDialogLevelChangePost =
    uim::names::kFloatingDialogLevelChangePost;  // "floatingDialogLevelChangePost"
inline constexpr const char* kRemakeCropFromCorrectionDlgPost =
    zez1800::dialogs::kRemakeCropFromCorrectionDlgPost;  // "remakeCropFromCorrectionDlgPost"

// Data keys of the re-rendering request.
inline constexpr const char* kModule = zez1800::dialogs::kModule;  // "Module"
// postRemakeCropFromCorrection stores this text as the value under kModule, not as a key of its
// own.
inline constexpr const char* kUpdateImageSetSelectByPreview = zez1800::dialogs::kUpdateImageSetSelectByPreview;

// The message every editing panel shows for a rejected typed value.
inline constexpr int kMessageValueOutOfRange = 1458;

// The panel tags. The editing panels come first so that they index the per-panel tables.
enum class Tag : int { Color, ToneBC, Hist, Threshold, Curve, Final, Info, Main };
// Equals the number of tags in front of Curve and gives the tables their row count, as kTagCount
// gives the request tables their column count. A new editing panel must go before Curve, and both
// counts must grow by one.
inline constexpr std::size_t kEditingTagCount = 4;
inline constexpr std::size_t kTagCount = 8;
// True for Color (0) up to Threshold (3), false from Curve (4) on. It is the condition under which
// a tag may be used as a row.
inline constexpr bool isEditing(Tag t) { return static_cast<int>(t) < static_cast<int>(kEditingTagCount); }
inline constexpr std::size_t index(Tag t) { return static_cast<std::size_t>(t); }

// The names an editing panel X posts about its own pending edit, and those of its error bracket.
struct EditingNames {
    // The rows of kEditingNames fill these fields by position. All nine have the same type, so a
    // swapped pair would still compile and send the wrong post.
    const char* chgToMain;
    const char* fixToMain;
    const char* chgToDlg;
    const char* valueFix;
    const char* fixToDlg;
    const char* makeKeyFromMain;
    const char* titleDownOk;
    const char* dlgNotKey;
    const char* dlgBecomeKey;
};
// Rows follow Tag: Color, ToneBC, Hist, Threshold.
inline constexpr std::array<EditingNames, kEditingTagCount> kEditingNames = {{
    {kColorChgToMain, kColorFixToMain, kColorChgToDlg, kColorValueFix, kColorFixToDlg, kColorMakeKeyFromMain,
     kTitleDownOkFromColor, kDlgNotKeyFromColor, kDlgBecomeKeyFromColor},
    {kToneBCChgToMain, kToneBCFixToMain, kToneBCChgToDlg, kToneBCValueFix, kToneBCFixToDlg, kToneBCMakeKeyFromMain,
     kTitleDownOkFromToneBC, kDlgNotKeyFromToneBC, kDlgBecomeKeyFromToneBC},
    {kHistChgToMain, kHistFixToMain, kHistChgToDlg, kHistValueFix, kHistFixToDlg, kHistMakeKeyFromMain,
     kTitleDownOkFromHist, kDlgNotKeyFromHist, kDlgBecomeKeyFromHist},
    {kThresholdChgToMain, kThresholdFixToMain, kThresholdChgToDlg, kThresholdValueFix, kThresholdFixToDlg,
     kThresholdMakeKeyFromMain, kTitleDownOkFromThre, kDlgNotKeyFromThreshold, kDlgBecomeKeyFromThreshold},
}};
// The tag must satisfy isEditing. Curve, for example, gives index 4, one past the last row.
inline constexpr const EditingNames& names(Tag x) { return kEditingNames[index(x)]; }

// X_MAKEKEY_FROM_Y and X_VALUE_FIX_FROM_Y by [X][Y]; nullptr where the name does not exist.
using NameRow = std::array<const char*, kTagCount>;
// The diagonal is empty because no panel sends itself a request. Row 1, column 6 is ToneBC asked
// by Info, hence "TONEBC_MAKEKEY_FROM_INFO".
inline constexpr std::array<NameRow, kEditingTagCount> kMakeKeyFrom = {{
    // Y: COLOR, TONEBC, HIST, THRESHOLD, CURVE, FINAL, INFO, MAIN
    {nullptr, kColorMakeKeyFromToneBC, kColorMakeKeyFromHist, nullptr, kColorMakeKeyFromCurve, kColorMakeKeyFromFinal,
     kColorMakeKeyFromInfo, kColorMakeKeyFromMain},
    {kToneBCMakeKeyFromColor, nullptr, kToneBCMakeKeyFromHist, nullptr, kToneBCMakeKeyFromCurve,
     kToneBCMakeKeyFromFinal, kToneBCMakeKeyFromInfo, kToneBCMakeKeyFromMain},
    {kHistMakeKeyFromColor, kHistMakeKeyFromToneBC, nullptr, nullptr, kHistMakeKeyFromCurve, kHistMakeKeyFromFinal,
     kHistMakeKeyFromInfo, kHistMakeKeyFromMain},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kThresholdMakeKeyFromInfo, kThresholdMakeKeyFromMain},
}};
// Has the same gaps as kMakeKeyFrom, plus an empty last column: the main side has make-key
// requests but no value-fix requests.
inline constexpr std::array<NameRow, kEditingTagCount> kValueFixFrom = {{
    {nullptr, kColorValueFixFromToneBC, kColorValueFixFromHist, nullptr, kColorValueFixFromCurve,
     kColorValueFixFromFinal, kColorValueFixFromInfo, nullptr},
    {kToneBCValueFixFromColor, nullptr, kToneBCValueFixFromHist, nullptr, kToneBCValueFixFromCurve,
     kToneBCValueFixFromFinal, kToneBCValueFixFromInfo, nullptr},
    {kHistValueFixFromColor, kHistValueFixFromToneBC, nullptr, nullptr, kHistValueFixFromCurve, kHistValueFixFromFinal,
     kHistValueFixFromInfo, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kThresholdValueFixFromInfo, nullptr},
}};
// x is the panel addressed and y the sender; swapping them picks another name or nullptr.
// AdjustPanel posts the result without a null test, so each panel that followedSet lists for y
// needs an entry here and in kValueFixFrom.
inline constexpr const char* makeKeyFrom(Tag x, Tag y) { return kMakeKeyFrom[index(x)][index(y)]; }
inline constexpr const char* valueFixFrom(Tag x, Tag y) { return kValueFixFrom[index(x)][index(y)]; }

}  // namespace adjust
