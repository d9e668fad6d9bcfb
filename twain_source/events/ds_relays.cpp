// Relays of the user interface's requests to the scan module, the answers given in place, and
// the one road of errors: intake, the error check, the paper retry and the message gate.
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/entry/ui_surface.h"
#include "twain_source/events/ds_events.h"

using namespace events;
using namespace ui_controller;

// ---- Relays: the same name and userInfo object, with the data source as sender ----

#define QL_RELAY(handler, name)                                                                     \
    void QLTWAIN_KV582N_180100::handler(const ns::Notification& n) {                                \
        ns::NotificationCenter::defaultCenter().post(std::string(ds::ntf::name), this, n.userInfo); \
    }

// A relay keeps the name, so only the sender tells the relayed post from the request itself. The
// userInfo is passed on as it came, also when it is empty.
QL_RELAY(viaDsPreview_Scan, kPreviewScan)
QL_RELAY(viaDscrop_Imageset2, kCropImageset2)
QL_RELAY(viaDsAuto_Crop2, kAutoCrop2)
QL_RELAY(viaDsStandardMode_Scan, kStandardModeScan)
QL_RELAY(viaDsMultiScanMode_Scan, kMultiScanModeScan)
QL_RELAY(viaDsAdvancedMode_Scan, kAdvancedModeScan)
QL_RELAY(viaDsZoom_Scan, kZoomScan)
QL_RELAY(viaDsScanModule_Backup2, kScanModuleBackup2)
QL_RELAY(viaDsScanModule_Resume2, kScanModuleResume2)
QL_RELAY(viaDsClear_Preview, kClearPreview)
QL_RELAY(viaDsSet_User_Gamma, kSetUserGamma)
QL_RELAY(viaDsExecuteCalibrationPost, kExecuteCalibrationPost)
QL_RELAY(viaDsExecuteScannerTestPost, kExecuteScannerTestPost)
QL_RELAY(viaDsSet_ShutOffLampTime, kSetShutOffLampTime)
QL_RELAY(viaDsUILessMode_Scan, kUILessModeScan)
QL_RELAY(viaDschangeInputSourcePost, kChangeInputSourcePost)
QL_RELAY(viaExecuteHSL, kExecuteHSL)
QL_RELAY(viaResizeBitmap, kResizeBitmap)
QL_RELAY(viaSetSilentSetting, kNcSetSilentSetting)
QL_RELAY(viaGetSilentSetting, kNcGetSilentSetting)
QL_RELAY(viaSetAutoPowerOffSetting, kNcSetAutoPowerOffSetting)
QL_RELAY(viaGetAutoPowerOffSetting, kNcGetAutoPowerOffSetting)

#undef QL_RELAY

void QLTWAIN_KV582N_180100::viaDsCancel_Scan(const ns::Notification&) {
    // Unlike the relays, the cancel carries no userInfo; whatever came with the request stops
    // here.
    ns::NotificationCenter::defaultCenter().post(std::string(ds::kCancelScan), this);
}

// ---- Answers in place ----
// A notification's sender is an identity only: the carrier is taken, type-checked, from the
// userInfo under "object" and must be the sender itself.

namespace {
template <class Carrier>
std::shared_ptr<Carrier> carrierOf(const ns::Notification& n) {
    // Returns null in three cases: no userInfo, no carrier of the wanted type under the key, or a
    // carrier that is not the sender. The sender pointer is only compared, never dereferenced, and
    // the shared pointer keeps the carrier alive while it is filled in.
    if (!n.userInfo) return nullptr;
    auto carrier = n.userInfo.get(kObject).objectAs<Carrier>();
    return carrier && carrier.get() == n.object ? carrier : nullptr;
}
}  // namespace

// The answer is written straight into the asker's own object and no reply is posted. A request
// without a valid carrier is ignored.
void QLTWAIN_KV582N_180100::setUILanguageNumNtf(const ns::Notification& n) {
    if (auto carrier = carrierOf<ZEZ1800_QLLanguageNum>(n)) carrier->setLanguageNum(mLangNumSuported);
}

void QLTWAIN_KV582N_180100::setUIDSBundleIDNtf(const ns::Notification& n) {
    if (auto carrier = carrierOf<ZEZ1800_QLLocalizedBundle>(n))
        carrier->setLocalizedBundleStr(std::string(ds::kTWAINID));
}

// ---- Error intake ----

void QLTWAIN_KV582N_180100::smErrorWillOccur(const ns::Notification&) {
    ds::withLock(DS_ERR_FORECAST_LOCK, [&] { mErrWillOccur = 1; });
}

void QLTWAIN_KV582N_180100::smErrorInfoObject(const ns::Notification& n) {
    // 1. and 2. The first report wins: others are dropped while it is taken in and handled.
    const bool taken = ds::withLock(DS_ERR_NOTIFY_LOCK, [&] {
        // The flag and the dictionary are set under one lock, so two reports arriving together
        // cannot both get through. A dropped report loses its number and details too.
        if (mErrorProcessing) return false;
        mErrorProcessing = 1;
        myAdfDic = n.userInfo;
        return true;
    });
    if (!taken) return;
    // 3.
    const cf::Value value = n.userInfo ? n.userInfo.get(kObject) : cf::Value();
    const cf::PointerRef* pointer = value.pointer();
    // A report whose block is missing or too short changes neither mDeviceError nor mErrNum; the
    // steps below then work with the number already stored.
    if (n.userInfo && mImageInfoDummy != 20 && pointer && pointer->address && pointer->size >= sizeof(TwainErrorInfo)) {
        TwainErrorInfo info;
        std::memcpy(&info, pointer->address, sizeof info);
        ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
            mDeviceError = info.message;
            mErrNum = {info.detail1, info.detail2, info.detail3};
        });
    }
    // 4.
    const std::int32_t error = ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mDeviceError; });
    // The 1224 of the dummy page has already been stored above, since the mark moves from 10 to 20
    // only here. While it stays at 20, reports no longer touch mDeviceError and start no check.
    if (mImageInfoDummy == 10 && error == kErrorFeederEmpty) mImageInfoDummy = 20;
    // 5.
    ds::withLock(DS_ERR_FORECAST_LOCK, [&] { mErrWillOccur = 0; });
    // 6. A running wait handles the error; after the dummy page's 1224 the feeder simply ran out.
    if (mMainLoopCount == 0 && mImageInfoDummy != 20) {
        // The dictionary is copied out so that the check, which may show dialogs, runs without
        // this lock. Reports that arrive meanwhile can then take the lock, find the flag set and
        // leave.
        const cf::Dictionary dic = ds::withLock(DS_ERR_NOTIFY_LOCK, [&] { return myAdfDic; });
        dsCheckError(dic, 0);
    }
    // Every path after the report was taken must come through here. A return added above would
    // leave the flag set, and all later reports would be dropped.
    ds::withLock(DS_ERR_NOTIFY_LOCK, [&] { mErrorProcessing = 0; });
}

void QLTWAIN_KV582N_180100::smModalDialogObject(const ns::Notification& n) {
    if (!n.userInfo) return;
    // The dialog's answer goes back through the memory the poster put under kObject, so that block
    // must stay valid during the call. Without a large enough block the message is still shown and
    // its answer is lost. The answer is -1 when the message gate refuses.
    const std::int32_t number = static_cast<std::int32_t>(n.userInfo.get(kErrorNumber).intValue());
    const std::int32_t zeros[3] = {0, 0, 0};
    const std::int32_t answer = dsShowMessageEx(number, nullptr, 1, zeros, 0);
    const cf::Value value = n.userInfo.get(kObject);
    const cf::PointerRef* pointer = value.pointer();
    if (pointer && pointer->address && pointer->size >= sizeof(std::int32_t))
        std::memcpy(pointer->address, &answer, sizeof answer);
}

// ---- The error check ----

// The error being checked and where the check goes next.
struct QLTWAIN_KV582N_180100::ErrorCheck {
    // Retry is an intermediate step: retryAfterCheckedError always turns it into CloseRequest or
    // Store, which is why dsCheckError tests Retry first and CloseRequest after it.
    enum class Step { Retry, CloseRequest, Store };
    // Starts as mDeviceError, is rewritten along the way and is written back at the end. 0 means
    // that the error has been dealt with.
    std::int32_t e;
    bool uiLess;
    // Taken once at the start, so a state change while a dialog is open does not switch the route
    // halfway.
    std::int16_t state;
    bool thumb = false;  // the frame picker is open
    std::int32_t r = 0;  // the paper retry's answer
    Step next = Step::Store;
};

// With entry 1 the progress window is closed first, errors in the loaded state are shown and a
// close request is made directly. Example: with the user interface enabled and no paper, a user
// who declines the retry gets r = 0 and e = kErrorEndQuietly from dsCheckPaper; Retry then becomes
// CloseRequest, and kErrorEndQuietly stays in mDeviceError.
void QLTWAIN_KV582N_180100::dsCheckError(cf::Dictionary dic, std::int32_t entry) {
    // 1.
    if (entry == 1) uimCloseProgress();
    ErrorCheck c{ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mDeviceError; }), mIsUILessMode != 0, mCurrentState};
    // 2.
    const bool skipToStore = rewriteCheckedError(c);
    // 3.
    c.thumb = mCalledOpenThumbUI != 0;
    if (!skipToStore) {
        if (c.state == ds::kStateLoaded) {
            if (entry == 1) showCheckedError(c.e, 0, 2);
            c.next = ErrorCheck::Step::Store;
        } else if (c.state == ds::kStateEnabled) {
            decideErrorWhileEnabled(c);
        } else {
            decideErrorInOtherStates(c);
        }
    }
    // 4.
    if (c.next == ErrorCheck::Step::Retry) retryAfterCheckedError(c, dic);
    // 5.
    if (c.next == ErrorCheck::Step::CloseRequest) requestCloseAfterError(c, entry);
    // 6. An error handled away is cleared; one that was shown stays set.
    ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
        // A zero is left alone because dsCheckPaper clears mDeviceError before a retry. Example:
        // 1421 in UI-less mode is stored as 1422 here.
        if (mDeviceError != 0 && mDeviceError != c.e) mDeviceError = c.e;
    });
}

// The details are copied under the lock and the message is shown after it is released. The user's
// answer is not used; opt is the value left in the message gate.
void QLTWAIN_KV582N_180100::showCheckedError(std::int32_t e, std::int32_t num, std::int32_t opt) {
    const std::array<std::int32_t, 3> n = ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mErrNum; });
    dsShowMessageEx(e, nullptr, num, n.data(), opt);
}

// True sends the check straight to the write-back, with no message, retry or close request. The
// other rewrites matter because the later decisions compare the new number.
bool QLTWAIN_KV582N_180100::rewriteCheckedError(ErrorCheck& c) {
    std::int32_t& e = c.e;
    switch (e) {
    case kErrorNoPaper:
        // 1252 no longer matches kErrorNoPaper, so the paper retry is not offered and the error
        // takes the general branch.
        if (c.uiLess && mPullPush != 1) e = 1252;
        return false;
    case 1326:
        if (c.uiLess && mAutoScan) e = 1104;
        return false;
    case 1421:
        if (c.uiLess) e = 1422;
        return false;
    case 1629:
        // 1711 lies in the 1700 to 1799 range, so dsShowMessageEx treats it as a network error
        // with follow-up messages; 1629 would get a plain one.
        if (mNetworkSupported == 1) e = 1711;
        return false;
    case kErrorCancelFeeder:
        e = kErrorCancelled;
        // Replaces the reported details, so the cancel message is shown with these numbers.
        ds::withLock(DS_ERR_NUMBER_LOCK, [&] { mErrNum = {2, 111, 0}; });
        return false;
    case kErrorNotPrepared:
    case kErrorNoRoom: {
        const std::int32_t first = ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mErrNum[0]; });
        if (std::find(kCorrectionEngineDetails.begin(), kCorrectionEngineDetails.end(), first) !=
            kCorrectionEngineDetails.end())
            e = e == kErrorNotPrepared ? kErrorEngineStopped : kErrorEngineFailed;
        return false;
    }
    case kErrorQuietWindow:
    case kErrorQuietWindow2:
        if (!c.uiLess) {
            // With a user interface the error disappears without a message: the 0 is written back
            // to mDeviceError. In UI-less mode it becomes kErrorEndQuietly instead, which is also
            // not shown but stays distinguishable from success.
            e = 0;
            mNeedResultWindow = 0;
            return true;
        }
        e = kErrorEndQuietly;
        return false;
    case kErrorNothing: return true;
    default: return false;
    }
}

void QLTWAIN_KV582N_180100::decideErrorWhileEnabled(ErrorCheck& c) {
    std::int32_t& e = c.e;
    // With the frame picker open these two errors fall through to the last branch, which ends in a
    // close request. Here the message leaves the gate open (opt 0), and the number survives only
    // if a transfer is ready.
    if ((e == 1104 || e == kErrorFeederEmpty) && !c.thumb) {
        showCheckedError(e, 1, 0);
        if (!mIsTransferReady) e = 0;
        if (mNeedResultWindow) {
            dsMainWindowControl(0);
            mNeedResultWindow = 0;
        }
        c.next = ErrorCheck::Step::Store;
    } else if (e == kErrorNoPaper) {
        c.r = dsCheckPaper(&e);
        c.next = ErrorCheck::Step::Retry;
    } else if (e == kErrorEndQuietly) {
        if (c.thumb) {
            c.next = ErrorCheck::Step::CloseRequest;
        } else {
            if (!mIsTransferReady) e = 0;
            mNeedResultWindow = 0;
            c.next = ErrorCheck::Step::Store;
        }
    } else {
        showCheckedError(e, 1, 2);
        // No retry was offered, so r = 0 makes retryAfterCheckedError choose CloseRequest in this
        // state.
        c.r = 0;
        c.next = ErrorCheck::Step::Retry;
    }
}

// None of these routes leads to a close request, since that needs the enabled state. The empty
// branch for kErrorEndQuietly is needed: without it the last branch would show a message.
void QLTWAIN_KV582N_180100::decideErrorInOtherStates(ErrorCheck& c) {
    std::int32_t& e = c.e;
    if (e == kErrorNoPaper) {
        c.r = dsCheckPaper(&e);
        c.next = ErrorCheck::Step::Retry;
    } else if (e == kErrorFeederEmpty) {
        // In a multi-page job the feeder running empty is reported only up to the first document:
        // with mDoingDSdocument at 2 nothing is shown, but the error stays set.
        if (!(mMultiPage == 1 && mDoingDSdocument > 1)) showCheckedError(e, 0, 2);
    } else if (e == kErrorCancelled) {
        showCheckedError(e, 0, 2);
    } else if (e == kErrorEndQuietly) {
    } else {
        showCheckedError(e, 0, 2);
        c.r = 0;
        c.next = ErrorCheck::Step::Retry;
    }
}

void QLTWAIN_KV582N_180100::retryAfterCheckedError(ErrorCheck& c, const cf::Dictionary& dic) {
    c.next = ErrorCheck::Step::Store;
    if (c.state == ds::kStateLoaded) return;
    if (c.r == 1) {
        c.e = 0;
        // Reset before the scan is started again, so that a mark set by the new scan is not wiped
        // out.
        ds::withLock(DS_NTC_STATE_SM_LOCK, [&] { mReceivedSMnc = 0; });
        if (!c.uiLess) {
            ns::NotificationCenter::defaultCenter().post(kScanRetryStartPost, this);
        } else {
            std::lock_guard<std::mutex> guard(mRecoveryLock);
            // The dictionary is captured by value because the thread outlives this call. The
            // object is captured as a bare pointer, so joinRecoveryThreads must finish before it
            // is destroyed.
            mRecoveryThreads.emplace_back([this, dic] { dsPostNCThread(dic); });
        }
    } else if (c.state == ds::kStateEnabled) {
        c.next = ErrorCheck::Step::CloseRequest;
    }
}

void QLTWAIN_KV582N_180100::requestCloseAfterError(const ErrorCheck& c, std::int32_t entry) {
    if (!(c.state == ds::kStateEnabled && (!c.uiLess || c.thumb) && !mCalledCloseDSReq)) return;
    if (entry == 1) {
        dsInvokeCloseDSReq();
    } else {
        QLTWAIN_KV582N_180100* self = this;
        // For other entries the request is left to the main run loop instead of being made inside
        // this call.
        keepDelayedCallback(ns::RunLoop::main().addTimer(0.0, false, [self] { self->dsInvokeCloseDSReq(); }));
    }
    // Set as soon as the request is queued, not when the timer fires, so a second error in between
    // does not queue another one.
    mCalledCloseDSReq = 1;
}

// Body of a recovery thread: it restarts the scan with the same notification that
// viaDsStandardMode_Scan relays, carrying the dictionary given to the error check.
void QLTWAIN_KV582N_180100::dsPostNCThread(cf::Dictionary dic) {
    ns::RunLoop::current().runOnce(0.0);
    ns::NotificationCenter::defaultCenter().post(std::string(ds::ntf::kStandardModeScan), this, dic);
}

void QLTWAIN_KV582N_180100::joinRecoveryThreads() {
    std::vector<std::thread> threads;
    {
        // The list is emptied under the lock but joined outside it, so a thread still running can
        // reach code that adds another recovery thread without a deadlock. It must not be called
        // from a recovery thread, which cannot join itself.
        std::lock_guard<std::mutex> guard(mRecoveryLock);
        threads.swap(mRecoveryThreads);
    }
    for (auto& t : threads)
        if (t.joinable()) t.join();
}

std::int32_t QLTWAIN_KV582N_180100::dsCheckPaper(std::int32_t* error) {
    // 1.
    ds::withLock(DS_ERR_NUMBER_LOCK, [&] { mDeviceError = 0; });
    const std::array<std::int32_t, 3> n = ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mErrNum; });
    // Kept apart from *error, which is overwritten at the end, so each repeat shows the same
    // number.
    const std::int32_t number = error ? *error : kErrorNoPaper;
    // 2. and 3.
    std::int32_t answer = dsShowMessageEx(number, nullptr, 1, n.data(), 2);
    while (answer == 1) {
        // The message just answered left the gate at 2. Without this reset the next one would be
        // refused with -1, and the loop would end as if the user had given up.
        mShowErrorDialog = 0;
        if (checkADFPaperStatus() != 0) return 1;
        answer = dsShowMessageEx(number, nullptr, 1, n.data(), 2);
    }
    // 4.
    ds::withLock(DS_ERR_NUMBER_LOCK, [&] { mDeviceError = kErrorEndQuietly; });
    if (error) *error = kErrorEndQuietly;
    return 0;
}

// ---- Messages ----

std::int32_t QLTWAIN_KV582N_180100::dsShowMessageEx(std::int32_t number, const void* str, std::int32_t num,
                                                    const std::int32_t* info, std::int32_t opt) {
    // 1. and 2.
    if (mShowErrorDialog > 0) return -1;
    if (appManipulation(7)) return -1;
    // 3.
    if (mNetworkSupported == 1 && mIsUILessMode) {
        // These numbers are answered with -1 and never shown: 1213 stays quiet, 1214 does not. The
        // test stands before the gate is claimed, as a return after that would leave it shut.
        static constexpr std::int32_t kPanelQuiet[] = {1213, 1217, 1224, 1230, 1231, 1232, 1239, 1248, 1250, 1251};
        if (mPullPush == 1) {
            for (std::int32_t quiet : kPanelQuiet)
                if (quiet == number) return -1;
        } else if (mPullPush == 0 && number == kErrorFeederEmpty && appManipulation(11)) {
            return -1;
        }
    }
    // 4. Only one message at a time, also between threads.
    std::int16_t open = 0;
    // Two threads can both pass the first test, but only one can change 0 to 1. From here on the
    // code must reach the final store of opt: 0 opens the gate again, while 2 keeps it shut until
    // someone resets it.
    if (!mShowErrorDialog.compare_exchange_strong(open, 1)) return -1;
    cf::Dictionary d;
    d.set(kErrorID, number);
    // A non-null info must point to at least three numbers; null gives zeros.
    d.set(kErrorNum1, info ? info[0] : 0);
    d.set(kErrorNum2, info ? info[1] : 0);
    d.set(kErrorNum3, info ? info[2] : 0);
    if (str) d.set(kErrorText, std::string(static_cast<const char*>(str)));
    const auto ask = [&](const cf::Dictionary& request, std::int32_t kind) {
        // Without a controller the answer is -1, the same as for a refused message.
        return myUIController ? myUIController->uiControlMessage(request, kind) : -1;
    };
    const auto followUp = [&](std::optional<std::int32_t> id) {
        cf::Dictionary f;
        if (id) f.set(kErrorID, *id);
        return ask(f, kShowMessageAndNumber);
    };
    std::int32_t result;
    // 5.
    if (number >= 1700 && number <= 1799) {
        d.set(kErrorType, mModelYear > 2010 ? 1 : 0);
        // Answers 2 and 3 ask for a second message, whose answer becomes the result; others are
        // returned as they are. For answer 2 the model year picks the number: 2012 gives 1715,
        // 2009 gives 1713 and 2005 gives 1705.
        const std::int32_t a = ask(d, kNetworkErrorMessage);
        if (a != 2 && a != 3)
            result = a;
        else if (a == 3)
            result = followUp(1208);
        else
            result = followUp(mModelYear >= 2011 ? 1715 : mModelYear >= 2008 ? 1713 : 1705);
    } else if (number >= 9000 && number <= 9099) {
        // Works like the network range, but for answer 2 on models before 2011 the follow-up
        // carries no error number at all.
        const std::int32_t a = ask(d, kShowMessageAndNumberWait);
        if (a != 2 && a != 3)
            result = a;
        else if (a == 3)
            result = followUp(1208);
        else
            result = followUp(mModelYear >= 2011 ? std::optional<std::int32_t>(1715) : std::nullopt);
    } else {
        result = ask(d, num == 1 ? kShowMessageAndNumberWait : kShowMessageAndNumber);
    }
    // 6.
    mShowErrorDialog = static_cast<std::int16_t>(opt);
    return result;
}

TW_UINT16 QLTWAIN_KV582N_180100::dsGetErrorInfo() {
    // Only reads the error, so repeated calls agree until it changes. A declined paper retry
    // leaves kErrorEndQuietly and gives TWRC_CANCEL, while 1711 gives TWRC_FAILURE. On success
    // mConditionCode keeps its earlier value.
    const std::int32_t e = ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mDeviceError; });
    if (e == 0) return TWRC_SUCCESS;
    if (e == kErrorFeederEmpty || e == kErrorCancelled || e == kErrorCancelFeeder || e == kErrorEndQuietly) {
        mConditionCode = TWCC_SUCCESS;
        return TWRC_CANCEL;
    }
    mConditionCode = TWCC_OPERATIONERROR;
    return TWRC_FAILURE;
}
