// The rotation plug-in's interface (rotate_filter): identifiers and the two interface tables
// (version 1 ends after slot 4). The scan module's adapter, its test fake and the plug-in include
// this header; nothing else defines these layouts.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kRotatePlugInTypeID = "AF6079F9-DF40-4303-A5D0-F1E6B5E02EBF";
inline constexpr std::string_view kRotateFactoryID = "B40C88C0-B0F1-4F9A-8F76-B64952A718C9";
inline constexpr std::string_view kRotateInterfaceIDVersion1 = "64041F6D-5836-4850-A175-6DAF8C3BCDCF";
// A client may read only as many slots as its identifier stands for: 5 with version 1, 14 with
// this one.
inline constexpr std::string_view kRotateInterfaceIDVersion2 = "5D091A2E-0B2F-4026-AE40-610E92C18DE9";
inline constexpr char kRotateFactoryFunctionName[] = "PelvaScannerRotate";

extern "C" {

// ---- the interface table --------------------------------------------------------------------

// The version-2 cancel flag: 0 running, 1 cancelled; set from another thread than the rotation's.
typedef std::atomic<std::int32_t> RotateCancelFlag;

// Types 1 to 3 are quarter turns; a descriptor is an open file's.
typedef std::int32_t (*RotateBitmapFn)(std::int32_t type, const char* source, const char* destination,
                                       const char* temporaryFolder, std::int32_t width, std::int32_t height,
                                       std::int32_t bytesPerPixel);
// Type 1 turns counter-clockwise, 2 is the half turn, and any other value here turns clockwise.
// The buffers must not overlap, and the destination needs width * height * bytesPerPixel bytes.
// The result is 0 even when the arguments are refused.
typedef std::int32_t (*RotateBitmapMemoryFn)(std::int32_t type, const void* source, void* destination,
                                             std::int32_t ignored, std::int32_t width, std::int32_t height,
                                             std::int32_t bytesPerPixel);
typedef std::int32_t (*RotateInitializeFn)(void** handle);
// Deletes the cancel flag and nulls the caller's variable, so a second call does nothing. No
// rotation may still be using the flag.
typedef void (*RotateTerminateFn)(void** handle);
// The flag is never set back to 0, so a cancelled handle stays cancelled and another rotation
// needs a new one.
typedef void (*RotateCancelFn)(RotateCancelFlag* cancel);
// Reads the source by absolute offset from byte 0, with no header skipped, unlike rotateBitmap,
// which skips 256 bytes. The destination is written onwards from its current position. A refused
// size or type gives 0 with nothing written.
typedef std::int32_t (*RotateBitmapF2FFn)(RotateCancelFlag* cancel, std::int32_t type, int source, int destination,
                                          std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel);
typedef std::int32_t (*RotateBitmapM2FFn)(RotateCancelFlag* cancel, std::int32_t type, const void* source,
                                          int destination, std::int32_t width, std::int32_t height,
                                          std::int32_t bytesPerPixel);
// The handle owns the band buffer it hands out and leaves fd open. Any failure gives
// kRotateNoMemory, a bad size included, and bandLines is the full band height even though the last
// band may be shorter.
typedef std::int32_t (*RotateInitializeFF3Fn)(void** handle, std::int32_t type, int fd, std::int32_t width,
                                              std::int32_t height, std::int32_t bytesPerPixel, std::uint8_t** band,
                                              std::int32_t* bandLines);
typedef void (*RotateTerminateFF3Fn)(void** handle);
typedef void (*RotateCancelFF3Fn)(void* handle);
// Each call fills the buffer with the next band; after the last it returns 0 and leaves the buffer
// alone, so the caller must count. A clockwise turn of 30000 by 20000 pixels at 6 bytes, under the
// default budget, gives 134217728 / (6 * 20001) = 1118 lines: 26 full bands and one of 932. A
// failed call does not advance, so the next one tries the same band.
typedef std::int32_t (*RotateFF3Fn)(void* handle);

// The member order is the binary contract between separately built modules: reordering sends calls
// to the wrong function.
typedef struct RotateFunctionTable {
    PlugInInterfaceTable common;                  // 0-2
    // Pastes temporaryFolder directly before the strip file name, so a folder needs its trailing
    // slash.
    RotateBitmapFn rotateBitmap;                  // 3
    RotateBitmapMemoryFn rotateBitmapMemory;      // 4: the last of version 1
    RotateInitializeFn rotate_initialize;         // 5
    RotateTerminateFn rotate_terminate;           // 6
    RotateCancelFn rotate_cancel;                 // 7
    RotateBitmapF2FFn rotateBitmap_F2F;           // 8
    RotateBitmapM2FFn rotateBitmap_M2F;           // 9
    RotateInitializeFF3Fn rotate_initialize_ff3;  // 10
    RotateTerminateFF3Fn rotate_terminate_ff3;    // 11
    RotateCancelFF3Fn rotate_cancel_ff3;          // 12
    RotateFF3Fn rotate_ff3;                       // 13
} RotateFunctionTable;

}  // extern "C"

// Two threads share the flag through a plain pointer, so its size is fixed and its access needs no
// hidden lock.
static_assert(sizeof(RotateCancelFlag) == 4 && RotateCancelFlag::is_always_lock_free);

// Codes of the version-2 operations.
inline constexpr std::int32_t kRotateNoMemory = 0x10000;
// Tested before each read and write, so part of the destination may already be written.
inline constexpr std::int32_t kRotateCancelled = 0x20000;
// A source that ends early counts as a read error too.
inline constexpr std::int32_t kRotateReadError = 0x60000;
inline constexpr std::int32_t kRotateWriteError = 0x70000;
// What the query answers when the interface object cannot be made.
inline constexpr std::int32_t kRotateCreateFailed = static_cast<std::int32_t>(0x8000FFFFu);

inline constexpr std::size_t kRotateFunctionTableSlotsVersion1 = 5;
inline constexpr std::size_t kRotateFunctionTableSlots = 14;
// Operation numbers are slot indexes and start at 3, after the common slots.
inline constexpr int kRotateOpBitmap = 3;
inline constexpr int kRotateOpBitmapMemory = 4;
inline constexpr int kRotateOpInitialize = 5;
inline constexpr int kRotateOpTerminate = 6;
inline constexpr int kRotateOpCancel = 7;
inline constexpr int kRotateOpBitmapF2F = 8;
inline constexpr int kRotateOpBitmapM2F = 9;
inline constexpr int kRotateOpInitializeFF3 = 10;
inline constexpr int kRotateOpTerminateFF3 = 11;
inline constexpr int kRotateOpCancelFF3 = 12;
inline constexpr int kRotateOpFF3 = 13;

// Adding a member without raising the slot count stops the build here.
static_assert(sizeof(RotateFunctionTable) == kRotateFunctionTableSlots * sizeof(void*));
// Also proves that the common part fills exactly three slots.
static_assert(offsetof(RotateFunctionTable, rotateBitmap) == kRotateOpBitmap * sizeof(void*));
static_assert(offsetof(RotateFunctionTable, rotateBitmapMemory) == kRotateOpBitmapMemory * sizeof(void*));
// Slot 4 plus one pointer must end at slot 5, so nothing can slip into the version 1 part.
static_assert(offsetof(RotateFunctionTable, rotateBitmapMemory) + sizeof(void*) ==
              kRotateFunctionTableSlotsVersion1 * sizeof(void*));
static_assert(offsetof(RotateFunctionTable, rotate_initialize) == kRotateOpInitialize * sizeof(void*));
// This slot and rotate_terminate_ff3 have the same signature, so the compiler would accept them
// swapped; only the offsets tell them apart.
static_assert(offsetof(RotateFunctionTable, rotate_terminate) == kRotateOpTerminate * sizeof(void*));
static_assert(offsetof(RotateFunctionTable, rotate_cancel) == kRotateOpCancel * sizeof(void*));
static_assert(offsetof(RotateFunctionTable, rotateBitmap_F2F) == kRotateOpBitmapF2F * sizeof(void*));
static_assert(offsetof(RotateFunctionTable, rotateBitmap_M2F) == kRotateOpBitmapM2F * sizeof(void*));
static_assert(offsetof(RotateFunctionTable, rotate_initialize_ff3) == kRotateOpInitializeFF3 * sizeof(void*));
static_assert(offsetof(RotateFunctionTable, rotate_terminate_ff3) == kRotateOpTerminateFF3 * sizeof(void*));
static_assert(offsetof(RotateFunctionTable, rotate_cancel_ff3) == kRotateOpCancelFF3 * sizeof(void*));
static_assert(offsetof(RotateFunctionTable, rotate_ff3) == kRotateOpFF3 * sizeof(void*));
