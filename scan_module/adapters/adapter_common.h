// The rules every filter plug-in adapter shares: how an operation of a plug-in's interface table is
// reached, how a plug-in's result becomes the scan module's 32-bit code, the option-kind test of the
// image descriptor, the adapters' work records, and the start step that turns an entry's parameter
// path into the loaded file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>

#include "platform/plugin/plugin_loader.h"
#include "scan_module/chain/stage_qlgip.h"
#include "scan_module/files/sm_bitmap.h"
#include "scan_module/session/sm_codes.h"

// The module bytes are those of scan_module/session/sm_codes.h.

// ---- error categories ----
inline constexpr std::int32_t kSMCatMemory = 1;
inline constexpr std::int32_t kSMCatCancelled = 2;
inline constexpr std::int32_t kSMCatNoLine = 3;
inline constexpr std::int32_t kSMCatOpen = 4;
inline constexpr std::int32_t kSMCatSeek = 5;
inline constexpr std::int32_t kSMCatShortRead = 6;
inline constexpr std::int32_t kSMCatNoTable = 8;
inline constexpr std::int32_t kSMCatNoTableId = 10;

// The failure of a stage given the wrong option kind (the rows that answer -1).
inline constexpr std::int32_t kSMWrongOptionKind = -1;

// The one composition of adapter codes: module byte in bits 24 to 31, category in 16 to 23 and
// the low 16 bits of `detail`. SMAdapterError(0x05, 0, 26) is 0x0500001A.
constexpr std::int32_t SMAdapterError(std::uint8_t module, std::int32_t category, std::int64_t detail) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(module) << 24) |
                                     ((static_cast<std::uint32_t>(category) & 0xFF) << 16) |
                                     (static_cast<std::uint32_t>(detail) & 0xFFFF));
}
// A plug-in's non-zero result with the module byte (category 0); 0 stays 0.
constexpr std::int32_t SMPlugInError(std::uint8_t module, std::int64_t result) {
    return result == 0 ? 0 : SMAdapterError(module, 0, result);
}
constexpr std::int32_t SMMemoryError(std::uint8_t module) { return SMAdapterError(module, kSMCatMemory, 0); }
// A non-zero code that already carries its category (a bitmap's error, a plug-in's class and
// detail) with the module byte laid over bits 24 to 31: SMModuleCode(0x0E, 0x00040000) is
// 0x0E040000. 0 stays 0.
constexpr std::int32_t SMModuleCode(std::uint8_t module, std::int64_t code) {
    return code == 0 ? 0
                     : static_cast<std::int32_t>(static_cast<std::uint32_t>(code) |
                                                 (static_cast<std::uint32_t>(module) << 24));
}
// The same, for the rows whose code is the result plus the module byte: equal to SMModuleCode
// below 2^24; a result that uses the top byte (-1, say) carries into it instead.
constexpr std::int32_t SMModuleSum(std::uint8_t module, std::int64_t code) {
    return code == 0 ? 0
                     : static_cast<std::int32_t>(static_cast<std::uint32_t>(code) +
                                                 (static_cast<std::uint32_t>(module) << 24));
}

// Operation `n` of the interface an entry carries, as a function of type Fn; null for operations
// 0 to 2 (the adapters never call them), an entry without an interface, or an empty slot.
template <class Fn>
Fn SMOperation(const void* interfaceObject, int n) noexcept {
    static_assert(sizeof(Fn) == sizeof(void*));
    if (n < 3 || !interfaceObject) return nullptr;
    void* const* table = *static_cast<void* const* const*>(interfaceObject);
    if (!table) return nullptr;
    Fn fn = nullptr;
    std::memcpy(&fn, &table[n], sizeof(Fn));
    return fn;
}
template <class Fn>
Fn SMOperation(const PlugInInfo* entry, int n) noexcept {
    return entry ? SMOperation<Fn>(entry->interface, n) : nullptr;
}

// The option-kind test that comes before any read of `options`.
inline bool SMOptionKindIs(const QLGIP_struct* gip, std::int32_t kind) {
    return gip && gip->optionType == kind && gip->options != nullptr;
}

// Work records: zeroed (value-initialised) at creation, freed only by the adapter's terminate.
// Null when memory runs out.
template <class Work>
Work* SMNewWork() noexcept {
    return new (std::nothrow) Work{};
}
// Frees the record behind the caller's slot and clears the slot; a null slot does nothing.
template <class Work>
void SMDeleteWork(void** slot) noexcept {
    if (!slot || !*slot) return;
    delete static_cast<Work*>(*slot);
    *slot = nullptr;
}
// Frees a record that never reached the caller (a failed initialise).
template <class Work>
void SMDiscardWork(Work* work) noexcept {
    delete work;
}
// Hands a finished record to the caller's slot.
inline void SMStoreWork(void** slot, void* work) noexcept {
    if (slot) *slot = work;
}

// The start step: loads the file named by the entry's "Parameter" with LoadFileToMemory, frees the
// path text and stores the buffer in its place; 0, or -1 (the entry keeps its path) when there is no
// path or the file cannot be loaded. The buffer's size is kept for SMEntryParameterSize.
std::int32_t SMLoadEntryParameter(PlugInInfo* entry);
// The byte count of the buffer that SMLoadEntryParameter put into the entry; nullopt when the
// entry's parameter is not such a buffer (never loaded, or replaced since).
std::optional<std::size_t> SMEntryParameterSize(const PlugInInfo* entry);

// The next line of a store's write or read cursor, in memory and in file mode alike (a file store
// writes a handed-out line at the next call or at Reset).
std::uint8_t* SMBitmapNextWriteLine(smBITMAP_5& bitmap);
std::uint8_t* SMBitmapNextReadLine(smBITMAP_5& bitmap);

// The facts of an input source that several adapters pass on: a feeder or film source (3 to 7),
// and the film holders 3 and 5.
inline bool SMFeederOrFilm(std::int64_t source) { return source >= kSMSourceFilmFirst && source <= kSMSourceFilmLast; }
inline bool SMSource35(std::int64_t source) {
    return source == kSMSourceFilmNegative || source == kSMSourceFilmNegative2;
}
