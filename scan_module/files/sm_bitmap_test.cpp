/*
 * Checks the image store against byte vectors that the tests work out themselves, in memory and in
 * file mode. `fill` creates a store and writes seeded random rows to it; the round-trip, window,
 * conversion and mode-switch tests then compare results with those rows or with the raw pixels.
 * ScratchFolder gives the paths for file stores, and FakeFreeSpace stands in for the real volume
 * figures, so it has to exist before a store is created. File stores are declared after their
 * folder and so are destroyed before it.
 */
#include "scan_module/files/sm_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "scan_module/testing/file_test_support.h"

// The allocation-failure case asks for more memory than any machine has; the address sanitizer must
// answer it with nullptr as the system allocator does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

using smtest::FakeFreeSpace;
using smtest::ScratchFolder;

// Field order matters, as the tests use positional initialisers: {37, 9, 3, 8, 4} is 37 x 9 with
// three 8-bit samples and boundary 4.
struct Shape {
    std::int32_t width, height, samples, depth, boundary;
};

// A store of `shape` in memory (file empty) or in a file, with random pixels written through the cursor.
struct Filled {
    smBITMAP_5 store;
    std::vector<std::uint8_t> rows;  // lineBytesNB bytes per row
};

// A failed ASSERT returns from this function alone, so the calling test still goes on. `rows` is
// packed, without boundary padding. A store cannot be copied, which is why the caller passes one
// in to be filled.
void fill(Filled& f, const Shape& s, const std::string& file, unsigned seed) {
    ASSERT_EQ(
        f.store.CreateSMBitmap(file.empty() ? 0 : 1, s.boundary, s.width, s.height, s.samples, s.depth, 300, 300, file),
        0);
    ASSERT_EQ(f.store.fp != 0, !file.empty());
    f.rows = smtest::randomBytes(f.store.lineBytesNB * static_cast<std::size_t>(s.height), seed);
    smtest::writeRows(f.store, f.rows);
}

// The rows of a window of `rows` (a full image of `full`'s metrics).
std::vector<std::uint8_t> windowOf(const std::vector<std::uint8_t>& rows, std::uint64_t rowBytes, std::int32_t bytesX,
                                   std::int32_t y0, std::uint64_t windowBytes, std::int32_t h) {
    // `rowBytes` is the row length inside `rows`: lineBytes for a padded image, lineBytesNB for
    // packed rows. `bytesX` is already in bytes, so 5 pixels of 8-bit RGB are 15.
    std::vector<std::uint8_t> out;
    for (std::int32_t y = y0; y < y0 + h; ++y) {
        auto from = rows.begin() + static_cast<std::ptrdiff_t>(static_cast<std::uint64_t>(y) * rowBytes + bytesX);
        out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(windowBytes));
    }
    return out;
}

TEST(SmBitmap, MetricsFollowDepthSamplesAndBoundary) {
    struct Row {
        Shape shape;
        std::int32_t pixelBytes;
        std::uint64_t nb, lb, nl;
    };
    // In order: 10 bits take 2 bytes, padded to 4; 100 * 2 * 3 = 600 bytes hold 300 words; 303
    // bytes pad to 304; 6 bytes pad to 8, which is 4 words.
    const Row rows[] = {
        {{10, 7, 1, 1, 4}, 1, 2, 4, 4},
        {{100, 7, 3, 16, 1}, 6, 600, 600, 300},
        {{101, 7, 3, 8, 4}, 3, 303, 304, 304},
        {{3, 7, 1, 16, 4}, 2, 6, 8, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shape.width);
        FakeFreeSpace plenty;
        smBITMAP_5 b;
        ASSERT_EQ(b.CreateSMBitmap(-1, r.shape.boundary, r.shape.width, r.shape.height, r.shape.samples, r.shape.depth,
                                   300, 300, {}),
                  0);
        EXPECT_EQ(b.pixelBytes, r.pixelBytes);
        EXPECT_EQ(b.lineBytesNB, r.nb);
        EXPECT_EQ(b.lineBytes, r.lb);
        EXPECT_EQ(b.lineBytesNL, r.nl);
        EXPECT_EQ(b.GetBitmapSize(), static_cast<std::int64_t>(r.lb) * r.shape.height);
        EXPECT_EQ(b.GetBitmapPointer(), nullptr);  // metrics only
    }
}

TEST(SmBitmap, UnrepresentableSizesAreRefused) {
    FakeFreeSpace plenty;
    smBITMAP_5 negative, overflow;
    // A negative width fails in the metrics. The second store's row length is valid, but its
    // total, about 2.8e19 bytes, overflows 64 bits; mode -1 shows that such a size is refused even
    // when no storage is asked for.
    EXPECT_EQ(negative.CreateSMBitmap(0, 1, -5, 10, 1, 8, 300, 300, {}), kSmErrMemory);
    EXPECT_EQ(overflow.CreateSMBitmap(-1, 1, INT32_MAX, INT32_MAX, 3, 16, 300, 300, {}), kSmErrMemory);
}

TEST(SmBitmap, MemoryAndFileStoresRoundTripRandomImages) {
    // Covers rows with and without padding: 111 bytes pad to 112, 114 and 64 stay as they are, and
    // 21 bits take 3 bytes, padded to 4.
    const Shape shapes[] = {{37, 9, 3, 8, 4}, {19, 6, 3, 16, 1}, {21, 5, 1, 1, 4}, {64, 3, 1, 8, 1}};
    ScratchFolder dir;
    FakeFreeSpace plenty;
    for (const Shape& s : shapes) {
        for (const bool inFile : {false, true}) {
            SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height << " d" << s.depth << " file " << inFile);
            Filled f;
            fill(f, s, inFile ? dir.file("rt" + std::to_string(s.width)) : std::string(), 7);
            EXPECT_EQ(smtest::readRows(f.store), f.rows);
            EXPECT_EQ(f.store.error, 0);
        }
    }
}

TEST(SmBitmap, WindowsReadAndWriteOnlyTheirPixels) {
    // 8-bit RGB, 20 x 10, boundary 4 (row 60 bytes): a window reaching the last row and the right edge.
    const Shape s{20, 10, 3, 8, 4};
    // 5 + 15 = 20 and 6 + 4 = 10, so the window ends at the image's corner. Its last row starts at
    // byte 9 * 60 + 15 = 555 and ends at 600, the file's size; reading a whole 60-byte row there
    // would come up short and set `error`.
    const std::int32_t wx = 5, wy = 6, ww = 15, wh = 4;
    ScratchFolder dir;
    FakeFreeSpace plenty;
    for (const bool inFile : {false, true}) {
        SCOPED_TRACE(inFile);
        Filled f;
        fill(f, s, inFile ? dir.file("win") : std::string(), 11);
        const std::uint64_t row = f.store.lineBytes;
        // The expected image at the stored row length. It has to be built before SetWindow, which
        // changes lineBytesNB from 60 to 45.
        std::vector<std::uint8_t> full(row * s.height, 0);
        for (std::int32_t y = 0; y < s.height; ++y)
            std::memcpy(full.data() + y * row, f.rows.data() + y * f.store.lineBytesNB, f.store.lineBytesNB);

        ASSERT_EQ(f.store.SetWindow(0, wx, wy, ww, wh), 0);
        EXPECT_EQ(f.store.lineBytesNB, 45u);
        EXPECT_EQ(f.store.lineBytes, row);
        EXPECT_EQ(smtest::readRows(f.store), windowOf(full, row, wx * 3, wy, 45, wh));
        EXPECT_EQ(f.store.error, 0);

        // Writing the window changes nothing outside it.
        const auto patch = smtest::randomBytes(45 * wh, 12);
        smtest::writeRows(f.store, patch);
        for (std::int32_t y = 0; y < wh; ++y)
            std::memcpy(full.data() + (wy + y) * row + wx * 3, patch.data() + y * 45, 45);
        // Returns at once for the memory store and loads the whole image for the file store, so
        // one comparison serves both.
        ASSERT_EQ(f.store.changeToMemoryMode(), 0);
        EXPECT_EQ(std::vector<std::uint8_t>(f.store.GetBitmapPointer(), f.store.GetBitmapPointer() + full.size()),
                  full);
        EXPECT_EQ(f.store.error, 0);
    }
}

TEST(SmBitmap, FileWriterIsOneLineBehindUntilReset) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    smBITMAP_5 b;
    const std::string path = dir.file("behind");
    ASSERT_EQ(b.CreateSMBitmap(1, 1, 8, 4, 1, 8, 300, 300, path), 0);
    b.Reset();
    // Each call writes the line filled before it, so four calls put three lines of 8 bytes, 24 in
    // total, on disk.
    for (int y = 0; y < 4; ++y) std::memset(b.WriteNext(), 'a' + y, 8);
    EXPECT_EQ(smtest::readFile(path).size(), 24u);  // the last line is still in the buffer
    b.Reset();
    EXPECT_EQ(smtest::readFile(path), std::vector<std::uint8_t>({'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'b', 'b', 'b',
                                                                 'b', 'b', 'b', 'b', 'b', 'c', 'c', 'c', 'c', 'c', 'c',
                                                                 'c', 'c', 'd', 'd', 'd', 'd', 'd', 'd', 'd', 'd'}));

    // On a window too, a second Reset has nothing left to write.
    b.SetWindow(0, 2, 1, 4, 2);
    // Puts the write position at 1 * 8 + 2 = 10, so the four x bytes land in the middle of the b
    // row.
    b.Reset();
    std::memset(b.WriteNext(), 'x', 4);
    b.Reset();
    // Changes the buffer after its line was written; if the pending flag outlived the Reset, these
    // bytes would reach the file.
    std::memset(b.buffer_write.get(), 'y', 4);
    b.Reset();
    const auto bytes = smtest::readFile(path);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "bbxxxxbb");
    EXPECT_EQ(b.error, 0);
}

TEST(SmBitmap, ReadErrorsAreStickyAndStillAdvance) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    smBITMAP_5 b;
    ASSERT_EQ(b.CreateSMBitmap(1, 1, 4, 3, 1, 8, 300, 300, dir.file("sticky")), 0);
    b.Reset();
    std::memcpy(b.WriteNext(), "0000", 4);
    std::memcpy(b.WriteNext(), "1111", 4);
    b.Reset();  // two of three lines on disk

    // The file holds 8 of the image's 12 bytes, so the third read finds none. `first` points at
    // the read buffer, whose content the next ReadNext replaces.
    const std::uint8_t* first = b.ReadNext();
    EXPECT_EQ(std::memcmp(b.ReadNext(), "1111", 4), 0);
    EXPECT_EQ(b.error, 0);
    EXPECT_EQ(b.ReadNext(), first);  // past the end: short
    EXPECT_EQ(b.error, kSmErrRead);
    // Three lines of 4 bytes: the failed read advanced the position as well.
    EXPECT_EQ(b.ReadFilePosition64, 12);

    // Rewinds the position but keeps the error, so the next ReadNext does not touch the file.
    b.Reset();
    EXPECT_EQ(std::memcmp(b.ReadNext(), "1111", 4), 0);  // stale: nothing was read
    EXPECT_EQ(b.ReadFilePosition64, 4);
}

TEST(SmBitmap, ReadBlockTakesAtMostTwoLines) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    smBITMAP_5 b;
    ASSERT_EQ(b.CreateSMBitmap(1, 1, 4, 4, 1, 8, 300, 300, dir.file("block")), 0);
    smtest::writeRows(
        b, std::vector<std::uint8_t>({'a', 'a', 'a', 'a', 'b', 'b', 'b', 'b', 'c', 'c', 'c', 'c', 'd', 'd', 'd', 'd'}));
    EXPECT_EQ(std::memcmp(b.ReadBlock(2), "aaaabbbb", 8), 0);
    EXPECT_EQ(b.ReadFilePosition64, 8);
    // Marks the two-line buffer of 8 bytes. A block of three lines would need 12, so it must be
    // refused with the marks intact.
    std::memset(b.buffer_read.get(), 'z', 8);
    b.ReadBlock(3);
    EXPECT_EQ(b.error, kSmErrRead);
    EXPECT_EQ(std::memcmp(b.buffer_read.get(), "zzzzzzzz", 8), 0);
}

// A region copy between memory stores, checked pixel by pixel against the source.
TEST(SmBitmap, CopyClipsConvertsAndRefusesOutsideRequests) {
    struct Row {
        const char* what;
        std::int32_t dstDepth, srcDepth;
        std::int32_t sx, sy, dx, dy, w, h;
        std::int32_t result;
    };
    // Destination 12 x 8, source 10 x 6, three samples.
    const Row rows[] = {
        {"8 to 8 inside", 8, 8, 1, 1, 2, 3, 4, 2, 0}, {"16 to 16 clipped by both", 16, 16, 3, 2, 5, 4, 100, 100, 0},
        {"8 to 16", 16, 8, 0, 0, 0, 0, 10, 6, 0},     {"16 to 8", 8, 16, 2, 0, 1, 1, 5, 5, 0},
        {"dx at width", 8, 8, 0, 0, 12, 0, 1, 1, -1}, {"dy at height", 8, 8, 0, 0, 0, 8, 1, 1, -1},
        {"sx at width", 8, 8, 10, 0, 0, 0, 1, 1, -1}, {"sy at height", 8, 8, 0, 6, 0, 0, 1, 1, -1},
        {"1-bit source", 8, 1, 0, 0, 0, 0, 1, 1, -1},
    };
    FakeFreeSpace plenty;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        smBITMAP_5 src, dst;
        // Stored rows differ in length, 32 bytes for an 8-bit source and 36 for an 8-bit
        // destination, so using one store's metrics for the other would show.
        ASSERT_EQ(src.CreateSMBitmap(0, 4, 10, 6, 3, r.srcDepth, 300, 300, {}), 0);
        ASSERT_EQ(dst.CreateSMBitmap(0, 4, 12, 8, 3, r.dstDepth, 300, 300, {}), 0);
        const auto srcBytes = smtest::randomBytes(static_cast<std::size_t>(src.GetBitmapSize()), 3);
        std::memcpy(src.GetBitmapPointer(), srcBytes.data(), srcBytes.size());
        // A known pattern, so that a write outside the target region is noticed.
        std::memset(dst.GetBitmapPointer(), 0x5A, static_cast<std::size_t>(dst.GetBitmapSize()));
        const std::vector<std::uint8_t> before(dst.GetBitmapPointer(), dst.GetBitmapPointer() + dst.GetBitmapSize());

        EXPECT_EQ(dst.CopySMBitmapImage(src, r.sx, r.sy, r.dx, r.dy, r.w, r.h), r.result);
        // The expected clip, worked out apart from the store. The request for 100 x 100 becomes
        // min(100, 12 - 5, 10 - 3) = 7 wide and min(100, 8 - 4, 6 - 2) = 4 high.
        const std::int32_t w = std::min({r.w, 12 - r.dx, 10 - r.sx}), h = std::min({r.h, 8 - r.dy, 6 - r.sy});
        // lineBytesNL counts samples, so the index holds for both depths. memcpy reads the 16-bit
        // value without needing an aligned address.
        const auto sample = [](const smBITMAP_5& b, const std::uint8_t* base, std::int32_t x, std::int32_t y,
                               std::int32_t c) -> std::uint32_t {
            const std::uint64_t i =
                static_cast<std::uint64_t>(y) * b.lineBytesNL + static_cast<std::uint64_t>(x) * 3 + c;
            if (b.depth == 8) return base[i];
            std::uint16_t v;
            std::memcpy(&v, base + 2 * i, 2);
            return v;
        };
        for (std::int32_t y = 0; y < 8; ++y)
            for (std::int32_t x = 0; x < 12; ++x)
                for (std::int32_t c = 0; c < 3; ++c) {
                    // False throughout for a refused request, which must leave the destination as
                    // it was. It also keeps the 1-bit source from being sampled.
                    const bool inside = r.result == 0 && x >= r.dx && x < r.dx + w && y >= r.dy && y < r.dy + h;
                    std::uint32_t want = sample(dst, before.data(), x, y, c);
                    if (inside) {
                        const std::uint32_t v =
                            sample(src, src.GetBitmapPointer(), x - r.dx + r.sx, y - r.dy + r.sy, c);
                        // Widening puts the byte in the high half, 0x12 to 0x1200; narrowing keeps
                        // the high byte.
                        want = r.dstDepth == r.srcDepth ? v : r.dstDepth == 16 ? v * 256 : v >> 8;
                    }
                    ASSERT_EQ(sample(dst, dst.GetBitmapPointer(), x, y, c), want) << x << "," << y << "," << c;
                }
    }
}

TEST(SmBitmap, DuplicateCopiesTheWindow) {
    const Shape shapes[] = {{30, 8, 3, 8, 4}, {30, 8, 1, 16, 1}, {30, 8, 1, 1, 1}};
    FakeFreeSpace plenty;
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.depth);
        Filled f;
        fill(f, s, {}, 5);
        // Taken before SetWindow shrinks lineBytesNB to the window's row, since `rows` is packed
        // at the full length.
        const std::uint64_t fullRow = f.store.lineBytesNB;
        // 1-bit windows start at a byte: their X offset adds nothing.
        const std::int32_t x = s.depth == 1 ? 0 : 20, bytesX = x * s.samples * (s.depth / 8);
        // An 8 x 4 window whose left edge is 60 bytes into the row for 8-bit RGB and 40 bytes for
        // 16-bit gray.
        f.store.SetWindow(0, x, 3, 8, 4);
        smBITMAP_5 copy;
        ASSERT_EQ(copy.DuplicateSMBitmap(f.store), 0);
        EXPECT_EQ(copy.width, 8);
        EXPECT_EQ(copy.height, 4);
        EXPECT_EQ(copy.depth, s.depth);
        EXPECT_EQ(copy.boundary, s.boundary);
        EXPECT_EQ(smtest::readRows(copy), windowOf(f.rows, fullRow, bytesX, 3, copy.lineBytesNB, 4));
    }
}

TEST(SmBitmap, ConvertGrayKeepsTheFirstSample) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    for (const std::int32_t depth : {8, 16}) {
        SCOPED_TRACE(depth);
        Filled f;
        // At depth 8 the source's 27-byte rows pad to 28 while the gray rows are 9 bytes without
        // padding, so the two cursors advance by different amounts.
        fill(f, {9, 5, 3, depth, 4}, {}, 9);
        const std::size_t sampleBytes = depth / 8;
        std::vector<std::uint8_t> want;
        // Steps a pixel at a time and keeps its first sample: 135 bytes give 45 at depth 8, and
        // 270 give 90 at depth 16.
        for (std::size_t i = 0; i < f.rows.size(); i += 3 * sampleBytes)
            want.insert(want.end(), f.rows.begin() + i, f.rows.begin() + i + sampleBytes);

        std::unique_ptr<smBITMAP_5> gray;
        // No fallback path is given, so the gray store has to fit in memory.
        ASSERT_EQ(f.store.ConvertGray(gray, {}), 0);
        ASSERT_TRUE(gray);
        EXPECT_EQ(gray->samples, 1);
        EXPECT_EQ(gray->boundary, 1);
        EXPECT_EQ(smtest::readRows(*gray), want);

        // A file-backed source gives the same gray.
        Filled g;
        // The same shape and seed as the memory store, so `want` applies here too.
        fill(g, {9, 5, 3, depth, 4}, dir.file("src" + std::to_string(depth)), 9);
        std::unique_ptr<smBITMAP_5> fromFile;
        ASSERT_EQ(g.store.ConvertGray(fromFile, {}), 0);
        EXPECT_EQ(smtest::readRows(*fromFile), want);
    }
}

TEST(SmBitmap, RotationSwapsTheMetrics) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    for (const bool inFile : {false, true}) {
        SCOPED_TRACE(inFile);
        smBITMAP_5 b;
        ASSERT_EQ(b.CreateSMBitmap(inFile ? 1 : 0, 4, 100, 50, 3, 8, 300, 600, inFile ? dir.file("rot") : ""), 0);
        const std::int64_t size = b.GetBitmapSize();
        // Rows go from 100 * 3 = 300 bytes to 50 * 3 = 150, padded to 152. The call does not turn
        // the pixels; it changes their description and, in file mode, the line buffers.
        b.Update_SMBitmapInfo_for_Rotation();
        EXPECT_EQ(b.width, 50);
        EXPECT_EQ(b.height, 100);
        EXPECT_EQ(b.resolution_x, 600);
        EXPECT_EQ(b.resolution_y, 300);
        EXPECT_EQ(b.lineBytesNB, 150u);
        EXPECT_EQ(b.lineBytes, 152u);
        EXPECT_EQ(b.lineBytesNL, 152u);
        // The size remains the one from creation, 300 * 50 = 15,000.
        EXPECT_EQ(b.GetBitmapSize(), size);
        EXPECT_EQ(b.error, 0);
        if (inFile) {
            // The line buffers hold two of the new lines.
            std::memset(b.buffer_read.get(), 1, 2 * 152);
            std::memset(b.buffer_write.get(), 1, 2 * 152);
        }
    }
}

TEST(SmBitmap, ModeSwitchesMoveThePixelsExactly) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    Filled f;
    fill(f, {13, 7, 3, 16, 4}, {}, 21);
    // The raw block, padding included: rows of 78 bytes pad to 80, and seven of them make 560. The
    // switches have to carry the padding as well.
    const std::vector<std::uint8_t> pixels(f.store.GetBitmapPointer(),
                                           f.store.GetBitmapPointer() + f.store.GetBitmapSize());
    const std::string path = dir.file("switch");
    ASSERT_EQ(f.store.changeToFileMode(path), 0);
    EXPECT_NE(f.store.fp, 0);
    EXPECT_EQ(f.store.GetBitmapPointer(), nullptr);
    // The block is written directly, not through the line buffer, so the file is complete without
    // a Reset.
    EXPECT_EQ(smtest::readFile(path), pixels);
    EXPECT_EQ(smtest::permissions(path), 0600u);
    EXPECT_EQ(smtest::readRows(f.store), f.rows);

    ASSERT_EQ(f.store.changeToMemoryMode(), 0);
    EXPECT_EQ(f.store.fp, 0);
    EXPECT_FALSE(smtest::exists(path));
    EXPECT_EQ(std::vector<std::uint8_t>(f.store.GetBitmapPointer(), f.store.GetBitmapPointer() + pixels.size()),
              pixels);
}

TEST(SmBitmap, FillIsDepthAwareAndReachesTheFile) {
    FakeFreeSpace plenty;
    {  // 8-bit memory store: the high byte, and not a byte beyond the image.
        smBITMAP_5 b;
        ASSERT_EQ(b.CreateSMBitmap(-1, 4, 5, 3, 3, 8, 300, 300, {}), 0);
        const auto size = static_cast<std::size_t>(b.GetBitmapSize());
        // The image takes 48 bytes, three rows of 15 padded to 16; the 64 bytes after it act as a
        // guard.
        SmBlock block = SmAllocate(size + 64);
        std::memset(block.get(), 0x11, size + 64);
        // The store takes ownership and frees the block, hence the release here.
        b.initWithBitmap(block.release());
        EXPECT_EQ(b.fillBitmap(0x8000), 0);
        // Bytes 0 to 14 of a row are samples; byte 15 is padding and keeps 0x11.
        for (std::size_t y = 0; y < 3; ++y)
            for (std::size_t i = 0; i < b.lineBytes; ++i)
                ASSERT_EQ(b.GetBitmapPointer()[y * b.lineBytes + i], i < 15 ? 0x80 : 0x11) << y << "," << i;
        for (std::size_t i = size; i < size + 64; ++i) ASSERT_EQ(b.GetBitmapPointer()[i], 0x11);
    }
    {  // 16-bit file store: every sample, on disk.
        ScratchFolder dir;
        smBITMAP_5 b;
        ASSERT_EQ(b.CreateSMBitmap(1, 1, 4, 3, 3, 16, 300, 300, dir.file("fill")), 0);
        // The two bytes of the value differ, so a fill with the high byte alone, or with the bytes
        // swapped, would fail below.
        EXPECT_EQ(b.fillBitmap(0x8123), 0);
        // Loads the pixels from the file, so the loop checks what reached the disk: 4 * 3 * 3 = 36
        // samples.
        ASSERT_EQ(b.changeToMemoryMode(), 0);
        const auto* words = reinterpret_cast<const std::uint16_t*>(b.GetBitmapPointer());
        for (int i = 0; i < 36; ++i) ASSERT_EQ(words[i], 0x8123);
        EXPECT_EQ(b.error, 0);
    }
    {  // 1-bit stores have no samples to set.
        smBITMAP_5 b;
        ASSERT_EQ(b.CreateSMBitmap(0, 1, 16, 2, 1, 1, 300, 300, {}), 0);
        // Sixteen 1-bit pixels take 2 bytes a row, so the image is 4 bytes and index 3 is its
        // last.
        std::memset(b.GetBitmapPointer(), 0x33, 4);
        EXPECT_EQ(b.fillBitmap(0xFFFF), -1);
        EXPECT_EQ(b.GetBitmapPointer()[3], 0x33);
    }
}

TEST(SmBitmap, FreeSpaceThresholds) {
    ScratchFolder dir;
    struct Row {
        // Both limits are tried at the value that passes and one byte below: 10 * 1024 * 1024 =
        // 10,485,760 for "/" and 2 * 10,000 for the temporary volume. -1 is a failed query.
        std::int64_t root, temporary;
        bool file;
        std::int32_t result;
    };
    // A 100 x 100 8-bit gray image: 10,000 bytes, so file mode wants 20,000 on the temporary volume.
    const Row rows[] = {
        {10485760, FakeFreeSpace::kPlenty, false, 0}, {10485759, FakeFreeSpace::kPlenty, false, kSmErrMemory},
        {-1, FakeFreeSpace::kPlenty, false, 0},  // unknown passes
        {FakeFreeSpace::kPlenty, 20000, true, 0},     {FakeFreeSpace::kPlenty, 19999, true, kSmErrMemory},
        {FakeFreeSpace::kPlenty, -1, true, 0},        {10485759, FakeFreeSpace::kPlenty, true, kSmErrMemory},
    };
    // Numbers the file names. It advances on file rows only, so the traces of memory rows can
    // repeat a number.
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(n);
        FakeFreeSpace space(r.root, r.temporary);
        smBITMAP_5 b;
        // In the last row the file is created before the check of "/" fails; the store's
        // destructor then removes it.
        EXPECT_EQ(b.CreateSMBitmap(r.file ? 1 : 0, 1, 100, 100, 1, 8, 300, 300,
                                   r.file ? dir.file("space" + std::to_string(n++)) : ""),
                  r.result);
    }
    // An empty path gives -1 before a query is made.
    EXPECT_EQ(getTemporaryVolumeSize({}), -1);
}

TEST(SmBitmap, MemoryFailureFallsBackToTheFileOnlyWithAPath) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    // 2^28 bytes a row and 2^31 - 1 rows: no address space holds it.
    smBITMAP_5 none, fallback;
    // About 5.8e17 bytes in total, which a signed 64-bit size can hold: the size checks pass, and
    // the allocation is what fails.
    EXPECT_EQ(none.CreateSMBitmap(0, 1, INT32_MAX, INT32_MAX, 1, 1, 300, 300, {}), kSmErrMemory);
    const std::string path = dir.file("fallback");
    // File mode still needs its two line buffers, 2 * 2^28 = 536,870,912 bytes each. Creation
    // opens the file without writing the image's size to it.
    ASSERT_EQ(fallback.CreateSMBitmap(0, 1, INT32_MAX, INT32_MAX, 1, 1, 300, 300, path), 0);
    EXPECT_NE(fallback.fp, 0);
    EXPECT_EQ(fallback.GetBitmapPointer(), nullptr);
    EXPECT_TRUE(smtest::exists(path));
}

TEST(SmBitmap, ReleaseRemovesTheFileUnlessDetached) {
    ScratchFolder dir;
    FakeFreeSpace plenty;
    const std::string removed = dir.file("removed"), kept = dir.file("kept");
    {
        // The inner scope ends the store's life, so the check after it sees what the destructor
        // did.
        smBITMAP_5 b;
        ASSERT_EQ(b.CreateSMBitmap(1, 1, 4, 4, 1, 8, 300, 300, removed), 0);
        EXPECT_EQ(smtest::permissions(removed), 0600u);
    }
    EXPECT_FALSE(smtest::exists(removed));
    {
        smBITMAP_5 b;
        ASSERT_EQ(b.CreateSMBitmap(1, 1, 4, 4, 1, 8, 300, 300, kept), 0);
        // Sets `fp` to 0, which the destructor takes as having no file to remove.
        b.deattachBitmap();
        EXPECT_EQ(b.fp, 0);
    }
    EXPECT_TRUE(smtest::exists(kept));
}

}  // namespace
