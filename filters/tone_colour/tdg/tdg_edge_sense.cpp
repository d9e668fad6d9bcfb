/*
 * Measures how strongly each pixel of a 3-byte-per-pixel image differs from its neighbours and
 * turns that into a map holding one text value and two equal flatness values per pixel.
 * createEdgeSenseData runs the chain: directivity kernel, gap fix from a copy, page reliability
 * from the fixed map, then a weighted smoothing of a padded copy. Merging an edge map into the YS
 * map is a separate call. The thresholds live in the shared g and are read during each call, so g
 * must be filled beforehand and not change meanwhile.
 */
#include "filters/tone_colour/tdg/tdg_edge_sense.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filters/tone_colour/tdg/tdg_resample.h"

namespace tdg {
bool g_SSEflag = true;
}  // namespace tdg

using tdg::g;

namespace {

using std::size_t;

// The parameters are 64-bit so that bpl * y is formed in 64 bits even when the caller holds 32-bit
// values.
inline const std::uint8_t* at(const std::uint8_t* b, std::int64_t bpl, std::int64_t x, std::int64_t y) {
    return b + bpl * y + x * 3;
}
inline std::uint8_t* at(std::uint8_t* b, std::int64_t bpl, std::int64_t x, std::int64_t y) {
    return b + bpl * y + x * 3;
}

// Strict order keeps both divisors in DirectivityTables positive, so the kernels must test this
// before they build the tables.
bool thresholdsOrdered() {
    return g.g_TDG_SE_dirTextThHE > g.g_TDG_SE_dirTextThLE && g.g_TDG_SE_dirBetaThHE > g.g_TDG_SE_dirBetaThLE;
}

// The kernels need all eight neighbours and so skip the outermost pixels; these get 255, the value
// of a completely flat pixel. Bytes between w * 3 and bpl stay as they were.
void fillFrame(std::uint8_t* dst, std::int32_t w, std::int32_t h, std::int32_t bpl) {
    if (w <= 0 || h <= 0) return;
    std::memset(dst, 255, size_t(w) * 3);
    std::memset(dst + std::int64_t{bpl} * (h - 1), 255, size_t(w) * 3);
    for (std::int32_t y = 0; y < h; ++y) {
        std::memset(at(dst, bpl, 0, y), 255, 3);
        std::memset(at(dst, bpl, w - 1, y), 255, 3);
    }
}

// The text and flatness values from the largest directional value M and the mean spread D, both
// 0 .. 255: two tables built once per image, so the kernels divide nothing per pixel.
struct DirectivityTables {
    std::uint8_t flat[256];
    int text[256];  // 255 for D at or below the low threshold; else the falling line (may be negative)
    DirectivityTables() {
        const int betaLE = g.g_TDG_SE_dirBetaThLE, betaHE = g.g_TDG_SE_dirBetaThHE;
        const int textLE = g.g_TDG_SE_dirTextThLE, textHE = g.g_TDG_SE_dirTextThHE;
        for (int v = 0; v < 256; ++v) {
            // With thresholds 10 and 30, v = 20 gives 255 - 10 * 255 / 20 = 128; 10 and below give
            // 255, 30 and above give 0.
            flat[v] = static_cast<std::uint8_t>(v <= betaLE  ? 255
                                                : v > betaHE ? 0
                                                             : 255 - (v - betaLE) * 255 / (betaHE - betaLE));
            // There is no upper cut here: with thresholds 10 and 30, v = 50 gives 255 - 510 =
            // -255. The maximum with the flatness in apply brings it back into byte range.
            text[v] = v <= textLE ? 255 : 255 - (v - textLE) * 255 / (textHE - textLE);
        }
    }
    int textLE = g.g_TDG_SE_dirTextThLE;
    // M and D index the tables directly, so both must lie in 0 .. 255. Strong contrast that is
    // alike in all directions gives a small D, hence text 255 and flatness 0; a straight edge has
    // little contrast along itself, so D grows and the text value falls. The first byte is never
    // below the other two.
    void apply(int M, int D, std::uint8_t* out) const {
        const std::uint8_t f = flat[M];
        const int t = D <= textLE ? 255 : std::max<int>(f, text[D]);
        out[0] = static_cast<std::uint8_t>(t);
        out[1] = out[2] = f;
    }
};

// floor(n / d) for 0 <= n <= 255 d without a division: the estimate from the reciprocal is off
// by at most one either way, and is corrected.
inline std::int64_t exactQuotient(std::int64_t n, std::int64_t d, double inverse) {
    std::int64_t q = static_cast<std::int64_t>(double(n) * inverse);
    // Example: 49 * (1.0 / 49) comes out just under 1 in double and truncates to 0; since (0 + 1)
    // * 49 <= 49, the quotient is raised to 1.
    if (q * d > n)
        --q;
    else if ((q + 1) * d <= n)
        ++q;
    return q;
}

// Pairs of opposite neighbours as (dx, dy): horizontal, vertical and the two diagonals, matching
// h, v, d1 and d2 in directionalSpread.
constexpr int kDirections[4][2][2] = {{{-1, 0}, {1, 0}}, {{0, -1}, {0, 1}}, {{-1, -1}, {1, 1}}, {{1, -1}, {-1, 1}}};

}  // namespace

// The answer is fixed and the same on every machine. A null record is allowed and still returns 7.
std::int32_t _cpuid(TDGCpuFeatures* record) {
    if (record) {
        std::memset(record, 0, sizeof *record);
        for (std::uint32_t& w : record->word) w = 7;
    }
    return 7;
}

// Example for one lane: centre 100, a = 130 and b = 90 give (30 + 10) >> 1 = 20.
TDGLanes LAPLACIAN(const TDGLanes& centre, const TDGLanes& a, const TDGLanes& b) {
    TDGLanes out{};
    for (int i = 0; i < 8; ++i) {
        const auto absDiff = [](std::uint16_t x, std::uint16_t y) {
            return static_cast<std::uint32_t>(x > y ? x - y : y - x);
        };
        // The sum is taken in 32 bits and capped before the halving, so no lane of the result
        // exceeds 32767.
        const std::uint32_t sum =
            std::min<std::uint32_t>(absDiff(a.v[i], centre.v[i]) + absDiff(b.v[i], centre.v[i]), 0xFFFF);
        out.v[i] = static_cast<std::uint16_t>(sum >> 1);
    }
    return out;
}

// For each channel it takes the contrast along four directions; M is the largest over all
// channels, D the mean over the channels of largest minus smallest. If each channel has the values
// 60, 0, 30 and 30, then M = 60 and D = 60. src and dst must be separate buffers, because rows
// already written are still read as neighbours. Images under three pixels wide or high get only
// the frame.
std::int32_t makeDirectivityData(const std::uint8_t* src, std::uint8_t* dst, std::int32_t w, std::int32_t h,
                                 std::int32_t bpl) {
    if (!src || !dst || !thresholdsOrdered()) return -1;
    fillFrame(dst, w, h, bpl);
    const DirectivityTables tables;
    for (std::int32_t y = 1; y < h - 1; ++y)
        for (std::int32_t x = 1; x < w - 1; ++x) {
            const std::uint8_t* X = at(src, bpl, x, y);
            int M = 0, spread = 0;
            for (int c = 0; c < 3; ++c) {
                int mx = 0, mn = 1 << 20;
                for (const auto& pair : kDirections) {
                    const int p = at(src, bpl, x + pair[0][0], y + pair[0][1])[c];
                    const int q = at(src, bpl, x + pair[1][0], y + pair[1][1])[c];
                    // At most (255 + 255) / 2 = 255, which keeps M and D inside the tables.
                    const int L = (std::abs(X[c] - p) + std::abs(X[c] - q)) / 2;
                    mx = std::max(mx, L);
                    mn = std::min(mn, L);
                }
                M = std::max(M, mx);
                spread += mx - mn;
            }
            // The three spreads are summed first and divided once; the lane form rounds in the
            // same place, and the equal output depends on it.
            tables.apply(M, spread / 3, at(dst, bpl, x, y));
        }
    return 0;
}

namespace {

constexpr int kDirectivityChunk = 512;  // pixels of a row taken at a time

// The largest and smallest of the four directional values of each byte of a stretch of a row
// centred on r1 (the neighbours of a byte lie 3 bytes and one row away). In 16-bit lanes the
// compiler forms them many bytes at a time.
void directionalSpread(const std::uint8_t* __restrict r0, const std::uint8_t* __restrict r1,
                       const std::uint8_t* __restrict r2, std::uint8_t* __restrict mx, std::uint8_t* __restrict mn,
                       int count) {
    // The arithmetic is kept in 16 bits: two differences add up to at most 510.
    const auto L = [](std::uint16_t x, std::uint16_t a, std::uint16_t b) {
        const std::uint16_t da = static_cast<std::uint16_t>(a > x ? a - x : x - a);
        const std::uint16_t db = static_cast<std::uint16_t>(b > x ? b - x : x - b);
        return static_cast<std::uint16_t>((da + db) >> 1);  // at most 255: no lane saturates
    };
    // count is in bytes, not pixels. The stretch reads 3 bytes before its start and 3 past its end
    // in all three rows, so it must not include the first or last pixel of a row.
    for (int j = 0; j < count; ++j) {
        const std::uint16_t X = r1[j];
        const std::uint16_t h = L(X, r1[j - 3], r1[j + 3]), v = L(X, r0[j], r2[j]);
        const std::uint16_t d1 = L(X, r0[j - 3], r2[j + 3]), d2 = L(X, r0[j + 3], r2[j - 3]);
        mx[j] = static_cast<std::uint8_t>(std::max(std::max(h, v), std::max(d1, d2)));
        mn[j] = static_cast<std::uint8_t>(std::min(std::min(h, v), std::min(d1, d2)));
    }
}

}  // namespace

// Repeats the integer steps of makeDirectivityData with the same tables, so a change to the
// rounding or the directions in one form must be made in the other too.
std::int32_t makeDirectivityData_SSE(const std::uint8_t* src, std::uint8_t* dst, std::int32_t w, std::int32_t h,
                                     std::int32_t bpl) {
    if (!src || !dst || !thresholdsOrdered()) return -1;
    fillFrame(dst, w, h, bpl);
    const DirectivityTables tables;
    // Each pixel's three channels stand in three lanes; the lanes of a stretch of pixels are
    // formed together, reading only the pixels' own bytes.
    std::uint8_t mx[kDirectivityChunk * 3], mn[kDirectivityChunk * 3];
    for (std::int32_t y = 1; y < h - 1; ++y) {
        const std::uint8_t* r1 = src + std::int64_t{bpl} * y;
        for (std::int32_t x0 = 1; x0 < w - 1; x0 += kDirectivityChunk) {
            // For w = 1200 the 1198 inner pixels are taken as 512, 512 and 174, starting at x = 1,
            // 513 and 1025.
            const int n = std::min<std::int32_t>(kDirectivityChunk, w - 1 - x0);
            const std::int64_t off = std::int64_t{x0} * 3;
            directionalSpread(r1 - bpl + off, r1 + off, r1 + bpl + off, mx, mn, 3 * n);
            std::uint8_t* out = at(dst, bpl, x0, y);
            for (int i = 0; i < n; ++i, out += 3) {
                const std::uint8_t* a = mx + 3 * i;
                const std::uint8_t* b = mn + 3 * i;
                // mx and mn hold one entry per channel; only here are the three channels of a
                // pixel brought together.
                const int M = std::max({a[0], a[1], a[2]});
                const int D = ((a[0] - b[0]) + (a[1] - b[1]) + (a[2] - b[2])) / 3;
                tables.apply(M, D, out);
            }
        }
    }
    return 0;
}

std::int32_t modifyColorGapOfLaplacianFilteredImage(const std::uint8_t* src, std::uint8_t* dst, std::int32_t w,
                                                    std::int32_t h, std::int32_t bpl) {
    if (!src || !dst) return 0;
    const auto black = [](const std::uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; };
    const auto white = [](const std::uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; };
    // A filter size of 5 gives r = 2, so every position two steps away is inside the image; sizes
    // 2 and 3 give r = 1 and rely on the border test below.
    const std::int32_t r = g.g_TDG_ED_SmacFltSize / 2;
    static constexpr int kEight[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (std::int32_t y = r; y <= h - r - 1; ++y)
        for (std::int32_t x = r; x <= w - r - 1; ++x) {
            // Centres are looked up in src only, so pixels blackened in dst never become new
            // centres and the blackening cannot spread along a chain.
            if (!black(at(src, bpl, x, y))) continue;
            for (const auto& d : kEight) {
                const std::int32_t x2 = x + 2 * d[0], y2 = y + 2 * d[1];
                // A filter size below 4 would reach past the border: such directions are skipped.
                if (x2 < 0 || y2 < 0 || x2 >= w || y2 >= h) continue;
                const std::uint8_t* n1 = at(src, bpl, x + d[0], y + d[1]);
                const std::uint8_t* n2 = at(src, bpl, x2, y2);
                // Along one direction, 0, 128, 255 turns the middle pixel black, as does 0, 128,
                // 0; with 0, 128, 90 it stays.
                if ((black(n2) || white(n2)) && !white(n1)) std::memset(at(dst, bpl, x + d[0], y + d[1]), 0, 3);
            }
        }
    return 0;
}

// The outputs are cleared before the checks, so a refused call leaves zeros; a null output pointer
// just skips that channel.
std::int32_t calcInnerAreaMeans(const std::uint8_t* image, std::int32_t w, std::int32_t h, std::int32_t bpl,
                                std::int32_t step, std::int32_t* mean0, std::int32_t* mean1, std::int32_t* mean2) {
    std::int32_t* means[3] = {mean0, mean1, mean2};
    for (std::int32_t* m : means)
        if (m) *m = 0;
    if (!image || step < 1) return -1;
    // Leaves out one fiftieth of the size on each side: a 1000 x 500 image loses 20 columns and 10
    // rows per side, and with step 1 the mean covers 960 * 480 = 460800 pixels. Below 50 pixels no
    // margin is taken.
    const std::int32_t bx = w / 50, by = h / 50;
    const std::int64_t n = std::int64_t((h - 2 * by) / step) * ((w - 2 * bx) / step);
    if (n <= 0 || n > 8421504) return -1;
    std::int64_t sum[3] = {0, 0, 0};
    for (std::int32_t y = by; y < h - by; y += step)
        for (std::int32_t x = bx; x < w - bx; x += step) {
            const std::uint8_t* p = at(image, bpl, x, y);
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
    for (int c = 0; c < 3; ++c)
        if (means[c]) *means[c] = static_cast<std::int32_t>(sum[c] / n);
    return 0;
}

// Maps the mean flatness to a reliability: the less flat the page, the nearer to 1. With limits
// 0.4 and 0.8, a mean of 153 gives m = 0.6 and a reliability of 0.5. The output is zeroed first,
// so failures leave 0.
std::int32_t calcReliabilityOfDotsPicturePaper(const std::uint8_t* image, std::int32_t w, std::int32_t h,
                                               std::int32_t bpl, std::int32_t step, double* reliability) {
    if (!reliability) return -1;
    *reliability = 0;
    const double le = g.g_TDG_SE_dotsBetaThLE, he = g.g_TDG_SE_dotsBetaThHE;
    if (le >= he) return -1;
    std::int32_t m0 = 0, m1 = 0, m2 = 0;
    if (const std::int32_t r = calcInnerAreaMeans(image, w, h, bpl, step, &m0, &m1, &m2)) return r;
    const double m = m1 / 255.0;
    if (m < le)
        *reliability = 1;
    else if (m > he)
        *reliability = 0;
    else
        *reliability = 1 - (m - le) / (he - le);
    return 0;
}

// Judges the page by how many different coarse colours its flat pixels show. Both images must
// share size and bytes per line.
std::int32_t calcReliabilityOfAgPicturePaper(const std::uint8_t* colour, const std::uint8_t* directivity,
                                             std::int32_t w, std::int32_t h, std::int32_t bpl, std::int32_t step,
                                             double* reliability) {
    if (!reliability) return -1;
    *reliability = 0;
    const double le = g.g_TDG_SE_agTextThLE, he = g.g_TDG_SE_agTextThHE;
    if (le == he || !colour || !directivity) return -1;
    std::int32_t m0 = 0, m1 = 0, m2 = 0;
    // This call also rejects a step below 1, without which the scan further down would not
    // advance.
    if (const std::int32_t r = calcInnerAreaMeans(directivity, w, h, bpl, step, &m0, &m1, &m2)) return r;
    const double m = (255 - m0) / 255.0;
    // A mean text value this low ends the work with reliability 0, reported as success.
    if (m > he) return 0;
    auto* map = static_cast<std::uint8_t*>(std::calloc(512, 1));
    // Without the colour map the result falls back to a line between the two thresholds, and -2 is
    // still returned.
    if (!map) {
        *reliability = m < le ? 1 : 1 - (m - le) / (he - le);
        return -2;
    }
    for (std::int32_t y = 0; y < h; y += step)
        for (std::int32_t x = 0; x < w; x += step) {
            // Only pixels with full flatness count; unlike the mean, this scan includes the outer
            // margin.
            if (at(directivity, bpl, x, y)[1] != 255) continue;
            const std::uint8_t* p = at(colour, bpl, x, y);
            // Keeps the top three bits of each channel: (200, 100, 30) becomes 6, 3, 0 and marks
            // entry 384 + 24 + 0 = 408. Entries are set, not counted, so the total is the number
            // of distinct cells out of 512.
            map[(p[0] >> 5) << 6 | (p[1] >> 5) << 3 | (p[2] >> 5)] = 1;
        }
    int marked = 0;
    for (int i = 0; i < 512; ++i) marked += map[i];
    std::free(map);
    *reliability = marked / 512.0;
    return 0;
}

// Replaces each pixel whose second byte is below threshold by a weighted mean over a window, and
// copies the others. src must extend radius pixels beyond the output on every side: output (x, y)
// belongs to src (x + radius, y + radius).
std::int32_t gradateEdgeSensImage(const std::uint8_t* src, std::uint8_t* dst, std::int32_t w, std::int32_t h,
                                  std::int32_t dstBpl, std::int32_t srcBpl, std::int32_t radius, std::int32_t step,
                                  std::int32_t threshold) {
    if (!src || !dst || radius < 0) return -1;
    if (w <= 0 || h <= 0) return 0;
    std::int64_t weight[256];
    // Lower second bytes weigh more, and values at or above threshold weigh nothing: with
    // threshold 255, 55 weighs 200 and 255 weighs 0.
    for (int v = 0; v < 256; ++v) weight[v] = std::max(threshold - v, 0);
    const std::int32_t s = std::max(step, 1);
    // The window sums are separable: per row of blocks, each source column's sums over the
    // window's rows (made when a window first needs the column), then per block the sums of its
    // window's columns.
    const size_t columns = size_t(w) + 2 * size_t(radius);
    // madeFor records the window row each column's sums belong to. It starts at -1, which no
    // window row can equal since ay is never negative, so stale sums are never used.
    std::vector<std::int64_t> colW, colA0, colA1, madeFor;
    try {
        colW.resize(columns);
        colA0.resize(columns);
        colA1.resize(columns);
        madeFor.assign(columns, -1);
    } catch (...) {
        return -2;
    }
    const auto columnSums = [&](size_t c, std::int64_t ay) {
        std::int64_t sw = 0, s0 = 0, s1 = 0;
        // Sampling starts at -radius, so the centre is hit only when radius is a multiple of s:
        // radius 4 with step 2 takes -4, -2, 0, 2, 4, while radius 5 takes -5, -3, -1, 1, 3, 5.
        for (std::int32_t dy = -radius; dy <= radius; dy += s) {
            const std::uint8_t* q = src + srcBpl * (ay + dy) + 3 * c;
            const std::int64_t wq = weight[q[1]];
            sw += wq;
            s0 += q[0] * wq;
            s1 += q[1] * wq;
        }
        colW[c] = sw;
        colA0[c] = s0;
        colA1[c] = s1;
        madeFor[c] = ay;
    };
    for (std::int32_t y = 0; y < h; ++y) {
        std::int64_t cachedBlock = -1, W = 0, A0 = 0, A1 = 0;
        double inverse = 0;
        // All rows of a block share one anchor, so their column sums are reused: with step 2 and
        // radius 3, rows 4 and 5 both use ay = 7.
        const std::int64_t ay = std::int64_t{y / s} * s + radius;
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint8_t* P = at(src, srcBpl, std::int64_t{x} + radius, std::int64_t{y} + radius);
            std::uint8_t* out = at(dst, dstBpl, x, y);
            std::uint8_t o0 = P[0], o1 = P[1];
            if (P[1] < threshold) {
                const std::int64_t block = x / s;
                // The window is summed only when a pixel of the block needs it, then kept for the
                // rest of the block in this row.
                if (block != cachedBlock) {
                    // The window of the block, anchored at its top-left output pixel.
                    const std::int64_t ax = block * s + radius;
                    W = A0 = A1 = 0;
                    for (std::int32_t dx = -radius; dx <= radius; dx += s) {
                        if (madeFor[size_t(ax + dx)] != ay) columnSums(size_t(ax + dx), ay);
                        W += colW[size_t(ax + dx)];
                        A0 += colA0[size_t(ax + dx)];
                        A1 += colA1[size_t(ax + dx)];
                    }
                    inverse = W > 0 ? 1.0 / double(W) : 0;
                    cachedBlock = block;
                }
                // W can be 0 when the stride misses every pixel below threshold; the pixel then
                // keeps its own values. Otherwise, samples (100, 55) and (200, 155) with weights
                // 200 and 100 give 40000 / 300 = 133 and 26500 / 300 = 88.
                if (W > 0) {
                    o0 = static_cast<std::uint8_t>(exactQuotient(A0, W, inverse));
                    o1 = static_cast<std::uint8_t>(exactQuotient(A1, W, inverse));
                }
            }
            out[0] = o0;
            out[1] = out[2] = o1;
        }
    }
    return 0;
}

// Changes ys in place, with the branch chosen by the pixel's first two bytes: dark pixels can only
// have their first byte raised, light ones are drawn toward the edge map in all three channels.
// Pixels matching no range stay unchanged.
std::int32_t combineYSSensedDataAndEdgeSensedData(std::uint8_t* ys, const std::uint8_t* edge, std::int32_t w,
                                                  std::int32_t h, std::int32_t bpl) {
    if (!ys || !edge) return -1;
    const int bk1 = g.g_TDG_CMP_BkTh1, bk2 = g.g_TDG_CMP_BkTh2, wh1 = g.g_TDG_CMP_WhTh1, wh2 = g.g_TDG_CMP_WhTh2;
    const int low = g.g_TDG_CMP_LowScrn, high = g.g_TDG_CMP_HghScrn;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            std::uint8_t* Y = at(ys, bpl, x, y);
            const std::uint8_t* E = at(edge, bpl, x, y);
            const int y0 = Y[0], y1 = Y[1];
            const int d = E[0] - E[1];
            if (y0 < bk1 && y1 < bk1) {
                if (d > low) {
                    // Example: d = 200 and y0 = 40 give 120, which replaces 40.
                    const int m = (d + y0) >> 1;
                    if (y0 < (m & 0xFF)) Y[0] = static_cast<std::uint8_t>(m);
                }
            } else if (y0 < bk2 && y1 < bk2) {
                if (d > low) {
                    if (bk1 >= bk2) return -1;
                    // The weight of d fades from 1 near bk1 to 0 at bk2, which avoids a jump
                    // between the ranges. With limits 50 and 100 and both values 75, k = 0.5, and
                    // d = 200 gives (100 + 75) / 1.5 = 116.
                    const double k = double(bk2 - std::max(y0, y1)) / double(bk2 - bk1);
                    const auto m = static_cast<std::int32_t>((d * k + y0) / (k + 1));
                    if (y0 < (m & 0xFF)) Y[0] = static_cast<std::uint8_t>(m);
                }
            } else if (y0 > wh1 && y1 > wh1) {
                if (d > high)
                    for (int c = 0; c < 3; ++c) Y[c] = static_cast<std::uint8_t>((Y[c] + E[c]) >> 1);
            } else if (y0 > wh2 && y1 > wh2 && d > high) {
                if (wh1 <= wh2) return -1;
                // The same fade on the light side: with wh2 = 180, wh1 = 220 and a minimum of 200,
                // k = 0.5, so E = 80 and Y = 200 give 240 / 1.5 = 160.
                const double k = double(std::min(y0, y1) - wh2) / double(wh1 - wh2);
                for (int c = 0; c < 3; ++c)
                    Y[c] = static_cast<std::uint8_t>(static_cast<std::int32_t>((E[c] * k + Y[c]) / (k + 1)));
            }
        }
    return 0;
}

std::int32_t createEdgeSenseData(const std::uint8_t* minimumImage, _TDGIMAGEINFO info, std::uint8_t* scratch,
                                 std::uint8_t** mapA, _TDGIMAGEINFO* infoA, std::uint8_t** mapB, _TDGIMAGEINFO* infoB,
                                 double* reliability) {
    // Both map pointers must be null on entry; they are set only on success, so a failed call
    // leaves nothing to free.
    if (!minimumImage || !scratch || !mapA || !infoA || !mapB || !infoB || !reliability || *mapA || *mapB) return -2;
    const std::int32_t w = info.width, h = info.height, bpl = info.bytesPerLine;
    if (w < 1 || h < 1 || bpl < w * 3) return -2;
    const size_t bytes = size_t(bpl) * size_t(h);
    auto* dir = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
    if (!dir) return -2;
    // With invalid thresholds the directivity image stays zero and the sensing goes on.
    if (tdg::g_SSEflag)
        makeDirectivityData_SSE(minimumImage, dir, w, h, bpl);
    else
        makeDirectivityData(minimumImage, dir, w, h, bpl);
    // scratch must hold bytesPerLine * height bytes. The gap fix reads this copy while it writes
    // dir, so it sees the map as it was before any blackening.
    std::memcpy(scratch, dir, bytes);
    modifyColorGapOfLaplacianFilteredImage(scratch, dir, w, h, bpl);
    if (const std::int32_t r = calcReliabilityOfDotsPicturePaper(dir, w, h, bpl, 1, reliability)) {
        std::free(dir);
        return r;
    }
    const std::int32_t R = g.g_TDG_SE_aveRadius;
    // Map A is 4 pixels wider and higher than the page, and its windows reach R further on each
    // side: w = 100 and R = 3 give 110 columns for an output of 104.
    const std::int64_t padW = std::int64_t{w} + 2 * std::int64_t{R} + 4,
                       padH = std::int64_t{h} + 2 * std::int64_t{R} + 4;
    auto* padded = static_cast<std::uint8_t*>(std::malloc(size_t(padW * 3 * padH)));
    auto* a = static_cast<std::uint8_t*>(std::malloc(size_t(w + 4) * 3 * size_t(h + 4)));
    // Either allocation may have failed; free accepts null, so all three can be released alike.
    if (!padded || !a) {
        std::free(padded);
        std::free(a);
        std::free(dir);
        return -2;
    }
    copyImageWithColorFill(dir, padded, w, h, bpl, static_cast<std::int32_t>(padW * 3), R + 2, 255);
    gradateEdgeSensImage(padded, a, w + 4, h + 4, (w + 4) * 3, static_cast<std::int32_t>(padW * 3), R,
                         g.g_TDG_SE_aveStep, 255);
    std::free(padded);
    *mapA = a;
    *infoA = info;
    // Map A has tightly packed rows of its own, while map B keeps the geometry of the input.
    infoA->width = w + 4;
    infoA->height = h + 4;
    infoA->bytesPerLine = (w + 4) * 3;
    *mapB = dir;
    *infoB = info;
    return 0;
}
