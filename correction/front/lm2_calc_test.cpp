// The analysis and the calculation: samples and histograms, the points and targets, the colour
// measures and the gammas, against the rules written out here.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "correction/common/rk_file.h"
#include "correction/front/lm2_internal.h"
#include "correction/front/testing/lm2_fixtures.h"

namespace {

using lm2_testing::Image;

struct Handle {
    LmInfo* h = nullptr;
    explicit Handle(const LmIMGDESC& d) {
        h = LM2CreateLmInfo(&d, nullptr, 0);
        if (h) LM2InitLmParam(h, &d, nullptr);
    }
    ~Handle() { LM2DisposeLmInfo(h); }
    lm2::LmWork& w() { return *h->h.work; }
    uint64_t count(bool gray) {
        uint64_t c = 0;
        for (uint32_t i = 0; i < w().n; ++i) c += gray ? w().countGray[i] : w().countAll[i];
        return c;
    }
};

TEST(Analysis, SamplesEveryThirdPixelOfEveryLine) {
    for (uint16_t width : {64, 100}) {
        Image im = lm2_testing::neutralRamp(width, 70, 8);
        Handle h(im.desc);
        const LmIDS src = im.memory();
        ASSERT_EQ(LM2ImageAnalyze(h.h, &src, &im.desc, nullptr, nullptr), 0);
        EXPECT_EQ(h.count(false), uint64_t{width / 3u} * 70) << width;
        EXPECT_EQ(h.count(true), uint64_t{width / 3u} * 70) << width;
        // Twice on one handle doubles every count.
        ASSERT_EQ(LM2ImageAnalyze(h.h, &src, &im.desc, nullptr, nullptr), 0);
        EXPECT_EQ(h.count(false), 2 * uint64_t{width / 3u} * 70) << width;
    }
    // A 16-pixel line gives 5 samples.
    const uint8_t line[16 * 3] = {};
    Image im = lm2_testing::neutralRamp(64, 64, 8);
    Handle h(im.desc);
    ASSERT_EQ(lm2::CreateHist(line, 16 / 3, 1, 8, 9, 48, false, &h.w(), nullptr, nullptr, nullptr, 500), 0);
    EXPECT_EQ(h.w().countAll[0], 5u);
}

TEST(Analysis, NearGrayTakesSaturationUpToOneFifth) {
    struct Row {
        uint8_t r, g, b;
        bool nearGray;
    } rows[] = {{200, 150, 150, false}, {120, 110, 100, true}, {250, 240, 230, false}, {77, 77, 77, true}};
    Image im = lm2_testing::neutralRamp(64, 64, 8);
    for (const Row& row : rows) {
        Handle h(im.desc);
        const uint8_t px[3] = {row.r, row.g, row.b};
        ASSERT_EQ(lm2::CreateHist(px, 1, 1, 8, 3, 3, false, &h.w(), nullptr, nullptr, nullptr, 500), 0);
        ASSERT_EQ(lm2::CreateGrayHist(px, 1, 1, 8, 3, 3, 0.2, false, &h.w(), nullptr, nullptr, nullptr, 500), 0);
        EXPECT_EQ(h.count(false), 1u);
        EXPECT_EQ(h.count(true), row.nearGray ? 1u : 0u) << int(row.r) << "," << int(row.g) << "," << int(row.b);
        const uint32_t Y = (19595u * row.r + 38470u * row.g + 7471u * row.b + 32768) >> 16;
        EXPECT_EQ(h.w().countAll[Y], 1u);
        EXPECT_EQ(h.w().sumAll[0][Y], row.r);
    }
}

TEST(Analysis, AFileWithOffsetAndLeftEdgeCountsAsMemory) {
    for (uint8_t bits : {8, 16}) {
        Image im = lm2_testing::castPatches(100, 90, bits);
        im.desc.left = 10;
        im.desc.top = 3;
        Handle mem(im.desc);
        const LmIDS m = im.memory();
        ASSERT_EQ(LM2ImageAnalyze(mem.h, &m, &im.desc, nullptr, nullptr), 0);

        Image f = im;
        f.desc.storage = kLmStorageFile;
        f.offset = 256;
        f.bytes.insert(f.bytes.begin(), 256, 0xEE);
        lm2_testing::RawFile file(f, "analysis");
        Handle onFile(f.desc);
        const LmIDS s = file.source(256);
        ASSERT_EQ(LM2ImageAnalyze(onFile.h, &s, &f.desc, nullptr, nullptr), 0) << int(bits);
        for (uint32_t i = 0; i < mem.w().n; ++i) {
            ASSERT_EQ(mem.w().countAll[i], onFile.w().countAll[i]) << i;
            ASSERT_EQ(mem.w().sumAll[2][i], onFile.w().sumAll[2][i]) << i;
            ASSERT_EQ(mem.w().countGray[i], onFile.w().countGray[i]) << i;
        }
        const BlcInfo* a = mem.w().blc;
        const BlcInfo* b = onFile.w().blc;
        const uint32_t cells = BlcGetMapWidthFromHandle(a) * BlcGetMapHeightFromHandle(a);
        EXPECT_EQ(std::memcmp(BlcGetMapDimMFromHandle(a), BlcGetMapDimMFromHandle(b), cells * 2), 0);
        // The first band starts at the region's first pixel: 256 + top x line bytes + left x pixel bytes.
        lm2::LmInfoHeader& hd = onFile.h->h;
        const int fd = ::open(file.path.c_str(), O_RDONLY);
        lm::FileRuns runs{};
        ASSERT_GE(lm::libRKUnixCheckFileSize2(fd, f.lineBytes(), 90, 256, hd.bandBytes, 10, 3, 90, 87,
                                              3 * f.sampleBytes(), &runs),
                  0);
        ::close(fd);
        EXPECT_EQ(runs.headBands * hd.bandBytes + runs.headRest, 256 + 3 * f.lineBytes() + 10 * 3 * f.sampleBytes());
    }
}

TEST(Analysis, ACallbackStopsTheAnalysis) {
    Image im = lm2_testing::neutralRamp(96, 80, 8);
    Handle h(im.desc);
    LM2SetCallbackInterval(h.h, 1);
    const LmIDS src = im.memory();
    int calls = 0;
    auto stop = [](void* user, LmProgress*) -> int32_t { return ++*static_cast<int*>(user) == 1 ? 1 : 0; };
    EXPECT_EQ(LM2ImageAnalyze(h.h, &src, &im.desc, stop, &calls), 100);
    EXPECT_EQ(calls, 1);
}

// Runs the calculation on a hand-made neutral histogram.
void setNeutral(lm2::LmWork& w, const std::vector<uint32_t>& counts) {
    for (uint32_t i = 0; i < w.n; ++i) {
        w.countAll[i] = w.countGray[i] = counts[i];
        for (int c = 0; c < 3; ++c) w.sumAll[c][i] = w.sumGray[c][i] = double(counts[i]) * i;
    }
}

TEST(Calculation, TooFewLevels) {
    for (uint32_t levels : {79u, 80u}) {
        Image im = lm2_testing::fewLevels(96, 96, 8, levels);
        Handle h(im.desc);
        const LmIDS src = im.memory();
        ASSERT_EQ(LM2ImageAnalyze(h.h, &src, &im.desc, nullptr, nullptr), 0);
        EXPECT_EQ(LM2CalculateParam(h.h), levels == 79 ? -10 : 0) << levels;
    }
}

TEST(Calculation, TargetsOfTheRowZeroPresets) {
    // S = 20 and Hl = 230 by construction: shares of 1.5 % and 98.7 % of 10 000 pixels.
    std::vector<uint32_t> counts(256, 0);
    for (int i = 10; i <= 14; ++i) counts[i] = 10;
    for (int i = 16; i <= 19; ++i) counts[i] = 20;
    counts[20] = 100;
    for (int i = 21; i <= 229; ++i) counts[i] = 45;
    counts[230] = 265;
    for (int i = 231; i <= 250; ++i) counts[i] = 5;
    Image im = lm2_testing::neutralRamp(96, 96, 8);
    Handle h(im.desc);
    setNeutral(h.w(), counts);
    // Neutral colours at strength 0 keep S and Hl where they are.
    ASSERT_EQ(LM2SetColorBalanceParam(h.h, 0), 0);
    ASSERT_EQ(LM2CalculateParam(h.h), 0);
    EXPECT_EQ(h.w().S, 20);
    EXPECT_EQ(h.w().Hl, 230);
    EXPECT_EQ(h.w().sdTarget, 14);   // 20 - (20 - 10) x 3 / 5
    EXPECT_EQ(h.w().hlTarget, 239);  // 230 + 15 x 3 / 5
    ASSERT_EQ(LM2SetHlStretchParam(h.h, 60), 0);
    ASSERT_EQ(LM2SetSdStretchParam(h.h, 60), 0);
    ASSERT_EQ(LM2CalculateParam(h.h), 0);
    EXPECT_EQ(h.w().sdTarget, 14);
    EXPECT_EQ(h.w().hlTarget, 239);
    // The three channel tables of a neutral image at strength 0 are equal.
    const uint32_t L = h.w().L;
    EXPECT_EQ(std::memcmp(h.w().table[lm2::kTabRed], h.w().table[lm2::kTabGreen], L * 4), 0);
    EXPECT_EQ(std::memcmp(h.w().table[lm2::kTabRed], h.w().table[lm2::kTabBlue], L * 4), 0);
    // Every table is monotone and inside 0..L-1.
    for (int t : {lm2::kTabRed, lm2::kTabMaster, lm2::kTabFinal1})
        for (uint32_t i = 1; i < L; ++i) {
            ASSERT_GE(h.w().table[t][i], h.w().table[t][i - 1]) << t << " at " << i;
            ASSERT_LT(h.w().table[t][i], int32_t(L));
        }
}

TEST(Calculation, StrengthZeroGivesEqualTablesOnACast) {
    Image im = lm2_testing::castPatches(160, 120, 8);
    Handle h(im.desc);
    const LmIDS src = im.memory();
    ASSERT_EQ(LM2ImageAnalyze(h.h, &src, &im.desc, nullptr, nullptr), 0);
    ASSERT_EQ(LM2SetColorBalanceParam(h.h, 0), 0);
    ASSERT_EQ(LM2CalculateParam(h.h), 0);
    const uint32_t L = h.w().L;
    EXPECT_EQ(std::memcmp(h.w().table[lm2::kTabRed], h.w().table[lm2::kTabBlue], L * 4), 0);
    ASSERT_EQ(LM2SetColorBalanceParam(h.h, 100), 0);
    ASSERT_EQ(LM2CalculateParam(h.h), 0);
    // Full strength lowers red and raises blue in the middle of the range.
    EXPECT_LT(h.w().table[lm2::kTabRed][L / 2], h.w().table[lm2::kTabBlue][L / 2]);
}

TEST(Calculation, WhiteBalanceStrengthRules) {
    struct Row {
        int32_t level, c[3], strength, want[3];
    } rows[] = {
        // B x 100 < R x 80, G > B, but G x 100 < R x 90 fails; B x 100 < G x 75 fails: strength stays 50.
        {180, {200, 180, 150}, 50, {190, 180, 165}},
        // A red cast (B x 100 < R x 80, G x 100 < R x 90): strength 50 becomes 20.
        {150, {220, 150, 120}, 50, {164, 150, 144}},
        // A yellow cast (B x 100 < 75 x R and G): 50 becomes 10.
        {180, {200, 200, 100}, 50, {182, 182, 172}},
    };
    for (const Row& r : rows) {
        int32_t level = r.level, c[3] = {r.c[0], r.c[1], r.c[2]};
        lm2::AdjustWB(level, c, r.strength, 256);
        EXPECT_EQ(std::vector<int32_t>(c, c + 3), std::vector<int32_t>(r.want, r.want + 3)) << r.c[0];
    }
    int32_t gray[3] = {100, 120, 90};
    EXPECT_EQ(lm2::AdjustGB(gray, 50, 256), 120);
    EXPECT_EQ(std::vector<int32_t>(gray, gray + 3), std::vector<int32_t>({110, 120, 105}));
}

TEST(Calculation, GammaFromLevels) {
    EXPECT_DOUBLE_EQ(lm2::GammaFromLevels(0, 100, 255), 1.0);
    EXPECT_DOUBLE_EQ(lm2::GammaFromLevels(255, 100, 255), 1.0);
    EXPECT_DOUBLE_EQ(lm2::GammaFromLevels(100, 100, 255), 1.0);
    EXPECT_NEAR(lm2::GammaFromLevels(64, 128, 255), std::log(64 / 255.0) / std::log(128 / 255.0), 1e-12);
}

TEST(Regions, ControlValuesAndRegionSums) {
    Image im = lm2_testing::castPatches(160, 120, 8);
    Handle h(im.desc);
    const LmIDS src = im.memory();
    ASSERT_EQ(LM2ImageAnalyze(h.h, &src, &im.desc, nullptr, nullptr), 0);
    const LmRegion regions[2] = {{3000000000u, {255, 128, 64}, {}}, {1000000000u, {255, 0, 0}, {}}};
    // Threshold A of 9000 with the default B: compared unsigned, B stays default and the levels
    // conflict after the tables are built.
    LmRegionCtrl ctrl{9000, -2, -2, 0, -2, 1, -1, -1};
    EXPECT_EQ(LM2SetRegionInfo(h.h, regions, 2, 8, 0, 0, &ctrl), 1);  // raise denominator 0
    const lm2::LmCrctParam& p = *h.h->h.param;
    // 64-bit products: (3e9 x 128 + 1e9 x 0) / 4e9 = 96.
    EXPECT_EQ(p.rv[0], 255);
    EXPECT_EQ(p.rv[1], 96);
    EXPECT_EQ(p.rv[2], 48);
    EXPECT_EQ(p.weightSum, 4000000000);
    EXPECT_EQ(LM2CalculateParam(h.h), -1000);
    // Reversed thresholds are both replaced.
    ctrl = {8000, 7000, 1, 3, -2, 1, -1, -1};
    EXPECT_EQ(LM2SetRegionInfo(h.h, regions, 2, 8, 0, 0, &ctrl), 1);
    EXPECT_EQ(p.thrA, -2);
    EXPECT_EQ(p.thrB, -2);
    EXPECT_EQ(LM2CalculateParam(h.h), 0);
    // A weight sum of 0 or region bits outside 1..16 take no regions.
    const LmRegion none[1] = {{0, {10, 10, 10}, {}}};
    EXPECT_EQ(LM2SetRegionInfo(h.h, none, 1, 8, 0, 0, nullptr), -1);
    EXPECT_EQ(LM2SetRegionInfo(h.h, regions, 2, 0, 0, 0, nullptr), -1);
    EXPECT_EQ(LM2SetRegionInfo(h.h, regions, 2, 17, 0, 0, nullptr), -1);
    EXPECT_EQ(p.regionCount, 2);
    // A bad gamma mode resets the gamma control.
    ctrl = {-2, -2, -2, 0, -2, 5, 1500, -1};
    EXPECT_EQ(LM2SetRegionInfo(h.h, regions, 2, 8, 0, 0, &ctrl), 1);
    EXPECT_EQ(p.gammaMode, -1);
}

TEST(Regions, BacklightGammaIsDerivedInModeZero) {
    // A dark subject region in a mid-grey image: the automatic backlight gamma is taken from the
    // master table, so gamma 2 leaves 1.0 or the correction falls back to gamma mode 1.
    Image im = lm2_testing::castPatches(160, 120, 8, 7, 0.0);
    Handle h(im.desc);
    const LmIDS src = im.memory();
    ASSERT_EQ(LM2ImageAnalyze(h.h, &src, &im.desc, nullptr, nullptr), 0);
    const LmRegion subject[1] = {{5000, {40, 40, 40}, {}}};
    const LmRegionCtrl ctrl{-2, -2, -2, 0, -2, 0, -1, -1};
    LM2SetRegionInfo(h.h, subject, 1, 8, 0, 0, &ctrl);
    ASSERT_EQ(LM2CalculateParam(h.h), 0);
    const lm2::LmWork& w = h.w();
    EXPECT_TRUE((w.gammaMode == 0 && w.gamma2 > 1.0) || (w.gammaMode == 1 && w.gamma2 == 1.0))
        << w.gammaMode << " " << w.gamma2;
    EXPECT_NE(w.gamma2 == 1.0 && w.gammaMode == 0, true);
}

}  // namespace
