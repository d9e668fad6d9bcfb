// The multi-crop result check plug-in's interface (mc2plus_filter): identifiers and the interface
// table; the search records are the multi-crop plug-in's. The scan module's adapter, its test fake
// and the plug-in include this header; nothing else defines these layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "filters/crop_geometry/multicrop/multicrop_filter.h"
#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kMC2PPlugInTypeID = "AE477841-02C1-44FF-A8BE-74CBC716FE17";
inline constexpr std::string_view kMC2PFactoryID = "36719F9C-82D4-485D-8FE0-4B335E117138";
// The scan module's version 2 (long image description); any other identifier is its version 1.
inline constexpr std::string_view kMC2PInterfaceID = "1229C9FC-5234-4FE5-9887-B11F4249CADA";
inline constexpr char kMC2PFactoryFunctionName[] = "PelvaScannerMC2P";

extern "C" {

// ---- the interface table --------------------------------------------------------------------

typedef std::uint32_t (*MC2PInitializeFn)(const void* parameter);
typedef std::uint32_t (*MC2PSearchFn)(const void* info, const void* pixels, MC_SEARCH_RESULT* result);

typedef struct MC2PFunctionTable {
    PlugInInterfaceTable common;          // 0-2
    MC2PInitializeFn MC2Plus_Initialize;  // 3
    MC2PSearchFn MC2Plus_SearchOnImage;   // 4
} MC2PFunctionTable;

}  // extern "C"

inline constexpr std::size_t kMC2PFunctionTableSlots = 5;
inline constexpr int kMC2POpInitialize = 3;
inline constexpr int kMC2POpSearch = 4;

static_assert(sizeof(MC2PFunctionTable) == kMC2PFunctionTableSlots * sizeof(void*));
static_assert(offsetof(MC2PFunctionTable, MC2Plus_Initialize) == kMC2POpInitialize * sizeof(void*));
static_assert(offsetof(MC2PFunctionTable, MC2Plus_SearchOnImage) == kMC2POpSearch * sizeof(void*));
