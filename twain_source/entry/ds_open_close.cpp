// Opening and closing the data source: the objects that live while it is open, the scan module's
// start-up with the error decision, and their release.
#include <chrono>
#include <cstring>
#include <new>
#include <string>

#include "platform/ns/clock.h"
#include "scan_module/session/scan_interface.h"
#include "twain_source/entry/ds_alm_data.h"
#include "twain_source/entry/ds_dev_info.h"
#include "twain_source/entry/ds_perform_method.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"

namespace {

// Message 1216 with 0, 30, 0: the source could not make what it needs.
constexpr std::int32_t kErrorNoObjects = 1216;
// Copied as one block into mErrNum by setNoObjectsError, so the order is fixed. The message then
// shows 1216, 0, 30, 0.
constexpr std::int32_t kErrorNoObjectsDetail[3] = {0, 30, 0};

// How long the open waits for the scan module's report of a failed start: every failed start is
// reported, but a report that decodes to no message never comes.
constexpr auto kStartReportTimeout = std::chrono::seconds(30);
// Also the most by which the wait can overrun its limit, since the deadline is looked at once per
// sleep.
constexpr auto kStartReportPoll = std::chrono::milliseconds(100);

// Device dictionary keys (the scan module's).
using deviceinfo::kADF;
using deviceinfo::kFlatbed;
using deviceinfo::kH;
using deviceinfo::kMaximumResolution;
using deviceinfo::kOpticalResolution;
using deviceinfo::kSupportMethod;
using deviceinfo::kTPU_RGB;
using deviceinfo::kW;
using ds::alm::kLLD_IF;
// The same key the scan module's start dictionary uses. recordUsageLog looks up the device's name
// with it.
constexpr std::string_view kDEVICE_NAME = ds::smstart::kDeviceName;

// A null dictionary, a missing key and a value that is no number all give 0, so a device without a
// feeder ends up with feeder sizes of 0.
float realAsFloat(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d ? d.get(key) : cf::Value();
    return v.isNumber() ? static_cast<float>(v.realValue()) : 0.0f;
}

}  // namespace

// Runs after readDeviceInformation and replaces some of the values taken from the file with what
// the connected device reports. A null dictionary changes nothing.
void QLTWAIN_KV582N_180100::setDeviceDictionary(const cf::Dictionary& device) {
    if (!device) return;
    const cf::Value optical = device.get(kOpticalResolution);
    // A missing or non-numeric entry counts as 0, which ends the method below.
    const std::int32_t opticalRes = optical.isNumber() ? static_cast<std::int32_t>(optical.intValue()) : 0;
    // Stored before the check, so a dictionary without a usable resolution still leaves 0 in both
    // fields.
    mOpticalXRes = mOpticalYRes = opticalRes;
    // Without the optical resolution nothing else of the dictionary is taken.
    if (opticalRes == 0) return;
    const cf::Value maximum = device.get(kMaximumResolution);
    // Falls back to the optical resolution: a device that gives 1200 and no maximum gets 1200 for
    // both.
    mMaximumXRes = mMaximumYRes = maximum.isNumber() ? static_cast<std::int32_t>(maximum.intValue()) : opticalRes;
    const cf::Dictionary flatbed = device.get(kFlatbed).dictionary();
    mMaxPixelHeight = realAsFloat(flatbed, kH);
    mMaxPixelWidth = realAsFloat(flatbed, kW);
    // Without a feeder entry the value read from the file stays, even if the method bits name a
    // feeder.
    if (device.contains(kADF)) {
        const cf::Value method = device.get(kSupportMethod);
        // A method that is no number counts as 0 and so turns the feeder off. Worked values: 0x0F
        // & 7 is 7, giving 2; 0x1B & 7 is 3, giving 1; 0x09 & 7 is 1, giving 0. The test for 7 has
        // to come first, because 7 also passes the test for 3.
        const std::int64_t m = method.isNumber() ? method.intValue() : 0;
        // The method is the unit bits (1 platen, 2 one-sided feeder, 4 two-sided feeder, 8 film
        // unit, 16 second film setting): a film unit beside the feeder must not hide the feeder.
        mADFSupported = (m & 7) == 7 ? 2 : (m & 3) == 3 ? 1 : 0;
    }
    // Read whether or not there is a feeder, so sizes from the file do not survive for a device
    // without one.
    const cf::Dictionary adf = device.get(kADF).dictionary();
    mMaxPixelADFHeight = realAsFloat(adf, kH);
    mMaxPixelADFWidth = realAsFloat(adf, kW);
    // This can only switch the value on. A device without the entry leaves it as it was.
    if (device.contains(kTPU_RGB)) mFAUSupported = 1;
    // A host that sets no frame scans the whole area of the device now described.
    setLargestFrame();
}

// Has to run before anything that takes one of these locks. Each assignment destroys the mutex of
// an earlier open, so no thread may still hold or wait for one.
void QLTWAIN_KV582N_180100::createOpenLocks() {
    DS_NTC_STATE_SM_LOCK = std::make_unique<std::mutex>();
    DS_NTC_STATE_YX_LOCK = std::make_unique<std::mutex>();
    DS_NTC_XFERCOUNT_LOCK = std::make_unique<std::mutex>();
    DS_ERR_NUMBER_LOCK = std::make_unique<std::mutex>();
    DS_ERR_NOTIFY_LOCK = std::make_unique<std::mutex>();
    DS_ERR_FORECAST_LOCK = std::make_unique<std::mutex>();
}

// Succeeds only from the loaded state and with both identities given. The state moves on in
// acceptOpenedIdentity alone, so a refused open does not reach the open state.
TW_UINT16 QLTWAIN_KV582N_180100::openDS(pTW_IDENTITY pOrigin, pTW_IDENTITY identity, const std::string& devInfo) {
    // 1.
    if (mCurrentState != ds::kStateLoaded) return fail(TWCC_SEQERROR);
    // Both pointers are dereferenced further down, the first one by the copy that follows.
    if (!pOrigin || !identity) return fail(TWCC_BADVALUE);
    // 2. The strings are normalised before the first host question, so that a host writing
    // zero-terminated names is recognised as well.
    std::memcpy(&mQLAppIdentity, pOrigin, sizeof mQLAppIdentity);
    checkIdentity();

    // 3.
    mIsPKTPressgard = appManipulation(26) ? 1 : 0;
    // Decided before any lock, observer or object is made. closeDS looks at the same flag and
    // skips the release accordingly.
    if (mIsPKTPressgard) {
        // The button-stopper only parks the source: no list, no scan module, no windows.
        acceptOpenedIdentity(identity);
        return TWRC_SUCCESS;
    }

    // 4.
    createOpenLocks();
    dsSet();
    // Groups 6 and 3 take no sender and can be registered now. Groups 4 and 0 need the address of
    // their sender and wait until createOpenObjects has made it.
    dsAddObserver(6, nullptr);
    dsAddObserver(3, nullptr);
    // Stays 1 through the whole start and goes back to 0 at step 16. A return added between here
    // and there would have to reset it too.
    mMainLoopCount = 1;

    // 5. The host receives the identity as well.
    DSDevInfo_KV582N_180100 info(DSDevInfo_KV582N_180100::Reading::KeepFirst);
    // Fills the source's own identity and the host's structure. On success acceptOpenedIdentity
    // overwrites the host's copy once more.
    info.getDevIdentity(&mQLDSIdentity, identity, devInfo);
    checkIdentity();
    // 6.
    readDeviceInformation(info, devInfo);
    // 7.
    mIsTavolineToolbox = appManipulation(10) ? 1 : 0;
    // Set only on a yes from the host question; otherwise the earlier value stands.
    if (appManipulation(12)) mIsOrgFileTransfer = 2;

    // 8. to 12.
    const OpenStart start = startScanModule(info, devInfo);
    // 13.
    TW_UINT16 rc = TWRC_SUCCESS;
    // keepOpenWithError is more than a question: when it answers false it has already shown the
    // error and released everything. The short circuit keeps it from running after a start without
    // error.
    if (!start.deviceError || keepOpenWithError(start.result)) {
        // 14.
        acceptOpenedIdentity(identity);
    } else {
        // No release is needed here, and the method still goes on to the usage log and the counter
        // reset before it returns.
        rc = fail(TWCC_OPERATIONERROR);
    }
    // 15.
    recordUsageLog(info, devInfo);
    // 16.
    mMainLoopCount = 0;
    return rc;
}

void QLTWAIN_KV582N_180100::acceptOpenedIdentity(pTW_IDENTITY identity) {
    // The Id comes from the host and must be saved first, since the copy on the next line
    // overwrites the host's whole structure with ours.
    mQLDSIdentity.Id = identity->Id;
    std::memcpy(identity, &mQLDSIdentity, sizeof mQLDSIdentity);
    mCurrentState = ds::kStateOpen;
}

// Collects what the device information file says, before the scan module is started. Values the
// device reports itself, such as the feeder support, can replace these later in
// setDeviceDictionary.
void QLTWAIN_KV582N_180100::readDeviceInformation(DSDevInfo_KV582N_180100& info, const std::string& devInfo) {
    mDSInitPathStr = devInfo;
    // This path and the next two texts become empty strings when the file has no value for them.
    mUIMInitPathStr = info.getUIMInitPath(devInfo).value_or("");
    mPrefPathStr = info.getDSPrefPath(devInfo).value_or("");
    mDSNameTitleStr = info.getDSNameString(devInfo).value_or("");
    mLangNumSuported = info.getDSLangNum(devInfo);
    mDeviceFunction = info.getDeviceFunction(devInfo);
    mADFSupported = info.getADFFunction(devInfo);
    mNetworkSupported = info.getNetworkFunction(devInfo);
    mLUNESupported = info.getLUNEFunction(devInfo);
    m16bitSupported = info.get16bitFunction(devInfo);
    mModelYear = info.getModelYear(devInfo);
    mCancelInterval = info.getCancelInterval(devInfo);
    // Both start equal; the second keeps the file's value as the default.
    mThreshold = mThresholdDefault = info.getThreshold(devInfo);
    mMaxDriverHeight = info.getMaxDriverHeight(devInfo);
    mMaxDriverWidth = info.getMaxDriverWidth(devInfo);
    mMaxDriverWidth16 = info.getMaxDriverWidth16(devInfo);
    mMaxScanSize = info.getMaxScanSize(devInfo);
}

// 12.
void QLTWAIN_KV582N_180100::setNoObjectsError() {
    // Number and details change under one lock, so a reader holding it never sees the number of
    // one error with the details of another. The mutex is not recursive: callers must not hold it
    // already.
    ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
        mDeviceError = kErrorNoObjects;
        std::memcpy(mErrNum.data(), kErrorNoObjectsDetail, sizeof kErrorNoObjectsDetail);
    });
}

// All or nothing: it returns true with four objects, registered observers and an initialised
// controller, or false with none of the four left.
bool QLTWAIN_KV582N_180100::createOpenObjects() {
    // 8.
    try {
        // If a later allocation throws, the earlier ones already exist. The handler therefore
        // resets all four and the check after it turns this into a false result.
        mySMInterface = std::make_unique<ScanInterface_5>();
        myUIController = std::make_unique<UIController_KV582N_180100>();
        myPMethod = std::make_unique<DSPerformMethod_KV582N_180100>();
        myALMData = std::make_unique<DSALMData_KV582N_180100>();
    } catch (const std::bad_alloc&) {
        // 9.
        mySMInterface.reset();
        myUIController.reset();
        myPMethod.reset();
        myALMData.reset();
    }
    if (!mySMInterface || !myUIController || !myPMethod || !myALMData) return false;
    // The objects serve as sender filters, so they must exist first. Registering before
    // InitSetting_object runs lets an error reported during the start reach its handler.
    dsAddObserver(4, mySMInterface.get());
    dsAddObserver(0, myUIController.get());
    cf::Dictionary settings;
    settings.set(ui_controller::kTWAINID, std::string(ds::kTWAINID));
    myUIController->initWithUISetting(settings, this);
    return true;
}

// Gives back the scan module's own result beside the question whether there is a device error. The
// two can differ: without objects or without a device dictionary the result is 0 and the error is
// true.
QLTWAIN_KV582N_180100::OpenStart QLTWAIN_KV582N_180100::startScanModule(DSDevInfo_KV582N_180100& info,
                                                                        const std::string& devInfo) {
    if (!createOpenObjects()) {
        setNoObjectsError();
        return OpenStart{0, true};
    }
    // 10.
    cf::Dictionary start;
    info.createSMStartDic(start, devInfo, appManipulation(5) ? "1" : "0");
    // Any value but 0 is a failed start. The reason arrives separately through the error report,
    // which is why the wait follows before the result goes to the caller.
    const std::int32_t startResult = mySMInterface->InitSetting_object(start, this);
    if (startResult != 0) {
        awaitStartReport();
        return OpenStart{startResult, true};
    }
    // 11.
    mySMInterface->SetMaxPercentage(80, 99);
    mySMInterface->SetTransferMode(3);
    const cf::Dictionary device = mySMInterface->smGetDeviceInformation();
    // A start that succeeds but yields no device description is treated like missing objects, as
    // nothing could be scanned without the sizes.
    if (!device) {
        setNoObjectsError();
        return OpenStart{startResult, true};
    }
    setDeviceDictionary(device);
    // Even after a good start an error may have been stored meanwhile by the error thread, so the
    // number is read under its lock.
    return OpenStart{startResult, ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mDeviceError != 0; })};
}

// The scan module reports every failed start and its error thread stores the message, but a report
// that decodes to no message never comes: give up after a while rather than hold the host here for
// ever.
void QLTWAIN_KV582N_180100::awaitStartReport() {
    // Time comes from the replaceable clock, so a test can let the thirty seconds pass without
    // waiting for them.
    const auto deadline = ns::currentClock().now() + kStartReportTimeout;
    while (!ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mDeviceError != 0; })) {
        // The error number is tested before the deadline, so a report that came in during the last
        // sleep still counts. setNoObjectsError takes the lock itself and must stay outside the
        // locked test above.
        if (ns::currentClock().now() >= deadline) {
            setNoObjectsError();
            break;
        }
        ns::sleepFor(kStartReportPoll);
    }
}

// True means the source opens in spite of the error. Example for a host with a yes to question 8
// only: a scanner that is not found is refused, any other start result is kept.
bool QLTWAIN_KV582N_180100::keepOpenWithError(std::int32_t startResult) {
    if (appManipulation(3) || (appManipulation(8) && startResult != sm::kStartScannerNotFound)) {
        // a. Shown when the host enables the source.
        mSkipOpenDsErr = 1;
        return true;
    }
    // b.
    mSkipOpenDsErr = 0;
    // The error has to be handled before the release, because smRelease destroys the user
    // interface controller and the scan module.
    dsCheckError(cf::Dictionary::null(), 1);
    smRelease();
    dsClear();
    return false;
}

void QLTWAIN_KV582N_180100::recordUsageLog(DSDevInfo_KV582N_180100& info, const std::string& devInfo) {
    // There is no log object when createOpenObjects failed, so such an open leaves no record.
    if (!myALMData) return;
    cf::Dictionary alm;
    info.createALMTwainParam(alm, devInfo);
    setTwainALMInfo(alm);
    // After a refused open the scan module is already gone, and 0 is written in place of its
    // interface.
    alm.set(kLLD_IF, mySMInterface ? mySMInterface->GetLLDInterface() : 0);
    // The stored log of this device is read before the update that follows. The name comes from
    // the dictionary createALMTwainParam has filled.
    myALMData->readAppLogInfo(alm.get(kDEVICE_NAME).stringValue());
    myALMData->updateALMInfoByDS(alm);
}

TW_UINT16 QLTWAIN_KV582N_180100::closeDS() {
    // 1.
    mResetXferReady = 1;
    mResetCloseDSReq = 1;
    // 2.
    if (mIsPKTPressgard) {
        // openDS made no locks, observers or objects for this host, so going back to the loaded
        // state is all there is to do.
        mCurrentState = ds::kStateLoaded;
        return TWRC_SUCCESS;
    }
    // 3.
    smRelease();
    dsClear();
    // 4.
    if (mCurrentState == ds::kStateOpen) {
        // Any state other than open stays as it is, for instance enabled, and the host gets the
        // sequence error below.
        mCurrentState = ds::kStateLoaded;
        return TWRC_SUCCESS;
    }
    // Everything is released all the same.
    return fail(TWCC_SEQERROR);
}

// Used by closeDS and by a refused open, so it must cope with a partly built source: missing
// objects are skipped and a second call does nothing.
void QLTWAIN_KV582N_180100::smRelease() {
    if (mySMInterface) {
        // 1.
        uimCloseWindow();
        // 2.
        if (myUIM) {
            // The object's address is the sender filter of group 1, so the observers go first,
            // then the controller lets go, and the object is destroyed last.
            dsRemoveObserver(1, myUIM.get());
            if (myUIController) myUIController->releaseUIM();
            myUIM.reset();
        }
        // 3.
        if (mPullPush == 1 && (mQLHostError != 0 || mHostError != 0)) {
            // Only values 1 to 3 are passed on, and mQLHostError wins. With 2 and 3 the module
            // gets 2; with 0 and 3 it gets 3; with 5 and 0 nothing is sent.
            if (mQLHostError >= 1 && mQLHostError <= 3)
                mySMInterface->ApplicationErrorNortification(mQLHostError);
            else if (mHostError >= 1 && mHostError <= 3)
                mySMInterface->ApplicationErrorNortification(mHostError);
            // Both are cleared even when neither was in range, so an old error is not reported by
            // a later session.
            mQLHostError = 0;
            mHostError = 0;
        }
        // 4.
        if (mySMInterface->NowScanning() != 0) dsWaitForNextEvent(10);
        // 5.
        if (mMultiPage == 1 && mCalledSMMultiPage == 1) {
            // Only a multi-page job that was really started in the scan module is stopped, and the
            // cleared flag keeps it from being stopped twice.
            mCalledSMMultiPage = 0;
            mySMInterface->Stop_MultiPagePDF();
        }
        // 6.
        mySMInterface->Terminate();
        // Destroyed only after Terminate, and after all steps above that still call it.
        // checkADFPaperStatus answers 0 from here on.
        mySMInterface.reset();
    }
    // 7.
    myUIController.reset();
    // The controller and this object go last, since closing the windows needs the controller.
    // myALMData is left alone here.
    myPMethod.reset();
}

// Needs a living scan module, so smRelease calls it first. It works from the running scan
// outwards: end the scan, then the progress, selection and main or thumbnail windows.
void QLTWAIN_KV582N_180100::uimCloseWindow() {
    if (!mySMInterface) return;
    // 1.
    const std::int16_t state = ds::withLock(DS_NTC_STATE_SM_LOCK, [&] { return mReceivedSMnc.load(); });
    // Only the copied state is used here, so the lock is no longer held while dsEndScan runs.
    if (mDoneNextPage == 1 || state == 1) dsEndScan(0);
    // 2.
    uimCloseProgress();
    dsWaitForNextEvent(5);
    // The second wait is for a scan that was started. The flag falls after the wait, not before
    // it.
    if (mStartedScan == 1) {
        dsWaitForNextEvent(4);
        mStartedScan = 0;
    }
    // 3.
    if (myProgress) {
        // The same order as for myUIM: observers by address, then the controller's hold, then the
        // object.
        dsRemoveObserver(2, myProgress.get());
        if (myUIController) myUIController->releaseProgress();
        myProgress.reset();
    }
    // 4.
    if (mShowingSelectWin == 1) {
        if (myUIController) myUIController->uiControlNotification(cf::Dictionary::null(), 201);
        mShowingSelectWin = 0;
    }
    // 5.
    auto cancelRunningScan = [&] {
        // The flag is raised before the post, because observers run inside post and are done when
        // it returns.
        if (mySMInterface->NowScanning() != 0) {
            mPostCancelScan = 1;
            ns::NotificationCenter::defaultCenter().post(std::string(ds::kCancelScan), this);
        }
        // Called whether or not a scan was running.
        mySMInterface->CloseUserInterface();
    };
    // At most one of the two branches runs, and the main window has precedence. Each one cancels
    // the scan before it closes its window, then clears its flag so that a second call skips it.
    if (mCalledOpenMainUI == 1) {
        cancelRunningScan();
        if (myUIController) {
            myUIController->uiControlMethod(cf::Dictionary::null(), 2);
            myUIController->uiControlMethod(cf::Dictionary::null(), 3);
        }
        mCalledOpenMainUI = 0;
    } else if (mCalledOpenThumbUI == 1) {
        cancelRunningScan();
        if (myUIController) myUIController->uiControlMethod(cf::Dictionary::null(), 12);
        mCalledOpenThumbUI = 0;
    }
}

// Does nothing unless a progress window was created and its object still exists. It ends the
// window's use and resets the flags; the object itself is released by uimCloseWindow.
void QLTWAIN_KV582N_180100::uimCloseProgress() {
    if (mCreatedProgressWin != 1 || !myProgress) return;
    dsWaitForNextEvent(7);
    mCreatedProgressWin = 0;
    mCalledSMStartScan = 0;
}

// Answers 0 while there is no scan module, that is before the open and after the release.
std::int32_t QLTWAIN_KV582N_180100::checkADFPaperStatus() {
    return mySMInterface ? mySMInterface->CheckADFPaperStatus(nullptr) : 0;
}
