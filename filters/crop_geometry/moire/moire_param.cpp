/*
 * Turns a sub-block of the parameter container into a Tables index of offsets and counts, then
 * answers lookups from it. locate walks from container to module to product sub-block and hands
 * the bytes to MoireParameterBlock, which checks them before listed and select read any entry.
 * Tables borrows the bytes, so the container's memory must outlive it.
 */
#include "filters/crop_geometry/moire/moire_param.h"

#include <cstring>

#include "filters/common/ipp_container.h"

namespace moire {

namespace {

// Testing at first keeps length - at from wrapping below zero.
bool inside(std::uint64_t at, std::uint64_t size, std::uint64_t length) { return at <= length && size <= length - at; }

}  // namespace

bool Tables::listed(std::int32_t resolution) const {
    for (std::uint32_t i = 0; i < resolutions; ++i)
        if (Get32i(sub + resolutionsAt + i * kEntryBytes) == static_cast<std::uint32_t>(resolution)) return true;
    return false;
}

// The first match wins over later duplicates. Factors are stored as single bytes, so fx or fy
// above 255 matches nothing.
int Tables::select(std::int32_t xResolution, std::int32_t yResolution, std::uint16_t fx, std::uint16_t fy) const {
    for (std::uint32_t i = 0; i < selections; ++i) {
        const std::uint8_t* e = sub + selectionsAt + i * kEntryBytes;
        if (Get16i(e + kSelectXAt) == static_cast<std::uint32_t>(xResolution) &&
            Get16i(e + kSelectYAt) == static_cast<std::uint32_t>(yResolution) && e[kSelectFactorXAt] == fx &&
            e[kSelectFactorYAt] == fy)
            return e[kSelectKernelAt];
    }
    return -1;
}

std::uint32_t MoireParameterBlock(const std::uint8_t* sub, std::uint64_t entrySize, Tables& out) {
    out = Tables{};
    if (!sub || entrySize < ipp::kSubBlockHeaderBytes + ipp::kSubBlockTrailerBytes) return kMoireBadSubBlock;
    if (std::memcmp(sub, kMoireSubBlockTag, 8) != 0 || Get32i(sub + 8) != kMoireSubBlockVersion)
        return kMoireBadSubBlock;
    if (Get32i(sub + 12) != entrySize) return kMoireBadSubBlockSize;
    // Cannot wrap, as the entry was found to hold at least header and trailer.
    const std::uint64_t end = entrySize - ipp::kSubBlockTrailerBytes;
    if (std::memcmp(sub + end, kMoireSubBlockTag, 8) != 0 || std::memcmp(sub + entrySize - 4, ipp::kEndMark, 4) != 0)
        return kMoireBadSubBlock;
    // Each table's header and entries end before the trailer.
    if (!inside(kResolutionCountAt, 4, end)) return kMoireBadSubBlock;
    Tables t;
    t.sub = sub;
    t.resolutions = Get32i(sub + kResolutionCountAt);
    t.resolutionsAt = kResolutionsAt;
    // With 2 resolutions and 3 selections, the selection header is at 48 + 32 = 80, its entries at
    // 96, the kernel header at 144 and the kernels at 160.
    std::uint64_t at = kResolutionsAt;
    // Widened before multiplying: a count of 0x10000000 times 16 would be 0 in 32 bits and pass.
    if (!inside(at, std::uint64_t{t.resolutions} * kEntryBytes, end)) return kMoireBadSubBlock;
    at += std::uint64_t{t.resolutions} * kEntryBytes;
    if (!inside(at, kTableHeaderBytes, end)) return kMoireBadSubBlock;
    t.selections = Get32i(sub + at);
    at += kTableHeaderBytes;
    // The cast loses nothing: at is within end, and entrySize equals a 32-bit field.
    t.selectionsAt = static_cast<std::uint32_t>(at);
    if (!inside(at, std::uint64_t{t.selections} * kEntryBytes, end)) return kMoireBadSubBlock;
    at += std::uint64_t{t.selections} * kEntryBytes;
    if (!inside(at, kTableHeaderBytes, end)) return kMoireBadSubBlock;
    t.kernels = Get32i(sub + at);
    at += kTableHeaderBytes;
    t.kernelsAt = static_cast<std::uint32_t>(at);
    if (!inside(at, std::uint64_t{t.kernels} * kMoireKernelBytes, end)) return kMoireBadSubBlock;
    // Assigned only here, so a failed check leaves out empty, with zero counts.
    out = t;
    return kMoireOK;
}

std::uint32_t locate(void* param, std::uint32_t paramSize, const char* key, Tables& out) {
    out = Tables{};
    const IPPBlockRef container{static_cast<std::uint8_t*>(param), paramSize};
    IPPBlockRef block, sub;
    if (const std::int32_t r = SearchModuleBlock(&block, &container, kMoireModuleId))
        return static_cast<std::uint32_t>(r);
    if (const std::int32_t r = SearchProductSubBlock(&sub, &block, key, 0)) return static_cast<std::uint32_t>(r);
    return MoireParameterBlock(sub.pointer, sub.length, out);
}

}  // namespace moire
