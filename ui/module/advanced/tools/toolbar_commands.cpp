// The advanced tab's toolbar: the handlers of its buttons, the crop commands behind them (delete,
// select all, multi-crop mode, a crop on every film frame, auto crop, the thumbnail views), the
// enabling and visibility of the buttons, and the cascading places of the floating dialogs.
#include <algorithm>
#include <cmath>

#include "platform/ui/window.h"
#include "ui/controls/crop_views.h"
#include "ui/controls/display_manager.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/protocol/names.h"
#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/base/service_names.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/thumbnail_switch.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/toolbar_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

constexpr const char* kOpenHelpBookPost = "OpenHelpBookPost";
constexpr const char* kSetALMUserInterfaceData = "setALMUserInterfaceData";
constexpr std::int32_t kAdvancedUIMode = 1;
constexpr std::int32_t kMsgClearPreview = 1003;
// Goes into both the record and the template when the switch to the film thumbnails returns true
// without a preview.
constexpr std::int32_t kFilmSizeNoPreview = 21;

// Values 1 and 3 exchange width and height, 0 and 2 keep them. The callers swap the sides of the
// film area by this before they divide the view's size by it.
bool turnedAQuarter(std::int32_t rotation) { return rotation == 1 || rotation == 3; }

// The focused crop searched from the end of the list.
std::shared_ptr<ZEZ1800_CropInfo> lastFocused(const uim::CropList& list) {
    // If several crops have the focus, the one latest in the list wins. The result is null when
    // none has it, so each caller needs its own fallback: deleteCrops takes the last crop of the
    // list, toolShowAllCropButtonClick the template.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it && (*it)->isFocus()) return *it;
    return nullptr;
}

// Every crop frame of the preview, whatever the scan mode says.
void removeEveryCrop(ZEZ1800_ExtendMode& m) {
    // The views go while the list still holds the crops. mClickCrop is reset as well, or it would
    // go on pointing to a crop that is no longer in the list.
    for (const auto& c : m.mCropList)
        if (c) c->removeCropView();
    m.mCropList.clear();
    m.mClickCrop.reset();
}

// The crop must not be a reference to an element of the list itself: std::remove shifts the
// elements while it still compares with that reference. That is why the callers pass a pointer of
// their own or an element of a copied list. A null crop leaves the list as it is.
void removeCrop(uim::CropList& list, const std::shared_ptr<ZEZ1800_CropInfo>& crop) {
    if (!crop) return;
    crop->removeCropView();
    list.erase(std::remove(list.begin(), list.end(), crop), list.end());
}

}  // namespace

// ---- the two recurring steps

void ZEZ1800_ExtendMode::clearSavedSettingChoice() {
    mFavorite = 0;
    mToneCurve = 0;
}

// Does nothing unless the eyedropper (mode 3) is the current tool. Otherwise the tab ends in crop
// mode (0), whether or not the histogram was visible to be told.
void ZEZ1800_ExtendMode::stopEyedropper() {
    if (mToolMode != 3) return;
    if (histIsVisible()) mHistogramDialog->spoitToolStop();
    mToolMode = 0;
}

// ---- the tools

void ZEZ1800_ExtendMode::chooseTool(std::int32_t tool) {
    // The old tool has to be stopped before the new one is stored. stopEyedropper tests mToolMode
    // and leaves it at 0, so in the other order it would test the new tool and the histogram would
    // keep its eyedropper on.
    stopEyedropper();
    mToolMode = tool;
    setValueOfSelectedCrop(0);
}

void ZEZ1800_ExtendMode::toolCropButtonClick(const ns::Notification&) {
    log("toolCropButtonClick");
    chooseTool(0);
}

void ZEZ1800_ExtendMode::toolHandButtonClick(const ns::Notification&) {
    log("toolHandButtonClick");
    chooseTool(1);
}

void ZEZ1800_ExtendMode::toolZoomButtonClick(const ns::Notification&) {
    log("toolZoomButtonClick");
    chooseTool(2);
}

void ZEZ1800_ExtendMode::toolMirrorButtonClick(const ns::Notification&) {
    log("toolMirrorButtonClick");
    mirrorImage();
    setValueOfSelectedCrop(1);
}

void ZEZ1800_ExtendMode::toolLeftRotateButtonClick(const ns::Notification&) {
    log("toolLeftRotateButtonClick");
    rotateToLeft();
    setValueOfSelectedCrop(1);
}

void ZEZ1800_ExtendMode::toolRightRotateButtonClick(const ns::Notification&) {
    log("toolRightRotateButtonClick");
    rotateToRight();
    setValueOfSelectedCrop(1);
}

void ZEZ1800_ExtendMode::toolSelectAllCropButtonClick(const ns::Notification&) {
    log("toolSelectAllCropButtonClick");
    selectAllCrops();
    clearSavedSettingChoice();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_ExtendMode::toolSelectAllFrameButtonClick(const ns::Notification&) {
    log("toolSelectAllFrameButtonClick");
    selectAllFrames(true);
    clearSavedSettingChoice();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_ExtendMode::toolAllCheckButtonClick(const ns::Notification&) {
    log("toolAllCheckButtonClick");
    checkAllFrames(true);
}

void ZEZ1800_ExtendMode::toolAllCheckResetButtonClick(const ns::Notification&) {
    log("toolAllCheckResetButtonClick");
    checkAllFrames(false);
}

void ZEZ1800_ExtendMode::toolClearPrevButtonClick(const ns::Notification&) {
    log("toolClearPrevButtonClick");
    clearPreviewWithMessageID(kMsgClearPreview, true);
}

void ZEZ1800_ExtendMode::nextThumbnail(const ns::Notification&) {
    log("nextThumbnail");
    showNextThumbnail();
    clearSavedSettingChoice();
    stopEyedropper();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_ExtendMode::backThumbnail(const ns::Notification&) {
    log("backThumbnail");
    showBackThumbnail();
    clearSavedSettingChoice();
    stopEyedropper();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_ExtendMode::selectAll() {
    log("selectAll");
    // No selection is made during a zoom scan. In the thumbnail views the frames are selected, in
    // the normal preview the crops.
    if (mZoomScan) return;
    if (isThumbnailMode())
        selectAllFrames(true);
    else
        selectAllCrops();
    clearSavedSettingChoice();
    setValueOfSelectedCrop(0);
}

// ---- help and scan information

void ZEZ1800_ExtendMode::toolHelpButtonClick(const ns::Notification&) {
    log("toolHelpButtonClick");
    auto& center = ns::NotificationCenter::defaultCenter();
    // From version 1700 on two notices go out, first the one for the user interface data and then
    // the one that opens the help book. Earlier scanners, or none at all, get only the second.
    if (mScannerInfo && mScannerInfo->isVer1700Later()) {
        cf::Dictionary alm;
        alm.set("HELP", 2);
        center.post(kSetALMUserInterfaceData, mUIMObject, alm);
    }
    cf::Dictionary help;
    help.set("HelpMode", 2);
    center.post(kOpenHelpBookPost, this, help);
}

void ZEZ1800_ExtendMode::toolScanInfoButtonClick(const ns::Notification&) {
    log("toolScanInfoButtonClick");
    // The dialog is fetched from the toolbar on first use and kept. If the toolbar has none to
    // give, the click ends here without any change.
    if (!mInfoDialog && mToolbar) mInfoDialog = mToolbar->getScanInfoDialog();
    if (!mInfoDialog) return;
    if (mInfoDialog->isVisible()) {
        mInfoDialog->closeScanInfoDialog();
    } else {
        const auto focus = getFocusCrop();
        setValueInfoDialog(focus ? *focus : *mTemplateCrop, false, true);
        // The window is centred in the visible display area only until it has been opened once,
        // and setHasOpened below ends that, so a place the user chose later is kept. For a display
        // area 1440 wide from 0 and a window 400 wide, x becomes (0 + 1440 - 400) * 0.5 = 520.
        if (!mInfoDialog->hasOpened()) {
            if (ui::Window* w = mInfoDialog->getWindow()) {
                const ui::Rect v = CUIM_DisplayManagerC1400().getVisibleDisplayFrame();
                const ui::Rect f = w->frame();
                w->setFrameOrigin({(v.origin.x + v.size.width - f.size.width) * 0.5,
                                   (v.origin.y + v.size.height - f.size.height) * 0.5});
            }
        }
        mInfoDialog->setLLDVersionStr(lldVersionText());
        mInfoDialog->setInterfaceStr(interfaceText());
        mInfoDialog->setDriverVersionStr(driverVersionText());
        mInfoDialog->showScanInfoDialog();
        mInfoDialog->setHidden(false);
        mInfoDialog->setHasOpened(true);
    }
    setValueOfSelectedCrop(0);
}

// ---- delete

void ZEZ1800_ExtendMode::toolDeleteCropButtonClick(const ns::Notification&) {
    log("toolDeleteCropButtonClick");
    // 1.
    if (mZoomScan) return;
    // 2. to 4.
    deleteCrops();
    setEnabledToolbar();
    clearSavedSettingChoice();
    setValueOfSelectedCrop(0);
    // The flag is read only after deleteCrops, which may itself have ended multi-crop mode. The
    // posts below are therefore sent only if the mode is still on.
    if (mMultiCrop) {
        if (getMultiCropCount(false) > 0) {
            remakeMultiCropButtonByPreview();
        } else {
            RemakeDeleteCropPostByPreview(kAdvancedUIMode);
            if (mCropList.size() == 1) updateFocusCropPostByPreview(kAdvancedUIMode, mHasPreview, true);
        }
    }
    setValueOfSelectedCrop(0);
}

void ZEZ1800_ExtendMode::deleteCrops() {
    log("deleteCrops");
    // 1.
    if (isThumbnailMode() || mCropList.empty()) return;
    // 2.
    if (mMultiCrop) {
        // With 5 multi-crops, none selected means nothing to delete, 2 selected removes those two,
        // and 5 selected ends the mode altogether. A total of 0 ends the mode too.
        const std::int32_t total = getMultiCropCount(false), selected = getMultiCropCount(true);
        if (total > 0 && selected == 0) return;
        if (selected == total || total == 0) {
            // The null sender marks a call that is not a button click: the mode ends and the crops
            // are updated, but the main window is not disabled and no new preview is posted.
            toolMultiCropButtonClick(nullptr);
        } else {
            // The loop runs over a copy because removeCrop erases from mCropList, which would
            // upset an iteration over the list itself. The copy also keeps the crops alive until
            // the loop ends.
            const uim::CropList copy = mCropList;
            for (const auto& c : copy)
                if (c && c->isMultiCrop() && c->isSelected()) removeCrop(mCropList, c);
        }
    } else {
        // 3.
        const std::int32_t selected = getSelectedCropCount();
        if (selected == 0) return;
        // With 3 crops and 1 selected, just that one goes. With all 3 selected the list is emptied
        // and the settings of the focused crop are carried over in one of three ways: to a crop on
        // the first film frame, to a crop of the same output size, or to the template.
        if (selected < static_cast<std::int32_t>(mCropList.size())) {
            const uim::CropList copy = mCropList;
            for (const auto& c : copy)
                if (c && c->isSelected()) removeCrop(mCropList, c);
        } else {
            // This pointer keeps the crop alive after the list is cleared, since its settings are
            // still read below. The fallback to back() can rely on a list that is not empty, which
            // was checked at the start.
            std::shared_ptr<ZEZ1800_CropInfo> focus = lastFocused(mCropList);
            if (!focus) focus = mCropList.back();
            for (const auto& c : mCropList)
                if (c) c->removeCropView();
            mCropList.clear();
            mClickCrop.reset();
            // An empty film area or no frame of the film size: the platen's way.
            const SRectDouble area = mFilmPlatenRect_Pixel96;
            // The conditions are tested from left to right, so at(0) is reached only when there is
            // a frame. The test of the area also keeps the divisions by its width and height below
            // from dividing by 0.
            const cf::Array frames = isFilmMode() ? getDefaultFilmSizeRects(focus->getPaperSize()) : cf::Array::null();
            const bool filmWay = isFilmMode() && area.width > 0 && area.height > 0 && frames && frames.size() > 0 &&
                                 frames.at(0).dictionary();
            if (filmWay) {
                const SRectDouble r = dictionaryToRect(frames.at(0).dictionary());
                // Scale from film pixels to view points. A film area of 400 x 600 turned by a
                // quarter counts as 600 x 400, so a view of 300 x 200 gives 0.5 both ways and a
                // frame at x = 40 is drawn at 20. Without the swap the scales would be 0.75 and
                // 0.33.
                SSizeDouble from{area.width, area.height};
                if (turnedAQuarter(focus->getRotation())) std::swap(from.width, from.height);
                const ui::Rect view = mPreview ? mPreview->getImageViewRect() : ui::Rect();
                const double sx = view.size.width / from.width, sy = view.size.height / from.height;
                auto crop = createCropWithView({r.x * sx, r.y * sy, r.width * sx, r.height * sy});
                copyCrop(*focus, *crop, false);
                updateAutoToneByCropViewUpdate(*crop, focus.get());
                // The frame's own rectangle is written after copyCrop, so that it prevails over
                // whatever geometry came with the copy. The output size follows from this
                // rectangle and the copied magnification, which is why it comes after both.
                crop->setInputRect_Pixel96(r);
                crop->setOutputWidth_Pixel96(maltipleUnit(crop->getMagnification(), r.width));
                crop->setOutputHeight_Pixel96(maltipleUnit(crop->getMagnification(), r.height));
                setConvertedRect(*crop);
                if (focus->getOutputSize() != 0) updateCropByOutputSize(focus->getOutputSize(), *crop, true);
                updateCropRectFromCrop(*crop, true);
            } else if (focus->getOutputSize() != 0) {
                // The crop starts with an empty rectangle, as there is no frame to place it on;
                // its size is left to updateCropByOutputSize, called after the settings are
                // copied.
                auto crop = createCropWithView({0, 0, 0, 0});
                copyCrop(*focus, *crop, false);
                updateCropByOutputSize(focus->getOutputSize(), *crop, true);
                updateAutoToneByCropViewUpdate(*crop, focus.get());
            } else {
                // The template's input size is read before copyCrop writes to the template, and
                // setRatio gets these earlier values. On this path no crop view is made: the
                // deleted crop's settings live on in the template.
                const double w = mTemplateCrop->getInputWidth_Pixel96(), h = mTemplateCrop->getInputHeight_Pixel96();
                copyCrop(*focus, *mTemplateCrop, false);
                updateCropByResolusion(mTemplateCrop->getResolution(), *mTemplateCrop);
                mTemplateCrop->setRatio(w, h);
                if (mTemplateCrop->getBaseCropOfDataPersistence()) mTemplateCrop->removeBaseCropOfDataPersistence();
                updateAutoToneByCropViewUpdate(*mTemplateCrop, focus.get());
            }
        }
        // Reached after a partial as well as a full deletion outside multi-crop mode. If a crop is
        // found, it takes over selection and focus, so that later commands have a crop to work on.
        if (auto next = getNextCrop(nullptr)) {
            next->setSelect(true);
            setFocus(next.get());
            next->setLineStyle(1);
        }
    }
    // 4.
    if (mPreviewFrame) mPreviewFrame->updateDisplay();
    updateMouseCursorRects();
}

void ZEZ1800_ExtendMode::deleteCropByAutoCrop() {
    log("deleteCropByAutoCrop");
    // Auto crop replaces just the focused crop, and only in the normal platen preview. Without a
    // focused crop nothing is deleted.
    if (isThumbnailMode() || isADFMode() || isFilmMode() || mCropList.empty()) return;
    const auto focus = getFocusCrop();
    if (!focus) return;
    // Has to be read before the removal, after which a list of one crop has size 0.
    const bool only = mCropList.size() == 1;
    removeCrop(mCropList, focus);
    if (mClickCrop == focus) mClickCrop.reset();
    // If the last crop went, its settings are carried over as in deleteCrops, to a new crop of the
    // same output size or to the template. The film way is not needed here, as film mode has
    // already returned.
    if (only) {
        if (focus->getOutputSize() != 0) {
            auto crop = createCropWithView({0, 0, 0, 0});
            copyCrop(*focus, *crop, false);
            updateCropByOutputSize(focus->getOutputSize(), *crop, true);
            updateAutoToneByCropViewUpdate(*crop, focus.get());
        } else {
            const double w = mTemplateCrop->getInputWidth_Pixel96(), h = mTemplateCrop->getInputHeight_Pixel96();
            copyCrop(*focus, *mTemplateCrop, false);
            updateCropByResolusion(mTemplateCrop->getResolution(), *mTemplateCrop);
            mTemplateCrop->setRatio(w, h);
            updateAutoToneByCropViewUpdate(*mTemplateCrop, focus.get());
        }
    }
    if (auto next = getNextCrop(nullptr)) {
        next->setSelect(true);
        setFocus(next.get());
        next->setLineStyle(1);
    }
}

// ---- auto crop

void ZEZ1800_ExtendMode::toolAutoCropButtonClick(const ns::Notification&) {
    log("toolAutoCropButtonClick");
    // 1. and 2.
    clearSavedSettingChoice();
    setValueOfSelectedCrop(0);
    // The flag is cleared on each click and set again only if there is no crop and the template's
    // colour mode is not one that always has auto tone.
    mOriginalScan = false;
    if (mCropList.empty() && !isAlwaysAutoTone(mTemplateCrop->getColorMode())) mOriginalScan = true;
    // 3. and 4.
    remakeCropAutoCropButtonByPreview(kAdvancedUIMode);
    ns::NotificationCenter::defaultCenter().post(uim::names::kReDrawCropbyAutoCropButtonPost, this);
    updateMouseCursorRects();
    // 5. and 6.
    if (previewAgainFromOriginal()) return;
    // Reached only if previewAgainFromOriginal returned false. In a zoom scan only the focused
    // crop is updated, otherwise the image set as a whole.
    if (mZoomScan)
        updateFocusCropPostByPreview(kAdvancedUIMode, mHasPreview, true);
    else
        updateImageSetAllSelectByPreview(kAdvancedUIMode, false, mHasPreview, true);
    setValueOfSelectedCrop(0);
}

// ---- multi-crop mode

void ZEZ1800_ExtendMode::toolMultiCropButtonClick(const ns::Notification* sender) {
    log("toolMultiCropButtonClick");
    // 1.
    clearSavedSettingChoice();
    const ImgSrcSetting* record = currentRecord("toolMultiCropButtonClick");
    const SSizeDouble size = getPaperSizeWH_Pixel96(record ? record->paperSize : 0);
    // The button toggles the mode. In both directions the crops are updated and the preview is
    // reset before mMultiCrop changes, so those calls still see the old mode.
    if (mMultiCrop) {
        // 2.
        updateCropsByEndMultiCrop();
        resetPreview(false, false, size);
        mMultiCrop = false;
        if (sender) {
            // Only a real click gets here. The main window is disabled before the preview is
            // posted.
            setEnabledMainWindow(false);
            postPreviewWithScan(false, false, false, true, false, false, false, false, 0,
                                mScannerInfo ? mScannerInfo->thresholdValue() : 0);
        }
    } else {
        // 3.
        if (mToolMode == 3 && histIsVisible()) mHistogramDialog->spoitToolStop();
        // Multi-crop mode starts with the crop tool, whichever tool was chosen before, so the hand
        // and the zoom tool end here as well.
        mToolMode = 0;
        updateCropsByStartMultiCrop();
        resetPreview(false, true, size);
        mMultiCrop = true;
        mOriginalScan = false;
        ns::NotificationCenter::defaultCenter().post(uim::names::kSetMCPointsByMultiCropButtonPost, this);
    }
    // 4.
    updatePreviewArea();
    updateMouseCursorRects();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_ExtendMode::updateCropsByStartMultiCrop() {
    log("updateCropsByStartMultiCrop");
    // The ordinary crops are only hidden and stay in the list, so that updateCropsByEndMultiCrop
    // can show them again.
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
        if (*it && !(*it)->isMultiCrop()) (*it)->setHidden(true);
}

void ZEZ1800_ExtendMode::updateCropsByEndMultiCrop() {
    log("updateCropsByEndMultiCrop");
    const auto prefs = getPreferenceInfo();
    // With this preference at 1 the multi-crops are removed and the hidden ordinary crops come
    // back. With another value, or without preferences, both kinds go and the template takes over
    // at a magnification of 100.
    if (prefs && prefs->getCropAfterPrev() == 1) {
        const uim::CropList copy = mCropList;
        for (const auto& c : copy) {
            if (!c) continue;
            if (c->isMultiCrop())
                removeCrop(mCropList, c);
            else
                c->setHidden(false);
        }
    } else {
        // Done while the list still holds the multi-crops, which are dropped a few steps further
        // on.
        copyCropFromMultiToTemplate();
        mTemplateCrop->setFixesRatio(false);
        updateCropByMagnification(100, *mTemplateCrop);
        for (const auto& c : mCropList)
            if (c) c->removeCropView();
        mCropList.clear();
    }
    mClickCrop.reset();
}

// ---- thumbnail views

void ZEZ1800_ExtendMode::toolFilmThumbnailButtonClick(const ns::Notification&) {
    log("toolFilmThumbnailButtonClick");
    ImgSrcSetting* record = currentRecord("toolFilmThumbnailButtonClick");
    // 1. to 3.
    mChangeThumbnailMode = true;
    stopEyedropper();
    clearSavedSettingChoice();
    copyCropFromFocusToTemplate();
    if (mHasPreview)
        if (auto focus = getFocusCrop()) mTemplateCrop->setTempOutputSize(focus->getOutputSize());
    // A tone value meant for all crops is not carried into the thumbnails: exposure is switched
    // off and its value goes back to 100.
    if (mTemplateCrop->isApplyToneValueToAll()) {
        mTemplateCrop->setExposure(false);
        mTemplateCrop->setExposureValue(100);
    }
    updateAutoToneByPreviewUpdate(*mTemplateCrop);
    // 4. and 5.
    if (!uim::modes::switchThumbnailView(*this, true, [this] { removeEveryCrop(*this); })) {
        // The switch returned false. From version 1600 on, if the film size is not taken from the
        // scanner's capabilities, the size remembered without them is put back. The record may be
        // null and is then left out, while the template is set in any case.
        if (mScannerInfo && mScannerInfo->isVer1600Later() && !mUseCapsFilmSize) {
            if (record) record->paperSize = mFilmSizeWithoutCaps;
            mTemplateCrop->setPaperSize(mFilmSizeWithoutCaps);
        }
    } else if (!mHasPreview) {
        if (record) record->paperSize = kFilmSizeNoPreview;
        mTemplateCrop->setPaperSize(kFilmSizeNoPreview);
    }
    finishThumbnailSwitch(record, mTemplateCrop->getThreshold());
}

void ZEZ1800_ExtendMode::toolPlatenThumbnailButtonClick(const ns::Notification&) {
    log("toolPlatenThumbnailButtonClick");
    ImgSrcSetting& platen = mImgSrcSetting[uim::adv::kRecordPlaten];
    // 1.
    if (platen.paperSize != 0 && mHasPreview && !showMessageBracketed(kMsgClearPreview)) {
        // The user declined to give up the preview. This is asked before any state of the switch
        // changes, so only the displayed values need refreshing.
        setValueOfSelectedCrop(0);
        return;
    }
    // 2.
    mChangeThumbnailMode = true;
    stopEyedropper();
    clearSavedSettingChoice();
    copyCropFromFocusToTemplate();
    // 0 is the starting value, and the cases below replace it only if the focused crop's output
    // size is to be kept. If it is still 0 afterwards, the template's fixed ratio is released.
    mTemplateCrop->setTempOutputSize(0);
    // 3.
    const auto focus = getFocusCrop();
    if (mHasPreview) {
        if (mScannerInfo && mScannerInfo->isVer1700Later()) {
            if (focus) {
                if (focus->getOutputSize() != 0) updateCropByMagnification(100, *mTemplateCrop);
                mTemplateCrop->setTempOutputSize(focus->getOutputSize());
            }
        } else {
            // Before version 1700 the focused crop's output size is carried over unless the
            // preference is 1. From 1700 on it is carried over whatever the preference says.
            const auto prefs = getPreferenceInfo();
            if (!(prefs && prefs->getCropAfterPrev() == 1) && focus)
                mTemplateCrop->setTempOutputSize(focus->getOutputSize());
        }
    } else {
        updateCropByMagnification(100, *mTemplateCrop);
    }
    // 4.
    if (mTemplateCrop->getTempOutputSize() == 0) mTemplateCrop->setFixesRatio(false);
    updateAutoToneByPreviewUpdate(*mTemplateCrop);
    // 5. Into the thumbnails, the whole platen and a resolution the thumbnails allow come first.
    uim::modes::switchThumbnailView(*this, false, [this, &platen] {
        // The preview is reset with the template's old paper size, so this must come before that
        // size is set to 0. The record and the template are set together to stay in step.
        if (mTemplateCrop->getPaperSize() != 0) {
            resetPreview(true, false, getPaperSizeWH_Pixel96(mTemplateCrop->getPaperSize()));
            platen.paperSize = 0;
            // The paper size goes back to the whole platen (the size rules of the template follow
            // from the preview reset below).
            mTemplateCrop->setPaperSize(0);
        }
        if (mHasPreview) {
            // The resolution is written only if convEnableResolution gives a different one, so a
            // resolution that is already allowed causes no recalculation of the template.
            const std::int32_t res = convEnableResolution(mTemplateCrop->getResolution());
            if (res != mTemplateCrop->getResolution()) updateCropByResolusion(res, *mTemplateCrop);
        }
        removeEveryCrop(*this);
    });
    // 6.
    finishThumbnailSwitch(&platen, mTemplateCrop->getThreshold());
}

// Steps 6 to 8 of both thumbnail switches.
void ZEZ1800_ExtendMode::finishThumbnailSwitch(const ImgSrcSetting* record, std::int32_t threshold) {
    resetPreview(false, false, getPaperSizeWH_Pixel96(record ? record->paperSize : 0));
    setHiddenToolbar(mScanMode, 0);
    setEnabledToolbar();
    setValueOfSelectedCrop(0);
    // On the way out of the thumbnails an earlier normal preview counts again. This has to be
    // settled before the test below, which decides whether a new preview is posted.
    if (!isThumbnailMode() && mHasNonThumPreview) mHasPreview = true;
    if (mHasPreview) {
        setEnabledMainWindow(false);
        postPreviewWithScan(false, false, false, true, true, false, true, false, 0, threshold);
    } else {
        // Without a preview nothing is posted, so the switch is over and the flag is cleared here.
        // In the other branch it stays set when the request goes out.
        mChangeThumbnailMode = false;
    }
}

// ---- a crop on every film frame

void ZEZ1800_ExtendMode::toolShowAllCropButtonClick(const ns::Notification& n) { toolShowAllCropButtonClick(&n); }

void ZEZ1800_ExtendMode::toolShowAllCropButtonClick(const ns::Notification*) {
    log("toolShowAllCropButtonClick");
    // 1.
    std::shared_ptr<ZEZ1800_CropInfo> focus = lastFocused(mCropList);
    for (const auto& c : mCropList)
        if (c) c->removeCropView();
    mCropList.clear();
    mClickCrop.reset();
    // The reference remains valid although the list has been cleared, because the local pointer
    // focus still owns the crop. Without a focused crop the template supplies the settings.
    const ZEZ1800_CropInfo& source = focus ? *focus : *mTemplateCrop;
    // 2. An empty film area has no frames to scale: nothing is made.
    const cf::Array frames = getDefaultFilmSizeRects(source.getPaperSize());
    SSizeDouble area{mFilmPlatenRect_Pixel96.width, mFilmPlatenRect_Pixel96.height};
    if (turnedAQuarter(source.getRotation())) std::swap(area.width, area.height);
    const ui::Rect view = mPreview ? mPreview->getImageViewRect() : ui::Rect();
    const bool v1600 = mScannerInfo && mScannerInfo->isVer1600Later();
    const bool oneFrame = mScannerInfo && mScannerInfo->isOneFrameFAU();
    // True if the film size should come from the scanner's capabilities but no rectangles were
    // found there. Like a one-frame unit, this stops the loop below at index 1, so that at most
    // the first frame gets a crop.
    const bool noneDetected = v1600 && mUseCapsFilmSize && !(mCapsFilmRects && mCapsFilmRects.size() > 0);
    if (frames && area.width > 0 && area.height > 0) {
        const double sx = view.size.width / area.width, sy = view.size.height / area.height;
        bool first = true;
        for (std::size_t k = 0; k < frames.size(); ++k) {
            // 3.
            if (k == 1 && (oneFrame || noneDetected)) break;
            const cf::Dictionary d = frames.at(k).dictionary();
            // An entry that is not a dictionary is passed over without ending the loop.
            if (!d) continue;
            const SRectDouble r = dictionaryToRect(d);
            auto crop = createCropWithView({r.x * sx, r.y * sy, r.width * sx, r.height * sy});
            copyCrop(source, *crop, false);
            updateAutoToneByCropViewUpdate(*crop, &source);
            crop->setInputRect_Pixel96(r);
            crop->setOutputWidth_Pixel96(maltipleUnit(crop->getMagnification(), r.width));
            crop->setOutputHeight_Pixel96(maltipleUnit(crop->getMagnification(), r.height));
            setConvertedRect(*crop);
            if (source.getOutputSize() != 0) {
                updateCropByOutputSize(source.getOutputSize(), *crop, true);
                updateCropRectFromCrop(*crop, true);
            }
            crop->setSelect(true);
            crop->setLineStyle(1);
            // All new crops are selected, but only the first one made gets the focus. This goes by
            // the flag and not by k, as the entry at index 0 may have been passed over.
            if (first) setFocus(crop.get());
            first = false;
        }
    }
    // 4.
    updatePreviewArea();
    updateMouseCursorRects();
    updateImageSetAllSelectByPreview(kAdvancedUIMode, mMultiCrop, mHasPreview, true);
    clearSavedSettingChoice();
    setValueOfSelectedCrop(0);
}

// ---- enabling, visibility, cascading

void ZEZ1800_ExtendMode::setEnabledToolbar() {
    log("setEnabledToolbar");
    // While the main window is disabled the buttons keep their state, so a caller that wants them
    // refreshed must do it before disabling the window or after enabling it.
    if (!isMainWindowEnabled() || !mToolbar) return;
    // In multi-crop mode only the selected multi-crops count, otherwise every crop in the list.
    // With 5 multi-crops of which 2 are selected the toolbar gets 2.
    const std::int32_t count = mMultiCrop ? getMultiCropCount(true) : static_cast<std::int32_t>(mCropList.size());
    mToolbar->setEnabledToolbar_scanMode(mScanMode, mHasPreview, mZoomRate > 0, count, mMultiCrop, mZoomScan,
                                         currentColorMode());
    mToolbar->setThumbnailMode(isThumbnailMode(), isFilmMode());
    mToolbar->setEnabledThumbnailButton(mEnableThumbnailBtn, kAdvancedUIMode, isFilmMode());
    // In eyedropper mode (3) all three of these are false, so no tool button is shown as chosen.
    mToolbar->setCropMode(mToolMode == 0);
    mToolbar->setHandMode(mToolMode == 1);
    mToolbar->setZoomMode(mToolMode == 2);
    mToolbar->setMultiCropMode(mMultiCrop);
}

void ZEZ1800_ExtendMode::setHiddenToolbar(std::int32_t scanMode, std::int32_t count) {
    log("setHiddenToolbar:" + std::to_string(scanMode) + ":" + std::to_string(count));
    if (!mToolbar) return;
    if (!(mScannerInfo && mScannerInfo->isVer1300Later()) || !mToolbar->getToolbarView()) {
        mToolbar->setHiddenToolbar(scanMode, count);
        return;
    }
    // The toolbar's size is taken before and after the change, and the preview frame is laid out
    // again only if the two differ.
    const ui::Rect before = mToolbar->getToolbarView()->getToolViewRect();
    mToolbar->setHiddenToolbar(scanMode, count);
    const ui::Rect after = mToolbar->getToolbarView()->getToolViewRect();
    if (before == after || !mPreviewFrame || !mMainWindow || !mMainWindow->getWindow()) return;
    ui::View* content = mMainWindow->getWindow()->contentView();
    const auto& frameView = mPreviewFrame->getFrameView();
    if (!content || !frameView) return;
    const ui::Rect c = content->frame();
    ui::Rect f = frameView->frame();
    // The frame keeps its origin and its top edge ends 10 below the toolbar. With a content height
    // of 800 from 0, a toolbar 60 high and the frame at y = 10, the height is 800 - (10 + 60 + 10)
    // = 720.
    f.size.height = (c.origin.y + c.size.height) - (10 + after.size.height + f.origin.y);
    frameView->setFrame(f);
    updatePreviewArea();
}

void ZEZ1800_ExtendMode::setCascadeRect(ui::Window* window) {
    if (!window) return;
    // 1.
    std::size_t n = 0;
    // The window's place in the dialog list is its step in the cascade. The addresses are compared
    // as plain pointers, and a window that is not in the list is treated like the first one, with
    // step 0.
    for (std::size_t k = mDialogList.size(); k-- > 0;)
        if (mDialogList[k].get() == static_cast<void*>(window)) {
            n = k;
            break;
        }
    // 2. and 3. A factor that is not above 0 counts as 1.
    const ui::Rect D = mMainWindow ? mMainWindow->getDefaultRect() : ui::Rect();
    const ui::Rect F = window->frame();
    const double content = window->contentView() ? window->contentView()->frame().size.height : F.size.height;
    const double factor =
        mUserSpaceScaleFactor > 0 && std::isfinite(mUserSpaceScaleFactor) ? mUserSpaceScaleFactor : 1.0;
    // The height of the frame above the content, which is the offset of one step. A frame of 322
    // with a content of 300 gives 22 at factor 1; at factor 2 a frame of 644 gives (322 - 300) * 2
    // = 44.
    const double s = factor == 1.0 ? F.size.height - content : (F.size.height / factor - content) * factor;
    // 4.
    ui::Rect placed = F;
    // The first window sits in the top right corner of the main window's default rectangle, and
    // each step moves one further left and down by s. With a rectangle 1000 wide from 0, a window
    // 200 wide, n = 2 and s = 22, x is 1000 - (44 + 200) = 756.
    placed.origin.x = D.origin.x + D.size.width - (double(n) * s + F.size.width);
    placed.origin.y = D.origin.y + D.size.height - (double(n) * s + F.size.height);
    window->setFrame(placed, false);
}
