// The Color settings tab: the colour matching of the current colour-mode group (recommended,
// profiles or none), the input profile of the current source type, the output profile, monitor
// correction, always-auto-tone and the monitor gamma, written straight into the working copy.
#include <algorithm>
#include <cstdlib>

#include "ui/controls/notification_names.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/profile_cm.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/settings/prefs_dialog.h"
#include "ui/module/settings/prefs_sections.h"
#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/choice_widgets.h"
#include "ui/module/views/widgets/dialogs/dialog_names.h"
#include "ui/module/views/widgets/dialogs/preference_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

using namespace uim::settings;

namespace {

// Builds the colour settings tab out of stacked sections, fills it from the working preferences
// and writes changes back as notifications arrive. Creation has to come first, because layout,
// data loading and the handlers all use the controls it makes. The colour-matching choice drives
// the rest: one routine derives the enabled state and shown values of the dependent controls from
// it, and tooltips are refreshed afterwards because they depend on that state. The gamma field is
// the one control whose input can be refused, and its outcome is passed on through a flag about
// closing the dialog.
constexpr std::int32_t kRecommended = 0;
// These values are both the stored colour setting and the radio index. The third choice, none, is
// index 2 and appears as a plain number where the radios are enabled.
constexpr std::int32_t kColorSync = 1;

// Modes 1 and 2 belong neither to this group nor to the monochrome one, so the two tests are not
// opposites: mode 4 is colour, mode 0 or 6 is monochrome, mode 2 is neither.
bool isColorGroup(std::int32_t colorMode) { return colorMode >= 3 && colorMode <= 5; }
bool isMonochromeGroup(std::int32_t colorMode) { return colorMode < 1 || colorMode > 5; }

// The button is wired by notification name; the caller still has to give it a frame, since its
// width can be measured only once the title is set.
std::shared_ptr<ZEZ1800_UI_PushButton> pushButton(const std::string& title, const char* post, const char* identifier) {
    auto button = std::make_shared<ZEZ1800_UI_PushButton>();
    button->setPushBTTitle(title);
    button->setPushBTActionPostNtf(post);
    button->getPushBT()->setIdentifier(identifier);
    return button;
}

// The first entry of the list with that display name.
std::shared_ptr<ZEZ1800_ProfileCM> byName(const std::optional<ZEZ1800_ProfileCMArray>& list, const std::string& name) {
    // A missing list gives the same null result as a name that is not found, so callers need a
    // single check.
    if (!list) return nullptr;
    for (const auto& entry : *list)
        if (entry && entry->getProfileName().value_or("") == name) return entry;
    return nullptr;
}

}  // namespace

void ZEZ1800_PrefsDialog::createColorView() {
    createColorView_ColorSync();
    // Without scanner info, or on a scanner that does not report the feature, this section is not
    // built and mAutoToneCbx stays null. Later code therefore tests that pointer before using it.
    if (mScannerInfo && mScannerInfo->alwaysAutoTone()) createColorView_AutoTone();
    createColorView_MonitorGammma();
    mTabView->setColorSettingTabViewLabel(text("PREF_CAPTION_COLOR"));
    // The auto-tone view may be null and is skipped. mMaxWidth only grows here, so a width already
    // recorded by a wider section is kept.
    for (const auto& view : {mColorSyncView, mAutoToneView, mMonitorGammaView}) {
        if (!view) continue;
        mTabView->setColorSettingTabViewItem(view, view->frame());
        mMaxWidth = std::max(mMaxWidth, view->frame().maxX());
    }
    // Two ways to subscribe: this one binds a member handler to a control's own action, while the
    // next routes a press on a control to enterTextFByOtherControls, so that text still being
    // edited in the gamma field is dealt with.
    const auto on = [this](const char* name, const void* object,
                           void (ZEZ1800_PrefsDialog::*handler)(const ns::Notification&)) {
        observe(name, object, handler);
    };
    const auto enter = [this](const char* name, const void* object) {
        if (object) observe(name, object, [this](const ns::Notification& n) { enterTextFByOtherControls(n); });
    };
    on(zez1800::dialogs::kPrefColorSettingChangePost, mColorSetRadio.get(),
       &ZEZ1800_PrefsDialog::ColorSettingRadioChange);
    // The three radios are separate controls, so each needs its own subscription. Taking addresses
    // works because the getters return references to the stored pointers.
    for (const auto* radio :
         {&mColorSetRadio->getRecommend(), &mColorSetRadio->getColorSync(), &mColorSetRadio->getNone()})
        enter(qlcommon::kRadioDown, radio->get());
    // The profile pop-ups, the monitor box and the profile reset get no press subscription. They
    // are enabled only under ColorSync, and the gamma field is disabled then.
    on(zez1800::dialogs::kPrefInputProfileChangePost, mInProfPopup->getPopupBT().get(),
       &ZEZ1800_PrefsDialog::InputProfileChange);
    on(zez1800::dialogs::kPrefOutputProfileChangePost, mOutProfPopup->getPopupBT().get(),
       &ZEZ1800_PrefsDialog::OutputProfileChange);
    on(kPrefMonitorCheckPost, mMonitorCbx->getCheckBox().get(), &ZEZ1800_PrefsDialog::MonitorCheck);
    on(kPrefProfileResetPost, mProfResetBtn->getPushBT().get(), &ZEZ1800_PrefsDialog::ProfileReset);
    if (mAutoToneCbx) {
        on(kPrefAutoToneCheckPost, mAutoToneCbx->getCheckBox().get(), &ZEZ1800_PrefsDialog::AutoToneCheck);
        enter(qlcommon::kButtonDown, mAutoToneCbx->getCheckBox().get());
    }
    enter(qlcommon::kButtonDown, mGammaResetBtn->getPushBT().get());
    observe(zez1800::dialogs::kPrefMonitorGanmaTextFPost, mGammaTextF->getNumberField().get(),
            [this](const ns::Notification& n) {
                // Editing that ends while a commit shows its message (the window is no longer key)
                // belongs to that commit.
                if (isCommitting()) return;
                // The result is dropped here, because a refused value has already been replaced in
                // the field by the stored one.
                MonitorGanmaChange(&n);
                // The field now holds the stored value, taken or put back: nothing is pending.
                setEnabledMouseDownOnControl(true);
            });
    on(zez1800::dialogs::kPrefMonitorGanmaStepperPost, mGammaTextF->getStepper().get(),
       &ZEZ1800_PrefsDialog::MonitorGanmaChangeForStepper);
    enter(qlcommon::kStepperDown, mGammaTextF->getStepper().get());
    // The reset button is observed twice, once for the press above and once for its action here.
    on(kPrefMonitorGammaResetPost, mGammaResetBtn->getPushBT().get(), &ZEZ1800_PrefsDialog::MonitorGammaReset);
}

// From the bottom: none, the monitor row with the profiles' Defaults, the output and the input
// pop-ups (indented), ColorSync, recommended, the separator.
void ZEZ1800_PrefsDialog::createColorView_ColorSync() {
    mColorSetRadio = std::make_shared<ZEZ1800_UI_PREF_ColorSetting>();
    SectionBuilder section;
    // Makes one radio and moves the section up past it. The control is created at a provisional 10
    // by 10 size because its cell must exist before it can be measured. With y at 10 and a cell 18
    // high, the next row starts at 10 + 18 + 5 = 33. The getter is called after the maker, so it
    // returns the new control.
    const auto radio =
        [&](void (ZEZ1800_UI_PREF_ColorSetting::*make)(const std::string&, double, double, double, double),
            const std::shared_ptr<NoFocusRadioC1400>& (ZEZ1800_UI_PREF_ColorSetting::*get)() const, const char* title,
            const char* identifier) {
            ((*mColorSetRadio).*make)(text(title), 10, section.y(), 10, 10);
            const auto& control = ((*mColorSetRadio).*get)();
            const ui::Size s = radioCellSize(*control->cellAtRow(0, 0));
            control->setFrame(ui::Rect(10, section.y(), s.width, s.height));
            control->setIdentifier(identifier);
            section.add(control);
            section.extendTo(10 + s.width);
            section.setY(section.y() + s.height + 5);
        };
    section.setY(10);
    radio(&ZEZ1800_UI_PREF_ColorSetting::setNone, &ZEZ1800_UI_PREF_ColorSetting::getNone, "PREF_RADIO_NONE_COLORMATCH",
          "mColorSetRadio.none");
    mMonitorCbx = std::make_shared<ZEZ1800_UI_CheckBox>();
    mMonitorCbx->setCheckBoxActionPostNtf(kPrefMonitorCheckPost);
    mMonitorCbx->getCheckBox()->setIdentifier("mMonitorCbx");
    // The row's y is saved before the check box row is added, because the Defaults button has to
    // sit on that same row.
    const double rowY = section.y();
    const double boxEnd = section.checkBoxRow(*mMonitorCbx, text("PREF_CHK_MONITOR"), 30);
    mProfResetBtn = pushButton(text("DEFAULTS_BTN"), kPrefProfileResetPost, "mProfResetBtn");
    const double bw = buttonWidth(*mProfResetBtn);
    mProfResetBtn->setPushBTRect(boxEnd, rowY, bw, 28);
    section.add(mProfResetBtn->getPushBT());
    section.extendTo(boxEnd + bw);
    // The button may be taller than the check box, so the next row starts above whichever reaches
    // higher. With rowY 33 the button needs 33 + 28 + 5 = 66, and a section y of 56 would be
    // raised to 66.
    section.setY(std::max(section.y(), rowY + 28 + 5));
    mOutProfPopup = std::make_shared<ZEZ1800_UI_PREF_OutputPopupButton>();
    mOutProfPopup->getPopupBT()->setIdentifier("mOutProfPopup");
    // Both pop-ups start with the same indent and width; setFrameColorView later aligns and
    // stretches them to the tab.
    section.popupRow(*mOutProfPopup, text("PREF_LABEL_OUTPUTPROFILE"), 30, 300);
    mInProfPopup = std::make_shared<ZEZ1800_UI_PREF_InputPopupButton>();
    mInProfPopup->getPopupBT()->setIdentifier("mInProfPopup");
    section.popupRow(*mInProfPopup, text("PREF_LABEL_INPUTPROFILE"), 30, 300);
    radio(&ZEZ1800_UI_PREF_ColorSetting::setColorSync, &ZEZ1800_UI_PREF_ColorSetting::getColorSync,
          "PREF_RADIO_GAER_COLORMATCH_1200", "mColorSetRadio.colorSync");
    radio(&ZEZ1800_UI_PREF_ColorSetting::setRecommend, &ZEZ1800_UI_PREF_ColorSetting::getRecommend,
          "PREF_RADIO_AUTO_COLORMATCH", "mColorSetRadio.recommend");
    mColorSyncView = section.finish(mColorSyncSep);
    mColorSyncView->setIdentifier("mColorSyncView");
}

void ZEZ1800_PrefsDialog::createColorView_AutoTone() {
    mAutoToneCbx = std::make_shared<ZEZ1800_UI_CheckBox>();
    mAutoToneCbx->setCheckBoxActionPostNtf(kPrefAutoToneCheckPost);
    mAutoToneCbx->getCheckBox()->setIdentifier("mAutoToneCbx");
    SectionBuilder section;
    section.checkBoxRow(*mAutoToneCbx, text("PREF_CHK_AUTOTONE"));
    mAutoToneView = section.finish(mAutoToneSep);
    mAutoToneView->setIdentifier("mAutoToneView");
}

void ZEZ1800_PrefsDialog::createColorView_MonitorGammma() {
    mGammaTextF = std::make_shared<ZEZ1800_UI_PREF_MonitorGammaTextF>();
    mGammaTextF->getNumberField()->setIdentifier("mGammaTextF");
    mGammaTextF->getStepper()->setIdentifier("mGammaTextF.stepper");
    // The title gets a provisional width of 300, is measured, and is then shrunk to its text so
    // that the controls can follow it closely.
    mGammaTextF->setTitle(text("PREF_LABEL_GAMMA"), 10, 5, 300, 17);
    const ui::Size t = textSize(*mGammaTextF->getTitle());
    mGammaTextF->setTitleRect(10, 5, t.width, t.height);
    // Each x builds on the one before. For a title 80 wide the field starts at 100, the stepper at
    // 100 + 55 = 155 and the button at 155 + 29 = 184.
    double x = 10 + t.width + 10;
    mGammaTextF->setNumberFieldRect(x, 3, 50, 22);
    x += 50 + 5;
    mGammaTextF->setStepperRect(x, 0, 19, 27);
    x += 19 + 10;
    // The dialog is the field's delegate, so it must stay alive as long as the field can call
    // back.
    mGammaTextF->getNumberField()->setDelegate(this);
    mGammaResetBtn = pushButton(text("DEFAULTS_BTN"), kPrefMonitorGammaResetPost, "mGammaResetBtn");
    const double bw = buttonWidth(*mGammaResetBtn);
    mGammaResetBtn->setPushBTRect(x, 0, bw, 28);
    SectionBuilder section;
    section.add(mGammaTextF->getTitle());
    section.add(mGammaTextF->getNumberField());
    section.add(mGammaTextF->getStepper());
    section.add(mGammaResetBtn->getPushBT());
    section.extendTo(x + bw);
    // The controls were placed by hand, so the builder has not advanced. The height is set from
    // the tallest of them, the 28-high button, plus a gap of 5.
    section.setY(28 + 5);
    mMonitorGammaView = section.finish(mMonitorGammaSep);
    mMonitorGammaView->setIdentifier("mMonitorGammaView");
}

// Runs after the sections exist and the tab has its final size, since the widths are taken from
// the tab's content. The auto-tone pair holds null pointers when that section was not built.
void ZEZ1800_PrefsDialog::setFrameColorView() {
    stackSections({{mColorSyncView.get(), mColorSyncSep.get()},
                   {mAutoToneView.get(), mAutoToneSep.get()},
                   {mMonitorGammaView.get(), mMonitorGammaSep.get()}});
    const double width = mTabView->getTabView()->contentRect().width();
    // The larger left edge is used for both pop-ups, so they line up and neither covers the longer
    // label.
    const double x = std::max(mInProfPopup->getPopupBTRect().minX(), mOutProfPopup->getPopupBTRect().minX());
    for (ZEZ1800_UI_PopupButton* popup : {static_cast<ZEZ1800_UI_PopupButton*>(mInProfPopup.get()),
                                          static_cast<ZEZ1800_UI_PopupButton*>(mOutProfPopup.get())}) {
        const ui::Rect f = popup->getPopupBTRect();
        // The right edge lands 20 short of the tab's width: with width 500 and x 150 the pop-up is
        // 330 wide. The lower bound of 0 prevents a negative width in a narrow tab.
        popup->setPopupBTRect(x, f.minY(), std::max(0.0, width - 20 - x), f.height());
    }
    // Right-aligned, but never over the control left of it when this group is the widest.
    const std::pair<ZEZ1800_UI_PushButton*, double> buttons[] = {
        {mProfResetBtn.get(), mMonitorCbx->getCheckBoxRect().maxX()},
        {mGammaResetBtn.get(), mGammaTextF->getStepperRect().maxX() + 10}};
    for (const auto& [button, leftmost] : buttons) {
        const ui::Rect f = button->getPushBTRect();
        // For a tab 500 wide and a button 90 wide the right-aligned x is 500 - 30 - 90 = 380. If
        // the control on the left ends at 400, the button starts at 400 instead.
        button->setPushBTRect(std::max(leftmost, width - 30 - f.width()), f.minY(), f.width(), f.height());
    }
}

// The pop-ups are filled before anything is selected, because the stored profile is found by
// looking up its title among their items.
void ZEZ1800_PrefsDialog::setDataToColorView() {
    if (mProfileCMList) {
        for (const auto* list : {&mProfileCMList->getInputProfileList(), &mProfileCMList->getOutputProfileList()}) {
            if (!*list) continue;
            // The pop-up is chosen by comparing addresses, which works because the getters return
            // references to the lists held by mProfileCMList.
            ZEZ1800_UI_PopupButton& popup = list == &mProfileCMList->getInputProfileList()
                                                ? static_cast<ZEZ1800_UI_PopupButton&>(*mInProfPopup)
                                                : static_cast<ZEZ1800_UI_PopupButton&>(*mOutProfPopup);
            for (const auto& entry : **list)
                if (entry) popup.addPopupItem(entry->getProfileName().value_or(""));
        }
    }
    // Recommended is available in all modes. Mode 4 offers all three choices, mode 2 offers
    // recommended and none, and mode 0 only recommended.
    mColorSetRadio->setEnabled(0, true);
    mColorSetRadio->setEnabled(1, isColorGroup(mColorMode));
    mColorSetRadio->setEnabled(2, mColorMode >= 1 && mColorMode <= 5);
    const std::int32_t setting = mTempPrefs->getColorSetting(mColorMode);
    mColorSetRadio->selectItemAtIndex(setting);
    setDataToColorSettingAtColorSync(setting);
    // This lock must follow the call above, which would otherwise enable some of the same controls
    // again according to the colour setting.
    if (mFilmMode && !mThumbnailMode && mZoomScan) {
        mColorSetRadio->setAllEnabled(false);
        mInProfPopup->setEnabled(false);
        mOutProfPopup->setEnabled(false);
        mMonitorCbx->setEnabled(false);
        mProfResetBtn->setEnabled(false);
        mGammaTextF->setEnabled(false);
        mGammaResetBtn->setEnabled(false);
    }
    // Comes last because the tips follow the final enabled state.
    setEnabledToolTipsColorView();
}

// Brings the dependent controls in line with a setting passed in by the caller. It reads the
// working copy but does not write to it, so it can be run again after each change of choice.
void ZEZ1800_PrefsDialog::setDataToColorSettingAtColorSync(std::int32_t setting) {
    mMonitorCbx->check(mTempPrefs->getMonitor());
    if (mAutoToneCbx) mAutoToneCbx->check(mTempPrefs->getAlwaysAutoTone());
    const bool monochrome = isMonochromeGroup(mColorMode);
    const bool colorSync = setting == kColorSync;
    mInProfPopup->setEnabled(colorSync);
    mOutProfPopup->setEnabled(colorSync);
    mMonitorCbx->setEnabled(colorSync);
    mProfResetBtn->setEnabled(colorSync);
    if (colorSync) {
        // The stored input profile is kept per source type, while there is a single output
        // profile. Both are found by display name.
        mInProfPopup->select(
            mInProfPopup->getPopupBT()->indexOfItemWithTitle(mTempPrefs->getInputPf_Name(mInputProfileSourceType)));
        mOutProfPopup->select(mOutProfPopup->getPopupBT()->indexOfItemWithTitle(mTempPrefs->getOutputPf_Name()));
    } else {
        // An index of -1 leaves the pop-ups without a choice while they are disabled. The stored
        // profiles are untouched and are shown again when ColorSync is chosen.
        mInProfPopup->select(-1);
        mOutProfPopup->select(-1);
    }
    // In mode 4 the box is enabled under recommended, and under ColorSync unless the scanner is
    // one of the two versions tested here. In mode 0, or with none selected, it is disabled. The
    // scanner info can be used directly because the box is created only when that info exists.
    if (mAutoToneCbx) {
        bool enabled = false;
        if (setting == kRecommended)
            enabled = !monochrome;
        else if (colorSync)
            enabled = !(monochrome || mScannerInfo->isVer310() || mScannerInfo->isVer1400Later());
        mAutoToneCbx->setEnabled(enabled);
    }
    // Under ColorSync the field shows the profiles' 1.80; the stored gamma stays.
    mGammaTextF->setEnabled(!colorSync);
    mGammaTextF->setDoubleValue(colorSync ? kDefaultMonitorGamma : mTempPrefs->getMonitorGamma());
    mGammaResetBtn->setEnabled(!colorSync);
}

// Has to be called again whenever controls are enabled or disabled, as both the loading code and
// the radio handler do.
void ZEZ1800_PrefsDialog::setEnabledToolTipsColorView() {
    applyToolTip(*mGammaTextF->getNumberField(), toolTip("TT_PGGM_MONITOR_G_EDT"));
    applyToolTip(*mGammaTextF->getStepper(), toolTip("TT_PGGM_MONITOR_G_EDT"));
    applyToolTip(*mGammaResetBtn->getPushBT(), toolTip("TT_PGGM_MONITOR_RESET"));
    if (mAutoToneCbx) applyToolTip(*mAutoToneCbx->getCheckBox(), toolTip("TT_PGPREF_AUTOTONE"));
    // A radio's tip sits on its one cell.
    const std::pair<const std::shared_ptr<NoFocusRadioC1400>*, const char*> radios[] = {
        {&mColorSetRadio->getRecommend(), "TT_PGPREF_AUTO_COLORMATCH"},
        {&mColorSetRadio->getColorSync(), "TT_PGPREF_GEAR_COLORMATCH"},
        {&mColorSetRadio->getNone(), "TT_PGPREF_NONE_COLORMATCH"}};
    for (const auto& [radio, key] : radios) {
        NoFocusRadioC1400& control = **radio;
        // A disabled radio loses its tip. An enabled one gets a tip only if its cell has none, so
        // repeated calls do not add a second.
        if (!control.isEnabled())
            control.removeAllToolTips();
        else if (!control.hasToolTipForCell(control.cellAtRow(0, 0)))
            control.setToolTipForCell(toolTip(key), control.cellAtRow(0, 0));
    }
    applyToolTip(*mInProfPopup->getPopupBT(), toolTip("TT_PGPREF_SOURCE_CMB"));
    applyToolTip(*mOutProfPopup->getPopupBT(), toolTip("TT_PGPREF_TARGET_CMB"));
    applyToolTip(*mMonitorCbx->getCheckBox(), toolTip("TT_PGPREF_CHK_MONITOR"));
    applyToolTip(*mProfResetBtn->getPushBT(), toolTip("TT_PGGM_COLORMATCHING_RESET"));
}

void ZEZ1800_PrefsDialog::ColorSettingRadioChange(const ns::Notification&) {
    if (!mTempPrefs) return;
    const std::int32_t next = mColorSetRadio->selectedItemIndex();
    // The check needs the old setting, so it must come before the new one is stored. The message
    // appears only on leaving recommended; moving from ColorSync to none shows nothing. It does
    // not ask for consent: the new choice is stored either way.
    if (mTempPrefs->getColorSetting(mColorMode) == kRecommended && next != kRecommended && !mScannerInfo->isVer310()) {
        MES_ShowMessageMainThreadMode(kMessageLeaveRecommended);
        // The message takes the focus, so the dialog is brought back to the front as key window.
        mWindow->makeKeyAndOrderFront();
    }
    mTempPrefs->setColorSetting(mColorMode, next);
    setDataToColorSettingAtColorSync(next);
    setEnabledToolTipsColorView();
}

void ZEZ1800_PrefsDialog::InputProfileChange(const ns::Notification&) {
    if (!mTempPrefs || !mProfileCMList) return;
    const std::string title = mInProfPopup->getPopupBT()->titleOfSelectedItem();
    const auto entry = byName(mProfileCMList->getInputProfileList(), title);
    // A title that is not in the list changes nothing. Past this point name, path, spec and
    // location all come from one entry, so the stored profile stays consistent.
    if (!entry) return;
    mTempPrefs->setInputPf_Name(mInputProfileSourceType, title);
    mTempPrefs->setInputPf_FilePath(mInputProfileSourceType, entry->getFilePath());
    mTempPrefs->setInputPf_Spec(mInputProfileSourceType, entry->getSpec());
    mTempPrefs->setInputPf_Location(mInputProfileSourceType, entry->getProfileLocation());
}

void ZEZ1800_PrefsDialog::OutputProfileChange(const ns::Notification&) {
    if (!mTempPrefs || !mProfileCMList) return;
    const std::string title = mOutProfPopup->getPopupBT()->titleOfSelectedItem();
    const auto entry = byName(mProfileCMList->getOutputProfileList(), title);
    if (!entry) return;
    // Unlike the input profile, these fields have no source type: one output profile serves them
    // all.
    mTempPrefs->setOutputPf_Name(title);
    mTempPrefs->setOutputPf_FilePath(entry->getFilePath());
    mTempPrefs->setOutputPf_Spec(entry->getSpec());
    mTempPrefs->setOutputPf_Location(entry->getProfileLocation());
}

// Input and output are reset independently: if one list is missing or has no default, its stored
// profile and selection stay as they are, and the other is still handled.
void ZEZ1800_PrefsDialog::ProfileReset(const ns::Notification&) {
    if (!mTempPrefs) return;
    if (mProfileCMList && mProfileCMList->getInputProfileList()) {
        const auto& list = *mProfileCMList->getInputProfileList();
        // The search runs from the end, so the last matching default wins. With matches at
        // positions 2 and 5, the entry at 5 is taken. The input profile must also match the
        // current source type.
        const auto it = std::find_if(list.rbegin(), list.rend(), [this](const auto& e) {
            return e && e->isDefault() && e->getSourceType() == mInputProfileSourceType;
        });
        if (it != list.rend()) {
            const auto& e = *it;
            mTempPrefs->setInputPf_Name(mInputProfileSourceType, e->getProfileName());
            mTempPrefs->setInputPf_FilePath(mInputProfileSourceType, e->getFilePath());
            mTempPrefs->setInputPf_Spec(mInputProfileSourceType, e->getSpec());
            mTempPrefs->setInputPf_Location(mInputProfileSourceType, e->getProfileLocation());
            mInProfPopup->select(mInProfPopup->getPopupBT()->indexOfItemWithTitle(e->getProfileName().value_or("")));
        }
    }
    if (mProfileCMList && mProfileCMList->getOutputProfileList()) {
        const auto& list = *mProfileCMList->getOutputProfileList();
        const auto it = std::find_if(list.rbegin(), list.rend(), [](const auto& e) { return e && e->isDefault(); });
        if (it != list.rend()) {
            const auto& e = *it;
            mTempPrefs->setOutputPf_Name(e->getProfileName());
            mTempPrefs->setOutputPf_FilePath(e->getFilePath());
            mTempPrefs->setOutputPf_Spec(e->getSpec());
            mTempPrefs->setOutputPf_Location(e->getProfileLocation());
            mOutProfPopup->select(mOutProfPopup->getPopupBT()->indexOfItemWithTitle(e->getProfileName().value_or("")));
        }
    }
    // Monitor correction is switched on even when no default profile was found. The box is set as
    // well, so that it agrees with the working copy.
    mTempPrefs->setMonitor(true);
    mMonitorCbx->check(true);
}

void ZEZ1800_PrefsDialog::MonitorCheck(const ns::Notification&) {
    if (mTempPrefs) mTempPrefs->setMonitor(mMonitorCbx->isChecked());
}

void ZEZ1800_PrefsDialog::AutoToneCheck(const ns::Notification&) {
    if (mTempPrefs && mAutoToneCbx) mTempPrefs->setAlwaysAutoTone(mAutoToneCbx->isChecked());
}

// Returns false only when the entry was refused, and true when it was stored, unchanged or could
// not be handled. The notification is not used, so the check can also be called directly.
bool ZEZ1800_PrefsDialog::MonitorGanmaChange(const ns::Notification*) {
    if (!mTempPrefs || !mGammaTextF || mInGammaCommit) return true;
    // Showing the message or changing the key window can end editing and lead back here. The flag
    // makes such a nested call return at once, so the same entry is not judged twice.
    mInGammaCommit = true;
    // Clears the flag on each way out, including the early returns below. Without it, one missed
    // reset would make later entries be ignored.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{mInGammaCommit};
    const std::string shown = roundDownForString(mGammaTextF->getStringValue(), 2);
    // The cut-down text is written back before it is parsed, so the value checked and stored is
    // the one the user sees.
    mGammaTextF->setStringValue(shown);
    const double value = std::strtod(shown.c_str(), nullptr);
    // An unchanged value ends here without a range check or a write. For example, "1.80" parses to
    // the same number as a stored 1.8.
    if (value == mTempPrefs->getMonitorGamma()) return true;
    // Written as a negated range test so that a value that is not a number is refused too, since
    // its comparisons are false. Both limits are accepted.
    if (!(value >= kMinMonitorGamma && value <= kMaxMonitorGamma)) {
        MES_ShowMessageMainThreadMode(kMessageGammaOutOfRange);
        // The stored gamma has not been changed yet, so it serves as the value to put back.
        mGammaTextF->setDoubleValue(mTempPrefs->getMonitorGamma());
        mWindow->makeKeyAndOrderFront();
        // Records the refusal for the code that closes the dialog; an accepted entry, a stepper
        // click or a gamma reset sets it to true again.
        mCanClose = false;
        return false;
    }
    mCanClose = true;
    mTempPrefs->setMonitorGamma(value);
    return true;
}

void ZEZ1800_PrefsDialog::MonitorGanmaChangeForStepper(const ns::Notification&) {
    if (!mTempPrefs) return;
    // The value is taken from the field's text, not from the stepper, so the stored gamma matches
    // the digits shown.
    const std::string shown = mGammaTextF->getStringValue();
    mGammaTextF->setStringValue(shown);
    mCanClose = true;
    mTempPrefs->setMonitorGamma(std::strtod(shown.c_str(), nullptr));
}

void ZEZ1800_PrefsDialog::MonitorGammaReset(const ns::Notification&) {
    if (!mTempPrefs) return;
    // The field and the working copy are set to the same constant, so a later commit of the
    // untouched field finds no change.
    mGammaTextF->setDoubleValue(kDefaultMonitorGamma);
    mCanClose = true;
    mTempPrefs->setMonitorGamma(kDefaultMonitorGamma);
}
