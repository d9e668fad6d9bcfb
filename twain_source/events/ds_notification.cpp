// The scan module's events: the handlers run on the posting thread and only record the progress
// of the document (state word, page counters, image description) or hand work to the main thread;
// the source manager's callbacks, at once or delayed on the host thread's run loop.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>

#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/sys/sys.h"
#include "scan_module/files/sm_bitmap.h"
#include "scan_module/session/scan_interface.h"
#include "twain_source/entry/ds_host_rows.h"
#include "twain_source/entry/ds_perform_method.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/dsm_callback.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/events/ds_events.h"

using namespace events;

namespace {

using namespace ds::hosts;

// Falls back when the dictionary is null, the key is missing or the value is not a number, so
// handlers can pass on a notification's userInfo unchecked.
std::int64_t integer(const cf::Dictionary& d, const char* key, std::int64_t fallback) {
    const cf::Value v = d ? d.get(key) : cf::Value();
    return v.isNumber() ? v.intValue() : fallback;
}

// Room the start volume must always keep.
constexpr std::int64_t kMinimumStartVolumeFree = 0xA00000;

// Both delays are in seconds, as performAfterDelay takes them.
constexpr double kImageCaptureXferReadyDelay = 0.3;
constexpr double kImageCaptureCloseDelay = 0.5;
// Gestalt gives the version as binary-coded decimal, so 0x1030 is 10.3.0 and 0x1028 would be
// 10.2.8, which compares lower.
constexpr SInt32 kSystem103 = 0x1030;

// The system version; nullopt when it cannot be read.
std::optional<SInt32> systemVersion() {
    SInt32 version = 0;
    if (Gestalt(gestaltSystemVersion, &version) != noErr) return std::nullopt;
    return version;
}

// An exact "Image Capture" host below 10.3 gets no delayed callbacks; an unreadable version counts
// as 10.3 or later.
bool oldImageCapture(const TW_IDENTITY& app) {
    // The name is tested first, so other hosts return before the system version is asked for.
    if (!QLTWAIN_KV582N_180100::strComp(kImageCapture.data(), app.ProductName)) return false;
    const auto version = systemVersion();
    return version && *version < kSystem103;
}

bool adobe(const TW_IDENTITY& app) {
    return QLTWAIN_KV582N_180100::strComp2(kAdobeManufacturer.data(), app.Manufacturer, kAdobeManufacturerPrefix);
}
bool imageCapture(const TW_IDENTITY& app) {
    return QLTWAIN_KV582N_180100::strComp2(kImageCapture.data(), app.ProductName, kImageCapturePrefix);
}
bool nameIs(const TW_IDENTITY& app, const PascalRow& row) {
    return QLTWAIN_KV582N_180100::strComp(row.data(), app.ProductName);
}
// Two exact product names, and for the third row a comparison limited by its prefix constant.
// checkCloseDSReq treats these hosts as one group.
bool toolboxOrDravensholme(const TW_IDENTITY& app) {
    return nameIs(app, kToolbox) || nameIs(app, kDravensholme) ||
           QLTWAIN_KV582N_180100::strComp2(kDravensholmeEX.data(), app.ProductName, kDravensholmeEXPrefix);
}

}  // namespace

// ---- State word and pages ----

void QLTWAIN_KV582N_180100::smDocumentStart(const ns::Notification&) {
    // Clears what the last document left behind. With mPostCancelScan back at 0, a shortage of
    // room in this document can post its own cancel.
    mPostCancelScan = 0;
    mDocEndInfo = 0;
    mStartedScan = 1;
    mDoingDSpage = 1;
    ds::withLock(DS_ERR_NUMBER_LOCK, [&] { mDeviceError = 0; });
    // Page counter and state word change under one lock, so a reader holding it can't pair the new
    // word with the old count. The word then grows by events: 1 here, 3 at the image description,
    // 7 at the page start, 15 at the page end, 31 at the document end.
    ds::withLock(DS_NTC_STATE_SM_LOCK, [&] {
        mDoingSMpage = 0;
        mReceivedSMnc = 1;
    });
}

// Fills the image description from the module's dictionary, with defaults for missing keys, and
// works out the page size in bytes. imageInfo calls it before it counts the page, because the test
// of mDoingSMpage below relies on that order.
void QLTWAIN_KV582N_180100::getScanSetting(const cf::Dictionary& dic) {
    SmImageInfo& info = mSmImageInfo;
    info.samples = static_cast<std::int32_t>(integer(dic, kSAMPLES, 3));
    info.pixels = static_cast<std::int32_t>(integer(dic, kPIXELS, 8));
    info.width = static_cast<std::int32_t>(integer(dic, kWIDTH, 300));
    info.height = static_cast<std::int32_t>(integer(dic, kHEIGHT, 300));
    info.resolution = static_cast<std::int32_t>(integer(dic, kRESOLUTION, 75));
    info.sourcetype = static_cast<std::int32_t>(integer(dic, kSOURCETYPE, 0));
    // A type outside 0 to 5 becomes 0. smPageEnd later adds 0x100 or 0x300 to this value, so it
    // has to start as a plain small number.
    mSourceType = info.sourcetype >= 0 && info.sourcetype < 6 ? static_cast<std::uint16_t>(info.sourcetype) : 0;

    // The counter is still 0 while the first page is being described, so source, closing mode and
    // temporary path are taken from that page, and later pages of the document leave them alone.
    if (ds::withLock(DS_NTC_STATE_SM_LOCK, [&] { return mDoingSMpage; }) == 0) {
        const std::int64_t input = integer(dic, kInputSource, 0);
        if (input == kSMSourceFeeder || input == kSMSourceFeederDuplex) {
            mScanningMode = ds::kScanningFeeder;
            mADFOption = input == kSMSourceFeederDuplex ? 2 : 0;
        } else if (isFilmSource(static_cast<std::int32_t>(input))) {
            mScanningMode = ds::kScanningFilm;
            // Automatic film is stored as negative film. smPageEnd compares this option with 3 to
            // 6 when it picks a film type.
            mFAUOption = static_cast<std::int16_t>(input == kSMSourceFilmAuto ? kSMSourceFilmNegative : input);
        } else {
            // Whatever is neither feeder nor film counts as the platen.
            mScanningMode = ds::kScanningPlaten;
        }
        const std::int64_t noClose = integer(dic, kNoCloseUI, 0);
        // A value of 1 gives 0, any other nonzero value gives 2, and 0 or a missing key gives 1.
        // checkCloseDSReq goes on to a close request for 1 but returns at once for 0 and 2.
        mCloseQuilloraUI = noClose == 1 ? 0 : noClose != 0 ? 2 : 1;
        const cf::Value path = dic ? dic.get(kTemporaryPath) : cf::Value();
        // Without a string here the earlier path stays. An empty path makes dsCheckVolumeInfo
        // measure the start volume instead.
        if (const std::string* text = path.string()) mTempPathStr = *text;
    }

    // In 64 bits: a page may hold more than 2 GiB.
    const std::int64_t width = std::max<std::int64_t>(info.width, 0);
    // Negative sizes are clamped to 0, as the unsigned casts below would turn them into enormous
    // page sizes.
    const std::int64_t height = std::max<std::int64_t>(info.height, 0);
    const std::int64_t bits = static_cast<std::int64_t>(info.samples) * info.pixels;
    // One-bit lines are packed and rounded up to whole bytes: 300 pixels take (300 + 7) / 8 = 38
    // bytes. With the defaults, 3 samples of 8 bits make 3 bytes a pixel, so 900 bytes a line and
    // 270000 for 300 lines.
    const std::int64_t bytesPerLine = bits == 1 ? (width + 7) / 8 : std::max<std::int64_t>(bits / 8, 0) * width;
    info.size = static_cast<std::uint64_t>(bytesPerLine) * static_cast<std::uint64_t>(height);
}

// Returns 0 when there is room and 255 when there is not. The start volume must have 10 MiB free,
// and the volume of the temporary path twice the page size: a page of 270000 bytes needs 540000
// free.
std::int32_t QLTWAIN_KV582N_180100::dsCheckVolumeInfo(std::uint64_t size) {
    const std::int64_t start = QueryFreeSpace("/");
    if (start < kMinimumStartVolumeFree) return 255;
    const std::int64_t temp = mTempPathStr.empty() ? start : QueryFreeSpace(mTempPathStr.c_str());
    // A negative answer has to be caught before the cast below, where it would pass for a huge
    // amount of free space.
    if (temp < 0) return 255;
    // free >= 2 * size without overflow.
    return size <= static_cast<std::uint64_t>(temp) / 2 ? 0 : 255;
}

namespace {
// Shared body of the two image description handlers, which differ in the dummy mark alone. It runs
// on the posting thread: settings first, then the page count, then the check for room, and last
// the announcement of the first page to the host.
void imageInfo(QLTWAIN_KV582N_180100& ds, const ns::Notification& n, bool dummy) {
    // 1.
    if (n.userInfo) ds.getScanSetting(n.userInfo);
    // 2.
    ds.mReverseImage = 0;
    ds.mDoneScaling = 0;
    ds.mDoneNextPage = 1;
    // The count is copied out under the lock, so the first-page test in step 4 uses the number
    // given to this very page.
    const std::int16_t page = ds::withLock(ds.DS_NTC_STATE_SM_LOCK, [&] {
        ++ds.mDoingSMpage;
        // Assigned rather than or-ed in, which drops the last page's start and end bits: 15 after
        // page 1 goes back to 3 for page 2.
        ds.mReceivedSMnc = 3;
        return ds.mDoingSMpage;
    });
    if (dummy) ds.mImageInfoDummy = 10;
    // Reads the error afresh at each call, so step 4 also sees an error that step 3 has just
    // stored.
    const auto pending = [&] { return ds::withLock(ds.DS_ERR_NUMBER_LOCK, [&] { return ds.mDeviceError; }); };
    // 3.
    if (ds.dsCheckVolumeInfo(ds.mSmImageInfo.size) != 0) {
        // The flag keeps a later page that also lacks room from posting the cancel again. The
        // source is the notification's object because the module observes it as its commander.
        if (ds.mPostCancelScan == 0) {
            ds.mPostCancelScan = 1;
            ns::NotificationCenter::defaultCenter().post(std::string(ds::kCancelScan), &ds);
        }
        // The first error wins. If one is already pending, its code and detail numbers are kept,
        // and both are written under the same lock so that they match.
        const bool stored = ds::withLock(ds.DS_ERR_NUMBER_LOCK, [&] {
            if (ds.mDeviceError != 0) return false;
            ds.mDeviceError = kErrorNoRoom;
            ds.mErrNum = kErrorNoRoomDetail;
            return true;
        });
        if (stored) ds.mQLHostError = 1;
        ds.dsCheckError(cf::Dictionary::null(), 0);
    }
    // 4. Later pages are announced by the pending-transfer code.
    if (page == 1 && ds.myUIM && pending() == 0 && ds.mCurrentState == ds::kStateEnabled) {
        // Reached for the first page alone, with the user interface's module present, no error
        // pending and the source still enabled. A page that failed the check for room is therefore
        // not announced here.
        ds.mIsTransferReady = 1;
        QLTWAIN_KV582N_180100* self = &ds;
        // A timer on the main loop rather than a plain queued call, so that releasing the source
        // can withdraw it.
        ds.keepDelayedCallback(ns::RunLoop::main().addTimer(0.0, false, [self] { self->dsInvokeXferReady(); }));
    }
}
}  // namespace

void QLTWAIN_KV582N_180100::smImageInfo(const ns::Notification& n) { imageInfo(*this, n, false); }
void QLTWAIN_KV582N_180100::smImageInfoDummy(const ns::Notification& n) { imageInfo(*this, n, true); }

// Records how the page's data will arrive: mode 2 for a file path, mode 3 for a memory address
// that is not null, mode 1 when neither is given. The file wins if both are present. Path and
// pointer are cleared first so that nothing from the last page remains.
void QLTWAIN_KV582N_180100::smPageStartObject(const ns::Notification& n) {
    mCurImageBlock = 1;
    mIsFinalLine = 0;
    mFilePathStr.clear();
    mPointerPath = nullptr;
    const cf::Value file = n.userInfo ? n.userInfo.get(kFile) : cf::Value();
    const cf::Value object = n.userInfo ? n.userInfo.get(kObject) : cf::Value();
    const cf::PointerRef* pointer = object.pointer();
    if (const std::string* path = file.string()) {
        mDataTransMode = 2;
        mFilePathStr = *path;
    } else if (pointer && pointer->address) {
        mDataTransMode = 3;
        mPointerPath = pointer->address;
    } else {
        mDataTransMode = 1;
    }
    // Set last: a thread that finds this bit under the lock also finds the transfer mode, path and
    // pointer of the page.
    ds::withLock(DS_NTC_STATE_SM_LOCK, [&] { mReceivedSMnc = static_cast<std::int16_t>(mReceivedSMnc | 4); });
}

// Takes over the crop count and refines the source type by the corrections the module reports.
// Without a dictionary both stay as they were, and just the page end bit is set.
void QLTWAIN_KV582N_180100::smPageEnd(const ns::Notification& n) {
    if (const cf::Dictionary& d = n.userInfo) {
        // 1.
        mSmImageInfo.crops = static_cast<std::int32_t>(integer(d, kCROPS, 0));
        const std::int64_t photo = integer(d, kAUTOPHOTOFIX, 0);
        const std::int64_t document = integer(d, kAUTODOCUMENTFIX, 0);
        const bool faces = integer(d, kFACEDETECTNUMBER, 0) >= 1;
        // 2. 0x100 marks the automatic photo correction, 0x300 faces found.
        const std::uint16_t source = mSourceType;
        // The film option alone is not enough: getScanSetting leaves mFAUOption untouched for
        // feeder and platen, so it may date from an earlier film scan.
        const bool film = mScanningMode == ds::kScanningFilm;
        const bool filmA = mFAUOption == 3 || mFAUOption == 5;
        const bool filmB = mFAUOption == 4 || mFAUOption == 6;
        if (photo != 0 && (mAutoImageProcess == 3 || !mIsUILessMode)) {
            const std::uint16_t base = faces ? 0x300 : 0x100;
            // Type 1 is mapped without faces but not with them. Type 2 becomes 0x102, or 0x302
            // with faces; types 0 and 3 stay unchanged either way.
            const bool mapped = faces ? (source == 2 || source == 4 || source == 5)
                                      : (source == 1 || source == 2 || source == 4 || source == 5);
            if (mapped) mSourceType = static_cast<std::uint16_t>(base + source);
        } else if (photo != 0 && mIsUILessMode && mAutoImageProcess == 1) {
            // Here the type sent with the page is ignored. Film options 3 and 5 give 4, options 4
            // and 6 give 5, and everything else gives 2, so option 3 on film without faces ends as
            // 0x104.
            const std::uint16_t base = faces ? 0x300 : 0x100;
            mSourceType = static_cast<std::uint16_t>(base + (film && filmA ? 4 : film && filmB ? 5 : 2));
        } else if (photo == 0 && document != 0) {
            // Document correction counts only when there was no photo correction. 257 is 0x101,
            // the same value a type 1 page gets from photo correction.
            mSourceType = 257;
        }
        // 3.
        ds::withLock(DS_NTC_XFERCOUNT_LOCK, [&] { mXferCount = static_cast<std::int16_t>(mSmImageInfo.crops); });
    }
    // 4.
    ds::withLock(DS_NTC_STATE_SM_LOCK, [&] { mReceivedSMnc = static_cast<std::int16_t>(mReceivedSMnc | 8); });
}

// Keeps the module's closing status, 0 if the key is missing, before setting the last bit of the
// state word. Without a dictionary mDocEndInfo keeps the 0 from the document start.
void QLTWAIN_KV582N_180100::smDocumentEnd(const ns::Notification& n) {
    if (n.userInfo) mDocEndInfo = static_cast<std::int32_t>(integer(n.userInfo, kSTATUS, 0));
    ds::withLock(DS_NTC_STATE_SM_LOCK, [&] { mReceivedSMnc = static_cast<std::int16_t>(mReceivedSMnc | 16); });
}

// ---- The scan module's requests ----

void QLTWAIN_KV582N_180100::smStartNoSleep(const ns::Notification&) {
    // Sent just when there is a user interface; a scan without one skips this request and its
    // counterpart below.
    if (!mIsUILessMode && myUIController) myUIController->uiControlSystemEvent(cf::Dictionary::null(), 1000);
}

void QLTWAIN_KV582N_180100::smStopNoSleep(const ns::Notification&) {
    if (!mIsUILessMode && myUIController) myUIController->uiControlSystemEvent(cf::Dictionary::null(), 1001);
}

void QLTWAIN_KV582N_180100::smUpdateReadPushButton(const ns::Notification&) {
    if (myPMethod) myPMethod->sendAnyEvents(mCancelEventMode);
}

void QLTWAIN_KV582N_180100::ManualCalibrationErrorNtf(const ns::Notification& n) {
    // Posted again under another name with the source as its object, so that observers of the
    // source get it with the same dictionary.
    ns::NotificationCenter::defaultCenter().post(std::string(ds::ntf::kManualCalibrationErrorPost), this, n.userInfo);
}

// The window is created and registered as an observer even if appManipulation(8) holds back
// showing it. closeScannerConnectWindowNtf undoes these steps and applies the same test before
// closing.
void QLTWAIN_KV582N_180100::displayScannerConnectWindowNtf(const ns::Notification& n) {
    if (!myUIController) return;
    myConnectWin = myUIController->initConnectWin();
    if (!myConnectWin) return;
    dsAddObserver(2, myConnectWin.get());
    if (!appManipulation(8)) myUIController->uiControlMethod(n.userInfo, 112);
}

void QLTWAIN_KV582N_180100::closeScannerConnectWindowNtf(const ns::Notification& n) {
    // Closing without an open window does nothing, so a repeated close is harmless.
    if (!myConnectWin || !myUIController) return;
    if (!appManipulation(8)) myUIController->uiControlMethod(n.userInfo, 113);
    // The observer goes first, while the window's raw pointer is still valid; releasing and
    // resetting come after.
    dsRemoveObserver(2, myConnectWin.get());
    myUIController->releaseConnectWin();
    myConnectWin.reset();
}

// ---- Forwarded to the user interface while its object exists ----

#define QL_FORWARD_TO_MODULE(handler, kind)                                             \
    void QLTWAIN_KV582N_180100::handler(const ns::Notification& n) {                    \
        if (myUIM && myUIController) myUIController->uiControlMethod(n.userInfo, kind); \
    }
// Same as above, but tied to the progress object instead of the module object. In both cases a
// notification is dropped when its target or the controller is missing.
#define QL_FORWARD_TO_PROGRESS(handler, kind)                                                \
    void QLTWAIN_KV582N_180100::handler(const ns::Notification& n) {                         \
        if (myProgress && myUIController) myUIController->uiControlMethod(n.userInfo, kind); \
    }

// The numbers are the kinds uiControlMethod tells apart. Kinds absent here, such as 6, 14, 100 and
// 106, belong to handlers that do more than forward.
QL_FORWARD_TO_MODULE(createMainWindowNtf, 0)
QL_FORWARD_TO_MODULE(showMainWindowNtf, 1)
QL_FORWARD_TO_MODULE(closeMainWindowNtf, 2)
QL_FORWARD_TO_MODULE(terminateMainWindowNtf, 3)
QL_FORWARD_TO_MODULE(setInitSettingNtf, 5)
QL_FORWARD_TO_MODULE(setPreviewMakeSizeNtf, 7)
QL_FORWARD_TO_MODULE(drawPreviewAreaNtf, 8)
QL_FORWARD_TO_MODULE(endPreviewNtf, 13)
QL_FORWARD_TO_PROGRESS(showProgressWindowNtf, 101)
QL_FORWARD_TO_PROGRESS(closeProgressWindowNtf, 102)
QL_FORWARD_TO_PROGRESS(releaseProgressWindowNtf, 103)
QL_FORWARD_TO_PROGRESS(setInformationDataNtf, 105)
QL_FORWARD_TO_PROGRESS(setScanningInfoNtf, 107)
QL_FORWARD_TO_PROGRESS(setEstimatedRemainingTimeNtf, 108)
QL_FORWARD_TO_PROGRESS(closeCalibrationProcWindowNtf, 111)

#undef QL_FORWARD_TO_MODULE
#undef QL_FORWARD_TO_PROGRESS

void QLTWAIN_KV582N_180100::setMessageFieldInfoNtf(const ns::Notification& n) {
    // Forwarding depends on the progress window, but the notice below does not, so a host without
    // that window can still get it.
    if (myProgress && myUIController) myUIController->uiControlMethod(n.userInfo, 109);
    const cf::Dictionary& d = n.userInfo;
    if (!d || d.get(progress::kMessageID).intValue() != progress::kMessageDeviceSilent || appManipulation(7)) return;
    // A host that tells the source's messages itself (a command-line host, whose user sees no
    // progress window) offers the message function in its process: the silent scanner's notice
    // goes there too, without waiting for an answer. It is no error: the message gate and the
    // stored error stay as they are.
    using HostMessage = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
    // Looks the function up by name among the symbols loaded in the process. In a host that does
    // not offer it the result is null and the notice is dropped.
    const auto tell = reinterpret_cast<HostMessage>(dlsym(RTLD_DEFAULT, "MES_ShowMessageAndNumberMainThreadMode"));
    if (!tell) return;
    const cf::Array parameters = d.get(progress::kPParameter).array();
    // The first parameter is the number of seconds; a missing or empty array gives 0.
    const auto seconds =
        static_cast<std::int32_t>(parameters && parameters.size() >= 1 ? parameters.at(0).intValue() : 0);
    // Function and seconds are captured by value because the block may run after this handler has
    // returned. Passing false means the posting thread does not wait for the main thread.
    ns::MainThread::performOnMainThread([tell, seconds] { tell(progress::kMessageDeviceSilent, seconds, 0, 0); },
                                        false);
}

void QLTWAIN_KV582N_180100::setPreviewDataNtf(const ns::Notification& n) {
    // Preview data is dropped once the application is about to terminate.
    if (!myUIM || !myUIController || mAppWillTerminate) return;
    myUIController->uiControlMethod(n.userInfo, 6);
    myUIController->uiClearCounter();
}

void QLTWAIN_KV582N_180100::endScanNtf(const ns::Notification& n) {
    if (!myUIM || !myUIController) return;
    myUIController->uiControlMethod(n.userInfo, 14);
    // Skipped after a close request has been made, and in any state but enabled. The 0 is the
    // counterpart of the 1 that createProgressWindowNtf passes.
    if (mCurrentState == ds::kStateEnabled && !mCalledCloseDSReq) dsMainWindowControl(0);
}

void QLTWAIN_KV582N_180100::createProgressWindowNtf(const ns::Notification& n) {
    if (!myProgress || !myUIController) return;
    myUIController->uiControlMethod(n.userInfo, 100);
    // setPercentageNtf activates windows only after this mark is set. dsCloseProgressWin sets the
    // second flag again when the window closes.
    mCreatedProgressWin = 1;
    mClosedProgressWin = 0;
    if (myUIM && mCurrentState == ds::kStateEnabled) dsMainWindowControl(1);
}

void QLTWAIN_KV582N_180100::setPercentageNtf(const ns::Notification& n) {
    if (!myProgress || !myUIController) return;
    myUIController->uiControlMethod(n.userInfo, 106);
    // Activation happens at the first percentage after it was asked for; clearing the flag keeps
    // later percentages from pulling the windows forward again.
    if (mCreatedProgressWin == 1 && mNeedActivateWindow) {
        if (myUIM && mActivateForMainWin && mDoingDSpage == 2)
            myUIController->uiControlMethod(cf::Dictionary::null(), 4);
        myUIController->uiControlMethod(cf::Dictionary::null(), 104);
        mNeedActivateWindow = 0;
    }
}

void QLTWAIN_KV582N_180100::displayCalibrationProcWindowNtf(const ns::Notification& n) {
    if (!myProgress || !myUIController) return;
    // A notification without a dictionary gets a new empty one, so that the model year can still
    // be added.
    const cf::Dictionary info = n.userInfo ? n.userInfo : cf::Dictionary();
    info.set(ui_controller::kModelYear, mModelYear);
    myUIController->uiControlMethod(info, 110);
    if (mShowIndicators && myPMethod) myPMethod->sendAnyEvents(mCancelEventMode);
}

// ---- The windows' close requests ----

void QLTWAIN_KV582N_180100::dsCloseProgressWin(const ns::Notification&) { mClosedProgressWin = 1; }

// Asks the host at once, without the host tests and delays of checkCloseDSReq. The mark set
// afterwards makes that method return early, so the same close is not requested twice.
void QLTWAIN_KV582N_180100::uiCloseButton(const ns::Notification&) {
    dsInvokeCloseDSReq();
    mCalledCloseDSReq = 1;
}

void QLTWAIN_KV582N_180100::uiLessCloseButton(const ns::Notification& n) { uiCloseButton(n); }

void QLTWAIN_KV582N_180100::uiResultWindow(const ns::Notification&) { mNeedResultWindow = 1; }

void QLTWAIN_KV582N_180100::uiCloseResultWin(const ns::Notification&) {
    if (myUIController) myUIController->uiControlNotification(cf::Dictionary::null(), 204);
    mShowingResWin = 0;
    mNeedResultWindow = 0;
    // The mode normally comes from the document's first page, so the result window's closing leads
    // to a close request only if that value is 1.
    checkCloseDSReq(mCloseQuilloraUI);
    if (ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mDeviceError; }) != 0) dsMainWindowControl(0);
}

void QLTWAIN_KV582N_180100::uiCloseSelectWin(const ns::Notification& n) {
    // The user's choice replaces the mode getScanSetting stored. A missing dictionary or key
    // counts as 0, which means no close request.
    mCloseQuilloraUI = integer(n.userInfo, kExit, 0) != 0 ? 1 : 0;
    if (myUIController) myUIController->uiControlNotification(cf::Dictionary::null(), 201);
    mShowingSelectWin = 0;
    if (mCloseQuilloraUI == 1) checkCloseDSReq(1);
    if (myUIM && !appManipulation(6)) dsMainWindowControl(0);
}

// ---- Callbacks ----

TW_UINT16 QLTWAIN_KV582N_180100::dsInvokeXferReady() {
    // Message and state are set before the callback because the host may call back into the source
    // from inside it, and must then find the transfer-ready state. The done mark follows once the
    // host has returned.
    mTWMessage = MSG_XFERREADY;
    mCurrentState = ds::kStateXferReady;
    mIsTransferReady = 1;
    const TW_UINT16 rc = dsmInvokeCallback(&mQLDSIdentity, &mQLAppIdentity, MSG_XFERREADY);
    mXferReadyDone = 1;
    return rc;
}

void QLTWAIN_KV582N_180100::dsInvokeCloseDSReq() {
    mTWMessage = MSG_CLOSEDSREQ;
    // The state goes back to enabled before the host hears of it, as a host may disable the source
    // from within this callback. The host's return code is not used.
    mCurrentState = ds::kStateEnabled;
    dsmInvokeCallback(&mQLDSIdentity, &mQLAppIdentity, MSG_CLOSEDSREQ);
    mCloseDSReqDone = 1;
    mCloseDSReqWillCall = 0;
}

// Schedules the transfer-ready callback for Adobe and Image Capture hosts; others return without
// one. Image Capture waits 0.3 s on the first page, and every other case uses a delay of 0, which
// still goes through the run loop.
void QLTWAIN_KV582N_180100::checkXferReady() {
    const TW_IDENTITY& app = mQLAppIdentity;
    if (!adobe(app) && !imageCapture(app)) return;
    if (oldImageCapture(app)) return;
    const double delay = imageCapture(app) && pagesAnnounced() == 1 ? kImageCaptureXferReadyDelay : 0.0;
    keepDelayedCallback(ns::performAfterDelay([this] { performXferReady(); }, delay));
}

void QLTWAIN_KV582N_180100::performXferReady() {
    // A set flag swallows exactly one callback: it is cleared here, so the next one goes through.
    if (mResetXferReady) {
        mResetXferReady = 0;
        return;
    }
    dsInvokeXferReady();
}

// Decides whether the host gets a delayed close request. Of the modes stored in this code, 1 alone
// passes; scans without a user interface and a request already made also end here.
void QLTWAIN_KV582N_180100::checkCloseDSReq(std::int16_t mode) {
    const TW_IDENTITY& app = mQLAppIdentity;
    // 1.
    if (mode <= 0 || mode == 2 || mIsUILessMode || mCalledCloseDSReq) return;
    // 2.
    const bool adobeHost = adobe(app);
    const bool toolboxHost = toolboxOrDravensholme(app);
    // Both manufacturer and product name must match, unlike the other hosts, which are known by
    // one of the two.
    const bool pageManager = QLTWAIN_KV582N_180100::strComp(kPageManagerManufacturer.data(), app.Manufacturer) &&
                             nameIs(app, kPageManagerName);
    if (!adobeHost && !toolboxHost && !imageCapture(app) && !nameIs(app, kPhotoStudio) && !nameIs(app, kPhotoStudio6) &&
        !pageManager)
        return;
    // 3.
    if (oldImageCapture(app)) return;
    // 4.
    const bool pending = ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mDeviceError != 0; });
    // An error during a transfer holds the request back for Adobe and the toolbox group. Image
    // Capture, PhotoStudio and PageManager hosts still get theirs.
    if (pending && ds::isTransferState(mCurrentState) && (adobeHost || toolboxHost)) return;
    // Marks the request as under way from here until dsInvokeCloseDSReq clears it.
    mCloseDSReqWillCall = 1;
    const double delay = imageCapture(app) ? kImageCaptureCloseDelay : 0.0;
    keepDelayedCallback(ns::performAfterDelay([this] { performCloseDSReq(); }, delay));
}

void QLTWAIN_KV582N_180100::performCloseDSReq() {
    // Works like the flag in performXferReady: one pending request is dropped and the flag
    // cleared.
    if (mResetCloseDSReq) {
        mResetCloseDSReq = 0;
        return;
    }
    dsInvokeCloseDSReq();
    mCalledCloseDSReq = 1;
}

std::int16_t QLTWAIN_KV582N_180100::pagesAnnounced() {
    // Locked because the image description handlers raise the counter on the posting thread.
    return ds::withLock(DS_NTC_STATE_SM_LOCK, [&] { return mDoingSMpage; });
}

// Keeps the timer so that it can be withdrawn later. Timers no longer valid are removed first,
// which stops the list from growing with every page, and the lock is needed because both the
// posting and the host thread add to it.
void QLTWAIN_KV582N_180100::keepDelayedCallback(ns::Timer timer) {
    std::lock_guard<std::mutex> guard(mCallbackLock);
    std::erase_if(mDelayedCallbacks, [](const ns::Timer& t) { return !t.isValid(); });
    mDelayedCallbacks.push_back(std::move(timer));
}

// The scheduled callbacks hold a bare pointer to this object, so they have to be invalidated
// before it is destroyed. Clearing the list alone would not stop a timer the run loop still holds.
void QLTWAIN_KV582N_180100::cancelDelayedCallbacks() {
    std::lock_guard<std::mutex> guard(mCallbackLock);
    for (auto& timer : mDelayedCallbacks) timer.invalidate();
    mDelayedCallbacks.clear();
}
