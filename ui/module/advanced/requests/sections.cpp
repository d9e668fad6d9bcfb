// The three fold-open sections of the image-settings box: manual exposure of film (50 to 200 %,
// for one crop or for all), the high-quality scan setting and calibration; their handlers, fold
// states, the values the refresh shows (rows 31 to 33) and the calibration request.
#include "ui/module/views/advanced/sections.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "scan_module/session/sm_keys.h"
#include "ui/controls/number_fields.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

// Both bounds are themselves accepted: exposureChange refuses 49 and 201 and takes 50 and 200. The
// neutral 100 is what the row shows for a crop without manual exposure, and what a reset stores as
// the apply-to-all value.
constexpr std::int32_t kExposureMin = 50, kExposureMax = 200, kExposureNeutral = 100;
constexpr std::int32_t kMsgExposureRange = 1110;
constexpr std::int32_t kImageUpdateMode = 1;
constexpr const char* kCalibrationMode = "CalibrationMode";
constexpr std::int32_t kCalibrationPlaten = 1, kCalibrationFilm = 2;

}  // namespace

// ---- exposure

void ZEZ1800_ExtendMode::exposureOpen(const ns::Notification&) {
    log("exposureOpen");
    if (!mExposureView || !mExposureOpenBtn) return;
    // The button's state is passed back to the setter with onlyIfNeeded false. With true, the
    // setter would compare the button with itself, find no difference and return before showing or
    // hiding the controls.
    setExposureSettingViewState(mExposureOpenBtn->isOnState(), false);
    setFrameInImageSettings();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_ExtendMode::exposureCheck(const ns::Notification&) {
    log("exposureCheck");
    if (!mExposureCbx || !mTemplateCrop) return;
    // The tick goes to the selected crops, or to the template while there are no crops.
    // updateImageAfterChange runs only when there are crops.
    const bool on = mExposureCbx->isChecked();
    if (mCropList.empty()) {
        updateCropByExposure(on, *mTemplateCrop);
    } else {
        for (const auto& crop : mCropList)
            if (crop && crop->isSelected()) updateCropByExposure(on, *crop);
        updateImageAfterChange();
    }
    mFavorite = 0;
    mToneCurve = 0;
    setValueOfSelectedCrop(0);
    updatePreviewArea();
}

void ZEZ1800_ExtendMode::updateCropByExposure(std::int32_t value, ZEZ1800_CropInfo& crop) {
    // Any value but 0 turns manual exposure on. The percentage is written separately by
    // updateCropByExposureValue, and the auto tone is brought into line only once the new flag is
    // set.
    crop.setExposure(value != 0);
    updateAutoToneByChangeManualExposure(crop);
}

void ZEZ1800_ExtendMode::updateCropByExposureValue(std::int32_t value, ZEZ1800_CropInfo& crop) {
    crop.setExposureValue(value);
}

// Tells whether storing v would change anything. One selected crop with manual exposure and
// another value is enough: with crops at 130 and 100, a v of 130 is due because of the second.
// Crops that are unselected or without manual exposure don't count, so the answer can be false
// although their values differ. Without crops the template is compared, whether or not its manual
// exposure is on.
bool ZEZ1800_ExtendMode::exposureChangeDue(std::int32_t v) const {
    if (mCropList.empty()) return mTemplateCrop && mTemplateCrop->getExposureValue() != v;
    for (const auto& crop : mCropList)
        if (crop && crop->isSelected() && crop->isExposure() && crop->getExposureValue() != v) return true;
    return false;
}

// Returns true when the entry was acted on, which includes a refusal with a message, and false
// when there was nothing to do.
bool ZEZ1800_ExtendMode::exposureChange() {
    log("exposureChange");
    if (!mExposureField || !mTemplateCrop) return false;
    const std::int32_t v = mExposureField->getIntValue();
    // 1.
    if (v < kExposureMin || v > kExposureMax) {
        showRequestMessage(kMsgExposureRange);
        // The refused number is still in the field; the refresh replaces it with the stored one.
        // With 100 stored and 201 typed, the field shows 100 again.
        setValueOfSelectedCrop(0);
        return true;
    }
    // 2.
    if (!exposureChangeDue(v)) return false;
    // 3.
    if (mCropList.empty()) {
        updateCropByExposureValue(v, *mTemplateCrop);
    } else {
        // The conditions are those of exposureChangeDue and must stay the same. Otherwise a change
        // could be found due and then written to no crop.
        for (const auto& crop : mCropList)
            if (crop && crop->isSelected() && crop->isExposure()) updateCropByExposureValue(v, *crop);
    }
    mFavorite = 0;
    mToneCurve = 0;
    setValueOfSelectedCrop(0);
    updateImageAfterChange();
    return true;
}

void ZEZ1800_ExtendMode::exposureChange(const ns::Notification&) { exposureChange(); }

void ZEZ1800_ExtendMode::exposureChangeByStepper(const ns::Notification&) {
    log("exposureChangeByStepper");
    if (!mExposureField) return;
    const std::int32_t v = mExposureField->getIntValue();
    // A value in range that is already stored needs only the refresh. One outside the range must
    // not return here, because exposureChange is what shows the range message.
    if (v >= kExposureMin && v <= kExposureMax && !exposureChangeDue(v)) {
        setValueOfSelectedCrop(0);
        return;
    }
    exposureChange();
}

void ZEZ1800_ExtendMode::controlTextDidChange_Exposure() {
    if (!mExposureField) return;
    const std::int32_t v = mExposureField->getIntValue();
    mExposureField->getNumberTxtF()->setFocus(true);
    // The stepper takes over the typed number, so that its next step starts from there and not
    // from the value before typing.
    mExposureField->getStepper()->takeIntValueFrom(mExposureField->getNumberTxtF().get());
    // Nothing is stored while typing. The argument is false as long as the typed value differs
    // from the stored one: with 100 stored, 130 passes false and going back to 100 passes true.
    // The range is left to exposureChange, so the 1 typed on the way to 130 brings no message.
    setEnabledMouseDownOnControl(!exposureChangeDue(v));
}

// Writes the four apply-to-all values together, so that a crop is either linked with the base's
// exposure or not linked, with false, 100 and no base. The crop's own exposure and value are not
// set here. A null base counts as a reset even if apply is true.
void ZEZ1800_ExtendMode::updateCropByAllExposure(bool apply, const ZEZ1800_CropInfo* base, ZEZ1800_CropInfo& crop) {
    if (apply && base) {
        crop.setApplyToneValueToAll(true);
        crop.setExposureOfApplyToneValueToAll(base->isExposure());
        crop.setExposureValueOfApplyToneValueToAll(base->getExposureValue());
        crop.setBaseCropOfApplyToneValueToAll(base);
    } else {
        crop.setApplyToneValueToAll(false);
        crop.setExposureOfApplyToneValueToAll(false);
        crop.setExposureValueOfApplyToneValueToAll(kExposureNeutral);
        crop.setBaseCropOfApplyToneValueToAll(nullptr);
    }
}

// Shared by apply and reset. Unlike exposureCheck and exposureChange it goes to every crop in the
// list, selected or not, or to the template when the list is empty.
void ZEZ1800_ExtendMode::applyAllExposure(bool apply) {
    if (!mTemplateCrop) return;
    // The base is read before the crops change: the focus crop links to a copy of itself too.
    const auto focus = getFocusCrop();
    const std::shared_ptr<ZEZ1800_CropInfo> base = focus ? focus : mTemplateCrop;
    // The link is written first and the auto tone adjusted after it. Applying measures each crop
    // against the common base; resetting passes the crop as its own base, since it no longer
    // depends on another.
    const auto link = [&](ZEZ1800_CropInfo& crop) {
        if (apply) {
            updateCropByAllExposure(true, base.get(), crop);
            updateAutoToneByChangeAllExposure(crop, *base);
        } else {
            updateCropByAllExposure(false, nullptr, crop);
            updateAutoToneByChangeAllExposure(crop, crop);
        }
    };
    if (mCropList.empty()) {
        link(*mTemplateCrop);
    } else {
        for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
            if (*it) link(**it);
    }
    if (mExposureBtns) mExposureBtns->setOnState(apply);
    mFavorite = 0;
    mToneCurve = 0;
    setValueOfSelectedCrop(0);
    updatePreviewArea();
    if (isThumbnailMode())
        updateImageSetAllSelectByThumbnailPreview(kImageUpdateMode);
    else
        updateImageSetAllSelectByPreview(kImageUpdateMode, mMultiCrop, mHasPreview, true);
    // The row is refreshed again because the image-set update above ran after the first refresh.
    setValueOfSelectedCrop(0);
}

void ZEZ1800_ExtendMode::exposureApply(const ns::Notification&) {
    log("exposureApply");
    applyAllExposure(true);
}

void ZEZ1800_ExtendMode::exposureReset(const ns::Notification&) {
    log("exposureReset");
    applyAllExposure(false);
}

void ZEZ1800_ExtendMode::setExposureSettingViewState(bool open, bool onlyIfNeeded) {
    if (!mExposureOpenBtn) return;
    // With onlyIfNeeded the button's state stands for the whole section: if it already matches,
    // the controls are left alone even if one of them was hidden separately.
    if (onlyIfNeeded && mExposureOpenBtn->isOnState() == open) return;
    mExposureOpenBtn->setOnState(open);
    if (mExposureCbx) mExposureCbx->setHidden(!open);
    if (mExposureField) mExposureField->setHidden(!open);
    if (mExposureBtns) mExposureBtns->setHidden(!open);
    // The high-quality popup folds with this section only if the exposure view holds it. When the
    // scan-setting view holds it, setScanSettingViewState shows and hides it.
    if (mScannerInfo && mScannerInfo->highQualityMode() && mExposureView && mExposureView->hasHighQualityPopup() &&
        mHighQualityPopup)
        mHighQualityPopup->setHidden(!open);
}

// Rows 31: the exposure of the selected crop, of the newer and of the older models.
void ZEZ1800_ExtendMode::setValueExposureTextFS_Check(bool E, std::int32_t V, bool A, bool F, std::int32_t W) {
    if (!mExposureOpenBtn || !mExposureCbx || !mExposureField || !mExposureBtns) return;
    const bool thumbnails = isThumbnailMode();
    // Equal values mean the wrong title: the crop title belongs to the mode without thumbnails. It
    // is changed only then, not at each refresh.
    if (mExposureBtns->isCropTitle() == thumbnails) mExposureBtns->changeCropTitle(!thumbnails);
    if (!isMainWindowEnabled() || !isFilmMode()) {
        // The tick and the number stay as they were here, whereas setValueExposureTextFS also
        // clears the tick.
        mExposureOpenBtn->setEnabled(false);
        mExposureCbx->setEnabled(false);
        mExposureField->setEnabled(false);
        mExposureBtns->setEnabled(false);
        return;
    }
    mExposureOpenBtn->setEnabled(true);
    // A decides which pair is shown: F and W when exposure is applied to all, otherwise E and V.
    // With V 130, W 160 and both A and F true, the row shows a ticked box and 160, and neither can
    // be edited.
    if (A) {
        mExposureCbx->setCheck(F);
        mExposureCbx->setEnabled(false);
        mExposureField->setIntValue(F ? W : kExposureNeutral);
        mExposureField->setEnabled(false);
        mExposureBtns->setEnabled(true);
        mExposureBtns->setOnState(true);
    } else {
        mExposureCbx->setCheck(E);
        mExposureCbx->setEnabled(true);
        mExposureField->setIntValue(E ? V : kExposureNeutral);
        mExposureField->setEnabled(E);
        mExposureBtns->setEnabled(true);
        mExposureBtns->setOnState(false);
        // Without a preview the crop's own tick and number stay visible and only the controls are
        // disabled.
        if (!mHasPreview) {
            mExposureCbx->setEnabled(false);
            mExposureField->setEnabled(false);
            mExposureBtns->setEnabled(false);
        }
    }
    // This comes last because it overrides what the branches above enabled. The open button is
    // left enabled, so the section can still be folded during a zoom scan.
    if (mZoomScan && !thumbnails) {
        mExposureCbx->setEnabled(false);
        mExposureField->setEnabled(false);
        mExposureBtns->setEnabled(false);
    }
}

void ZEZ1800_ExtendMode::setValueExposureTextFS(bool E, std::int32_t V, bool A, bool F, std::int32_t W) {
    if (!mExposureOpenBtn || !mExposureCbx || !mExposureField || !mExposureBtns) return;
    const bool thumbnails = isThumbnailMode();
    if (mExposureBtns->isCropTitle() == thumbnails) mExposureBtns->changeCropTitle(!thumbnails);
    if (!isMainWindowEnabled() || !isFilmMode()) {
        mExposureOpenBtn->setEnabled(false);
        mExposureCbx->setCheck(false);
        mExposureCbx->setEnabled(false);
        mExposureField->setEnabled(false);
        mExposureBtns->setEnabled(false);
        return;
    }
    mExposureOpenBtn->setEnabled(true);
    // The preview is tested before A, so without one the row shows 100 and no tick whatever the
    // crop holds. A stored 130 is not shown here, while setValueExposureTextFS_Check would show it
    // disabled.
    if (!mHasPreview) {
        mExposureField->setIntValue(kExposureNeutral);
        mExposureCbx->setCheck(false);
        mExposureCbx->setEnabled(false);
        mExposureField->setEnabled(false);
        mExposureBtns->setEnabled(false);
        return;
    }
    mExposureBtns->setEnabled(true);
    if (A) {
        // W is shown whether or not F is set; setValueExposureTextFS_Check shows 100 when F is
        // false.
        mExposureField->setIntValue(W);
        mExposureCbx->setCheck(F);
        mExposureCbx->setEnabled(false);
        mExposureField->setEnabled(false);
        mExposureBtns->setOnState(true);
    } else {
        mExposureBtns->setOnState(false);
        mExposureCbx->setEnabled(true);
        mExposureCbx->setCheck(E);
        mExposureField->setEnabled(E);
        mExposureField->setIntValue(E ? V : kExposureNeutral);
    }
    if (mZoomScan && !thumbnails) {
        mExposureCbx->setEnabled(false);
        mExposureField->setEnabled(false);
        mExposureBtns->setEnabled(false);
    }
}

// ---- scan setting

void ZEZ1800_ExtendMode::scanSettingOpen(const ns::Notification&) {
    log("scanSettingOpen");
    if (!mScanSettingOpenBtn) return;
    setScanSettingViewState(mScanSettingOpenBtn->isOnState(), false);
    setFrameInImageSettings();
}

void ZEZ1800_ExtendMode::setScanSettingViewState(bool open, bool onlyIfNeeded) {
    // The section acts only if the scanner has the high-quality mode and the popup sits in this
    // view. Otherwise not even the open button changes.
    if (!mScannerInfo || !mScannerInfo->highQualityMode() || !mScanSettingView ||
        !mScanSettingView->hasHighQualityPopup() || !mScanSettingOpenBtn)
        return;
    if (onlyIfNeeded && mScanSettingOpenBtn->isOnState() == open) return;
    mScanSettingOpenBtn->setOnState(open);
    if (mHighQualityPopup) mHighQualityPopup->setHidden(!open);
}

// Row 32.
void ZEZ1800_ExtendMode::setValueScanningSetting(bool applyAll) {
    if (!mScannerInfo || !mScannerInfo->highQualityMode()) return;
    if (mHighQualityPopup) mHighQualityPopup->selectAtRepresentedNumber(mHighQualityMode ? 1 : 0);
    // Here open means that the row can be used, not that the section is unfolded; the fold state
    // is not touched.
    const bool open = isMainWindowEnabled() && isFilmMode();
    if (mScanSettingOpenBtn) mScanSettingOpenBtn->setEnabled(open);
    // The popup needs more than its open button: apply to all disables it, and so does a zoom scan
    // outside thumbnail mode.
    if (mHighQualityPopup) mHighQualityPopup->setEnabled(open && !(mZoomScan && !isThumbnailMode()) && !applyAll);
}

void ZEZ1800_ExtendMode::highQualityChange(const ns::Notification&) {
    log("highQualityChange");
    if (!mScannerInfo || !mScannerInfo->highQualityMode() || !mHighQualityPopup) return;
    // The choice is kept in the tab and not in a crop. Only the represented number 1 means on; the
    // refresh then selects the popup item from this member.
    mHighQualityMode = mHighQualityPopup->getRepresentedNumber() == 1;
    mFavorite = 0;
    setValueOfSelectedCrop(0);
}

// ---- calibration

namespace {
// The common condition for folding the section and for refreshing row 33. A scanner for which
// isVer310 holds offers calibration on the platen but not on film.
bool offersCalibration(const ZEZ1800_ExtendMode& m) {
    return m.mScannerInfo && m.mScannerInfo->calibration() && !(m.mScannerInfo->isVer310() && m.isFilmMode());
}
}  // namespace

void ZEZ1800_ExtendMode::calibrationOpen(const ns::Notification&) {
    log("calibrationOpen");
    if (!mCalibrationOpenBtn) return;
    setCalibrationSettingViewState(mCalibrationOpenBtn->isOnState(), false);
    setFrameInImageSettings();
}

void ZEZ1800_ExtendMode::setCalibrationSettingViewState(bool open, bool onlyIfNeeded) {
    if (!offersCalibration(*this) || !mCalibrationOpenBtn) return;
    if (onlyIfNeeded && mCalibrationOpenBtn->isOnState() == open) return;
    mCalibrationOpenBtn->setOnState(open);
    // Opening shows only what the scanner supports: the button for manual calibration, the popup
    // for calibration before every scan, or both.
    if (mCalibrationBtn) mCalibrationBtn->setHidden(!(open && mScannerInfo->manualCalibration()));
    if (mCalibrationPopup) mCalibrationPopup->setHidden(!(open && mScannerInfo->alwaysCalibration()));
}

// Row 33.
void ZEZ1800_ExtendMode::setValueCalibrationSetting() {
    if (!offersCalibration(*this)) return;
    const auto pref = getPreferenceInfo();
    // Without a preference record, or with a stored value other than 1, the popup shows item 0.
    if (mScannerInfo->alwaysCalibration() && mCalibrationPopup)
        mCalibrationPopup->selectAtRepresentedNumber(pref && pref->getCalibrationEveryScan() == 1 ? 1 : 0);
    const bool enabled = isMainWindowEnabled();
    if (mCalibrationOpenBtn) mCalibrationOpenBtn->setEnabled(enabled);
    if (mScannerInfo->manualCalibration() && mCalibrationBtn) mCalibrationBtn->setEnabled(enabled);
    if (mScannerInfo->alwaysCalibration() && mCalibrationPopup) mCalibrationPopup->setEnabled(enabled);
}

void ZEZ1800_ExtendMode::calibrationChange(const ns::Notification&) {
    log("calibrationChange");
    if (!mScannerInfo || !mScannerInfo->alwaysCalibration() || !mCalibrationPopup) return;
    if (const auto pref = getPreferenceInfo())
        pref->setCalibrationEveryScan(mCalibrationPopup->getRepresentedNumber() == 1);
    mFavorite = 0;
    setValueOfSelectedCrop(0);
}

void ZEZ1800_ExtendMode::calibrationStart(const ns::Notification& n) {
    log("calibrationStart");
    // 1.
    std::int32_t mode = isFilmMode() ? kCalibrationFilm : kCalibrationPlaten;
    if (n.userInfo) {
        const cf::Value named = n.userInfo.get(kCalibrationMode);
        // A number in the notification replaces the mode taken from the source, so a 3 is
        // requested as 3. A missing or non-numeric entry leaves 2 for film or 1 for the platen.
        if (named.isNumber()) mode = static_cast<std::int32_t>(named.intValue());
    }
    // 2.
    if (!clearPreviewWithMessageID(getCalibrationMassageID(mode), true)) return;
    // 3.
    const auto pref = getPreferenceInfo();
    // The magnifications are kept only on the platen with a preference record whose
    // getCropAfterPrev is 1. In all other cases the template and the crops go back to 100.
    if (isFilmMode() || !pref || pref->getCropAfterPrev() != 1) {
        updateCropByMagnification(100, *mTemplateCrop);
        for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
            if (*it) updateCropByMagnification(100, **it);
    }
    // 4.
    setValueOfSelectedCrop(0);
    // The controls are disabled after the refresh, since the refresh enables controls itself and
    // would undo this.
    setEnabledAllControl(false);
    // 5.
    cf::Dictionary request;
    request.set(kCalibrationMode, mode);
    if (mScannerInfo && mScannerInfo->isVer1400Later()) {
        calibrationStartPerformSelector(request);
        return;
    }
    // On the next pass of the run loop, and only while the tab still exists.
    std::weak_ptr<int> alive = mLifeToken;
    // The request is captured by copy, because the local one is gone when the delayed call runs.
    // Until then the controls stay disabled.
    ns::performAfterDelay(
        [this, alive, request] {
            if (alive.lock()) calibrationStartPerformSelector(request);
        },
        0);
}

void ZEZ1800_ExtendMode::calibrationStartPerformSelector(const cf::Dictionary& request) {
    log("calibrationStartPerformSelector");
    ns::NotificationCenter::defaultCenter().post(sm::kExecuteCalibrationPost, requestObject(), request);
    // Ends the disabling begun in calibrationStart, for the immediate and the delayed way alike.
    setEnabledAllControl(true);
}
