// The moire reduction plug-in's interface (moire_filter): identifiers, the interface table and the
// request records that cross it. The scan module's adapter, its test fake and the plug-in include
// this header; nothing else defines these layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kMoirePlugInTypeID = "81922A04-D4A3-4A17-9C27-76D9273CCF0A";
inline constexpr std::string_view kMoireFactoryID = "3E1FF143-578F-4002-AF40-4B026DEE9F82";
inline constexpr std::string_view kMoireInterfaceID = "5AD4C294-8066-4BBF-A0F3-011CE73B3D13";
inline constexpr char kMoireFactoryFunctionName[] = "PelvaScannerMoire";

extern "C" {

// ---- records --------------------------------------------------------------------------------

// The first description of a request is the one the plug-in fills (the lines it produced); the
// second is the input, lines 1 for an execute and the reduction factor for the size request.
struct MoireImageInfo {
    std::uint16_t samples, depth;
    std::int32_t width, lineBytes, lines, resolution_x, resolution_y;
    std::uint16_t alignment, zero;
};

struct MoireCalcRequest {
    MoireImageInfo destination;
    MoireImageInfo source;
    std::uint16_t factorX, factorY;
    void* param;
    std::uint32_t paramSize;
    const char* deviceName;
};

struct MoireExecuteRequest {
    MoireImageInfo destination;
    std::uint8_t* destinationBuffer;
    MoireImageInfo source;
    const std::uint8_t* sourceBuffer;
    std::uint16_t factorX, factorY, firstLine, lastLine;
    void* param;
    std::uint32_t paramSize;
    const char* deviceName;
};

// ---- the interface table --------------------------------------------------------------------

// The destination image's size in bytes (height x line bytes), 0 on any error.
typedef std::uint32_t (*MoireCalcFn)(MoireCalcRequest* request);
typedef std::uint8_t (*MoireExecuteFn)(MoireExecuteRequest* request);
typedef std::int32_t (*MoireCancelFn)();

typedef struct MoireFunctionTable {
    PlugInInterfaceTable common;  // 0-2
    MoireCalcFn CalcDestImage;    // 3
    MoireExecuteFn Execute;       // 4
    MoireCancelFn Cancel;         // 5
} MoireFunctionTable;

}  // extern "C"

inline constexpr std::size_t kMoireFunctionTableSlots = 6;
inline constexpr int kMoireOpCalcDestImage = 3;
inline constexpr int kMoireOpExecute = 4;
inline constexpr int kMoireOpCancel = 5;

// Results of Execute (0 success); CalcDestImage answers 0 bytes for any of them.
enum MoireResult : std::uint8_t {
    kMoireOK = 0,
    kMoireBadChannels = 16,
    kMoireBadDepth = 17,
    kMoireZeroWidth = 18,
    kMoireShortLine = 19,
    kMoireZeroHeight = 20,
    kMoireXResolutionNotListed = 21,
    kMoireYResolutionNotListed = 22,
    kMoireNoKernel = 23,  // no selection entry for the resolutions and factors
    kMoireBadFactor = 32,
    kMoireNarrowerThanFactor = 33,
    kMoireBadFirstFlag = 48,  // also a later band of an image that never began
    kMoireBadLastFlag = 49,
    kMoireBadSubBlockSize = 215,
    kMoireBadSubBlock = 216,
    kMoireNoMemory = 224,
    kMoireBadRequest = 240,  // missing buffer or alignment, kernel index or format
};

inline constexpr std::uint32_t kMoireModuleId = 0x10200;
inline constexpr char kMoireSubBlockTag[] = "MOPPSB  ";
inline constexpr std::uint32_t kMoireSubBlockVersion = 0x50000;
inline constexpr int kMoireKernelSize = 13;  // 13 x 13 byte weights, rows of 16 bytes
inline constexpr std::uint32_t kMoireKernelBytes = 208;

static_assert(sizeof(MoireImageInfo) == 28);
static_assert(offsetof(MoireImageInfo, alignment) == 24);
static_assert(offsetof(MoireCalcRequest, factorX) == 56);
static_assert(offsetof(MoireCalcRequest, deviceName) == 80);
static_assert(offsetof(MoireExecuteRequest, sourceBuffer) == 72);
static_assert(offsetof(MoireExecuteRequest, deviceName) == 104);
static_assert(sizeof(MoireFunctionTable) == kMoireFunctionTableSlots * sizeof(void*));
static_assert(offsetof(MoireFunctionTable, CalcDestImage) == kMoireOpCalcDestImage * sizeof(void*));
static_assert(offsetof(MoireFunctionTable, Execute) == kMoireOpExecute * sizeof(void*));
static_assert(offsetof(MoireFunctionTable, Cancel) == kMoireOpCancel * sizeof(void*));
