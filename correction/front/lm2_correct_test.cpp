// The correction: order of the checks, memory against file, the saturation and backlight steps, and
// the properties of the whole call order on generated pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "correction/backlight/blc_handle.h"
#include "correction/front/lm2_internal.h"
#include "correction/front/testing/lm2_fixtures.h"

namespace {

using lm2_testing::Image;
using lm2_testing::RawFile;
using lm2_testing::Settings;

Image asFile(const Image& im) {
    Image f = im;
    f.desc.storage = kLmStorageFile;
    f.offset = 256;
    f.bytes.insert(f.bytes.begin(), 256, 0x5A);
    return f;
}

std::vector<uint8_t> pixels(const Image& im, const std::vector<uint8_t>& block, uint32_t offset) {
    return std::vector<uint8_t>(block.begin() + offset, block.begin() + offset + im.lineBytes() * im.desc.height);
}

TEST(Correction, MixedTypesAreRefusedBeforeAnyFileIsOpened) {
    Image im = lm2_testing::castPatches(96, 80, 8);
    LmInfo* h = LM2CreateLmInfo(&im.desc, nullptr, 0);
    ASSERT_NE(h, nullptr);
    const LmIDS mem = im.memory();
    const LmIDS file{"/nonexistent/dir/file.raw", 0, kLmSourceFile, 0};
    EXPECT_EQ(LM2ImageCorrection(h, &mem, &file, &im.desc, nullptr, nullptr), -1);
    EXPECT_EQ(LM2ImageCorrection(h, &file, &mem, &im.desc, nullptr, nullptr), -1);
    Image other = lm2_testing::castPatches(96, 81, 8);
    EXPECT_EQ(LM2ImageCorrection(h, &mem, &mem, &other.desc, nullptr, nullptr), -1);
    LM2DisposeLmInfo(h);
}

// The full call order: memory to a second block, memory in place and one raw file as source and
// destination give the same bytes.
TEST(Correction, MemoryInPlaceAndFileAgree) {
    for (uint8_t bits : {8, 16})
        for (uint32_t gamma2 : {1000u, 1600u}) {
            SCOPED_TRACE(testing::Message() << int(bits) << " bits, gamma 2 " << gamma2);
            Settings s;
            s.gamma1 = 1100;
            s.gamma2 = gamma2;
            Image im = lm2_testing::castPatches(180, 130, bits);
            Image copy = im;
            const LmIDS src = im.memory();
            const LmIDS dst{copy.bytes.data(), 0, kLmSourceMemory, 0};
            std::fill(copy.bytes.begin(), copy.bytes.end(), 0);
            ASSERT_EQ(lm2_testing::runAll(src, dst, im.desc, s), 0);
            Image inPlace = im;
            const LmIDS same = inPlace.memory();
            ASSERT_EQ(lm2_testing::runAll(same, same, inPlace.desc, s), 0);
            EXPECT_EQ(inPlace.bytes, copy.bytes);
            EXPECT_NE(inPlace.bytes, im.bytes);

            Image f = asFile(im);
            RawFile file(f, "correct");
            const LmIDS fs = file.source(256);
            ASSERT_EQ(lm2_testing::runAll(fs, fs, f.desc, s), 0);
            const std::vector<uint8_t> out = file.read();
            ASSERT_EQ(out.size(), f.bytes.size());
            EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 256), std::vector<uint8_t>(256, 0x5A));
            EXPECT_EQ(pixels(f, out, 256), copy.bytes);
        }
}

TEST(Correction, ARegionLeavesTheRestAlone) {
    Image im = lm2_testing::castPatches(200, 150, 8);
    im.desc.left = 20;
    im.desc.top = 10;
    im.desc.regionWidth = 120;
    im.desc.regionHeight = 100;
    Image out = im;
    const LmIDS s = out.memory();
    ASSERT_EQ(lm2_testing::runAll(s, s, out.desc), 0);
    for (uint32_t y = 0; y < 150; ++y)
        for (uint32_t x = 0; x < 200; ++x) {
            const bool inside = x >= 20 && x < 140 && y >= 10 && y < 110;
            if (!inside) {
                ASSERT_EQ(out.at(x, y, 0), im.at(x, y, 0)) << x << "," << y;
            }
        }
    Image f = asFile(im);
    RawFile file(f, "region");
    const LmIDS fs = file.source(256);
    ASSERT_EQ(lm2_testing::runAll(fs, fs, f.desc), 0);
    EXPECT_EQ(pixels(f, file.read(), 256), out.bytes);
}

TEST(Correction, TheCastHalvesAndNeutralStaysNeutral) {
    for (uint8_t bits : {8, 16}) {
        SCOPED_TRACE(int(bits));
        Image im = lm2_testing::castPatches(200, 150, bits);
        const double before = lm2_testing::channelSpread(im);
        const LmIDS s = im.memory();
        Settings full;
        full.strength = 100;
        ASSERT_EQ(lm2_testing::runAll(s, s, im.desc, full), 0);
        const double after = lm2_testing::channelSpread(im);
        EXPECT_LE(after, before / 2) << before << " -> " << after;

        for (uint32_t gamma2 : {1000u, 1800u}) {
            Image n = lm2_testing::neutralRamp(200, 150, bits);
            const LmIDS ns = n.memory();
            Settings st;
            st.gamma2 = gamma2;
            ASSERT_EQ(lm2_testing::runAll(ns, ns, n.desc, st), 0);
            EXPECT_LE(lm2_testing::channelSpread(n), 1.0) << gamma2;
        }
    }
}

TEST(Correction, GrayImages) {
    for (uint8_t bits : {8, 16}) {
        Image im = lm2_testing::neutralRamp(150, 100, bits, kLmColourGray);
        Image f = asFile(im);
        const LmIDS s = im.memory();
        Settings st;
        st.gamma2 = 1500;
        ASSERT_EQ(lm2_testing::runAll(s, s, im.desc, st), 0);
        RawFile file(f, "gray");
        const LmIDS fs = file.source(256);
        ASSERT_EQ(lm2_testing::runAll(fs, fs, f.desc, st), 0);
        EXPECT_EQ(pixels(f, file.read(), 256), im.bytes) << int(bits);
    }
}

// Saturation (0, 0) runs the saturation kernel with ratios of 1024: the saturation-off result up
// to the rounding of the 16-bit scale.
TEST(Correction, SaturationZeroEqualsOff) {
    Image im = lm2_testing::castPatches(150, 100, 8);
    auto run = [&](int32_t x, int32_t y) {
        Image out = im;
        LmInfo* h = LM2CreateLmInfo(&im.desc, nullptr, 0);
        const LmIDS s = out.memory();
        EXPECT_EQ(LM2InitLmParam(h, &im.desc, nullptr), 0);
        EXPECT_EQ(LM2ImageAnalyze(h, &s, &im.desc, nullptr, nullptr), 0);
        EXPECT_EQ(LM2CalculateParam(h), 0);
        h->h.param->satX = x;
        h->h.param->satY = y;
        EXPECT_EQ(LM2ImageCorrection(h, &s, &s, &im.desc, nullptr, nullptr), 0);
        LM2DisposeLmInfo(h);
        return out;
    };
    const Image zero = run(0, 0), off = run(-1, 1), on = run(13, 8);
    int most = 0;
    for (size_t i = 0; i < zero.bytes.size(); ++i) most = std::max(most, std::abs(zero.bytes[i] - off.bytes[i]));
    EXPECT_LE(most, 1);
    EXPECT_GT(lm2_testing::channelSpread(on), lm2_testing::channelSpread(off));
}

TEST(Correction, ClipKeepsTheHue) {
    struct Row {
        int64_t in[3], top;
    } rows[] = {{{300, 200, 100}, 255}, {{-40, 120, 200}, 255}, {{70000, 60000, 1000}, 65535}};
    for (const Row& r : rows) {
        int64_t c[3] = {r.in[0], r.in[1], r.in[2]};
        lm2::ClipToRange(c, r.top);
        for (int64_t v : c) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, r.top);
        }
        // The channel order and the ratio of the differences stay.
        EXPECT_GT(c[0] - c[2], 0 - (r.in[0] < r.in[2]) * r.top);
        const double before = double(r.in[0] - r.in[1]) / double(r.in[1] - r.in[2]);
        const double after = double(c[0] - c[1]) / double(c[1] - c[2]);
        EXPECT_NEAR(after, before, 0.05) << r.in[0];
    }
}

TEST(Correction, ACallbackStopsAfterTheFirstReport) {
    Image im = lm2_testing::castPatches(120, 90, 8);
    LmInfo* h = LM2CreateLmInfo(&im.desc, nullptr, 0);
    const LmIDS s = im.memory();
    ASSERT_EQ(LM2InitLmParam(h, &im.desc, nullptr), 0);
    ASSERT_EQ(LM2ImageAnalyze(h, &s, &im.desc, nullptr, nullptr), 0);
    ASSERT_EQ(LM2CalculateParam(h), 0);
    LM2SetCallbackInterval(h, 1);
    Image before = im;
    int calls = 0;
    auto stop = [](void* user, LmProgress* p) -> int32_t {
        ++*static_cast<int*>(user);
        return p->done == 1 ? 1 : 0;
    };
    EXPECT_EQ(LM2ImageCorrection(h, &s, &s, &im.desc, stop, &calls), 100);
    EXPECT_EQ(calls, 1);
    // Only the first line changed.
    const size_t line = im.lineBytes();
    EXPECT_NE(std::memcmp(im.bytes.data(), before.bytes.data(), line), 0);
    EXPECT_EQ(std::memcmp(im.bytes.data() + line, before.bytes.data() + line, im.bytes.size() - line), 0);
    LM2DisposeLmInfo(h);
}

TEST(Correction, ABadBacklightGammaStopsTheCorrection) {
    Image im = lm2_testing::castPatches(120, 90, 8);
    LmInfo* h = LM2CreateLmInfo(&im.desc, nullptr, 0);
    const LmIDS s = im.memory();
    ASSERT_EQ(LM2InitLmParam(h, &im.desc, nullptr), 0);
    ASSERT_EQ(LM2ImageAnalyze(h, &s, &im.desc, nullptr, nullptr), 0);
    ASSERT_EQ(LM2CalculateParam(h), 0);
    EXPECT_EQ(LM2SetGammaValue(h, 1000, 0), -1);
    // Forced past the setter, a zero gamma fails the table set-up and nothing is written.
    h->h.work->gammaMode = 0;
    h->h.work->gamma2 = 0;
    Image before = im;
    EXPECT_EQ(LM2ImageCorrection(h, &s, &s, &im.desc, nullptr, nullptr), -1);
    EXPECT_EQ(im.bytes, before.bytes);
    LM2DisposeLmInfo(h);
}

// The fast kernels, vector and scalar, against the plain ones: the same bytes, with and without
// backlight and saturation, at 8 and 16 bits. Rounds 0 to 2 take random pixels, random level and
// final tables (a few entries outside the range), random gray maps and random saturation values;
// round 3 takes grays and the scale's ends through one in-range table for all three channels.
// With backlight, round r takes map cells of 2^r pixels.
// The regions lie inside a wider image and end inside a vector and inside a run of pixels.
TEST(Correction, TheFastKernelsEqualThePlainOnes) {
    std::mt19937 rng(48);
    for (uint8_t bits : {8, 16})
        for (bool backlight : {false, true}) {
            Image im = lm2_testing::blank(211, 101, bits);
            const uint32_t top = im.top();
            for (uint32_t y = 0; y < im.desc.height; ++y)
                for (uint32_t x = 0; x < im.desc.width; ++x)
                    for (uint32_t k = 0; k < 3; ++k) im.set(x, y, k, rng() % (top + 1));
            LmInfo* h = LM2CreateLmInfo(&im.desc, nullptr, 0);
            ASSERT_NE(h, nullptr);
            const LmIDS s = im.memory();
            ASSERT_EQ(LM2InitLmParam(h, &im.desc, nullptr), 0);
            ASSERT_EQ(LM2ImageAnalyze(h, &s, &im.desc, nullptr, nullptr), 0);
            ASSERT_EQ(LM2CalculateParam(h), 0);
            ASSERT_EQ(LM2SetGammaValue(h, 1100, backlight ? 1700 : 1000), 0);
            lm2::LmWork& w = *h->h.work;
            ASSERT_EQ(w.gammaMode == 0, backlight);
            // Grays, black, white and colours for round 3.
            Image ends = im;
            for (uint32_t y = 0; y < im.desc.height; ++y)
                for (uint32_t x = 0; x < im.desc.width; ++x) {
                    const uint32_t kind = rng() % 4, gray = rng() % (top + 1);
                    for (uint32_t k = 0; k < 3; ++k)
                        if (kind < 3) ends.set(x, y, k, kind == 0 ? 0 : kind == 1 ? top : gray);
                }
            // Saturation: the presets, (0, 0) and random values; 16 bits skip (0, 0), their tables are slow to set up.
            for (int round = 0; round < 4; ++round) {
                if (bits == 16 && round == 1) continue;
                SCOPED_TRACE(testing::Message()
                             << int(bits) << " bits, backlight " << backlight << ", round " << round);
                // Tables of L entries that reduce to random levels, some outside 0 .. n - 1.
                const int64_t n = int64_t{1} << bits, step = w.L / w.n;
                std::uniform_int_distribution<int64_t> level(-n / 16, n + n / 16), inRange(0, n - 1);
                std::vector<int32_t> shared(size_t(n) * 2);
                for (int32_t& v : shared) v = int32_t(inRange(rng) * step);
                for (int t :
                     {lm2::kTabRed, lm2::kTabGreen, lm2::kTabBlue, lm2::kTabFinal1, lm2::kTabFinal2, lm2::kTabFinal3})
                    for (int64_t i = 0; i < n; ++i)  // the entries kept
                        w.table[t][i * step] =
                            round < 3 ? int32_t(level(rng) * step) : shared[(t >= lm2::kTabFinal1) * n + i];
                if (backlight) {
                    // Map cells of 2^round pixels a side (the picture's own are 1): the maps just reach
                    // further than the picture.
                    w.blc->shift = uint8_t(round);
                    const uint32_t cells = BlcGetMapWidthFromHandle(w.blc) * BlcGetMapHeightFromHandle(w.blc);
                    for (uint16_t* m : {BlcGetMapDimHFromHandle(w.blc), BlcGetMapDimMFromHandle(w.blc),
                                        BlcGetMapDimLFromHandle(w.blc)})
                        for (uint32_t i = 0; i < cells; ++i) m[i] = uint16_t(rng());
                }
                lm2::LmCrctParam param = *h->h.param;
                const int32_t sats[4][2] = {
                    {13, 8}, {0, 0}, {int32_t(rng() % 201) - 100, int32_t(rng() % 201) - 100}, {-30, -45}};
                param.satX = sats[round][0];
                param.satY = sats[round][1];
                const Image& source = round < 3 ? im : ends;
                // The regions from line 3 down: 7 columns from column 1 (less than a vector), and 181
                // from column 20 (a run of 128 and 53 more, six vectors and 5 pixels).
                const std::pair<uint32_t, uint32_t> regions[] = {{1, 7}, {20, 181}};
                for (const auto& region : regions) {
                    const uint32_t left = region.first, width = region.second;
                    const uint32_t first = 3, lines = im.desc.height - 3;
                    SCOPED_TRACE(testing::Message() << width << " columns");
                    const uint32_t bpp = 3 * (bits / 8);
                    const uint64_t bpl = im.lineBytes();
                    const uint64_t start = first * bpl + left * bpp;
                    auto correct = [&](lm2::KernelForm form) {
                        std::vector<uint8_t> out(source.bytes.size(), 0xA5);
                        LmProgress p{0, lines};
                        EXPECT_EQ(lm2::LM2CorrectionSub(&w, source.bytes.data() + start, out.data() + start, width,
                                                        lines, 0, lines, bpp, bpl, kLmColourRGB, &param, nullptr,
                                                        nullptr, &p, 500, form),
                                  0);
                        return out;
                    };
                    const std::vector<uint8_t> plain = correct(lm2::KernelForm::kPlain);
                    EXPECT_NE(plain, std::vector<uint8_t>(plain.size(), 0xA5));
                    for (lm2::KernelForm form : {lm2::KernelForm::kFast, lm2::KernelForm::kScalar}) {
                        const std::vector<uint8_t> fast = correct(form);
                        for (size_t i = 0; i < fast.size(); ++i)
                            if (fast[i] != plain[i]) {
                                ADD_FAILURE() << (form == lm2::KernelForm::kFast ? "fast" : "scalar")
                                              << " form: first difference at byte " << i << ": " << int(fast[i])
                                              << " against " << int(plain[i]);
                                break;
                            }
                    }
                }
            }
            LM2DisposeLmInfo(h);
        }
}

}  // namespace
