// The 3D-table colour conversion plug-in's interface (ktf_filter): identifiers, the interface table
// and the conversion request. The scan module's adapter, its test fake and the plug-in include this
// header; nothing else defines these layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kKTFPlugInTypeID = "45A78507-BFE1-4418-9DAD-661E2F85CDA3";
inline constexpr std::string_view kKTFFactoryID = "5F4E9EA3-0E63-49C0-A9B7-B80E8484DDAC";
inline constexpr std::string_view kKTFInterfaceID = "04E4D318-2277-46CA-A155-7C31AA3D0762";
inline constexpr char kKTFFactoryFunctionName[] = "PelvaScannerKTF";

extern "C" {

// ---- records --------------------------------------------------------------------------------

// The conversion request of FSHAlloc, read only during the call.
struct FSHParam {
    std::uint16_t modeFlags, inputBits;
    std::int16_t dimensions;
    std::uint16_t gridCount1, gridCount2, gridCount3;
    const std::uint16_t* gridTable1;
    const std::uint16_t* gridTable2;
    const std::uint16_t* gridTable3;
};

// ---- the interface table --------------------------------------------------------------------

typedef std::int32_t (*FSHAllocFn)(void** handle, const FSHParam* param);
typedef std::int32_t (*FSHFreeFn)(void** handle);
// The handle's address, input, output, the lattice, the pixel count and the two steps in samples.
typedef std::int32_t (*FSHExecFn)(void** handle, const void* in, void* out, const void* lattice, std::uint32_t count,
                                  std::int16_t inStep, std::int16_t outStep);

typedef struct KTFFunctionTable {
    PlugInInterfaceTable common;  // 0-2
    FSHAllocFn FSHAlloc;          // 3
    FSHFreeFn FSHFree;            // 4
    FSHExecFn FSHExec;            // 5
} KTFFunctionTable;

}  // extern "C"

inline constexpr std::size_t kKTFFunctionTableSlots = 6;
inline constexpr int kFSHOpAlloc = 3;
inline constexpr int kFSHOpFree = 4;
inline constexpr int kFSHOpExec = 5;

static_assert(sizeof(FSHParam) == 40);
static_assert(offsetof(FSHParam, gridTable1) == 16);
static_assert(sizeof(KTFFunctionTable) == kKTFFunctionTableSlots * sizeof(void*));
static_assert(offsetof(KTFFunctionTable, FSHAlloc) == kFSHOpAlloc * sizeof(void*));
static_assert(offsetof(KTFFunctionTable, FSHFree) == kFSHOpFree * sizeof(void*));
static_assert(offsetof(KTFFunctionTable, FSHExec) == kFSHOpExec * sizeof(void*));
