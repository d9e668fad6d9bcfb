// The automatic tone and colour analysis plug-in's interface (racs_filter): identifiers, the
// interface table and the records that cross it. The scan module's adapter, its test fake and the
// plug-in include this header; nothing else defines these layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kRACSPlugInTypeID = "7677B87F-7734-4511-B8BA-5E21456048C1";
inline constexpr std::string_view kRACSFactoryID = "C5BCCA65-B46C-43EB-B8FF-5A3826E41CDD";
inline constexpr std::string_view kRACSInterfaceID = "F4854964-0AE8-4F40-A7FD-85C613E51DF7";
inline constexpr char kRACSFactoryFunctionName[] = "PelvaScannerRACS";

extern "C" {

// ---- records --------------------------------------------------------------------------------

struct RACSInitParam {
    std::uint32_t mode;
    std::uint32_t zero;
    const void* block;  // the parameter container's bytes
};

struct RACSImageInfo {
    std::uint32_t infoSize;  // 68
    std::int32_t width, height, bytesPerLine, resolutionX, resolutionY;
    std::uint16_t channels, bits;
    std::int32_t topLeftX, topLeftY, topRightX, topRightY, bottomLeftX, bottomLeftY, bottomRightX, bottomRightY;
    std::uint16_t analysis, sourceCode;
    std::int32_t documentType;
};

// The head of the plug-in's work record, as far as the table the caller copies.
struct RACSWork {
    std::uint32_t magic, reserved;
    std::int32_t mode;
    std::uint32_t formatCode, areaWidth, areaHeight, srcBytesPerLine, dstBytesPerLine, srcX, srcY, dstX, dstY,
        documentType, tableCode, blockSize;
    void* block;
    void* preview;
    std::uint16_t* table16to16;
};

inline constexpr std::uint32_t kRACSModeDocumentType = 0x80000000u;
inline constexpr std::uint32_t kRACSModeAdaptiveGamma = 0x80000001u;
inline constexpr std::uint32_t kRACSModeCopyGamma1 = 16;
inline constexpr std::uint32_t kRACSModeCopyGamma2 = 32;

// ---- the interface table --------------------------------------------------------------------

typedef std::int32_t (*RACSInitFn)(RACSWork** handle, const RACSInitParam* param);
typedef std::int32_t (*RACSCalcFn)(RACSWork** handle, RACSImageInfo* source, const void* image,
                                   RACSImageInfo* destination, void* destinationImage);
typedef std::int32_t (*RACSExecFn)(RACSWork** handle, RACSImageInfo* source, const void* image,
                                   RACSImageInfo* destination, void* destinationImage);
typedef std::int32_t (*RACSFreeFn)(RACSWork** handle);

typedef struct RACSFunctionTable {
    PlugInInterfaceTable common;  // 0-2
    RACSInitFn RACSInit;          // 3
    RACSCalcFn RACSCalc;          // 4
    RACSExecFn RACSExec;          // 5
    RACSFreeFn RACSFree;          // 6
} RACSFunctionTable;

}  // extern "C"

inline constexpr std::size_t kRACSFunctionTableSlots = 7;
inline constexpr int kRACSOpInit = 3;
inline constexpr int kRACSOpCalc = 4;
inline constexpr int kRACSOpExec = 5;
inline constexpr int kRACSOpFree = 6;

static_assert(sizeof(RACSInitParam) == 16);
static_assert(sizeof(RACSImageInfo) == 68);
static_assert(offsetof(RACSImageInfo, channels) == 24);
static_assert(offsetof(RACSImageInfo, documentType) == 64);
static_assert(offsetof(RACSWork, table16to16) == 80);
static_assert(sizeof(RACSFunctionTable) == kRACSFunctionTableSlots * sizeof(void*));
static_assert(offsetof(RACSFunctionTable, RACSInit) == kRACSOpInit * sizeof(void*));
static_assert(offsetof(RACSFunctionTable, RACSCalc) == kRACSOpCalc * sizeof(void*));
static_assert(offsetof(RACSFunctionTable, RACSExec) == kRACSOpExec * sizeof(void*));
static_assert(offsetof(RACSFunctionTable, RACSFree) == kRACSOpFree * sizeof(void*));
