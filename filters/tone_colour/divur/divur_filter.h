// The colour-balance plug-in's interface (divur_filter): identifiers, the interface table and the
// records that cross it. The scan module's adapter, its test fake and the plug-in include this
// header; the two records are the correction library's own image description and source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "correction/front/lm2.h"
#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kDIVURPlugInTypeID = "138AC7BC-B0E7-454C-8729-4D2D58134657";
inline constexpr std::string_view kDIVURFactoryID = "6D3C8D04-9A87-4159-9E16-40B60063C8AB";
inline constexpr std::string_view kDIVURInterfaceID = "14C2BE7E-78A9-4031-923D-60C553DA4609";
inline constexpr char kDIVURFactoryFunctionName[] = "PelvaScannerDivur";

extern "C" {

// ---- records --------------------------------------------------------------------------------

inline constexpr std::uint16_t kDIVURSourceFile = 101;
inline constexpr std::uint16_t kDIVURSourceMemory = 0;

// width, height, left, top, region width and height, storage (101 file, 0 memory), colour (0 three
// samples, 101 one), bits.
typedef LmIMGDESC DIVURImageDescription;
// data (the file name, or the image), offset, type (101 file, 0 memory), 0.
typedef LmIDS DIVURSource;

// ---- the interface table --------------------------------------------------------------------

typedef std::int32_t (*DIVURWorkSizeFn)();
typedef std::int32_t (*DIVURInitializeFn)(void* work, std::int32_t sourceKind, std::int32_t level, std::int32_t c,
                                          const char* deviceName, const DIVURImageDescription* description,
                                          std::int32_t paramSize, void* param);
typedef std::int32_t (*DIVURCorrectionFn)(void* work, std::int32_t sourceKind, std::int32_t level, std::int32_t c,
                                          const char* deviceName, const DIVURSource* source,
                                          const DIVURSource* destination, const DIVURImageDescription* description,
                                          void* callback, void* callbackValue, std::int32_t interval,
                                          std::int32_t paramSize, void* param);
typedef std::int32_t (*DIVURTerminateFn)(void* work);

typedef struct DIVURFunctionTable {
    PlugInInterfaceTable common;         // 0-2
    DIVURWorkSizeFn DIVUR_WORK_SIZE;     // 3
    DIVURInitializeFn DIVUR_Initialize;  // 4
    DIVURCorrectionFn DIVUR_Correction;  // 5
    DIVURTerminateFn DIVUR_Terminate;    // 6
} DIVURFunctionTable;

}  // extern "C"

inline constexpr std::size_t kDIVURFunctionTableSlots = 7;
inline constexpr int kDIVUROpWorkSize = 3;
inline constexpr int kDIVUROpInitialize = 4;
inline constexpr int kDIVUROpCorrection = 5;
inline constexpr int kDIVUROpTerminate = 6;

static_assert(sizeof(DIVURImageDescription) == 16);
static_assert(offsetof(DIVURImageDescription, colour) == 14);
static_assert(sizeof(DIVURSource) == 16);
static_assert(offsetof(DIVURSource, type) == 12);
static_assert(sizeof(DIVURFunctionTable) == kDIVURFunctionTableSlots * sizeof(void*));
static_assert(offsetof(DIVURFunctionTable, DIVUR_WORK_SIZE) == kDIVUROpWorkSize * sizeof(void*));
static_assert(offsetof(DIVURFunctionTable, DIVUR_Initialize) == kDIVUROpInitialize * sizeof(void*));
static_assert(offsetof(DIVURFunctionTable, DIVUR_Correction) == kDIVUROpCorrection * sizeof(void*));
static_assert(offsetof(DIVURFunctionTable, DIVUR_Terminate) == kDIVUROpTerminate * sizeof(void*));
