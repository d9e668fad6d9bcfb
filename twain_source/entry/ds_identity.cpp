// The identity triplet; opening and closing themselves are in ds_open_close.cpp.
#include <cstring>

#include "twain_source/entry/ql_twain.h"

TW_UINT16 QLTWAIN_KV582N_180100::controlIdentity(pTW_IDENTITY pOrigin, TW_UINT16 MSG, pTW_IDENTITY identity,
                                                 const std::string& devInfo) {
    switch (MSG) {
    case MSG_OPENDS: return openDS(pOrigin, identity, devInfo);
    case MSG_CLOSEDS: return closeDS();
    case MSG_GET: {
        if (!identity) return fail(TWCC_BADVALUE);
        // The copy replaces the whole structure, Id included. The caller's Id is therefore saved
        // first and put back, so only the descriptive fields change; copying straight over it
        // would lose the number the caller passed in.
        const auto id = identity->Id;
        std::memcpy(identity, &mQLDSIdentity, sizeof mQLDSIdentity);
        identity->Id = id;
        return TWRC_SUCCESS;
    }
    default: return fail(TWCC_BADPROTOCOL);
    }
}
