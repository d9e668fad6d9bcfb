// Interim bodies of the tabs and the toolbar (see the header).
#include "ui/module/modes/interim_modes.h"

#include "platform/ns/notification_center.h"
#include "platform/ui/tab_view.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/pop_up_buttons.h"
#include "ui/module/core/localized_string.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/core/pending_parts.h"
#include "ui/module/settings/prefs_dialog.h"
#include "ui/module/settings/prefs_opener.h"
#include "ui/module/views/interim_widgets.h"
#include "ui/module/views/main_window.h"

namespace {
// Builds the tabs' controls, the base mode's preview area and the toolbar's geometry, and runs the
// preferences dialog. A press of the Preview button travels as a notification to previewStart,
// which disables the controls and posts a request for a preview scan. createStandardItem has to
// run before setStandardItem, which fills the pop-up made there. The number selected in that
// pop-up is later translated into the source type handed to openPreferences, which the standard
// and extended tabs share.
constexpr const char* kPreview = "PREVIEW";
constexpr const char* kPreviewStartPost = "PreviewStartPost";
constexpr const char* kImageSourcePopupPost = "ImageSourcePopupPost";

// What both tabs' Preferences buttons do: the dialog on the tab's preferences; the result goes
// into that same record, which the module writes at close.
void openPreferences(ZEZ1800_BaseScanMode& mode, bool autoScanMode, std::int32_t colorMode, std::int32_t sourceType,
                     const uim::PendingModeState* pending) {
    uim::settings::OpenerInputs in;
    in.filmMode = mode.isFilmMode();
    in.thumbnailMode = mode.isThumbnailMode();
    in.zoomScan = mode.getZoomScan();
    in.adfMode = mode.isADFMode();
    in.fromMultiScan = autoScanMode;
    in.colorMode = colorMode;
    in.sourceType = sourceType;
    in.defaultTempPath = mode.getDefaultTempPath();
    // The mode's own path wins; the pending one is a fallback, and an empty pending string leaves
    // the path unset.
    if (!in.defaultTempPath && pending && !pending->defaultTempPath.empty()) in.defaultTempPath = pending->defaultTempPath;
    // The mode's list comes first, then the pending state's, and null when there is neither.
    in.profiles = mode.mProfileCMList ? mode.mProfileCMList : pending ? pending->profileCMList : nullptr;
    in.scannerInfo = mode.getScannerInfo();
    in.connectFAU = mode.mConnectFAU;
    in.twain = mode.mTwObject;
    in.module = mode.mUIMObject;
    in.mode = &mode;
    // Captures the mode by reference, so the mode has to outlive these inputs.
    in.covered = [&mode](bool on) { mode.mShowModal = on; };
    // The local smart pointer keeps hold of the record while the dialog works on the raw pointer.
    const auto preferences = mode.getPreferenceInfo();
    uim::settings::runPreferencesDialog(mode.mPrefsDialog, preferences.get(), in);
    // Dropped only after the run has returned, so the next opening starts with an empty
    // mPrefsDialog.
    mode.mPrefsDialog.reset();
    // Only a window that is already visible comes to the front; closing the dialog does not bring
    // up a hidden one.
    if (mode.mMainWindow && mode.mMainWindow->getWindow() && mode.mMainWindow->getWindow()->isVisible())
        mode.mMainWindow->getWindow()->makeKeyAndOrderFront();
}

}  // namespace

// ---- ZEZ1800_BaseScanMode: the tab's own preview area until the tabs build theirs ----

void ZEZ1800_BaseScanMode::createPreviewAreaItem(std::shared_ptr<ZEZ1800_UI_PreviewFrame> frame) {
    log("createPreviewAreaItem");
    mPreviewFrame = std::move(frame);
    // A null frame is stored too, but leaves any earlier mPreviewView as it was.
    if (!mPreviewFrame) return;
    // The tab's own preview view fills the frame; the frame shows the current tab's.
    auto* frameView = mPreviewFrame->getFrameView().get();
    // Inset by 1 on each side: a frame view of 200 by 100 gets a preview view of 198 by 98 at (1,
    // 1).
    mPreviewView = std::make_shared<NoFocusViewC1400>(ui::InsetRect(frameView->bounds(), 1, 1));
    mPreviewView->setAutoresizingMask(ui::ViewWidthSizable | ui::ViewHeightSizable);
    // Applies a hidden state that may have been set before this view existed.
    mPreviewView->setHidden(mPreviewHidden);
    frameView->addSubview(mPreviewView);
}

void ZEZ1800_BaseScanMode::setPreviewViewHidden(bool hidden) {
    // Stored before the view is tested, so a call made ahead of createPreviewAreaItem is not lost.
    mPreviewHidden = hidden;
    if (mPreviewView) mPreviewView->setHidden(hidden);
}

// ---- ZEZ1800_StandardMode ----

ZEZ1800_StandardMode::~ZEZ1800_StandardMode() = default;

void ZEZ1800_StandardMode::createStandardItem(ui::TabView* tabView) {
    log("createStandardItem");
    auto view = addTab(tabView, "Standard", "TAB_STANDARD");
    mImgSrcPopup = std::make_shared<ZEZ1800_UI_PopupButton>();
    mImgSrcPopup->setPupupBTActionPostNtf(kImageSourcePopupPost);
    // The title starts at y 650, 2 beyond the pop-up's far edge at 622 + 26 = 648.
    mImgSrcPopup->setTitleTxtRect(10, 650, 150, 17);
    mImgSrcPopup->setPopupBTRect(10, 622, 250, 26);
    view->addSubview(mImgSrcPopup->getTitleTxt());
    view->addSubview(mImgSrcPopup->getPopupBT());
    mPreviewButton = std::make_shared<ZEZ1800_UI_PushButton>();
    mPreviewButton->setPushBTRect(10, 560, 120, 32);
    mPreviewButton->setPushBTTitle(text(kPreview));
    mPreviewButton->setPushBTActionPostNtf(kPreviewStartPost);
    // The button's own object is named as the sender, which ties the registration to this tab's
    // button and not just to the post name.
    ns::NotificationCenter::defaultCenter().addObserver(this, kPreviewStartPost, mPreviewButton->getPushBT().get(),
                                                        [this](const ns::Notification&) { previewStart(); });
    view->addSubview(mPreviewButton->getPushBT());
}

std::int32_t ZEZ1800_StandardMode::getImageSourceNumber() const {
    return mImgSrcPopup ? mImgSrcPopup->getRepresentedNumber() : mImageSource;
}

// The Preview button previews the platen or the film with a scan, redraws as the data comes and
// makes the frames when it ends; the threshold is the model's.
void ZEZ1800_StandardMode::previewStart() {
    log("previewStart");
    // Nothing in this method enables the controls again.
    setEnabledAllControl(false);
    const std::int32_t threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 72;
    // The eight flags are told apart by position alone, so swapping two of them still compiles but
    // asks for a different preview.
    postPreviewWithScan(true, false, false, true, false, false, true, false, 0, threshold);
}

void ZEZ1800_StandardMode::setStandardItem(const cf::Dictionary&, bool filmUnit) {
    log("setStandardItem");
    if (!mImgSrcPopup) return;
    // Emptied first, so that a repeated call does not list the sources twice.
    mImgSrcPopup->removeAllPopupItems();
    mImgSrcPopup->setTitleTxtTitle(text("SP_SOURCE_TITLE"));
    // The sources of the model, numbered as the basic tab numbers them.
    mImgSrcPopup->addPopupItemWithTitle(text("SP_SOURCE_PLATEN"), 1);
    if (mScannerInfo && mScannerInfo->isADF()) mImgSrcPopup->addPopupItemWithTitle(text("SP_SOURCE_ADF"), 6);
    // Film needs both a model that supports the unit and the caller's filmUnit. The number is not
    // the position: with all three sources listed, film is the third item but carries 4.
    if (mScannerInfo && mScannerInfo->isFAU() && filmUnit)
        mImgSrcPopup->addPopupItemWithTitle(text("SP_SOURCE_FILM"), 4);
    // The platen item is added unconditionally, so 1 can be selected; a repeated call also returns
    // the choice to it.
    mImgSrcPopup->selectAtRepresentedNumber(1);
}

void ZEZ1800_StandardMode::preferenceDialogOpen(const ns::Notification&, bool autoScanMode) {
    log(autoScanMode ? "preferenceDialogOpen:1" : "preferenceDialogOpen:0");
    const std::int32_t source = getImageSourceNumber();
    // Without a template crop the colour mode is 3. Source 4 gives type 1, 5 gives 2 and the
    // others 0, so the document feeder's 6 ends up as 0.
    openPreferences(*this, autoScanMode, mTemplateCrop ? mTemplateCrop->getColorMode() : 3,
                    source == 4 ? 1 : source == 5 ? 2 : 0, mPending);
}

// ---- ZEZ1800_ExtendMode ----

ZEZ1800_ExtendMode::ZEZ1800_ExtendMode() {
    // Both fields are inherited, so they are assigned in the body; a derived class cannot name
    // them in its initializer list.
    mUIMode = uim::modes::kUIModeAdvanced;
    mSelectAllThumbnail = false;
}

void ZEZ1800_ExtendMode::createExtendItem(ui::TabView* tabView) {
    log("createExtendItem");
    addTab(tabView, "Extend", "TAB_EXTEND");
}

void ZEZ1800_ExtendMode::setExtendItem(const cf::Dictionary&, bool) { log("setExtendItem"); }

void ZEZ1800_ExtendMode::preferenceDialogOpen(const ns::Notification&, bool autoScanMode) {
    log(autoScanMode ? "preferenceDialogOpen:1" : "preferenceDialogOpen:0");
    const std::int32_t source = getImageSourceNumber();
    // The numbering differs from the standard tab's: 1 and 3 give type 1, 2 and 4 give type 2, the
    // rest 0. Source 4 is therefore type 2 here but type 1 there.
    openPreferences(*this, autoScanMode, getColorModeNumber(),
                    source == 1 || source == 3 ? 1 : source == 2 || source == 4 ? 2 : 0, mPending);
}

// ---- ZEZ1800_MultiScanMode ----

void ZEZ1800_MultiScanMode::createMultiScanItem(ui::TabView* tabView) {
    log("createMultiScanItem");
    addTab(tabView, "MultiScan", "TAB_MULTISCAN");
}

void ZEZ1800_MultiScanMode::setMultiScanItem(const cf::Dictionary&, bool) { log("setMultiScanItem"); }

// ---- ZEZ1800_Toolbar ----

void ZEZ1800_Toolbar::setHorizontalSeparator(int index, std::shared_ptr<ZEZ1800_UI_Separator> separator) {
    // An index outside 0 to 4 is ignored without a log entry, and the separator passed in is let
    // go.
    if (index >= 0 && index < 5) mHorizontalSeparators[index] = std::move(separator);
}

const std::shared_ptr<ZEZ1800_ScanInfoDialog>& ZEZ1800_Toolbar::getScanInfoDialog() {
    // Made on first request; later calls return the same dialog, so a parent or scale set on it
    // persists.
    if (!mScanInfoDialog) mScanInfoDialog = std::make_shared<ZEZ1800_ScanInfoDialog>();
    return mScanInfoDialog;
}

void ZEZ1800_Toolbar::setToolViewWidth(double width) {
    // Kept even without a view, so getToolViewWidth reports it. setToolbarView does not apply it,
    // so the view's frame follows only calls made after the view is set.
    mToolViewWidth = width;
    if (!mToolbarView) return;
    auto& view = mToolbarView->getToolView();
    ui::Rect frame = view->frame();
    frame.size.width = width;
    view->setFrame(frame);
    if (mVerticalSeparator) {
        // Origin and height stay as they are; the line takes the full width of the tool view.
        ui::Rect line = mVerticalSeparator->getSeparator()->frame();
        line.size.width = width;
        mVerticalSeparator->setRect(line);
    }
}
