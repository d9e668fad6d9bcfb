// The sensing stages of the adaptive tone filter on generated office pages at 150 dpi (the
// simulator's scenes) and on small hand-made images where a rule needs one pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "filters/tone_colour/tdg/tdg_edge_sense.h"
#include "filters/tone_colour/tdg/tdg_resample.h"
#include "filters/tone_colour/tdg/tdg_ys_sense.h"
#include "filters/tone_colour/tdg/tools/tdg_param_source.h"
#include "sim/scene/scene.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lines are packed, w * 3 bytes without padding, and at() does no range check.
struct Page {
    _TDGIMAGEINFO info{};
    Bytes px;
    std::uint8_t* at(int x, int y) { return px.data() + std::size_t(info.bytesPerLine) * y + x * 3; }
};

_TDGIMAGEINFO infoOf(int w, int h, int dpi = 150) {
    _TDGIMAGEINFO info{};
    info.size = sizeof info;
    info.width = w;
    info.height = h;
    info.bytesPerLine = w * 3;
    info.resolution = info.vResolution = dpi;
    info.samplesPerPixel = 3;
    info.bitsPerSample = 8;
    info.format = 1;
    info.monitorGamma = 2.2;
    return info;
}

Page blank(int w, int h, std::uint8_t v) {
    Page p{infoOf(w, h), Bytes(std::size_t(w) * h * 3, v)};
    return p;
}

// An office page at 150 dpi (the whole letter page, or its top-left w x h pixels), with a little
// sensor noise as a scan has.
Page scene(const char* name, double noise = 2.5, int w = 1275, int h = 1650) {
    // The fixed seed makes the noise, and so the thresholds tested against it, repeat from run to
    // run. The default 1275 x 1650 is 8.5 x 11 inches at 150 dpi.
    sim::scene::Options o;
    o.noise_sigma = noise;
    o.seed = 7;
    auto s = sim::scene::makeScene(name, 8.5, 11.0, o);
    EXPECT_TRUE(s) << name;
    const sim::scene::Window win{0, 0, w, h, 150, 150};
    Page p{infoOf(w, h), Bytes(std::size_t(w) * h * 3)};
    EXPECT_TRUE(sim::scene::renderRows(*s, win, 0, h, sim::scene::Planes::Rgb, p.px.data(), std::size_t(w) * 3));
    return p;
}

class TdgSense : public ::testing::Test {
protected:
    // Builds the parameter block once for the whole suite and keeps a copy of the variables it
    // gives. TDGParamSet needs a work record and a page description, so a minimal one of each is
    // passed.
    static void SetUpTestSuite() {
        std::string error;
        const auto block = tdg_source::buildFile(std::string(QL_MODELS_DIR) + "/sim-ccd2/sim-ccd2.tdg.plist", &error);
        ASSERT_TRUE(block) << error;
        ASSERT_EQ(TDGParamLoadSized(block->data(), block->size()), 0);
        _TDGWORK work{kTDGWorkMagic, nullptr, nullptr};
        const _TDGIMAGEINFO info = infoOf(10, 10);
        ASSERT_EQ(TDGParamSet(&work, &info), 0);
        defaults_ = tdg::g;
        // The loaded block can go now: the tests work from the copied variables.
        TDGParamFree();
    }
    // Tests change tdg::g freely; restoring it here keeps them independent of their order.
    void SetUp() override { tdg::g = defaults_; }
    static TDGParameterVariables defaults_;
};
TDGParameterVariables TdgSense::defaults_{};

// ---- edge sensing ---------------------------------------------------------------------------

TEST_F(TdgSense, DirectivityOfAFlatAreaALineAndTheFrame) {
    // The output starts at 1, a value none of the checks accept for the frame, so a frame left
    // unwritten would show. The outermost pixels lack a full neighbourhood and must be 255 in each
    // channel.
    Page src = blank(9, 7, 200);
    for (int y = 0; y < 7; ++y) std::memset(src.at(4, y), 20, 3);  // a one-pixel dark line
    Page dst = blank(9, 7, 1);
    ASSERT_EQ(makeDirectivityData(src.px.data(), dst.px.data(), 9, 7, 27), 0);
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(dst.at(x, 0)[0], 255);
        EXPECT_EQ(dst.at(x, 6)[2], 255);
    }
    for (int y = 0; y < 7; ++y) {
        EXPECT_EQ(dst.at(0, y)[1], 255);
        EXPECT_EQ(dst.at(8, y)[0], 255);
    }
    // Columns 0 to 2 around this pixel all hold 200, so its surroundings are flat, whereas (4, 3)
    // lies on the dark line.
    const std::uint8_t* flat = dst.at(1, 3);
    EXPECT_TRUE(flat[0] == 255 && flat[1] == 255 && flat[2] == 255);
    EXPECT_LT(dst.at(4, 3)[0], 64) << "a text value on the line";
    EXPECT_EQ(dst.at(4, 3)[1], 0) << "no flatness on the line";
}

TEST_F(TdgSense, EqualThresholdsLeaveTheImageZeroAndTheSensingGoesOn) {
    // Equal low and high thresholds leave no range between them. Both kernels must refuse with -1
    // and write nothing, which the zero count below confirms.
    tdg::g.g_TDG_SE_dirTextThHE = tdg::g.g_TDG_SE_dirTextThLE;
    Page src = scene("text-page", 2.5, 600, 600);
    Bytes dst(src.px.size(), 0);
    EXPECT_EQ(makeDirectivityData(src.px.data(), dst.data(), 600, 600, 600 * 3), -1);
    EXPECT_EQ(makeDirectivityData_SSE(src.px.data(), dst.data(), 600, 600, 600 * 3), -1);
    EXPECT_EQ(std::count(dst.begin(), dst.end(), 0), static_cast<long>(dst.size()));
    Bytes scratch(src.px.size());
    std::uint8_t *a = nullptr, *b = nullptr;
    _TDGIMAGEINFO ia{}, ib{};
    double reliability = -1;
    // The refusal inside isn't passed on: the call returns 0 with both maps allocated and the
    // second one still zero at the byte checked. The caller owns the maps and releases them with
    // std::free.
    ASSERT_EQ(createEdgeSenseData(src.px.data(), src.info, scratch.data(), &a, &ia, &b, &ib, &reliability), 0);
    // The first map has two extra pixels on each side, the frame that the run cuts off again
    // before combining.
    EXPECT_EQ(ia.width, 600 + 4);
    EXPECT_EQ(ia.bytesPerLine, (600 + 4) * 3);
    EXPECT_EQ(ib.width, 600);
    EXPECT_EQ(b[1000], 0);
    EXPECT_EQ(reliability, 1) << "nothing flat: taken as a halftone picture";
    std::free(a);
    std::free(b);
}

TEST_F(TdgSense, TheColourGapFixBlackensTheGrayBetweenBlackAndWhite) {
    tdg::g.g_TDG_ED_SmacFltSize = 2;  // r = 1: the tests must stay inside the image
    // The middle row is black, gray, white, white, black. Its black pixels sit on the image's
    // edge, so neither may start a change.
    Page src = blank(5, 3, 128);
    std::memset(src.at(0, 1), 0, 3);
    std::memset(src.at(2, 1), 255, 3);
    std::memset(src.at(3, 1), 255, 3);
    std::memset(src.at(4, 1), 0, 3);
    Page dst = src;
    EXPECT_EQ(modifyColorGapOfLaplacianFilteredImage(src.px.data(), dst.px.data(), 5, 3, 15), 0);
    // Pixel (0, 1) is black but r = 1 keeps it out; (4, 1) is black with (3, 1) white: no change.
    EXPECT_EQ(dst.px, src.px);
    // Black, gray, white in a row (inside the image): the gray turns black.
    Page row = blank(7, 5, 200);
    // The same black, gray, white trio as above, moved two pixels in from the left edge, where the
    // fix does apply.
    std::memset(row.at(2, 2), 0, 3);
    std::memset(row.at(3, 2), 128, 3);
    std::memset(row.at(4, 2), 255, 3);
    Page out = row;
    // Source and destination are separate buffers that start equal, so a changed pixel can't
    // affect how its neighbours are judged.
    modifyColorGapOfLaplacianFilteredImage(row.px.data(), out.px.data(), 7, 5, 21);
    EXPECT_EQ(out.at(3, 2)[0], 0);
    EXPECT_EQ(out.at(3, 2)[2], 0);
    EXPECT_EQ(out.at(1, 2)[0], 200) << "no black or white two steps to the left";
}

TEST_F(TdgSense, HalftoneReliabilityOfADotScreenAndAFlatPage) {
    // The two scenes stand for the ends of the scale, a screened area and one without a screen.
    // The whole chain is run, page, block minimum and edge sensing, because the reduction decides
    // how much of the dot pattern is left to find.
    for (const auto& [name, expected] : {std::pair{"dot-screen", 1.0}, std::pair{"flat-page", 0.0}}) {
        SCOPED_TRACE(name);
        // Two inches at 300 dpi; the filter senses edges on their block minimum at 150 dpi (k = 2),
        // with its spare row.
        sim::scene::Options o;
        o.noise_sigma = 2.5;
        auto s = sim::scene::makeScene(name, 8.5, 11.0, o);
        Page page{infoOf(600, 600, 300), Bytes(600 * 600 * 3)};
        ASSERT_TRUE(sim::scene::renderRows(*s, {0, 0, 600, 600, 300, 300}, 0, 600, sim::scene::Planes::Rgb,
                                           page.px.data(), 600 * 3));
        const _TDGIMAGEINFO reduced = infoOf(300, 300, 150);
        // 301 rows for a 300-row image: the spare row stays zero, as in the run's own minimum
        // buffer.
        Bytes minimum(std::size_t(300) * 301 * 3);
        ASSERT_EQ(makeMinimumImageDegamma(page.px.data(), &page.info, minimum.data(), &reduced, 2), 0);
        Bytes scratch(std::size_t(300) * 300 * 3);
        std::uint8_t *a = nullptr, *b = nullptr;
        _TDGIMAGEINFO ia{}, ib{};
        // Starts outside the 0 to 1 scale, so a value left unset fails for both scenes.
        double reliability = -1;
        ASSERT_EQ(createEdgeSenseData(minimum.data(), reduced, scratch.data(), &a, &ia, &b, &ib, &reliability), 0);
        EXPECT_DOUBLE_EQ(reliability, expected);
        std::free(a);
        std::free(b);
    }
}

// The pixel's weight is 255 - 55 = 200, so the sums are 200, 20000 and 11000, and the averages
// come back as 100 and 55. The 255 neighbours weigh nothing.
TEST_F(TdgSense, GradationPassesTheThresholdThroughAndAveragesTheRest) {
    // A padded source (radius 1) whose second bytes are 255 except one pixel.
    const int w = 4, h = 3, radius = 1, sw = w + 2, sbpl = sw * 3;
    Bytes src(std::size_t(sbpl) * (h + 2), 255);
    // Two rows down and two pixels in, in source terms, is output (1, 1) once the radius of 1 is
    // taken off. The third byte, 9, must not turn up in the output.
    std::uint8_t* odd = src.data() + sbpl * 2 + 3 * 2;  // output (1, 1)
    odd[0] = 100;
    odd[1] = 55;
    odd[2] = 9;
    Bytes dst(std::size_t(w) * 3 * h, 0);
    ASSERT_EQ(gradateEdgeSensImage(src.data(), dst.data(), w, h, w * 3, sbpl, radius, 1, 255), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = dst.data() + y * w * 3 + x * 3;
            if (x == 1 && y == 1) {
                // Only the pixel itself weighs (255 - 55): its own values come back, third byte repeated.
                EXPECT_EQ(p[0], 100);
                EXPECT_EQ(p[1], 55);
                EXPECT_EQ(p[2], 55);
            } else {
                // The windows of these pixels reach the odd one, but their own second byte is at
                // the threshold, so they pass through without averaging.
                EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << x << "," << y;
            }
        }
}

// The gradation as described: each block's window summed tap by tap when its first pixel needs it.
void gradatePlainly(const std::uint8_t* src, std::uint8_t* dst, int w, int h, int dstBpl, int srcBpl, int radius,
                    int step, int threshold) {
    // A step of 0 is taken as 1; it would otherwise divide by zero in the block index.
    const int s = std::max(step, 1);
    for (int y = 0; y < h; ++y) {
        // The sums are kept for one block at a time and start afresh on each row. -1 matches no
        // block, so the first pixel that needs an average computes it.
        long long cached = -1, W = 0, A0 = 0, A1 = 0;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* P = src + std::ptrdiff_t(srcBpl) * (y + radius) + (x + radius) * 3;
            std::uint8_t* out = dst + std::ptrdiff_t(dstBpl) * y + x * 3;
            std::uint8_t o0 = P[0], o1 = P[1];
            // The pixel's own second byte decides whether it is averaged or copied; its neighbours
            // play no part in that choice.
            if (P[1] < threshold) {
                if (x / s != cached) {
                    // The window is centred on the first pixel of the step x step block, not on
                    // the pixel at hand: with s = 4, pixels 4 to 7 share the window around 4. The
                    // whole block then gets one average.
                    const int ax = (x / s) * s + radius, ay = (y / s) * s + radius;
                    W = A0 = A1 = 0;
                    // Taps start at -radius and go by the step, so they can miss the centre:
                    // radius 5 and step 4 give -5, -1 and 3.
                    for (int dy = -radius; dy <= radius; dy += s)
                        for (int dx = -radius; dx <= radius; dx += s) {
                            const std::uint8_t* q = src + std::ptrdiff_t(srcBpl) * (ay + dy) + (ax + dx) * 3;
                            // The weight is how far the second byte lies below the threshold, and
                            // bytes at or above it weigh 0.
                            const long long wq = std::max(threshold - q[1], 0);
                            W += wq;
                            A0 += q[0] * wq;
                            A1 += q[1] * wq;
                        }
                    cached = x / s;
                }
                // W can be 0 although the pixel itself is below the threshold, since the taps may
                // step over it: radius 1 with step 2 reads -1 and 1. It then keeps its own bytes,
                // and the division by zero is avoided.
                if (W > 0) {
                    o0 = static_cast<std::uint8_t>(A0 / W);
                    o1 = static_cast<std::uint8_t>(A1 / W);
                }
            }
            out[0] = o0;
            // The third output byte repeats the second; the source's third byte isn't used.
            out[1] = out[2] = o1;
        }
    }
}

// Random sizes, radii and steps, with step 0 and radius 0 included. Both outputs start at 1, so a
// pixel that one side leaves unwritten shows up unless its proper value is 1.
TEST_F(TdgSense, TheSeparableGradationGivesThePlainSums) {
    std::mt19937 rng(7);
    // The standard leaves the distribution's method to each library, so a trial number stands for
    // the same case only where the same library is used.
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int trial = 0; trial < 40; ++trial) {
        const int w = uniform(1, 40), h = uniform(1, 20), radius = uniform(0, 5), step = uniform(0, 4);
        // Half of the trials use 255. The others cover the extremes: at 0 no pixel is averaged,
        // and at 256 every pixel is, even one of 255.
        const int threshold = trial % 2 ? 255 : uniform(0, 256);
        const int sw = w + 2 * radius, sbpl = sw * 3 + uniform(0, 3);
        Bytes src(std::size_t(sbpl) * (h + 2 * radius));
        // At least a quarter of the bytes are 255, so windows with little or no weight occur
        // often.
        for (auto& v : src) v = static_cast<std::uint8_t>(uniform(0, 3) == 0 ? 255 : uniform(0, 255));
        Bytes fast(std::size_t(w) * 3 * h, 1), plain(fast.size(), 1);
        ASSERT_EQ(gradateEdgeSensImage(src.data(), fast.data(), w, h, w * 3, sbpl, radius, step, threshold), 0);
        gradatePlainly(src.data(), plain.data(), w, h, w * 3, sbpl, radius, step, threshold);
        ASSERT_EQ(fast, plain) << "trial " << trial;
    }
}

// The gap between the edge pixel's first two bytes stands for the screen strength d, tested
// against 32. Dark pixels change in their first byte only; light ones move towards the edge pixel
// in all three.
TEST_F(TdgSense, CombineCases) {
    // BkTh1 64, BkTh2 128, WhTh1 192, WhTh2 128, LowScrn 32, HghScrn 32.
    struct Case {
        const char* what;
        std::uint8_t ys[3], edge[3], want[3];
    } cases[] = {
        {"dark, screened: y0 raised to (d + y0) / 2", {10, 10, 10}, {200, 100, 0}, {55, 10, 10}},
        {"dark, unscreened: unchanged", {10, 10, 10}, {120, 100, 0}, {10, 10, 10}},
        {"dark-mid, screened: weighted", {100, 90, 90}, {200, 50, 0}, {115, 90, 90}},
        {"bright, screened: halfway to the edge", {200, 200, 200}, {100, 50, 60}, {150, 125, 130}},
        {"bright, unscreened: unchanged", {200, 200, 200}, {100, 90, 60}, {200, 200, 200}},
        {"light-mid, screened: weighted", {160, 160, 160}, {100, 40, 40}, {140, 120, 120}},
        {"middle: unchanged", {128, 100, 100}, {255, 0, 0}, {128, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t ys[3];
        // The function writes into its first argument, so it gets a copy; the table entry is const
        // here.
        std::memcpy(ys, c.ys, 3);
        ASSERT_EQ(combineYSSensedDataAndEdgeSensedData(ys, c.edge, 1, 1, 3), 0);
        EXPECT_EQ(ys[0], c.want[0]);
        EXPECT_EQ(ys[1], c.want[1]);
        EXPECT_EQ(ys[2], c.want[2]);
    }
    // A pixel dark against both thresholds takes case 1 before case 2, and one bright against both
    // case 3 before case 4, so an inconsistent pair (BkTh1 >= BkTh2, WhTh1 <= WhTh2) is never needed.
    tdg::g.g_TDG_CMP_BkTh1 = 100;
    tdg::g.g_TDG_CMP_BkTh2 = 90;
    tdg::g.g_TDG_CMP_WhTh1 = 150;
    tdg::g.g_TDG_CMP_WhTh2 = 160;
    // 95 lies below BkTh1 but not below BkTh2, so it shows that the first test decides: (100 + 95)
    // / 2 is 97. 80 gives 90, and 170 goes halfway to 200, which is 185.
    std::uint8_t pixels[9] = {80, 80, 80, 95, 95, 95, 170, 170, 170};
    const std::uint8_t edges[9] = {200, 100, 0, 200, 100, 0, 200, 100, 0};
    EXPECT_EQ(combineYSSensedDataAndEdgeSensedData(pixels, edges, 3, 1, 9), 0);
    EXPECT_EQ(pixels[0], 90);
    EXPECT_EQ(pixels[3], 97);
    EXPECT_EQ(pixels[6], 185);
    EXPECT_EQ(combineYSSensedDataAndEdgeSensedData(nullptr, edges, 3, 1, 9), -1);
}

// The plain kernel is the reference. Sizes go from 3 x 3, the smallest with an inner pixel, up to
// 42 x 32, with 0 to 4 padding bytes, so widths that don't divide evenly into lanes occur.
TEST_F(TdgSense, TheLaneKernelGivesThePlainKernelsBytes) {
    std::mt19937 rng(11);
    for (int n = 0; n < 100; ++n) {
        const int w = 3 + int(rng() % 40), h = 3 + int(rng() % 30), pad = int(rng() % 5);
        const int bpl = w * 3 + pad;
        // Exactly the image, with no spare row: the lane form reads only each pixel's bytes.
        auto* src = static_cast<std::uint8_t*>(std::malloc(std::size_t(bpl) * h));
        // About three quarters of the bytes stay within 128 to 143 and the rest are free, so both
        // calm and busy neighbourhoods occur.
        for (int i = 0; i < bpl * h; ++i) src[i] = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : 128 + rng() % 16);
        // Both outputs start at zero and are compared whole, so the two kernels must also treat
        // the line padding alike.
        Bytes plain(std::size_t(bpl) * h, 0), lanes(plain.size(), 0);
        ASSERT_EQ(makeDirectivityData(src, plain.data(), w, h, bpl), 0);
        ASSERT_EQ(makeDirectivityData_SSE(src, lanes.data(), w, h, bpl), 0);
        EXPECT_EQ(plain, lanes) << w << " x " << h;
        std::free(src);
    }
    TDGLanes c{}, a{}, b{};
    c.v[0] = 10;
    a.v[0] = 0xFFFF;
    b.v[0] = 0xFFFF;
    EXPECT_EQ(LAPLACIAN(c, a, b).v[0], 0x7FFF) << "the sum saturates before the shift";
    TDGCpuFeatures features;
    // Filled with a non-zero pattern first, so the zero in the reserved word must have been
    // written by _cpuid.
    std::memset(&features, 0xAB, sizeof features);
    EXPECT_EQ(_cpuid(&features), 7);
    EXPECT_EQ(features.word[2], 7u);
    EXPECT_EQ(features.reserved[0], 0u);
}

// ---- luminance and saturation sensing --------------------------------------------------------

TEST_F(TdgSense, TheTextPageMeasuresItsPaperAndItsInk) {
    // The scene reports the paper and ink levels it was drawn with, so the histogram is checked
    // against known values. The ink tolerance is wider, 8 against 2.
    sim::scene::Options o;
    auto truthScene = sim::scene::makeScene("text-page", 8.5, 11.0, o);
    const sim::scene::Truth truth = truthScene->truth();
    const int paper = static_cast<int>(truth.values.at("paper_level"));
    const int ink = static_cast<int>(truth.values.at("ink_level"));
    Page page = scene("text-page");
    _HISTO_DATA histo{};
    ASSERT_EQ(makeHistogram(page.px.data(), &page.info, &histo), 0);
    EXPECT_NEAR(histo.hlPeak, paper, 2);
    EXPECT_NEAR(histo.darkPeak, ink, 8);
    EXPECT_GE(histo.hlLow - histo.paperWhiteStart, tdg::g.g_TDG_MinGrayRange);
    EXPECT_LE(histo.hlEnd, 255);
    EXPECT_NEAR(histo.paperCb, 0, 3);
    EXPECT_NEAR(histo.paperCr, 0, 3);

    // The YS map holds 255 on paper.
    Bytes map(page.px.size(), 0), scratch(page.px.size());
    ASSERT_EQ(createYSSenseData(page.px.data(), &page.info, scratch.data(), &histo, map.data()), 0);
    // Row 1600, pixel 30: 0.2 inch from the left and about 10.7 inches down, in the blank margin.
    // The map starts at zero, so the 255 must have been written.
    const std::uint8_t* margin = map.data() + std::size_t(page.info.bytesPerLine) * 1600 + 30 * 3;
    EXPECT_EQ(margin[0], 255);

    // The cream page: its paper colour is found, not the neutral point.
    Page cream = scene("text-page-cream");
    _HISTO_DATA creamHisto{};
    ASSERT_EQ(makeHistogram(cream.px.data(), &cream.info, &creamHisto), 0);
    // Cream has less blue and a little more red than a gray of the same lightness, hence a
    // negative Cb and a positive Cr.
    EXPECT_LT(creamHisto.paperCb, -5);
    EXPECT_GT(creamHisto.paperCr, 0);
}

TEST_F(TdgSense, TheSampleAreaTurnsItsRatesWithThePage) {
    // Four different rates and four different margins, so any swap between sides changes a result.
    tdg::g.g_TDG_HistoAreaRateTop = 0.1;
    tdg::g.g_TDG_HistoAreaRateBottom = 0.2;
    tdg::g.g_TDG_HistoAreaRateLeft = 0.3;
    tdg::g.g_TDG_HistoAreaRateRight = 0.05;
    tdg::g.g_TDG_HistoAreaMCTop = 1;
    tdg::g.g_TDG_HistoAreaMCBottom = 2;
    tdg::g.g_TDG_HistoAreaMCLeft = 3;
    tdg::g.g_TDG_HistoAreaMCRight = 4;
    const TDGSampleArea upright = tdgSampleArea(100, 200, 150, true);
    EXPECT_EQ(upright.step, 2);
    // The rate takes a share of the side and the margin counts steps: 0.1 * 200 + 1 * 2 = 22. The
    // last row and column are inclusive, hence the - 1.
    EXPECT_EQ(upright.top, 20 + 2);
    EXPECT_EQ(upright.bottomRow, 200 - (40 + 4) - 1);
    EXPECT_EQ(upright.left, 30 + 6);
    EXPECT_EQ(upright.rightColumn, 100 - (5 + 8) - 1);
    // On a landscape page the rates move round by one side but the margins stay where they are:
    // the top is 0.3 * 100 + 1 * 2 = 32.
    const TDGSampleArea landscape = tdgSampleArea(200, 100, 150, true);
    EXPECT_EQ(landscape.top, 30 + 2) << "the left rate on the height";
    EXPECT_EQ(landscape.bottomRow, 100 - (5 + 4) - 1);
    EXPECT_EQ(landscape.left, 20 + 6) << "the top rate on the width, the left margin";
    EXPECT_EQ(landscape.rightColumn, 200 - (40 + 8) - 1);
    // At 50 dpi the step comes out as 0, and the last argument decides whether it is raised to 1.
    EXPECT_EQ(tdgSampleArea(100, 200, 50, true).step, 1);
    EXPECT_EQ(tdgSampleArea(100, 200, 50, false).step, 0);
    // Margins beyond the page leave an empty area, never one outside it.
    tdg::g.g_TDG_HistoAreaRateTop = 0.9;
    tdg::g.g_TDG_HistoAreaRateBottom = 0.9;
    // The top is 180 + 2 = 182 and the bottom row 200 - 184 - 1 = 15, so a loop from top to bottom
    // row doesn't run. The bounds themselves stay inside the page.
    const TDGSampleArea empty = tdgSampleArea(100, 200, 150, true);
    EXPECT_GT(empty.top, empty.bottomRow);
    EXPECT_GE(empty.top, 0);
    EXPECT_LE(empty.top, 200);
    Page page = blank(100, 200, 240);
    _HISTO_DATA histo{};
    ASSERT_EQ(makeHistogram(page.px.data(), &page.info, &histo), 0);
    EXPECT_EQ(histo.paperCb, 0) << "no sample: the neutral paper";
    EXPECT_EQ(histo.paperCr, 0);
}

TEST_F(TdgSense, ChromaTiesGoToTheLowestIndexes) {
    // Two paper colours with equal counts: the one of the lower Cb index wins.
    tdg::g.g_TDG_HistoAreaRateTop = tdg::g.g_TDG_HistoAreaRateBottom = 0;
    tdg::g.g_TDG_HistoAreaRateLeft = tdg::g.g_TDG_HistoAreaRateRight = 0;
    tdg::g.g_TDG_HistoAreaMCTop = tdg::g.g_TDG_HistoAreaMCBottom = 0;
    tdg::g.g_TDG_HistoAreaMCLeft = tdg::g.g_TDG_HistoAreaMCRight = 0;
    // With all margins at zero the whole page is sampled. The colours change every two columns,
    // which matches the step of 2 at 150 dpi, so each gets 5 of the 10 samples in a row and the
    // counts tie.
    Page page = blank(20, 40, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x) {
            std::uint8_t* p = page.at(x, y);
            const bool bluish = (x / 2) % 2 == 0;
            p[0] = bluish ? 230 : 250;
            p[1] = 240;
            p[2] = bluish ? 255 : 220;
        }
    _HISTO_DATA histo{};
    ASSERT_EQ(makeHistogram(page.px.data(), &page.info, &histo), 0);
    // Bluish: Cb positive; yellowish: Cb negative, the lower index.
    EXPECT_LT(histo.paperCb, 0);
}

// A reddish pixel turns gray when it has a bright pixel above and a dark one below, the pattern of
// colour misalignment at the top of a stroke. Each column of the small image changes one
// condition.
TEST_F(TdgSense, FringeRules) {
    _HISTO_DATA histo{};
    histo.paperWhiteStart = 200;
    // Column 0: bright above a reddish pixel above dark: gray. Column 1: dark above it: kept.
    // Column 2: paper white in the middle: kept. Column 3: a gray pixel: kept.
    Page src = blank(4, 3, 250);
    const std::uint8_t red[3] = {205, 80, 70}, dark[3] = {20, 20, 20};
    for (int x = 0; x < 4; ++x) std::memcpy(src.at(x, 2), dark, 3);
    std::memcpy(src.at(0, 1), red, 3);
    std::memcpy(src.at(1, 0), dark, 3);
    std::memcpy(src.at(1, 1), red, 3);
    std::memset(src.at(3, 1), 100, 3);
    Page dst = blank(4, 3, 0);
    ASSERT_EQ(makeSMACImageOriginal(src.px.data(), dst.px.data(), &src.info, &histo), 0);
    // The gray is the pixel's own luminance: (615 + 480 + 70) / 10 = 116. That is below the paper
    // white start of 200, so the pixel doesn't count as paper.
    const int y = (3 * 205 + 6 * 80 + 70) / 10;
    EXPECT_EQ(dst.at(0, 1)[0], y);
    EXPECT_EQ(dst.at(0, 1)[2], y);
    EXPECT_EQ(std::memcmp(dst.at(1, 1), red, 3), 0);
    EXPECT_EQ(dst.at(2, 1)[0], 250);
    EXPECT_EQ(dst.at(3, 1)[0], 100);
    // The first row has nothing above it and must be copied as it is; dst starts at zero, so a
    // skipped row would show.
    EXPECT_EQ(std::memcmp(dst.at(0, 0), src.at(0, 0), 3), 0);

    // The fringe page at 150 dpi: after the fix no reddish pixel sits right above a stroke.
    Page page = scene("colour-fringe", 0);
    _HISTO_DATA pageHisto{};
    ASSERT_EQ(makeHistogram(page.px.data(), &page.info, &pageHisto), 0);
    Page fixed = blank(1275, 1650, 0);
    ASSERT_EQ(makeSMACImageOriginal(page.px.data(), fixed.px.data(), &page.info, &pageHisto), 0);
    int reddishBefore = 0, reddishAfter = 0, paperChanged = 0;
    // Leaves out the first and last rows, which lack a neighbour on one side.
    for (int yy = 1; yy < 1649; ++yy)
        for (int x = 0; x < 1275; ++x) {
            const std::uint8_t* b = page.at(x, yy);
            const std::uint8_t* a = fixed.at(x, yy);
            reddishBefore += b[0] > b[1] + 40 ? 1 : 0;
            reddishAfter += a[0] > a[1] + 40 ? 1 : 0;
            if ((3 * b[0] + 6 * b[1] + b[2]) / 10 >= pageHisto.paperWhiteStart && std::memcmp(a, b, 3) != 0)
                ++paperChanged;
        }
    // Makes sure the page has a fringe to remove; without it the comparison below could pass on an
    // empty count.
    EXPECT_GT(reddishBefore, 1000);
    EXPECT_LT(reddishAfter, reddishBefore / 10);
    EXPECT_EQ(paperChanged, 0);
}

// Only the second form of the table fails for this level. SenseYS fails in turn, but
// createYSSenseData still returns 0 and the map keeps what it held, so callers such as the run
// must pass in a zeroed map.
TEST_F(TdgSense, APaperWhiteStartOf255FailsTheSenseAndLeavesTheMapZero) {
    _HISTO_DATA histo{};
    histo.paperWhiteStart = 255;
    histo.hlLow = 250;
    std::uint8_t table[256];
    ASSERT_EQ(calcYReliability(table, &histo, 0), 0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], 255);
    EXPECT_EQ(calcYReliability(table, &histo, 1), -1);
    Page page = blank(8, 8, 128);
    Bytes map(page.px.size(), 0);
    std::vector<Bytes> rowStore(256, Bytes(256, 0));
    std::uint8_t* rows[256];
    // SenseYS takes an array of row pointers. rowStore owns the rows and must outlive the call.
    for (int i = 0; i < 256; ++i) rows[i] = rowStore[i].data();
    EXPECT_EQ(SenseYS(page.px.data(), map.data(), 8, 8, 24, table, rows, &histo), -1);
    EXPECT_EQ(std::count(map.begin(), map.end(), 0), static_cast<long>(map.size()));
    Bytes scratch(page.px.size());
    EXPECT_EQ(createYSSenseData(page.px.data(), &page.info, scratch.data(), &histo, map.data()), 0);
    EXPECT_EQ(std::count(map.begin(), map.end(), 0), static_cast<long>(map.size()));
}

TEST_F(TdgSense, FewGrayCharacterPixelsGiveTheDarkEndAsShadow) {
    Page page = blank(200, 300, 128);
    Page sense = blank(200, 300, 255), edge = blank(200, 300, 255);
    // A handful of gray, dark, unedged pixels: fewer than TDG_BlackCharHisto1.
    for (int k = 0; k < 20; ++k) {
        std::memset(sense.at(50 + k, 100), 10, 3);
        std::memset(edge.at(50 + k, 100), 10, 3);
    }
    _HISTO_DATA histo{};
    histo.darkEnd = 17;
    // A start value different from darkEnd, so the test can tell that the fallback was written and
    // not just left over.
    histo.blackCharShadow = 99;
    ASSERT_EQ(calcBlackCharShadow(sense.px.data(), edge.px.data(), page.px.data(), &page.info, &histo), 0);
    EXPECT_EQ(histo.blackCharShadow, 17);
    // Many of them, all of level 40: the shadow comes from their histogram.
    for (int y = 60; y < 240; ++y)
        for (int x = 40; x < 160; ++x) {
            std::memset(sense.at(x, y), 10, 3);
            std::memset(edge.at(x, y), 10, 3);
            std::memset(page.at(x, y), 40, 3);
        }
    ASSERT_EQ(calcBlackCharShadow(sense.px.data(), edge.px.data(), page.px.data(), &page.info, &histo), 0);
    // A range instead of one value: the shadow must lie between the dark end, 17, and just above
    // the characters' level of 40.
    EXPECT_GE(histo.blackCharShadow, 17);
    EXPECT_LE(histo.blackCharShadow, 45);
    _TDGIMAGEINFO skewed = page.info;
    // Unequal horizontal and vertical resolutions are refused. The reduced record of a run has
    // both equal.
    skewed.vResolution = 300;
    EXPECT_EQ(calcBlackCharShadow(sense.px.data(), edge.px.data(), page.px.data(), &skewed, &histo), -1);
}

}  // namespace
