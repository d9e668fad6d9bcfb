/*
 * Checks the map operations and gain tables against expected values, exact wherever the arithmetic
 * allows. Smoothing is compared with a floating-point derivation of its weights on seeded random
 * maps, the block means with small sums worked by hand, and the gain tables with single entries.
 * Constant maps also go through smoothing, block means and expansion, where weights that do not
 * sum to one would show. Maps are flat row-major vectors, and the callback is null except where
 * counting or stopping is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "correction/backlight/gmd.h"

namespace {

using Map = std::vector<uint16_t>;

// The seed makes a map repeatable with the same standard library. Expected values are computed
// from the map itself, so a library with another distribution does not upset the tests.
Map randomMap(uint32_t w, uint32_t h, uint32_t seed, uint16_t lo = 0, uint16_t hi = 65535) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(lo, hi);
    Map m(size_t(w) * h);
    for (auto& v : m) v = uint16_t(d(rng));
    return m;
}

// The smoothing rule written out: weights 65536 g(dx) g(dy) / (Sx Sy) rounded, the centre the rest,
// over the offsets that stay inside the map.
Map referenceGauss(const Map& src, uint32_t w, uint32_t h) {
    auto g = [](int d) { return std::exp(-double(d * d)); };
    auto offsets = [](uint32_t i, uint32_t n) {
        std::vector<int> o;
        for (int d = -2; d <= 2; ++d)
            if (int64_t(i) + d >= 0 && int64_t(i) + d < int64_t(n)) o.push_back(d);
        return o;
    };
    Map out(src.size());
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const auto ox = offsets(x, w), oy = offsets(y, h);
            // Summing only the offsets inside the map renormalises the kernel at the borders,
            // separately for x and y.
            double sx = 0, sy = 0;
            for (int d : ox) sx += g(d);
            for (int d : oy) sy += g(d);
            uint64_t sum = 32768, others = 0;
            for (int dy : oy)
                for (int dx : ox) {
                    if (dx == 0 && dy == 0) continue;
                    const uint64_t wgt = uint64_t(std::lround(65536 * g(dx) * g(dy) / (sx * sy)));
                    others += wgt;
                    sum += wgt * src[(y + dy) * w + (x + dx)];
                }
            // The centre takes what the other rounded weights leave, so the total is exactly
            // 65536: for an inner sample 65536 - 44676 = 20860, where rounding the centre by
            // itself would give 20862.
            sum += (65536 - others) * src[y * w + x];
            out[y * w + x] = uint16_t(sum >> 16);
        }
    return out;
}

// A side of 4 has only edge and next-to-edge positions. 5 x 4 adds an inner column, 4 x 9 inner
// rows without inner columns, and the last two sizes have both.
TEST(Gaussian55, FollowsTheWeightRuleAtEverySize) {
    for (auto [w, h] : {std::pair{4u, 4u}, {5u, 4u}, {4u, 9u}, {9u, 8u}, {37u, 21u}}) {
        const Map src = randomMap(w, h, w * 100 + h);
        Map dst(src.size());
        ASSERT_EQ(Gaussian55(src.data(), w, h, dst.data(), nullptr, nullptr, nullptr, 1), 0);
        EXPECT_EQ(dst, referenceGauss(src, w, h)) << w << " x " << h;
    }
}

// In a 4 x 4 map, (1,1) and (2,2) are next to the edge in both directions and have all four
// neighbours inside. The weight follows the position of the output, not that of the neighbour.
// (65535 * 7836 + 32768) >> 16 is 7836, so the output shows the weight itself.
TEST(Gaussian55, NeighboursOfTheNextToEdgeSamplesWeigh7836) {
    // An impulse of 65535 next to an output sample shows the weight it gets from there.
    struct Case {
        uint32_t ox, oy;
    } outputs[] = {{1, 1}, {2, 2}};
    for (const Case& c : outputs) {
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            Map src(16, 0), dst(16);
            src[(c.oy + dy) * 4 + (c.ox + dx)] = 65535;
            ASSERT_EQ(Gaussian55(src.data(), 4, 4, dst.data(), nullptr, nullptr, nullptr, 1), 0);
            EXPECT_EQ(dst[c.oy * 4 + c.ox], 7836) << c.ox << "," << c.oy << " from " << dx << "," << dy;
        }
    }
}

TEST(Gaussian55, RefusesMapsBelowFourByFourAndCountsRows) {
    Map src(64, 1000), dst(64);
    for (auto [w, h] : {std::pair{3u, 8u}, {8u, 3u}, {0u, 8u}})
        EXPECT_EQ(Gaussian55(src.data(), w, h, dst.data(), nullptr, nullptr, nullptr, 1), -1);
    EXPECT_EQ(Gaussian55(nullptr, 8, 8, dst.data(), nullptr, nullptr, nullptr, 1), -1);
    // Steps are added to what the record already holds: 3 plus 8 rows is 11. The same callback
    // without a record gives -100.
    LmProgress p{3, 0};
    auto cb = [](void*, LmProgress*) -> int32_t { return 0; };
    EXPECT_EQ(Gaussian55(src.data(), 8, 8, dst.data(), cb, nullptr, &p, 4), 0);
    EXPECT_EQ(p.done, 11u);
    EXPECT_EQ(Gaussian55(src.data(), 8, 8, dst.data(), cb, nullptr, nullptr, 4), -100);
}

// Five by three leaves one column and one row over, so all four kinds of cell occur: whole, right,
// bottom and corner. The corner is the single sample 61.
TEST(BlockMeans, FiveByThreeByTwo) {
    const Map src = {10, 11, 20, 21, 30,  //
                     12, 14, 22, 25, 31,  //
                     40, 41, 50, 53, 61};
    Map dst(6);
    ASSERT_EQ(Create2x2SampledGMD(src.data(), 5, 3, dst.data(), nullptr, nullptr, nullptr, 1), 0);
    const Map want = {(10 + 11 + 12 + 14 + 2) / 4, (20 + 21 + 22 + 25 + 2) / 4, (30 + 31 + 1) / 2,
                      (40 + 41 + 1) / 2,           (50 + 53 + 1) / 2,           61};
    EXPECT_EQ(dst, want);
}

TEST(BlockMeans, EightByEightEdgesRoundTheirPartialDirection) {
    // The same sum 11 over a 3-row bottom cell (11 / 3 rounded down, then / 8) gives 0, over a
    // 3-column right cell (11 / 3 rounded, then / 8) gives 1.
    Map bottom(8 * 11, 0), right(11 * 8, 0), dst(4);
    // Maps of 8 x 11 and 11 x 8 make two cells each, so dst[1] is the partial one; both impulses
    // lie inside it.
    bottom[8 * 8 + 3] = 11;
    right[2 * 11 + 9] = 11;
    ASSERT_EQ(Create8x8SampledGMD(bottom.data(), 8, 11, dst.data(), nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(dst[1], 0);
    ASSERT_EQ(Create8x8SampledGMD(right.data(), 11, 8, dst.data(), nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(dst[1], 1);
    // A corner cell rounds its mean once: 3 x 3 samples summing 13 give 1, 14 give 2.
    Map corner(11 * 11, 0);
    corner[10 * 11 + 10] = 13;
    ASSERT_EQ(Create8x8SampledGMD(corner.data(), 11, 11, dst.data(), nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(dst[3], 1);
    corner[10 * 11 + 10] = 14;
    ASSERT_EQ(Create8x8SampledGMD(corner.data(), 11, 11, dst.data(), nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(dst[3], 2);
}

// The number of cell rows is rounded up: 27 rows make 14, 7 and 4. A callback result of 2 lets the
// run go on, while 1 stops it.
TEST(BlockMeans, CountOneStepPerRowOfCellsAndStopOnRequest) {
    const Map src = randomMap(19, 27, 5);
    Map dst(19 * 27);
    using Fn =
        int32_t (*)(const uint16_t*, uint32_t, uint32_t, uint16_t*, LmProgressCallback, void*, LmProgress*, uint32_t);
    struct Case {
        Fn fn;
        uint32_t rows;
    } cases[] = {
        {Create1x1SampledGMD, 27}, {Create2x2SampledGMD, 14}, {Create4x4SampledGMD, 7}, {Create8x8SampledGMD, 4}};
    auto cont = [](void*, LmProgress*) -> int32_t { return 2; };
    auto stop = [](void*, LmProgress*) -> int32_t { return 1; };
    for (const Case& c : cases) {
        LmProgress p{0, 0};
        EXPECT_EQ(c.fn(src.data(), 19, 27, dst.data(), cont, nullptr, &p, 1), 0);
        EXPECT_EQ(p.done, c.rows);
        // The count accumulates, so it is cleared here; with interval 2 the stop then comes at 2.
        p.done = 0;
        EXPECT_EQ(c.fn(src.data(), 19, 27, dst.data(), stop, nullptr, &p, 2), 100);
        EXPECT_EQ(p.done, 2u);
        EXPECT_EQ(c.fn(src.data(), 19, 27, dst.data(), stop, nullptr, nullptr, 2), -100);
        EXPECT_EQ(c.fn(src.data(), 0, 27, dst.data(), nullptr, nullptr, nullptr, 2), -1);
    }
}

// 10 x 8 to 5 x 4 is exactly a factor of 2 and goes through the 2 x 2 means. 10 to 4 is 2.5 and
// above the limit; an unchanged width and a zero height are refused too.
TEST(ReducedGMD, HalfIsTheTwoByTwoMeanAndLargerFactorsFail) {
    const Map src = randomMap(10, 8, 9);
    Map half(20), two(20);
    ASSERT_EQ(CreateReducedGMD(src.data(), 10, 8, half.data(), 5, 4), 0);
    ASSERT_EQ(Create2x2SampledGMD(src.data(), 10, 8, two.data(), nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(half, two);
    EXPECT_EQ(CreateReducedGMD(src.data(), 10, 8, half.data(), 4, 4), -1);
    EXPECT_EQ(CreateReducedGMD(src.data(), 10, 8, half.data(), 10, 4), -1);
    EXPECT_EQ(CreateReducedGMD(src.data(), 10, 8, half.data(), 5, 0), -1);
}

TEST(ReducedGMD, BrightMapsStayWithinSixteenBits) {
    // The four rounded weights can sum above one; white must not wrap to black.
    const Map src(24 * 16, 65535);
    // A factor of 4 / 3 puts positions at fractions near 0, 1/3 and 2/3, so the rounded weights
    // matter. One unit of error in their sum moves white by about 2 (65535 / 32768) and 30000 by
    // less than 1, hence the small tolerances.
    Map dst(18 * 12);
    ASSERT_EQ(CreateReducedGMD(src.data(), 24, 16, dst.data(), 18, 12), 0);
    for (uint16_t v : dst) ASSERT_GE(v, 65532);
    const Map grey(24 * 16, 30000);
    ASSERT_EQ(CreateReducedGMD(grey.data(), 24, 16, dst.data(), 18, 12), 0);
    for (uint16_t v : dst) ASSERT_NEAR(v, 30000, 2);
}

// The eight columns are read at 0.25 * j - 0.5, held at 0 and at the last sample: 0, 0, 0, 0.25,
// 0.5, 0.75 and twice the last. At equal size the offset stays, so j = 1 falls midway between 100
// and 200 and gives 150.
TEST(ExpandMLGray, TwoSamplesToEightAndEqualSize) {
    const Map m = {1000, 2000}, l = {3000, 1000};
    Map mo(8), lo(8);
    ASSERT_EQ(ExpandMLGray(m.data(), 2, 1, l.data(), 2, 1, mo.data(), lo.data(), 8, 1, nullptr, nullptr, nullptr, 1),
              0);
    EXPECT_EQ(mo, (Map{1000, 1000, 1000, 1250, 1500, 1750, 2000, 2000}));
    EXPECT_EQ(lo, (Map{3000, 3000, 3000, 2500, 2000, 1500, 1000, 1000}));
    const Map s = {100, 200, 400, 800};
    Map so(4), so2(4);
    ASSERT_EQ(ExpandMLGray(s.data(), 4, 1, s.data(), 4, 1, so.data(), so2.data(), 4, 1, nullptr, nullptr, nullptr, 1),
              0);
    EXPECT_EQ(so, (Map{100, 150, 300, 600}));
    EXPECT_EQ(ExpandMLGray(m.data(), 2, 1, nullptr, 2, 1, mo.data(), lo.data(), 8, 1, nullptr, nullptr, nullptr, 1),
              -1);
}

TEST(ConstantMaps, StayConstantThroughEveryStep) {
    for (uint16_t v : {uint16_t(0), uint16_t(12345), uint16_t(65280), uint16_t(65535)}) {
        const Map src(37 * 21, v);
        Map dst(37 * 21);
        ASSERT_EQ(Gaussian55(src.data(), 37, 21, dst.data(), nullptr, nullptr, nullptr, 1), 0);
        EXPECT_EQ(dst, src);
        for (auto fn : {Create2x2SampledGMD, Create4x4SampledGMD, Create8x8SampledGMD}) {
            // Prefilled with 1, which is none of the tested values, so a cell left unwritten would
            // be noticed.
            Map cells(19 * 11, 1);
            ASSERT_EQ(fn(src.data(), 37, 21, cells.data(), nullptr, nullptr, nullptr, 1), 0);
            // 37 x 21 makes 19 x 11, 10 x 6 and 5 x 3 cells. These include partial right, bottom
            // and corner cells, whose rounding must still return v.
            const uint32_t n = fn == Create2x2SampledGMD ? 19 * 11 : fn == Create4x4SampledGMD ? 10 * 6 : 5 * 3;
            for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(cells[i], v);
        }
        Map mo(64 * 48), lo(64 * 48);
        ASSERT_EQ(ExpandMLGray(src.data(), 37, 21, src.data(), 16, 12, mo.data(), lo.data(), 64, 48, nullptr, nullptr,
                               nullptr, 1),
                  0);
        for (size_t i = 0; i < mo.size(); ++i) ASSERT_TRUE(mo[i] == v && lo[i] == v);
    }
}

TEST(GainTables, GammaTableEnds) {
    double t[5];
    ASSERT_EQ(CreateGammaTab(t, 2, 0.5), 0);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], 1);
    ASSERT_EQ(CreateGammaTab(t, 2, -0.5), 0);
    EXPECT_EQ(t[0], 1);
    ASSERT_EQ(CreateGammaTab(t, 5, -0.5), 0);
    EXPECT_DOUBLE_EQ(t[0], t[1]);
    EXPECT_DOUBLE_EQ(t[2], std::pow(0.5, -0.5));
    EXPECT_EQ(t[4], 1);
    ASSERT_EQ(CreateGammaTab(t, 5, 0), 0);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[3], 1);
    // One entry has no scale (it would write past the table); none, or no table, is refused too.
    t[1] = 7;
    EXPECT_EQ(CreateGammaTab(t, 1, 0.5), -1);
    EXPECT_EQ(t[1], 7);
    EXPECT_EQ(CreateGammaTab(t, 0, 0.5), -1);
    EXPECT_EQ(CreateGammaTab(nullptr, 5, 0.5), -1);
}

// With a gain of 63, column 4 reaches 252 and keeps it, column 5 would reach 315 and gets 51 *
// 1024 = 52224, and column 255 is held to 1024.
TEST(GainTables, RatioTable8LimitsGainsAndLevels) {
    std::vector<double> y(256, 1.0), l(256, 63.0);
    std::vector<uint16_t> t8(65536);
    ASSERT_EQ(CombineRatioTableInt8(t8.data(), y.data(), l.data()), 0);
    struct Cell {
        int row, col;
        uint16_t want;
    } cells[] = {{0, 0, 64512}, {9, 1, 64512}, {9, 4, 64512}, {9, 5, 52224}, {200, 255, 1024}};
    for (const Cell& c : cells) EXPECT_EQ(t8[c.row * 256 + c.col], c.want) << c.row << "," << c.col;
    // Column 0 has no level limit, so a gain of 100 shows the cap of 63 on its own.
    l.assign(256, 100.0);
    ASSERT_EQ(CombineRatioTableInt8(t8.data(), y.data(), l.data()), 0);
    EXPECT_EQ(t8[0], 64512);
    l.assign(256, 1.5);
    ASSERT_EQ(CombineRatioTableInt8(t8.data(), y.data(), l.data()), 0);
    EXPECT_EQ(t8[3 * 256 + 100], 1536);
    EXPECT_EQ(t8[3 * 256 + 255], 1024);
    EXPECT_EQ(CombineRatioTableInt8(t8.data(), nullptr, l.data()), -1);
}

TEST(GainTables, ClipTableSizes) {
    // One entry more than the largest accepted count, filled with -1, so that a refused call can
    // be seen to leave the table untouched.
    std::vector<double> t(65537, -1);
    EXPECT_EQ(SetupClipTab(t.data(), 255), -1);
    EXPECT_EQ(SetupClipTab(t.data(), 65537), -1);
    EXPECT_EQ(t[1], -1);
    ASSERT_EQ(SetupClipTab(t.data(), 65536), 0);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], 65535);
    EXPECT_EQ(t[65535], 1);
    ASSERT_EQ(SetupClipTab(t.data(), 256), 0);
    EXPECT_EQ(t[255], 1);
    EXPECT_EQ(t[5], 51);
}

}  // namespace
