// The global operator new and delete of a test program that counts its allocations.
#include "platform/testing/allocation_count.h"

#include <cstdlib>
#include <new>

namespace ql_testing {
namespace {
// Returns null on failure instead of throwing, so the throwing forms below turn null into
// std::bad_alloc and the nothrow forms pass it on. Forms without an alignment pass 0, which always
// takes the malloc path.
void* counted(std::size_t n, std::size_t alignment) {
    if (gCountAllocations.load(std::memory_order_relaxed)) ++gAllocations;
    // malloc(0) may return null, which the throwing forms would report as out of memory.
    if (n == 0) n = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(n);
    // aligned_alloc is given a multiple of the alignment: 100 bytes at alignment 64 become 163 /
    // 64 * 64 = 128.
    return std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment);
}
}  // namespace

}  // namespace ql_testing

void* operator new(std::size_t n) {
    if (void* p = ql_testing::counted(n, 0)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = ql_testing::counted(n, 0)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return ql_testing::counted(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return ql_testing::counted(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = ql_testing::counted(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    if (void* p = ql_testing::counted(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
// Memory from malloc and from aligned_alloc both goes back through free, so every form of delete
// can ignore its size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
