#include "host/pict/pict_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "platform/qd/pict.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::size_t rowLength(const qd::PictPage& p) {
    const auto w = static_cast<std::size_t>(p.width);
    return p.bitsPerPixel == 1 ? (w + 7) / 8 : w * static_cast<std::size_t>(p.bitsPerPixel) / 8;
}

// The picture as the host receives it: the file without its 512-byte block.
Bytes picture(const qd::PictPage& page, const Bytes& pixels) {
    std::unique_ptr<std::FILE, CloseFile> f(std::tmpfile());
    const std::size_t n = rowLength(page);
    std::uint64_t size = 0;
    EXPECT_EQ(qd::WritePictFile(
                  f.get(), page, [&](std::int32_t y) { return pixels.data() + n * y; }, size),
              0);
    Bytes file(size);
    std::rewind(f.get());
    EXPECT_EQ(std::fread(file.data(), 1, file.size(), f.get()), file.size());
    return Bytes(file.begin() + qd::kPictFileHeaderBytes, file.end());
}

// Noise with runs, so that both PackBits forms occur.
Bytes pageBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (std::size_t i = 0; i < n;) {
        const auto v = static_cast<std::uint8_t>(gen());
        const std::size_t len = gen() % 4 == 0 ? 1 + gen() % 200 : 1;
        for (std::size_t k = 0; k < len && i < n; ++k) b[i++] = v;
    }
    return b;
}

TEST(PictRoundTrip, EveryDepthAndRowFormComesBackPixelForPixel) {
    const std::vector<qd::PictPage> pages = {
        {1, 3, 24, 300, 300},                          // 4-byte rows: unpacked 32-bit pixels
        {2, 2, 24, 300, 300},                          // 8-byte rows: packed
        {61, 9, 24, 150, 300},                         // rows of up to 250 bytes: one-byte counts
        {300, 5, 24, 600, 600},                        // longer rows: two-byte counts
        {5, 4, 8, 72, 72},                             // 6-byte rows: unpacked
        {251, 6, 8, 300, 300},                         // odd width, padded row
        {1001, 3, 8, 300, 300}, {10, 4, 1, 300, 300},  // 2-byte rows: unpacked
        {77, 5, 1, 300, 300},                          // 10-byte rows, width not a multiple of 8
        {2550, 3, 1, 300, 300},                        // 320-byte rows: two-byte counts
    };
    unsigned seed = 1;
    for (const auto& p : pages) {
        const Bytes pixels = pageBytes(rowLength(p) * static_cast<std::size_t>(p.height), seed++);
        const Bytes pic = picture(p, pixels);
        pict::Page page;
        const std::string error = pict::DecodePict(pic.data(), pic.size(), page);
        ASSERT_EQ(error, "") << p.width << "x" << p.bitsPerPixel;
        EXPECT_EQ(page.width, p.width);
        EXPECT_EQ(page.height, p.height);
        EXPECT_EQ(page.bitsPerPixel, p.bitsPerPixel);
        EXPECT_EQ(page.resolutionX, p.resolutionX);
        EXPECT_EQ(page.resolutionY, p.resolutionY);
        EXPECT_EQ(page.frameBottom, p.height * 72 / p.resolutionY);
        EXPECT_EQ(page.frameRight, p.width * 72 / p.resolutionX);
        EXPECT_TRUE(page.pixels == pixels) << p.width << "x" << p.height << "x" << p.bitsPerPixel;
    }
}

TEST(PictRoundTrip, OneBitPagesAreBlackOnesInThePicture) {
    // A page of zero bytes is black; the picture's bitmap holds ones for black.
    const qd::PictPage p{16, 1, 1, 72, 72};
    const Bytes pic = picture(p, Bytes(2, 0x00));
    ASSERT_GE(pic.size(), 4u);
    // Unpacked 2-byte row right before the end opcode.
    EXPECT_EQ(pic[pic.size() - 4], 0xFF);
    EXPECT_EQ(pic[pic.size() - 3], 0xFF);
}

TEST(PictDecode, RefusesDamagedAndForeignPicturesWithoutReadingBeyondThem) {
    const qd::PictPage p{40, 6, 8, 300, 300};
    const Bytes pic = picture(p, pageBytes(240, 9));
    pict::Page page;
    // Every cut of the picture is refused.
    for (std::size_t n = 0; n + 1 < pic.size(); ++n) {
        const Bytes cut(pic.begin(), pic.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_NE(pict::DecodePict(cut.data(), cut.size(), page), "") << n;
    }
    // Offsets in the picture: version at 10, header opcode at 14, clip region at 40, the image
    // opcode at 52 with its bounds at 56, pixelSize at 82 and the first row's count at 2174.
    ASSERT_EQ(pic[14], 0x0C);
    ASSERT_EQ(pic[15], 0x00);
    ASSERT_EQ(pic[41], 0x01);
    ASSERT_EQ(pic[53], 0x98);
    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
    };
    const std::vector<Case> cases = {
        {"version 1 picture", 13, 0x01},
        {"unknown opcode", 40, 0x77},
        {"clip region shorter than a rectangle", 43, 0x02},
        {"inverted bounds", 60, 0xFF},
        {"sixteen-bit indexed pixels", 83, 16},
        {"row count beyond the row", 2174, 0xF0},
    };
    for (const auto& c : cases) {
        Bytes bad = pic;
        ASSERT_LT(c.at, bad.size());
        bad[c.at] = c.value;
        EXPECT_NE(pict::DecodePict(bad.data(), bad.size(), page), "") << c.name;
    }
    EXPECT_NE(pict::DecodePict(nullptr, 0, page), "");
}

}  // namespace
