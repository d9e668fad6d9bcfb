// The switches of the advanced tab: taking over the basic tab's frames and preview, handing the
// preview back to the basic tab, and leaving for the multi-scan tab.
#include <utility>

#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/base_widgets.h"

using namespace uim::adv;

namespace {

constexpr std::int32_t kTakeOverFilmResolution = 1200;
constexpr std::int32_t kTakeOverPlatenResolution = 300;
constexpr std::int32_t kFullMagnification = 100;
constexpr std::int32_t kToolEyedropper = 3;
// The basic tab's source choice that stands for printed matter: descreen is switched on.
constexpr std::int32_t kStandardSourcePrinted = 1;
constexpr std::int32_t kDescreenOn = 1;

// The resolution a taken-over frame keeps: its own with an output size, else the default.
std::int32_t takeOverResolution(const ZEZ1800_CropInfo& crop, std::int32_t fallback) {
    return crop.getOutputSize() != 0 ? crop.getResolution() : fallback;
}

}  // namespace

// Drops every frame with its outline.
static void removeAllCrops(uim::CropList& crops) {
    for (const auto& crop : crops)
        if (crop) crop->removeCropView();
    crops.clear();
}

void ZEZ1800_ExtendMode::setStandardModeData(ZEZ1800_StandardMode* standard) {
    log("setStandardModeData");
    if (!standard) return;
    // 1.
    if (mScannerInfo && mScannerInfo->isVer1300Later()) {
        resetAndSetStandardModeData(standard);
    } else if (standard->isFilmMode() && standard->isThumbnailMode()) {
        setStandardModeThumbnailData(standard);
    } else {
        setStandardModePlatenData(standard);
    }
    // 2.
    mBookCorrectMsg = standard->showBookCorrectMsg();
    mClearThumbnailMsg = standard->showClearThumbnailMsg();
    mLargePicMsg = standard->showLargePixelMsg();
    mColorBitMsg = standard->showBitEnableMsg();
    mFavoriteMsg = standard->showFavoriteDlgMsg();
    mToneSettingMsg = standard->showToneSettingDlgMsg();
    // 3.
    mPreviewDataSize = standard->getPreviewDataSize();
}

void ZEZ1800_ExtendMode::resetAndSetStandardModeData(ZEZ1800_StandardMode* standard) {
    // 1.
    setDefaultSetting(cf::Dictionary::null());
    // 2.
    const auto& basicTemplate = standard->getTemplateCrop();
    mImageSource = basicTemplate ? basicTemplate->getImageSource() : kSourcePlaten;
    mScanMode = standard->getScanMode();
    mPlatenThumbnail = standard->getPlatenThumbnail();
    mFilmThumbnail = standard->getFilmThumbnail();
    // 3.
    const ImgSrcSetting* record = currentRecord("resetAndSetStandardModeData");
    if (!record) return;
    const ImgSrcSetting setting = *record;
    const std::int32_t colorMode = setting.colorMode[0];
    const bool autoTone = isAlwaysAutoTone(colorMode);
    // 4.
    resetPreview(true, false, getPaperSizeWH_Pixel96(setting.paperSize));
    // 5.
    setADFControl(isADFMode(), mADFDirection);
    // 6.
    mProgressStatus = standard->getProgressStatus();
    mHasPreview = standard->getHasPreview();
    mHasNonThumPreview = standard->getHasNonThumPreview();
    mEnableThumbnailBtn = standard->getEnableThumbnailBtn();
    // 7.
    ZEZ1800_CropInfo& tmpl = *mTemplateCrop;
    updateCropByImageSource(mImageSource, setting.paperSize, colorMode, tmpl);
    updateCropByResolusion(setting.resolution, tmpl);
    updateAutoToneByChangeAutoTone(autoTone ? uim::modes::kAutoToneOn : uim::modes::kAutoToneOff, tmpl);
    updateImageSettingFromImageSouceSetting(setting, tmpl);
    // 8.
    if (mHasPreview) {
        setValueOfSelectedCrop(0);
        ZEZ1800_BaseScanMode::setEnabledMainWindow(false);
        postRedrawPreview(false, false, isFilmMode(), true, false, mScanMode != uim::modes::kScanPlaten,
                          mProgressStatus);
    }
}

void ZEZ1800_ExtendMode::setStandardModeThumbnailData(ZEZ1800_StandardMode* standard) {
    // 1.
    setDefaultSetting(cf::Dictionary::null());
    mScanMode = standard->getScanMode();
    mPlatenThumbnail = standard->getPlatenThumbnail();
    mFilmThumbnail = standard->getFilmThumbnail();
    mZoomScan = standard->getZoomScan();
    // 2.
    const auto& basicTemplate = standard->getTemplateCrop();
    if (basicTemplate) {
        copyCrop(*basicTemplate, *mTemplateCrop, true);
        mTemplateCrop->setTempOutputSize(basicTemplate->getTempOutputSize());
    }
    // 3.
    removeThumbnails();
    if (mPreview && basicTemplate)
        mPreview->setVisiblePreviewSize_Pixel96(getPaperSizeWH_Pixel96(basicTemplate->getPaperSize()));
    // 4.
    mThumbnailCount = static_cast<std::int32_t>(standard->getThumbnailList().size());
    createThumbnailsFromThumbnailInfos(&standard->getThumbnailList());
    // 5.
    const std::shared_ptr<ZEZ1800_CropInfo> focus = getFocusCrop();
    mImageSource = focus ? focus->getImageSource() : mTemplateCrop->getImageSource();
    mHasPreview = standard->getHasPreview();
    mHasNonThumPreview = standard->getHasNonThumPreview();
    mEnableThumbnailBtn = standard->getEnableThumbnailBtn();
    // 6.
    mTemplateCrop->setMagnification(kFullMagnification);
    updateCropByResolusion(kTakeOverFilmResolution, *mTemplateCrop);
    for (const auto& thumbnail : mThumbnailList) {
        const auto& crop = thumbnail ? thumbnail->getCropInfo() : nullptr;
        if (!crop) continue;
        const std::int32_t resolution = takeOverResolution(*crop, kTakeOverFilmResolution);
        crop->setMagnification(kFullMagnification);
        updateCropByResolusion(resolution, *crop);
        if (mZoomScan && !thumbnail->isFocus()) thumbnail->setSelected(false);
    }
    // 7.
    updateThumbnail();
}

void ZEZ1800_ExtendMode::setStandardModePlatenData(ZEZ1800_StandardMode* standard) {
    // 1.
    const std::shared_ptr<ui::Image> image = standard->getPreviewImage();
    const std::int32_t rotation = standard->getRotation();
    const bool mirror = standard->getMirror();
    const std::shared_ptr<ZEZ1800_CropInfo> basicTemplate = standard->getTemplateCrop();
    const uim::CropList basicCrops = standard->getCropList();
    setDefaultSetting(cf::Dictionary::null());
    mScanMode = standard->getScanMode();
    mPlatenThumbnail = standard->getPlatenThumbnail();
    mFilmThumbnail = standard->getFilmThumbnail();
    mADFDirection = 0;
    mADFBinding = 0;
    const bool film = isFilmMode();
    if (isADFMode()) {
        // 2. The feeder has no preview: the frames stay behind.
        setADFControl(true, mADFDirection);
        mHasPreview = mHasNonThumPreview = false;
        mEnableThumbnailBtn = true;
        if (basicTemplate) copyCrop(*basicTemplate, *mTemplateCrop, true);
        mTemplateCrop->setImageSource(kSourceFeeder);
        mImageSource = kSourceFeeder;
        removeAllCrops(mCropList);
        if (mPreview) mPreview->setVisiblePreviewSize_Pixel96(getPaperSizeWH_Pixel96(mTemplateCrop->getPaperSize()));
    } else {
        // 3.
        setADFControl(false, mADFDirection);
        mRotation = rotation;
        mMirror = mirror;
        SSizeDouble size = getPaperSizeWH_Pixel96(film && basicTemplate ? basicTemplate->getPaperSize() : 0);
        if (rotation == 1 || rotation == 3) std::swap(size.width, size.height);
        if (mPreview) mPreview->setVisiblePreviewSize_Pixel96(size);
        mHasPreview = standard->getHasPreview();
        mHasNonThumPreview = standard->getHasNonThumPreview();
        if (image && mPreview) mPreview->setImage(image);
        mEnableThumbnailBtn = standard->getEnableThumbnailBtn();
        if (basicTemplate) {
            copyCrop(*basicTemplate, *mTemplateCrop, true);
            if (mTemplateCrop->getImageSourceForStandard() == kStandardSourcePrinted)
                mTemplateCrop->setDescreen(kDescreenOn);
            if (film) mTemplateCrop->setTempOutputSize(basicTemplate->getTempOutputSize());
        }
        removeAllCrops(mCropList);
        for (const auto& crop : basicCrops) {
            if (!crop) continue;
            if (const auto& view = crop->getCropView()) {
                view->removeFromSuperview();
                if (mPreview) mPreview->addCrop(view);
            }
            mCropList.push_back(crop);
        }
        const std::shared_ptr<ZEZ1800_CropInfo> focus = getFocusCrop();
        mImageSource = focus ? focus->getImageSource() : mTemplateCrop->getImageSource();
    }
    // 4.
    const std::int32_t fallback = film ? kTakeOverFilmResolution : kTakeOverPlatenResolution;
    mTemplateCrop->setMagnification(kFullMagnification);
    updateCropByResolusion(fallback, *mTemplateCrop);
    for (const auto& crop : mCropList) {
        const std::int32_t resolution = takeOverResolution(*crop, fallback);
        crop->setMagnification(kFullMagnification);
        updateCropByResolusion(resolution, *crop);
    }
}

bool ZEZ1800_ExtendMode::willChangeToStandardMode() {
    log("willChangeToStandardMode");
    // 1.
    if (mInSizeWTextF) mInSizeWTextF->setEnabled(false);
    if (mInSizeHTextF) mInSizeHTextF->setEnabled(false);
    if (mResComboBox) mResComboBox->setEnabled(false);
    if (mOutSizeWTextF) mOutSizeWTextF->setEnabled(false);
    if (mOutSizeHTextF) mOutSizeHTextF->setEnabled(false);
    if (mMagnification) mMagnification->setEnabled(false);
    if (mExposureField) mExposureField->setEnabled(false);
    // 2.
    if (isThumbnailMode()) {
        removeThumbnails();
        if (mPreview) mPreview->removeImage();
    } else {
        removeAllCrops(mCropList);
        if (mPreview) {
            mPreview->removeImage();
            mPreview->setHidden(true);
        }
    }
    // 3.
    closeModelessDialogs(false);
    setDefaultSetting(cf::Dictionary::null());
    return true;
}

bool ZEZ1800_ExtendMode::willChangeToMultiScanMode() {
    log("willChangeToMultiScanMode");
    if (mScannerInfo && mScannerInfo->isVer1500Later()) {
        // 1.
        clearPreviewWithMessageID(-1, true);
        const bool v1600 = mScannerInfo->isVer1600Later();
        if (isFilmMode())
            setDefaultSettingAtFilmWithResetColorFilm(v1600, v1600);
        else if (isADFMode())
            setDefaultSettingAtADF();
        else
            setDefaultSettingAtPlaten();
        setDisabledAllTextField();
    } else if (!isThumbnailMode()) {
        // 2.
        if (mToolMode == kToolEyedropper && mHistogramDialog && mHistogramDialog->isVisible())
            mHistogramDialog->spoitToolStop();
        if (mZoomRate != 0) {
            mZoomRate = 0;
            resizePreviewSize(getSZoomRate(0));
            if (mPreview) {
                const double degrees = getSRotationRate(mRotation);
                const ui::Rect view = mPreview->getImageViewRect();
                mPreview->setTransform(makeTransform(mMirror, degrees, {view.width(), view.height()}),
                                       static_cast<std::int32_t>(degrees));
            }
        }
        mToolMode = 0;
    }
    // 3.
    if (mPreview) mPreview->setHidden(true);
    if (mPreviewFrame) mPreviewFrame->setHidden(true);
    closeModelessDialogs(false);
    return true;
}

void ZEZ1800_ExtendMode::didChangeToMultiScanMode() {
    log("didChangeToMultiScanMode");
    if (mMultiCrop) toolMultiCropButtonClick(nullptr);
}
