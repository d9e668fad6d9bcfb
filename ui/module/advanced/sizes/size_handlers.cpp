// What the input- and output-settings boxes do: entering typed sizes, resolutions and
// magnifications (with the answer the text entry relies on), the live validation while typing,
// the unit, fix-ratio, direction, paper-size and output-size choices, the output-size dialog, and
// the crops' sizes after a platen preview in thumbnail mode.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "ui/controls/crop_views.h"
#include "ui/controls/number_fields.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/protocol/names.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/advanced/sizes/size_lengths.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/settings/output_size_dialog.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/widgets/base_widgets.h"

using namespace uim::adv::sizes;

namespace {

// Turns edits in the size, resolution, magnification, unit, paper and output-size controls into
// changes of crops, then refreshes the boxes from the result. A handler reads its widget, checks
// the value against the focused crop or, without one, the template, and either shows a message or
// applies the change. Input size, direction and output size go on to update tone and preview,
// while resolution, magnification, unit and ratio end with the refresh. The handlers for typing
// only check the value and set the state of the controls; they change no crop.
constexpr std::int32_t kRefreshAll = 0;
constexpr std::int32_t kAdvancedMode = 1;
constexpr std::int32_t kMsgClearPreviewForPaper = 1002;
constexpr std::int32_t kMsgInvalidSize = 1110;
constexpr std::int32_t kMsgOutOfRange = 1115;
constexpr std::int32_t kMsgOutputSizeDoesNotFit = 1465;
// The popup entry that opens the output-size dialog instead of naming a size.
constexpr std::int32_t kAddDelete = -1;
constexpr std::int32_t kEyedropperTool = 3;

bool contains(const std::vector<std::int32_t>& v, std::int32_t x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

// ---- shared steps

ZEZ1800_CropInfo& ZEZ1800_ExtendMode::currentSizeCrop() {
    // The template must exist when nothing has the focus, which is why handlers test mTemplateCrop
    // before calling this. The reference does not own the crop, so do not keep it past a step that
    // empties the crop list.
    if (auto focus = getFocusCrop()) return *focus;
    return *mTemplateCrop;
}

bool ZEZ1800_ExtendMode::mmFrom1300() const { return mScannerInfo && mScannerInfo->isVer1300Later(); }

void ZEZ1800_ExtendMode::refreshSizes() { setValueOfSelectedCrop(kRefreshAll); }

bool ZEZ1800_ExtendMode::showSizeMessage(std::int32_t messageId, const std::string& insertion) {
    log("message:" + std::to_string(messageId) + (insertion.empty() ? "" : ":" + insertion));
    auto& center = ns::NotificationCenter::defaultCenter();
    // This notification and the one after the message form a pair around the modal part; an early
    // return between them would leave observers and the modal state half switched.
    center.post(adjust::kDlgNotKeyFromMain, this);
    showModalDialog();
    // The insertion is an argument: the table's text is never a format.
    const std::int32_t answer = insertion.empty()
                                    ? MES_ShowMessageMainThreadMode(messageId)
                                    : MES_ShowMessageMainThreadMode(messageId, mes::Args("%@", {insertion}));
    closeModalDialog();
    // The main window becomes key again before the second notification announces it.
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyWindow();
    center.post(adjust::kDlgBecomeKeyFromMain, this);
    // Nonzero counts as agreement. Only the paper-size change uses the answer; the callers
    // reporting a bad value ignore it.
    return answer != 0;
}

// The new crop starts with an empty rectangle, so the caller must give it a size right away. Typed
// input sizes copy the template's sizes as well; a chosen output size passes false and sets them
// itself.
std::shared_ptr<ZEZ1800_CropInfo> ZEZ1800_ExtendMode::newCropFromTemplate(bool withSizes) {
    auto crop = createCropWithView({0, 0, 0, 0});
    copyCrop(*mTemplateCrop, *crop, withSizes);
    crop->setSelect(true);
    setFocus(crop.get());
    crop->setLineStyle(1);
    return crop;
}

// The raw pointers are valid only while the crop list and the template keep their crops. The
// result is empty when crops exist but none qualifies, and the all_of tests on it then come out
// true.
std::vector<ZEZ1800_CropInfo*> ZEZ1800_ExtendMode::resolutionTargets() {
    std::vector<ZEZ1800_CropInfo*> out;
    if (mCropList.empty()) {
        out.push_back(mTemplateCrop.get());
        return out;
    }
    // In multi-crop mode every multi-crop counts, selected or not; otherwise only the selected
    // crops do.
    for (const auto& crop : mCropList)
        if (crop && (mMultiCrop ? crop->isMultiCrop() : crop->isSelected())) out.push_back(crop.get());
    return out;
}

// ---- input and output size

void ZEZ1800_ExtendMode::inputWidthChange(const ns::Notification&) { inputSizeTextFieldChange(0); }
void ZEZ1800_ExtendMode::inputHeightChange(const ns::Notification&) { inputSizeTextFieldChange(1); }
void ZEZ1800_ExtendMode::outputWidthChange(const ns::Notification&) { outputSizeTextFieldChange(0); }
void ZEZ1800_ExtendMode::outputHeightChange(const ns::Notification&) { outputSizeTextFieldChange(1); }

// Takes 0 for width and 1 for height. Returns false when the field is missing or the size is
// unchanged, and true when the entry was handled, which includes a rejected one.
bool ZEZ1800_ExtendMode::inputSizeTextFieldChange(std::int32_t which) {
    log(which == 0 ? "inputWidthChange" : "inputHeightChange");
    ZEZ1800_UI_NumberTextField* field =
        which == 0 ? static_cast<ZEZ1800_UI_NumberTextField*>(mInSizeWTextF.get()) : mInSizeHTextF.get();
    if (!field || !mTemplateCrop) return false;
    // 1.
    mOriginalScan = false;
    const auto focus = getFocusCrop();
    ZEZ1800_CropInfo& c = focus ? *focus : *mTemplateCrop;
    const std::int32_t res = c.getResolution();
    const double cur = which == 0 ? c.getInputWidth_Pixel96() : c.getInputHeight_Pixel96();
    // 2. and 3.
    const std::int32_t u = mUnitPopup ? mUnitPopup->getRepresentedNumber() : c.getUnit();
    // Typed and stored sizes are compared as formatted text, not as numbers. A stored width with
    // more decimals than the field shows would otherwise count as changed each time the field is
    // left untouched.
    const std::string typed = typedText(field->getDoubleValue(), u, mmFrom1300());
    const std::string current = shownText(cur, u, res, mPlatenResolution, mmFrom1300());
    field->setStringValue(typed);
    // 4.
    if (typed == current) return false;
    // 5. and 6.
    const double px = typedToPixels(std::atof(typed.c_str()), u, res, mPlatenResolution, mmFrom1300(), true);
    if (!(which == 0 ? checkInputWidth(px, c) : checkInputHeight(px, c))) {
        showSizeMessage(kMsgInvalidSize);
        // The field already holds the rejected text, so the refresh is needed to bring the crop's
        // own size back.
        refreshSizes();
        return true;
    }
    if (!mCropList.empty()) {
        // 7. Without a focused crop the template takes the entry.
        ZEZ1800_CropInfo& f = focus ? *focus : c;
        // The order depends on the view: with one, the tone update runs while the crop still has
        // its old size; without one, it runs after the new size is set.
        if (c.getCropView()) {
            updateAutoToneByCropViewUpdate(c, &f);
            updateCropByInputWidthOrHeight(which, px, f);
        } else {
            updateCropByInputWidthOrHeight(which, px, f);
            updateAutoToneByCropViewUpdate(c, &f);
        }
    } else {
        // 8.
        const auto crop = newCropFromTemplate(true);
        // The size goes in before the tone update, because the new crop's rectangle is still
        // empty.
        updateCropByInputWidthOrHeight(which, px, *crop);
        updateAutoToneByCropViewUpdate(*crop, crop.get());
        // The flag was cleared at the start, so after this it is true only for a newly made crop
        // whose colour mode is not always auto-toned.
        if (!isAlwaysAutoTone(crop->getColorMode())) mOriginalScan = true;
    }
    // 9.
    mFavorite = 0;
    mToneCurve = 0;
    // Refreshed before the preview steps, because the return below can end the function early and
    // the boxes must be current by then.
    refreshSizes();
    updatePreviewArea();
    updateMouseCursorRects();
    // 10.
    if (previewAgainFromOriginal()) return true;
    // 11.
    if (isThumbnailMode())
        updateFocusThumbnailPostByPreview(kAdvancedMode, mHasPreview);
    else
        updateFocusCropPostByPreview(kAdvancedMode, mHasPreview, true);
    // The update after the preview runs later than the first refresh, so the boxes are filled once
    // more.
    refreshSizes();
    return true;
}

// Same return values as for the input size. An output size changes the focused crop or the
// template in place: no crop is created, and no tone or preview update follows.
bool ZEZ1800_ExtendMode::outputSizeTextFieldChange(std::int32_t which) {
    log(which == 0 ? "outputWidthChange" : "outputHeightChange");
    ZEZ1800_UI_NumberTextField* field =
        which == 0 ? static_cast<ZEZ1800_UI_NumberTextField*>(mOutSizeWTextF.get()) : mOutSizeHTextF.get();
    if (!field || !mTemplateCrop) return false;
    ZEZ1800_CropInfo& c = currentSizeCrop();
    const std::int32_t res = c.getResolution();
    const double cur = which == 0 ? c.getOutputWidth_Pixel96() : c.getOutputHeight_Pixel96();
    const std::int32_t u = mUnitPopup ? mUnitPopup->getRepresentedNumber() : c.getUnit();
    const std::string typed = typedText(field->getDoubleValue(), u, mmFrom1300());
    const std::string current = shownText(cur, u, res, mPlatenResolution, mmFrom1300());
    field->setStringValue(typed);
    if (typed == current) return false;
    const double px = typedToPixels(std::atof(typed.c_str()), u, res, mPlatenResolution, mmFrom1300(), false);
    if (which == 0 ? checkOutputWidth(px, c) : checkOutputHeight(px, c)) {
        updateCropByOutputWidthOrHeight(which, px, c);
        mFavorite = 0;
    } else {
        showSizeMessage(kMsgInvalidSize);
    }
    // Serves both outcomes: it shows the accepted size or puts the old one back over the rejected
    // text.
    refreshSizes();
    return true;
}

// ---- resolution and magnification

void ZEZ1800_ExtendMode::resolusionChange(const ns::Notification&) { resolusionEntered(); }

bool ZEZ1800_ExtendMode::resolusionEntered() {
    log("resolusionChange");
    if (!mResComboBox || !mTemplateCrop) return false;
    // 1.
    std::int32_t v = mResComboBox->getIntValue();
    // Converted before the range test, so the test, the comparison and the update all work with
    // the converted value and not with the typed one.
    if (mScanMode == uim::modes::kScanPlatenThumbnail && mHasPreview) v = convEnableResolution(v);
    // 2.
    const std::int32_t upper = mMultiCrop || isADFMode() ? kMaxResolutionMultiCropOrFeeder : kMaxResolution;
    // Both limits are inclusive, and the message names the upper limit that applies in the current
    // mode.
    if (v < kMinResolution || v > upper) {
        showSizeMessage(kMsgOutOfRange, std::to_string(upper));
        refreshSizes();
        return true;
    }
    // 3.
    const std::vector<ZEZ1800_CropInfo*> targets = resolutionTargets();
    // Nothing to do when all targets already have this resolution, or when there are no targets.
    // The refresh still runs, because the box may show a typed number that was converted to the
    // one in use.
    if (std::all_of(targets.begin(), targets.end(),
                    [v](const ZEZ1800_CropInfo* c) { return c->getResolution() == v; })) {
        refreshSizes();
        return false;
    }
    // 4.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) updateCropByResolusion(v, **it);
    mFavorite = 0;
    refreshSizes();
    return true;
}

void ZEZ1800_ExtendMode::resolusionChangeByPopUp(const ns::Notification&) {
    log("resolusionChangeByPopUp");
    if (!mResComboBox || !mTemplateCrop) return;
    const std::int32_t v = mResComboBox->getRepresentedNumber();
    // The chosen menu value is copied into the text part, so both parts of the box agree before
    // the range test.
    mResComboBox->setIntValue(v);
    const std::int32_t upper = mMultiCrop || isADFMode() ? kMaxResolutionMultiCropOrFeeder : kMaxResolution;
    if (v < kMinResolution || v > upper) {
        showSizeMessage(kMsgOutOfRange, std::to_string(upper));
        refreshSizes();
        return;
    }
    const std::vector<ZEZ1800_CropInfo*> targets = resolutionTargets();
    // There is no test for an unchanged value here: choosing the current resolution again still
    // runs the update and clears the favorite.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) updateCropByResolusion(v, **it);
    mFavorite = 0;
    refreshSizes();
}

void ZEZ1800_ExtendMode::magnificationChange(const ns::Notification&) { magnificationEntered(); }

bool ZEZ1800_ExtendMode::magnificationEntered() {
    log("magnificationChange");
    if (!mMagnification || !mTemplateCrop) return false;
    // 1.
    const std::int32_t v = mMagnification->getIntValue();
    ZEZ1800_CropInfo& c = currentSizeCrop();
    // Only the focused crop or the template decides whether the entry is refused; the other
    // selected crops are checked one by one further down.
    if (!checkMagnification(v, c)) {
        showSizeMessage(kMsgOutOfRange, std::to_string(getMaxMagnification(c.getResolution())));
        refreshSizes();
        return true;
    }
    // 2.
    if (mCropList.empty()) {
        if (mTemplateCrop->getMagnification() == v) return false;
    } else if (std::none_of(mCropList.begin(), mCropList.end(), [v](const std::shared_ptr<ZEZ1800_CropInfo>& crop) {
                   return crop && crop->isSelected() && crop->getMagnification() != v;
               })) {
        // One differing selected crop is enough to go on. With two selected crops at 100 and 200,
        // entering 200 continues because of the first; entering 200 when both have it ends here,
        // without a refresh.
        return false;
    }
    // 3.
    if (mCropList.empty()) {
        if (checkMagnification(v, *mTemplateCrop)) updateCropByMagnification(v, *mTemplateCrop);
    } else {
        // With this set, a crop that cannot reach v gets its own maximum instead of keeping its
        // old value. If v is 400 and the crop's resolution allows 300, it becomes 300.
        const bool ownMaximum = mScannerInfo && mScannerInfo->isVer1700Later();
        for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) {
            ZEZ1800_CropInfo* crop = it->get();
            // A crop with a chosen output size is left out, in line with the magnification field
            // being blank and disabled for it.
            if (!crop || !crop->isSelected() || crop->getOutputSize() != 0) continue;
            if (checkMagnification(v, *crop)) {
                updateCropByMagnification(v, *crop);
            } else if (ownMaximum && crop->getResolution() > 0) {
                const std::int32_t max = getMaxMagnification(crop->getResolution());
                // The check can fail for a reason other than the maximum, so the crop is changed
                // only when v really exceeds it.
                if (max < v) updateCropByMagnification(max, *crop);
            }
        }
    }
    // 4.
    mFavorite = 0;
    refreshSizes();
    return true;
}

void ZEZ1800_ExtendMode::magnificationChangeByStepper(const ns::Notification&) {
    log("magnificationChangeByStepper");
    if (!mMagnification || !mTemplateCrop) return;
    const std::int32_t v = mMagnification->getIntValue();
    ZEZ1800_CropInfo& c = currentSizeCrop();
    if (!checkMagnification(v, c)) {
        showSizeMessage(kMsgOutOfRange, std::to_string(getMaxMagnification(c.getResolution())));
        refreshSizes();
        return;
    }
    if (mCropList.empty()) {
        if (checkMagnification(v, *mTemplateCrop)) updateCropByMagnification(v, *mTemplateCrop);
    } else {
        for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) {
            ZEZ1800_CropInfo* crop = it->get();
            // Here a crop that cannot take the value keeps its old one; it is not lowered to its
            // own maximum as it can be for a typed entry.
            if (crop && crop->isSelected() && crop->getOutputSize() == 0 && checkMagnification(v, *crop))
                updateCropByMagnification(v, *crop);
        }
    }
    mFavorite = 0;
    refreshSizes();
}

// ---- unit, ratio, direction, paper size

void ZEZ1800_ExtendMode::unitChange(const ns::Notification&) {
    log("unitChange");
    if (!mUnitPopup || !mTemplateCrop) return;
    const std::int32_t u = mUnitPopup->getRepresentedNumber();
    // The template's unit changes only while there are no crops; otherwise just the selected crops
    // take the new unit.
    if (mCropList.empty()) {
        updateCropByUnit(u, *mTemplateCrop);
    } else {
        for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
            if (*it && (*it)->isSelected()) updateCropByUnit(u, **it);
    }
    mFavorite = 0;
    refreshSizes();
}

void ZEZ1800_ExtendMode::fixesRatioChange(const ns::Notification&) {
    log("fixesRatioChange");
    if (!mFixRatioBtn || !mTemplateCrop) return;
    // Only the focused crop or the template changes, even when several crops are selected.
    updateCropByFixesRatio(mFixRatioBtn->isOnState(), currentSizeCrop());
    mFavorite = 0;
    refreshSizes();
}

void ZEZ1800_ExtendMode::directionChange(const ns::Notification&) {
    log("directionChange");
    if (!mTemplateCrop) return;
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) {
        ZEZ1800_CropInfo* crop = it->get();
        // Direction applies only to crops with a chosen output size, the same condition that
        // enables the button.
        if (!crop || !crop->isSelected() || crop->getOutputSize() == 0) continue;
        // The tone update comes first, while the crop still has its old direction.
        updateAutoToneByCropViewUpdate(*crop, crop);
        updateCropByDirection(*crop);
    }
    mFavorite = 0;
    mToneCurve = 0;
    refreshSizes();
    updatePreviewArea();
    updateMouseCursorRects();
    // Several crops may have turned, so the image set is updated for the whole selection and not
    // just for the focused crop.
    if (isThumbnailMode())
        updateImageSetSelectByThumbnailPreview(kAdvancedMode);
    else
        updateImageSetSelectByPreview(kAdvancedMode);
    refreshSizes();
}

void ZEZ1800_ExtendMode::paperSizeChange(const ns::Notification&) {
    log("paperSizeChange");
    if (!mPaperSizePopup || !mTemplateCrop) return;
    // 1.
    const std::int32_t p = mPaperSizePopup->getRepresentedNumber();
    ImgSrcSetting* record = getImgSrcSettingAtIndex(mImageSource);
    // The paper size is kept per image source; choosing the one already stored must not reach the
    // steps that discard preview and crops.
    if (!record || p == record->paperSize) return;
    // 2.
    if (mHasPreview && !showSizeMessage(kMsgClearPreviewForPaper)) {
        // Nothing has been stored yet, so declining the message needs no undoing beyond a refresh.
        refreshSizes();
        return;
    }
    // 3.
    if (mToolMode == kEyedropperTool && histIsVisible()) mHistogramDialog->spoitToolStop();
    // Cleared only after the eyedropper has been stopped, since that test reads the tool mode.
    mToolMode = 0;
    // 4.
    record->paperSize = p;
    // Multi-crop is ended while its crops still exist; they are emptied further down.
    if (mMultiCrop) updateCropsByEndMultiCrop();
    // 5.
    if (mScannerInfo && mScannerInfo->isVer1600Later() && isADFMode()) {
        // Reset before the size is worked out below, so on these models a new paper size in feeder
        // mode is not swapped by an earlier direction.
        mADFDirection = 0;
        mADFBinding = 0;
        if (mOrientationBtn) mOrientationBtn->changeImage(false);
    }
    // 6.
    SSizeDouble size = getPaperSizeWH_Pixel96(p);
    // With direction 1 a page of 816 by 1056 at 96 per inch becomes 1056 by 816, and the preview
    // is reset to that size.
    if (isADFMode() && mADFDirection == 1) std::swap(size.width, size.height);
    resetPreview(true, false, size);
    // 7.
    copyCropFromFocusToTemplate();
    updateCropByMagnification(100, *mTemplateCrop);
    updateCropByResetToneSetting(*mTemplateCrop, true);
    // The focused crop's settings were copied to the template above; emptying the list earlier
    // would lose them. The new paper size is then applied to the template, which stands in until a
    // crop is made.
    emptyCrops();
    updateCropByPaperSize(p, *mTemplateCrop);
    // 8.
    setHiddenToolbar(mScanMode, static_cast<std::int32_t>(mCropList.size()));
    setEnabledToolbar();
    mFavorite = 0;
    setMenuItem_FavoritePopupBT();
    mToneCurve = 0;
    refreshSizes();
}

// ---- output size

void ZEZ1800_ExtendMode::outputSizeChange(const ns::Notification&) {
    log("outputSizeChange");
    if (!mOutSizePopup || !mTemplateCrop) return;
    // 1.
    mOriginalScan = false;
    const std::int32_t n = mOutSizePopup->getRepresentedNumber();
    // With no crop there is no chosen size to take back, so 0 has nothing to do and must not
    // create a crop.
    if (mCropList.empty() && n == 0) return;
    if (n == kAddDelete) {
        outputSizeDialogOpen();
        return;
    }
    // A choice in the popup changes selected crops only, hence false.
    applyOutputSize(n, false);
}

// Shared by the popup and the dialog. The flag tells that the dialog also changed unselected
// crops, and it widens the thumbnail update to them.
void ZEZ1800_ExtendMode::applyOutputSize(std::int32_t n, bool unselectedChanged) {
    // 2.
    bool fits = true;
    if (isThumbnailMode()) {
        // The size is applied to all selected crops or to none: if one of three does not fit its
        // preview, the message appears and all three keep their sizes.
        for (const auto& crop : mCropList) {
            if (!crop || !crop->isSelected()) continue;
            const SSizeDouble vp = crop->getVisiblePreviewSize_Pixel96();
            fits =
                checkOutputSizeInPreview({n, crop->getRotation(), crop->getPaperSize(), vp.width, vp.height}) && fits;
        }
    } else {
        const ZEZ1800_CropInfo& c = currentSizeCrop();
        const SSizeDouble vp = c.getVisiblePreviewSize_Pixel96();
        fits = checkOutputSizeInPreview({n, c.getRotation(), c.getPaperSize(), vp.width, vp.height});
    }
    // 3.
    if (!fits) {
        showSizeMessage(kMsgOutputSizeDoesNotFit);
        refreshSizes();
        return;
    }
    if (!mCropList.empty()) {
        // 4.
        const uim::CropList crops = mCropList;
        // Runs over a copy of the list, so a change to the list during the updates cannot disturb
        // the loop.
        for (const auto& crop : crops) {
            if (!crop || !crop->isSelected()) continue;
            // An existing crop gets its tone update before the new size, and none when the size is
            // taken back with 0.
            if (n != 0) updateAutoToneByCropViewUpdate(*crop, crop.get());
            updateCropByOutputSize(n, *crop, true);
        }
    } else {
        // 5.
        const auto crop = newCropFromTemplate(false);
        // The order is the reverse of that for existing crops, since a new crop has no area until
        // the size is applied.
        updateCropByOutputSize(n, *crop, true);
        if (n != 0) updateAutoToneByCropViewUpdate(*crop, crop.get());
        if (!isAlwaysAutoTone(crop->getColorMode())) mOriginalScan = true;
    }
    // 6.
    mFavorite = 0;
    mToneCurve = 0;
    refreshSizes();
    updatePreviewArea();
    updateMouseCursorRects();
    // 7.
    if (previewAgainFromOriginal()) return;
    // 8.
    if (isThumbnailMode()) {
        if (unselectedChanged)
            updateImageSetAllSelectByThumbnailPreview(kAdvancedMode);
        else
            updateImageSetSelectByThumbnailPreview(kAdvancedMode);
    } else {
        updateImageSetSelectByPreview(kAdvancedMode);
    }
    refreshSizes();
}

void ZEZ1800_ExtendMode::runOutputSizeDialog(ZEZ1800_OutputSizeDialog& dialog) {
    showModalDialog();
    dialog.showOutputSizeDialog();
    closeModalDialog();
}

void ZEZ1800_ExtendMode::outputSizeDialogOpen() {
    log("outputSizeDialogOpen");
    if (!mTemplateCrop) return;
    // 1.
    mOriginalScan = false;
    const ZEZ1800_CropInfo& c = currentSizeCrop();
    // 2.
    std::vector<std::string> names = getDefaultOutputSizeName();
    std::vector<std::int32_t> used = getUsedOutputSize();
    // From these models on the dialog receives an empty list of used sizes, whatever the crops
    // hold.
    if (mmFrom1300()) used.clear();
    // 3.
    auto dialog = ZEZ1800_OutputSizeDialog::initWithMode(kAdvancedMode, mSettingFilePath.value_or(""),
                                                         c.getDestination(), std::move(names), std::move(used),
                                                         mUserLocaleUnits.unit, mScannerInfo.get());
    if (!dialog) return;
    dialog->createOutputSizeDialog();
    runOutputSizeDialog(*dialog);
    // 4.
    if (!dialog->isOkClose()) {
        // The popup may still stand on the entry that opened the dialog; the refresh puts it back
        // on the crop's size.
        refreshSizes();
        return;
    }
    // 5.
    setMenuItem_OutputSizePopupBT();
    // 6.
    const std::vector<std::int32_t> deleted = dialog->getDeleteIndex();
    const std::vector<std::int32_t> updated = dialog->getUpdateIndex();
    bool changed = false, unselectedChanged = false;
    const uim::CropList crops = mCropList;
    for (const auto& crop : crops) {
        // A deleted size must not stay on any crop, so unselected crops are reset too, and the
        // flag remembers that they were touched.
        if (!crop || !contains(deleted, crop->getOutputSize())) continue;
        updateCropByOutputSize(0, *crop, true);
        changed = true;
        if (!crop->isSelected()) unselectedChanged = true;
    }
    // 7.
    for (const auto& crop : crops) {
        // Crops reset by the loop above now have size 0 and are passed over here.
        if (!crop || crop->getOutputSize() == 0 || !contains(updated, crop->getOutputSize())) continue;
        // If size 12 was edited, a selected crop using 12 gets it again with its new dimensions,
        // while an unselected one drops back to 0.
        updateCropByOutputSize(crop->isSelected() ? crop->getOutputSize() : 0, *crop, true);
    }
    // 8.
    const std::int32_t last = dialog->getLastIndex();
    // No size was picked in the dialog, so only the effects of deletions are left to show.
    if (last == -1) {
        if (isThumbnailMode() && changed) {
            if (unselectedChanged)
                updateImageSetAllSelectByThumbnailPreview(kAdvancedMode);
            else
                updateImageSetSelectByThumbnailPreview(kAdvancedMode);
        }
        if (mPreview) mPreview->updateDisplay();
        refreshSizes();
        return;
    }
    // 9.
    mOutSizePopup->selectAtRepresentedNumber(last);
    // A size picked in the dialog passes the same fit check as one from the popup and can still be
    // refused.
    applyOutputSize(last, unselectedChanged);
    // 10. The dialog goes with this scope.
}

// ---- after a platen preview in thumbnail mode

void ZEZ1800_ExtendMode::setThumbnailRectFromCropCorRect() {
    if (mCreateFilmCrop) {
        ZEZ1800_BaseScanMode::setThumbnailRectFromCropCorRect();
        // False only for models from 1600 up to but not including 1700; without scanner
        // information the unit is kept.
        const bool keepUnit = !(mScannerInfo && mScannerInfo->isVer1600Later() && !mScannerInfo->isVer1700Later());
        for (const auto& crop : uim::CropList(mCropList)) {
            if (!crop) continue;
            // Read before the output size is applied again, so that the crop's earlier resolution
            // and unit can be put back whatever that step does to them.
            const std::int32_t res = crop->getResolution(), unit = crop->getUnit();
            if (crop->getOutputSize() != 0) updateCropByOutputSize(crop->getOutputSize(), *crop, true);
            // The earlier resolution is converted to one that is enabled, so it may differ from
            // the value saved above.
            updateCropByResolusion(convEnableResolution(res), *crop);
            if (keepUnit) crop->setUnit(unit);
            if (crop->getCropView()) crop->getCropView()->setHidden(false);
        }
    }
    refreshSizes();
}

// ---- validation while typing

void ZEZ1800_ExtendMode::controlTextDidChange_SizeTextField(std::int32_t which) {
    // 0 and 1 are input width and height, 2 and 3 output width and height; the field array and the
    // two chains of conditions below must keep this order.
    if (which < 0 || which > 3 || !mTemplateCrop) return;
    ZEZ1800_UI_NumberTextField* fields[] = {mInSizeWTextF.get(), mInSizeHTextF.get(), mOutSizeWTextF.get(),
                                            mOutSizeHTextF.get()};
    ZEZ1800_UI_NumberTextField* field = fields[which];
    if (!field) return;
    const ZEZ1800_CropInfo& c = currentSizeCrop();
    const double cur = which == 0   ? c.getInputWidth_Pixel96()
                       : which == 1 ? c.getInputHeight_Pixel96()
                       : which == 2 ? c.getOutputWidth_Pixel96()
                                    : c.getOutputHeight_Pixel96();
    const std::int32_t u = mUnitPopup ? mUnitPopup->getRepresentedNumber() : c.getUnit();
    // Unlike on entry, the formatted text is not written back, which would rewrite the field under
    // the user's typing.
    const std::string typed = typedText(field->getDoubleValue(), u, mmFrom1300());
    bool valid = true;
    if (typed == shownText(cur, u, c.getResolution(), mPlatenResolution, mmFrom1300())) {
        setEnabledMouseDownOnControl(true);
    } else {
        const double px =
            typedToPixels(std::atof(typed.c_str()), u, c.getResolution(), mPlatenResolution, mmFrom1300(), false);
        valid = which == 0   ? checkInputWidth(px, c)
                : which == 1 ? checkInputHeight(px, c)
                : which == 2 ? checkOutputWidth(px, c)
                             : checkOutputHeight(px, c);
        // While the typed size differs from the crop's, mouse clicks on controls are switched off;
        // they come back once the two texts match.
        setEnabledMouseDownOnControl(false);
    }
    // An invalid size is only marked on the field here; the message waits until the text is
    // entered.
    field->setFocus(valid);
}

void ZEZ1800_ExtendMode::controlTextDidChange_Resolution() {
    if (!mResComboBox || !mTemplateCrop) return;
    const std::int32_t v = mResComboBox->getIntValue();
    mResComboBox->getNumberTxtF()->setFocus(v >= kMinResolution && v <= kMaxResolution);
    const std::vector<ZEZ1800_CropInfo*> targets = resolutionTargets();
    // Clicks are allowed again only when all targets have the typed resolution, or when there are
    // no targets.
    setEnabledMouseDownOnControl(std::all_of(targets.begin(), targets.end(),
                                             [v](const ZEZ1800_CropInfo* c) { return c->getResolution() == v; }));
}

void ZEZ1800_ExtendMode::controlTextDidChange_Magnification() {
    if (!mMagnification || !mTemplateCrop) return;
    const std::int32_t v = mMagnification->getIntValue();
    const bool valid = checkMagnification(v, currentSizeCrop());
    mMagnification->getNumberTxtF()->setFocus(valid);
    // The stepper takes over valid values only, so its next step starts from the typed number and
    // never from a rejected one.
    if (valid) mMagnification->getStepper()->takeIntValueFrom(mMagnification->getNumberTxtF().get());
    const std::vector<ZEZ1800_CropInfo*> targets = resolutionTargets();
    // The resolution's targets serve here too, so in multi-crop mode unselected multi-crops also
    // have to match.
    setEnabledMouseDownOnControl(std::all_of(targets.begin(), targets.end(),
                                             [v](const ZEZ1800_CropInfo* c) { return c->getMagnification() == v; }));
}
