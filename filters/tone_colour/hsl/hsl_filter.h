// The hue and saturation plug-in's interface (hsl_filter): identifiers, the interface table and the
// setting record. The scan module's adapter, its test fake and the plug-in include this header;
// nothing else defines these layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kHSLPlugInTypeID = "66439BD3-D14A-4279-8591-6775A3D206B3";
inline constexpr std::string_view kHSLFactoryID = "1BCA7BB8-3701-4DA8-879F-883ED662F36D";
inline constexpr std::string_view kHSLInterfaceID = "1650E157-C08D-4CB1-B8EB-5E700D42A5D3";
inline constexpr char kHSLFactoryFunctionName[] = "PelvaScannerHSL";

extern "C" {

// ---- records --------------------------------------------------------------------------------

struct ColorBalanceSetting {
    std::int32_t cyanRed, magentaGreen, yellowBlue, saturation, pixelsPerLine, lineCount, bytesPerLine,
        pixelFormat;  // 1 gray 8, 2 gray 16 (both refused), 3 RGB 8, 4 RGB 16
};

// The handle that InitializeColorBalance makes: the adjustments its tables were built for, the last
// saturation, and one gain table per channel indexed by the 16-bit sample.
struct ColorBalanceHandle {
    std::int32_t cyanRed, magentaGreen, yellowBlue;
    std::int32_t saturation;
    std::uint16_t red[65536], green[65536], blue[65536];
};

// ---- the interface table --------------------------------------------------------------------

typedef std::uint8_t (*HSLInitializeFn)(void** handle);
typedef void (*HSLTerminateFn)(void* handle);
typedef std::uint8_t (*HSLApplyFn)(void* handle, const ColorBalanceSetting* setting, void* pixels);

typedef struct HSLFunctionTable {
    PlugInInterfaceTable common;             // 0-2
    HSLInitializeFn InitializeColorBalance;  // 3
    HSLTerminateFn TerminateColorBalance;    // 4
    HSLApplyFn ApplyColorBalance;            // 5
} HSLFunctionTable;

}  // extern "C"

inline constexpr std::size_t kHSLFunctionTableSlots = 6;
inline constexpr int kHSLOpInitialize = 3;
inline constexpr int kHSLOpTerminate = 4;
inline constexpr int kHSLOpApply = 5;

// Pixel formats and results of the operations.
inline constexpr std::int32_t kHSLFormatRGB8 = 3;
inline constexpr std::int32_t kHSLFormatRGB16 = 4;
inline constexpr std::uint8_t kHSLResultFormat = 16;    // ApplyColorBalance: not an RGB format
inline constexpr std::uint8_t kHSLResultArgument = 32;  // a null handle, setting or out address
inline constexpr std::uint8_t kHSLResultMemory = 48;    // InitializeColorBalance: no handle

static_assert(sizeof(ColorBalanceSetting) == 32);
static_assert(offsetof(ColorBalanceSetting, pixelFormat) == 28);
static_assert(offsetof(ColorBalanceHandle, red) == 16);
static_assert(sizeof(ColorBalanceHandle) == 16 + 3 * 65536 * 2);
static_assert(sizeof(HSLFunctionTable) == kHSLFunctionTableSlots * sizeof(void*));
static_assert(offsetof(HSLFunctionTable, InitializeColorBalance) == kHSLOpInitialize * sizeof(void*));
static_assert(offsetof(HSLFunctionTable, TerminateColorBalance) == kHSLOpTerminate * sizeof(void*));
static_assert(offsetof(HSLFunctionTable, ApplyColorBalance) == kHSLOpApply * sizeof(void*));
