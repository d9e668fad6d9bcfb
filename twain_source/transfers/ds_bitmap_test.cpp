/*
 * Exercises the page copy's metrics, its choice between memory and file, its free-space limits,
 * its line cursors and what its release removes. FakeFreeSpace replaces the real disk query in
 * every test, so results do not depend on the machine. File tests declare the ScratchFolder before
 * the bitmap; the bitmap is therefore destroyed first and removes its file while the folder still
 * exists.
 */
#include "twain_source/transfers/ds_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scan_module/testing/file_test_support.h"

namespace {

using smtest::FakeFreeSpace;
using smtest::ScratchFolder;

TEST(DSBitmapCreate, MetricsFollowTheScanModulesStore) {
    struct Case {
        std::int32_t w, d, s, b;
        std::int64_t nb, lb, nl;
        std::int32_t pixelBytes;
    };
    // In the first row 10 one-bit pixels need 2 bytes, padded to 4. In the second, 100 pixels of
    // 16 bits give 200 bytes a sample, 600 for three, and 600 / 2 = 300 two-byte units.
    const std::vector<Case> cases = {
        {10, 1, 1, 4, 2, 4, 4, 1},
        {100, 16, 3, 1, 600, 600, 300, 6},
        {1001, 8, 1, 1, 1001, 1001, 1001, 1},
        {5100, 8, 3, 4, 15300, 15300, 15300, 3},
    };
    const FakeFreeSpace space;
    for (const auto& c : cases) {
        DSBITMAP_KV582N_180100 b;
        // The empty path keeps the page in memory, and the height of 3 gives the factor in the
        // size check below.
        ASSERT_EQ(b.CreateSMBitmap(0, c.b, c.w, 3, c.s, c.d, 300, 300, ""), 0);
        EXPECT_EQ(b.lineBytesNB, c.nb) << c.w;
        EXPECT_EQ(b.lineBytes, c.lb) << c.w;
        EXPECT_EQ(b.lineBytesNL, c.nl) << c.w;
        EXPECT_EQ(b.pixelBytes, c.pixelBytes) << c.w;
        EXPECT_EQ(b.size, 3 * c.lb);
    }
}

TEST(DSBitmapCreate, PagesAboveTheMemoryLimitGoToTheFile) {
    const ScratchFolder dir;
    const FakeFreeSpace space;
    // 8000 x 7020 gray bytes: one byte above the limit.
    DSBITMAP_KV582N_180100 big;
    ASSERT_EQ(big.CreateSMBitmap(0, 1, 8000, 7020, 1, 8, 300, 300, dir.file("big")), 0);
    EXPECT_EQ(big.size, 56'160'000);
    // The file exists as soon as creation succeeds, before any line is written.
    EXPECT_TRUE(big.fileMode());
    EXPECT_EQ(big.image, nullptr);
    EXPECT_TRUE(smtest::exists(dir.file("big")));
    // 8,022,857 x 7: exactly the limit stays in memory, and no file is made.
    DSBITMAP_KV582N_180100 limit;
    ASSERT_EQ(limit.CreateSMBitmap(0, 1, 8'022'857, 7, 1, 8, 300, 300, dir.file("limit")), 0);
    EXPECT_EQ(limit.size, 56'159'999);
    EXPECT_FALSE(limit.fileMode());
    EXPECT_NE(limit.image, nullptr);
    EXPECT_FALSE(smtest::exists(dir.file("limit")));
}

TEST(DSBitmapCreate, SizesOfLargePagesDoNotWrap) {
    const ScratchFolder dir;
    const FakeFreeSpace space;
    // 40000 x 30000 RGB: 3.6 GB, beyond 32 bits; only the file's line buffers are allocated.
    DSBITMAP_KV582N_180100 b;
    ASSERT_EQ(b.CreateSMBitmap(0, 1, 40000, 30000, 3, 8, 600, 600, dir.file("huge")), 0);
    // Widening the first factor makes the expected product 64-bit as well; in 32 bits
    // 3,600,000,000 would overflow.
    EXPECT_EQ(b.size, std::int64_t{120000} * 30000);
    EXPECT_TRUE(b.fileMode());
}

TEST(DSBitmapCreate, FreeSpaceAndPathRules) {
    const ScratchFolder dir;
    struct Case {
        const char* name;
        std::int32_t mode;
        bool path;
        std::int64_t root, other;
        std::int32_t result;
    };
    // A 100 x 100 gray page: 10,000 bytes.
    const std::vector<Case> cases = {
        {"memory, 10 MiB - 1 on /", 0, false, 0x9FFFFF, FakeFreeSpace::kPlenty, -1},
        {"memory, 10 MiB on /", 0, false, 0xA00000, FakeFreeSpace::kPlenty, 0},
        {"attached memory, 10 MiB - 1 on /", 1, false, 0x9FFFFF, FakeFreeSpace::kPlenty, -1},
        {"line buffers without a path", 2, false, FakeFreeSpace::kPlenty, FakeFreeSpace::kPlenty, -1},
        {"line buffers, twice the page free", 2, true, FakeFreeSpace::kPlenty, 20000, 0},
        {"line buffers, less than twice the page free", 2, true, FakeFreeSpace::kPlenty, 19999, -1},
        {"line buffers, the query fails", 2, true, FakeFreeSpace::kPlenty, -1, -1},
    };
    for (const auto& c : cases) {
        // The first figure is what "/" reports and the second what the folder of the path reports,
        // so each row can starve one of them alone. Halving turns 19,999 into 9,999, which is
        // below the 10,000-byte page.
        const FakeFreeSpace space(c.root, c.other);
        DSBITMAP_KV582N_180100 b;
        EXPECT_EQ(b.CreateSMBitmap(c.mode, 1, 100, 100, 1, 8, 300, 300, c.path ? dir.file("p") : ""), c.result)
            << c.name;
        // Mode 2 leaves the stream and the name to the caller, whether or not creation succeeds.
        if (c.mode == 2) {
            EXPECT_EQ(b.fp, nullptr) << c.name;
            EXPECT_TRUE(b.filename.empty()) << c.name;
        }
    }
    // Mode 2 used the path for the space query alone, so no file came of it.
    EXPECT_FALSE(smtest::exists(dir.file("p")));
    const FakeFreeSpace space;
    DSBITMAP_KV582N_180100 b;
    // With plenty of space reported, the zero width is what makes this fail.
    EXPECT_EQ(b.CreateSMBitmap(0, 1, 0, 100, 1, 8, 300, 300, ""), -1);
}

TEST(DSBitmapMemory, AttachedMemoryIsLeftAloneWhenReleased) {
    const FakeFreeSpace space;
    std::vector<std::uint8_t> page(4 * 3, 0x11);
    {
        DSBITMAP_KV582N_180100 b;
        ASSERT_EQ(b.CreateSMBitmap(1, 1, 4, 3, 1, 8, 300, 300, ""), 0);
        EXPECT_EQ(b.flag_memory, 1);
        EXPECT_EQ(b.image, nullptr);
        // Mode 1 leaves all three pointers null, so they must be set before the line functions are
        // used.
        b.image = b.readPoint = b.writePoint = page.data();
        std::memset(DSBitmapNextWriteLine(b), 0x22, 4);
        EXPECT_EQ(b.writeLines, 1);
        // The read cursor is independent: it still starts at the first line although the write
        // cursor has moved on by 4 bytes.
        EXPECT_EQ(DSBitmapNextReadLine(b), page.data());
        EXPECT_EQ(DSBitmapNextReadLine(b), page.data() + 4);
    }
    // The copy is gone; the memory is still ours (ASan reports a free of it).
    EXPECT_EQ(page[0], 0x22);
    // Byte 4 begins the second line, which was read but never written.
    EXPECT_EQ(page[4], 0x11);
}

TEST(DSBitmapFile, LinesWrittenOneCallBehindReachTheFileAtReset) {
    const ScratchFolder dir;
    const FakeFreeSpace space;
    DSBITMAP_KV582N_180100 b;
    // 10-byte rows padded to 12, times 5,000,001 lines, make 60,000,012 bytes, which is over the
    // memory limit and forces file mode.
    ASSERT_EQ(b.CreateSMBitmap(0, 4, 10, 60'000'000 / 12 + 1, 1, 8, 300, 300, dir.file("page")), 0);
    ASSERT_TRUE(b.fileMode());
    ASSERT_EQ(b.lineBytes, 12);
    // Only the first lines are used: the cursor does not need a full page.
    for (int y = 0; y < 3; ++y) std::memset(DSBitmapNextWriteLine(b), 'a' + y, 12);
    EXPECT_EQ(b.writeLines, 3);
    // Two lines of 12 bytes are visible from outside because WriteNext flushes after each write.
    EXPECT_EQ(smtest::readFile(dir.file("page")).size(), 24u);  // the third line is still pending
    b.Reset();
    EXPECT_EQ(smtest::readFile(dir.file("page")).size(), 36u);
    // The first Reset put writePosition back to 0, which WriteNext takes as nothing pending.
    b.Reset();  // nothing pending: writes nothing
    EXPECT_EQ(smtest::readFile(dir.file("page")).size(), 36u);
    for (int y = 0; y < 3; ++y) {
        const std::uint8_t* line = DSBitmapNextReadLine(b);
        EXPECT_EQ(line[0], 'a' + y);
        // Byte 11 lies in the padding after the 10 pixels, so this shows that the padded row is
        // stored whole.
        EXPECT_EQ(line[11], 'a' + y);
    }
    EXPECT_EQ(b.error, 0);
}

TEST(DSBitmapFile, ReadNextAfterAnErrorNeitherReadsNorAdvances) {
    const ScratchFolder dir;
    const FakeFreeSpace space;
    // A page file of one and a half lines under a copy made as a native transfer makes it.
    smtest::writeFile(dir.file("page"), std::vector<std::uint8_t>(15, 7));
    DSBITMAP_KV582N_180100 b;
    ASSERT_EQ(b.CreateSMBitmap(2, 1, 10, 2, 1, 8, 300, 300, dir.file("copy")), 0);
    // The path given at creation served the space check; from here on the copy works on the
    // existing page file.
    b.filename = dir.file("page");
    b.fp = std::fopen(b.filename.c_str(), "rb");
    ASSERT_NE(b.fp, nullptr);
    EXPECT_EQ(b.ReadNext()[0], 7);
    EXPECT_EQ(b.readPosition, 10);
    // Only 5 of the 10 bytes are left. The short read sets the error, yet the position still moves
    // to 20, because the error is tested only on entry.
    b.ReadNext();  // short
    EXPECT_EQ(b.error, -1);
    EXPECT_EQ(b.readPosition, 20);
    // A marker in the buffer: finding it again proves that the next call read nothing over it.
    b.buffer_read[0] = 0x55;
    EXPECT_EQ(b.ReadNext()[0], 0x55);
    EXPECT_EQ(b.readPosition, 20);
    // The same error also stops the write cursor, so its position stays at 0.
    b.WriteNext();
    EXPECT_EQ(b.writePosition, 0);
}

TEST(DSBitmapFile, ReleasingTheCopyRemovesItsFile) {
    const ScratchFolder dir;
    const FakeFreeSpace space;
    smtest::writeFile(dir.file("page"), std::vector<std::uint8_t>(20, 1));
    {
        DSBITMAP_KV582N_180100 b;
        ASSERT_EQ(b.CreateSMBitmap(2, 1, 10, 2, 1, 8, 300, 300, dir.file("copy")), 0);
        // The destructor needs both the name and an open stream to remove a file, so the test sets
        // both.
        b.filename = dir.file("page");
        b.fp = std::fopen(b.filename.c_str(), "rb");
    }
    EXPECT_FALSE(smtest::exists(dir.file("page")));
}

}  // namespace
