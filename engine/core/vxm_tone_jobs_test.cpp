// Jobs 6 to 11: the brightness and contrast table, the box sharpen and smooth against direct
// window means, the spot fill and the bright-colour lift, and the histories of jobs 6 and 7 and
// of job 11 through the interface and the host object's run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/vxm_host.h"
#include "engine/core/vxm_tone_jobs.h"
#include "engine/facegen/facegen.h"

namespace vxm {
namespace {

// Returns 0 when nothing is thrown; an exception of another type passes through and fails the
// test.
template <class F>
uint32_t CodeOf(F&& f) {
    try {
        f();
    } catch (const VXMException& e) {
        return e.code();
    }
    return 0;
}

// The sampler is a plain function pointer, so only lambdas without captures can be passed.
void Fill(VXMImagesRAW8_8& img, int32_t w, int32_t h, uint16_t (*sample)(int32_t x, int32_t y, int ch)) {
    img.Create(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch) img.Row(y)[3 * x + ch] = sample(x, y, ch);
}

void Random(VXMImagesRAW8_8& img, int32_t w, int32_t h, uint64_t seed) {
    facegen::Rng rng(seed);
    img.Create(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < 3 * w; ++x) img.Row(y)[x] = static_cast<uint16_t>(rng.below(65281));
}

void Copy(const VXMImage_sRAW8_8& from, VXMImagesRAW8_8& to) {
    to.Create(from.width, from.height);
    // Six bytes a pixel, three 16-bit channels. Copying row by row through Row assumes nothing
    // about how far apart the rows lie.
    for (int32_t y = 0; y < from.height; ++y) std::memcpy(to.Row(y), from.Row(y), static_cast<size_t>(from.width) * 6);
}

// Takes the size from a alone, so b must be at least as large.
bool Equal(const VXMImage_sRAW8_8& a, const VXMImage_sRAW8_8& b) {
    for (int32_t y = 0; y < a.height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), static_cast<size_t>(a.width) * 6) != 0) return false;
    return true;
}

std::vector<uint16_t> Table(int32_t contrast, int32_t brightness) {
    VXMBufferRecord record;
    MakeBrightContrastTable(contrast, brightness, record);
    const uint16_t* t = LevelTable(record);
    // The entries are copied out, so the result does not depend on the life of the local record.
    return std::vector<uint16_t>(t, t + 65536);
}

TEST(VXMToneJobsTest, BrightnessAndContrastTable) {
    const std::vector<uint16_t> identity = Table(0, 0);
    for (int32_t i = 0; i < 65536; ++i) ASSERT_EQ(identity[static_cast<size_t>(i)], std::min(i, 65280)) << i;
    // 100 levels of 256 are 25600, added to entry 0 here and taken from entry 65280 on the next
    // line.
    EXPECT_EQ(Table(0, 100)[0], 25600);
    EXPECT_EQ(Table(0, -100)[65280], 65280 - 25600);
    // Contrast 100 is a hard step at the middle, -100 a flat middle gray.
    const std::vector<uint16_t> step = Table(100, 0), flat = Table(-100, 0);
    // Entry 32767 is one below the middle: -1 * 65536 / 1 falls far under 0 and is clamped. Entry
    // 32769 goes to the top in the same way, and only 32768 itself stays put.
    EXPECT_EQ(step[32767], 0);
    EXPECT_EQ(step[32768], 32768);
    EXPECT_EQ(step[32769], 65280);
    EXPECT_TRUE(std::all_of(flat.begin(), flat.end(), [](uint16_t v) { return v == 32768; }));
    // A mild pair: steeper about the middle, lifted by 10 levels first.
    const std::vector<uint16_t> pair = Table(50, 10);
    // 32768 - 2560 plus the lift of 10 * 256 lands exactly on the middle, the fixed point of the
    // contrast.
    EXPECT_EQ(pair[32768 - 2560], 32768);
    // Contrast 50 has a gain just under 2: the entries are 52351 and 32353, so a distance of 10000
    // becomes 19998, above the bound of 19000.
    EXPECT_GT(pair[40000] - pair[30000], 10000 * 19 / 10);

    VXMBufferRecord record;
    // Each pair has one value outside -100..100, so both arguments are checked on their own.
    for (const auto& cb : {std::pair{101, 0}, std::pair{0, -101}, std::pair{-200, 0}}) {
        const int c = cb.first, b = cb.second;
        EXPECT_EQ(CodeOf([&] { MakeBrightContrastTable(c, b, record); }), 3u) << c << " " << b;
    }
}

TEST(VXMToneJobsTest, RadiusOfALevel) {
    // The cases reach each branch: 12000 x 16000 at level 10 scales to 100 and is cut to 90, 100 x
    // 80 at level 3 scales to 0 and falls back to the level, and 2400 x 3600 at level 1 gives the
    // scaled 2.
    struct Case {
        int32_t w, h, level, radius;
    } cases[] = {{1600, 1200, 5, 5}, {6400, 4800, 10, 40}, {12000, 16000, 10, 90},
                 {100, 80, 3, 3},    {2400, 3600, 1, 2},   {4800, 3600, 10, 30}};
    for (const Case& c : cases)
        EXPECT_EQ(BoxRadius(c.w, c.h, c.level), c.radius) << c.w << "x" << c.h << " level " << c.level;
}

// The window sums of a summed-area table: the direct mean of every clipped window.
TEST(VXMToneJobsTest, RunningSumsEqualDirectWindowMeans) {
    VXMImagesRAW8_8 src, smooth, sharp;
    Random(src, 211, 197, 7);
    // One column and one row more than the picture: they stay 0, so windows that begin at x = 0 or
    // y = 0 need no special case.
    std::vector<int64_t> sat(static_cast<size_t>(212) * 198 * 3, 0);
    auto at = [&](int32_t x, int32_t y, int ch) -> int64_t& {
        return sat[(static_cast<size_t>(y) * 212 + x) * 3 + ch];
    };
    // Entry (x + 1, y + 1) sums all samples above and to the left, the pixel included; the corner
    // counted twice is taken off once.
    for (int32_t y = 0; y < 197; ++y)
        for (int32_t x = 0; x < 211; ++x)
            for (int ch = 0; ch < 3; ++ch)
                at(x + 1, y + 1, ch) = src.Row(y)[3 * x + ch] + at(x, y + 1, ch) + at(x + 1, y, ch) - at(x, y, ch);
    // Radius 1 is nearly all interior, while at 90 only columns 91 to 120 run through the filter's
    // unclipped loop, so both the edge loops and the interior loop are compared.
    for (int32_t r : {1, 40, 90}) {
        SCOPED_TRACE(r);
        smooth.Create(211, 197);
        sharp.Create(211, 197);
        BoxFilter(src, smooth, r, false, nullptr, nullptr);
        BoxFilter(src, sharp, r, true, nullptr, nullptr);
        // Mismatches are counted and checked once per radius, which avoids a message for each
        // wrong sample.
        int wrong = 0;
        for (int32_t y = 0; y < 197; ++y)
            for (int32_t x = 0; x < 211; ++x) {
                // x1 and y1 are exclusive ends, matching the shifted table, so their differences
                // give the clipped window's size directly.
                const int32_t x0 = std::max(0, x - r), x1 = std::min(210, x + r) + 1;
                const int32_t y0 = std::max(0, y - r), y1 = std::min(196, y + r) + 1;
                const int64_t n = static_cast<int64_t>(x1 - x0) * (y1 - y0);
                for (int ch = 0; ch < 3; ++ch) {
                    const int64_t m = (at(x1, y1, ch) - at(x0, y1, ch) - at(x1, y0, ch) + at(x0, y0, ch)) / n;
                    const int64_t v = src.Row(y)[3 * x + ch];
                    // The mean is compared unclamped, which holds while the source samples stay at
                    // or below 65280.
                    wrong += smooth.Row(y)[3 * x + ch] != m;
                    wrong += sharp.Row(y)[3 * x + ch] != std::clamp<int64_t>(2 * v - m, 0, 65280);
                }
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(VXMToneJobsTest, FlatPicturesStayFlat) {
    VXMImagesRAW8_8 flat, out;
    // The channels hold 20000, 40000 and 60000. Each mean equals its value exactly, so a quotient
    // that came out a hair low and was truncated would show here as 19999.
    Fill(flat, 97, 61, [](int32_t, int32_t, int ch) { return static_cast<uint16_t>((ch + 1) * 20000); });
    for (int32_t level : {1, 4, 10}) {
        out.Create(97, 61);
        ApplyBoxSharpen(flat, out, level, nullptr, nullptr);
        EXPECT_TRUE(Equal(flat, out)) << "sharpen " << level;
        out.Create(97, 61);
        ApplyBoxSmooth(flat, out, level, nullptr, nullptr);
        EXPECT_TRUE(Equal(flat, out)) << "smooth " << level;
    }
    // 0 and 11 are the nearest levels outside the accepted range.
    EXPECT_EQ(CodeOf([&] { ApplyBoxSharpen(flat, out, 0, nullptr, nullptr); }), 3u);
    EXPECT_EQ(CodeOf([&] { ApplyBoxSmooth(flat, out, 11, nullptr, nullptr); }), 3u);
}

struct Answers {
    std::vector<int32_t> percents;
    // Above any percentage the filter reports, so by default each answer is true.
    int32_t stopAt = 1000;
};
// Records the percentage before deciding, so the last entry is the one that was refused.
bool Answer(int32_t percent, void* data) {
    auto* a = static_cast<Answers*>(data);
    a->percents.push_back(percent);
    return percent < a->stopAt;
}

TEST(VXMToneJobsTest, ProgressReportsAndAFalseAnswerLeavesThePicture) {
    VXMImagesRAW8_8 src, out;
    Random(src, 120, 300, 3);
    Answers all;
    out.Create(120, 300);
    ApplyBoxSharpen(src, out, 3, Answer, &all);
    EXPECT_FALSE(Equal(src, out));
    ASSERT_FALSE(all.percents.empty());
    EXPECT_EQ(all.percents.back(), 100);
    // Sorted and without equal neighbours means strictly rising. With 300 rows, rows 3 and 5 both
    // come to 1 percent, so repeats would appear if they were not held back.
    EXPECT_TRUE(std::is_sorted(all.percents.begin(), all.percents.end()));
    EXPECT_EQ(std::adjacent_find(all.percents.begin(), all.percents.end()), all.percents.end())
        << "one report a percent";

    // 0 refuses the first report, 50 stops midway at row 151, and 100 refuses the last report,
    // when all rows have already been written.
    for (int32_t stopAt : {0, 50, 100}) {
        Answers stop;
        stop.stopAt = stopAt;
        Copy(src, out);
        ApplyBoxSharpen(src, out, 3, Answer, &stop);
        EXPECT_TRUE(Equal(src, out)) << stopAt;
        EXPECT_EQ(stop.percents.back(), stopAt) << "the first answer of false ends the step";
    }
}

// A gray picture with a dark disc at (cx, cy).
void Spotted(VXMImagesRAW8_8& img, int32_t w, int32_t h, std::initializer_list<std::pair<int32_t, int32_t>> spots,
             int32_t spotRadius) {
    img.Create(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            bool dark = false;
            // The rim counts as part of the disc, and several discs combine by or.
            for (auto [cx, cy] : spots) dark |= (x - cx) * (x - cx) + (y - cy) * (y - cy) <= spotRadius * spotRadius;
            // Each channel has its own background, 150, 160 and 170, so mixed-up channels would be
            // noticed.
            for (int ch = 0; ch < 3; ++ch)
                img.Row(y)[3 * x + ch] = static_cast<uint16_t>(dark ? 20 * 256 : (150 + 10 * ch) * 256);
        }
}

// Averages the first channel only, in 8-bit levels, over a disc with its rim.
double DiscMean(const VXMImage_sRAW8_8& img, int32_t cx, int32_t cy, int32_t r) {
    double sum = 0;
    int n = 0;
    for (int32_t y = cy - r; y <= cy + r; ++y)
        for (int32_t x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) sum += img.Row(y)[3 * x] / 256.0, ++n;
    return sum / n;
}

TEST(VXMToneJobsTest, SpotFill) {
    VXMImagesRAW8_8 src, out;
    Spotted(src, 64, 48, {{30, 20}}, 4);
    Copy(src, out);
    // The circle of radius 8 is wider than the dark disc of 4, so the pixels averaged from outside
    // it are all background.
    ApplySpotFill(src, out, {30, 20, 8});
    EXPECT_EQ(out.Row(20)[3 * 30], 150 * 256) << "the centre takes the colour around it";
    EXPECT_EQ(out.Row(20)[3 * 30 + 2], 170 * 256);
    // The dark value returns with weight d^2 / 64, at most 0.25 at distance 4, so the disc
    // averages about 134 instead of 20.
    EXPECT_GT(DiscMean(out, 30, 20, 4), 120);
    // Column 38 is 8 pixels from the centre, where the source's weight is 1.
    EXPECT_EQ(out.Row(20)[3 * 38], src.Row(20)[3 * 38]) << "the rim keeps the source";

    // Radius 1 on the right border leaves a working radius of 0: nothing changes.
    Random(src, 40, 30, 5);
    Copy(src, out);
    ApplySpotFill(src, out, {39, 10, 1});
    EXPECT_TRUE(Equal(src, out));
    Copy(src, out);
    // The same for the bottom border: 29 + 1 equals the height of 30.
    ApplySpotFill(src, out, {10, 29, 1});
    EXPECT_TRUE(Equal(src, out));

    // In order: a centre left of the picture, one below it, a circle over the left, top and right
    // borders, radius 0, a radius above the short side, and a circle over the bottom border.
    const VXMSpotCircle outside[] = {{-1, 10, 1}, {10, 31, 1}, {5, 10, 6},   {10, 5, 6},
                                     {38, 10, 3}, {10, 10, 0}, {10, 10, 31}, {10, 27, 4}};
    for (const VXMSpotCircle& c : outside)
        EXPECT_EQ(CodeOf([&] { ApplySpotFill(src, out, c); }), 3u) << c.cx << "," << c.cy << " r " << c.radius;
}

TEST(VXMToneJobsTest, BrightLiftGrowsWithTheColourProduct) {
    VXMImagesRAW8_8 src, out;
    src.Create(3, 1);
    // The fraction 99 of the first sample must vanish, because the lift works on whole levels.
    const uint16_t in[9] = {128 * 256 + 99, 128 * 256, 128 * 256, 255 * 256, 255 * 256,
                            255 * 256,      200 * 256, 10 * 256,  0};
    // One memcpy is enough because the picture has a single row.
    std::memcpy(src.pixels, in, sizeof in);
    out.Create(3, 1);
    ApplyBrightLift(src, out, 10);
    // 128^3 x 10 / 2^21 = 10; 255 stays; a black channel lifts nothing.
    const uint16_t expected[9] = {138 * 256, 138 * 256, 138 * 256, 255 * 256, 255 * 256,
                                  255 * 256, 200 * 256, 10 * 256,  0};
    EXPECT_TRUE(std::equal(expected, expected + 9, out.pixels));
    EXPECT_EQ(CodeOf([&] { ApplyBrightLift(src, out, 0); }), 3u);
}

// ---- Through the interface and the host object.

struct Engine {
    // The handle's initializer runs before this body, although it is declared last, so VXMCreate
    // is given an initialised handle.
    Engine() { handle.context = VXMCreate(&handle); }
    ~Engine() { VXMDestroy(handle.context); }
    // One run of the host object over an 8-bit picture; the output's first channels.
    std::vector<uint8_t> Run(const std::vector<uint8_t>& rgba, int32_t w, int32_t h) {
        // The input is copied because the lent buffers are not const; both vectors must stay alive
        // until the run has ended.
        std::vector<uint8_t> in = rgba, out(rgba.size(), 0);
        VXMImagesRGBA8_0 source, destination;
        source.Lend(in.data(), w, h);
        destination.Lend(out.data(), w, h);
        VXM host;
        EXPECT_TRUE(host.Process8(&handle, &source, &destination)) << host.errorCode;
        return out;
    }
    VXMHandle handle{nullptr, 0};
};

TEST(VXMToneJobsHistoryTest, JobsSixAndSevenMakeOneTableTogether) {
    // One pixel for each 8-bit level, so a single run reads the table at all 256 whole levels.
    std::vector<uint8_t> ramp(256 * 4);
    for (int i = 0; i < 256; ++i) ramp[4 * i] = ramp[4 * i + 1] = ramp[4 * i + 2] = static_cast<uint8_t>(i);
    auto expect = [&](const std::vector<uint8_t>& out, int32_t contrast, int32_t brightness) {
        const std::vector<uint16_t> t = Table(contrast, brightness);
        int wrong = 0;
        for (int i = 0; i < 256; ++i)
            wrong += out[4 * i] != t[static_cast<size_t>(i) * 256] >> 8 || out[4 * i + 2] != out[4 * i];
        return wrong;
    };
    Engine e;
    VXMSetJob6(&e.handle, 40);
    // The setter takes an unsigned value; MakeToneCurve casts it back to -30.
    VXMSetJob7(&e.handle, static_cast<uint32_t>(-30));
    EXPECT_EQ(expect(e.Run(ramp, 256, 1), 40, -30), 0);
    VXMUndoJob7(&e.handle);
    EXPECT_EQ(expect(e.Run(ramp, 256, 1), 40, 0), 0) << "job 6 alone after job 7's undo";
    VXMRedoJob7(&e.handle);
    EXPECT_EQ(expect(e.Run(ramp, 256, 1), 40, -30), 0);
    VXMUndoJob6(&e.handle);
    EXPECT_EQ(expect(e.Run(ramp, 256, 1), 0, -30), 0) << "job 7 alone after job 6's undo";
    VXMDisableJob7(&e.handle);
    // Two runs in a row must agree, so a run may leave nothing behind that changes the next.
    EXPECT_EQ(e.Run(ramp, 256, 1), e.Run(ramp, 256, 1));
    EXPECT_EQ(expect(e.Run(ramp, 256, 1), 0, 0), 0) << "neither job in force";
    EXPECT_EQ(e.handle.error, 0u);
}

TEST(VXMToneJobsHistoryTest, TwoSpotCirclesAndAnUndo) {
    // The spots lie 160 pixels apart, so a circle of radius 12 around one never reaches the other.
    VXMImagesRAW8_8 drawn;
    Spotted(drawn, 320, 240, {{80, 120}, {240, 120}}, 5);
    std::vector<uint8_t> rgba(static_cast<size_t>(320) * 240 * 4);
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x)
            for (int ch = 0; ch < 3; ++ch)
                rgba[(static_cast<size_t>(y) * 320 + x) * 4 + ch] = static_cast<uint8_t>(drawn.Row(y)[3 * x + ch] >> 8);
    // A mean below 100 counts as dark: the spot was drawn at 20 and its surroundings at 150 in
    // this channel.
    auto spotDark = [&](const std::vector<uint8_t>& out, int32_t cx) {
        double sum = 0;
        int n = 0;
        for (int32_t y = 115; y <= 125; ++y)
            for (int32_t x = cx - 5; x <= cx + 5; ++x)
                if ((x - cx) * (x - cx) + (y - 120) * (y - 120) <= 25)
                    sum += out[(static_cast<size_t>(y) * 320 + x) * 4], ++n;
        return sum / n < 100;
    };
    Engine e;
    // Centre x, centre y and radius; 12 stays under FillSpot's cap of 240 / 16 = 15.
    const int32_t first[3] = {80, 120, 12}, second[3] = {240, 120, 12};
    VXMSetJob11(&e.handle, first);
    std::vector<uint8_t> out = e.Run(rgba, 320, 240);
    EXPECT_FALSE(spotDark(out, 80));
    EXPECT_TRUE(spotDark(out, 240));
    // The second circle joins the first instead of replacing it, so both spots must be gone after
    // this run.
    VXMSetJob11(&e.handle, second);
    out = e.Run(rgba, 320, 240);
    EXPECT_FALSE(spotDark(out, 80));
    EXPECT_FALSE(spotDark(out, 240));
    VXMUndoJob11(&e.handle);
    out = e.Run(rgba, 320, 240);
    EXPECT_FALSE(spotDark(out, 80));
    EXPECT_TRUE(spotDark(out, 240)) << "after the undo only the first circle";
    EXPECT_EQ(e.handle.error, 0u);
}

TEST(VXMToneJobsHistoryTest, SmoothSharpenAndLiftThroughARun) {
    std::vector<uint8_t> rgba(static_cast<size_t>(120) * 90 * 4);
    facegen::Rng rng(11);
    // Each fourth byte is 0, so the comparison of whole buffers below also covers that byte.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = i % 4 == 3 ? 0 : static_cast<uint8_t>(60 + rng.below(120));
    Engine e;
    const std::vector<uint8_t> plain = e.Run(rgba, 120, 90);
    EXPECT_EQ(plain, rgba) << "no job, no change";
    VXMSetJob9(&e.handle, 5);
    const std::vector<uint8_t> smooth = e.Run(rgba, 120, 90);
    // Smoothing is switched off first, so the sharpened picture comes from sharpening alone.
    VXMDisableJob9(&e.handle);
    VXMSetJob8(&e.handle, 5);
    const std::vector<uint8_t> sharp = e.Run(rgba, 120, 90);
    // The variance of the first channel, as the mean of the squares less the square of the mean.
    auto spread = [](const std::vector<uint8_t>& v) {
        double m = 0, m2 = 0;
        for (size_t i = 0; i < v.size(); i += 4) m += v[i], m2 += v[i] * v[i];
        m /= static_cast<double>(v.size() / 4);
        return m2 / static_cast<double>(v.size() / 4) - m * m;
    };
    // Level 5 on this size means radius 5, a window of up to 121 pixels, so independent noise
    // shrinks far more than fourfold.
    EXPECT_LT(spread(smooth), spread(rgba) / 4);
    EXPECT_GT(spread(sharp), spread(rgba) * 1.5);
    VXMDisableJob8(&e.handle);
    VXMSetJob10(&e.handle, 10);
    const std::vector<uint8_t> lifted = e.Run(rgba, 120, 90);
    // A quarter of the bytes are the fourth channel's zeros, so more than half of all bytes means
    // over two thirds of the colour samples. Even 60, 60, 60 gains a level: 216000 * 10 / 2097152
    // is 1.
    int raised = 0, lowered = 0;
    for (size_t i = 0; i < rgba.size(); ++i) raised += lifted[i] > rgba[i], lowered += lifted[i] < rgba[i];
    EXPECT_GT(raised, static_cast<int>(rgba.size() / 2));
    EXPECT_EQ(lowered, 0);
    EXPECT_EQ(e.handle.error, 0u);
}

}  // namespace
}  // namespace vxm
