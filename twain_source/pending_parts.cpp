// Operations of the data source whose own code comes with later work. Each answers as the source
// does while that piece is absent; the work that brings the piece replaces its stub here.
#include "twain_source/entry/ql_twain.h"

// Until the settings record exists, the defaults are only those of an unopened source.
void QLTWAIN_KV582N_180100::dsSet() { mCurrentState = 35; }

// Until the settings record exists, clearing only lets the entry release the object.
void QLTWAIN_KV582N_180100::dsClear() { mRequiredRelease = 1; }

// Until the scan module and the windows exist, there is nothing to close or release.
void QLTWAIN_KV582N_180100::smRelease() {}

// Until the event pump and the user-interface controller exist, no wait or request holds the
// host's thread.
void QLTWAIN_KV582N_180100::sendCheckProcessingStatus() {}

// Until the capability tables exist, an open source knows no capability.
TW_UINT16 QLTWAIN_KV582N_180100::controlCapability(pTW_IDENTITY, TW_UINT16, pTW_CAPABILITY) {
    return fail(mCurrentState == 35 ? TWCC_SEQERROR : TWCC_BADCAP);
}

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
