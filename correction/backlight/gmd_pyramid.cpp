// Map-to-map operations of the gray-map build and the gain tables the kernels read.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "correction/backlight/gmd.h"

namespace {

// Gaussian weights by the position classes of x and y (edge, next to the edge, inner) and by
// (|dx|, |dy|): centre, (1,0), (1,1), (2,0), (2,1), (2,2).
enum Class { kEdge = 0, kNext = 1, kInner = 2 };
// Indexed by the class of x, the class of y and then the slot. Each set shares out 65536 among the
// offsets its classes leave inside the map: at a corner 34105 + 2 * 12547 + 4616 + 2 * 625 + 2 *
// 230 + 11 = 65536. If one weight changes, the centre must make up for it, or flat areas shift in
// level.
constexpr uint32_t kWeights[3][3][6] = {
    {{34105, 12547, 4616, 625, 230, 11}, {26952, 9915, 3648, 494, 182, 9}, {26672, 9813, 3610, 489, 180, 9}},
    {{26952, 9915, 3648, 494, 182, 9}, {21297, 7836, 2883, 390, 144, 7}, {21080, 7755, 2853, 386, 142, 7}},
    {{26672, 9813, 3610, 489, 180, 9}, {21080, 7755, 2853, 386, 142, 7}, {20860, 7675, 2823, 382, 141, 7}},
};
// Maps (|dx|, |dy|) to a slot; it is symmetric because a weight does not depend on which axis has
// which distance.
constexpr int kSlot[3][3] = {{0, 1, 3}, {1, 2, 4}, {3, 4, 5}};

// Needs n >= 4, which Gaussian55 checks. Four positions give edge, next, next, edge; with three,
// the middle one would take weights that count on a sample at distance 2.
inline Class classOf(uint32_t i, uint32_t n) {
    if (i == 0 || i == n - 1) return kEdge;
    if (i == 1 || i == n - 2) return kNext;
    return kInner;
}

// Any sample, with the offsets that stay inside the map.
uint16_t gaussAt(const uint16_t* src, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
    const uint32_t* wt = kWeights[classOf(x, w)][classOf(y, h)];
    // Half of 65536, so that the final shift rounds to nearest. The largest total, 65535 * 65536 +
    // 32768 = 4294934528, still fits 32 bits because each weight set sums to 65536.
    uint32_t sum = 32768;
    for (int dy = -2; dy <= 2; ++dy) {
        // Signed 64-bit coordinates let y - 2 fall below zero and be skipped; unsigned ones would
        // wrap to a huge row number.
        const int64_t yy = int64_t{y} + dy;
        if (yy < 0 || yy >= h) continue;
        const uint16_t* row = src + static_cast<uint64_t>(yy) * w;
        for (int dx = -2; dx <= 2; ++dx) {
            const int64_t xx = int64_t{x} + dx;
            if (xx < 0 || xx >= w) continue;
            sum += wt[kSlot[std::abs(dx)][std::abs(dy)]] * row[xx];
        }
    }
    return static_cast<uint16_t>(sum >> 16);
}

// The inner samples of a row, all with the inner/inner kernel (y two rows from either edge).
void gaussInnerRow(const uint16_t* src, uint32_t w, uint32_t y, uint16_t* out) {
    // The caller must ensure y >= 2 and y + 2 < height, since rows y - 2 to y + 2 are read
    // unchecked. Columns 0, 1, w - 2 and w - 1 are not written here; Gaussian55 fills them through
    // gaussAt.
    const uint32_t* k = kWeights[kInner][kInner];
    const uint16_t* r0 = src + uint64_t{y - 2} * w;
    const uint16_t* r1 = r0 + w;
    const uint16_t* r2 = r1 + w;
    const uint16_t* r3 = r2 + w;
    const uint16_t* r4 = r3 + w;
    for (uint32_t x = 2; x + 2 < w; ++x) {
        uint32_t s = 32768;
        s += k[5] * (r0[x - 2] + r0[x + 2] + r4[x - 2] + r4[x + 2]);
        s += k[4] * (r0[x - 1] + r0[x + 1] + r4[x - 1] + r4[x + 1] + r1[x - 2] + r1[x + 2] + r3[x - 2] + r3[x + 2]);
        s += k[3] * (r0[x] + r4[x] + r2[x - 2] + r2[x + 2]);
        s += k[2] * (r1[x - 1] + r1[x + 1] + r3[x - 1] + r3[x + 1]);
        s += k[1] * (r1[x] + r3[x] + r2[x - 1] + r2[x + 1]);
        s += k[0] * r2[x];
        out[x] = static_cast<uint16_t>(s >> 16);
    }
}

template <uint32_t B>
uint32_t blockMeanFull(uint64_t s) {
    if constexpr (B == 8) return static_cast<uint32_t>((s + 32) >> 6);
    if constexpr (B == 4) return static_cast<uint32_t>((s + 8) >> 4);
    return static_cast<uint32_t>((s + 2) >> 2);
}
// For a cell of B rows but only n columns. For B = 8 and 4 the sum is divided by n and then by B,
// rounding both times, which can differ from a single division: with B = 8, n = 3 and s = 11, 11 /
// 3 becomes 4 and (4 + 4) >> 3 is 1, though 11 / 24 is below one half. For B = 2 the leftover can
// only be one column, so n is not needed.
template <uint32_t B>
uint32_t blockMeanRight(uint64_t s, uint64_t n) {
    if constexpr (B == 8) return static_cast<uint32_t>((((2 * s + n) / (2 * n)) + 4) >> 3);
    if constexpr (B == 4) return static_cast<uint32_t>((((2 * s + n) / (2 * n)) + 2) >> 2);
    return static_cast<uint32_t>((s + 1) >> 1);
}
// For n rows by B columns. With B = 8 the division by n truncates, unlike in blockMeanRight: 11 /
// 3 gives 3, and (3 + 4) >> 3 gives 0. With B = 4 and B = 2 both edges round alike.
template <uint32_t B>
uint32_t blockMeanBottom(uint64_t s, uint64_t n) {
    if constexpr (B == 8) return static_cast<uint32_t>(((s / n) + 4) >> 3);
    if constexpr (B == 4) return static_cast<uint32_t>((((2 * s + n) / (2 * n)) + 2) >> 2);
    return static_cast<uint32_t>((s + 1) >> 1);
}
// k is the sample count of the cell. Doubling both sides keeps the half of an odd k: s = 13, k = 9
// gives 35 / 18 = 1.
uint32_t blockMeanCorner(uint64_t s, uint64_t k) { return static_cast<uint32_t>((2 * s + k) / (2 * k)); }

// Cells are written one after another through dst, which needs room for ceil(w / B) * ceil(h / B)
// samples: 19 x 27 with B = 4 makes 5 x 7. After a stop, the rows of cells finished so far remain
// in dst.
template <uint32_t B>
int32_t blockMeans(const uint16_t* src, uint32_t w, uint32_t h, uint16_t* dst, LmProgressCallback callback, void* user,
                   LmProgress* progress, uint32_t interval) {
    if (!src || !dst || w == 0 || h == 0) return -1;
    lm::ProgressSteps steps(callback, user, progress, interval);
    if (steps.refused()) return -100;
    const uint32_t full = w / B, restCols = w % B;
    for (uint32_t y = 0; y < h; y += B) {
        const uint32_t rows = std::min(B, h - y);
        const uint16_t* line = src + uint64_t{y} * w;
        for (uint32_t i = 0; i < full; ++i) {
            uint64_t s = 0;
            for (uint32_t r = 0; r < rows; ++r)
                for (uint32_t c = 0; c < B; ++c) s += line[uint64_t{r} * w + i * B + c];
            *dst++ = static_cast<uint16_t>(rows == B ? blockMeanFull<B>(s) : blockMeanBottom<B>(s, rows));
        }
        if (restCols) {
            uint64_t s = 0;
            for (uint32_t r = 0; r < rows; ++r)
                for (uint32_t c = 0; c < restCols; ++c) s += line[uint64_t{r} * w + full * B + c];
            *dst++ = static_cast<uint16_t>(rows == B ? blockMeanRight<B>(s, restCols)
                                                     : blockMeanCorner(s, uint64_t{rows} * restCols));
        }
        if (steps.step()) return 100;
    }
    steps.finish();
    return 0;
}

}  // namespace

// src and dst must be separate maps: row y reads source rows y - 2 to y + 2, so smoothing in place
// would take in rows that are already smoothed.
extern "C" int32_t Gaussian55(const uint16_t* src, uint32_t width, uint32_t height, uint16_t* dst,
                              LmProgressCallback callback, void* user, LmProgress* progress, uint32_t interval) {
    // Below 4 x 4 the edge classes overlap and the kernels no longer sum to one.
    if (!src || !dst || width < 4 || height < 4) return -1;
    lm::ProgressSteps steps(callback, user, progress, interval);
    if (steps.refused()) return -100;
    for (uint32_t y = 0; y < height; ++y) {
        uint16_t* out = dst + uint64_t{y} * width;
        if (y >= 2 && y + 2 < height) {
            gaussInnerRow(src, width, y, out);
            for (uint32_t x : {0u, 1u, width - 2, width - 1}) out[x] = gaussAt(src, width, height, x, y);
        } else {
            for (uint32_t x = 0; x < width; ++x) out[x] = gaussAt(src, width, height, x, y);
        }
        if (steps.step()) return 100;
    }
    steps.finish();
    return 0;
}

extern "C" int32_t Create1x1SampledGMD(const uint16_t* src, uint32_t width, uint32_t height, uint16_t* dst,
                                       LmProgressCallback callback, void* user, LmProgress* progress,
                                       uint32_t interval) {
    if (!src || !dst || width == 0 || height == 0) return -1;
    lm::ProgressSteps steps(callback, user, progress, interval);
    if (steps.refused()) return -100;
    // The copy is complete before the first progress step, so dst is filled even when 100 is
    // returned. The two maps must not overlap.
    std::memcpy(dst, src, uint64_t{width} * height * sizeof(uint16_t));
    // Counted row by row like the other reductions, so a whole build reaches its step total.
    for (uint32_t y = 0; y < height; ++y)
        if (steps.step()) return 100;
    steps.finish();
    return 0;
}

extern "C" int32_t Create2x2SampledGMD(const uint16_t* src, uint32_t width, uint32_t height, uint16_t* dst,
                                       GMD_PROGRESS) {
    return blockMeans<2>(src, width, height, dst, callback, user, progress, interval);
}
extern "C" int32_t Create4x4SampledGMD(const uint16_t* src, uint32_t width, uint32_t height, uint16_t* dst,
                                       GMD_PROGRESS) {
    return blockMeans<4>(src, width, height, dst, callback, user, progress, interval);
}
extern "C" int32_t Create8x8SampledGMD(const uint16_t* src, uint32_t width, uint32_t height, uint16_t* dst,
                                       GMD_PROGRESS) {
    return blockMeans<8>(src, width, height, dst, callback, user, progress, interval);
}

// Bilinear reduction of both sides by a factor of at most 2, in fixed point with 15 fraction bits.
// Sample (r, c) is read at row r * sy and column c * sx, with no half-sample offset.
extern "C" int32_t CreateReducedGMD(const uint16_t* src, uint32_t width, uint32_t height, uint16_t* dst,
                                    uint32_t newWidth, uint32_t newHeight) {
    if (!src || !dst || width == 0 || height == 0 || newWidth == 0 || newHeight == 0) return -1;
    if (width >= 65536 || height >= 65536 || newWidth >= width || newHeight >= height) return -1;
    // Sides below 65536 keep the products within 32 bits. 32768 stands for a factor of one: 24 to
    // 18 gives 43690, while 10 to 4 gives 81920 and is refused as more than 2.
    const uint32_t sx = (width * 32768u) / newWidth, sy = (height * 32768u) / newHeight;
    if (sx > 65536 || sy > 65536) return -1;
    // At exactly 2 each position falls on a source sample with fraction 0, so interpolating would
    // pick one sample in four and ignore the others; the 2 x 2 means use all of them.
    if (sx == 65536 && sy == 65536) return Create2x2SampledGMD(src, width, height, dst, nullptr, nullptr, nullptr, 1);
    auto round15 = [](uint64_t v) { return (v + 16384) >> 15; };
    for (uint32_t r = 0; r < newHeight; ++r) {
        const uint32_t pos = r * sy;
        const uint32_t y0 = pos >> 15, fy = pos & 32767, gy = 32768 - fy;
        const uint32_t y1 = (r == newHeight - 1 && y0 == height - 1) ? y0 : y0 + 1;
        const uint16_t* row0 = src + uint64_t{y0} * width;
        const uint16_t* row1 = src + uint64_t{y1} * width;
        uint16_t* out = dst + uint64_t{r} * newWidth;
        for (uint32_t c = 0; c < newWidth; ++c) {
            const uint32_t cpos = c * sx;
            const uint32_t x0 = cpos >> 15, fx = cpos & 32767;
            uint64_t v;
            if (c == newWidth - 1 && x0 == width - 1) {
                v = round15(uint64_t{gy} * row0[x0] + uint64_t{fy} * row1[x0]);
            } else {
                const uint64_t a = round15(uint64_t{gy} * (32768 - fx)), b = round15(uint64_t{gy} * fx),
                               cc = round15(uint64_t{fy} * fx), d = round15(uint64_t{fy} * (32768 - fx));
                v = round15(a * row0[x0] + b * row0[x0 + 1] + cc * row1[x0 + 1] + d * row1[x0]);
            }
            // The four rounded weights can add up to slightly above one.
            out[c] = static_cast<uint16_t>(std::min<uint64_t>(v, 65535));
        }
    }
    return 0;
}

// Brings both maps to one size by bilinear interpolation. Destination index j is read at ratio * j
// - 0.5, held at 0: from 2 to 8 columns, j = 3 falls at 0.25, so 1000 and 2000 give 1250. At equal
// sizes the half-sample offset remains, so the result is not a plain copy.
extern "C" int32_t ExpandMLGray(const uint16_t* m, uint32_t mWidth, uint32_t mHeight, const uint16_t* l,
                                uint32_t lWidth, uint32_t lHeight, uint16_t* mDst, uint16_t* lDst, uint32_t width,
                                uint32_t height, LmProgressCallback callback, void* user, LmProgress* progress,
                                uint32_t interval) {
    if (!m || !l || !mDst || !lDst || !mWidth || !mHeight || !lWidth || !lHeight || !width || !height) return -1;
    lm::ProgressSteps steps(callback, user, progress, interval);
    if (steps.refused()) return -100;
    struct Source {
        const uint16_t* map;
        uint32_t w, h;
        double rx, ry;
        uint32_t split;  // the first destination column that falls on the last source column
    };
    Source sources[2] = {
        {m, mWidth, mHeight, double(mWidth) / width, double(mHeight) / height, width},
        {l, lWidth, lHeight, double(lWidth) / width, double(lHeight) / height, width},
    };
    auto columnOf = [](const Source& s, uint32_t j) {
        const double sx = std::max(s.rx * j - 0.5, 0.0);
        return std::min(static_cast<uint32_t>(sx), s.w - 1);
    };
    // The source column never decreases with j, so from the split on the last column applies
    // throughout, and before it x0 + 1 can be read unchecked. From 2 to 8 columns the split is 6;
    // a source one column wide gets 0.
    for (Source& s : sources) {
        uint32_t j = 0;
        while (j < width && columnOf(s, j) < s.w - 1) ++j;
        s.split = j;
    }
    uint16_t* outs[2] = {mDst, lDst};
    for (uint32_t i = 0; i < height; ++i) {
        for (int n = 0; n < 2; ++n) {
            const Source& s = sources[n];
            double sy = s.ry * i - 0.5;
            if (sy < 0) sy = 0;
            const uint32_t y0 = std::min(static_cast<uint32_t>(sy), s.h - 1);
            const double fy = sy - y0, gy = 1 - fy;
            // On the last source row both pointers name the same row, so the vertical blend
            // returns its value instead of reading past the map.
            const uint32_t y1 = y0 + 1 < s.h ? y0 + 1 : y0;
            const uint16_t* r0 = s.map + uint64_t{y0} * s.w;
            const uint16_t* r1 = s.map + uint64_t{y1} * s.w;
            uint16_t* out = outs[n] + uint64_t{i} * width;
            for (uint32_t j = 0; j < s.split; ++j) {
                const double sx = std::max(s.rx * j - 0.5, 0.0);
                const uint32_t x0 = static_cast<uint32_t>(sx);
                const double fx = sx - x0, gx = 1 - fx;
                out[j] = static_cast<uint16_t>(gy * gx * r0[x0] + gy * fx * r0[x0 + 1] + fy * gx * r1[x0] +
                                               fy * fx * r1[x0 + 1] + 0.5);
            }
            // The last source column: only the vertical pair.
            const uint32_t last = s.w - 1;
            const uint16_t edge = static_cast<uint16_t>(r0[last] * gy + r1[last] * fy + 0.5);
            for (uint32_t j = s.split; j < width; ++j) out[j] = edge;
        }
        if (steps.step()) return 100;
    }
    steps.finish();
    return 0;
}

extern "C" int32_t CreateGammaTab(double* table, uint32_t count, double exponent) {
    // Entry count - 1 is the scale: one entry has none.
    if (!table || count < 2) return -1;
    const double n = count - 1;
    // Zero to a negative power is infinite, so entry 0 then takes the value of entry 1: with count
    // 5 and exponent -0.5 both are 2.
    table[0] = exponent < 0 ? std::pow(1.0 / n, exponent) : 0.0;
    for (uint32_t i = 1; i + 1 < count; ++i) table[i] = std::pow(i / n, exponent);
    table[count - 1] = 1.0;
    return 0;
}

// Row i takes its gain from ratioL and column j from ratioY. table8 needs 65536 entries, and 1024
// stands for a gain of one.
extern "C" int32_t CombineRatioTableInt8(uint16_t* table8, const double* ratioY, const double* ratioL) {
    if (!table8 || !ratioY || !ratioL) return -1;
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < 256; ++j) {
            double r = ratioL[i] * ratioY[j];
            // Keeps level j from being lifted above 255: a gain of 63 at j = 5 would reach 315, so
            // it becomes 51, stored as 52224. With finite ratios j = 0 cannot get here, so there
            // is no division by zero.
            if (r * j > 255) r = 255.0 / j;
            // A gain of 64 would be stored as 65536, which no longer fits 16 bits; hence the cap
            // at 63 * 1024 = 64512.
            const double v = r > 63 ? 64512.0 : r * 1024;
            table8[i * 256 + j] = static_cast<uint16_t>(v + 0.5);
        }
    }
    return 0;
}

// Entry i is the gain that lifts level i exactly to count - 1, for example 255 / 5 = 51. Level 0
// has no such gain and gets 0.
extern "C" int32_t SetupClipTab(double* table, uint32_t count) {
    if (!table || count < 256 || count > 65536) return -1;
    table[0] = 0;
    for (uint32_t i = 1; i < count; ++i) table[i] = double(count - 1) / i;
    return 0;
}
