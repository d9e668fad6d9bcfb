// Copies of settings between crops and the rules that decide a crop's automatic tone.
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/mode_names.h"

using namespace uim::modes;

// ---- copying

namespace {

// Rows 13 to 40 of the copy: magnification, corrections, exposure, colour and threshold.
void copyImageSettings(const ZEZ1800_CropInfo& s, ZEZ1800_CropInfo& t) {
    // Both copyCrop and copyToTemplateAsWholeArea go through here, so a setting added to this list
    // reaches plain copies and the template alike.
    t.setMagnification(s.getMagnification());
    t.setAutoTone(s.getAutoTone());
    t.setColorAdjust(s.getColorAdjust());
    t.setCopyGamma(s.getCopyGamma());
    t.setUnsharpMask(s.getUnsharpMask());
    t.setDescreen(s.getDescreen());
    t.setReduceDust(s.getReduceDust());
    t.setReduceDustFAU(s.getReduceDustFAU());
    t.setRemoveDust(s.getRemoveDust());
    t.setFadingCorrect(s.getFadingCorrect());
    t.setGrainCorrect(s.getGrainCorrect());
    t.setBackLightCorrect(s.getBackLightCorrect());
    t.setBookCorrect(s.getBookCorrect());
    t.setAutoDocCorrect(s.getAutoDocCorrect());
    t.setExposure(s.isExposure());
    t.setExposureValue(s.getExposureValue());
    t.setApplyToneValueToAll(s.isApplyToneValueToAll());
    t.setExposureOfApplyToneValueToAll(s.isExposureOfApplyToneValueToAll());
    t.setExposureValueOfApplyToneValueToAll(s.getExposureValueOfApplyToneValueToAll());
    // The getter returns a smart pointer and the setter takes a plain one, hence the get(); the
    // temporary lives until the setter has returned.
    t.setBaseCropOfApplyToneValueToAll(s.getBaseCropOfApplyToneValueToAll().get());
    t.setColorBalance(s.getColorBalance());
    t.setToneBC_Channel(s.getToneBC_Channel());
    t.setToneBC(s.getToneBC());
    t.setHistogram_Channel(s.getHistogram_Channel());
    t.setHistogram(s.getHistogram());
    t.setToneCurve_Channel(s.getToneCurve_Channel());
    t.setToneCurve(s.getToneCurve());
    t.setThreshold(s.getThreshold());
}

}  // namespace

// Leaves the target's position alone: only sizes are copied, and two of them depend on the
// arguments. With withInputSize false, a target at x 1 and width 30 keeps both; with true it takes
// the source's width but still stays at x 1.
void ZEZ1800_BaseScanMode::copyCrop(const ZEZ1800_CropInfo& s, ZEZ1800_CropInfo& t, bool withInputSize) const {
    t.setImageSource(s.getImageSource());
    t.setImageSourceForStandard(s.getImageSourceForStandard());
    t.setColorMode(s.getColorMode());
    t.setPaperSize(s.getPaperSize());
    t.setFixesRatio(s.isFixesRatio());
    t.setRatio(s.getRatio());
    if (withInputSize) t.setInputSize_Pixel96(s.getInputSize_Pixel96());
    t.setUnit(s.getUnit());
    t.setResolution(s.getResolution());
    t.setOutputSize(s.getOutputSize());
    t.setDestination(s.getDestination());
    // The pixel size follows the output size number. Number 3 brings the source's 1234 pixels
    // along, while number 0 without the input size leaves the target's own 100.
    if (s.getOutputSize() != 0 || withInputSize) t.setOutputSize_Pixel96(s.getOutputSize_Pixel96());
    copyImageSettings(s, t);
    t.setRotation(s.getRotation());
    t.setMirror(s.getMirror());
    t.setPreviewViewSize(s.getPreviewViewSize());
    t.setPreviewSize_Pixel96(s.getPreviewSize_Pixel96());
    t.setVisiblePreviewSize_Pixel96(s.getVisiblePreviewSize_Pixel96());
    t.setPreviewStartPoint_Pixel96(s.getPreviewStartPoint_Pixel96());
}

namespace {

// The template takes a frame's settings as a whole-area frame of its own preview size.
void copyToTemplateAsWholeArea(const ZEZ1800_CropInfo& s, ZEZ1800_CropInfo& t) {
    // Held by value before the setters run, since it feeds the input frame, the ratio and the
    // output size below. The output size number, the fixed ratio flag, rotation and mirror are not
    // taken from the source, so the template keeps its own.
    const SSizeDouble area = t.getPreviewSize_Pixel96();
    t.setImageSource(s.getImageSource());
    t.setImageSourceForStandard(s.getImageSourceForStandard());
    t.setColorMode(s.getColorMode());
    t.setPaperSize(s.getPaperSize());
    t.setInputX_Pixel96(0);
    t.setInputY_Pixel96(0);
    t.setInputWidth_Pixel96(area.width);
    t.setInputHeight_Pixel96(area.height);
    t.setRatio(area.width, area.height);
    t.setUnit(s.getUnit());
    t.setResolution(s.getResolution());
    t.setDestination(s.getDestination());
    // The output follows from the template's area and the source's magnification, not from the
    // source's output size: 5000 by 7000 at 50 gives 2500 by 3500.
    t.setOutputWidth_Pixel96(ZEZ1800_BaseScanMode::maltipleUnit(s.getMagnification(), area.width));
    t.setOutputHeight_Pixel96(ZEZ1800_BaseScanMode::maltipleUnit(s.getMagnification(), area.height));
    copyImageSettings(s, t);
}

// Exactly one of the two flags decides. With apply-to-all on, a crop whose own exposure flag is
// set still counts as automatic when the shared flag is off.
bool manualExposure(const ZEZ1800_CropInfo& crop) {
    return crop.isApplyToneValueToAll() ? crop.isExposureOfApplyToneValueToAll() : crop.isExposure();
}

// Every rule ends so: a crop whose tone is not kept holds no base crop.
void setAutoToneOf(ZEZ1800_CropInfo& crop, std::int32_t value) {
    // Rules that leave the tone as it is also call this, passing the current value, so that a
    // leftover base crop is dropped there too.
    crop.setAutoTone(value);
    if (value != kAutoToneKept) crop.removeBaseCropOfDataPersistence();
}

}  // namespace

void ZEZ1800_BaseScanMode::copyCropFromFocusToTemplate() {
    const auto focus = getFocusCrop();
    // Copying the template onto itself would replace its input frame with the whole preview area.
    if (!focus || !mTemplateCrop || focus == mTemplateCrop) return;
    copyToTemplateAsWholeArea(*focus, *mTemplateCrop);
}

void ZEZ1800_BaseScanMode::copyCropFromMultiToTemplate() {
    if (!mTemplateCrop) return;
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
        if (*it && (*it)->isMultiCrop()) {
            // The first hit from the end finishes the search. If that frame is the template
            // itself, nothing is copied and earlier multi-crop frames are not tried.
            if (*it != mTemplateCrop) copyToTemplateAsWholeArea(**it, *mTemplateCrop);
            return;
        }
}

bool ZEZ1800_BaseScanMode::isManualExposure(const ZEZ1800_CropInfo& crop) { return manualExposure(crop); }

// ---- automatic tone rules

bool ZEZ1800_BaseScanMode::isEnabledAlwaysAutoTone(std::int32_t colorMode) const {
    // The setting is read differently by generation. A setting of 1 counts as enabled on a 1200
    // scanner but not on a 1400 one, where only 0 does. Without scanner info the older reading
    // applies; without preferences the answer is false.
    const auto pref = getPreferenceInfo();
    if (!pref) return false;
    const std::int32_t setting = pref->getColorSetting(colorMode);
    const bool newer = mScannerInfo && (mScannerInfo->isVer310() || mScannerInfo->isVer1400Later());
    return newer ? setting == 0 : setting != 2;
}

// Needs the preference switch on top of the colour setting. The two questions stay apart because a
// moved or zoomed crop can have its tone kept with the switch off.
bool ZEZ1800_BaseScanMode::isAlwaysAutoTone(std::int32_t colorMode) const {
    const auto pref = getPreferenceInfo();
    return isEnabledAlwaysAutoTone(colorMode) && pref && pref->getAlwaysAutoTone();
}

void ZEZ1800_BaseScanMode::updateAutoToneByCropViewUpdate(ZEZ1800_CropInfo& crop, const ZEZ1800_CropInfo* baseCrop) {
    if (!mHasPreview) return;
    // Returns before the preferences and exposure are looked at, so even a colour setting of 2
    // gives tone on here, and the correction values stay.
    if (mScannerInfo && mScannerInfo->isVer1500Later()) {
        setAutoToneOf(crop, kAutoToneOn);
        return;
    }
    const auto pref = getPreferenceInfo();
    if (!isEnabledAlwaysAutoTone(crop.getColorMode()) || manualExposure(crop)) {
        setAutoToneOf(crop, kAutoToneOff);
    } else if (pref && pref->getAlwaysAutoTone()) {
        setAutoToneOf(crop, kAutoToneOn);
        // A move does not touch the threshold: a crop with 33 still has 33 afterwards, while its
        // colour values become neutral.
        updateCropByResetToneSetting(crop, false);
    } else if (crop.getAutoTone() == kAutoToneOn || crop.getAutoTone() == kAutoToneKept) {
        // The correction made on the frame before it moved stays in force.
        if (!crop.getBaseCropOfDataPersistence() && baseCrop) crop.setBaseCropOfDataPersistence(baseCrop);
        // Only a missing base is filled in above, so repeated moves hold on to the first one. Kept
        // is the one value for which setAutoToneOf does not remove it.
        setAutoToneOf(crop, kAutoToneKept);
    } else {
        setAutoToneOf(crop, kAutoToneOff);
    }
}

// saveToneSetting suppresses the resets only; the tone itself is decided the same way with or
// without it.
void ZEZ1800_BaseScanMode::updateAutoToneByPreviewUpdate(ZEZ1800_CropInfo& crop, bool saveToneSetting) {
    const auto pref = getPreferenceInfo();
    if (!isEnabledAlwaysAutoTone(crop.getColorMode())) {
        setAutoToneOf(crop, kAutoToneOff);
        if (!saveToneSetting) updateCropByResetToneSetting(crop, true);
    } else if (manualExposure(crop)) {
        // Values under manual exposure are left as they are, whatever saveToneSetting says.
        setAutoToneOf(crop, kAutoToneOff);
    } else if (pref && pref->getAlwaysAutoTone()) {
        setAutoToneOf(crop, kAutoToneOn);
        if (!saveToneSetting) updateCropByResetToneSetting(crop, true);
    } else {
        setAutoToneOf(crop, kAutoToneOff);
    }
}

// The crop must already hold its new colour mode, because the rule reads it from there. The reset
// runs for tone off as well, so corrections do not carry over from the previous mode.
void ZEZ1800_BaseScanMode::updateAutoToneByChangeColorMode(ZEZ1800_CropInfo& crop) {
    setAutoToneOf(crop, isAlwaysAutoTone(crop.getColorMode()) ? kAutoToneOn : kAutoToneOff);
    updateCropByResetToneSetting(crop, true);
}

void ZEZ1800_BaseScanMode::updateAutoToneByChangeAutoTone(std::int32_t value, ZEZ1800_CropInfo& crop) {
    setAutoToneOf(crop, value);
    // Switching off leaves the present correction values and threshold in place.
    if (value == kAutoToneOn) updateCropByResetToneSetting(crop, true);
}

void ZEZ1800_BaseScanMode::updateAutoToneByChangeManualExposure(ZEZ1800_CropInfo& crop) {
    // Looks at the crop's own flag alone, not at the apply-to-all pair that manualExposure weighs.
    if (crop.isExposure()) {
        setAutoToneOf(crop, kAutoToneOff);
    } else if (isAlwaysAutoTone(crop.getColorMode())) {
        setAutoToneOf(crop, kAutoToneOn);
        updateCropByResetToneSetting(crop, true);
    } else {
        setAutoToneOf(crop, crop.getAutoTone());
    }
}

void ZEZ1800_BaseScanMode::updateAutoToneByChangeAllExposure(ZEZ1800_CropInfo& crop,
                                                             const ZEZ1800_CropInfo& exposureSource) {
    // The flag comes from the source crop while the colour mode comes from the crop being changed.
    // Unlike the single exposure rule, the reset here spares the threshold.
    if (exposureSource.isExposure()) {
        setAutoToneOf(crop, kAutoToneOff);
    } else if (isAlwaysAutoTone(crop.getColorMode())) {
        setAutoToneOf(crop, kAutoToneOn);
        updateCropByResetToneSetting(crop, false);
    } else {
        setAutoToneOf(crop, crop.getAutoTone());
    }
}

void ZEZ1800_BaseScanMode::updateAutoToneByZoomScan(ZEZ1800_CropInfo& crop) {
    const bool older = !(mScannerInfo && mScannerInfo->isVer1500Later());
    // The always switch is not asked: it is enough that the colour setting allows automatic tone
    // and that it is on now. Missing scanner info counts as older.
    if (older && isEnabledAlwaysAutoTone(crop.getColorMode()) && crop.getAutoTone() == kAutoToneOn) {
        // The zoom scan keeps the correction of the whole preview: the crop is its own base.
        crop.setBaseCropOfDataPersistence(&crop);
        setAutoToneOf(crop, kAutoToneKept);
        return;
    }
    setAutoToneOf(crop, crop.getAutoTone());
}

// Preferences play no part: tone goes off even when always on is set, and the reset includes the
// threshold.
void ZEZ1800_BaseScanMode::updateAutoToneByClearPreview(ZEZ1800_CropInfo& crop) {
    setAutoToneOf(crop, kAutoToneOff);
    updateCropByResetToneSetting(crop, true);
}

void ZEZ1800_BaseScanMode::updateAutoToneByCalibrationStart(ZEZ1800_CropInfo& crop) {
    setAutoToneOf(crop, kAutoToneOff);
    updateCropByResetToneSetting(crop, true);
}

// Works from bare values, so no crop is needed. The colour setting must be 0 on every generation,
// and apply-to-all picks the exposure flag just as manualExposure does.
std::int32_t ZEZ1800_BaseScanMode::getAutoTone2_colorMode(std::int32_t colorMode, bool exposure, bool applyToAll,
                                                          bool exposureAll) const {
    const auto pref = getPreferenceInfo();
    if (!pref) return kAutoToneOff;
    const bool manual = applyToAll ? exposureAll : exposure;
    return pref->getColorSetting(colorMode) == 0 && !manual && pref->getAlwaysAutoTone() ? kAutoToneOn : kAutoToneOff;
}

// ---- resetting

void ZEZ1800_BaseScanMode::updateCropByResetToneSetting(ZEZ1800_CropInfo& crop, bool threshold) {
    // Default-constructed values are the neutral ones. The automatic tone is not touched, so
    // callers set it themselves.
    crop.setColorBalance(ColorBalanceValues{});
    crop.setToneBC_Channel(0);
    crop.setToneBC(ToneBCValues{});
    crop.setHistogram_Channel(0);
    crop.setHistogram(HistogramPoints{});
    crop.setToneCurve_Channel(0);
    crop.setToneCurve(ToneCurvePoints{});
    // Without scanner info there is no model value to go back to, and the crop keeps its
    // threshold.
    if (threshold && mScannerInfo) crop.setThreshold(mScannerInfo->thresholdValue());
}

// ---- correction dialogs

void ZEZ1800_BaseScanMode::remakeCropFromCorrectionDlg(const ns::Notification& n) {
    if (!n.userInfo) return;
    const cf::Value module = n.userInfo.get(kModule);
    // A value that is not text gives a null pointer here, so a number under the same key is
    // ignored like any other text.
    const std::string* text = module.string();
    if (!text || *text != kUpdateImageSetSelectByPreview) return;
    if (isThumbnailMode())
        updateImageSetSelectByThumbnailPreview(true);
    else
        updateImageSetSelectByPreview(true);
}
