// Jobs 17 and 19: the colour balance through gain curves (which set, which curve, the expanded
// tables) and the tone and colour adjustment's curve operations, checks and apply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/vxm_colour_jobs.h"
#include "engine/core/vxm_host.h"
#include "engine/facegen/facegen.h"

namespace vxm {
namespace {

// Turns the outcome into a number the tests can compare: 0 when nothing is thrown, else the
// exception's code. Exceptions of other types pass through and fail the test.
template <class F>
uint32_t CodeOf(F&& f) {
    try {
        f();
    } catch (const VXMException& e) {
        return e.code();
    }
    return 0;
}

void Random(VXMImagesRAW8_8& img, int32_t w, int32_t h, uint64_t seed) {
    facegen::Rng rng(seed);
    img.Create(w, h);
    // The bound is one above full scale. A larger sample would be clamped to 65280 even by a gain
    // of 1, and the identity comparisons would fail.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < 3 * w; ++x) img.Row(y)[x] = static_cast<uint16_t>(rng.below(65281));
}

void Copy(const VXMImage_sRAW8_8& from, VXMImagesRAW8_8& to) {
    to.Create(from.width, from.height);
    // Six bytes a pixel are three 16-bit samples. Copying row by row makes no assumption about how
    // rows follow each other in memory.
    for (int32_t y = 0; y < from.height; ++y) std::memcpy(to.Row(y), from.Row(y), static_cast<size_t>(from.width) * 6);
}

// Compares over the size of `a` only, so both pictures must already have the same size.
bool Equal(const VXMImage_sRAW8_8& a, const VXMImage_sRAW8_8& b) {
    for (int32_t y = 0; y < a.height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), static_cast<size_t>(a.width) * 6) != 0) return false;
    return true;
}

// Two sets whose curve k holds (k + 1) / 1000 at every level but 0 (set A) or its negative (set B).
std::vector<double> TwoSets();
// The returned function refers to `sets` and copies nothing, so the vector has to outlive it.
VXMGainCurveSource Source(const std::vector<double>& sets) {
    return [&sets](int32_t set) {
        return std::span<const double>(sets).subspan(static_cast<size_t>(set) * kGainCurveSetValues,
                                                     kGainCurveSetValues);
    };
}
std::vector<double> TwoSets() {
    // Level 0 keeps the zero set here, so its gain stays 1 for every parameter. Elsewhere each
    // curve has its own value, which lets a gain reveal the curve and set it came from.
    std::vector<double> sets(2 * kGainCurveSetValues, 0);
    for (size_t s = 0; s < 2; ++s)
        for (size_t k = 0; k < 12; ++k)
            for (size_t i = 1; i < 256; ++i)
                sets[s * kGainCurveSetValues + k * 256 + i] = (s == 0 ? 1 : -1) * static_cast<double>(k + 1) / 1000;
    return sets;
}

TEST(VXMColourBalanceTest, ZeroIsTheIdentityAndSixteenIsRefused) {
    const std::vector<double> sets = TwoSets();
    VXMImagesRAW8_8 src, out;
    Random(src, 50, 40, 1);
    // Starting from a copy lets one comparison serve both outcomes below: gains of 1, and a step
    // that is skipped and writes nothing.
    Copy(src, out);
    ApplyColorBalance(src, out, 0, 0, 0, 0, true, Source(sets));
    EXPECT_TRUE(Equal(src, out));
    ApplyColorBalance(src, out, 0, 0, 0, 0, false, nullptr);
    EXPECT_TRUE(Equal(src, out)) << "without curves nothing is applied";
    // The parameters are nonzero, so the picture can stay the same only because the source raised.
    ApplyColorBalance(src, out, 5, 0, -3, 0, true, [](int32_t) -> std::span<const double> { Raise(kVXMComputation); });
    EXPECT_TRUE(Equal(src, out)) << "an unsound set leaves the picture";
    for (int k = 0; k < 4; ++k) {
        int32_t p[4] = {0, 0, 0, 0};
        // One step beyond the range on either side. Unlike missing curves, this must reach the
        // caller as code 3.
        p[k] = 16;
        EXPECT_EQ(CodeOf([&] { ApplyColorBalance(src, out, p[0], p[1], p[2], p[3], true, Source(sets)); }), 3u) << k;
        p[k] = -16;
        EXPECT_EQ(CodeOf([&] { ApplyColorBalance(src, out, p[0], p[1], p[2], p[3], true, Source(sets)); }), 3u) << k;
    }
}

TEST(VXMColourBalanceTest, EachParameterTakesItsCurvesFromTheChosenSet) {
    const std::vector<double> sets = TwoSets();
    // The expected curves are written out again here, so a changed entry in the implementation's
    // tables shows up as a mismatch.
    struct Case {
        int parameter;
        int32_t value;
        int curves[3];  // red, green, blue
    } cases[] = {{0, 5, {3, 5, 4}}, {0, -5, {0, 2, 1}}, {1, 4, {4, 3, 5}},    {1, -4, {1, 0, 2}},
                 {2, 3, {5, 4, 3}}, {2, -3, {2, 1, 0}}, {3, 15, {9, 10, 11}}, {3, -15, {6, 7, 8}}};
    for (const Case& c : cases)
        for (bool setA : {true, false}) {
            int32_t p[4] = {0, 0, 0, 0};
            // With a single nonzero parameter each gain is one factor, 1 - |value| x step, and no
            // product hides a wrong curve.
            p[c.parameter] = c.value;
            VXMGains gains;
            MakeBalanceGains(p, std::span<const double>(sets).subspan(setA ? 0 : kGainCurveSetValues), gains);
            for (int ch = 0; ch < 3; ++ch) {
                // For p0 = 5 red takes curve 3, a step of 0.004: the gain is 0.98 from set A and
                // 1.02 from set B.
                const double step = (setA ? 1 : -1) * (c.curves[ch] + 1) / 1000.0;
                EXPECT_DOUBLE_EQ(gains[static_cast<size_t>(ch)][128], 1 - std::abs(c.value) * step)
                    << "p" << c.parameter << " " << c.value << " channel " << ch << (setA ? " A" : " B");
                EXPECT_EQ(gains[static_cast<size_t>(ch)][0], 1.0);
            }
        }

    // Through the apply: set A lowers red by p0 = 5 (curve 3: 5 x 0.004), set B raises it.
    VXMImagesRAW8_8 src, out;
    src.Create(1, 1);
    // The low byte is 0, so the sample meets the gain of level 128 itself, with no interpolation.
    src.pixels[0] = src.pixels[1] = src.pixels[2] = 128 * 256;
    out.Create(1, 1);
    ApplyColorBalance(src, out, 5, 0, 0, 0, true, Source(sets));
    // 32768 x 0.98 = 32112.64, stored as 32112 because the fraction is dropped. Set B gives 33423
    // for red and, through curve 5, 33751 for green.
    EXPECT_EQ(out.pixels[0], static_cast<uint16_t>(32768 * (1 - 5 * 0.004)));
    ApplyColorBalance(src, out, 5, 0, 0, 0, false, Source(sets));
    EXPECT_EQ(out.pixels[0], static_cast<uint16_t>(32768 * (1 + 5 * 0.004)));
    EXPECT_EQ(out.pixels[1], static_cast<uint16_t>(32768 * (1 + 5 * 0.006)));
}

TEST(VXMColourBalanceTest, ExpandedGainsInterpolateBetweenLevels) {
    std::array<double, 256> gains;
    // Neighbouring levels differ by 0.01, so a blend can be told from either end.
    for (size_t i = 0; i < 256; ++i) gains[i] = 1 + static_cast<double>(i) / 100;
    std::vector<double> expanded(65536);
    ExpandGainTable(gains, expanded.data());
    EXPECT_DOUBLE_EQ(expanded[256 * 10], gains[10]);
    EXPECT_DOUBLE_EQ(expanded[256 * 10 + 255], gains[11]);
    // 51 is a fifth of 255, so the result is 0.8 x 1.10 + 0.2 x 1.11 = 1.102.
    EXPECT_DOUBLE_EQ(expanded[256 * 10 + 51], (204 * gains[10] + 51 * gains[11]) / 255);
    for (int j = 0; j < 256; ++j) EXPECT_EQ(expanded[static_cast<size_t>(65280 + j)], gains[255]);
}

// ---- Job 19.

std::vector<double> IdentityCurve() {
    std::vector<double> c(kVXMChannelTableEntries);
    for (size_t i = 0; i < c.size(); ++i) c[i] = static_cast<double>(i);
    return c;
}

// brightness, contrast, white, gray, black (red, green, blue, all), gains.
std::vector<int32_t> Neutral() {
    std::vector<int32_t> v(23, 0);
    // White is at 8 to 11 and gray at 12 to 15. Black, brightness, contrast and gains stay 0, and
    // the last three become the neutral 128 inside MakeToneAdjustCurves.
    for (int c = 0; c < 4; ++c) v[static_cast<size_t>(8 + c)] = 255, v[static_cast<size_t>(12 + c)] = 128;
    return v;
}

TEST(VXMToneAdjustTest, LevelsUseTheSinglePrecisionGamma) {
    const float g = LevelsGamma(0, 128 * 256, 255 * 256);
    EXPECT_EQ(g, static_cast<float>(std::log(128.0 / 255) / std::log(0.5)));
    EXPECT_NE(g, 1.0f);
    // Shows that rounding to float changes this value; otherwise the curve comparison below
    // couldn't tell which precision was used.
    EXPECT_NE(static_cast<double>(g), std::log(128.0 / 255) / std::log(0.5));
    std::vector<double> curve = IdentityCurve();
    CurveLevels(curve, 0, 128 * 256, 255 * 256);
    for (int32_t x : {0, 1000, 32768, 50000, 65280})
        EXPECT_DOUBLE_EQ(curve[static_cast<size_t>(x)], std::pow(x / 65280.0, 1 / static_cast<double>(g)) * 65280) << x;
    EXPECT_NEAR(curve[32768], 32640, 1) << "the gray point maps to half scale";

    // Black and white points clip; the curve between them is stretched.
    curve = IdentityCurve();
    // Gray lies halfway, (64 - 16) / (112 - 16) = 0.5, so the gamma is 1 and only the linear
    // stretch remains.
    CurveLevels(curve, 16 * 256, 64 * 256, 112 * 256);
    EXPECT_EQ(curve[16 * 256], 0);
    EXPECT_EQ(curve[112 * 256], 65280);
    EXPECT_NEAR(curve[64 * 256], 32640, 1e-6) << "a gray point midway keeps gamma 1";
}

TEST(VXMToneAdjustTest, ContrastBrightnessAndGainOperations) {
    std::vector<double> c = IdentityCurve();
    CurveContrast(c, 1);
    // At 1 the slope is 1 / 128, so the whole range shrinks to about 510 values around 32640.5.
    EXPECT_NEAR(c.front(), 32385.5, 0.01);
    EXPECT_NEAR(c[65280], 32895.5, 0.01);
    c = IdentityCurve();
    CurveGain(c, 255);
    // The factor is 256 / 129, which takes 129 to 256. 32768 ends just below 65028, so of these
    // inputs only 65280 is capped.
    for (int32_t x : {0, 129, 32768, 65280})
        EXPECT_DOUBLE_EQ(c[static_cast<size_t>(x)], std::min(256.0 * x / 129, 65280.0)) << x;
    c = IdentityCurve();
    CurveGain(c, 64);
    EXPECT_DOUBLE_EQ(c[1000], 1000 * 192 / 256.0);

    // 128 and values outside 0 to 256 change nothing.
    for (auto op : {CurveContrast, CurveBrightness, CurveGain})
        for (int32_t v : {128, -1, 257}) {
            c = IdentityCurve();
            op(c, v);
            // Exact equality holds because the operations return before touching the curve;
            // arithmetic at 128 might round.
            EXPECT_EQ(c, IdentityCurve()) << v;
        }
    // An S-curve symmetric about the middle; brightness below 128 keeps black and darkens, above
    // it keeps white and lifts.
    c = IdentityCurve();
    CurveContrast(c, 200);
    // 16320 falls to about 2373, and its mirror 48960 rises to about 62907.
    EXPECT_LT(c[16320], 16320);
    EXPECT_NEAR(c[65280 - 16320], 65280 - c[16320], 1e-6);
    EXPECT_NEAR(c[0], 0, 1e-9);
    for (int32_t v : {30, 220}) {
        c = IdentityCurve();
        CurveBrightness(c, v);
        // Each direction is checked at the end it must hold: black for 30, white for 220.
        EXPECT_NEAR(v < 128 ? c[0] : c[65280], v < 128 ? 0 : 65280, 1e-6) << v;
        EXPECT_EQ(c[32640] > 32640, v > 128) << v;
        // The curve is made of two pieces that meet at 32640.5; a step down at the join would
        // break the order.
        EXPECT_TRUE(std::is_sorted(c.begin(), c.end())) << v;
    }
}

TEST(VXMToneAdjustTest, NeutralValuesAndTheChecks) {
    std::vector<double> r, g, b;
    std::vector<int32_t> v = Neutral();
    MakeToneAdjustCurves(r, g, b, v.data());
    ASSERT_EQ(r.size(), static_cast<size_t>(kVXMChannelTableEntries));
    // Gray 128 lies at 128 / 255, slightly above half, so even neutral settings bend the curve a
    // little through the gamma.
    EXPECT_NE(r, IdentityCurve()) << "gray 128 is not quite the middle";
    EXPECT_EQ(r, g);
    EXPECT_EQ(g, b);

    // An index into the 23 values and a setting just outside its limit. The last of each group of
    // four applies to all channels, so 3 and 19 check that entry too.
    struct Breach {
        size_t index;
        int32_t value;
    } breaches[] = {{0, 128},
                    {3, -128},
                    {5, 128},
                    {8, 256},
                    {16, -1},
                    {13, 0} /* gray equal to black */,
                    {12, 255} /* gray equal to white */,
                    {19, 128} /* black equal to gray */,
                    {20, 128},
                    {22, -128}};
    for (const Breach& breach : breaches) {
        // A fresh neutral set each time leaves one breach alone responsible for the code.
        std::vector<int32_t> bad = Neutral();
        bad[breach.index] = breach.value;
        EXPECT_EQ(CodeOf([&] { MakeToneAdjustCurves(r, g, b, bad.data()); }), 3u) << breach.index;
    }
}

TEST(VXMToneAdjustTest, OneTableReadASample) {
    std::vector<int32_t> v = Neutral();
    // Red gets brightness 40, contrast -60 and gain 90, so its contrast runs before its
    // brightness. Gray 100 and white 240 apply to all channels.
    v[0] = 40, v[4] = -60, v[20] = 90, v[15] = 100, v[11] = 240;
    std::vector<double> r, g, b;
    MakeToneAdjustCurves(r, g, b, v.data());
    VXMImagesRAW8_8 src, out;
    Random(src, 64, 32, 9);
    // Random stays within full scale, so this sample is what exercises reading the last curve
    // entry for inputs above 65280.
    src.Row(0)[0] = 65535;
    src.Row(0)[1] = 0;
    out.Create(64, 32);
    ApplyToneAdjustCurves(src, out, r, g, b);
    auto expected = [](const std::vector<double>& c, uint16_t s) {
        const double o = c[std::min<uint16_t>(s, 65280)];
        return static_cast<uint16_t>(std::clamp(std::trunc(o), 0.0, 65280.0));
    };
    int wrong = 0;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint16_t* s = src.Row(y) + 3 * x;
            const uint16_t* o = out.Row(y) + 3 * x;
            // Counts pixels, not samples: several wrong channels in one pixel add 1.
            wrong += o[0] != expected(r, s[0]) || o[1] != expected(g, s[1]) || o[2] != expected(b, s[2]);
        }
    EXPECT_EQ(wrong, 0);
}

// Job 19 and job 17 set through the interface and run by the host object.
TEST(VXMColourJobsProcessTest, JobNineteenRunsAndJobSeventeenWithoutCurvesLeavesThePhoto) {
    const int32_t w = 64, h = 48;
    std::vector<uint8_t> in(static_cast<size_t>(w) * h * 4, 0);
    facegen::Rng rng(2);
    // The fourth byte is 0 throughout, since the balance check compares whole buffers, that byte
    // included.
    for (size_t i = 0; i < in.size(); ++i) in[i] = i % 4 == 3 ? 0 : static_cast<uint8_t>(rng.below(256));
    auto run = [&](auto&& set) {
        VXMHandle handle{nullptr, 0};
        handle.context = VXMCreate(&handle);
        set(handle);
        // The run works on a copy, which keeps `in` as the reference for both comparisons. Both
        // buffers are declared before the images that use them and so outlive them.
        std::vector<uint8_t> source(in), out(in.size(), 0);
        VXMImagesRGBA8_0 s, d;
        s.Lend(source.data(), w, h);
        d.Lend(out.data(), w, h);
        VXM host;
        EXPECT_TRUE(host.Process8(&handle, &s, &d)) << host.errorCode;
        VXMDestroy(handle.context);
        return out;
    };
    // The setter takes unsigned words; BalanceColour casts this one back to -2, which is within
    // range, so the step is skipped for lack of curves alone.
    const std::vector<uint8_t> balanced =
        run([](VXMHandle& hd) { VXMSetJob17(&hd, 3, 0, static_cast<uint32_t>(-2), 0); });
    EXPECT_EQ(balanced, in) << "the gain curves come from the data file; without them the step is skipped";

    const uint32_t brightness[4] = {0, 0, 0, 0}, contrast[4] = {0, 0, 0, 0}, white[4] = {255, 255, 255, 255},
                   gray[4] = {128, 128, 128, 128}, black[4] = {0, 0, 0, 0}, gains[3] = {127, 0, 0};
    const std::vector<uint8_t> adjusted =
        run([&](VXMHandle& hd) { VXMSetJob19(&hd, brightness, contrast, white, gray, black, gains); });
    int redUp = 0, greenOff = 0;
    for (size_t i = 0; i < in.size(); i += 4) {
        // Gain 127 multiplies by 256 / 129, about 1.98. The looser 1.94 and the 2 levels leave
        // room for rounding and the gray bend: an input of 100 must reach 192.
        redUp += adjusted[i] >= std::min(in[i] * 1.94 - 2, 255.0);
        // Gray 128 is applied twice, per channel and for all, which lowers green by about one
        // level at most; the tolerance covers that and the rounding.
        greenOff += std::abs(adjusted[i + 1] - in[i + 1]) > 2;
    }
    EXPECT_EQ(redUp, static_cast<int>(in.size() / 4)) << "gain 127 about doubles red";
    EXPECT_EQ(greenOff, 0);
}

}  // namespace
}  // namespace vxm
