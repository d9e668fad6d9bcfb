// The document auto-fix plug-in's interface (tdg_filter): identifiers and the interface table. The
// scan module's adapter, its test fake and the plug-in include this header; nothing else defines
// these layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kTDGPlugInTypeID = "142A87D8-0AF1-447A-9F2C-5F7FC0C344D8";
inline constexpr std::string_view kTDGFactoryID = "770ACCA2-935B-47D3-AEF8-2D5FA6B47638";
inline constexpr std::string_view kTDGInterfaceID = "4A44B458-26EC-4B06-98C2-DD2A4D5F463F";
// A char array rather than a string_view, so its type guarantees the terminating zero that a C
// string parameter needs.
inline constexpr char kTDGFactoryFunctionName[] = "PelvaScannerTDG";

// What tdg_get_line answers besides the processing's error codes.
inline constexpr std::int32_t kTDGLineDelivered = 1;
// Zero and the negative answer mean different things: a caller testing only for nonzero would take
// kTDGPastLastLine for a delivered line.
inline constexpr std::int32_t kTDGLineNotReady = 0;
inline constexpr std::int32_t kTDGPastLastLine = -1;

extern "C" {

// ---- the interface table --------------------------------------------------------------------

typedef std::int32_t (*TDGInitializeFn)(void** handle);
// Takes the address of the handle, as initialize does; the remaining calls take the handle itself.
// A void** converts silently to void*, so passing the wrong level to those calls still compiles.
typedef void (*TDGTerminateFn)(void** handle);
typedef std::int32_t (*TDGUpdateFn)(void* handle);
// The parameter is untyped, so the compiler cannot check that both sides mean the same record.
typedef void (*TDGSetParameterFn)(void* handle, const void* parameter);
// No length travels with the line, so both sides must already agree on its size in bytes.
typedef void (*TDGSetLineFn)(void* handle, const std::uint8_t* line);
typedef std::int32_t (*TDGGetLineFn)(void* handle, std::uint8_t* out);
typedef void (*TDGSetU32Fn)(void* handle, std::uint32_t value);
typedef void (*TDGSetU16Fn)(void* handle, std::uint16_t value);
typedef void (*TDGSetDoubleFn)(void* handle, double value);

// The order of the members is the binary interface: callers reach a function by its slot, so a
// member inserted or moved shifts the others for anything already built.
typedef struct TDGFunctionTable {
    PlugInInterfaceTable common;          // 0-2
    TDGInitializeFn tdg_initialize;       // 3
    TDGTerminateFn tdg_terminate;         // 4
    TDGUpdateFn tdg_update;               // 5
    TDGSetParameterFn tdg_set_parameter;  // 6
    TDGSetLineFn tdg_set_line;            // 7
    TDGGetLineFn tdg_get_line;            // 8
    TDGSetU32Fn tdg_set_width;            // 9
    TDGSetU32Fn tdg_set_height;           // 10
    TDGSetU16Fn tdg_set_sample;           // 11
    TDGSetU16Fn tdg_set_depth;            // 12: bits per sample
    TDGSetU32Fn tdg_set_resolution;       // 13
    TDGSetDoubleFn tdg_set_MonitorGamma;  // 14
} TDGFunctionTable;

}  // extern "C"

// Three common slots plus twelve of its own, which is 120 bytes with 8-byte pointers.
inline constexpr std::size_t kTDGFunctionTableSlots = 15;
// Each number is the member's slot, so slot times pointer size is its offset: set_line, slot 7,
// lies at byte 56 with 8-byte pointers.
inline constexpr int kTDGOpInitialize = 3;
inline constexpr int kTDGOpTerminate = 4;
inline constexpr int kTDGOpUpdate = 5;
inline constexpr int kTDGOpSetParameter = 6;
inline constexpr int kTDGOpSetLine = 7;
inline constexpr int kTDGOpGetLine = 8;
inline constexpr int kTDGOpSetWidth = 9;
inline constexpr int kTDGOpSetHeight = 10;
inline constexpr int kTDGOpSetSample = 11;
inline constexpr int kTDGOpSetDepth = 12;
inline constexpr int kTDGOpSetResolution = 13;
inline constexpr int kTDGOpSetMonitorGamma = 14;

// The size check catches an added or dropped slot. Swapping two members of the same type, such as
// width and height, leaves the size alone and is caught by the offset checks.
static_assert(sizeof(TDGFunctionTable) == kTDGFunctionTableSlots * sizeof(void*));
static_assert(offsetof(TDGFunctionTable, tdg_initialize) == kTDGOpInitialize * sizeof(void*));
static_assert(offsetof(TDGFunctionTable, tdg_terminate) == kTDGOpTerminate * sizeof(void*));
static_assert(offsetof(TDGFunctionTable, tdg_update) == kTDGOpUpdate * sizeof(void*));
static_assert(offsetof(TDGFunctionTable, tdg_set_parameter) == kTDGOpSetParameter * sizeof(void*));
static_assert(offsetof(TDGFunctionTable, tdg_set_line) == kTDGOpSetLine * sizeof(void*));
static_assert(offsetof(TDGFunctionTable, tdg_get_line) == kTDGOpGetLine * sizeof(void*));
static_assert(offsetof(TDGFunctionTable, tdg_set_width) == kTDGOpSetWidth * sizeof(void*));
static_assert(offsetof(TDGFunctionTable, tdg_set_height) == kTDGOpSetHeight * sizeof(void*));
static_assert(offsetof(TDGFunctionTable, tdg_set_sample) == kTDGOpSetSample * sizeof(void*));
static_assert(offsetof(TDGFunctionTable, tdg_set_depth) == kTDGOpSetDepth * sizeof(void*));
static_assert(offsetof(TDGFunctionTable, tdg_set_resolution) == kTDGOpSetResolution * sizeof(void*));
static_assert(offsetof(TDGFunctionTable, tdg_set_MonitorGamma) == kTDGOpSetMonitorGamma * sizeof(void*));
