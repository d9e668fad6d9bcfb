/*
 * Shrinks and enlarges 8-bit RGB images by a whole factor k, and copies, fills and frames them.
 * Three of the reductions build a 256-entry table from the source's monitor gamma and send every
 * sample they write through it; the fourth reduction and both expansions leave the tone scale
 * alone. The scaling functions check their pointers and k and take sizes from the image
 * descriptions, while the copy helpers trust their arguments. Nothing is shared between calls:
 * each works on the caller's buffers, and the bilinear expansion adds short-lived tables of its
 * own.
 */
#include "filters/tone_colour/tdg/tdg_resample.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using std::size_t;

// The product is formed in 64 bits, so a large page does not overflow it. The second overload
// keeps a const image const.
inline std::uint8_t* rowOf(std::uint8_t* base, std::int64_t bytesPerLine, std::int64_t y) {
    return base + bytesPerLine * y;
}
inline const std::uint8_t* rowOf(const std::uint8_t* base, std::int64_t bytesPerLine, std::int64_t y) {
    return base + bytesPerLine * y;
}

// k = 0 has to be caught here because the callers divide by it. Image sizes are not looked at.
bool bad(const void* a, const void* b, const void* c, const void* d, std::uint16_t k) {
    return !a || !b || !c || !d || k == 0;
}

}  // namespace

// A monitor gamma of 2.2 gives the exponent 1 and leaves every level as it is. With 1.8 the
// exponent is about 0.818 and level 128 becomes 145.
void makeDegammaTable(double monitorGamma, std::uint8_t deg[256]) {
    const double e = monitorGamma / 2.2;
    // Black is set directly: with a gamma of 0 the power of zero would be 1 and turn black into
    // 255.
    deg[0] = 0;
    for (int i = 1; i < 256; ++i) {
        const double v = std::trunc(255.0 * std::pow(i / 255.0, e) + 0.5);
        deg[i] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

// Each output pixel is the mean of a whole k x k block, channel by channel; despite the name no
// neighbouring blocks are mixed in.
std::int32_t makeBilinearImageDegamma(const std::uint8_t* src, const _TDGIMAGEINFO* si, std::uint8_t* dst,
                                      const _TDGIMAGEINFO* di, std::uint16_t k) {
    if (bad(src, si, dst, di, k)) return -1;
    std::uint8_t deg[256];
    makeDegammaTable(si->monitorGamma, deg);
    if (k == 1) {
        // Without reduction the extent is the destination's, so the source must be at least that
        // large. The reducing path below goes by the source, and there the destination must hold w
        // x h pixels.
        for (std::int32_t y = 0; y < di->height; ++y) {
            const std::uint8_t* s = rowOf(src, si->bytesPerLine, y);
            std::uint8_t* d = rowOf(dst, di->bytesPerLine, y);
            for (std::int32_t i = 0; i < di->width * 3; ++i) d[i] = deg[s[i]];
        }
        return 0;
    }
    // Incomplete blocks at the right and bottom are dropped: 301 columns with k = 4 give 75, and
    // column 300 is not read.
    const std::int32_t w = si->width / k, h = si->height / k;
    // Widened before multiplying, since two 16-bit factors would be multiplied as signed int. The
    // block sums, up to 255 * area, fit 32 bits for k up to 4104.
    const std::uint32_t area = std::uint32_t{k} * k;
    for (std::int32_t by = 0; by < h; ++by) {
        std::uint8_t* d = rowOf(dst, di->bytesPerLine, by);
        for (std::int32_t bx = 0; bx < w; ++bx) {
            std::uint32_t sum[3] = {0, 0, 0};
            for (std::int32_t y = 0; y < k; ++y) {
                const std::uint8_t* s = rowOf(src, si->bytesPerLine, std::int64_t{by} * k + y) + size_t(bx) * k * 3;
                for (std::int32_t x = 0; x < k; ++x, s += 3) {
                    sum[0] += s[0];
                    sum[1] += s[1];
                    sum[2] += s[2];
                }
            }
            // The mean is taken first, rounding down, and converted afterwards: 10, 11, 11, 11
            // give 43 / 4 = 10 and then deg[10]. The table is a curve, so converting before
            // averaging would give other values.
            for (int c = 0; c < 3; ++c) d[bx * 3 + c] = deg[sum[c] / area];
        }
    }
    return 0;
}

// Each block is represented by its darkest pixel, which keeps thin dark strokes that averaging
// would fade. The pixel is taken whole, so no colour arises that the block did not contain.
std::int32_t makeMinimumImageDegamma(const std::uint8_t* src, const _TDGIMAGEINFO* si, std::uint8_t* dst,
                                     const _TDGIMAGEINFO* di, std::uint16_t k) {
    if (bad(src, si, dst, di, k)) return -1;
    std::uint8_t deg[256];
    makeDegammaTable(si->monitorGamma, deg);
    if (k == 1) {
        // Rows are counted by the source and samples by the destination, so both images must cover
        // that extent.
        for (std::int32_t y = 0; y < si->height; ++y) {
            const std::uint8_t* s = rowOf(src, si->bytesPerLine, y);
            std::uint8_t* d = rowOf(dst, di->bytesPerLine, y);
            for (std::int32_t i = 0; i < di->width * 3; ++i) d[i] = deg[s[i]];
        }
        return 0;
    }
    const std::int32_t w = si->width / k, h = si->height / k;
    for (std::int32_t by = 0; by < h; ++by) {
        std::uint8_t* d = rowOf(dst, di->bytesPerLine, by);
        for (std::int32_t bx = 0; bx < w; ++bx) {
            const std::uint8_t* best = nullptr;
            // Above the largest possible sum of 765, so the first pixel of a block is accepted and
            // best is set before it is used.
            int bestSum = 1 << 30;
            for (std::int32_t y = 0; y < k; ++y) {
                const std::uint8_t* s = rowOf(src, si->bytesPerLine, std::int64_t{by} * k + y) + size_t(bx) * k * 3;
                for (std::int32_t x = 0; x < k; ++x, s += 3) {
                    // Darkness is the plain sum of the unconverted samples: (0, 0, 200) with 200
                    // wins over (70, 70, 70) with 210.
                    const int sum = s[0] + s[1] + s[2];
                    if (sum < bestSum) {  // strictly smaller: ties keep the first in row order
                        bestSum = sum;
                        best = s;
                    }
                }
            }
            for (int c = 0; c < 3; ++c) d[bx * 3 + c] = deg[best[c]];
        }
    }
    return 0;
}

// Takes the top left pixel of each complete block and converts it. With k = 1 the same indexing
// visits every pixel, so no separate path is needed.
std::int32_t makeNNeighborImageDegamma(const std::uint8_t* src, const _TDGIMAGEINFO* si, std::uint8_t* dst,
                                       const _TDGIMAGEINFO* di, std::uint16_t k) {
    if (bad(src, si, dst, di, k)) return -1;
    std::uint8_t deg[256];
    makeDegammaTable(si->monitorGamma, deg);
    const std::int32_t w = si->width / k, h = si->height / k;
    for (std::int32_t by = 0; by < h; ++by) {
        const std::uint8_t* s = rowOf(src, si->bytesPerLine, std::int64_t{by} * k);
        std::uint8_t* d = rowOf(dst, di->bytesPerLine, by);
        for (std::int32_t bx = 0; bx < w; ++bx)
            for (int c = 0; c < 3; ++c) d[bx * 3 + c] = deg[s[size_t(bx) * k * 3 + c]];
    }
    return 0;
}

std::int32_t makeNNeighborImage(const std::uint8_t* src, const _TDGIMAGEINFO* si, std::uint8_t* dst,
                                const _TDGIMAGEINFO* di, std::uint16_t k) {
    if (bad(src, si, dst, di, k)) return -1;
    // Rounded up, unlike the converting reductions: 301 columns with k = 4 give 76, the last read
    // from column 300. The last sample position, (w - 1) * k, still lies inside the source, but
    // the destination needs room for the extra column and row.
    const std::int32_t w = (si->width + k - 1) / k, h = (si->height + k - 1) / k;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* s = rowOf(src, si->bytesPerLine, std::int64_t{y} * k);
        std::uint8_t* d = rowOf(dst, di->bytesPerLine, y);
        for (std::int32_t x = 0; x < w; ++x) std::memcpy(d + x * 3, s + size_t(x) * k * 3, 3);
    }
    return 0;
}

// Every source pixel becomes a k x k block. A destination larger than that has its surplus columns
// and rows filled by repeating the last ones.
std::int32_t makeNNeighborImageExtend(const std::uint8_t* src, const _TDGIMAGEINFO* si, std::uint8_t* dst,
                                      const _TDGIMAGEINFO* di, std::uint16_t k) {
    if (bad(src, si, dst, di, k)) return -1;
    const std::int32_t w = si->width, h = si->height, W = di->width, H = di->height;
    // The surplus beyond k times the source: 302 columns from 75 with k = 4 leave e = 2. It is
    // kept in 16 bits, where a large difference can wrap, so the refusal below also compares the
    // full sizes.
    const auto e = static_cast<std::int16_t>(W - k * w);
    const auto f = static_cast<std::int16_t>(H - k * h);
    // A destination smaller than k times the source is refused before anything is written.
    if (k != 1 && (e < 0 || f < 0 || W < k * w || H < k * h)) return -1;
    // The copy runs over whole rows including padding, so both images must share the same bytes
    // per line. Surplus columns and rows are not filled on this path.
    if (k == 1) {
        std::memcpy(dst, src, size_t(si->bytesPerLine) * size_t(h));
        return 0;
    }
    // Each source row makes its first destination row, filled out to the width; the other k - 1
    // rows of its block are copies of it.
    const size_t rowBytes = size_t(W) * 3;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* s = rowOf(src, si->bytesPerLine, y);
        std::uint8_t* first = rowOf(dst, di->bytesPerLine, std::int64_t{y} * k);
        std::uint8_t* d = first;
        for (std::int32_t x = 0; x < w; ++x, s += 3)
            for (std::int32_t i = 0; i < k; ++i, d += 3) d[0] = s[0], d[1] = s[1], d[2] = s[2];
        // d now stands just past column k * w - 1, the last one written, and that pixel is
        // repeated to the full width.
        for (std::int32_t i = 0; i < e; ++i, d += 3) std::memcpy(d, first + (size_t(k) * w - 1) * 3, 3);
        for (std::int32_t j = 1; j < k; ++j)
            std::memcpy(rowOf(dst, di->bytesPerLine, std::int64_t{y} * k + j), first, rowBytes);
    }
    // Runs after all blocks are done, because it copies the last finished row, k * h - 1, which
    // already carries its filled-out right side.
    if (f >= 1) {
        const std::uint8_t* last = rowOf(dst, di->bytesPerLine, std::int64_t{k} * h - 1);
        for (std::int32_t j = 0; j < f; ++j)
            std::memcpy(rowOf(dst, di->bytesPerLine, std::int64_t{k} * h + j), last, rowBytes);
    }
    return 0;
}

// Interpolates between source pixel centres, each lying in the middle of its k x k output block.
// The output is k * w by k * h pixels; the destination's size is not checked, only its bytes per
// line are used. The order is interior first, then the outer rows, then the outer columns.
std::int32_t makeBilinearImageExtend(const std::uint8_t* src, const _TDGIMAGEINFO* si, std::uint8_t* dst,
                                     const _TDGIMAGEINFO* di, std::uint16_t k) {
    if (bad(src, si, dst, di, k)) return -1;
    const std::int32_t w = si->width, h = si->height;
    if (k == 1) {
        std::memcpy(dst, src, size_t(si->bytesPerLine) * size_t(h));
        return 0;
    }
    // An empty image counts as success and writes nothing.
    if (w < 1 || h < 1) return 0;
    if (w < 2 || h < 2) {
        // One row or column has no neighbour to interpolate toward: each pixel fills its block.
        for (std::int64_t Y = 0; Y < std::int64_t{k} * h; ++Y)
            for (std::int64_t X = 0; X < std::int64_t{k} * w; ++X)
                std::memcpy(dst + di->bytesPerLine * Y + X * 3, src + si->bytesPerLine * (Y / k) + (X / k) * 3, 3);
        return 0;
    }
    // The interior begins h0 pixels in and ends h1 pixels before the far edge. For odd k the
    // halves differ: k = 3 gives 1 and 2.
    const std::int32_t h0 = k / 2, h1 = k - h0;
    const std::int64_t W = std::int64_t{k} * w, H = std::int64_t{k} * h;
    // The two weights of each direction add up to 2k, so the four products add up to 4k².
    const std::uint32_t denom = 4u * k * k;
    // The sums stay below 256 x denom; for factors up to 32 a multiply and shift divides exactly.
    const bool reciprocal = k <= 32;
    // Rounded up so the product does not fall just below a whole quotient: k = 3 gives denom 36
    // and inverse 119304648. The excess adds less than v / 2^32 to the quotient, too little to
    // reach the next whole number while 256 * denom² is at most 2^32, which holds up to k = 32.
    const std::uint64_t inverse = (std::uint64_t{1} << 32) / denom + 1;
    const std::int64_t sb = si->bytesPerLine, db = di->bytesPerLine;
    // Output column h0 + i k + p lies between source columns i and i + 1 with the weights of its
    // phase p: 2k - a1 and a1, a1 = 2 h0 + 2p + 1 - k.
    std::vector<std::uint32_t> blend, A0, A1;
    // The only allocations here, made before any output is written, so -2 leaves the destination
    // untouched.
    try {
        blend.resize(size_t(w) * 3);
        A0.resize(k);
        A1.resize(k);
    } catch (...) {
        return -2;
    }
    for (std::uint32_t p = 0; p < k; ++p) {
        // k = 4 gives a1 = 1, 3, 5, 7 and a0 = 7, 5, 3, 1; k = 3 gives a1 = 0, 2, 4. The smallest
        // value is 0 or 1, so the unsigned subtraction does not wrap.
        A1[p] = 2u * h0 + 2u * p + 1u - k;
        A0[p] = 2u * k - A1[p];
    }
    // A power of two divides by a shift (the floor the reciprocal gives too).
    int shift = -1;
    for (int b = 0; b < 32; ++b)
        if ((std::uint32_t{1} << b) == denom) shift = b;
    // Each output row blends its two source rows first (the vertical weights), then each output
    // pixel its two columns of that blend: the same sum as weighting the four pixels at once.
    for (std::int64_t Y = h0; Y < H - h1; ++Y) {
        // Over this range j runs from 0 to h - 2, so row j + 1 exists. For k = 4, Y = 5 gives j =
        // 0 with weights 1 and 7, and Y = 6 moves on to j = 1 with 7 and 1.
        const std::int64_t j = (Y - h0) / k;
        const std::uint32_t b1 = static_cast<std::uint32_t>((2 * Y + 1) - (2 * j + 1) * k), b0 = 2u * k - b1;
        const std::uint8_t* r0 = src + sb * j;
        const std::uint8_t* r1 = src + sb * (j + 1);
        std::uint32_t* t = blend.data();
        for (size_t q = 0; q < size_t(w) * 3; ++q) t[q] = r0[q] * b0 + r1[q] * b1;
        std::uint8_t* d = dst + db * Y + h0 * 3;
        // Works phase by phase, not left to right: one phase has fixed weights and fills every
        // k-th pixel of the row. With k = 4 and two source columns of 0 and 100, equal in both
        // rows, columns 2 to 5 become 12, 37, 62 and 87.
        for (std::int32_t p = 0; p < k; ++p) {
            const std::uint32_t a0 = A0[size_t(p)], a1 = A1[size_t(p)];
            std::uint8_t* out = d + size_t(p) * 3;
            const size_t stride = size_t(k) * 3;
            if (shift >= 0) {
                // Stops one source column early, since each step also reads the column to its
                // right.
                for (size_t q = 0; q + 3 < size_t(w) * 3; q += 3, out += stride)
                    for (int c = 0; c < 3; ++c)
                        out[c] = static_cast<std::uint8_t>((t[q + c] * a0 + t[q + 3 + c] * a1) >> shift);
            } else {
                for (size_t q = 0; q + 3 < size_t(w) * 3; q += 3, out += stride)
                    for (int c = 0; c < 3; ++c) {
                        const std::uint32_t v = t[q + c] * a0 + t[q + 3 + c] * a1;
                        out[c] = static_cast<std::uint8_t>(reciprocal ? (v * inverse) >> 32 : v / denom);
                    }
            }
        }
    }
    // The outer half blocks repeat the nearest interpolated row, then column.
    const std::int64_t firstX = h0, lastX = W - h1 - 1;
    const size_t innerBytes = size_t(lastX - firstX + 1) * 3;
    {
        // Copies the interior columns only; the outer ones of these rows are not yet written and
        // are filled in the last pass.
        for (std::int64_t Y = 0; Y < h0; ++Y)
            std::memcpy(dst + db * Y + firstX * 3, dst + db * h0 + firstX * 3, innerBytes);
        const std::int64_t lastRow = H - h1 - 1;
        for (std::int64_t Y = h0 + std::int64_t{h - 1} * k; Y < H; ++Y)
            if (Y != lastRow) std::memcpy(dst + db * Y + firstX * 3, dst + db * lastRow + firstX * 3, innerBytes);
    }
    // Covers all rows, including the outer ones just copied, which is how the corners get their
    // values. In the example above columns 0 and 1 become 12, and 6 and 7 become 87.
    for (std::int64_t Y = 0; Y < H; ++Y) {
        std::uint8_t* d = dst + db * Y;
        for (std::int64_t X = 0; X < h0; ++X) std::memcpy(d + X * 3, d + firstX * 3, 3);
        for (std::int64_t X = h0 + std::int64_t{w - 1} * k; X < W; ++X)
            if (X != lastX) std::memcpy(d + X * 3, d + lastX * 3, 3);
    }
    return 0;
}

// Copies a rectangle between two positions without clipping. It must lie inside both images, the
// sizes must not be negative, and source and destination must not overlap, as memcpy requires.
void copyImage(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width, std::int32_t height,
               std::int32_t srcBytesPerLine, std::int32_t dstBytesPerLine, std::int32_t bytesPerPixel,
               std::int32_t srcX, std::int32_t srcY, std::int32_t dstX, std::int32_t dstY) {
    for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(rowOf(dst, dstBytesPerLine, dstY + y) + size_t(dstX) * bytesPerPixel,
                    rowOf(src, srcBytesPerLine, srcY + y) + size_t(srcX) * bytesPerPixel,
                    size_t(width) * bytesPerPixel);
}

// Sets every byte of the rectangle to the same value, so an RGB image can be filled with greys
// only.
void fillImage(std::uint8_t* dst, std::int32_t width, std::int32_t height, std::uint8_t value,
               std::int32_t bytesPerLine, std::int32_t bytesPerPixel, std::int32_t x, std::int32_t y) {
    for (std::int32_t j = 0; j < height; ++j)
        std::memset(rowOf(dst, bytesPerLine, y + j) + size_t(x) * bytesPerPixel, value, size_t(width) * bytesPerPixel);
}

// Places the image in a frame of one level. The destination must hold width + 2 * border by height
// + 2 * border RGB pixels.
void copyImageWithColorFill(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width, std::int32_t height,
                            std::int32_t srcBytesPerLine, std::int32_t dstBytesPerLine, std::int32_t border,
                            std::uint8_t value) {
    const size_t full = size_t(width + 2 * border) * 3;
    // Each pass fills one row above the image and its counterpart below; with border 2 and height
    // 10 these are rows 0 and 12, then 1 and 13.
    for (std::int32_t y = 0; y < border; ++y) {
        std::memset(rowOf(dst, dstBytesPerLine, y), value, full);
        std::memset(rowOf(dst, dstBytesPerLine, std::int64_t{border} + height + y), value, full);
    }
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* d = rowOf(dst, dstBytesPerLine, std::int64_t{border} + y);
        std::memset(d, value, size_t(border) * 3);
        std::memcpy(d + size_t(border) * 3, rowOf(src, srcBytesPerLine, y), size_t(width) * 3);
        std::memset(d + size_t(border + width) * 3, value, size_t(border) * 3);
    }
}

// Frames the image with its own edge pixels, so a window reaching over the edge meets the nearest
// real colour. Width and height must be at least 1.
void copyImageWithOrgColorSeep(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width, std::int32_t height,
                               std::int32_t srcBytesPerLine, std::int32_t dstBytesPerLine, std::int32_t bytesPerPixel,
                               std::int32_t border) {
    const size_t px = size_t(bytesPerPixel);
    for (std::int32_t y = 0; y < height + 2 * border; ++y) {
        // Clamps to the source rows: with height 10 and border 2, rows 0 and 1 read row 0, rows 2
        // to 11 read 0 to 9, and rows 12 and 13 read row 9. The corners thereby take the corner
        // pixels.
        const std::int32_t sy = y < border ? 0 : y >= border + height ? height - 1 : y - border;
        const std::uint8_t* s = rowOf(src, srcBytesPerLine, sy);
        std::uint8_t* d = rowOf(dst, dstBytesPerLine, y);
        for (std::int32_t x = 0; x < border; ++x) {
            std::memcpy(d + size_t(x) * px, s, px);
            std::memcpy(d + size_t(border + width + x) * px, s + size_t(width - 1) * px, px);
        }
        std::memcpy(d + size_t(border) * px, s, size_t(width) * px);
    }
}

// Repeats one source row count times. The length is in bytes, not pixels.
void copyLineImage(const std::uint8_t* src, std::uint8_t* dst, std::int32_t count, std::int32_t length,
                   std::int32_t dstBytesPerLine) {
    for (std::int32_t i = 0; i < count; ++i) std::memcpy(rowOf(dst, dstBytesPerLine, i), src, size_t(length));
}

// Spreads the pixel at the start of each source row over count columns; to repeat another column
// the caller offsets src.
void copyColumnImage(const std::uint8_t* src, std::uint8_t* dst, std::int32_t pixelBytes, std::int32_t height,
                     std::int32_t count, std::int32_t srcBytesPerLine, std::int32_t dstBytesPerLine) {
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t i = 0; i < count; ++i)
            std::memcpy(rowOf(dst, dstBytesPerLine, y) + size_t(i) * pixelBytes, rowOf(src, srcBytesPerLine, y),
                        size_t(pixelBytes));
}

// Fills a size x size square with one pixel, which unlike fillImage may have different samples.
void copySquarePixelImage(const std::uint8_t* pixel, std::uint8_t* dst, std::int32_t pixelBytes, std::int32_t size,
                          std::int32_t dstBytesPerLine) {
    for (std::int32_t y = 0; y < size; ++y)
        for (std::int32_t x = 0; x < size; ++x)
            std::memcpy(rowOf(dst, dstBytesPerLine, y) + size_t(x) * pixelBytes, pixel, size_t(pixelBytes));
}
