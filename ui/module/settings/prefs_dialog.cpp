// The preferences dialog's frame: the window and its tab view, OK and Cancel, the layout of the
// tabs, the modal run and its endings, the gates held while a number field holds a value not yet
// committed, and the small string helpers.
#include "ui/module/settings/prefs_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/notification_names.h"
#include "ui/controls/pop_up_buttons.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/profile_cm.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/messages/mes_format.h"
#include "ui/module/settings/prefs_number.h"
#include "ui/module/settings/prefs_sections.h"
#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/choice_widgets.h"
#include "ui/module/views/widgets/dialogs/preference_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

using namespace uim::settings;

namespace {

// Builds the modal window, hands creation, filling and layout to one method per tab, and runs the
// window until a button or closePreferenceDialogWithCloseCode stops the loop. Buttons reach their
// handlers as notifications filtered by the inner control that posts them. While a typed number
// differs from the stored one, controlTextDidChange closes the mouse gates of the other controls;
// a press on one of them then lands in enterTextFByOtherControls, which commits the number and
// reopens the gates or keeps them closed. The tabs edit mTempPrefs, a private copy, so the window
// must be created before setData fills it and setData must come before showing.
constexpr const char* kUserInterface = "UserInterface";
constexpr const char* kToolTips = "ToolTips";
constexpr const char* kCaptionKey = "WINDOW_CAPTION_1200";
constexpr const char* kPrefCaption = "PREF_CAPTION";
constexpr const char* kOkTitle = "PREF_BTN_OK";
constexpr const char* kCancelTitle = "CANCEL_BTN";

}  // namespace

// ---- creation and release

ZEZ1800_PrefsDialog::ZEZ1800_PrefsDialog()
    : mLSobj(std::make_unique<ZEZ1800_QLLocalizedString>(uim::askModuleBundleIdentifier(this).value_or(""))) {}

// The window and the number fields are held by shared pointers and may outlive the dialog, so
// their delegates are cleared to keep them from calling a destroyed object. A window still visible
// is also taken off the screen.
ZEZ1800_PrefsDialog::~ZEZ1800_PrefsDialog() {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (mGammaTextF) mGammaTextF->getNumberField()->setDelegate(nullptr);
    if (mOffTimeTxtF) mOffTimeTxtF->getNumberField()->setDelegate(nullptr);
    if (mWindow) {
        mWindow->setDelegate(nullptr);
        if (mWindow->isVisible()) mWindow->orderOut();
    }
}

void ZEZ1800_PrefsDialog::setFilmMode(bool film, bool thumbnail, bool zoomScan) {
    mFilmMode = film;
    mThumbnailMode = thumbnail;
    mZoomScan = zoomScan;
}

void ZEZ1800_PrefsDialog::setProfileCMList(std::shared_ptr<ZEZ1800_ProfileCMList> list) {
    if (list) mProfileCMList = std::move(list);
}

// ---- texts

std::string ZEZ1800_PrefsDialog::text(const char* key) const {
    return mLSobj->ls_localizedStringForKey(key, kUserInterface).value_or(uim::kMissingText);
}

std::string ZEZ1800_PrefsDialog::toolTip(const char* key) const {
    return mLSobj->ls_localizedStringForKey(key, kToolTips).value_or(uim::kMissingText);
}

// Table texts are data: only one "%s" takes the caption, any other directive stays literal.
std::string ZEZ1800_PrefsDialog::captioned(const std::string& format) const {
    return mes::format(format, std::vector<mes::Arg>{text(kCaptionKey)});
}

// Everything is registered with this as the observer, which lets the destructor drop all
// observations in one call. That matters because the handlers capture this.
void ZEZ1800_PrefsDialog::observe(const char* name, const void* object,
                                  std::function<void(const ns::Notification&)> handler) {
    if (object) ns::NotificationCenter::defaultCenter().addObserver(this, name, object, std::move(handler));
}

void ZEZ1800_PrefsDialog::observe(const char* name, const void* object,
                                  void (ZEZ1800_PrefsDialog::*handler)(const ns::Notification&)) {
    observe(name, object, [this, handler](const ns::Notification& n) { (this->*handler)(n); });
}

// A view that is not a control counts as enabled. A tip already present is not replaced, so a new
// text takes effect only after the old one was removed.
void ZEZ1800_PrefsDialog::applyToolTip(ui::View& view, const std::string& tip) {
    auto* control = dynamic_cast<ui::Control*>(&view);
    const bool enabled = !control || control->isEnabled();
    if (enabled && !view.hasToolTip()) view.setToolTip(tip);
    if (!enabled && view.hasToolTip()) view.setToolTip("");
}

void ZEZ1800_PrefsDialog::applyRowToolTips(ZEZ1800_UI_PREF_RadioButton& group, const std::vector<std::string>& tips) {
    NoFocusRadioC1400& matrix = *group.getRadioBT();
    if (!matrix.isEnabled()) {
        matrix.removeAllToolTips();
        return;
    }
    // The shorter of the two counts ends the loop: with three rows and two tips the third row gets
    // none.
    for (int row = 0; row < matrix.numberOfRows() && row < static_cast<int>(tips.size()); ++row)
        matrix.setToolTipForCell(tips[static_cast<std::size_t>(row)], matrix.cellAtRow(row, 0));
}

// ---- building

void ZEZ1800_PrefsDialog::createPreferenceDialog() {
    mMaxWidth = 0;
    mWindow = std::make_shared<ui::Window>(ui::Rect(400, 200, kPrefsWidth, kPrefsHeight), ui::TitledWindowMask,
                                           ui::BackingStoreBuffered, false);
    mWindow->setLevel(kPrefsWindowLevel);
    mWindow->setTitle(text(kPrefCaption));
    mController = std::make_shared<ui::WindowController>(mWindow);

    mTabView = std::make_shared<ZEZ1800_UI_PREF_TabView>(ui::Rect(0, kTabViewY, kPrefsWidth, kPrefsHeight - kTabViewY));
    mTabView->getTabView()->setIdentifier("mTabView");
    // The four numbers are the positions of Preview, Scan, Color settings and Scanner. They must
    // agree with colorTabIndex and scannerTabIndex, which enterTextFByOtherControls compares with
    // the selected tab. Missing scanner information counts as an earlier model.
    const bool ver1400 = mScannerInfo && mScannerInfo->isVer1400Later();
    if (ver1400)
        mTabView->setTabViewItemIndex(1, 2, 3, 0);
    else
        mTabView->setTabViewItemIndex(0, 1, 2, 3);
    createPreviewView();
    createScanView();
    createColorView();
    createScannerView();
    mTabView->endTabView();

    mOkBtn = std::make_shared<ZEZ1800_UI_PushButton>();
    mOkBtn->setPushBTActionPostNtf(kPreferenceOkPost);
    mOkBtn->setPushBTTitle(text(kOkTitle));
    mOkBtn->getPushBT()->setIdentifier("mOkBtn");
    mCancelBtn = std::make_shared<ZEZ1800_UI_PushButton>();
    mCancelBtn->setPushBTActionPostNtf(kPreferenceCancelPost);
    mCancelBtn->setPushBTTitle(text(kCancelTitle));
    mCancelBtn->getPushBT()->setIdentifier("mCancelBtn");
    ui::View* content = mWindow->contentView();
    content->addSubview(mTabView->getTabView());
    content->addSubview(mCancelBtn->getPushBT());
    content->addSubview(mOkBtn->getPushBT());
    // Return now presses OK, also while a number field is being edited; PreferenceOkClose has to
    // allow for that.
    mWindow->setDefaultButtonCell(mOkBtn->getPushBT()->buttonCell());

    observe(kPreferenceOkPost, mOkBtn->getPushBT().get(), [this](const ns::Notification& n) { PreferenceOkClose(n); });
    observe(kPreferenceCancelPost, mCancelBtn->getPushBT().get(),
            [this](const ns::Notification& n) { PreferenceCancelClose(n); });
    // The press itself is observed apart from the button's action, so a pending number is
    // committed or refused before OK, Cancel or a tab change can take effect.
    for (const auto& button : {mOkBtn, mCancelBtn})
        observe(qlcommon::kButtonDown, button->getPushBT().get(),
                [this](const ns::Notification& n) { enterTextFByOtherControls(n); });
    observe(qlcommon::kTabDown, mTabView->getTabView().get(),
            [this](const ns::Notification& n) { enterTextFByOtherControls(n); });
}

// ---- filling

void ZEZ1800_PrefsDialog::setData(const ZEZ1800_PreferenceInfo* preferences) {
    if (!preferences) return;
    // A second call replaces the copy, so a pointer taken from getData earlier becomes invalid.
    // Profiles are checked on the copy before the tabs read it.
    mTempPrefs = std::make_unique<ZEZ1800_PreferenceInfo>();
    mTempPrefs->copy(*preferences);
    if (mProfileCMList) {
        ZEZ1800_PrefProfileManager manager;
        manager.checkAndSetProfilesData(*mProfileCMList, *mTempPrefs);
    }
    setDataToPreviewView();
    setDataToScanView();
    setDataToColorView();
    setDataToScannerView();
}

// ---- layout

int ZEZ1800_PrefsDialog::colorTabIndex() const { return mScannerInfo && mScannerInfo->isVer1400Later() ? 3 : 2; }
int ZEZ1800_PrefsDialog::scannerTabIndex() const { return mScannerInfo && mScannerInfo->isVer1400Later() ? 0 : 3; }

// Y grows upward, so sections are placed from the content height down with gaps of 5. With a
// height of 400 and sections of 100 and 120, they land at 300 and 175, and 175 is returned. Null
// views are skipped and leave no gap, and the first one present loses its separator. With no
// section at all the result is the height plus 5.
double ZEZ1800_PrefsDialog::stackSections(
    const std::vector<std::pair<NoFocusViewC1400*, ZEZ1800_UI_Separator*>>& sections) {
    const ui::Rect content = mTabView->getTabView()->contentRect();
    double top = content.height();
    bool first = true;
    for (const auto& [view, separator] : sections) {
        if (!view) continue;
        const double h = view->frame().height();
        view->setFrame(ui::Rect(0, top - h, content.width(), h));
        if (separator) {
            separator->setHidden(first);
            ui::Rect line = separator->getRect();
            line.size.width = std::max(0.0, content.width() - 20);
            separator->setRect(line);
        }
        first = false;
        mLowestSectionY = std::min(mLowestSectionY, top - h);
        top -= h + 5;
    }
    return top + 5;
}

double ZEZ1800_PrefsDialog::layoutTabs() {
    // The minimum is gathered over all tabs and has to restart here, because the layout may run
    // twice and a shortfall from the first pass would otherwise persist.
    mLowestSectionY = 0;
    setFramePreviewView();
    setFrameScanView();
    setFrameColorView();
    setFrameScannerView();
    return mLowestSectionY;
}

// The tab view gets its frame before layoutTabs, since stackSections measures its content area. If
// that area is 400 high and sections of 250 and 180 end at -35, the height grows from 545 to 580
// and a second layout hangs the sections from the new top. The buttons keep their distance from
// the bottom and need no second placing.
void ZEZ1800_PrefsDialog::setAllControlPoint() {
    const double width = 30 + mMaxWidth;
    double height = kPrefsHeight;
    mWindow->setContentSize(ui::Size{width, height});
    mTabView->getTabView()->setFrame(ui::Rect(0, kTabViewY, width, height - kTabViewY));
    const double b =
        std::max(mOkBtn->getPushBT()->cell()->cellSize().width, mCancelBtn->getPushBT()->cell()->cellSize().width) + 20;
    mOkBtn->setPushBTRect(width - b, 10, b, 32);
    mCancelBtn->setPushBTRect(width - 2 * b, 10, b, 32);
    // A tab whose sections do not fit below 545 points makes window and tabs grow by the shortfall,
    // so that no section is clipped out of reach.
    const double lowest = layoutTabs();
    if (lowest < 0) {
        height -= lowest;
        mWindow->setContentSize(ui::Size{width, height});
        mTabView->getTabView()->setFrame(ui::Rect(0, kTabViewY, width, height - kTabViewY));
        layoutTabs();
    }
    mWindow->display();
}

// ---- the modal run

void ZEZ1800_PrefsDialog::showPreferenceDialog() {
    setAllControlPoint();
    mOkClose = false;
    // The delegate is set only when a shared pointer owns this dialog; otherwise the window runs
    // without the level callbacks.
    if (auto self = weak_from_this().lock()) mWindow->setDelegate(self);
    ui::App().runModalForWindow(mWindow.get());
    // Cleared before closing, so that the closing window no longer calls back.
    mWindow->setDelegate(nullptr);
    mController->close();
}

void ZEZ1800_PrefsDialog::closePreferenceDialogWithCloseCode(std::int32_t code, bool okClose, bool error,
                                                             std::int32_t type) {
    mOkClose = okClose;
    mError = error;
    mErrorType = type;
    ui::App().stopModalWithCode(code);
}

ui::TextField* ZEZ1800_PrefsDialog::editedField() const {
    if (!mWindow) return nullptr;
    // During editing the first responder is the field's editor, not the field, so the field has to
    // be reached through the editor's delegate.
    auto* editor = dynamic_cast<ui::FieldEditor*>(mWindow->firstResponder());
    return editor ? editor->delegate() : nullptr;
}

// The commit of the focused number field; true when there is nothing to commit.
bool ZEZ1800_PrefsDialog::commitPendingField(ui::TextField* field) {
    if (!field) return true;
    if (mGammaTextF && field == mGammaTextF->getNumberField().get() && field->isEnabled())
        return MonitorGanmaChange(nullptr);
    if (mOffTimeTxtF && field == mOffTimeTxtF->getNumberField().get() && field->isEnabled())
        return LampOffTimeChange(nullptr);
    return true;
}

void ZEZ1800_PrefsDialog::PreferenceOkClose(const ns::Notification&) {
    if (!mCanClose) {
        // The Return that refused the field's value pressed OK too: that press is swallowed.
        mCanClose = true;
        return;
    }
    if (!commitPendingField(editedField())) {
        // Whatever the refused commit left in the flag, the next press of OK must be judged afresh
        // and not swallowed.
        mCanClose = true;
        return;
    }
    mOkClose = true;
    ui::App().stopModalWithCode(1);
}

// Nothing is committed or undone: getData still returns the edited copy, so the opener must ask
// isOkClose before using it.
void ZEZ1800_PrefsDialog::PreferenceCancelClose(const ns::Notification&) {
    mOkClose = false;
    ui::App().stopModalWithCode(0);
}

// ---- pending number fields

void ZEZ1800_PrefsDialog::controlTextDidChange(ui::TextField* field) {
    if (!mTempPrefs || !field) return;
    if (mGammaTextF && field == mGammaTextF->getNumberField().get()) {
        // The live text while editing, read as a leading number.
        const double typed = std::strtod(field->stringValue().c_str(), nullptr);
        if (typed < kMinMonitorGamma || typed > kMaxMonitorGamma) mGammaTextF->getStepper()->takeDoubleValueFrom(field);
        // Numbers are compared, not texts. With 1.8 stored, typing 2.2 closes the gates and typing
        // 1.8 again opens them. An empty field reads as 0, which is out of range and keeps them
        // closed.
        setEnabledMouseDownOnControl(typed == mTempPrefs->getMonitorGamma());
    } else if (mOffTimeTxtF && field == mOffTimeTxtF->getNumberField().get()) {
        // Reading stops at the first character that is no digit, so 12.7 counts as 12.
        const auto typed = static_cast<std::int32_t>(std::strtol(field->stringValue().c_str(), nullptr, 10));
        if (typed < 4 || typed > 56) mOffTimeTxtF->getStepper()->takeIntValueFrom(field);
        setEnabledMouseDownOnControl(typed == mTempPrefs->getLampTime());
    }
}

// Collects the controls that exist, then sets each gate through the class its kind stands for. The
// casts are unchecked, so a control entered under the wrong kind is undefined behaviour. A control
// not entered here keeps taking presses while a number is pending.
void ZEZ1800_PrefsDialog::setEnabledMouseDownOnControl(bool open) {
    enum class Gate { Button, Radio, Stepper, Menu, Tab };
    std::vector<std::pair<ui::View*, Gate>> gates;
    const auto button = [&](const auto& widget) {
        if (widget) gates.emplace_back(widget->getPushBT().get(), Gate::Button);
    };
    const auto box = [&](const auto& widget) {
        if (widget) gates.emplace_back(widget->getCheckBox().get(), Gate::Button);
    };
    if (mColorSetRadio)
        for (const auto* radio :
             {&mColorSetRadio->getRecommend(), &mColorSetRadio->getColorSync(), &mColorSetRadio->getNone()})
            if (*radio) gates.emplace_back(radio->get(), Gate::Radio);
    box(mAutoToneCbx);
    if (mGammaTextF) gates.emplace_back(mGammaTextF->getStepper().get(), Gate::Stepper);
    button(mGammaResetBtn);
    if (mOffTimeTxtF) gates.emplace_back(mOffTimeTxtF->getStepper().get(), Gate::Stepper);
    box(mQuietModeCbx);
    button(mQuietModeSettingBtn);
    button(mTempFileBtn);
    button(mPlaySoundBtn);
    box(mPlaySoundCbx);
    button(mPlatenCalibrationBtn);
    button(mFilmCalibrationBtn);
    if (mCalibrationPopup) gates.emplace_back(mCalibrationPopup->getPopupBT().get(), Gate::Menu);
    button(mScanTestBtn);
    button(mOkBtn);
    button(mCancelBtn);
    if (mTabView) gates.emplace_back(mTabView->getTabView().get(), Gate::Tab);
    for (const auto& [view, kind] : gates) {
        switch (kind) {
        case Gate::Button: static_cast<NoFocusButtonC1400*>(view)->setDownOnOff(open); break;
        case Gate::Radio: static_cast<NoFocusRadioC1400*>(view)->setDownOnOff(open); break;
        case Gate::Stepper: static_cast<NoFocusStepperC1400*>(view)->setDownOnOff(open); break;
        case Gate::Menu: static_cast<CUIM_PopUpButtonC1400*>(view)->setMenuOnOff(open); break;
        case Gate::Tab: static_cast<NoFocusTabViewC1400*>(view)->setChangeOnOff(open); break;
        }
    }
}

// Commits the number being edited when another control is pressed. It returns early unless one of
// the two number fields has the focus in the Color settings or Scanner tab. An accepted number
// opens the gates, so the press can go on.
void ZEZ1800_PrefsDialog::enterTextFByOtherControls(const ns::Notification&) {
    if (!mTabView) return;
    const int tab = mTabView->getTabView()->indexOfSelectedTabViewItem();
    if (tab != colorTabIndex() && tab != scannerTabIndex()) return;
    ui::TextField* field = editedField();
    if (!field) return;
    const bool gamma = mGammaTextF && field == mGammaTextF->getNumberField().get();
    const bool lamp = mOffTimeTxtF && field == mOffTimeTxtF->getNumberField().get();
    if (!gamma && !lamp) return;
    if (gamma ? MonitorGanmaChange(nullptr) : LampOffTimeChange(nullptr)) {
        setEnabledMouseDownOnControl(true);
    } else if (editedField() != field) {
        // The gates stay closed, so the click that brought us here is swallowed. Taking the field
        // back ends no editing of the value just refused.
        mRefocusing = true;
        // The flag makes isCommitting true during the move, so the end of editing it causes is not
        // taken for another commit.
        mWindow->makeFirstResponder(field);
        mRefocusing = false;
    }
    // A refusal met here has already cost the user this press; the next OK must not be swallowed
    // as well.
    mCanClose = true;
}

// ---- window level

void ZEZ1800_PrefsDialog::windowDidBecomeKey(ui::Window* w) {
    // The level is put back unless an open panel is showing. Comparing first keeps the frequent
    // update callbacks from setting it again and again.
    if (w && !mShowOpenPanel && w->level() != kPrefsWindowLevel) w->setLevel(kPrefsWindowLevel);
}

void ZEZ1800_PrefsDialog::windowDidUpdate(ui::Window* w) { windowDidBecomeKey(w); }

// ---- helpers

std::string ZEZ1800_PrefsDialog::roundDownForString(const std::string& text, std::int32_t decimals) {
    return uim::settings::roundDownDecimal(text, decimals);
}

std::string ZEZ1800_PrefsDialog::deleteLastSlashAtPath(const std::string& path) {
    // The size test comes first, so back() is not called on an empty path and "/" stays whole. One
    // slash goes at a time: "/tmp//" becomes "/tmp/".
    if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
    return path;
}
