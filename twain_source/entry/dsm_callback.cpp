#include "twain_source/entry/dsm_callback.h"

#include "platform/twain/twain_memory.h"

// A host of our own may link a source manager without handing over its entry. The reference is
// weak, so that the bundle also loads into a process without one.
extern "C" __attribute__((weak)) TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG,
                                                     TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);

TW_UINT16 dsmInvokeCallback(pTW_IDENTITY origin, pTW_IDENTITY destination, TW_UINT16 message) {
    DSMENTRYPROC entry = twain_memory::dsmEntry();
    if (!entry) entry = DSM_Entry;
    if (entry == nullptr) return TWRC_FAILURE;
    return entry(origin, destination, DG_CONTROL, DAT_NULL, message, nullptr);
}
