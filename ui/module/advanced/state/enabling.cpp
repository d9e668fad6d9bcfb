// Disabling and enabling the whole advanced tab, and the mouse-down gates of its controls and of
// the floating dialogs.
#include "platform/ui/tab_view.h"
#include "ui/controls/crop_views.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/adjust/color_balance_dialog.h"
#include "ui/module/adjust/finalreview/final_review_dialog.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/protocol/names.h"
#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/adjust/threshold/threshold_dialog.h"
#include "ui/module/adjust/tonebc/tone_bc_dialog.h"
#include "ui/module/adjust/tonecurve/tone_curve_dialog.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/thumbnail_views.h"
#include "ui/module/views/widgets/base_widgets.h"

namespace {

// Calls f on each pop-up, button and field of the calibration group that the scanner offers; on
// generation 310 only outside film mode.
template <class Mode, class F>
void forCalibrationGroup(Mode& m, F&& f) {
    // Each call passes one control and a null in the other slot, and even that control is null
    // when its view has not been created, so f has to test both arguments. With manual but not
    // always-on calibration, f runs twice: once for the open button and once for the calibration
    // button. Both gates in this unit go through here, which keeps them on the same set of
    // controls.
    const auto& info = m.mScannerInfo;
    if (!info || !info->calibration()) return;
    if (info->isVer310() && m.isFilmMode()) return;
    f(m.mCalibrationOpenBtn ? m.mCalibrationOpenBtn->getPushBT().get() : nullptr, nullptr);
    if (info->manualCalibration()) f(m.mCalibrationBtn ? m.mCalibrationBtn->getPushBT().get() : nullptr, nullptr);
    if (info->alwaysCalibration()) f(nullptr, m.mCalibrationPopup ? m.mCalibrationPopup->getPopupBT().get() : nullptr);
}

}  // namespace

// Disabling and enabling are not mirror images. Disabling switches off the listed widgets one by
// one and lays a view over the window, while enabling removes that view and leaves the state of
// the single controls to the refresh in setValueOfSelectedCrop(0). A control added to the tab
// therefore needs an entry in step 7 here. Once the window's close flag is set, nothing is
// touched, not even the modal state.
void ZEZ1800_ExtendMode::setEnabledAllControl(bool enable) {
    log(enable ? "setEnabledAllControl:1" : "setEnabledAllControl:0");
    // A missing window is allowed: the close test is skipped, the dialogs and controls are still
    // handled, and the later window steps test the pointer again.
    ZEZ1800_MainWindow* window = mMainWindow ? mMainWindow->getWindow().get() : nullptr;
    // 1.
    if (window && window->getCloseFlg()) return;
    // 2.
    if (!isThumbnailMode()) {
        // With multi-crop on, several crops can be selected, so the timer is switched on every
        // selected one that has a view. Otherwise the focused crop alone is concerned.
        if (mMultiCrop) {
            for (const auto& crop : mCropList)
                if (crop->isMultiCrop() && crop->isSelected() && crop->getCropView())
                    crop->getCropView()->runTimer(enable);
        } else if (auto focus = getFocusCrop(); focus && focus->getCropView()) {
            focus->getCropView()->runTimer(enable);
        }
    }
    // 3.
    enable ? closeModalDialog() : showModalDialog();
    // 4.
    if (mToneBCDialog) mToneBCDialog->setEnabledAllControl(enable);
    // The dialogs are created independently of each other, so each pointer is tested by itself and
    // a missing one does not stop the rest.
    if (mHistogramDialog) mHistogramDialog->setEnabledAllControl(enable);
    if (mToneCurveDialog) mToneCurveDialog->setEnabledAllControl(enable);
    if (mFinalReviewDialog) mFinalReviewDialog->setEnabledAllControl(enable);
    if (mThresholdDialog) mThresholdDialog->setEnabledAllControl(enable);
    if (mInfoDialog) mInfoDialog->setEnabledAllControl(enable);
    if (mColorBalanceDialog) mColorBalanceDialog->setEnabledAllControl(enable);
    // 5.
    if (window) window->setEnabled(enable);
    if (mPreview && mPreview->getImageView()) mPreview->getImageView()->setEnabled(enable);
    if (enable) {
        // 6.
        if (mDisabledView) {
            // The view has to leave its superview before the pointer is dropped. The empty pointer
            // is also what lets the next disabling create a new cover.
            mDisabledView->removeFromSuperview();
            mDisabledView.reset();
        }
        // This refresh stands in for a list of setEnabled(true) calls, which could switch on
        // controls that do not apply to the current source or scanner.
        setValueOfSelectedCrop(0);
    } else {
        // 7.
        const auto off = [](auto& widget) {
            // The lambda is generic because the widgets have unrelated types. A null widget is
            // skipped, so the list can name controls that this tab did not create.
            if (widget) widget->setEnabled(false);
        };
        off(mFavoritePopup), off(mImgSrcPopup), off(mPaperSizePopup), off(mFilmSizePopup), off(mOrientationBtn);
        off(mColorModePopup), off(mInSizeWTextF), off(mFixRatioBtn), off(mInSizeHTextF), off(mUnitPopup);
        off(mResComboBox), off(mOutSizePopup), off(mOutSizeWTextF), off(mOutSizeHTextF), off(mMagnification);
        off(mDirectionBtn), off(mDataSizeTextF);
        off(mAutoTonePopup), off(mColorAdjustPopup), off(mCopyGammaPopup), off(mUnsharpPopup), off(mDescreenPopup);
        off(mRdcDustPopup), off(mRemoveDustPopup), off(mReduceDustFAUPopup), off(mFdCorctPopup), off(mGrCorctPopup);
        off(mBlCorctPopup), off(mBookCorctPopup);
        off(mExposureOpenBtn), off(mExposureCbx), off(mExposureField), off(mExposureBtns);
        // These two are touched only when the scanner reports the high-quality mode. The
        // mouse-down gate below uses the same condition.
        if (mScannerInfo && mScannerInfo->highQualityMode()) off(mScanSettingOpenBtn), off(mHighQualityPopup);
        forCalibrationGroup(*this, [](NoFocusButtonC1400* button, CUIM_PopUpButtonC1400* popup) {
            if (button) button->setEnabled(false);
            if (popup) popup->setEnabled(false);
        });
        off(mColorBalanceBtn), off(mContrastBtn), off(mHistogramBtn), off(mToneCurveBtn), off(mFinalReviewBtn);
        off(mThresholdBtn), off(mToneCurvePopup), off(mToneResetBtn);
        off(mZoomBtn), off(mPrevBtn), off(mScanBtn), off(mPrefBtn), off(mCloseWindowBtn);
        // The toolbar is told the mode as well, since its controls are switched by its own method
        // and not by the list above.
        if (mToolbar) mToolbar->setAllEnabledControl(false, uim::modes::kUIModeAdvanced);
        setEnabledToolTips();
        // The test for an existing cover makes a repeated disabling harmless: a second call with
        // false would otherwise add another view, and the enabling call removes just the one held
        // in mDisabledView.
        if (!mDisabledView && window && window->contentView()) {
            mDisabledView = std::make_shared<DisabledViewC1400>(window->contentView()->frame());
            window->contentView()->addSubview(mDisabledView);
        }
    }
    // 8.
    if (window) window->display();
}

// Sets the mouse-down and menu switches of the inner views and leaves their enabled state alone,
// so it works independently of setEnabledAllControl(). Composite controls are reached through
// their getters, because the switch sits on the inner button, field or stepper and not on the
// wrapper. True opens the controls, false closes them.
void ZEZ1800_ExtendMode::setEnabledMouseDownOnControl(bool open) {
    log(open ? "setEnabledMouseDownOnControl:1" : "setEnabledMouseDownOnControl:0");
    // The wrapper pointer is tested but the inner view is not, so a created wrapper must already
    // hold its inner view. The same precondition applies to the two lambdas that follow.
    const auto menu = [open](const auto& popup) {
        if (popup) popup->getPopupBT()->setMenuOnOff(open);
    };
    const auto push = [open](const auto& button) {
        if (button) button->getPushBT()->setDownOnOff(open);
    };
    const auto field = [open](const auto& widget) {
        if (widget) widget->getNumberTxtF()->setDownOnOff(open);
    };
    menu(mFavoritePopup), menu(mImgSrcPopup), menu(mPaperSizePopup), menu(mFilmSizePopup);
    push(mOrientationBtn);
    menu(mColorModePopup);
    field(mInSizeWTextF);
    if (mFixRatioBtn) mFixRatioBtn->getIconOnOffBT()->setDownOnOff(open);
    field(mInSizeHTextF);
    menu(mUnitPopup);
    // The resolution box is both a number field and a pop-up, so it needs both switches. With one
    // of them left out, the other half would still take clicks.
    field(mResComboBox), menu(mResComboBox);
    menu(mOutSizePopup);
    // Field and stepper change the same value and are switched together. The exposure field below
    // is handled in the same way.
    if (mMagnification) {
        mMagnification->getNumberTxtF()->setDownOnOff(open);
        mMagnification->getStepper()->setDownOnOff(open);
    }
    field(mOutSizeWTextF), field(mOutSizeHTextF);
    if (mDirectionBtn) mDirectionBtn->getIconBT()->setDownOnOff(open);
    menu(mAutoTonePopup), menu(mColorAdjustPopup), menu(mCopyGammaPopup), menu(mUnsharpPopup), menu(mDescreenPopup);
    menu(mRdcDustPopup), menu(mRemoveDustPopup), menu(mReduceDustFAUPopup), menu(mFdCorctPopup), menu(mGrCorctPopup);
    menu(mBlCorctPopup), menu(mBookCorctPopup);
    push(mExposureOpenBtn);
    if (mExposureCbx) mExposureCbx->getCheckBox()->setDownOnOff(open);
    if (mExposureField) {
        mExposureField->getNumberTxtF()->setDownOnOff(open);
        mExposureField->getStepper()->setDownOnOff(open);
    }
    if (mExposureBtns) {
        mExposureBtns->getApplyBT()->setDownOnOff(open);
        mExposureBtns->getResetBT()->setDownOnOff(open);
    }
    if (mScannerInfo && mScannerInfo->highQualityMode()) push(mScanSettingOpenBtn), menu(mHighQualityPopup);
    forCalibrationGroup(*this, [open](NoFocusButtonC1400* button, CUIM_PopUpButtonC1400* popup) {
        if (button) button->setDownOnOff(open);
        if (popup) popup->setMenuOnOff(open);
    });
    // The list holds the addresses of the shared pointers, so no pointer is copied. This form
    // needs all five members to have the same type, which is why the threshold button, with a
    // different inner getter, stands apart.
    for (const auto* colour : {&mColorBalanceBtn, &mContrastBtn, &mHistogramBtn, &mToneCurveBtn, &mFinalReviewBtn})
        if (*colour) (*colour)->getIconCGBT()->setDownOnOff(open);
    if (mThresholdBtn) mThresholdBtn->getIconBT()->setDownOnOff(open);
    menu(mToneCurvePopup);
    push(mToneResetBtn);
    push(mZoomBtn);
    if (mPrevBtn) mPrevBtn->getColorPushBT()->setDownOnOff(open);
    if (mScanBtn) mScanBtn->getColorPushBT()->setDownOnOff(open);
    push(mPrefBtn), push(mCloseWindowBtn);
    // Closing also blocks changing the tab, which would otherwise be a way out of this view while
    // its controls are shut.
    if (mMainTab && mMainTab->getTabView()) mMainTab->getTabView()->setChangeOnOff(open);
    if (mPreview && mPreview->getImageView()) mPreview->getImageView()->setDownOnOff(open);
    for (auto it = mThumbnailList.rbegin(); it != mThumbnailList.rend(); ++it) {
        const auto& thumbnail = *it;
        // A thumbnail may lack any of its three parts, so each is tested alone.
        if (thumbnail->getCheckBox()) thumbnail->getCheckBox()->setDownOnOff(open);
        if (thumbnail->getPreviewView()) thumbnail->getPreviewView()->setDownOnOff(open);
        if (thumbnail->getFrameView()) thumbnail->getFrameView()->setDownOnOff(open);
    }
    if (mNextThumbnailBtn) {
        mNextThumbnailBtn->getNextBT()->setDownOnOff(open);
        mNextThumbnailBtn->getBackBT()->setDownOnOff(open);
    }
    if (mToolbar) mToolbar->setEnabledMouseDownOnControl(open);
    // The floating dialogs are notified only while the main window is the key window. When another
    // window is key, they get no message from this call.
    if (mMainWindow && mMainWindow->getWindow() && mMainWindow->getWindow()->isKeyWindow())
        setEnabledMouseDownOnOtherWindow(open);
}

void ZEZ1800_ExtendMode::setEnabledMouseDownOnOtherWindow(bool open) {
    // The dialogs are reached by notification, so this class needs no list of those that listen.
    // True posts kMainFixToDlg and false posts kMainChgToDlg.
    ns::NotificationCenter::defaultCenter().post(open ? adjust::kMainFixToDlg : adjust::kMainChgToDlg, this);
}

// Notification handler that can only open the gate. The content of the notification is ignored.
void ZEZ1800_ExtendMode::controlSetYes(const ns::Notification&) { setEnabledMouseDownOnControl(true); }
