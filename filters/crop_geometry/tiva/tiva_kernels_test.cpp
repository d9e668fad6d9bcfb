// The kernels driven directly on small bands: the window shapes, the dark spot and border-point
// rules of mode 2, the end of a mode-1 run at the median threshold, and the gray bright band.
#include <gtest/gtest.h>

#include <vector>

#include "filters/crop_geometry/tiva/tiva_kernels.h"

namespace {

using namespace tiva;

TEST(TivaWindow, RadiiGiveTheCrossAndTheSquares) {
    struct Case {
        double r;
        int points, extent;
    } cases[] = {{0.5, 5, 1}, {0.99, 5, 1}, {1.9, 9, 1}, {2.0, 25, 2}, {2.5, 25, 2}, {8, 289, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        const Window w = buildWindow(c.r);
        EXPECT_EQ(w.count(), c.points);
        EXPECT_EQ(w.extent, c.extent);
        EXPECT_EQ(w.right.size() + w.noRight.size(), w.all.size());
    }
    const Window cross = buildWindow(0.5);
    for (const Point& p : cross.all) EXPECT_LE(p.dx * p.dx + p.dy * p.dy, 1);
    EXPECT_EQ(cross.border.size(), 4u);  // the centre has all four neighbours
    EXPECT_EQ(buildWindow(2).border.size(), 16u);
}

// A gray band of `n` lines with one kernel destination per line (the band's copy).
struct GrayBand {
    int width, lines;
    std::vector<std::uint8_t> pixels, out;
    std::vector<std::uint8_t*> rows;
    GrayBand(int w, int n, std::uint8_t v, int channels = 1)
        : width(w), lines(n), pixels(std::size_t(w) * n * channels, v), rows(std::size_t(n)) {}
    // The band as the pixels stand, its destination a fresh copy of them.
    Band band(int channels = 1) {
        out = pixels;
        for (int i = 0; i < lines; ++i) rows[std::size_t(i)] = out.data() + std::size_t(i) * width * channels;
        return {pixels.data(), std::size_t(width) * channels, lines, width, rows.data()};
    }
    std::uint8_t& at(int x, int y, int channels = 1, int ch = 0) {
        return pixels[(std::size_t(y) * width + x) * channels + ch];
    }
    std::uint8_t outAt(int x, int y, int channels = 1, int ch = 0) const {
        return out[(std::size_t(y) * width + x) * channels + ch];
    }
};

Lune2ParamRecord spotRecord() {
    Lune2ParamRecord r{};
    r.mode = 2;
    r.spotRadius = 2.0;
    r.darkContrast = 40, r.darkBand = 30, r.darkRepair = 20, r.darkPercent = 50;
    r.brightContrast = 40, r.brightBand = 30, r.brightRepair = 20, r.brightPercent = 50;
    return r;
}

void runAll(const Kernel& k, GrayBand& g, int channels = 1) {
    const Band b = g.band(channels);
    const int e = k.window.extent;
    for (int y = e; y < g.lines - e; ++y) runLine(k, b, y, e, g.width - e);
}

TEST(TivaMode2, ADarkPixelIsReplacedByTheBackgroundMedianUnlessItsBorderIsNotUniform) {
    const Lune2ParamRecord r = spotRecord();
    const Kernel k = prepareKernel(r, Format::Gray8, 11);
    struct Case {
        int spot;
        bool borderDark;
        bool repaired;
    } cases[] = {
        {100, false, true},   // contrast 50 >= 40, above the repair width 20
        {115, false, false},  // contrast 35 below 40
        {100, true, false},   // a border point below M - darkBand
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spot);
        GrayBand g(11, 9, 150);
        g.at(5, 4) = static_cast<std::uint8_t>(c.spot);
        if (c.borderDark) g.at(3, 2) = 110;  // the top-left border point of (5, 4)'s window
        runAll(k, g);
        EXPECT_EQ(g.outAt(5, 4), c.repaired ? 150 : c.spot);
    }
    // The contrast is enough but the spot lies inside the kept band: nothing to repair.
    Lune2ParamRecord wide = r;
    wide.darkRepair = 30, wide.darkBand = 30, wide.darkContrast = 30;
    GrayBand g(11, 9, 150);
    g.at(5, 4) = 120;
    runAll(prepareKernel(wide, Format::Gray8, 11), g);
    EXPECT_EQ(g.outAt(5, 4), 120);
}

TEST(TivaMode2, SixteenBitSamplesAreJudgedByTheirHighBytesAndRepairedTimes257) {
    const Kernel k = prepareKernel(spotRecord(), Format::Gray16, 22);
    std::vector<std::uint16_t> px(11 * 9, 150 * 257 + 3);
    px[4 * 11 + 5] = 100 * 257;
    std::vector<std::uint16_t> out = px;
    std::vector<std::uint8_t*> rows(9);
    for (int i = 0; i < 9; ++i) rows[std::size_t(i)] = reinterpret_cast<std::uint8_t*>(out.data() + i * 11);
    const Band b{reinterpret_cast<const std::uint8_t*>(px.data()), 22, 9, 11, rows.data()};
    for (int y = 2; y < 7; ++y) runLine(k, b, y, 2, 9);
    EXPECT_EQ(out[4 * 11 + 5], 150 * 257);
    EXPECT_EQ(out[3 * 11 + 5], 150 * 257 + 3);
}

TEST(TivaMode2, TheGrayBrightBandIsOneValueNarrowerThanTheColourOne) {
    // A bright spot on a background whose values reach m + brightBand: inside the colour band,
    // outside the gray one, so only the colour spot is repaired.
    Lune2ParamRecord r = spotRecord();
    r.brightPercent = 90;  // 22 of 25: the colour band holds 24, the gray one 12
    for (int channels : {1, 3}) {
        SCOPED_TRACE(channels);
        const Kernel k = prepareKernel(r, channels == 1 ? Format::Gray8 : Format::Rgb24, std::size_t(11) * channels);
        GrayBand g(11, 9, 100, channels);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 11; ++x)
                if ((x + y) % 2) g.at(x, y, channels, channels == 3 ? 1 : 0) = 130;  // m + brightBand
        for (int ch = 0; ch < channels; ++ch) g.at(5, 4, channels, ch) = 200;
        runAll(k, g, channels);
        const std::uint8_t v = g.outAt(5, 4, channels, channels == 3 ? 1 : 0);
        if (channels == 1)
            EXPECT_EQ(v, 200);
        else
            EXPECT_NE(v, 200);
    }
}

TEST(TivaMode1, ARunEndsWithoutAChangeWhereThePixelIsNearItsMedian) {
    Lune2ParamRecord r{};
    r.mode = 1;
    r.nearDistance = 1, r.farDistance = 2, r.edgeThreshold = 60;
    r.clusterStep[0] = r.clusterStep[1] = r.clusterStep[2] = 40;
    r.clusterPercent = 30;
    r.medianRadius = 2.0;
    r.clusterGamma = 1.0;
    for (int threshold : {20, 60}) {
        SCOPED_TRACE(threshold);
        r.medianThreshold = static_cast<std::uint8_t>(threshold);
        const Kernel k = prepareKernel(r, Format::Gray8, 12);
        GrayBand g(12, 9, 100);
        // A step of 30 levels: an edge (3 x 30 x 2 >= 60), but the pixel is 30 from its median.
        for (int y = 0; y < 9; ++y) g.at(6, y) = 130;
        const Band b = g.band();
        runLine(k, b, 4, 2, 10);
        EXPECT_EQ(g.outAt(6, 4), threshold == 20 ? 100 : 130);
    }
}

TEST(TivaValueRanges, FollowTheStepAndTheGamma) {
    const ValueRanges flat = buildValueRanges(16, 1.0);
    ASSERT_EQ(flat.ranges.size(), 241u);
    EXPECT_EQ(flat.ranges[0][0], 0);
    EXPECT_EQ(flat.ranges[0][1], 15);
    EXPECT_EQ(flat.ranges.back()[1], 255);
    const ValueRanges curved = buildValueRanges(16, 2.0);
    EXPECT_GT(curved.ranges[0][1], 15);  // sqrt lifts the dark end
    EXPECT_TRUE(buildValueRanges(0, 1.0).ranges.empty());
}

}  // namespace
