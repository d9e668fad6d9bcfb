// The advanced tab's object: its life, showing and closing the window with it, the modal bracket
// and the accessors.
#include "ui/module/advanced/extend_mode.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/box.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/tab_view.h"
#include "ui/module/adjust/color_balance_dialog.h"
#include "ui/module/adjust/finalreview/final_review_dialog.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/adjust/threshold/threshold_dialog.h"
#include "ui/module/adjust/tonebc/tone_bc_dialog.h"
#include "ui/module/adjust/tonecurve/tone_curve_dialog.h"
#include "ui/module/advanced/extend_names.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/mode_names.h"
#include "ui/module/modes/mode_preferences.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/settings/favorite_dialog.h"
#include "ui/module/settings/orientation_dialog.h"
#include "ui/module/settings/tone_setting_dialog.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/widgets/base_widgets.h"

using namespace uim::adv;

namespace {

// Preview at start: 0 a preview at once, 1 the last one kept, 2 none.
constexpr std::int32_t kPrevStartAuto = 0;
// Consulted twice: willShowWindow redraws the kept preview, and willCloseWindow leaves it in place
// instead of clearing it.
constexpr std::int32_t kPrevStartKeep = 1;

// The modeless dialogs go through the panels' own release (it waits while a modal run is up).
template <class Panel>
void releasePanel(std::shared_ptr<Panel>& panel) {
    if (!panel) return;
    // The move empties the member before the release starts, so code that runs during the release
    // finds no panel there. It also converts to the base type that AdjustPanel::release works on.
    std::shared_ptr<adjust::AdjustPanel> owner = std::move(panel);
    adjust::AdjustPanel::release(owner);
}

}  // namespace

// ---- life

ZEZ1800_ExtendMode::ZEZ1800_ExtendMode() {
    // Only a starting state: the records are blank here and get their real values from
    // setDefaultSetting.
    mUIMode = uim::modes::kUIModeAdvanced;
    initExtendModeItem();
    mFavorite = mToneCurve = 0;
    mImageSource = kSourcePlaten;
    mFilmSizeWithoutCaps = kFilmSizeWithoutCaps;
    mImgSrcSetting = {};
    mADFLayout = mScanLoop = false;
    mSelectAllThumbnail = false;
    befAdjust24 = nullptr;
}

ZEZ1800_ExtendMode::~ZEZ1800_ExtendMode() {
    // The order matters. The workers are joined and the observer is removed before anything is
    // taken apart, so neither a retry nor a notification can reach an object that is half gone.
    joinRetryWorkers();
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    releaseExtendModeItem();
    mFavoriteDialog.reset();
    mToneSettingDialog.reset();
    mOrientationDlg.reset();
    // The adjustment panels are not simply reset like the three dialogs above, because one of them
    // may have to outlive this object until a modal run ends.
    releasePanel(mColorBalanceDialog);
    releasePanel(mToneBCDialog);
    releasePanel(mHistogramDialog);
    releasePanel(mToneCurveDialog);
    releasePanel(mFinalReviewDialog);
    releasePanel(mThresholdDialog);
    releasePanel(mInfoDialog);
}

void ZEZ1800_ExtendMode::setPreferenceButton(std::shared_ptr<ZEZ1800_UI_PushButton> button) {
    mPrefBtn = std::move(button);
}

void ZEZ1800_ExtendMode::setCloseMainWindowButton(std::shared_ptr<ZEZ1800_UI_PushButton> button) {
    mCloseWindowBtn = std::move(button);
}

// ---- accessors

ImgSrcSetting* ZEZ1800_ExtendMode::getImgSrcSettingAtIndex(std::int32_t code) {
    // The argument is an image source code, not an array index; recordOfSource translates it.
    // Callers must expect null for a code without a record. The pointer leads into this object's
    // own array, so it stays valid as long as the object does, while the defaults overwrite its
    // contents in place.
    const int record = recordOfSource(code);
    return record < 0 ? nullptr : &mImgSrcSetting[static_cast<std::size_t>(record)];
}

const ImgSrcSetting* ZEZ1800_ExtendMode::getImgSrcSettingAtIndex(std::int32_t code) const {
    const int record = recordOfSource(code);
    return record < 0 ? nullptr : &mImgSrcSetting[static_cast<std::size_t>(record)];
}

const ImgSrcSetting* ZEZ1800_ExtendMode::currentRecord(const char* caller) const {
    const ImgSrcSetting* record = getImgSrcSettingAtIndex(mImageSource);
    // The flag lets only the first miss through to the log, since this is called often. The
    // caller's name printed is therefore that of the first one only; later misses return null
    // silently.
    if (!record && !mLoggedMissingRecord) {
        mLoggedMissingRecord = true;
        std::fprintf(stderr, "QLUIM_10: advanced tab: image source %d has no settings record (%s); nothing done\n",
                     static_cast<int>(mImageSource), caller);
    }
    return record;
}

ImgSrcSetting* ZEZ1800_ExtendMode::currentRecord(const char* caller) {
    // Shares the lookup and the logging with the const version. Casting the const away is allowed
    // because this overload is called on a non-const object.
    return const_cast<ImgSrcSetting*>(static_cast<const ZEZ1800_ExtendMode*>(this)->currentRecord(caller));
}

std::int32_t ZEZ1800_ExtendMode::currentColorMode() const {
    // Uses the plain lookup, so a missing record gives 0 without using up the single log message
    // of currentRecord.
    const ImgSrcSetting* record = getImgSrcSettingAtIndex(mImageSource);
    // The entry depends on the source: for film the record holds the colour mode in one entry and
    // the monochrome mode in the other.
    return record ? record->colorMode[colorModeEntryOfSource(mImageSource)] : 0;
}

std::int32_t ZEZ1800_ExtendMode::getSelectedPaperSize() const {
    const ImgSrcSetting* record = currentRecord("getSelectedPaperSize");
    return record ? record->paperSize : 0;
}

bool ZEZ1800_ExtendMode::histIsVisible() const { return mHistogramDialog && mHistogramDialog->isVisible(); }

bool ZEZ1800_ExtendMode::finalIsVisible() const { return mFinalReviewDialog && mFinalReviewDialog->isVisible(); }

std::string ZEZ1800_ExtendMode::uiText(const char* key) const {
    // Both a missing string object and a missing key end in the same placeholder text, so callers
    // always get something to show.
    if (!mLSobj) return uim::kMissingText;
    return mLSobj->ls_localizedStringForKey(key, uim::modes::kUserInterfaceTable).value_or(uim::kMissingText);
}

// ---- the modal bracket and the window

void ZEZ1800_ExtendMode::showModalDialog() {
    log("showModalDialog");
    // Only marks the tab as modal; running and ending the dialog is up to the caller, who must
    // pair this with closeModalDialog.
    mModal = true;
}

void ZEZ1800_ExtendMode::closeModalDialog() {
    log("closeModalDialog");
    mModal = false;
    // Brings the main window back to the front, because the dialog that is closing was the key
    // window until now.
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyAndOrderFront();
}

void ZEZ1800_ExtendMode::setEnabledMainWindow(bool enabled) {
    // The adjustment dialogs are windows of their own, which the base class call at the end
    // doesn't reach from here. Each may not exist yet, hence the tests.
    if (mToneBCDialog) mToneBCDialog->setEnabledAllControl(enabled);
    if (mHistogramDialog) mHistogramDialog->setEnabledAllControl(enabled);
    if (mToneCurveDialog) mToneCurveDialog->setEnabledAllControl(enabled);
    if (mFinalReviewDialog) mFinalReviewDialog->setEnabledAllControl(enabled);
    if (mThresholdDialog) mThresholdDialog->setEnabledAllControl(enabled);
    if (mColorBalanceDialog) mColorBalanceDialog->setEnabledAllControl(enabled);
    if (mInfoDialog) mInfoDialog->setEnabledAllControl(enabled);
    ZEZ1800_BaseScanMode::setEnabledMainWindow(enabled);
}

// ---- showing

void ZEZ1800_ExtendMode::showTab() {
    log("showTab");
    // 1.
    const std::shared_ptr<ZEZ1800_CropInfo> focus = getFocusCrop();
    // The frame in focus wins; without one the template stands for the settings on show.
    const ZEZ1800_CropInfo* shown = focus ? focus.get() : mTemplateCrop.get();
    std::int32_t colorMode = 0;
    // Writes the shown crop's paper size and colour mode back to the record of the current source,
    // so the menus set further down agree with it. Without a record or a crop, colorMode stays 0
    // and that goes to the tone-curve menu.
    if (ImgSrcSetting* record = currentRecord("showTab"); record && shown) {
        record->paperSize = shown->getPaperSize();
        colorMode = shown->getColorMode();
        record->colorMode[colorModeEntryOfSource(mImageSource)] = colorMode;
    }
    // 2. and 3. The toolbar and the preview frame below the window's top.
    const double contentTop =
        mMainWindow && mMainWindow->getWindow() ? mMainWindow->getWindow()->contentView()->frame().maxY() : 0;
    if (mToolbar && mToolbar->getToolbarView()) {
        const auto& toolView = mToolbar->getToolbarView()->getToolView();
        ui::Rect frame = toolView->frame();
        frame.size.height = 55;
        // With a content top of 600 the toolbar runs from 540 to 595, leaving 5 free above it.
        frame.origin.y = contentTop - 60;
        toolView->setFrame(frame);
        mToolbar->setToolViewWidth(frame.width());
    }
    if (mPreviewFrame && mMainWindow) {
        const auto& frameView = mPreviewFrame->getFrameView();
        ui::Rect frame = frameView->frame();
        // The lower edge stays where it is and only the height changes. With a content top of 600
        // the frame ends at 535, which is 5 below the toolbar's lower edge at 540.
        frame.size.height = contentTop - (65 + frame.origin.y);
        frameView->setFrame(frame);
    }
    // 4.
    setHiddenToolbar(mScanMode, static_cast<std::int32_t>(mCropList.size()));
    setEnabledToolbar();
    if (isADFMode()) setADFControl(true, mADFDirection);
    // 5.
    setFrameExtendItem();
    setMenuItem_FavoritePopupBT();
    setMenuItem_OutputSizePopupBT();
    setMenuItem_ToneCurvePopupBT(colorMode);
    // 6.
    if (mPreviewFrame) mPreviewFrame->setHidden(false);
    if (mPreview) {
        mPreview->changeTitle(isADFMode(), isFilmMode());
        mPreview->setHiddenTitle(!isADFMode());
    }
    // 7.
    if (isThumbnailMode()) {
        // In thumbnail mode the single preview gives way to the thumbnails, and the button for the
        // next one shows only while zoomed.
        if (mPreview) mPreview->setHidden(true);
        if (mNextThumbnailBtn) mNextThumbnailBtn->setHidden(!mZoomScan);
    } else {
        if (mPreview) mPreview->setHidden(false);
        if (mNextThumbnailBtn) mNextThumbnailBtn->setHidden(true);
    }
    // 8.
    updatePreviewArea();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_ExtendMode::didShowTabView() {
    log("didShowTabView");
    // Laid out once more after showTab, now that the tab view is really on screen.
    setFrameExtendItem();
    setValueOfSelectedCrop(0);
}

// Top down from the tab's content: favourite bar, input box, output box; bottom up: scan-button
// row, preference row, colour box; the image-settings box takes what is left between.
void ZEZ1800_ExtendMode::setFrameExtendItem() {
    // Either all of these views exist or nothing is moved; a partial layout would leave boxes on
    // top of each other.
    if (!mInputSetBox || !mOutputSetBox || !mToneCurveSetBox || !mScanButtonView || !mPreferenceButtonView) return;
    // Lower edge of what has been placed so far. The y axis points up, so it shrinks with each
    // box.
    double top = tabContentHeight();
    // 1.
    if (mFavoriteView && !mFavoriteView->isHidden()) {
        ui::Rect frame = mFavoriteView->frame();
        frame.origin.y = top - frame.height();
        mFavoriteView->setFrame(frame);
        top = frame.origin.y;
    }
    // 2. and 3.
    const auto placeBox = [&top](ZEZ1800_UI_Box& box) {
        // The title goes first and the box hangs below it. With top at 500, a title 20 high and a
        // box 100 high, the title starts at 480, the box at 380, and top becomes 380 for the next
        // one.
        ui::Rect title = box.getTitleTxtRect();
        title.origin.y = top - title.height();
        box.getTitleTxt()->setFrame(title);
        ui::Rect frame = box.getBoxRect();
        frame.origin.y = title.origin.y - frame.height();
        box.getBox()->setFrame(frame);
        top = frame.origin.y;
    };
    // The inside of a box is arranged before the box is placed, because placeBox uses the height
    // the box has at that moment.
    setFrameInInputSettings();
    placeBox(*mInputSetBox);
    setFrameInOutputSettings();
    placeBox(*mOutputSetBox);
    // 4.
    double start = mScanButtonView->isHidden() ? 0 : mScanButtonView->frame().maxY();
    if (!mPreferenceButtonView->isHidden()) {
        ui::Rect frame = mPreferenceButtonView->frame();
        frame.origin.y = start;
        mPreferenceButtonView->setFrame(frame);
        start += frame.height();
    }
    // 5.
    setFrameInColorSettings();
    ui::Rect colour = mToneCurveSetBox->getBoxRect();
    colour.origin.y = start;
    mToneCurveSetBox->getBox()->setFrame(colour);
    // 6. A window too low for the box keeps the box at no height, its title on the colour box.
    if (mScrollView) {
        // Free height between the output box and the colour box. A gap of 200 with a title 20 high
        // leaves 180 for the scroll view; a gap of 10 would give -10, which becomes 0.
        const double gap = mOutputSetBox->getBoxRect().origin.y - colour.maxY();
        const ui::Rect title = mScrollView->getTitleTxtRect();
        ui::Rect scroll = mScrollView->getScrollViewRect();
        scroll.size.height = std::max(0.0, gap - title.height());
        scroll.origin.y = colour.maxY();
        mScrollView->setScrollViewRect(scroll.minX(), scroll.minY(), scroll.width(), scroll.height());
        mScrollView->setTitleTxtRect(title.minX(), scroll.maxY(), title.width(), title.height());
    }
    // 7.
    setFrameInImageSettings();
    if (mMainTab) mMainTab->getTabView()->setNeedsDisplay(true);
}

bool ZEZ1800_ExtendMode::previewAgainFromOriginal() {
    // The result says whether an original scan is kept, not whether a preview was posted: it is
    // true even when there is no preview to redraw.
    if (!mOriginalScan) return false;
    if (mHasPreview) {
        // Controls are locked before the request goes out, so the settings can't change while it
        // is under way.
        setEnabledMainWindow(false);
        syncRequestNumbers();
        postPreviewWithScan(false, false, false, false, true, false, false, false, 0,
                            mScannerInfo ? mScannerInfo->thresholdValue() : 0);
    }
    return true;
}

void ZEZ1800_ExtendMode::postRedrawPreview(bool zoom, bool changeMode, bool redraw, bool original, bool atStart,
                                           bool createCrop, std::int32_t status) {
    const std::int32_t threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 0;
    // Brings the request numbers up to date before the post that relies on them.
    syncRequestNumbers();
    postPreviewWithScan(false, zoom, changeMode, redraw, original, atStart, createCrop, false, status, threshold);
}

void ZEZ1800_ExtendMode::willShowWindow() {
    log("willShowWindow");
    // 1.
    showTab();
    // 2.
    const auto pref = getPreferenceInfo();
    // Nothing is redrawn unless the user keeps the last preview and there is one; other settings
    // are dealt with in didShowWindow.
    if (pref && pref->getPrevStart() == kPrevStartKeep && mHasPreview) {
        // Calls the base version on purpose: the override above would also disable the controls of
        // the adjustment dialogs.
        ZEZ1800_BaseScanMode::setEnabledMainWindow(false);
        const bool thumbnails = isThumbnailMode();
        // Thumbnails are redrawn without zoom or change of mode. Otherwise the current zoom is
        // kept, and the original is asked for unless the colour mode always uses auto tone.
        postRedrawPreview(thumbnails ? false : mZoomScan, !thumbnails, true,
                          !isAlwaysAutoTone(mTemplateCrop->getColorMode()), true, false, 0);
    }
}

void ZEZ1800_ExtendMode::didShowWindow(bool firstShow) {
    log(firstShow ? "didShowWindow:1" : "didShowWindow:0");
    // 1.
    showImageDialogs(currentColorMode());
    // 2.
    if (mInfoDialog && mInfoDialog->isHidden()) {
        mInfoDialog->setLLDVersionStr(lldVersionText());
        mInfoDialog->setInterfaceStr(interfaceText());
        mInfoDialog->setDriverVersionStr(driverVersionText());
        mInfoDialog->showScanInfoDialog();
        mInfoDialog->setHidden(false);
        mInfoDialog->setHasOpened(true);
    }
    // 3.
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyWindow();
    // 4.
    const auto pref = getPreferenceInfo();
    // Only the first showing starts a preview by itself, and without preferences none is started.
    const bool autoPreview = firstShow && pref && pref->getPrevStart() == kPrevStartAuto;
    if (!isThumbnailMode()) {
        if (!autoPreview) {
            // With no automatic preview the existing frames are shown again. While zoomed only the
            // focused frame stays visible; unzoomed, all of them are.
            for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
                (*it)->setHidden(mZoomScan && !(*it)->isFocus());
        } else if (mImageSource != kSourceFeeder && mImageSource != kSourceFeeder + 1) {
            previewStart(nullptr);
            setEnabledToolbar();
            setValueOfSelectedCrop(0);
            return;
        }
    } else if (autoPreview) {
        // Thumbnail mode starts its preview without the feeder test of the other branch. The early
        // return leaves out the final redraw of the window.
        previewStart(nullptr);
        setEnabledToolbar();
        setValueOfSelectedCrop(0);
        return;
    }
    // 5.
    setEnabledToolbar();
    setValueOfSelectedCrop(0);
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->display();
}

// ---- closing

void ZEZ1800_ExtendMode::willCloseWindow() {
    log("willCloseWindow");
    // 1.
    if (mMultiCrop) {
        // Runs while mMultiCrop is still set; the flag is cleared only after the frames have been
        // brought up to date.
        updateCropsByEndMultiCrop();
        mMultiCrop = false;
    }
    // 2.
    const auto pref = getPreferenceInfo();
    // Missing preferences count as the automatic setting, so the preview is cleared on closing.
    const std::int32_t prevStart = pref ? pref->getPrevStart() : kPrevStartAuto;
    if (prevStart != kPrevStartKeep) {
        clearPreviewWithMessageID(-1, false);
    } else if (isThumbnailMode() && !mHasPreview && mHasNonThumPreview) {
        // The preview is to be kept, but here only one from outside thumbnail mode is left, which
        // the thumbnails can't show. It is cleared by a notification, and both flags go down with
        // it.
        ns::NotificationCenter::defaultCenter().post(uim::modes::kClearPreviewPost, requestObject());
        mHasPreview = mHasNonThumPreview = false;
    }
    // 3.
    if (mThresholdDialog && mThresholdDialog->isVisible()) mThresholdDialog->willCloseDlg();
    if (mToneBCDialog && mToneBCDialog->isVisible()) mToneBCDialog->willCloseDlg();
    if (mHistogramDialog && mHistogramDialog->isVisible()) mHistogramDialog->willCloseDlg();
    if (mColorBalanceDialog && mColorBalanceDialog->isVisible()) mColorBalanceDialog->willCloseDlg();
}

void ZEZ1800_ExtendMode::closeWindow() {
    log("closeWindow");
    // Closes what is visible and keeps the objects, so the dialogs can be shown again. Their
    // release is left to the destructor.
    if (mInfoDialog && mInfoDialog->isVisible()) mInfoDialog->closeScanInfoDialog();
    if (mToneCurveDialog && mToneCurveDialog->isVisible()) mToneCurveDialog->close();
    if (mThresholdDialog && mThresholdDialog->isVisible()) mThresholdDialog->close();
    if (mFinalReviewDialog && mFinalReviewDialog->isVisible()) mFinalReviewDialog->close();
    if (mToneBCDialog && mToneBCDialog->isVisible()) mToneBCDialog->close();
    if (mHistogramDialog && mHistogramDialog->isVisible()) mHistogramDialog->close();
    if (mColorBalanceDialog && mColorBalanceDialog->isVisible()) mColorBalanceDialog->closeColorBalanceDialog();
}
