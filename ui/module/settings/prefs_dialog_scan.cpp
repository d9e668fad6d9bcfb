// The Scan tab: scanning without the main window, 16-bit output and large scans, what the main
// window does after a scan, the feeder's speed and paper order, and the automatic mode's document
// sizes. Every control writes its field of the working copy as soon as the user changes it.
#include <algorithm>

#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/settings/prefs_dialog.h"
#include "ui/module/settings/prefs_sections.h"
#include "ui/module/views/widgets/choice_widgets.h"
#include "ui/module/views/widgets/dialogs/dialog_names.h"
#include "ui/module/views/widgets/dialogs/preference_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

using namespace uim::settings;

namespace {

// AutoExit values of the after-scanning rows 0, 1, 2.
constexpr std::int32_t kAutoExitOfRow[] = {1, 0, 2};

// Inverse of kAutoExitOfRow: 1 gives row 0, 0 gives row 1, and whatever else is stored, 2
// included, gives row 2. The table and this function have to change together, or the dialog would
// show a different row from the one the user picked.
std::int32_t rowOfAutoExit(std::int32_t autoExit) { return autoExit == 1 ? 0 : autoExit == 0 ? 1 : 2; }

}  // namespace

// Builds the text key for a paper size. Number 33 has one key for all versions, and so does
// everything when there is no scanner info. Otherwise the newest matching version wins: size 5
// gives PAPERSIZE_1600_5 on a 1600 model and PAPERSIZE_5 on one before 1300. There is no 1400 set,
// so a 1400 model falls through to PAPERSIZE_1300_5.
std::string ZEZ1800_PrefsDialog::paperSizeKey(std::int32_t number) const {
    const std::string n = std::to_string(number);
    if (number == 33 || !mScannerInfo) return "PAPERSIZE_" + n;
    if (mScannerInfo->isVer1600Later()) return "PAPERSIZE_1600_" + n;
    if (mScannerInfo->isVer1500Later()) return "PAPERSIZE_1500_" + n;
    if (mScannerInfo->isVer1300Later()) return "PAPERSIZE_1300_" + n;
    return "PAPERSIZE_" + n;
}

// Builds the sections the scanner supports, adds them to the tab and then registers the handlers.
// Registration comes last because it needs the controls that the section builders create.
// Positions are not final here; setFrameScanView stacks the sections, and setDataToScanView fills
// in the values.
void ZEZ1800_PrefsDialog::createScanView() {
    mTabView->setScanTabViewLabel(text("SCAN"));
    const ZEZ1800_UIScannerInfo* info = mScannerInfo.get();
    // This is the union of the two conditions inside createScanView_UILess, so the section is not
    // built with a heading and no check box. A new check box there needs its condition added here
    // too.
    if (info && (info->isFAU() || (info->colorDocument() && info->isCIS()))) createScanView_UILess();
    if (info && (info->bitEnabled() || info->enableLargeScan())) createScanView_AdvancedMode();
    // The end-of-scan section is the one built for every scanner, even with no scanner info.
    createScanView_EndScan();
    if (info && info->isVer1300Later() && info->isADF() && info->adf_HighSpeed()) createScanView_ADFHighSpeed();
    // Paper order needs a two-sided feeder on top of the conditions for the speed section, and its
    // own ability flag.
    if (info && info->isVer1300Later() && info->isADF() && info->isTwoSidedADF() && info->adf_OrderRejection())
        createScanView_ADFOrderReject();
    if (info && (info->autoMode_ADFSize() || info->autoMode_ADFSize2())) createScanView_AutoModeSetting();
    for (const auto& view :
         {mUILessView, mAdvancedView, mAutoExitView, mADFHighSpeedView, mADFOrderRejectView, mAutoModeView}) {
        // Sections that were not built are null and leave no gap, as the later stacking works from
        // the same members.
        if (!view) continue;
        mTabView->setScanTabViewItem(view, view->frame());
        mMaxWidth = std::max(mMaxWidth, view->frame().maxX());
    }
    // The sender is passed as const void* because check boxes, radio groups and pop-ups have
    // unrelated control types.
    const auto on = [this](const char* name, const void* object,
                           void (ZEZ1800_PrefsDialog::*handler)(const ns::Notification&)) {
        observe(name, object, handler);
    };
    // Check boxes are optional, so the wrapper is tested before its inner control is fetched; a
    // missing one yields a null sender.
    const auto boxOf = [](const std::shared_ptr<ZEZ1800_UI_CheckBox>& b) -> const void* {
        return b ? b->getCheckBox().get() : nullptr;
    };
    const auto radioOf = [](const std::shared_ptr<ZEZ1800_UI_PREF_RadioButton>& r) -> const void* {
        return r ? r->getRadioBT().get() : nullptr;
    };
    on(kPrefColorModeCheckPost, boxOf(mColorModeCbx), &ZEZ1800_PrefsDialog::ColorModeCheck);
    on(kPrefSmallCropSizeCheckPost, boxOf(mSmallSizeCbx), &ZEZ1800_PrefsDialog::SmallCropSizeCheck);
    on(kPrefEnabledOutputBitCheckPost, boxOf(mBitEnabledCbx), &ZEZ1800_PrefsDialog::EnabledOutputBitCheck);
    on(kPrefEnabledLargeScanCheckPost, boxOf(mEnableLargeScanCbx), &ZEZ1800_PrefsDialog::EnabledLargeScanCheck);
    on(kPrefAutoExitRadioChangePost, radioOf(mAutoExitRadio), &ZEZ1800_PrefsDialog::AutoExitRadioChange);
    on(kPrefAutoExitCheckPost, boxOf(mAutoExitCbx), &ZEZ1800_PrefsDialog::AutoExitCheck);
    on(kPrefADFHighSpeedRadioChangePost, radioOf(mADFHighSpeedRadio), &ZEZ1800_PrefsDialog::ADFHighSpeedRadioChange);
    on(kPrefADFOrderRejectionRadioChangePost, radioOf(mADFOrderRejectRadio),
       &ZEZ1800_PrefsDialog::ADFOrderRejectionRadioChange);
    // The pop-ups have no helper like boxOf, so the test for a missing wrapper is written out
    // here.
    on(zez1800::dialogs::kPrefADFDocSizeChangePost,
       mADFPaperSizePopup ? mADFPaperSizePopup->getPopupBT().get() : nullptr,
       &ZEZ1800_PrefsDialog::ADFPaperSizePopupChange);
    on(zez1800::dialogs::kPrefADFDocSizeDuplexChangePost,
       mADFPaperSizeDuplexPopup ? mADFPaperSizeDuplexPopup->getPopupBT().get() : nullptr,
       &ZEZ1800_PrefsDialog::ADFPaperSizeDuplexPopupChange);
}

// Rows are added from the bottom up, which is why the heading comes last. Callers must make sure
// mScannerInfo is set, and the two abilities are tested again because a scanner may have just one
// of them.
void ZEZ1800_PrefsDialog::createScanView_UILess() {
    SectionBuilder section;
    if (mScannerInfo->isFAU()) {
        mSmallSizeCbx = makeCheckBox(kPrefSmallCropSizeCheckPost, "mSmallSizeCbx");
        section.checkBoxRow(*mSmallSizeCbx, text("PREF_CHK_THUMB_SMALL"));
    }
    if (mScannerInfo->colorDocument() && mScannerInfo->isCIS()) {
        mColorModeCbx = makeCheckBox(kPrefColorModeCheckPost, "mColorModeCbx");
        section.checkBoxRow(*mColorModeCbx, text("PREF_CHK_COLORMODE"));
    }
    mNoWindowTitle = std::make_shared<ZEZ1800_UI_PREF_Text>();
    mNoWindowTitle->getText()->setIdentifier("mNoWindowTitle");
    section.title(*mNoWindowTitle, text("PREF_LABEL_WITHOUTWINDOW"), 300);
    mUILessView = section.finish(mUILessSep);
    mUILessView->setIdentifier("mUILessView");
}

// Large scans end up in the lower row and 16-bit output above it. createScanView calls this when
// at least one of the two is available.
void ZEZ1800_PrefsDialog::createScanView_AdvancedMode() {
    SectionBuilder section;
    if (mScannerInfo->enableLargeScan()) {
        mEnableLargeScanCbx = makeCheckBox(kPrefEnabledLargeScanCheckPost, "mEnableLargeScanCbx");
        section.checkBoxRow(*mEnableLargeScanCbx, text("PREF_CHK_ENABLE_LARGESIZE"));
    }
    if (mScannerInfo->bitEnabled()) {
        mBitEnabledCbx = makeCheckBox(kPrefEnabledOutputBitCheckPost, "mBitEnabledCbx");
        section.checkBoxRow(*mBitEnabledCbx, text("PREF_CHK_ENABLE16BIT"));
    }
    // Scanners before 1400 get the check boxes without a heading.
    if (mScannerInfo->isVer1400Later()) {
        mAdvancedTitle = std::make_shared<ZEZ1800_UI_PREF_Text>();
        mAdvancedTitle->getText()->setIdentifier("mAdvancedTitle");
        section.title(*mAdvancedTitle, text("PREF_ADVANCED_LABEL"), 300);
    }
    mAdvancedView = section.finish(mAdvancedSep);
    mAdvancedView->setIdentifier("mAdvancedView");
}

// Creates either mAutoExitRadio or mAutoExitCbx, never both, so the filling and tool tip code
// tests for each. Both controls edit the same AutoExit value; the check box can express 1 and 0
// but not the third choice, 2.
void ZEZ1800_PrefsDialog::createScanView_EndScan() {
    const bool ver1400 = mScannerInfo && mScannerInfo->isVer1400Later();
    SectionBuilder section;
    if (mScannerInfo && mScannerInfo->closeSelect()) {
        // Rows 0, 1 and 2 must stay in the order of kAutoExitOfRow: close is stored as 1, stay
        // open as 0, and select as 2.
        mAutoExitRadio =
            makeRadioGroup(kPrefAutoExitRadioChangePost, "mAutoExitRadio",
                           {ver1400 ? captioned(text("PREF_RADIO_AUTOCLOSE_1400")) : text("PREF_RADIO_CLOSE_AUTO"),
                            ver1400 ? captioned(text("PREF_RADIO_CLOSE_NO_1400")) : text("PREF_RADIO_CLOSE_NO"),
                            text("PREF_RADIO_CLOSE_SELECT")});
        section.radioGroup(*mAutoExitRadio,
                           ver1400 ? captioned(text("PREF_LABEL_AUTOCLOSE_1400")) : text("PREF_LABEL_AUTOCLOSE"));
    } else {
        mAutoExitCbx = makeCheckBox(kPrefAutoExitCheckPost, "mAutoExitCbx");
        section.checkBoxRow(*mAutoExitCbx, text("PREF_CHK_AUTOCLOSE_1200"));
    }
    mAutoExitView = section.finish(mAutoExitSep);
    mAutoExitView->setIdentifier("mAutoExitView");
}

void ZEZ1800_PrefsDialog::createScanView_ADFHighSpeed() {
    // The row index itself is stored: 0 for normal speed, 1 for high speed.
    mADFHighSpeedRadio = makeRadioGroup(kPrefADFHighSpeedRadioChangePost, "mADFHighSpeedRadio",
                                        {text("PREF_RADIO_ADF_SPEED_NORMAL"), text("PREF_RADIO_ADF_SPEED_HIGHSPEED")});
    SectionBuilder section;
    section.radioGroup(*mADFHighSpeedRadio, text("PREF_LABEL_ADF_SPEED"));
    mADFHighSpeedView = section.finish(mADFHighSpeedSep);
    mADFHighSpeedView->setIdentifier("mADFHighSpeedView");
}

void ZEZ1800_PrefsDialog::createScanView_ADFOrderReject() {
    // Stored as the row index as well, with high speed as 0 and line order as 1.
    mADFOrderRejectRadio = makeRadioGroup(kPrefADFOrderRejectionRadioChangePost, "mADFOrderRejectRadio",
                                          {text("PREF_RADIO_ADF_ORDER_HIGHSPEED"), text("PREF_RADIO_ADF_ORDER_LINE")});
    SectionBuilder section;
    section.radioGroup(*mADFOrderRejectRadio, text("PREF_LABEL_ADF_ORDER"));
    mADFOrderRejectView = section.finish(mADFOrderRejectSep);
    mADFOrderRejectView->setIdentifier("mADFOrderRejectView");
}

// Builds one or two paper size pop-ups, the two-sided one in the lower row. Each item carries its
// paper number, and selecting and saving go by that number, so the list order may change without
// affecting stored settings.
void ZEZ1800_PrefsDialog::createScanView_AutoModeSetting() {
    const auto fill = [this](ZEZ1800_UI_PopupButton& popup, const cf::Array& numbers) {
        for (const cf::Value& v : numbers) {
            // Entries that are not numbers are skipped. This does not shift the meaning of the
            // remaining items, because they are not identified by position.
            if (!v.isNumber()) continue;
            const auto number = static_cast<std::int32_t>(v.intValue());
            popup.addPopupItemWithTitle(text(paperSizeKey(number).c_str()), number);
        }
    };
    SectionBuilder section;
    if (mScannerInfo->autoMode_ADFSize2()) {
        mADFPaperSizeDuplexPopup = std::make_shared<ZEZ1800_UI_PREF_ADFDocSizeDuplexPopUp>();
        mADFPaperSizeDuplexPopup->getPopupBT()->setIdentifier("mADFPaperSizeDuplexPopup");
        fill(*mADFPaperSizeDuplexPopup, mScannerInfo->autoMode_ADFSizeList2());
        section.popupRow(*mADFPaperSizeDuplexPopup, text("PREF_FULLAUTO_BISIDE"));
    }
    if (mScannerInfo->autoMode_ADFSize()) {
        mADFPaperSizePopup = std::make_shared<ZEZ1800_UI_PREF_ADFDocSizePopUp>();
        mADFPaperSizePopup->getPopupBT()->setIdentifier("mADFPaperSizePopup");
        fill(*mADFPaperSizePopup, mScannerInfo->autoMode_ADFSizeList());
        section.popupRow(*mADFPaperSizePopup, text("PREF_FULLAUTO_ONESIDE"));
    }
    mAutoModeTitle = std::make_shared<ZEZ1800_UI_PREF_Text>();
    mAutoModeTitle->getText()->setIdentifier("mAutoModeTitle");
    section.title(*mAutoModeTitle, text("PREF_FULLAUTO_LABEL"), 320);
    mAutoModeView = section.finish(mAutoModeSep);
    mAutoModeView->setIdentifier("mAutoModeView");
}

// Places the sections and then moves the paper size pop-ups to the right edge. It reads the tab
// view's content width, so the tab view must already have its size.
void ZEZ1800_PrefsDialog::setFrameScanView() {
    using Pair = std::pair<NoFocusViewC1400*, ZEZ1800_UI_Separator*>;
    const Pair uiLess{mUILessView.get(), mUILessSep.get()}, advanced{mAdvancedView.get(), mAdvancedSep.get()},
        endScan{mAutoExitView.get(), mAutoExitSep.get()};
    const Pair speed{mADFHighSpeedView.get(), mADFHighSpeedSep.get()},
        order{mADFOrderRejectView.get(), mADFOrderRejectSep.get()}, autoMode{mAutoModeView.get(), mAutoModeSep.get()};
    // From 1400 on, the end-of-scan section leads the list; before that it follows the no-window
    // and advanced sections. Sections that were not built are passed as null pairs.
    if (mScannerInfo && mScannerInfo->isVer1400Later())
        stackSections({endScan, uiLess, advanced, speed, order, autoMode});
    else
        stackSections({uiLess, advanced, endScan, speed, order, autoMode});
    // Two units are kept free at the right edge. With a content width of 500, right is 498 and a
    // pop-up 120 wide moves to x = 378.
    const double right = mTabView->getTabView()->contentRect().width() - 2;
    // The casts give both pointers the shared base type, which the braced list needs to have a
    // single element type.
    for (ZEZ1800_UI_PopupButton* popup : {static_cast<ZEZ1800_UI_PopupButton*>(mADFPaperSizePopup.get()),
                                          static_cast<ZEZ1800_UI_PopupButton*>(mADFPaperSizeDuplexPopup.get())}) {
        if (!popup) continue;
        const ui::Rect f = popup->getPopupBTRect();
        popup->setPopupBTRect(right - f.width(), f.minY(), f.width(), f.height());
    }
}

// Copies the working copy into the controls that exist and works out which of them the current
// mode allows. A control that is greyed out still shows its stored value. Tool tips are applied at
// the end, once the states are set.
void ZEZ1800_PrefsDialog::setDataToScanView() {
    const ZEZ1800_UIScannerInfo* info = mScannerInfo.get();
    if (!info) return;
    if (mColorModeCbx) {
        mColorModeCbx->check(mTempPrefs->getColorModeWhenUIOff());
        mColorModeCbx->setEnabled(info->isCIS());
    }
    if (mSmallSizeCbx) {
        mSmallSizeCbx->check(mTempPrefs->getSmallThumbanilWhenUIOff());
        // Before 1500 the small crop setting can be changed only in film mode. A 1400 FAU model in
        // document mode shows the box greyed out; a 1500 one leaves it usable.
        mSmallSizeCbx->setEnabled(info->isFAU() && (info->isVer1500Later() || mFilmMode));
    }
    if (mBitEnabledCbx) {
        mBitEnabledCbx->check(mTempPrefs->getBitEnabled());
        // 16-bit output starts disabled and is allowed by source. In film mode it is blocked only
        // for a zoom scan outside thumbnail mode. In document mode a scanner that is not an MFP
        // may use it, while an MFP needs version 1500 or later.
        bool enabled = false;
        if (info->bitEnabled()) {
            if (mFilmMode)
                enabled = !(mZoomScan && !mThumbnailMode);
            else
                enabled = !info->isMFP() || info->isVer1500Later();
        }
        mBitEnabledCbx->setEnabled(enabled);
    }
    if (mEnableLargeScanCbx) {
        mEnableLargeScanCbx->check(mTempPrefs->getEnableLargeScan());
        mEnableLargeScanCbx->setEnabled(true);
    }
    if (mAutoExitRadio) {
        // The stored value is not a row number, so it goes through the mapping: AutoExit 1 selects
        // row 0 and AutoExit 0 selects row 1.
        mAutoExitRadio->selectItemAtIndex(rowOfAutoExit(mTempPrefs->getAutoExit()));
        mAutoExitRadio->setEnabled(true);
    }
    if (mAutoExitCbx) {
        // Only 1 counts as checked. A stored 2 appears unchecked and stays 2 until the user clicks
        // the box, when AutoExitCheck replaces it with 1 or 0.
        mAutoExitCbx->check(mTempPrefs->getAutoExit() == 1);
        mAutoExitCbx->setEnabled(true);
    }
    if (mADFHighSpeedRadio) mADFHighSpeedRadio->selectItemAtIndex(mTempPrefs->getADF_HighSpeed());
    if (mADFOrderRejectRadio) mADFOrderRejectRadio->selectItemAtIndex(mTempPrefs->getADF_OrderRejection());
    // Selects by paper number, matching getRepresentedNumber in the change handlers.
    if (mADFPaperSizePopup) mADFPaperSizePopup->selectAtRepresentedNumber(mTempPrefs->getAutoMode_ADFSize());
    if (mADFPaperSizeDuplexPopup)
        mADFPaperSizeDuplexPopup->selectAtRepresentedNumber(mTempPrefs->getAutoMode_ADFSize_TwoSide());
    setEnabledToolTipsScanView();
}

// The tips in a list belong to rows by position, so they must follow the order of the titles given
// when the group was built. Controls that were not built are skipped.
void ZEZ1800_PrefsDialog::setEnabledToolTipsScanView() {
    const bool ver1400 = mScannerInfo && mScannerInfo->isVer1400Later();
    const bool ver1600 = mScannerInfo && mScannerInfo->isVer1600Later();
    const auto box = [](const std::shared_ptr<ZEZ1800_UI_CheckBox>& b, const std::string& tip) {
        if (b) applyToolTip(*b->getCheckBox(), tip);
    };
    box(mColorModeCbx, toolTip("TT_PGPREF_HIDEFINITION"));
    // The same check box has different help text from version 1600 on.
    box(mSmallSizeCbx, toolTip(ver1600 ? "TT_PGPREF_THUMB_FILM_CHK" : "TT_PGPREF_THUMB_SIZE_SMALL"));
    box(mBitEnabledCbx, toolTip("TT_PGPREF_ENABLE16BIT"));
    box(mEnableLargeScanCbx, toolTip("TT_PGPREF_ENABLE_LARGESIZE"));
    box(mAutoExitCbx, toolTip("TT_PGPREF_AUTOCLOSE_TV"));
    // The version test repeats the one used for the row titles, so captioned titles get the
    // captioned tips.
    if (mAutoExitRadio)
        applyRowToolTips(
            *mAutoExitRadio,
            {ver1400 ? captioned(toolTip("TT_PGPREF_AUTOCLOSE_TV_1400")) : toolTip("TT_PGPREF_AUTOCLOSE_TV"),
             ver1400 ? captioned(toolTip("TT_PGPREF_AUTOCLOSE_NO_1400")) : toolTip("TT_PGPREF_AUTOCLOSE_NO"),
             toolTip("TT_PGPREF_AUTOCLOSE_SELECT")});
    if (mADFHighSpeedRadio)
        applyRowToolTips(*mADFHighSpeedRadio,
                         {toolTip("TT_PGPREF_ADF_SPEED_NORMAL"), toolTip("TT_PGPREF_ADF_SPEED_HIGHSPEED")});
    if (mADFOrderRejectRadio)
        applyRowToolTips(*mADFOrderRejectRadio,
                         {toolTip("TT_PGPREF_ADF_ORDER_HIGHSPEED"), toolTip("TT_PGPREF_ADF_ORDER_LINE")});
    if (mADFPaperSizePopup) applyToolTip(*mADFPaperSizePopup->getPopupBT(), toolTip("TT_PGPREF_ADF_ONESIDE_CMB"));
    if (mADFPaperSizeDuplexPopup)
        applyToolTip(*mADFPaperSizeDuplexPopup->getPopupBT(), toolTip("TT_PGPREF_ADF_BISIDE_CMB"));
}

void ZEZ1800_PrefsDialog::ColorModeCheck(const ns::Notification&) {
    if (mTempPrefs && mColorModeCbx) mTempPrefs->setColorModeWhenUIOff(mColorModeCbx->isChecked());
}

void ZEZ1800_PrefsDialog::SmallCropSizeCheck(const ns::Notification&) {
    if (mTempPrefs && mSmallSizeCbx) mTempPrefs->setSmallThumbanilWhenUIOff(mSmallSizeCbx->isChecked());
}

void ZEZ1800_PrefsDialog::EnabledOutputBitCheck(const ns::Notification&) {
    if (mTempPrefs && mBitEnabledCbx) mTempPrefs->setBitEnabled(mBitEnabledCbx->isChecked());
}

// Switching large scans on shows a message first; switching them off is silent. The message does
// not offer a way back here: the value is stored in both cases.
void ZEZ1800_PrefsDialog::EnabledLargeScanCheck(const ns::Notification&) {
    if (!mTempPrefs || !mEnableLargeScanCbx) return;
    const bool on = mEnableLargeScanCbx->isChecked();
    if (on) {
        MES_ShowMessageMainThreadMode(kMessageLargeScan);
        // Brings the dialog back to the front after the message.
        if (mWindow) mWindow->makeKeyAndOrderFront();
    }
    mTempPrefs->setEnableLargeScan(on);
}

void ZEZ1800_PrefsDialog::AutoExitRadioChange(const ns::Notification&) {
    if (!mTempPrefs || !mAutoExitRadio) return;
    const std::int32_t row = mAutoExitRadio->selectedItemIndex();
    // The range test protects the table lookup. If no row is selected and the index is negative,
    // the stored value stays as it was.
    if (row >= 0 && row < 3) mTempPrefs->setAutoExit(kAutoExitOfRow[row]);
}

void ZEZ1800_PrefsDialog::AutoExitCheck(const ns::Notification&) {
    // The check box writes the same values as the first two radio rows: 1 to close, 0 to stay
    // open.
    if (mTempPrefs && mAutoExitCbx) mTempPrefs->setAutoExit(mAutoExitCbx->isChecked() ? 1 : 0);
}

void ZEZ1800_PrefsDialog::ADFHighSpeedRadioChange(const ns::Notification&) {
    // No mapping is needed, since setDataToScanView selects the row straight from this value.
    if (mTempPrefs && mADFHighSpeedRadio) mTempPrefs->setADF_HighSpeed(mADFHighSpeedRadio->selectedItemIndex());
}

void ZEZ1800_PrefsDialog::ADFOrderRejectionRadioChange(const ns::Notification&) {
    if (mTempPrefs && mADFOrderRejectRadio)
        mTempPrefs->setADF_OrderRejection(mADFOrderRejectRadio->selectedItemIndex());
}

void ZEZ1800_PrefsDialog::ADFPaperSizePopupChange(const ns::Notification&) {
    // Saves the paper number attached to the item and not its position in the list.
    if (mTempPrefs && mADFPaperSizePopup) mTempPrefs->setAutoMode_ADFSize(mADFPaperSizePopup->getRepresentedNumber());
}

void ZEZ1800_PrefsDialog::ADFPaperSizeDuplexPopupChange(const ns::Notification&) {
    if (mTempPrefs && mADFPaperSizeDuplexPopup)
        mTempPrefs->setAutoMode_ADFSize_TwoSide(mADFPaperSizeDuplexPopup->getRepresentedNumber());
}
