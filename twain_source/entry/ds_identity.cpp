// The identity triplet: open and close of the data source.
#include <cstring>

#include "twain_source/entry/ds_dev_info.h"
#include "twain_source/entry/ql_twain.h"

TW_UINT16 QLTWAIN_KV582N_180100::controlIdentity(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_IDENTITY identity,
                                                 const std::string& devInfo) {
    switch (MSG) {
    case MSG_OPENDS:
        return openDS(pOrigin, identity, devInfo);
    case MSG_CLOSEDS:
        return closeDS();
    case MSG_GET: {
        if (!identity) return fail(TWCC_BADVALUE);
        const auto id = identity->Id;
        std::memcpy(identity, &mQLDSIdentity, sizeof mQLDSIdentity);
        identity->Id = id;
        return TWRC_SUCCESS;
    }
    default:
        return fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 QLTWAIN_KV582N_180100::openDS(pTW_IDENTITY pOrigin, pTW_IDENTITY identity, const std::string& devInfo) {
    if (mCurrentState != 35) return fail(TWCC_SEQERROR);
    if (!pOrigin || !identity) return fail(TWCC_BADVALUE);
    std::memcpy(&mQLAppIdentity, pOrigin, sizeof mQLAppIdentity);
    // The strings are normalised before the first host question, so that a host writing
    // zero-terminated names is recognised as well.
    checkIdentity();

    mIsPKTPressgard = appManipulation(26) ? 1 : 0;
    if (mIsPKTPressgard) {
        // The button-stopper only parks the source: no list, no scan module, no windows.
        mQLDSIdentity.Id = identity->Id;
        std::memcpy(identity, &mQLDSIdentity, sizeof mQLDSIdentity);
        mCurrentState = 40;
        return TWRC_SUCCESS;
    }

    // The host receives the identity as well.
    DSDevInfo_KV582N_180100().getDevIdentity(&mQLDSIdentity, identity, devInfo);

    mQLDSIdentity.Id = identity->Id;
    std::memcpy(identity, &mQLDSIdentity, sizeof mQLDSIdentity);
    mCurrentState = 40;
    return TWRC_SUCCESS;
}

TW_UINT16 QLTWAIN_KV582N_180100::closeDS() {
    mResetXferReady = 1;
    mResetCloseDSReq = 1;
    if (mIsPKTPressgard) {
        mCurrentState = 35;
        return TWRC_SUCCESS;
    }
    smRelease();
    dsClear();
    if (mCurrentState == 40) {
        mCurrentState = 35;
        return TWRC_SUCCESS;
    }
    // Everything is released all the same.
    return fail(TWCC_SEQERROR);
}
