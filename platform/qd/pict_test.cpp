#include "platform/qd/pict.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes unpackBits(const Bytes& packed) {
    Bytes out;
    for (std::size_t i = 0; i < packed.size();) {
        const auto n = static_cast<std::int8_t>(packed[i++]);
        if (n >= 0) {
            out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(i),
                       packed.begin() + static_cast<std::ptrdiff_t>(i) + n + 1);
            i += static_cast<std::size_t>(n) + 1;
        } else if (n != -128) {
            out.insert(out.end(), static_cast<std::size_t>(1 - n), packed[i++]);
        }
    }
    return out;
}

TEST(PackBits, EncodesRunsAndLiteralsWithinTheirLimits) {
    struct Case {
        const char* name;
        Bytes in;
        Bytes packed;
    };
    const std::vector<Case> cases = {
        {"literal", {1, 2, 3}, {2, 1, 2, 3}},
        {"run", {7, 7, 7, 7}, {0xFD, 7}},
        {"pair stays literal", {5, 5, 6}, {2, 5, 5, 6}},
        {"literal then run", {1, 2, 9, 9, 9}, {1, 1, 2, 0xFE, 9}},
        {"run of 128", Bytes(128, 4), {0x81, 4}},
        {"run of 129 splits", Bytes(129, 4), {0x81, 4, 0, 4}},
    };
    for (const auto& c : cases) {
        Bytes out;
        qd::PackBits(c.in.data(), c.in.size(), out);
        EXPECT_EQ(out, c.packed) << c.name;
    }
    // Long literals split at 128 bytes and everything unpacks to the input.
    Bytes noise(1000);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>(i * 7 + (i % 5 == 0 ? 0 : i / 3));
    Bytes out;
    qd::PackBits(noise.data(), noise.size(), out);
    EXPECT_EQ(unpackBits(out), noise);
    for (std::size_t i = 0; i < out.size();) {
        const auto n = static_cast<std::int8_t>(out[i]);
        ASSERT_NE(n, -128);
        i += n >= 0 ? static_cast<std::size_t>(n) + 2 : 2;
    }
}

TEST(PictFrame, IsThePageAtSeventyTwoDpiWithinTheFormatsLimits) {
    struct Case {
        qd::PictPage page;
        bool fits;
        std::int16_t bottom, right;
    };
    const std::vector<Case> cases = {
        {{5100, 7014, 24, 600, 600}, true, 841, 612},
        {{5100, 7014, 8, 600, 600}, true, 841, 612},
        {{100, 50, 1, 300, 150}, true, 24, 24},
        {{100, 50, 16, 300, 300}, false, 0, 0},
        {{100, 50, 48, 300, 300}, false, 0, 0},
        {{100, 50, 8, 0, 300}, false, 0, 0},
        {{32768, 10, 1, 72000, 300}, false, 0, 0},  // pixel bounds beyond 16 bits
        {{10, 32768, 8, 300, 100000}, false, 0, 0},
        {{400, 200, 8, 1, 300}, true, 48, 28800},
        {{400, 200, 8, 300, 0}, false, 0, 0},
        {{8000, 200, 8, 17, 300}, false, 0, 0},  // frame right 33882
        {{8191, 10, 24, 600, 600}, true, 1, 982},
        {{8192, 10, 24, 600, 600}, false, 0, 0},  // 32-bit rows beyond the row-length limit
    };
    for (const auto& c : cases) {
        qd::Rect frame;
        const bool fits = qd::PictFrameFor(c.page, frame);
        EXPECT_EQ(fits, c.fits) << c.page.width << "x" << c.page.height << "x" << c.page.bitsPerPixel;
        if (fits && c.fits) {
            EXPECT_EQ(frame.top, 0);
            EXPECT_EQ(frame.left, 0);
            EXPECT_EQ(frame.bottom, c.bottom);
            EXPECT_EQ(frame.right, c.right);
        }
    }
}

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

Bytes encode(const qd::PictPage& page, const Bytes& pixels, std::int32_t& result) {
    std::unique_ptr<std::FILE, CloseFile> f(std::tmpfile());
    const std::size_t rowLen = page.bitsPerPixel == 1 ? (static_cast<std::size_t>(page.width) + 7) / 8
                                                      : static_cast<std::size_t>(page.width) * page.bitsPerPixel / 8;
    std::uint64_t size = 0;
    result = qd::WritePictFile(
        f.get(), page, [&](std::int32_t y) { return pixels.data() + rowLen * y; }, size);
    std::fseek(f.get(), 0, SEEK_END);
    Bytes out(static_cast<std::size_t>(std::ftell(f.get())));
    std::rewind(f.get());
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f.get()), out.size());
    if (result == 0) {
        EXPECT_EQ(size, out.size());
    }
    return out;
}

std::uint32_t be16(const Bytes& b, std::size_t at) { return (std::uint32_t{b[at]} << 8) | b[at + 1]; }

TEST(PictFile, CarriesTheHeaderBlockFrameVersionAndEndOpcodes) {
    const qd::PictPage page{30, 20, 8, 144, 72};
    Bytes pixels(30 * 20);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i);
    std::int32_t result = -1;
    const Bytes file = encode(page, pixels, result);
    ASSERT_EQ(result, 0);
    ASSERT_GT(file.size(), 600u);
    for (std::size_t i = 0; i < 512; ++i) ASSERT_EQ(file[i], 0) << i;
    EXPECT_EQ(be16(file, 512), (file.size() - 512) & 0xFFFF);  // picSize
    EXPECT_EQ(be16(file, 514), 0u);
    EXPECT_EQ(be16(file, 516), 0u);
    EXPECT_EQ(be16(file, 518), 20u);  // bottom: 20 rows at 72 dpi
    EXPECT_EQ(be16(file, 520), 15u);  // right: 30 columns at 144 dpi
    EXPECT_EQ(be16(file, 522), 0x0011u);
    EXPECT_EQ(be16(file, 524), 0x02FFu);
    EXPECT_EQ(be16(file, 526), 0x0C00u);
    EXPECT_EQ(be16(file, 528), 0xFFFEu);
    EXPECT_EQ(be16(file, 532), 144u);  // hRes, integer part of the fixed-point value
    EXPECT_EQ(be16(file, 536), 72u);
    EXPECT_EQ(be16(file, 552), 0x0001u);  // clip region
    EXPECT_EQ(be16(file, 564), 0x0098u);  // the gray image
    EXPECT_EQ(be16(file, file.size() - 2), 0x00FFu);
    EXPECT_EQ((file.size() - 512) % 2, 0u);
}

TEST(PictFile, RefusesWhatTheFormatCannotHoldAndFailingRows) {
    std::int32_t result = 0;
    encode({10, 10, 16, 300, 300}, Bytes(200), result);
    EXPECT_EQ(result, -1);
    std::unique_ptr<std::FILE, CloseFile> f(std::tmpfile());
    std::uint64_t size = 1;
    EXPECT_EQ(qd::WritePictFile(
                  f.get(), {10, 10, 8, 300, 300}, [](std::int32_t) { return nullptr; }, size),
              -1);
    EXPECT_EQ(size, 0u);
}

}  // namespace
