#include "engine/core/vxm_exception.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vxm {

namespace {

// errno catches what the library reports; isfinite catches an overflow it does not report.
double CheckResult(double result, bool argumentsFinite) {
    if (errno != 0) Raise(kVXMMath);
    if (argumentsFinite && !std::isfinite(result)) Raise(kVXMMath);
    return result;
}

}  // namespace

double CheckedSqrt(double x) {
    if (std::isnan(x)) return x;
    if (x < 0) Raise(kVXMMath);
    errno = 0;
    return CheckResult(std::sqrt(x), std::isfinite(x));
}

double CheckedPow(double base, double exponent) {
    errno = 0;
    return CheckResult(std::pow(base, exponent), std::isfinite(base) && std::isfinite(exponent));
}

double CheckedExp(double x) {
    errno = 0;
    return CheckResult(std::exp(x), std::isfinite(x));
}

double CheckedLog(double x) {
    if (std::isnan(x)) return x;
    if (x <= 0) Raise(kVXMMath);
    errno = 0;
    return CheckResult(std::log(x), std::isfinite(x));
}

// A fresh photo-sized buffer costs one page fault per 4 KiB page on first touch, which is most of
// a run's time; 2 MiB pages cut that by 512.
void* AllocatePixelBuffer(size_t size) noexcept {
    constexpr size_t kHugePage = size_t{2} << 20;
    if (size < 4 * kHugePage || size > SIZE_MAX - kHugePage) return std::malloc(size);
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) return std::malloc(size);
    madvise(block, rounded, MADV_HUGEPAGE);  // only advice: without huge pages it is a plain block
    return block;
}

void PrepareProgramHeap() noexcept {
    static bool done = false;
    if (done) return;
    done = true;
    constexpr size_t kHugePage = size_t{2} << 20;
    constexpr size_t kMapAbove = size_t{32} << 20;  // glibc's largest mmap threshold
    constexpr size_t kReserve = size_t{192} << 20;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMapAbove));
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, static_cast<int>(kReserve));
    // A block that the heap cannot yet hold makes it grow by the reserve; the whole grown part is
    // then advised at once, so later growth does not split it.
    void* probe = std::malloc(4 * kHugePage);
    if (!probe) return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(probe) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(sbrk(0));
    if (to != static_cast<uintptr_t>(-1) && to > from + kHugePage)
        madvise(reinterpret_cast<void*>(from), (to - from) & ~(kHugePage - 1), MADV_HUGEPAGE);
    std::free(probe);
}

void* CheckedAlloc(size_t size) {
    if (size == 0) return nullptr;
    void* block = AllocatePixelBuffer(size);
    if (!block) Raise(kVXMNoMemory);
    return block;
}

void* CheckedRealloc(void* block, size_t size) {
    if (!block) return CheckedAlloc(size);
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    void* grown = std::realloc(block, size);
    if (!grown) Raise(kVXMNoMemory);
    return grown;
}

void CheckedFree(void* block) { std::free(block); }

void CheckedCopy(void* destination, size_t destinationSize, const void* source, size_t count) {
    if (count > destinationSize) Raise(kVXMBadArgument);
    if (count == 0) return;
    if (!destination || !source) Raise(kVXMBadArgument);
    std::memmove(destination, source, count);
}

void* CheckedFill(void* destination, int value, size_t count) {
    if (!destination) Raise(kVXMBadArgument);
    std::memset(destination, value, count);
    return destination;
}

void VXMBufferRecord::Release() noexcept {
    CheckedFree(block);
    block = nullptr;
    size = 0;
    use = 0;
}

void VXMBufferRecord::Allocate(uint32_t bytes) {
    Release();
    block = CheckedAlloc(bytes);
    size = bytes;
    use = bytes;
}

}  // namespace vxm
