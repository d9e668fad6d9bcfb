/*
 * Runs a modal dialog for a device's quiet-time setting: off, on, or on between two times.
 * Constructing it builds the window, fits the layout to the localized texts and selects the
 * defaults. A run first posts a notification whose dictionary comes back filled with the current
 * setting, shows the window, and on confirmation posts the chosen values the same way. Both
 * replies go through one checking method, whose result becomes the result of the run. The times
 * last read are kept as a fallback for the save.
 */
#include "ui/module/settings/utility_dialog.h"

#include <algorithm>

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/box.h"
#include "platform/ui/button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/font.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/scantime/progress/progress_window.h"

using namespace uim::settings;

namespace {

// This height and the next serve twice: as the label's frame when built and as the limit above
// which the label is resized to its text.
constexpr double kExplainHeight = 17;
constexpr double kCautionHeight = 105;
// The smallest width of a button; a longer title makes its button wider.
constexpr double kButtonWidth = 96;
constexpr double kButtonsRight = 432;
constexpr double kButtonGap = 2;

struct Row {
    const char* title;
    const char* tip;
};
// The order matters: a row's position is the setting value itself, both when read and when sent.
// Row 2 is the one that uses the times.
constexpr Row kRows[] = {{"SILENT_OFF_RAD", "TT_SILENT_OFF_RADIO"},
                         {"SILENT_ON_RAD", "TT_SILENT_ON_RADIO"},
                         {"SILENT_TIME_RAD", "TT_SILENT_TIME_RADIO"}};

// Turns an editable text field into a plain label, without frame, background or input.
void plain(ui::TextField& f) {
    f.setDrawsBackground(false);
    f.setBordered(false);
    f.setBezeled(false);
    f.setEditable(false);
    f.setFont(ui::Font::systemFontOfSize(13));
}

// The integer of key; nullopt when missing or not a number.
std::optional<std::int32_t> integer(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    // A value of another type counts as missing, so the caller's check for absent keys also
    // catches wrong types.
    if (!v.isNumber()) return std::nullopt;
    return static_cast<std::int32_t>(v.intValue());
}

}  // namespace

// The controls exist as soon as the object does, so the caution text can be shown or hidden before
// the dialog is run.
ZEZ1800_QLUtilityDialog::ZEZ1800_QLUtilityDialog() : mNotificationSender(this) { createControl(); }

ZEZ1800_QLUtilityDialog::~ZEZ1800_QLUtilityDialog() {
    for (auto* b : {mSilentDefaultBtn.get(), mSilentCancelBtn.get(), mSilentOKBtn.get()})
        if (b) b->setTarget(nullptr);
    if (mSilentRadioBtn) mSilentRadioBtn->setTarget(nullptr);
    // The run may have ended without the window being hidden, so a window still visible is taken
    // off the screen, and the progress window is closed too.
    if (mWindow && mWindow->isVisible()) mWindow->orderOut();
    if (mProgressWindow) mProgressWindow->closeSilentTimeWindowMainThreadMode();
}

// Table type 1 is the message table, 2 the tool tips, and any other value the general interface
// texts. A key that isn't found gives the fixed missing-text string, so callers get a string in
// each case.
std::string ZEZ1800_QLUtilityDialog::getLocalizedStringForKey(const char* key, std::int32_t tableType) const {
    const char* table = tableType == 1 ? "Message" : tableType == 2 ? "ToolTips" : "UserInterface";
    return mLSobj->ls_localizedStringForKey(key, table).value_or(uim::kMissingText);
}

void ZEZ1800_QLUtilityDialog::setDeviceName(const std::optional<std::string>& name) {
    // No name leaves the earlier one in place; it doesn't clear it.
    if (name) mDeviceName = name;
}

// Only the visibility changes. The label keeps its frame, and the rows above it don't move down
// into the gap.
void ZEZ1800_QLUtilityDialog::setHasCautionMessageInSilentSetting(bool shown) { mSilentCautionTxtF->setHidden(!shown); }

ui::View* ZEZ1800_QLUtilityDialog::dateView() const { return mSilentDateView.get(); }
ui::View* ZEZ1800_QLUtilityDialog::settingView() const { return mSilentSettingView.get(); }

// ---- building

void ZEZ1800_QLUtilityDialog::addLabelTextField(std::shared_ptr<ui::TextField>& out, ui::View* parent,
                                                const ui::Rect& frame, const char* key, std::int32_t tableType) {
    out = std::make_shared<ui::TextField>(frame);
    plain(*out);
    out->setStringValue(getLocalizedStringForKey(key, tableType));
    // The text key doubles as the identifier, so the label can be found whatever the language.
    out->setIdentifier(key);
    parent->addSubview(out);
}

void ZEZ1800_QLUtilityDialog::addDatePicker(std::shared_ptr<ui::DatePicker>& out, ui::View* parent,
                                            const ui::Rect& frame) {
    out = std::make_shared<ui::DatePicker>(frame);
    parent->addSubview(out);
}

void ZEZ1800_QLUtilityDialog::addButton(std::shared_ptr<NoFocusButtonC1400>& out, ui::View* parent,
                                        const ui::Rect& frame, const char* key,
                                        void (ZEZ1800_QLUtilityDialog::*action)()) {
    out = std::make_shared<NoFocusButtonC1400>(frame);
    out->setBezelStyle(ui::RoundedBezelStyle);
    out->setButtonType(ui::MomentaryPushInButton);
    out->setFont(ui::Font::systemFontOfSize(13));
    out->setTitle(getLocalizedStringForKey(key, 0));
    out->setIdentifier(key);
    // The closure holds this object and the member function to call, so the dialog has to be alive
    // whenever the button is pressed.
    out->setAction({key, [this, action](ui::Responder*) { (this->*action)(); }});
    parent->addSubview(out);
}

// The order of steps counts: the string source comes before the first title, the controls before
// they are measured, the widths and heights of the labels before the vertical layout, and the
// initial setting after the radio buttons and pickers it changes.
void ZEZ1800_QLUtilityDialog::createControl() {
    mLSobj = std::make_unique<ZEZ1800_QLLocalizedString>(uim::askModuleBundleIdentifier(this).value_or(""));
    mWindow =
        std::make_shared<ui::Window>(ui::Rect(0, 0, 485, 400), ui::TitledWindowMask, ui::BackingStoreBuffered, true);
    // The shared pointer owns the window, so closing it must not release it a second time.
    mWindow->setReleasedWhenClosed(false);
    // The preferences dialog steps down to the modal-panel level while this runs; at the normal
    // level the dialog would open behind it.
    mWindow->setLevel(ui::ModalPanelWindowLevel);
    mWindow->setTitle(getLocalizedStringForKey("PREF_SILENT_LABEL", 0));
    mBox = std::make_shared<ui::Box>(ui::Rect(17, 15, 451, 370));
    mBox->setBoxType(ui::BoxPrimary);
    mBox->setBorderType(ui::GrooveBorder);
    mBox->setTitlePosition(ui::NoTitle);
    mWindow->contentView()->addSubview(mBox);
    // Read after the border and title position are set, as both affect how much room the box
    // leaves for its content.
    const ui::Size area = mBox->contentView()->frame().size;
    mSilentSettingView = std::make_shared<NoFocusViewC1400>(ui::Rect(0, 0, area.width, area.height));
    mBox->contentView()->addSubview(mSilentSettingView);
    ui::View* view = mSilentSettingView.get();

    addLabelTextField(mSilentExplainTxtF, view, ui::Rect(15, 323, 414, kExplainHeight), "SILENT_CAPTION_LABEL", 0);

    mSilentRadioBtn = std::make_shared<NoFocusRadioC1400>(
        ui::Rect(19, 230, 411, 82), ui::RadioModeMatrix,
        [] {
            auto cell = std::make_shared<ui::ButtonCell>();
            cell->setButtonType(ui::RadioButton);
            cell->setFont(ui::Font::systemFontOfSize(13));
            return cell;
        },
        3, 1);
    mSilentRadioBtn->setIdentifier("mSilentRadioBtn");
    double widest = 0, height = 0, cellHeight = 0;
    for (int row = 0; row < 3; ++row) {
        ui::Cell* cell = mSilentRadioBtn->cellAtRow(row, 0);
        cell->setTitle(getLocalizedStringForKey(kRows[row].title, 0));
        const ui::Size s = cell->cellSize();
        // The matrix is made as wide as its widest title plus 4, and each row gets 10 of extra
        // height. Three cells 18 high give rows of 28 and a matrix 84 high.
        widest = std::max(widest, s.width + 4);
        cellHeight = std::max(cellHeight, s.height);
        height += s.height + 10;
    }
    mSilentRadioBtn->setCellSize(ui::Size{widest, cellHeight + 10});
    // The lower left corner stays at 19, 230, so a taller matrix grows upwards; adjustVertically
    // later checks whether the rows above still fit.
    mSilentRadioBtn->setFrame(ui::Rect(19, 230, widest, height));
    mSilentRadioBtn->setTarget(nullptr);
    mSilentRadioBtn->setAction(
        {"actionSilentSettingRadioButton", [this](ui::Responder*) { actionSilentSettingRadioButton(); }});
    view->addSubview(mSilentRadioBtn);

    mSilentDateView = std::make_shared<NoFocusViewC1400>(ui::Rect(0, 165, 439, 64));
    mSilentDateView->setIdentifier("mSilentDateView");
    view->addSubview(mSilentDateView);
    addLabelTextField(mSilentStartLabelTxtF, mSilentDateView.get(), ui::Rect(55, 39, 75, 17), "SILENT_START_LABEL", 0);
    mSilentStartLabelTxtF->setAlignment(ui::RightTextAlignment);
    addDatePicker(mSilentStartDatePicker, mSilentDateView.get(), ui::Rect(136, 36, 104, 27));
    mSilentStartDatePicker->setIdentifier("mSilentStartDatePicker");
    addLabelTextField(mSilentEndLabelTxtF, mSilentDateView.get(), ui::Rect(55, 5, 75, 17), "SILENT_END_LABEL", 0);
    mSilentEndLabelTxtF->setAlignment(ui::RightTextAlignment);
    addDatePicker(mSilentEndDatePicker, mSilentDateView.get(), ui::Rect(136, 2, 104, 27));
    mSilentEndDatePicker->setIdentifier("mSilentEndDatePicker");

    addLabelTextField(mSilentCautionTxtF, view, ui::Rect(38, 50, 378, kCautionHeight), "SILENT_CAUTION_LABEL", 0);
    mSilentSeparator = std::make_shared<ui::Box>(ui::Rect(8, 41, 421, 5));
    mSilentSeparator->setBoxType(ui::BoxSeparator);
    view->addSubview(mSilentSeparator);
    addButton(mSilentDefaultBtn, view, ui::Rect(140, 5, kButtonWidth, 32), "DEFAULTS_BTN",
              &ZEZ1800_QLUtilityDialog::actionSilentSettingDefaultButton);
    addButton(mSilentCancelBtn, view, ui::Rect(238, 5, kButtonWidth, 32), "CANCEL_BTN",
              &ZEZ1800_QLUtilityDialog::actionSilentSettingCancelButton);
    addButton(mSilentOKBtn, view, ui::Rect(336, 5, kButtonWidth, 32), "PREF_BTN_OK",
              &ZEZ1800_QLUtilityDialog::actionSilentSettingOKButton);
    // Makes OK the button that the Return key presses.
    mWindow->setDefaultButtonCell(mSilentOKBtn->buttonCell());

    // Texts that need more room than their frames take their measured size at the same origin.
    for (const auto& [label, limit] :
         {std::pair{mSilentExplainTxtF.get(), kExplainHeight}, std::pair{mSilentCautionTxtF.get(), kCautionHeight}}) {
        const ui::Rect f = label->frame();
        // The width is held at the frame's and the height left at 1000, so the text wraps and
        // reports the full height it needs.
        const ui::Size s = label->cell()->cellSizeForBounds(ui::Rect(0, 0, f.width(), 1000));
        if (s.height > limit) label->setFrame(ui::Rect(f.minX(), f.minY(), s.width, s.height));
    }
    // The time rows: labels as wide as the wider text, pickers 6 to their right.
    double t = 0;
    // Both labels are measured before either is changed, so that they get one common width and the
    // pickers stay in line.
    for (auto* label : {mSilentStartLabelTxtF.get(), mSilentEndLabelTxtF.get()})
        t = std::max(t, label->cell()->cellSizeForBounds(ui::Rect(0, 0, 500, 17)).width);
    if (t > 75) {
        for (auto* label : {mSilentStartLabelTxtF.get(), mSilentEndLabelTxtF.get()}) {
            const ui::Rect f = label->frame();
            label->setFrame(ui::Rect(f.minX(), f.minY(), t, f.height()));
        }
        for (auto* picker : {mSilentStartDatePicker.get(), mSilentEndDatePicker.get()}) {
            const ui::Rect f = picker->frame();
            // The labels start at 55, so the picker goes to 55 + t + 6. With a text 90 wide the
            // label ends at 145 and the picker starts at 151.
            picker->setFrame(ui::Rect(t + 61, f.minY(), f.width(), f.height()));
        }
    }
    // Buttons from the right: OK, Cancel, Defaults, 2 apart; a wider title widens its button.
    double right = kButtonsRight;
    for (auto* b : {mSilentOKBtn.get(), mSilentCancelBtn.get(), mSilentDefaultBtn.get()}) {
        const double w = std::max(kButtonWidth, b->cell()->cellSize().width);
        // With titles that fit, this gives x positions 336, 238 and 140, the same as built. If
        // Cancel needs 120, it starts at 334 - 120 = 214, and Defaults moves to 212 - 96 = 116.
        b->setFrame(ui::Rect(right - w, 5, w, 32));
        right -= w + kButtonGap;
    }
    adjustVertically();
    setSilentSettingToControl(0, kDefaultStart, kDefaultEnd);
    mProgressWindow = ZEZ1800_ProgressWindowObject::make();
}

// Stacks the parts upwards from the caution text, using their measured heights, to learn how much
// height they need. The caution text, the separator and the buttons keep their places at the
// bottom; only what lies above them moves.
void ZEZ1800_QLUtilityDialog::adjustVertically() {
    const ui::Rect caution = mSilentCautionTxtF->frame();
    const ui::Rect dates = mSilentDateView->frame();
    const ui::Rect radio = mSilentRadioBtn->frame();
    const ui::Rect explain = mSilentExplainTxtF->frame();
    const double datesY = caution.minY() + caution.height() + 8;
    const double radioY = datesY + dates.height() + 1;
    const double explainY = radioY + radio.height() + 8;
    // With the caution text at y 50 and 145 high, the dates go to 203, the radio buttons (82 high)
    // to 268 and the explanation to 358; with its 17 and a margin of 15 that needs 390.
    const double needed = explainY + explain.height() + 15;
    const double have = mSilentSettingView->frame().height();
    // If everything fits, the positions given when building stay as they are, even though they
    // differ a little from the ones computed here.
    if (needed <= have) return;
    // The window, the box and the inner view all grow by the same amount, so the margins between
    // them stay. A need of 390 against 360 adds 30 to each.
    const double grow = needed - have;
    const ui::Size content = mWindow->contentView()->frame().size;
    mWindow->setContentSize(ui::Size{content.width, content.height + grow});
    const ui::Rect box = mBox->frame();
    mBox->setFrame(ui::Rect(box.minX(), box.minY(), box.width(), box.height() + grow));
    const ui::Rect sv = mSilentSettingView->frame();
    mSilentSettingView->setFrame(ui::Rect(sv.minX(), sv.minY(), sv.width(), sv.height() + grow));
    mSilentDateView->setFrame(ui::Rect(dates.minX(), datesY, dates.width(), dates.height()));
    mSilentRadioBtn->setFrame(ui::Rect(radio.minX(), radioY, radio.width(), radio.height()));
    mSilentExplainTxtF->setFrame(ui::Rect(explain.minX(), explainY, explain.width(), explain.height()));
}

// ---- the run

std::int32_t ZEZ1800_QLUtilityDialog::showUtilityDialog() {
    // If the current setting can't be read, the window is never shown and the read result is
    // returned: -1 after a message, 1 without one.
    if (const std::int32_t read = postGetSilentSettingFromSM(); read != 0) return read;
    mWindow->center();
    // Blocks here until stopModalWithCode ends the run; closeUtilityDialogWithBtnType passes 1 to
    // save and 0 to leave.
    const int code = ui::App().runModalForWindow(mWindow.get());
    mWindow->orderOut();
    // Leaving without saving returns 0, the same as a successful save, so the caller can't tell
    // the two apart by the result.
    return code == 1 ? postSetSilentSettingToSM() : 0;
}

// Any type other than 1 counts as cancelling. The modal loop ends with the code given here, and
// showUtilityDialog then goes on behind its runModalForWindow call.
void ZEZ1800_QLUtilityDialog::closeUtilityDialogWithBtnType(std::int32_t type) {
    ui::App().stopModalWithCode(type == 1 ? 1 : 0);
    mWindow->orderOut();
}

std::int32_t ZEZ1800_QLUtilityDialog::postGetSilentSettingFromSM() {
    mProgressWindow->displaySilentTimeWindowMainThreadModeWithTitle(mDeviceName, 0);
    cf::Dictionary answer;
    // The post returns after the observers have run, so the reply has to be in the dictionary by
    // then. The progress window is up just for this time.
    ns::NotificationCenter::defaultCenter().post(kNCGetSilentSetting, mNotificationSender, answer);
    mProgressWindow->closeSilentTimeWindowMainThreadMode();
    std::int32_t setting = 0;
    Time start, end;
    const std::int32_t result = analyzeSilentSettingNCReturnValue(answer, 0, &setting, &start, &end);
    // On failure the controls and the remembered times stay as they were.
    if (result != 0) return result;
    // Remembered so that the save has times to send if a picker can't be read.
    mLastStart = start;
    mLastEnd = end;
    setSilentSettingToControl(setting, start, end);
    return 0;
}

std::int32_t ZEZ1800_QLUtilityDialog::postSetSilentSettingToSM() {
    // The row number is sent as the setting, without translation.
    const std::int32_t row = mSilentRadioBtn->selectedRow();
    Time start = mLastStart, end = mLastEnd;
    if (!getHourAndMinuteAtDatePicker(mSilentStartDatePicker.get(), start)) start = mLastStart;
    if (!getHourAndMinuteAtDatePicker(mSilentEndDatePicker.get(), end)) end = mLastEnd;
    mProgressWindow->displaySilentTimeWindowMainThreadModeWithTitle(mDeviceName, 1);
    cf::Dictionary request;
    // The times go along with each setting, also when row 0 or 1 is chosen and the pickers are
    // disabled.
    request.set(kSilentSetting, row);
    request.set(kStartHour, start.hour);
    request.set(kStartMinutes, start.minute);
    request.set(kEndHour, end.hour);
    request.set(kEndMinutes, end.minute);
    ns::NotificationCenter::defaultCenter().post(kNCSetSilentSetting, mNotificationSender, request);
    mProgressWindow->closeSilentTimeWindowMainThreadMode();
    // The request dictionary also carries the reply, as the status is looked up in it after the
    // post. Type 1 checks that status alone, so no outputs are passed.
    return analyzeSilentSettingNCReturnValue(request, 1, nullptr, nullptr, nullptr);
}

// Returns 0 for a good reply, 1 for a positive status, and -1 after showing the failure message.
// That message covers a missing or negative status and, when reading, a missing or out-of-range
// value.
std::int32_t ZEZ1800_QLUtilityDialog::analyzeSilentSettingNCReturnValue(const cf::Dictionary& answer, std::int32_t type,
                                                                        std::int32_t* selected, Time* start,
                                                                        Time* end) {
    const auto fail = [] {
        MES_ShowMessageMainThreadMode(kMessageSilentFailed);
        return -1;
    };
    const auto status = answer ? integer(answer, kFuncStatus) : std::nullopt;
    if (!status || *status < 0) return fail();
    // A positive status ends the run quietly, without the failure message.
    if (*status > 0) return 1;
    if (type != 0) return 0;
    const auto setting = integer(answer, kSilentSetting);
    const auto sh = integer(answer, kStartHour), sm = integer(answer, kStartMinutes);
    const auto eh = integer(answer, kEndHour), em = integer(answer, kEndMinutes);
    if (!setting || !sh || !sm || !eh || !em) return fail();
    const auto within = [](std::int32_t v, std::int32_t hi) { return v >= 0 && v <= hi; };
    // The limits are inclusive: 23:59 passes, hour 24 fails. The two times aren't compared, so a
    // span over midnight such as 22:00 to 7:00 is accepted.
    if (!within(*setting, 2) || !within(*sh, 23) || !within(*eh, 23) || !within(*sm, 59) || !within(*em, 59))
        return fail();
    // The outputs are written only once all five values have passed, so a caller never sees a
    // half-filled result.
    if (selected) *selected = *setting;
    if (start) *start = Time{*sh, *sm};
    if (end) *end = Time{*eh, *em};
    return 0;
}

// ---- controls

void ZEZ1800_QLUtilityDialog::setSilentSettingToControl(std::int32_t setting, Time start, Time end) {
    // The setting picks the row directly and must be 0 to 2, which the reply check ensures for
    // values from the device. The pickers are enabled last because that step reads the row
    // selected here.
    mSilentRadioBtn->selectCellAtRow(setting, 0);
    setHourAndMinuteAtDatePicker(mSilentStartDatePicker.get(), start);
    setHourAndMinuteAtDatePicker(mSilentEndDatePicker.get(), end);
    setEnableSilentSettingDatePicker();
}

// Changes the controls only; nothing is posted, and the remembered times stay those last read.
void ZEZ1800_QLUtilityDialog::setDefaultSilentSetting() { setSilentSettingToControl(0, kDefaultStart, kDefaultEnd); }

void ZEZ1800_QLUtilityDialog::setEnableSilentSettingDatePicker() {
    // Only the third row uses the times. For the others the pickers are disabled and lose their
    // tips.
    const bool timed = mSilentRadioBtn->selectedRow() == 2;
    mSilentStartDatePicker->setEnabled(timed);
    mSilentEndDatePicker->setEnabled(timed);
    mSilentStartDatePicker->setToolTip(timed ? getLocalizedStringForKey("TT_SILENT_STARTTIME", 2) : "");
    mSilentEndDatePicker->setToolTip(timed ? getLocalizedStringForKey("TT_SILENT_ENDTIME", 2) : "");
    for (int row = 0; row < 3; ++row)
        mSilentRadioBtn->setToolTipForCell(getLocalizedStringForKey(kRows[row].tip, 2),
                                           mSilentRadioBtn->cellAtRow(row, 0));
}

void ZEZ1800_QLUtilityDialog::setHourAndMinuteAtDatePicker(ui::DatePicker* picker, Time time) {
    if (picker) picker->setTime(time.hour, time.minute);
}

// Without a picker the result is false and the passed time stays untouched, which lets the save
// fall back on the remembered one.
bool ZEZ1800_QLUtilityDialog::getHourAndMinuteAtDatePicker(const ui::DatePicker* picker, Time& time) {
    if (!picker) return false;
    time = Time{picker->hour(), picker->minute()};
    return true;
}
