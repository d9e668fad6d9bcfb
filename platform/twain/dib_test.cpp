/*
 * Checks the bitmap code by its computed sizes, by raw bytes at fixed header offsets, by round
 * trips and by damaged input. The raw byte test matters beside the round trips, since a mistake
 * made alike in writing and reading would cancel out there. The encode helper builds the bitmaps
 * for these tests through the same calls a writer makes.
 */
#include "platform/twain/dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using twain_dib::Format;

// The format must be one that imageBytes accepts, as its answer is dereferenced unchecked, and
// rows must hold height times pageRowBytes bytes.
std::vector<std::uint8_t> encode(const Format& f, const std::vector<std::uint8_t>& rows) {
    std::vector<std::uint8_t> out(*twain_dib::imageBytes(f));
    twain_dib::writeHeader(f, out.data());
    const std::size_t n = twain_dib::pageRowBytes(f);
    for (std::int32_t y = 0; y < f.height; ++y) twain_dib::putRow(f, out.data(), y, rows.data() + n * y);
    return out;
}

// In the first case, 9 one-bit pixels need 2 bytes, padded to 4; two palette entries put the rows
// at 40 + 8 = 48, and three rows add 12. The last case has rows of 12 bytes that need no padding.
TEST(TwainDib, LayoutOfEachDepth) {
    const struct {
        Format f;
        std::size_t pageRow, bitmapRow, rowsAt, total;
    } cases[] = {
        {{9, 3, 1, 150, 150}, 2, 4, 48, 48 + 12},
        {{5, 2, 8, 150, 150}, 5, 8, 40 + 1024, 40 + 1024 + 16},
        {{3, 2, 24, 300, 300}, 9, 12, 40, 40 + 24},
        {{4, 1, 24, 300, 300}, 12, 12, 40, 52},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twain_dib::pageRowBytes(c.f), c.pageRow) << c.f.bitsPerPixel;
        EXPECT_EQ(twain_dib::bitmapRowBytes(c.f), c.bitmapRow) << c.f.bitsPerPixel;
        EXPECT_EQ(twain_dib::rowsOffset(c.f), c.rowsAt) << c.f.bitsPerPixel;
        EXPECT_EQ(twain_dib::imageBytes(c.f), c.total) << c.f.bitsPerPixel;
    }
    // Each of these three breaks one rule: an unsupported depth, a zero width, and a size of about
    // 30 GB.
    EXPECT_EQ(twain_dib::imageBytes({4, 4, 16, 1, 1}), std::nullopt);
    EXPECT_EQ(twain_dib::imageBytes({0, 4, 8, 1, 1}), std::nullopt);
    EXPECT_EQ(twain_dib::imageBytes({100000, 100000, 24, 1, 1}), std::nullopt) << "beyond 2 GiB";
}

// The header fields and the bottom-up, blue-first rows as any BMP reader expects them.
TEST(TwainDib, HeaderAndRowsAsABitmapReaderSeesThem) {
    // Two RGB pixels fill 6 bytes of an 8-byte row, so both the colour swap and the padding show
    // in the result.
    const Format f{2, 2, 24, 150, 150};
    const std::vector<std::uint8_t> rows = {1, 2, 3, 4,  5,  6,  // top row: two RGB pixels
                                            7, 8, 9, 10, 11, 12};
    const auto bmp = encode(f, rows);
    std::int32_t width, height, perMetre;
    std::uint16_t bits;
    std::memcpy(&width, bmp.data() + 4, 4);
    std::memcpy(&height, bmp.data() + 8, 4);
    std::memcpy(&bits, bmp.data() + 14, 2);
    std::memcpy(&perMetre, bmp.data() + 24, 4);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(bits, 24);
    // 150 / 0.0254 is 5905.5, rounded up.
    EXPECT_EQ(perMetre, 5906);
    const std::uint8_t* first = bmp.data() + 40;  // the bottom row comes first
    EXPECT_EQ(std::vector<std::uint8_t>(first, first + 8), (std::vector<std::uint8_t>{9, 8, 7, 12, 11, 10, 0, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(first + 8, first + 14), (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4}));
}

TEST(TwainDib, RoundTripOfEveryDepth) {
    // Each width leaves padding in the bitmap row (2 of 4 bytes, 7 of 8, 15 of 16), and the second
    // format's unequal resolutions would reveal swapped axes.
    for (const Format f : {Format{13, 5, 1, 75, 75}, Format{7, 4, 8, 150, 300}, Format{5, 3, 24, 600, 600}}) {
        const std::size_t n = twain_dib::pageRowBytes(f);
        std::vector<std::uint8_t> rows(n * f.height);
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 37 + 5);
        if (f.bitsPerPixel == 1)  // the bits past the width are padding
            for (std::int32_t y = 0; y < f.height; ++y) rows[n * y + n - 1] &= 0xF8;
        const auto bmp = encode(f, rows);
        twain_dib::Page page;
        ASSERT_EQ(twain_dib::decode(bmp.data(), bmp.size(), page), "") << f.bitsPerPixel;
        EXPECT_EQ(page.format.width, f.width);
        EXPECT_EQ(page.format.height, f.height);
        EXPECT_EQ(page.format.xResolution, f.xResolution);
        EXPECT_EQ(page.format.yResolution, f.yResolution);
        EXPECT_EQ(page.rows, rows) << f.bitsPerPixel;
    }
}

TEST(TwainDib, BadBitmapsAreRefusedWithTheirReason) {
    const Format f{4, 2, 8, 150, 150};
    // The size is 40 + 1024 + 2 * 4 = 1072 bytes, the number the truncated case expects.
    const auto good = encode(f, std::vector<std::uint8_t>(8, 9));
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        std::size_t size;
        const char* reason;
    } cases[] = {
        {"short", 0, 40, 20, "short bitmap header 20/40 bytes"},
        {"header size", 0, 12, good.size(), "header size 12, not 40"},
        {"top-down", 8, 0xFFFFFFFEu, good.size(), "height -2 is no bottom-up bitmap"},
        {"truncated", 0, 40, good.size() - 1, "bitmap of 1072 bytes in 1071"},
        {"palette count", 32, 16, good.size(), "palette of 16 entries for 8 bits"},
        {"compressed", 16, 1, good.size(), "compression 1"},
    };
    for (const auto& c : cases) {
        auto bad = good;
        // Overwrites one 32-bit field. The short and truncated cases write back the 40 already
        // there, so just the size passed to decode differs from the good bitmap.
        std::memcpy(bad.data() + c.at, &c.value, 4);
        twain_dib::Page page;
        EXPECT_EQ(twain_dib::decode(bad.data(), c.size, page), c.reason) << c.what;
    }
    auto coloured = good;
    // Green and red of the entry stay 7, so this shows that one differing channel is enough for a
    // refusal.
    coloured[40 + 4 * 7] = 0;  // entry 7's blue
    twain_dib::Page page;
    EXPECT_EQ(twain_dib::decode(coloured.data(), coloured.size(), page), "palette entry 7 is not grey 7");
}

}  // namespace
