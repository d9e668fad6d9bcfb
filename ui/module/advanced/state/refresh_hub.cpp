// The refresh of the advanced tab: every value of the crop being shown put into its control, in one
// table of rows, then the keyboard loop; the enabling of the scan buttons, the orientation button
// and the image-source pop-up; the values of the scan-information dialog.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/tab_view.h"
#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/widgets/base_widgets.h"

namespace {

using Mode = ZEZ1800_ExtendMode;
using Crop = ZEZ1800_CropInfo;

// The preferences' colour setting for a colour mode; 0 (automatic) without preferences.
std::int32_t colorSettingOf(const Mode& m, std::int32_t colorMode) {
    const auto pref = m.getPreferenceInfo();
    return pref ? pref->getColorSetting(colorMode) : 0;
}

// Rows 15: on 1500 and later the template's temporary selection in film mode without a preview and
// outside film mode whenever it is set; before 1500 only in film mode without a preview.
std::int32_t shownOutputSize(const Mode& m, std::int32_t s) {
    const std::int32_t temp = m.mTemplateCrop ? m.mTemplateCrop->getTempOutputSize() : 0;
    const bool filmNoPreview = m.isFilmMode() && !m.mHasPreview;
    if (m.mScannerInfo && m.mScannerInfo->isVer1500Later()) {
        if (filmNoPreview) return temp;
        if (!m.isFilmMode() && temp != 0) return temp;
        return s;
    }
    return filmNoPreview ? temp : s;
}

// A preview-pixel length in a crop's unit: inches, centimetres or pixels at its resolution.
double inUnit(double px, std::int32_t unit, std::int32_t resolution, std::int32_t R) {
    if (R == 0) return 0;
    switch (unit) {
    case 0: return px / R;
    case 1: return px * 2.54 / R;
    default: return px * resolution / R;
    }
}

// A length in pixels at the crop's resolution, held at 0 for a negative or non-finite value so
// that the product converts to an unsigned count without undefined behaviour.
double pixelsAt(double px, std::int32_t resolution, std::int32_t R) {
    if (R == 0) return 0;
    const double v = px * resolution / R;
    return std::isfinite(v) && v > 0 ? v : 0;
}

std::uint64_t pixelCount(double w, double h) {
    const double product = w * h;
    constexpr double kLimit = 18446744073709551616.0;  // 2^64
    if (!std::isfinite(product) || product <= 0) return 0;
    if (product >= kLimit) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(product);
}

std::string titleOf(const std::shared_ptr<ZEZ1800_UI_PopupButton>& popup) {
    if (!popup) return {};
    return popup->getTitleAtAtRepresentedNumber(popup->getRepresentedNumber());
}

template <class P>
std::string titleOfList(const std::shared_ptr<P>& popup) {
    if (!popup) return {};
    return popup->getTitleAtAtRepresentedNumber(popup->getRepresentedNumber());
}

bool windowEnabled(const Mode& m) {
    return m.mMainWindow && m.mMainWindow->getWindow() && m.mMainWindow->getWindow()->isEnabled();
}

using R = Mode::RefreshRow;
const std::array<R, 39> kRows = {{
    {1, "favourite", [](Mode& m, const Crop&, std::int32_t, std::int32_t) { m.setValueFavoritePopupBT(); }},
    {2, "tone setting", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueToneCurzePopupBT(c.getColorMode()); }},
    {3, "input width", [](Mode& m, const Crop& c, std::int32_t k, std::int32_t s) {
         m.setValueInputWidthTextF(s, c.getUnit(), c.getResolution(), k, c.getInputWidth_Pixel96());
     }},
    {4, "input height", [](Mode& m, const Crop& c, std::int32_t k, std::int32_t s) {
         m.setValueInputHeightTextF(s, c.getUnit(), c.getResolution(), k, c.getInputHeight_Pixel96());
     }},
    {5, "output width", [](Mode& m, const Crop& c, std::int32_t k, std::int32_t s) {
         m.setValueOutputWidthTextF(s, c.getUnit(), c.getResolution(), k, c.getOutputWidth_Pixel96());
     }},
    {6, "output height", [](Mode& m, const Crop& c, std::int32_t k, std::int32_t s) {
         m.setValueOutputHeightTextF(s, c.getUnit(), c.getResolution(), k, c.getOutputHeight_Pixel96());
     }},
    {7, "data size", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) {
         m.setValueDataSizeTextF_DataSize(c.getDataSize(m.mPlatenResolution), c.getColorMode());
     }},
    {8, "image source", [](Mode& m, const Crop&, std::int32_t, std::int32_t) { m.setValueImageSourcePopupBT(m.mImageSource); }},
    {9, "paper or film size", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValuePaperSizePopupBT(c.getPaperSize()); }},
    {10, "orientation", [](Mode& m, const Crop&, std::int32_t, std::int32_t) { m.setEnabledOrientationBT(); }},
    {11, "colour mode", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueColorModePopupBT(c.getColorMode()); }},
    {12, "fix ratio", [](Mode& m, const Crop& c, std::int32_t k, std::int32_t s) { m.setValueFixesRatioBT(s, c.isFixesRatio(), k); }},
    {13, "unit", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueUnitPopupBT(c.getUnit()); }},
    {14, "resolution", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueResolutionComboBox(c.getResolution()); }},
    {15, "output size", [](Mode& m, const Crop&, std::int32_t, std::int32_t s) { m.setValueOutputSizePopupBT(shownOutputSize(m, s)); }},
    {16, "magnification", [](Mode& m, const Crop& c, std::int32_t, std::int32_t s) {
         m.setValueMagnificationTextFS(s, c.getMagnification(), c.getResolution());
     }},
    {17, "direction", [](Mode& m, const Crop&, std::int32_t, std::int32_t s) { m.setValueDirectionBT(s); }},
    {18, "image-setting enabling", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) {
         m.setEnabledImageSettings_ColorMode(c.getColorMode(), colorSettingOf(m, c.getColorMode()));
     }},
    {19, "auto tone", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueAutoTonePopupBT(c.getAutoTone()); }},
    {20, "colour adjustment", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueColorAdjustmentPopupBT(c.getColorAdjust()); }},
    {21, "copy gamma", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueCopyGammaPopupBT(c.getCopyGamma()); }},
    {22, "unsharp mask", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueUnsharpMaskPopupBT(c.getUnsharpMask()); }},
    {23, "descreen", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueDescreenPopupBT(c.getDescreen()); }},
    {24, "reduce dust", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueReduceDustPopupBT(c.getReduceDust()); }},
    {25, "remove dust", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueRemoveDustPopupBT(c.getRemoveDust()); }},
    {26, "reduce dust (infrared)", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueReduceDustFAUPopupBT(c.getReduceDustFAU()); }},
    {27, "fading", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueFadingCorrectPopupBT(c.getFadingCorrect()); }},
    {28, "grain", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueGrainCorrectPopupBT(c.getGrainCorrect()); }},
    {29, "backlight", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueBackLightPopupBT(c.getBackLightCorrect()); }},
    {30, "book correction", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueBookCorrectPopupBT(c.getBookCorrect()); }},
    {31, "exposure", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) {
         if (m.mScannerInfo && m.mScannerInfo->isVer1500Later())
             m.setValueExposureTextFS_Check(c.isExposure(), c.getExposureValue(), c.isApplyToneValueToAll(),
                                            c.isExposureOfApplyToneValueToAll(), c.getExposureValueOfApplyToneValueToAll());
         else
             m.setValueExposureTextFS(c.isExposure(), c.getExposureValue(), c.isApplyToneValueToAll(),
                                      c.isExposureOfApplyToneValueToAll(), c.getExposureValueOfApplyToneValueToAll());
     }},
    {32, "scanning setting", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueScanningSetting(c.isApplyToneValueToAll()); }},
    {33, "calibration setting", [](Mode& m, const Crop&, std::int32_t, std::int32_t) { m.setValueCalibrationSetting(); }},
    {34, "tone buttons", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setEnabledToneCurveBT(c.getColorMode()); }},
    {35, "scan buttons", [](Mode& m, const Crop&, std::int32_t k, std::int32_t) { m.setEnabledScanBTs(k); }},
    {36, "toolbar", [](Mode& m, const Crop&, std::int32_t, std::int32_t) { m.setEnabledToolbar(); }},
    {37, "colour dialogs", [](Mode& m, const Crop&, std::int32_t, std::int32_t) { m.setValueColorSettingDialog(); }},
    {38, "scan information", [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueInfoDialog(c, false, false); }},
    {39, "tool tips", [](Mode& m, const Crop&, std::int32_t, std::int32_t) { m.setEnabledToolTips(); }},
}};

// The last row that a sizes-only refresh takes from the table.
constexpr int kLastSizesRow = 7;

// What a sizes-only refresh runs in place of rows 38 and 39: the information dialog's size rows
// only, then the tool tips.
const std::array<ZEZ1800_ExtendMode::RefreshRow, 2> kSizesOnlyEnd{{
    {38, "scan information sizes",
     [](Mode& m, const Crop& c, std::int32_t, std::int32_t) { m.setValueInfoDialog(c, true, false); }},
    {39, "tool tips", [](Mode& m, const Crop&, std::int32_t, std::int32_t) { m.setEnabledToolTips(); }},
}};

}  // namespace

const std::array<ZEZ1800_ExtendMode::RefreshRow, 39>& ZEZ1800_ExtendMode::refreshRows() { return kRows; }

std::shared_ptr<ZEZ1800_CropInfo> ZEZ1800_ExtendMode::getDisplayedCrop() const {
    if (mMultiCrop) {
        for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
            if ((*it)->isMultiCrop()) return *it;
        return mTemplateCrop;
    }
    if (mClickCrop) return mClickCrop;
    if (auto focus = getFocusCrop()) return focus;
    return mTemplateCrop;
}

// A refresh asked for from inside a row (a notification posted by a control) runs once after the
// one in progress, never inside it: a nested refresh would show a half-updated crop.
void ZEZ1800_ExtendMode::setValueOfSelectedCrop(std::int32_t value) {
    log("setValueOfSelectedCrop:" + std::to_string(value));
    const bool sizesOnly = value != 0;
    if (mRefreshDepth > 0) {
        mQueuedSizesOnly = mRefreshQueued ? (mQueuedSizesOnly && sizesOnly) : sizesOnly;
        mRefreshQueued = true;
        return;
    }
    bool next = sizesOnly;
    for (;;) {
        ++mRefreshDepth;
        runRefresh(next);
        --mRefreshDepth;
        if (!mRefreshQueued) break;
        mRefreshQueued = false;
        next = mQueuedSizesOnly;
        mQueuedSizesOnly = true;
    }
}

void ZEZ1800_ExtendMode::runRefreshRow(const RefreshRow& row, const ZEZ1800_CropInfo& c, std::int32_t k,
                                       std::int32_t s) {
    row.step(*this, c, k, s);
}

void ZEZ1800_ExtendMode::runRefresh(bool sizesOnly) {
    // 1.
    setFocusAllNumberF(true);
    // 2.
    const std::shared_ptr<ZEZ1800_CropInfo> shown = getDisplayedCrop();
    if (!shown) return;
    const ZEZ1800_CropInfo& c = *shown;
    const std::int32_t k = getSelectedCropCount();
    const std::int32_t s = c.getOutputSize();
    // 3.
    for (const RefreshRow& row : kRows) {
        if (sizesOnly && row.number > kLastSizesRow) break;
        runRefreshRow(row, c, k, s);
    }
    if (sizesOnly) {
        for (const RefreshRow& row : kSizesOnlyEnd) runRefreshRow(row, c, k, s);
        return;
    }
    // 5. The keyboard loop: preview -> input width ... magnification -> exposure -> preview.
    ui::View* preview = mPreview ? mPreview->getImageView().get() : nullptr;
    NumberFieldC1400* width = numberFieldOf(NumberField::InputWidth);
    NumberFieldC1400* magnification = numberFieldOf(NumberField::Magnification);
    NumberFieldC1400* exposure = numberFieldOf(NumberField::Exposure);
    if (preview && width) preview->setNextKeyView(width);
    if (magnification && exposure) magnification->setNextKeyView(exposure);
    if (exposure && preview) exposure->setNextKeyView(preview);
}

NumberFieldC1400* ZEZ1800_ExtendMode::numberFieldOf(NumberField which) const {
    switch (which) {
    case NumberField::InputWidth: return mInSizeWTextF ? mInSizeWTextF->getNumberTxtF().get() : nullptr;
    case NumberField::InputHeight: return mInSizeHTextF ? mInSizeHTextF->getNumberTxtF().get() : nullptr;
    case NumberField::Resolution: return mResComboBox ? mResComboBox->getNumberTxtF().get() : nullptr;
    case NumberField::Magnification: return mMagnification ? mMagnification->getNumberTxtF().get() : nullptr;
    case NumberField::OutputWidth: return mOutSizeWTextF ? mOutSizeWTextF->getNumberTxtF().get() : nullptr;
    case NumberField::OutputHeight: return mOutSizeHTextF ? mOutSizeHTextF->getNumberTxtF().get() : nullptr;
    case NumberField::Exposure: return mExposureField ? mExposureField->getNumberTxtF().get() : nullptr;
    }
    return nullptr;
}

// ---- buttons

void ZEZ1800_ExtendMode::setEnabledScanBTs(std::int32_t k) {
    if (mZoomBtn) mZoomBtn->setState(mZoomScan);
    const bool enabled = windowEnabled(*this);
    const bool hasCrops = !mCropList.empty();
    const std::int32_t thumbnails = static_cast<std::int32_t>(mThumbnailList.size());
    bool zoom = false, preview = true, scan = true, others = true;
    if (!enabled) {
        zoom = preview = scan = others = false;
    } else if (isFilmMode()) {
        if (!mHasPreview || !hasCrops) {
            scan = false;
        } else {
            zoom = isThumbnailMode() ? thumbnails >= 2 : k == 1;
        }
    } else if (isADFMode()) {
        preview = false;
    } else if (isThumbnailMode()) {
        zoom = mHasPreview && thumbnails >= 2;
    } else {
        zoom = !mMultiCrop && mHasPreview && hasCrops && k == 1;
    }
    if (mZoomBtn) mZoomBtn->setEnabled(zoom);
    if (mPrevBtn) mPrevBtn->setEnabled(preview);
    if (mScanBtn) mScanBtn->setEnabled(scan);
    if (mPrefBtn) mPrefBtn->setEnabled(others);
    if (mCloseWindowBtn) mCloseWindowBtn->setEnabled(others);
}

void ZEZ1800_ExtendMode::setEnabledOrientationBT() {
    if (!isADFMode() || !mOrientationBtn) return;
    mOrientationBtn->setEnabled(windowEnabled(*this));
}

void ZEZ1800_ExtendMode::setValueImageSourcePopupBT(std::int32_t source) {
    if (!mImgSrcPopup) return;
    mImgSrcPopup->setEnabled(windowEnabled(*this));
    mImgSrcPopup->selectAtRepresentedNumber(source);
}

// ---- the scan-information dialog

std::int32_t ZEZ1800_ExtendMode::infoColorSetting(std::int32_t colorMode) const {
    return colorSettingOf(*this, colorMode);
}

void ZEZ1800_ExtendMode::setValueInfoDialog(const ZEZ1800_CropInfo& c, bool sizesOnly, bool evenWhenHidden) {
    if (!mInfoDialog) return;
    if (!evenWhenHidden && !mInfoDialog->isVisible()) return;
    ZEZ1800_InfoDialog& d = *mInfoDialog;
    const std::int32_t R = mPlatenResolution;
    const std::int32_t unit = c.getUnit();
    const std::int32_t res = c.getResolution();
    d.setInputWidth(unit, inUnit(c.getInputWidth_Pixel96(), unit, res, R));
    d.setInputHeight(unit, inUnit(c.getInputHeight_Pixel96(), unit, res, R));
    d.setOutputWidth(unit, inUnit(c.getOutputWidth_Pixel96(), unit, res, R));
    d.setOutputHeight(unit, inUnit(c.getOutputHeight_Pixel96(), unit, res, R));
    d.setDataSize(c.getDataSize(R), pixelCount(pixelsAt(c.getOutputWidth_Pixel96(), res, R),
                                               pixelsAt(c.getOutputHeight_Pixel96(), res, R)));
    if (sizesOnly) return;
    d.setSourceStr(titleOf(mImgSrcPopup));
    if (isFilmMode())
        d.setFilmSizeStr(titleOfList(mFilmSizePopup));
    else
        d.setPaperSizeStr(titleOfList(mPaperSizePopup));
    d.setColorModeStr(titleOfList(mColorModePopup));
    d.setOutputSizeStr(titleOf(mOutSizePopup));
    d.setOutputScale(c.getMagnification());
    d.setResolution(res);
    d.setAutoToneStr(titleOfList(mAutoTonePopup));
    d.setColorAdjustStr(titleOfList(mColorAdjustPopup));
    d.setCopyGammaStr(titleOfList(mCopyGammaPopup));
    d.setUnsharpStr(titleOf(mUnsharpPopup));
    d.setDescreenStr(titleOf(mDescreenPopup));
    d.setReduceDustStr(titleOf(mRdcDustPopup));
    d.setRemoveDustStr(titleOfList(mRemoveDustPopup));
    d.setReduceDustFAUStr(titleOf(mReduceDustFAUPopup));
    d.setFadingCorrectStr(titleOf(mFdCorctPopup));
    d.setGrainCorrectStr(titleOf(mGrCorctPopup));
    d.setBackLightStr(titleOf(mBlCorctPopup));
    d.setBookCorrectStr(titleOf(mBookCorctPopup));
    if (isFilmMode()) {
        d.setExposure(c.isExposure());
        if (c.isExposure())
            d.setExposureValue(c.isApplyToneValueToAll() ? c.getExposureValueOfApplyToneValueToAll()
                                                         : c.getExposureValue());
        d.setSaveTone(c.isApplyToneValueToAll(), isThumbnailMode());
        if (mScannerInfo && mScannerInfo->highQualityMode()) d.setHighQualityModeStr(titleOf(mHighQualityPopup));
    }
    if (mScannerInfo && mScannerInfo->alwaysCalibration()) d.setCalibrationEveryScanStr(titleOf(mCalibrationPopup));
    d.setColorSetting(infoColorSetting(c.getColorMode()));
    const auto pref = getPreferenceInfo();
    d.setSilentMode(pref && pref->getQuietMode());
    if (mScanMode == uim::modes::kScanFilm && !mHasPreview) {
        d.setNumberCropStr("-");
    } else {
        d.setNumberCrop(mMultiCrop ? getMultiCropCount(false) : static_cast<std::int32_t>(mCropList.size()));
    }
    d.setColumn_UIMode_ScanMode_HasPreview_MultiCrop_ForcusCrop_Preference(1, mScanMode, mHasPreview, mMultiCrop, &c,
                                                                           pref.get());
}
