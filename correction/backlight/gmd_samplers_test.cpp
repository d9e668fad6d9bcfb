/*
 * Checks the samplers in two ways: against a plain per-cell reference computed from the same
 * pixels, and against values worked out by hand for rounding, overflow and progress. Pixels builds
 * an image of a chosen depth and row step, and run passes it to a dispatcher and returns the map.
 * The tests walk kFamilies by colour model and use one index for both bySize and kSizes, so these
 * two must keep the same order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "correction/backlight/gmd.h"

namespace {

enum class Model { Gray, Rgb, Ycc };
using Dispatcher = GmdSampler;

struct Family {
    Model model;
    Dispatcher bySize[5];  // B = 1, 2, 4, 8, 16
};
// Some tests pick a family by position, with 0 for gray and 1 for RGB, so the order of the entries
// matters.
const Family kFamilies[] = {
    {Model::Gray,
     {CreateGMDFromGrayImg, Create2x2SampledGMDFromGrayImg, Create4x4SampledGMDFromGrayImg,
      Create8x8SampledGMDFromGrayImg, Create16x16SampledGMDFromGrayImg}},
    {Model::Rgb,
     {CreateGMDFromRGBImg, Create2x2SampledGMDFromRGBImg, Create4x4SampledGMDFromRGBImg, Create8x8SampledGMDFromRGBImg,
      Create16x16SampledGMDFromRGBImg}},
    {Model::Ycc,
     {CreateGMDFromYCCImg, Create2x2SampledGMDFromYCCImg, Create4x4SampledGMDFromYCCImg, Create8x8SampledGMDFromYCCImg,
      Create16x16SampledGMDFromYCCImg}},
};
constexpr uint32_t kSizes[5] = {1, 2, 4, 8, 16};
const char* name(Model m) { return m == Model::Gray ? "gray" : m == Model::Rgb ? "rgb" : "ycc"; }
uint32_t channels(Model m) { return m == Model::Gray ? 1 : 3; }

// Pixels of any depth with rows `pad` bytes longer than packed; samples below 2^bits.
struct Pixels {
    // Members are initialised in this order, and bytes takes its size from rowStep, so rowStep has
    // to stay ahead of it. The buffer starts as 0xAB, which leaves the padding non-zero: a sampler
    // that read past a row's pixels would get a different mean.
    uint32_t w, h, bits, channels, rowStep;
    std::vector<uint8_t> bytes;
    Pixels(uint32_t w_, uint32_t h_, uint32_t bits_, uint32_t ch, uint32_t pad = 0)
        : w(w_), h(h_), bits(bits_), channels(ch), rowStep(w_ * ch * (bits_ > 8 ? 2 : 1) + pad),
          bytes(size_t(rowStep) * h_, 0xAB) {}
    // Values are not masked to the depth, so a 9-bit image can be given samples above 511, as the
    // out-of-range test does.
    void set(uint32_t x, uint32_t y, uint32_t c, uint32_t v) {
        uint8_t* p = bytes.data() + size_t(y) * rowStep;
        if (bits == 8) {
            p[x * channels + c] = uint8_t(v);
        } else {
            const uint16_t u = uint16_t(v);
            // With an odd pad, every second row of a 16-bit image starts at an odd offset, so
            // samples are copied bytewise here and in get.
            std::memcpy(p + 2 * (x * channels + c), &u, 2);
        }
    }
    uint32_t get(uint32_t x, uint32_t y, uint32_t c) const {
        const uint8_t* p = bytes.data() + size_t(y) * rowStep;
        if (bits == 8) return p[x * channels + c];
        uint16_t u;
        std::memcpy(&u, p + 2 * (x * channels + c), 2);
        return u;
    }
    void fill(uint32_t v) {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (uint32_t c = 0; c < channels; ++c) set(x, y, c, v);
    }
    // The generator's sequence is fixed by the standard, so a seed gives the same pixels on each
    // run.
    void randomise(uint32_t seed) {
        std::mt19937 rng(seed);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (uint32_t c = 0; c < channels; ++c) set(x, y, c, rng() & ((1u << bits) - 1));
    }
};

// The cell rule as the Part states it, per cell: the block mean of the weighted samples on the
// 16-bit scale, halves up; the 4 x 4 and 8 x 8 corner cell rounds its mean first.
std::vector<uint16_t> reference(const Pixels& px, Model m, uint32_t B) {
    // Uses one general formula for full and partial cells, with divisions and no shifts, so that
    // it shares none of the samplers' separate paths.
    std::vector<uint16_t> out;
    const uint64_t d = px.bits - 6;
    for (uint32_t y0 = 0; y0 < px.h; y0 += B)
        for (uint32_t x0 = 0; x0 < px.w; x0 += B) {
            const uint32_t rows = std::min(B, px.h - y0), cols = std::min(B, px.w - x0);
            uint64_t s = 0;
            for (uint32_t y = y0; y < y0 + rows; ++y)
                for (uint32_t x = x0; x < x0 + cols; ++x)
                    s += m == Model::Rgb
                             ? 306ull * px.get(x, y, 0) + 601ull * px.get(x, y, 1) + 117ull * px.get(x, y, 2)
                             : 1024ull * px.get(x, y, 0);
            const uint64_t k = uint64_t(rows) * cols;
            uint64_t v;
            // Only a cell short in both directions rounds twice; the other cells on the right and
            // bottom edges take the single step.
            if ((B == 4 || B == 8) && rows < B && cols < B) {
                const uint64_t mean = (2 * s + k) / (2 * k);
                v = (2 * mean + (1ull << d)) / (2ull << d);
            } else {
                v = (2 * s + (k << d)) / (2 * (k << d));
            }
            // In-range samples stay within 65535 at each depth, so the limit matters only for
            // samples above the image's depth.
            if (m == Model::Ycc && B < 16) v = std::min<uint64_t>(v, 65535);
            out.push_back(uint16_t(v));
        }
    return out;
}

// Both divisions round up, since a partial block still gets a cell: 37 x 21 at B = 16 gives 3 * 2
// = 6.
uint32_t cells(uint32_t w, uint32_t h, uint32_t B) { return ((w + B - 1) / B) * ((h + B - 1) / B); }

std::vector<uint16_t> run(Dispatcher fn, const Pixels& px, uint32_t B, int32_t* result = nullptr,
                          LmProgressCallback cb = nullptr, LmProgress* progress = nullptr, uint32_t interval = 1) {
    // One extra cell at the end acts as a guard: it must still hold 0x5A5A after the call and is
    // removed before the map is returned. The same fill makes cells that the sampler skipped stand
    // out.
    std::vector<uint16_t> map(cells(px.w, px.h, B) + 1, 0x5A5A);
    const int32_t r = fn(px.bytes.data(), px.w, px.h, px.bits, px.rowStep, map.data(), cb, nullptr, progress, interval);
    if (result) *result = r;
    EXPECT_EQ(map.back(), 0x5A5A) << "wrote past the map";
    map.pop_back();
    return map;
}

// The sizes cover the edge cases: 16 x 16 has no partial cell at any B, 37 x 21 and 19 x 27 have
// them on both edges from B = 2 up, and 5 x 3 is smaller than a block of 8 or 16. The row padding
// of 5 bytes also puts 16-bit rows at odd offsets.
TEST(Samplers, EveryMemberFollowsTheCellRule) {
    for (const Family& f : kFamilies)
        for (uint32_t bits : {8u, 9u, 12u, 15u, 16u})
            for (int b = 0; b < 5; ++b)
                for (auto [w, h] : {std::pair{37u, 21u}, {16u, 16u}, {19u, 27u}, {5u, 3u}}) {
                    Pixels px(w, h, bits, channels(f.model), 5);
                    px.randomise(w * 31 + h + bits);
                    // No sampler returns -9, so a result that was not stored cannot pass as
                    // success.
                    int32_t r = -9;
                    const auto got = run(f.bySize[b], px, kSizes[b], &r);
                    ASSERT_EQ(r, 0);
                    ASSERT_EQ(got, reference(px, f.model, kSizes[b]))
                        << name(f.model) << " " << bits << " bits, B " << kSizes[b] << ", " << w << " x " << h;
                }
}

TEST(Samplers, OnePixelIsOneCellAtEveryBlockSize) {
    for (const Family& f : kFamilies)
        for (int b = 0; b < 5; ++b) {
            Pixels eight(1, 1, 8, channels(f.model)), sixteen(1, 1, 16, channels(f.model));
            eight.fill(255);
            sixteen.fill(65535);
            // An 8-bit white becomes 255 * 256 = 65280 and not 65535, because the scale is a power
            // of two. From B = 2 up the single pixel is a corner cell, but its mean is exact, so
            // the second rounding changes nothing.
            EXPECT_EQ(run(f.bySize[b], eight, kSizes[b])[0], 65280) << name(f.model) << " B " << kSizes[b];
            EXPECT_EQ(run(f.bySize[b], sixteen, kSizes[b])[0], 65535) << name(f.model) << " B " << kSizes[b];
            Pixels mid(1, 1, 8, channels(f.model));
            mid.fill(77);
            EXPECT_EQ(run(f.bySize[b], mid, kSizes[b])[0], 77 * 256);
        }
}

TEST(Samplers, ThirtySevenByTwentyOneAtSixteen) {
    Pixels px(37, 21, 8, 1);
    px.randomise(3);
    LmProgress p{0, 0};
    int32_t r = -9;
    const auto got = run(
        Create16x16SampledGMDFromGrayImg, px, 16, &r, [](void*, LmProgress*) -> int32_t { return 0; }, &p);
    ASSERT_EQ(r, 0);
    ASSERT_EQ(got.size(), 6u);
    // Progress counts rows of cells, not cells: 21 lines at B = 16 make two.
    EXPECT_EQ(p.done, 2u);
    // The corner cell: 5 x 5 pixels, rows and columns 16..20.
    uint64_t s = 0;
    for (uint32_t y = 16; y < 21; ++y)
        for (uint32_t x = 32; x < 37; ++x) s += 1024 * px.get(x, y, 0);
    // 25 pixels times 4, the divisor 2^(8 - 6) for 8-bit samples. At B = 16 the corner rounds
    // once.
    EXPECT_EQ(got[5], uint16_t((2 * s + 25 * 4) / (2 * 25 * 4)));
}

TEST(Samplers, CornerCellsOfFourAndEightRoundTwice) {
    // 8 x 8: a corner of 5 columns and 1 row summing to 2: 2048 / 5 = 409.6 -> 410 -> 102.5 -> 103.
    Pixels px(13, 9, 8, 1);
    px.fill(0);
    px.set(9, 8, 0, 1);
    px.set(11, 8, 0, 1);
    // Rounding once would give 2048 / 20 = 102.4 and so 102, which is what tells the two rules
    // apart here.
    EXPECT_EQ(run(Create8x8SampledGMDFromGrayImg, px, 8)[3], 103);
    // 16 bits, 19 x 27 at B = 4: the corner averages rows 24, 25 and 26.
    Pixels n(19, 27, 16, 1);
    n.fill(0);
    n.set(16, 24, 0, 1000);
    n.set(17, 25, 0, 2000);
    n.set(18, 26, 0, 3001);
    const auto map = run(Create4x4SampledGMDFromGrayImg, n, 4);
    // Nine pixels, so half of the count is 4 in whole numbers: 6145028 / 9 gives 682780, and the
    // second rounding by 1024 gives 667.
    const uint64_t mean = (6001ull * 1024 + 4) / 9;
    EXPECT_EQ(map.back(), uint16_t((mean + 512) / 1024));
}

TEST(Samplers, SixteenBitWhiteFillsTheUnsignedRange) {
    for (const Family& f : kFamilies)
        for (int b = 0; b < 5; ++b) {
            // The 33rd line leaves a one-line bottom row at each B above 1. A full 16 x 16 block
            // of white sums to more than 32 bits hold, so a sum kept too narrow would show here.
            Pixels px(40, 33, 16, channels(f.model));
            px.fill(65535);
            for (uint16_t v : run(f.bySize[b], px, kSizes[b])) ASSERT_EQ(v, 65535) << name(f.model) << kSizes[b];
        }
}

TEST(Samplers, OneRedPixelInTheCornerCell) {
    // The red pixel weighs 3 * 306 = 918. At B = 4 and 8 the mean over 4 pixels is 229.5, rounded
    // to 230, and 230 / 4 = 57.5 gives 58. In one step 918 / 16 = 57.375 gives 57, as at B = 2,
    // where the cell is a full block, and at B = 16. The first entry is a filler, as the loop
    // starts at B = 2.
    const uint16_t want[5] = {0, 57, 58, 58, 57};
    for (int b = 1; b < 5; ++b) {
        const uint32_t B = kSizes[b];
        Pixels px(B + 2, B + 2, 8, 3);
        px.fill(0);
        px.set(B, B, 0, 3);
        const auto map = run(kFamilies[1].bySize[b], px, B);
        ASSERT_EQ(map.size(), 4u);
        EXPECT_EQ(map[3], want[b]) << "B " << B;
        EXPECT_EQ(map[0] + map[1] + map[2], 0);
    }
}

TEST(Samplers, GreyRgbGivesTheGrayMap) {
    for (uint32_t bits : {8u, 16u})
        for (int b = 0; b < 5; ++b) {
            // The two images differ in row step as well as in channels, so equal maps also show
            // that the padding is skipped.
            Pixels gray(45, 29, bits, 1), rgb(45, 29, bits, 3, 7);
            gray.randomise(bits + b);
            for (uint32_t y = 0; y < 29; ++y)
                for (uint32_t x = 0; x < 45; ++x)
                    for (uint32_t c = 0; c < 3; ++c) rgb.set(x, y, c, gray.get(x, y, 0));
            EXPECT_EQ(run(kFamilies[1].bySize[b], rgb, kSizes[b]), run(kFamilies[0].bySize[b], gray, kSizes[b]));
        }
}

TEST(Samplers, OutOfRangeSamplesWrapOrSaturateByModel) {
    Pixels px(16, 16, 9, 3);
    // 1023 is twice the 9-bit range: 1023 * 128 = 130944, which keeps 65408 in its low 16 bits.
    // YCC gives 65535 at B = 8 but wraps like RGB at B = 16.
    px.fill(1023);
    for (uint16_t v : run(Create8x8SampledGMDFromRGBImg, px, 8)) EXPECT_EQ(v, 65408);
    for (uint16_t v : run(Create8x8SampledGMDFromYCCImg, px, 8)) EXPECT_EQ(v, 65535);
    for (uint16_t v : run(Create16x16SampledGMDFromYCCImg, px, 16)) EXPECT_EQ(v, 65408);
}

TEST(Samplers, ProgressCountsRowsOfCellsFromTheRecord) {
    struct Seen {
        std::vector<uint32_t> calls;
    };
    // The record starts at 5. 81 lines make six rows of cells, so the count runs from 6 to 11; 80
    // lines make five and it ends at 10. With an interval of 2 the callback sees 6, 8 and 10 in
    // both cases, and the closing 11 reaches the record without a call.
    for (auto [h, endCount] : {std::pair{81u, 11u}, {80u, 10u}}) {
        Pixels px(20, h, 8, 1);
        px.randomise(h);
        Seen seen;
        LmProgress p{5, 0};
        std::vector<uint16_t> map(cells(20, h, 16));
        // The lambda captures nothing, so it converts to a plain function pointer; its state
        // travels through user.
        auto cb = [](void* user, LmProgress* rec) -> int32_t {
            static_cast<Seen*>(user)->calls.push_back(rec->done);
            return 0;
        };
        ASSERT_EQ(Create16x16SampledGMDFromGrayImg(px.bytes.data(), 20, h, 8, px.rowStep, map.data(), cb, &seen, &p, 2),
                  0);
        EXPECT_EQ(seen.calls, (std::vector<uint32_t>{6, 8, 10}));
        EXPECT_EQ(p.done, endCount);
    }
}

TEST(Samplers, CallbacksStopOnlyWithOneAndChangeNoCell) {
    Pixels px(50, 70, 16, 3);
    px.randomise(11);
    for (int b = 0; b < 5; ++b) {
        const Dispatcher fn = kFamilies[1].bySize[b];
        const auto plain = run(fn, px, kSizes[b]);
        LmProgress p{0, 0};
        int32_t r = -9;
        // A return of 2 must not stop the run: only 1 does.
        EXPECT_EQ(run(
                      fn, px, kSizes[b], &r, [](void*, LmProgress*) -> int32_t { return 2; }, &p),
                  plain);
        EXPECT_EQ(r, 0);
        // The count continues from the record, so it is reset to make the next stop fall on step
        // 3.
        p.done = 0;
        run(
            fn, px, kSizes[b], &r, [](void*, LmProgress*) -> int32_t { return 1; }, &p, 3);
        EXPECT_EQ(r, 100);
        // 70 lines give five rows of cells even at B = 16, so the third step is reached at each
        // size.
        EXPECT_EQ(p.done, 3u);
        std::vector<uint16_t> map(cells(50, 70, kSizes[b]), 7);
        EXPECT_EQ(fn(
                      px.bytes.data(), 50, 70, 16, px.rowStep, map.data(),
                      [](void*, LmProgress*) -> int32_t { return 0; }, nullptr, nullptr, 1),
                  -100);
        // The refusal comes before the first write, so the fill value is still there.
        EXPECT_EQ(map[0], 7);
    }
}

TEST(Samplers, DispatchersRefuseOtherDepths) {
    Pixels px(8, 8, 16, 3);
    px.fill(4000);
    for (const Family& f : kFamilies)
        for (int b = 0; b < 5; ++b)
            for (uint32_t bits : {0u, 7u, 17u}) {
                // 64 cells are enough for 8 x 8 pixels at B = 1, the largest map needed here.
                std::vector<uint16_t> map(64, 9);
                EXPECT_EQ(
                    f.bySize[b](px.bytes.data(), 8, 8, bits, px.rowStep, map.data(), nullptr, nullptr, nullptr, 1), -1);
                EXPECT_EQ(map[0], 9);
            }
    // 16 bits: RGB's own member, YCC's N-bit member with N = 16, alike on in-range samples.
    std::vector<uint16_t> a(4), b(4);
    ASSERT_EQ(
        Create4x4SampledGMDFromRGBImg(px.bytes.data(), 8, 8, 16, px.rowStep, a.data(), nullptr, nullptr, nullptr, 1),
        0);
    ASSERT_EQ(
        Create4x4SampledGMDFrom16bitRGBImg(px.bytes.data(), 8, 8, px.rowStep, b.data(), nullptr, nullptr, nullptr, 1),
        0);
    EXPECT_EQ(a, b);
    ASSERT_EQ(
        Create4x4SampledGMDFromYCCImg(px.bytes.data(), 8, 8, 16, px.rowStep, a.data(), nullptr, nullptr, nullptr, 1),
        0);
    ASSERT_EQ(Create4x4SampledGMDFromNbitYCCImg(px.bytes.data(), 8, 8, 16, px.rowStep, b.data(), nullptr, nullptr,
                                                nullptr, 1),
              0);
    EXPECT_EQ(a, b);
    // The map has only 4 cells where 8 x 8 at B = 1 would need 64; that is enough because bad
    // arguments return before anything is stored.
    EXPECT_EQ(CreateGMDFrom8bitGrayImg(nullptr, 8, 8, 8, a.data(), nullptr, nullptr, nullptr, 1), -1);
    EXPECT_EQ(CreateGMDFrom8bitGrayImg(px.bytes.data(), 0, 8, 8, a.data(), nullptr, nullptr, nullptr, 1), -1);
}

}  // namespace
