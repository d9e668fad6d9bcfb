/*
 * Runs two 3 x 3 filters over a padded copy of a page, where a sense value per pixel decides
 * between copying, filtering and mixing. correctEdge enlarges the sense map into M and pads the
 * page into P, filters P into Q on the high side and Q back into P on the low side, then cuts the
 * margin off. Two threads share the rows as bands, and both first passes must end before either
 * second pass starts, since the bands read across their seam. Thresholds come from the shared
 * tdg::g, which must not change meanwhile.
 */
#include "filters/tone_colour/tdg/tdg_edge_correct.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "filters/tone_colour/tdg/tdg_edge_sense.h"
#include "filters/tone_colour/tdg/tdg_memory.h"
#include "filters/tone_colour/tdg/tdg_resample.h"
#include "filters/tone_colour/tdg/tdg_workers.h"

using tdg::g;

namespace {

using std::size_t;

inline int clamp255(std::int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v); }

// The reciprocal and correction of the vector form, from the kernel total.
struct Reciprocal {
    std::int64_t R = 0, a = 0;
    // A total of 0 or less leaves both fields at 0. Totals up to 2 are handled without R by the
    // users of this type, so only T >= 3 relies on the values worked out here.
    explicit Reciprocal(std::int32_t T) {
        if (T <= 0) return;
        // R is 65536 / T rounded to the nearer integer, and a = 1 makes up for rounding down. T =
        // 25 gives q = 2621 and r = 11, and 22 < 25 keeps R = 2621 with a = 1. T = 11 gives q =
        // 5957 and r = 9, and 18 > 11 raises R to 5958 with a = 0.
        const std::int64_t q = 65536 / T, r = 65536 % T;
        R = q;
        a = 0;
        if (r != 0 && 2 * r < T)
            a = 1;
        else if (2 * r > T)
            R = q + 1;
    }
};

enum class Side { High, Low };

// The three source rows round row y, its destination row and its sense row.
struct KernelRows {
    const std::uint8_t *s0, *s1, *s2;
    std::uint8_t* d;
    const std::uint8_t* m;
};
KernelRows rowsOf(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* sense, std::int32_t bpl,
                  std::int32_t senseBpl, std::int32_t y) {
    // Row y - 1 must exist, so callers start at row 1 or later. The offsets are formed in 64 bits
    // so that a large page cannot overflow the product of stride and row.
    const std::uint8_t* s0 = src + std::int64_t{bpl} * (y - 1);
    return {s0, s0 + bpl, s0 + 2 * std::int64_t{bpl}, dst + std::int64_t{bpl} * y, sense + std::int64_t{senseBpl} * y};
}

// The kernels as described, pixel by pixel and channel by channel with their divisions; the
// row-wise form below is tested against them.
template <Side side, bool vector>
std::int32_t applyFilterPlainly(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* sense, std::int32_t bpl,
                                std::int32_t width, std::int32_t senseBpl, std::int32_t lo, std::int32_t hi,
                                const TDGKernel& k, std::int32_t firstRow, std::int32_t rowCount) {
    // A reversed threshold pair is refused before anything is written. Equal thresholds are
    // accepted: no value then lies between them, so the division by H - L below is not met with a
    // zero span.
    if (!src || !dst || !sense || hi < lo) return -1;
    const std::int32_t T = k.total();
    const Reciprocal rec(T);
    // The first and last rows of the range are read as neighbours but not written. A rowCount
    // below 3 therefore writes nothing and still returns 0.
    for (std::int32_t y = firstRow + 1; y <= firstRow + rowCount - 2; ++y) {
        const auto [s0, s1, s2, d, m] = rowsOf(src, dst, sense, bpl, senseBpl, y);
        for (std::int32_t x = 1; x <= width - 2; ++x) {
            // The first of the three sense bytes decides for the whole pixel; the other two are
            // not read.
            const int s = m[x * 3];
            const std::uint8_t* O = s1 + x * 3;
            const bool copy = side == Side::High ? s <= lo : s > hi;
            if (copy) {
                std::memcpy(d + x * 3, O, 3);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const std::size_t l = size_t(x - 1) * 3 + c, mid = size_t(x) * 3 + c, r = size_t(x + 1) * 3 + c;
                // Nine products of a 16-bit coefficient and a byte stay below about 76 million in
                // size, so 32 bits hold the sum.
                const std::int32_t S = k.c[0] * s0[l] + k.c[1] * s0[mid] + k.c[2] * s0[r] + k.c[3] * s1[l] +
                                       k.c[4] * s1[mid] + k.c[5] * s1[r] + k.c[6] * s2[l] + k.c[7] * s2[mid] +
                                       k.c[8] * s2[r];
                std::int64_t F;
                if constexpr (vector) {
                    // Negative sums become 0 before the multiplication, so the shift works on a
                    // non-negative number. Totals of 2 or less divide directly, and a total of 0
                    // or below counts as 1.
                    const std::int64_t Sv = S < 1 ? 0 : S;
                    F = T <= 2 ? Sv / std::max(T, 1) : ((Sv + rec.a) * rec.R) >> 16;
                } else {
                    F = T != 0 ? S / T : 0;
                }
                // The filtered value is clamped before it is mixed, not after. Widening to 64 bits
                // keeps H - s and the products exact for thresholds far outside the byte range.
                const std::int64_t Fc = clamp255(F), o = O[c], H = hi, L = lo;
                std::int64_t out;
                if (side == Side::High)
                    out = s > hi ? Fc : (o * (H - s) + Fc * (s - L)) / (H - L);
                else
                    out = s <= lo ? Fc : (Fc * (H - s) + o * (s - L)) / (H - L);
                // Both weights are non-negative here and add up to H - L, so the result lies
                // between two byte values and the narrowing loses nothing.
                d[x * 3 + c] = static_cast<std::uint8_t>(out);
            }
        }
    }
    return 0;
}

// Exact floor(n / d) for 0 <= n < 2^32 by one multiplication and one correction step.
struct Divisor {
    std::uint64_t d = 1, m = std::uint64_t{1} << 32;
    // d is declared before m because m's initialiser reads it. A span of 0 becomes 1 to avoid
    // dividing by zero here; with equal thresholds no pixel is mixed, so that divisor is not
    // applied.
    explicit Divisor(std::uint64_t divisor) : d(divisor ? divisor : 1), m((std::uint64_t{1} << 32) / d) {}
    std::uint32_t operator()(std::uint64_t n) const {
        // For d = 80, m is 53687091, a little under 2^32 / 80. With n = 8000 the product shifts
        // down to 99, the remainder 8000 - 99 x 80 = 80 is not below d, and the next line raises q
        // to 100.
        std::uint64_t q = (n * m) >> 32;  // floor(n / d) or one less
        if (n - q * d >= d) ++q;
        return static_cast<std::uint32_t>(q);
    }
};

// The vector family's filtered value of every weighted sum, in a form without division that the
// compiler can run over a whole row: F = min(((min(max(S, 0), cap) + a) R) >> shift, 255), where
// every sum from cap on already gives 255, so the product never leaves 32 bits.
struct VectorRounding {
    // These defaults serve totals of 1 and below: the sum passes through unchanged and is clamped
    // to 0..255, as if divided by 1.
    std::int32_t R = 1, a = 0, shift = 0, cap = 255;
    explicit VectorRounding(std::int32_t T) {
        if (T >= 3) {
            const Reciprocal rec(T);
            R = static_cast<std::int32_t>(rec.R);
            a = static_cast<std::int32_t>(rec.a);
            shift = 16;
        } else if (T == 2) {
            shift = 1;  // S / 2 exactly: R does not fit a 16-bit lane for T below 3
        }
        if (R == 0) {  // a total above 2^17: every sum filters to 0
            cap = 0;
            return;
        }
        // The cap is the smallest sum that already reaches 255. For T = 25, R = 2621 and a = 1 it
        // is 6377 - 1 = 6376, whereas 6375, which is 255 x 25, still gives 254. Dividing by R is
        // why the R == 0 case has to return first.
        const std::int64_t full = std::int64_t{255} << shift;  // (S + a) R from here on gives 255
        cap = static_cast<std::int32_t>(std::max<std::int64_t>((full + R - 1) / R - a, 0));
    }
};

constexpr int kChunk = 512;  // pixels of one row filtered at a time

// The filtered values of `count` bytes of a row, centred on `s1` (3 bytes a pixel, so the left and
// right neighbours of a byte are 3 bytes away), for the vector family.
void filterRowVector(const std::uint8_t* __restrict s0, const std::uint8_t* __restrict s1,
                     const std::uint8_t* __restrict s2, std::uint8_t* __restrict F, int count, const TDGKernel& k,
                     const VectorRounding& v) {
    // The coefficients and rounding values are copied into locals so that the loop does not reread
    // them through references, which leaves a plain body to vectorise.
    const std::int32_t c0 = k.c[0], c1 = k.c[1], c2 = k.c[2], c3 = k.c[3], c4 = k.c[4], c5 = k.c[5], c6 = k.c[6],
                       c7 = k.c[7], c8 = k.c[8];
    const std::int32_t R = v.R, a = v.a, shift = v.shift, cap = v.cap;
    for (int j = 0; j < count; ++j) {
        // Reads reach 3 bytes before and after the stretch, so the caller must keep a whole pixel
        // of the row on either side of it.
        const std::int32_t S = c0 * s0[j - 3] + c1 * s0[j] + c2 * s0[j + 3] + c3 * s1[j - 3] + c4 * s1[j] +
                               c5 * s1[j + 3] + c6 * s2[j - 3] + c7 * s2[j] + c8 * s2[j + 3];
        const std::int32_t Sc = std::min(std::max(S, 0), cap);
        F[j] = static_cast<std::uint8_t>(std::min(((Sc + a) * R) >> shift, 255));
    }
}

// True when every partial sum of the kernel over 8-bit values stays within 16 bits, so that the
// sums can be formed in 16-bit lanes without changing them.
bool fitsSixteenBits(const TDGKernel& k) {
    std::int32_t up = 0, down = 0;
    // Positive and negative coefficients are added up apart, because with bytes from 0 to 255 a
    // partial sum in whatever order lies between 255 x down and 255 x up. The limit works out at
    // 128 on either side: 128 x 255 = 32640 fits, 129 x 255 = 32895 does not.
    for (std::int16_t c : k.c) (c > 0 ? up : down) += c;
    return up * 255 <= 32767 && down * 255 >= -32768;
}

// The same in 16-bit lanes for such kernels with a total of at least 3: the compiler runs it eight
// values at a time. F = the high half of (min(max(S, 0), cap) + a) x R, as in the vector family.
void filterRowVector16(const std::uint8_t* __restrict s0, const std::uint8_t* __restrict s1,
                       const std::uint8_t* __restrict s2, std::uint8_t* __restrict F, int count, const TDGKernel& k,
                       const VectorRounding& v) {
    const std::int16_t c0 = k.c[0], c1 = k.c[1], c2 = k.c[2], c3 = k.c[3], c4 = k.c[4], c5 = k.c[5], c6 = k.c[6],
                       c7 = k.c[7], c8 = k.c[8];
    const std::uint16_t R = static_cast<std::uint16_t>(v.R), a = static_cast<std::uint16_t>(v.a);
    // The caller takes this path only with a cap below 32767, so the minimum changes nothing there
    // and adding a below cannot overflow.
    const std::int16_t cap = static_cast<std::int16_t>(std::min(v.cap, 32767));
    for (int j = 0; j < count; ++j) {
        // Each product is computed as int and the running sum is cut back to 16 bits.
        // fitsSixteenBits must have held for the kernel, otherwise these casts would wrap and
        // change the result.
        std::int16_t S = static_cast<std::int16_t>(c0 * s0[j - 3]);
        S = static_cast<std::int16_t>(S + c1 * s0[j]);
        S = static_cast<std::int16_t>(S + c2 * s0[j + 3]);
        S = static_cast<std::int16_t>(S + c3 * s1[j - 3]);
        S = static_cast<std::int16_t>(S + c4 * s1[j]);
        S = static_cast<std::int16_t>(S + c5 * s1[j + 3]);
        S = static_cast<std::int16_t>(S + c6 * s2[j - 3]);
        S = static_cast<std::int16_t>(S + c7 * s2[j]);
        S = static_cast<std::int16_t>(S + c8 * s2[j + 3]);
        const std::uint16_t Sc = static_cast<std::uint16_t>(std::min(std::max(S, std::int16_t{0}), cap) + a);
        // The product needs 32 bits before its high half is taken. A sum of 5975 at T = 25 gives
        // 5976 x 2621 = 15663096, just 8 short of 239 x 65536, so q is 238.
        const std::uint16_t q = static_cast<std::uint16_t>((std::uint32_t{Sc} * R) >> 16);
        F[j] = static_cast<std::uint8_t>(std::min<std::uint16_t>(q, 255));
    }
}

// The same for the plain family (not the one that runs: the processor probe always reports the
// vector extension).
void filterRowPlain(const std::uint8_t* s0, const std::uint8_t* s1, const std::uint8_t* s2, std::uint8_t* F, int count,
                    const TDGKernel& k) {
    // The signed sum is divided before clamping, unlike in the vector family. With a single centre
    // coefficient of -1 and a pixel of 100, -100 / -1 gives 100 here, where the vector form gives
    // 0.
    const std::int32_t T = k.total();
    for (int j = 0; j < count; ++j) {
        const std::int32_t S = k.c[0] * s0[j - 3] + k.c[1] * s0[j] + k.c[2] * s0[j + 3] + k.c[3] * s1[j - 3] +
                               k.c[4] * s1[j] + k.c[5] * s1[j + 3] + k.c[6] * s2[j - 3] + k.c[7] * s2[j] +
                               k.c[8] * s2[j + 3];
        F[j] = static_cast<std::uint8_t>(clamp255(T != 0 ? S / T : 0));
    }
}

// Row by row: the filtered values of a stretch of the row first, then each pixel copied, filtered
// or mixed by its sense value; the mixing divides by the threshold span through a reciprocal.
template <Side side, bool vector>
std::int32_t applyFilter(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* sense, std::int32_t bpl,
                         std::int32_t width, std::int32_t senseBpl, std::int32_t lo, std::int32_t hi,
                         const TDGKernel& k, std::int32_t firstRow, std::int32_t rowCount) {
    // These checks mirror applyFilterPlainly, so both forms agree on the return value and on
    // writing nothing.
    if (!src || !dst || !sense || hi < lo) return -1;
    const std::int64_t span = std::int64_t{hi} - lo;
    // The reciprocal holds for sums below 2^32: 255 times a span below 2^24.
    if (span >= (std::int64_t{1} << 24))
        return applyFilterPlainly<side, vector>(src, dst, sense, bpl, width, senseBpl, lo, hi, k, firstRow, rowCount);
    // The rounding and the lane width depend on the kernel alone, so they are settled once before
    // the rows are walked.
    const VectorRounding rounding(k.total());
    // (cap + a) R stays below 255 x 2^16, so with a 16-bit R the high half is F itself.
    const bool lanes16 = rounding.shift == 16 && rounding.R < 65536 && rounding.cap < 32767 && fitsSixteenBits(k);
    const Divisor bySpan(static_cast<std::uint64_t>(span));
    // One stretch of filtered bytes is held on the stack, so dst is written only after its stretch
    // has been filtered. src and dst must still be different buffers, since the next row reads the
    // source row above it.
    std::uint8_t F[kChunk * 3];
    for (std::int32_t y = firstRow + 1; y <= firstRow + rowCount - 2; ++y) {
        const auto [s0, s1, s2, d, m] = rowsOf(src, dst, sense, bpl, senseBpl, y);
        for (std::int32_t x0 = 1; x0 <= width - 2; x0 += kChunk) {
            // The last pixel filtered is width - 2. At width 1100 the stretches start at 1, 513
            // and 1025 and hold 512, 512 and 74 pixels.
            const int n = std::min<std::int32_t>(kChunk, width - 1 - x0);
            const std::size_t at = std::size_t(x0) * 3;
            const std::uint8_t* sv = m + at;
            // A stretch that only copies (text-free paper in the emphasis pass) needs no filtering.
            bool copiesOnly = true;
            for (int i = 0; i < n && copiesOnly; ++i)
                copiesOnly = side == Side::High ? sv[3 * i] <= lo : sv[3 * i] > hi;
            // One pixel that needs filtering is enough to filter the whole stretch; its copied
            // pixels then ignore F.
            if (copiesOnly) {
                std::memcpy(d + at, s1 + at, std::size_t(n) * 3);
                continue;
            }
            if constexpr (!vector)
                filterRowPlain(s0 + at, s1 + at, s2 + at, F, 3 * n, k);
            else if (lanes16)
                filterRowVector16(s0 + at, s1 + at, s2 + at, F, 3 * n, k, rounding);
            else
                filterRowVector(s0 + at, s1 + at, s2 + at, F, 3 * n, k, rounding);
            const std::uint8_t* O = s1 + at;
            std::uint8_t* out = d + at;
            for (int i = 0; i < n; ++i) {
                const int s = sv[3 * i];
                const std::uint8_t* o = O + 3 * i;
                const std::uint8_t* f = F + 3 * i;
                std::uint8_t* r = out + 3 * i;
                if (side == Side::High ? s <= lo : s > hi) {
                    r[0] = o[0], r[1] = o[1], r[2] = o[2];
                } else if (side == Side::High ? s > hi : s <= lo) {
                    r[0] = f[0], r[1] = f[1], r[2] = f[2];
                } else {
                    // lo < s <= hi: the share of the filtered value grows toward the filtering side.
                    const std::uint64_t toHi = static_cast<std::uint64_t>(std::int64_t{hi} - s);
                    // toHi and toLo add up to the span. With lo = 40, hi = 120 and s = 60 they are
                    // 60 and 20, so the high side keeps 60/80 of the original and takes 20/80 of
                    // the filtered value, and the low side does the reverse.
                    const std::uint64_t toLo = static_cast<std::uint64_t>(s - std::int64_t{lo});
                    const std::uint64_t wo = side == Side::High ? toHi : toLo, wf = side == Side::High ? toLo : toHi;
                    for (int c = 0; c < 3; ++c) r[c] = static_cast<std::uint8_t>(bySpan(o[c] * wo + f[c] * wf));
                }
            }
        }
    }
    return 0;
}

// A one-shot latch: the flag is set once and not reset, so a HandOff serves a single meeting. A
// signal that comes before the wait is not lost, because await tests the flag first.
struct HandOff {
    std::mutex lock;
    std::condition_variable done;
    bool flag = false;
    void signal() {
        std::lock_guard<std::mutex> g(lock);
        flag = true;
        done.notify_all();
    }
    void await() {
        std::unique_lock<std::mutex> g(lock);
        // The predicate makes a spurious wake-up go back to waiting and lets an earlier signal
        // through at once.
        done.wait(g, [this] { return flag; });
    }
};

// Shared by both threads through a reference. The kernels are private copies, and each latch is
// named after the thread that signals it. The mutexes make the struct impossible to copy, so it
// has to outlive the worker.
struct Bands {
    std::uint8_t* P;
    std::uint8_t* Q;
    const std::uint8_t* M;
    std::int32_t SP, WE, HE, MB;
    TDGKernel Kg, Ke;
    HandOff caller, worker;
};

// Reads P and writes Q. At its inner edge a band reads one row of P that belongs to the other
// band, which is why the other side must not yet be writing P in its second pass.
void firstPass(const Bands& b, std::int32_t row, std::int32_t count) {
    if (tdg::g_SSEflag)
        applyFilterOnHighSense_SSE(b.P, b.Q, b.M, b.SP, b.WE, b.HE, b.MB, g.g_TDG_CE_grad_thrDotsSD,
                                   g.g_TDG_CE_grad_thrDotsHL, b.Kg, row, count);
    else
        applyFilterOnHighSense(b.P, b.Q, b.M, b.SP, b.WE, b.HE, b.MB, g.g_TDG_CE_grad_thrDotsSD,
                               g.g_TDG_CE_grad_thrDotsHL, b.Kg, row, count);
}

// Reads Q and writes P, so the finished page ends up in P. The row of Q just across the seam comes
// from the other band's first pass and must already be there.
void secondPass(const Bands& b, std::int32_t row, std::int32_t count) {
    if (tdg::g_SSEflag)
        applyFilterOnLowSense_SSE(b.Q, b.P, b.M, b.SP, b.WE, b.HE, b.MB, g.g_TDG_CE_emph_thrTextSD,
                                  g.g_TDG_CE_emph_thrTextHL, b.Ke, row, count);
    else
        applyFilterOnLowSense(b.Q, b.P, b.M, b.SP, b.WE, b.HE, b.MB, g.g_TDG_CE_emph_thrTextSD,
                              g.g_TDG_CE_emph_thrTextHL, b.Ke, row, count);
}

void pause(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TDGKernel kernelOf(const std::int32_t* const coeffs[9]) {
    TDGKernel k;
    // Each coefficient is narrowed to 16 bits. The copies also mean that the passes do not return
    // to the pointed-to values.
    for (int i = 0; i < 9; ++i) k.c[i] = static_cast<std::int16_t>(*coeffs[i]);
    return k;
}

}  // namespace

// A total of 0 gives 0, and the division truncates toward zero before the clamp: 5975 / 25 is 239.
std::int32_t filteredPlain(std::int32_t sum, std::int32_t total) { return total ? clamp255(sum / total) : 0; }
std::int32_t filteredVector(std::int32_t sum, std::int32_t total) {
    // Follows the rounding of the vector kernels for a single sum, so 5975 with a total of 25
    // gives 238 and not 239.
    const Reciprocal rec(total);
    const std::int64_t S = sum < 1 ? 0 : sum;
    return clamp255(total <= 2 ? S / std::max(total, 1) : ((S + rec.a) * rec.R) >> 16);
}

// This wrapper and the three after it fix the side and the rounding family. The unnamed parameter
// is the height, which is not used, because firstRow and rowCount bound the rows.
std::int32_t applyFilterOnHighSense(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* sense,
                                    std::int32_t bpl, std::int32_t width, std::int32_t, std::int32_t senseBpl,
                                    std::int32_t lo, std::int32_t hi, const TDGKernel& k, std::int32_t firstRow,
                                    std::int32_t rowCount) {
    return applyFilter<Side::High, false>(src, dst, sense, bpl, width, senseBpl, lo, hi, k, firstRow, rowCount);
}
std::int32_t applyFilterOnLowSense(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* sense,
                                   std::int32_t bpl, std::int32_t width, std::int32_t, std::int32_t senseBpl,
                                   std::int32_t lo, std::int32_t hi, const TDGKernel& k, std::int32_t firstRow,
                                   std::int32_t rowCount) {
    return applyFilter<Side::Low, false>(src, dst, sense, bpl, width, senseBpl, lo, hi, k, firstRow, rowCount);
}
std::int32_t applyFilterOnHighSense_SSE(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* sense,
                                        std::int32_t bpl, std::int32_t width, std::int32_t, std::int32_t senseBpl,
                                        std::int32_t lo, std::int32_t hi, const TDGKernel& k, std::int32_t firstRow,
                                        std::int32_t rowCount) {
    return applyFilter<Side::High, true>(src, dst, sense, bpl, width, senseBpl, lo, hi, k, firstRow, rowCount);
}
std::int32_t applyFilterOnLowSense_SSE(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* sense,
                                       std::int32_t bpl, std::int32_t width, std::int32_t, std::int32_t senseBpl,
                                       std::int32_t lo, std::int32_t hi, const TDGKernel& k, std::int32_t firstRow,
                                       std::int32_t rowCount) {
    return applyFilter<Side::Low, true>(src, dst, sense, bpl, width, senseBpl, lo, hi, k, firstRow, rowCount);
}

std::int32_t tdg::applyFilterReference(bool high, bool vector, const std::uint8_t* src, std::uint8_t* dst,
                                       const std::uint8_t* sense, std::int32_t bpl, std::int32_t width,
                                       std::int32_t senseBpl, std::int32_t lo, std::int32_t hi, const TDGKernel& k,
                                       std::int32_t firstRow, std::int32_t rowCount) {
    const auto run = high ? (vector ? applyFilterPlainly<Side::High, true> : applyFilterPlainly<Side::High, false>)
                          : (vector ? applyFilterPlainly<Side::Low, true> : applyFilterPlainly<Side::Low, false>);
    return run(src, dst, sense, bpl, width, senseBpl, lo, hi, k, firstRow, rowCount);
}

// The bands overlap by two rows so that the rows they write meet without a gap. For HE = 45, half
// is 22: the upper band (0, 23) writes rows 1 to 21 and the lower (21, 24) writes 22 to 43.
TDGEdgeBands edgeBandsOf(std::int32_t HE) {
    const std::int32_t half = HE / 2;
    return {0, half + 1, half - 1, half + 1 + HE % 2};
}

std::int32_t correctEdge(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* mapA, std::int32_t w,
                         std::int32_t h, std::uint16_t f, const _TDGIMAGEINFO* pageInfo,
                         const _TDGIMAGEINFO* reducedInfo) {
    if (!pageInfo || !reducedInfo) return -1;
    const std::int32_t W = pageInfo->width, H = pageInfo->height, B = pageInfo->bytesPerLine;
    // Up to 149 the page passes through unfiltered. This comes before the checks on mapA and f, so
    // neither needs to be valid here. In place there is nothing to copy, and just an empty or null
    // page is reported as -1.
    if (pageInfo->resolution <= 149) {
        const size_t bytes = size_t(std::max(B, 0)) * size_t(std::max(H, 0));
        if (src != dst) return TDGCopyMemory(src, dst, bytes);
        return src && bytes ? 0 : -1;
    }
    if (!src || !dst || !mapA || f == 0) return -1;
    // The map has two extra pixels on each side, which become a margin of 2f after enlarging. P
    // and Q get the same margin round the page, so map and page line up pixel for pixel.
    const std::int64_t WE = std::int64_t{f} * (w + 4), HE = std::int64_t{f} * (h + 4);
    const std::int64_t SP = (std::int64_t{W} + 4 * f) * 3, rowsP = std::int64_t{H} + 4 * f + 1;
    auto* M = static_cast<std::uint8_t*>(tdg::allocatePageBuffer(size_t(3 * WE * HE), false));
    if (!M) return -2;
    _TDGIMAGEINFO infoE = *reducedInfo;
    infoE.width = w + 4;
    infoE.height = h + 4;
    infoE.bytesPerLine = 3 * (w + 4);
    _TDGIMAGEINFO infoM = *pageInfo;
    infoM.width = static_cast<std::int32_t>(WE);
    infoM.height = static_cast<std::int32_t>(HE);
    infoM.bytesPerLine = static_cast<std::int32_t>(3 * WE);
    if (makeBilinearImageExtend(mapA, &infoE, M, &infoM, f) != 0) {
        tdg::freePageBuffer(M);
        return -2;
    }
    auto* P = static_cast<std::uint8_t*>(tdg::allocatePageBuffer(size_t(SP * rowsP), false));
    // Q is cleared: a pass that writes nothing (a reversed threshold pair) must not hand on stale bytes.
    auto* Q = P ? static_cast<std::uint8_t*>(tdg::allocatePageBuffer(size_t(SP * rowsP), true)) : nullptr;
    if (!P || !Q) {
        tdg::freePageBuffer(P);
        tdg::freePageBuffer(Q);
        tdg::freePageBuffer(M);
        return -2;
    }
    // The page sits 2f pixels in from the top and left. A page pixel depends on source pixels up
    // to two away through the two passes, and with f >= 1 the margin covers that at the top and
    // left, so Q's unwritten border does not reach the result there.
    copyImageWithOrgColorSeep(src, P, W, H, B, static_cast<std::int32_t>(SP), 3, 2 * f);
    std::memcpy(P + SP * (rowsP - 1), P + SP * (rowsP - 2), size_t(SP));  // the spare line

    // The first digit of a name is the column and the second the row: kernelOf stores them in this
    // order, and the filters apply entries 0 to 2 to the row above.
    const std::int32_t* grad[9] = {&g.g_TDG_CE_grad_coeff_00, &g.g_TDG_CE_grad_coeff_10, &g.g_TDG_CE_grad_coeff_20,
                                   &g.g_TDG_CE_grad_coeff_01, &g.g_TDG_CE_grad_coeff_11, &g.g_TDG_CE_grad_coeff_21,
                                   &g.g_TDG_CE_grad_coeff_02, &g.g_TDG_CE_grad_coeff_12, &g.g_TDG_CE_grad_coeff_22};
    const std::int32_t* emph[9] = {&g.g_TDG_CE_emph_coeff_00, &g.g_TDG_CE_emph_coeff_10, &g.g_TDG_CE_emph_coeff_20,
                                   &g.g_TDG_CE_emph_coeff_01, &g.g_TDG_CE_emph_coeff_11, &g.g_TDG_CE_emph_coeff_21,
                                   &g.g_TDG_CE_emph_coeff_02, &g.g_TDG_CE_emph_coeff_12, &g.g_TDG_CE_emph_coeff_22};
    Bands bands{P,
                Q,
                M,
                static_cast<std::int32_t>(SP),
                static_cast<std::int32_t>(WE),
                static_cast<std::int32_t>(HE),
                static_cast<std::int32_t>(3 * WE),
                kernelOf(grad),
                kernelOf(emph),
                {},
                {}};
    const TDGEdgeBands split = edgeBandsOf(bands.HE);
    const std::int32_t upperRow = split.upperRow, upperCount = split.upperCount;
    const std::int32_t lowerRow = split.lowerRow, lowerCount = split.lowerCount;
    tdg::WorkerHooks& hooks = tdg::workerHooks();

    std::thread worker;
    // This body must run on a thread of its own: on the calling thread it would block at
    // caller.await, as that signal is given further down in the same function.
    const bool started = tdg::startWorker(worker, [&bands, lowerRow, lowerCount, &hooks] {
        firstPass(bands, lowerRow, lowerCount);
        pause(hooks.workerDelayMs.load());
        bands.worker.signal();
        bands.caller.await();
        secondPass(bands, lowerRow, lowerCount);
    });
    firstPass(bands, upperRow, upperCount);
    pause(hooks.callerDelayMs.load());
    // Each side signals before it waits, so neither can block the other, whichever finishes its
    // first pass sooner.
    if (started) {
        bands.caller.signal();
        bands.worker.await();
        secondPass(bands, upperRow, upperCount);
        // The worker still writes P and uses bands by reference, so it has to end before P is
        // copied out and the buffers are freed.
        worker.join();
    } else {
        // No worker: its first pass runs here before either second pass, without the hand-off.
        firstPass(bands, lowerRow, lowerCount);
        secondPass(bands, upperRow, upperCount);
        secondPass(bands, lowerRow, lowerCount);
    }
    // dst is first written here, long after src was read into P, so on this path too src and dst
    // may be the same page.
    copyImage(P, dst, W, H, static_cast<std::int32_t>(SP), B, 3, 2 * f, 2 * f, 0, 0);
    tdg::freePageBuffer(M);
    tdg::freePageBuffer(P);
    tdg::freePageBuffer(Q);
    return 0;
}
