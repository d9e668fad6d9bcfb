#include "twain_source/entry/ql_twain.h"

#include <cstdlib>
#include <cstring>

#include "platform/ns/notification_center.h"
#include "scan_module/session/scan_interface.h"
#include "twain_source/entry/ds_alm_data.h"
#include "twain_source/entry/ds_perform_method.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/entry/ui_surface.h"

std::atomic<int> QLTWAIN_KV582N_180100::sLive{0};

QLTWAIN_KV582N_180100::QLTWAIN_KV582N_180100() {
    ++sLive;
    dsSet();
    std::memset(&mQLAppIdentity, 0, sizeof mQLAppIdentity);
    // Whole records, padding included: the button-stopper's open hands this one to the host as it is.
    std::memset(&mQLDSIdentity, 0, sizeof mQLDSIdentity);
    mFileDefFullPathStr.clear();  // made in the private temporary folder when first asked for
    mFileCurFullPathStr.clear();
    getDefaultImageLayout(&mImageLayout);
}

QLTWAIN_KV582N_180100::~QLTWAIN_KV582N_180100() {
    joinRecoveryThreads();
    cancelDelayedCallbacks();
    smRelease();
    dsRemoveObserver(50, nullptr);
    // A page handed over in memory and never ended.
    std::free(mPointerPath);
    if (mFp) std::fclose(mFp);
    --sLive;
}

int QLTWAIN_KV582N_180100::liveCount() { return sLive.load(); }

void QLTWAIN_KV582N_180100::setProcessing(std::int16_t value) {
    std::lock_guard<std::mutex> lock(QLTWAIN_ENTRY_LOCK);
    mQLTWAINProcessing = value;
}

std::int16_t QLTWAIN_KV582N_180100::processing() {
    std::lock_guard<std::mutex> lock(QLTWAIN_ENTRY_LOCK);
    return mQLTWAINProcessing;
}

TW_UINT16 QLTWAIN_KV582N_180100::control(pTW_IDENTITY pOrigin, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData,
                                         const std::string& devInfo) {
    const bool disableOrClose =
        (DAT == DAT_USERINTERFACE && MSG == MSG_DISABLEDS) || (DAT == DAT_IDENTITY && MSG == MSG_CLOSEDS);
    const bool progressWindow = mCreatedProgressWin == 1 && myProgress;

    if (processing() == 1) {
        // A triplet from inside another one: only the host's way out gets through, and it stops
        // the running scan and the loops that hold the outer triplet.
        if (!disableOrClose) return fail(TWCC_SEQERROR);
        if (mPostCancelScan == 0) {
            ns::NotificationCenter::defaultCenter().post(std::string(ds::kCancelScan), this);
            if (progressWindow) mPostCancelScan = 1;
        }
        sendCheckProcessingStatus();
        if (DAT == DAT_USERINTERFACE) mCurrentState = ds::kStateEnabled;
    } else if (mCurrentState == ds::kStateEnabled && mReceivedSMnc == 0 && mCloseDSReqDone == 0 && disableOrClose) {
        mAppWillTerminate = 1;
        if (progressWindow && mPostCancelScan == 0) {
            mPostCancelScan = 1;
            ns::NotificationCenter::defaultCenter().post(std::string(ds::kCancelScan), this);
        }
        sendCheckProcessingStatus();
    }

    setProcessing(1);
    TW_UINT16 rc;
    switch (DAT) {
    case DAT_CAPABILITY: rc = controlCapability(pOrigin, MSG, static_cast<pTW_CAPABILITY>(pData)); break;
    case DAT_EVENT: rc = controlEvent(pOrigin, MSG, static_cast<pTW_EVENT>(pData)); break;
    case DAT_IDENTITY: rc = controlIdentity(pOrigin, MSG, static_cast<pTW_IDENTITY>(pData), devInfo); break;
    case DAT_PENDINGXFERS: rc = controlPendingXfers(pOrigin, MSG, static_cast<pTW_PENDINGXFERS>(pData)); break;
    case DAT_SETUPMEMXFER: rc = controlSetupMemXfer(pOrigin, MSG, static_cast<pTW_SETUPMEMXFER>(pData)); break;
    case DAT_STATUS: rc = controlStatus(pOrigin, MSG, static_cast<pTW_STATUS>(pData)); break;
    case DAT_USERINTERFACE: rc = controlUserInterface(pOrigin, MSG, static_cast<pTW_USERINTERFACE>(pData)); break;
    case DAT_XFERGROUP: rc = controlXferGroup(pOrigin, MSG, pData); break;
    case DAT_SETUPFILEXFER2: rc = controlSetupFileXfer2(pOrigin, MSG, static_cast<pTW_SETUPFILEXFER2>(pData)); break;
    default: rc = fail(TWCC_BADPROTOCOL); break;
    }
    // A nested triplet clears the mark for the one it interrupted as well.
    setProcessing(0);
    return rc;
}

TW_UINT16 QLTWAIN_KV582N_180100::controlStatus(pTW_IDENTITY, TW_UINT16 MSG, pTW_STATUS status) {
    if (MSG != MSG_GET) return fail(TWCC_BADPROTOCOL);
    if (!status) return fail(TWCC_BADVALUE);
    status->ConditionCode = mConditionCode;
    status->Reserved = 0;
    mConditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

TW_UINT16 QLTWAIN_KV582N_180100::controlEvent(pTW_IDENTITY, TW_UINT16, pTW_EVENT event) {
    // The source never claims a host event.
    if (event) event->TWMessage = MSG_NULL;
    return TWRC_NOTDSEVENT;
}

TW_UINT16 QLTWAIN_KV582N_180100::controlXferGroup(pTW_IDENTITY, TW_UINT16 MSG, TW_MEMREF xferGroup) {
    if (MSG != MSG_GET) return fail(TWCC_BADPROTOCOL);
    if (!ds::isOpenBeforeTransfer(mCurrentState)) return fail(TWCC_SEQERROR);
    if (!xferGroup) return fail(TWCC_BADVALUE);
    const std::uint16_t group = DG_IMAGE;
    std::memcpy(xferGroup, &group, sizeof group);
    return TWRC_SUCCESS;
}

namespace {

// Identity strings hold at most this many characters (33 bytes with the NUL).
constexpr std::size_t kIdentityChars = 32;

// One identity string, kept as a Pascal string for the host table: a first byte up to 32 is a
// Pascal length and is kept; anything else is zero-terminated text, made Pascal when its zero lies
// within the first 33 bytes, else empty.
void normalise(TW_STR32& field) {
    auto first = static_cast<unsigned char>(field[0]);
    if (first <= kIdentityChars) return;
    std::size_t length = 0;
    while (length <= kIdentityChars && field[length] != 0) ++length;
    if (length > kIdentityChars) length = 0;
    char text[kIdentityChars];
    std::memcpy(text, field, length);
    std::memset(field, 0, sizeof field);
    field[0] = static_cast<char>(length);
    std::memcpy(field + 1, text, length);
}

// Characters a TWAIN string can hold after its length byte.
constexpr int kFieldChars = sizeof(TW_STR32) - 1;

}  // namespace

void QLTWAIN_KV582N_180100::checkIdentity() {
    normalise(mQLAppIdentity.Manufacturer);
    normalise(mQLAppIdentity.ProductFamily);
    normalise(mQLAppIdentity.ProductName);
}

bool QLTWAIN_KV582N_180100::strComp(const char* a, const char* srcStr) {
    if (!a || !srcStr) return false;
    int length = static_cast<unsigned char>(a[0]);
    // A length beyond the field cannot be a string of it; never read past the 34 bytes.
    if (length > kFieldChars) return false;
    return std::memcmp(a, srcStr, static_cast<std::size_t>(length) + 1) == 0;
}

bool QLTWAIN_KV582N_180100::strComp2(const char* a, const char* srcStr, int index) {
    if (!a || !srcStr || index <= 0 || index > kFieldChars) return false;
    return std::memcmp(a + 1, srcStr + 1, static_cast<std::size_t>(index)) == 0;
}
