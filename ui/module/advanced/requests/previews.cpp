// The advanced tab's previews: the platen and film previews, the zoomed preview of one crop and the
// enlarged thumbnail, and clearing the preview.
#include <algorithm>

#include "ui/controls/crop_views.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/endwindows/check_box_dialog.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

using Request = ZEZ1800_ExtendMode::Request;

// Crop after preview (the preference): 0 fitted to the found document, 1 the frames kept, 2 none.
constexpr std::int32_t kCropAuto = 0, kCropKeep = 1, kCropNone = 2;
constexpr std::int32_t kToolEyedropper = 3;
constexpr const char* kAskClearThumbnail = "CHKBOXDLG_TXT_ASK_CLEARTHUMBNAIL";

// Without preferences the answer is 0, so callers behave as if the frames were to be fitted.
std::int32_t cropAfterPreview(const ZEZ1800_ExtendMode& m) {
    const auto pref = m.getPreferenceInfo();
    return pref ? pref->getCropAfterPrev() : kCropAuto;
}

// The iterator is read for the view and for mClickCrop before the erase, which makes it invalid;
// callers must not use it afterwards.
void removeCrop(ZEZ1800_ExtendMode& m, uim::CropList::iterator it) {
    if (*it) (*it)->removeCropView();
    if (m.mClickCrop == *it) m.mClickCrop.reset();
    m.mCropList.erase(it);
}

// Taking the last entry each time means that no remaining entry has to move.
void removeAllCrops(ZEZ1800_ExtendMode& m) {
    while (!m.mCropList.empty()) removeCrop(m, std::prev(m.mCropList.end()));
}

// The focused crop, looked for from the last of the list.
std::shared_ptr<ZEZ1800_CropInfo> lastFocused(const uim::CropList& crops) {
    for (auto it = crops.rbegin(); it != crops.rend(); ++it)
        if (*it && (*it)->isFocus()) return *it;
    return nullptr;
}

// f must not add or remove crops, since that would invalidate the iterators of this loop. Empty
// entries are skipped.
void eachCropLastToFirst(ZEZ1800_ExtendMode& m, const std::function<void(ZEZ1800_CropInfo&)>& f) {
    for (auto it = m.mCropList.rbegin(); it != m.mCropList.rend(); ++it)
        if (*it) f(**it);
}

void setOutlineHidden(ZEZ1800_CropInfo& crop, bool hidden) {
    if (crop.getCropView()) crop.getCropView()->setHidden(hidden);
}

}  // namespace

// ---- preview

void ZEZ1800_ExtendMode::previewStart(const ns::Notification*) {
    log("previewStart");
    mDoublePreview = false;
    // Thumbnail mode without film mode also goes to platenPreviewStart, which has a branch of its
    // own for it.
    if (isFilmMode())
        filmPreviewStart();
    else
        platenPreviewStart();
}

// The image is the full preview put aside by zoomScanForPlaten; once dropped, a zoom can no longer
// be undone from it.
void ZEZ1800_ExtendMode::dropZoomImage() { mTempImage.reset(); }

void ZEZ1800_ExtendMode::platenPreviewStart() {
    log("platenPreviewStart");
    // 1. The notice has only OK: the preview always goes on.
    const auto focus = getFocusCrop();
    // The focused crop decides whether the notice appears, or the template when nothing has the
    // focus. The shared pointer focus keeps the referenced crop alive while the dialog runs.
    const ZEZ1800_CropInfo& shown = focus ? *focus : *mTemplateCrop;
    if (shown.getBookCorrect() != 0 && mBookCorrectMsg) {
        if (auto notice = ZEZ1800_BookCorrectDialog::initWithSetting(mScannerInfo.get())) {
            log("ask:book");
            showModalDialog();
            notice->runModal();
            closeModalDialog();
            if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyAndOrderFront();
            // Only a ticked box silences the notice for later previews; otherwise it is shown
            // again next time.
            if (notice->isChecked()) mBookCorrectMsg = false;
        }
    }
    // 2.
    stopHistogramEyedropper();
    mToolMode = 0;
    // 3.
    const std::int32_t threshold = getForcusThreshold();
    // The size starts from 0 and is filled again only in thumbnail mode, from a focused crop of an
    // existing preview. That has to follow the copy to the template, which could replace it.
    mTemplateCrop->setTempOutputSize(0);
    if (isThumbnailMode()) {
        // 4.
        copyCropFromFocusToTemplate();
        if (mHasPreview && focus) mTemplateCrop->setTempOutputSize(focus->getOutputSize());
        updateCropByMagnification(100, *mTemplateCrop);
        mTemplateCrop->setFixesRatio(false);
        if (mHasPreview) removeThumbnails();
        resetPreview(true, true, getPaperSizeWH_Pixel96(mTemplateCrop->getPaperSize()));
    } else {
        // 5.
        if (mMultiCrop) updateCropsByEndMultiCrop();
        if (mZoomScan) {
            mZoomScan = false;
            dropZoomImage();
            if (const auto f = getFocusCrop())
                updateCropByResetZoomScan(*f, mTemplateCrop->getVisiblePreviewSize_Pixel96());
        }
        dropZoomImage();
        resetPreview(true, true, getPaperSizeWH_Pixel96(getSelectedPaperSize()));
        keepCropsAfterPlatenPreview();
    }
    // 6.
    updateAutoToneByPreviewUpdate(*mTemplateCrop);
    eachCropLastToFirst(*this, [this](ZEZ1800_CropInfo& c) { updateAutoToneByPreviewUpdate(c); });
    // 7.
    mScanLoop = true;
    updatePreviewArea();
    mFavorite = 0;
    setMenuItem_FavoritePopupBT();
    mToneCurve = 0;
    setValueOfSelectedCrop(0);
    // The controls are locked and the whole state is settled before the request is posted, so
    // whoever handles it finds the tab ready.
    setEnabledAllControl(false);
    // 8.
    postRequest(Request::PlatenPreview, threshold);
}

void ZEZ1800_ExtendMode::keepCropsAfterPlatenPreview() {
    switch (cropAfterPreview(*this)) {
    // The crops stay in the list with their focus and settings; just their outlines disappear for
    // the time of the preview.
    case kCropKeep: eachCropLastToFirst(*this, [](ZEZ1800_CropInfo& c) { setOutlineHidden(c, true); }); return;
    case kCropNone:
        // The focused crop's settings are saved in the template before all crops go, or they would
        // be lost with it.
        copyCropFromFocusToTemplate();
        updateCropByMagnification(100, *mTemplateCrop);
        mTemplateCrop->setFixesRatio(false);
        removeAllCrops(*this);
        return;
    default: break;
    }
    // This case needs a crop with the focus, because setAutoCropRect places its result in the
    // focused one. Existing crops are used if there are any; otherwise a new one is made from the
    // template and given the focus. With always-on auto tone for the template's colour mode, the
    // template keeps its own settings.
    if (!mCropList.empty()) {
        if (!isAlwaysAutoTone(mTemplateCrop->getColorMode())) copyCropFromFocusToTemplate();
    } else {
        auto crop = createCropWithView({0, 0, 0, 0});
        copyCrop(*mTemplateCrop, *crop, true);
        crop->setSelect(true);
        setFocus(crop.get());
        crop->setLineStyle(1);
    }
    // Read after the copy above, so it is normally the focused crop's area, and the template's own
    // where the copy was skipped.
    const SPointDouble point = mTemplateCrop->getInputPoint_Pixel96();
    const SSizeDouble size = mTemplateCrop->getInputSize_Pixel96();
    for (std::size_t i = mCropList.size(); i-- > 0;) {
        ZEZ1800_CropInfo& c = *mCropList[i];
        // Every crop without the focus is removed; going backwards keeps the indexes of the
        // unvisited ones right.
        if (!c.isFocus()) {
            removeCrop(*this, mCropList.begin() + std::ptrdiff_t(i));
            continue;
        }
        setOutlineHidden(c, true);
        // A crop with a chosen output size keeps its area. One without takes the template's area
        // at 100 percent with a free ratio.
        if (c.getOutputSize() != 0) continue;
        c.setInputPoint_Pixel96(point);
        c.setInputSize_Pixel96(size);
        c.setMagnification(100);
        c.setOutputSize_Pixel96({maltipleUnit(100, size.width), maltipleUnit(100, size.height)});
        c.setFixesRatio(false);
    }
}

void ZEZ1800_ExtendMode::filmPreviewStart() {
    // Answering the question with 0 returns before anything has changed, so the thumbnails and
    // their settings remain.
    log("filmPreviewStart");
    // 1.
    if (isThumbnailMode() && mHasPreview && mClearThumbnailMsg &&
        askCheckBoxQuestion(kAskClearThumbnail, mClearThumbnailMsg) == 0)
        return;
    // 2.
    if (mScannerInfo && mScannerInfo->isVer1600Later()) mScanLoop = true;
    // In film and thumbnail mode the clear copies the focused crop into the template, so the
    // threshold posted at the end is read after that copy.
    clearPreviewWithMessageID(-1, false);
    mScanLoop = true;
    // 3.
    mFavorite = 0;
    setMenuItem_FavoritePopupBT();
    mToneCurve = 0;
    setValueOfSelectedCrop(0);
    setEnabledAllControl(false);
    // 4.
    postRequest(Request::FilmPreview, mTemplateCrop->getThreshold());
}

// ---- zoom

void ZEZ1800_ExtendMode::zoomScanStart(const ns::Notification&) {
    log("zoomScanStart");
    const auto focus = getFocusCrop();
    // Zooming needs both a preview and a focused crop; without either the request is dropped
    // silently.
    if (!mHasPreview || !focus) return;
    if (isThumbnailMode())
        zoomScanForThumbnail();
    else
        zoomScanForPlaten(*focus);
}

void ZEZ1800_ExtendMode::zoomScanForThumbnail() {
    log("zoomScanForThumbnail");
    zoomThumbnail();
    // Whether the zoom is now on is known only after the call above. If it is, just the focused
    // thumbnail stays selected; if not, the selection is left alone.
    if (mZoomScan) {
        const auto zoomed = getFocusThumbnail();
        for (const auto& thumbnail : mThumbnailList)
            if (thumbnail && thumbnail != zoomed) thumbnail->setSelected(false);
    }
    setValueOfSelectedCrop(0);
}

// One method for both directions: the shared preparation comes first, then mZoomScan decides
// whether the full preview is brought back or the crop K is enlarged. The window is disabled on
// the way, so a second click is turned away by the first test until it is enabled again.
void ZEZ1800_ExtendMode::zoomScanForPlaten(ZEZ1800_CropInfo& K) {
    // 1.
    if (!isMainWindowEnabled() || mDisabledView) return;
    log("zoomScanForPlaten");
    // 2.
    setEnabledMainWindow(false);
    if (mZoomBtn) mZoomBtn->setEnabled(false);
    // 3.
    if (mToolMode == kToolEyedropper && mHistogramDialog && mHistogramDialog->isVisible()) {
        // The dialog's tool is stopped while mToolMode still names the eyedropper; the general
        // reset further down would hide that it was in use.
        mHistogramDialog->spoitToolStop();
        mToolMode = 0;
    }
    // 4.
    if (!mZoomScan) mTempImage = getPreviewImage();
    // 5.
    if (mPreview) mPreview->removeImage();
    mZoomRate = 0;
    mMouseStart = {0, 0};
    mClickCrop.reset();
    mCommndKey = mOptionKey = mOnlyClick = false;
    mToolMode = 0;
    mSpoitMode = -1;
    // 6.
    SSizeDouble S = getPaperSizeWH_Pixel96(getSelectedPaperSize());
    // At rotation 1 or 3 the sides change places: a page of 800 x 1100 is shown as 1100 x 800.
    if (mRotation == 1 || mRotation == 3) std::swap(S.width, S.height);
    updateAutoToneByZoomScan(K);
    // Listeners get the crop list while K is in its zoomed state: on the way out this is posted
    // before K is reset, on the way in after K has been enlarged. ZoomRetain tells them which of
    // the two it is.
    const auto retain = [this](bool in) {
        cf::Dictionary info;
        info.set(uim::preview::kMode, 1);
        info.set(uim::preview::kCropList, uim::cropListValue(mCropList));
        info.set("ZoomRetain", in ? 1 : 0);
        ns::NotificationCenter::defaultCenter().post(uim::preview::kRetainSettingFromExtPost, this, info);
    };
    const std::int32_t threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
    if (mZoomScan) {
        // 7.
        retain(false);
        // The flag is cleared before the crop is set back to the full page size S, and the kept
        // image is shown before it is dropped.
        mZoomScan = false;
        updateCropByResetZoomScan(K, S);
        if (mTempImage && mPreview) mPreview->setImage(mTempImage);
        dropZoomImage();
        eachCropLastToFirst(*this, [](ZEZ1800_CropInfo& c) {
            if (!c.isFocus()) setOutlineHidden(c, false);
        });
        if (mZoomBtn) mZoomBtn->setState(false);
        if (mPreview) mPreview->setVisiblePreviewSize_Pixel96(S);
        setValueOfSelectedCrop(0);
        updatePreviewArea();
        updateMouseCursorRects();
        postRequest(Request::ZoomOut, threshold);
        return;
    }
    // 8.
    mZoomScan = true;
    // The zoomed size must be worked out here first, because the preview takes K's visible size a
    // few lines below.
    updateCropByZoomScan(K);
    eachCropLastToFirst(*this, [](ZEZ1800_CropInfo& c) {
        if (!c.isFocus()) setOutlineHidden(c, true);
    });
    retain(true);
    if (mZoomBtn) mZoomBtn->setState(true);
    if (mPreview) mPreview->setVisiblePreviewSize_Pixel96(K.getVisiblePreviewSize_Pixel96());
    // All controls are locked only when zooming in; the way out refreshes them instead.
    setEnabledAllControl(false);
    updatePreviewArea();
    updateMouseCursorRects();
    postRequest(Request::ZoomIn, threshold);
}

// ---- clearing the preview

bool ZEZ1800_ExtendMode::clearPreviewWithMessageID(std::int32_t messageId, bool clearColorSetting) {
    // Returns false only when the user answers the message with 0, and then nothing has been
    // touched. A messageId of -1 skips the question, so such a call always clears and returns
    // true.
    log("clearPreview:" + std::to_string(messageId) + ":" + (clearColorSetting ? "1" : "0"));
    // 1.
    if (messageId != -1 && showRequestMessage(messageId) == 0) return false;
    // 2. The zoom ends here too: its kept full image goes with it.
    stopHistogramEyedropper();
    mToolMode = 0;
    mZoomScan = false;
    dropZoomImage();
    const SSizeDouble S = getPaperSizeWH_Pixel96(getSelectedPaperSize());
    // Fetched before the crops are emptied, as its output size is still needed for the template.
    const auto focus = getFocusCrop();
    if (isFilmMode()) {
        // 3.
        copyCropFromFocusToTemplate();
        mTemplateCrop->setMagnification(100);
        // Exposure goes back to off and 100, so the value copied from the focused crop does not
        // carry over to the next film preview.
        mTemplateCrop->setExposure(false);
        mTemplateCrop->setExposureValue(100);
        // This size outlives the crops: when the next film preview ends, it is applied to the new
        // frames unless the film size or the thumbnail size has changed.
        if (focus) mTemplateCrop->setTempOutputSize(focus->getOutputSize());
        emptyCrops();
        resetPreview(true, false, S);
    } else if (isThumbnailMode()) {
        // 4.
        copyCropFromFocusToTemplate();
        mTemplateCrop->setMagnification(100);
        removeThumbnails();
        resetPreview(true, false, S);
    } else {
        // 5.
        clearPreviewOutsideThumbnails(S);
    }
    // 6.
    const auto autoTone = [this, clearColorSetting](ZEZ1800_CropInfo& c) {
        // The flag chooses between the two auto tone updates; the same choice is applied to the
        // template and to the crops left after the branches above.
        if (clearColorSetting)
            updateAutoToneByClearPreview(c);
        else
            updateAutoToneByPreviewUpdate(c);
    };
    autoTone(*mTemplateCrop);
    eachCropLastToFirst(*this, autoTone);
    // 7.
    setHiddenToolbar(mScanMode, static_cast<std::int32_t>(mCropList.size()));
    setEnabledToolbar();
    mFavorite = 0;
    setMenuItem_FavoritePopupBT();
    mToneCurve = 0;
    updateMouseCursorRects();
    setValueOfSelectedCrop(0);
    return true;
}

void ZEZ1800_ExtendMode::clearPreviewOutsideThumbnails(const SSizeDouble& S) {
    // The frames of the multi-crop result are removed and the ordinary ones, hidden when that
    // result arrived, are shown again. This happens before the preference is applied below, which
    // then sees only ordinary crops.
    if (mMultiCrop) {
        updateCropsByEndMultiCrop();
        for (std::size_t i = mCropList.size(); i-- > 0;) {
            if (mCropList[i]->isMultiCrop())
                removeCrop(*this, mCropList.begin() + std::ptrdiff_t(i));
            else
                setOutlineHidden(*mCropList[i], false);
        }
        mMultiCrop = false;
    }
    resetPreview(true, false, S);
    if (isADFMode()) {
        mADFDirection = mADFBinding = 0;
        if (mOrientationBtn) mOrientationBtn->changeImage(false);
        // With the feeder the template takes in the whole page S. It is done before the switch
        // because the branches there derive the ratio from the template's input size.
        mTemplateCrop->setInputSize_Pixel96(S);
        mTemplateCrop->setOutputSize_Pixel96(S);
    }
    switch (cropAfterPreview(*this)) {
    case kCropNone:
        // Copy first, then ratio, then removal: the ratio is to follow the area just copied, and
        // the focused crop must still exist for the copy.
        copyCropFromFocusToTemplate();
        mTemplateCrop->setRatio(mTemplateCrop->getInputSize_Pixel96());
        mTemplateCrop->setFixesRatio(false);
        mTemplateCrop->setMagnification(100);
        removeAllCrops(*this);
        return;
    // Shows the outlines again that keepCropsAfterPlatenPreview had hidden, as the frames are to
    // stay usable after the clear.
    case kCropKeep: eachCropLastToFirst(*this, [](ZEZ1800_CropInfo& c) { setOutlineHidden(c, false); }); return;
    default: keepFocusedCropAfterClear(); return;
    }
}

// Crop after preview 0: only the focused crop's settings stay, in a new crop of its output size or
// in the template. Crops without a focused one leave the template with its own settings.
void ZEZ1800_ExtendMode::keepFocusedCropAfterClear() {
    // The shared pointer keeps the crop's settings readable after it has been removed from the
    // list.
    const std::shared_ptr<ZEZ1800_CropInfo> aside = lastFocused(mCropList);
    removeAllCrops(*this);
    if (aside && aside->getOutputSize() != 0) {
        auto crop = createCropWithView({0, 0, 0, 0});
        copyCrop(*aside, *crop, false);
        // The new crop starts with an empty rectangle, so it gets its real extent only from this
        // call.
        updateCropByOutputSize(aside->getOutputSize(), *crop, true);
        crop->setSelect(true);
        setFocus(crop.get());
        crop->setLineStyle(1);
        return;
    }
    if (aside) {
        copyCrop(*aside, *mTemplateCrop, false);
        updateCropByResolusion(mTemplateCrop->getResolution(), *mTemplateCrop);
    }
    // Reached with or without a focused crop, so in both cases the template ends with a free ratio
    // taken from its input size, at 100 percent, and the list stays empty.
    mTemplateCrop->setRatio(mTemplateCrop->getInputSize_Pixel96());
    mTemplateCrop->setFixesRatio(false);
    mTemplateCrop->setMagnification(100);
}
