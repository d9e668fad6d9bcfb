// The basic tab's object: its life, showing the tab, the hand-overs to the advanced and multi-scan
// tabs and the take-over from the advanced tab, opening and closing the window, the modal
// bracket, the scan module's input source, preferences and calibration.
#include "ui/module/modes/standard/standard_mode.h"

#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/tab_view.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/modes/base/mode_names.h"
#include "ui/module/modes/standard/standard_names.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/settings/prefs_dialog.h"
#include "ui/module/settings/prefs_opener.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/step_widgets.h"
#include "ui/module/views/widgets/toolbar_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

using namespace uim::standard;

namespace {

// Preview at start and crop after preview (preferences).
constexpr std::int32_t kPrevStartAuto = 0;
constexpr std::int32_t kPrevStartKeep = 1;
constexpr std::int32_t kCropAfterAuto = 0;
constexpr std::int32_t kCropAfterKeep = 1;
constexpr std::int32_t kCropAfterNone = 2;

// Basic sources: 4 negative film, 5 positive film, 6 ... 11 document feeder.
constexpr std::int32_t kSourceNegative = 4;
constexpr std::int32_t kSourcePositive = 5;

// The advanced tab's negative-film sources.
bool isAdvancedNegative(std::int32_t source) { return source == 1 || source == 3; }

}  // namespace

// ---- life

ZEZ1800_StandardMode::ZEZ1800_StandardMode() {
    mUIMode = uim::modes::kUIModeBasic;
    initStandardItem();
    mInfoDialog.reset();
    mADFLayout = false;
    mImageSource = 0;
    mDestination = 0;
    mImgSrcSetting = {};
    mTabChanging = false;
    mSelectAllThumbnail = true;
}

ZEZ1800_StandardMode::~ZEZ1800_StandardMode() {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    // A retry thread still waiting for the main thread gets its call run (as a no-op) here.
    mRetryAlive = false;
    while (mRetryThreads.load() > 0) ns::RunLoop::main().runOnce(0.01, ns::kDefaultRunLoopMode);
    releaseStandardItem();
    // The toolbar keeps owning the dialog.
    mInfoDialog.reset();
}

bool ZEZ1800_StandardMode::ver(int generation) const {
    if (!mScannerInfo) return false;
    switch (generation) {
    case 1200: return mScannerInfo->isVer1200Later();
    case 1400: return mScannerInfo->isVer1400Later();
    case 1500: return mScannerInfo->isVer1500Later();
    case 1600: return mScannerInfo->isVer1600Later();
    case 1700: return mScannerInfo->isVer1700Later();
    default: return false;
    }
}

std::shared_ptr<ZEZ1800_CropInfo> ZEZ1800_StandardMode::focusOrTopCrop() const {
    if (auto focus = getFocusCrop()) return focus;
    return mCropList.empty() ? nullptr : mCropList.back();
}

void ZEZ1800_StandardMode::removeEveryCrop() {
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
        if (*it) (*it)->removeCropView();
    mCropList.clear();
}

void ZEZ1800_StandardMode::postPreview(bool redraw, bool atStart, bool createCrop, std::int32_t status) {
    const std::int32_t threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
    postPreviewWithScan(false, false, false, redraw, false, atStart, createCrop, false, status, threshold);
}

const std::shared_ptr<ZEZ1800_PreviewView>& ZEZ1800_StandardMode::getPreviewImageView() const {
    static const std::shared_ptr<ZEZ1800_PreviewView> none;
    return mPreview ? mPreview->getImageView() : none;
}

void ZEZ1800_StandardMode::setPreviewViewHidden(bool hidden) {
    ZEZ1800_BaseScanMode::setPreviewViewHidden(hidden);
    if (!hidden) return;
    if (mPreview) mPreview->setHidden(true);
    if (mNextThumbnailBtn) mNextThumbnailBtn->setHidden(true);
}

// ---- showing the tab

void ZEZ1800_StandardMode::showTab() {
    log("showTab");
    // 1. and 2.
    ZEZ1800_MainWindow* window = mMainWindow ? mMainWindow->getWindow().get() : nullptr;
    if (window && window->contentView()) {
        const double top = window->contentView()->frame().maxY();
        if (mToolbar && mToolbar->getToolbarView()) {
            const auto& toolView = mToolbar->getToolbarView()->getToolView();
            ui::Rect frame = toolView->frame();
            frame.size.height = 40;
            frame.origin.y = top - 45;
            toolView->setFrame(frame);
        }
        if (mPreviewFrame) {
            const auto& frameView = mPreviewFrame->getFrameView();
            ui::Rect frame = frameView->frame();
            frame.size.height = top - (50 + frame.origin.y);
            frameView->setFrame(frame);
        }
    }
    // 3.
    setADFControl(isADFMode());
    setFrameStandardItem();
    createOutputSizeObjects();
    // 4.
    mPreviewHidden = false;
    if (mPreviewFrame) mPreviewFrame->setHidden(false);
    if (mPreview) {
        mPreview->changeTitle(isADFMode(), isFilmMode());
        if (mHasPreview) mPreview->setHiddenTitle(true);
    }
    // 5.
    if (isThumbnailMode()) {
        if (mPreview) mPreview->setHidden(true);
        if (mNextThumbnailBtn) mNextThumbnailBtn->setHidden(!mZoomScan);
    } else {
        if (mPreview) mPreview->setHidden(false);
        if (mNextThumbnailBtn) mNextThumbnailBtn->setHidden(true);
    }
    // 6.
    updatePreviewArea();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_StandardMode::didShowTabView() {
    log("didShowTabView");
    setHiddenToolbar_CropCount(static_cast<std::int32_t>(mCropList.size()));
    setEnabledToolbar();
    setFrameStandardItem();
}

// ---- handing over

bool ZEZ1800_StandardMode::willChangeToExtendMode() {
    log("willChangeToExtendMode");
    // 1.
    if (isThumbnailMode()) {
        removeThumbnails();
    } else {
        removeEveryCrop();
        if (mPreview) mPreview->setHidden(true);
    }
    // 2.
    if (mPreview) mPreview->removeImage();
    setDefaultSetting(cf::Dictionary::null());
    // 3.
    if (ver(1700) && mInfoDialog && mInfoDialog->isVisible()) mInfoDialog->closeScanInfoDialog();
    return mAllowChange;
}

bool ZEZ1800_StandardMode::willChangeToMultiScanMode() {
    log("willChangeToMultiScanMode");
    // 1.
    if (ver(1500)) {
        clearPreviewWithMessageID(-1, true);
        if (isFilmMode())
            setDefaultSettingAtFilm();
        else if (isADFMode())
            setDefaultSettingAtADF();
        else
            setDefaultSettingAtPlaten();
    }
    // 2.
    if (mPreview) mPreview->setHidden(true);
    if (mPreviewFrame) mPreviewFrame->setHidden(true);
    if (mInfoDialog && mInfoDialog->isVisible()) mInfoDialog->closeScanInfoDialog();
    return mAllowChange;
}

// ---- taking over from the advanced tab

void ZEZ1800_StandardMode::setExtendModeData(ZEZ1800_ExtendMode* extendMode) {
    log("setExtendModeData");
    if (!extendMode) return;
    const ZEZ1800_BaseScanMode& extend = *extendMode;
    // 1.
    setDefaultSetting(cf::Dictionary::null());
    // 2.
    if (extend.isThumbnailMode())
        setExtendModeThumbnailData(extendMode);
    else
        setExtendModePlatenData(extendMode);
    // 3.
    mBookCorrectMsg = extend.showBookCorrectMsg();
    mClearThumbnailMsg = extend.showClearThumbnailMsg();
    mLargePicMsg = extend.showLargePixelMsg();
    mColorBitMsg = extend.showBitEnableMsg();
    mFavoriteMsg = extend.showFavoriteDlgMsg();
    mToneSettingMsg = extend.showToneSettingDlgMsg();
    mPreviewDataSize = extend.getPreviewDataSize();
}

namespace {

// The image source of the advanced tab's focused crop, else of its template crop.
std::int32_t sourceOf(const ZEZ1800_BaseScanMode& extend, std::shared_ptr<ZEZ1800_CropInfo>* shown = nullptr) {
    std::shared_ptr<ZEZ1800_CropInfo> crop = extend.getFocusCrop();
    if (!crop) crop = extend.getTemplateCrop();
    if (shown) *shown = crop;
    return crop ? crop->getImageSource() : 0;
}

}  // namespace

void ZEZ1800_StandardMode::setExtendModeThumbnailData(ZEZ1800_ExtendMode* extendMode) {
    log("setExtendModeThumbnailData");
    const ZEZ1800_BaseScanMode& extend = *extendMode;
    const std::int32_t s = extend.getScanMode();
    const std::int32_t k = sourceOf(extend);
    // 1.
    mPlatenThumbnail = extend.getPlatenThumbnail();
    mFilmThumbnail = extend.getFilmThumbnail();
    // 2.
    if (s == uim::modes::kScanPlatenThumbnail) {
        mScanMode = s;
    } else if (s == uim::modes::kScanFilmThumbnail) {
        mImageSource = isAdvancedNegative(k) ? kSourceNegative : kSourcePositive;
        if (mImageSourcePopup) mImageSourcePopup->selectAtRepresentedNumber(mImageSource);
        imageSourceChange(nullptr);
        mScanMode = s;
    }
    // 3.
    if (mTemplateCrop) mTemplateCrop->setAutoTone(isAlwaysAutoTone(mTemplateCrop->getColorMode()) ? 1 : 0);
    // 4.
    removeThumbnails();
    mThumbnailCount = static_cast<std::int32_t>(extend.getThumbnailList().size());
    // 5.
    if (!extend.getHasPreview() && !extend.getHasNonThumPreview()) {
        mTabChanging = mHasPreview = mHasNonThumPreview = false;
        return;
    }
    // 6.
    mTabChanging = true;
    ZEZ1800_BaseScanMode::setEnabledMainWindow(false);
    postPreview(false, false, true, 0);
}

void ZEZ1800_StandardMode::setExtendModePlatenData(ZEZ1800_ExtendMode* extendMode) {
    log("setExtendModePlatenData");
    const ZEZ1800_BaseScanMode& extend = *extendMode;
    const std::int32_t s = extend.getScanMode();
    bool hasPreview = extend.getHasPreview();
    const bool hasNonThumPreview = extend.getHasNonThumPreview();
    const bool t = extend.getEnableThumbnailBtn();
    std::shared_ptr<ZEZ1800_CropInfo> c;
    const std::int32_t k = sourceOf(extend, &c);
    const std::int32_t p = c ? c->getPaperSize() : 0;
    // 1.
    mPlatenThumbnail = extend.getPlatenThumbnail();
    mFilmThumbnail = extend.getFilmThumbnail();
    // 2. to 4.
    if (s == uim::modes::kScanPlaten) {
        if (p != 0) hasPreview = false;
        mScanMode = s;
        mRedraw = false;
    } else if (s == uim::modes::kScanFilm) {
        mImageSource = isAdvancedNegative(k) ? kSourceNegative : kSourcePositive;
        if (mImageSourcePopup) mImageSourcePopup->selectAtRepresentedNumber(mImageSource);
        imageSourceChange(nullptr);
        mScanMode = s;
        mRedraw = true;
    } else if (s == uim::modes::kScanADF) {
        mScanMode = s;
        const auto offers = [this](std::int32_t n) {
            return mImageSourcePopup && mImageSourcePopup->isExistAtRepresentedNumber(n);
        };
        mImageSource = k != kSourcePositive && offers(10) ? 10 : offers(8) ? 8 : 6;
        if (mTemplateCrop) {
            updateCropByImageSource(mImageSource, *mTemplateCrop, true, true);
            resetPreview(true, false, getPaperSizeWH_Pixel96(mTemplateCrop->getPaperSize()));
        }
        if (mPreview) mPreview->changeTitle(isADFMode(), isFilmMode());
        mRedraw = false;
    }
    // 5.
    if (mTemplateCrop) mTemplateCrop->setAutoTone(isAlwaysAutoTone(mTemplateCrop->getColorMode()) ? 1 : 0);
    mEnableThumbnailBtn = t;
    mProgressStatus = t ? 0 : -1;
    mHasPreview = hasPreview;
    mHasNonThumPreview = hasNonThumPreview;
    // 6.
    if (!mHasPreview) return;
    if (mImageSourcePopup) mImageSourcePopup->selectAtRepresentedNumber(mImageSource);
    ZEZ1800_BaseScanMode::setEnabledMainWindow(false);
    postPreview(mRedraw, false, mScanMode != uim::modes::kScanPlaten, mProgressStatus);
}

// ---- the scan-information dialog

void ZEZ1800_StandardMode::initModelessDialogs() {
    log("initModelessDialogs");
    // 1.
    if (!mInfoDialog && mToolbar) {
        mInfoDialog = mToolbar->getScanInfoDialog();
        if (mInfoDialog && mInfoDialog->getWindow())
            addDialog(std::shared_ptr<void>(mInfoDialog, static_cast<void*>(mInfoDialog->getWindow())));
    }
    if (!mInfoDialog) return;
    // 2. and 3.
    if (mInfoDialog->isVisible()) mInfoDialog->closeScanInfoDialog();
    mInfoDialog->setHasOpened(false);
}

// ---- opening and closing the window

void ZEZ1800_StandardMode::willShowWindow() {
    log("willShowWindow");
    showTab();
    const auto pref = getPreferenceInfo();
    if (pref && pref->getPrevStart() == kPrevStartKeep && mHasPreview) {
        ZEZ1800_BaseScanMode::setEnabledMainWindow(false);
        postPreview(true, true, false, 0);
    }
}

void ZEZ1800_StandardMode::didShowWindow(bool basicShown) {
    log(basicShown ? "didShowWindow:1" : "didShowWindow:0");
    const auto pref = getPreferenceInfo();
    const bool autoPreview = basicShown && pref && pref->getPrevStart() == kPrevStartAuto;
    ZEZ1800_MainWindow* window = mMainWindow ? mMainWindow->getWindow().get() : nullptr;
    const auto redisplay = [window] {
        if (window) window->display();
    };
    if (isThumbnailMode()) {
        if (autoPreview) {
            previewStart(nullptr);
            setValueOfSelectedCrop(0);
        } else {
            setValueOfSelectedCrop(0);
            redisplay();
        }
    } else if (autoPreview) {
        if (isADFMode()) {
            setValueOfSelectedCrop(0);
            redisplay();
        } else {
            previewStart(nullptr);
            setValueOfSelectedCrop(0);
        }
    } else {
        for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
            if (*it) (*it)->setHidden(false);
        setValueOfSelectedCrop(0);
        redisplay();
    }
}

void ZEZ1800_StandardMode::willCloseWindow() {
    log("willCloseWindow");
    const auto pref = getPreferenceInfo();
    const std::int32_t v = pref ? pref->getPrevStart() : kPrevStartAuto;
    const auto clearPreview = [this] {
        ns::NotificationCenter::defaultCenter().post(uim::modes::kClearPreviewPost, requestObject());
    };
    // 1.
    if (isThumbnailMode()) {
        if (v == kPrevStartKeep) {
            if (!mHasPreview && mHasNonThumPreview) {
                clearPreview();
                mHasPreview = mHasNonThumPreview = false;
            }
            return;
        }
        const std::shared_ptr<ZEZ1800_CropInfo> focus = getFocusCrop();
        copyCropFromFocusToTemplate();
        if (mTemplateCrop) updateCropByMagnification(*mTemplateCrop);
        if (mHasPreview) {
            if (v == kPrevStartAuto && focus && mTemplateCrop) mTemplateCrop->setTempOutputSize(focus->getOutputSize());
            removeThumbnails();
        } else if (mHasNonThumPreview) {
            clearPreview();
        }
        mHasPreview = mHasNonThumPreview = mZoomScan = false;
        return;
    }
    // 2.
    if (v == kPrevStartKeep || !mTemplateCrop) return;
    // 3.1 and 3.2
    if (isFilmMode() && mHasPreview)
        if (const auto focus = getFocusCrop()) mTemplateCrop->setTempOutputSize(focus->getOutputSize());
    resetPreview(true, false, getPaperSizeWH_Pixel96(mTemplateCrop->getPaperSize()));
    // 3.3
    if (isFilmMode()) {
        copyCropFromFocusToTemplate();
        removeEveryCrop();
        return;
    }
    // 3.4
    const std::int32_t g = pref ? pref->getCropAfterPrev() : kCropAfterAuto;
    if (g == kCropAfterKeep) return;
    if (g == kCropAfterNone) {
        copyCropFromFocusToTemplate();
        updateCropByMagnification(*mTemplateCrop);
        removeEveryCrop();
        return;
    }
    if (mCropList.empty()) return;
    // The last focused frame in list order; without one the topmost frame stands in.
    std::shared_ptr<ZEZ1800_CropInfo> kept;
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
        if (!kept && *it && (*it)->isFocus()) kept = *it;
    if (!kept) kept = mCropList.back();
    removeEveryCrop();
    if (!kept) return;
    if (kept->getOutputSize() != 0) {
        const std::shared_ptr<ZEZ1800_CropInfo> crop = createCropWithView({0, 0, 0, 0});
        copyCrop(*kept, *crop, false);
        updateCropByOutputSize(kept->getOutputSize(), *crop, true);
        crop->setSelect(true);
        setFocus(crop.get());
        crop->setLineStyle(1);
        return;
    }
    const double w = mTemplateCrop->getInputRect_Pixel96().width;
    const double h = mTemplateCrop->getInputRect_Pixel96().height;
    copyCrop(*kept, *mTemplateCrop, false);
    mTemplateCrop->setInputRect_Pixel96(mTemplateCrop->getInputRect_Pixel96());
    const double magnification = mTemplateCrop->getMagnification();
    const SRectDouble input = mTemplateCrop->getInputRect_Pixel96();
    mTemplateCrop->setOutputSize_Pixel96(
        {maltipleUnit(magnification, input.width), maltipleUnit(magnification, input.height)});
    mTemplateCrop->setRatio(w, h);
}

void ZEZ1800_StandardMode::closeWindow() {
    log("closeWindow");
    if (mInfoDialog && mInfoDialog->isVisible()) mInfoDialog->closeScanInfoDialog();
}

// ---- the modal bracket, enabling, Select All

void ZEZ1800_StandardMode::showModalDialog() {
    log("showModalDialog");
    mModal = true;
}

void ZEZ1800_StandardMode::closeModalDialog() {
    log("closeModalDialog");
    mModal = false;
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyAndOrderFront();
}

void ZEZ1800_StandardMode::setEnabledMainWindow(bool enabled) {
    if (mInfoDialog && mInfoDialog->isVisible()) mInfoDialog->setEnabledAllControl(enabled);
    ZEZ1800_BaseScanMode::setEnabledMainWindow(enabled);
}

void ZEZ1800_StandardMode::selectAll() {
    log("selectAll");
    if (mZoomScan) return;
    if (isThumbnailMode()) {
        if (mSelectAllThumbnail) return;
        selectAllFrames(true);
    } else {
        selectAllCrops();
    }
    setValueOfSelectedCrop(0);
}

// ---- the scan module's input source

std::int32_t ZEZ1800_StandardMode::inputSourceOf(std::int32_t imageSource) {
    if (imageSource == kSourceNegative) return 3;
    if (imageSource == kSourcePositive) return 4;
    if (imageSource >= 6 && imageSource <= 11) return 1;
    return 0;
}

std::int32_t ZEZ1800_StandardMode::getInputSourceForPostToSM() const { return inputSourceOf(mImageSource); }

void ZEZ1800_StandardMode::inputSourceChangePostToSM() {
    log("inputSourceChangePostToSM");
    cf::Dictionary info;
    info.set(uim::modes::kInputSource, getInputSourceForPostToSM());
    ns::NotificationCenter::defaultCenter().post(uim::modes::kChangeInputSourcePost, requestObject(), info);
}

bool ZEZ1800_StandardMode::isCalibrationEveryScan() const {
    return ver(1400) && ZEZ1800_BaseScanMode::isCalibrationEveryScan();
}

// ---- preferences and calibration

uim::settings::OpenerInputs ZEZ1800_StandardMode::preferenceInputs(bool autoScanMode) {
    // 1. and 2. Reflective settings for the multi-scan tab in front of a basic tab in film mode.
    const bool reflective = ver(1600) && autoScanMode && isFilmMode();
    std::int32_t sourceType = mImageSource == kSourceNegative ? 1 : mImageSource == kSourcePositive ? 2 : 0;
    if (reflective) sourceType = 0;
    uim::settings::OpenerInputs in;
    in.filmMode = reflective ? false : isFilmMode();
    in.thumbnailMode = isThumbnailMode();
    in.zoomScan = mZoomScan;
    in.adfMode = isADFMode();
    // The reflective rule is decided here.
    in.fromMultiScan = false;
    in.colorMode = mTemplateCrop ? mTemplateCrop->getColorMode() : 3;
    in.sourceType = sourceType;
    in.defaultTempPath = mDefaultTempPath;
    in.profiles = mProfileCMList;
    in.scannerInfo = mScannerInfo;
    in.connectFAU = mConnectFAU;
    in.twain = mTwObject;
    in.module = mUIMObject;
    in.mode = this;
    in.covered = [this](bool on) {
        mShowModal = on;
        if (on)
            showModalDialog();
        else
            closeModalDialog();
    };
    return in;
}

void ZEZ1800_StandardMode::preferenceDialogOpen(const ns::Notification&, bool autoScanMode) {
    log(autoScanMode ? "preferenceDialogOpen:1" : "preferenceDialogOpen:0");
    // 3. to 6.: the temporary folder checked first, the dialog set up in its order and run
    // between the modal bracket, then its result taken over by the base.
    const auto preferences = getPreferenceInfo();
    uim::settings::OpenerInputs in = preferenceInputs(autoScanMode);
    in.readsResult = false;
    uim::settings::runPreferencesDialog(mPrefsDialog, preferences.get(), in);
    if (mPrefsDialog) preferenceDialogClose(mUIMode, mImageSource, ver(1600) && autoScanMode && isFilmMode());
    // 7.
    mPrefsDialog.reset();
    setValueOfSelectedCrop(0);
    if (mMainWindow && mMainWindow->getWindow() && mMainWindow->getWindow()->isVisible())
        mMainWindow->getWindow()->makeKeyAndOrderFront();
}

void ZEZ1800_StandardMode::calibrationStart(const ns::Notification& n) {
    log("calibrationStart");
    // 1.
    std::int32_t calibrationMode = isFilmMode() ? 2 : 1;
    if (n.userInfo)
        if (const auto v = uim::int32Value(n.userInfo, kCalibrationMode)) calibrationMode = *v;
    // 2.
    if (!clearPreviewWithMessageID(getCalibrationMassageID(calibrationMode), true)) return;
    // 3.
    setEnabledAllControl(false);
    cf::Dictionary info;
    info.set(kCalibrationMode, calibrationMode);
    ns::NotificationCenter::defaultCenter().post(kExecuteCalibrationPost, requestObject(), info);
    setEnabledAllControl(true);
}
