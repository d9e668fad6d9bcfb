// The photo auto-fix plug-in's interface (vxm_10): identifiers and the interface table. The scan
// module's adapter, its test fake and the plug-in include this header; nothing else defines it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kVXMPlugInTypeID = "A74C4F77-0B3B-4E29-BDD3-04500A042419";
inline constexpr std::string_view kVXMFactoryID = "B50053D2-D880-436A-8614-CFB87D2B3EB5";
inline constexpr std::string_view kVXMInterfaceID = "82538217-0230-436F-939C-0A1C4037A802";
// A char array, so it is NUL-terminated and can be passed as a C string.
inline constexpr char kVXMFactoryFunctionName[] = "PelvaScannerVXM";

extern "C" {

// ---- the interface table --------------------------------------------------------------------

typedef std::int32_t (*VXMInitializeFn)(void** handle);
// Takes the handle's address to set it to null after freeing, which makes a second call harmless.
typedef void (*VXMTerminateFn)(void** handle);
// Called after the setters and before the first line. It drops any earlier image and restarts the
// line count, so one handle can take another photo; it returns -1 for a size that is not positive
// or is too large, or when memory runs out.
typedef std::int32_t (*VXMUpdateFn)(void* handle);
// Lines come top to bottom; those past the set height are ignored without notice.
typedef void (*VXMSetLineFn)(void* handle, const std::uint8_t* line);
// 1 one line delivered, 0 none ready yet, else an error code.
typedef std::int32_t (*VXMGetLineFn)(void* handle, std::uint8_t* out);
// Stores the value unchecked; update is where the size is judged.
typedef void (*VXMSetValueFn)(void* handle, std::int32_t value);
// Gives -1 until a run has succeeded.
typedef std::int32_t (*VXMGetFacesFn)(void* handle);
// A null, empty or over-long path clears the name, and the run then makes a temporary file.
typedef void (*VXMSetFilenameFn)(void* handle, const char* path);

// Callers built separately reach these functions by position, so the order and signatures are a
// binary contract.
typedef struct VXMFunctionTable {
    PlugInInterfaceTable common;        // 0-2
    VXMInitializeFn vxm_initialize;     // 3
    VXMTerminateFn vxm_terminate;       // 4
    VXMUpdateFn vxm_update;             // 5
    VXMSetLineFn vxm_set_line;          // 6
    VXMGetLineFn vxm_get_line;          // 7
    VXMSetValueFn vxm_set_width;        // 8
    VXMSetValueFn vxm_set_height;       // 9
    VXMGetFacesFn vxm_get_faces;        // 10
    VXMSetFilenameFn vxm_set_filename;  // 11
    VXMSetValueFn vxm_set_depth;        // 12
} VXMFunctionTable;

}  // extern "C"

// The three common slots plus the ten functions.
inline constexpr std::size_t kVXMFunctionTableSlots = 13;
// These numbers are positions in the table and must move together with its members.
inline constexpr int kVXMOpInitialize = 3;
inline constexpr int kVXMOpTerminate = 4;
inline constexpr int kVXMOpUpdate = 5;
inline constexpr int kVXMOpSetLine = 6;
inline constexpr int kVXMOpGetLine = 7;
inline constexpr int kVXMOpSetWidth = 8;
inline constexpr int kVXMOpSetHeight = 9;
inline constexpr int kVXMOpGetFaces = 10;
inline constexpr int kVXMOpSetFilename = 11;
inline constexpr int kVXMOpSetDepth = 12;

// Catches an added or removed member, or padding: with 8-byte pointers the table is 104 bytes.
static_assert(sizeof(VXMFunctionTable) == kVXMFunctionTableSlots * sizeof(void*));
// The offsets catch what the size cannot, such as width and height trading places, which share a
// type. With 8-byte pointers vxm_get_faces must lie at byte 80.
static_assert(offsetof(VXMFunctionTable, vxm_initialize) == kVXMOpInitialize * sizeof(void*));
static_assert(offsetof(VXMFunctionTable, vxm_terminate) == kVXMOpTerminate * sizeof(void*));
static_assert(offsetof(VXMFunctionTable, vxm_update) == kVXMOpUpdate * sizeof(void*));
static_assert(offsetof(VXMFunctionTable, vxm_set_line) == kVXMOpSetLine * sizeof(void*));
static_assert(offsetof(VXMFunctionTable, vxm_get_line) == kVXMOpGetLine * sizeof(void*));
static_assert(offsetof(VXMFunctionTable, vxm_set_width) == kVXMOpSetWidth * sizeof(void*));
static_assert(offsetof(VXMFunctionTable, vxm_set_height) == kVXMOpSetHeight * sizeof(void*));
static_assert(offsetof(VXMFunctionTable, vxm_get_faces) == kVXMOpGetFaces * sizeof(void*));
static_assert(offsetof(VXMFunctionTable, vxm_set_filename) == kVXMOpSetFilename * sizeof(void*));
static_assert(offsetof(VXMFunctionTable, vxm_set_depth) == kVXMOpSetDepth * sizeof(void*));
