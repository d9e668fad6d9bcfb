// Reductions and expansions by an integer factor, and the framing helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "filters/tone_colour/tdg/tdg_resample.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The pad argument adds bytes to each line beyond the pixels, so an operation that steps by width
// * 3 instead of bytesPerLine fails: infoOf(13, 7, 5) has 39 pixel bytes in a line of 44. Fields
// not set here, the resolutions among them, stay zero.
_TDGIMAGEINFO infoOf(std::int32_t w, std::int32_t h, std::int32_t pad = 0, double gamma = 2.2) {
    _TDGIMAGEINFO info{};
    info.size = sizeof info;
    info.width = w;
    info.height = h;
    info.bytesPerLine = w * 3 + pad;
    info.samplesPerPixel = 3;
    info.bitsPerSample = 8;
    info.monitorGamma = gamma;
    return info;
}

// Fills the line padding as well as the pixels. The seed fixes the bytes, since the sequence of
// mt19937 is laid down by the standard, so a failure repeats on any platform.
Bytes randomImage(const _TDGIMAGEINFO& info, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(std::size_t(info.bytesPerLine) * info.height);
    for (auto& v : b) v = static_cast<std::uint8_t>(rng());
    return b;
}

const std::uint8_t* px(const Bytes& b, const _TDGIMAGEINFO& info, int x, int y) {
    return b.data() + std::size_t(info.bytesPerLine) * y + x * 3;
}

// 2.2 is the neutral gamma, where the exponent gamma / 2.2 is 1 and the table becomes the
// identity. Tests that leave infoOf at its default gamma can therefore compare reduced pixels with
// plain sums.
TEST(TdgResample, TheGammaTableFollowsTheMonitorGamma) {
    std::uint8_t deg[256];
    makeDegammaTable(2.2, deg);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(deg[i], i);
    makeDegammaTable(1.8, deg);
    EXPECT_EQ(deg[0], 0);
    EXPECT_EQ(deg[255], 255);
    // Adding 0.5 before the cut rounds to nearest: 255 * (128 / 255)^(1.8 / 2.2) is about 145.09,
    // so entry 128 holds 145. A gamma below 2.2 lifts the middle tones and leaves both ends fixed.
    EXPECT_EQ(deg[128], static_cast<int>(std::trunc(255 * std::pow(128 / 255.0, 1.8 / 2.2) + 0.5)));
    EXPECT_GT(deg[128], 128);
}

// At factor 1 the two families differ: a reduction still sends each byte through the gamma table,
// while an expansion leaves the values alone.
TEST(TdgResample, FactorOneMapsEveryByteAndExpansionsCopy) {
    const _TDGIMAGEINFO info = infoOf(13, 7, 5, 1.8);
    const Bytes src = randomImage(info, 1);
    std::uint8_t deg[256];
    makeDegammaTable(1.8, deg);
    for (auto reduce : {makeBilinearImageDegamma, makeMinimumImageDegamma}) {
        Bytes dst(src.size(), 0);
        ASSERT_EQ(reduce(src.data(), &info, dst.data(), &info, 1), 0);
        // Compares the 39 pixel bytes of each line and not the 5 padding bytes, on which the
        // reductions are held to nothing.
        for (int y = 0; y < 7; ++y)
            for (int i = 0; i < 13 * 3; ++i) ASSERT_EQ(px(dst, info, 0, y)[i], deg[px(src, info, 0, y)[i]]);
    }
    for (auto extend : {makeNNeighborImageExtend, makeBilinearImageExtend}) {
        Bytes dst(src.size(), 0);
        ASSERT_EQ(extend(src.data(), &info, dst.data(), &info, 1), 0);
        // Compares whole buffers, so at factor 1 the expansions must carry the line padding across
        // too: it is random in src and starts as zero in dst.
        EXPECT_EQ(dst, src);
    }
}

// The buffers hold exactly 4 x 4 x 3 = 48 bytes. In the last case both images and both records are
// present, so the zero factor is the one bad argument.
TEST(TdgResample, MissingPointersAndAZeroFactorAreRefused) {
    const _TDGIMAGEINFO info = infoOf(4, 4);
    Bytes a(48), b(48);
    for (auto op : {makeBilinearImageDegamma, makeMinimumImageDegamma, makeNNeighborImageDegamma, makeNNeighborImage,
                    makeNNeighborImageExtend, makeBilinearImageExtend}) {
        EXPECT_EQ(op(nullptr, &info, b.data(), &info, 2), -1);
        EXPECT_EQ(op(a.data(), &info, nullptr, &info, 2), -1);
        EXPECT_EQ(op(a.data(), nullptr, b.data(), &info, 2), -1);
        EXPECT_EQ(op(a.data(), &info, b.data(), &info, 0), -1);
    }
}

// Source and destination have different paddings (lines of 23 and 7 bytes), which catches one
// stride being used for both. The mean is taken per channel and cut to an integer; the minimum is
// chosen per pixel.
TEST(TdgResample, BlockMeanAndBlockMinimum) {
    // 7 x 5 at k = 3: 2 x 1 blocks, the last column and two rows are lost.
    const _TDGIMAGEINFO src = infoOf(7, 5, 2), dst = infoOf(2, 1, 1);
    const Bytes image = randomImage(src, 7);
    Bytes mean(std::size_t(dst.bytesPerLine) * dst.height), minimum(mean.size());
    ASSERT_EQ(makeBilinearImageDegamma(image.data(), &src, mean.data(), &dst, 3), 0);
    ASSERT_EQ(makeMinimumImageDegamma(image.data(), &src, minimum.data(), &dst, 3), 0);
    for (int bx = 0; bx < 2; ++bx) {
        // Above the largest possible sum, 3 * 255 = 765, so the first pixel of the block always
        // sets bestPixel and the memcmp below has a valid pointer.
        int best = 1 << 20;
        const std::uint8_t* bestPixel = nullptr;
        for (int c = 0; c < 3; ++c) {
            int sum = 0;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x) sum += px(image, src, bx * 3 + x, y)[c];
            EXPECT_EQ(mean[bx * 3 + c], sum / 9);
        }
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const std::uint8_t* p = px(image, src, bx * 3 + x, y);
                // The strict comparison keeps the first of several equal sums in row order, the
                // same tie rule the even image below checks.
                if (p[0] + p[1] + p[2] < best) {
                    best = p[0] + p[1] + p[2];
                    bestPixel = p;
                }
            }
        // The result is one source pixel copied whole, the one with the smallest channel sum.
        // Three separate channel minima could mix bytes of different pixels and give a colour the
        // block doesn't contain.
        EXPECT_EQ(std::memcmp(&minimum[bx * 3], bestPixel, 3), 0);
    }
    // Equal channel sums everywhere: the top-left pixel of each block wins.
    Bytes even(std::size_t(src.bytesPerLine) * src.height, 0);
    // Each pixel sums to (10x + y) + (90 - 10x - y) + 10 = 100, yet its first byte tells its
    // position. The blocks start at x = 0 and x = 3, so the winners' first bytes are 0 and 30.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            std::uint8_t* p = even.data() + std::size_t(src.bytesPerLine) * y + x * 3;
            p[0] = static_cast<std::uint8_t>(x * 10 + y);
            p[1] = static_cast<std::uint8_t>(90 - x * 10 - y);
            p[2] = 10;
        }
    ASSERT_EQ(makeMinimumImageDegamma(even.data(), &src, minimum.data(), &dst, 3), 0);
    EXPECT_EQ(minimum[0], 0);
    EXPECT_EQ(minimum[3], 30);
}

// The expansion must fill the whole destination, including what the reduction's integer division
// dropped: columns 6 and 7 repeat source column 1, and rows 3 and 4 repeat the single source row.
TEST(TdgResample, ReplicationRestoresTheLostColumnsAndRows) {
    // A page of 8 x 5 reduced by 3 to 2 x 1, then replicated back to 8 x 5.
    const _TDGIMAGEINFO small = infoOf(2, 1), page = infoOf(8, 5, 3);
    const Bytes src = randomImage(small, 3);
    Bytes dst(std::size_t(page.bytesPerLine) * page.height, 0);
    ASSERT_EQ(makeNNeighborImageExtend(src.data(), &small, dst.data(), &page, 3), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
            // For x = 7, x / 3 is 2, one past the last source column, and the clamp brings it back
            // to 1.
            const int sx = std::min(x / 3, 1);
            ASSERT_EQ(std::memcmp(px(dst, page, x, y), px(src, small, sx, 0), 3), 0) << x << "," << y;
        }
    // A destination smaller than k times the source.
    const _TDGIMAGEINFO tooSmall = infoOf(5, 5);
    // 2 source columns at factor 3 need 6 destination columns and this one has 5. The case below
    // has the width but 2 rows where 3 are needed.
    EXPECT_EQ(makeNNeighborImageExtend(src.data(), &small, dst.data(), &tooSmall, 3), -1);
    const _TDGIMAGEINFO tooShort = infoOf(8, 2);
    EXPECT_EQ(makeNNeighborImageExtend(src.data(), &small, dst.data(), &tooShort, 3), -1);
}

TEST(TdgResample, BilinearExpansionCentresEachSample) {
    // k = 2: output (2i + 1, 2j + 1) ... lies between centres; a source value sits on its block.
    const _TDGIMAGEINFO small = infoOf(3, 2), big = infoOf(6, 4);
    // Each sample is written to all three channels, so every output pixel must come out gray; the
    // loop at the end uses this to catch mixed-up channels.
    Bytes src(std::size_t(small.bytesPerLine) * 2);
    const std::uint8_t values[2][3] = {{0, 100, 200}, {40, 140, 240}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) std::memset(src.data() + y * small.bytesPerLine + x * 3, values[y][x], 3);
    // Prefilled with 7 so that an outer pixel left unwritten differs from the interpolated
    // neighbour it must repeat, which is 35 at (1, 1).
    Bytes dst(std::size_t(big.bytesPerLine) * big.height, 7);
    ASSERT_EQ(makeBilinearImageExtend(src.data(), &small, dst.data(), &big, 2), 0);
    auto at = [&](int x, int y) { return int(dst[std::size_t(big.bytesPerLine) * y + x * 3]); };
    // h0 = 1, h1 = 1: interpolated X and Y from 1 to 4 and 1 to 2.
    EXPECT_EQ(at(1, 1), (0 * 3 * 3 + 100 * 1 * 3 + 40 * 3 * 1 + 140 * 1 * 1) / 16);
    // Output column 2 has its centre three quarters of the way from sample 0 to sample 1, so the
    // weights are 1 and 3: (900 + 40 + 420) / 16 = 85. Column 1 has them the other way round and
    // gives 35.
    EXPECT_EQ(at(2, 1), (0 * 1 * 3 + 100 * 3 * 3 + 40 * 1 * 1 + 140 * 3 * 1) / 16);
    EXPECT_EQ(at(0, 0), at(1, 1)) << "the outer half block repeats the nearest interpolated pixel";
    EXPECT_EQ(at(5, 3), at(4, 2));
    EXPECT_EQ(at(3, 0), at(3, 1));
    EXPECT_EQ(at(5, 1), at(4, 1));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const std::uint8_t* p = dst.data() + std::size_t(big.bytesPerLine) * y + x * 3;
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
        }
}

// Repeats the rule in integer arithmetic for odd, even and large factors on random images with
// unequal line paddings. It covers the interpolated area; the outer half blocks are checked in the
// test above.
TEST(TdgResample, BilinearExpansionWeighsTheFourNearestSamplesForEveryFactor) {
    std::mt19937 rng(14);
    for (int k : {2, 3, 4, 5, 6, 8, 40}) {
        const int w = 2 + int(rng() % 9), h = 2 + int(rng() % 6);
        const _TDGIMAGEINFO small = infoOf(w, h, 2), big = infoOf(w * k, h * k, 1);
        Bytes src(std::size_t(small.bytesPerLine) * h);
        for (auto& v : src) v = static_cast<std::uint8_t>(rng());
        Bytes dst(std::size_t(big.bytesPerLine) * big.height, 7);
        ASSERT_EQ(makeBilinearImageExtend(src.data(), &small, dst.data(), &big, static_cast<std::uint16_t>(k)), 0);
        // For an odd factor the two margins differ: k = 3 gives h0 = 1 and h1 = 2. These bounds
        // keep i + 1 below w and j + 1 below h, so the four samples exist.
        const int h0 = k / 2, h1 = k - h0;
        for (int Y = h0; Y < h * k - h1; ++Y)
            for (int X = h0; X < w * k - h1; ++X) {
                const int i = (X - h0) / k, j = (Y - h0) / k;
                // Distances between centres in half output pixels, which keeps them whole for odd
                // and even k. a0 + a1 is 2k, so the four products add up to 4k², the divisor
                // below. For k = 3, X = 3: a1 = 7 - 3 = 4 and a0 = 2.
                const int a1 = (2 * X + 1) - (2 * i + 1) * k, a0 = 2 * k - a1;
                const int b1 = (2 * Y + 1) - (2 * j + 1) * k, b0 = 2 * k - b1;
                for (int c = 0; c < 3; ++c) {
                    const auto px = [&](int x, int y) {
                        return int(src[std::size_t(small.bytesPerLine) * y + x * 3 + c]);
                    };
                    const int v = px(i, j) * a0 * b0 + px(i + 1, j) * a1 * b0 + px(i, j + 1) * a0 * b1 +
                                  px(i + 1, j + 1) * a1 * b1;
                    ASSERT_EQ(dst[std::size_t(big.bytesPerLine) * Y + X * 3 + c], v / (4 * k * k))
                        << "k " << k << " at " << X << "," << Y;
                }
            }
    }
}

// Both framing copies put the image at (border, border) in a larger buffer. One fills the frame
// with a constant, the other with the nearest image pixel, corners included.
TEST(TdgResample, FramingHelpers) {
    const _TDGIMAGEINFO info = infoOf(3, 2);
    const Bytes src = randomImage(info, 5);
    const int border = 2, W = 3 + 2 * border, H = 2 + 2 * border, bpl = W * 3;
    Bytes framed(std::size_t(bpl) * H, 0);
    copyImageWithColorFill(src.data(), framed.data(), 3, 2, info.bytesPerLine, bpl, border, 255);
    Bytes seeped(framed.size(), 0);
    copyImageWithOrgColorSeep(src.data(), seeped.data(), 3, 2, info.bytesPerLine, bpl, 3, border);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint8_t* f = framed.data() + y * bpl + x * 3;
            const std::uint8_t* s = seeped.data() + y * bpl + x * 3;
            const bool inside = x >= border && x < border + 3 && y >= border && y < border + 2;
            // Clamping gives the image pixel itself inside and the nearest edge pixel in the
            // frame, so one expression serves both checks.
            const int sx = std::clamp(x - border, 0, 2), sy = std::clamp(y - border, 0, 1);
            if (inside)
                EXPECT_EQ(std::memcmp(f, px(src, info, sx, sy), 3), 0);
            else
                EXPECT_TRUE(f[0] == 255 && f[1] == 255 && f[2] == 255);
            EXPECT_EQ(std::memcmp(s, px(src, info, sx, sy), 3), 0) << x << "," << y;
        }
    Bytes filled(std::size_t(bpl) * H, 0);
    // A 2 x 2 block at (1, 1): the checks take its first byte, its last byte and the byte just
    // after it, which must stay zero.
    fillImage(filled.data(), 2, 2, 9, bpl, 3, 1, 1);
    EXPECT_EQ(filled[bpl + 3], 9);
    EXPECT_EQ(filled[2 * bpl + 3 * 3 - 1], 9);
    EXPECT_EQ(filled[2 * bpl + 3 * 3], 0);
    Bytes copied(std::size_t(bpl) * H, 0);
    // Source and destination offsets count pixels, column first: two pixels from (1, 1) land at
    // (4, 5), which is byte 5 * bpl + 12.
    copyImage(src.data(), copied.data(), 2, 1, info.bytesPerLine, bpl, 3, 1, 1, 4, 5);
    EXPECT_EQ(std::memcmp(copied.data() + 5 * bpl + 12, px(src, info, 1, 1), 6), 0);
}

}  // namespace
