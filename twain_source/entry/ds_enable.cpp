// The control triplets between open and close: enabling and disabling the source, the
// pending-transfers triplet that decides whether another page or document follows, the two
// transfer set-up queries; and ending the scan module's page and switching the main window's
// controls.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ns/clock.h"
#include "platform/ns/notification_center.h"
#include "scan_module/session/scan_interface.h"
#include "twain_source/entry/ds_file_mgr.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/events/ds_events.h"
#include "twain_source/transfers/ds_transfer_rows.h"

using namespace events;

namespace {

using scaninfo::kADFPrefetch;
using sm::kInitFile;
using sm::kShutOffLampTime;
constexpr char kDeviceNameTitle[] = "DeviceNameTitle";
// The leading space belongs to the suffix, so that cutting it leaves no blank at the end of the
// name.
constexpr char kNetworkSuffix[] = " Network";
// The default name of a file transfer, in the user's private temporary folder: a fixed name in a
// folder every user writes could be planted beforehand.
constexpr char kDefaultTransferFile[] = "Quillora.jpg";

// Stored as the device error when no scan request can be built for the film frame picker.
constexpr std::int32_t kErrorRefused = 1110;
// The two count marks share the field of the real page count. As signed 16-bit values they are -2
// and -3, so they differ from 0 (no more pages) and from -1 (more pages, number unknown), and each
// test for a further page must rule them out through isCountMark.
constexpr std::int16_t kCountScanError = static_cast<std::int16_t>(65534);
constexpr std::int16_t kCountNoRoom = static_cast<std::int16_t>(65533);
constexpr std::int32_t kNextDocumentMode = 1307;
constexpr std::int16_t kDocEnded = 16;

// How long the end of a document waits for the scan module's error before giving up on it.
constexpr auto kErrorWaitLimit = std::chrono::seconds(30);
// At this step a full wait of 30 seconds takes about 300 sleeps.
constexpr auto kErrorWaitPoll = std::chrono::milliseconds(100);

// Least sizes in bytes for one-bit pages, used for hosts that appManipulation(16) picks out: this
// one for the smallest buffer, the next for the largest and the preferred one.
constexpr std::uint32_t kQuestion16MinBW = 4096;
constexpr std::uint32_t kQuestion16Min = 65536;
constexpr std::uint32_t kBufferCap = 1048576;

// Cuts the suffix only at the very end of the name. sizeof counts the closing zero, hence the
// minus 1: the suffix has 8 characters, so "Scanner Network" with 15 is compared from position 7
// and becomes "Scanner". A shorter name is returned as it is; without the size test the start
// position would wrap around.
std::string withoutNetworkSuffix(std::string name) {
    const std::size_t n = sizeof kNetworkSuffix - 1;
    if (name.size() >= n && name.compare(name.size() - n, n, kNetworkSuffix) == 0) name.resize(name.size() - n);
    return name;
}

// Gives a snapshot taken under the lock: the error may change as soon as the lock is released, so
// code that stores an error on the strength of an empty field must look again under the lock.
std::int32_t pendingDeviceError(QLTWAIN_KV582N_180100& ds) {
    return ds::withLock(ds.DS_ERR_NUMBER_LOCK, [&] { return ds.mDeviceError; });
}

// The device name of an identity's C string.
std::string identityString(const TW_STR32& field) { return std::string(field, strnlen(field, sizeof field)); }

}  // namespace

// ---- User interface ----

TW_UINT16 QLTWAIN_KV582N_180100::controlUserInterface(pTW_IDENTITY, TW_UINT16 MSG, pTW_USERINTERFACE ui) {
    // Disabling is handled before the null check because it needs no structure; only enabling
    // reads and writes one.
    if (MSG == MSG_DISABLEDS) return disableDS();
    if (MSG != MSG_ENABLEDS) return fail(TWCC_BADPROTOCOL);
    if (!ui) return fail(TWCC_BADVALUE);
    return enableDS(*ui);
}

// Closes the windows and resets the source whatever the state is, and uses the state only for the
// answer. A disable in the transfer-ready state without a device error therefore still closes the
// window and runs dsReset, but answers a sequence error and leaves the state as it was.
TW_UINT16 QLTWAIN_KV582N_180100::disableDS() {
    // 1.
    mResetXferReady = 1;
    mResetCloseDSReq = 1;
    // 2.
    if ((mIsUILessMode || mDeviceFunction == 0) && myUIController)
        myUIController->uiControlSystemEvent(cf::Dictionary::null(), 1001);
    // 3.
    if (mNeedShowErrDlg) {
        dsCheckError(cf::Dictionary::null(), 1);
        mNeedShowErrDlg = 0;
    }
    uimCloseWindow();
    // 4. and 5.
    TW_UINT16 rc = TWRC_SUCCESS;
    // A pending device error opens a way back to the open state from any state, so that a host
    // stuck in a failed transfer can still disable the source.
    if (mCurrentState == ds::kStateEnabled || pendingDeviceError(*this) != 0)
        mCurrentState = ds::kStateOpen;
    else
        rc = fail(TWCC_SEQERROR);
    dsReset();
    return rc;
}

// Clears the flags that a disable or a reset sets, reports an error held back earlier, and only
// then checks the state. The enabled state is set before the interface opens because the way
// without a window can move on to transfer-ready within that call; set afterwards, it would undo
// that step.
TW_UINT16 QLTWAIN_KV582N_180100::enableDS(TW_USERINTERFACE& ui) {
    // 1.
    mResetXferReady = 0;
    mResetCloseDSReq = 0;
    mAppWillTerminate = 0;
    mCancelEventMode = appManipulation(23) ? 1 : 0;
    // 2.
    if (!(ui.ShowUI && mDeviceFunction == 1) && myUIController)
        myUIController->uiControlSystemEvent(cf::Dictionary::null(), 1000);
    // 3.
    if (mSkipOpenDsErr) {
        // The flag is cleared once the error has been shown, so only this enable is refused for it
        // and the next one goes on to the state check.
        dsCheckError(cf::Dictionary::null(), 1);
        mSkipOpenDsErr = 0;
        return fail(TWCC_OPERATIONERROR);
    }
    // 4.
    if (mCurrentState != ds::kStateOpen || pendingDeviceError(*this) != 0) {
        // The two activation flags are set on the refused path just as on the way that opened an
        // interface.
        if (appManipulation(19)) mActivateForMemxfer = 1;
        if (appManipulation(20)) mActivateForMainWin = 1;
        return fail(TWCC_SEQERROR);
    }
    // 5.
    mCurrentState = ds::kStateEnabled;
    // 6. and 7.
    const TW_UINT16 result = ui.ShowUI ? openMainUserInterface(ui) : enableWithoutUserInterface(ui);
    // 8.
    if (appManipulation(19)) mActivateForMemxfer = 1;
    if (appManipulation(20)) mActivateForMainWin = 1;
    // 9. A transfer-ready signal that reached no host leaves the source enabled, not ready, and
    // the failure's code for the status query.
    if (result != TWRC_SUCCESS) {
        mCurrentState = ds::kStateEnabled;
        mIsTransferReady = 0;
        return fail(TWCC_OPERATIONERROR);
    }
    mCalledEnableDsCmd = 1;
    return TWRC_SUCCESS;
}

// Makes the user-interface module at most once while myUIM is set, so the title and the prefetch
// setting of the first call stay in force and a later call with another title choice changes
// nothing. When the controller gives no module back, no observer is added and the next call tries
// again.
void QLTWAIN_KV582N_180100::createUIModule(bool withTitle) {
    if (myUIM || !myUIController) return;
    cf::Dictionary request;
    request.set(kADFPrefetch, static_cast<std::int32_t>(mAdfAsyncroRead));
    if (withTitle) request.set(kDeviceNameTitle, withoutNetworkSuffix(identityString(mQLDSIdentity.ProductName)));
    myUIM = myUIController->initUIM(request);
    if (myUIM) dsAddObserver(1, myUIM.get());
}

// Without a user interface the window waits for something to show: a scan that ends first loads
// no window and no text.
void QLTWAIN_KV582N_180100::createProgressWindow(bool onDemand) {
    // An existing window is kept, even when this call asks for the other way of loading it.
    if (myProgress || !mShowIndicators || !myUIController) return;
    cf::Dictionary settings;
    settings.set(kInitFile, mUIMInitPathStr);
    myProgress = onDemand ? myUIController->initProgressOnDemand(settings) : myUIController->initProgress(settings);
    if (myProgress) dsAddObserver(2, myProgress.get());
}

// The controller is called both before and after the scan module opens its side, with 0 and then
// 1, so the order of the three calls matters. A missing controller or scan module just skips its
// steps; the answer is success all the same.
TW_UINT16 QLTWAIN_KV582N_180100::openMainUserInterface(TW_USERINTERFACE& ui) {
    ui.ModalUI = 0;
    mIsUILessMode = 0;
    createUIModule(true);
    createProgressWindow(false);
    if (myUIController) myUIController->uiControlMethod(cf::Dictionary::null(), 0);
    if (mySMInterface) mySMInterface->OpenUserInterface(0);
    if (myUIController) myUIController->uiControlMethod(cf::Dictionary::null(), 1);
    mCalledOpenMainUI = 1;
    return TWRC_SUCCESS;
}

// Two ways lead out. An ordinary source signals transfer-ready at once, before this method has
// asked for any scan. With film mode 4 or film scan 1 the frame picker opens instead, and the
// method returns without a ready signal, so the state stays enabled for now.
TW_UINT16 QLTWAIN_KV582N_180100::enableWithoutUserInterface(TW_USERINTERFACE& ui) {
    ui.ModalUI = 0;
    mIsUILessMode = 1;
    createProgressWindow(true);
    cf::Dictionary lamp;
    lamp.set(kShutOffLampTime, getLampOffTime());
    // Posted before the film check, so the lamp time goes out on both ways.
    ns::NotificationCenter::defaultCenter().post(std::string(ds::ntf::kSetShutOffLampTime), this, lamp);
    if (!(mFilmMode == 4 || mFilmScan == 1)) return dsInvokeXferReady();
    // The film frame picker.
    createUIModule(false);
    if (mySMInterface) mySMInterface->OpenUserInterface(1);
    std::unique_ptr<ScanInfo> request = getScanInfoForSM();
    if (!request) {
        // Without a request the picker has nothing to work on. The error is stored before the
        // ready signal goes out, so it is already in place when the host reacts to the signal.
        ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
            mDeviceError = kErrorRefused;
            mErrNum = {0, 0, 0};
        });
        return dsInvokeXferReady();
    }
    const cf::Dictionary dic = TWAIN_CreateDictionary_ScanInfo(*request);
    Free_ScanInfo(request);
    if (myUIController) myUIController->uiControlMethod(dic, 11);
    mCalledOpenThumbUI = 1;
    return TWRC_SUCCESS;
}

// ---- Pending transfers ----

namespace {

// Waits, on the replaceable clock, until the scan module has stored an error; false when none came
// within the limit.
bool waitForDeviceError(QLTWAIN_KV582N_180100& ds) {
    // Each round looks at the error before the time. An error already stored returns without a
    // sleep, and one that came during the last sleep still counts although the limit has passed.
    const auto deadline = ns::currentClock().now() + kErrorWaitLimit;
    for (;;) {
        if (ds::withLock(ds.DS_ERR_NUMBER_LOCK, [&] { return ds.mDeviceError; }) != 0) return true;
        if (ns::currentClock().now() >= deadline) return false;
        ns::sleepFor(kErrorWaitPoll);
    }
}

// The count has its own lock, apart from the error's. The code run under either lock touches plain
// fields and calls nothing, so the two are not nested here; keep it so, or two threads could block
// each other.
void setTransferCount(QLTWAIN_KV582N_180100& ds, std::int16_t count) {
    ds::withLock(ds.DS_NTC_XFERCOUNT_LOCK, [&] { ds.mXferCount = count; });
}

std::int16_t transferCount(QLTWAIN_KV582N_180100& ds) {
    return ds::withLock(ds.DS_NTC_XFERCOUNT_LOCK, [&] { return ds.mXferCount; });
}

// The signed count goes out as an unsigned 16-bit value, so -1 reaches the host as 0xFFFF, which
// means more transfers of unknown number. A null structure is skipped, which lets the reset and
// the end of a transfer work without one; only the query refuses null.
void answerPendingCount(pTW_PENDINGXFERS pending, std::int16_t count) {
    if (pending) pending->Count = static_cast<TW_UINT16>(count);
}

// Waits until no user-interface request is queued.
void clearQueuedUIRequests(QLTWAIN_KV582N_180100& ds) {
    if (ds.myUIController) ds.myUIController->uiClearCounter();
}

std::int16_t smStateWord(const QLTWAIN_KV582N_180100& ds) { return static_cast<std::int16_t>(ds.mReceivedSMnc.load()); }

// The controls stay as they are while mShowingSelectWin is 1, which the end of a document sets
// when it sends notification 200.
void reenableMainWindowControls(QLTWAIN_KV582N_180100& ds) {
    if (ds.myUIM && !ds.appManipulation(6) && ds.mShowingSelectWin != 1) ds.dsMainWindowControl(0);
}

void showDeviceError(QLTWAIN_KV582N_180100& ds) { ds.dsCheckError(cf::Dictionary::null(), 1); }

// The scan module's error may never come: after the limit the source reports its own.
void awaitAndShowDeviceError(QLTWAIN_KV582N_180100& ds) {
    ds.mMainLoopCount = 1;
    if (!waitForDeviceError(ds)) {
        ds::withLock(ds.DS_ERR_NUMBER_LOCK, [&] {
            // Checked again under the lock: an error that arrived after the last look is kept, and
            // only a field that is still empty gets the source's own error.
            if (ds.mDeviceError == 0) {
                ds.mDeviceError = kErrorNoRoom;
                ds.mErrNum = kErrorNoRoomDetail;
            }
        });
    }
    ds.mMainLoopCount = 0;
    showDeviceError(ds);
}

// Both marks are nonzero, so a plain test against 0 would take a failed scan or a full disk for a
// further page.
bool isCountMark(std::int16_t count) { return count == kCountScanError || count == kCountNoRoom; }

}  // namespace

TW_UINT16 QLTWAIN_KV582N_180100::controlPendingXfers(pTW_IDENTITY, TW_UINT16 MSG, pTW_PENDINGXFERS pending) {
    switch (MSG) {
    case MSG_GET: return getPendingXfers(pending);
    case MSG_RESET: return resetPendingXfers(pending);
    case MSG_ENDXFER: return endPendingXfer(pending);
    default: return fail(TWCC_BADPROTOCOL);
    }
}

// The stored count is passed on only while a transfer is ready. Otherwise the answer is 0, even if
// mXferCount still holds a number from before.
TW_UINT16 QLTWAIN_KV582N_180100::getPendingXfers(pTW_PENDINGXFERS pending) {
    if (mCurrentState == ds::kStateLoaded) return fail(TWCC_SEQERROR);
    if (!pending) return fail(TWCC_BADVALUE);
    answerPendingCount(pending, mIsTransferReady ? transferCount(*this) : 0);
    clearQueuedUIRequests(*this);
    return TWRC_SUCCESS;
}

// In the ready state this ends the prepared page, closes the progress window and lets the waiting
// events run before the flag falls. In the enabled state there is nothing to end and only the
// answer is given, so a second reset in a row succeeds too. Any other state gets a sequence error,
// though the two flags at the top are set by then.
TW_UINT16 QLTWAIN_KV582N_180100::resetPendingXfers(pTW_PENDINGXFERS pending) {
    // 1.
    mResetXferReady = 1;
    mResetCloseDSReq = 1;
    // 2.
    if (mCurrentState == ds::kStateXferReady && mIsTransferReady) {
        if (smStateWord(*this) != kDocEnded) setTransferCount(*this, 0);
        if (mDoneNextPage == 1) {
            // A page can be prepared while its scan was not yet started; the scan is then started
            // first, so that dsEndScan has one to end.
            if (!mCalledSMStartScan && mySMInterface) {
                mMainLoopCount = 1;
                mySMInterface->smStartScan();
                mMainLoopCount = 0;
            }
            dsEndScan(0);
        }
        uimCloseProgress();
        dsWaitForNextEvent(5);
        if (mStartedScan) dsWaitForNextEvent(4);
        if (appManipulation(18)) {
            dsInvokeCloseDSReq();
            mCalledCloseDSReq = 1;
        }
        // From here on a query answers 0, also when the count above was left alone because the
        // state word said 16.
        mIsTransferReady = 0;
    }
    // 3.
    TW_UINT16 rc = TWRC_SUCCESS;
    if (mCurrentState == ds::kStateXferReady || mCurrentState == ds::kStateEnabled) {
        mCurrentState = ds::kStateEnabled;
        answerPendingCount(pending, 0);
    } else {
        rc = fail(TWCC_SEQERROR);
    }
    clearQueuedUIRequests(*this);
    return rc;
}

// The order matters: continueMultiPageDocument clears a feeder-empty error that only marks the end
// of a batch, and dsGetErrorInfo is asked after it. The other way round, that error could end the
// document as a failure. An error does not cut off a page whose transfer is done: such a page
// takes the normal way by state.
TW_UINT16 QLTWAIN_KV582N_180100::endPendingXfer(pTW_PENDINGXFERS pending) {
    // 1.
    const bool continuation = continueMultiPageDocument();
    // 2.
    const TW_UINT16 pendingError = dsGetErrorInfo();
    if (pendingError != TWRC_SUCCESS && !mXferDone) return endTransferOnError(pending, pendingError);

    TW_UINT16 rc = TWRC_SUCCESS;
    if (mCurrentState == ds::kStateTransferring) {
        // 3.
        rc = endTransferredPage(pending, continuation);
    } else if (mCurrentState == ds::kStateXferReady) {
        // 4.
        endTransferBeforePage(pending);
    } else {
        // 5.
        rc = fail(TWCC_SEQERROR);
    }
    clearQueuedUIRequests(*this);
    return rc;
}

bool QLTWAIN_KV582N_180100::continueMultiPageDocument() {
    // From the second document on, an empty feeder is an expected end and no failure. The state is
    // forced to transferring so that the caller takes the page-end branch, and the rows are set to
    // 0 so that the page does not count as cut short.
    if (!(mDoingDSdocument > 1 && mMultiPage == 1 && mPullPush == 1 && pendingDeviceError(*this) == kErrorFeederEmpty))
        return false;
    mCurrentState = ds::kStateTransferring;
    mRowsTransfered = 0;
    setTransferCount(*this, 0);
    ds::withLock(DS_ERR_NUMBER_LOCK, [&] { mDeviceError = 0; });
    return true;
}

TW_UINT16 QLTWAIN_KV582N_180100::endTransferOnError(pTW_PENDINGXFERS pending, TW_UINT16 pendingError) {
    if (mDoneNextPage == 1)
        dsEndScan(1);
    else if (smStateWord(*this) == 1)
        dsEndScan(0);
    uimCloseProgress();
    dsWaitForNextEvent(5);
    setTransferCount(*this, 0);
    answerPendingCount(pending, 0);
    checkCloseDSReq(1);
    mCurrentState = ds::kStateEnabled;
    // From model year 2009 on the host sees success with a count of 0. Earlier models hand on the
    // error itself, or a cancel in place of a failure for hosts that appManipulation(22) picks
    // out.
    if (mModelYear >= 2009) return TWRC_SUCCESS;
    if (pendingError == TWRC_FAILURE && appManipulation(22)) return TWRC_CANCEL;
    return pendingError;
}

TW_UINT16 QLTWAIN_KV582N_180100::endTransferredPage(pTW_PENDINGXFERS pending, bool continuation) {
    // a. to c.
    const std::int16_t c = finishPageAndCountNext();
    // d.
    const std::int16_t checked = checkRoomForNextPage(c, continuation);
    // e.
    const bool documentDone = (smStateWord(*this) & kDocEnded) && pagesAnnounced() == mDoingDSpage;
    // A count of -1 does not say when the pages run out, so the count alone cannot end the loop.
    // Once the state word carries bit 16 and the number of announced pages equals the current
    // page, the document ends even with a nonzero count.
    if (checked != 0 && !isCountMark(checked) && !continuation && !documentDone) {
        announceNextPage(pending, checked);
        return TWRC_SUCCESS;
    }
    // f.
    return endTransferredDocument(pending, checked);
}

std::int16_t QLTWAIN_KV582N_180100::finishPageAndCountNext() {
    // a.
    if (mIsTransferReady && mPictureHdl) {
        DisposeHandle(mPictureHdl);
        mPictureHdl = nullptr;
    }
    // b.
    const bool cutShort = mRowsTransfered > 0 && mRowsTransfered != mImageInfo.ImageLength;
    // Only a row count strictly between nothing and the whole page, or one beyond it, is a cut: 4
    // of 10 rows cancels the scan and sets the count to 0, while 0 or 10 rows does not. The flag
    // keeps a second end of transfer from posting the cancel again.
    if (cutShort) {
        if (mPostCancelScan == 0) {
            ns::NotificationCenter::defaultCenter().post(std::string(ds::kCancelScan), this);
            mPostCancelScan = 1;
        }
        setTransferCount(*this, 0);
    } else {
        dsWaitForNextEvent(3);
    }
    // c.
    if (mModelYear >= 2008) {
        // Models before 2008 skip this step and keep the count already stored. The feeder splits
        // by mADFOption, where 2 means duplex; a scanning mode that is neither platen nor feeder
        // passes mFAUOption on unchanged.
        const std::int32_t feeder = mADFOption == 2 ? kSMSourceFeederDuplex : kSMSourceFeeder;
        const std::int32_t source = mScanningMode == ds::kScanningPlaten   ? kSMSourcePlaten
                                    : mScanningMode == ds::kScanningFeeder ? feeder
                                                                           : mFAUOption;
        // A cut page is left out here too, or the answer would replace the 0 that was just set for
        // it.
        if (!(mRowsTransfered > 0 && mRowsTransfered != mImageInfo.ImageLength))
            setTransferCount(*this, smContinousScan2(source));
    }
    return transferCount(*this);
}

// Looks at the free space only when another feeder page would really follow. A nonzero result
// turns the count into the no-room mark, which sends the caller to the end of the document, where
// showCountMarkError stores and shows the matching error.
std::int16_t QLTWAIN_KV582N_180100::checkRoomForNextPage(std::int16_t c, bool continuation) {
    if (c != 0 && c != kCountScanError && !continuation && mScanningMode == ds::kScanningFeeder &&
        dsCheckVolumeInfo(mSmImageInfo.size) != 0) {
        c = kCountNoRoom;
        setTransferCount(*this, c);
    }
    return c;
}

// Moves on within the same document. The state, the flags and the page number are those of the new
// page before checkXferReady runs, and the rows start at 0 again so that the cut-short test does
// not see the old page.
void QLTWAIN_KV582N_180100::announceNextPage(pTW_PENDINGXFERS pending, std::int16_t c) {
    answerPendingCount(pending, c);
    mCurrentState = ds::kStateXferReady;
    mIsTransferReady = 1;
    mNeedActivateWindow = 1;
    ++mDoingDSpage;
    mRowsTransfered = 0;
    checkXferReady();
    appManipulation(2);
}

// Ends the scan and the progress window first and shows an error only after that. A multi-page job
// may then ask for another document, whose answer replaces the count; a count that is nonzero and
// no mark keeps the host in the ready state. Otherwise the source falls back to enabled and
// returns whatever error is stored.
TW_UINT16 QLTWAIN_KV582N_180100::endTransferredDocument(pTW_PENDINGXFERS pending, std::int16_t c) {
    if (mDoneNextPage == 1) dsEndScan(0);
    uimCloseProgress();
    if (mStartedScan) {
        dsWaitForNextEvent(4);
        mStartedScan = 0;
    }
    showCountMarkError(c);
    dsWaitForNextEvent(5);
    if (mCloseQuilloraUI == 2 && pagesAnnounced() >= 1 && !appManipulation(10) && myUIController) {
        myUIController->uiControlNotification(cf::Dictionary::null(), 200);
        mShowingSelectWin = 1;
    }
    if (mMultiPage == 1 && mPullPush == 1 && mCalledSMMultiPage) c = askForNextDocument(c);
    if (mMultiPage == 1 && c != 0 && !isCountMark(c)) {
        startNextDocument(pending, c);
        return TWRC_SUCCESS;
    }
    // Hosts that appManipulation(1) picks out are told 1 instead of 0 unless a cancel was posted,
    // while the source's own count becomes 0 either way.
    answerPendingCount(pending, appManipulation(1) && mPostCancelScan == 0 ? 1 : 0);
    setTransferCount(*this, 0);
    mCurrentState = ds::kStateEnabled;
    mIsTransferReady = 0;
    const TW_UINT16 rc = dsGetErrorInfo();
    // An error counts as 1 here, whatever the user's closing choice in mCloseQuilloraUI is.
    checkCloseDSReq(rc != TWRC_SUCCESS ? 1 : mCloseQuilloraUI.load());
    reenableMainWindowControls(*this);
    return rc;
}

// The two marks differ in who reports the error. For a scan error the scan module is expected to
// store one, so this waits for it; for missing room the source stores its own at once, but not
// over an error that is already there, and only then sets mQLHostError.
void QLTWAIN_KV582N_180100::showCountMarkError(std::int16_t c) {
    if (c == kCountScanError) {
        awaitAndShowDeviceError(*this);
    } else if (c == kCountNoRoom) {
        const bool stored = ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
            if (mDeviceError != 0) return false;
            mDeviceError = kErrorNoRoom;
            mErrNum = kErrorNoRoomDetail;
            return true;
        });
        if (stored) mQLHostError = 1;
        showDeviceError(*this);
    }
}

std::int16_t QLTWAIN_KV582N_180100::askForNextDocument(std::int16_t c) {
    const std::int32_t e = pendingDeviceError(*this);
    // An empty feeder is let through only from the second document on; any other error, or an
    // empty feeder on the first, means no next document and no question.
    if (e != 0 && !(e == kErrorFeederEmpty && mDoingDSdocument > 1)) return 0;
    mMainLoopCount = 1;
    mRemainTransData = 0;
    ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
        // Clears nothing but the feeder-empty error, so a different one stored since the check
        // above survives.
        if (mDeviceError == kErrorFeederEmpty) mDeviceError = 0;
    });
    cf::Dictionary window;
    window.set(ui_controller::kDisplayMode, kNextDocumentMode);
    window.set(ui_controller::kModelYear, mModelYear);
    if (myUIController) myUIController->uiControlMethod(window, 110);
    const std::int32_t button = smGetButtonMultiPagePDF();
    // Button 1 goes on in colour with 3 samples and button 2 in gray with 1. The count is then 1
    // for mOnePassStyle 3 and otherwise -1, since the number of pages is not known yet.
    if (button == 1 || button == 2) {
        c = mOnePassStyle == 3 ? 1 : -1;
        mCurPixelType = button == 1 ? TWPT_RGB : TWPT_GRAY;
        mSamplesPerPixel = button == 1 ? 3 : 1;
    } else {
        c = 0;
        if (button < 0) {
            // The waiting helper sets the main-loop count itself and leaves it at 0, so it is put
            // back to 1 for the rest of this step.
            mMainLoopCount = 0;
            awaitAndShowDeviceError(*this);
            mMainLoopCount = 1;
        }
    }
    setTransferCount(*this, c);
    if (myUIController) myUIController->uiControlMethod(cf::Dictionary::null(), 111);
    mMainLoopCount = 0;
    return c;
}

// Unlike announceNextPage, this starts the pages at 1 again and raises the document number. The
// first call brings it from 1 to 2, which is what allows continueMultiPageDocument to accept an
// empty feeder later.
void QLTWAIN_KV582N_180100::startNextDocument(pTW_PENDINGXFERS pending, std::int16_t c) {
    answerPendingCount(pending, c);
    setTransferCount(*this, c);
    mCurrentState = ds::kStateXferReady;
    mIsTransferReady = 1;
    mDoingDSpage = 1;
    mRowsTransfered = 0;
    ++mDoingDSdocument;
}

// The host gave the page up while it was ready but before any transfer, so no next page is counted
// and the answer is 0.
void QLTWAIN_KV582N_180100::endTransferBeforePage(pTW_PENDINGXFERS pending) {
    if (mDoneNextPage == 1) dsEndScan(0);
    uimCloseProgress();
    dsWaitForNextEvent(5);
    setTransferCount(*this, 0);
    answerPendingCount(pending, 0);
    checkCloseDSReq(mCloseQuilloraUI);
    reenableMainWindowControls(*this);
    mCurrentState = ds::kStateEnabled;
}

// ---- Transfer set-ups ----

TW_UINT16 QLTWAIN_KV582N_180100::controlSetupMemXfer(pTW_IDENTITY, TW_UINT16 MSG, pTW_SETUPMEMXFER setup) {
    if (MSG != MSG_GET) return fail(TWCC_BADPROTOCOL);
    if (!ds::isOpenBeforeTransfer(mCurrentState)) return fail(TWCC_SEQERROR);
    if (!setup) return fail(TWCC_BADVALUE);
    // 1.
    if (mTransferMode == 3) {
        // Each size becomes 0xFFFFFFFF. The early return also means that this mode starts no scan
        // and asks for no image information here.
        setup->MinBufSize = setup->MaxBufSize = setup->Preferred = static_cast<TW_UINT32>(-1);
        return TWRC_SUCCESS;
    }
    // 2.
    if (!myUIM && (mMCropSlant == 1 || mReadAhead == 1 || mAutoRotateImage != 0) && mDoingDSpage == 1 &&
        mRowsTransfered == 0 && !mCalledSMStartScan && !mStartedScan) {
        // With these settings the scan starts before the sizes are worked out. The conditions
        // limit this to the first page, with no row moved and no scan started yet, so a repeated
        // query does not start a second one.
        if (startScanForUILess() != 0) {
            const TW_UINT16 code = dsGetErrorInfo();
            if (code == TWRC_CANCEL) {
                // A cancelled scan is answered with fixed sizes and success, without working out
                // the page.
                setup->MinBufSize = 1024;
                setup->MaxBufSize = setup->Preferred = kBufferCap;
                return TWRC_SUCCESS;
            }
            mCurrentState = ds::kStateEnabled;
            // The start can fail without a stored error; the host must still get a failure then,
            // not the success code.
            return code != TWRC_SUCCESS ? code : fail(TWCC_OPERATIONERROR);
        }
    }
    // 3.
    if (mCalledImageInfo < mDoingDSpage) {
        // Runs when the information is older than the current page, for example at 1 while page 2
        // is being prepared.
        if (getImageInfo() != 0) return fail(TWCC_OPERATIONERROR);
    }
    // 4.
    const std::uint64_t row = (std::uint64_t{static_cast<std::uint16_t>(mImageInfo.BitsPerPixel)} *
                                   static_cast<std::uint64_t>(std::max(mImageInfo.ImageWidth, 0)) +
                               7) /
                              8;
    // Negative sizes count as 0. A row is rounded up to whole bytes: 100 pixels of 1 bit take (100
    // + 7) / 8 = 13 bytes, and 1000 pixels of 24 bits take 3000.
    const std::uint64_t length = static_cast<std::uint64_t>(std::max(mImageInfo.ImageLength, 0));
    std::uint64_t page = row * length;
    // The products are 64 bits wide, so a huge page cannot wrap; one that does not fit a 32-bit
    // field is replaced by 16 rows.
    if (page > 0xFFFFFFFFull) page = row * 16;
    const auto u32 = [](std::uint64_t v) { return static_cast<TW_UINT32>(std::min<std::uint64_t>(v, 0xFFFFFFFFull)); };
    setup->MinBufSize = u32(row);
    if (appManipulation(16)) {
        // 5.
        std::uint64_t rows16 = row * 16;
        // A one-bit page 100 pixels wide has rows of 13 bytes: the least size rises from 13 to
        // 4096 and the 16 rows from 208 to 65536. Deeper pages keep their own numbers.
        std::uint64_t minimum = row;
        if (mImageInfo.BitsPerPixel == 1) {
            minimum = std::max<std::uint64_t>(minimum, kQuestion16MinBW);
            rows16 = std::max<std::uint64_t>(rows16, kQuestion16Min);
        }
        setup->MinBufSize = u32(minimum);
        setup->MaxBufSize = setup->Preferred = u32(rows16);
    } else if (appManipulation(17)) {
        // 6.
        std::uint64_t size;
        // Takes the largest multiple of 16 rows that is still below the page length: 100 rows of
        // 300 bytes give 96 rows, or 28800 bytes. A page of 16 rows or fewer would come out as 0
        // that way, so it gets a single row.
        if (page > kBufferCap)
            size = kBufferCap;
        else if (length <= 16)
            size = row;
        else
            size = row * ((length - 1) / 16 * 16);
        setup->MaxBufSize = setup->Preferred = u32(size);
    } else {
        // 7.
        setup->MaxBufSize = setup->Preferred = u32(std::min<std::uint64_t>(page, kBufferCap));
    }
    return TWRC_SUCCESS;
}

TW_UINT16 QLTWAIN_KV582N_180100::controlSetupFileXfer2(pTW_IDENTITY, TW_UINT16 MSG, pTW_SETUPFILEXFER2 setup) {
    if (MSG != MSG_GET && MSG != MSG_GETDEFAULT && MSG != MSG_SET && MSG != MSG_RESET) return fail(TWCC_BADPROTOCOL);
    if (!ds::isOpenBeforeTransfer(mCurrentState)) return fail(TWCC_SEQERROR);
    // Worked out once, by the first call that passes the checks above, whichever message it
    // carries.
    if (mFileDefFullPathStr.empty())
        mFileDefFullPathStr =
            ds::privateTemporaryFolder(mySMInterface ? mySMInterface->TemporaryPath : "") + kDefaultTransferFile;
    const auto resetToDefault = [&] {
        // The structure's name pointer refers to the text of mGlobalSetupFileName, so it must be
        // set again each time that string changes; the old text may have moved.
        mGlobalSetupFileName = mFileDefFullPathStr;
        mGlobalSetupFile.FileName = mGlobalSetupFileName.data();
        mGlobalSetupFile.FileNameType = TWTY_STR1024;
        mGlobalSetupFile.Format = TWFF_SPIFF;
    };
    switch (MSG) {
    case MSG_GET:
        if (!setup) return fail(TWCC_BADVALUE);
        *setup = mGlobalSetupFile;
        return TWRC_SUCCESS;
    case MSG_GETDEFAULT:
        if (!setup) return fail(TWCC_BADVALUE);
        // The host gets a pointer into the source's own string, to be read and not written; the
        // cast is there only because the field is not const.
        setup->FileName = const_cast<char*>(mFileDefFullPathStr.c_str());
        setup->FileNameType = TWTY_STR1024;
        setup->Format = TWFF_SPIFF;
        return TWRC_SUCCESS;
    case MSG_RESET:
        // The reset takes effect before the structure is checked, so a null structure gets a
        // bad-value answer although the name is back at the default.
        resetToDefault();
        if (!setup) return fail(TWCC_BADVALUE);
        *setup = mGlobalSetupFile;
        return TWRC_SUCCESS;
    default: break;
    }
    // Set. The host's name is read only within PATH_MAX bytes and must end there.
    const char* name = setup ? static_cast<const char*>(setup->FileName) : nullptr;
    std::size_t length = 0;
    if (name) {
        // The longest name accepted has PATH_MAX - 1 characters, since the closing zero must lie
        // within the range.
        const void* end = std::memchr(name, 0, PATH_MAX);
        if (!end) {
            resetToDefault();
            return fail(TWCC_BADVALUE);
        }
        length = static_cast<std::size_t>(static_cast<const char*>(end) - name);
    }
    // A missing or empty name is refused, and it also discards a name set earlier: the default
    // applies again.
    if (!setup || !name || length == 0) {
        resetToDefault();
        return fail(TWCC_BADVALUE);
    }
    // The copied structure still points at the host's buffer. The text is copied next and the
    // pointer moved to that copy, because the host may reuse its buffer after the call.
    mGlobalSetupFile = *setup;
    mGlobalSetupFileName.assign(name, length);
    mGlobalSetupFile.FileName = mGlobalSetupFileName.data();
    mFileCurFullPathStr = mGlobalSetupFileName;
    // Nothing is made under the name now: the transfer writes the page there whole, or reports why.
    return TWRC_SUCCESS;
}

// ---- The scan module's page loop ----

std::int16_t QLTWAIN_KV582N_180100::smContinousScan2(std::int32_t source) {
    // Without a scan module the answer is 0, which ends the document.
    return mySMInterface ? static_cast<std::int16_t>(mySMInterface->ContinousScan2(source)) : 0;
}

void QLTWAIN_KV582N_180100::smStartMultiPagePDF() {
    if (mySMInterface) mySMInterface->Start_MultiPagePDF();
}

std::int32_t QLTWAIN_KV582N_180100::smGetButtonMultiPagePDF() {
    // 0 is neither a next document (1 or 2) nor an error to wait for (negative), so without a scan
    // module the job simply ends.
    return mySMInterface ? mySMInterface->GetButton_MultiPagePDF() : 0;
}

// ---- Shared by the transfers and the close ----

void QLTWAIN_KV582N_180100::dsEndScan(std::int32_t noError) {
    // Lets go of everything that belongs to the current page and then tells the scan module. The
    // file is closed before it is removed, and each handle, name and pointer is emptied after its
    // release, so a second call finds nothing to release twice. mDoneNextPage falls to 0 here,
    // which is what the callers test before they call.
    myBitmap.reset();
    if (mFp) {
        std::fclose(mFp);
        mFp = nullptr;
    }
    if (!mFilePathStr.empty()) {
        std::remove(mFilePathStr.c_str());
        mFilePathStr.clear();
    }
    // The page memory of the scan module became the source's with the page start.
    std::free(mPointerPath);
    mPointerPath = nullptr;
    mDoneNextPage = 0;
    if (mySMInterface) mySMInterface->smEndScan(noError);
}

// mControlMainWindow remembers which way the controls were last switched, so repeating a mode
// sends no second request: mode 0 acts only when it is 1, and mode 1 only when it is 0.
void QLTWAIN_KV582N_180100::dsMainWindowControl(std::int16_t mode) {
    if (!myUIM || !myUIController) return;
    if (mode == 0 && mControlMainWindow == 1) {
        myUIController->uiControlMethod(cf::Dictionary::null(), 9);
        mControlMainWindow = 0;
    } else if (mode == 1 && mControlMainWindow == 0) {
        myUIController->uiControlMethod(cf::Dictionary::null(), 10);
        mControlMainWindow = 1;
    }
}
