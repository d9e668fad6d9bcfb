// QLTWAIN_KV582N_180100: the one data-source object behind DS_Entry. It keeps the TWAIN state,
// dispatches the control group and answers the small control triplets itself.
//
// The control operations are virtual so that in-tree tests can install a derived object (see
// testing/ds_entry_testing.h) whose operation re-enters DS_Entry, as a host does from the event handling
// that the source runs while it waits.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/twain/handles.h"
#include "platform/twain/twain.h"
#include "scan_module/session/scan_info.h"
#include "twain_source/entry/ds_states.h"

class ZEZ1800_ProgressWindow;
class ZEZ1800_UserInterfaceModule;
class ZEZ1800_progressCancelStatus;
class ScanInterface_5;
class UIController_KV582N_180100;
class DSPerformMethod_KV582N_180100;
class DSALMData_KV582N_180100;
class DSDevInfo_KV582N_180100;
class DSBITMAP_KV582N_180100;

namespace ds {

// Runs f under one of the locks that exist only while the source is open; without the lock, f
// runs alone (nothing else can race with it then).
template <class F>
auto withLock(const std::unique_ptr<std::mutex>& lock, F&& f) {
    if (!lock) return f();
    std::lock_guard<std::mutex> guard(*lock);
    return f();
}

}  // namespace ds

class QLTWAIN_KV582N_180100 {
public:
    // init: the defaults of a loaded, unopened source (kStateLoaded).
    QLTWAIN_KV582N_180100();
    // dealloc: releases what the object still holds and every observer registration.
    virtual ~QLTWAIN_KV582N_180100();
    QLTWAIN_KV582N_180100(const QLTWAIN_KV582N_180100&) = delete;
    QLTWAIN_KV582N_180100& operator=(const QLTWAIN_KV582N_180100&) = delete;

    // Objects alive in this image; the identity query must create none.
    static int liveCount();

    // The control group: the sequence rule for nested triplets, then dispatch on the data type.
    TW_UINT16 control(pTW_IDENTITY pOrigin, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData, const std::string& devInfo);
    // The image group.
    TW_UINT16 image(pTW_IDENTITY pOrigin, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData, const std::string& devInfo);

    virtual TW_UINT16 controlCapability(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_CAPABILITY capability);
    virtual TW_UINT16 controlEvent(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_EVENT event);
    virtual TW_UINT16 controlIdentity(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_IDENTITY identity,
                                      const std::string& devInfo);
    virtual TW_UINT16 controlPendingXfers(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_PENDINGXFERS pendingXfers);
    virtual TW_UINT16 controlSetupMemXfer(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_SETUPMEMXFER setupMemXfer);
    virtual TW_UINT16 controlUserInterface(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_USERINTERFACE userInterface);
    virtual TW_UINT16 controlSetupFileXfer2(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_SETUPFILEXFER2 setupFileXfer2);
    virtual TW_UINT16 controlStatus(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_STATUS status);
    virtual TW_UINT16 controlXferGroup(pTW_IDENTITY pOrigin, TW_UINT16 MSG, TW_MEMREF xferGroup);

    void setConditionCode(TW_UINT16 code) { mConditionCode = code; }
    TW_UINT16 getConditionCode() const { return mConditionCode; }
    bool getRequiredRelease() const { return mRequiredRelease != 0; }

    // Normalises the host identity's three strings to Pascal strings.
    void checkIdentity();
    // Exact comparison of two Pascal strings (length byte and characters).
    static bool strComp(const char* a, const char* srcStr);
    // Characters 1 to index of two Pascal strings, the length bytes not compared; false for 0.
    static bool strComp2(const char* a, const char* srcStr, int index);

    // Host-application table (category DSImageOperation).
    bool appManipulation(int question);
    void setTwainALMInfo(cf::Dictionary dic);
    bool imageReverse(int bitsPerPixel);

    // ---- Settings record and capabilities ----
    // dsSet: every setting to its default, kStateLoaded (at init and at open). dsReset: the per-scan
    // state back for the next enable (at every disable). dsClear: releases what the open source
    // holds and lets the entry release the object (at close and at a failed open).
    void dsSet();
    void dsReset();
    void dsClear();
    // The scan area with no frame set: the whole of the current unit's area (platen or feeder)
    // at the current resolutions.
    void setLargestFrame();

    // The capability triplets; the three queries and the set and reset behind the state gate.
    TW_UINT16 controlCapabilityGet(pTW_CAPABILITY capability);
    TW_UINT16 controlCapabilityGetCurrent(pTW_CAPABILITY capability);
    TW_UINT16 controlCapabilityGetDefault(pTW_CAPABILITY capability);
    TW_UINT16 controlCapabilitySet(pTW_CAPABILITY capability);
    TW_UINT16 controlCapabilityReset(pTW_CAPABILITY capability);
    // Every edge below 0.0 becomes 0.
    void checkFrameMinusValue(TW_FRAME* frame);
    // "MonitorGammma" of "Preference.xml" in the preferences folder, from 0.1 to 10.0; else 1.8.
    double getMonitorGamma();
    // "OutProfileFileName" in the "Color" dictionary of the same file.
    std::optional<std::string> getOutputProfile();

    // The capabilities offered, zero-terminated: 65 ids, and the one that may be set once a
    // transfer is announced (ds::isTransferState).
    static const std::array<TW_UINT16, 66> capList;
    static const std::array<TW_UINT16, 2> capExtList;

    // The scan module's feeder paper check (CheckADFPaperStatus: with no request): 1 paper present.
    std::int32_t checkADFPaperStatus();
    // Waits on the host's thread for a scan-module event of the given kind; 0 or an error message.
    std::int16_t dsWaitForNextEvent(std::int32_t kind);

    // ---- Observer groups ----
    // Registers every notification of the group with the sender filter (nullptr: any sender); a
    // group outside the table registers nothing.
    void dsAddObserver(std::int32_t group, const void* object);
    // Groups 1 and 2: the registrations that adding the group made for that sender; group 50:
    // every registration of the object; any other group: nothing.
    void dsRemoveObserver(std::int32_t group, const void* object);

    // Group 0: the user-interface controller.
    virtual void dsCloseProgressWin(const ns::Notification& notification);
    // Group 1: the user-interface module's windows and the requests relayed to the scan module.
    virtual void uiCloseButton(const ns::Notification& notification);
    virtual void uiLessCloseButton(const ns::Notification& notification);
    virtual void uiResultWindow(const ns::Notification& notification);
    virtual void uiCloseResultWin(const ns::Notification& notification);
    virtual void uiCloseSelectWin(const ns::Notification& notification);
    virtual void uiAlmNotify(const ns::Notification& notification);
    virtual void viaDsPreview_Scan(const ns::Notification& notification);
    virtual void viaDscrop_Imageset2(const ns::Notification& notification);
    virtual void viaDsAuto_Crop2(const ns::Notification& notification);
    virtual void viaDsStandardMode_Scan(const ns::Notification& notification);
    virtual void viaDsMultiScanMode_Scan(const ns::Notification& notification);
    virtual void viaDsAdvancedMode_Scan(const ns::Notification& notification);
    virtual void viaDsZoom_Scan(const ns::Notification& notification);
    virtual void viaDsScanModule_Backup2(const ns::Notification& notification);
    virtual void viaDsScanModule_Resume2(const ns::Notification& notification);
    virtual void viaDsClear_Preview(const ns::Notification& notification);
    virtual void viaDsSet_User_Gamma(const ns::Notification& notification);
    virtual void viaDsExecuteCalibrationPost(const ns::Notification& notification);
    virtual void viaDsExecuteScannerTestPost(const ns::Notification& notification);
    virtual void viaDsSet_ShutOffLampTime(const ns::Notification& notification);
    virtual void viaDsUILessMode_Scan(const ns::Notification& notification);
    virtual void viaDschangeInputSourcePost(const ns::Notification& notification);
    virtual void viaExecuteHSL(const ns::Notification& notification);
    virtual void viaResizeBitmap(const ns::Notification& notification);
    virtual void viaSetSilentSetting(const ns::Notification& notification);
    virtual void viaGetSilentSetting(const ns::Notification& notification);
    virtual void viaSetAutoPowerOffSetting(const ns::Notification& notification);
    virtual void viaGetAutoPowerOffSetting(const ns::Notification& notification);
    // Group 2: the cancel of the progress window and of the scanner-connect window.
    virtual void viaDsCancel_Scan(const ns::Notification& notification);
    // Group 3: the user interface's language and bundle questions.
    virtual void setUILanguageNumNtf(const ns::Notification& notification);
    virtual void setUIDSBundleIDNtf(const ns::Notification& notification);
    // Group 4: the scan module's events and its requests to the windows.
    virtual void smDocumentStart(const ns::Notification& notification);
    virtual void smDocumentEnd(const ns::Notification& notification);
    virtual void smPageStartObject(const ns::Notification& notification);
    virtual void smPageEnd(const ns::Notification& notification);
    virtual void smImageInfo(const ns::Notification& notification);
    virtual void smImageInfoDummy(const ns::Notification& notification);
    virtual void smErrorInfoObject(const ns::Notification& notification);
    virtual void smModalDialogObject(const ns::Notification& notification);
    virtual void smErrorWillOccur(const ns::Notification& notification);
    virtual void smStartNoSleep(const ns::Notification& notification);
    virtual void smStopNoSleep(const ns::Notification& notification);
    virtual void smUpdateReadPushButton(const ns::Notification& notification);
    virtual void smAlmNotify(const ns::Notification& notification);
    virtual void createMainWindowNtf(const ns::Notification& notification);
    virtual void showMainWindowNtf(const ns::Notification& notification);
    virtual void closeMainWindowNtf(const ns::Notification& notification);
    virtual void terminateMainWindowNtf(const ns::Notification& notification);
    virtual void setInitSettingNtf(const ns::Notification& notification);
    virtual void setPreviewDataNtf(const ns::Notification& notification);
    virtual void setPreviewMakeSizeNtf(const ns::Notification& notification);
    virtual void drawPreviewAreaNtf(const ns::Notification& notification);
    virtual void endPreviewNtf(const ns::Notification& notification);
    virtual void endScanNtf(const ns::Notification& notification);
    virtual void ManualCalibrationErrorNtf(const ns::Notification& notification);
    virtual void createProgressWindowNtf(const ns::Notification& notification);
    virtual void showProgressWindowNtf(const ns::Notification& notification);
    virtual void closeProgressWindowNtf(const ns::Notification& notification);
    virtual void releaseProgressWindowNtf(const ns::Notification& notification);
    virtual void setInformationDataNtf(const ns::Notification& notification);
    virtual void setPercentageNtf(const ns::Notification& notification);
    virtual void setScanningInfoNtf(const ns::Notification& notification);
    virtual void setEstimatedRemainingTimeNtf(const ns::Notification& notification);
    virtual void setMessageFieldInfoNtf(const ns::Notification& notification);
    virtual void displayCalibrationProcWindowNtf(const ns::Notification& notification);
    virtual void closeCalibrationProcWindowNtf(const ns::Notification& notification);
    virtual void displayScannerConnectWindowNtf(const ns::Notification& notification);
    virtual void closeScannerConnectWindowNtf(const ns::Notification& notification);
    // Group 6: the host application is terminating.
    virtual void getTerminateApp(const ns::Notification& notification);
    // Closes the windows and releases the scan module and the objects around it.
    void smRelease();
    // ---- Opening and closing ----
    // Takes the scanner's description from the scan module's device dictionary.
    void setDeviceDictionary(const cf::Dictionary& device);
    void uimCloseWindow();
    void uimCloseProgress();
    // Turns the pending device error into a message, a retry or a close request. entry 1: on the
    // host's thread; 0: from a scan-module notification.
    void dsCheckError(cf::Dictionary dic, std::int32_t entry);
    // Ends the page the scan module is on; 1 when no error is pending.
    void dsEndScan(std::int32_t noError);
    // 0 enables the main window's controls, 1 disables them (only with a user-interface module).
    void dsMainWindowControl(std::int16_t mode);

    // ---- Scan-module events and callbacks ----
    // The source manager's callbacks; dsInvokeXferReady answers the manager's code.
    TW_UINT16 dsInvokeXferReady();
    void dsInvokeCloseDSReq();
    // Schedule the delayed callbacks on the calling thread's run loop, for the hosts that want them.
    void checkXferReady();
    void checkCloseDSReq(std::int16_t mode);
    void performXferReady();
    void performCloseDSReq();
    // Reads the image description that the scan module announces before a page.
    void getScanSetting(const cf::Dictionary& dic);
    // 0 when the start volume and the temporary folder's volume have room for `size` bytes, else 255.
    std::int32_t dsCheckVolumeInfo(std::uint64_t size);

    // ---- Error checks and messages ----
    // Shows message `number` with the three detail numbers in `info`; str, when not null, is the C
    // string that the message text names (its "%@"); num 1 waits for the answer; leaves the gate
    // at opt. The answer, or -1 when nothing was shown.
    std::int32_t dsShowMessageEx(std::int32_t number, const void* str, std::int32_t num, const std::int32_t* info,
                                 std::int32_t opt);
    // The feeder-without-paper dialog; 1 when the user loaded paper and the scan is to be retried.
    std::int32_t dsCheckPaper(std::int32_t* error);
    // The pending error as a TWAIN return code (and condition code).
    TW_UINT16 dsGetErrorInfo();
    // The recovery scan's thread body: posts "StandardMode_Scan" with the request again.
    void dsPostNCThread(cf::Dictionary dic);
    // Waits for the recovery threads that are still running.
    void joinRecoveryThreads();
    // The pages the scan module has announced in this document.
    std::int16_t pagesAnnounced();
    // Callbacks scheduled on a run loop; the object withdraws those not yet due when it goes.
    void keepDelayedCallback(ns::Timer timer);
    void cancelDelayedCallbacks();

    // ---- Enabling, disabling and transfer set-up ----
    // Asks the scan module how many transfers follow (0 platen, 1 or 2 feeder, else the film kind).
    virtual std::int16_t smContinousScan2(std::int32_t source);
    // The scan module's multi-page document mode: start it, and which button the user pressed.
    virtual void smStartMultiPagePDF();
    virtual std::int32_t smGetButtonMultiPagePDF();

    // ---- Scanning without the user interface ----
    // The scan request built from the negotiated values, or null when it must be refused.
    std::unique_ptr<ScanInfo> getScanInfoForSM();
    // Colour mode flag, text recognition, small thumbnail, quiet mode ("Preference.xml").
    std::array<std::uint8_t, 4> getUILessScanInfo();
    std::int32_t getColorSetting(std::int32_t colorMode);
    CMProfileLocation getInputProfileLoc(std::int32_t inputSource);
    CMProfileLocation getOutputProfileLoc();
    std::string getUILessTempPath();
    std::int32_t getLampOffTime();
    // Width and height in centimetres of paper `index` (0 to 16); 0 x 0 outside the table.
    static std::pair<double, double> getPaperSizeWHDouble(std::int32_t index);
    void setUserGammaTableToSM(std::int32_t number, std::int32_t size);

    // ---- Image information and layout ----
    // imageInfo:message:imageInfoData: (a helper of the events has the short name).
    TW_UINT16 imageInfo_message_imageInfoData(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_IMAGEINFO imageInfoData);
    TW_UINT16 imageLayout(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_IMAGELAYOUT imageLayoutData);
    std::int32_t getImageInfo();
    std::int32_t getCurrentImageLayout(TW_IMAGELAYOUT* layout);
    std::int32_t getDefaultImageLayout(TW_IMAGELAYOUT* layout);

    // ---- Memory transfer and the steps the three transfers share ----
    TW_UINT16 imageMemXfer(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_IMAGEMEMXFER memXfer);
    // The once-per-page preparation; 0 or an error code (255).
    std::int32_t getScanImagePage(std::int32_t kind);
    std::int32_t getScanImageBlock(std::int32_t kind);
    // One strip from the page file or page memory (modes 2 and 3), or from the line ring (mode 1).
    std::int32_t setAppImagePage(pTW_IMAGEMEMXFER memXfer);
    std::int32_t setAppImageBlock(pTW_IMAGEMEMXFER memXfer);
    std::int32_t startScanForUILess();
    std::int32_t startScanForRecovery(cf::Dictionary request);
    std::int32_t getSMStatus(const std::shared_ptr<ZEZ1800_progressCancelStatus>& status);
    std::int32_t setPercentageAndCheckCancel(std::int32_t percent);
    // The page start of a transfer (scan-module transfer mode 3 memory, 1 native and file): 0, or
    // the code for dsTransferErrorEnding.
    std::int32_t dsStartPage(std::int32_t transferMode);
    // The error ending of a failed step with its code; memory 1 for the memory transfer's answer.
    TW_UINT16 dsTransferErrorEnding(std::int32_t code, std::int32_t memory);
    // Native and file transfers.
    TW_UINT16 imageNativeXfer(pTW_IDENTITY pOrigin, TW_UINT16 MSG, TW_MEMREF data);
    TW_UINT16 imageFileXfer(pTW_IDENTITY pOrigin, TW_UINT16 MSG, TW_MEMREF data);
    // The scan-result window's copy of a memory-transferred page: a new store for the page, its
    // temporary TIFF file, and the store's write-line step and reset.
    std::shared_ptr<DSBITMAP_KV582N_180100> prepareDSBitmap();
    std::optional<std::string> createBitmapFile(const std::shared_ptr<DSBITMAP_KV582N_180100>& bitmap);
    static std::uint8_t* dsBitmapWriteLine(DSBITMAP_KV582N_180100& bitmap);
    static void dsBitmapReset(DSBITMAP_KV582N_180100& bitmap);

    TW_IMAGEINFO mImageInfo{};
    TW_IMAGELAYOUT mImageLayout{};
    std::int16_t mCalledImageInfo = 0;
    // mImageInfo is the fixed stand-in of a page whose description never came: nothing is
    // transferred with it.
    std::int16_t mImageInfoFallback = 0;
    std::int16_t mActivateForMemxfer = 0;
    std::uint32_t mTickTime = 0;
    std::FILE* mFp = nullptr;
    Handle mPictureHdl = nullptr;
    std::shared_ptr<DSBITMAP_KV582N_180100> myBitmap;
    cf::Dictionary mUIDic = cf::Dictionary::null();
    TW_SETUPFILEXFER2 mGlobalSetupFile{};
    // The current transfer file's name as the stored record points at it.
    std::string mGlobalSetupFileName;

    // ---- TWAIN state and entry bookkeeping ----
    // The atomic fields here and below are written by the scan module's notification handlers on
    // its threads and read by the host's thread (or the other way round) without a lock.
    // Written by the host's thread, read by the scan module's error-notification thread.
    std::atomic<std::int16_t> mCurrentState{ds::kStateLoaded};
    TW_UINT16 mConditionCode = 0;
    std::int16_t mQLTWAINProcessing = 0;
    std::mutex QLTWAIN_ENTRY_LOCK;
    std::atomic<std::int16_t> mPostCancelScan{0};
    std::int16_t mCreatedProgressWin = 0;
    // The scan-module state word; written under DS_NTC_STATE_SM_LOCK, polled by the waits.
    std::atomic<std::int16_t> mReceivedSMnc{0};
    // Wakes the host thread's waits: every notification the source handles bumps the count, so a
    // wait looks again at once instead of at the end of its interval.
    struct HostWake {
        std::mutex mutex;
        std::condition_variable cond;
        std::uint64_t count = 0;
    } mHostWake;
    void wakeHostWaits();
    // Waits up to d for a wake after `seen`; `seen` takes the count found.
    void waitHostWake(std::uint64_t& seen, std::chrono::milliseconds d);
    std::uint64_t hostWakeCount();
    std::uint8_t mCloseDSReqDone = 0;
    std::uint8_t mAppWillTerminate = 0;
    std::uint8_t mRequiredRelease = 0;
    TW_IDENTITY mQLDSIdentity{};
    TW_IDENTITY mQLAppIdentity{};
    std::shared_ptr<ZEZ1800_ProgressWindow> myProgress;

    // ---- Opening and closing ----
    std::uint8_t mIsPKTPressgard = 0;
    std::uint8_t mResetXferReady = 0;
    std::uint8_t mResetCloseDSReq = 0;

    // ---- Read by the host questions ----
    std::uint8_t mCalledCloseDSReq = 0;
    std::uint8_t mCloseDSReqWillCall = 0;
    std::atomic<std::int16_t> mCloseQuilloraUI{0};

    // ---- Locks of the open source (made at open, released by dsClear) ----
    // Makes the six, as the open does; fixtures that stand for an open source call it as well.
    void createOpenLocks();
    std::unique_ptr<std::mutex> DS_NTC_STATE_SM_LOCK;
    std::unique_ptr<std::mutex> DS_NTC_STATE_YX_LOCK;
    std::unique_ptr<std::mutex> DS_NTC_XFERCOUNT_LOCK;
    std::unique_ptr<std::mutex> DS_ERR_NUMBER_LOCK;
    std::unique_ptr<std::mutex> DS_ERR_NOTIFY_LOCK;
    std::unique_ptr<std::mutex> DS_ERR_FORECAST_LOCK;

    // ---- Settings record: what a host can negotiate (defaults are dsSet's) ----
    std::int16_t mXferCount = -1;  // under DS_NTC_XFERCOUNT_LOCK
    std::uint8_t mShowIndicators = 1;
    std::atomic<std::int16_t> mScanningMode{ds::kScanningPlaten};  // ds::kScanning*
    std::int32_t mADFSupported = 0;                                // 0 none, 1 one-sided, 2 two-sided
    std::int16_t mADFOption = 0;                                   // 2: two-sided feeding
    std::int32_t mFAUSupported = 0;
    std::int32_t mLUNESupported = 0;   // 1: CCAP_LUNE, 2: CCAP_SOFTLUNE may be switched on
    std::int32_t m16bitSupported = 0;  // bit 0 on the platen, bit 1 with the film unit
    std::int16_t mIsOrgFileTransfer = 0;
    std::int32_t mDeviceError = 0;  // under DS_ERR_NUMBER_LOCK
    std::atomic<std::int16_t> mDoingDSpage{1};
    std::array<std::int16_t, 3> mPixelTypes{TWPT_BW, TWPT_GRAY, TWPT_RGB};
    std::int16_t mNumPixelTypes = 3;
    std::int16_t mCurPixelType = TWPT_RGB;
    std::int16_t mDefPixelType = TWPT_RGB;
    std::int16_t mSamplesPerPixel = 3;
    std::int16_t mCurBitDepth = 8;
    std::int16_t mDefBitDepth = 8;
    std::array<std::int16_t, 3> mMeasureUnit{TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS};
    std::int16_t mNumMeasureUnit = 3;
    std::int16_t mCurMeasureUnit = TWUN_INCHES;
    std::int16_t mDefMeasureUnit = TWUN_INCHES;
    std::array<std::int16_t, 4> mOrientation{TWOR_ROT0, TWOR_ROT90, TWOR_ROT180, TWOR_ROT270};
    std::int16_t mNumOrientation = 4;
    std::int16_t mCurOrientation = TWOR_ROT0;
    std::int16_t mDefOrientation = TWOR_ROT0;
    std::int16_t mTransferMode = TWSX_MEMORY;
    std::int16_t mFileFormat = TWFF_SPIFF;
    std::int16_t mPixelFlavor = 0;
    float mXScaling = 1.0f;
    float mYScaling = 1.0f;
    std::int32_t mThreshold = 72;
    std::int32_t mThresholdDefault = 72;
    std::int32_t mBrightness = 0;
    std::int32_t mContrast = 0;
    double mGamma = 1.8;
    std::uint8_t mAppSetGamma = 0;
    std::int32_t mXResMinValue = 25, mXResMaxValue = 9600, mXResStepSize = 1;
    std::int32_t mXResDefaultValue = 75, mXResCurrentValue = 75;
    std::int32_t mYResMinValue = 25, mYResMaxValue = 9600, mYResStepSize = 1;
    std::int32_t mYResDefaultValue = 75, mYResCurrentValue = 75;
    std::int32_t mOpticalXRes = 2400, mOpticalYRes = 2400;
    std::int32_t mMaximumXRes = 2400, mMaximumYRes = 2400;
    float mMaxPixelWidth = 20400, mMaxPixelHeight = 28062;        // platen, at the optical resolution
    float mMaxPixelADFWidth = 20400, mMaxPixelADFHeight = 33600;  // feeder
    // The scan area in pixels at the current resolutions.
    std::int32_t mImageLeft = 0, mImageTop = 0, mImageWidth = 0, mImageLength = 0;
    // ICAP_FRAMES as the host set it, kept in pixels at the X resolution of that moment, so that
    // the query hands the host its own frame back in any unit. Doubles: at high resolutions a
    // frame in pixels does not fit a TW_FIX32.
    struct PixelFrame {
        double Left = 0, Top = 0, Right = 0, Bottom = 0;
    };
    PixelFrame mFrame;
    std::array<unsigned char, 256> mProfileStr{};  // C string, as the host reads it

    // One field per custom capability.
    std::uint16_t mColorMatching = 3;
    std::uint16_t mMCropSlant = 0;
    std::uint16_t mLune = 0;
    std::uint16_t mMoire = 0;
    std::uint16_t mUSM = 0;
    std::uint16_t mFilmMode = 0;
    std::uint16_t mAutoScan = 0;
    std::uint16_t mUseCGamma = 0;
    std::uint16_t mCalibrationLess = 1;
    std::uint16_t mRuZE = 0;
    std::uint16_t mRotateRear = 2;
    std::uint16_t mSoftLune = 0;
    std::uint16_t mFilmType = 0;
    std::uint16_t mFilmScan = 0;
    std::uint16_t mPullPush = 0;
    std::uint16_t mImageDocType = 0;
    std::uint16_t mJpegCompression = 2;
    std::uint16_t mHostError = 0;
    std::uint16_t mOrderRejection = 0;
    std::uint16_t mSourceType = 0;
    std::uint16_t mMultiPage = 0;
    std::uint16_t mReduceShowThrough = 0;
    std::uint16_t mImageDocType2009 = 0;
    std::uint16_t mDravensholmeScanMode = 0;
    std::uint16_t mAutoImageProcess = 0;
    std::uint16_t mAdfAsyncroRead = 0;
    std::uint16_t mAutoRotateImage = 0;

    // Feature words and driver limits.
    std::int16_t mAutoTone = 0;
    std::int16_t mReadAhead = 0;
    std::int16_t mOnePassStyle = 0;
    std::int16_t mFilmScanCommand = 0;  // 1 film mode set, 2 film type or scan set
    std::int16_t mFAUOption = 0;
    std::int32_t mMaxDriverHeight = 30000;
    std::int32_t mMaxDriverWidth = 21000;
    std::int32_t mMaxDriverWidth16 = 10000;
    double mMaxScanSize = 0.0;
    std::int32_t mDeviceFunction = 1;
    std::int32_t mNetworkSupported = 0;
    std::int32_t mModelYear = 0;
    std::int32_t mCancelInterval = 0;
    std::int32_t mLangNumSuported = 7;

    // Per-scan state: messages, pages and transfers.
    std::int16_t mTWMessage = -1;
    std::atomic<std::int16_t> mIsTransferReady{0};
    std::int16_t mIsUILessMode = 0;
    double mImageWidthDouble = 0.0;
    double mImageLengthDouble = 0.0;
    std::int16_t mNeedActivateWindow = 1;
    std::int16_t mDoingDSdocument = 1;
    std::int16_t mDoingSMpage = 0;
    std::int16_t mYXControlUInc = 0;  // under DS_NTC_STATE_YX_LOCK
    std::int16_t mRemainTransData = 0;
    std::atomic<std::int16_t> mIsFinalLine{0};
    std::int16_t mXferReadyDone = 0;
    std::int16_t mXferDone = 0;
    std::atomic<std::int16_t> mReverseImage{0};
    std::int16_t mNeedAlignWidth = 0;
    std::atomic<std::int16_t> mDoneScaling{0};
    // Read by the scan module's error thread while the host's thread counts its waits.
    std::atomic<std::int32_t> mMainLoopCount{0};
    std::int32_t mRowsTransfered = 0;
    std::atomic<std::int32_t> mCurImageBlock{0};
    std::atomic<std::int16_t> mShowErrorDialog{0};  // the message gate: 0 open, 1 up, 2 closed
    std::atomic<std::int16_t> mStartedScan{0};
    std::int16_t mControlMainWindow = 0;
    std::int16_t mCalledEnableDsCmd = 0;

    // Paths of the open source, empty while there are none.
    std::string mFilePathStr;
    std::string mTempPathStr;
    std::string mPrefPathStr;
    std::string mUIMInitPathStr;
    std::string mDSInitPathStr;
    std::string mDSNameTitleStr;
    std::string mFileDefFullPathStr;
    std::string mFileCurFullPathStr;
    // The usage report of the last scan that ended in an error.
    cf::Dictionary myAlmDic = cf::Dictionary::null();

    // ---- The objects of the open source (made at open, released by smRelease and dsClear) ----
    std::unique_ptr<ScanInterface_5> mySMInterface;
    std::unique_ptr<UIController_KV582N_180100> myUIController;
    std::unique_ptr<DSPerformMethod_KV582N_180100> myPMethod;
    std::unique_ptr<DSALMData_KV582N_180100> myALMData;
    bool mALMisSupported = false;  // the survey bundle's answer, asked at close
    std::shared_ptr<ZEZ1800_UserInterfaceModule> myUIM;
    // Detail numbers of mDeviceError, under DS_ERR_NUMBER_LOCK.
    std::array<std::int32_t, 3> mErrNum{};
    std::int32_t mErrWillOccur = 0;   // an error is forecast, under DS_ERR_FORECAST_LOCK
    std::uint8_t mSkipOpenDsErr = 0;  // a start failure let through, shown at enable
    std::uint8_t mIsTavolineToolbox = 0;
    std::atomic<std::uint16_t> mQLHostError{0};
    // Set by the scan module's page events on its thread, cleared by the host's end of the scan.
    std::atomic<std::int16_t> mDoneNextPage{0};
    std::uint8_t mCalledSMMultiPage = 0;
    std::uint8_t mCalledSMStartScan = 0;
    std::uint8_t mCalledOpenMainUI = 0;
    std::uint8_t mCalledOpenThumbUI = 0;
    std::uint8_t mShowingSelectWin = 0;

    // ---- Scan-module events, waits and errors ----
    std::int32_t mCancelEventMode = 0;  // the pump mode of the waits
    std::uint8_t mNeedShowErrDlg = 0;
    std::atomic<std::int32_t> mDocEndInfo{0};
    std::atomic<std::int16_t> mNeedResultWindow{0};
    std::int16_t mShowingResWin = 0;
    std::atomic<std::int16_t> mClosedProgressWin{0};
    std::int16_t mActivateForMainWin = 0;
    std::atomic<std::int16_t> mImageInfoDummy{0};      // 10 after a dummy page, 20 after its 1224
    std::int16_t mErrorProcessing = 0;                 // under DS_ERR_NOTIFY_LOCK
    cf::Dictionary myAdfDic = cf::Dictionary::null();  // under DS_ERR_NOTIFY_LOCK
    std::atomic<std::int16_t> mDataTransMode{0};       // 1 line ring, 2 page file, 3 page memory
    void* mPointerPath = nullptr;
    struct SmImageInfo {
        std::int32_t crops = 0;
        std::int32_t samples = 0;
        std::int32_t pixels = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t resolution = 0;
        std::uint64_t size = 0;
        std::int32_t sourcetype = 0;
    };
    SmImageInfo mSmImageInfo;
    std::shared_ptr<ZEZ1800_ProgressWindow> myConnectWin;

private:
    TW_UINT16 fail(TW_UINT16 conditionCode) {
        mConditionCode = conditionCode;
        return TWRC_FAILURE;
    }
    void setProcessing(std::int16_t value);
    std::int16_t processing();
    // Lets the waits of the event pump and the controller's serialised requests go, so that a
    // nested disable or close can get through.
    void sendCheckProcessingStatus();

    TW_UINT16 openDS(pTW_IDENTITY pOrigin, pTW_IDENTITY identity, const std::string& devInfo);
    TW_UINT16 closeDS();

    // The steps of openDS after the host's identity is taken.
    struct OpenStart {
        std::int32_t result;  // the scan module's start result
        bool deviceError;     // the error decision follows
    };
    void acceptOpenedIdentity(pTW_IDENTITY identity);
    void readDeviceInformation(DSDevInfo_KV582N_180100& info, const std::string& devInfo);
    // The scan module, the controller, the event pump and the usage log; false when one is missing.
    bool createOpenObjects();
    OpenStart startScanModule(DSDevInfo_KV582N_180100& info, const std::string& devInfo);
    void awaitStartReport();
    void setNoObjectsError();
    // The error decision: true when the source opens and shows the error at the enable.
    bool keepOpenWithError(std::int32_t startResult);
    void recordUsageLog(DSDevInfo_KV582N_180100& info, const std::string& devInfo);

    // The two messages of controlUserInterface and their steps.
    TW_UINT16 disableDS();
    TW_UINT16 enableDS(TW_USERINTERFACE& ui);
    void createUIModule(bool withTitle);
    void createProgressWindow(bool onDemand);
    TW_UINT16 openMainUserInterface(TW_USERINTERFACE& ui);
    TW_UINT16 enableWithoutUserInterface(TW_USERINTERFACE& ui);

    // The three messages of controlPendingXfers and the steps of the end of a transfer.
    TW_UINT16 getPendingXfers(pTW_PENDINGXFERS pending);
    TW_UINT16 resetPendingXfers(pTW_PENDINGXFERS pending);
    TW_UINT16 endPendingXfer(pTW_PENDINGXFERS pending);
    // The multi-page continuation mark: true when a new document goes on after an empty feeder.
    bool continueMultiPageDocument();
    TW_UINT16 endTransferOnError(pTW_PENDINGXFERS pending, TW_UINT16 pendingError);
    TW_UINT16 endTransferredPage(pTW_PENDINGXFERS pending, bool continuation);
    // Waits for the page's end and answers how many transfers follow.
    std::int16_t finishPageAndCountNext();
    std::int16_t checkRoomForNextPage(std::int16_t count, bool continuation);
    void announceNextPage(pTW_PENDINGXFERS pending, std::int16_t count);
    TW_UINT16 endTransferredDocument(pTW_PENDINGXFERS pending, std::int16_t count);
    // The error behind the marks 65534 (the scan module's, awaited) and 65533 (no room).
    void showCountMarkError(std::int16_t count);
    // The next-document window of a multi-page document; answers the new count.
    std::int16_t askForNextDocument(std::int16_t count);
    void startNextDocument(pTW_PENDINGXFERS pending, std::int16_t count);
    void endTransferBeforePage(pTW_PENDINGXFERS pending);

    // The steps of getScanInfoForSM, in its order.
    struct ScanJobKind {
        int crops;
        std::int32_t firstCropResolution;
    };
    ScanJobKind chooseScanJobKind(ScanInfo& s);
    void chooseFilmKind();
    // The second crop of a two-crop job and the carrying crop's range mode; false without memory.
    bool allocateScanCrops(ScanInfo& s, const ScanJobKind& job);
    void setInputSourceAndRotation(ScanInfo& s);
    void fillScanSetting(ScanInfo& s, const std::array<std::uint8_t, 4>& flags);
    void fillCropSetting(ScanInfo& s, CropSetting& crop, int crops);
    void chooseCopyGamma(ScanInfo& s, CropSetting& crop);
    void setDocumentOptions(ScanInfo& s, const std::array<std::uint8_t, 4>& flags);
    void setAutoRotation(ScanInfo& s, CropSetting& crop);
    void setJobRectangle(ScanInfo& s, CropSetting& crop);
    void setUserToneAndDocumentCorrection(ScanInfo& s, CropSetting& crop);
    bool scanRequestWithinLimits(const ScanInfo& s, const CropSetting& crop);

    // Runs one wait of dsWaitForNextEvent.
    std::int16_t waitKind(std::int32_t kind, const std::shared_ptr<ZEZ1800_progressCancelStatus>& cancel);
    // The set message of imageLayout, and its frame in pixels at the current resolutions.
    TW_UINT16 setImageLayout(const TW_IMAGELAYOUT& layout);
    void setImageAreaFromFrame(const TW_FRAME& frame);
    // The steps of dsCheckError, on the error being checked.
    struct ErrorCheck;
    void showCheckedError(std::int32_t e, std::int32_t num, std::int32_t opt);
    // The number rewrites; true when the check goes straight to storing the error.
    bool rewriteCheckedError(ErrorCheck& c);
    void decideErrorWhileEnabled(ErrorCheck& c);
    void decideErrorInOtherStates(ErrorCheck& c);
    void retryAfterCheckedError(ErrorCheck& c, const cf::Dictionary& dic);
    void requestCloseAfterError(const ErrorCheck& c, std::int32_t entry);
    // The kinds of wait, each on the state that one wait keeps.
    struct WaitContext;
    std::int16_t waitForPage(WaitContext& w);  // kinds 1 (page counted) and 2 (page started)
    std::int16_t waitForPageEnd(WaitContext& w);
    std::int16_t waitForDocumentEnd(WaitContext& w);
    std::int16_t waitForResultWindow(WaitContext& w);
    std::int16_t waitForSelectWindow(WaitContext& w);
    std::int16_t waitForProgressClosed(WaitContext& w);
    std::int16_t waitForForecastError(WaitContext& w);
    // The error path of a line read: the error shown, and a paper retry's page awaited.
    std::int16_t retryAfterReadError(WaitContext& w);
    std::int16_t waitForScanModuleIdle(WaitContext& w);
    std::int16_t waitForDocumentStart(WaitContext& w);
    std::mutex mCallbackLock;
    std::vector<ns::Timer> mDelayedCallbacks;  // under mCallbackLock
    std::mutex mRecoveryLock;
    std::vector<std::thread> mRecoveryThreads;  // under mRecoveryLock

    static std::atomic<int> sLive;
};
