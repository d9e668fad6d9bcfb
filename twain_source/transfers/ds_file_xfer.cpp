// DAT_IMAGEFILEXFER: the scan module's page file moved to the host's file name. Only the host
// that the host table names for it gets a file transfer.
#include "scan_module/session/scan_interface.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/events/ds_events.h"
#include "twain_source/transfers/ds_file_move.h"
#include "twain_source/transfers/ds_native.h"

using namespace events;

namespace {

constexpr std::int32_t kStepFailed = 255;
constexpr std::int32_t kNoName = -2;
// The page file could not be moved into place.
constexpr std::int32_t kMoveFailed = -3;
constexpr std::int32_t kErrorRefused = 1110;

}  // namespace

namespace ds::native {

std::int32_t convertImageFileXfers(QLTWAIN_KV582N_180100& ds) {
    if (ds.mFileCurFullPathStr.empty()) return kNoName;
    // The host's old file stays until the new one replaces it whole.
    if (DSMoveFile(ds.mFilePathStr, ds.mFileCurFullPathStr) != 0) return kMoveFailed;
    ds.mFilePathStr.clear();  // moved: the page has no file of the scan module any more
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
    // A move that failed is the host's failure to know of, not a transferred page.
    if (r == kMoveFailed && deviceError() == 0) {
        mIsTransferReady = 0;
        mCurrentState = ds::kStateXferReady;
        return fail(TWCC_OPERATIONERROR);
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
