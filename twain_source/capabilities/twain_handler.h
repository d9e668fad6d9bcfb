// TWAINHandler: the capability containers that travel inside a TW_CAPABILITY, and an
// application's client of the TWAIN source manager.
//
// Containers are TWAIN memory (platform/twain/twain_memory.h): the source manager's blocks once it
// handed over its calls, else handles of the process's handle library. The builders allocate a
// new, zero-filled container and set the capability's kind and handle; the host owns it then.
// The readers check the host's container before they touch it: its kind, and for a handle of the
// library that it is at least as large as the kind's header plus count x item size (in 64 bits),
// so that a lying count can neither over-read the host's memory nor overflow the size. A
// manager's block cannot be measured; its items are copied only into a buffer that holds them.
// A reader that fails reads nothing and frees nothing, even when asked to free the handle.
//
// Results are the memory manager's codes: 0, -50 (paramErr) for a wrong kind, a missing or short
// container or a too-small buffer, -108 (memFullErr) when a container cannot be allocated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/twain/handles.h"
#include "platform/twain/twain.h"

// Copies a Pascal string, length byte and characters, into a buffer of dstSize bytes; a string
// longer than the buffer holds is cut to dstSize - 1 characters.
void pstrcopy(unsigned char* dst, const unsigned char* src, std::size_t dstSize = 256);

class TWAINHandler {
public:
    // ---- Containers ----

    // Bytes of one item of the type; 0 for a type outside TWTY_INT8 to TWTY_STR255.
    static std::int32_t getItemSize(TW_UINT16 itemType);
    // Copies count x item size bytes; always 0.
    static std::int32_t copyItems(const void* src, void* dst, TW_UINT16 itemType, TW_UINT32 count);

    static OSErr setupOneValue(pTW_CAPABILITY cap, TW_UINT16 itemType, TW_UINT32 value);
    static OSErr setupOneValueFrame(pTW_CAPABILITY cap, TW_UINT16 itemType, const TW_FRAME& frame);
    // All 256 bytes of the string buffer are copied.
    static OSErr setupOneValueStr255(pTW_CAPABILITY cap, TW_UINT16 itemType, const unsigned char* str255);
    static OSErr setupRange(pTW_CAPABILITY cap, TW_UINT16 itemType, TW_UINT32 minValue, TW_UINT32 maxValue,
                            TW_UINT32 stepSize, TW_UINT32 defaultValue, TW_UINT32 currentValue);
    // A negative count is taken as 0.
    static OSErr setupArray(pTW_CAPABILITY cap, TW_UINT16 itemType, TW_INT16 count, const void* items);
    // The indices are widened with sign: -1 arrives as 0xFFFFFFFF.
    static OSErr setupEnumeration(pTW_CAPABILITY cap, TW_UINT16 itemType, TW_INT16 count, TW_INT16 currentIndex,
                                  TW_INT16 defaultIndex, const void* items);

    // Every output may be null and is then skipped. With dispose set, the host's handle is freed
    // and the capability's handle cleared once the values are read.
    static OSErr getOneValue(pTW_CAPABILITY cap, TW_UINT16* itemType, TW_UINT32* item, bool dispose);
    static OSErr getOneValueFrame(pTW_CAPABILITY cap, TW_UINT16* itemType, TW_FRAME* frame, bool dispose);
    static OSErr getRange(pTW_CAPABILITY cap, TW_UINT16* itemType, TW_UINT32* minValue, TW_UINT32* maxValue,
                          TW_UINT32* stepSize, TW_UINT32* defaultValue, TW_UINT32* currentValue, bool dispose);
    // Count and indices cut to 16 bits. The items are copied only into a given buffer, which must
    // hold them all (else -50).
    static OSErr getEnumeration(pTW_CAPABILITY cap, TW_UINT16* itemType, TW_UINT16* count, TW_UINT16* currentIndex,
                                TW_UINT16* defaultIndex, void* items, std::size_t itemsSize, bool dispose);
    // As getEnumeration, but another kind or a too-small buffer answers 0 with nothing read.
    static OSErr getArray(pTW_CAPABILITY cap, TW_UINT16* itemType, TW_UINT16* count, void* items, std::size_t itemsSize,
                          bool dispose);

    // ---- Source-manager client ----
    //
    // Results are the source manager's return codes widened with sign, or -1 where noted. The
    // manager is the host process's DSM_Entry; without one every call answers TWRC_FAILURE.

    // Four Pascal strings, kept as the identity's C strings (each cut to 33 characters): the
    // application's identity. Id 0 (the manager assigns it), version 1.0, language 13, country 1,
    // protocol 2, groups control and image with DF_APP2. Opening the manager takes its memory
    // calls (DAT_ENTRYPOINT) when it offers them.
    TWAINHandler(const unsigned char* manufacturer, const unsigned char* productFamily,
                 const unsigned char* productName, const unsigned char* versionInfo);
    // Disables, closes the source and closes the manager, each only when its flag is set.
    virtual ~TWAINHandler();
    TWAINHandler(const TWAINHandler&) = delete;
    TWAINHandler& operator=(const TWAINHandler&) = delete;

    // Sets dsmOpen before the call; it stays set when the manager refuses to open.
    int openDSM();
    // -1 when dsmOpen is clear; else clears dsmOpen, dsOpen and dsEnabled and answers 0.
    int closeDSM();
    // The manager's selection (opening it first when dsmOpen is clear; -1 when that fails). The
    // chosen identity goes to dsIdentity on success; dsSelected is set whatever the answer.
    int selectDS();
    // Opens dsIdentity (the manager first, as selectDS); dsOpen on success.
    int openDS();
    // Clears dsOpen and dsEnabled whatever the answer.
    int closeDS();
    int enableDS(TW_USERINTERFACE& userInterface);
    int disableDS(TW_USERINTERFACE& userInterface);
    // A triplet to the source.
    int messageDS(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data);
    // A triplet to the manager; -1 when dsmOpen is clear.
    int messageDSM(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data);
    // Registers the host callback with the manager (opening it first, as selectDS).
    int registerCallback(DSMENTRYPROC callback, TW_UINT32 refCon);
    // How many sources the manager lists: GETFIRST, then GETNEXT until an answer other than
    // success; 0 when the first one fails.
    int getDSCount();
    // The first (`next` 0) or the next listed source's identity, into dsIdentity on success;
    // dsSelected is set whatever the answer. The manager is opened first when dsmOpen is clear
    // (-1 when it refuses; dsmOpen is then left clear, so no close goes to a manager never opened).
    int getDSIdentity(int next);

    std::uint8_t dsmOpen = 0;
    std::uint8_t dsOpen = 0;
    std::uint8_t dsSelected = 0;
    std::uint8_t dsEnabled = 0;
    TW_IDENTITY appIdentity{};
    TW_IDENTITY dsIdentity{};

private:
    // openDSM for the operations that need the manager: 0, or -1 when it could not be opened.
    int ensureDSM();
};
