// The six modeless colour dialogs of the advanced tab: their creation for the scanner's generation,
// the open buttons that toggle them, following the colour mode, keeping them current with the
// crops, closing them all, and the value-change notice.
#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/ui/window.h"
#include "ui/controls/notification_names.h"
#include "ui/module/adjust/color_balance_dialog.h"
#include "ui/module/adjust/finalreview/final_review_dialog.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/protocol/names.h"
#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/adjust/threshold/threshold_dialog.h"
#include "ui/module/adjust/tonebc/tone_bc_dialog.h"
#include "ui/module/adjust/tonecurve/tone_curve_dialog.h"
#include "ui/module/advanced/colour/colour_names.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/mode_names.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/widgets/base_widgets.h"

using namespace uim::adv::colour;

namespace {

// Style mask of the panels the width is measured for: titled, closable, resizable, utility.
constexpr unsigned kPanelStyleMask = 27;
// The width is only a floor, which colourDialogSize may raise. The height is one of two fixed
// values, chosen by generation.
constexpr double kPanelWidth = 220, kPanelHeight = 400, kPanelHeightBefore1200 = 352;

// A colour dialog's window as the dialog list keeps it: the pointer of its window, held with the
// dialog.
template <class Panel>
std::shared_ptr<void> listedWindow(const std::shared_ptr<Panel>& panel) {
    // The aliasing constructor shares ownership with the panel while get() yields the window's
    // address. A list entry can thus be matched against a window pointer, and the panel stays
    // alive for as long as its entry does.
    return std::shared_ptr<void>(panel, static_cast<void*>(panel->window()));
}

}  // namespace

// Returns null for a dialog not made yet and for any number outside the list, so a caller has to
// check it. The pointer is borrowed from the dialog and must not outlive it.
ui::Window* ZEZ1800_ExtendMode::dialogWindow(int which) const {
    switch (which) {
    case kToneBC: return mToneBCDialog ? mToneBCDialog->window() : nullptr;
    case kHistogram: return mHistogramDialog ? mHistogramDialog->window() : nullptr;
    case kToneCurve: return mToneCurveDialog ? mToneCurveDialog->window() : nullptr;
    case kFinalReview: return mFinalReviewDialog ? mFinalReviewDialog->window() : nullptr;
    case kThreshold: return mThresholdDialog ? mThresholdDialog->window() : nullptr;
    case kColorBalance: return mColorBalanceDialog ? mColorBalanceDialog->getWindow() : nullptr;
    case kInfo: return mInfoDialog ? mInfoDialog->getWindow() : nullptr;
    default: return nullptr;
    }
}

// ---- creation

void ZEZ1800_ExtendMode::initModelessDialogs() {
    log("initModelessDialogs");
    const ui::Size size = colourDialogSize();
    // Goes first so that an information dialog available now enters the dialog list ahead of the
    // colour dialogs. A dialog's position in that list decides its place in the cascade.
    takeOverInfoDialog();
    createColourDialogs(size);
    // Has to follow createColourDialogs, because it dereferences all six dialogs without checking
    // them.
    resetColourDialogsClosed();
}

// 220 wide on every model, from 1400 wide enough for the longest caption's title bar.
ui::Size ZEZ1800_ExtendMode::colourDialogSize() const {
    // Without scanner info the older generation is assumed, which gives a height of 352 and no
    // widening.
    const bool v1200 = mScannerInfo && mScannerInfo->isVer1200Later();
    ui::Size size{kPanelWidth, v1200 ? kPanelHeight : kPanelHeightBefore1200};
    if (mScannerInfo && mScannerInfo->isVer1400Later()) {
        // Takes the widest of the six captions, so all the dialogs share one width. If the longest
        // caption needs 260 every dialog becomes 260 wide, and if none needs more than 220 the
        // width stays at 220.
        for (const char* key : {adjust::kColorBalanceCaption, adjust::kBCCaption, hist::kHistCaption,
                                adjust::kToneCurveCaption, finalreview::kFinalCaption, adjust::kThresholdCaption})
            size.width = std::max(size.width, ui::Window::minFrameWidthWithTitle(uiText(key), kPanelStyleMask));
    }
    return size;
}

// The information dialog is the toolbar's; closed on every call.
void ZEZ1800_ExtendMode::takeOverInfoDialog() {
    // Tried again on each call until the toolbar hands out a dialog. Once the member is set the
    // block is skipped, so that the list entry and the observer are not added a second time.
    if (!mInfoDialog && mToolbar) {
        mInfoDialog = mToolbar->getScanInfoDialog();
        if (mInfoDialog) {
            addDialog(listedWindow(mInfoDialog));
            registObserver(
                mInfoDialog.get(), [this](const ns::Notification& n) { enterTextFByOtherWindow(n); },
                adjust::kMainMakeKeyFromDlg);
        }
    }
    // Once per mode; without a toolbar too, so that every gate still opens again.
    if (!mControlYesObserved) {
        // The flag sits outside the dialog's own block because this observer depends on neither
        // the toolbar nor the dialog. Without it every repeated initModelessDialogs would register
        // the handler once more.
        mControlYesObserved = true;
        ns::NotificationCenter::defaultCenter().addObserver(this, qlcommon::kControlYes, nullptr,
                                                            [this](const ns::Notification& n) { controlSetYes(n); });
    }
    if (mInfoDialog) {
        if (mInfoDialog->isVisible()) mInfoDialog->closeScanInfoDialog();
        mInfoDialog->setHasOpened(false);
    }
}

// The pointer and option keys over a dialog's window, its value changes and its key requests.
void ZEZ1800_ExtendMode::observeColourDialog(const void* dialog, ui::Window* window) {
    // The first three notices are registered for the window and the last two for the dialog
    // object. A caller must therefore pass the window of that same dialog, or the handlers listen
    // to the wrong sender.
    registObserver(
        window, [this](const ns::Notification& n) { mouseMovedOnPreview(n); }, qlcommon::kFloatingPanelMouseMovedPost);
    registObserver(
        window, [this](const ns::Notification& n) { optionKeyDown(n); }, qlcommon::kFloatingPanelOptionKeyDownPost);
    registObserver(
        window, [this](const ns::Notification& n) { optionKeyUp(n); }, qlcommon::kFloatingPanelOptionKeyUpPost);
    registObserver(
        dialog, [this](const ns::Notification& n) { dialogValueChange(n); }, adjust::kDialogValueChangePost);
    registObserver(
        dialog, [this](const ns::Notification& n) { enterTextFByOtherWindow(n); }, adjust::kMainMakeKeyFromDlg);
}

// Each colour dialog not made yet, with the class of the scanner's generation, observed and listed.
void ZEZ1800_ExtendMode::createColourDialogs(const ui::Size& size) {
    const bool v1200 = mScannerInfo && mScannerInfo->isVer1200Later();
    ui::Window* parent = mMainWindow && mMainWindow->getWindow() ? mMainWindow->getWindow().get() : nullptr;
    // These are borrowed pointers. The crop list is passed by the address of the member, and
    // fillDialog hands over the crops and the template again at each refresh.
    const adjust::CropList* crops = &mCropList;
    ZEZ1800_CropInfo* templ = mTemplateCrop.get();
    const ZEZ1800_UIScannerInfo* scanner = mScannerInfo.get();
    // Each block is guarded by its own member, so a second call skips what exists. Within a block
    // the order is make, create, observe, list, because the last two steps read the window pointer
    // as it stands at that moment. The colour balance has one class for every generation, the
    // other five have two.
    if (!mColorBalanceDialog) {
        mColorBalanceDialog = ZEZ1800_ColorBalanceDialog::initColorBalanceDialog(crops, templ, scanner, parent);
        mColorBalanceDialog->createColorBalanceDialog(size);
        observeColourDialog(mColorBalanceDialog.get(), mColorBalanceDialog->getWindow());
        addDialog(listedWindow(mColorBalanceDialog));
    }
    if (!mToneBCDialog) {
        mToneBCDialog =
            v1200 ? ZEZ1800_ToneBCDialog::initToneBCDialog(crops, templ, scanner, parent, mUserSpaceScaleFactor)
                  : UIM360_ToneBCDialog::initToneBCDialog(crops, templ, scanner, parent, mUserSpaceScaleFactor);
        mToneBCDialog->createToneBCDialog(size);
        observeColourDialog(mToneBCDialog.get(), mToneBCDialog->window());
        addDialog(listedWindow(mToneBCDialog));
    }
    if (!mHistogramDialog) {
        // The preview state given here is only the one at creation. Later changes reach the dialog
        // through the hasPreview argument of fillDialog.
        mHistogramDialog =
            v1200 ? ZEZ1800_HistogramDialog::initHistogramDialog(crops, templ, mHasPreview, scanner, parent)
                  : UIM360_HistogramDialog::initHistogramDialog(crops, templ, mHasPreview, scanner, parent);
        mHistogramDialog->createHistoDialog(size);
        observeColourDialog(mHistogramDialog.get(), mHistogramDialog->window());
        // One handler for both: it tells start from stop by the name.
        for (const char* name : {hist::kSpoitToolStartPost, hist::kSpoitToolStopPost})
            registObserver(
                mHistogramDialog.get(), [this](const ns::Notification& n) { spoitToolStart(n); }, name);
        addDialog(listedWindow(mHistogramDialog));
    }
    if (!mToneCurveDialog) {
        mToneCurveDialog = v1200 ? ZEZ1800_ToneCurveDialog::initToneCurveDialog(crops, templ, scanner, parent)
                                 : UIM360_ToneCurveDialog::initToneCurveDialog(crops, templ, scanner, parent);
        mToneCurveDialog->createToneCurveDialog(size);
        observeColourDialog(mToneCurveDialog.get(), mToneCurveDialog->window());
        // Unlike the other registrations this one names no sender. It stands inside the guarded
        // block so that it is still made only once.
        registObserver(
            nullptr, [this](const ns::Notification& n) { customCurveSet(n); }, zez1800::kCustumCurveSet);
        addDialog(listedWindow(mToneCurveDialog));
    }
    if (!mFinalReviewDialog) {
        const ZEZ1800_PreferenceInfo* prefs = getPreferenceInfo().get();
        mFinalReviewDialog =
            v1200 ? ZEZ1800_FinalReviewDialog::initFinalReviewDialog(crops, templ, prefs, scanner, parent)
                  : UIM360_FinalReviewDialog::initFinalReviewDialog(crops, templ, prefs, scanner, parent);
        mFinalReviewDialog->createFinalReviewDialog(size);
        observeColourDialog(mFinalReviewDialog.get(), mFinalReviewDialog->window());
        addDialog(listedWindow(mFinalReviewDialog));
    }
    if (!mThresholdDialog) {
        mThresholdDialog = v1200 ? ZEZ1800_ThresholdDialog::initThresholdDialog(crops, templ, scanner, parent)
                                 : UIM360_ThresholdDialog::initThresholdDialog(crops, templ, scanner, parent);
        mThresholdDialog->createThresholdDialog(size);
        observeColourDialog(mThresholdDialog.get(), mThresholdDialog->window());
        addDialog(listedWindow(mThresholdDialog));
    }
}

// The closed start state, on every call.
void ZEZ1800_ExtendMode::resetColourDialogsClosed() {
    if (mColorBalanceDialog->isVisible()) mColorBalanceDialog->closeColorBalanceDialog();
    // With this flag cleared, the next press of the open button puts the dialog back at its
    // cascade place. If it stayed set, the dialog would reappear where it was last left.
    mColorBalanceDialog->setHasOpened(false);
    mColorBalanceDialog->setContentState(adjust::kContentOpen);
    if (mToneBCDialog->isVisible()) mToneBCDialog->close();
    mToneBCDialog->setHasOpened(false);
    // The tone dialog is the only one of the six that starts with its content closed, and the only
    // one with the extra setOpend flag to clear.
    mToneBCDialog->setContentState(adjust::kContentClose);
    mToneBCDialog->setOpend(false);
    mToneBCDialog->resetSelectChanel();
    if (mHistogramDialog->isVisible()) mHistogramDialog->close();
    mHistogramDialog->setHasOpened(false);
    mHistogramDialog->setContentState(adjust::kContentOpen);
    mHistogramDialog->resetSelectChanel();
    if (mToneCurveDialog->isVisible()) mToneCurveDialog->close();
    mToneCurveDialog->setHasOpened(false);
    mToneCurveDialog->setContentState(adjust::kContentOpen);
    mToneCurveDialog->resetSelectChanel();
    if (mFinalReviewDialog->isVisible()) mFinalReviewDialog->close();
    mFinalReviewDialog->setHasOpened(false);
    mFinalReviewDialog->setContentState(adjust::kContentOpen);
    mFinalReviewDialog->resetSelectChanel();
    // The threshold dialog, like the colour balance, gets no channel reset. Only the four tone
    // dialogs have their channel choice put back.
    if (mThresholdDialog->isVisible()) mThresholdDialog->close();
    mThresholdDialog->setHasOpened(false);
    mThresholdDialog->setContentState(adjust::kContentOpen);
}

// ---- filling and opening

void ZEZ1800_ExtendMode::fillDialog(int which, bool hasPreview) {
    // The dialog named by the number must exist, since nothing is checked here. The preview state
    // is an argument and not read from mHasPreview, because setValueColorSettingDialog sometimes
    // refreshes as if there were no preview.
    const adjust::CropList* crops = &mCropList;
    ZEZ1800_CropInfo* templ = mTemplateCrop.get();
    // A lambda, so that the preview image is fetched only for the histogram and the threshold,
    // which need its size. Without an image the size is a default one.
    const auto previewSize = [this] {
        const std::shared_ptr<ui::Image> image = getPreviewImage();
        return image ? image->size() : ui::Size();
    };
    switch (which) {
    case kColorBalance: mColorBalanceDialog->updateColorBalanceDialog(crops, templ); break;
    case kToneBC: mToneBCDialog->updateToneBCDialog(crops, templ); break;
    case kHistogram: mHistogramDialog->updateHistDialog(templ, crops, hasPreview, previewSize()); break;
    case kToneCurve: mToneCurveDialog->updateToneCurveDialog(crops, templ); break;
    // The final review takes two calls, one for the curve and one for the histogram drawing. Both
    // get the same crops, preview state and template, so that the two parts agree.
    case kFinalReview:
        mFinalReviewDialog->updateToneCurve(crops, hasPreview, templ, getPreferenceInfo().get());
        mFinalReviewDialog->drawHistgram(crops, hasPreview, templ);
        break;
    case kThreshold: mThresholdDialog->updateThresholdDialog(crops, hasPreview, templ, previewSize()); break;
    // The information dialog's number ends here too, so asking to fill it does nothing.
    default: break;
    }
}

namespace {

// Steps 1 to 5 of an open button on one dialog.
template <class Panel>
void toggle(Panel& dialog, std::int32_t colorMode, const std::function<void()>& place,
            const std::function<void()>& fill) {
    // The colour balance dialog has its own names for showing and closing. The choice is made at
    // compile time, because a plain if would have to compile both calls for every panel.
    constexpr bool balance = std::is_same_v<Panel, ZEZ1800_ColorBalanceDialog>;
    // Closing by the button leaves both the opened flag and the hidden mark alone. The next press
    // therefore opens the dialog where the user left it, and a change of colour mode does not
    // bring it back.
    if (dialog.isVisible()) {
        if constexpr (balance)
            dialog.closeColorBalanceDialog();
        else
            dialog.close();
        return;
    }
    // Placed only on the first opening after initModelessDialogs, so that a position the user
    // dragged the dialog to survives closing and reopening.
    if (!dialog.hasOpened()) place();
    // Panels without a setColorMode skip this step at compile time. For the others the mode is set
    // before the window shows and before the fill, so that neither works with an earlier mode.
    if constexpr (requires { dialog.setColorMode(colorMode); }) dialog.setColorMode(colorMode);
    // Drops a mark left by showImageDialogs or closeModelessDialogs. If it stayed, the next
    // showImageDialogs would take this open dialog for one that was put away.
    dialog.setHidden(false);
    if constexpr (balance)
        dialog.showColorBalanceDialog();
    else
        dialog.showWindow();
    dialog.setHasOpened(true);
    // Only the colour balance, tone and histogram dialogs take this step. It comes before the
    // fill, the same order showImageDialogs keeps for the colour balance.
    if constexpr (balance || std::is_same_v<Panel, ZEZ1800_ToneBCDialog> ||
                  std::is_same_v<Panel, ZEZ1800_HistogramDialog>)
        dialog.mainBtnOpenSet();
    fill();
}

}  // namespace

// Each handler logs its name before the null check, so a press is traced even when its dialog does
// not exist. The notification is ignored. The number passed as which must belong to the same
// dialog as the member, or one dialog would be toggled while another is placed and filled.
#define QL_OPEN_HANDLER(handler, member, which)                                      \
    void ZEZ1800_ExtendMode::handler(const ns::Notification&) {                      \
        log(#handler);                                                               \
        if (!member) return;                                                         \
        ui::Window* window = dialogWindow(which);                                    \
        toggle(                                                                      \
            *member, currentColorMode(), [this, window] { setCascadeRect(window); }, \
            [this] { fillDialog(which, mHasPreview); });                             \
    }
QL_OPEN_HANDLER(colorBalanceOpen, mColorBalanceDialog, kColorBalance)
QL_OPEN_HANDLER(contrastOpen, mToneBCDialog, kToneBC)
QL_OPEN_HANDLER(histogramOpen, mHistogramDialog, kHistogram)
QL_OPEN_HANDLER(toneCurveOpen, mToneCurveDialog, kToneCurve)
QL_OPEN_HANDLER(finalReviewOpen, mFinalReviewDialog, kFinalReview)
QL_OPEN_HANDLER(thresholdOpen, mThresholdDialog, kThreshold)
#undef QL_OPEN_HANDLER

// ---- following the colour mode

void ZEZ1800_ExtendMode::showImageDialogs(std::int32_t m) {
    log("showImageDialogs:" + std::to_string(m));
    // All or nothing: if one of the six is missing no dialog is touched, and the code below
    // dereferences them freely.
    if (!mColorBalanceDialog || !mToneBCDialog || !mHistogramDialog || !mToneCurveDialog || !mFinalReviewDialog ||
        !mThresholdDialog)
        return;
    // The hidden mark means that the mode change closed the dialog and it should return. It is set
    // only on a visible dialog, so one the user closed stays closed. A dialog already put away
    // keeps its mark through further changes, for example from 3 to 0 to 6, and still returns at
    // 3.
    const auto putAway = [](auto& dialog) {
        if (!dialog.isVisible()) return;
        dialog.setHidden(true);
        dialog.close();
    };
    const auto putAwayBalance = [this] {
        if (!mColorBalanceDialog->isVisible()) return;
        mColorBalanceDialog->setHidden(true);
        mColorBalanceDialog->closeColorBalanceDialog();
    };
    const auto toneDialogsAway = [&] {
        putAway(*mToneBCDialog);
        putAway(*mHistogramDialog);
        putAway(*mToneCurveDialog);
        putAway(*mFinalReviewDialog);
    };
    // Mode 0 leaves only the threshold dialog. It is shown again if an earlier mode put it away,
    // and refreshed if it is visible for whatever reason. One that was never opened stays closed.
    if (m == 0) {
        toneDialogsAway();
        if (mThresholdDialog->isHidden()) {
            mThresholdDialog->setHidden(false);
            mThresholdDialog->showWindow();
        }
        if (mThresholdDialog->isVisible()) fillDialog(kThreshold, mHasPreview);
        putAwayBalance();
        return;
    }
    // A mode outside 0 to 5, such as 6, puts away all six with their marks, so that going back to
    // a known mode can restore them.
    if (m < 1 || m > 5) {
        toneDialogsAway();
        putAway(*mThresholdDialog);
        putAwayBalance();
        return;
    }
    // 1.
    if (m == 1 || m == 2) {
        // Modes 1 and 2 have no use for the colour balance. From 3 to 5 it returns, but only if it
        // carries the mark.
        putAwayBalance();
    } else if (mColorBalanceDialog->isHidden()) {
        mColorBalanceDialog->setHidden(false);
        mColorBalanceDialog->showColorBalanceDialog();
    }
    if (mColorBalanceDialog->isVisible()) {
        mColorBalanceDialog->mainBtnOpenSet();
        fillDialog(kColorBalance, mHasPreview);
    }
    // 2.
    putAway(*mThresholdDialog);
    // 3.
    const auto prefs = getPreferenceInfo();
    // Here the dialogs are closed without the mark, so they do not come back by themselves when
    // the setting changes again. Marks set earlier on dialogs that are not visible are left as
    // they are.
    if (prefs && prefs->getColorSetting(m) == 1) {
        if (mToneBCDialog->isVisible()) mToneBCDialog->close();
        if (mHistogramDialog->isVisible()) mHistogramDialog->close();
        if (mToneCurveDialog->isVisible()) mToneCurveDialog->close();
        if (mFinalReviewDialog->isVisible()) mFinalReviewDialog->close();
        if (mColorBalanceDialog->isVisible()) mColorBalanceDialog->closeColorBalanceDialog();
        return;
    }
    // 4.
    const auto follow = [this, m](auto& dialog, int which) {
        // Three states are told apart. A marked dialog gets the mode and is shown, an open one
        // only gets the mode, and a closed one without the mark is left alone. The first two are
        // then refreshed.
        if (dialog.isHidden()) {
            dialog.setHidden(false);
            dialog.setColorMode(m);
            dialog.showWindow();
        } else if (dialog.isVisible()) {
            dialog.setColorMode(m);
        }
        if (dialog.isVisible()) fillDialog(which, mHasPreview);
    };
    follow(*mToneBCDialog, kToneBC);
    follow(*mHistogramDialog, kHistogram);
    follow(*mToneCurveDialog, kToneCurve);
    follow(*mFinalReviewDialog, kFinalReview);
}

void ZEZ1800_ExtendMode::setValueColorSettingDialog() {
    if (!isMainWindowEnabled()) return;
    if (!mColorBalanceDialog || !mToneBCDialog || !mHistogramDialog || !mToneCurveDialog || !mFinalReviewDialog ||
        !mThresholdDialog)
        return;
    // Multi-crop always closes the dialogs. The other case needs a scanner from 1600 on, film, no
    // preview and no running scan loop. With the same scanner and film but the loop running, the
    // dialogs stay open and are refreshed instead.
    const bool close =
        mMultiCrop || (mScannerInfo && mScannerInfo->isVer1600Later() && isFilmMode() && !mHasPreview && !mScanLoop);
    // During a scan loop or a thumbnail mode change the dialogs are filled as if there were no
    // preview, even when mHasPreview is true.
    const bool hasPreview = (mScanLoop || mChangeThumbnailMode) ? false : mHasPreview;
    // Only visible dialogs are touched, and closing sets no hidden mark, so showImageDialogs will
    // not reopen what is closed here.
    const auto keep = [&](auto& dialog, int which) {
        if (!dialog.isVisible()) return;
        if (!close) {
            fillDialog(which, hasPreview);
            return;
        }
        // decltype gives a reference type for the parameter. Without decay_t the comparison would
        // be false for every dialog, and the colour balance would take the wrong branch.
        if constexpr (std::is_same_v<std::decay_t<decltype(dialog)>, ZEZ1800_ColorBalanceDialog>)
            dialog.closeColorBalanceDialog();
        else
            dialog.close();
    };
    keep(*mColorBalanceDialog, kColorBalance);
    keep(*mToneBCDialog, kToneBC);
    keep(*mToneCurveDialog, kToneCurve);
    keep(*mHistogramDialog, kHistogram);
    keep(*mFinalReviewDialog, kFinalReview);
    keep(*mThresholdDialog, kThreshold);
}

void ZEZ1800_ExtendMode::closeModelessDialogs(bool hidden) {
    log(std::string("closeModelessDialogs:") + (hidden ? "1" : "0"));
    // The mark is written to every existing dialog, open or not, unlike in showImageDialogs. True
    // makes that method show the dialogs when their mode comes, false wipes marks set earlier. A
    // null dialog is skipped, so this can run before creation.
    const auto shut = [hidden](auto* dialog) {
        if (!dialog) return;
        dialog->setHidden(hidden);
        if (dialog->isVisible()) dialog->close();
    };
    shut(mHistogramDialog.get());
    shut(mToneBCDialog.get());
    shut(mToneCurveDialog.get());
    shut(mFinalReviewDialog.get());
    shut(mThresholdDialog.get());
    // The information dialog is closed along with the others here, although following the colour
    // mode and refreshing leave it alone.
    if (mInfoDialog) {
        mInfoDialog->setHidden(hidden);
        if (mInfoDialog->isVisible()) mInfoDialog->closeScanInfoDialog();
    }
    if (mColorBalanceDialog) {
        mColorBalanceDialog->setHidden(hidden);
        if (mColorBalanceDialog->isVisible()) mColorBalanceDialog->closeColorBalanceDialog();
    }
}

// Covers the four dialogs with a channel choice and skips those not made yet.
void ZEZ1800_ExtendMode::resetChanelImageDialogs() {
    if (mToneBCDialog) mToneBCDialog->resetSelectChanel();
    if (mHistogramDialog) mHistogramDialog->resetSelectChanel();
    if (mToneCurveDialog) mToneCurveDialog->resetSelectChanel();
    if (mFinalReviewDialog) mFinalReviewDialog->resetSelectChanel();
}

void ZEZ1800_ExtendMode::dialogValueChange(const ns::Notification&) {
    log("dialogValueChange");
    // A value changed by hand no longer belongs to a stored favourite or tone setting, so both
    // numbers fall back to 0, the custom item. They are cleared before the pop-ups are set.
    mFavorite = 0;
    mToneCurve = 0;
    setValueFavoritePopupBT();
    setValueToneCurzePopupBT(3);
}

std::int32_t ZEZ1800_ExtendMode::getForcusThreshold() const {
    // The template's threshold counts only while there are no crops at all.
    if (mCropList.empty()) return mTemplateCrop ? mTemplateCrop->getThreshold() : 0;
    // Searched from the end, so if several crops had the focus the last in the list would win.
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
        if ((*it)->isFocus()) return (*it)->getThreshold();
    // Reached when there are crops but none has the focus. With a template at 33 and one unfocused
    // crop at 44, the result is the scanner's default and neither of those two.
    return mScannerInfo ? mScannerInfo->thresholdValue() : 0;
}
