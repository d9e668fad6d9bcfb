// DAT_IMAGEMEMXFER: the page in strips of whole rows, from the line ring, the page file or the page
// in memory; and the steps the three transfers share: the window-less scan start, the page start,
// the progress and cancel polls and the error ending.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "platform/ns/notification_center.h"
#include "platform/sys/sys.h"
#include "platform/twain/twain_memory.h"
#include "scan_module/session/scan_interface.h"
#include "twain_source/entry/ds_perform_method.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/events/ds_events.h"
#include "twain_source/transfers/ds_transfer_rows.h"

using namespace events;

namespace {

constexpr std::int32_t kErrorRefused = 1110;  // the window-less request could not be built
// A step returns this when it cannot go on, often without storing an error. dsTransferErrorEnding
// then stores kErrorNoRoom, so that the host does not see a success.
constexpr std::int32_t kStepFailed = 255;
// The longest gap between two tries for a line: the host's events and the cancel poll go on.
constexpr std::chrono::milliseconds kLineWait{10};
// Rows the reader waits for at once: each wake-up then serves several of them.
constexpr std::int32_t kLinesAtOnce = 8;
// A strip that cannot be filled for what the host gave: TWCC_BADVALUE, nothing else changes.
constexpr std::int32_t kBadStrip = -10;

using ds::uidic::kFileErase;
using ds::uidic::kFilePath;

}  // namespace

namespace ds::rows {

// Bytes in one row as the host receives it, without padding. One-bit rows are rounded up to whole
// bytes: 20 pixels take 3 bytes and 16 take 2. A width of 1000 with three 8-bit samples gives 24 /
// 8 * 1000 = 3000. A negative width or an empty depth gives 0, which beginStrip refuses.
std::uint64_t rowBytes(const TW_IMAGEINFO& info) {
    const std::int64_t width = std::max<std::int64_t>(info.ImageWidth, 0);
    const std::int64_t bits = std::int64_t{info.SamplesPerPixel} * info.BitsPerSample[0];
    if (bits == 1) return static_cast<std::uint64_t>((width + 7) / 8);
    if (bits <= 0) return 0;
    return static_cast<std::uint64_t>(bits / 8 * width);
}

// Without inversion this is a memcpy, so dst and src must not overlap. A row that is inverted in
// place goes straight to invertRow.
void copyRow(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes, bool invert) {
    if (!invert) {
        std::memcpy(dst, src, bytes);
        return;
    }
    invertRow(dst, src, bytes);
}

// dst may be the same pointer as src, since each word is loaded in full before it is written back
// at the same offset. setAppImagePage relies on this for rows read from a file.
void invertRow(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes) {
    // Word-wide: the inversion must not throttle the host's strip copy.
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= bytes; i += sizeof(std::uint64_t)) {
        std::uint64_t w;
        // memcpy, not a pointer cast: a row can start at any address, and a cast would need 8-byte
        // alignment.
        std::memcpy(&w, src + i, sizeof w);
        w = ~w;
        std::memcpy(dst + i, &w, sizeof w);
    }
    // The tail of up to 7 bytes that does not fill a word.
    for (; i < bytes; ++i) dst[i] = static_cast<std::uint8_t>(~src[i]);
}

}  // namespace ds::rows

// ---- Polls ----

std::int32_t QLTWAIN_KV582N_180100::setPercentageAndCheckCancel(std::int32_t percent) {
    // 1.
    if (!myProgress || mCreatedProgressWin != 1 || !myUIController) return 0;
    // 2.
    cf::Dictionary value;
    value.set(ui_controller::kPercentVal, percent);
    myUIController->uiControlMethod(value, 106);
    // 3.
    std::shared_ptr<ZEZ1800_progressCancelStatus> cancel;
    try {
        cancel = std::make_shared<ZEZ1800_progressCancelStatus>();
    } catch (const std::bad_alloc&) {
        return kStepFailed;
    }
    // The number is cleared before the window gets the carrier, because the window may set it to 1
    // within that very call. Host events are pumped next, and only then is the number read, so a
    // click that was still waiting counts for this poll.
    cancel->setCancelNum(0);
    myUIController->uiControlEvent(cancel, 400);
    if (myProgress && mShowIndicators && myPMethod) myPMethod->sendAnyEvents(mCancelEventMode);
    // 4.
    if (cancel->getCancelNum() != 1) return 0;
    // getSMStatus can see the same cancel as this method. The flag lets the notification go out
    // once for both.
    if (mPostCancelScan == 0) {
        ns::NotificationCenter::defaultCenter().post(std::string(ds::kCancelScan), this);
        mPostCancelScan = 1;
    }
    // The error depends on the input, feeder or otherwise, and is stored under the lock that its
    // readers take. The returned copy makes the calling step stop.
    const std::int32_t error = ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
        mDeviceError = mScanningMode == ds::kScanningFeeder ? kErrorCancelFeeder : kErrorEndQuietly;
        return mDeviceError;
    });
    return static_cast<std::int16_t>(error);
}

std::int32_t QLTWAIN_KV582N_180100::getSMStatus(const std::shared_ptr<ZEZ1800_progressCancelStatus>& status) {
    // 1.
    const std::int32_t error = ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mDeviceError; });
    // An error already stored comes before a cancel, and it is looked at on every call, ahead of
    // the interval check that limits the window poll.
    if (error != 0) {
        if (mIsTavolineToolbox && mIsUILessMode) {
            mNeedShowErrDlg = 1;
        } else {
            mNeedShowErrDlg = 0;
            dsCheckError(ds::withLock(DS_ERR_NOTIFY_LOCK, [&] { return myAdfDic; }), 1);
        }
        return static_cast<std::int16_t>(error);
    }
    // 2. The window poll is slow; once per interval is enough to see a cancel.
    const UInt32 now = TickCount();
    // Ticks run at about 60 a second. With an interval of 6, for example, a poll at tick 100 makes
    // tick 106 return early, and tick 107 polls again.
    if (static_cast<std::int64_t>(now - mTickTime) <= mCancelInterval) return 0;
    mTickTime = now;
    if (myUIController && status) myUIController->uiControlEvent(status, 400);
    if (myProgress && mShowIndicators && myPMethod) myPMethod->sendAnyEvents(mCancelEventMode);
    if (!status || status->getCancelNum() != 1) return 0;
    if (mPostCancelScan == 0) {
        ns::NotificationCenter::defaultCenter().post(std::string(ds::kCancelScan), this);
        mPostCancelScan = 1;
    }
    const std::int32_t cancel = ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
        mDeviceError = mScanningMode == ds::kScanningFeeder ? kErrorCancelFeeder : kErrorEndQuietly;
        return mDeviceError;
    });
    return static_cast<std::int16_t>(cancel);
}

// ---- Starting ----

std::int32_t QLTWAIN_KV582N_180100::startScanForUILess() {
    // 1.
    std::unique_ptr<ScanInfo> request = getScanInfoForSM();
    if (!request) {
        // kErrorRefused is not final: dsTransferErrorEnding treats it like no error and puts
        // kErrorNoRoom in its place.
        ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
            mDeviceError = kErrorRefused;
            mErrNum = {0, 0, 0};
        });
        return kStepFailed;
    }
    // 2.
    const cf::Dictionary dic = TWAIN_CreateDictionary_ScanInfo(*request);
    // From here on the dictionary carries the request, so the ScanInfo is given back first, on the
    // failing way out as well.
    Free_ScanInfo(request);
    if (!dic) return kStepFailed;
    // 3.
    if (mMultiPage == 1 && mPullPush == 1) {
        mCalledSMMultiPage = 1;
        smStartMultiPagePDF();
    }
    // 4.
    ds::withLock(DS_NTC_STATE_SM_LOCK, [&] { mReceivedSMnc = 0; });
    // mReceivedSMnc is cleared before the post. Clearing it afterwards could wipe out an answer
    // that had already arrived.
    ns::NotificationCenter::defaultCenter().post(std::string(ds::ntf::kStandardModeScan), this, dic);
    dsWaitForNextEvent(11);
    return 0;
}

std::int32_t QLTWAIN_KV582N_180100::startScanForRecovery(cf::Dictionary request) {
    ds::withLock(DS_NTC_STATE_SM_LOCK, [&] { mReceivedSMnc = 0; });
    std::lock_guard<std::mutex> guard(mRecoveryLock);
    // The thread captures this, so the object has to outlive it, and takes its own copy of the
    // request. It is kept in the list because destroying a std::thread that is still joinable ends
    // the process.
    mRecoveryThreads.emplace_back([this, request] { dsPostNCThread(request); });
    return 0;
}

// Starts the page for the transfer that calls it, and the order matters: first the transfer mode,
// then the window-less request where one is needed, then smStartScan. Returns 0 or the code of the
// step that failed.
std::int32_t QLTWAIN_KV582N_180100::dsStartPage(std::int32_t transferMode) {
    if (!mySMInterface) return kStepFailed;
    // 1.
    mySMInterface->SetTransferMode(transferMode);
    // 2.
    const bool plainPlaten =
        mMCropSlant == 0 && mReadAhead == 0 && mAutoRotateImage == 0 && mScanningMode == ds::kScanningPlaten;
    // From the feeder only the first page needs a request from here, while a plain platen scan
    // needs one for each page. With read-ahead on, none is made here, since the request has then
    // gone out for the page description.
    const bool firstFeederPage =
        mDoingDSpage == 1 && mScanningMode == ds::kScanningFeeder && mReadAhead == 0 && mAutoRotateImage == 0;
    if (!myUIM && (plainPlaten || firstFeederPage)) {
        if (const std::int32_t r = startScanForUILess()) return r;
        // The request has to be answered without an error before smStartScan is called.
        if (const std::int16_t w = dsWaitForNextEvent(1)) return w;
    }
    // 3.
    mMainLoopCount = 1;
    mySMInterface->smStartScan();
    mCalledSMStartScan = 1;
    const std::int16_t w = dsWaitForNextEvent(2);
    // Reset before the result is returned, so that a failed wait does not leave the count at 1.
    mMainLoopCount = 0;
    return w;
}

// ---- Per page ----

std::int32_t QLTWAIN_KV582N_180100::getScanImagePage(std::int32_t) {
    // 1.
    if (mCalledImageInfo < mDoingDSpage) getImageInfo();
    // The stand-in description is not this page's: copying rows of its size would read past the
    // real page.
    if (mImageInfoFallback) return kStepFailed;
    // 2.
    const std::uint64_t pageBytes =
        ds::rows::rowBytes(mImageInfo) * static_cast<std::uint64_t>(std::max<std::int32_t>(mImageInfo.ImageLength, 0));
    // The whole page has to fit on the disk, not just the next strip. A gray page of 50 x 50 needs
    // 2500 bytes, so with 1000 free the transfer ends before a row is copied.
    if (dsCheckVolumeInfo(pageBytes) != 0) return kStepFailed;
    // 3.
    if (mNeedResultWindow) myBitmap = prepareDSBitmap();
    // 4.
    const int bits = mImageInfo.SamplesPerPixel * mImageInfo.BitsPerSample[0];
    // Decided once per page for both fill operations. Only pixels of 1 or 8 bits in all can be
    // inverted; colour and 16-bit pages keep their values.
    mReverseImage = (bits == 1 || bits == 8) && imageReverse(bits) ? 1 : 0;
    return 0;
}

// Lines from the ring need the same preparation as a whole page: description, disk check, result
// bitmap and inversion.
std::int32_t QLTWAIN_KV582N_180100::getScanImageBlock(std::int32_t kind) { return getScanImagePage(kind); }

namespace {

// What both fill operations work out first; code kBadStrip when the host's record or the page's
// description leaves no whole row to fill.
struct Strip {
    std::int32_t code = 0;
    std::size_t rowBytes = 0;
    // At least 1 when code is 0: the buffer holds one row or more, and the page has a row left.
    std::int32_t rows = 0;
    std::uint8_t* dest = nullptr;
    std::shared_ptr<void> handleLock;  // unlocks a TWMF_HANDLE buffer with the strip's last copy
};

Strip beginStrip(const TW_IMAGEINFO& info, std::int32_t rowsDone, pTW_IMAGEMEMXFER memXfer) {
    Strip s;
    const std::uint64_t r = ds::rows::rowBytes(info);
    // These checks come before the division by r below and before the handle is locked, so a
    // refusal has nothing to undo. The limit on r keeps BytesPerRow within 32 bits.
    if (!memXfer || r == 0 || info.ImageLength <= 0 || rowsDone >= info.ImageLength ||
        r > std::numeric_limits<TW_UINT32>::max() || memXfer->Memory.Length < r) {
        s.code = kBadStrip;
        return s;
    }
    void* mem = memXfer->Memory.TheMem;
    // A handle is the application's TWAIN memory: locked for the strip, unlocked when it is done.
    if (mem && (memXfer->Memory.Flags & TWMF_HANDLE)) {
        TW_HANDLE handle = mem;
        // A lock that fails gives null and ends in the same refusal as a null pointer from the
        // host.
        mem = twain_memory::lock(handle);
        // The pointer only serves as a guard: its deleter unlocks the handle. The callers keep the
        // Strip until they return, so the buffer stays locked while rows are copied and is
        // unlocked on every way out.
        if (mem) s.handleLock = std::shared_ptr<void>(handle, [](void* h) { twain_memory::unlock(h); });
    }
    if (!mem) {
        s.code = kBadStrip;
        return s;
    }
    s.rowBytes = static_cast<std::size_t>(r);
    // Whole rows that fit, but no more than the page still has. With rows of 3000 bytes, a buffer
    // of 10,000 and 7 rows, the strips are 3, 3 and 1.
    s.rows = static_cast<std::int32_t>(
        std::min<std::uint64_t>(memXfer->Memory.Length / r, static_cast<std::uint64_t>(info.ImageLength - rowsDone)));
    s.dest = static_cast<std::uint8_t*>(mem);
    return s;
}

// Called before the rows are copied, so it states what the strip will hold; a failure after it
// shows in the return code. imageMemXfer reads Rows back from the record to advance its count.
void describeStrip(pTW_IMAGEMEMXFER memXfer, const TW_IMAGEINFO& info, const Strip& s, std::int32_t rowsDone) {
    memXfer->Compression = TWCP_NONE;
    memXfer->BytesPerRow = static_cast<TW_UINT32>(s.rowBytes);
    memXfer->Columns = static_cast<TW_UINT32>(info.ImageWidth);
    memXfer->Rows = static_cast<TW_UINT32>(s.rows);
    memXfer->XOffset = 0;
    memXfer->YOffset = static_cast<TW_UINT32>(rowsDone);
    memXfer->BytesWritten = static_cast<TW_UINT32>(s.rowBytes * static_cast<std::size_t>(s.rows));
}

}  // namespace

// Fills a strip from a page that is complete, in a file (mode 2) or in memory (mode 3), so it
// never waits for the scanner. Returns 0, kBadStrip, the error of a cancel or kStepFailed.
std::int32_t QLTWAIN_KV582N_180100::setAppImagePage(pTW_IMAGEMEMXFER memXfer) {
    // 1. and 2.
    const Strip s = beginStrip(mImageInfo, mRowsTransfered, memXfer);
    if (s.code) return s.code;
    const std::size_t R = s.rowBytes;
    // 3.
    const std::int32_t percent =
        82 + static_cast<std::int32_t>(std::int64_t{mRowsTransfered} * 18 / mImageInfo.ImageLength);
    // These percentages run from 82 to 99: 100 rows done of 1000 give 82 + 1800 / 1000 = 83. The
    // final 100 comes from imageMemXfer. A cancel leaves here before the host's record is changed.
    if (const std::int32_t r = setPercentageAndCheckCancel(percent)) return r;
    // 4.
    describeStrip(memXfer, mImageInfo, s, mRowsTransfered);
    // 5.
    if (mRowsTransfered == 0) {
        if (myBitmap) dsBitmapReset(*myBitmap);
        if (mDataTransMode == 2) {
            // A file still open from an earlier page is closed before this one is opened. Later
            // strips read on from where the last one stopped, so they need no seek.
            if (mFp) std::fclose(mFp);
            mFp = mFilePathStr.empty() ? nullptr : std::fopen(mFilePathStr.c_str(), "rb");
            if (!mFp) return kStepFailed;
        }
    }
    // 6.
    const std::size_t stride = R + (mNeedAlignWidth ? 1 : 0);
    const bool invert = mReverseImage != 0;
    const bool copyForResult = !invert && mNeedResultWindow && myBitmap;
    for (std::int32_t i = 0; i < s.rows; ++i) {
        std::uint8_t* dst = s.dest + R * static_cast<std::size_t>(i);
        if (mDataTransMode == 2) {
            if (!mFp || std::fread(dst, 1, R, mFp) != R) return kStepFailed;
            // Steps over the byte that was cut off, or each following row would start one byte too
            // early.
            if (mNeedAlignWidth) std::fgetc(mFp);
            if (invert) ds::rows::invertRow(dst, dst, R);
        } else if (mDataTransMode == 3) {
            // Only the announced page is there to read.
            const std::uint64_t at = static_cast<std::uint64_t>(i + mRowsTransfered) * stride;
            // The end of the row is compared with the announced size. With 4 rows of 1001 bytes,
            // the last row starts at 3003 and its 1000 bytes end at 4003, within 4004.
            if (!mPointerPath || at + R > mSmImageInfo.size) return kStepFailed;
            ds::rows::copyRow(dst, static_cast<const std::uint8_t*>(mPointerPath) + at, R, invert);
        } else {
            return kStepFailed;
        }
        if (copyForResult) {
            // Without a line to write to, the row is missing from the result window only; the
            // host's transfer goes on.
            if (std::uint8_t* line = dsBitmapWriteLine(*myBitmap)) std::memcpy(line, dst, R);
        }
    }
    return 0;
}

// Fills a strip from the line ring while the page is still being scanned. The record already names
// all the rows of the strip, so the method waits for missing lines and does not return a shorter
// strip.
std::int32_t QLTWAIN_KV582N_180100::setAppImageBlock(pTW_IMAGEMEMXFER memXfer) {
    const Strip s = beginStrip(mImageInfo, mRowsTransfered, memXfer);
    if (s.code) return s.code;
    if (!mySMInterface) return kStepFailed;
    const std::size_t R = s.rowBytes;
    describeStrip(memXfer, mImageInfo, s, mRowsTransfered);
    if (mRowsTransfered == 0 && myBitmap) dsBitmapReset(*myBitmap);

    // 7.
    std::shared_ptr<ZEZ1800_progressCancelStatus> cancel;
    try {
        cancel = std::make_shared<ZEZ1800_progressCancelStatus>();
    } catch (const std::bad_alloc&) {
        return kStepFailed;
    }
    cancel->setCancelNum(0);
    const auto deviceError = [&] { return ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mDeviceError; }); };
    const bool invert = mReverseImage != 0;
    mMainLoopCount = 1;
    std::int32_t result = 0;
    for (std::int32_t i = 0; i < s.rows && result == 0; ++i) {
        // Asked before each row, so that a cancel or a device error ends the strip even while
        // lines keep coming.
        if ((result = getSMStatus(cancel)) != 0) break;
        std::uint8_t* dst = s.dest + R * static_cast<std::size_t>(i);
        for (;;) {
            const std::uint8_t* line = mySMInterface->smReadScan();
            if (line) {
                // A line shorter than the row fills what it has; the rest stays blank.
                const std::size_t length =
                    std::min<std::size_t>(R, static_cast<std::size_t>(std::max(mySMInterface->smReadScanLength(), 0)));
                ds::rows::copyRow(dst, line, length, invert);
                // Missing pixels count as 0 in the scanned line, so they become 0xFF when the row
                // is inverted. A line longer than the row was already cut to R.
                if (length < R) std::memset(dst + length, invert ? 0xFF : 0, R - length);
                if (mNeedResultWindow && myBitmap) {
                    if (std::uint8_t* copy = dsBitmapWriteLine(*myBitmap)) std::memcpy(copy, dst, R);
                }
                break;
            }
            if (mRowsTransfered == 0 && i == 0) {
                // Only while the first row of a page is missing: a forecast error or an empty
                // feeder gets one more wait for its event before the normal poll.
                const bool announced = ds::withLock(DS_ERR_FORECAST_LOCK, [&] { return mErrWillOccur; }) == 1;
                if (announced || deviceError() == kErrorNoPaper) dsWaitForNextEvent(9);
            }
            getSMStatus(cancel);
            // This leaves only the waiting loop. The error stays in mDeviceError, where the check
            // before the next row finds it, or the one in imageMemXfer if this was the last row.
            if (deviceError() != 0) break;
            // The next try comes when the pump has completed the rows this strip still wants (a
            // few at a time), or after a pass of host events.
            mySMInterface->smWaitForLine(kLineWait, std::min<std::int32_t>(s.rows - i, kLinesAtOnce));
        }
    }
    mMainLoopCount = 0;
    if (result != 0) return result;
    return 0;
}

// ---- The triplet ----

TW_UINT16 QLTWAIN_KV582N_180100::imageMemXfer(pTW_IDENTITY, TW_UINT16 MSG, pTW_IMAGEMEMXFER memXfer) {
    // The message is checked before the state and the state before the pointer, which settles the
    // condition code when several are wrong. Nothing of the page has been touched by then.
    if (MSG != MSG_GET) return fail(TWCC_BADPROTOCOL);
    if (!ds::isTransferState(mCurrentState)) return fail(TWCC_SEQERROR);
    if (!memXfer) return fail(TWCC_BADVALUE);

    // 1.
    TW_UINT16 code = dsGetErrorInfo();
    if (code != TWRC_SUCCESS) {
        if (mDoneNextPage == 1) dsEndScan(1);
        uimCloseProgress();
        dsWaitForNextEvent(5);
        if (mImageInfoDummy == 20) {
            dsCheckError(cf::Dictionary::null(), 1);
            mImageInfoDummy = 0;
        }
        mCurrentState = ds::kStateXferReady;
        if (appManipulation(15) && code == TWRC_FAILURE) {
            dsInvokeCloseDSReq();
            mCalledCloseDSReq = 1;
        }
        // Comes after the check for 15, which still has to see TWRC_FAILURE.
        if (appManipulation(22) && code == TWRC_FAILURE) code = TWRC_CANCEL;
        return code;
    }
    // 2.
    if (mySMInterface && mRowsTransfered == 0) {
        // A row count of 0 marks the first strip. Later strips find the page already started.
        if (const std::int32_t r = dsStartPage(3)) return dsTransferErrorEnding(r, 1);
    }
    // 3.
    const bool lineMode = mDataTransMode == 1;
    std::int32_t r = 0;
    // mRemainTransData is 1 while a page has strips left, so the preparation is skipped for those.
    // A first strip refused for its buffer is prepared again at the next try.
    if (!mRemainTransData) r = lineMode ? getScanImageBlock(2) : getScanImagePage(2);
    if (r == 0) r = lineMode ? setAppImageBlock(memXfer) : setAppImagePage(memXfer);
    // Has to leave before dsTransferErrorEnding, which would store kErrorNoRoom for it. State and
    // row count are unchanged, so the host can ask again with a larger buffer.
    if (r == kBadStrip) return fail(TWCC_BADVALUE);
    // 10. The last strip, its result copy and the last percentage.
    if (r == 0) {
        mCurrentState = ds::kStateTransferring;
        mRowsTransfered += static_cast<std::int32_t>(memXfer->Rows);
        // 8.
        if (mActivateForMemxfer == 1 &&
            mRowsTransfered - static_cast<std::int32_t>(memXfer->Rows) == static_cast<std::int32_t>(memXfer->Rows)) {
            // Reached when the rows before this strip equal the strip's own. With strips of 100
            // rows that is the second one: 200 - 100 == 100.
            if (myUIM && myUIController) myUIController->uiControlMethod(cf::Dictionary::null(), 4);
            if (mCreatedProgressWin == 1 && myUIController)
                myUIController->uiControlMethod(cf::Dictionary::null(), 104);
        }
        if (mRowsTransfered >= mImageInfo.ImageLength) {
            mIsFinalLine = 1;
            mRemainTransData = 0;
            if (mNeedResultWindow) {
                if (mDoingDSpage == 1 && myUIController) {
                    myUIController->uiControlNotification(cf::Dictionary::null(), 202);
                    mShowingResWin = 1;
                }
                if (myBitmap) {
                    // If the file cannot be made, the page is just not shown in the result window.
                    if (auto path = createBitmapFile(myBitmap)) {
                        mUIDic = cf::Dictionary();
                        mUIDic.set(kFilePath, *path);
                        mUIDic.set(kFileErase, 1);
                        if (myUIController) myUIController->uiControlNotification(mUIDic, 203);
                    }
                }
            }
            // This poll can still bring a cancel. The last strip then takes the error ending,
            // although all its rows have been copied.
            r = setPercentageAndCheckCancel(100);
        } else {
            mRemainTransData = 1;
        }
    }
    // The code of the steps is looked at first, then mDeviceError, which can be set although every
    // step returned 0.
    if (r != 0) return dsTransferErrorEnding(r, 1);
    // 4.
    if (ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mDeviceError; }) != 0) return dsTransferErrorEnding(0, 1);
    if (mIsFinalLine) {
        // Back to 0, because the next page is recognised by it: only then is a page started, a
        // page file opened and the result bitmap reset.
        mRowsTransfered = 0;
        mIsTransferReady = 0;
        mXferDone = 1;
        mCurrentState = ds::kStateTransferring;
        mConditionCode = TWCC_SUCCESS;
        return TWRC_XFERDONE;
    }
    return TWRC_SUCCESS;
}

// ---- The error ending ----

TW_UINT16 QLTWAIN_KV582N_180100::dsTransferErrorEnding(std::int32_t code, std::int32_t memory) {
    const auto deviceError = [&] { return ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mDeviceError; }); };
    // A step that failed without leaving an error behind must not end as a success.
    const auto noRoom = [&] {
        if (mDoneNextPage == 1) dsEndScan(0);
        const bool stored = ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
            // A real device error is kept. Only an empty slot or kErrorRefused is filled with
            // kErrorNoRoom.
            if (mDeviceError != 0 && mDeviceError != kErrorRefused) return false;
            mDeviceError = kErrorNoRoom;
            mErrNum = kErrorNoRoomDetail;
            return true;
        });
        if (stored) mQLHostError = 2;
        dsCheckError(cf::Dictionary::null(), 1);
    };
    // 1.
    const std::int32_t e = deviceError();
    // A full disk, for instance, arrives as kStepFailed with no error stored and becomes
    // kErrorNoRoom. A cancel only needs dsCheckError. Any other stored error passes through both
    // branches unchanged and is reported by dsGetErrorInfo.
    if (code == kStepFailed && (e == 0 || e == kErrorRefused)) {
        noRoom();
    } else if (e == kErrorCancelFeeder || e == kErrorEndQuietly) {
        // 2.
        dsCheckError(cf::Dictionary::null(), 1);
    } else if (code != 0 && e == 0) {
        noRoom();
    }
    // 3.
    TW_UINT16 rc = dsGetErrorInfo();
    if (rc != TWRC_SUCCESS) uimCloseProgress();
    dsWaitForNextEvent(5);
    // 4.
    if (memory) {
        // A caller that passes 0 gets the return code unmapped and the state untouched.
        if (appManipulation(22) && rc == TWRC_FAILURE) rc = TWRC_CANCEL;
        mCurrentState = ds::kStateXferReady;
    }
    return rc;
}
