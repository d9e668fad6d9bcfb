// The book gutter-shadow plug-in's interface (ruze_filter): identifiers, the interface table and the
// records that cross it. The scan module's adapter, its test fake and the plug-in include this
// header; nothing else defines these layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kRuZEPlugInTypeID = "6672F307-7B9B-4B0D-90CE-5FC5BC789A94";
inline constexpr std::string_view kRuZEFactoryID = "A5BD0EED-0DA8-4170-990D-A2443A5D2A4B";
inline constexpr std::string_view kRuZEInterfaceID = "3C054C58-BCE9-4ACD-B241-FEC48A0A8021";
inline constexpr char kRuZEFactoryFunctionName[] = "PelvaScannerRuZE";

extern "C" {

// ---- records --------------------------------------------------------------------------------

// One image or one band of an image. The scan module leaves both offsets 0 for the image to
// analyse and puts a band's first line into the Y offset (firstLine).
struct tagRUZE_IMAGE_INFO {
    std::uint32_t width, lineBytes, height, resolution_x, resolution_y, firstLine, zero;
    std::uint16_t samples, depth;
};

// The tone table that the scan module already applied: kind 1 (8-bit entries) or 2 (16-bit),
// 256 or 65536 entries per channel, one table per channel back to back.
struct tagRUZE_GAMMA_INFO {
    std::uint32_t kind;
    std::uint32_t size;
    std::uint32_t channels;
};

// A box of the analysed image: first column, first line, last column, last line.
struct tagRUZE_BOX {
    std::uint32_t left, top, right, bottom;
};

// What the analysis found; cleared by RuZE_Initialize, filled by a successful RuZE_Analyze.
struct tagRUZE_AREA_INFO {
    std::uint32_t way;
    tagRUZE_BOX leftEdge, gutter, rightEdge;
};

// The caller's area passed before the analysis record; the plug-in does not read it.
inline constexpr std::size_t kRuZEAreaBytes = 16;

// ---- the interface table --------------------------------------------------------------------

// Every operation answers 0 or one of the codes below.
typedef std::int32_t (*RuZEInitializeFn)(void* param, std::uint32_t paramSize, const char* deviceName,
                                         std::uint8_t* area, tagRUZE_AREA_INFO* analysis, void** handle);
typedef std::int32_t (*RuZEAnalyzeFn)(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                                      const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level, std::uint8_t* area,
                                      tagRUZE_AREA_INFO* analysis, void* handle);
// The band is copied from source to destination when they differ, then corrected there.
typedef std::int32_t (*RuZECorrectionFn)(const tagRUZE_IMAGE_INFO* image, void* destination, const void* source,
                                         const tagRUZE_IMAGE_INFO* band, const void* gamma,
                                         const tagRUZE_GAMMA_INFO* gammaInfo, std::uint8_t* area, void* handle);
typedef void (*RuZETerminateFn)(std::uint8_t* area, void* handle);

typedef struct RuZEFunctionTable {
    PlugInInterfaceTable common;       // 0-2
    RuZEInitializeFn RuZE_Initialize;  // 3
    RuZEAnalyzeFn RuZE_Analyze;        // 4
    RuZECorrectionFn RuZE_Correction;  // 5
    RuZETerminateFn RuZE_Terminate;    // 6
} RuZEFunctionTable;

}  // extern "C"

// Functions the bundle exports by name besides its factory.
inline constexpr char kRuZEGetAPIVersionName[] = "RuZE_GetAPIVersion";
typedef std::int32_t (*RuZEGetAPIVersionFn)(void* param, std::uint32_t paramSize, const char* deviceName,
                                            std::uint32_t* apiVersion);

// Result codes.
enum RuZEResult : std::int32_t {
    kRuZESuccess = 0,
    kRuZEOutOfOrder = 16,
    kRuZEBadArgument = 17,
    kRuZEBadWidth = 32,
    kRuZEBadHeight = 34,
    kRuZEBadResolutionX = 35,
    kRuZEBadResolutionY = 36,
    kRuZEBadSamples = 38,
    kRuZEBadBits = 39,
    kRuZEBadToneTable = 48,
    kRuZEToneTableNotRising = 49,
    kRuZENoMemory = 224,
};

inline constexpr std::size_t kRuZEFunctionTableSlots = 7;
inline constexpr int kRuZEOpInitialize = 3;
inline constexpr int kRuZEOpAnalyze = 4;
inline constexpr int kRuZEOpCorrection = 5;
inline constexpr int kRuZEOpTerminate = 6;

static_assert(sizeof(tagRUZE_IMAGE_INFO) == 32);
static_assert(offsetof(tagRUZE_IMAGE_INFO, samples) == 28);
static_assert(sizeof(tagRUZE_GAMMA_INFO) == 12);
static_assert(sizeof(tagRUZE_AREA_INFO) == 13 * sizeof(std::uint32_t));
static_assert(sizeof(RuZEFunctionTable) == kRuZEFunctionTableSlots * sizeof(void*));
static_assert(offsetof(RuZEFunctionTable, RuZE_Initialize) == kRuZEOpInitialize * sizeof(void*));
static_assert(offsetof(RuZEFunctionTable, RuZE_Analyze) == kRuZEOpAnalyze * sizeof(void*));
static_assert(offsetof(RuZEFunctionTable, RuZE_Correction) == kRuZEOpCorrection * sizeof(void*));
static_assert(offsetof(RuZEFunctionTable, RuZE_Terminate) == kRuZEOpTerminate * sizeof(void*));
