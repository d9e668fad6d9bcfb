// The frame picker: set-up, the host's request, the preview and scan requests, the buttons and
// closing, the check boxes and the zoom, and the blocking of the controls.
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"

#include <algorithm>
#include <cstdio>

#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/event.h"
#include "platform/ui/window.h"
#include "scan_module/session/scan_info.h"
#include "scan_module/session/sm_keys.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/base/service_names.h"
#include "ui/module/base/setting_to_sm.h"
#include "ui/module/base/start_names.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/framepicker/frame_picker_names.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/scantime/progress/progress_window.h"
#include "ui/module/views/color_button.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/view_down_gate.h"

using namespace framepicker;

namespace {

// Colour modes of the template crop.
constexpr std::int32_t kColourModeBW = 0;
constexpr std::int32_t kColourModeGray = 1;
constexpr std::int32_t kColourModeColour = 3;

// Tells an absent key from a key with value 0; a null dictionary has no keys.
bool has(const cf::Dictionary& d, const char* key) { return d && d.contains(key); }

}  // namespace

// The template exists from the start and is not replaced in this file, which is why setScanDic
// uses it without a null check.
ZEZ1800_UILessScanMode::ZEZ1800_UILessScanMode() : mTemplateCrop(std::make_shared<ZEZ1800_CropInfo>()) {}

// Observers go first, so that nothing posted during the teardown comes back to a half-destroyed
// picker.
ZEZ1800_UILessScanMode::~ZEZ1800_UILessScanMode() {
    auto& center = ns::NotificationCenter::defaultCenter();
    center.removeObserver(this);
    mCropList.clear();
    removeAllThumbnail();
    if (mDisabledView) mDisabledView->removeFromSuperview();
    mDisabledView.reset();
    if (mWindow) {
        // The window is shared and may outlive the picker; the delegate is cut before orderOut so
        // that no window hook runs during destruction.
        mWindow->setDelegate(nullptr);
        if (mWindow->isVisible()) mWindow->orderOut();
    }
}

// Both paper queries answer zeros for any paper number; the film rectangle is the geometry that
// this class stores.
SSizeDouble ZEZ1800_UILessScanMode::getPaperSizeWH_Pixel96(std::int32_t) const { return {}; }
SPointDouble ZEZ1800_UILessScanMode::getPaperSizePoint_Pixel96(std::int32_t) const { return {}; }

// Falls back to the key itself both without a lookup object and when the lookup yields nothing, so
// a label shows its key instead of staying blank.
std::string ZEZ1800_UILessScanMode::text(const std::string& key, const char* table) const {
    if (!mLSobj) return key;
    return mLSobj->ls_localizedStringForKey(key, key, table).value_or(key);
}

// ---- the host's request

void ZEZ1800_UILessScanMode::setScanDic(const cf::Dictionary& scan) {
    // Stored even when null; in that case the template keeps its earlier values.
    mScanDic = scan;
    ScanInfo info;
    UIM_GetDictionary_ScanInfo(scan, info);
    if (!scan) return;
    const cf::Dictionary setting = scan.get(scaninfo::kScanSetting).dictionary();
    if (has(setting, scaninfo::kColorMode)) {
        const std::int32_t mode = info.Setting.ColorMode;
        // Request mode 0 becomes 0, mode 1 becomes 1, and any other value, 2 for example, becomes
        // 3, colour.
        mTemplateCrop->setColorMode(mode == 0 ? kColourModeBW : mode == 1 ? kColourModeGray : kColourModeColour);
    }
    const cf::Array items = scan.get(scaninfo::kCropItem).array();
    // Only the first crop item feeds the template; further items are not read here.
    const cf::Dictionary first = items ? items.at(0).dictionary() : cf::Dictionary::null();
    const std::shared_ptr<CropSetting>& crop = info.CropItem[0];
    if (!first || !crop) return;
    if (has(first, scaninfo::kResolution)) mTemplateCrop->setResolution(crop->Resolution);
    // Read back after the possible update, so a request without a resolution uses the one the
    // template already had.
    const double r = mTemplateCrop->getResolution();
    const double w = crop->ScanRect.width;
    // Without a resolution (none in the request, none in the template) there is no width to convert.
    const bool sized = has(first, scaninfo::kScanRect) && w > 0 && r > 0;
    // Unlike the settings below, a width that is absent or cannot be converted is reset to 0 and
    // not kept from the previous request.
    mTemplateCrop->setInputWidth_Pixel96(sized ? convertResolution(w, r, mPlatenResolution) : 0);
    ZEZ1800_CropInfo& t = *mTemplateCrop;
    // Pairs each key with its decoded value and its setter. The key serves only to test for
    // presence, because the value has already been read into the crop record.
    const struct {
        const char* key;
        std::int32_t value;
        void (ZEZ1800_CropInfo::*set)(std::int32_t);
    } keys[] = {
        {scaninfo::kAutoTone, crop->AutoTone, &ZEZ1800_CropInfo::setAutoTone},
        {scaninfo::kUnsharpMask, crop->UnsharpMask, &ZEZ1800_CropInfo::setUnsharpMask},
        {scaninfo::kDescreen, crop->Descreen, &ZEZ1800_CropInfo::setDescreen},
        {scaninfo::kReduceDust, crop->ReduceDust, &ZEZ1800_CropInfo::setReduceDust},
        {scaninfo::kFadingCorrect, crop->FadingCorrect, &ZEZ1800_CropInfo::setFadingCorrect},
        {scaninfo::kGrainCorrect, crop->GrainCorrect, &ZEZ1800_CropInfo::setGrainCorrect},
        {scaninfo::kBacklightCorrect, crop->BacklightCorrect, &ZEZ1800_CropInfo::setBackLightCorrect},
        {scaninfo::kThreshold, crop->Threshold, &ZEZ1800_CropInfo::setThreshold},
        {scaninfo::kAUTOFINEPHOTO, crop->AUTOFINEPHOTO, &ZEZ1800_CropInfo::setAutoPhotoCorrect},
    };
    // A key that is present with value 0 overwrites the template; an absent key leaves it as it
    // was.
    for (const auto& k : keys)
        if (has(first, k.key)) (t.*k.set)(k.value);
    // The record's crop records go with it.
}

// ---- requests

const void* ZEZ1800_UILessScanMode::requestObject() const {
    // Yields the address that is used as the sender of the picker's posts to the data source.
    if (mUIMObject) return mUIMObject;
    // The data source relays only the module's requests: these reach nobody.
    if (!mWarnedNoModule) {
        std::fprintf(stderr, "frame picker: no user-interface module; its requests reach nobody\n");
        mWarnedNoModule = true;
    }
    return this;
}

void ZEZ1800_UILessScanMode::post(const char* name, const cf::Dictionary& info) {
    ns::NotificationCenter::defaultCenter().post(name, requestObject(), info);
}

// Works in two steps. The first post hands out an empty carrier for an observer to fill with
// settings; the second sends the request built from it. The observers must fill the carrier within
// the first post, since it is read straight afterwards.
void ZEZ1800_UILessScanMode::postRequest(bool preview) {
    auto carrier = std::make_shared<ZEZ1800_SettingToSM>();
    carrier->setScanModeObj(this);
    auto& center = ns::NotificationCenter::defaultCenter();
    if (preview) {
        // Without scanner info the threshold goes out as 0.
        carrier->setThresholdNum(mScannerInfo ? mScannerInfo->thresholdValue() : 0);
        cf::Dictionary info;
        // For a preview the carrier travels in the user info and the picker is the sender; for a
        // scan the carrier itself is the sender and there is no user info.
        info.set(uim::preview::kSetToSM, cf::Value::object(carrier));
        center.post(uim::preview::kPreviewSettingFromUILessPost, this, info);
    } else {
        center.post(uim::preview::kScanSettingFromUILessPost, carrier.get());
    }
    // Must follow the post above: read earlier, the carrier would not yet hold the observers'
    // settings.
    const ScanInfo request = carrier->getScanInfoSM();
    const bool documentType = mScannerInfo && mScannerInfo->needsImageDocumentTypeToSM();
    post(preview ? sm::kPreview_Scan : sm::kUILessMode_Scan,
         UIM_CreateDictionary_ScanInfoDT(&request, documentType, preview));
}

void ZEZ1800_UILessScanMode::previewStart() { postRequest(true); }

// Does not look at the check boxes; the test for at least one checked frame is made in
// clickNextBtnPerformSelector.
void ZEZ1800_UILessScanMode::scanStart() { postRequest(false); }

// ---- buttons and closing

void ZEZ1800_UILessScanMode::defer(void (ZEZ1800_UILessScanMode::*step)()) {
    // The pending step keeps the picker; a window closed meanwhile has nothing left to answer.
    auto self = std::static_pointer_cast<ZEZ1800_UILessScanMode>(weak_from_this().lock());
    // Needs a picker owned by a shared_ptr; without such an owner the click is dropped.
    if (!self) return;
    // A delay of 0 moves the step to a later turn of the run loop, after the button has finished
    // handling its click, because the step may open a message window or close the picker.
    ns::performAfterDelay(
        [self, step] {
            // Two quick clicks on Next queue two steps; once the first has closed the window, the
            // second does nothing and no second scan request goes out.
            if (self->mWindow && self->mWindow->isVisible()) ((*self).*step)();
        },
        0);
}

void ZEZ1800_UILessScanMode::clickNextBtn() { defer(&ZEZ1800_UILessScanMode::clickNextBtnPerformSelector); }
void ZEZ1800_UILessScanMode::clickBackBtn() { defer(&ZEZ1800_UILessScanMode::clickBackBtnPerformSelector); }

// An empty list and null entries count as unchecked.
bool ZEZ1800_UILessScanMode::anyChecked() const {
    return std::any_of(mThumbnailList.begin(), mThumbnailList.end(), [](const auto& t) { return t && t->isChecked(); });
}

// Called after a message window, which has taken the key focus from the picker.
void ZEZ1800_UILessScanMode::frontAgain() {
    if (mWindow) mWindow->makeKeyAndOrderFront();
}

// Closes before posting, so whoever receives the cancellation finds the window already closed.
void ZEZ1800_UILessScanMode::cancelClose() {
    closeDialog();
    post(uim::names::kUILessModeCancelClosePost);
}

void ZEZ1800_UILessScanMode::clickNextBtnPerformSelector() {
    // One checked frame is enough. The window is closed before the request is posted, and with
    // nothing checked it stays open for another try.
    if (anyChecked()) {
        closeDialog();
        scanStart();
        return;
    }
    MES_ShowMessageMainThreadMode(kNothingCheckedMessage);
    frontAgain();
}

void ZEZ1800_UILessScanMode::clickBackBtnPerformSelector() {
    // Without thumbnails there is nothing to give up, so the question is skipped. Otherwise an
    // answer of 0 keeps the picker open and any other value leaves it.
    if (mThumbnailList.empty() || MES_ShowMessageMainThreadMode(kGiveUpMessage) != 0) {
        cancelClose();
        return;
    }
    frontAgain();
}

bool ZEZ1800_UILessScanMode::windowShouldClose() {
    // While the controls are blocked, closing is refused without a question.
    if (mDisabledView) return false;
    if (!mThumbnailList.empty() && MES_ShowMessageMainThreadMode(kGiveUpMessage) == 0) {
        frontAgain();
        return false;
    }
    // Closing and posting are done here already; the returned true only lets the window's own
    // close go on.
    cancelClose();
    return true;
}

// ---- check boxes and zoom

void ZEZ1800_UILessScanMode::updateSelectAllBox() {
    if (!mAllSelectCbx) return;
    // The test for an empty list is needed because all_of is true for no elements, which would
    // tick the box with no frames. With three of four frames checked the box is cleared.
    const bool all = !mThumbnailList.empty() && std::all_of(mThumbnailList.begin(), mThumbnailList.end(),
                                                            [](const auto& t) { return t && t->isChecked(); });
    mAllSelectCbx->setState(all ? 1 : 0);
}

void ZEZ1800_UILessScanMode::clickThumbnailCheckBox(ui::Responder* sender) {
    // The sender is matched by address. The button has already toggled, so its state is copied
    // into the record; an unknown sender changes no thumbnail.
    for (const auto& t : mThumbnailList)
        if (t && t->getCheckBox() && t->getCheckBox().get() == sender) t->setChecked(t->getCheckBox()->state() == 1);
    updateSelectAllBox();
}

void ZEZ1800_UILessScanMode::clickSelectAllCheckBox() {
    const bool on = mAllSelectCbx && mAllSelectCbx->state() == 1;
    for (const auto& t : mThumbnailList)
        if (t) {
            // Record and button are both set, because the request side reads the record and the
            // user sees the button.
            t->setChecked(on);
            if (t->getCheckBox()) t->getCheckBox()->setState(on ? 1 : 0);
        }
}

void ZEZ1800_UILessScanMode::clickFrameView(const ns::Notification& n) {
    if (!n.userInfo) return;
    const auto event = n.userInfo.get(uim::kEventKey).objectAs<ui::Event>();
    const cf::Value no = n.userInfo.get(uim::kThumbnailNoKey);
    // Only the exact second click counts, so the third click of a triple click does not toggle
    // again. With a single thumbnail there are no others to hide and zooming is skipped.
    if (!event || !no.isNumber() || event->clickCount() != 2 || mThumbnailList.size() < 2) return;
    const std::int64_t index = no.intValue();
    // The negative test comes before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= mThumbnailList.size() || !mThumbnailList[index]) return;
    // Holds the state before the toggle. Double-clicking frame 1 of 4 gives false: frame 1 is
    // zoomed and 0, 2 and 3 are hidden. The next double click gives true and shows them again.
    const bool zoomOut = mThumbnailList[index]->isZoom();
    mThumbnailList[index]->setZoom(!zoomOut);
    for (std::size_t i = 0; i < mThumbnailList.size(); ++i)
        if (i != static_cast<std::size_t>(index) && mThumbnailList[i]) mThumbnailList[i]->setHidden(!zoomOut);
    // Comes after the flags are set, so that the layout works from the new zoom state.
    resizeThumbnailFrame();
    if (mWindow) mWindow->display();
}

// ---- blocking the controls

void ZEZ1800_UILessScanMode::setControlsEnabled(bool on) {
    // Each control is tested on its own, since any of them may not have been created.
    if (mBackBtn) mBackBtn->setEnabled(on);
    if (mNextBtn) mNextBtn->setEnabled(on);
    if (mScanBtn) mScanBtn->setEnabled(on);
    if (mAllSelectCbx) mAllSelectCbx->setEnabled(on);
}

// Blocking does not nest: a second block is ignored and a single enable ends it. The buttons
// argument matters only when blocking; enabling turns the controls back on whatever was passed.
void ZEZ1800_UILessScanMode::setEnabledAllControl(bool enable, bool buttons) {
    if (enable) {
        if (!mDisabledView) return;
        mDisabledView->removeFromSuperview();
        mDisabledView.reset();
        setControlsEnabled(true);
        if (mWindow) mWindow->display();
        return;
    }
    if (mDisabledView || !mWindow || !mWindow->contentView()) return;
    mDisabledView = std::make_shared<DisabledViewC1400>(mWindow->contentView()->frame());
    // Added last, so the view lies above the content view's earlier subviews. Its existence is
    // also the blocked state that isBlocked and the window hooks test.
    mWindow->contentView()->addSubview(mDisabledView);
    if (buttons) setControlsEnabled(false);
    mWindow->display();
}

// ---- release of the thumbnails

void ZEZ1800_UILessScanMode::removeAllThumbnail() {
    auto& center = ns::NotificationCenter::defaultCenter();
    for (const auto& t : mThumbnailList) {
        if (!t) continue;
        // Observers are tied to the address of a view, so they are removed while the view still
        // exists; a later view could otherwise reuse that address.
        if (t->getFrameView())
            center.removeObserver(this, uim::kMouseEventOnThumbnailFramePost, t->getFrameView().get());
        if (t->getPreviewView()) {
            center.removeObserver(this, uim::kMouseEventOnThumbnailPreviewPost, t->getPreviewView().get());
            t->getPreviewView()->removeTrackingRect();
        }
        if (t->getFrameView()) t->getFrameView()->removeFromSuperview();
    }
    // List and count are cleared together and before the post, so a receiver that asks the picker
    // finds no thumbnails.
    mThumbnailList.clear();
    mThumbnailCount = 0;
    // Sent even if the list was already empty.
    center.post(uim::names::kRemoveThumbnailImagePost, this);
}
