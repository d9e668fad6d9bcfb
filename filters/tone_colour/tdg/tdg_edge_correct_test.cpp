// The edge correction: the two filter families, the mixing by the sense value, the bands and
// the hand-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

#include "filters/tone_colour/tdg/tdg_edge_correct.h"
#include "filters/tone_colour/tdg/tdg_testing.h"
#include "filters/tone_colour/tdg/tdg_workers.h"

namespace {

using namespace tdg_testing;

// Each test starts from the same parameter set, because correctEdge takes its thresholds and
// kernels from the global tdg::g. The worker hooks are shared as well, so TearDown puts them back
// even when an ASSERT has left a test early.
class TdgEdge : public ::testing::Test {
protected:
    static void SetUpTestSuite() { defaults_ = modelSet(3, 300); }
    void SetUp() override { tdg::g = defaults_; }
    void TearDown() override {
        tdg::WorkerHooks& h = tdg::workerHooks();
        h.inlineWorkers = false;
        h.failStarts = 0;
        h.callerDelayMs = 0;
        h.workerDelayMs = 0;
    }
    static TDGParameterVariables defaults_;
};
TDGParameterVariables TdgEdge::defaults_{};

TEST_F(TdgEdge, TheTwoFamiliesRoundAsTheyShould) {
    // 5975 is exactly 239 x 25, yet (5975 + 1) x 2621 >> 16 falls just short and gives 238. The
    // pair pins the one-step difference between the families.
    EXPECT_EQ(filteredVector(5975, 25), 238);
    EXPECT_EQ(filteredPlain(5975, 25), 239);
    // For a total of 16 the reciprocal 4096 is exact, so the families must agree, both round the
    // step from 15 to 16 and past the clamp at 255 x 16.
    for (int S : {0, 1, 15, 16, 17, 255 * 16, 300 * 16}) EXPECT_EQ(filteredVector(S, 16), filteredPlain(S, 16)) << S;
    EXPECT_EQ(filteredVector(-40, 4), 0);
    EXPECT_EQ(filteredVector(401, 2), 200) << "T = 2 divides exactly";
    EXPECT_EQ(filteredVector(77, 1), 77);
}

TEST_F(TdgEdge, TheRowWiseKernelsGiveThePlainKernelsBytes) {
    // The fixed seed makes a failing trial number repeatable.
    std::mt19937 rng(38);
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The totals are 16, 4, 9, 1, 2, 25, 24, -1 and 300. The first three, 25 and 24 take the
    // 16-bit lanes; 1, 2 and -1 have no 16-bit shift; and 300 x 255 is too large for 16-bit sums,
    // so those four use the 32-bit form.
    const TDGKernel kernels[] = {
        {{1, 2, 1, 2, 4, 2, 1, 2, 1}},          {{0, -1, 0, -1, 8, -1, 0, -1, 0}}, {{1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{0, 0, 0, 0, 1, 0, 0, 0, 0}},          {{0, 0, 0, 1, 0, 1, 0, 0, 0}},     {{1, 3, 1, 3, 9, 3, 1, 3, 1}},
        {{-2, -2, -2, -2, 40, -2, -2, -2, -2}}, {{0, 0, 0, 0, -1, 0, 0, 0, 0}},    {{300, 0, 0, 0, 0, 0, 0, 0, 0}}};
    for (int trial = 0; trial < 100; ++trial) {
        // Widths above 1026 need three stretches of 512 pixels or fewer, and the small ones less
        // than a full one. The padding of 0 to 4 bytes gives strides that are not multiples of 3.
        const int w = uniform(3, 1100), h = uniform(3, 9), bpl = 3 * w + uniform(0, 4);
        Bytes src(std::size_t(bpl) * h), sense(src.size());
        for (auto& v : src) v = static_cast<std::uint8_t>(uniform(0, 255));
        // Mostly one value with a few others in some trials: whole stretches that only copy.
        const int flat = trial % 3 == 0 ? 0 : trial % 3 == 1 ? 255 : -1;
        for (auto& v : sense) v = static_cast<std::uint8_t>(flat >= 0 && uniform(0, 999) != 0 ? flat : uniform(0, 255));
        const TDGKernel& k = kernels[trial % 9];
        // The thresholds may be negative, equal, or above 255, so that in some trials one of the
        // branches is out of reach for a byte.
        int lo = uniform(-20, 255), hi = lo + uniform(0, 120);
        if (trial % 10 == 9) hi = lo + (1 << 25);  // a span beyond the reciprocal's reach
        for (int kind = 0; kind < 4; ++kind) {
            // Bit 0 of kind picks the side and bit 1 the rounding family, which gives the four
            // combinations.
            const bool high = kind & 1, vector = kind & 2;
            // Both outputs start filled with 9, so bytes outside the covered area must stay equal
            // too, and a write there by one form alone shows up.
            Bytes fast(src.size(), 9), plain(src.size(), 9);
            const auto run = high ? (vector ? applyFilterOnHighSense_SSE : applyFilterOnHighSense)
                                  : (vector ? applyFilterOnLowSense_SSE : applyFilterOnLowSense);
            // There is room for at least one written row: first is at most h - 3 and count at
            // least 3.
            const int first = uniform(0, h - 3), count = uniform(3, h - first);
            ASSERT_EQ(run(src.data(), fast.data(), sense.data(), bpl, w, h, bpl, lo, hi, k, first, count), 0);
            ASSERT_EQ(tdg::applyFilterReference(high, vector, src.data(), plain.data(), sense.data(), bpl, w, bpl, lo,
                                                hi, k, first, count),
                      0);
            ASSERT_EQ(fast, plain) << "trial " << trial << " kind " << kind;
        }
    }
}

// A 5 x 5 page (3 bytes a pixel) and a sense map of one value; the covered pixels are 1 .. 3.
struct Grid {
    Bytes src, dst, sense;
    int w = 5, h = 5;
    explicit Grid(int senseValue) : src(75), dst(75, 0), sense(75, static_cast<std::uint8_t>(senseValue)) {
        // Source values run from 20 to 219, so none is 0 and an untouched byte of dst can be told
        // from a copied one.
        std::mt19937 rng(2);
        for (auto& v : src) v = static_cast<std::uint8_t>(rng() % 200 + 20);
    }
    // x and y must be 1 to 3, since the eight neighbours are read without a bounds check. Plain
    // division serves as the expectation for both families because the test's kernel has a total
    // of 16, where they agree.
    int filtered(const TDGKernel& k, int x, int y, int c) const {
        int S = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) S += k.c[(j + 1) * 3 + (i + 1)] * src[((y + j) * 5 + (x + i)) * 3 + c];
        return std::clamp(S / k.total(), 0, 255);
    }
};

TEST_F(TdgEdge, SenseValuesChooseBetweenFilteringCopyingAndMixing) {
    const TDGKernel smooth{{1, 2, 1, 2, 4, 2, 1, 2, 1}};
    const struct {
        const char* what;
        int sense, lo, hi;
        bool high;  // the high-sense family
        int kind;   // 0 copy, 1 filtered, 2 mixed
    } cases[] = {
        {"high family, at the lower threshold: copied", 40, 40, 120, true, 0},
        {"high family, above the upper: filtered", 121, 40, 120, true, 1},
        {"high family, between: mixed", 80, 40, 120, true, 2},
        {"low family, above the upper: copied", 121, 40, 120, false, 0},
        {"low family, at the lower: filtered", 40, 40, 120, false, 1},
        {"low family, between: mixed", 80, 40, 120, false, 2},
        {"lower = upper, above: high side filters", 61, 60, 60, true, 1},
        {"lower = upper, at: high side copies", 60, 60, 60, true, 0},
        {"lower = upper, at: low side filters", 60, 60, 60, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool vector : {false, true}) {
            Grid g(c.sense);
            auto fn = c.high ? (vector ? applyFilterOnHighSense_SSE : applyFilterOnHighSense)
                             : (vector ? applyFilterOnLowSense_SSE : applyFilterOnLowSense);
            // Rows are 15 bytes long without padding, and the range of 5 rows from row 0 covers
            // rows 1 to 3.
            ASSERT_EQ(fn(g.src.data(), g.dst.data(), g.sense.data(), 15, 5, 5, 15, c.lo, c.hi, smooth, 0, 5), 0);
            for (int y = 1; y <= 3; ++y)
                for (int x = 1; x <= 3; ++x)
                    for (int ch = 0; ch < 3; ++ch) {
                        const int O = g.src[(y * 5 + x) * 3 + ch], F = g.filtered(smooth, x, y, ch);
                        int want = c.kind == 0 ? O : F;
                        // Integer division drops the fraction, as the kernels do: with O = 100, F
                        // = 51 and sense 80 between 40 and 120 the result is (4000 + 2040) / 80 =
                        // 75.
                        if (c.kind == 2)
                            want = c.high ? (O * (c.hi - c.sense) + F * (c.sense - c.lo)) / (c.hi - c.lo)
                                          : (F * (c.hi - c.sense) + O * (c.sense - c.lo)) / (c.hi - c.lo);
                        ASSERT_EQ(g.dst[(y * 5 + x) * 3 + ch], want) << x << "," << y;
                    }
            EXPECT_EQ(g.dst[0], 0) << "row 0 is not covered";
        }
    }
    Grid g(50);
    EXPECT_EQ(applyFilterOnHighSense(g.src.data(), g.dst.data(), g.sense.data(), 15, 5, 5, 15, 90, 10, smooth, 0, 5),
              -1);
    EXPECT_EQ(std::count(g.dst.begin(), g.dst.end(), 0), 75) << "a reversed pair writes nothing";
}

TEST_F(TdgEdge, BelowOneHundredFiftyDpiThePageIsCopied) {
    // 149 is the highest resolution that is still copied. The zero map would otherwise call for
    // full low-side filtering, so equality with src shows that no pass ran.
    const _TDGIMAGEINFO page = infoOf(40, 30, 149), reduced = infoOf(40, 30, 149);
    Bytes src(40 * 30 * 3), dst(src.size(), 0), mapA(44 * 34 * 3, 0);
    std::mt19937 rng(4);
    for (auto& v : src) v = static_cast<std::uint8_t>(rng());
    ASSERT_EQ(correctEdge(src.data(), dst.data(), mapA.data(), 40, 30, 1, &page, &reduced), 0);
    EXPECT_EQ(dst, src);
}

// The same page through the two bands in every order: a worker, none (inline), a failed start,
// and either side delayed before the hand-off.
TEST_F(TdgEdge, TheBandsGiveTheSameBytesWhateverRunsFirst) {
    const int w = 60, h = 41, f = 2;  // a page a pixel beyond f times the reduced page
    // The page is 121 x 83 and the enlarged map 128 x 90, margins included, so the bands write 44
    // rows each.
    const int W = w * f + 1, H = h * f + 1;
    const _TDGIMAGEINFO page = infoOf(W, H, 300), reduced = infoOf(w, h, 150);
    const Bytes src = officePage("text-page", W / 300.0, H / 300.0, 300);
    Bytes mapA((w + 4) * (h + 4) * 3);
    std::mt19937 rng(9);
    for (auto& v : mapA) v = static_cast<std::uint8_t>(rng());
    Bytes reference;
    tdg::WorkerHooks& hooks = tdg::workerHooks();
    // Mode 0 runs with no hook set and provides the reference. Modes 3 and 4 hold back one side,
    // so that the other reaches its wait first.
    for (int mode = 0; mode < 5; ++mode) {
        SCOPED_TRACE(mode);
        hooks.inlineWorkers = mode == 1;
        hooks.failStarts = mode == 2 ? 1 : 0;
        hooks.callerDelayMs = mode == 3 ? 30 : 0;
        hooks.workerDelayMs = mode == 4 ? 30 : 0;
        Bytes dst(src.size(), 0);
        ASSERT_EQ(correctEdge(src.data(), dst.data(), mapA.data(), w, h, f, &page, &reduced), 0);
        if (mode == 0)
            reference = dst;
        else
            EXPECT_EQ(dst, reference);
        // A count back at 0 shows that mode 2 really used up its failed start and did not simply
        // run with a worker.
        EXPECT_EQ(hooks.failStarts.load(), 0);
    }
    EXPECT_NE(reference, src) << "the page was filtered";
}

TEST_F(TdgEdge, AnOddMapHeightGivesTheWorkerALineMore) {
    // The expected rows follow from half = HE / 2: the caller writes half - 1 rows and the worker
    // half - 1 plus the odd row. HE = 9 gives 3 and 4.
    const struct { int HE, callerRows, workerRows; } cases[] = {{9, 3, 4}, {10, 4, 4}, {45, 21, 22}, {90, 44, 44}};
    for (const auto& c : cases) {
        const TDGEdgeBands b = edgeBandsOf(c.HE);
        // The kernels leave out the first and last row of a band, hence the 2 taken off its count.
        EXPECT_EQ(b.upperCount - 2, c.callerRows) << c.HE;
        EXPECT_EQ(b.lowerCount - 2, c.workerRows) << c.HE;
        // Together the bands cover rows 1 .. H_E - 2, each once.
        EXPECT_EQ(b.upperRow + 1, 1);
        // The row after the caller's last must be the worker's first. A gap would leave a row
        // unwritten, and an overlap would have two threads writing the same one.
        EXPECT_EQ(b.upperRow + b.upperCount - 2 + 1, b.lowerRow + 1) << c.HE;
        EXPECT_EQ(b.lowerRow + b.lowerCount - 2, c.HE - 2) << c.HE;
    }
}

TEST_F(TdgEdge, LowSenseEverywhereEmphasisesOnlyAndHighSenseSmoothsOnly) {
    const int w = 20, h = 15, f = 2, W = 40, H = 30;
    const _TDGIMAGEINFO page = infoOf(W, H, 300), reduced = infoOf(w, h, 150);
    const Bytes src = officePage("dot-screen", W / 300.0, H / 300.0, 300);
    const TDGKernel sharpen{{0, -1, 0, -1, 8, -1, 0, -1, 0}};
    const TDGKernel smooth{{1, 2, 1, 2, 4, 2, 1, 2, 1}};
    // The lower thresholds 64, the upper 192 (the model's set).
    for (const auto& [senseValue, kernel] : {std::pair{0, sharpen}, std::pair{255, smooth}}) {
        // A constant map makes one pass copy and the other filter fully: 0 lies below both lower
        // thresholds, so only the second pass filters, and 255 lies above both upper ones, so only
        // the first does.
        Bytes mapA((w + 4) * (h + 4) * 3, static_cast<std::uint8_t>(senseValue));
        Bytes dst(src.size(), 0);
        ASSERT_EQ(correctEdge(src.data(), dst.data(), mapA.data(), w, h, f, &page, &reduced), 0);
        // Inside, away from the page's border, each pixel is the one kernel over the source.
        for (int y = 2; y < H - 2; ++y)
            for (int x = 2; x < W - 2; ++x)
                for (int c = 0; c < 3; ++c) {
                    int S = 0;
                    for (int j = -1; j <= 1; ++j)
                        for (int i = -1; i <= 1; ++i)
                            S += kernel.c[(j + 1) * 3 + (i + 1)] * src[((y + j) * W + (x + i)) * 3 + c];
                    // The vector rounding is expected, so the test relies on tdg::g_SSEflag being
                    // set. With totals of 4 and 16 the reciprocal is exact.
                    ASSERT_EQ(dst[(y * W + x) * 3 + c], filteredVector(S, kernel.total()))
                        << senseValue << " " << x << "," << y;
                }
    }
}

}  // namespace
