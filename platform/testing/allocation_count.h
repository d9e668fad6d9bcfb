// Counting the heap allocations of a stretch of code, for the tests that a per-line path
// allocates nothing. allocation_count.cpp replaces the global operator new and delete: add it to
// the sources of the test program that counts.
#pragma once

#include <atomic>
#include <cstddef>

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

}  // namespace ql_testing
