// Observer groups of the data source: which notifications it observes, with which handler, as
// one group at a time is registered and removed.
#include <span>

#include "platform/ns/notification_center.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ql_twain.h"

namespace {

using DS = QLTWAIN_KV582N_180100;
using Handler = void (DS::*)(const ns::Notification&);

// One notification name and the member function that answers it. The same tables serve adding and
// removing, so a new entry is covered by both.
struct Observation {
    std::string_view name;
    Handler handler;
};

// Kept apart from the other progress window notifications in group 4, so it can be registered
// without them. Once added, it goes away only with kAllGroups.
const Observation kGroup0[] = {
    {ds::ntf::kDsCloseProgressWin, &DS::dsCloseProgressWin},
};

// Requests that come from the user interface: closing, scans in the various modes, preview,
// calibration and device settings. The group is added for a given object and can be removed for
// that same object.
const Observation kGroup1[] = {
    {ds::ntf::kClickCloseButton, &DS::uiCloseButton},
    {ds::ntf::kUILessModeCancelClosePost, &DS::uiLessCloseButton},
    {ds::ntf::kNeedScanResultWindowPost, &DS::uiResultWindow},
    {ds::ntf::kClickCloseButtonPost, &DS::uiCloseResultWin},
    {ds::ntf::kCloseSelectClickButtonPost, &DS::uiCloseSelectWin},
    {ds::ntf::kSetALMUserInterfaceData, &DS::uiAlmNotify},
    {ds::ntf::kPreviewScan, &DS::viaDsPreview_Scan},
    {ds::ntf::kCropImageset2, &DS::viaDscrop_Imageset2},
    {ds::ntf::kAutoCrop2, &DS::viaDsAuto_Crop2},
    {ds::ntf::kStandardModeScan, &DS::viaDsStandardMode_Scan},
    {ds::ntf::kMultiScanModeScan, &DS::viaDsMultiScanMode_Scan},
    {ds::ntf::kAdvancedModeScan, &DS::viaDsAdvancedMode_Scan},
    {ds::ntf::kZoomScan, &DS::viaDsZoom_Scan},
    {ds::ntf::kScanModuleBackup2, &DS::viaDsScanModule_Backup2},
    {ds::ntf::kScanModuleResume2, &DS::viaDsScanModule_Resume2},
    {ds::ntf::kClearPreview, &DS::viaDsClear_Preview},
    {ds::ntf::kSetUserGamma, &DS::viaDsSet_User_Gamma},
    {ds::ntf::kExecuteCalibrationPost, &DS::viaDsExecuteCalibrationPost},
    {ds::ntf::kExecuteScannerTestPost, &DS::viaDsExecuteScannerTestPost},
    {ds::ntf::kSetShutOffLampTime, &DS::viaDsSet_ShutOffLampTime},
    {ds::ntf::kUILessModeScan, &DS::viaDsUILessMode_Scan},
    {ds::ntf::kChangeInputSourcePost, &DS::viaDschangeInputSourcePost},
    {ds::ntf::kExecuteHSL, &DS::viaExecuteHSL},
    {ds::ntf::kResizeBitmap, &DS::viaResizeBitmap},
    {ds::ntf::kNcSetSilentSetting, &DS::viaSetSilentSetting},
    {ds::ntf::kNcGetSilentSetting, &DS::viaGetSilentSetting},
    {ds::ntf::kNcSetAutoPowerOffSetting, &DS::viaSetAutoPowerOffSetting},
    {ds::ntf::kNcGetAutoPowerOffSetting, &DS::viaGetAutoPowerOffSetting},
};

// Cancelling is a group of its own, so it can be added and removed independently of the other
// requests in group 1.
const Observation kGroup2[] = {
    {ds::ntf::kCancelScan, &DS::viaDsCancel_Scan},
};

// Two values handed over by notification, the interface language number and a bundle identifier.
// They can be observed before any of the larger groups is registered.
const Observation kGroup3[] = {
    {ds::ntf::kUILanguageNumPost, &DS::setUILanguageNumNtf},
    {ds::ntf::kUIDSBundleIDPost, &DS::setUIDSBundleIDNtf},
};

// Events of the running scan together with the calls that drive the main, progress, calibration
// and connection windows. They are registered as a whole, so a scan's events and its window
// updates start being observed in the same call.
const Observation kGroup4[] = {
    {ds::ntf::kSmDocumentStart, &DS::smDocumentStart},
    {ds::ntf::kSmDocumentEnd, &DS::smDocumentEnd},
    {ds::ntf::kSmPageStartObject, &DS::smPageStartObject},
    {ds::ntf::kSmPageEnd, &DS::smPageEnd},
    {ds::ntf::kSmImageinfo, &DS::smImageInfo},
    {ds::ntf::kSmImageinfoDummy, &DS::smImageInfoDummy},
    {ds::ntf::kTwainErrorInformationObject, &DS::smErrorInfoObject},
    {ds::ntf::kTwainModalDialogObject, &DS::smModalDialogObject},
    {ds::ntf::kErrorWillBeNortified, &DS::smErrorWillOccur},
    {ds::ntf::kStartNoSleep, &DS::smStartNoSleep},
    {ds::ntf::kStopNoSleep, &DS::smStopNoSleep},
    {ds::ntf::kUpdateReadPushButton, &DS::smUpdateReadPushButton},
    {ds::ntf::kAlmNotifyFromSm, &DS::smAlmNotify},
    {ds::ntf::kCreateMainWindowPost, &DS::createMainWindowNtf},
    {ds::ntf::kShowMainWindowPost, &DS::showMainWindowNtf},
    {ds::ntf::kCloseMainWindowPost, &DS::closeMainWindowNtf},
    {ds::ntf::kTerminateMainWindowPost, &DS::terminateMainWindowNtf},
    {ds::ntf::kSetInitSettingPost, &DS::setInitSettingNtf},
    {ds::ntf::kSetPreviewDataPost, &DS::setPreviewDataNtf},
    {ds::ntf::kSetPreviewMakeSizePost, &DS::setPreviewMakeSizeNtf},
    {ds::ntf::kDrawPreviewAreaPost, &DS::drawPreviewAreaNtf},
    {ds::ntf::kEndPreviewPost, &DS::endPreviewNtf},
    {ds::ntf::kEndScanPost, &DS::endScanNtf},
    {ds::ntf::kManualCalibrationErrorPost, &DS::ManualCalibrationErrorNtf},
    {ds::ntf::kCreateProgressWindowPost, &DS::createProgressWindowNtf},
    {ds::ntf::kShowProgressWindowPost, &DS::showProgressWindowNtf},
    {ds::ntf::kCloseProgressWindowPost, &DS::closeProgressWindowNtf},
    {ds::ntf::kReleaseProgressWindowPost, &DS::releaseProgressWindowNtf},
    {ds::ntf::kSetInformationDataPost, &DS::setInformationDataNtf},
    {ds::ntf::kSetPercentagePost, &DS::setPercentageNtf},
    {ds::ntf::kSetScanningInfoPost, &DS::setScanningInfoNtf},
    {ds::ntf::kSetEstimatedRemainingTimePost, &DS::setEstimatedRemainingTimeNtf},
    {ds::ntf::kSetMessageFieldInfoPost, &DS::setMessageFieldInfoNtf},
    {ds::ntf::kDisplayCalibrationProcWindowPost, &DS::displayCalibrationProcWindowNtf},
    {ds::ntf::kCloseCalibrationProcWindowPost, &DS::closeCalibrationProcWindowNtf},
    {ds::ntf::kDisplayScannerConnectWindow, &DS::displayScannerConnectWindowNtf},
    {ds::ntf::kCloseScannerConnectWindow, &DS::closeScannerConnectWindowNtf},
};

const Observation kGroup6[] = {
    {ds::ntf::kApplicationWillTerminate, &DS::getTerminateApp},
};

// The table of groups; any other number has no notifications.
std::span<const Observation> group(std::int32_t number) {
    // The spans point into the constant arrays above, which live as long as the program, so they
    // stay valid after the return. An unknown number, 5 for example, gives an empty span, and the
    // loops over it do nothing.
    switch (number) {
    case 0: return kGroup0;
    case 1: return kGroup1;
    case 2: return kGroup2;
    case 3: return kGroup3;
    case 4: return kGroup4;
    case 6: return kGroup6;
    default: return {};
    }
}

// The group that removes every registration of the object.
constexpr std::int32_t kAllGroups = 50;

}  // namespace

void QLTWAIN_KV582N_180100::dsAddObserver(std::int32_t number, const void* object) {
    auto& center = ns::NotificationCenter::defaultCenter();
    // The source itself is the observer key, which is what removal later goes by. The lambda keeps
    // a bare pointer to the source and its own copy of the handler, so the registrations must be
    // removed before the source is destroyed.
    for (const Observation& o : group(number))
        center.addObserver(this, std::string(o.name), object, [this, handler = o.handler](const ns::Notification& n) {
            (this->*handler)(n);
            // Runs after the handler, so that a wait that is woken finds the state the handler has
            // just changed. Waking first could let it check the old state and go back to waiting.
            wakeHostWaits();
        });
}

void QLTWAIN_KV582N_180100::dsRemoveObserver(std::int32_t number, const void* object) {
    auto& center = ns::NotificationCenter::defaultCenter();
    // Tested before the table is used, because 50 has no group there. It ignores the object and
    // drops everything registered under this source, whichever group it came from.
    if (number == kAllGroups) {
        center.removeObserver(this);
        return;
    }
    // Only the groups that are added per window are taken away one by one.
    if (number != 1 && number != 2) return;
    // The object must be the one given to dsAddObserver, as it is part of what identifies the
    // registration to remove.
    for (const Observation& o : group(number)) center.removeObserver(this, o.name, object);
}
