// The tone-curve plug-in's interface (tonvel_filter): identifiers, the interface table and the
// tone-curve records that cross it. The scan module, its test fake and the plug-in include this
// header; nothing else defines these layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kTONVELPlugInTypeID = "E0AEF402-0778-44CA-B927-DF967D6BED78";
inline constexpr std::string_view kTONVELFactoryID = "84628437-E61A-4493-94ED-9749F5454375";
inline constexpr std::string_view kTONVELInterfaceID = "27F80C08-8B4C-476A-BC0D-F81EC6CD9095";
inline constexpr char kTONVELFactoryFunctionName[] = "PelvaScannerTonvel";

extern "C" {

// ---- records --------------------------------------------------------------------------------

struct ToneCurveParam {
    std::uint32_t size;
    std::uint32_t outputRange;
    std::uint8_t order;                                 // 0 rising
    std::uint32_t black[4], mid[4], white[4], gray[4];  // master, red, green, blue
    std::uint8_t brightness[4], contrast[4], balance[4];
    float gamma[4];
};

struct ToneCurveEntry {
    std::uint32_t master, red, green, blue;
};

struct TonePoint {
    std::uint32_t x, y;
};

struct KunekuneData {
    std::int32_t count;
    std::int32_t x[15];
    std::int32_t y[15];
};

// ---- the interface table --------------------------------------------------------------------

typedef void (*TONVELMakeToneCurveFn)(const std::uint8_t* unused, const ToneCurveParam* param,
                                      const ToneCurveEntry* curves, ToneCurveEntry* output, KunekuneData* knee);
// Range, point count, points sorted by x, table size, the curve; 0 on success.
typedef std::int32_t (*TONVELCalcToneTableGammaFn)(std::uint32_t range, std::uint8_t count, const TonePoint* points,
                                                   std::uint32_t size, std::uint32_t* output);

typedef struct TONVELFunctionTable {
    PlugInInterfaceTable common;                       // 0-2
    TONVELMakeToneCurveFn MakeToneCurve;               // 3
    TONVELCalcToneTableGammaFn Calc_Tone_Table_Gamma;  // 4
} TONVELFunctionTable;

}  // extern "C"

inline constexpr std::size_t kTONVELFunctionTableSlots = 5;
inline constexpr int kTONVELOpMakeToneCurve = 3;
inline constexpr int kTONVELOpCalcToneTableGamma = 4;

static_assert(sizeof(ToneCurveParam) == 104);
static_assert(offsetof(ToneCurveParam, black) == 12);
static_assert(offsetof(ToneCurveParam, gamma) == 88);
static_assert(sizeof(ToneCurveEntry) == 16);
static_assert(sizeof(TonePoint) == 8);
static_assert(sizeof(KunekuneData) == 124);
static_assert(sizeof(TONVELFunctionTable) == kTONVELFunctionTableSlots * sizeof(void*));
static_assert(offsetof(TONVELFunctionTable, MakeToneCurve) == kTONVELOpMakeToneCurve * sizeof(void*));
static_assert(offsetof(TONVELFunctionTable, Calc_Tone_Table_Gamma) == kTONVELOpCalcToneTableGamma * sizeof(void*));
