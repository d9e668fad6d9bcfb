/*
 * Checks the line filter by pushing small images through it and comparing the result with a direct
 * per-pixel calculation or with values worked out by hand. The helper run drives a filter as a
 * caller would, reading every finished line after each send, and reference computes the same image
 * from whole arrays. Other tests cover refused kernels, full output buffers, two filters used in
 * turn and the set-up from a context. Random images use fixed seeds, so a failure repeats.
 */
#include "devices/lld/filters/kernel_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "devices/lld/linepath/linepath_hooks.h"
#include "devices/lld/setup/setup_hooks.h"

namespace {

// Fills only the w × h corner and leaves the other weights at 0. Tests then change single weights,
// and a width of 0 gives a kernel without any.
FilterParam kernelOf(int w, int h, std::int8_t value) {
    FilterParam k{};
    k.width = static_cast<std::uint8_t>(w);
    k.height = static_cast<std::uint8_t>(h);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) k.weight[i][j] = value;
    return k;
}

// Ends the filter even when an ASSERT leaves the test early; a null h is fine.
struct Filter {
    FilterInfo* h = nullptr;
    ~Filter() { Filter_Terminate(&h); }
};

// Runs a whole image through the filter as the read path does: every pushed line is followed by
// taking out every finished line. Also records the lines each push made ready.
template <class T>
std::vector<std::vector<T>> run(const FilterParam& k, const std::vector<std::vector<T>>& image, std::uint32_t channels,
                                std::vector<std::uint32_t>* perLine = nullptr) {
    Filter f;
    // The image needs at least one line, as the first one sets the width for all.
    const std::uint32_t width = static_cast<std::uint32_t>(image[0].size() / channels);
    const std::uint32_t bytes = static_cast<std::uint32_t>(image[0].size() * sizeof(T));
    EXPECT_EQ(
        Filter_Initialize(&f.h, &k, width, static_cast<std::uint32_t>(image.size()), channels, 8 * sizeof(T), bytes),
        0u);
    std::vector<std::vector<T>> out;
    for (const auto& line : image) {
        EXPECT_EQ(Filter_set_line(f.h, reinterpret_cast<const std::uint8_t*>(line.data())), 0u);
        std::uint32_t n = 0;
        std::vector<T> o(line.size());
        // An error status ends this loop just as 0 does, and then shows up as lines missing from
        // the result.
        while (Filter_get_line(f.h, reinterpret_cast<std::uint8_t*>(o.data())) == 1) {
            out.push_back(o);
            ++n;
        }
        if (perLine) perLine->push_back(n);
    }
    return out;
}

// The filter as written out: effective weights and divisor per pixel, the centre sample for a
// divisor of 0 or less.
template <class T>
std::vector<std::vector<T>> reference(const FilterParam& k, const std::vector<std::vector<T>>& image,
                                      std::uint32_t channels) {
    // Has no rule for short images, so it matches the filter only when the image has more lines
    // than the kernel.
    const int H = static_cast<int>(image.size()), W = static_cast<int>(image[0].size() / channels);
    const int top = sizeof(T) == 1 ? 255 : 65535;
    // The same centre as the filter's: index 1 for a size of 3, 4 for a size of 9.
    const int cy = (k.height + 1) / 2 - 1, cx = (k.width + 1) / 2 - 1;
    std::vector<std::vector<T>> out(image.size(), std::vector<T>(image[0].size()));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (std::uint32_t c = 0; c < channels; ++c) {
                int sum = 0, div = 0;
                for (int i = 0; i < k.height; ++i)
                    for (int j = 0; j < k.width; ++j) {
                        const int yy = y + i - cy, xx = x + j - cx;
                        // A neighbour outside the image adds to neither the sum nor the divisor.
                        if (yy < 0 || yy >= H || xx < 0 || xx >= W) continue;
                        div += k.weight[i][j];
                        sum += k.weight[i][j] * image[yy][xx * channels + c];
                    }
                out[y][x * channels + c] =
                    static_cast<T>(div <= 0 ? image[y][x * channels + c] : std::clamp(sum / div, 0, top));
            }
    return out;
}

TEST(KernelFilter, OnesAverageTheNeighboursInsideTheImage) {
    // 5 × 4 image; value = 10 × row + column.
    std::vector<std::vector<std::uint8_t>> image(4, std::vector<std::uint8_t>(5));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) image[y][x] = static_cast<std::uint8_t>(10 * y + x);
    std::vector<std::uint32_t> perLine;
    // The three averages checked below are 22 / 4 = 5, 42 / 6 = 7 and 99 / 9 = 11, the first with
    // its fraction dropped.
    const auto out = run(kernelOf(3, 3, 1), image, 1, &perLine);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0][0], (0 + 1 + 10 + 11) / 4);                          // corner: 4 pixels
    EXPECT_EQ(out[0][2], (1 + 2 + 3 + 11 + 12 + 13) / 6);                 // edge: 6 pixels
    EXPECT_EQ(out[1][1], (0 + 1 + 2 + 10 + 11 + 12 + 20 + 21 + 22) / 9);  // inside: 9 pixels
    // The first line gives nothing, the last gives two.
    EXPECT_EQ(perLine, (std::vector<std::uint32_t>{0, 1, 1, 2}));
}

TEST(KernelFilter, MatchesTheReferenceOnRandomImages) {
    std::mt19937 random(3);
    struct Case {
        int w, h;
        std::uint32_t channels;
        bool wide;
    };
    // The cases mix one and three channels, 8-bit and 16-bit samples, and kernels that aren't
    // square. A kernel 1 wide has no edge columns at all, while one 9 wide on 23 columns leaves
    // four at each end.
    for (const Case c : {Case{3, 3, 1, false}, Case{3, 3, 3, false}, Case{9, 9, 1, true}, Case{9, 9, 3, false},
                         Case{5, 3, 3, true}, Case{1, 5, 1, false}, Case{7, 9, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " ch " << c.channels << " wide " << c.wide);
        FilterParam k = kernelOf(c.w, c.h, 0);
        // Weights run from -2 to 6, so negative ones take part too.
        for (int i = 0; i < c.h; ++i)
            for (int j = 0; j < c.w; ++j) k.weight[i][j] = static_cast<std::int8_t>(int(random() % 9) - 2);
        // The heavy centre keeps the 3 × 3 divisors positive: at worst 20 - 8 × 2 = 4.
        k.weight[c.h / 2][c.w / 2] = 20;
        // 17 lines are more than the highest kernel's 9, so no case passes unfiltered.
        const std::size_t width = 23, height = 17;
        if (c.wide) {
            std::vector<std::vector<std::uint16_t>> image(height, std::vector<std::uint16_t>(width * c.channels));
            for (auto& l : image)
                for (auto& v : l) v = static_cast<std::uint16_t>(random());
            EXPECT_EQ(run(k, image, c.channels), reference(k, image, c.channels));
        } else {
            std::vector<std::vector<std::uint8_t>> image(height, std::vector<std::uint8_t>(width * c.channels));
            for (auto& l : image)
                for (auto& v : l) v = static_cast<std::uint8_t>(random());
            EXPECT_EQ(run(k, image, c.channels), reference(k, image, c.channels));
        }
    }
}

TEST(KernelFilter, NegativeSumsAndEmptyDivisors) {
    std::vector<std::vector<std::uint8_t>> image(5, std::vector<std::uint8_t>(6, 100));
    image[2][3] = 0;
    // Negative weights around a positive centre: the dark pixel's neighbours go below 0.
    FilterParam sharpen = kernelOf(3, 3, -1);
    sharpen.weight[1][1] = 9;
    const auto out = run(sharpen, image, 1);
    // At the dark pixel the sum is 9 × 0 - 8 × 100 = -800 over a divisor of 1, which is clamped to
    // 0. The pixels next to it get 900 - 700 = 200.
    EXPECT_EQ(out[2][3], 0);
    EXPECT_EQ(out, reference(sharpen, image, 1));

    // Weights summing to 0: every sample stays as it was.
    FilterParam edge = kernelOf(3, 3, -1);
    edge.weight[1][1] = 8;
    // Inside the image the divisor is 8 - 8 = 0 and the centre sample is kept. At the border it is
    // 5 in a corner or 3 along an edge, but the dark pixel is out of reach there, so 500 / 5 and
    // 300 / 3 both give 100 again.
    EXPECT_EQ(run(edge, image, 1), image);
}

TEST(KernelFilter, ShortImagesPassUnfiltered) {
    // 3 lines is the limit case, where the kernel is exactly as high as the image.
    for (std::size_t lines : {1, 2, 3}) {
        std::vector<std::vector<std::uint8_t>> image(lines, std::vector<std::uint8_t>(4));
        for (std::size_t y = 0; y < lines; ++y)
            for (int x = 0; x < 4; ++x) image[y][x] = static_cast<std::uint8_t>(50 * y + 7 * x);
        EXPECT_EQ(run(kernelOf(3, 3, 1), image, 1), image) << lines;
    }
}

TEST(KernelFilter, RefusedKernelsAndDamagedState) {
    Filter f;
    const FilterParam big = kernelOf(9, 9, 1);
    // The sizes are raised on copies of a 9 × 9 kernel, so kernelOf never writes past the weights.
    FilterParam tooWide = big, tooHigh = big, empty = kernelOf(0, 3, 1);
    tooWide.width = 10;
    tooHigh.height = 10;
    for (const FilterParam& k : {tooWide, tooHigh, empty})
        EXPECT_EQ(Filter_Initialize(&f.h, &k, 8, 8, 1, 8, 8), 0x40000005u);
    EXPECT_EQ(f.h, nullptr);
    // 20 lines, so that the 9-line kernel filters and the tenth line is not yet the last.
    ASSERT_EQ(Filter_Initialize(&f.h, &big, 8, 20, 1, 8, 8), 0u);
    std::uint8_t line[8] = {};
    // Output lines that were not taken out are not overwritten.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Filter_set_line(f.h, line), 0u) << i;
    EXPECT_EQ(Filter_set_line(f.h, line), 0x40000000u + kFilterOutputFull);
    f.h->magic = 0;
    EXPECT_EQ(Filter_set_line(f.h, line), 0x40000002u);
    EXPECT_EQ(kImg_FilterClose(f.h), -1);
    // Puts the mark back so that the destructor closes an open filter.
    f.h->magic = kFilterMagic;
}

// The filters take turns on each line, so any window or kernel they shared would spoil both
// results. They also run at different delays: the 3 × 3 one delivers first after the second line,
// the 5 × 5 one after the third.
TEST(KernelFilter, TwoFiltersInOneProcessKeepTheirOwnKernels) {
    std::vector<std::vector<std::uint8_t>> image(6, std::vector<std::uint8_t>(6));
    std::mt19937 random(5);
    for (auto& l : image)
        for (auto& v : l) v = static_cast<std::uint8_t>(random());
    FilterParam a = kernelOf(3, 3, 1), b = kernelOf(5, 5, 2);
    b.weight[2][2] = 30;
    Filter fa, fb;
    ASSERT_EQ(Filter_Initialize(&fa.h, &a, 6, 6, 1, 8, 6), 0u);
    ASSERT_EQ(Filter_Initialize(&fb.h, &b, 6, 6, 1, 8, 6), 0u);
    std::vector<std::vector<std::uint8_t>> outA, outB;
    for (const auto& line : image) {
        ASSERT_EQ(Filter_set_line(fa.h, line.data()), 0u);
        ASSERT_EQ(Filter_set_line(fb.h, line.data()), 0u);
        std::vector<std::uint8_t> o(6);
        while (Filter_get_line(fa.h, o.data()) == 1) outA.push_back(o);
        while (Filter_get_line(fb.h, o.data()) == 1) outB.push_back(o);
    }
    EXPECT_EQ(outA, reference(a, image, 1));
    EXPECT_EQ(outB, reference(b, image, 1));
}

TEST(KernelFilter, SetUpFromTheResolutionRecord) {
    LLDContext* c = newLLDContext();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(allocMemoryLLDC(c), 1);
    c->abilities->baseResolution = 1200;
    SCANPARAMETER& s = *c->scanParameter;
    s.xResolution = s.yResolution = 300;
    // At a base of 1200 and a resolution of 300, 400 base units make 100 pixels.
    s.width = 400;   // 100 pixels
    s.height = 400;  // 100 lines
    s.bitsPerPixel = 24;
    *c->requestedParameter = s;
    struct Row {
        std::uint32_t rows, columns;
        std::uint16_t status;
    };
    // 100 entries, so that even the refused 10 × 10 size has weights behind it.
    std::vector<std::int32_t> weights(100, 0x101);  // only the low byte counts
    c->selectedResolution.kernel = weights.data();
    // 3 × 10 and 10 × 3 test the limits on columns and rows apart from each other.
    for (const Row r : {Row{3, 3, 0}, Row{9, 9, 0}, Row{10, 10, 0x971F}, Row{3, 10, 0x971F}, Row{10, 3, 0x971F}}) {
        c->selectedResolution.kernelRows = r.rows;
        c->selectedResolution.kernelColumns = r.columns;
        EXPECT_EQ(FLT_Initialize(c), r.status) << r.rows << "x" << r.columns;
        ASSERT_EQ(c->lineFilter != nullptr, r.status == 0);
        if (r.status == 0) {
            // The last weight shows that rows and columns were both copied to their full extent.
            EXPECT_EQ(c->lineFilterParameters.weight[r.rows - 1][r.columns - 1], 1);
            EXPECT_EQ(c->lineFilter->lineBytes, 300u);
            EXPECT_EQ(c->lineFilter->pixelBytes, 3u);
        }
        // A refused set-up leaves lineFilter alone, so without this the next row would still find
        // the filter before it.
        FLT_End(c);
    }
    // The pointer leads into the local vector, so the context gives it up before being freed.
    c->selectedResolution.kernel = nullptr;
    freeMemoryLLDC(c);
}

}  // namespace
