/*
 * Reduces the untouched photo copy to the mask's size, derives a local-contrast picture from it
 * and lets that and the mask steer a blur blend and a pixel exchange on the full-size photo. The
 * mode's digits become 256-entry tables, which both steps index with edge and mask values. The
 * photo buffer holds first the blur, then the blend, then the exchanged result, so the steps
 * cannot be reordered. The context supplies the mask in grayImages[2] and keeps the smoothed edges
 * in grayImages[3]. Steps report failure by raising, and ApplyJob18 wraps the whole run so that
 * the photo can be restored from the copy.
 */
#include "engine/core/vxm_job18.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "engine/core/vxm_drc.h"
#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_modules.h"
#include "engine/data/vxm_data.h"

namespace vxm {
namespace {

// Level 255 in 8.8 form, 255 x 256; the blend clamps to it.
constexpr int32_t kLevelMax = 65280;
constexpr int32_t kExchangeLimit = 2560;  // ten levels
constexpr int32_t kOffsetCount = 2048;

// Spreads a digit 0 .. 9 over 0 .. 255, truncated: 7 gives 1785 / 9 = 198.
int32_t Level(uint32_t digit) { return static_cast<int32_t>(digit) * 255 / 9; }

// Window sizes from the photo's short side: odd, at most `limit`.
int32_t WindowSize(int32_t shortSide, int32_t limit) {
    // A short side of 1000 gives 4, made 5; 999 gives 3 and 499 gives 1. The size must be odd so
    // that the window has a centre pixel, which means `limit` has to be odd too.
    int32_t k = shortSide / 250;
    if (k % 2 == 0) ++k;
    return std::min(k, limit);
}

// Each photo column's mask column.
std::vector<int32_t> MaskColumns(int32_t photoWidth, int32_t maskWidth) {
    std::vector<int32_t> columns(static_cast<size_t>(photoWidth));
    // The product is taken in 64 bits before dividing. As x stays below photoWidth, the result
    // stays below maskWidth: column 999 of 1000 falls on mask column 767 of 768.
    for (int32_t x = 0; x < photoWidth; ++x)
        columns[static_cast<size_t>(x)] = static_cast<int32_t>(static_cast<int64_t>(x) * maskWidth / photoWidth);
    return columns;
}
int32_t MaskRow(int32_t y, int32_t photoHeight, int32_t maskHeight) {
    return static_cast<int32_t>(static_cast<int64_t>(y) * maskHeight / photoHeight);
}

// The photo copy reduced to the mask's size by nearest neighbour, as gray.
[[gnu::noinline]] void ReducedGray(const VXMImage_sRAW8_8& copy, int32_t w, int32_t h, VXMImageY8& gray) {
    VXMImageRGB24 reduced;
    reduced.Create(w, h);
    std::vector<int32_t> columns(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x)
        columns[static_cast<size_t>(x)] = static_cast<int32_t>(static_cast<int64_t>(x) * copy.width / w);
    for (int32_t y = 0; y < h; ++y) {
        const uint16_t* in = copy.Row(static_cast<int32_t>(static_cast<int64_t>(y) * copy.height / h));
        uint8_t* out = reduced.Row(y);
        for (int32_t x = 0; x < w; ++x, out += 3) {
            const uint16_t* p = in + 3 * static_cast<ptrdiff_t>(columns[static_cast<size_t>(x)]);
            // The high byte of an 8.8 sample is its whole level; the fraction is dropped.
            out[0] = static_cast<uint8_t>(p[0] >> 8);
            out[1] = static_cast<uint8_t>(p[1] >> 8);
            out[2] = static_cast<uint8_t>(p[2] >> 8);
        }
    }
    ConvertRGBToY(reduced, gray);
}

// The edge picture smoothed by the mask filter into `smooth` (created at its size). When the
// filter cannot run, the correction value goes to 0 and `smooth` reads as 0 everywhere.
void SmoothEdges(VXMContext& c, const VXMImageY8& edge, VXMImageY8& smooth) {
    // Created before the try block, so the handler has a buffer to clear whichever step inside
    // fails.
    smooth.Create(edge.width, edge.height);
    void* work = nullptr;
    try {
        work = CheckedAlloc(kVXMMaskWorkBytes);
        if (!work) Raise(kVXMNoMemory);
        // The block's sizes are 16-bit words.
        if (edge.width > 0xFFFF || edge.height > 0xFFFF || edge.bytesPerLine > 0xFFFF) Raise(kVXMComputation);
        VXMMaskFilterBlock& k = c.maskBlocks[1];
        // The block stays in the context between runs, so clearing it keeps fields not set below
        // from carrying over old values.
        std::memset(&k, 0, sizeof k);
        k.workBuffer = work;
        k.workSize = kVXMMaskWorkBytes;
        k.sourcePixels = edge.Row(0);
        k.sourceWidth = static_cast<uint16_t>(edge.width);
        k.sourceHeight = static_cast<uint16_t>(edge.height);
        k.sourceStride = static_cast<uint16_t>(edge.bytesPerLine);
        k.outputWidth = k.regionWidth = static_cast<uint16_t>(smooth.width);
        k.outputHeight = k.regionHeight = static_cast<uint16_t>(smooth.height);
        k.destinationPixels = smooth.Row(0);
        k.destinationSize = static_cast<uint32_t>(smooth.bytesPerLine) * static_cast<uint32_t>(smooth.height);
        k.rowLimit = 65535;
        k.modeWord = 8;
        if (!MaskFilter(&k)) Raise(kVXMComputation);
        CheckedFree(work);
        // The block outlives the work buffer, so its pointer must not be left dangling; the
        // handler does the same.
        k.workBuffer = nullptr;
    } catch (const VXMException& e) {
        CheckedFree(work);
        c.maskBlocks[1].workBuffer = nullptr;
        // Other codes go on to the caller. After a soft one the job continues with edge value 0
        // everywhere, which picks the strongest smoothing and exchange weights, limited only by
        // the mask.
        if (!IsSoftCode(e.code())) throw;
        c.status.drcLevel() = 0;
        std::memset(smooth.pixels, 0, smooth.BufferBytes());
    }
}

// The k x k box mean of `copy` into `photo`; the outer k / 2 rows and columns repeat the
// nearest computed one, rounded down to a whole level.
template <int K>
[[gnu::noinline]] void BoxBlur(const VXMImage_sRAW8_8& copy, VXMImage_sRAW8_8& photo) {
    constexpr int32_t h = K / 2;
    constexpr uint32_t area = K * K;
    const int32_t w = copy.width, ht = copy.height;
    const size_t samples = static_cast<size_t>(w) * 3;
    // One running sum of K rows per sample, so the cost per pixel does not grow with K. Both sides
    // of the picture must be at least K, which the window choice in RunJob18 ensures. The largest
    // box sum, 81 x 65535, fits easily in 32 bits.
    std::vector<uint32_t> columns(samples, 0);
    for (int32_t y = 0; y < K; ++y) {
        const uint16_t* row = copy.Row(y);
        for (size_t i = 0; i < samples; ++i) columns[i] += row[i];
    }
    for (int32_t y = h; y < ht - h; ++y) {
        if (y > h) {
            const uint16_t* add = copy.Row(y + h);
            const uint16_t* drop = copy.Row(y - h - 1);
            // The difference may be negative and wrap, but unsigned arithmetic brings the sum back
            // to its true value. The same holds for the horizontal step below.
            for (size_t i = 0; i < samples; ++i) columns[i] += static_cast<uint32_t>(add[i]) - drop[i];
        }
        uint16_t* out = photo.Row(y);
        uint32_t sum[3] = {0, 0, 0};
        for (int32_t x = 0; x < K; ++x)
            for (int ch = 0; ch < 3; ++ch) sum[ch] += columns[3 * static_cast<size_t>(x) + ch];
        for (int32_t x = h;; ++x) {
            for (int ch = 0; ch < 3; ++ch) out[3 * static_cast<size_t>(x) + ch] = static_cast<uint16_t>(sum[ch] / area);
            // Leaves after writing the last full window, before the column at x + h + 1 would be
            // read past the row's end.
            if (x + h + 1 >= w) break;
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] +=
                    columns[3 * static_cast<size_t>(x + h + 1) + ch] - columns[3 * static_cast<size_t>(x - h) + ch];
        }
    }
    const size_t first = 3 * static_cast<size_t>(h), last = 3 * static_cast<size_t>(w - h);
    for (int32_t y = 0; y < ht; ++y) {
        // For K = 5, rows 0 and 1 take row 2, and the last two take row ht - 3. This pass must
        // precede the column pass, which reads the nearest computed pixel of each row, the top and
        // bottom ones included.
        if (y >= h && y < ht - h) continue;
        const uint16_t* from = photo.Row(y < h ? h : ht - h - 1);
        uint16_t* to = photo.Row(y);
        for (size_t i = first; i < last; ++i) to[i] = static_cast<uint16_t>(from[i] & 0xFF00);
    }
    for (int32_t y = 0; y < ht; ++y) {
        uint16_t* row = photo.Row(y);
        for (int32_t x = 0; x < h; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                row[3 * static_cast<size_t>(x) + ch] = static_cast<uint16_t>(row[first + ch] & 0xFF00);
                row[3 * static_cast<size_t>(w - 1 - x) + ch] = static_cast<uint16_t>(row[last - 3 + ch] & 0xFF00);
            }
    }
}

// photo = copy + (photo - copy) x weight, the weight from the edge and the mask under the pixel.
// The weights are spread to one per sample of a photo row whenever the mask row changes, so the
// blend itself is a straight loop over the samples.
[[gnu::noinline]] void Blend(const VXMImage_sRAW8_8& copy, VXMImage_sRAW8_8& photo, const VXMImageY8& edges,
                             const VXMImageY8& mask, const VXMJob18Tables& t) {
    const std::vector<int32_t> columns = MaskColumns(copy.width, mask.width);
    const size_t samples = 3 * static_cast<size_t>(copy.width);
    std::vector<int32_t> weights(samples);
    // Matches no mask row, so the first photo row builds its weights.
    int32_t weightsRow = -1;
    for (int32_t y = 0; y < copy.height; ++y) {
        const int32_t my = MaskRow(y, copy.height, mask.height);
        if (my != weightsRow) {
            const uint8_t* e = edges.Row(my);
            const uint8_t* m = mask.Row(my);
            for (int32_t x = 0; x < copy.width; ++x) {
                const int32_t mx = columns[static_cast<size_t>(x)];
                // A positive weight pulls toward the blur, a negative one pushes away, and 0 keeps
                // the copy. With table values 170 and 255 it is 43350 >> 8 = 169. The largest
                // possible is 254, so the blur never replaces the copy entirely.
                const int32_t weight = (t.t1[e[mx]] * t.t2[m[mx]]) >> 8;
                weights[3 * static_cast<size_t>(x)] = weights[3 * static_cast<size_t>(x) + 1] =
                    weights[3 * static_cast<size_t>(x) + 2] = weight;
            }
            weightsRow = my;
        }
        const uint16_t* c = copy.Row(y);
        uint16_t* p = photo.Row(y);
        const int32_t* w = weights.data();
        for (size_t i = 0; i < samples; ++i) {
            // With c = 25600 and p = 26624, weight 169 gives 25600 + 676 = 26276 and weight -85
            // gives 25600 - 340 = 25260. Sharpening can overshoot either end of the range, hence
            // the clamp before narrowing to 16 bits.
            const int32_t v = c[i] + (((p[i] - c[i]) * w[i]) >> 8);
            p[i] = static_cast<uint16_t>(std::clamp(v, 0, kLevelMax));
        }
    }
}

// Exchanges pixels of flat, not too bright parts with a neighbour of the k x k window chosen by
// the offset table, where the two differ by at most ten levels in every channel. Each table entry
// is turned into its step in samples once, and the pixels that may exchange are marked per row.
[[gnu::noinline]] void Exchange(VXMImage_sRAW8_8& photo, int32_t k, std::span<const int32_t> offsets,
                                const VXMImageY8& edges, const VXMImageY8& mask, const VXMJob18Tables& t) {
    const int32_t h = k / 2, window = k * k;
    // Steps are added to sample pointers, so the row distance is needed in samples, not bytes.
    const ptrdiff_t stride = photo.bytesPerLine / static_cast<ptrdiff_t>(sizeof(uint16_t));
    std::vector<ptrdiff_t> steps(kOffsetCount);
    for (size_t i = 0; i < steps.size(); ++i) {
        const int32_t offset = offsets[i] % window;
        // The remainder selects the row and the quotient the column. For k = 5, offset 41 becomes
        // 16, which is one row up (1 - 2) and one pixel right (3 - 2). Offsets must not be
        // negative, or the step could leave the window.
        steps[i] = (offset % k - h) * stride + 3 * (offset / k - h);
    }
    const std::vector<int32_t> columns = MaskColumns(photo.width, mask.width);
    std::vector<uint8_t> allowed(static_cast<size_t>(photo.width));
    int32_t allowedRow = -1;
    uint32_t n = 0;
    // A margin of h on all sides keeps the chosen neighbour inside the photo.
    for (int32_t y = h; y < photo.height - h; ++y) {
        const int32_t my = MaskRow(y, photo.height, mask.height);
        if (my != allowedRow) {
            const uint8_t* e = edges.Row(my);
            const uint8_t* m = mask.Row(my);
            for (int32_t x = 0; x < photo.width; ++x) {
                const int32_t mx = columns[static_cast<size_t>(x)];
                // Edge values from 5 up give 0 and rule the pixel out. On a flat spot (255), mask
                // value 243 still passes with 255 x 2 = 510, while 244 fails with 255 x 1.
                allowed[static_cast<size_t>(x)] = t.t3[e[mx]] * t.t4[m[mx]] >= 256;
            }
            allowedRow = my;
        }
        uint16_t* row = photo.Row(y);
        for (int32_t x = h; x < photo.width - h; ++x) {
            if (!allowed[static_cast<size_t>(x)]) continue;
            uint16_t* a = row + 3 * static_cast<ptrdiff_t>(x);
            uint16_t* b = a + steps[n % kOffsetCount];
            // Counts each allowed pixel, even if the test below then rejects the pair, so the
            // table position depends on all allowed pixels before it. Moving this line changes the
            // result.
            ++n;
            const int32_t d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
            // Equal pixels are skipped, which covers a step of 0 to the pixel itself. Exchanges
            // happen in place, so a pixel moved ahead can be moved again when the scan reaches it.
            if ((d0 | d1 | d2) == 0 || std::abs(d0) > kExchangeLimit || std::abs(d1) > kExchangeLimit ||
                std::abs(d2) > kExchangeLimit)
                continue;
            for (int ch = 0; ch < 3; ++ch) std::swap(a[ch], b[ch]);
        }
    }
}

// Exchange reads kOffsetCount entries without checking, so a missing data file or any other table
// length is refused here.
std::span<const int32_t> ExchangeOffsets(VXMContext& c) {
    if (!c.dataFile) Raise(kVXMComputation);
    const std::span<const int32_t> offsets = c.dataFile->Job18Offsets();
    if (offsets.size() != static_cast<size_t>(kOffsetCount)) Raise(kVXMComputation);
    return offsets;
}

void RunJob18(const VXMImage_sRAW8_8& copy, VXMImage_sRAW8_8& photo, VXMContext& c) {
    const VXMImageY8& mask = c.grayImages[2];
    if (!mask.pixels || mask.width < 1 || mask.height <= 0) Raise(kVXMComputation);
    VXMJob18Tables tables;
    MakeJob18Tables(DecodeJob18Mode(c.jobs.GetJobMode(18)), tables);
    if (copy.width <= 0 || copy.height <= 0 || !copy.pixels || photo.width != copy.width ||
        photo.height != copy.height || !photo.pixels)
        Raise(kVXMBadArgument);

    VXMImageY8 gray, edge;
    ReducedGray(copy, mask.width, mask.height, gray);
    MakeJob18EdgeImage(gray, edge);
    VXMImageY8& edges = c.grayImages[3];
    // Fills the context's own picture, not a local one, so the smoothed edges remain there after
    // the job.
    SmoothEdges(c, edge, edges);

    const int32_t shortSide = std::min(copy.width, copy.height);
    // Below a 5 x 5 window nothing is blurred, and the blend of the copy with itself is the copy.
    switch (WindowSize(shortSide, 9)) {
    case 5: BoxBlur<5>(copy, photo); break;
    case 7: BoxBlur<7>(copy, photo); break;
    case 9: BoxBlur<9>(copy, photo); break;
    // The copy is still needed here, because the exchange works on `photo` and starts already at a
    // short side of 500.
    default: CopyPicture(copy, photo); break;
    }
    if (WindowSize(shortSide, 9) >= 5) Blend(copy, photo, edges, mask, tables);

    const int32_t k = WindowSize(shortSide, 25);
    // The offsets are fetched only when an exchange will run, so smaller photos need no data file.
    // A failure here comes after the blend has changed `photo`, which is why the caller must be
    // able to restore it.
    if (k >= 3) Exchange(photo, k, ExchangeOffsets(c), edges, mask, tables);
}

}  // namespace

VXMJob18Params DecodeJob18Mode(uint32_t mode) {
    if (mode < 4) mode = kVXMJob18DefaultMode;
    // Digit 0 is the ones place, and digits beyond the seventh are ignored. Mode 3972110 reads 0,
    // 1, 1, 2, 7, 9, 3, giving a = 0, b = c = 28, d = 56, e0 = 198, e1 = 255 and p = 255 - 85 =
    // 170.
    auto digit = [&](int i) {
        uint32_t v = mode;
        for (int k = 0; k < i; ++k) v /= 10;
        return Level(v % 10);
    };
    VXMJob18Params p{};
    p.a = digit(0);
    // Raising each threshold to at least the one before keeps a <= b <= c <= d, the order
    // MakeJob18Tables relies on.
    p.b = std::max(p.a, digit(1));
    p.c = std::max(p.b, digit(2));
    p.d = std::max(p.c, digit(3));
    p.e0 = digit(4);
    p.e1 = std::max(p.e0, digit(5));
    p.p = 255 - digit(6);
    return p;
}

void MakeJob18Tables(const VXMJob18Params& s, VXMJob18Tables& t) {
    // Sharpening reaches at most half the smoothing scale: p = 170 gives -21760 / 255 = -85, and p
    // = 255 gives -128.
    const int32_t q = -128 * s.p / 255;
    for (int32_t v = 0; v < 256; ++v) {
        const size_t i = static_cast<size_t>(v);
        // The order of the tests protects the divisions: the second branch is reached only with a
        // < v <= b, so b - a is above 0, and likewise d - c in the fourth. Equal thresholds simply
        // drop their ramp.
        if (v <= s.a)
            t.t1[i] = s.p;
        else if (v <= s.b)
            t.t1[i] = s.p * (s.b - v) / (s.b - s.a);
        else if (v <= s.c)
            t.t1[i] = 0;
        else if (v <= s.d)
            t.t1[i] = q * (v - s.c) / (s.d - s.c);
        else
            t.t1[i] = q;
        // With e0 = e1 the middle case cannot occur, so nothing is divided by 0. For 198 and 255,
        // value 226 gives 255 x 29 / 57 = 129.
        t.t2[i] = v <= s.e0 ? 255 : v < s.e1 ? 255 * (s.e1 - v) / (s.e1 - s.e0) : 0;
        t.t3[i] = v <= 0 ? 255 : v < 5 ? 255 * (5 - v) / 5 : 0;
        t.t4[i] = v <= 0 ? 255 : v < 245 ? 255 * (245 - v) / 245 : 0;
    }
}

void MakeJob18EdgeImage(const VXMImageY8& gray, VXMImageY8& edge) {
    const int32_t w = gray.width, h = gray.height;
    if (w <= 0 || h <= 0 || !gray.pixels) Raise(kVXMBadArgument);
    edge.Create(w, h);
    for (int32_t y = 0; y < h; ++y) std::memset(edge.Row(y), 0, static_cast<size_t>(w));
    // A smaller picture has no pixel with three neighbours on every side, so it stays all 0.
    if (w < 7 || h < 7) return;
    // 4 x 4 sums by their top-left corner and 3 x 3 sums by their centre, from row sums.
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<int32_t> rows4(n, 0), rows3(n, 0), box4(n, 0), box3(n, 0);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* g = gray.Row(y);
        int32_t* r4 = rows4.data() + static_cast<size_t>(y) * w;
        int32_t* r3 = rows3.data() + static_cast<size_t>(y) * w;
        for (int32_t x = 0; x + 3 < w; ++x) r4[x] = g[x] + g[x + 1] + g[x + 2] + g[x + 3];
        for (int32_t x = 1; x + 1 < w; ++x) r3[x] = g[x - 1] + g[x] + g[x + 1];
    }
    for (int32_t y = 0; y + 3 < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            box4[i] =
                rows4[i] + rows4[i + w] + rows4[i + 2 * static_cast<size_t>(w)] + rows4[i + 3 * static_cast<size_t>(w)];
        }
    for (int32_t y = 1; y + 1 < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            box3[i] = rows3[i - w] + rows3[i] + rows3[i + w];
        }
    for (int32_t y = 3; y <= h - 4; ++y) {
        uint8_t* out = edge.Row(y);
        for (int32_t x = 3; x <= w - 4; ++x) {
            auto at = [&](int32_t xx, int32_t yy) { return box4[static_cast<size_t>(yy) * w + xx]; };
            // The four 4 x 4 boxes all contain the pixel and together cover the 7 x 7 area around
            // it, which is why the loops stop 3 pixels short of each side.
            const int32_t s[4] = {at(x - 3, y - 3), at(x, y - 3), at(x - 3, y), at(x, y)};
            const int32_t qMax = std::max(std::max(s[0], s[1]), std::max(s[2], s[3]));
            const int32_t qMin = std::min(std::min(s[0], s[1]), std::min(s[2], s[3]));
            const int32_t mean = box3[static_cast<size_t>(y) * w + x] / 9;
            // Including the 3 x 3 mean on both sides keeps the difference within 0 .. 255. At the
            // last dark column before a step from 0 to 160, the right boxes average 120, the left
            // ones 0 and the mean is 53, giving 120.
            out[x] = static_cast<uint8_t>(std::max(qMax / 16, mean) - std::min(mean, qMin / 16));
        }
    }
}

void ApplyJob18(const VXMImage_sRAW8_8& copy, VXMImage_sRAW8_8& photo, VXMContext& context) {
    // A step may raise when `photo` is already blurred or blended, so `copy` must stay unmodified
    // throughout the run.
    RestoringOnSoftFailure(copy, photo, [&] { RunJob18(copy, photo, context); });
}

// Runs the same job with the context as first argument, under the same restoring rule.
void SmoothAndSharpen(VXMContext& context, const VXMImage_sRAW8_8& copy, VXMImage_sRAW8_8& image) {
    ApplyJob18(copy, image, context);
}

}  // namespace vxm
