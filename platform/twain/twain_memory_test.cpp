/*
 * Checks which allocator serves each call of twain_memory, with the handle library on one side and
 * a small calloc-based manager on the other. The manager counts its live blocks and open locks in
 * static members, and the library reports its own count of live handles, so a block that went to
 * the wrong side shows in the numbers. The fixture removes the entry points after each test, as
 * they are state shared by the whole process.
 */
#include "platform/twain/twain_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/twain/handles.h"
#include "platform/twain/testing/handles_testing.h"

namespace {

// A manager's memory as the Linux managers hand it out: the handle is the block itself.
struct PlainMemory {
    // Static because the entry points are plain function pointers and carry no object. The counts
    // outlive a test, so each test must release what it takes.
    static inline std::set<void*> live;
    static inline int locks = 0;
    static TW_HANDLE allocate(TW_UINT32 size) {
        // calloc may return null for a size of zero, which would look like a failed allocation, so
        // at least one byte is requested.
        void* p = std::calloc(1, size ? size : 1);
        live.insert(p);
        return p;
    }
    static void free(TW_HANDLE h) {
        live.erase(h);
        std::free(h);
    }
    static TW_MEMREF lock(TW_HANDLE h) {
        ++locks;
        return h;
    }
    static void unlock(TW_HANDLE) { --locks; }
};

TW_ENTRYPOINT plainEntryPoints() {
    // The record starts zeroed, so DSM_Entry stays null; setEntryPoints does not need it to accept
    // the four memory calls.
    TW_ENTRYPOINT points{};
    points.Size = sizeof points;
    points.DSM_MemAllocate = PlainMemory::allocate;
    points.DSM_MemFree = PlainMemory::free;
    points.DSM_MemLock = PlainMemory::lock;
    points.DSM_MemUnlock = PlainMemory::unlock;
    return points;
}

class TwainMemory : public ::testing::Test {
protected:
    void TearDown() override { twain_memory::setEntryPoints(nullptr); }
};

TEST_F(TwainMemory, WithoutEntryPointsTheHandleLibraryServes) {
    const long before = QLHandlesLiveCount();
    EXPECT_FALSE(twain_memory::hasEntryPoints());
    TW_HANDLE h = twain_memory::allocate(24);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(twain_memory::isLibraryHandle(h));
    EXPECT_EQ(twain_memory::knownSize(h), 24u);
    auto* bytes = static_cast<unsigned char*>(twain_memory::lock(h));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(bytes[i], 0) << i;
    twain_memory::unlock(h);
    twain_memory::free(h);
    EXPECT_EQ(QLHandlesLiveCount(), before);
}

TEST_F(TwainMemory, EntryPointsServeEveryAllocation) {
    TW_ENTRYPOINT points = plainEntryPoints();
    twain_memory::setEntryPoints(&points);
    EXPECT_TRUE(twain_memory::hasEntryPoints());
    TW_HANDLE h = twain_memory::allocate(10);
    ASSERT_EQ(PlainMemory::live.count(h), 1u);
    EXPECT_FALSE(twain_memory::isLibraryHandle(h));
    // The manager's block has no size that can be asked for, so nullopt is the right answer and
    // not an error.
    EXPECT_EQ(twain_memory::knownSize(h), std::nullopt);
    EXPECT_EQ(twain_memory::lock(h), h);
    EXPECT_EQ(PlainMemory::locks, 1);
    twain_memory::unlock(h);
    EXPECT_EQ(PlainMemory::locks, 0);
    twain_memory::free(h);
    EXPECT_TRUE(PlainMemory::live.empty());
}

// A host of our own may still hand over a container of the handle library while a manager's
// calls are set: it is read and freed by the library, never by the manager.
TEST_F(TwainMemory, LibraryHandlesAreRecognisedUnderAManager) {
    TW_ENTRYPOINT points = plainEntryPoints();
    twain_memory::setEntryPoints(&points);
    Handle h = NewHandleClear(8);
    (*h)[3] = 7;
    auto* bytes = static_cast<char*>(twain_memory::lock(h));
    ASSERT_EQ(bytes, *h);
    EXPECT_EQ(bytes[3], 7);
    twain_memory::unlock(h);
    // Counted after NewHandleClear, so the free must bring the number down by exactly one.
    const long live = QLHandlesLiveCount();
    twain_memory::free(h);
    EXPECT_EQ(QLHandlesLiveCount(), live - 1);
    EXPECT_EQ(PlainMemory::locks, 0);
}

TEST_F(TwainMemory, IncompleteEntryPointsAndNullHandles) {
    TW_ENTRYPOINT points = plainEntryPoints();
    // One missing call is enough to turn the whole set down, since memory allocated by the manager
    // could then not be unlocked through it.
    points.DSM_MemUnlock = nullptr;
    twain_memory::setEntryPoints(&points);
    EXPECT_FALSE(twain_memory::hasEntryPoints());
    EXPECT_EQ(twain_memory::lock(nullptr), nullptr);
    twain_memory::free(nullptr);
    twain_memory::unlock(nullptr);
    // Without a manager an address the library never handed out is neither read nor freed.
    char stack[4] = {};
    EXPECT_EQ(twain_memory::lock(stack), nullptr);
    twain_memory::free(stack);
    // The failure is injected into the library because the incomplete record above left allocation
    // there.
    QLHandlesFailAfter(1);
    EXPECT_EQ(twain_memory::allocate(4), nullptr);
    QLHandlesFailAfter(-1);
}

}  // namespace
