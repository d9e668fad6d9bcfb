// Operations of the data source whose own code comes with later work. Each answers as the source
// does while that piece is absent; the work that brings the piece replaces its stub here.
#include "twain_source/entry/ds_alm_data.h"
#include "twain_source/entry/ql_twain.h"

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

// The usage-log counters of the user interface and of the scan module, handled by the usage log.
QL_PENDING_HANDLER(uiAlmNotify)
QL_PENDING_HANDLER(smAlmNotify)

#undef QL_PENDING_HANDLER

// Until enabling exists, no scan can have been started that needs ending.
void QLTWAIN_KV582N_180100::dsEndScan(std::int32_t) {}
// Until enabling exists, the main window's controls are never switched by the source.
void QLTWAIN_KV582N_180100::dsMainWindowControl(std::int16_t) {}

// Until the usage log exists, the keeper holds no record.
std::int32_t DSALMData_KV582N_180100::readAppLogInfo(const std::string&) { return 0; }
void DSALMData_KV582N_180100::updateALMInfoByDS(const cf::Dictionary&) {}

