// Counting the heap allocations of a stretch of code, for the tests that a per-line path
// allocates nothing. It replaces the global operator new and delete of the test program: include it
// in exactly one source file of that program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace ql_testing {

inline std::atomic<bool> gCountAllocations{false};
inline std::atomic<std::size_t> gAllocations{0};

// Counts every allocation of every thread from its construction to its destruction.
class AllocationCount {
public:
    AllocationCount() {
        gAllocations = 0;
        gCountAllocations = true;
    }
    ~AllocationCount() { gCountAllocations = false; }
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    std::size_t count() const { return gAllocations.load(); }
};

namespace detail {
inline void* counted(std::size_t n, std::size_t alignment) {
    if (gCountAllocations.load(std::memory_order_relaxed)) ++gAllocations;
    if (n == 0) n = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(n);
    return std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment);
}
}  // namespace detail

}  // namespace ql_testing

void* operator new(std::size_t n) {
    if (void* p = ql_testing::detail::counted(n, 0)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = ql_testing::detail::counted(n, 0)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return ql_testing::detail::counted(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return ql_testing::detail::counted(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = ql_testing::detail::counted(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    if (void* p = ql_testing::detail::counted(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
