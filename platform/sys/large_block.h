// Large working blocks (page-sized images, rotation bands): on huge pages where the system offers
// them, since a fresh block otherwise costs a page fault per 4 KiB on first touch, which can be
// most of the work done on it.
#pragma once

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace sys {

// A block of `size` bytes, freed with std::free; null without memory. Blocks of 8 MiB and more
// start on a 2 MiB boundary and are advised to use huge pages (only advice: without them the
// block is a plain one).
inline void* allocateLarge(std::size_t size) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (size < 4 * kHugePage || size > SIZE_MAX - kHugePage) return std::malloc(size);
    const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) return std::malloc(size);
    ::madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

}  // namespace sys
