// The basic tab's handlers and settings in their interim form (the table in the header): the
// Preview button posts its request, the mouse on the preview drives the base's crop tool, the
// rotation and mirror buttons turn the preview, and every other handler records its name and
// refreshes the tab.
#include "platform/ui/event.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/modes/standard/standard_names.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/window_widgets.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/step_widgets.h"

using namespace uim::standard;

namespace {

// Returns true only when the call really changes the row: a hidden row asked to show gives true ==
// true, so changed is true, while a visible row asked to show gives false. A row that was not
// built counts as unchanged.
bool showRow(const std::shared_ptr<NoFocusViewC1400>& row, bool shown) {
    if (!row) return false;
    const bool changed = row->isHidden() == shown;
    row->setHidden(!shown);
    return changed;
}

}  // namespace

// ---- the refresh

void ZEZ1800_StandardMode::setValueOfSelectedCrop(std::int32_t value) {
    // The base class takes the new value first, and the rows, menus and toolbar below are then set
    // from the members as that call leaves them.
    ZEZ1800_BaseScanMode::setValueOfSelectedCrop(value);
    // The rows each source shows.
    const ZEZ1800_UIScannerInfo* s = mScannerInfo.get();
    // Without scanner information the rows keep whatever visibility they had; the menus, the
    // stacking and the toolbar are still refreshed.
    if (s) {
        const bool v1700 = ver(1700), film = isFilmMode(), feeder = isADFMode();
        const bool platenPhoto = mImageSource == 0;
        showRow(mRemoveDustView, s->LUNE() && film);
        showRow(mReduceDustFAUView, s->ReduceDustForFAU() && film);
        // Before ver(1700) the image source does not matter here. From then on the fading and
        // backlight rows need a source other than the feeder, and either film or mImageSource 0.
        // With mImageSource 1, no film and no feeder, kindShows is false and both rows hide, while
        // the book row, which wants a source other than 0, may show.
        const bool kindShows = !v1700 || (!feeder && (film || platenPhoto));
        showRow(mFadingCorrectView, s->FadingCorrect() && kindShows);
        showRow(mLightCorrectView, s->BackLightCorrect() && kindShows);
        showRow(mBookCorrectView,
                s->BookCorrect() && !film && (!v1700 || (!feeder && mImageSource != 0)));
        showRow(mAutoDocCorrectView, v1700 && s->AutoDocCorrect() && !film && (feeder || mImageSource != 0));
        showRow(mAutoPhotoCorrectView, s->AutoPhotoCorrect());
        // There are three outcomes: hidden when the model lacks the feature or ver(1700) uses the
        // feeder, shown for ver(1700) otherwise, and left as it is for earlier generations that
        // have the feature.
        if (!s->colorPattern() || (v1700 && feeder)) showRow(mColorPatternView, false);
        else if (v1700) showRow(mColorPatternView, true);
    }
    // The destination's menu.
    if (mOutputSizePopup) {
        // The chosen number has to be read before the refill, because
        // setMenuItem_OutputSizePopupBT removes every item. It is selected again only if the
        // destination's new list still holds it.
        const std::int32_t chosen = mOutputSizePopup->getRepresentedNumber();
        setMenuItem_OutputSizePopupBT(mDestination);
        if (mOutputSizePopup->isExistAtRepresentedNumber(chosen)) mOutputSizePopup->selectAtRepresentedNumber(chosen);
    }
    if (mDestinationPopup && mDestinationPopup->isExistAtRepresentedNumber(mDestination))
        mDestinationPopup->selectAtRepresentedNumber(mDestination);
    if (mImageSourcePopup && mImageSourcePopup->isExistAtRepresentedNumber(mImageSource))
        mImageSourcePopup->selectAtRepresentedNumber(mImageSource);
    // Runs after the showRow calls, since the stacking skips hidden rows and, for ver(1700), sizes
    // the whole block from the visible ones.
    setFrameInImageCorrectView();
    setHiddenToolbar_CropCount(static_cast<std::int32_t>(mCropList.size()));
    setEnabledToolbar();
    // Tool tips depend on whether each control is enabled at this moment, so a control switched
    // later keeps its old tips until the next refresh.
    setEnabledToolTips();
}

// ---- the controls

// The Preview button previews the platen or the film with a scan, redraws as the data comes and
// makes the frames when it ends; the threshold is the model's.
void ZEZ1800_StandardMode::previewStart(const ns::Notification*) {
    log("previewStart");
    // The controls are still disabled when this handler returns; whatever follows the request has
    // to enable them again.
    setEnabledAllControl(false);
    const std::int32_t threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 72;
    postPreviewWithScan(true, false, false, true, false, false, true, false, 0, threshold);
}

void ZEZ1800_StandardMode::scanStart(const ns::Notification&) {
    log("scanStart");
    setValueOfSelectedCrop(0);
}

// The macro argument serves both as the member's name and, through #name, as the text logged, so
// the log entry cannot drift from the handler's name. Each name listed below needs a declaration
// with this signature in the class.
#define QL_REFRESHING_HANDLER(name)                                     \
    void ZEZ1800_StandardMode::name(const ns::Notification&) {          \
        log(#name);                                                     \
        setValueOfSelectedCrop(0);                                      \
    }

QL_REFRESHING_HANDLER(removeDustCheck)
QL_REFRESHING_HANDLER(reduceDustFAUCheck)
QL_REFRESHING_HANDLER(fadingCorrectCheck)
QL_REFRESHING_HANDLER(backlightCorrectCheck)
QL_REFRESHING_HANDLER(bookCorrectCheck)
QL_REFRESHING_HANDLER(autoDocumentCorrectCheck)
QL_REFRESHING_HANDLER(autoPhotoCorrectCheck)
QL_REFRESHING_HANDLER(colorPatternOpen)
QL_REFRESHING_HANDLER(toolPlatenThumbnailButtonClick)
QL_REFRESHING_HANDLER(toolFilmThumbnailButtonClick)
QL_REFRESHING_HANDLER(toolAllCheckButtonClick)
QL_REFRESHING_HANDLER(toolAllCheckResetButtonClick)
QL_REFRESHING_HANDLER(toolScanInfoButtonClick)
QL_REFRESHING_HANDLER(toolHelpButtonClick)
QL_REFRESHING_HANDLER(toolAutoCropButtonClick)
QL_REFRESHING_HANDLER(toolDeleteCropButtonClick)
QL_REFRESHING_HANDLER(toolSelectAllCropButtonClick)
QL_REFRESHING_HANDLER(toolSelectAllFrameButtonClick)
QL_REFRESHING_HANDLER(deleteKeyDownOnPreview)
QL_REFRESHING_HANDLER(nextThumbnail)
QL_REFRESHING_HANDLER(backThumbnail)

#undef QL_REFRESHING_HANDLER

void ZEZ1800_StandardMode::toolMirrorButtonClick(const ns::Notification&) {
    log("toolMirrorButtonClick");
    // The picture is turned before the refresh, so the refresh works from the turned state; the
    // two rotate handlers keep the same order.
    mirrorImage();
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

// The crop tool on the preview: press, drag and release, then the pointer's picture.
void ZEZ1800_StandardMode::mouseEventOnPreview(const ns::Notification& n) {
    const std::shared_ptr<ui::Event> event = eventOf(n);
    // Ignored events also leave the pointer's picture alone. Film needs a preview before the crop
    // tool reacts; the platen does not.
    if (!event || isADFMode() || (isFilmMode() && !mHasPreview)) return;
    if (mToolMode == 0) {
        switch (event->type()) {
        case ui::LeftMouseDown:
            mouseDownOnPreviewForCrop(*event);
            break;
        case ui::LeftMouseDragged: {
            // Copied before the drag is handled, so a change the drag makes to mOnlyClick does not
            // affect this event's refresh: a flag set on arrival passes 0, a cleared one passes 1.
            const bool onlyClick = mOnlyClick;
            mouseDraggedOnPreviewForCrop(*event);
            setValueOfSelectedCrop(onlyClick ? 0 : 1);
            break;
        }
        case ui::LeftMouseUp:
            mouseUpOnPreviewForCrop(mUIMode);
            setValueOfSelectedCrop(0);
            break;
        default:
            break;
        }
    }
    // For tool modes other than 0 this is the only toolbar update on release; in mode 0 the
    // refresh above has already made one.
    if (event->type() == ui::LeftMouseUp) setEnabledToolbar();
    setMouseCursor();
}

void ZEZ1800_StandardMode::mouseExitedOnPreview(const ns::Notification&) { setMouseCursor(); }

// ---- the settings

void ZEZ1800_StandardMode::setHiddenToolbar_CropCount(std::int32_t cropCount) {
    log("setHiddenToolbar_CropCount:" + std::to_string(cropCount));
    if (mToolbar) mToolbar->setHiddenToolbar(mScanMode, cropCount);
}

void ZEZ1800_StandardMode::setEnabledToolbar() {
    log("setEnabledToolbar");
    // While the main window is disabled the buttons keep their present state. If there is no main
    // window, or it has no window yet, the update goes ahead.
    if (!mToolbar || (mMainWindow && mMainWindow->getWindow() && !mMainWindow->getWindow()->isEnabled())) return;
    const auto cropCount = static_cast<std::int32_t>(mCropList.size());
    mToolbar->setEnabledToolbar_scanMode(mScanMode, mHasPreview, false, cropCount, false, mZoomScan,
                                         mTemplateCrop ? mTemplateCrop->getColorMode() : 3);
    mToolbar->setThumbnailMode(isThumbnailMode(), isFilmMode());
    mToolbar->setEnabledThumbnailButton(mEnableThumbnailBtn, mUIMode, isFilmMode());
}

bool ZEZ1800_StandardMode::clearPreviewWithMessageID(std::int32_t messageId, bool clearColorSetting) {
    log("clearPreview:" + std::to_string(messageId) + ":" + (clearColorSetting ? "1" : "0"));
    return mClearPreviewAnswer;
}
