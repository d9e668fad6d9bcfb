// The adaptive tone filter's tone tables, the per-pixel tone and colour rewrite and the gain table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "filters/tone_colour/tdg/tdg_testing.h"
#include "filters/tone_colour/tdg/tdg_tone.h"

namespace {

using namespace tdg_testing;

// Tests overwrite fields of the global tdg::g, so each one begins from a fresh copy of the model
// settings; otherwise a changed clip or gain setting would leak into the next test. The tables
// that the builders put into work_ are freed after each test.
class TdgTone : public ::testing::Test {
protected:
    static void SetUpTestSuite() { defaults_ = modelSet(); }
    void SetUp() override { tdg::g = defaults_; }
    void TearDown() override {
        std::free(work_.charaTable);
        std::free(work_.photoTable);
    }
    static TDGParameterVariables defaults_;
    // Both table pointers start null, so TearDown's free does nothing for tests that never build a
    // table.
    _TDGWORK work_{kTDGWorkMagic, nullptr, nullptr};
};
TDGParameterVariables TdgTone::defaults_{};

// Fields without a parameter stay zero. The four levels are narrowed to bytes, so pass values from
// 0 to 255.
_HISTO_DATA histoOf(int white, int low, int darkEnd, int shadow, int cb = 0, int cr = 0) {
    _HISTO_DATA h{};
    h.paperWhiteStart = static_cast<std::uint8_t>(white);
    h.hlLow = static_cast<std::uint8_t>(low);
    h.darkEnd = static_cast<std::uint8_t>(darkEnd);
    h.blackCharShadow = static_cast<std::uint8_t>(shadow);
    h.paperCb = cb;
    h.paperCr = cr;
    return h;
}

// The weight blends the merged curve towards the identity: 1 gives table[i] = i and 0 leaves the
// merge alone, rounded to the nearest level by adding 0.5 before truncating.
TEST_F(TdgTone, WeightOneMakesBothTablesTheIdentityAndZeroKeepsTheMerge) {
    const _HISTO_DATA h = histoOf(200, 230, 20, 30);
    ASSERT_EQ(UpdateGammaTBL_CHARA_U8toU8(&work_, &h, 2.2, 1.0), 0);
    ASSERT_EQ(UpdateGammaTBL_PHOTO_U8toU8(&work_, &h, 2.2, 1.0), 0);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(work_.charaTable[i], i);
        ASSERT_EQ(work_.photoTable[i], i);
    }
    ASSERT_EQ(UpdateGammaTBL_CHARA_U8toU8(&work_, &h, 2.2, 0.0), 0);
    double straight[256], curve[256];
    ASSERT_EQ(makeStraightLine(straight, 16, 200, 2.2), 0);  // SDLimit 16 < shadow 30: k = 16
    ASSERT_EQ(makeCurveLine(curve, 16, 255, 2.2), 0);
    ASSERT_EQ(merge(straight, curve, &h), 0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(work_.charaTable[i], int(std::trunc(straight[i] + 0.5))) << i;
    // Level 10 lies below the line's start at 16 and level 220 above its end at 200. The paper
    // chroma is (0, 0), so the straight segment alone decides both ends.
    EXPECT_EQ(work_.charaTable[10], 0);
    EXPECT_EQ(work_.charaTable[220], 255);
    EXPECT_EQ(UpdateGammaTBL_CHARA_U8toU8(&work_, &h, 2.2, 1.5), -1) << "a weight outside 0 .. 1";
    EXPECT_EQ(UpdateGammaTBL_PHOTO_U8toU8(&work_, &h, 2.2, 1.5), 0) << "the photo table goes unblended";
}

TEST_F(TdgTone, PaperChromaChoosesTheSegment) {
    double straight[256], curve[256], merged[256];
    ASSERT_EQ(makeStraightLine(straight, 20, 200, 2.2), 0);
    ASSERT_EQ(makeCurveLine(curve, 20, 255, 2.2), 0);
    // SWhite 24, SColor 48.
    const struct {
        int cb, cr;
        // The share follows the distance of (cb, cr) from neutral. (5, 5) is about 7.1 away,
        // inside 24, and uses only the straight line; (40, 40) is about 56.6 away, beyond 48, and
        // uses only the curve; (0, 36) gives (48 - 36) / (48 - 24) = 0.5.
        double straightShare;
    } cases[] = {{5, 5, 1.0}, {0, 24, 1.0}, {0, 48, 0.0}, {40, 40, 0.0}, {0, 36, 0.5}};
    for (const auto& c : cases) {
        const _HISTO_DATA h = histoOf(200, 230, 20, 30, c.cb, c.cr);
        // merge writes its result over its first argument, so each case needs a new copy of the
        // straight segment.
        std::memcpy(merged, straight, sizeof merged);
        ASSERT_EQ(merge(merged, curve, &h), 0);
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR(merged[i], c.straightShare * straight[i] + (1 - c.straightShare) * curve[i], 1e-9);
    }
    // With SWhite raised above SColor there is no range left to interpolate over, and merge must
    // refuse.
    tdg::g.g_TDG_SWhite = 60;
    const _HISTO_DATA h = histoOf(200, 230, 20, 30);
    EXPECT_EQ(merge(merged, curve, &h), -1);
}

TEST_F(TdgTone, SegmentsAndTheirRefusals) {
    double seg[256];
    ASSERT_EQ(makeStraightLine(seg, 100, 100, 2.2), 0);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(seg[i], i < 100 ? 0 : 255) << "start = end is a step";
    EXPECT_EQ(makeStraightLine(seg, 120, 100, 2.2), -1);
    EXPECT_EQ(makeStraightLine(seg, 10, 100, 3.5), -1) << "a gamma beyond TDG_GammaMax";
    // The curve is refused when it ends at 254, although the same function accepts 255 below.
    EXPECT_EQ(makeCurveLine(seg, 10, 254, 1.0), -1);
    ASSERT_EQ(makeStraightLine(seg, -20, 200, 1.0), 0);
    EXPECT_GT(seg[0], 0) << "a start below 0 has no zero run";
    ASSERT_EQ(makeCurveLine(seg, 0, 255, 1.0), 0);
    EXPECT_EQ(seg[255], 255);
}

TEST_F(TdgTone, TheSenseMapSteersTheTablesAndWhiteClips) {
    // A character table of 0s and a photo table of 200s make the mix visible.
    std::uint8_t chara[256], photo[256];
    std::memset(chara, 0, 256);
    std::memset(photo, 200, 256);
    std::int32_t gain[128];
    for (auto& v : gain) v = tdg::g.g_TDG_CalcOffset;
    const _TDGIMAGEINFO info = infoOf(4, 1, 300);
    // The source is grey and carries no chroma, so the output bytes show the table mix by itself.
    const std::uint8_t src[12] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    const std::uint8_t sense[12] = {128, 128, 128, 0, 0, 0, 255, 0, 0, 100, 100, 100};
    std::uint8_t dst[12] = {};
    ASSERT_EQ(correctYCCbyAdaptiveToneCurve(src, dst, sense, &info, &info, chara, photo, gain, 0, 1), 0);
    // By numbers: 128 * 200 = 25600, times 10 and divided by 255 is 1003, and (1003 + 5) / 10
    // gives 100. The tenfold scale exists only to round the last digit.
    EXPECT_EQ(dst[0], ((10 * (127 * 0 + 128 * 200)) / 255 + 5) / 10) << "half and half";
    EXPECT_EQ(dst[3], 0) << "(0, 0, 0): the character table (and black clips)";
    EXPECT_EQ(dst[6], 200) << "(255, 0, 0): w = 255, the photo table";
    EXPECT_EQ(dst[9], ((10 * (155 * 0 + 100 * 200)) / 255 + 5) / 10);

    // A YS value whose second byte exceeds its first no longer pushes the weight below 0.
    const _TDGIMAGEINFO pixel = infoOf(1, 1, 300);
    // The tables hold 240 and 200, so a result of exactly 240 shows that the photo table had no
    // share, that is, a weight held at 0.
    const std::uint8_t odd[3] = {10, 250, 250};
    std::uint8_t one[3];
    std::memset(chara, 240, 256);
    ASSERT_EQ(correctYCCbyAdaptiveToneCurve(src, one, odd, &pixel, &pixel, chara, photo, gain, 0, 1), 0);
    EXPECT_EQ(one[0], 240);

    // Near white with little saturation becomes pure white.
    std::uint8_t white[256];
    std::memset(white, 255, 256);
    const std::uint8_t nearWhite[3] = {250, 248, 251};
    ASSERT_EQ(correctYCCbyAdaptiveToneCurve(nearWhite, one, sense + 3, &pixel, &pixel, white, white, gain, 0, 1), 0);
    EXPECT_TRUE(one[0] == 255 && one[1] == 255 && one[2] == 255);
    EXPECT_EQ(correctYCCbyAdaptiveToneCurve(nullptr, one, sense, &info, &info, white, white, gain, 0, 1), -1);
}

TEST_F(TdgTone, ABrightSaturatedColourKeepsItsLuminanceUntilClip1AndFadesByClip2) {
    tdg::g.g_TDG_Clip1 = 40;
    tdg::g.g_TDG_Clip2 = 80;
    // A bright orange whose red would clip: Y 200, Cr 100, Cb -60.
    const int Y = 200, Cb = -60, Cr = 100;
    const auto lum = [](const std::uint8_t* p) { return (3 * p[0] + 6 * p[1] + p[2]) / 10.0; };
    std::uint8_t kept[3], fading[3], plain[3];
    ycc2rgbMod(Y, Cb, Cr, 40, &kept[0], &kept[1], &kept[2]);
    // Saturation 60 lies midway between the two clip settings, so its luminance must fall strictly
    // between the kept and the plainly clipped result.
    ycc2rgbMod(Y, Cb, Cr, 60, &fading[0], &fading[1], &fading[2]);
    ycc2rgbMod(Y, Cb, Cr, 81, &plain[0], &plain[1], &plain[2]);
    EXPECT_EQ(kept[0], 255);
    EXPECT_NEAR(lum(kept), Y, 1.0) << "the luminance is kept";
    EXPECT_LT(lum(plain), Y - 5) << "plain clipping loses it";
    EXPECT_GT(lum(fading), lum(plain));
    EXPECT_LT(lum(fading), lum(kept));
    // In range: the plain conversion.
    std::uint8_t mid[3];
    ycc2rgbMod(120, 10, -10, 60, &mid[0], &mid[1], &mid[2]);
    EXPECT_EQ(mid[0], 110);
    EXPECT_EQ(mid[2], 130);
}

TEST_F(TdgTone, TheTableDrivenRewriteGivesThePlainRewritesBytes) {
    // The fixed seed makes a failing trial repeatable from its printed number.
    std::mt19937 rng(47);
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int trial = 0; trial < 60; ++trial) {
        const int w = uniform(1, 48), h = uniform(1, 12), pad = uniform(0, 5);
        _TDGIMAGEINFO info = infoOf(w, h, 300);
        // Padding of 0 to 5 bytes makes the row stride differ from 3 * w, which exposes code that
        // confuses the two.
        info.bytesPerLine = 3 * w + pad;
        const std::size_t bytes = std::size_t(info.bytesPerLine) * h;
        // Both outputs start filled with 7, so the final comparison also covers padding and rows
        // outside the processed band.
        Bytes src(bytes), sense(bytes), fast(bytes, 7), plain(bytes, 7);
        // Saturated colours, greys and near whites, so that every branch of the conversion is met.
        for (std::size_t i = 0; i + 2 < bytes; i += 3) {
            const int kind = uniform(0, 3);
            const int base = uniform(0, 255);
            for (int c = 0; c < 3; ++c)
                src[i + c] = static_cast<std::uint8_t>(kind == 0   ? uniform(0, 255)
                                                       : kind == 1 ? std::clamp(base + uniform(-4, 4), 0, 255)
                                                       : kind == 2 ? uniform(240, 255)
                                                                   : (c == trial % 3 ? 255 : uniform(0, 60)));
            const int o = uniform(0, 255);
            // Half of the sense pixels are grey; the others repeat their second byte in the third,
            // the layout that SenseYS writes.
            const bool flat = uniform(0, 1);
            for (int c = 0; c < 3; ++c)
                sense[i + c] = static_cast<std::uint8_t>(flat ? o : c == 2 ? sense[i + 1] : uniform(0, 255));
        }
        std::uint8_t chara[256], photo[256];
        for (int i = 0; i < 256; ++i) {
            chara[i] = static_cast<std::uint8_t>(trial % 4 == 0 ? i : uniform(0, 255));
            photo[i] = static_cast<std::uint8_t>(trial % 4 == 0 ? 255 - i : uniform(0, 255));
        }
        const int offsets[] = {1, 3, 64, 256, 1000, 4096, -100};
        tdg::g.g_TDG_CalcOffset = offsets[trial % 7];
        tdg::g.g_TDG_Clip1 = uniform(0, 100);
        // Clip2 is drawn as an addition to Clip1, so the pair is never reversed, though the two
        // may be equal.
        tdg::g.g_TDG_Clip2 = tdg::g.g_TDG_Clip1 + uniform(0, 60);
        std::int32_t gain[128];
        if (trial % 2 == 0) {
            tdg::g.g_TDG_NotSUp = uniform(0, 40);
            tdg::g.g_TDG_SUpPeak = uniform(0, 127);
            tdg::g.g_TDG_SUpGamma = uniform(5, 30) / 10.0;
            makeSaturationGainTable(gain);
        } else {
            // Odd trials bypass the table builder to reach gains, including negative ones, that
            // need not follow its curve.
            for (auto& v : gain) v = tdg::g.g_TDG_CalcOffset * uniform(-3, 6) + uniform(-50, 50);
        }
        if (trial % 6 == 5)  // gains far beyond any set's, so the scaled chroma leaves 32 bits
            for (auto& v : gain) v = uniform(-(1 << 30), 1 << 30);
        // The band stays inside the image: with h = 12 and first = 11, count can only be 1.
        const int first = uniform(0, h - 1), count = uniform(1, h - first);
        ASSERT_EQ(correctYCCbyAdaptiveToneCurve(src.data(), fast.data(), sense.data(), &info, &info, chara, photo, gain,
                                                first, count),
                  0);
        ASSERT_EQ(tdg::correctYCCbyAdaptiveToneCurveReference(src.data(), plain.data(), sense.data(), &info, &info,
                                                              chara, photo, gain, first, count),
                  0);
        ASSERT_EQ(fast, plain) << "trial " << trial;
    }
}

TEST_F(TdgTone, TheGainTable) {
    std::int32_t table[128];
    // A peak at the last entry, 127, leaves the gain flat at g_TDG_CalcOffset even though the
    // gamma is 1.5.
    tdg::g.g_TDG_SUpPeak = 127;
    tdg::g.g_TDG_SUpGamma = 1.5;
    makeSaturationGainTable(table);
    for (int k = 0; k < 128; ++k) ASSERT_EQ(table[k], tdg::g.g_TDG_CalcOffset) << k;
    // Now the gain leaves g_TDG_CalcOffset after entry 16, climbs to its peak at 64 and is back at
    // the offset by entry 127.
    tdg::g.g_TDG_NotSUp = 16;
    tdg::g.g_TDG_SUpPeak = 64;
    makeSaturationGainTable(table);
    EXPECT_EQ(table[16], tdg::g.g_TDG_CalcOffset);
    EXPECT_GT(table[64], table[40]);
    EXPECT_GT(table[40], table[16]);
    EXPECT_GT(table[64], table[100]);
    EXPECT_EQ(table[127], tdg::g.g_TDG_CalcOffset);
}

}  // namespace
