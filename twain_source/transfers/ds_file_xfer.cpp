// DAT_IMAGEFILEXFER: the page under the host's file name, in the format the host set (the scan
// module's page file moved there when it already is the device's own encoded page). Only the
// host that the host table names for it gets a file transfer.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "scan_module/session/scan_interface.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/events/ds_events.h"
#include "twain_source/transfers/ds_bitmap.h"
#include "twain_source/transfers/ds_file_move.h"
#include "twain_source/transfers/ds_native.h"
#include "twain_source/transfers/ds_page_file.h"

using namespace events;

namespace {

constexpr std::int32_t kStepFailed = 255;
constexpr std::int32_t kNoName = -2;
// The page file could not be moved into place.
constexpr std::int32_t kMoveFailed = -3;
// The page could not be written in the host's format: a format the source does not write, a disk
// that is full or refuses the file, any other failure of the write.
constexpr std::int32_t kFormatRefused = -4;
constexpr std::int32_t kDiskFull = -5;
constexpr std::int32_t kDiskRefused = -6;
constexpr std::int32_t kWriteFailed = -7;
constexpr std::int32_t kErrorRefused = 1110;

std::int32_t writeFailure(int e) {
    switch (e) {
    case 0: return 0;
    case EINVAL: return kFormatRefused;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case EISDIR: return kDiskRefused;
    default: return kWriteFailed;
    }
}

// The condition code a failed conversion tells the host.
TW_UINT16 conditionOf(std::int32_t r) {
    switch (r) {
    case kFormatRefused: return TWCC_BADVALUE;
    case kDiskRefused: return TWCC_DENIED;
    case kDiskFull:
    case kWriteFailed: return TWCC_FILEWRITEERROR;
    default: return TWCC_OPERATIONERROR;
    }
}

bool isConversionFailure(std::int32_t r) { return r <= kMoveFailed && r >= kWriteFailed; }

// The folder of the host's file as the user knows it: absolute, "." for a bare name.
std::string folderOfHostFile(const std::string& file) {
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(folder, ec);
    return (ec ? folder : whole).lexically_normal().string();
}

// Whether the scan module's page file holds the raw rows of the copy (and not the device's own
// encoded page, which only a move hands over unchanged).
bool holdsRawRows(const std::string& file, const DSBITMAP_KV582N_180100& copy) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && static_cast<std::int64_t>(st.st_size) == copy.size;
}

}  // namespace

namespace ds::native {

std::int32_t convertImageFileXfers(QLTWAIN_KV582N_180100& ds) {
    if (ds.mFileCurFullPathStr.empty()) return kNoName;
    const std::uint16_t format = ds.mGlobalSetupFile.Format;
    // The page as described to the host (the description is made now when the host asked for
    // none); a page that cannot be described has no copy and is moved as it is.
    if (ds.mCalledImageInfo < ds.mDoingDSpage) ds.getImageInfo();
    std::shared_ptr<DSBITMAP_KV582N_180100> copy = ds.mImageInfoFallback ? nullptr : createDSBitmap2(ds);
    const bool pageFile = !ds.mFilePathStr.empty();
    // A copy of the page file would remove it with itself: it stays the scan module's until the
    // page is in the host's file.
    const auto keepPageFile = [&] {
        if (!copy || !pageFile) return;
        if (copy->fp) std::fclose(copy->fp);
        copy->fp = nullptr;
        copy->filename.clear();
    };
    if (pageFile && (!copy || !holdsRawRows(ds.mFilePathStr, *copy))) {
        keepPageFile();
        copy.reset();
        // The host's old file stays until the new one replaces it whole.
        if (DSMoveFile(ds.mFilePathStr, ds.mFileCurFullPathStr) != 0) return kMoveFailed;
        ds.mFilePathStr.clear();  // moved: the page has no file of the scan module any more
        return 0;
    }
    if (!copy) return kWriteFailed;
    const std::int32_t r = writeFailure(writePageFile(*copy, format, ds.mFileCurFullPathStr));
    if (r != 0) {
        keepPageFile();
        return r;
    }
    copy.reset();
    if (pageFile) ds.mFilePathStr.clear();  // the copy removed it
    return 0;
}

}  // namespace ds::native

TW_UINT16 QLTWAIN_KV582N_180100::imageFileXfer(pTW_IDENTITY, TW_UINT16 MSG, TW_MEMREF) {
    if (MSG != MSG_GET) return fail(TWCC_BADPROTOCOL);
    if (mCurrentState != ds::kStateXferReady) return fail(TWCC_SEQERROR);
    // 1.
    if (!mIsTransferReady || mIsOrgFileTransfer != 2) return TWRC_SUCCESS;
    const auto deviceError = [&] { return ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mDeviceError; }); };
    // 2.
    std::int32_t r = 0;
    if (mySMInterface) {
        mySMInterface->SetTransferMode(1);
        // A scan the page description already asked for is not asked for again.
        if (!myUIM && mDoingDSpage == 1 && !mStartedScan) {
            r = startScanForUILess();
            if (r == 0) r = dsWaitForNextEvent(1);
        }
        if (r == 0) {
            mMainLoopCount = 1;
            mySMInterface->smStartScan();
            mCalledSMStartScan = 1;
            r = dsWaitForNextEvent(2);
            mMainLoopCount = 0;
        }
    }
    // 3.
    if (r == 0) r = ds::native::convertImageFileXfers(*this);
    // 4.
    if (r == 0) {
        mIsTransferReady = 0;
        if (deviceError() == 0) {
            mXferDone = 1;
            mCurrentState = ds::kStateTransferring;
            mConditionCode = TWCC_SUCCESS;
            return TWRC_XFERDONE;
        }
        mCurrentState = ds::kStateXferReady;
        return dsGetErrorInfo();
    }
    // A page that did not reach the host's file is the host's failure to know of, not a
    // transferred page.
    if (isConversionFailure(r) && deviceError() == 0) {
        mIsTransferReady = 0;
        mCurrentState = ds::kStateXferReady;
        // The user learns which disk failed, not only the host: the message names the cause and
        // the folder. The gate stays open for what comes next.
        if (r == kDiskFull || r == kDiskRefused) {
            const std::int32_t none[3] = {0, 0, 0};
            const std::string folder = folderOfHostFile(mFileCurFullPathStr);
            dsShowMessageEx(r == kDiskFull ? kErrorDiskFull : kErrorDiskRefused, folder.c_str(), 0, none, 0);
        }
        return fail(conditionOf(r));
    }
    // 5.
    if (r == kStepFailed && (deviceError() == 0 || deviceError() == kErrorRefused)) {
        if (mDoneNextPage == 1) dsEndScan(0);
        const bool stored = ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
            if (mDeviceError != 0 && mDeviceError != kErrorRefused) return false;
            mDeviceError = kErrorNoRoom;
            mErrNum = kErrorNoRoomDetail;
            return true;
        });
        if (stored) mQLHostError = 2;
        dsCheckError(cf::Dictionary::null(), 1);
    }
    mIsTransferReady = 0;
    mCurrentState = ds::kStateXferReady;
    return dsGetErrorInfo();
}
