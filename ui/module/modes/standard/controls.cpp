// The basic tab's controls: the handlers of the steps' check boxes, the colour-pattern button,
// the toolbar buttons and the mouse on the preview, the one rule set that decides after every
// change which controls are shown, checked and enabled, the enabling of the whole tab, and the
// values of the scan-information dialog.
#include <cmath>
#include <functional>
#include <limits>

#include "platform/cf/plist.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/event.h"
#include "ui/controls/crop_views.h"
#include "ui/controls/display_manager.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/adjust/colourpattern/color_pattern_dialog.h"
#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/base/unit_helpers.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/modes/base/mode_names.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/modes/standard/standard_names.h"
#include "ui/module/modes/thumbnail_switch.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/scantime/endwindows/check_box_dialog.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/thumbnail_views.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/step_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

using namespace uim::standard;

namespace {

// Compared with the preference's getCropAfterPrev() in toolPlatenThumbnailButtonClick: below 1700,
// another value there keeps the focus crop's output size from being carried into the thumbnail
// view.
constexpr std::int32_t kCropAfterAuto = 0;
// The paper size given to the template crop when the film thumbnail switch reports success and
// there is no preview.
constexpr std::int32_t kFilmSizeNone = 21;
constexpr std::int32_t kHelpModeBasic = 1;
constexpr const char* kReDrawCropbyAutoCropButtonPost = "reDrawCropbyAutoCropButtonPost";
constexpr const char* kSetALMUserInterfaceData = "setALMUserInterfaceData";
constexpr const char* kOpenHelpBookPost = "OpenHelpBookPost";
constexpr const char* kHELP = "HELP";
constexpr const char* kHelpMode = "HelpMode";
constexpr const char* kHyphen = "HYPHEN";
// mouseEventOnThumbnail serves both of these notifications and compares the name it receives with
// them to choose the mouse-down action, so the spelling must match the poster's exactly.
constexpr const char* kMouseEventOnThumbnailFramePost = "MouseEventOnThumbnailFramePost";
constexpr const char* kMouseEventOnThumbnailPreviewPost = "MouseEventOnThumbnailPreviewPost";
constexpr const char* kPluginInfo = "PluginInfo";

// The correction values the check boxes write.
constexpr std::int32_t kOn = 3;

// A missing row is skipped, so the refresh can run whether or not that row exists. The sense is
// turned round here: callers say shown, the view takes hidden.
void showRow(const std::shared_ptr<NoFocusViewC1400>& row, bool shown) {
    if (row) row->setHidden(!shown);
}

// The check mark and the enabled state are independent: a box may stay checked while it is
// disabled, which is how a choice remains visible while the window is off.
void setBox(const std::shared_ptr<ZEZ1800_UI_STD_CheckBox>& box, bool checked, bool enabled) {
    if (!box) return;
    box->check(checked);
    box->setEnabled(enabled);
}

// A side in preview pixels in the crop's unit: inches, centimetres, or pixels at its resolution.
double inUnit(double px, std::int32_t unit, std::int32_t resolution, std::int32_t platen) {
    // Without a platen resolution there is nothing to convert from, so the size reads 0. Unit 0 is
    // inches and unit 1 centimetres; any other unit falls through to pixels at the given
    // resolution.
    if (platen <= 0) return 0;
    switch (unit) {
    case 0: return pixelToInch(px, platen);
    case 1: return pixelToCm(px, platen);
    default: return convertResolution(px, platen, resolution);
    }
}

// Output width x height in pixels, as a 64-bit count (0 for what is not a positive number).
std::uint64_t pixelCount(double w, double h) {
    // The product is truncated, not the sides: 2.5 x 3 gives 7.5 and so 7, where truncating the
    // sides first would give 6.
    const double product = w * h;
    // The sides are tested besides the product because two negative sides multiply to a positive
    // number. NaN and infinity fail isfinite and give 0 too.
    if (!std::isfinite(product) || product <= 0 || !(w > 0) || !(h > 0)) return 0;
    // The literal is 2^64, the first value that does not fit. Converting a double that large to a
    // 64-bit integer is undefined in C++, so it is capped before the cast.
    if (product >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(product);
}

}  // namespace

// ---- shared pieces

bool ZEZ1800_StandardMode::windowEnabled() const {
    // False also while there is no main window or no window in it. The setters below combine their
    // own condition with this, so a control cannot be enabled by a refresh while the window is
    // disabled.
    return mMainWindow && mMainWindow->getWindow() && mMainWindow->getWindow()->isEnabled();
}

// Without preferences the answer is 0, the same value the correction boxes need to be usable, so
// missing preferences do not lock them.
std::int32_t ZEZ1800_StandardMode::colorSettingOf(std::int32_t colorMode) const {
    const auto pref = getPreferenceInfo();
    return pref ? pref->getColorSetting(colorMode) : 0;
}

// The crop whose values the controls show: the clicked one first, then the focused one, then the
// template. The result can still be null, and callers must test it.
std::shared_ptr<ZEZ1800_CropInfo> ZEZ1800_StandardMode::controlsReferenceCrop() const {
    if (mClickCrop) return mClickCrop;
    if (auto focus = getFocusCrop()) return focus;
    return mTemplateCrop;
}

void ZEZ1800_StandardMode::applyToSelected(const std::function<void(ZEZ1800_CropInfo&)>& apply) {
    // With no crops the template takes the change, so a choice made before a crop exists is kept.
    // Once the list has crops the template is left alone, and if none of them is selected nothing
    // changes.
    if (mCropList.empty()) {
        if (mTemplateCrop) apply(*mTemplateCrop);
        return;
    }
    for (const auto& crop : mCropList)
        if (crop && crop->isSelected()) apply(*crop);
}

// Thumbnail mode and the whole preview have separate image updates; the mode is read at the time
// of the call, so call this after a mode change has been completed.
void ZEZ1800_StandardMode::updateSelectedImages() {
    if (isThumbnailMode())
        updateImageSetSelectByThumbnailPreview(false);
    else
        updateImageSetSelectByPreview(false);
}

// ---- the refresh

void ZEZ1800_StandardMode::setValueOfSelectedCrop(std::int32_t value) {
    // Value 0 runs the full refresh and any other value the short one used while dragging. The
    // full refresh reads the crops, so handlers must write their changes into the crops before
    // calling it.
    log("setValueOfSelectedCrop:" + std::to_string(value));
    const std::shared_ptr<ZEZ1800_CropInfo> ref = controlsReferenceCrop();
    if (value) {
        // During a drag only the dialog follows.
        if (ref) setValueInfoDialog(*ref, true, false);
        return;
    }
    const bool enabled = windowEnabled();
    // 1.
    if (mImageSourcePopup) {
        // The menu may lack the current source; then the pop-up keeps its selection, and
        // mImageSource keeps its value.
        if (mImageSourcePopup->isExistAtRepresentedNumber(mImageSource))
            mImageSourcePopup->selectAtRepresentedNumber(mImageSource);
        mImageSourcePopup->setEnabled(enabled);
    }
    // The preview button and the source pop-up are set before the null test below because they do
    // not depend on a crop.
    if (mPreviewBtn) mPreviewBtn->setEnabled(enabled && !isADFMode());
    if (!ref) return;
    // 2.
    setValueDestinationPopupBT(ref->getDestination());
    // 3.
    std::int32_t outputSize = ref->getOutputSize();
    // The template's temporary output size can replace the crop's own. From 1500 on, film mode
    // takes it while there is no preview, and the other modes take it when it is not 0: a crop
    // with 0 and a temporary 102 shows 102. Before 1500 it counts in film mode without a preview,
    // and nowhere else.
    if (mTemplateCrop) {
        const std::int32_t temporary = mTemplateCrop->getTempOutputSize();
        if (ver(1500)) {
            if (isFilmMode() ? !mHasPreview : temporary != 0) outputSize = temporary;
        } else if (isFilmMode() && !mHasPreview) {
            outputSize = temporary;
        }
    }
    // Must follow the destination step: the output-size menu is built for mDestination, which
    // setValueDestinationPopupBT has just written.
    setValueOutputSizePopupBT(outputSize);
    // 4.
    if (mDirectionBtn) mDirectionBtn->setEnabled(enabled && ref->getOutputSize() != 0);
    // 5.
    const std::int32_t colorMode = ref->getColorMode();
    // These setters take the stored value and work out the row, the check mark and the enabled
    // state themselves. They read the crop and do not write to it, so a correction that is hidden
    // or disabled keeps its stored value.
    setValueRemoveDustBT(ref->getRemoveDust());
    setValueReduceDustFAUBT(ref->getReduceDustFAU());
    setValueFadingCorrectBT(colorMode, ref->getFadingCorrect());
    setValueBackLightCorrectBT(colorMode, ref->getBackLightCorrect());
    setValueBookCorrectBT(ref->getBookCorrect());
    setValueAutoDocumentCorrectBT_ColorMode(colorMode, ref->getAutoDocCorrect());
    setValueAutoPhotoCorrectBT(ref->getAutoPhotoCorrect());
    setValueColorPatternBT(colorMode);
    setFrameInImageCorrectView();
    // 6.
    if (mScanBtn) mScanBtn->setEnabled(enabled && !(isFilmMode() && !mHasPreview));
    // 7.
    setHiddenToolbar_CropCount(static_cast<std::int32_t>(mCropList.size()));
    // Showing or hiding the toolbar's parts comes first, by crop count; this call then sets their
    // enabled state, and does nothing while the window is disabled.
    setEnabledToolbar();
    setEnabledToolTips();
    // Last because the dialog takes its source and output-size texts from the pop-ups' current
    // selection, which the steps above have just set. It returns at once if the dialog is not
    // visible.
    setValueInfoDialog(*ref, false, false);
}

void ZEZ1800_StandardMode::setValueDestinationPopupBT(std::int32_t destination) {
    // Stored before the test for the pop-up, so the output-size menu and the thumbnail switch see
    // the new destination even without the control, or when its menu has no such item.
    mDestination = destination;
    if (!mDestinationPopup) return;
    const bool filmMenu = mImageSource == 4 || mImageSource == 5;
    // The menu is swapped only when its kind differs from the one wanted. The swap has to precede
    // the selection, since the number is looked up in the menu that is in place.
    if (filmMenu != mDestinationPopup->isFilmModeMenu()) {
        if (filmMenu)
            mDestinationPopup->setFilmModeMenu();
        else
            mDestinationPopup->setPlatenModeMenu();
    }
    if (mDestinationPopup->isExistAtRepresentedNumber(destination))
        mDestinationPopup->selectAtRepresentedNumber(destination);
    mDestinationPopup->setEnabled(windowEnabled());
}

void ZEZ1800_StandardMode::setValueOutputSizePopupBT(std::int32_t outputSize) {
    if (!mOutputSizePopup) return;
    // The menu is rebuilt on each refresh, so the selection has to be made again afterwards. A
    // size the new menu lacks is not selected.
    setMenuItem_OutputSizePopupBT(mDestination);
    if (mOutputSizePopup->isExistAtRepresentedNumber(outputSize))
        mOutputSizePopup->selectAtRepresentedNumber(outputSize);
    // Off in the feeder, and without a preview in film mode or platen thumbnails. An ordinary
    // platen scan without a preview keeps the pop-up usable, so a size can be chosen before any
    // crop exists.
    const bool off = isADFMode() || (!mHasPreview && (isFilmMode() || mScanMode == uim::modes::kScanPlatenThumbnail));
    mOutputSizePopup->setEnabled(windowEnabled() && !off);
}

void ZEZ1800_StandardMode::setValueRemoveDustBT(std::int32_t value) {
    // The row depends on the model and film mode; the box is set even if the row is hidden, so it
    // is already right when the row appears.
    const bool shown = mScannerInfo && mScannerInfo->LUNE() && isFilmMode();
    showRow(mRemoveDustView, shown);
    // The check mark needs the value 3 exactly; another non-zero value shows as unchecked. Without
    // a preview the box is unchecked and disabled whatever the crop holds.
    setBox(mRemoveDustCbx, mHasPreview && value == kOn, mHasPreview && windowEnabled());
}

void ZEZ1800_StandardMode::setValueReduceDustFAUBT(std::int32_t value) {
    const bool shown = mScannerInfo && mScannerInfo->ReduceDustForFAU() && isFilmMode();
    showRow(mReduceDustFAUView, shown);
    setBox(mReduceDustFAUCbx, mHasPreview && value == kOn, mHasPreview && windowEnabled());
}

namespace {

// Fading and backlight rows: on 1700 and later only outside the feeder, on film or the platen's
// photo source.
bool kindShows(bool v1700, bool feeder, bool film, std::int32_t imageSource) {
    // Before 1700 this is true in every mode, so there the model's own capability alone decides.
    // From 1700 on, platen source 1 outside film mode gives false and source 0 gives true.
    return !v1700 || (!feeder && (film || imageSource == 0));
}

}  // namespace

void ZEZ1800_StandardMode::setValueFadingCorrectBT(std::int32_t colorMode, std::int32_t value) {
    const bool shown =
        mScannerInfo && mScannerInfo->FadingCorrect() && kindShows(ver(1700), isADFMode(), isFilmMode(), mImageSource);
    showRow(mFadingCorrectView, shown);
    const bool enabled = windowEnabled();
    // The colour setting is asked for mode 3 rather than for the crop's mode, because the box
    // counts in mode 3 alone.
    const std::int32_t cs = colorSettingOf(3);
    // A non-zero colour setting clears the mark only while the window is enabled. With a preview,
    // mode 3, value 3 and setting 1, an enabled window shows an empty box; a disabled one keeps
    // the mark. The box cannot be clicked in either case.
    const bool checked = mHasPreview && colorMode == 3 && value == kOn && !(enabled && cs != 0);
    setBox(mFadingCorrectCbx, checked, mHasPreview && colorMode == 3 && enabled && cs == 0);
}

void ZEZ1800_StandardMode::setValueBackLightCorrectBT(std::int32_t colorMode, std::int32_t value) {
    const bool shown = mScannerInfo && mScannerInfo->BackLightCorrect() &&
                       kindShows(ver(1700), isADFMode(), isFilmMode(), mImageSource);
    showRow(mLightCorrectView, shown);
    const bool enabled = windowEnabled();
    const std::int32_t cs = colorSettingOf(colorMode);
    // Same rule as for fading, but for any colour mode other than 0, and with the colour setting
    // of the crop's own mode.
    const bool checked = mHasPreview && colorMode != 0 && value == kOn && !(enabled && cs != 0);
    setBox(mLightCorrectCbx, checked, mHasPreview && colorMode != 0 && enabled && cs == 0);
}

void ZEZ1800_StandardMode::setValueBookCorrectBT(std::int32_t value) {
    const bool book = mScannerInfo && mScannerInfo->BookCorrect();
    // From 1700 on this is the counterpart of kindShows on the platen: outside film mode source 0
    // can show the fading and backlight rows, and the other sources this one. Before 1700 the
    // source and the feeder play no part.
    const bool shown = ver(1700) ? book && !isADFMode() && !isFilmMode() && mImageSource != 0 : book && !isFilmMode();
    showRow(mBookCorrectView, shown);
    setBox(mBookCorrectCbx, mHasPreview && value == kOn, mHasPreview && windowEnabled());
}

void ZEZ1800_StandardMode::setValueAutoDocumentCorrectBT_ColorMode(std::int32_t colorMode, std::int32_t value) {
    const bool feeder = isADFMode();
    const bool shown = ver(1700) && mScannerInfo->AutoDocCorrect() && !isFilmMode() && (feeder || mImageSource != 0);
    showRow(mAutoDocCorrectView, shown);
    // The feeder counts as usable without a preview, unlike the other corrections here. A non-zero
    // colour setting for the crop's mode both clears and disables the box.
    const bool usable = (mHasPreview || feeder) && colorSettingOf(colorMode) == 0;
    setBox(mAutoDocCorrectCbx, usable && value != 0, usable && windowEnabled());
}

void ZEZ1800_StandardMode::setValueAutoPhotoCorrectBT(std::int32_t value) {
    showRow(mAutoPhotoCorrectView, mScannerInfo && mScannerInfo->AutoPhotoCorrect());
    // Any non-zero value shows as checked here, although the handler writes 3.
    setBox(mAutoPhotoCorrectCbx, mHasPreview && value != 0, mHasPreview && windowEnabled());
}

void ZEZ1800_StandardMode::setValueColorPatternBT(std::int32_t colorMode) {
    if (!mScannerInfo || !mScannerInfo->colorPattern()) {
        // The button keeps its state; only its row goes.
        showRow(mColorPatternView, false);
        return;
    }
    // Before 1700 the row's visibility is left as it is; from 1700 on it disappears in the feeder
    // and comes back outside it.
    if (ver(1700)) showRow(mColorPatternView, !isADFMode());
    // The button needs a preview and a colour mode from 3 to 5. Its test of the colour setting is
    // looser than that of the boxes: a setting of 2 would disable the backlight box but not this
    // button.
    if (mColorPatternBtn)
        mColorPatternBtn->setEnabled(windowEnabled() && mHasPreview && colorMode >= 3 && colorMode <= 5 &&
                                     colorSettingOf(colorMode) != 1);
}

// ---- enabling

void ZEZ1800_StandardMode::setEnabledAllControl(bool enabled) {
    // May be null; the steps below then skip the window and still treat the other controls.
    ZEZ1800_MainWindow* window = mMainWindow ? mMainWindow->getWindow().get() : nullptr;
    // 1.
    if (window && window->getCloseFlg()) {
        // A window that is closing is left untouched, but the call is still logged.
        log(enabled ? "setEnabledAllControl:1" : "setEnabledAllControl:0");
        return;
    }
    // 2.
    if (!isThumbnailMode())
        if (const auto focus = getFocusCrop(); focus && focus->getCropView()) focus->getCropView()->runTimer(enabled);
    // 3.
    if (enabled)
        closeModalDialog();
    else
        showModalDialog();
    // 4.
    if (mInfoDialog && mInfoDialog->isVisible()) mInfoDialog->setEnabledAllControl(enabled);
    // 5.
    if (window) window->setEnabled(enabled);
    // The window's own state has been set just before this, and that order matters: the full
    // refresh further down asks windowEnabled() and would leave the controls disabled if the
    // window were switched on later.
    if (mToolbar) mToolbar->setAllEnabledControl(enabled, 0);
    if (mPreview && mPreview->getImageView()) mPreview->getImageView()->setEnabled(enabled);
    if (mPrefBtn) mPrefBtn->setEnabled(enabled);
    if (mCloseWindowBtn) mCloseWindowBtn->setEnabled(enabled);
    // 6.
    if (enabled) {
        // Enabling does not switch the controls on one by one: the refresh decides for each from
        // mode, preview and crop, so one that was off for such a reason stays off.
        setValueOfSelectedCrop(0);
        setEnabledToolTips();
        // Removed from the window and then released; the empty pointer lets the next disabling put
        // up a new cover.
        if (mDisabledView) {
            mDisabledView->removeFromSuperview();
            mDisabledView.reset();
        }
    } else {
        // Generic because the controls have different types; a control that is missing is passed
        // over.
        const auto off = [](const auto& control) {
            if (control) control->setEnabled(false);
        };
        off(mImageSourcePopup), off(mPreviewBtn), off(mDestinationPopup), off(mOutputSizePopup), off(mDirectionBtn);
        off(mRemoveDustCbx), off(mReduceDustFAUCbx), off(mFadingCorrectCbx), off(mLightCorrectCbx);
        off(mBookCorrectCbx), off(mAutoDocCorrectCbx), off(mAutoPhotoCorrectCbx), off(mColorPatternBtn), off(mScanBtn);
        setEnabledToolTips();
        if (!mDisabledView && window && window->contentView()) {
            // Covers the whole tab so that no click reaches it.
            mDisabledView = std::make_shared<DisabledViewC1400>(window->contentView()->frame());
            // Added once: a second disabling in a row finds mDisabledView set and does not stack
            // another cover, so one enabling is enough to clear it.
            window->contentView()->addSubview(mDisabledView);
        }
    }
    // 7.
    if (window) window->display();
    // The record of the call last, after everything it set off.
    log(enabled ? "setEnabledAllControl:1" : "setEnabledAllControl:0");
}

void ZEZ1800_StandardMode::setHiddenToolbar_CropCount(std::int32_t cropCount) {
    log("setHiddenToolbar_CropCount:" + std::to_string(cropCount));
    if (mToolbar) mToolbar->setHiddenToolbar(mScanMode, cropCount);
}

void ZEZ1800_StandardMode::setEnabledToolbar() {
    log("setEnabledToolbar");
    // While the window is disabled the toolbar keeps the state that setEnabledAllControl gave it;
    // a refresh in that time must not switch buttons back on.
    if (!mToolbar || !windowEnabled()) return;
    const auto cropCount = static_cast<std::int32_t>(mCropList.size());
    // The colour mode comes from the template, not from the focused crop; 3 stands in when there
    // is no template.
    mToolbar->setEnabledToolbar_scanMode(mScanMode, mHasPreview, false, cropCount, false, mZoomScan,
                                         mTemplateCrop ? mTemplateCrop->getColorMode() : 3);
    mToolbar->setThumbnailMode(isThumbnailMode(), isFilmMode());
    mToolbar->setEnabledThumbnailButton(mEnableThumbnailBtn, 0, isFilmMode());
}

// ---- the correction check boxes

void ZEZ1800_StandardMode::updateCropByRemoveDust(std::int32_t value, ZEZ1800_CropInfo& crop) {
    crop.setRemoveDust(value);
}
void ZEZ1800_StandardMode::updateCropByReduceDustFAU(std::int32_t value, ZEZ1800_CropInfo& crop) {
    crop.setReduceDustFAU(value);
}
void ZEZ1800_StandardMode::updateCropByFadingCorrect(std::int32_t value, ZEZ1800_CropInfo& crop) {
    crop.setFadingCorrect(value);
}
void ZEZ1800_StandardMode::updateCropByBackLightCorrect(std::int32_t value, ZEZ1800_CropInfo& crop) {
    crop.setBackLightCorrect(value);
}
void ZEZ1800_StandardMode::updateCropByBookCorrect(std::int32_t value, ZEZ1800_CropInfo& crop) {
    crop.setBookCorrect(value);
}

namespace {

// A box that is missing counts as unchecked, so its handler would write 0.
bool checked(const std::shared_ptr<ZEZ1800_UI_STD_CheckBox>& box) { return box && box->isChecked(); }

// After a correction check box: its value on every selected crop, then the redraws; redrawImages
// for the corrections that change the pictures.
void applyCorrectionCheck(ZEZ1800_StandardMode& m, const std::function<void(ZEZ1800_CropInfo&)>& apply,
                          bool redrawImages) {
    // The values go into the crops first: the refresh reads them back to set the boxes, and run
    // earlier it would put the clicked box back to its old state.
    m.applyToSelected(apply);
    m.setValueOfSelectedCrop(0);
    if (redrawImages) m.updateSelectedImages();
    m.updatePreviewArea();
}

}  // namespace

void ZEZ1800_StandardMode::removeDustCheck(const ns::Notification&) {
    log("removeDustCheck");
    // The box has already changed when its handler runs, so its state is the new choice. It is
    // read before the refresh sets the box again.
    const std::int32_t v = checked(mRemoveDustCbx) ? kOn : 0;
    applyCorrectionCheck(
        *this, [this, v](ZEZ1800_CropInfo& c) { updateCropByRemoveDust(v, c); }, false);
}

void ZEZ1800_StandardMode::reduceDustFAUCheck(const ns::Notification&) {
    log("reduceDustFAUCheck");
    const std::int32_t v = checked(mReduceDustFAUCbx) ? kOn : 0;
    applyCorrectionCheck(
        *this, [this, v](ZEZ1800_CropInfo& c) { updateCropByReduceDustFAU(v, c); }, false);
}

void ZEZ1800_StandardMode::fadingCorrectCheck(const ns::Notification&) {
    log("fadingCorrectCheck");
    const std::int32_t v = checked(mFadingCorrectCbx) ? kOn : 0;
    applyCorrectionCheck(
        *this, [this, v](ZEZ1800_CropInfo& c) { updateCropByFadingCorrect(v, c); }, true);
}

void ZEZ1800_StandardMode::backlightCorrectCheck(const ns::Notification&) {
    log("backlightCorrectCheck");
    const std::int32_t v = checked(mLightCorrectCbx) ? kOn : 0;
    applyCorrectionCheck(
        *this, [this, v](ZEZ1800_CropInfo& c) { updateCropByBackLightCorrect(v, c); }, true);
}

void ZEZ1800_StandardMode::bookCorrectCheck(const ns::Notification&) {
    log("bookCorrectCheck");
    const bool on = checked(mBookCorrectCbx);
    // The notice appears when the box is being switched on, before the value reaches the crops,
    // and only while mBookCorrectMsg is set.
    if (on && mBookCorrectMsg) showBookCorrectNotice();
    const std::int32_t v = on ? kOn : 0;
    applyCorrectionCheck(
        *this, [this, v](ZEZ1800_CropInfo& c) { updateCropByBookCorrect(v, c); }, true);
}

void ZEZ1800_StandardMode::autoDocumentCorrectCheck(const ns::Notification&) {
    log("autoDocumentCorrectCheck");
    // This correction is stored as 1, not 3: the information dialog compares it with 1 to decide
    // whether to show hyphens.
    const std::int32_t v = checked(mAutoDocCorrectCbx) ? 1 : 0;
    // The box also works in the feeder without a preview, where no pictures need redrawing, so the
    // redraw depends on the preview.
    applyCorrectionCheck(
        *this, [v](ZEZ1800_CropInfo& c) { c.setAutoDocCorrect(v); }, mHasPreview);
}

void ZEZ1800_StandardMode::autoPhotoCorrectCheck(const ns::Notification&) {
    log("autoPhotoCorrectCheck");
    const std::int32_t v = checked(mAutoPhotoCorrectCbx) ? kOn : 0;
    applyCorrectionCheck(
        *this, [v](ZEZ1800_CropInfo& c) { c.setAutoPhotoCorrect(v); }, false);
}

// ---- the colour-pattern dialog

void ZEZ1800_StandardMode::updateCropByColorPattern(const ColorBalanceValues& balance, ZEZ1800_CropInfo& crop) {
    // Starts from the crop's own balance and replaces three fields, so anything else the structure
    // holds stays as it was on that crop.
    ColorBalanceValues v = crop.getColorBalance();
    v.cyanRed = balance.cyanRed;
    v.magentaGreen = balance.magentaGreen;
    v.yellowBlue = balance.yellowBlue;
    crop.setColorBalance(v);
}

std::int32_t ZEZ1800_StandardMode::runColorPatternDialog(ZEZ1800_ColorPatternDialog& dialog, ui::Window* parent) {
    return dialog.showDialog(parent);
}

void ZEZ1800_StandardMode::colorPatternOpen(const ns::Notification&) {
    log("colorPatternOpen");
    // 1.
    if (!mScannerInfo || !mScannerInfo->colorPattern()) return;
    // 2.
    cf::Dictionary pluginInfo = cf::Dictionary::null();
    // The entry stays null if the path, the file or the PluginInfo part is missing; the dialog is
    // created all the same and is handed the null dictionary.
    if (mDefaultSettingPath && !mDefaultSettingPath->empty())
        if (const auto root = cf::readPlistFile(*mDefaultSettingPath); root && root->dictionary())
            if (const cf::Dictionary entry = root->dictionary().get(kPluginInfo).dictionary()) pluginInfo = entry;
    // 3.
    std::shared_ptr<ZEZ1800_CropInfo> crop = getFocusCrop();
    // The dialog starts from one crop, the focused one or else the template, while its result goes
    // to the whole selection further down.
    if (!crop) crop = mTemplateCrop;
    if (!crop) return;
    std::shared_ptr<ZEZ1800_ColorPatternDialog> dialog;
    if (isThumbnailMode()) {
        if (auto thumbnail = getThumbnailAtCrop(crop.get()))
            dialog = ZEZ1800_ColorPatternDialog::initWithThumbnailInfo(thumbnail, mScannerInfo.get(), mScanMode);
    }
    // Reached outside thumbnail mode, and also inside it when no thumbnail belongs to the crop, as
    // can happen when the template is used.
    if (!dialog) dialog = ZEZ1800_ColorPatternDialog::initWithCropInfo(crop, mScannerInfo.get(), mScanMode);
    if (!dialog) return;
    dialog->setTWAINObject(mTwObject, mUIMObject);
    dialog->createDialog(pluginInfo);
    // 4.
    ui::Window* parent = mMainWindow ? mMainWindow->getWindow().get() : nullptr;
    // The modal state is ended before the result is looked at, so a cancelled dialog leaves it as
    // well.
    showModalDialog();
    const std::int32_t result = runColorPatternDialog(*dialog, parent);
    closeModalDialog();
    // 5. Anything but OK changes nothing.
    if (result != 1) return;
    // One copy of the balance goes to each selected crop, or to the template if there are no
    // crops. The pictures are redrawn after that, since they are made from the changed values.
    const ColorBalanceValues balance = dialog->getColorBalance();
    applyToSelected([&balance](ZEZ1800_CropInfo& c) { updateCropByColorPattern(balance, c); });
    updateSelectedImages();
}

// ---- the toolbar

void ZEZ1800_StandardMode::toolMirrorButtonClick(const ns::Notification&) {
    log("toolMirrorButtonClick");
    mirrorImage();
    // The refresh follows the action, so the controls show the crops as the action left them. The
    // rotate, select and thumbnail-step buttons keep the same order.
    setValueOfSelectedCrop(0);
}

void ZEZ1800_StandardMode::toolLeftRotateButtonClick(const ns::Notification&) {
    log("toolLeftRotateButtonClick");
    rotateToLeft();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_StandardMode::toolRightRotateButtonClick(const ns::Notification&) {
    log("toolRightRotateButtonClick");
    rotateToRight();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_StandardMode::toolSelectAllCropButtonClick(const ns::Notification&) {
    log("toolSelectAllCropButtonClick");
    selectAllCrops();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_StandardMode::toolSelectAllFrameButtonClick(const ns::Notification&) {
    log("toolSelectAllFrameButtonClick");
    selectAllFrames(true);
    setValueOfSelectedCrop(0);
}

void ZEZ1800_StandardMode::toolAllCheckButtonClick(const ns::Notification&) {
    log("toolAllCheckButtonClick");
    checkAllFrames(true);
}

void ZEZ1800_StandardMode::toolAllCheckResetButtonClick(const ns::Notification&) {
    log("toolAllCheckResetButtonClick");
    checkAllFrames(false);
}

void ZEZ1800_StandardMode::backThumbnail(const ns::Notification&) {
    log("backThumbnail");
    showBackThumbnail();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_StandardMode::nextThumbnail(const ns::Notification&) {
    log("nextThumbnail");
    showNextThumbnail();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_StandardMode::toolDeleteCropButtonClick(const ns::Notification&) {
    log("toolDeleteCropButtonClick");
    deleteCrops();
    setValueOfSelectedCrop(0);
    // Runs on the list that remains after the deletion.
    RemakeDeleteCropPostByPreview(0);
    // The count is taken after the deletion: going from two crops to one runs this, going from
    // three to two does not.
    if (mCropList.size() == 1) updateFocusCropPostByPreview(0, mHasPreview, true);
    updatePreviewArea();
}

void ZEZ1800_StandardMode::deleteKeyDownOnPreview(const ns::Notification& n) {
    log("deleteKeyDownOnPreview");
    // The key does nothing in thumbnail mode or without crops. Otherwise it goes through the
    // button's handler, so both ways of deleting have the same effects.
    if (isThumbnailMode() || mCropList.empty()) return;
    toolDeleteCropButtonClick(n);
}

void ZEZ1800_StandardMode::toolAutoCropButtonClick(const ns::Notification&) {
    log("toolAutoCropButtonClick");
    // The crops are remade before the redraw notification goes out and the images are updated, as
    // both are about the new crops.
    remakeCropAutoCropButtonByPreview(0);
    ns::NotificationCenter::defaultCenter().post(kReDrawCropbyAutoCropButtonPost, this);
    updateImageSetAllSelectByPreview(0, false, mHasPreview, true);
    updateMouseCursorRects();
}

void ZEZ1800_StandardMode::toolHelpButtonClick(const ns::Notification&) {
    log("toolHelpButtonClick");
    // One dictionary serves both posts: on 1700 and later the usage log's too.
    cf::Dictionary info;
    auto& center = ns::NotificationCenter::defaultCenter();
    if (ver(1700)) {
        info.set(kHELP, 1);
        center.post(kSetALMUserInterfaceData, mUIMObject, info);
    }
    // Added to the same dictionary, so from 1700 on the help post carries HELP as well as
    // HelpMode; before 1700 it carries HelpMode alone.
    info.set(kHelpMode, kHelpModeBasic);
    center.post(kOpenHelpBookPost, this, info);
}

void ZEZ1800_StandardMode::toolPlatenThumbnailButtonClick(const ns::Notification&) {
    log("toolPlatenThumbnailButtonClick");
    // The rest writes to the template, and finishThumbnailSwitch uses it without a test of its
    // own, so this return is what protects both.
    if (!mTemplateCrop) return;
    ZEZ1800_CropInfo& T = *mTemplateCrop;
    const auto pref = getPreferenceInfo();
    // 1.
    mChangeThumbnailMode = true;
    // Held in a shared pointer before the switch, which is handed removeEveryCrop: the focused
    // crop's output size is still needed below.
    const std::shared_ptr<ZEZ1800_CropInfo> focus = getFocusCrop();
    copyCropFromFocusToTemplate();
    // Cleared first, then filled from the focused crop when there is a preview and the version or
    // preference allows it. With a focus size of 102 the template gets 102; without a preview it
    // stays 0.
    T.setTempOutputSize(0);
    if (mHasPreview && focus && (ver(1700) || !pref || pref->getCropAfterPrev() == kCropAfterAuto))
        T.setTempOutputSize(focus->getOutputSize());
    // 2.
    updateCropByMagnification(T);
    // No fixed size is carried over, so the ratio is released and the unit follows the
    // destination: unit 2, pixels, for destination 1, otherwise the user's own unit.
    if (T.getTempOutputSize() == 0) {
        T.setUnit(mDestination == 1 ? 2 : mUserLocaleUnits.unit);
        T.setFixesRatio(false);
    }
    // 3.
    updateAutoToneByPreviewUpdate(T);
    // 4.
    uim::modes::switchThumbnailView(*this, false, [this] { removeEveryCrop(); });
    // 5. to 7.
    finishThumbnailSwitch();
}

void ZEZ1800_StandardMode::toolFilmThumbnailButtonClick(const ns::Notification&) {
    log("toolFilmThumbnailButtonClick");
    if (!mTemplateCrop) return;
    ZEZ1800_CropInfo& T = *mTemplateCrop;
    // 1.
    mChangeThumbnailMode = true;
    const std::shared_ptr<ZEZ1800_CropInfo> focus = getFocusCrop();
    copyCropFromFocusToTemplate();
    // Unlike the platen switch, this one does not clear the temporary size first and does not ask
    // the crop preference.
    if (mHasPreview && focus) T.setTempOutputSize(focus->getOutputSize());
    // 3.
    updateAutoToneByPreviewUpdate(T);
    // 4.
    if (uim::modes::switchThumbnailView(*this, true, [this] { removeEveryCrop(); }) && !mHasPreview)
        T.setPaperSize(kFilmSizeNone);
    // 5. to 7.
    finishThumbnailSwitch();
}

// Steps 5 to 7 of both thumbnail switches.
void ZEZ1800_StandardMode::finishThumbnailSwitch() {
    // Relies on both callers having returned early without a template. The preview area is sized
    // from the template's paper size, which the film switch may just have changed.
    resetPreview(false, false, getPaperSizeWH_Pixel96(mTemplateCrop->getPaperSize()));
    updatePreviewArea();
    // The count is given as 0 for the toolbar right after the switch; the full refresh two lines
    // on passes the list's real size.
    setHiddenToolbar_CropCount(0);
    setEnabledToolbar();
    setValueOfSelectedCrop(0);
    // isThumbnailMode() already gives the new mode here. Back in the whole view, an earlier
    // preview of that view counts again, which leads into the branch that asks for a new preview
    // scan.
    if (!isThumbnailMode() && mHasNonThumPreview) mHasPreview = true;
    if (mHasPreview) {
        // The window is disabled before the scan is posted, so the user cannot change settings in
        // between. mChangeThumbnailMode stays set on this path; without a scan to follow it is
        // cleared at once below.
        setEnabledMainWindow(false);
        postPreviewWithScan(false, false, false, true, false, false, true, false, 0,
                            mScannerInfo ? mScannerInfo->thresholdValue() : 0);
    } else {
        mChangeThumbnailMode = false;
    }
}

// ---- the scan-information dialog

void ZEZ1800_StandardMode::toolScanInfoButtonClick(const ns::Notification&) {
    log("toolScanInfoButtonClick");
    if (!mInfoDialog) return;
    ZEZ1800_InfoDialog& d = *mInfoDialog;
    // 1.
    if (d.isVisible()) {
        d.closeScanInfoDialog();
        return;
    }
    // 2.
    std::shared_ptr<ZEZ1800_CropInfo> crop = getFocusCrop();
    if (!crop) crop = mTemplateCrop;
    // Forced, because the dialog is not visible yet and setValueInfoDialog would otherwise return
    // without filling it.
    if (crop) setValueInfoDialog(*crop, false, true);
    // 3. Centred in the visible frame, wherever that frame starts.
    if (!d.hasOpened() && d.getWindow()) {
        // Done before the first opening only, so a position the user has moved it to is kept
        // later. With a visible frame starting at x 100 and 1440 wide and a dialog 401 wide,
        // floor(1039 / 2) is 519 and x becomes 619.
        const ui::Rect visible = CUIM_DisplayManagerC1400().getVisibleDisplayFrame();
        ui::Rect frame = d.getWindow()->frame();
        frame.origin.x = visible.origin.x + std::floor((visible.size.width - frame.size.width) / 2);
        frame.origin.y = visible.origin.y + std::floor((visible.size.height - frame.size.height) / 2);
        d.getWindow()->setFrame(frame, false);
    }
    // 4.
    d.setLLDVersionStr(lldVersionText());
    d.setInterfaceStr(interfaceText());
    d.setDriverVersionStr(driverVersionText());
    d.showScanInfoDialog();
    d.setHidden(false);
    // Set after the centring test above, which it switches off for later openings.
    d.setHasOpened(true);
    // Now that the dialog has been shown, the ordinary refresh reaches it too, without the force
    // flag.
    setValueOfSelectedCrop(0);
}

void ZEZ1800_StandardMode::setValueInfoDialog(const ZEZ1800_CropInfo& c, bool sizesOnly, bool force) {
    if (!mInfoDialog) return;
    // A hidden dialog is not kept up to date, which spares the work on each refresh; it is filled
    // on opening through force.
    if (!force && !mInfoDialog->isVisible()) return;
    ZEZ1800_InfoDialog& d = *mInfoDialog;
    // The sizes are what a drag changes, so sizesOnly stops after them and leaves the other rows
    // as they are.
    showInfoDialogSizes(d, c);
    if (sizesOnly) return;
    showInfoDialogSourceAndOutput(d, c);
    const std::int32_t cs = colorSettingOf(c.getColorMode());
    // Decided once for both branches below: version, model and a colour setting of 0 for the
    // crop's mode. Each branch then adds its own condition on mode or source.
    const bool autoDocModel = ver(1700) && mScannerInfo && mScannerInfo->AutoDocCorrect() && cs == 0;
    if (mHasPreview)
        showInfoDialogCorrectionsWithPreview(d, c, autoDocModel);
    else
        showInfoDialogCorrectionsWithoutPreview(d, c, autoDocModel);
    if (isFilmMode()) {
        d.setExposure(c.isExposure());
        // The value is passed on only while exposure is on; otherwise the dialog is told no more
        // than that it is off.
        if (c.isExposure()) d.setExposureValue(c.getExposureValue());
        d.setSaveTone(false, isThumbnailMode());
        d.setHighQualityMode(mHighQualityMode);
    }
    d.setCalibrationEveryScan(isCalibrationEveryScan());
    d.setColorSetting(cs);
    const auto pref = getPreferenceInfo();
    // Missing preferences count as silent mode off.
    d.setSilentMode(pref && pref->getQuietMode());
    // In a film scan without a preview the dialog shows a hyphen instead of the list's count.
    if (mScanMode == uim::modes::kScanFilm && !mHasPreview)
        d.setNumberCropStr("-");
    else
        d.setNumberCrop(static_cast<std::int32_t>(mCropList.size()));
    d.setColumn_UIMode_ScanMode_HasPreview_MultiCrop_ForcusCrop_Preference(0, mScanMode, mHasPreview, mMultiCrop, &c,
                                                                           pref.get());
}

// The input and output sizes in the crop's unit and the data size.
void ZEZ1800_StandardMode::showInfoDialogSizes(ZEZ1800_InfoDialog& d, const ZEZ1800_CropInfo& c) const {
    const std::int32_t R = mPlatenResolution;
    const std::int32_t unit = c.getUnit(), res = c.getResolution();
    d.setInputWidth(unit, inUnit(c.getInputWidth_Pixel96(), unit, res, R));
    d.setInputHeight(unit, inUnit(c.getInputHeight_Pixel96(), unit, res, R));
    d.setOutputWidth(unit, inUnit(c.getOutputWidth_Pixel96(), unit, res, R));
    d.setOutputHeight(unit, inUnit(c.getOutputHeight_Pixel96(), unit, res, R));
    // Calculated apart from the displayed sizes, which may be in inches or centimetres: the data
    // size needs pixels at the crop's resolution whatever the unit. Without a platen resolution
    // both sides are 0, and so is the count.
    const double w = R > 0 ? convertResolution(c.getOutputWidth_Pixel96(), R, res) : 0;
    const double h = R > 0 ? convertResolution(c.getOutputHeight_Pixel96(), R, res) : 0;
    d.setDataSize(c.getDataSize(R), pixelCount(w, h));
}

// Source, paper or film size, colour mode, resolution, output size and scale.
void ZEZ1800_StandardMode::showInfoDialogSourceAndOutput(ZEZ1800_InfoDialog& d, const ZEZ1800_CropInfo& c) {
    // The text comes from the pop-up's selected item, not from the crop, so it is only as fresh as
    // the last refresh of that pop-up. Without the pop-up the row keeps its text.
    if (mImageSourcePopup)
        d.setSourceStr(mImageSourcePopup->getTitleAtAtRepresentedNumber(mImageSourcePopup->getRepresentedNumber()));
    if (isFilmMode()) {
        // The number 34 replaces the crop's film size only from 1600 on, outside thumbnail mode
        // and with mUseCapsFilmSize set.
        const bool caps = ver(1600) && !isThumbnailMode() && mUseCapsFilmSize;
        d.setFilmSize(caps ? 34 : c.getPaperSize());
    } else {
        d.setPaperSizeForStandard(c.getPaperSize());
    }
    d.setColorMode(c.getColorMode());
    d.setResolution(c.getResolution());
    if (mOutputSizePopup)
        d.setOutputSizeStr(mOutputSizePopup->getTitleAtAtRepresentedNumber(mOutputSizePopup->getRepresentedNumber()));
    d.setOutputScale(c.getMagnification());
}

// With a preview the automatic document correction counts outside film mode for a source other
// than 0; fading, backlight and gutter shadow show 0 where the model does not offer them.
void ZEZ1800_StandardMode::showInfoDialogCorrectionsWithPreview(ZEZ1800_InfoDialog& d, const ZEZ1800_CropInfo& c,
                                                                bool autoDocModel) {
    const std::string hyphen = text(kHyphen);
    const std::int32_t source = mImageSource;
    d.setAutoTone(c.getAutoTone());
    if (autoDocModel && !isFilmMode() && source != 0) {
        d.setAutoDocCorrect(c.getAutoDocCorrect());
        // With the correction at 1, colour adjustment and unsharp mask show a hyphen instead of
        // the crop's values. Copy gamma keeps its value here, while the branch without a preview
        // puts a hyphen there too.
        if (c.getAutoDocCorrect() == 1) {
            d.setColorAdjustStr(hyphen);
            d.setUnsharpStr(hyphen);
        } else {
            d.setColorAdjust(c.getColorAdjust());
            d.setUnsharp(c.getUnsharpMask());
        }
        d.setCopyGamma(c.getCopyGamma());
    } else {
        d.setAutoDocCorrect(0);
        d.setColorAdjust(c.getColorAdjust());
        d.setCopyGamma(c.getCopyGamma());
        d.setUnsharp(c.getUnsharpMask());
    }
    d.setDescreen(c.getDescreen());
    d.setReduceDust(c.getReduceDust());
    d.setRemoveDust(c.getRemoveDust());
    d.setReduceDustFAU(c.getReduceDustFAU());
    // One flag for two rows: from 1700 on these four sources show 0 for both fading and backlight,
    // even if the crop holds 3. The crop itself is not changed.
    const bool noFading = ver(1700) && (source == 1 || source == 3 || source == 12 || source == 13);
    d.setFadingCorrect(noFading ? 0 : c.getFadingCorrect());
    d.setGrainCorrect(c.getGrainCorrect());
    d.setBackLight(noFading ? 0 : c.getBackLightCorrect());
    // Here the excluded source is 0, matching the check box row, which from 1700 on is hidden for
    // it.
    d.setBookCorrect(ver(1700) && source == 0 ? 0 : c.getBookCorrect());
}

// Without a preview the automatic document correction counts in feeder mode only.
void ZEZ1800_StandardMode::showInfoDialogCorrectionsWithoutPreview(ZEZ1800_InfoDialog& d, const ZEZ1800_CropInfo& c,
                                                                   bool autoDocModel) {
    const std::string hyphen = text(kHyphen);
    // Auto tone, fading, backlight and gutter shadow show 0 without a preview, whatever the crop
    // holds; the dust, grain and descreen rows below still show the stored values.
    d.setAutoTone(0);
    if (autoDocModel && isADFMode() && c.getAutoDocCorrect() == 1) {
        d.setAutoDocCorrect(1);
        d.setColorAdjustStr(hyphen);
        d.setCopyGammaStr(hyphen);
        d.setUnsharpStr(hyphen);
    } else {
        // In the feeder a value other than 1 is passed through as stored; outside the feeder, or
        // on a model without the correction, the row shows 0.
        d.setAutoDocCorrect(autoDocModel && isADFMode() ? c.getAutoDocCorrect() : 0);
        d.setColorAdjust(0);
        d.setCopyGamma(c.getCopyGamma());
        d.setUnsharp(c.getUnsharpMask());
    }
    d.setDescreen(c.getDescreen());
    d.setReduceDust(c.getReduceDust());
    d.setRemoveDust(c.getRemoveDust());
    d.setReduceDustFAU(c.getReduceDustFAU());
    d.setFadingCorrect(0);
    d.setGrainCorrect(c.getGrainCorrect());
    d.setBackLight(0);
    d.setBookCorrect(0);
}

// ---- the mouse

void ZEZ1800_StandardMode::mouseEventOnPreview(const ns::Notification& n) {
    const std::shared_ptr<ui::Event> event = eventOf(n);
    // The feeder has no preview to draw on, and film mode takes the mouse only once a preview
    // exists. The cursor is not updated on this way out.
    if (!event || isADFMode() || (isFilmMode() && !mHasPreview)) return;
    if (mToolMode == 0) {
        switch (event->type()) {
        case ui::LeftMouseDown: mouseDownOnPreviewForCrop(*event); break;
        case ui::LeftMouseDragged: {
            // Copied before the drag is handled, so the choice below rests on the state from
            // before this event. If it was set, the full refresh runs; otherwise the short one,
            // which updates the sizes in the dialog and nothing else.
            const bool onlyClick = mOnlyClick;
            mouseDraggedOnPreviewForCrop(*event);
            setValueOfSelectedCrop(onlyClick ? 0 : 1);
            break;
        }
        case ui::LeftMouseUp:
            mouseUpOnPreviewForCrop(mUIMode);
            // The drag may have refreshed only the dialog, so the full refresh on release brings
            // the other controls up to date.
            setValueOfSelectedCrop(0);
            break;
        default: break;
        }
    }
    // For the other tool modes this is the only toolbar update; in tool mode 0 the refresh on
    // release has already done one.
    if (event->type() == ui::LeftMouseUp) setEnabledToolbar();
    setMouseCursor();
}

void ZEZ1800_StandardMode::mouseExitedOnPreview(const ns::Notification&) { setMouseCursor(); }

void ZEZ1800_StandardMode::mouseMovedOnPreview(const ns::Notification&) {
    log("mouseMovedOnPreview");
    setMouseCursor();
}

void ZEZ1800_StandardMode::mouseEventOnThumbnail(const ns::Notification& n) {
    const std::shared_ptr<ui::Event> event = eventOf(n);
    if (!event) return;
    // Without a number in the notification the thumbnail number is -1, which is passed on to the
    // handlers.
    const std::int32_t no = uim::int32Value(n.userInfo, uim::kThumbnailNoKey).value_or(-1);
    switch (event->type()) {
    case ui::LeftMouseUp: mouseUpOnThumbnailPreview(no, 0); break;
    case ui::LeftMouseDragged: mouseDraggedOnThumbnailPreview(*event, no); break;
    case ui::LeftMouseDown:
        // The same event can come from a thumbnail's frame or from its picture, and only the
        // notification's name tells them apart. Release and drag are handled alike for both.
        if (n.name == kMouseEventOnThumbnailFramePost)
            mouseDownOnThumbnail(*event, no);
        else if (n.name == kMouseEventOnThumbnailPreviewPost)
            mouseDownOnThumbnailPreview(*event, no);
        break;
    default: break;
    }
    setMouseCursor();
    // Runs after every event that was passed on, drags included: here there is no short refresh as
    // there is on the whole preview.
    setValueOfSelectedCrop(0);
}

void ZEZ1800_StandardMode::mouseEventOnPreviewFrameStd(const ns::Notification& n) {
    log("mouseEventOnPreviewFrameStd");
    // Meant for thumbnail mode with a preview, and switched off while select-all or a zoom scan is
    // in effect.
    if (mSelectAllThumbnail || !isThumbnailMode() || !mHasPreview || mZoomScan) return;
    const std::shared_ptr<ui::Event> event = eventOf(n);
    if (!event) return;
    switch (event->type()) {
    case ui::LeftMouseUp:
        mouseUpOnPreviewFrame();
        // Pressing and dragging change no controls here; they are refreshed once, on release.
        setValueOfSelectedCrop(0);
        break;
    case ui::LeftMouseDragged: mouseDraggedOnPreviewFrame(*event); break;
    case ui::LeftMouseDown: mouseDownOnPreviewFrame(*event); break;
    default: break;
    }
}
