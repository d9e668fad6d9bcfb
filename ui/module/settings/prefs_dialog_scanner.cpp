// The Scanner tab: the lamp-off time, quiet mode or the quiet-time dialog, the temporary folder,
// the sound played when a scan ends, calibration and the self-test. The value controls write into
// the working copy; calibration, the self-test and the quiet-time exchange run at once and end
// the whole dialog with an error when they fail.
#include <algorithm>
#include <cstdlib>

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "ui/controls/file_manager_ext.h"
#include "ui/controls/notification_names.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/settings/folder_open_dialog.h"
#include "ui/module/settings/prefs_dialog.h"
#include "ui/module/settings/prefs_sections.h"
#include "ui/module/settings/scanner_test_dialog.h"
#include "ui/module/settings/sound_open_dialog.h"
#include "ui/module/settings/utility_dialog.h"
#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/choice_widgets.h"
#include "ui/module/views/widgets/dialogs/dialog_names.h"
#include "ui/module/views/widgets/dialogs/preference_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

using namespace uim::settings;

namespace {

// Builds the sections a scanner supports, aligns them to the tab's width, fills them from
// mTempPrefs and reacts to the controls. createScannerView has to run before layout and filling,
// because the temporary folder and sound controls are always built and later used mostly without
// null tests. The utility dialog and the two open panels share one sequence: mark a panel as open,
// raise the window level, post a notification, run, and undo it all in step. Failed calibration
// and self-test record an error in the dialog's members and then stop its modal loop.
constexpr std::int32_t kMinLampTime = 4;
// Both limits are multiples of 4, so rounding an accepted value down cannot take it out of the
// range: 4 stays 4, and 55 becomes 52.
constexpr std::int32_t kMaxLampTime = 56;
// Starting width of the two path fields. With the left margin of 10 and a gap of 10 it puts their
// buttons at x = 270, until setFrameScannerView stretches the fields.
constexpr double kPathWidth = 250;

// Keeps the folder in a function-local static, so it is created at the first call and is shared by
// all dialogs. The reference lets setSystemSoundsFolder replace the value in place.
std::string& soundsFolder() {
    static std::string folder = "/usr/share/sounds";
    return folder;
}

// Creates a button whose click posts the given notification. The same name has to be observed in
// createScannerView with this button as the sender, or a click has no effect on the dialog.
std::shared_ptr<ZEZ1800_UI_PushButton> pushButton(
    const std::string& title, const char* post, const char* identifier,
    ZEZ1800_UI_PushButton::Init init = ZEZ1800_UI_PushButton::Init::init) {
    auto button = std::make_shared<ZEZ1800_UI_PushButton>(init);
    button->setPushBTTitle(title);
    button->setPushBTActionPostNtf(post);
    button->getPushBT()->setIdentifier(identifier);
    return button;
}

// Width the button needs for its present title, so the title must be set first. Most callers add
// 12 as a margin.
double titleWidth(ZEZ1800_UI_PushButton& b) { return b.getPushBT()->cell()->cellSize().width; }

// A label at x on the row.
std::shared_ptr<ZEZ1800_UI_PREF_Text> rowLabel(const std::string& text, double x, double y, const char* identifier) {
    auto label = std::make_shared<ZEZ1800_UI_PREF_Text>();
    // The 300 by 17 box is provisional; the label is then measured with its text in place and
    // shrunk to fit, so callers can put the next control right after it.
    label->setText(text, x, y, 300, 17);
    const ui::Size s = textSize(*label->getText());
    label->setTextRect(x, y, s.width, s.height);
    label->getText()->setIdentifier(identifier);
    return label;
}

// Whole-number division drops the remainder, so minutes go down to a multiple of 4: 10 / 4 is 2,
// and 2 * 4 is 8.
std::int32_t roundedToStep(std::int32_t minutes) { return minutes / 4 * 4; }

}  // namespace

// Changes the folder for the whole process. PlaySoundBrowsOpen reads it each time it looks for a
// starting folder, so a new path counts from the next opening.
void ZEZ1800_PrefsDialog::setSystemSoundsFolder(std::string path) { soundsFolder() = std::move(path); }
const std::string& ZEZ1800_PrefsDialog::systemSoundsFolder() { return soundsFolder(); }

// ---- building

void ZEZ1800_PrefsDialog::createScannerView() {
    const ZEZ1800_UIScannerInfo* info = mScannerInfo.get();
    // Scanners before 1300 are not asked about energy saving or quiet mode; being both CCD and SFS
    // is enough to give them both sections.
    const bool older = info && !info->isVer1300Later() && info->isCCD() && info->isSFS();
    if (info && ((info->isVer1300Later() && info->energySaveMode()) || older)) createScannerView_EnergySaveMode();
    if (info && ((info->isVer1300Later() && info->quietMode()) || older)) createScannerView_QuietMode();
    // The folder and sound sections do not depend on the scanner, so they are built even when
    // mScannerInfo is empty.
    createScannerView_TempDir();
    createScannerView_Sound();
    // Calibration has to be built before the self-test, whose button takes at least the width of
    // the platen calibration button.
    if (info && info->isVer1400Later() && info->calibration()) createScannerView_Calibration();
    if (info && !info->isMFP() && info->scannerTest()) createScannerView_ScannerTest();
    mTabView->setScannerTabViewLabel(text("PREF_CAPTION_SCANNER"));
    for (const auto& view :
         {mEnergySaveView, mQuietModeView, mTempDirView, mSoundView, mCalibrationView, mScanTestView}) {
        // Sections the scanner has no use for are null and are passed over; the others can only
        // widen mMaxWidth.
        if (!view) continue;
        mTabView->setScannerTabViewItem(view, view->frame());
        mMaxWidth = std::max(mMaxWidth, view->frame().maxX());
    }

    const auto on = [this](const char* name, const void* object,
                           void (ZEZ1800_PrefsDialog::*handler)(const ns::Notification&)) {
        observe(name, object, handler);
    };
    // Reports the start of a press on another control to enterTextFByOtherControls, separately
    // from the notification for the completed action.
    const auto enter = [this](const char* name, const void* object) {
        observe(name, object, [this](const ns::Notification& n) { enterTextFByOtherControls(n); });
    };
    const auto buttonOf = [](const std::shared_ptr<ZEZ1800_UI_PushButton>& b) -> const void* {
        return b ? b->getPushBT().get() : nullptr;
    };
    const auto boxOf = [](const std::shared_ptr<ZEZ1800_UI_CheckBox>& b) -> const void* {
        return b ? b->getCheckBox().get() : nullptr;
    };
    if (mOffTimeTxtF) {
        // A lambda is used because LampOffTimeChange takes a pointer and returns a result, unlike
        // the plain handlers. Once the value has been dealt with, mouse presses on the controls
        // are enabled again, whether or not it was accepted.
        observe(zez1800::dialogs::kPrefLampOffTimeChangePost, mOffTimeTxtF->getNumberField().get(),
                [this](const ns::Notification& n) {
                    // Editing that ends while a commit shows its message belongs to that commit.
                    if (isCommitting()) return;
                    LampOffTimeChange(&n);
                    setEnabledMouseDownOnControl(true);
                });
        // The stepper has its own handler, as its value is rounded and stored without the message
        // that typed values can cause.
        on(zez1800::dialogs::kPrefLampOffTimeStepperPost, mOffTimeTxtF->getStepper().get(),
           &ZEZ1800_PrefsDialog::LampOffTimeChangeForStepper);
        enter(qlcommon::kStepperDown, mOffTimeTxtF->getStepper().get());
    }
    on(kPrefQuietModeCheckPost, boxOf(mQuietModeCbx), &ZEZ1800_PrefsDialog::QuietModeCheck);
    on(kPrefQuietModeSettingOpenPost, buttonOf(mQuietModeSettingBtn), &ZEZ1800_PrefsDialog::QuietModeSettingOpen);
    on(kPrefTempDirBrowsPost, buttonOf(mTempFileBtn), &ZEZ1800_PrefsDialog::TempDirBrowsOpen);
    on(kPrefPlaySoundCheckPost, boxOf(mPlaySoundCbx), &ZEZ1800_PrefsDialog::PlaySoundCheck);
    on(kPrefPlaySoundBrowsPost, buttonOf(mPlaySoundBtn), &ZEZ1800_PrefsDialog::PlaySoundBrowsOpen);
    // Both calibration buttons post the same notification. The sender given here is what tells
    // platen from film.
    on(kPrefCalibrationStartPost, buttonOf(mPlatenCalibrationBtn), &ZEZ1800_PrefsDialog::PlatenCalibrationStart);
    on(kPrefCalibrationStartPost, buttonOf(mFilmCalibrationBtn), &ZEZ1800_PrefsDialog::FilmCalibrationStart);
    if (mCalibrationPopup) {
        on(zez1800::dialogs::kPrefCalibrationChangePost, mCalibrationPopup->getPopupBT().get(),
           &ZEZ1800_PrefsDialog::CalibrationChange);
        enter(qlcommon::kPopUpDown, mCalibrationPopup->getPopupBT().get());
    }
    on(kPrefScanTestStartPost, buttonOf(mScanTestBtn), &ZEZ1800_PrefsDialog::ScanTestStart);
    // Covers the buttons and check boxes; the stepper and the pop-up are registered above under
    // their own press notifications.
    for (const void* control :
         {boxOf(mQuietModeCbx), buttonOf(mQuietModeSettingBtn), buttonOf(mTempFileBtn), buttonOf(mPlaySoundBtn),
          boxOf(mPlaySoundCbx), buttonOf(mPlatenCalibrationBtn), buttonOf(mFilmCalibrationBtn), buttonOf(mScanTestBtn)})
        enter(qlcommon::kButtonDown, control);
    // Errors arrive from mTwObject and not from a control, so this is needed only when there is a
    // button that can start a calibration.
    if ((mPlatenCalibrationBtn || mFilmCalibrationBtn) && mTwObject)
        on(kManualCalibrationErrorPost, mTwObject, &ZEZ1800_PrefsDialog::manualCalibrationErrorFromSM);
}

// Lays out title, number field, stepper and unit from left to right, placing each one by the
// measured width of the text before it. With a title 100 wide the field starts at 140, the stepper
// at 205 and the unit at 230.
void ZEZ1800_PrefsDialog::createScannerView_EnergySaveMode() {
    mOffTimeTxtF = std::make_shared<ZEZ1800_UI_PREF_LampOffTimeTextF>();
    mOffTimeTxtF->getNumberField()->setIdentifier("mOffTimeTxtF");
    mOffTimeTxtF->getStepper()->setIdentifier("mOffTimeTxtF.stepper");
    mOffTimeTxtF->setTitle(text("PREF_LABEL_LAMPOFFSWITCH"), 30, 5, 300, 17);
    const ui::Size t = textSize(*mOffTimeTxtF->getTitleF());
    mOffTimeTxtF->setTitleRect(30, 5, t.width, t.height);
    double x = 30 + t.width + 10;
    mOffTimeTxtF->setNumberFieldRect(x, 3, 60, 22);
    // Makes the dialog the field's delegate, so it receives the field's editing callbacks.
    mOffTimeTxtF->getNumberField()->setDelegate(this);
    x += 60 + 5;
    mOffTimeTxtF->setStepperRect(x, 0, 20, 27);
    x += 20 + 5;
    mOffTimeTxtF->setUnit(text("PREF_TXT_LAMPOFF_MINUTE"), x, 5, 200, 17);
    const ui::Size u = textSize(*mOffTimeTxtF->getUnit());
    mOffTimeTxtF->setUnitRect(x, 5, u.width, u.height);
    SectionBuilder section;
    section.add(mOffTimeTxtF->getTitleF());
    section.add(mOffTimeTxtF->getNumberField());
    section.add(mOffTimeTxtF->getStepper());
    section.add(mOffTimeTxtF->getUnit());
    // The section must be told how far the row reaches, since the controls were added one by one.
    // A unit 50 wide that starts at 230 makes it 280.
    section.extendTo(x + u.width);
    // The stepper is the tallest control in the row at 27, and 5 separates the row from the
    // heading above.
    section.setY(27 + 5);
    mEnergySaveTitle = std::make_shared<ZEZ1800_UI_PREF_Text>();
    mEnergySaveTitle->getText()->setIdentifier("mEnergySaveTitle");
    section.title(*mEnergySaveTitle, text("PREF_TXT_ENERGYSAVE"), 300);
    mEnergySaveView = section.finish(mEnergySaveSep);
    mEnergySaveView->setIdentifier("mEnergySaveView");
}

// Types 1 and 2 get a button that opens a separate dialog; all other types get a plain check box
// bound to the working copy. Only one of mQuietModeCbx and mQuietModeSettingBtn is created, and
// both versions put their section in mQuietModeView.
void ZEZ1800_PrefsDialog::createScannerView_QuietMode() {
    const std::int32_t type = mScannerInfo->quietModeSettingType();
    if (type == 1 || type == 2) {
        createScannerView_QuietModeSettingBtn();
        return;
    }
    mQuietModeCbx = makeCheckBox(kPrefQuietModeCheckPost, "mQuietModeCbx");
    SectionBuilder section;
    section.checkBoxRow(*mQuietModeCbx, text("PREF_CHK_SILENT"));
    mQuietModeView = section.finish(mQuietModeSep);
    mQuietModeView->setIdentifier("mQuietModeView");
}

void ZEZ1800_PrefsDialog::createScannerView_QuietModeSettingBtn() {
    mQuietModeSettingBtn = pushButton(text("SETTING_BTN"), kPrefQuietModeSettingOpenPost, "mQuietModeSettingBtn",
                                      ZEZ1800_UI_PushButton::Init::initWithDefaultFontSize);
    const ui::Size natural = mQuietModeSettingBtn->getPushBT()->cell()->cellSize();
    // Uses 163 by 32 unless the title needs more in either direction, and then takes the natural
    // size whole. A natural size of 120 by 28 becomes 163 by 32, while 180 by 28 stays as it is.
    const ui::Size size = natural.width > 163 || natural.height > 32 ? natural : ui::Size{163, 32};
    auto label = rowLabel(text("PREF_SILENT_LABEL"), 10, 0, "mQuietModeLabel");
    const ui::Rect l = label->getTextRect();
    // The taller of the two sets the row height and the label is centred in it: with a button 32
    // high and a label 17 high, the label sits at 7.5.
    const double rowHeight = std::max(size.height, l.height());
    label->setTextRect(10, (rowHeight - l.height()) / 2, l.width(), l.height());
    mQuietModeSettingBtn->setPushBTRect(10 + l.width() + 10, 0, size.width, size.height);
    SectionBuilder section;
    // The wrapper is local to this method, so the section is given the text control itself.
    section.add(label->getText());
    section.add(mQuietModeSettingBtn->getPushBT());
    section.extendTo(10 + l.width() + 10 + size.width);
    section.setY(rowHeight + 5);
    mQuietModeView = section.finish(mQuietModeSep);
    mQuietModeView->setIdentifier("mQuietModeView");
}

// Builds the path field and its browse button. The widths are starting values that feed mMaxWidth;
// setFrameScannerView later moves the button to the right edge and stretches the field up to it.
void ZEZ1800_PrefsDialog::createScannerView_TempDir() {
    mTempFileTxtF = std::make_shared<ZEZ1800_UI_PREF_TempDirTextF>();
    mTempFileTxtF->getTextF()->setIdentifier("mTempFileTxtF");
    mTempFileBtn = pushButton(text("PREF_BTN_REFERENCE"), kPrefTempDirBrowsPost, "mTempFileBtn");
    const double bw = titleWidth(*mTempFileBtn) + 12;
    // A field 22 high placed at 3 is centred against the button's height of 28.
    mTempFileTxtF->setTextFRect(10, 3, kPathWidth, 22);
    mTempFileBtn->setPushBTRect(270, 0, bw, 28);
    SectionBuilder section;
    section.add(mTempFileTxtF->getTextF());
    section.add(mTempFileBtn->getPushBT());
    section.extendTo(270 + bw);
    section.setY(28 + 5);
    mTempDirTitle = std::make_shared<ZEZ1800_UI_PREF_Text>();
    mTempDirTitle->getText()->setIdentifier("mTempDirTitle");
    section.title(*mTempDirTitle, text("PREF_TXT_TEMPFOLDER"), 300);
    mTempDirView = section.finish(mTempDirSep);
    mTempDirView->setIdentifier("mTempDirView");
}

// Places the path row lowest, the check box above it and the heading on top. PlaySoundCheck and
// setDataToScannerView keep the field and the button enabled only while the box is checked.
void ZEZ1800_PrefsDialog::createScannerView_Sound() {
    mPlaySoundTxtF = std::make_shared<ZEZ1800_UI_PREF_PlaySoundTextF>();
    mPlaySoundTxtF->getTextF()->setIdentifier("mPlaySoundTxtF");
    mPlaySoundBtn = pushButton(text("PREF_BTN_REFERENCE"), kPrefPlaySoundBrowsPost, "mPlaySoundBtn");
    const double bw = titleWidth(*mPlaySoundBtn) + 12;
    mPlaySoundTxtF->setTextFRect(10, 3, kPathWidth, 22);
    mPlaySoundBtn->setPushBTRect(270, 0, bw, 28);
    SectionBuilder section;
    section.add(mPlaySoundTxtF->getTextF());
    section.add(mPlaySoundBtn->getPushBT());
    section.extendTo(270 + bw);
    section.setY(28 + 5);
    mPlaySoundCbx = makeCheckBox(kPrefPlaySoundCheckPost, "mPlaySoundCbx");
    section.checkBoxRow(*mPlaySoundCbx, text("PREF_CHK_PLAY_SOUND"));
    mSoundSetTitle = std::make_shared<ZEZ1800_UI_PREF_Text>();
    mSoundSetTitle->getText()->setIdentifier("mSoundSetTitle");
    section.title(*mSoundSetTitle, text("PREF_TXT_SOUND_SETTING"), 300);
    mSoundView = section.finish(mSoundSep);
    mSoundView->setIdentifier("mSoundView");
}

// From the bottom: the pop-up row, the film row, the platen row, the heading.
void ZEZ1800_PrefsDialog::createScannerView_Calibration() {
    SectionBuilder section;
    if (mScannerInfo->alwaysCalibration()) {
        mCalibrationPopup = std::make_shared<ZEZ1800_UI_PREF_CalibrationPopupButton>();
        mCalibrationPopup->getPopupBT()->setIdentifier("mCalibrationPopup");
        // OFF comes before ON, and the stored setting is passed to select() and read from
        // selected() without a mapping, so the item order has to agree with the stored values.
        mCalibrationPopup->addPopupItem(text("OFF"));
        mCalibrationPopup->addPopupItem(text("ON"));
        section.popupRow(*mCalibrationPopup, text("ADV_LABEL_CALIB_BFR_SCAN"));
    }
    // Adds one labelled calibration button and moves the section up for the next row. The button
    // is taken by reference so that the dialog's own member is filled. Starting at y = 0, the
    // button takes up 0 to 28 and the next row begins at 33.
    const auto buttonRow = [&](std::shared_ptr<ZEZ1800_UI_PushButton>& button, const char* labelKey, const char* id,
                               const char* labelId) {
        button = pushButton(text("ADV_BTN_CALIB"), kPrefCalibrationStartPost, id);
        // At least 166 wide: a title of 100 gives 112 and is raised to 166, while a title of 170
        // gives 182.
        const double bw = std::max(166.0, titleWidth(*button) + 12);
        const double y = section.y();
        auto label = rowLabel(text(labelKey), 10, y + 6, labelId);
        const double x = 10 + label->getTextRect().width() + 10;
        button->setPushBTRect(x, y, bw, 28);
        section.add(label->getText());
        section.add(button->getPushBT());
        section.extendTo(x + bw);
        section.setY(y + 28 + 5);
    };
    // Film calibration needs an FAU scanner as well as manual calibration. It is added before the
    // platen row because rows grow upward.
    if (mScannerInfo->manualCalibration() && mScannerInfo->isFAU())
        buttonRow(mFilmCalibrationBtn, "PREF_CALIBFILM_TXT", "mFilmCalibrationBtn", "mFilmCalibrationLabel");
    if (mScannerInfo->manualCalibration())
        buttonRow(mPlatenCalibrationBtn, "PREF_CALIB_TXT", "mPlatenCalibrationBtn", "mPlatenCalibrationLabel");
    mCalibrationTitle = std::make_shared<ZEZ1800_UI_PREF_Text>();
    mCalibrationTitle->getText()->setIdentifier("mCalibrationTitle");
    section.title(*mCalibrationTitle, text("ADV_TXT_CALIB_SETTINGS"), 300);
    mCalibrationView = section.finish(mCalibrationSep);
    mCalibrationView->setIdentifier("mCalibrationView");
}

void ZEZ1800_PrefsDialog::createScannerView_ScannerTest() {
    mScanTestBtn = pushButton(text("PREF_BTN_SCANNER_TEST"), kPrefScanTestStartPost, "mScanTestBtn");
    double bw = titleWidth(*mScanTestBtn) + 12;
    // Lines the button up with the platen calibration button when there is one. A title of 90
    // gives 102, which becomes 166 beside a platen button of the minimum width.
    if (mPlatenCalibrationBtn) bw = std::max(bw, mPlatenCalibrationBtn->getPushBTRect().width());
    mScanTestBtn->setPushBTRect(10, 0, bw, 28);
    SectionBuilder section;
    section.add(mScanTestBtn->getPushBT());
    section.extendTo(10 + bw);
    section.setY(28 + 5);
    mScanTestView = section.finish(mScanTestSep);
    mScanTestView->setIdentifier("mScanTestView");
}

// ---- layout

void ZEZ1800_PrefsDialog::setFrameScannerView() {
    stackSections({{mEnergySaveView.get(), mEnergySaveSep.get()},
                   {mQuietModeView.get(), mQuietModeSep.get()},
                   {mTempDirView.get(), mTempDirSep.get()},
                   {mSoundView.get(), mSoundSep.get()},
                   {mCalibrationView.get(), mCalibrationSep.get()},
                   {mScanTestView.get(), mScanTestSep.get()}});
    const double width = mTabView->getTabView()->contentRect().width();
    for (ZEZ1800_UI_PushButton* b : {mQuietModeSettingBtn.get(), mTempFileBtn.get(), mPlaySoundBtn.get(),
                                     mPlatenCalibrationBtn.get(), mFilmCalibrationBtn.get(), mScanTestBtn.get()}) {
        if (!b) continue;
        const ui::Rect f = b->getPushBTRect();
        // Puts the button's right side on the content edge: with a width of 500, a button 102 wide
        // moves to x = 398.
        b->setPushBTRect(width - f.width(), f.minY(), f.width(), f.height());
    }
    if (mCalibrationPopup) {
        const ui::Rect f = mCalibrationPopup->getPopupBTRect();
        // The pop-up stops 2 units short of the edge, the same inset the Scan tab uses for its
        // pop-ups.
        mCalibrationPopup->setPopupBTRect(width - f.width() - 2, f.minY(), f.width(), f.height());
    }
    const std::pair<zez1800::dialogs::PathField*, ZEZ1800_UI_PushButton*> paths[] = {
        {mTempFileTxtF.get(), mTempFileBtn.get()}, {mPlaySoundTxtF.get(), mPlaySoundBtn.get()}};
    for (const auto& [field, button] : paths) {
        const ui::Rect f = field->getTextFRect();
        // Leaves 10 on the left and 10 before the button. With a width of 500 and a button of 102,
        // the field is 378 wide and ends at 388. The lower limit of 0 prevents a negative width in
        // a very narrow tab.
        field->setTextFRect(10, f.minY(), std::max(0.0, width - (button->getPushBTRect().width() + 10) - 10),
                            f.height());
    }
}

// ---- filling

void ZEZ1800_PrefsDialog::setDataToScannerView() {
    if (!mTempPrefs) return;
    FileManagerExtC1400 files;
    if (mOffTimeTxtF) mOffTimeTxtF->setIntValue(mTempPrefs->getLampTime());
    if (mQuietModeCbx) mQuietModeCbx->check(mTempPrefs->getQuietMode());
    const auto folder = mTempPrefs->getTempPath();
    // A trailing slash is removed for display only, and the stored path is left alone. A missing
    // or empty path shows an empty field.
    mTempFileTxtF->setStringValue(
        folder && !folder->empty() ? files.makeDisplayFilePath(deleteLastSlashAtPath(*folder), false) : std::string());
    if (mPlaySoundCbx && mPlaySoundTxtF && mPlaySoundBtn) {
        const bool on = mTempPrefs->getSound();
        mPlaySoundCbx->check(on);
        const auto sound = mTempPrefs->getSoundPath();
        mPlaySoundTxtF->setStringValue(sound && !sound->empty() ? files.makeDisplayFilePath(*sound, true)
                                                                : std::string());
        mPlaySoundTxtF->getTextF()->setEnabled(on);
        // Selection stays off even while sound is on; the path is changed through the browse
        // button and not in the field.
        mPlaySoundTxtF->getTextF()->setSelectable(false);
        mPlaySoundBtn->setEnabled(on);
    }
    if (mCalibrationPopup) mCalibrationPopup->select(mTempPrefs->getCalibrationEveryScan());
    setEnabledToolTipsScannerView();
}

// Runs after filling and again whenever the sound box is toggled. The folder and sound controls
// are used without null tests because createScannerView builds them for every scanner.
void ZEZ1800_PrefsDialog::setEnabledToolTipsScannerView() {
    if (mOffTimeTxtF) {
        applyToolTip(*mOffTimeTxtF->getNumberField(), toolTip("TT_PGPREF_LAMPOFF_TIME_EDIT"));
        applyToolTip(*mOffTimeTxtF->getStepper(), toolTip("TT_PGPREF_LAMPOFF_TIME_EDIT"));
    }
    if (mQuietModeCbx) applyToolTip(*mQuietModeCbx->getCheckBox(), toolTip("TT_PGPREF_SILENT_CHK"));
    if (mQuietModeSettingBtn) applyToolTip(*mQuietModeSettingBtn->getPushBT(), toolTip("TT_PGPREF_SILENT_SETTING"));
    applyToolTip(*mTempFileTxtF->getTextF(), toolTip("TT_PGPREF_REFERENCE"));
    applyToolTip(*mTempFileBtn->getPushBT(), toolTip("TT_PGPREF_REFERENCE"));
    applyToolTip(*mPlaySoundCbx->getCheckBox(), toolTip("TT_SOUNDLG_NOTIFY_WITH_SOUND"));
    applyToolTip(*mPlaySoundTxtF->getTextF(), toolTip("TT_SOUNDLG_REFER_SOUND"));
    applyToolTip(*mPlaySoundBtn->getPushBT(), toolTip("TT_SOUNDLG_REFER_SOUND"));
    if (mPlatenCalibrationBtn) applyToolTip(*mPlatenCalibrationBtn->getPushBT(), toolTip("TT_PGADV_CALIB_BTN_1400"));
    if (mFilmCalibrationBtn) applyToolTip(*mFilmCalibrationBtn->getPushBT(), toolTip("TT_PGPREF_CALIBFILM_BTN"));
    if (mCalibrationPopup) applyToolTip(*mCalibrationPopup->getPopupBT(), toolTip("TT_PGADV_CALIB_BFR_SCAN_CMB"));
    if (mScanTestBtn) applyToolTip(*mScanTestBtn->getPushBT(), toolTip("TT_PGPREF_SCANNERTEST_UNDER"));
}

// ---- lamp-off time

bool ZEZ1800_PrefsDialog::LampOffTimeChange(const ns::Notification*) {
    // The flag stops a second run inside the first, for example when showing the message or
    // changing the field ends editing again. The inner call reports success and leaves the
    // decision to the outer one.
    if (!mTempPrefs || !mOffTimeTxtF || mInLampCommit) return true;
    mInLampCommit = true;
    // The destructor clears the flag on every way out, so the early returns below cannot leave
    // later edits ignored.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{mInLampCommit};
    const std::int32_t typed = mOffTimeTxtF->getIntValue();
    // An unchanged value needs neither rounding nor a message.
    if (typed == mTempPrefs->getLampTime()) return true;
    if (typed >= kMinLampTime && typed <= kMaxLampTime) {
        // Typing 10 shows and stores 8. The result is then false although the value was accepted,
        // which tells the caller that the field no longer holds what was typed.
        const std::int32_t rounded = roundedToStep(typed);
        mOffTimeTxtF->setIntValue(rounded);
        mCanClose = true;
        mTempPrefs->setLampTime(rounded);
        return rounded == typed;
    }
    // Out of range, such as 3 or 57: the user sees a message, the field goes back to the stored
    // time, and mCanClose is cleared so that the refusal is on record.
    MES_ShowMessageMainThreadMode(kMessageLampOffTime);
    mOffTimeTxtF->setIntValue(mTempPrefs->getLampTime());
    mWindow->makeKeyAndOrderFront();
    mCanClose = false;
    return false;
}

void ZEZ1800_PrefsDialog::LampOffTimeChangeForStepper(const ns::Notification&) {
    if (!mTempPrefs || !mOffTimeTxtF) return;
    // Rounds the stepper's value down to a multiple of 4 and writes it back, so that the field and
    // the working copy agree.
    const std::int32_t value = roundedToStep(mOffTimeTxtF->getIntValue());
    mOffTimeTxtF->setIntValue(value);
    mCanClose = true;
    mTempPrefs->setLampTime(value);
}

// ---- quiet mode

void ZEZ1800_PrefsDialog::QuietModeCheck(const ns::Notification&) {
    if (mTempPrefs && mQuietModeCbx) mTempPrefs->setQuietMode(mQuietModeCbx->isChecked());
}

// Runs the quiet-time dialog on top of this one. A result of 0 returns to the preferences;
// anything else closes them with an error.
void ZEZ1800_PrefsDialog::QuietModeSettingOpen(const ns::Notification&) {
    auto dialog = std::make_unique<ZEZ1800_QLUtilityDialog>();
    dialog->setNotificationSender(mUIMObject);
    dialog->setDeviceName(mScannerInfo ? mScannerInfo->twainDsDeviceName() : std::nullopt);
    // The caution text is left out only for setting type 1. With no scanner info it is shown.
    dialog->setHasCautionMessageInSilentSetting(!mScannerInfo || mScannerInfo->quietModeSettingType() != 1);
    auto& center = ns::NotificationCenter::defaultCenter();
    // The flag, the window level and the opening notification are set before the modal run and
    // undone after it in the same order. An early return between the two halves would leave the
    // dialog marked as covered.
    mShowOpenPanel = true;
    mWindow->setLevel(ui::ModalPanelWindowLevel);
    center.post(kShowModalDialogFolderOpen, this);
    const std::int32_t result = dialog->showUtilityDialog();
    mShowOpenPanel = false;
    mWindow->setLevel(kPrefsWindowLevel);
    center.post(kCloseModalDialogFolderOpen, this);
    // The dialog object is released before the result is handled, so it is gone by the time the
    // preferences close.
    dialog.reset();
    if (result != 0) {
        // Result 1 is passed on as 2 and other failures as 1. The return skips bringing the window
        // forward, as the dialog is on its way out.
        closePreferenceDialogWithCloseCode(0, false, true, result == 1 ? 2 : 1);
        return;
    }
    // As after the other dialogs of the tab: without this the next click only activates the window.
    mWindow->makeKeyAndOrderFront();
}

// ---- temporary folder

void ZEZ1800_PrefsDialog::TempDirBrowsOpen(const ns::Notification&) {
    if (!mTempPrefs) return;
    FileManagerExtC1400 files;
    auto panel = std::make_shared<ZEZ1800_FolderOpenDialog>();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    const auto stored = mTempPrefs->getTempPath();
    // Starts in the stored folder if it can still be used and otherwise in the default one. If
    // neither is available, the panel chooses its own starting place.
    if (stored && files.isEnabledFile(*stored, false))
        panel->setDirectory(*stored);
    else if (mDefaultTempPath)
        panel->setDirectory(*mDefaultTempPath);
    if (mScannerInfo && mScannerInfo->isVer1300Later()) panel->setCheckFreeSize(true);
    panel->setAllowedFileTypes(std::nullopt);
    auto& center = ns::NotificationCenter::defaultCenter();
    mShowOpenPanel = true;
    mWindow->setLevel(ui::ModalPanelWindowLevel);
    center.post(kShowModalDialogFolderOpen, this);
    const int code = panel->runModal();
    mShowOpenPanel = false;
    mWindow->setLevel(kPrefsWindowLevel);
    center.post(kCloseModalDialogFolderOpen, this);
    if (code == ui::kOKButton && !panel->filenames().empty()) {
        const std::string chosen = panel->filenames().front();
        VolumeInfo& volumes = VolumeInfo::current();
        // One failed test is enough to turn the folder down: no access, a removable or network
        // volume, a writable CD path or a symbolic link. The previous folder then stays in force.
        const bool refused = !files.hasAccessRight(chosen, false) || volumes.isRemovable(chosen) ||
                             volumes.isNetwork(chosen) || files.isWritableCDPath(chosen) ||
                             files.isSymbolicLinkPath(chosen);
        if (refused) {
            MES_ShowMessageMainThreadMode(kMessageTempFolder);
        } else {
            mTempPrefs->setTempPath(chosen);
            // The field gets the display form of the path, while the working copy keeps the real
            // one.
            mTempFileTxtF->setStringValue(files.makeDisplayFilePath(chosen, false));
        }
    }
    mWindow->makeKeyAndOrderFront();
}

// ---- sound

void ZEZ1800_PrefsDialog::PlaySoundCheck(const ns::Notification&) {
    if (!mTempPrefs || !mPlaySoundCbx) return;
    const bool on = mPlaySoundCbx->isChecked();
    mPlaySoundTxtF->getTextF()->setEnabled(on);
    mPlaySoundTxtF->getTextF()->setSelectable(false);
    mPlaySoundBtn->setEnabled(on);
    mTempPrefs->setSound(on);
    setEnabledToolTipsScannerView();
}

// Finds a starting folder in three steps: the folder of the present sound, then the system sounds
// folder, then the user's desktop. The first usable one is taken; if none is, the panel gets no
// directory.
void ZEZ1800_PrefsDialog::PlaySoundBrowsOpen(const ns::Notification&) {
    if (!mTempPrefs) return;
    FileManagerExtC1400 files;
    auto panel = std::make_shared<ZEZ1800_SoundOpenDialog>();
    std::optional<std::string> start;
    const auto sound = mTempPrefs->getSoundPath();
    if (sound && !sound->empty()) {
        const std::string folder = files.getParentFolderPath(*sound);
        if (files.isEnabledFile(folder, false)) start = folder;
    }
    if (!start && files.isEnabledFile(systemSoundsFolder(), false)) start = systemSoundsFolder();
    if (!start) {
        const char* home = std::getenv("HOME");
        const std::string desktop = std::string(home ? home : "") + "/Desktop";
        // The test for home comes first so that an unset HOME does not lead to a look at /Desktop.
        // With HOME set to /home/user the path tried is /home/user/Desktop.
        if (home && files.isEnabledFile(desktop, false)) start = desktop;
    }
    if (start) panel->setDirectory(*start);
    panel->setAllowedFileTypes(std::nullopt);
    auto& center = ns::NotificationCenter::defaultCenter();
    mShowOpenPanel = true;
    mWindow->setLevel(ui::ModalPanelWindowLevel);
    center.post(kShowModalDialogSoundOpen, this);
    const int code = panel->runModal();
    mShowOpenPanel = false;
    mWindow->setLevel(kPrefsWindowLevel);
    center.post(kCloseModalDialogSoundOpen, this);
    if (code == ui::kOKButton && !panel->filenames().empty()) {
        const std::string chosen = panel->filenames().front();
        // The path is stored as the panel returned it; only the text in the field is converted for
        // display.
        mTempPrefs->setSoundPath(chosen);
        mPlaySoundTxtF->setStringValue(files.makeDisplayFilePath(chosen, true));
    }
}

// ---- calibration

void ZEZ1800_PrefsDialog::CalibrationChange(const ns::Notification&) {
    if (mTempPrefs && mCalibrationPopup) mTempPrefs->setCalibrationEveryScan(mCalibrationPopup->selected());
}

// The mode sent with the request is 1 for the platen and 2 for film.
void ZEZ1800_PrefsDialog::PlatenCalibrationStart(const ns::Notification&) { CalibrationStart(1); }
void ZEZ1800_PrefsDialog::FilmCalibrationStart(const ns::Notification&) { CalibrationStart(2); }

void ZEZ1800_PrefsDialog::manualCalibrationErrorFromSM(const ns::Notification& n) {
    // Without details there is nothing to copy, and the values from the start of the calibration
    // stay in place.
    if (!n.userInfo) return;
    const auto take = [&](const char* key, std::int32_t& field) {
        const cf::Value v = n.userInfo.get(key);
        // Takes a value only if it is present and a number. A missing one keeps the 0 that
        // CalibrationStart set, which later counts as no code.
        if (v.isNumber()) field = static_cast<std::int32_t>(v.intValue());
    };
    take("TestStatus", mCalibrationErrorID);
    take("Number1", mCalibrationErrorCode1);
    take("Number2", mCalibrationErrorCode2);
    take("Number3", mCalibrationErrorCode3);
}

// Posts a calibration request and then looks at the error members that
// manualCalibrationErrorFromSM fills in. An error therefore has to arrive while the post is still
// running in order to be noticed here.
void ZEZ1800_PrefsDialog::CalibrationStart(std::int32_t mode) {
    mError = false;
    mErrorType = 0;
    // Clears what an earlier attempt left behind; otherwise an old error number would make a
    // successful run look like a failure.
    mCalibrationErrorID = mCalibrationErrorCode1 = mCalibrationErrorCode2 = mCalibrationErrorCode3 = 0;
    cf::Dictionary request;
    request.set(kCalibrationMode, mode);
    ns::NotificationCenter::defaultCenter().post(kPreferenceCalibrationStartPost, this, request);
    if (mCalibrationErrorID == 0) {
        mWindow->makeKeyAndOrderFront();
        return;
    }
    // The message with numbers is used as soon as one code is not zero, and then all three are
    // passed. Codes 0, 7 and 0 still give the numbered form, while three zeros give the plain one.
    if (mCalibrationErrorCode1 || mCalibrationErrorCode2 || mCalibrationErrorCode3)
        MES_ShowMessageAndNumberMainThreadMode(mCalibrationErrorID, mCalibrationErrorCode1, mCalibrationErrorCode2,
                                               mCalibrationErrorCode3, std::nullopt);
    else
        MES_ShowMessageMainThreadMode(mCalibrationErrorID);
    // The outcome is recorded before the modal loop is stopped, so whoever ran the dialog finds
    // the error already set when the loop returns.
    mOkClose = false;
    mError = true;
    mErrorType = 1;
    ui::App().stopModalWithCode(0);
}

// ---- self-test

void ZEZ1800_PrefsDialog::ScanTestStart(const ns::Notification&) {
    auto test = std::make_shared<ZEZ1800_ScannerTestDialog>(mScannerInfo);
    test->setUIMObject(mUIMObject);
    const std::int32_t result = test->runModal();
    // Lets go of the test dialog before the preferences window comes forward again.
    test.reset();
    mWindow->makeKeyAndOrderFront();
    if (result == 1) {
        // Sets the same members as a failed calibration, so both failures look alike to the code
        // that ran the dialog.
        mOkClose = false;
        mError = true;
        mErrorType = 1;
        ui::App().stopModalWithCode(0);
    }
}
