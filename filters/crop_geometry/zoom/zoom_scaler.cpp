#include "filters/crop_geometry/zoom/zoom_scaler.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__)
#include <immintrin.h>
#define ZOOM_X86 1
#endif

namespace {

constexpr std::uint32_t kUnit = 65536;

// On x86-64 with GCC or Clang the inner loops of the expansion are built for AVX2 and the
// baseline, the better chosen when the module loads. Not under the thread checker: the loader
// runs the clones' resolver, which it instruments, before the checker's runtime is up.
#if ZOOM_X86 && !defined(__SANITIZE_THREAD__)
#define ZOOM_CLONES __attribute__((target_clones("avx2", "default")))
#define ZOOM_INLINE __attribute__((always_inline)) inline
#else
#define ZOOM_CLONES
#define ZOOM_INLINE inline
#endif

// Division by a divisor fixed at open: a shift for 65536, else a multiply by the reciprocal with
// one correction step, exact for every 64-bit sum that the scaler forms (below 2^33).
struct Divisor {
    explicit Divisor(std::uint32_t d) : d(d), inverse(1.0 / d) {}
    std::uint64_t operator()(std::uint64_t x) const {
        if (d == kUnit) return x >> 16;
        if (d <= 1) return x;
        std::uint64_t q = static_cast<std::uint64_t>(static_cast<double>(x) * inverse);
        if (q * d > x)
            --q;
        else if ((q + 1) * d <= x)
            ++q;
        return q;
    }
    std::uint32_t d;
    double inverse;
};

int samplesOf(const ZoomContext& c) { return c.bitsPerPixel == 24 || c.bitsPerPixel == 48 ? 3 : 1; }
bool wide(const ZoomContext& c) { return c.bitsPerPixel == 16 || c.bitsPerPixel == 48; }

// Byte samples expanded on both axes: both divisors stay 65536 (their product does not fit), so
// the width pass brings every sample back to 0 .. 255, and the two accumulator lines hold 16-bit
// entries, a quarter of the traffic and twice the lanes of 32-bit ones.
bool narrowAccumulators(const ZoomContext& c) {
    return !wide(c) && c.destinationWidth > c.sourceWidth && c.destinationHeight > c.sourceHeight;
}

const ReduceStep* steps(const std::int32_t* table) { return reinterpret_cast<const ReduceStep*>(table); }

// Destination pixels from `from` on.
template <class T, int C>
void reduceWidth(const ZoomContext& c, const T* src, std::uint32_t* acc, std::uint32_t from = 0) {
    const std::uint32_t d = static_cast<std::uint32_t>(c.destinationWidth);
    const ReduceStep* t = steps(c.horizontalTable);
    acc += std::size_t{from} * C;
    for (std::uint32_t i = from; i < d; ++i, acc += C) {
        const ReduceStep s = t[i];
        const T* p = src + std::size_t(s.start) * C;
        for (int ch = 0; ch < C; ++ch) {
            std::uint32_t middle = 0;
            for (std::int32_t j = 1; j <= s.middleCount; ++j) middle += p[j * C + ch];
            std::uint32_t sum = static_cast<std::uint32_t>(s.firstWeight) * p[ch] + d * middle;
            if (s.lastWeight) sum += static_cast<std::uint32_t>(s.lastWeight) * p[(s.middleCount + 1) * C + ch];
            acc[ch] = sum;
        }
    }
}

// The width's expansion stream flattened at open, for sources of two pixels or more: per
// destination pixel the index of its left source pixel and its right weight (the left one is
// 65536 less it), so that the width pass runs without the stream's counts to branch on. It
// follows the stream in the same allocation.
std::int32_t* flatExpansion(const ZoomContext& c) {
    return c.horizontalTable + 4 * (std::size_t(c.destinationWidth) + 1);
}
bool flattened(std::int32_t destination, std::int32_t source) { return destination > source && source >= 2; }

void flattenExpansion(ZoomContext& c) {
    const std::int32_t* t = c.horizontalTable;
    std::int32_t* flat = flatExpansion(c);
    for (std::int32_t l = 0; l < c.sourceWidth; ++l)
        for (std::int32_t n = *t++; n > 0; --n, t += 2) {
            *flat++ = l - 1;  // source 0 closes nothing, so l is at least 1 here
            *flat++ = t[1];
        }
}

// Shifted: the division by 65536 done here, in the same pass.
template <class T, int C, bool Shifted, class A>
ZOOM_INLINE void expandWidthLoop(const std::int32_t* flat, std::int32_t destinationWidth, const T* src, A* acc) {
    for (std::int32_t n = 0; n < destinationWidth; ++n, flat += 2, acc += C) {
        const T* left = src + std::size_t(flat[0]) * C;
        const auto right = static_cast<std::uint32_t>(flat[1]), leftWeight = kUnit - right;
        for (int ch = 0; ch < C; ++ch) {
            const std::uint32_t sum = right * left[C + ch] + leftWeight * left[ch];
            acc[ch] = static_cast<A>(Shifted ? sum >> 16 : sum);
        }
    }
}

// The colour expansions the scan module runs, shifted, in their own clones.
ZOOM_CLONES void expandWidthRGB8Loop(const std::int32_t* flat, std::int32_t w, const std::uint8_t* src,
                                     std::uint32_t* acc) {
    expandWidthLoop<std::uint8_t, 3, true>(flat, w, src, acc);
}
ZOOM_CLONES void expandWidthRGB8Loop(const std::int32_t* flat, std::int32_t w, const std::uint8_t* src,
                                     std::uint16_t* acc) {
    expandWidthLoop<std::uint8_t, 3, true>(flat, w, src, acc);
}

#if ZOOM_X86
// Two destination pixels a step in eight float lanes, four each: the left source pixel's samples
// and the right one's, both taken from the eight bytes that start at the left pixel (the fourth
// lane, the next pixel's first sample, is weighed along and dropped). The value is formed divided
// by 65536, as wr / 65536 x (right - left) + left in one fused multiply-add: the sum it stands for
// is an integer below 2^24, so floats hold it and its division by 65536 exactly and the
// truncation is the shift's. The last pixels, whose eight bytes would reach past the line, go
// through the plain loop.
__attribute__((target("avx2,fma"))) void expandWidthRGB8Avx2(const std::int32_t* flat, std::int32_t w,
                                                             std::int32_t sourceWidth, const std::uint8_t* src,
                                                             std::uint32_t* acc) {
    const __m256 inverse = _mm256_set1_ps(1.0f / 65536.0f);
    const __m128i leftBytes = _mm_setr_epi8(0, 1, 2, 3, 8, 9, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i rightBytes = _mm_setr_epi8(3, 4, 5, 6, 11, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i weightLanes = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    const __m256i packLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    std::int32_t n = 0;
    // Both pixels' eight bytes inside the line; the pair's store of eight entries stays within the
    // accumulator (its three spare entries take the overrun of the last pair).
    for (; n + 1 < w && flat[2] + 3 <= sourceWidth; n += 2, flat += 4, acc += 6) {
        const __m128i pair = _mm_set_epi64x(
            [&] {
                std::int64_t q;
                std::memcpy(&q, src + std::size_t(flat[2]) * 3, 8);
                return q;
            }(),
            [&] {
                std::int64_t q;
                std::memcpy(&q, src + std::size_t(flat[0]) * 3, 8);
                return q;
            }());
        const __m256 l = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(pair, leftBytes)));
        const __m256 r = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(pair, rightBytes)));
        const __m256 wr = _mm256_mul_ps(
            _mm256_cvtepi32_ps(_mm256_permutevar8x32_epi32(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(flat))), weightLanes)),
            inverse);
        const __m256i v = _mm256_cvttps_epi32(_mm256_fmadd_ps(wr, _mm256_sub_ps(r, l), l));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc), _mm256_permutevar8x32_epi32(v, packLanes));
    }
    expandWidthLoop<std::uint8_t, 3, true>(flat, w - n, src, acc);
}

// The same into 16-bit accumulators, four destination pixels a step, two in each 128-bit half:
// with right + left = 65536 the quotient is left + floor(right x (right - left sample) / 65536),
// exact in 16-bit lanes. The signed high multiply takes the weight less 65536 when it is 32768 or
// more (it then counts from the right sample instead), and 65536 itself (a destination pixel on a
// source pixel) gives the right sample.
__attribute__((target("avx2"))) void expandWidthRGB8Avx2(const std::int32_t* flat, std::int32_t w,
                                                         std::int32_t sourceWidth, const std::uint8_t* src,
                                                         std::uint16_t* acc) {
    // A half holds two pixels' eight bytes from their left source pixel, at 0 and 8.
    const __m256i leftWords = _mm256_setr_epi8(0, -1, 1, -1, 2, -1, 8, -1, 9, -1, 10, -1, -1, -1, -1, -1, 0, -1, 1, -1,
                                               2, -1, 8, -1, 9, -1, 10, -1, -1, -1, -1, -1);
    const __m256i rightWords = _mm256_setr_epi8(3, -1, 4, -1, 5, -1, 11, -1, 12, -1, 13, -1, -1, -1, -1, -1, 3, -1, 4,
                                                -1, 5, -1, 11, -1, 12, -1, 13, -1, -1, -1, -1, -1);
    // The same pixels' weights in the four (index, weight) pairs of the flattened stream.
    const __m256i weightWords = _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 12, 13, 12, 13, 12, 13, -1, -1, -1, -1, 4, 5, 4, 5,
                                                 4, 5, 12, 13, 12, 13, 12, 13, -1, -1, -1, -1);
    const __m256i half = _mm256_set1_epi32(32767);
    std::int32_t n = 0;
    // All four pixels' eight bytes inside the line; the second half's store of eight entries
    // reaches two past the step (the accumulator's spare entries take those of the last step).
    for (; n + 3 < w && flat[6] + 3 <= sourceWidth; n += 4, flat += 8, acc += 12) {
        const auto bytes = [&](int k) {
            std::int64_t q;
            std::memcpy(&q, src + std::size_t(flat[2 * k]) * 3, 8);
            return q;
        };
        const __m256i pixels = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set_epi64x(bytes(1), bytes(0))),
                                                       _mm_set_epi64x(bytes(3), bytes(2)), 1);
        const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(flat));
        const __m256i weight = _mm256_shuffle_epi8(pairs, weightWords);
        const __m256i fromRight = _mm256_shuffle_epi8(_mm256_cmpgt_epi32(pairs, half), weightWords);
        const __m256i l = _mm256_shuffle_epi8(pixels, leftWords);
        const __m256i d = _mm256_sub_epi16(_mm256_shuffle_epi8(pixels, rightWords), l);
        const __m256i v =
            _mm256_add_epi16(_mm256_add_epi16(l, _mm256_and_si256(fromRight, d)), _mm256_mulhi_epi16(d, weight));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + 6), _mm256_extracti128_si256(v, 1));
    }
    expandWidthLoop<std::uint8_t, 3, true>(flat, w - n, src, acc);
}

// The same for 16-bit samples in 32-bit lanes: sixteen bytes from the left pixel hold both
// pixels' samples, and the sum right x wr + left x (65536 - wr) fits 32 bits and is exact.
__attribute__((target("avx2"))) void expandWidthRGB16Avx2(const std::int32_t* flat, std::int32_t w,
                                                          std::int32_t sourceWidth, const std::uint16_t* src,
                                                          std::uint32_t* acc) {
    const __m256i leftWords = _mm256_setr_epi8(0, 1, -1, -1, 2, 3, -1, -1, 4, 5, -1, -1, -1, -1, -1, -1, 0, 1, -1, -1,
                                               2, 3, -1, -1, 4, 5, -1, -1, -1, -1, -1, -1);
    const __m256i rightWords = _mm256_setr_epi8(6, 7, -1, -1, 8, 9, -1, -1, 10, 11, -1, -1, -1, -1, -1, -1, 6, 7, -1,
                                                -1, 8, 9, -1, -1, 10, 11, -1, -1, -1, -1, -1, -1);
    const __m256i weightLanes = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    const __m256i packLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const __m256i unit = _mm256_set1_epi32(static_cast<int>(kUnit));
    std::int32_t n = 0;
    for (; n + 1 < w && flat[2] + 3 <= sourceWidth; n += 2, flat += 4, acc += 6) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + std::size_t(flat[0]) * 3));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + std::size_t(flat[2]) * 3));
        const __m256i pair = _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
        const __m256i wr = _mm256_permutevar8x32_epi32(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(flat))), weightLanes);
        const __m256i sum =
            _mm256_add_epi32(_mm256_mullo_epi32(wr, _mm256_shuffle_epi8(pair, rightWords)),
                             _mm256_mullo_epi32(_mm256_sub_epi32(unit, wr), _mm256_shuffle_epi8(pair, leftWords)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc),
                            _mm256_permutevar8x32_epi32(_mm256_srli_epi32(sum, 16), packLanes));
    }
    expandWidthLoop<std::uint16_t, 3, true>(flat, w - n, src, acc);
}

// The width reduction of RGB a destination pixel at a time in four 32-bit lanes, a source pixel
// read as four samples (the fourth, the next pixel's first, is summed along and its lane dropped
// by the next pixel's store or left in the accumulator's spare entries). The same sums modulo
// 2^32 as reduceWidth; the pixels whose last source pixel ends the line are left to it. Returns
// the destination pixels done.
template <class T>
__attribute__((target("avx2"))) std::uint32_t reduceWidthRGBAvx2(const ZoomContext& c, const T* src,
                                                                 std::uint32_t* acc) {
    const std::uint32_t d = static_cast<std::uint32_t>(c.destinationWidth);
    const ReduceStep* t = steps(c.horizontalTable);
    const auto pixel = [src](std::int32_t k) __attribute__((target("avx2"))) {
        if constexpr (sizeof(T) == 1) {
            std::int32_t v;
            std::memcpy(&v, src + std::size_t(k) * 3, 4);
            return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(v));
        } else {
            return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + std::size_t(k) * 3)));
        }
    };
    const __m128i whole = _mm_set1_epi32(static_cast<int>(d));
    std::uint32_t i = 0;
    for (; i < d; ++i, acc += 3) {
        const ReduceStep st = t[i];
        const std::int32_t end = st.start + st.middleCount + (st.lastWeight ? 1 : 0);
        if (end + 1 >= c.sourceWidth) break;
        __m128i middle = _mm_setzero_si128();
        for (std::int32_t j = 1; j <= st.middleCount; ++j) middle = _mm_add_epi32(middle, pixel(st.start + j));
        __m128i sum = _mm_add_epi32(_mm_mullo_epi32(_mm_set1_epi32(st.firstWeight), pixel(st.start)),
                                    _mm_mullo_epi32(whole, middle));
        if (st.lastWeight)
            sum = _mm_add_epi32(sum,
                                _mm_mullo_epi32(_mm_set1_epi32(st.lastWeight), pixel(st.start + st.middleCount + 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc), sum);
    }
    return i;
}

bool haveAvx2() {
    static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"));
    return have;
}
#endif

template <class A>
void expandWidthRGB8(const std::int32_t* flat, std::int32_t w, std::int32_t sourceWidth, const std::uint8_t* src,
                     A* acc) {
#if ZOOM_X86
    if (haveAvx2()) return expandWidthRGB8Avx2(flat, w, sourceWidth, src, acc);
#endif
    (void)sourceWidth;
    expandWidthRGB8Loop(flat, w, src, acc);
}
ZOOM_CLONES void expandWidthRGB16(const std::int32_t* flat, std::int32_t w, const std::uint16_t* src,
                                  std::uint32_t* acc) {
    expandWidthLoop<std::uint16_t, 3, true>(flat, w, src, acc);
}

// A: the accumulator entry, 16 bits only for narrowAccumulators.
template <class T, int C, bool Shifted, class A = std::uint32_t>
void expandWidth(const ZoomContext& c, const T* src, A* acc) {
    if (c.sourceWidth == 1) {
        // Copies of the single pixel.
        for (std::int32_t n = 0; n < c.destinationWidth; ++n, acc += C)
            for (int ch = 0; ch < C; ++ch) acc[ch] = static_cast<A>(Shifted ? src[ch] : std::uint32_t{src[ch]} * kUnit);
        return;
    }
    const std::int32_t* flat = flatExpansion(c);
    if constexpr (C == 3 && Shifted) {
        if constexpr (sizeof(T) == 1)
            return expandWidthRGB8(flat, c.destinationWidth, c.sourceWidth, src, acc);
        else {
#if ZOOM_X86
            if (haveAvx2()) return expandWidthRGB16Avx2(flat, c.destinationWidth, c.sourceWidth, src, acc);
#endif
            return expandWidthRGB16(flat, c.destinationWidth, src, acc);
        }
    }
    expandWidthLoop<T, C, Shifted>(flat, c.destinationWidth, src, acc);
}

template <class T, int C>
void zoomWidth(const ZoomContext& c, const void* line, std::uint32_t* acc) {
    const auto* src = static_cast<const T*>(line);
    const std::size_t n = std::size_t(c.destinationWidth) * C;
    if (c.destinationWidth < c.sourceWidth) {
        std::uint32_t done = 0;
#if ZOOM_X86
        if constexpr (C == 3)
            if (haveAvx2()) done = reduceWidthRGBAvx2(c, src, acc);
#endif
        reduceWidth<T, C>(c, src, acc, done);
    } else if (c.destinationWidth > c.sourceWidth) {
        if (c.horizontalDivisor == kUnit) {
            expandWidth<T, C, true>(c, src, acc);
            return;
        }
        expandWidth<T, C, false>(c, src, acc);
    } else
        for (std::size_t i = 0; i < n; ++i) acc[i] = src[i];
    if (c.horizontalDivisor == kUnit) {
        for (std::size_t i = 0; i < n; ++i) acc[i] >>= 16;
    } else if (c.horizontalDivisor > 1) {
        const Divisor divide(c.horizontalDivisor);
        for (std::size_t i = 0; i < n; ++i) acc[i] = static_cast<std::uint32_t>(divide(acc[i]));
    }
}

void _kImg_ZoomWidthGray(const ZoomContext& c, const void* line, std::uint32_t* acc) {
    if (wide(c))
        zoomWidth<std::uint16_t, 1>(c, line, acc);
    else
        zoomWidth<std::uint8_t, 1>(c, line, acc);
}

void _kImg_ZoomWidthRGB(const ZoomContext& c, const void* line, std::uint32_t* acc) {
    if (wide(c))
        zoomWidth<std::uint16_t, 3>(c, line, acc);
    else
        zoomWidth<std::uint8_t, 3>(c, line, acc);
}

// kImg_ZoomWidth for narrowAccumulators.
void zoomWidthNarrow(const ZoomContext& c, const void* line, std::uint16_t* acc) {
    const auto* src = static_cast<const std::uint8_t*>(line);
    if (samplesOf(c) == 3)
        expandWidth<std::uint8_t, 3, true>(c, src, acc);
    else
        expandWidth<std::uint8_t, 1, true>(c, src, acc);
}

void freeContext(ZoomContext* c) {
    if (!c) return;
    std::free(c->horizontalTable);
    std::free(c->verticalTable);
    std::free(c->accumulators[0]);
    std::free(c->accumulators[1]);
    std::free(c);
}

// sum = w x line, or sum += w x line; halved products when the sums would not fit.
void weigh(const ZoomContext& c, std::uint32_t* sum, const std::uint32_t* line, std::uint32_t w, bool add) {
    const std::size_t n = static_cast<std::size_t>(c.lineSamples);
    if (c.halveSums) {
        for (std::size_t i = 0; i < n; ++i) sum[i] = (add ? sum[i] : 0) + w * line[i] / 2;
    } else if (add) {
        for (std::size_t i = 0; i < n; ++i) sum[i] += w * line[i];
    } else {
        for (std::size_t i = 0; i < n; ++i) sum[i] = w * line[i];
    }
}

// One source line into the vertical reduction; true when a destination line is complete.
bool reduceHeight(ZoomContext& c, const void* line) {
    const ReduceStep* t = steps(c.verticalTable);
    const std::uint32_t d = static_cast<std::uint32_t>(c.destinationHeight);
    std::uint32_t* sum = c.accumulators[0];
    std::uint32_t* scratch = c.accumulators[1];
    if (c.pendingFirst == 0 && c.pendingMiddle == 0 && c.pendingLast == 0) {
        const ReduceStep s = t[c.linesRead];
        c.pendingFirst = static_cast<std::uint32_t>(s.firstWeight);
        c.pendingMiddle = s.middleCount;
        c.pendingLast = s.lastWeight;
    }
    for (;;) {
        if (!c.carryLine) kImg_ZoomWidth(&c, line, scratch);
        if (c.pendingFirst) {
            weigh(c, sum, scratch, c.pendingFirst, false);
            c.pendingFirst = 0;
            if (c.carryLine) {
                // The carried line has started this destination line; the incoming one follows.
                c.carryLine = 0;
                continue;
            }
        } else if (c.pendingMiddle) {
            weigh(c, sum, scratch, d, true);
            --c.pendingMiddle;
        } else if (c.pendingLast) {
            weigh(c, sum, scratch, static_cast<std::uint32_t>(c.pendingLast), true);
            c.pendingLast = 0;
            if (static_cast<std::uint32_t>(t[c.linesRead + 1].firstWeight) != d) c.carryLine = 1;
        }
        break;
    }
    return c.pendingFirst == 0 && c.pendingMiddle == 0 && c.pendingLast == 0;
}

// A line of the vertical expansion with the division by 65536 left for this pass. The width pass
// has already brought every byte sample to its scale (0 .. 255): each product and the sum stay
// below 2^24, so floats hold them and the division exactly, and float multiplies vectorise on
// every x86-64, unlike 32-bit integer ones.
ZOOM_CLONES void blendBytes(std::uint8_t* out, const std::uint32_t* a, const std::uint32_t* b, std::size_t n,
                            std::uint32_t right, std::uint32_t left) {
    const float r = static_cast<float>(right), l = static_cast<float>(left);
    constexpr float kInverse = 1.0f / 65536.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const float sum = r * static_cast<float>(static_cast<std::int32_t>(a[i])) +
                          l * static_cast<float>(static_cast<std::int32_t>(b[i]));
        out[i] = static_cast<std::uint8_t>(static_cast<std::int32_t>(sum * kInverse));
    }
}

#if ZOOM_X86
// blendBytes thirty-two samples a step, the weights divided by 65536 beforehand (exactly: powers
// of two) so that one multiply and one fused multiply-add give the quotient, and the samples
// packed to bytes without masking (they are byte values already). The rest of the line goes
// through blendBytes.
__attribute__((target("avx2,fma"))) void blendBytesAvx2(std::uint8_t* out, const std::uint32_t* a,
                                                        const std::uint32_t* b, std::size_t n, std::uint32_t right,
                                                        std::uint32_t left) {
    const __m256 r = _mm256_set1_ps(static_cast<float>(right) / 65536.0f);
    const __m256 l = _mm256_set1_ps(static_cast<float>(left) / 65536.0f);
    const auto quotient = [&](std::size_t i) __attribute__((target("avx2,fma"))) {
        const __m256 x = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)));
        const __m256 y = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)));
        return _mm256_cvttps_epi32(_mm256_fmadd_ps(r, x, _mm256_mul_ps(l, y)));
    };
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i low = _mm256_packus_epi32(quotient(i), quotient(i + 8));
        const __m256i high = _mm256_packus_epi32(quotient(i + 16), quotient(i + 24));
        const __m256i bytes =
            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
    }
    blendBytes(out + i, a + i, b + i, n - i, right, left);
}
#endif

// The same from 16-bit accumulators, exactly in integers: the blend is
// b + floor(right x (a - b) / 65536), formed as in the 16-bit expandWidthRGB8Avx2.
ZOOM_CLONES void blendBytes(std::uint8_t* out, const std::uint16_t* a, const std::uint16_t* b, std::size_t n,
                            std::uint32_t right, std::uint32_t left) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((right * a[i] + left * b[i]) >> 16);
}

#if ZOOM_X86
__attribute__((target("avx2"))) void blendBytesAvx2(std::uint8_t* out, const std::uint16_t* a, const std::uint16_t* b,
                                                    std::size_t n, std::uint32_t right, std::uint32_t left) {
    const __m256i weight = _mm256_set1_epi16(static_cast<std::int16_t>(right & 0xFFFF));
    const bool fromA = right >= 32768;
    const auto quotient = [&](std::size_t i) __attribute__((target("avx2"))) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        return _mm256_add_epi16(fromA ? x : y, _mm256_mulhi_epi16(_mm256_sub_epi16(x, y), weight));
    };
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(quotient(i), quotient(i + 16)), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
    }
    blendBytes(out + i, a + i, b + i, n - i, right, left);
}
#endif

// The same for 16-bit samples: the two weights add up to 65536 and each sample is below 65536, so
// the sum fits 32 bits and the division is the shift.
ZOOM_CLONES void blendWords(std::uint16_t* out, const std::uint32_t* a, const std::uint32_t* b, std::size_t n,
                            std::uint32_t right, std::uint32_t left) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint16_t>((right * a[i] + left * b[i]) >> 16);
}

template <class T, bool Expanding, class A = std::uint32_t>
void readSamples(const ZoomContext& c, T* out, std::size_t pixelStep, const A* a, const A* b, std::uint32_t left,
                 std::uint32_t right) {
    const int samples = samplesOf(c);
    const Divisor divide(c.verticalDivisor);
    const std::uint64_t scale = c.halveSums ? 2 : 1;
    auto* bytes = reinterpret_cast<std::uint8_t*>(out);
    const bool packed = pixelStep == std::size_t(samples) * sizeof(T);
    const std::size_t n = std::size_t(c.destinationWidth) * samples;
    const auto value = [&](std::size_t i) -> T {
        if constexpr (Expanding)
            return static_cast<T>(divide(std::uint64_t{right} * a[i] + std::uint64_t{left} * b[i]));
        else
            return static_cast<T>(divide(std::uint64_t{a[i]} * scale));
    };
    if (packed) {
        T* px = out;
        if constexpr (Expanding) {
            if (c.verticalDivisor == kUnit) {
                if constexpr (sizeof(T) == 1) {
#if ZOOM_X86
                    if (haveAvx2()) return blendBytesAvx2(px, a, b, n, right, left);
#endif
                    blendBytes(px, a, b, n, right, left);
                } else if constexpr (sizeof(A) == 4)
                    blendWords(px, a, b, n, right, left);
                return;
            }
        }
        for (std::size_t i = 0; i < n; ++i) px[i] = value(i);
        return;
    }
    std::size_t i = 0;
    for (std::int32_t p = 0; p < c.destinationWidth; ++p, bytes += pixelStep) {
        T* px = reinterpret_cast<T*>(bytes);
        for (int ch = 0; ch < samples; ++ch, ++i) px[ch] = value(i);
    }
}

template <class T>
void readLine(ZoomContext& c, void* out, std::size_t pixelStep) {
    if (c.destinationHeight > c.sourceHeight) {
        const std::uint32_t* a = c.accumulators[c.currentAccumulator];
        const std::uint32_t* b = c.accumulators[1 - c.currentAccumulator];
        const auto left = static_cast<std::uint32_t>(c.verticalTable[c.verticalPosition]);
        const auto right = static_cast<std::uint32_t>(c.verticalTable[c.verticalPosition + 1]);
        c.verticalPosition += 2;
        if constexpr (sizeof(T) == 1)
            if (narrowAccumulators(c))
                return readSamples<T, true>(c, static_cast<T*>(out), pixelStep,
                                            reinterpret_cast<const std::uint16_t*>(a),
                                            reinterpret_cast<const std::uint16_t*>(b), left, right);
        readSamples<T, true>(c, static_cast<T*>(out), pixelStep, a, b, left, right);
    } else {
        readSamples<T, false>(c, static_cast<T*>(out), pixelStep, c.accumulators[0],
                              static_cast<const std::uint32_t*>(nullptr), 0, 0);
    }
}

std::int32_t read(void* handle, void* line, std::size_t pixelStep, std::int32_t* ready) {
    auto* c = static_cast<ZoomContext*>(handle);
    // Nothing ready (or everything read): nothing is written and no count changes.
    if (!c || !line || c->linesReady <= 0 || c->linesRead >= c->destinationHeight) return 0;
    if (wide(*c))
        readLine<std::uint16_t>(*c, line, pixelStep);
    else
        readLine<std::uint8_t>(*c, line, pixelStep);
    ++c->linesRead;
    --c->linesReady;
    if (ready) *ready = c->linesReady;
    return 0;
}

}  // namespace

extern "C" {

void CalcReduceParam(std::int32_t* table, std::int32_t destination, std::int32_t source) {
    const std::uint64_t d = static_cast<std::uint64_t>(destination), s = static_cast<std::uint64_t>(source);
    auto* out = reinterpret_cast<ReduceStep*>(table);
    for (std::uint64_t i = 0; i <= d; ++i) {
        const std::uint64_t at = i * s;
        const std::uint64_t first = d - at % d, last = (at + s) % d;
        out[i].start = static_cast<std::int32_t>(at / d);
        out[i].firstWeight = static_cast<std::int32_t>(first);
        out[i].lastWeight = static_cast<std::int32_t>(last);
        out[i].middleCount = static_cast<std::int32_t>((s - first - last) / d);
    }
    // The entry past the last destination line only tells that nothing carries over.
    out[d].middleCount = 0;
    out[d].lastWeight = 0;
}

void CalcExpandParam(std::int32_t* table, std::int32_t destination, std::int32_t source) {
    const std::int64_t d = destination, s = source;
    std::int32_t* t = table;
    if (s == 1) {
        *t++ = destination;
        for (std::int64_t i = 0; i < d; ++i) *t++ = 0, *t++ = static_cast<std::int32_t>(kUnit);
        return;
    }
    *t++ = 0;  // source 0 closes nothing
    std::int32_t* count = t++;
    *count = 1;  // source 1 closes destination 0, which lies on source 0
    *t++ = static_cast<std::int32_t>(kUnit), *t++ = 0;
    std::int64_t seen = 0;
    std::int64_t opened = 2;  // sources whose count is in the stream
    for (std::int64_t i = 1; i < d; ++i) {
        const std::int64_t b = i * (s - 1), f = b / (d - 1), e = b % (d - 1);
        if (e != 0 && f > seen) {
            // Sources up to f close nothing more; f + 1 opens the next count.
            while (opened < f + 1) {
                *t++ = 0;
                ++opened;
            }
            count = t++;
            *count = 0;
            ++opened;
            seen = f;
        }
        ++*count;
        if (e == 0) {
            *t++ = 0, *t++ = static_cast<std::int32_t>(kUnit);
        } else {
            const auto w = static_cast<std::int32_t>(e * kUnit / (d - 1));
            *t++ = static_cast<std::int32_t>(kUnit) - w, *t++ = w;
        }
    }
    while (opened < s) {
        *t++ = 0;
        ++opened;
    }
}

void kImg_ZoomWidth(const ZoomContext* c, const void* line, std::uint32_t* accumulator) {
    if (samplesOf(*c) == 3)
        _kImg_ZoomWidthRGB(*c, line, accumulator);
    else
        _kImg_ZoomWidthGray(*c, line, accumulator);
}

std::int32_t kImg_ZoomOpen(void** handle, std::int32_t destinationWidth, std::int32_t destinationHeight,
                           std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t bitsPerPixel) {
    if (!handle) return kZoomBadSize;
    *handle = nullptr;
    if (destinationWidth <= 0 || destinationHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return kZoomBadSize;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 48) return kZoomBadSize;
    auto* c = static_cast<ZoomContext*>(std::calloc(1, sizeof(ZoomContext)));
    if (!c) return kZoomNoMemory;
    c->bitsPerPixel = bitsPerPixel;
    c->sourceWidth = sourceWidth, c->sourceHeight = sourceHeight;
    c->destinationWidth = destinationWidth, c->destinationHeight = destinationHeight;
    c->lineSamples = destinationWidth * samplesOf(*c);
    const std::size_t tableWords = 4;
    const std::size_t flatWords = flattened(destinationWidth, sourceWidth) ? 2 * std::size_t(destinationWidth) : 0;
    c->horizontalTable = static_cast<std::int32_t*>(
        std::calloc((std::size_t(destinationWidth) + 1) * tableWords + flatWords, sizeof(std::int32_t)));
    c->verticalTable =
        static_cast<std::int32_t*>(std::calloc(std::size_t(destinationHeight) + 1, tableWords * sizeof(std::int32_t)));
    for (auto& a : c->accumulators)
        a = static_cast<std::uint32_t*>(std::calloc(std::size_t(destinationWidth) * 3 + 3, sizeof(std::uint32_t)));
    if (!c->horizontalTable || !c->verticalTable || !c->accumulators[0] || !c->accumulators[1]) {
        freeContext(c);
        return kZoomNoMemory;
    }
    const auto axis = [](std::int32_t* table, std::int32_t d, std::int32_t s) -> std::uint32_t {
        if (d < s) {
            CalcReduceParam(table, d, s);
            return static_cast<std::uint32_t>(s);
        }
        if (d > s) {
            CalcExpandParam(table, d, s);
            return kUnit;
        }
        return 1;
    };
    std::uint32_t h = axis(c->horizontalTable, destinationWidth, sourceWidth);
    if (flattened(destinationWidth, sourceWidth)) flattenExpansion(*c);
    std::uint32_t v = axis(c->verticalTable, destinationHeight, sourceHeight);
    const std::uint64_t limit = wide(*c) ? 65536 : 16777216;
    if (h > limit) {
        freeContext(c);
        return kZoomOverflow;
    }
    const std::uint64_t product = std::uint64_t{h} * v;
    if (product >= 1 && product <= limit) {
        h = 1;
        v = static_cast<std::uint32_t>(product);
    }
    c->horizontalDivisor = h;
    c->verticalDivisor = v;
    c->halveSums = destinationHeight < sourceHeight && sourceHeight > 65536 ? 1 : 0;
    *handle = c;
    return 0;
}

std::int32_t kImg_ZoomSend(void* handle, const void* line, std::int32_t* ready) {
    auto* c = static_cast<ZoomContext*>(handle);
    // Past the source height there is nothing to take: nothing is written, no count changes.
    if (!c || !line || c->linesSent >= c->sourceHeight) return 0;
    if (c->destinationHeight == c->sourceHeight) {
        kImg_ZoomWidth(c, line, c->accumulators[0]);
        c->linesReady = 1;
    } else if (c->destinationHeight > c->sourceHeight) {
        // Lines a caller left unread are passed over, so that the stream stays in step.
        c->verticalPosition += 2 * c->linesReady;
        c->linesRead += c->linesReady;
        const std::int32_t next = 1 - c->currentAccumulator;
        if (narrowAccumulators(*c))
            zoomWidthNarrow(*c, line, reinterpret_cast<std::uint16_t*>(c->accumulators[next]));
        else
            kImg_ZoomWidth(c, line, c->accumulators[next]);
        c->currentAccumulator = next;
        c->linesReady = c->verticalTable[c->verticalPosition++];
    } else {
        if (c->linesRead >= c->destinationHeight) return 0;
        c->linesReady = reduceHeight(*c, line) ? 1 : 0;
    }
    ++c->linesSent;
    if (ready) *ready = c->linesReady;
    return 0;
}

std::int32_t kImg_ZoomRead(void* handle, void* line, std::int32_t* ready) {
    const auto* c = static_cast<const ZoomContext*>(handle);
    const std::size_t step = c ? std::size_t(samplesOf(*c)) * (wide(*c) ? 2 : 1) : 0;
    return read(handle, line, step, ready);
}

std::int32_t kImg_ZoomRead2(void* handle, void* line, std::int32_t pixelStep, std::int32_t* ready) {
    return read(handle, line, static_cast<std::size_t>(pixelStep), ready);
}

std::int32_t kImg_ZoomClose(void** handle) {
    if (!handle) return 0;
    freeContext(static_cast<ZoomContext*>(*handle));
    *handle = nullptr;
    return 0;
}

}  // extern "C"
