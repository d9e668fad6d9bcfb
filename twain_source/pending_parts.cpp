// Operations of the data source whose own code comes with later work. Each answers as the source
// does while that piece is absent; the work that brings the piece replaces its stub here.
#include <chrono>

#include "platform/ns/clock.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"
#include "twain_source/entry/ds_alm_data.h"
#include "twain_source/entry/ds_perform_method.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"

// Until the event pump and the user-interface controller exist, no wait or request holds the
// host's thread.
void QLTWAIN_KV582N_180100::sendCheckProcessingStatus() {}

// Until enabling, pending transfers and the transfer set-ups exist, each of their triplets is
// refused: out of its states as a sequence error, in them as not handled.
TW_UINT16 QLTWAIN_KV582N_180100::controlPendingXfers(pTW_IDENTITY, TW_UINT16 MSG, pTW_PENDINGXFERS) {
    const auto s = mCurrentState;
    switch (MSG) {
    case MSG_GET:
        return fail(s == 35 ? TWCC_SEQERROR : TWCC_BADPROTOCOL);
    case MSG_ENDXFER:
        return fail(s == 60 || s == 70 ? TWCC_BADPROTOCOL : TWCC_SEQERROR);
    case MSG_RESET:
        return fail(s == 50 || s == 60 ? TWCC_BADPROTOCOL : TWCC_SEQERROR);
    default:
        return fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 QLTWAIN_KV582N_180100::controlSetupMemXfer(pTW_IDENTITY, TW_UINT16 MSG, pTW_SETUPMEMXFER) {
    if (MSG != MSG_GET) return fail(TWCC_BADPROTOCOL);
    return fail(mCurrentState >= 40 && mCurrentState <= 60 ? TWCC_BADPROTOCOL : TWCC_SEQERROR);
}

TW_UINT16 QLTWAIN_KV582N_180100::controlUserInterface(pTW_IDENTITY, TW_UINT16 MSG, pTW_USERINTERFACE) {
    switch (MSG) {
    case MSG_ENABLEDS:
        return fail(mCurrentState == 40 ? TWCC_BADPROTOCOL : TWCC_SEQERROR);
    case MSG_DISABLEDS:
        return fail(mCurrentState == 50 ? TWCC_BADPROTOCOL : TWCC_SEQERROR);
    default:
        return fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 QLTWAIN_KV582N_180100::controlSetupFileXfer2(pTW_IDENTITY, TW_UINT16 MSG, pTW_SETUPFILEXFER2) {
    switch (MSG) {
    case MSG_GET:
    case MSG_GETDEFAULT:
    case MSG_SET:
    case MSG_RESET:
        return fail(mCurrentState >= 40 && mCurrentState <= 60 ? TWCC_BADPROTOCOL : TWCC_SEQERROR);
    default:
        return fail(TWCC_BADPROTOCOL);
    }
}

// Until image information and the transfers exist, no transfer can be ready.
TW_UINT16 QLTWAIN_KV582N_180100::image(pTW_IDENTITY, TW_UINT16, TW_UINT16, TW_MEMREF, const std::string&) {
    return fail(mCurrentState == 60 || mCurrentState == 70 ? TWCC_BADPROTOCOL : TWCC_SEQERROR);
}

// Observer handlers whose work comes with later pieces; until then a notification changes nothing.
#define QL_PENDING_HANDLER(name) \
    void QLTWAIN_KV582N_180100::name(const ns::Notification&) {}

// The progress window's close request, handled with the scan-module events.
QL_PENDING_HANDLER(dsCloseProgressWin)

// The windows' close buttons and results, handled with the scan-module events; the usage-log
// counters of the user interface, handled by the usage log.
QL_PENDING_HANDLER(uiCloseButton)
QL_PENDING_HANDLER(uiLessCloseButton)
QL_PENDING_HANDLER(uiResultWindow)
QL_PENDING_HANDLER(uiCloseResultWin)
QL_PENDING_HANDLER(uiCloseSelectWin)
QL_PENDING_HANDLER(uiAlmNotify)

// The user interface's requests, relayed to the scan module by the relays.
QL_PENDING_HANDLER(viaDsPreview_Scan)
QL_PENDING_HANDLER(viaDscrop_Imageset2)
QL_PENDING_HANDLER(viaDsAuto_Crop2)
QL_PENDING_HANDLER(viaDsStandardMode_Scan)
QL_PENDING_HANDLER(viaDsMultiScanMode_Scan)
QL_PENDING_HANDLER(viaDsAdvancedMode_Scan)
QL_PENDING_HANDLER(viaDsZoom_Scan)
QL_PENDING_HANDLER(viaDsScanModule_Backup2)
QL_PENDING_HANDLER(viaDsScanModule_Resume2)
QL_PENDING_HANDLER(viaDsClear_Preview)
QL_PENDING_HANDLER(viaDsSet_User_Gamma)
QL_PENDING_HANDLER(viaDsExecuteCalibrationPost)
QL_PENDING_HANDLER(viaDsExecuteScannerTestPost)
QL_PENDING_HANDLER(viaDsSet_ShutOffLampTime)
QL_PENDING_HANDLER(viaDsUILessMode_Scan)
QL_PENDING_HANDLER(viaDschangeInputSourcePost)
QL_PENDING_HANDLER(viaExecuteHSL)
QL_PENDING_HANDLER(viaResizeBitmap)
QL_PENDING_HANDLER(viaSetSilentSetting)
QL_PENDING_HANDLER(viaGetSilentSetting)
QL_PENDING_HANDLER(viaSetAutoPowerOffSetting)
QL_PENDING_HANDLER(viaGetAutoPowerOffSetting)
QL_PENDING_HANDLER(viaDsCancel_Scan)

// The language and bundle questions, answered by the relays.
QL_PENDING_HANDLER(setUILanguageNumNtf)
QL_PENDING_HANDLER(setUIDSBundleIDNtf)

// The scan module's events and its requests to the windows, handled with the scan-module events;
// its usage counters, handled by the usage log.
QL_PENDING_HANDLER(smDocumentStart)
QL_PENDING_HANDLER(smDocumentEnd)
QL_PENDING_HANDLER(smPageStartObject)
QL_PENDING_HANDLER(smPageEnd)
QL_PENDING_HANDLER(smImageInfo)
QL_PENDING_HANDLER(smImageInfoDummy)
QL_PENDING_HANDLER(smModalDialogObject)
QL_PENDING_HANDLER(smStartNoSleep)
QL_PENDING_HANDLER(smStopNoSleep)
QL_PENDING_HANDLER(smUpdateReadPushButton)
QL_PENDING_HANDLER(smAlmNotify)
QL_PENDING_HANDLER(createMainWindowNtf)
QL_PENDING_HANDLER(showMainWindowNtf)
QL_PENDING_HANDLER(closeMainWindowNtf)
QL_PENDING_HANDLER(terminateMainWindowNtf)
QL_PENDING_HANDLER(setInitSettingNtf)
QL_PENDING_HANDLER(setPreviewDataNtf)
QL_PENDING_HANDLER(setPreviewMakeSizeNtf)
QL_PENDING_HANDLER(drawPreviewAreaNtf)
QL_PENDING_HANDLER(endPreviewNtf)
QL_PENDING_HANDLER(endScanNtf)
QL_PENDING_HANDLER(ManualCalibrationErrorNtf)
QL_PENDING_HANDLER(createProgressWindowNtf)
QL_PENDING_HANDLER(showProgressWindowNtf)
QL_PENDING_HANDLER(closeProgressWindowNtf)
QL_PENDING_HANDLER(releaseProgressWindowNtf)
QL_PENDING_HANDLER(setInformationDataNtf)
QL_PENDING_HANDLER(setPercentageNtf)
QL_PENDING_HANDLER(setScanningInfoNtf)
QL_PENDING_HANDLER(setEstimatedRemainingTimeNtf)
QL_PENDING_HANDLER(setMessageFieldInfoNtf)
QL_PENDING_HANDLER(displayCalibrationProcWindowNtf)
QL_PENDING_HANDLER(closeCalibrationProcWindowNtf)
QL_PENDING_HANDLER(displayScannerConnectWindowNtf)
QL_PENDING_HANDLER(closeScannerConnectWindowNtf)

// The host's termination, handled by the host-thread waits.
QL_PENDING_HANDLER(getTerminateApp)

#undef QL_PENDING_HANDLER

// ---- Until the error checks exist, the pending error is shown as it stands ----
void QLTWAIN_KV582N_180100::dsCheckError(cf::Dictionary, std::int32_t) {
    std::int32_t error = 0;
    std::array<std::int32_t, 3> numbers{};
    ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
        error = mDeviceError;
        numbers = mErrNum;
    });
    if (error == 0 || !myUIController) return;
    cf::Dictionary request;
    request.set(ui_controller::kErrorID, error);
    request.set(ui_controller::kErrorNum1, numbers[0]);
    request.set(ui_controller::kErrorNum2, numbers[1]);
    request.set(ui_controller::kErrorNum3, numbers[2]);
    myUIController->uiControlMessage(request, ui_controller::kShowMessageAndNumber);
}

// Until the error intake exists, a report only sets the pending error and ends its forecast; a
// running wait handles it, else it is shown.
void QLTWAIN_KV582N_180100::smErrorInfoObject(const ns::Notification& notification) {
    const cf::Value value = notification.userInfo ? notification.userInfo.get(sm::kObject) : cf::Value();
    const cf::PointerRef* pointer = value.pointer();
    if (!pointer || !pointer->address || pointer->size != sizeof(TwainErrorInfo)) return;
    const auto* info = static_cast<const TwainErrorInfo*>(pointer->address);
    ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
        mDeviceError = info->message;
        mErrNum = {info->detail1, info->detail2, info->detail3};
    });
    ds::withLock(DS_ERR_FORECAST_LOCK, [&] { mErrWillOccur = 0; });
    if (mMainLoopCount != 0) return;
    dsCheckError(notification.userInfo, 0);
}

void QLTWAIN_KV582N_180100::smErrorWillOccur(const ns::Notification&) {
    ds::withLock(DS_ERR_FORECAST_LOCK, [&] { mErrWillOccur = 1; });
}

// Until the event waits exist: no window or document is waited for, and kind 10 waits for the scan
// module to stop scanning, pumping the main thread's queued work.
std::int16_t QLTWAIN_KV582N_180100::dsWaitForNextEvent(std::int32_t kind) {
    if (kind != 10) return 0;
    while (mySMInterface && mySMInterface->NowScanning() != 0) {
        if (myPMethod) myPMethod->performMethods();
        ns::sleepFor(std::chrono::milliseconds(10));
    }
    return 0;
}

// Until enabling exists, no scan can have been started that needs ending.
void QLTWAIN_KV582N_180100::dsEndScan(std::int32_t) {}

// Until the usage log exists, the keeper holds no record.
std::int32_t DSALMData_KV582N_180100::readAppLogInfo(const std::string&) { return 0; }
void DSALMData_KV582N_180100::updateALMInfoByDS(const cf::Dictionary&) {}

// Until the controller's queue exists, only messages reach the user interface (called directly);
// no window or module is made and no other request does anything.
std::shared_ptr<ZEZ1800_UserInterfaceModule> UIController_KV582N_180100::initUIM(const cf::Dictionary&) {
    return nullptr;
}
std::shared_ptr<ZEZ1800_ProgressWindow> UIController_KV582N_180100::initProgress(const cf::Dictionary&) {
    return nullptr;
}
std::shared_ptr<ZEZ1800_ProgressWindow> UIController_KV582N_180100::initConnectWin() { return nullptr; }
void UIController_KV582N_180100::uiClearCounter() {}
void UIController_KV582N_180100::checkProcessingStatus() {}
void UIController_KV582N_180100::uiControlMethod(cf::Dictionary, std::int32_t) {}
void UIController_KV582N_180100::uiControlNotification(cf::Dictionary, std::int32_t) {}
void UIController_KV582N_180100::uiControlSystemEvent(cf::Dictionary, std::int32_t) {}
void UIController_KV582N_180100::uiControlEvent(const std::shared_ptr<ZEZ1800_progressCancelStatus>&, std::int32_t) {}

// Until the processing token exists, nothing marks a pump to be let go.
void DSPerformMethod_KV582N_180100::checkProcessingStatus() {}
