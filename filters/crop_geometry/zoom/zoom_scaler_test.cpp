/*
 * Runs whole images through the line scaler and compares the result, sample for sample, with a
 * slow calculation made straight from the weights. scale() drives the streaming order: open, send
 * a source line, read while lines are ready, close. reference() builds the same image from the
 * taps of axis() in 64-bit sums, across first and then down. Each division truncates, so both
 * sides have to divide at the same points or samples differ by one. The remaining checks use
 * hand-worked values and watch what refused opens and stray calls leave untouched.
 */
#include "filters/crop_geometry/zoom/zoom_scaler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Image = std::vector<std::vector<std::uint32_t>>;  // lines of samples

int samplesOf(int bpp) { return bpp == 24 || bpp == 48 ? 3 : 1; }
bool wide(int bpp) { return bpp == 16 || bpp == 48; }

// Pushes every source line and collects every destination line the scaler hands out; a pixel
// step reads through kImg_ZoomRead2 with that many bytes a pixel.
Image scale(const Image& src, int srcW, int dstW, int dstH, int bpp, int* lines = nullptr, int pixelStep = 0) {
    void* h = nullptr;
    // EXPECT instead of ASSERT, because gtest's fatal assertions need a function returning void.
    // The null test that follows does the stopping.
    EXPECT_EQ(kImg_ZoomOpen(&h, dstW, dstH, srcW, static_cast<int>(src.size()), bpp), 0);
    if (!h) return {};
    Image out;
    const int c = samplesOf(bpp);
    for (const auto& line : src) {
        std::vector<std::uint8_t> bytes(line.size() * (wide(bpp) ? 2 : 1));
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (wide(bpp)) {
                const auto v = static_cast<std::uint16_t>(line[i]);
                // Copied as bytes, since a 16-bit sample may not be written through a cast pointer
                // into a byte vector.
                std::memcpy(&bytes[2 * i], &v, 2);
            } else {
                bytes[i] = static_cast<std::uint8_t>(line[i]);
            }
        }
        // With -1 as the start, a send that leaves the count unwritten causes no reads, and the
        // lost lines show up in the size of the result.
        std::int32_t ready = -1;
        EXPECT_EQ(kImg_ZoomSend(h, bytes.data(), &ready), 0);
        // One send may release no line in a reduction or several in an expansion. Each read writes
        // the remaining count back, and that ends the loop.
        while (ready > 0) {
            const std::size_t size = wide(bpp) ? 2 : 1, step = pixelStep ? pixelStep : c * size;
            // The 0xEE fill makes a byte the scaler skipped show as 238 instead of a believable
            // zero.
            std::vector<std::uint8_t> o(std::size_t(dstW) * step, 0xEE);
            EXPECT_EQ(pixelStep ? kImg_ZoomRead2(h, o.data(), pixelStep, &ready) : kImg_ZoomRead(h, o.data(), &ready),
                      0);
            std::vector<std::uint32_t> samples(std::size_t(dstW) * c);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                // Sample i is channel i % c of pixel i / c. At 24 bits with a pixel step of 4,
                // sample 5 is channel 2 of pixel 1 and lies at byte 1 * 4 + 2 = 6.
                const std::uint8_t* at = &o[i / c * step + i % c * size];
                if (wide(bpp)) {
                    std::uint16_t v;
                    std::memcpy(&v, at, 2);
                    samples[i] = v;
                } else {
                    samples[i] = *at;
                }
            }
            out.push_back(samples);
        }
    }
    if (lines) *lines = static_cast<int>(out.size());
    EXPECT_EQ(kImg_ZoomClose(&h), 0);
    EXPECT_EQ(h, nullptr);
    return out;
}

// Weights of one axis written from the scaler's rules: a reduction weighs the overlap of each
// source pixel with the destination pixel's span (a source pixel weighs D), an expansion puts
// destination i at i (S - 1) / (D - 1) between two source pixels in 1/65536 units.
struct Axis {
    std::vector<std::vector<std::pair<int, std::uint64_t>>> taps;  // per destination: (source, weight)
    std::uint64_t divisor = 1;
};

// For each destination the weights add up to the divisor (1, s or 65536), so an evenly coloured
// image keeps its value through any change of size.
Axis axis(int d, int s) {
    Axis a;
    a.taps.resize(d);
    if (d == s) {
        for (int i = 0; i < d; ++i) a.taps[i] = {{i, 1}};
    } else if (d < s) {
        a.divisor = s;
        for (int i = 0; i < d; ++i) {
            // Both axes are measured in units of 1 / (d * s), which keeps the overlaps whole. For
            // 3 to 2, destination 0 spans 0 to 3 and source pixels cover 0 to 2 and 2 to 4, giving
            // weights 2 and 1.
            const std::int64_t lo = std::int64_t(i) * s, hi = lo + s;
            for (int j = 0; j < s; ++j) {
                const std::int64_t overlap = std::min<std::int64_t>(hi, (j + 1) * std::int64_t(d)) -
                                             std::max<std::int64_t>(lo, j * std::int64_t(d));
                if (overlap > 0) a.taps[i].push_back({j, static_cast<std::uint64_t>(overlap)});
            }
        }
    } else {
        a.divisor = 65536;
        for (int i = 0; i < d; ++i) {
            if (s == 1) {
                a.taps[i] = {{0, 65536}};
                continue;
            }
            // Here d is greater than s, so d - 1 is at least 1 and the divisions are defined.
            const std::int64_t b = std::int64_t(i) * (s - 1), f = b / (d - 1), e = b % (d - 1);
            // The 64-bit type matters: with d = 40000, e reaches 39998 and the product 2621308928,
            // beyond a signed 32-bit integer.
            const std::uint64_t w = static_cast<std::uint64_t>(e * 65536 / (d - 1));
            a.taps[i] = {{static_cast<int>(f), 65536 - w}};
            // The last destination has f = s - 1 and w = 0. A tap at f + 1 would index past the
            // last source pixel, so zero weights are left out.
            if (w) a.taps[i].push_back({static_cast<int>(f + 1), w});
        }
    }
    return a;
}

Image reference(const Image& src, int srcW, int dstW, int dstH, int bpp) {
    const int c = samplesOf(bpp);
    const Axis x = axis(dstW, srcW), y = axis(dstH, static_cast<int>(src.size()));
    std::uint64_t hd = x.divisor, vd = y.divisor;
    const std::uint64_t limit = wide(bpp) ? 65536 : 16777216;
    // One division keeps fractions that two would drop: pairs 1, 2 and 2, 3 average to 1 and 2 and
    // then to 1, but 8 / 4 gives 2. The limits keep the largest sum, 65535 * 65536 or 255 *
    // 16777216, below 2^32. vd must take hd before hd becomes 1.
    if (hd * vd <= limit) vd *= hd, hd = 1;  // the divisions merge while the sums fit
    Image across(src.size(), std::vector<std::uint32_t>(std::size_t(dstW) * c));
    for (std::size_t l = 0; l < src.size(); ++l)
        for (int i = 0; i < dstW; ++i)
            for (int ch = 0; ch < c; ++ch) {
                std::uint64_t sum = 0;
                for (auto [j, w] : x.taps[i]) sum += w * src[l][std::size_t(j) * c + ch];
                // After a merge hd is 1 and the whole undivided sum is stored here, which the
                // limit above lets fit in 32 bits.
                across[l][std::size_t(i) * c + ch] = static_cast<std::uint32_t>(sum / hd);
            }
    Image out(dstH, std::vector<std::uint32_t>(std::size_t(dstW) * c));
    for (int i = 0; i < dstH; ++i)
        for (std::size_t k = 0; k < out[i].size(); ++k) {
            std::uint64_t sum = 0;
            for (auto [j, w] : y.taps[i]) sum += w * across[j][k];
            out[i][k] = static_cast<std::uint32_t>(sum / vd);
        }
    return out;
}

Image randomImage(int w, int h, int bpp, std::mt19937& random) {
    Image img(h, std::vector<std::uint32_t>(std::size_t(w) * samplesOf(bpp)));
    const std::uint32_t top = wide(bpp) ? 65535 : 255;
    for (auto& line : img)
        for (auto& v : line) v = random() % (top + 1);
    return img;
}

TEST(Zoom, WorkedExamples) {
    // 2:1 on both axes: the truncated mean of each 2 x 2 block, a line after every second send.
    const Image block = {{10, 21, 30, 40}, {11, 20, 33, 47}};
    EXPECT_EQ(scale(block, 4, 2, 1, 8), (Image{{(10 + 21 + 11 + 20) / 4, (30 + 40 + 33 + 47) / 4}}));
    // 3:2 and 7:2 across one line.
    EXPECT_EQ(scale({{9, 100, 200}}, 3, 2, 1, 8), (Image{{(2 * 9 + 100) / 3, (100 + 2 * 200) / 3}}));
    const Image seven = {{1, 50, 99, 250, 7, 8, 9}};
    // The middle source pixel is split between both halves: 550 / 7 truncates to 78.
    EXPECT_EQ(scale(seven, 7, 2, 1, 8)[0][0], std::uint32_t((2 * 1 + 2 * 50 + 2 * 99 + 250) / 7));
    // Equal sizes: unchanged, a line per send.
    std::mt19937 random(5);
    const Image same = randomImage(5, 4, 48, random);
    EXPECT_EQ(scale(same, 5, 5, 4, 48), same);
}

TEST(Zoom, RandomSizesGiveTheDestinationHeightAndTheExactReference) {
    std::mt19937 random(17);
    for (int bpp : {8, 16, 24, 48}) {
        for (int n = 0; n < 200; ++n) {
            // Sizes from 1 to 40 on each axis mix reductions, expansions, equal sizes and single
            // pixels, independently for width and height.
            const int sw = 1 + random() % 40, sh = 1 + random() % 40, dw = 1 + random() % 40, dh = 1 + random() % 40;
            SCOPED_TRACE(testing::Message() << bpp << " bpp " << sw << "x" << sh << " -> " << dw << "x" << dh);
            const Image src = randomImage(sw, sh, bpp, random);
            int lines = 0;
            const Image got = scale(src, sw, dw, dh, bpp, &lines);
            // Checked first and fatally, so a wrong line count is reported as such and not as a
            // large image difference.
            ASSERT_EQ(lines, dh);
            ASSERT_EQ(got, reference(src, sw, dw, dh, bpp));
        }
    }
}

TEST(Zoom, ExpansionEndsOnTheSourceEndsAndSinglesAreCopied) {
    std::mt19937 random(9);
    const Image src = randomImage(3, 3, 24, random);
    const Image out = scale(src, 3, 10, 7, 24);
    ASSERT_EQ(out.size(), 7u);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(out[0][ch], src[0][ch]);
        // Sample 27 starts the last of ten pixels, and sample 6 the last of three.
        EXPECT_EQ(out[6][27 + ch], src[2][6 + ch]);
    }
    // One pixel wide and one line high: every destination pixel is that pixel.
    const Image single = {{77, 88, 99}};
    const Image copies = scale(single, 1, 6, 4, 24);
    ASSERT_EQ(copies.size(), 4u);
    for (const auto& line : copies)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ((std::vector<std::uint32_t>(line.begin() + 3 * i, line.begin() + 3 * i + 3)),
                      (std::vector<std::uint32_t>{77, 88, 99}));
    // The first send of a vertical expansion has nothing ready.
    void* h = nullptr;
    ASSERT_EQ(kImg_ZoomOpen(&h, 2, 5, 2, 2, 8), 0);
    std::uint8_t line[2] = {1, 2};
    std::int32_t ready = -1;
    EXPECT_EQ(kImg_ZoomSend(h, line, &ready), 0);
    EXPECT_EQ(ready, 0);
    kImg_ZoomClose(&h);
}

TEST(Zoom, ByteExpansionsOnLongLinesAndThroughRead2EqualTheReference) {
    // Lines long enough for the vector steps with odd tails, and the scattered read of the same
    // accumulators.
    std::mt19937 random(23);
    struct Case {
        int sw, sh, dw, dh, bpp, pixelStep;
    };
    // A pixelStep of 0 reads through kImg_ZoomRead. Steps 4 and 3 are wider than the pixel, so the
    // scattered samples have gaps between them.
    const Case cases[] = {{101, 3, 1003, 7, 24, 0}, {850, 2, 2551, 5, 24, 0}, {77, 4, 999, 9, 8, 0},
                          {13, 3, 101, 8, 24, 4},   {13, 3, 101, 8, 8, 3},    {2, 2, 37, 3, 24, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bpp " << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh
                                        << " step " << c.pixelStep);
        const Image src = randomImage(c.sw, c.sh, c.bpp, random);
        EXPECT_EQ(scale(src, c.sw, c.dw, c.dh, c.bpp, nullptr, c.pixelStep), reference(src, c.sw, c.dw, c.dh, c.bpp));
    }
}

TEST(Zoom, WideDestinationsKeepExactFractions) {
    // 40000 destination pixels from 3: e x 65536 needs more than 32 bits.
    const Image src = {{0, 65535, 0}};
    const Image out = scale(src, 3, 40000, 1, 16);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out, reference(src, 3, 40000, 1, 16));
    // Destination 19999 lies at 39998 / 39999 of the way to the peak: weight 65534 / 65536.
    EXPECT_EQ(out[0][19999], 65535u * 65534u / 65536u);
    EXPECT_EQ(out[0][39999], 0u);
}

TEST(Zoom, OpenRefusesAndStrayCallsChangeNothing) {
    struct Case {
        int dw, dh, sw, sh, bpp;
        std::int32_t result;
    };
    // The overflow cases turn on the source width as a divisor: 70000 * 65535 exceeds 32 bits,
    // while 65536 * 65535 and 70000 * 255 fit.
    const Case cases[] = {
        {0, 4, 4, 4, 8, kZoomBadSize},        {4, 4, 4, -2, 8, kZoomBadSize}, {-1, 4, 4, 4, 24, kZoomBadSize},
        {4, 4, 4, 4, 32, kZoomBadSize},       {4, 4, 4, 4, 12, kZoomBadSize}, {10, 1, 70000, 1, 16, kZoomOverflow},
        {10, 1, 70000, 1, 48, kZoomOverflow}, {10, 1, 65536, 1, 16, 0},       {10, 1, 70000, 1, 8, 0},
    };
    for (const Case& c : cases) {
        // A non-null start value proves that a refused open clears the handle itself.
        void* h = &h;
        EXPECT_EQ(kImg_ZoomOpen(&h, c.dw, c.dh, c.sw, c.sh, c.bpp), c.result) << c.dw << " " << c.sw << " " << c.bpp;
        EXPECT_EQ(h == nullptr, c.result != 0);
        kImg_ZoomClose(&h);
    }
    EXPECT_EQ(kImg_ZoomClose(nullptr), 0);

    // A read with nothing ready and a send past the source height write nothing, count nothing.
    void* h = nullptr;
    ASSERT_EQ(kImg_ZoomOpen(&h, 2, 1, 4, 2, 8), 0);
    std::uint8_t in[4] = {4, 8, 12, 16}, out[2] = {0xEE, 0xEE};
    // 42 is a marker: if it survives a call, the count was not written.
    std::int32_t ready = 42;
    EXPECT_EQ(kImg_ZoomRead(h, out, &ready), 0);
    EXPECT_EQ(ready, 42);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(kImg_ZoomSend(h, in, &ready), 0);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(kImg_ZoomSend(h, in, &ready), 0);
    EXPECT_EQ(ready, 1);
    ready = 42;
    EXPECT_EQ(kImg_ZoomSend(h, in, &ready), 0) << "a third line of two";
    EXPECT_EQ(ready, 42);
    // The handle is the ZoomContext itself, so the test can see that the refused third line was
    // not counted.
    EXPECT_EQ(static_cast<ZoomContext*>(h)->linesSent, 2);
    // Read2 scatters the pixels: here every other byte.
    std::uint8_t spread[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(kImg_ZoomRead2(h, spread, 2, &ready), 0);
    EXPECT_EQ(ready, 0);
    // Both source lines are the same, so the 2 x 2 mean is 24 / 4 = 6.
    EXPECT_EQ(spread[0], (4 + 8) * 2 / 4);
    EXPECT_EQ(spread[1], 0xEE);
    EXPECT_EQ(spread[2], (12 + 16) * 2 / 4);
    EXPECT_EQ(kImg_ZoomRead(h, out, &ready), 0);
    EXPECT_EQ(out[0], 0xEE) << "everything was read";
    kImg_ZoomClose(&h);
}

}  // namespace
