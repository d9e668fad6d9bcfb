// Interim bodies of the tabs and the toolbar (see the header).
#include "ui/module/modes/interim_modes.h"

#include "platform/ns/notification_center.h"
#include "platform/ui/tab_view.h"
#include "scan_module/session/sm_keys.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/pop_up_buttons.h"
#include "ui/module/core/localized_string.h"
#include "ui/module/core/pending_parts.h"
#include "ui/module/core/preview_names.h"
#include "ui/module/core/setting_to_sm.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/interim_widgets.h"
#include "ui/module/views/main_window.h"

namespace {
constexpr const char* kUserInterface = "UserInterface";
constexpr const char* kChangeInputSourcePost = "changeInputSourcePost";
constexpr const char* kInputSource = "InputSource";
constexpr const char* kPreview = "PREVIEW";
constexpr const char* kPreviewStartPost = "PreviewStartPost";
constexpr const char* kImageSourcePopupPost = "ImageSourcePopupPost";
}  // namespace

// ---- ZEZ1800_BaseScanMode ----

ZEZ1800_BaseScanMode::ZEZ1800_BaseScanMode() : mTemplateCrop(ZEZ1800_CropInfo::init()) {}

ZEZ1800_BaseScanMode::~ZEZ1800_BaseScanMode() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<ZEZ1800_PreferenceInfo> ZEZ1800_BaseScanMode::getPreferenceInfo() const {
    if (mPreferenceInfo || !mPending) return mPreferenceInfo;
    return mPending->preferenceInfo;
}

SSizeDouble ZEZ1800_BaseScanMode::getPaperSizeWH_Pixel96(std::int32_t row) const {
    if (auto it = mPaperSizes.find(row); it != mPaperSizes.end()) return it->second;
    if (row != 0 || !mPending || !mPending->platenRect) return {};
    const cf::Dictionary& r = mPending->platenRect;
    return {r.get("W").realValue(0), r.get("H").realValue(0)};
}

SPointDouble ZEZ1800_BaseScanMode::getPaperSizePoint_Pixel96(std::int32_t row) const {
    auto it = mPaperPoints.find(row);
    return it == mPaperPoints.end() ? SPointDouble{} : it->second;
}

void ZEZ1800_BaseScanMode::updateCropByResetZoomScan(ZEZ1800_CropInfo& crop, const SSizeDouble& size) {
    log("updateCropByResetZoomScan");
    const SPointDouble start = crop.getPreviewStartPoint_Pixel96();
    crop.setInputPoint_Pixel96({crop.getInputX_Pixel96() + start.x, crop.getInputY_Pixel96() + start.y});
    crop.setVisiblePreviewSize_Pixel96(size);
    crop.setPreviewStartPoint_Pixel96({0, 0});
}

std::string ZEZ1800_BaseScanMode::text(const char* key) const {
    if (!mLSobj) return key;
    return mLSobj->ls_localizedStringForKey(key, kUserInterface).value_or(key);
}

std::shared_ptr<NoFocusViewC1400> ZEZ1800_BaseScanMode::addTab(ui::TabView* tabView, const char* identifier,
                                                               const char* labelKey) {
    auto view = std::make_shared<NoFocusViewC1400>();
    if (!tabView) return view;
    auto item = std::make_shared<TabViewItemC1400>(identifier);
    item->setLabel(text(labelKey));
    item->setView(view);
    tabView->addTabViewItem(item);
    return view;
}

void ZEZ1800_BaseScanMode::createToolBarItem(std::shared_ptr<ZEZ1800_Toolbar> toolbar) {
    log("createToolBarItem");
    mToolbar = std::move(toolbar);
}

void ZEZ1800_BaseScanMode::createPreviewAreaItem(std::shared_ptr<ZEZ1800_UI_PreviewFrame> frame) {
    log("createPreviewAreaItem");
    mPreviewFrame = std::move(frame);
    if (!mPreviewFrame) return;
    // The tab's own preview view fills the frame; the frame shows the current tab's.
    auto* frameView = mPreviewFrame->getFrameView().get();
    mPreviewView = std::make_shared<NoFocusViewC1400>(ui::InsetRect(frameView->bounds(), 1, 1));
    mPreviewView->setAutoresizingMask(ui::ViewWidthSizable | ui::ViewHeightSizable);
    mPreviewView->setHidden(mPreviewHidden);
    frameView->addSubview(mPreviewView);
}

void ZEZ1800_BaseScanMode::setPreviewViewHidden(bool hidden) {
    mPreviewHidden = hidden;
    if (mPreviewView) mPreviewView->setHidden(hidden);
}

void ZEZ1800_BaseScanMode::setEnabledAllControl(bool enabled) {
    log(enabled ? "setEnabledAllControl:1" : "setEnabledAllControl:0");
    mEnabled = enabled;
}

void ZEZ1800_BaseScanMode::setEnabledMainWindow(bool enabled) {
    log(enabled ? "setEnabledMainWindow:1" : "setEnabledMainWindow:0");
    if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->setEnabledSystemBtn(enabled);
}

void ZEZ1800_BaseScanMode::closeModalDialog() {
    log("closeModalDialog");
    if (mMainWindow && mMainWindow->getWindow() && mMainWindow->getWindow()->isVisible())
        mMainWindow->getWindow()->makeKeyWindow();
}

void ZEZ1800_BaseScanMode::inputSourceChangePostToSM() {
    log("inputSourceChangePostToSM");
    cf::Dictionary info;
    info.set(kInputSource, mInputSourceToSM);
    ns::NotificationCenter::defaultCenter().post(kChangeInputSourcePost, mUIMObject, info);
}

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

// The preview model fills the carrier during the first post; the record goes to the scan module
// as its dictionary. A carrier left unfilled (a refused request) posts nothing.
void ZEZ1800_StandardMode::previewStart() {
    log("previewStart");
    setEnabledAllControl(false);
    // The Preview button previews with a scan (not a re-make of the last preview).
    mNeedScan = true;
    mRedrawPreview = true;
    auto carrier = std::make_shared<ZEZ1800_SettingToSM>();
    carrier->setScanModeObj(this);
    cf::Dictionary info;
    info.set(uim::preview::kSetToSM, cf::Value::object(carrier));
    ns::NotificationCenter::defaultCenter().post(uim::preview::kPreviewSettingFromStdPost, mUIMObject, info);
    const ScanInfo request = carrier->getScanInfoSM();
    if (request.crop_num < 1) {
        setEnabledAllControl(true);
        return;
    }
    const bool documentType = mScannerInfo && mScannerInfo->needsImageDocumentTypeToSM();
    const cf::Dictionary dict = UIM_CreateDictionary_ScanInfoDT(&request, documentType, true);
    if (!dict) {
        setEnabledAllControl(true);
        return;
    }
    ns::NotificationCenter::defaultCenter().post(sm::kPreview_Scan, mUIMObject, dict);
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

// ---- ZEZ1800_ExtendMode ----

void ZEZ1800_ExtendMode::createExtendItem(ui::TabView* tabView) {
    log("createExtendItem");
    addTab(tabView, "Extend", "TAB_EXTEND");
}

void ZEZ1800_ExtendMode::setExtendItem(const cf::Dictionary&, bool) { log("setExtendItem"); }

// ---- ZEZ1800_MultiScanMode ----

void ZEZ1800_MultiScanMode::createMultiScanItem(ui::TabView* tabView) {
    log("createMultiScanItem");
    addTab(tabView, "MultiScan", "TAB_MULTISCAN");
}

void ZEZ1800_MultiScanMode::setMultiScanItem(const cf::Dictionary&, bool) { log("setMultiScanItem"); }

// ---- ZEZ1800_Toolbar ----

void ZEZ1800_Toolbar::setHorizontalSeparator(int index, std::shared_ptr<ZEZ1800_UI_Separator> separator) {
    if (index >= 0 && index < 5) mHorizontalSeparators[index] = std::move(separator);
}

const std::shared_ptr<ZEZ1800_ScanInfoDialog>& ZEZ1800_Toolbar::getScanInfoDialog() {
    if (!mScanInfoDialog) mScanInfoDialog = std::make_shared<ZEZ1800_ScanInfoDialog>();
    return mScanInfoDialog;
}

void ZEZ1800_Toolbar::setToolViewWidth(double width) {
    mToolViewWidth = width;
    if (!mToolbarView) return;
    auto& view = mToolbarView->getToolView();
    ui::Rect frame = view->frame();
    frame.size.width = width;
    view->setFrame(frame);
    if (mVerticalSeparator) {
        ui::Rect line = mVerticalSeparator->getSeparator()->frame();
        line.size.width = width;
        mVerticalSeparator->setRect(line);
    }
}
