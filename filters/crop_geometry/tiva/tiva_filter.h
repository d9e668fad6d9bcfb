// The film dust and scratch removal plug-in's interface (tiva_filter): identifiers, the interface
// table and the line description that crosses it. The scan module's adapter, its test fake and the
// plug-in include this header; nothing else defines these layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kTivaPlugInTypeID = "AC68CC89-7594-42FD-888C-8EE60F7DCEF3";
inline constexpr std::string_view kTivaFactoryID = "35AC6454-F5C4-4051-AD99-F0259D1AE9B4";
// The scan module's version 2, which calls slot 7.
inline constexpr std::string_view kTivaInterfaceID = "130C109E-8524-42E2-88E4-29DF5EA08887";
// An older interface (version 1), which the scan module calls at slot 4.
inline constexpr std::string_view kTivaInterfaceIDVersion1 = "2EDDE03B-FDB3-4A86-A1A3-57065AD4A55A";
inline constexpr char kTivaFactoryFunctionName[] = "PelvaScannerTiva";

extern "C" {

// ---- records --------------------------------------------------------------------------------

inline constexpr std::uint16_t kLuneFirstLine = 1;
inline constexpr std::uint16_t kLuneLastLine = 2;

struct LuneImageInfo {
    std::int32_t width, lineBytes, lines, zero, firstLine, resolution_x, resolution_y;
    std::uint16_t bitsPerPixel, flags;  // flags: kLuneFirstLine, kLuneLastLine
};

inline constexpr std::int32_t kLuneNoLine = -1;  // an input band's firstLine

// The parameter record that Lune2Param fills (direction 1) or writes back (direction 0).
struct Lune2ParamRecord {
    std::uint8_t mode;  // 0 pass-through, 1 run repair (filled from its two sides), 2 spot repair
    // Mode 1: a run of dirt is at most min(farDistance, trunc(medianRadius)) pixels, every pixel
    // of it edgeThreshold (summed over the channels) beyond two bounds that agree within
    // medianThreshold. The near distance and the cluster fields are read, checked and written back,
    // not consulted.
    std::uint8_t nearDistance, farDistance;
    std::uint16_t edgeThreshold;
    std::uint8_t clusterStep[3];
    std::uint8_t clusterPercent;
    double medianRadius;
    std::uint8_t medianThreshold;
    double clusterGamma;
    double spotRadius;
    std::uint8_t brightContrast, brightBand, brightRepair, brightPercent;
    std::uint8_t darkContrast, darkBand, darkRepair, darkPercent;
    std::uint32_t productValue;
    std::uint32_t windowHeight;
};

// ---- the interface table --------------------------------------------------------------------

// The parameter record (the plug-in's own), resolution, colour mode, document type, product key,
// container, its length, direction (1 read the container into the record, 0 the other way).
typedef std::uint8_t (*LuneParamFn)(void* record, std::int32_t resolution, std::uint16_t colourMode,
                                    std::uint16_t documentType, const char* deviceName, void* param,
                                    std::int32_t paramSize, std::int32_t direction);
typedef std::uint8_t (*LuneExecuteV1Fn)(LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in,
                                        const std::uint8_t* line, std::uint16_t level, std::uint16_t documentType,
                                        const char* deviceName, void* param, std::int32_t paramSize);
typedef std::uint8_t (*LuneCancelFn)();
typedef std::uint8_t (*LuneBandHeightFn)(std::int32_t* bandHeight, std::int32_t resolution_x, std::int32_t resolution_y,
                                         std::uint16_t level, std::uint16_t documentType, const char* deviceName,
                                         void* param, std::int32_t paramSize);
typedef std::uint8_t (*LuneExecuteV2Fn)(LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in,
                                        const std::uint8_t* line, std::uint16_t level, std::uint16_t documentType,
                                        std::uint16_t gammaFlag, const char* deviceName, void* param,
                                        std::int32_t paramSize);

typedef struct TivaFunctionTable {
    PlugInInterfaceTable common;       // 0-2
    LuneParamFn Lune2Param;            // 3
    LuneExecuteV1Fn Lune2ExecuteV1;    // 4
    LuneCancelFn Lune2Cancel;          // 5
    LuneBandHeightFn Lune2BandHeight;  // 6
    LuneExecuteV2Fn Lune2ExecuteV2;    // 7
} TivaFunctionTable;

}  // extern "C"

inline constexpr std::size_t kTivaFunctionTableSlots = 8;
inline constexpr int kTivaOpParam = 3;
inline constexpr int kTivaOpExecuteV1 = 4;
inline constexpr int kTivaOpCancel = 5;
inline constexpr int kTivaOpBandHeight = 6;
inline constexpr int kTivaOpExecuteV2 = 7;

// Results of the operations (0 success).
enum LuneResult : std::uint8_t {
    kLuneOK = 0,
    kLuneZeroWidth = 16,
    kLuneShortLine = 17,
    kLuneZeroLines = 18,
    kLuneBadFirstColumn = 19,
    kLuneBadFirstLine = 20,
    kLuneResolutionNotListed = 21,
    kLuneResolutionsDiffer = 23,
    kLuneBadBitsPerPixel = 24,
    kLuneBadBandFlags = 25,
    kLuneBadColourMode = 32,
    kLuneBadDocumentType = 48,  // also a gamma mode other than 0 and 1
    kLuneNoContainer = 208,
    kLuneBadHeader = 209,
    kLuneBadLength = 210,
    kLuneNoModule = 211,
    kLuneBadModuleSize = 212,
    kLuneBadBlockTag = 213,
    kLuneNoProduct = 214,
    kLuneBadSubBlockSize = 215,
    kLuneBadSubBlock = 216,
    kLuneNoMemory = 224,
    kLuneBadRecord = 240,  // a record that fails the checks when written, or a missing argument
    kLuneBusy = 241,       // re-entrant call, a band out of its image, or more lines than the caller holds
};

inline constexpr std::uint32_t kTivaModuleId = 0x10400;
inline constexpr char kTivaSubBlockTag[] = "FTPPSB  ";
inline constexpr std::uint32_t kTivaSubBlockVersion = 0x20001;

static_assert(sizeof(LuneImageInfo) == 32);
static_assert(offsetof(LuneImageInfo, bitsPerPixel) == 28);
static_assert(sizeof(TivaFunctionTable) == kTivaFunctionTableSlots * sizeof(void*));
static_assert(offsetof(TivaFunctionTable, Lune2Param) == kTivaOpParam * sizeof(void*));
static_assert(offsetof(TivaFunctionTable, Lune2ExecuteV1) == kTivaOpExecuteV1 * sizeof(void*));
static_assert(offsetof(TivaFunctionTable, Lune2Cancel) == kTivaOpCancel * sizeof(void*));
static_assert(offsetof(TivaFunctionTable, Lune2BandHeight) == kTivaOpBandHeight * sizeof(void*));
static_assert(offsetof(TivaFunctionTable, Lune2ExecuteV2) == kTivaOpExecuteV2 * sizeof(void*));
