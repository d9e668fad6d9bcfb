/*
 * Hands out large work buffers, each preceded by a header recording where its memory came from.
 * Requests of 4 MiB or more are mapped and aligned to 2 MiB when mapping is enabled and succeeds;
 * the others come from the heap. freePageBuffer depends on that header, so a block must go back
 * through it and not through free.
 */
#include "filters/tone_colour/tdg/tdg_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Under the sanitizers every block comes from the heap, where they check its bounds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TDG_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TDG_HEAP_ONLY 1
#endif
#endif

namespace tdg {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kHeader = 64;  // keeps the block as aligned as the heap's
constexpr std::uint64_t kMapped = 0x5444474D41505044, kHeap = 0x5444474845415021;

struct Header {
    std::uint64_t kind;
    void* base;
    std::size_t length;
};

#ifdef TDG_HEAP_ONLY
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif

}  // namespace

void* allocatePageBuffer(std::size_t bytes, bool zero) {
    // The upper limit keeps the size sums below from wrapping around.
    if (bytes == 0 || bytes > SIZE_MAX - kHeader - kLargePage) return nullptr;
    if (kMapLargeBlocks && bytes >= 2 * kLargePage) {
        // The extra large page leaves room to round the start up to a 2 MiB boundary.
        const std::size_t length = bytes + kHeader + kLargePage;
        void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
            madvise(base, length, MADV_HUGEPAGE);  // a hint: in small pages the block serves as well
#endif
            const auto start = reinterpret_cast<std::uintptr_t>(base) + kHeader;
            auto* block = reinterpret_cast<std::uint8_t*>((start + kLargePage - 1) / kLargePage * kLargePage);
            *reinterpret_cast<Header*>(block - kHeader) = {kMapped, base, length};
            return block;
        }
    }
    // Only the heap path needs the zero flag, as anonymous mappings start out zeroed.
    void* raw = zero ? std::calloc(bytes + kHeader, 1) : std::malloc(bytes + kHeader);
    if (!raw) return nullptr;
    *static_cast<Header*>(raw) = {kHeap, raw, 0};
    return static_cast<std::uint8_t*>(raw) + kHeader;
}

void freePageBuffer(void* block) {
    if (!block) return;
    // Copied out first, because releasing the memory takes the header with it.
    const Header h = *reinterpret_cast<const Header*>(static_cast<std::uint8_t*>(block) - kHeader);
    if (h.kind == kMapped)
        munmap(h.base, h.length);
    else if (h.kind == kHeap)
        std::free(h.base);
}

}  // namespace tdg
