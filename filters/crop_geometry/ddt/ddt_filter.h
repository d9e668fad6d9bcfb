// The crop document-type plug-in's interface (ddt_filter): identifiers and the interface table; the
// search result it reads is the multi-crop plug-in's. The scan module's adapter, its test fake and
// the plug-in include this header; nothing else defines these layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "filters/crop_geometry/multicrop/multicrop_filter.h"
#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kDDTPlugInTypeID = "496465BD-22F6-40E2-A852-29B213908506";
inline constexpr std::string_view kDDTFactoryID = "A83CA9DC-6FC9-400C-A0D9-C7CFE5C7C9D8";
inline constexpr std::string_view kDDTInterfaceID = "2EB62106-34D8-422C-AA8C-AE34D7DD8703";
inline constexpr char kDDTFactoryFunctionName[] = "PelvaScannerDDT";

extern "C" {

// ---- the interface table --------------------------------------------------------------------

typedef std::uint32_t (*DDTInitFn)();
typedef std::uint32_t (*DDTFreeFn)();
// The result, the crop index, a word that is not read, the flags found.
typedef std::uint32_t (*DDTExecFn)(const MC_SEARCH_RESULT* result, std::uint8_t index, std::uint32_t unused,
                                   std::uint32_t* flags);

typedef struct DDTFunctionTable {
    PlugInInterfaceTable common;  // 0-2
    DDTInitFn DDTInit;            // 3
    DDTFreeFn DDTFree;            // 4
    DDTExecFn DDTExec;            // 5
} DDTFunctionTable;

}  // extern "C"

inline constexpr std::size_t kDDTFunctionTableSlots = 6;
inline constexpr int kDDTOpInit = 3;
inline constexpr int kDDTOpFree = 4;
inline constexpr int kDDTOpExec = 5;

static_assert(sizeof(DDTFunctionTable) == kDDTFunctionTableSlots * sizeof(void*));
static_assert(offsetof(DDTFunctionTable, DDTInit) == kDDTOpInit * sizeof(void*));
static_assert(offsetof(DDTFunctionTable, DDTFree) == kDDTOpFree * sizeof(void*));
static_assert(offsetof(DDTFunctionTable, DDTExec) == kDDTOpExec * sizeof(void*));
