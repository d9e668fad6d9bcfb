// The moire reduction's parameters: the "MOPPSB  " sub-block of module 0x10200, found with the
// container's shared searches, and its tables (resolutions, kernel selections, 13 x 13 kernels),
// each bounded by the sub-block.
#pragma once

#include <cstdint>

#include "filters/crop_geometry/moire/moire_filter.h"

namespace moire {

// Layout (offsets from the sub-block's start, then within each entry).
inline constexpr std::uint32_t kResolutionCountAt = 32, kResolutionsAt = 48, kEntryBytes = 16, kTableHeaderBytes = 16;
inline constexpr std::uint32_t kSelectXAt = 0, kSelectYAt = 2, kSelectFactorXAt = 8, kSelectFactorYAt = 9,
                               kSelectKernelAt = 10;
inline constexpr std::uint32_t kKernelRowBytes = 16;

struct Tables {
    const std::uint8_t* sub = nullptr;
    std::uint32_t resolutionsAt = 0, resolutions = 0;
    std::uint32_t selectionsAt = 0, selections = 0;
    std::uint32_t kernelsAt = 0, kernels = 0;
    bool listed(std::int32_t resolution) const;
    // The kernel index of the first selection for the resolutions and factors; -1 for none.
    int select(std::int32_t xResolution, std::int32_t yResolution, std::uint16_t fx, std::uint16_t fy) const;
    const std::uint8_t* kernel(int index) const { return sub + kernelsAt + std::uint64_t(index) * kMoireKernelBytes; }
};

// Checks and indexes a sub-block: 0, 215 (size against the entry) or 216.
std::uint32_t MoireParameterBlock(const std::uint8_t* sub, std::uint64_t entrySize, Tables& out);

// The container's module 0x10200, the product's sub-block (sub-id 0) and its tables: 0 or the
// searches' codes, 215, 216.
std::uint32_t locate(void* param, std::uint32_t paramSize, const char* key, Tables& out);

}  // namespace moire
