#include "platform/twain/handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/twain/testing/handles_testing.h"

namespace {

// Every test must give back every handle it takes.
class Handles : public ::testing::Test {
protected:
    void SetUp() override { baseline_ = QLHandlesLiveCount(); }
    void TearDown() override {
        QLHandlesFailAfter(-1);
        EXPECT_EQ(QLHandlesLiveCount(), baseline_) << "handles leaked";
    }
    long baseline_ = 0;
};

TEST_F(Handles, NewHandleHasTheAskedSize) {
    for (Size size : {0L, 1L, 18L, 4096L, 1L << 20}) {
        Handle h = NewHandle(size);
        ASSERT_NE(h, nullptr) << size;
        EXPECT_EQ(MemError(), noErr);
        EXPECT_NE(*h, nullptr) << "master pointer of size " << size;
        EXPECT_EQ(GetHandleSize(h), size);
        EXPECT_EQ(QLHandlesLiveCount(), baseline_ + 1);
        DisposeHandle(h);
        EXPECT_EQ(MemError(), noErr);
    }
}

TEST_F(Handles, NewHandleClearIsZeroedEvenOverReusedMemory) {
    const Size size = 4096;
    Handle dirty = NewHandle(size);
    ASSERT_NE(dirty, nullptr);
    std::memset(*dirty, 0xAA, size);
    DisposeHandle(dirty);

    Handle h = NewHandleClear(size);
    ASSERT_NE(h, nullptr);
    std::vector<char> zeros(size, 0);
    EXPECT_EQ(std::memcmp(*h, zeros.data(), size), 0);
    DisposeHandle(h);
}

TEST_F(Handles, NegativeSizesAreRefused) {
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), memSCErr);
    EXPECT_EQ(NewHandleClear(-8), nullptr);
    EXPECT_EQ(MemError(), memSCErr);
    Handle h = NewHandle(4);
    EXPECT_EQ(SetHandleSize(h, -1), memSCErr);
    EXPECT_EQ(GetHandleSize(h), 4);
    DisposeHandle(h);
}

TEST_F(Handles, PtrToHandCopiesTheBytes) {
    const char bytes[] = "container bytes";
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(bytes, &h, sizeof bytes), noErr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), static_cast<Size>(sizeof bytes));
    EXPECT_EQ(std::memcmp(*h, bytes, sizeof bytes), 0);
    DisposeHandle(h);

    Handle empty = nullptr;
    ASSERT_EQ(PtrToHand(nullptr, &empty, 0), noErr);
    EXPECT_EQ(GetHandleSize(empty), 0);
    DisposeHandle(empty);
}

TEST_F(Handles, PtrToHandRefusesBadArguments) {
    const char byte = 1;
    char* stale = nullptr;
    Handle h = &stale;  // must be cleared on failure
    EXPECT_EQ(PtrToHand(nullptr, &h, 4), paramErr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(PtrToHand(&byte, &h, -1), memSCErr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(PtrToHand(&byte, nullptr, 1), paramErr);
    EXPECT_EQ(MemError(), paramErr);
}

TEST_F(Handles, NilAndForeignHandlesAreNotTouched) {
    EXPECT_EQ(GetHandleSize(nullptr), 0);
    EXPECT_EQ(MemError(), nilHandleErr);
    DisposeHandle(nullptr);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(SetHandleSize(nullptr, 4), nilHandleErr);
    HLock(nullptr);
    EXPECT_EQ(MemError(), nilHandleErr);

    // A master pointer that this library never handed out, as a confused host might pass.
    char block[8] = {};
    char* master = block;
    Handle foreign = &master;
    EXPECT_EQ(GetHandleSize(foreign), 0);
    EXPECT_EQ(MemError(), memWZErr);
    EXPECT_EQ(SetHandleSize(foreign, 64), memWZErr);
    DisposeHandle(foreign);
    EXPECT_EQ(MemError(), memWZErr);
    EXPECT_EQ(master, block);

    Handle h = NewHandle(8);
    DisposeHandle(h);
    DisposeHandle(h);  // a second dispose must not free twice
    EXPECT_EQ(MemError(), memWZErr);
}

TEST_F(Handles, SetHandleSizeKeepsDataAndZeroesGrowth) {
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand("abcd", &h, 4), noErr);
    ASSERT_EQ(SetHandleSize(h, 2), noErr);
    EXPECT_EQ(GetHandleSize(h), 2);
    ASSERT_EQ(SetHandleSize(h, 1000), noErr);
    EXPECT_EQ(GetHandleSize(h), 1000);
    EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);
    // The bytes cut off by the shrink come back as zeros, not as the old "cd".
    std::vector<char> zeros(998, 0);
    EXPECT_EQ(std::memcmp(*h + 2, zeros.data(), zeros.size()), 0);
    DisposeHandle(h);
}

TEST_F(Handles, LockedHandleDoesNotMove) {
    Handle h = NewHandleClear(16);
    ASSERT_NE(h, nullptr);
    char* const block = *h;
    HLock(h);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(SetHandleSize(h, 1 << 20), memFullErr);
    EXPECT_EQ(*h, block);
    EXPECT_EQ(GetHandleSize(h), 16);
    EXPECT_EQ(SetHandleSize(h, 8), noErr);  // shrinking never moves
    EXPECT_EQ(*h, block);
    HUnlock(h);
    EXPECT_EQ(SetHandleSize(h, 1 << 20), noErr);
    EXPECT_EQ(GetHandleSize(h), 1 << 20);
    DisposeHandle(h);
}

TEST_F(Handles, FailureHookFailsExactlyTheNthAllocation) {
    QLHandlesFailAfter(3);
    Handle first = NewHandle(4);
    Handle second = NewHandleClear(4);
    Handle third = nullptr;
    EXPECT_EQ(PtrToHand("xy", &third, 2), memFullErr);
    EXPECT_EQ(third, nullptr);
    Handle fourth = NewHandle(4);  // the hook is one-shot
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(fourth, nullptr);
    EXPECT_EQ(QLHandlesLiveCount(), baseline_ + 3);

    QLHandlesFailAfter(1);
    EXPECT_EQ(SetHandleSize(first, 4096), memFullErr);
    EXPECT_EQ(GetHandleSize(first), 4);
    Handle after = NewHandle(1);
    EXPECT_NE(after, nullptr) << "only one allocation may fail";

    QLHandlesFailAfter(1);
    QLHandlesFailAfter(-1);
    Handle fifth = NewHandle(4);
    EXPECT_NE(fifth, nullptr) << "-1 switches the hook off";

    for (Handle h : {first, second, fourth, fifth, after}) DisposeHandle(h);
}

TEST_F(Handles, ThreadsShareOneRegistryAndKeepTheirOwnError) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 500;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            std::vector<Handle> mine;
            for (int i = 0; i < kRounds; ++i) {
                Handle h = NewHandleClear(i % 64);
                if (h == nullptr || MemError() != noErr) ++failures[t];
                mine.push_back(h);
                if (i % 3 == 0) {
                    DisposeHandle(mine.back());
                    mine.pop_back();
                }
            }
            for (Handle h : mine) DisposeHandle(h);
            GetHandleSize(nullptr);  // this thread's error only
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
    EXPECT_EQ(QLHandlesLiveCount(), baseline_);

    Handle h = NewHandle(1);
    std::thread([] { GetHandleSize(nullptr); }).join();
    EXPECT_EQ(MemError(), noErr);
    DisposeHandle(h);
}

}  // namespace
