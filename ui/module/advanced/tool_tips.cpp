// The tool tips of the advanced tab's controls, kept in step with their enabled state: a control
// keeps the first tip it got until it is disabled; four controls whose tip depends on the tab's
// state get theirs afresh at every call.
#include <string>

#include "ui/module/advanced/extend_mode.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/widgets/base_widgets.h"

namespace {

// The string table that tipText looks every key up in.
constexpr const char* kToolTipsTable = "ToolTips";

// The inner control of a widget, or none when the widget was not created.
template <class W>
ui::Control* popupOf(const std::shared_ptr<W>& w) {
    // The widget and its inner control may each be absent. Either case gives a null pointer, which
    // the two rules in setEnabledToolTips skip, so the calls there need no checks of their own.
    return w ? w->getPopupBT().get() : nullptr;
}
template <class W>
ui::Control* pushOf(const std::shared_ptr<W>& w) {
    return w ? w->getPushBT().get() : nullptr;
}
template <class W>
ui::Control* numberOf(const std::shared_ptr<W>& w) {
    return w ? w->getNumberTxtF().get() : nullptr;
}
template <class W>
ui::Control* iconOf(const std::shared_ptr<W>& w) {
    return w ? w->getIconBT().get() : nullptr;
}
template <class W>
ui::Control* iconCGOf(const std::shared_ptr<W>& w) {
    return w ? w->getIconCGBT().get() : nullptr;
}
template <class W>
ui::Control* colorPushOf(const std::shared_ptr<W>& w) {
    return w ? w->getColorPushBT().get() : nullptr;
}

}  // namespace

// Walks the tab's controls and applies one of two rules to each, going by whether the control is
// enabled at that moment. It has to run again after controls are enabled or disabled, or after the
// state behind a state-dependent tip changes, because nothing here watches for such changes.
void ZEZ1800_ExtendMode::setEnabledToolTips() {
    log("setEnabledToolTips");
    const ZEZ1800_UIScannerInfo* info = mScannerInfo.get();
    const auto tipText = [this](const char* key) -> std::string {
        // Without a string source, or without an entry for the key, the tip becomes the
        // missing-text string, so an enabled control still gets a tip. That text then counts as a
        // tip for the general rule, which keeps it until the control is disabled.
        if (!mLSobj) return uim::kMissingText;
        return mLSobj->ls_localizedStringForKey(key, kToolTipsTable).value_or(uim::kMissingText);
    };
    // General rule: an enabled control without a tip gets one, a disabled one loses its tips.
    const auto general = [&](ui::Control* c, const char* key) {
        if (!c) return;
        if (!c->isEnabled())
            c->removeAllToolTips();
        else if (!c->hasToolTip())
            c->setToolTip(tipText(key));
    };
    // State rule: an enabled control gets the tip of the current state, even over its own.
    const auto state = [&](ui::Control* c, const char* key) {
        if (!c) return;
        if (!c->isEnabled())
            c->removeAllToolTips();
        else
            c->setToolTip(tipText(key));
    };
    // Without a scanner record all three are false, and the controls get the tips of the earlier
    // generations.
    const bool v1400 = info && info->isVer1400Later();
    const bool v1600 = info && info->isVer1600Later();
    const bool v1800 = info && info->isVer1800Later();

    general(popupOf(mFavoritePopup), "TT_PGADV_FAV_CMB");
    general(popupOf(mImgSrcPopup), "TT_SP_CMB_SOURCESELECT");
    general(popupOf(mPaperSizePopup), "TT_PGADV_PAPERSIZE_CMB");
    general(popupOf(mFilmSizePopup), v1600 ? "TT_PGADV_FILMSIZE_CMB_1600" : "TT_PGADV_FILMSIZE_CMB");
    general(pushOf(mOrientationBtn), v1400 ? "TT_ADFDLG_BTN_1400" : "TT_ADFDLG_BTN");
    general(popupOf(mColorModePopup), "TT_PGADV_COLOR_CMB");
    general(numberOf(mInSizeWTextF), "TT_PGADV_SELECT_W_EDT");
    general(numberOf(mInSizeHTextF), "TT_PGADV_SELECT_H_EDT");
    general(mFixRatioBtn ? mFixRatioBtn->getIconOnOffBT().get() : nullptr, "TT_PGADV_WHCHAIN_BTN");
    general(popupOf(mUnitPopup), "TT_PGADV_UNITS_CMB");
    // The condition groups as (mMultiCrop || isADFMode()) ? multi tip : plain tip, so either one
    // is enough for the multi tip. Both can change while the field stays enabled, hence the state
    // rule.
    state(numberOf(mResComboBox), mMultiCrop || isADFMode() ? "TT_PGADV_RES_CMB_MULTI_TIP" : "TT_PGADV_RES_CMB");
    general(popupOf(mOutSizePopup), "TT_PGADV_OUTPUTSIZE_CMB");
    general(numberOf(mOutSizeWTextF), "TT_PGADV_PRINT_W_EDT");
    general(numberOf(mOutSizeHTextF), "TT_PGADV_PRINT_H_EDT");
    general(numberOf(mMagnification), "TT_PGADV_SCALE_EDT");
    general(iconOf(mDirectionBtn), v1800 ? "TT_PGADV_SWAPASPECT_BTN" : "TT_SP_SWAPASPECT_BTN");
    general(popupOf(mAutoTonePopup), "TT_PGADV_AUTOTONE_CMB");
    general(popupOf(mColorAdjustPopup), "TT_PGADV_IMAGE_ADJUST");
    general(popupOf(mCopyGammaPopup), "TT_PGADV_COPYGAMMA_CMB");
    general(popupOf(mUnsharpPopup), "TT_PGADV_UNSHARP_CMB");
    general(popupOf(mDescreenPopup), "TT_PGADV_DESCREEN_CMB");
    general(popupOf(mRdcDustPopup), "TT_PGADV_REDUCEDUST_CMB");
    general(popupOf(mRemoveDustPopup), "TT_PGADV_REMOVE_DUST_CMB");
    general(popupOf(mReduceDustFAUPopup), "TT_PGADV_REDUCEDUST_CMB");
    general(popupOf(mFdCorctPopup), "TT_PGADV_FADINGCORRECT_CMB");
    general(popupOf(mGrCorctPopup), "TT_PGADV_GRAINCORRECT_CMB");
    general(popupOf(mBlCorctPopup), "TT_PGADV_BACKLIGHT_CMB");
    general(popupOf(mBookCorctPopup), "TT_PGADV_RUZE_CMB");
    general(pushOf(mExposureOpenBtn), "TT_PGADV_AG_TONE_FOLD_BTN");
    general(mExposureCbx ? mExposureCbx->getCheckBox().get() : nullptr, "TT_PGADV_HAND_AG_CHK");
    general(numberOf(mExposureField), "TT_PGADV_AGDATA_EDIT");
    general(mExposureField ? mExposureField->getStepper().get() : nullptr, "TT_PGADV_AGDATA_SPIN");
    state(mExposureBtns ? mExposureBtns->getApplyBT().get() : nullptr,
          isThumbnailMode() ? "TT_PGADV_SET_AUTOTONE_BTN" : "TT_SET_AUTOTONE_ALCRP_TOOLTIP");
    general(mExposureBtns ? mExposureBtns->getResetBT().get() : nullptr, "TT_PGADV_RESET_AUTOTONE_BTN");
    // Without the feature, the controls of this section are left untouched: they neither get a tip
    // nor lose one. The calibration section below works the same way.
    if (info && info->highQualityMode()) {
        general(pushOf(mScanSettingOpenBtn), "TT_PGADV_SCAN_FOLD_BTN");
        general(popupOf(mHighQualityPopup), "TT_PGADV_HIGHMODE_CMB");
    }
    if (info && info->calibration()) {
        general(pushOf(mCalibrationOpenBtn), "TT_PGADV_CALIB_FOLD_BTN");
        general(pushOf(mCalibrationBtn), "TT_PGADV_CALIB_BTN");
        general(popupOf(mCalibrationPopup), "TT_PGADV_CALIB_BFR_SCAN_CMB");
    }
    general(iconCGOf(mColorBalanceBtn), "TT_PGADV_BALANCE_BTN");
    general(iconCGOf(mContrastBtn), "TT_PGADV_BRICONT_BTN");
    general(iconCGOf(mHistogramBtn), "TT_PGADV_HISTO_BTN");
    general(iconCGOf(mToneCurveBtn), "TT_PGADV_CURVE_BTN");
    general(iconCGOf(mFinalReviewBtn), "TT_PGADV_FINALTH_BTN");
    general(iconOf(mThresholdBtn), "TT_PGADV_THRESHOLD_BTN");
    // With no colour mode popup the number is -1, which matches neither 0 nor 6, so the tone curve
    // popup gets the general tip and not the BW one.
    const std::int32_t colorMode = mColorModePopup ? mColorModePopup->getRepresentedNumber() : -1;
    state(popupOf(mToneCurvePopup),
          colorMode == 0 || colorMode == 6 ? "TT_PGADV_IPROC_FILE_CMB_BW" : "TT_PGADV_IPROC_FILE_CMB");
    general(pushOf(mToneResetBtn), "TT_PGADV_IPROC_RESET_BTN");
    // The same button carries two meanings, and its on state picks the tip: undo while on, zoom
    // while off. Under the general rule the first of the two would stick.
    state(pushOf(mZoomBtn), mZoomBtn && mZoomBtn->isOnState() ? "TT_FORM_UNDO" : "TT_FORM_ZOOM");
    general(colorPushOf(mPrevBtn), "TT_SP_PREVIEW");
    general(colorPushOf(mScanBtn), "TT_SP_SCAN");
    general(pushOf(mPrefBtn), "TT_PGADV_PREFSET_BTN");
    general(pushOf(mCloseWindowBtn), "TT_MAIN_CLOSE");
}
