/*
 * Checks the line transforms on lines small enough to work out by hand. Samples wider than a byte
 * are built with words(), and the doubling cases go through stretch(), which also expects the
 * success code. The expected values pin down the truncating division, the repeated last pixel and
 * the refusals.
 */
#include "devices/lld/setup/line_transforms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<std::uint8_t> stretch(std::uint8_t bits, const std::vector<std::uint8_t>& in) {
    std::vector<std::uint8_t> out(2 * in.size()), work(2 * in.size());
    EXPECT_EQ(strechImageLine(bits, static_cast<std::uint32_t>(in.size()), in.data(),
                              static_cast<std::uint32_t>(out.size()), out.data(), work.data(), work.size()),
              1);
    return out;
}

std::vector<std::uint8_t> words(std::initializer_list<std::uint16_t> v) {
    std::vector<std::uint8_t> b(2 * v.size());
    std::memcpy(b.data(), std::data(v), b.size());
    return b;
}

TEST(WidthDoubling, EachDepth) {
    // 24 bits, three pixels: p0, (p0+p1)/2, p1, (p1+p2)/2, p2, p2 per byte.
    EXPECT_EQ(stretch(24, {10, 20, 30, 21, 41, 61, 0, 255, 1}),
              (std::vector<std::uint8_t>{10, 20, 30, 15, 30, 45, 21, 41, 61, 10, 148, 31, 0, 255, 1, 0, 255, 1}));
    EXPECT_EQ(stretch(8, {1, 4, 255}), (std::vector<std::uint8_t>{1, 2, 4, 129, 255, 255}));
    // (4 + 65535) / 2 = 32769: the sum needs 17 bits, and kept in 16 it would wrap to 3 and give
    // 1.
    EXPECT_EQ(stretch(16, words({1, 4, 65535})), words({1, 2, 4, 32769, 65535, 65535}));
    EXPECT_EQ(stretch(48, words({0, 2, 65535, 2, 5, 65535})),
              words({0, 2, 65535, 1, 3, 65535, 2, 5, 65535, 2, 5, 65535}));
}

// A 6-byte line doubles to 12 bytes, so 11 bytes of work and 13 bytes of output each miss the
// limit by one.
TEST(WidthDoubling, WorkLineTooSmallOrOutputTooLong) {
    std::uint8_t in[6] = {}, out[12] = {}, work[12] = {};
    EXPECT_EQ(strechImageLine(24, 6, in, 12, out, work, 11), 0);
    EXPECT_EQ(strechImageLine(24, 6, in, 13, out, work, 12), 0);
    EXPECT_EQ(strechImageLine(24, 6, in, 12, out, nullptr, 0), 0);
}

// Red of the first output pixel is (0 + 4 + 1 + 3) / 4 = 2; its green, 401 / 4, is cut to 100.
TEST(TwoByTwo, AveragesFourSamplesOf48BitLines) {
    // Two output pixels: line 0 pixels 0-3, then line 1 pixels 0-3.
    const auto raw = words({0, 100, 65535, 4, 100, 65535, 8, 8, 8, 8,  8, 8,  //
                            1, 100, 65535, 3, 101, 65535, 8, 8, 8, 12, 8, 9});
    std::vector<std::uint8_t> out(12);
    ASSERT_EQ(ImageCompression(raw.data(), 12, out.data(), 48), 1);
    EXPECT_EQ(out, words({2, 100, 65535, 9, 8, 8}));
    EXPECT_EQ(ImageCompression(raw.data(), 12, out.data(), 24), 0);
}

TEST(InfraredGrey, SumOver768) {
    // The second pixel sums to 767 + 1 + 0 = 768 and gives 1; dividing each colour before adding
    // would give 0.
    const auto in = words({65535, 65535, 65535, 767, 1, 0, 0, 0, 768});
    std::uint8_t out[3] = {9, 9, 9};
    MakeGrayImageForIR(out, in.data(), static_cast<std::uint32_t>(in.size()));
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 1);
}

}  // namespace
