// The slanted-crop resampler against a double-precision bilinear reference written from the crop
// geometry alone, on slanted rectangles drawn at known angles with a gradient inside.
#include "scan_module/chain/mck_resampler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

// ---- images ---------------------------------------------------------------------------------

struct Image {
    // `depth` is bits per sample, while `stride` is bytes per line including the padding.
    std::int32_t width = 0, height = 0, samples = 1, depth = 8;
    std::int64_t stride = 0;
    std::vector<std::uint8_t> bytes;

    // The default padding of 3 bytes keeps the line length different from width times pixel size,
    // so code that mixes up the two reads wrong pixels: 300 colour pixels of 8 bits take 903
    // bytes. `bytes` is sized from `stride`, which therefore has to be declared before it.
    Image(std::int32_t w, std::int32_t h, std::int32_t s, std::int32_t d, std::int32_t pad = 3)
        : width(w), height(h), samples(s), depth(d), stride(std::int64_t{w} * s * (d / 8) + pad),
          bytes(static_cast<std::size_t>(stride * h), 0) {}
    int pixelBytes() const { return samples * depth / 8; }
    // Coordinates are not checked; the caller keeps them inside the image.
    int get(std::int64_t x, std::int64_t y, int c) const {
        const std::uint8_t* p = bytes.data() + y * stride + x * pixelBytes() + c * depth / 8;
        if (depth == 8) return *p;
        // Copied rather than read through a pointer, since an odd stride puts 16-bit samples at
        // odd addresses.
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    // Uses the layout of get(); a value wider than the sample is cut to its low bits.
    void set(std::int64_t x, std::int64_t y, int c, int v) {
        std::uint8_t* p = bytes.data() + y * stride + x * pixelBytes() + c * depth / 8;
        if (depth == 8) {
            *p = static_cast<std::uint8_t>(v);
        } else {
            const auto w = static_cast<std::uint16_t>(v);
            std::memcpy(p, &w, 2);
        }
    }
    // The same seed gives the same bytes on every run. The line padding is filled too, so a read
    // that strays into it does not meet convenient zeros.
    void fillRandom(unsigned seed) {
        std::mt19937 r(seed);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(r());
    }
};

// An output block of the resampler read back as samples.
struct Output {
    // A view that does not own its memory: `data` points into a block or vector that has to
    // outlive it.
    std::int32_t width = 0, height = 0;
    std::int64_t rowBytes = 0;
    int samples = 1, depth = 8;
    const std::uint8_t* data = nullptr;
    // i and j count from the first produced pixel, whatever the trim's minimum is.
    int get(std::int64_t i, std::int64_t j, int c) const {
        const std::uint8_t* p = data + j * rowBytes + (i * samples + c) * (depth / 8);
        if (depth == 8) return *p;
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
};

// Written as plain numbers instead of the header's constants, so a change of those constants makes
// the comparisons below fail.
int outsideValue(int depth) { return depth == 16 ? 0x8000 : 128; }

// ---- a crop and its fixtures ------------------------------------------------------------------

struct Crop {
    // Three corners are enough: P1 ends the top edge and P3 ends the left edge, both starting from
    // P0.
    std::int32_t p0x, p0y, p1x, p1y, p3x, p3y;
};

// A crop at `degrees` whose top edge is about `length` and left edge about `side` multi-crop pixels.
Crop slanted(double degrees, double length, double side, std::int32_t x, std::int32_t y) {
    // The left edge is the top edge's direction turned by a right angle, with y pointing down. At
    // 30 degrees with edges 60 and 40 from (50, 10), P1 is (102, 40) and P3 is (30, 45). Rounding
    // to whole pixels shifts the true angle and lengths slightly, so the expected values are
    // computed from the corners and not from `degrees`.
    const double a = degrees * std::numbers::pi / 180.0;
    return {x,
            y,
            x + static_cast<std::int32_t>(std::lround(length * std::cos(a))),
            y + static_cast<std::int32_t>(std::lround(length * std::sin(a))),
            x - static_cast<std::int32_t>(std::lround(side * std::sin(a))),
            y + static_cast<std::int32_t>(std::lround(side * std::cos(a)))};
}

// The gradient inside a crop, in crop coordinates (u along the top edge, v along the left edge).
double gradient(double u, double v, int c, int depth) {
    // The factor 257 maps 255 to 65535, so both depths show the same shades.
    const double scale = depth == 16 ? 257.0 : 1.0;
    // The slopes differ between samples and between directions, so swapped samples or swapped axes
    // change the result. In a crop of 120 x 80 source pixels the first sample reaches at most 40 +
    // 48 + 48 = 136, which stays within 8 bits.
    const double base[3] = {40, 20, 60}, a[3] = {0.4, 0.1, 0.25}, b[3] = {0.6, 0.3, 0.15};
    return scale * (base[c] + a[c] * u + b[c] * v);
}

// Draws the crop's rectangle (mapped to source pixels by k) with its gradient on a background.
void drawCrop(Image& img, const Crop& c, int k, int background) {
    // The offset is taken as 0: P0 lands on source pixel k * P0.
    const double e1x = k * (c.p1x - c.p0x), e1y = k * (c.p1y - c.p0y);
    const double L1 = std::hypot(e1x, e1y), L3 = std::hypot(k * (c.p3x - c.p0x), k * (c.p3y - c.p0y));
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const double dx = x - k * c.p0x, dy = y - k * c.p0y;
            // Projects the pixel onto the top edge for u and onto its perpendicular (-e1y, e1x)
            // for v. Dividing by L1 turns both into distances in source pixels.
            const double u = (dx * e1x + dy * e1y) / L1;
            const double v = (dx * -e1y + dy * e1x) / L1;
            // Half open at the far sides, so an edge of length 40 covers u = 0 to 39.
            const bool inside = u >= 0 && u < L1 && v >= 0 && v < L3;
            for (int s = 0; s < img.samples; ++s)
                img.set(x, y, s, inside ? static_cast<int>(gradient(u, v, s, img.depth)) : background);
        }
}

// ---- the reference --------------------------------------------------------------------------

struct Trim {
    // The order is minX, maxX, minY, maxY, whereas MCKTrim has both minima first. A brace list for
    // one type means something else for the other.
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// Straight from the geometry: k by integer division, the top edge's unit step truncated to
// 1/4096 pixel, positions in doubles, bilinear interpolation in doubles.
struct Reference {
    // The step and origin are in whole source pixels here, not in 1/4096 pixel as in the
    // resampler.
    double ux = 0, uy = 0, ox = 0, oy = 0, L1 = 0, L3 = 0;
    Trim trim;

    Reference(const Crop& c, int srcRes, int mcRes, int offX, int offY, Trim t) : trim(t) {
        // Integer division as in the resampler: 150 / 75 gives 2. mcRes must not be 0.
        const int k = srcRes / mcRes;
        const double ex = k * (c.p1x - c.p0x), ey = k * (c.p1y - c.p0y);
        L1 = std::sqrt(ex * ex + ey * ey);
        L3 = std::hypot(double(k * (c.p3x - c.p0x)), double(k * (c.p3y - c.p0y)));
        // The truncation has to match the resampler's. The edge (104, 60) has length 120.07, so ux
        // is 3547 / 4096 and not 3547.9 / 4096. With the exact step the reference would drift
        // away, by up to 119 / 4096 of a pixel at the last of 120 columns.
        ux = std::trunc(ex * 4096 / L1) / 4096;
        uy = std::trunc(ey * 4096 / L1) / 4096;
        ox = k * (c.p0x - offX);
        oy = k * (c.p0y - offY);
        // Mirrors the rule for an all-zero trim: a length of 120.07 gives maxX = 119.
        if (t.minX == 0 && t.maxX == 0 && t.minY == 0 && t.maxY == 0) {
            trim.maxX = static_cast<std::int32_t>(std::trunc(L1 + 0.5)) - 1;
            trim.maxY = static_cast<std::int32_t>(std::trunc(L3 + 0.5)) - 1;
        }
    }
    int width() const { return trim.maxX - trim.minX + 1; }
    int height() const { return trim.maxY - trim.minY + 1; }
    // i and j are crop coordinates, so a trimmed output has to add its minimum before asking. The
    // result is left unrounded.
    double sample(const Image& img, int i, int j, int c, int tx, int ty) const {
        const double x = ox + i * ux - j * uy, y = oy + i * uy + j * ux;
        // Floor instead of truncation: a position of -0.5 belongs to pixel -1 and is outside.
        const double fx = std::floor(x), fy = std::floor(y);
        const auto sx = static_cast<std::int64_t>(fx) - tx, sy = static_cast<std::int64_t>(fy) - ty;
        // The last column and line are excluded, because the sums below read sx + 1 and sy + 1.
        if (sx < 0 || sy < 0 || sx >= img.width - 1 || sy >= img.height - 1) return outsideValue(img.depth);
        const double a = x - fx, b = y - fy;
        return (1 - a) * (1 - b) * img.get(sx, sy, c) + a * (1 - b) * img.get(sx + 1, sy, c) +
               (1 - a) * b * img.get(sx, sy + 1, c) + a * b * img.get(sx + 1, sy + 1, c);
    }
};

// The code starts at -1, which is none of the results 0, 3 and 224, so it cannot be mistaken for
// one.
struct Result {
    std::int32_t code = -1;
    SmBlock block;
    Output out;
};

// The defaults stand for the simplest call: whole crop, uncut source, packed rows and no offset.
Result runV2(const Image& img, const Crop& c, int srcRes, int mcRes, Trim t = {}, int tx = 0, int ty = 0, int align = 1,
             int offX = 0, int offY = 0) {
    Result r;
    r.out.samples = img.samples;
    r.out.depth = img.depth;
    // A recognisable size that no output has, so a test can see that a refused call left the sizes
    // alone.
    r.out.width = r.out.height = -7;
    r.code = MCK_AdjustImage_V2(c.p0x, c.p0y, c.p1x, c.p1y, c.p3x, c.p3y, img.bytes.data(), srcRes, offX, offY,
                                img.width, img.height, img.stride, img.samples, img.depth, r.block, &r.out.width,
                                &r.out.height, align, t.minX, t.maxX, t.minY, t.maxY, tx, ty, mcRes);
    // `out` borrows the memory of `block`, so the Result must be kept alive while its pixels are
    // read.
    r.out.data = r.block.get();
    const std::int64_t raw = std::int64_t{r.out.width} * img.pixelBytes();
    // Rounds up as the resampler does: 5 bytes at an alignment of 4 give 8. The row length is not
    // returned by the call and has to be worked out here.
    r.out.rowBytes = (raw + align - 1) / align * align;
    return r;
}

// Largest difference between the output and the rounded reference.
int maxError(const Image& img, const Output& out, const Reference& ref, int tx = 0, int ty = 0) {
    int worst = 0;
    for (int j = 0; j < out.height; ++j)
        for (int i = 0; i < out.width; ++i)
            for (int c = 0; c < img.samples; ++c) {
                // Output pixel (0, 0) is the crop's (minX, minY), hence the shift for the
                // reference.
                const double want = ref.sample(img, ref.trim.minX + i, ref.trim.minY + j, c, tx, ty);
                worst = std::max(worst, std::abs(out.get(i, j, c) - static_cast<int>(std::lround(want))));
            }
    return worst;
}

struct Format {
    int depth, samples;
};
// The order matches the kernel arrays further down, where one index picks both the format and its
// functions.
constexpr Format kFormats[] = {{8, 1}, {8, 3}, {16, 1}, {16, 3}};

// ---- against the reference ----------------------------------------------------------------------

TEST(MCKAdjustImageV2, MatchesTheReferenceAtEveryAngleAndFormat) {
    struct Placement {
        const char* name;
        std::int32_t x, y;  // P0 in multi-crop pixels (k = 2)
    };
    // Inside the 300 x 300 source, and reaching past its right and lower edges.
    const Placement places[] = {{"inside", 40, 20}, {"past the edges", 110, 100}};
    // All formats, angles and placements are combined; the trace names the combination that
    // failed.
    for (const Format f : kFormats)
        for (const double degrees : {1.0, 7.0, 30.0, 89.0})
            for (const Placement& at : places) {
                SCOPED_TRACE(testing::Message() << f.depth << " bits, " << f.samples << " samples, " << degrees
                                                << " degrees, " << at.name);
                // At 89 degrees the left edge runs about 40 multi-crop pixels to the left. Without
                // the shift, P3 of the first placement would lie on column 0; with it, on column
                // 40.
                const Crop c = slanted(degrees, 60, 40, at.x + (degrees > 45 ? 40 : 0), at.y);
                Image img(300, 300, f.samples, f.depth);
                // Half the outside value, 64 or 0x4000, so background and outside pixels can be
                // told apart.
                drawCrop(img, c, 2, outsideValue(f.depth) / 2);
                // k is 2 here, so a crop of 60 x 40 comes out as about 120 x 80 pixels.
                Result r = runV2(img, c, 150, 75);
                ASSERT_EQ(r.code, 0);
                const Reference ref(c, 150, 75, 0, 0, {});
                // Asserted rather than expected, since the loops below index by these sizes.
                ASSERT_EQ(r.out.width, ref.width());
                ASSERT_EQ(r.out.height, ref.height());
                // The kernel truncates fxy and the final sum, while the reference is rounded. A
                // lost 1/4096 of weight is worth up to 16 for a full-range difference of 16-bit
                // samples, but less than 1 in 8 bits.
                EXPECT_LE(maxError(img, r.out, ref), f.depth == 16 ? 16 : 1);
                // Away from the border the straightened gradient reappears where it was drawn.
                if (std::string(at.name) != "inside") continue;
                // Three pixels along the border are left out, where the interpolation may mix in
                // the background.
                for (int j = 3; j < r.out.height - 3; j += 7)
                    for (int i = 3; i < r.out.width - 3; i += 7)
                        for (int s = 0; s < f.samples; ++s) {
                            // The tolerance is wider than against the reference, because here the
                            // truncation of the drawn samples to integers and that of the unit
                            // step count as well.
                            ASSERT_NEAR(r.out.get(i, j, s), gradient(i, j, s, f.depth), f.depth == 16 ? 80 : 3)
                                << "at " << i << ", " << j;
                        }
            }
}

// With k = 1 and a level top edge, ux is 4096 and uy is 0. All fractions are then 0, the weights
// are 4096, 0, 0, 0 and the source sample comes through unchanged, so exact equality is required.
TEST(MCKAdjustImageV2, AxisAlignedCropAtScaleOneCopiesTheSource) {
    for (const Format f : kFormats) {
        SCOPED_TRACE(testing::Message() << f.depth << "/" << f.samples);
        Image img(64, 48, f.samples, f.depth);
        img.fillRandom(7);
        // The edges are 40 and 30 pixels long, which are the expected sizes.
        const Crop c{10, 7, 50, 7, 10, 37};
        Result r = runV2(img, c, 300, 300);
        ASSERT_EQ(r.code, 0);
        ASSERT_EQ(r.out.width, 40);
        ASSERT_EQ(r.out.height, 30);
        for (int j = 0; j < 30; ++j)
            for (int i = 0; i < 40; ++i)
                for (int s = 0; s < f.samples; ++s) ASSERT_EQ(r.out.get(i, j, s), img.get(10 + i, 7 + j, s));
    }
}

// Tests the limit exactly: a position in the last column or line has no right or lower neighbour
// and counts as outside, although its own pixel exists.
TEST(MCKAdjustImageV2, OutsidePixelsAndTheLastColumnAndLine) {
    // The whole source and a crop reaching past its right edge; the last column and line hold a
    // value that must never come out (they are only ever right and lower neighbours).
    for (const Format f : kFormats) {
        SCOPED_TRACE(testing::Message() << f.depth << "/" << f.samples);
        Image img(40, 30, f.samples, f.depth);
        img.fillRandom(11);
        const int poison = f.depth == 16 ? 0xABAB : 0xAB;
        // Set after the random fill, or the fill would overwrite it.
        for (int s = 0; s < f.samples; ++s) {
            for (int y = 0; y < 30; ++y) img.set(39, y, s, poison);
            for (int x = 0; x < 40; ++x) img.set(x, 29, s, poison);
        }
        // The first crop covers the source exactly, so only its last column and line come out as
        // outside. The second takes columns 20 to 59, so its output columns from 19 on are outside
        // while all its lines are usable.
        for (const Crop c : {Crop{0, 0, 40, 0, 0, 30}, Crop{20, 5, 60, 5, 20, 25}}) {
            Result r = runV2(img, c, 300, 300);
            ASSERT_EQ(r.code, 0);
            for (int j = 0; j < r.out.height; ++j)
                for (int i = 0; i < r.out.width; ++i) {
                    // With k = 1 and level edges, output (i, j) is source pixel P0 + (i, j).
                    const int sx = c.p0x + i, sy = c.p0y + j;
                    for (int s = 0; s < f.samples; ++s)
                        ASSERT_EQ(r.out.get(i, j, s), sx < 39 && sy < 29 ? img.get(sx, sy, s) : outsideValue(f.depth))
                            << i << ", " << j;
                }
        }
    }
}

TEST(MCKAdjustImageV2, SizesOfTheOutput) {
    // The image stays zero for the first part, which looks at sizes alone.
    Image img(300, 200, 1, 8);
    // An all-zero trim rounds the edge lengths: 100.4 x 49.6 gives 100 x 50.
    Result whole = runV2(img, Crop{10, 10, 110, 19, 2, 59}, 300, 300);
    // The edges are (100, 9) with length 100.40 and (-8, 49) with length 49.65. Adding 0.5 and
    // truncating gives 100 and 50.
    ASSERT_EQ(whole.code, 0);
    EXPECT_EQ(whole.out.width, 100);
    EXPECT_EQ(whole.out.height, 50);
    // A trim gives its own size; rows are padded to the alignment and the padding is zero.
    img.fillRandom(3);
    const Crop c = slanted(7, 60, 40, 20, 20);
    // Columns 2 to 6 and rows 3 to 9 make 5 x 7 pixels. The same trim is produced packed and with
    // rows of 8 bytes, so the two can be compared pixel by pixel.
    Result packed = runV2(img, c, 300, 300, Trim{2, 6, 3, 9}, 0, 0, 1);
    Result aligned = runV2(img, c, 300, 300, Trim{2, 6, 3, 9}, 0, 0, 4);
    ASSERT_EQ(packed.code, 0);
    ASSERT_EQ(aligned.code, 0);
    ASSERT_EQ(aligned.out.width, 5);
    ASSERT_EQ(aligned.out.height, 7);
    EXPECT_EQ(aligned.out.rowBytes, 8);
    for (int j = 0; j < 7; ++j) {
        // The row starts differ, 8 j against 5 j, but the pixels must be the same.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(aligned.block.get()[j * 8 + i], packed.block.get()[j * 5 + i]);
        for (int i = 5; i < 8; ++i) EXPECT_EQ(aligned.block.get()[j * 8 + i], 0);
    }
}

// Each row breaks one rule and has its expected code. The same crops go through MCK_CalcSource
// where the refusal concerns the crop or trim.
TEST(MCKAdjustImageV2, RefusesCropsWithoutDirectionAndOutputsNoStoreHolds) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Row {
        const char* name;
        Crop crop;
        int srcRes, mcRes;
        Trim trim;
        int depth, samples;
        std::int32_t want;
    };
    const Crop good{10, 10, 50, 12, 8, 40};
    // Resolutions 75 and 150 divide to k = 0, which shrinks both edges to nothing. The trim from
    // kMin to kMax is 2^32 columns wide. The last one has 400000001 pixels of 6 bytes, about 2.4e9
    // bytes a row, more than the limit of 2^31 - 1.
    const Row rows[] = {
        {"top edge without length", {10, 10, 10, 10, 8, 40}, 300, 75, {}, 8, 1, kMCKBadCrop},
        {"left edge without length", {10, 10, 50, 12, 10, 10}, 300, 75, {}, 8, 1, kMCKBadCrop},
        {"source resolution below the multi-crop one", good, 75, 150, {}, 8, 1, kMCKBadCrop},
        {"no multi-crop resolution", good, 300, 0, {}, 8, 1, kMCKBadCrop},
        {"trim right of its end", good, 300, 75, {10, 5, 0, 3}, 8, 1, kMCKBadCrop},
        {"trim below its end", good, 300, 75, {0, 5, 4, 3}, 8, 1, kMCKBadCrop},
        {"wider than 32 bits", good, 300, 75, {kMin, kMax, 0, 0}, 8, 1, kMCKNoMemory},
        {"rows longer than a store's", good, 300, 75, {0, 400000000, 0, 0}, 16, 3, kMCKNoMemory},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Image img(100, 100, row.samples, row.depth);
        Result r = runV2(img, row.crop, row.srcRes, row.mcRes, row.trim);
        EXPECT_EQ(r.code, row.want);
        // A refusal must leave no block behind, and the marker -7 from runV2 shows that no size
        // was written.
        EXPECT_EQ(r.block, nullptr);
        EXPECT_EQ(r.out.width, -7) << "sizes untouched";
        // Markers that a refused MCK_CalcSource must leave as they are. The rows expecting
        // kMCKNoMemory are skipped, as that function sizes no output block.
        std::int32_t s[4] = {-1, -1, -1, -1};
        if (row.want == kMCKBadCrop) {
            const Crop& c = row.crop;
            EXPECT_EQ(
                MCK_CalcSource(c.p0x, c.p0y, c.p1x, c.p1y, c.p3x, c.p3y, row.srcRes, 0, 0, row.trim.minX, row.trim.maxX,
                               row.trim.minY, row.trim.maxY, &s[0], &s[1], &s[2], &s[3], row.mcRes),
                kMCKBadCrop);
            EXPECT_EQ(s[0], -1);
        }
    }
}

// ---- the kernels ------------------------------------------------------------------------------

TEST(MCKKernels, BoundedAndInsideFormsAgreeInsideTheSource) {
    // Both arrays follow the order of kFormats; f selects the function and the image together.
    const MCKKernelIn in[] = {MCK_ML_8_IN, MCK_ML_24_IN, MCK_ML_16_IN, MCK_ML_48_IN};
    const MCKKernelBounded bounded[] = {MCK_ML_8, MCK_ML_24, MCK_ML_16, MCK_ML_48};
    std::mt19937 rnd(5);
    for (int f = 0; f < 4; ++f) {
        Image img(120, 90, kFormats[f].samples, kFormats[f].depth);
        img.fillRandom(f);
        for (int trial = 0; trial < 20; ++trial) {
            // Origin and step chosen so that every position of the 30 x 20 output is inside.
            const std::int32_t ux = 3000 + static_cast<std::int32_t>(rnd() % 1000);
            // With these ranges, and tx = 4 and ty = 3 taken off, sx reaches at most 77 and sy at
            // most 69, below the limits 119 and 89. The smallest values stay above 20. A larger
            // output or step has to be checked against this again, as the `_IN` form tests
            // nothing.
            const std::int32_t uy = static_cast<std::int32_t>(rnd() % 1400) - 700;
            const std::int64_t x0 = (30 + rnd() % 20) * 4096 + rnd() % 4096, y0 = (30 + rnd() % 20) * 4096;
            // A gap of 0 to 3 bytes after each row, which the kernels must step over.
            const int skip = static_cast<int>(rnd() % 4);
            const std::int64_t row = 30 * img.pixelBytes() + skip;
            // Filled with a known byte, so that bytes a kernel wrongly writes or fails to write
            // become visible.
            std::vector<std::uint8_t> a(row * 20, 0x5A), b(row * 20, 0x5A);
            in[f](img.bytes.data(), a.data(), img.stride, x0, y0, ux, uy, 4, 3, skip, 0, 29, 0, 19);
            // The limits are the 120 x 90 source size less one.
            bounded[f](img.bytes.data(), b.data(), img.stride, x0, y0, ux, uy, 4, 3, skip, 0, 29, 0, 19, 119, 89);
            // Compares the row gaps too, so the check of `a` alone below speaks for both forms.
            ASSERT_EQ(a, b) << "format " << f << ", trial " << trial;
            for (int j = 0; j < 20; ++j)
                for (int s = 0; s < skip; ++s) ASSERT_EQ(a[j * row + 30 * img.pixelBytes() + s], 0x5A) << "row end";
        }
    }
}

// ---- the source rectangle -------------------------------------------------------------------

TEST(MCKCalcSource, CuttingTheSourceToItLeavesTheOutputUnchanged) {
    // Runs the crop on the whole source, asks for the rectangle it samples, cuts the source to
    // that, and runs it again with the rectangle's origin as tx and ty. The two outputs must be
    // the same bytes.
    std::mt19937 rnd(17);
    for (const Format f : kFormats)
        for (int trial = 0; trial < 25; ++trial) {
            SCOPED_TRACE(testing::Message() << f.depth << "/" << f.samples << " trial " << trial);
            Image img(320, 260, f.samples, f.depth);
            img.fillRandom(trial);
            // The start lies far enough from the left border for the left edge, which reaches up
            // to 49 multi-crop pixels to the left.
            const Crop c =
                slanted(static_cast<double>(rnd() % 90), 40 + rnd() % 30, 30 + rnd() % 20,
                        60 + static_cast<std::int32_t>(rnd() % 10), 10 + static_cast<std::int32_t>(rnd() % 10));
            Trim t;
            // Every third trial keeps the all-zero trim, so the whole crop is covered as well as
            // parts of it.
            if (trial % 3 != 0) {
                // The maximum is the minimum plus a non-negative amount, so the trim is not
                // reversed.
                t.minX = static_cast<std::int32_t>(rnd() % 30), t.maxX = t.minX + static_cast<std::int32_t>(rnd() % 40);
                t.minY = static_cast<std::int32_t>(rnd() % 20), t.maxY = t.minY + static_cast<std::int32_t>(rnd() % 30);
            }
            Result full = runV2(img, c, 150, 75, t);
            ASSERT_EQ(full.code, 0);
            std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            ASSERT_EQ(MCK_CalcSource(c.p0x, c.p0y, c.p1x, c.p1y, c.p3x, c.p3y, 150, 0, 0, t.minX, t.maxX, t.minY,
                                     t.maxY, &x0, &y0, &x1, &y1, 75),
                      0);
            ASSERT_GE(x0, 0);
            ASSERT_GE(y0, 0);
            // x1 and y1 are already the neighbours of the last samples, so they must be real
            // columns and lines for the cut below to copy them.
            ASSERT_LT(x1, img.width);
            ASSERT_LT(y1, img.height);
            // The cut keeps columns x0..x1 and lines y0..y1: the last sampled pixels and their neighbours.
            Image cut(x1 + 1 - x0, y1 + 1 - y0, f.samples, f.depth, 0);
            // The cut has no line padding, so its stride is exactly the number of pixel bytes to
            // copy per line.
            for (int y = 0; y < cut.height; ++y)
                std::memcpy(cut.bytes.data() + y * cut.stride,
                            img.bytes.data() + (y0 + y) * img.stride + std::int64_t{x0} * img.pixelBytes(),
                            static_cast<std::size_t>(cut.stride));
            // The crop's corners stay in uncut coordinates; tx and ty only move the pixel address.
            // The fractions, and with them the weights, are the same as in the full run.
            Result part = runV2(cut, c, 150, 75, t, x0, y0);
            ASSERT_EQ(part.code, 0);
            ASSERT_EQ(part.out.width, full.out.width);
            ASSERT_EQ(part.out.height, full.out.height);
            // Rows are packed at the default alignment of 1, so row length times height covers the
            // whole output.
            ASSERT_EQ(0, std::memcmp(part.block.get(), full.block.get(),
                                     static_cast<std::size_t>(full.out.rowBytes * full.out.height)));
        }
}

// Both results are exact: 3-4-5, and a difference of (-5, 12) with length 13. The second pair has
// negative coordinates in both halves.
TEST(MCKCalcLength, DistanceOfPackedPoints) {
    auto pack = [](std::int32_t x, std::int32_t y) {
        // The step through an unsigned 32-bit value keeps a negative x from filling the upper
        // half, which belongs to y, with sign bits.
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) |
               static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32;
    };
    EXPECT_DOUBLE_EQ(MCK_CalcLength(pack(3, 4), pack(0, 0)), 5.0);
    EXPECT_DOUBLE_EQ(MCK_CalcLength(pack(-3, 10), pack(2, -2)), 13.0);
}

// ---- the older pair ----------------------------------------------------------------------------

MCINFO entryOf(const Crop& c) {
    // p[2] stays zero, since the geometry is built from P0, P1 and P3.
    MCINFO e{};
    e.p[0] = {c.p0x, c.p0y};
    e.p[1] = {c.p1x, c.p1y};
    e.p[3] = {c.p3x, c.p3y};
    return e;
}

MCImageInfo infoOf(const Image& img, int resolution) {
    // The values are positional: line bytes come before bits per pixel, and the one resolution is
    // used for both directions. The last two stay 0.
    return MCImageInfo{
        img.width, img.height, resolution, resolution, static_cast<std::int32_t>(img.stride), img.pixelBytes() * 8,
        0,         0};
}

// std::tmpfile removes the file when it is closed, so the destructor leaves nothing on disk. A
// copy would close the same file twice, so these objects stay where they are declared.
struct TempFile {
    std::FILE* f = std::tmpfile();
    ~TempFile() {
        if (f) std::fclose(f);
    }
    int fd() const { return fileno(f); }
    std::vector<std::uint8_t> contents() const {
        // The end offset is the size. The read that follows is positioned and does not depend on
        // where lseek has left the file offset.
        std::vector<std::uint8_t> out(static_cast<std::size_t>(::lseek(fd(), 0, SEEK_END)));
        if (!out.empty()) {
            EXPECT_EQ(::pread(fd(), out.data(), out.size(), 0), static_cast<ssize_t>(out.size()));
        }
        return out;
    }
};

// Produces one crop in three ways: by V2, by the memory form and by the file form. V2 has been
// compared with the reference above, so the older pair only has to equal it byte for byte. That
// pair takes 16-bit samples, hence a loop over 3 and 1 samples but not over depths.
TEST(MCKAdjustImage, MemoryAndFileFormsGiveTheBytesOfV2) {
    for (const int samples : {3, 1}) {
        Image img(260, 220, samples, 16);
        const Crop c = slanted(30, 60, 40, 50, 10);
        drawCrop(img, c, 2, 0x4000);
        TempFile source;
        // The image is written from offset 0 with its line padding, so file offsets equal indices
        // into `bytes`.
        ASSERT_EQ(::pwrite(source.fd(), img.bytes.data(), img.bytes.size(), 0), static_cast<ssize_t>(img.bytes.size()));
        // The second trim keeps columns 5 to 70 and rows 3 to 60, an output of 66 x 58.
        for (const Trim t : {Trim{}, Trim{5, 70, 3, 60}}) {
            SCOPED_TRACE(testing::Message() << samples << " samples, trim " << t.minX);
            Result v2 = runV2(img, c, 150, 75, t, 0, 0, 4);
            ASSERT_EQ(v2.code, 0);
            const std::size_t size = static_cast<std::size_t>(v2.out.rowBytes * v2.out.height);
            // The members change places here, because MCKTrim lists both minima first.
            const MCKTrim trim{t.minX, t.minY, t.maxX, t.maxY};

            MCImageInfo out{};
            SmBlock block;
            ASSERT_EQ(MCK_AdjustImage(infoOf(img, 150), img.bytes.data(), entryOf(c), &out, block, trim, 0, 0, 4, 75),
                      0);
            EXPECT_EQ(out.width, v2.out.width);
            EXPECT_EQ(out.height, v2.out.height);
            EXPECT_EQ(out.lineBytes, v2.out.rowBytes);
            EXPECT_EQ(out.bitsPerPixel, 16 * samples);
            ASSERT_TRUE(block);
            EXPECT_EQ(0, std::memcmp(block.get(), v2.block.get(), size));

            TempFile result;
            // The pixel pointer is null, so the samples can come from nowhere but the source file.
            ASSERT_EQ(MCKF_AdjustImage(infoOf(img, 150), nullptr, entryOf(c), &out, trim, 0, 0, 4, source.fd(),
                                       result.fd(), 75),
                      0);
            const std::vector<std::uint8_t> written = result.contents();
            // The file must hold the full rows and nothing more, as `size` counts height times
            // aligned row length.
            ASSERT_EQ(written.size(), size);
            EXPECT_EQ(0, std::memcmp(written.data(), v2.block.get(), size));
        }
    }
}

// Uses a shortened file to tell lines that can be read from lines that cannot.
TEST(MCKAdjustImage, ShortReadsOfTheSourceGiveOutsidePixels) {
    // The file ends after line 79: every pixel that needs a later line comes out as outside.
    Image img(200, 160, 3, 16);
    img.fillRandom(23);
    const Crop c{20, 10, 70, 10, 20, 60};  // axis-aligned at k = 2: output (i, j) reads line 20 + j
    TempFile source;
    // 80 lines, numbered 0 to 79.
    const std::size_t kept = static_cast<std::size_t>(img.stride * 80);
    ASSERT_EQ(::pwrite(source.fd(), img.bytes.data(), kept, 0), static_cast<ssize_t>(kept));
    TempFile result;
    MCImageInfo out{};
    ASSERT_EQ(
        MCKF_AdjustImage(infoOf(img, 150), nullptr, entryOf(c), &out, MCKTrim{}, 0, 0, 1, source.fd(), result.fd(), 75),
        0);
    const std::vector<std::uint8_t> bytes = result.contents();
    const Output o{out.width, out.height, out.lineBytes, 3, 16, bytes.data()};
    // The left edge is 50 multi-crop pixels long, which k = 2 turns into 100 rows.
    ASSERT_EQ(o.height, 100);
    for (int j = 0; j < o.height; ++j)
        for (int i = 0; i < o.width; i += 9)
            for (int s = 0; s < 3; ++s)
                ASSERT_EQ(o.get(i, j, s), 20 + j + 1 < 80 ? img.get(40 + i, 20 + j, s) : 0x8000) << i << ", " << j;
}

// Both older functions must refuse the same rows with the same code and leave the descriptor, the
// block and the file alone.
TEST(MCKAdjustImage, RefusalsWriteNothing) {
    Image img(100, 100, 3, 16);
    const Crop good{10, 10, 50, 12, 8, 40};
    struct Row {
        const char* name;
        Crop crop;
        int bitsPerPixel;
        MCKTrim trim;
        std::int32_t want;
    };
    // These trims are in MCKTrim order: {9, 0, 3, 5} has minX = 9 and maxX = 3. In the last row
    // columns 0 to 2^31 - 1 make a width of 2^31, one more than a 32-bit size holds.
    const Row rows[] = {
        {"24 bits per pixel", good, 24, {}, kMCKBadCrop},
        {"coinciding corners", {10, 10, 10, 10, 8, 40}, 48, {}, kMCKBadCrop},
        {"trim the wrong way round", good, 48, {9, 0, 3, 5}, kMCKBadCrop},
        {"wider than 32 bits", good, 48, {0, 0, std::numeric_limits<std::int32_t>::max(), 5}, kMCKNoMemory},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MCImageInfo info = infoOf(img, 150);
        // Overrides the true value, so the first row describes a pixel size that the image does
        // not have.
        info.bitsPerPixel = row.bitsPerPixel;
        MCImageInfo out{};
        // A marker to show that the descriptor was not written.
        out.width = -7;
        SmBlock block;
        EXPECT_EQ(MCK_AdjustImage(info, img.bytes.data(), entryOf(row.crop), &out, block, row.trim, 0, 0, 1, 75),
                  row.want);
        EXPECT_EQ(block, nullptr);
        TempFile result;
        // A source descriptor of 0 selects the pixels in memory.
        EXPECT_EQ(
            MCKF_AdjustImage(info, img.bytes.data(), entryOf(row.crop), &out, row.trim, 0, 0, 1, 0, result.fd(), 75),
            row.want);
        EXPECT_TRUE(result.contents().empty());
        EXPECT_EQ(out.width, -7);
        MCKTrim t = row.trim;
        // MCK_CalcOffset is asked only about the bad crop and the bad trim, not about the pixel
        // format or the oversized output.
        if (row.bitsPerPixel == 48 && row.want == kMCKBadCrop) {
            EXPECT_EQ(MCK_CalcOffset(info, entryOf(row.crop), &out, t, 75), kMCKBadCrop);
            EXPECT_EQ(t.minX, row.trim.minX);
        }
    }
}

// The trim passes through the call both ways: it goes in as output pixels and comes back as a box
// of source pixels.
TEST(MCKCalcOffset, SizeAndSourceBoxOfTheTrim) {
    Image img(260, 220, 3, 16);
    const Crop c = slanted(30, 60, 40, 50, 10);
    // The crop itself is about 120 x 81. The last trim, 201 x 151, is larger and runs past the
    // image, so some of its positions are unusable.
    for (const Trim t : {Trim{}, Trim{5, 70, 3, 60}, Trim{0, 200, 0, 150}}) {
        SCOPED_TRACE(t.maxX);
        const Reference ref(c, 150, 75, 0, 0, t);
        MCKTrim box{t.minX, t.minY, t.maxX, t.maxY};
        MCImageInfo out{};
        ASSERT_EQ(MCK_CalcOffset(infoOf(img, 150), entryOf(c), &out, box, 75), 0);
        // The larger of the crop and the trim's end: the trim ending at column 70 still gives 120,
        // the one ending at 200 gives 201.
        EXPECT_EQ(out.width, std::max<int>(std::trunc(ref.L1 + 0.5), ref.trim.maxX + 1));
        EXPECT_EQ(out.height, std::max<int>(std::trunc(ref.L3 + 0.5), ref.trim.maxY + 1));
        // The box of the usable positions, by brute force over the reference's positions.
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
        for (int j = ref.trim.minY; j <= ref.trim.maxY; ++j)
            for (int i = ref.trim.minX; i <= ref.trim.maxX; ++i) {
                // Floor again, so that positions just below 0 count as pixel -1 and are left out.
                const int sx = static_cast<int>(std::floor(ref.ox + i * ref.ux - j * ref.uy));
                const int sy = static_cast<int>(std::floor(ref.oy + i * ref.uy + j * ref.ux));
                // The same rule as in Reference::sample: without a right and a lower neighbour the
                // position does not widen the box.
                if (sx < 0 || sy < 0 || sx >= img.width - 1 || sy >= img.height - 1) continue;
                x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
            }
        EXPECT_EQ(box.minX, x0);
        EXPECT_EQ(box.minY, y0);
        // The far sides are one past the last usable position, while x1 and y1 are that position
        // itself.
        EXPECT_EQ(box.maxX, x1 + 1);
        EXPECT_EQ(box.maxY, y1 + 1);
    }
}

}  // namespace
