#include "filters/crop_geometry/moire/moire_kernels.h"

#include <algorithm>
#include <cstring>

#include "platform/sys/cpu.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MOIRE_X86 1
#endif

namespace moire {

namespace {

constexpr int kHalf = 6;

template <class T>
inline std::uint32_t load(const std::uint8_t* p, std::size_t i) {
    if constexpr (sizeof(T) == 1) {
        return p[i];
    } else {
        std::uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        return v;
    }
}

template <class T>
inline void store(std::uint8_t* p, std::size_t i, std::uint32_t v) {
    if constexpr (sizeof(T) == 1) {
        p[i] = static_cast<std::uint8_t>(v);
    } else {
        const auto s = static_cast<std::uint16_t>(v);
        std::memcpy(p + 2 * i, &s, 2);
    }
}

template <class T, int C>
void weightedLine(const Kernel& k, const LineJob& job, int c0, int c1) {
    // The weights as a dense square, so that each row's points inside the image are one run (a
    // zero weight adds nothing).
    std::uint32_t dense[2 * kHalf + 1][2 * kHalf + 1] = {};
    for (const KernelPoint& p : k.all) dense[p.dy + kHalf][p.dx + kHalf] = p.weight;
    for (int c = c0; c < c1; c += job.fx) {
        std::uint32_t sum[C] = {};
        std::uint32_t used = 0;
        const int from = std::max(-k.left, -c), to = std::min(k.right, job.width - 1 - c);
        for (int dy = -k.top; dy <= k.bottom; ++dy) {
            const std::uint8_t* row = job.rows[dy + kHalf];
            if (!row) continue;
            const std::uint32_t* w = dense[dy + kHalf] + kHalf;
            for (int dx = from; dx <= to; ++dx) {
                for (int ch = 0; ch < C; ++ch) sum[ch] += w[dx] * load<T>(row, std::size_t(c + dx) * C + ch);
                used += w[dx];
            }
        }
        const std::size_t at = std::size_t(c / job.fx) * C;
        for (int ch = 0; ch < C; ++ch) {
            // Nothing of the kernel in the image: the pixel passes as it is.
            const std::uint32_t v = used              ? sum[ch] / used
                                    : job.rows[kHalf] ? load<T>(job.rows[kHalf], std::size_t(c) * C + ch)
                                                      : 0;
            store<T>(job.out, at + ch, v);
        }
    }
}

// Exact truncating division by a kernel's weight sum through a multiply: for dividends below 2^32
// and divisors below 2^32, ceil(2^64 / d) leaves an error that never reaches the next integer.
class Divider {
public:
    explicit Divider(std::uint32_t d) : d_(d), m_(d > 1 ? ~std::uint64_t{0} / d + 1 : 0) {}
    std::uint32_t operator()(std::uint32_t x) const {
        if (d_ <= 1) return x;
        // The high 64 bits of x * m in two 32 x 32 products.
        const std::uint64_t low = (std::uint64_t{x} * (m_ & 0xFFFFFFFFu)) >> 32;
        return static_cast<std::uint32_t>((std::uint64_t{x} * (m_ >> 32) + low) >> 32);
    }

private:
    std::uint32_t d_;
    std::uint64_t m_;
};

constexpr std::size_t kMaxPoints = std::size_t(2 * kHalf + 1) * (2 * kHalf + 1);

// On x86-64 with GCC or Clang the sums are built twice, for AVX2 and the baseline, the better
// chosen when the module loads. Not under the thread checker: the loader runs the clones'
// resolver, which it instruments, before the checker's runtime is up.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__) && !defined(__SANITIZE_THREAD__)
#define MOIRE_CLONES __attribute__((target_clones("avx2", "default")))
#define MOIRE_INLINE __attribute__((always_inline)) inline
#else
#define MOIRE_CLONES
#define MOIRE_INLINE inline
#endif

// The interior sums run over prepared lines: 16-bit samples (those of 16-bit images less 32768,
// so that a signed multiply-add takes them), `bias` adding back what that took off. Point i reads
// its samples from `src[i]` on, contiguous and in step with the output; samples [from, total).
template <class T>
MOIRE_INLINE void accumulate(const std::uint16_t* const* src, const std::uint16_t* weight, std::size_t points,
                             std::size_t from, std::size_t total, std::uint32_t bias, const Divider& divide,
                             std::uint8_t* out) {
    // Columns go in tiles small enough for the sums to stay in the first-level cache while every
    // point passes over them.
    constexpr std::size_t kTile = 96;
    alignas(16) std::uint32_t acc[kTile];
    for (std::size_t t0 = from; t0 < total; t0 += kTile) {
        const std::size_t len = std::min(kTile, total - t0);
        std::fill(acc, acc + kTile, bias);
        for (std::size_t i = 0; i < points; ++i) {
            const std::uint16_t* __restrict s = src[i] + t0;
            const std::int32_t w = weight[i];
            for (std::size_t j = 0; j < len; ++j) acc[j] += static_cast<std::uint32_t>(w * std::int16_t(s[j]));
        }
        for (std::size_t j = 0; j < len; ++j) store<T>(out, t0 + j, divide(acc[j]));
    }
}

MOIRE_CLONES void accumulateBase8(const std::uint16_t* const* src, const std::uint16_t* weight, std::size_t points,
                                  std::size_t from, std::size_t total, std::uint32_t bias, const Divider& divide,
                                  std::uint8_t* out) {
    accumulate<std::uint8_t>(src, weight, points, from, total, bias, divide, out);
}

MOIRE_CLONES void accumulateBase16(const std::uint16_t* const* src, const std::uint16_t* weight, std::size_t points,
                                   std::size_t from, std::size_t total, std::uint32_t bias, const Divider& divide,
                                   std::uint8_t* out) {
    accumulate<std::uint16_t>(src, weight, points, from, total, bias, divide, out);
}

#if MOIRE_X86
#define MOIRE_AVX2 __attribute__((target("avx2")))

// Four sums divided exactly by d (below 2^16): the double quotient of a 32-bit sum is within one
// of the truth and its remainder, exact in doubles, puts it right.
MOIRE_AVX2 inline __m128i quotients4(__m256d v, __m256d d, __m256d inv) {
    const __m256d one = _mm256_set1_pd(1.0);
    __m256d q = _mm256_floor_pd(_mm256_mul_pd(v, inv));
    const __m256d r = _mm256_sub_pd(v, _mm256_mul_pd(q, d));
    q = _mm256_sub_pd(q, _mm256_and_pd(_mm256_cmp_pd(r, _mm256_setzero_pd(), _CMP_LT_OQ), one));
    q = _mm256_add_pd(q, _mm256_and_pd(_mm256_cmp_pd(r, d, _CMP_GE_OQ), one));
    return _mm256_cvttpd_epi32(q);
}

MOIRE_AVX2 inline __m256i quotients(__m256i sums, __m256d d, __m256d inv) {
    // Unsigned to double: the top bit flipped, converted signed, 2^31 added back.
    const __m256i s = _mm256_xor_si256(sums, _mm256_set1_epi32(INT32_MIN));
    const __m256d bias = _mm256_set1_pd(2147483648.0);
    const __m256d lo = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(s)), bias);
    const __m256d hi = _mm256_add_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(s, 1)), bias);
    return _mm256_set_m128i(quotients4(hi, d, inv), quotients4(lo, d, inv));
}

// Two points' 16 samples interleaved into pairs, each pair multiplied by the two weights and
// added: the sums hold samples 0-3 | 8-11 and 4-7 | 12-15 (the halves of the 128-bit lanes).
MOIRE_AVX2 inline void pair16(const std::uint16_t* p, const std::uint16_t* q, __m256i w, __m256i& a0, __m256i& a1) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(x, y), w));
    a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(x, y), w));
}

// Sixteen results in order from two sums in `pair16`'s layout.
MOIRE_AVX2 inline __m256i results16(__m256i x, __m256i y, __m256i bias, __m256d d, __m256d inv) {
    return _mm256_packus_epi32(quotients(_mm256_add_epi32(x, bias), d, inv),
                               quotients(_mm256_add_epi32(y, bias), d, inv));
}

inline std::int32_t weightPair(const std::uint16_t* weight, std::size_t i, std::size_t points) {
    return std::int32_t(weight[i]) | (i + 1 < points ? std::int32_t(weight[i + 1]) << 16 : 0);
}

// 64 samples at a time, the sums in registers while every point passes, two points a step; the
// samples done (the rest is left to the caller).
template <class T>
MOIRE_AVX2 std::size_t accumulateAvx2(const std::uint16_t* const* src, const std::uint16_t* weight, std::size_t points,
                                      std::size_t total, std::uint32_t bias32, std::uint32_t divisor,
                                      std::uint8_t* out) {
    const __m256d d = _mm256_set1_pd(divisor), inv = _mm256_set1_pd(1.0 / divisor);
    const __m256i bias = _mm256_set1_epi32(static_cast<std::int32_t>(bias32));
    std::size_t t0 = 0;
    for (; t0 + 64 <= total; t0 += 64) {
        __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
        for (std::size_t i = 0; i < points; i += 2) {
            const __m256i w = _mm256_set1_epi32(weightPair(weight, i, points));
            const std::uint16_t* p = src[i] + t0;
            const std::uint16_t* q = i + 1 < points ? src[i + 1] + t0 : p;
            pair16(p, q, w, a0, a1);
            pair16(p + 16, q + 16, w, a2, a3);
            pair16(p + 32, q + 32, w, a4, a5);
            pair16(p + 48, q + 48, w, a6, a7);
        }
        const __m256i r0 = results16(a0, a1, bias, d, inv), r1 = results16(a2, a3, bias, d, inv);
        const __m256i r2 = results16(a4, a5, bias, d, inv), r3 = results16(a6, a7, bias, d, inv);
        if constexpr (sizeof(T) == 1) {
            // Packing words to bytes interleaves the lanes' halves; the quads put them back.
            const __m256i b0 = _mm256_permute4x64_epi64(_mm256_packus_epi16(r0, r1), _MM_SHUFFLE(3, 1, 2, 0));
            const __m256i b1 = _mm256_permute4x64_epi64(_mm256_packus_epi16(r2, r3), _MM_SHUFFLE(3, 1, 2, 0));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + t0), b0);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + t0 + 32), b1);
        } else {
            __m256i* to = reinterpret_cast<__m256i*>(out + 2 * t0);
            _mm256_storeu_si256(to, r0);
            _mm256_storeu_si256(to + 1, r1);
            _mm256_storeu_si256(to + 2, r2);
            _mm256_storeu_si256(to + 3, r3);
        }
    }
    return t0;
}
#endif

// The sums of `points` prepared samples over `total` outputs, divided by `divisor`.
template <class T>
void accumulateLine(const std::uint16_t* const* src, const std::uint16_t* weight, std::size_t points, std::size_t total,
                    std::uint32_t bias, std::uint32_t divisor, std::uint8_t* out) {
    std::size_t done = 0;
#if MOIRE_X86
    if (sys::hasAvx2() && points) done = accumulateAvx2<T>(src, weight, points, total, bias, divisor, out);
#endif
    if (done >= total) return;
    if constexpr (sizeof(T) == 1)
        accumulateBase8(src, weight, points, done, total, bias, Divider(divisor), out);
    else
        accumulateBase16(src, weight, points, done, total, bias, Divider(divisor), out);
}

// A source line made ready for the interior sums: its samples from column `first` to `last` as
// 16 bits, dealt by column phase at x factors above 1 (phase f holds the columns first + f,
// first + f + fx, ...), so that a point's samples are contiguous in the phase of its offset.
template <class T, int C>
void prepareLine(const std::uint8_t* row, int first, int last, int fx, std::size_t perPhase, std::uint16_t* to) {
    const std::uint16_t flip = sizeof(T) == 1 ? 0 : 0x8000;
    if (fx == 1) {
        const std::size_t n = std::size_t(last - first + 1) * C;
        const std::uint8_t* from = row + std::size_t(first) * C * sizeof(T);
        for (std::size_t i = 0; i < n; ++i) to[i] = static_cast<std::uint16_t>(load<T>(from, i) ^ flip);
        return;
    }
    for (int f = 0; f < fx; ++f) {
        std::uint16_t* phase = to + std::size_t(f) * perPhase * C;
        for (int x = first + f, q = 0; x <= last; x += fx, ++q)
            for (int ch = 0; ch < C; ++ch)
                phase[std::size_t(q) * C + ch] =
                    static_cast<std::uint16_t>(load<T>(row, std::size_t(x) * C + ch) ^ flip);
    }
}

// The ring of prepared lines for lines holding columns from `first`, `lineWords` words each; a
// change of layout empties it.
void useRing(Scratch& s, int first, std::size_t lineWords) {
    if (s.first == first && s.lineWords == lineWords) return;
    s.first = first;
    s.lineWords = lineWords;
    std::fill(std::begin(s.tags), std::end(s.tags), -1);
    s.boxLine = -1;
}

// The ring's line y (in the image), prepared from `row` unless it is there already.
template <class T, int C>
const std::uint16_t* ringLine(Scratch& s, const std::uint8_t* row, std::int64_t y, int first, int last, int fx,
                              std::size_t perPhase) {
    const std::size_t slot = std::size_t(y) % Scratch::kLines;
    std::uint16_t* to = s.lines.data() + slot * s.lineWords;
    if (s.tags[slot] != y) {
        prepareLine<T, C>(row, first, last, fx, perPhase, to);
        s.tags[slot] = y;
    }
    return to;
}

// The interior on [c0, c1) over the prepared lines of the kernel's rows that the image has, each
// prepared once while it is in reach: divided by W, or, where some rows are missing (the image's
// first and last lines), by the weights of the points that are there, as the weighted filter does.
template <class T, int C>
void interiorLine(const Kernel& k, const LineJob& job, int c0, int c1, Scratch& scratch) {
    const int fx = job.fx;
    const std::size_t n = std::size_t((c1 - c0 + fx - 1) / fx);
    const int first = c0 - k.left;
    const int last = c0 + int(n - 1) * fx + k.right;  // the last column read
    const std::size_t perPhase = std::size_t((last - first) / fx + 1);
    const std::size_t lineWords = std::size_t(fx) * perPhase * C;
    useRing(scratch, first, lineWords);
    const std::uint16_t* prepared[2 * kHalf + 1] = {};
    for (int dy = -k.top; dy <= k.bottom; ++dy)
        if (const std::uint8_t* row = job.rows[dy + kHalf])
            prepared[dy + kHalf] = ringLine<T, C>(scratch, row, job.y + dy, first, last, fx, perPhase);
    const std::uint16_t* src[kMaxPoints];
    std::uint16_t weight[kMaxPoints];
    std::size_t points = 0;
    std::uint32_t used = 0;
    for (const KernelPoint& p : k.all) {
        const std::uint16_t* line = prepared[p.dy + kHalf];
        if (!line || points == kMaxPoints) continue;
        const int u = p.dx + k.left;
        src[points] = line + std::size_t(u % fx) * perPhase * C + std::size_t(u / fx) * C;
        weight[points++] = static_cast<std::uint16_t>(p.weight);
        used += p.weight;
    }
    if (!used) {
        weightedLine<T, C>(k, job, c0, c1);
        return;
    }
    const std::uint32_t bias = sizeof(T) == 1 ? 0 : used * 32768u;
    std::uint8_t* out = job.out + std::size_t(c0 / fx) * C * sizeof(T);
    accumulateLine<T>(src, weight, points, n * C, bias, used, out);
}

// The column sums of a group of kernel lines over their first `count` samples.
template <class T>
MOIRE_INLINE void columnSums(const std::uint8_t* const* rows, std::size_t lines, std::size_t count,
                             std::uint32_t* __restrict sums) {
    const std::uint8_t* __restrict r0 = rows[0];
    for (std::size_t i = 0; i < count; ++i) sums[i] = load<T>(r0, i);
    for (std::size_t l = 1; l < lines; ++l) {
        const std::uint8_t* __restrict r = rows[l];
        for (std::size_t i = 0; i < count; ++i) sums[i] += load<T>(r, i);
    }
}

MOIRE_CLONES void columnSums8(const std::uint8_t* const* rows, std::size_t lines, std::size_t count,
                              std::uint32_t* sums) {
    columnSums<std::uint8_t>(rows, lines, count, sums);
}

MOIRE_CLONES void columnSums16(const std::uint8_t* const* rows, std::size_t lines, std::size_t count,
                               std::uint32_t* sums) {
    columnSums<std::uint16_t>(rows, lines, count, sums);
}

// The sums of `count` lines of column sums, tile by tile in the first-level cache.
MOIRE_CLONES void windowSums(const std::uint32_t* const* reach, std::size_t count, std::size_t n,
                             std::uint32_t* __restrict out) {
    constexpr std::size_t kTile = 512;
    for (std::size_t t0 = 0; t0 < n; t0 += kTile) {
        const std::size_t len = std::min(kTile, n - t0);
        const std::uint32_t* __restrict r0 = reach[0] + t0;
        for (std::size_t j = 0; j < len; ++j) out[t0 + j] = r0[j];
        for (std::size_t i = 1; i < count; ++i) {
            const std::uint32_t* __restrict r = reach[i] + t0;
            for (std::size_t j = 0; j < len; ++j) out[t0 + j] += r[j];
        }
    }
}

#if MOIRE_X86
// Sums divided and stored, sixteen a step; the samples done.
template <class T>
MOIRE_AVX2 std::size_t divideLineAvx2(const std::uint32_t* sums, std::size_t n, std::uint32_t divisor,
                                      std::uint8_t* out) {
    const __m256d d = _mm256_set1_pd(divisor), inv = _mm256_set1_pd(1.0 / divisor);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i q0 = quotients(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i)), d, inv);
        const __m256i q1 = quotients(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i + 8)), d, inv);
        // Packing interleaves the lanes' halves; the quads put them back.
        const __m256i w = _mm256_permute4x64_epi64(_mm256_packus_epi32(q0, q1), _MM_SHUFFLE(3, 1, 2, 0));
        if constexpr (sizeof(T) == 1)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1)));
        else
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), w);
    }
    return i;
}
#endif

template <class T>
void divideLine(const std::uint32_t* sums, std::size_t n, std::uint32_t divisor, std::uint8_t* out) {
    std::size_t done = 0;
#if MOIRE_X86
    if (sys::hasAvx2()) done = divideLineAvx2<T>(sums, n, divisor, out);
#endif
    const Divider divide(divisor);
    for (std::size_t i = done; i < n; ++i) store<T>(out, i, divide(sums[i]));
}

MOIRE_CLONES void slideSums(std::uint32_t* __restrict sums, const std::uint16_t* __restrict in,
                            const std::uint16_t* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        sums[i] += static_cast<std::uint32_t>(std::int32_t(std::int16_t(in[i])) - std::int16_t(out[i]));
}

// The box over the whole line, every kernel row in the image: the kernel's lines that share a
// pattern of weights are summed down their columns (the one group of a square slid on from the
// line before: the line entering below added, the one leaving above taken off, both from the ring
// of prepared lines); each column's window adds the column sums its pattern's runs reach, divided
// by the points, and near the edges, as the weighted filter does, those inside the image.
template <class T, int C>
void boxLine(const Kernel& k, const LineJob& job, int c0, int c1, Scratch& scratch) {
    const int width = job.width;
    const std::size_t span = std::size_t(width) * C;  // column x's sums at x * C
    const std::vector<int>& lines = k.groups[0].lines;
    bool slid = false;
    if (k.groups.size() == 1 && lines.back() - lines.front() + 1 == int(lines.size())) {
        useRing(scratch, 0, span);
        const std::int64_t leaving = job.y - 1 + lines.front();
        const std::size_t leavingSlot = std::size_t(leaving) % Scratch::kLines;
        if (scratch.boxLine == job.y - 1 && leaving >= 0 && scratch.tags[leavingSlot] == leaving) {
            const std::uint16_t* in = ringLine<T, C>(scratch, job.rows[lines.back() + kHalf], job.y + lines.back(), 0,
                                                     width - 1, 1, std::size_t(width));
            slideSums(scratch.sums.data(), in, scratch.lines.data() + leavingSlot * scratch.lineWords, span);
            slid = true;
        } else {
            for (const int dy : lines)
                ringLine<T, C>(scratch, job.rows[dy + kHalf], job.y + dy, 0, width - 1, 1, std::size_t(width));
        }
        scratch.boxLine = job.y;
    }
    const std::uint8_t* rows[2 * kHalf + 1];
    for (std::size_t g = slid ? k.groups.size() : 0; g < k.groups.size(); ++g) {
        const BoxGroup& group = k.groups[g];
        for (std::size_t l = 0; l < group.lines.size(); ++l) rows[l] = job.rows[group.lines[l] + kHalf];
        std::uint32_t* sums = scratch.sums.data() + g * span;
        if constexpr (sizeof(T) == 1)
            columnSums8(rows, group.lines.size(), span, sums);
        else
            columnSums16(rows, group.lines.size(), span, sums);
    }
    const std::uint32_t* reach[(2 * kHalf + 1) * (2 * kHalf + 1)];
    std::size_t count = 0;
    for (std::size_t g = 0; g < k.groups.size(); ++g) {
        const std::uint32_t* sums = scratch.sums.data() + g * span;
        for (const BoxRun& run : k.groups[g].runs)
            for (int dx = run.from; dx <= run.to; ++dx) reach[count++] = sums + std::size_t(c0 + dx) * C;
    }
    const std::size_t n = std::size_t(c1 - c0) * C;
    std::uint32_t* window = scratch.sums.data() + k.groups.size() * span;
    windowSums(reach, count, n, window);
    divideLine<T>(window, n, static_cast<std::uint32_t>(k.all.size()), job.out + std::size_t(c0) * C * sizeof(T));
    // The columns near the edges.
    const auto edge = [&](int from, int to) {
        for (int c = from; c < to; ++c) {
            std::uint32_t sum[C] = {};
            std::uint32_t used = 0;
            for (std::size_t g = 0; g < k.groups.size(); ++g) {
                const std::uint32_t* sums = scratch.sums.data() + g * span;
                for (const BoxRun& run : k.groups[g].runs)
                    for (int x = std::max(c + run.from, 0); x <= std::min(c + run.to, width - 1); ++x) {
                        for (int ch = 0; ch < C; ++ch) sum[ch] += sums[std::size_t(x) * C + ch];
                        used += std::uint32_t(k.groups[g].lines.size());
                    }
            }
            for (int ch = 0; ch < C; ++ch) {
                const std::size_t at = std::size_t(c) * C + ch;
                // Nothing of the kernel in the image: the pixel passes as it is.
                store<T>(job.out, at, used ? sum[ch] / used : load<T>(job.rows[kHalf], at));
            }
        }
    };
    edge(0, c0);
    edge(c1, width);
}

}  // namespace

Kernel buildKernel(const std::uint8_t* bytes) {
    Kernel k;
    auto weight = [bytes](int dx, int dy) -> std::uint32_t {
        if (dx < -kHalf || dx > kHalf || dy < -kHalf || dy > kHalf) return 0;
        return bytes[(dy + kHalf) * 16 + dx + kHalf];
    };
    bool ones = true;
    for (int dy = -kHalf; dy <= kHalf; ++dy)
        for (int dx = -kHalf; dx <= kHalf; ++dx) {
            const std::uint32_t w = weight(dx, dy);
            if (!w) continue;
            const KernelPoint p{dx, dy, w};
            k.all.push_back(p);
            (weight(dx + 1, dy) ? k.withRight : k.rightEdge).push_back(p);
            if (dx == -kHalf || !weight(dx - 1, dy)) k.leftEdge.push_back(p);
            k.top = std::max(k.top, -dy), k.bottom = std::max(k.bottom, dy);
            k.left = std::max(k.left, -dx), k.right = std::max(k.right, dx);
            k.W += w;
            ones = ones && w == 1;
        }
    k.allOnes = ones && !k.all.empty();
    // The kernel's lines by their pattern of weights, for the sliding box.
    for (int dy = -kHalf; dy <= kHalf; ++dy) {
        std::vector<BoxRun> runs;
        for (int dx = -kHalf; dx <= kHalf; ++dx) {
            if (!weight(dx, dy)) continue;
            if (!runs.empty() && runs.back().to == dx - 1)
                runs.back().to = dx;
            else
                runs.push_back({dx, dx});
        }
        if (runs.empty()) continue;
        auto same = std::find_if(k.groups.begin(), k.groups.end(), [&](const BoxGroup& g) {
            return g.runs.size() == runs.size() &&
                   std::equal(runs.begin(), runs.end(), g.runs.begin(),
                              [](const BoxRun& a, const BoxRun& b) { return a.from == b.from && a.to == b.to; });
        });
        if (same == k.groups.end()) {
            k.groups.push_back({{}, runs});
            same = k.groups.end() - 1;
        }
        same->lines.push_back(dy);
    }
    return k;
}

bool boxApplies(const Kernel& k, int fx, int fy) {
    return k.allOnes && fx == 1 && fy == 1 && k.leftEdge.size() + k.rightEdge.size() < k.all.size();
}

bool formatOf(std::uint16_t channels, std::uint16_t depth, Format& f) {
    if (channels == 1 && depth == 8) return f = Format::Gray8, true;
    if (channels == 1 && depth == 16) return f = Format::Gray16, true;
    if (channels == 3 && depth == 8) return f = Format::Rgb24, true;
    if (channels == 3 && depth == 16) return f = Format::Rgb48, true;
    return false;
}

int channelsOf(Format f) { return f == Format::Gray8 || f == Format::Gray16 ? 1 : 3; }

int bytesPerPixel(Format f) {
    switch (f) {
    case Format::Gray8: return 1;
    case Format::Gray16: return 2;
    case Format::Rgb24: return 3;
    case Format::Rgb48: return 6;
    }
    return 0;
}

Filters::Filters(const Kernel& kernel, Format format, bool box) : k_(kernel), format_(format), box_(box) {}

void Filters::weighted(const LineJob& job, int c0, int c1) const noexcept {
    switch (format_) {
    case Format::Gray8: weightedLine<std::uint8_t, 1>(k_, job, c0, c1); break;
    case Format::Gray16: weightedLine<std::uint16_t, 1>(k_, job, c0, c1); break;
    case Format::Rgb24: weightedLine<std::uint8_t, 3>(k_, job, c0, c1); break;
    case Format::Rgb48: weightedLine<std::uint16_t, 3>(k_, job, c0, c1); break;
    }
}

std::size_t Scratch::ringWords(Format f, int width, int fx) {
    return kLines * (std::size_t(std::max(width, 0)) + std::size_t(fx)) * std::size_t(channelsOf(f));
}

std::size_t Scratch::boxWords(const Kernel& k, Format f, int width) {
    return (k.groups.size() + 1) * std::size_t(std::max(width, 0)) * std::size_t(channelsOf(f));
}

void Scratch::prepare(const Kernel& k, Format f, int width, int fx, bool box) {
    sums.assign(box ? boxWords(k, f, width) : 0, 0);
    lines.assign(ringWords(f, width, fx), 0);
    std::fill(std::begin(tags), std::end(tags), -1);
    first = 0;
    lineWords = 0;
    boxLine = -1;
}

void Filters::line(const LineJob& job, int c0, int c1, Scratch& scratch) const noexcept {
    if (c0 >= c1 || scratch.lines.size() < Scratch::ringWords(format_, job.width, job.fx)) {
        weighted(job, 0, job.width);
        return;
    }
    bool whole = true;
    for (int dy = -k_.top; dy <= k_.bottom; ++dy) whole = whole && job.rows[dy + kHalf];
    if (box_ && whole && scratch.sums.size() >= Scratch::boxWords(k_, format_, job.width)) {
        switch (format_) {
        case Format::Gray8: boxLine<std::uint8_t, 1>(k_, job, c0, c1, scratch); break;
        case Format::Gray16: boxLine<std::uint16_t, 1>(k_, job, c0, c1, scratch); break;
        case Format::Rgb24: boxLine<std::uint8_t, 3>(k_, job, c0, c1, scratch); break;
        case Format::Rgb48: boxLine<std::uint16_t, 3>(k_, job, c0, c1, scratch); break;
        }
        return;
    }
    weighted(job, 0, c0);
    switch (format_) {
    case Format::Gray8: interiorLine<std::uint8_t, 1>(k_, job, c0, c1, scratch); break;
    case Format::Gray16: interiorLine<std::uint16_t, 1>(k_, job, c0, c1, scratch); break;
    case Format::Rgb24: interiorLine<std::uint8_t, 3>(k_, job, c0, c1, scratch); break;
    case Format::Rgb48: interiorLine<std::uint16_t, 3>(k_, job, c0, c1, scratch); break;
    }
    weighted(job, c1, job.width);
}

}  // namespace moire
