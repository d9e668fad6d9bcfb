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

// One image or one band of an image.
struct tagRUZE_IMAGE_INFO {
    std::uint32_t width, lineBytes, height, resolution_x, resolution_y, firstLine, zero;
    std::uint16_t samples, depth;
};

struct tagRUZE_GAMMA_INFO {
    std::uint32_t kind;  // 1 for 8-bit, 2 for 16-bit
    std::uint32_t size;  // 256 or 65536
    std::uint32_t channels;
};

// The caller's areas that initialise clears and the analysis fills.
inline constexpr std::size_t kRuZEAreaBytes = 16;
inline constexpr std::size_t kRuZEAnalyzeBytes = 48;

// ---- the interface table --------------------------------------------------------------------

typedef std::int32_t (*RuZEInitializeFn)(void* param, std::uint32_t paramSize, const char* deviceName,
                                         std::uint8_t* area, std::uint8_t* analysis, void** handle);
typedef std::int32_t (*RuZEAnalyzeFn)(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                                      const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level, std::uint8_t* area,
                                      std::uint8_t* analysis, void* handle);
typedef std::int32_t (*RuZECorrectionFn)(const tagRUZE_IMAGE_INFO* image, const void* source, void* destination,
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

inline constexpr std::size_t kRuZEFunctionTableSlots = 7;
inline constexpr int kRuZEOpInitialize = 3;
inline constexpr int kRuZEOpAnalyze = 4;
inline constexpr int kRuZEOpCorrection = 5;
inline constexpr int kRuZEOpTerminate = 6;

static_assert(sizeof(tagRUZE_IMAGE_INFO) == 32);
static_assert(offsetof(tagRUZE_IMAGE_INFO, samples) == 28);
static_assert(sizeof(tagRUZE_GAMMA_INFO) == 12);
static_assert(sizeof(RuZEFunctionTable) == kRuZEFunctionTableSlots * sizeof(void*));
static_assert(offsetof(RuZEFunctionTable, RuZE_Initialize) == kRuZEOpInitialize * sizeof(void*));
static_assert(offsetof(RuZEFunctionTable, RuZE_Analyze) == kRuZEOpAnalyze * sizeof(void*));
static_assert(offsetof(RuZEFunctionTable, RuZE_Correction) == kRuZEOpCorrection * sizeof(void*));
static_assert(offsetof(RuZEFunctionTable, RuZE_Terminate) == kRuZEOpTerminate * sizeof(void*));
