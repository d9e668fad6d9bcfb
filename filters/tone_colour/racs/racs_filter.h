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

// RACSInit's argument. The container carries its own total size at byte 12; the scan module checks
// it against the loaded file before any record is made.
struct RACSInitParam {
    std::uint32_t mode;
    std::uint32_t zero;
    const void* block;  // the parameter container's bytes
};

// The image description the scan module fills for the source and the destination; corners are
// inclusive pixel coordinates of the processed area.
struct _RACSIMAGEINFO {
    std::uint32_t infoSize;  // 68
    std::int32_t width, height, bytesPerLine, resolutionX, resolutionY;
    std::uint16_t channels, bits;
    std::int32_t topLeftX, topLeftY, topRightX, topRightY, bottomLeftX, bottomLeftY, bottomRightX, bottomRightY;
    std::uint16_t analysis, sourceCode;
    std::int32_t documentType;
};
typedef _RACSIMAGEINFO RACSImageInfo;

// The work record. The scan module reads table16to16 directly, so the order up to it is fixed.
struct _RACSWORK {
    std::uint32_t magic, reserved;
    std::int32_t mode;
    std::uint32_t formatCode, areaWidth, areaHeight, srcBytesPerLine, dstBytesPerLine, srcX, srcY, dstX, dstY,
        documentType, tableCode, blockSize;
    void* block;
    void* preview;
    std::uint16_t* table16to16;  // room for three tables of 65536; only the first is used
    std::uint8_t* table16to8;
    std::uint16_t* table8to16;
    std::uint8_t* table8to8;
    std::uint16_t* adaptiveTable;  // the adaptive generator's output during one call
};
typedef _RACSWORK RACSWork;

inline constexpr std::uint32_t kRACSMagic = 0x52414353;  // 'RACS'
inline constexpr std::uint32_t kRACSModeIdentity = 1;
// The scan module's copy-gamma types 1 and 2 are the container's variants 0 and 1.
inline constexpr std::uint32_t kRACSModeDocumentType = 0x80000000u;
inline constexpr std::uint32_t kRACSModeAdaptiveGamma = 0x80000001u;
inline constexpr std::uint32_t kRACSModeCopyGamma1 = 16;
inline constexpr std::uint32_t kRACSModeCopyGamma2 = 32;
inline constexpr std::uint32_t kRACSModeAnalysisIdentity1 = 0x80000010u;
inline constexpr std::uint32_t kRACSModeAnalysisIdentity2 = 0x80000020u;

// How the table was made (tableCode).
inline constexpr std::uint32_t kRACSTableIdentity = 48;
inline constexpr std::uint32_t kRACSTableText = 3, kRACSTableMixed = 2, kRACSTablePhoto = 1;

// RACSImageInfo's analysis switch and source codes.
inline constexpr std::uint16_t kRACSAnalyse = 1;
inline constexpr std::uint16_t kRACSSourceFilm35 = 0x1000, kRACSSourceFilmOther = 0x2000,
                               kRACSSourceReflective = 0x4000, kRACSSourceFeeder = 0x8000;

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
static_assert(offsetof(RACSImageInfo, topLeftX) == 28);
static_assert(offsetof(RACSImageInfo, analysis) == 60);
static_assert(offsetof(RACSImageInfo, sourceCode) == 62);
static_assert(offsetof(RACSWork, mode) == 8);
static_assert(offsetof(RACSWork, blockSize) == 56);
static_assert(offsetof(RACSWork, block) == 64);
static_assert(offsetof(RACSWork, table16to16) == 80);
static_assert(offsetof(RACSWork, adaptiveTable) == 112);
static_assert(sizeof(RACSFunctionTable) == kRACSFunctionTableSlots * sizeof(void*));
static_assert(offsetof(RACSFunctionTable, RACSInit) == kRACSOpInit * sizeof(void*));
static_assert(offsetof(RACSFunctionTable, RACSCalc) == kRACSOpCalc * sizeof(void*));
static_assert(offsetof(RACSFunctionTable, RACSExec) == kRACSOpExec * sizeof(void*));
static_assert(offsetof(RACSFunctionTable, RACSFree) == kRACSOpFree * sizeof(void*));
