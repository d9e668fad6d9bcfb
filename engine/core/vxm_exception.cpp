#include "engine/core/vxm_exception.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vxm {

namespace {

// errno catches what the library reports; isfinite catches an overflow it does not report.
double CheckResult(double result, bool argumentsFinite) {
    if (errno != 0)
        Raise(kVXMMath);
    if (argumentsFinite && !std::isfinite(result))
        Raise(kVXMMath);
    return result;
}

}  // namespace

double CheckedSqrt(double x) {
    if (std::isnan(x))
        return x;
    if (x < 0)
        Raise(kVXMMath);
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
    if (std::isnan(x))
        return x;
    if (x <= 0)
        Raise(kVXMMath);
    errno = 0;
    return CheckResult(std::log(x), std::isfinite(x));
}

void* CheckedAlloc(size_t size) {
    if (size == 0)
        return nullptr;
    void* block = std::malloc(size);
    if (!block)
        Raise(kVXMNoMemory);
    return block;
}

void* CheckedRealloc(void* block, size_t size) {
    if (!block)
        return CheckedAlloc(size);
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    void* grown = std::realloc(block, size);
    if (!grown)
        Raise(kVXMNoMemory);
    return grown;
}

void CheckedFree(void* block) { std::free(block); }

void CheckedCopy(void* destination, size_t destinationSize, const void* source, size_t count) {
    if (count > destinationSize)
        Raise(kVXMBadArgument);
    if (count == 0)
        return;
    if (!destination || !source)
        Raise(kVXMBadArgument);
    std::memmove(destination, source, count);
}

void* CheckedFill(void* destination, int value, size_t count) {
    if (!destination)
        Raise(kVXMBadArgument);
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
