// What the image-setting controls do: the change handlers of the colour mode and of the twelve
// corrections, their crop updaters, which rows, sections and colour buttons are shown and enabled
// (the enable table), and the values the refresh puts into the pop-ups.
#include <cstdio>
#include <functional>
#include <memory>

#include "platform/ns/notification_center.h"
#include "platform/ui/box.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/adjust/protocol/names.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/advanced/image/enable_table.h"
#include "ui/module/advanced/image/image_names.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/endwindows/check_box_dialog.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/sections.h"
#include "ui/module/views/widgets/base_widgets.h"

using namespace uim::adv;
using namespace uim::adv::image;

namespace {

// Passed to setValueOfSelectedCrop when a handler ends, so that the controls show what the crops
// hold after the change.
constexpr std::int32_t kRefreshOnly = 0;
constexpr std::int32_t kImageUpdateMode = 1;
constexpr std::int32_t kAutoToneOn = 1;
// The one auto tone value that needs its own menu; setValueAutoTonePopupBT switches menus on it.
constexpr std::int32_t kAutoToneDataPersistence = 5;
constexpr std::int32_t kNeutralExposure = 100;
// Setting 2 of the enable table, which also stands in for settings the table has no rows for.
constexpr std::int32_t kSettingNone = 2;

// Must agree with colorGroupOf in the enable table: 3 to 5 are its group 0, and 1 and 2 (isGray)
// its group 1. Modes 0 and 6 satisfy neither test.
bool isColour(std::int32_t m) { return m >= 3 && m <= 5; }
bool isGray(std::int32_t m) { return m == 1 || m == 2; }

}  // namespace

// One correction pop-up's handling.
struct ZEZ1800_ExtendMode::CorrectionRule {
    // Borrowed from the tab's own pointer for the length of one call. Null makes correctionChange
    // return without doing anything.
    ZEZ1800_UI_PopupButton* popup = nullptr;
    // Reads the crop's present value, so that crops already holding the new one are skipped. It is
    // called without a null check, so a rule has to set it.
    std::int32_t (ZEZ1800_CropInfo::*get)() const = nullptr;
    // Writes the value into one crop and may change related settings of that crop too, as the
    // colour adjustment rule does with auto tone. Also called without a null check.
    std::function<void(std::int32_t, ZEZ1800_CropInfo&)> update = nullptr;
    // When false, the pop-up takes the ordinary path through the selected crops even in multi-crop
    // mode.
    bool multiCropBranch = false;
    // Message 1100: the row is unsharp mask (true) or descreen (false).
    bool warns = false;
    // Read only when warns is set; it picks which of the two values is the row's own and which is
    // the other one.
    bool unsharp = false;
    bool bookDialog = false;
    // Runs once after all crops are written, and only if at least one value changed. The
    // multi-crop branch returns before reaching it.
    std::function<void()> afterChange = nullptr;
};

bool ZEZ1800_ExtendMode::isMainWindowEnabled() const {
    return mMainWindow && mMainWindow->getWindow() && mMainWindow->getWindow()->isEnabled();
}

// enableFlag does no range check, so a stray setting would read a wrong cell: setting 3 in group 0
// gives index 60, the first grayscale row, and in group 2 it gives 180, one past the end. The
// message is printed once per object, since the rows are refreshed repeatedly.
std::int32_t ZEZ1800_ExtendMode::colorSettingForTable(std::int32_t s) {
    if (s >= 0 && s <= 2) return s;
    if (!mLoggedColorSetting) {
        mLoggedColorSetting = true;
        std::fprintf(stderr, "QLUIM_10: advanced tab: colour-matching setting %d is not 0, 1 or 2; taken as 2 (none)\n",
                     static_cast<int>(s));
    }
    return kSettingNone;
}

void ZEZ1800_ExtendMode::updateImageAfterChange() {
    if (isThumbnailMode())
        updateImageSetSelectByThumbnailPreview(kImageUpdateMode);
    else
        updateImageSetSelectByPreview(kImageUpdateMode);
}

// The two notifications bracket the whole dialog: the first goes out before the modal state
// begins, the second after it has ended and the main window is in front again. Keep the pairs
// nested in this order.
void ZEZ1800_ExtendMode::showUnsharpWithDescreenMessage() {
    auto& center = ns::NotificationCenter::defaultCenter();
    center.post(adjust::kDlgNotKeyFromMain, this);
    showModalDialog();
    MES_ShowMessageMainThreadMode(kMessageUnsharpWithDescreen);
    closeModalDialog();
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyAndOrderFront();
    center.post(adjust::kDlgBecomeKeyFromMain, this);
}

// True only when the row is being switched to 1 while the other correction is already 1. With
// value 1, own 0 and other 1 the message appears; with own already 1 it doesn't. It compares with
// the crop's old value, so it must be called before the crop is updated.
bool ZEZ1800_ExtendMode::warnUnsharpWithDescreen(std::int32_t value, bool unsharp, const ZEZ1800_CropInfo& crop) {
    const std::int32_t own = unsharp ? crop.getUnsharpMask() : crop.getDescreen();
    const std::int32_t other = unsharp ? crop.getDescreen() : crop.getUnsharpMask();
    if (value != 1 || own == 1 || other != 1) return false;
    showUnsharpWithDescreenMessage();
    return true;
}

// Shared path of the correction handlers: read the pop-up, warn if needed, write the crops that
// differ, then refresh the controls. In multi-crop mode a rule with multiCropBranch takes a
// shorter path that writes without comparing.
void ZEZ1800_ExtendMode::correctionChange(const CorrectionRule& rule) {
    if (!rule.popup || !mTemplateCrop) return;
    // Read once, before any dialog is shown, so that the same value is used for the warnings, the
    // comparisons and the writes.
    const std::int32_t value = rule.popup->getRepresentedNumber();
    // 1. Multi-crop mode: every multi-crop crop, without comparing.
    if (mMultiCrop && rule.multiCropBranch) {
        // Keeps the message to one per change, however many crops would cause it.
        bool warned = false;
        for (const auto& crop : mCropList) {
            if (!crop || !crop->isMultiCrop()) continue;
            // Has to come before the update on the next line, which overwrites the old value the
            // check compares with.
            if (rule.warns && !warned) warned = warnUnsharpWithDescreen(value, rule.unsharp, *crop);
            rule.update(value, *crop);
        }
        // Unsharp mask is the one rule here that redraws the images in multi-crop mode; the
        // descreen rule warns too but leaves them as they are.
        if (rule.warns && rule.unsharp) updateImageSetAllSelectByPreview(kImageUpdateMode, true, mHasPreview, true);
        setValueOfSelectedCrop(kRefreshOnly);
        return;
    }
    // The crop the message and the dialog look at: the focus crop, else the template.
    const std::shared_ptr<ZEZ1800_CropInfo> focus = mCropList.empty() ? nullptr : getFocusCrop();
    // The reference stays valid through the modal dialogs below because the local shared pointer
    // keeps the focus crop alive. With no crops, or no focus crop, the template is examined.
    const ZEZ1800_CropInfo& examined = focus ? *focus : *mTemplateCrop;
    // The result is ignored because the message only informs: the change goes ahead either way.
    if (rule.warns) warnUnsharpWithDescreen(value, rule.unsharp, examined);
    // Shown only when book correction goes from 0 to another value, so moving between two non-zero
    // values doesn't bring it up again.
    if (rule.bookDialog && examined.getBookCorrect() == 0 && value != 0 && mBookCorrectMsg) {
        auto dialog = ZEZ1800_BookCorrectDialog::initWithSetting(mScannerInfo.get());
        if (dialog) {
            showModalDialog();
            dialog->runModal();
            closeModalDialog();
            if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->makeKeyAndOrderFront();
            // A ticked box stops later showings. It is read while the dialog object still exists,
            // before the reset below.
            if (dialog->isChecked()) mBookCorrectMsg = false;
            dialog.reset();
        }
    }
    // 2 and 3.
    bool changed = false;
    // With crops present only the selected ones are written and the template is left alone; the
    // template takes the value only when the list is empty.
    if (!mCropList.empty()) {
        for (const auto& crop : mCropList) {
            // For three selected crops holding 0, 1 and 0 and a new value of 1, the first and
            // third are updated and the second is skipped. If all are skipped, changed stays
            // false.
            if (!crop || !crop->isSelected() || ((*crop).*rule.get)() == value) continue;
            rule.update(value, *crop);
            changed = true;
        }
    } else if (((*mTemplateCrop).*rule.get)() != value) {
        rule.update(value, *mTemplateCrop);
        changed = true;
    }
    // 4.
    if (changed) {
        // Goes back to 0 only when a value really changed; choosing the entry that is already in
        // force leaves it alone.
        mFavorite = 0;
        if (rule.afterChange) rule.afterChange();
    }
    // Runs even when nothing changed, because the pop-up may now show something the crops don't
    // hold, for example when no crop is selected.
    setValueOfSelectedCrop(kRefreshOnly);
}

// ---- the correction handlers

void ZEZ1800_ExtendMode::autoToneChange(const ns::Notification&) {
    log("autoToneChange");
    correctionChange({.popup = mAutoTonePopup.get(),
                      .get = &ZEZ1800_CropInfo::getAutoTone,
                      .update = [this](std::int32_t v, ZEZ1800_CropInfo& c) { updateAutoToneByChangeAutoTone(v, c); },
                      .multiCropBranch = true,
                      .afterChange =
                          [this] {
                              // Reset before the image update, so that anything the update reads
                              // of it is already 0.
                              mToneCurve = 0;
                              updateImageAfterChange();
                          }});
}

void ZEZ1800_ExtendMode::colorAdjustmentChange(const ns::Notification&) {
    log("colorAdjustmentChange");
    correctionChange({.popup = mColorAdjustPopup.get(),
                      .get = &ZEZ1800_CropInfo::getColorAdjust,
                      .update =
                          [this](std::int32_t v, ZEZ1800_CropInfo& c) {
                              updateCropByColorAdjustment(v, c);
                              // A changed colour adjustment also sets auto tone to 1 in the same
                              // crop. Crops skipped because their colour adjustment already
                              // matches keep their auto tone. The order matters only in that both
                              // are written before afterChange updates the image.
                              updateAutoToneByChangeAutoTone(kAutoToneOn, c);
                          },
                      .afterChange =
                          [this] {
                              mToneCurve = 0;
                              updateImageAfterChange();
                          }});
}

void ZEZ1800_ExtendMode::copyGammaChange(const ns::Notification&) {
    log("copyGammaChange");
    correctionChange({.popup = mCopyGammaPopup.get(),
                      .get = &ZEZ1800_CropInfo::getCopyGamma,
                      .update = [this](std::int32_t v, ZEZ1800_CropInfo& c) { updateCropByCopyGamma(v, c); },
                      .multiCropBranch = true,
                      .afterChange =
                          [this] {
                              // Scanners before generation 1700, or a missing scanner info, keep
                              // the tone curve. No image update is requested here.
                              if (mScannerInfo && mScannerInfo->isVer1700Later()) mToneCurve = 0;
                          }});
}

void ZEZ1800_ExtendMode::unsharpMaskChange(const ns::Notification&) {
    log("unsharpMaskChange");
    correctionChange({.popup = mUnsharpPopup.get(),
                      .get = &ZEZ1800_CropInfo::getUnsharpMask,
                      .update = [this](std::int32_t v, ZEZ1800_CropInfo& c) { updateCropByUnsharpMask(v, c); },
                      .multiCropBranch = true,
                      .warns = true,
                      .unsharp = true,
                      .afterChange = [this] { updateImageAfterChange(); }});
}

// Leaves unsharp at its default of false, so the check takes descreen as the row's own value and
// unsharp mask as the other. There is no afterChange: the crops get the value but the image isn't
// updated.
void ZEZ1800_ExtendMode::descreenChange(const ns::Notification&) {
    log("descreenChange");
    correctionChange({.popup = mDescreenPopup.get(),
                      .get = &ZEZ1800_CropInfo::getDescreen,
                      .update = [this](std::int32_t v, ZEZ1800_CropInfo& c) { updateCropByDescreen(v, c); },
                      .multiCropBranch = true,
                      .warns = true});
}

void ZEZ1800_ExtendMode::reduceDustChange(const ns::Notification&) {
    log("reduceDustChange");
    correctionChange({.popup = mRdcDustPopup.get(),
                      .get = &ZEZ1800_CropInfo::getReduceDust,
                      .update = [this](std::int32_t v, ZEZ1800_CropInfo& c) { updateCropByReduceDust(v, c); },
                      .multiCropBranch = true});
}

// No multi-crop branch, as with reduceDustFAUChange: even in multi-crop mode just the selected
// crops whose value differs are written.
void ZEZ1800_ExtendMode::removeDustChange(const ns::Notification&) {
    log("removeDustChange");
    correctionChange({.popup = mRemoveDustPopup.get(),
                      .get = &ZEZ1800_CropInfo::getRemoveDust,
                      .update = [this](std::int32_t v, ZEZ1800_CropInfo& c) { updateCropByRemoveDust(v, c); }});
}

void ZEZ1800_ExtendMode::reduceDustFAUChange(const ns::Notification&) {
    log("reduceDustFAUChange");
    correctionChange({.popup = mReduceDustFAUPopup.get(),
                      .get = &ZEZ1800_CropInfo::getReduceDustFAU,
                      .update = [this](std::int32_t v, ZEZ1800_CropInfo& c) { updateCropByReduceDustFAU(v, c); }});
}

void ZEZ1800_ExtendMode::fadingCorrectChange(const ns::Notification&) {
    log("fadingCorrectChange");
    correctionChange({.popup = mFdCorctPopup.get(),
                      .get = &ZEZ1800_CropInfo::getFadingCorrect,
                      .update = [this](std::int32_t v, ZEZ1800_CropInfo& c) { updateCropByFadingCorrect(v, c); },
                      .multiCropBranch = true,
                      .afterChange = [this] { updateImageAfterChange(); }});
}

void ZEZ1800_ExtendMode::grainCorrectChange(const ns::Notification&) {
    log("grainCorrectChange");
    correctionChange({.popup = mGrCorctPopup.get(),
                      .get = &ZEZ1800_CropInfo::getGrainCorrect,
                      .update = [this](std::int32_t v, ZEZ1800_CropInfo& c) { updateCropByGrainCorrect(v, c); },
                      .multiCropBranch = true});
}

void ZEZ1800_ExtendMode::backlightCorrectChange(const ns::Notification&) {
    log("backlightCorrectChange");
    correctionChange({.popup = mBlCorctPopup.get(),
                      .get = &ZEZ1800_CropInfo::getBackLightCorrect,
                      .update = [this](std::int32_t v, ZEZ1800_CropInfo& c) { updateCropByBackLightCorrect(v, c); },
                      .multiCropBranch = true,
                      .afterChange = [this] { updateImageAfterChange(); }});
}

// The only rule with the dialog. It also leaves out the multi-crop branch;
// setEnabledImageSettings_ColorMode disables this pop-up in multi-crop mode.
void ZEZ1800_ExtendMode::bookCorrectChange(const ns::Notification&) {
    log("bookCorrectChange");
    correctionChange({.popup = mBookCorctPopup.get(),
                      .get = &ZEZ1800_CropInfo::getBookCorrect,
                      .update = [this](std::int32_t v, ZEZ1800_CropInfo& c) { updateCropByBookCorrect(v, c); },
                      .bookDialog = true,
                      .afterChange = [this] { updateImageAfterChange(); }});
}

// ---- crop updaters

void ZEZ1800_ExtendMode::updateCropByColorMode(std::int32_t colorMode, ZEZ1800_CropInfo& crop) {
    // Must be read before the new mode is stored, or the family test would compare the new mode
    // with itself.
    const std::int32_t old = crop.getColorMode();
    crop.setColorMode(colorMode);
    // 3 to 5 stays within colour and keeps auto tone as it is; 3 to 1 crosses families and runs
    // the auto tone update. Modes 0 and 6 belong to no family, so a change from or to them runs it
    // as well.
    const bool sameFamily = (isColour(old) && isColour(colorMode)) || (isGray(old) && isGray(colorMode));
    if (!sameFamily) updateAutoToneByChangeColorMode(crop);
}
// This updater and those below only store the value. Comparing, resetting the favourite and
// refreshing are left to correctionChange, so calling one directly skips all of that.
void ZEZ1800_ExtendMode::updateCropByColorAdjustment(std::int32_t v, ZEZ1800_CropInfo& c) { c.setColorAdjust(v); }
void ZEZ1800_ExtendMode::updateCropByCopyGamma(std::int32_t v, ZEZ1800_CropInfo& c) { c.setCopyGamma(v); }
void ZEZ1800_ExtendMode::updateCropByUnsharpMask(std::int32_t v, ZEZ1800_CropInfo& c) { c.setUnsharpMask(v); }
void ZEZ1800_ExtendMode::updateCropByDescreen(std::int32_t v, ZEZ1800_CropInfo& c) { c.setDescreen(v); }
void ZEZ1800_ExtendMode::updateCropByReduceDust(std::int32_t v, ZEZ1800_CropInfo& c) { c.setReduceDust(v); }
void ZEZ1800_ExtendMode::updateCropByRemoveDust(std::int32_t v, ZEZ1800_CropInfo& c) { c.setRemoveDust(v); }
void ZEZ1800_ExtendMode::updateCropByReduceDustFAU(std::int32_t v, ZEZ1800_CropInfo& c) { c.setReduceDustFAU(v); }
void ZEZ1800_ExtendMode::updateCropByFadingCorrect(std::int32_t v, ZEZ1800_CropInfo& c) { c.setFadingCorrect(v); }
void ZEZ1800_ExtendMode::updateCropByGrainCorrect(std::int32_t v, ZEZ1800_CropInfo& c) { c.setGrainCorrect(v); }
void ZEZ1800_ExtendMode::updateCropByBackLightCorrect(std::int32_t v, ZEZ1800_CropInfo& c) { c.setBackLightCorrect(v); }
void ZEZ1800_ExtendMode::updateCropByBookCorrect(std::int32_t v, ZEZ1800_CropInfo& c) { c.setBookCorrect(v); }

// ---- colour mode

void ZEZ1800_ExtendMode::colorModeChange(const ns::Notification&) {
    log("colorModeChange");
    if (!mColorModePopup || !mTemplateCrop) return;
    const std::int32_t old = currentColorMode();
    const std::int32_t next = mColorModePopup->getRepresentedNumber();
    // Choosing the current mode again ends here, before anything is reset and before a new preview
    // is requested.
    if (old == next) return;
    // 1 and 2.
    if (ImgSrcSetting* record = currentRecord("colorModeChange"))
        record->colorMode[colorModeEntryOfSource(mImageSource)] = next;
    // Unlike a correction, the colour mode goes to the template and to every crop, selected or
    // not.
    updateCropByColorMode(next, *mTemplateCrop);
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
        if (*it) updateCropByColorMode(next, **it);
    // 3. Film: the manual exposure is dropped (from 1500 only where it was applied to all).
    if (isFilmMode()) {
        const bool v1500 = mScannerInfo && mScannerInfo->isVer1500Later();
        const auto drop = [this](ZEZ1800_CropInfo& crop) {
            crop.setExposure(false);
            crop.setExposureValue(kNeutralExposure);
            updateCropByAllExposure(false, nullptr, crop);
        };
        // The template loses its manual exposure on every generation; the 1500 condition below
        // applies to the crops alone.
        drop(*mTemplateCrop);
        for (const auto& crop : mCropList)
            if (crop && (!v1500 || crop->isApplyToneValueToAll())) drop(*crop);
    }
    // 4 and 5.
    mFavorite = 0;
    // Only 3 and 5 count as colour in this test. Going from 3 to 5 keeps the tone curve and 3 to 1
    // resets it, while leaving 0, 1 or 6 resets it whatever the new mode is.
    const bool fromColour = old == 3 || old == 5, toColour = next == 3 || next == 5;
    if ((fromColour && !toColour) || (old == 0 || old == 1 || old == 6)) mToneCurve = 0;
    // 6.
    setMenuItem_ToneCurvePopupBT(next);
    showImageDialogs(next);
    setValueOfSelectedCrop(kRefreshOnly);
    // 7. The preview again from the held image data, in the new mode.
    if (mHasPreview) {
        // Disabled before the request goes out, and only after the controls were refreshed: the
        // row enabling below returns early while the main window is disabled.
        setEnabledMainWindow(false);
        syncRequestNumbers();  // the request carries the new mode, not the one of the last request
        // In thumbnail mode the zoom flag is passed as false whatever mZoomScan holds. Without
        // scanner info the threshold is 0.
        postPreviewWithScan(false, isThumbnailMode() ? false : mZoomScan, false, false, false, false, false, false, 0,
                            mScannerInfo ? mScannerInfo->thresholdValue() : 0);
    }
}

// ---- rows, sections and their enabling

void ZEZ1800_ExtendMode::setEnabledImageSettings_ColorMode(std::int32_t m, std::int32_t colorSetting) {
    // One row is tested for the whole set; the other rows and pop-ups are used below without a
    // check, so they have to exist whenever mAutoToneView does. While the main window is disabled,
    // rows and pop-ups keep their last state.
    if (!mAutoToneView || !mScannerInfo || !isMainWindowEnabled()) return;
    const ZEZ1800_UIScannerInfo& info = *mScannerInfo;
    const std::int32_t s = colorSettingForTable(colorSetting);
    const int group = colorGroupOf(m);
    // For grayscale, setting 0 and the backlight item, the index is 60 + 0 + 10 + 6 = 76 with a
    // preview, which is enabled, and 66 without one, which is disabled.
    const auto flag = [&](int item) { return enableFlag(group, s, mHasPreview, item); };
    const bool film = isFilmMode(), feeder = isADFMode();
    const bool feeder1400 = info.isVer1400Later() && feeder;
    // A shown row gets its pop-up's enabled state; a hidden one keeps it.
    const auto row = [](NoFocusViewC1400& view, ZEZ1800_UI_PopupButton& popup, bool shown, bool enabled) {
        view.setHidden(!shown);
        if (shown) popup.setEnabled(enabled);
    };
    const bool bookShown = info.BookCorrect() && !film && !feeder;
    // Black and white, mode 6 and any mode outside 0 ... 6 (group 2).
    if (group == 2) {
        // Just the book row can remain in this group. The hidden pop-ups keep their enabled state,
        // as nothing here touches it.
        for (NoFocusViewC1400* view :
             {mAutoToneView.get(), mColorAdjustView.get(), mCopyGammaView.get(), mUnsharpView.get(),
              mDescreenView.get(), mRdcDustView.get(), mRemoveDustView.get(), mReduceDustFAUView.get(),
              mFdCorctView.get(), mGrCorctView.get(), mBlCorctView.get()})
            view->setHidden(true);
        row(*mBookCorctView, *mBookCorctPopup, bookShown, flag(kItemBook));
    } else {
        if (!info.AutoTone()) {
            mAutoToneView->setHidden(true);
            mAutoTonePopup->setEnabled(false);
        } else {
            // On these generations setting 1 hides the row and a 1400 or later feeder does too; on
            // the others both settings 0 and 1 show it.
            const bool byGeneration = info.isVer310() || info.isVer1400Later();
            row(*mAutoToneView, *mAutoTonePopup, byGeneration ? s == 0 && !feeder1400 : s == 0 || s == 1,
                flag(kItemAutoTone));
        }
        const bool adjustShown = info.ColorAdjust() && s == 0 && !feeder;
        // Enabled by the preview alone, since the table has no item for colour adjustment.
        row(*mColorAdjustView, *mColorAdjustPopup, adjustShown, mHasPreview);
        // row() leaves a hidden pop-up's state alone, so this one is disabled explicitly.
        if (!adjustShown) mColorAdjustPopup->setEnabled(false);
        row(*mCopyGammaView, *mCopyGammaPopup, info.CopyGamma() && feeder && s == 0, flag(kItemShowThrough));
        // A shown row can still be disabled: grayscale with setting 1 reads index 60 + 20 + 1 = 81
        // without a preview, which is 0.
        row(*mUnsharpView, *mUnsharpPopup, info.Unsharp(), flag(kItemUnsharp));
        row(*mDescreenView, *mDescreenPopup, info.Descreen() && !film, flag(kItemDescreen));
        // Three rows share the dust item. This one is for non-film sources and the next two are
        // for film, so it is never shown together with them.
        row(*mRdcDustView, *mRdcDustPopup, info.ReduceDust() && !film, flag(kItemDust));
        row(*mRemoveDustView, *mRemoveDustPopup, info.LUNE() && film && (mImageSource == 1 || mImageSource == 2),
            flag(kItemDust));
        row(*mReduceDustFAUView, *mReduceDustFAUPopup, info.ReduceDustForFAU() && film, flag(kItemDust));
        row(*mFdCorctView, *mFdCorctPopup, info.FadingCorrect() && isColour(m) && s == 0 && !feeder1400,
            flag(kItemFading));
        row(*mGrCorctView, *mGrCorctPopup, info.GrainCorrect(), flag(kItemGrain));
        // Takes both the scanner's ability and the user's preference. It disables the backlight
        // pop-up but leaves its row visible.
        const bool largeScan = info.enableLargeScan() && mPreferenceInfo && mPreferenceInfo->getEnableLargeScan();
        row(*mBlCorctView, *mBlCorctPopup, info.BackLightCorrect() && s == 0 && !feeder1400,
            flag(kItemBacklight) && !largeScan);
        row(*mBookCorctView, *mBookCorctPopup, bookShown, flag(kItemBook));
    }
    // Sections.
    if (mExposureView) mExposureView->setHidden(!film);
    // Film only. From generation 1400 grayscale is accepted as well as colour; before that, colour
    // alone.
    if (mScanSettingView)
        mScanSettingView->setHidden(!(info.highQualityMode() && mScanSettingView->hasHighQualityPopup() && film &&
                                      (info.isVer1400Later() || isColour(m))));
    // Scanners before 1400 only, and on a 310 only when the source isn't film.
    if (mCalibrationView)
        mCalibrationView->setHidden(!(!info.isVer1400Later() && info.calibration() && (!info.isVer310() || !film)));
    // Called after the hidden flags of rows and sections are settled, so that the layout works
    // from their final state.
    setFrameInImageSettings();
    // Multi-crop rule.
    if (mMultiCrop) {
        // Has to stay last: it overrides the enabled states that row() set from the table. The
        // value setters below show fixed values for these four pop-ups in multi-crop mode.
        mAutoTonePopup->setEnabled(false);
        mFdCorctPopup->setEnabled(false);
        mBlCorctPopup->setEnabled(false);
        mBookCorctPopup->setEnabled(false);
    }
}

void ZEZ1800_ExtendMode::setEnabledToneCurveBT(std::int32_t m) {
    // The other colour buttons are used below without a check, so they must exist whenever the box
    // and the threshold button do.
    if (!mToneCurveSetBox || !mThresholdBtn) return;
    const bool balance = isColour(m) && mScannerInfo && mScannerInfo->colorBalance();
    // Modes 1 to 5 show the tone buttons and mode 0 the threshold button instead; mode 6 shows
    // none of them.
    const bool tones = m >= 1 && m <= 5;
    mColorBalanceBtn->setHidden(!balance);
    for (auto* button : {&mContrastBtn, &mHistogramBtn, &mToneCurveBtn, &mFinalReviewBtn}) (*button)->setHidden(!tones);
    mThresholdBtn->setHidden(m != 0);
    if (tones) {
        // Skipped only for a colour mode on a scanner without colour balance.
        if (balance || !isColour(m)) mColorBalanceBtn->setColorMode(m);
        for (auto* button : {&mContrastBtn, &mHistogramBtn, &mToneCurveBtn, &mFinalReviewBtn})
            (*button)->setColorMode(m);
    }
    setFrameInColorSettings();
    // One state for the whole group: off in multi-crop mode, in mode 6, and when the preference
    // for this mode is setting 1.
    bool enabled = isMainWindowEnabled() && !mMultiCrop && m != 6 &&
                   !(mPreferenceInfo && mPreferenceInfo->getColorSetting(m) == 1);
    // From generation 1600 film needs a preview first; other sources keep the state worked out
    // above.
    if (mScannerInfo && mScannerInfo->isVer1600Later() && isFilmMode() && !mHasPreview) enabled = false;
    // Hidden buttons get the state too, so a button shown later doesn't carry an outdated one.
    for (auto* button : {&mColorBalanceBtn, &mContrastBtn, &mHistogramBtn, &mToneCurveBtn, &mFinalReviewBtn})
        (*button)->setEnabled(enabled);
    mThresholdBtn->setEnabled(enabled);
    if (mToneCurvePopup) mToneCurvePopup->setEnabled(enabled);
    if (mToneResetBtn) mToneResetBtn->setEnabled(enabled);
    if (mToneCurveSetBox->getBox()) mToneCurveSetBox->getBox()->setNeedsDisplay(true);
}

// ---- shown values

void ZEZ1800_ExtendMode::setValueColorModePopupBT(std::int32_t m) {
    if (!mColorModePopup) return;
    const bool bits = mPreferenceInfo && mPreferenceInfo->getBitEnabled();
    // The menu is chosen before the entry is selected, because the selection applies to the menu
    // then in place. Outside film, the bit preference counts only on an SFS scanner and not in
    // multi-crop mode.
    if (isFilmMode())
        mColorModePopup->setFilmModeMenu(bits);
    else
        mColorModePopup->setPlatenModeMenu(mMultiCrop || !(mScannerInfo && mScannerInfo->isSFS()) ? false : bits);
    mColorModePopup->selectAtRepresentedNumber(m);
    // The mode can't be changed in a zoomed film preview, except in thumbnail mode.
    mColorModePopup->setEnabled(isMainWindowEnabled() && !(isFilmMode() && !isThumbnailMode() && mZoomScan));
}

void ZEZ1800_ExtendMode::setValueAutoTonePopupBT(std::int32_t v) {
    if (!mAutoTonePopup) return;
    // The menu is replaced only when its kind differs from the one needed, and always before the
    // selection below.
    if (v == kAutoToneDataPersistence) {
        if (!mAutoTonePopup->isDataPersistence()) mAutoTonePopup->setDataPersistenceMenu();
    } else if (mAutoTonePopup->isDataPersistence()) {
        mAutoTonePopup->setNormalMenu();
    }
    // The shown value can differ from the stored one: 0 without a preview, 1 in multi-crop mode,
    // otherwise v. The crop itself isn't changed.
    mAutoTonePopup->selectAtRepresentedNumber(!mHasPreview ? 0 : mMultiCrop ? 1 : v);
}

void ZEZ1800_ExtendMode::setValueColorAdjustmentPopupBT(std::int32_t v) {
    if (!mColorAdjustPopup) return;
    if (isFilmMode()) {
        if (!mColorAdjustPopup->isFilmModeMenu()) mColorAdjustPopup->setFilmModeMenu();
    } else if (mColorAdjustPopup->isFilmModeMenu()) {
        mColorAdjustPopup->setPlatenModeMenu();
    }
    // Without a preview 0 is shown whatever the crop holds; the film or platen menu has been put
    // in place first.
    mColorAdjustPopup->selectAtRepresentedNumber(mHasPreview ? v : 0);
}

namespace {
// A template because the pop-ups may be of different classes. A pop-up that wasn't built is
// skipped, so a refresh can run before all of them exist.
template <class Popup>
void show(const std::shared_ptr<Popup>& popup, std::int32_t v) {
    if (popup) popup->selectAtRepresentedNumber(v);
}
}  // namespace

// This setter and those down to grain correction show the stored value as it is, with or without a
// preview.
void ZEZ1800_ExtendMode::setValueCopyGammaPopupBT(std::int32_t v) { show(mCopyGammaPopup, v); }
void ZEZ1800_ExtendMode::setValueUnsharpMaskPopupBT(std::int32_t v) { show(mUnsharpPopup, v); }
void ZEZ1800_ExtendMode::setValueDescreenPopupBT(std::int32_t v) { show(mDescreenPopup, v); }
void ZEZ1800_ExtendMode::setValueReduceDustPopupBT(std::int32_t v) { show(mRdcDustPopup, v); }
void ZEZ1800_ExtendMode::setValueRemoveDustPopupBT(std::int32_t v) { show(mRemoveDustPopup, v); }
void ZEZ1800_ExtendMode::setValueReduceDustFAUPopupBT(std::int32_t v) { show(mReduceDustFAUPopup, v); }
void ZEZ1800_ExtendMode::setValueGrainCorrectPopupBT(std::int32_t v) { show(mGrCorctPopup, v); }
// A stored 2 appears as 0 without a preview or in multi-crop mode, and as 2 again once neither
// applies. Backlight and book correction below follow the same rule.
void ZEZ1800_ExtendMode::setValueFadingCorrectPopupBT(std::int32_t v) {
    show(mFdCorctPopup, !mHasPreview || mMultiCrop ? 0 : v);
}
void ZEZ1800_ExtendMode::setValueBackLightPopupBT(std::int32_t v) {
    show(mBlCorctPopup, !mHasPreview || mMultiCrop ? 0 : v);
}
void ZEZ1800_ExtendMode::setValueBookCorrectPopupBT(std::int32_t v) {
    show(mBookCorctPopup, !mHasPreview || mMultiCrop ? 0 : v);
}
