#include "filters/tone_colour/tdg/tdg_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace tdg {

void* allocatePageBuffer(std::size_t bytes, bool zero) {
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    if (bytes == 0) return nullptr;
    if (bytes < 2 * kLargePage) return zero ? std::calloc(bytes, 1) : std::malloc(bytes);
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    if (rounded < bytes) return nullptr;
    void* p = nullptr;
    if (posix_memalign(&p, kLargePage, rounded) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(p, rounded, MADV_HUGEPAGE);  // a hint: without large pages the block still serves
#endif
    if (zero) std::memset(p, 0, bytes);
    return p;
}

}  // namespace tdg
