// The colour-balance plug-in's operations, its work record and its parameter reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/tone_colour/divur/divur_filter.h"

// Result codes of the plug-in's operations.
enum DivurResult : std::int32_t {
    kDivurOK = 0,
    kDivurAdjusted = 1,
    kDivurStopped = 2,
    kDivurBadParameter = 17,
    kDivurNoHandle = 18,
    kDivurFewLevels = 26,
    kDivurNoBacklight = 36,
    kDivurOther = 255,
    // The container search returns 209 to 216 as plain numbers, so these values and the literals
    // in IPP_SeekSubBlock must change together. FUNC_ChekParam also uses kDivurOutside, for a row
    // that ends beyond its sub-block.
    kDivurBadHeader = 209,
    kDivurBadTotalSize = 210,
    kDivurNoModule = 211,
    kDivurBadModule = 213,
    kDivurNoProduct = 214,
    kDivurOutside = 215,
    kDivurBadProduct = 216,
};

inline constexpr std::uint32_t kDivurModuleId = 0x10D00;
inline constexpr std::uint16_t kDivurSubBlockId = 0;
// Row i starts at 48 + 64 * i in the sub-block, so the 27 rows (three values each of a, b and c)
// end at byte 1776.
inline constexpr std::size_t kDivurRowsAt = 48;
inline constexpr std::size_t kDivurRowBytes = 64;
inline constexpr std::size_t kDivurRowCount = 27;
inline constexpr std::size_t kDivurWorkBytes = 104;

// The row fields the plug-in reads.
inline constexpr std::size_t kRowHlStretch = 0, kRowStrength = 1, kRowSdStretch = 2, kRowGamma1 = 4, kRowGamma2 = 8,
                             kRowThreshold1 = 12, kRowThreshold2 = 14;

// The record lives in memory the caller provides, which must be zeroed before the first call
// because initialised is read before anything is written. While initialised is 1 the record owns
// the handle.
struct DivurWork {
    std::int32_t initialised;
    LmInfo* handle;
    // Copy taken at initialisation. DIVUR_Correction works from the row it has just looked up in
    // the container, not from this copy.
    std::uint8_t row[kDivurRowBytes];
    LmIMGDESC description;
    std::uint16_t c;
    // The handle's histograms hold an image already: the next one needs a fresh handle.
    std::uint16_t analysed;
};
// The fields end at byte 100, and the pointer's 8-byte alignment rounds the size up to 104.
// Callers reserve that many bytes, so a new field changes the contract.
static_assert(sizeof(DivurWork) == kDivurWorkBytes);
static_assert(offsetof(DivurWork, handle) == 8 && offsetof(DivurWork, row) == 16 &&
              offsetof(DivurWork, description) == 80 && offsetof(DivurWork, c) == 96);

extern "C" {
std::int32_t DIVUR_WORK_SIZE();
std::int32_t DIVUR_Initialize(void* work, std::int32_t a, std::int32_t b, std::int32_t c, const char* key,
                              const DIVURImageDescription* description, std::int32_t size, void* container);
std::int32_t DIVUR_Correction(void* work, std::int32_t a, std::int32_t b, std::int32_t c, const char* key,
                              const DIVURSource* source, const DIVURSource* destination,
                              const DIVURImageDescription* description, void* callback, void* callbackValue,
                              std::int32_t interval, std::int32_t size, void* container);
std::int32_t DIVUR_Terminate(void* work);
}

std::uint32_t COMMON_SmallEndian4(const std::uint8_t* p);
std::uint16_t COMMON_SmallEndian2(const std::uint8_t* p);
std::int32_t ChangeReturnCode(std::int32_t libraryCode);
// The container search: the sub-block's size and its offset from the container's start.
std::int32_t IPP_SeekSubBlock(std::uint32_t moduleId, const char* key, std::uint16_t subId, std::int64_t size,
                              const std::uint8_t* container, std::uint32_t* outSize, std::uint64_t* outOffset);
std::int32_t FUNC_ChekParam(std::int32_t a, std::int32_t b, std::int32_t c, const char* key,
                            const DIVURImageDescription* description, std::int64_t size, const std::uint8_t* container,
                            const std::uint8_t** row);
