#include "twain_source/entry/dsm_callback.h"

// The source manager lives in the host process (hosts and test programs link it). The reference is
// weak, so that the bundle also loads into a process without one.
extern "C" __attribute__((weak)) TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG,
                                                     TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);

TW_UINT16 dsmInvokeCallback(pTW_IDENTITY origin, TW_UINT16 message) {
    if (DSM_Entry == nullptr) return TWRC_FAILURE;
    TW_CALLBACK callback{};
    callback.Message = static_cast<TW_INT16>(message);
    return DSM_Entry(origin, nullptr, DG_CONTROL, DAT_CALLBACK, MSG_INVOKE_CALLBACK, &callback);
}
