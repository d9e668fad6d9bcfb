// Interim body of the basic tab (see the header).
#include "ui/module/modes/standard/standard_mode.h"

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
#include "ui/module/modes/mode_preferences.h"

namespace {
constexpr const char* kPreview = "PREVIEW";
constexpr const char* kPreviewStartPost = "PreviewStartPost";
constexpr const char* kImageSourcePopupPost = "ImageSourcePopupPost";
}  // namespace

// ---- ZEZ1800_StandardMode ----

ZEZ1800_StandardMode::~ZEZ1800_StandardMode() = default;

void ZEZ1800_StandardMode::createStandardItem(ui::TabView* tabView) {
    log("createStandardItem");
    auto view = addTab(tabView, "Standard", "TAB_STANDARD");
    mImgSrcPopup = std::make_shared<ZEZ1800_UI_PopupButton>();
    mImgSrcPopup->setPupupBTActionPostNtf(kImageSourcePopupPost);
    mImgSrcPopup->setTitleTxtRect(10, 650, 150, 17);
    mImgSrcPopup->setPopupBTRect(10, 622, 250, 26);
    view->addSubview(mImgSrcPopup->getTitleTxt());
    view->addSubview(mImgSrcPopup->getPopupBT());
    mPreviewButton = std::make_shared<ZEZ1800_UI_PushButton>();
    mPreviewButton->setPushBTRect(10, 560, 120, 32);
    mPreviewButton->setPushBTTitle(text(kPreview));
    mPreviewButton->setPushBTActionPostNtf(kPreviewStartPost);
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
    setEnabledAllControl(false);
    const std::int32_t threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 72;
    postPreviewWithScan(true, false, false, true, false, false, true, false, 0, threshold);
}

void ZEZ1800_StandardMode::setStandardItem(const cf::Dictionary&, bool filmUnit) {
    log("setStandardItem");
    if (!mImgSrcPopup) return;
    mImgSrcPopup->removeAllPopupItems();
    mImgSrcPopup->setTitleTxtTitle(text("SP_SOURCE_TITLE"));
    // The sources of the model, numbered as the basic tab numbers them.
    mImgSrcPopup->addPopupItemWithTitle(text("SP_SOURCE_PLATEN"), 1);
    if (mScannerInfo && mScannerInfo->isADF()) mImgSrcPopup->addPopupItemWithTitle(text("SP_SOURCE_ADF"), 6);
    if (mScannerInfo && mScannerInfo->isFAU() && filmUnit)
        mImgSrcPopup->addPopupItemWithTitle(text("SP_SOURCE_FILM"), 4);
    mImgSrcPopup->selectAtRepresentedNumber(1);
}

void ZEZ1800_StandardMode::preferenceDialogOpen(const ns::Notification&, bool autoScanMode) {
    log(autoScanMode ? "preferenceDialogOpen:1" : "preferenceDialogOpen:0");
    const std::int32_t source = getImageSourceNumber();
    uim::modes::openPreferences(*this, autoScanMode, mTemplateCrop ? mTemplateCrop->getColorMode() : 3,
                    source == 4 ? 1 : source == 5 ? 2 : 0, mPending);
}
