// The engine's one failure type and the checked helpers that raise it. Engine code reports
// failure only by raising VXMException; the interface functions (vxm_api.h) catch everything and
// keep the classified code in the handle, so nothing raised here reaches a caller of the engine.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

// Math errors are found through errno (and the result's finiteness); a build that drops errno from
// the math library would let a domain error through as a plain value.
static_assert(math_errhandling & MATH_ERRNO, "the engine needs math errno (no -fno-math-errno, no fast-math)");

namespace vxm {

// The codes the engine raises; 5, 8, 9 and 10 are soft (a step may be skipped).
enum VXMCode : uint32_t {
    kVXMOk = 0,
    kVXMNoMemory = 2,
    kVXMBadArgument = 3,
    kVXMSoftStep = 5,
    kVXMOther = 7,
    kVXMGaveUp = 8,
    kVXMMath = 9,
    kVXMComputation = 10,
};

class VXMException {
public:
    explicit VXMException(uint32_t code) noexcept : code_(code) {}
    uint32_t code() const noexcept { return code_; }

private:
    uint32_t code_;
};

[[noreturn]] inline void Raise(uint32_t code) { throw VXMException(code); }

// What a caught code becomes when a handle or host object keeps it.
constexpr uint32_t Classify(uint32_t code) { return code == kVXMGaveUp ? kVXMOther : code; }
constexpr bool IsSoftCode(uint32_t code) {
    return code == kVXMSoftStep || code == kVXMGaveUp || code == kVXMMath || code == kVXMComputation;
}

// Runs a step whose soft codes leave its neutral result; the other engine codes pass, anything
// else becomes 7.
template <class Op, class Neutral>
void SoftlyNeutral(Op&& op, Neutral&& neutral) {
    try {
        op();
    } catch (const VXMException& e) {
        if (!IsSoftCode(e.code())) throw;
        neutral();
    } catch (...) {
        Raise(kVXMOther);
    }
}

// Checked math over doubles. A NaN argument passes through as NaN; a finite argument whose result
// is not finite raises 9 even where the library leaves errno alone.
double CheckedSqrt(double x);
double CheckedPow(double base, double exponent);
double CheckedExp(double x);
double CheckedLog(double x);

// Checked memory. CheckedAlloc(0) gives no block and no error.
void* CheckedAlloc(size_t size);
// A block for std::free, null when memory is exhausted; blocks of a photo's size are backed by
// huge pages where the system offers them.
void* AllocatePixelBuffer(size_t size) noexcept;
// The engine program's heap for its one run, set up before anything else is allocated: blocks
// under 32 MiB come from one heap that is never given back and that the system may back with
// 2 MiB pages. A run allocates some tens of MiB of fresh working pictures; on 4 KiB pages each
// page costs a fault on first touch, which on some machines is most of the run. Only advice:
// without huge pages the heap is a plain one. Once per process; later calls do nothing.
void PrepareProgramHeap() noexcept;
void* CheckedRealloc(void* block, size_t size);
void CheckedFree(void* block);
void CheckedCopy(void* destination, size_t destinationSize, const void* source, size_t count);
void* CheckedFill(void* destination, int value, size_t count);

// Heap objects for engine code: a failed allocation raises 2 instead of std::bad_alloc.
template <class T, class... Args>
std::unique_ptr<T> MakeOwned(Args&&... args) {
    try {
        return std::make_unique<T>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        Raise(kVXMNoMemory);
    }
}

// A pointer to an owned block and two words whose meaning the owner defines (size and use).
struct VXMBufferRecord {
    void* block = nullptr;
    uint32_t size = 0;
    uint32_t use = 0;

    VXMBufferRecord() = default;
    VXMBufferRecord(const VXMBufferRecord&) = delete;
    VXMBufferRecord& operator=(const VXMBufferRecord&) = delete;
    ~VXMBufferRecord() { Release(); }

    void Release() noexcept;
    void Allocate(uint32_t bytes);
};

}  // namespace vxm
