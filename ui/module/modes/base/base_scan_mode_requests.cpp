// Scan and preview requests: the preview model fills a carrier during the setting post, the mode
// turns the record into its dictionary and posts the request by name. Requests are fire and
// forget: whatever the carrier holds is posted; results come later through the module.
#include "platform/ns/notification_center.h"
#include "scan_module/session/sm_keys.h"
#include "ui/controls/file_manager_ext.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/base/setting_to_sm.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/mode_names.h"

using namespace uim::modes;

namespace {

// The carrier names the whole mode object: the preview model casts it back to the tab's class.
std::shared_ptr<ZEZ1800_SettingToSM> newCarrier(ZEZ1800_BaseScanMode* mode) {
    auto carrier = std::make_shared<ZEZ1800_SettingToSM>();
    // dynamic_cast to void* yields the address of the complete object, which may differ from the
    // base pointer's address when the tab's class has several bases. The receiver casts from
    // void*, so it needs that exact address. The carrier does not own the mode.
    carrier->setScanModeObj(dynamic_cast<void*>(mode));
    return carrier;
}

// The callers read the carrier as soon as this returns, so an observer has to fill it while the
// post is running; anything written later misses the request.
void postWithCarrier(const char* name, const void* sender, const std::shared_ptr<ZEZ1800_SettingToSM>& carrier) {
    cf::Dictionary info;
    info.set(uim::preview::kSetToSM, cf::Value::object(carrier));
    ns::NotificationCenter::defaultCenter().post(name, sender, info);
}

}  // namespace

void ZEZ1800_BaseScanMode::postScanSoundTimerIfWanted() {
    const auto pref = getPreferenceInfo();
    // The timer post goes out only when sound is switched on, a path is set and the file check
    // accepts it. Each failed test ends quietly and the scan goes on without sound.
    if (!pref || !pref->getSound()) return;
    const auto path = pref->getSoundPath();
    if (!path || !FileManagerExtC1400().isEnabledFile(*path, true, true)) return;
    ns::NotificationCenter::defaultCenter().post(kSetScanSoundTimerPost, this);
}

void ZEZ1800_BaseScanMode::postScan() {
    // The flags are set before the first post, so observers called during it already see the state
    // of this scan.
    mNeedScan = true;
    mOriginalScan = false;
    mCreateFilmCrop = false;
    postScanSoundTimerIfWanted();
    // One test chooses both the setting post and the request name, which keeps the two on the same
    // mode.
    const bool basic = mUIMode == kUIModeBasic;
    auto carrier = newCarrier(this);
    postWithCarrier(basic ? uim::preview::kScanSettingFromStdPost : uim::preview::kScanSettingFromExtPost, this,
                    carrier);
    // The record is copied out after the setting post; taken earlier it would lack what the
    // preview model writes.
    const ScanInfo request = carrier->getScanInfoSM();
    const bool documentType = mScannerInfo && mScannerInfo->needsImageDocumentTypeToSM();
    const cf::Dictionary dict = UIM_CreateDictionary_ScanInfoDT(&request, documentType, false);
    ns::NotificationCenter::defaultCenter().post(basic ? sm::kStandardMode_Scan : sm::kAdvancedMode_Scan,
                                                 requestObject(), dict);
}

void ZEZ1800_BaseScanMode::postPreviewWithScan(bool scan, bool zoom, bool change, bool redraw, bool again, bool atStart,
                                               bool createCrop, bool thumbSize, std::int32_t status,
                                               std::int32_t threshold, bool favourite) {
    // The module and the end-of-preview handlers read these when the results come back.
    mNeedScan = scan;
    // These members outlive the call, apart from mOriginalScan, which is reset at the end. A new
    // request overwrites them, so they describe the latest preview.
    mRedraw = redraw;
    mOriginalScan = again;
    mPreviewAtStart = atStart;
    mCreateFilmCrop = createCrop;
    mChangeThumbnailSize = thumbSize;
    mProgressStatus = status;
    mChangeFavoriteSetting = favourite;
    if (scan) postScanSoundTimerIfWanted();
    auto carrier = newCarrier(this);
    // The threshold goes in before the setting post so that the observer filling the carrier can
    // use it.
    carrier->setThresholdNum(threshold);
    if (mUIMode == kUIModeBasic)
        postPreviewSettingFromStd(carrier);
    else
        postPreviewSettingFromExt(carrier);
    const ScanInfo request = carrier->getScanInfoSM();
    const bool documentType = mScannerInfo && mScannerInfo->needsImageDocumentTypeToSM();
    // The last argument is true here and false in postScan; it tells the dictionary builder that
    // this is a preview request.
    const cf::Dictionary dict = UIM_CreateDictionary_ScanInfoDT(&request, documentType, true);
    // The mode change is announced before the request, so its observers have switched between
    // preview (0) and zoom (1) by the time scanning is asked for.
    if (change) {
        cf::Dictionary info;
        info.set(kPreviewMode, zoom ? 1 : 0);
        ns::NotificationCenter::defaultCenter().post(kPreviewModeChangePost, this, info);
    }
    ns::NotificationCenter::defaultCenter().post(zoom ? sm::kZoom_Scan : sm::kPreview_Scan, requestObject(), dict);
    // The flag holds the caller's value only while the posts above run; code that runs afterwards
    // reads false.
    mOriginalScan = false;
}

void ZEZ1800_BaseScanMode::postPreviewWithScan(bool scan, bool zoom, bool change, bool redraw, bool again, bool atStart,
                                               bool createCrop, bool thumbSize, std::int32_t status,
                                               std::int32_t threshold) {
    // Passing false also clears a favourite flag left by an earlier request.
    postPreviewWithScan(scan, zoom, change, redraw, again, atStart, createCrop, thumbSize, status, threshold, false);
}

void ZEZ1800_BaseScanMode::postPreviewSettingFromStd(const std::shared_ptr<ZEZ1800_SettingToSM>& carrier) {
    // The carrier is filled in place, so the caller reads the result from the same object.
    postWithCarrier(uim::preview::kPreviewSettingFromStdPost, this, carrier);
}

void ZEZ1800_BaseScanMode::postPreviewSettingFromExt(const std::shared_ptr<ZEZ1800_SettingToSM>& carrier) {
    postWithCarrier(uim::preview::kPreviewSettingFromExtPost, this, carrier);
}
