#include "filters/crop_geometry/rotate/rotate_transpose.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QL_ROTATE_X86 1
#define QL_ROTATE_AVX2 __attribute__((target("avx2")))
#define QL_ROTATE_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))
#define QL_ROTATE_VBMI __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#endif

namespace rotate_kernels {
namespace {

using Index = std::int64_t;

std::atomic<Form> gWidestForm{Form::avx512};

// Pixel by pixel: the plain form, and the rows and pixels the blocks leave at the edges.
template <std::size_t P>
void transposePixelwise(const std::uint8_t* src, std::ptrdiff_t srcStride, std::uint8_t* dst, std::ptrdiff_t dstStride,
                        Index rows, Index cols) {
    for (Index c = 0; c < cols; ++c) {
        std::uint8_t* line = dst + c * dstStride;
        const std::uint8_t* from = src + c * Index{P};
        for (Index r = 0; r < rows; ++r) std::memcpy(line + r * Index{P}, from + r * srcStride, P);
    }
}

// Asks for the source rows of the next tile while this one is turned: its rows are too many
// streams for the processor to follow by itself.
template <Index Bytes>
inline __attribute__((always_inline)) void prefetchTile(const std::uint8_t* from, std::ptrdiff_t srcStride,
                                                        Index rows) {
    for (Index r = 0; r < rows; ++r)
        for (Index b = 0; b < Bytes; b += 64) __builtin_prefetch(from + r * srcStride + b);
}

// Blocks of K::rows source rows by K::cols pixels, tile by tile (K::tileRows by K::tileCols: the
// tile's source lines and its turned lines stay in the cache). A tile's blocks write into a
// small buffer of the tile's turned lines, which then go out whole: the destination lines of a
// tile lie a line apart and, when the line is a multiple of the page, fall into one cache set, so
// that writing a block's short pieces straight into them misses the cache at every piece. The
// buffer lies on the stack (32 KB at most). What the blocks leave at the bottom and the right goes
// pixel by pixel.
template <class K>
inline __attribute__((always_inline)) void walkTiles(const std::uint8_t* src, std::ptrdiff_t srcStride,
                                                     std::uint8_t* dst, std::ptrdiff_t dstStride, Index rows,
                                                     Index cols) {
    constexpr Index P = K::pixel, R = K::rows, C = K::cols, kTileRows = K::tileRows, kTileCols = K::tileCols,
                    kStageLine = kTileRows * P;
    static_assert(kTileRows % R == 0 && kTileCols % C == 0, "tiles hold whole blocks");
    alignas(64) std::uint8_t stage[kTileCols * kStageLine];
    const Index fullRows = rows - rows % R, fullCols = cols - cols % C;
    for (Index r0 = 0; r0 < fullRows; r0 += kTileRows) {
        const Index tr = std::min(kTileRows, fullRows - r0);
        for (Index c0 = 0; c0 < fullCols; c0 += kTileCols) {
            const Index tc = std::min(kTileCols, fullCols - c0);
            const std::uint8_t* from = src + r0 * srcStride + c0 * P;
            if (c0 + kTileCols < fullCols) prefetchTile<kTileCols * P>(from + kTileCols * P, srcStride, tr);
            for (Index c = 0; c < tc; c += C)
                for (Index r = 0; r < tr; r += R)
                    K::block(from + r * srcStride + c * P, srcStride, stage + c * kStageLine + r * P, kStageLine);
            std::uint8_t* to = dst + c0 * dstStride + r0 * P;
            if (tr == kTileRows) {
                for (Index c = 0; c < tc; ++c) std::memcpy(to + c * dstStride, stage + c * kStageLine, kStageLine);
            } else {
                for (Index c = 0; c < tc; ++c) std::memcpy(to + c * dstStride, stage + c * kStageLine, tr * P);
            }
        }
    }
    if (fullCols < cols)
        transposePixelwise<K::pixel>(src + fullCols * P, srcStride, dst + fullCols * dstStride, dstStride, rows,
                                     cols - fullCols);
    if (fullRows < rows)
        transposePixelwise<K::pixel>(src + fullRows * srcStride, srcStride, dst + fullRows * P, dstStride,
                                     rows - fullRows, fullCols);
}

// The plain form's block: 8 by 8 pixels, one at a time.
template <std::size_t P>
struct PixelBlock {
    static constexpr std::size_t pixel = P;
    static constexpr Index rows = 8, cols = 8, tileRows = 64, tileCols = 64;
    static inline __attribute__((always_inline)) void block(const std::uint8_t* src, std::ptrdiff_t srcStride,
                                                            std::uint8_t* dst, std::ptrdiff_t dstStride) {
        transposePixelwise<P>(src, srcStride, dst, dstStride, rows, cols);
    }
};

template <std::size_t P>
void transposePlain(const std::uint8_t* src, std::ptrdiff_t srcStride, std::uint8_t* dst, std::ptrdiff_t dstStride,
                    Index rows, Index cols) {
    walkTiles<PixelBlock<P>>(src, srcStride, dst, dstStride, rows, cols);
}

#ifdef QL_ROTATE_X86

// ---- 1 and 2 bytes: interleaves within 16-byte lanes ------------------------------------------
// A lane holds n = 16 / P pixels of a row. Interleaving row i with row i + n/2, pixel by pixel,
// moves the top bit of the row number to the bottom of the pixel number; log2(n) such rounds
// transpose every lane, and register j's lane L then holds source column L * n + j.

// The vectors pass by reference: the blocks that call these are inlined into functions of the
// same target, and no vector crosses a call by value in a function compiled for less.
struct Sse2 {
    using V = __m128i;
    static constexpr Index lanes = 1;
    static void load(V& v, const std::uint8_t* p) { v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    template <std::size_t P>
    static void interleave(V& low, V& high, const V& a, const V& b) {
        low = P == 1 ? _mm_unpacklo_epi8(a, b) : _mm_unpacklo_epi16(a, b);
        high = P == 1 ? _mm_unpackhi_epi8(a, b) : _mm_unpackhi_epi16(a, b);
    }
    static void storeLanes(std::uint8_t* d, std::ptrdiff_t, const V& v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
    }
};

struct Avx2 {
    using V = __m256i;
    static constexpr Index lanes = 2;
    QL_ROTATE_AVX2 static void load(V& v, const std::uint8_t* p) {
        v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    template <std::size_t P>
    QL_ROTATE_AVX2 static void interleave(V& low, V& high, const V& a, const V& b) {
        low = P == 1 ? _mm256_unpacklo_epi8(a, b) : _mm256_unpacklo_epi16(a, b);
        high = P == 1 ? _mm256_unpackhi_epi8(a, b) : _mm256_unpackhi_epi16(a, b);
    }
    QL_ROTATE_AVX2 static void storeLanes(std::uint8_t* d, std::ptrdiff_t step, const V& v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + step), _mm256_extracti128_si256(v, 1));
    }
};

struct Avx512 {
    using V = __m512i;
    static constexpr Index lanes = 4;
    QL_ROTATE_AVX512 static void load(V& v, const std::uint8_t* p) { v = _mm512_loadu_si512(p); }
    template <std::size_t P>
    QL_ROTATE_AVX512 static void interleave(V& low, V& high, const V& a, const V& b) {
        low = P == 1 ? _mm512_unpacklo_epi8(a, b) : _mm512_unpacklo_epi16(a, b);
        high = P == 1 ? _mm512_unpackhi_epi8(a, b) : _mm512_unpackhi_epi16(a, b);
    }
    // A lane by a shuffle of the vector's own type: the extracting intrinsics start from an
    // undefined value, which the compiler takes for an uninitialised one.
    template <int L>
    QL_ROTATE_AVX512 static __m128i lane(const V& v) {
        return __builtin_shufflevector(v, v, 2 * L, 2 * L + 1);
    }
    QL_ROTATE_AVX512 static void storeLanes(std::uint8_t* d, std::ptrdiff_t step, const V& v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), lane<0>(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + step), lane<1>(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * step), lane<2>(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * step), lane<3>(v));
    }
};

template <class T, std::size_t P>
struct LaneBlock {
    static constexpr std::size_t pixel = P;
    static constexpr Index rows = 16 / P, cols = rows * T::lanes, tileRows = 256, tileCols = 64;
    static constexpr int rounds = P == 1 ? 4 : 3;
    static inline __attribute__((always_inline)) void block(const std::uint8_t* src, std::ptrdiff_t srcStride,
                                                            std::uint8_t* dst, std::ptrdiff_t dstStride) {
        typename T::V a[rows], b[rows];
#pragma GCC unroll 16
        for (Index i = 0; i < rows; ++i) T::load(a[i], src + i * srcStride);
#pragma GCC unroll 4
        for (int round = 0; round < rounds; ++round) {
#pragma GCC unroll 8
            for (Index i = 0; i < rows / 2; ++i)
                T::template interleave<P>(b[2 * i], b[2 * i + 1], a[i], a[i + rows / 2]);
#pragma GCC unroll 16
            for (Index i = 0; i < rows; ++i) a[i] = b[i];
        }
#pragma GCC unroll 16
        for (Index j = 0; j < rows; ++j) T::storeLanes(dst + j * dstStride, rows * dstStride, a[j]);
    }
};

template <std::size_t P>
void transposeSse2(const std::uint8_t* src, std::ptrdiff_t srcStride, std::uint8_t* dst, std::ptrdiff_t dstStride,
                   Index rows, Index cols) {
    walkTiles<LaneBlock<Sse2, P>>(src, srcStride, dst, dstStride, rows, cols);
}

template <std::size_t P>
QL_ROTATE_AVX2 void transposeAvx2(const std::uint8_t* src, std::ptrdiff_t srcStride, std::uint8_t* dst,
                                  std::ptrdiff_t dstStride, Index rows, Index cols) {
    walkTiles<LaneBlock<Avx2, P>>(src, srcStride, dst, dstStride, rows, cols);
}

template <std::size_t P>
QL_ROTATE_AVX512 void transposeAvx512(const std::uint8_t* src, std::ptrdiff_t srcStride, std::uint8_t* dst,
                                      std::ptrdiff_t dstStride, Index rows, Index cols) {
    walkTiles<LaneBlock<Avx512, P>>(src, srcStride, dst, dstStride, rows, cols);
}

// ---- 3 and 6 bytes: byte permutes over whole rows of a block ----------------------------------
// A block of n rows by n pixels (16 of 3 bytes, 8 of 6: 48 bytes a row) in n registers, the same
// interleave as above made of whole pixels by permutes across the register.

template <std::size_t P>
struct PermuteIndex {
    static constexpr Index n = P == 6 ? 8 : 16;
    // [0]: pixel k of the first and the second row to pixels 2k and 2k + 1 (k < n/2); [1]: the
    // same for pixels n/2 + k.
    alignas(64) std::uint8_t select[2][64] = {};
    constexpr PermuteIndex() {
        for (int half = 0; half < 2; ++half)
            for (Index q = 0; q < n; ++q)
                for (Index j = 0; j < Index{P}; ++j)
                    select[half][q * Index{P} + j] =
                        static_cast<std::uint8_t>((q % 2) << 6 | ((q / 2 + half * n / 2) * Index{P} + j));
    }
};

template <std::size_t P>
struct PermuteBlock {
    static constexpr std::size_t pixel = P;
    static constexpr Index rows = PermuteIndex<P>::n, cols = rows, tileRows = 128, tileCols = P == 6 ? 32 : 64;
    static constexpr int rounds = P == 6 ? 3 : 4;
    static constexpr __mmask64 kRowMask = (std::uint64_t{1} << (cols * Index{P})) - 1;
    static constexpr PermuteIndex<P> kIndex{};
    QL_ROTATE_VBMI static void block(const std::uint8_t* src, std::ptrdiff_t srcStride, std::uint8_t* dst,
                                     std::ptrdiff_t dstStride) {
        const __m512i low = _mm512_load_si512(kIndex.select[0]), high = _mm512_load_si512(kIndex.select[1]);
        __m512i a[rows], b[rows];
#pragma GCC unroll 16
        for (Index i = 0; i < rows; ++i) a[i] = _mm512_maskz_loadu_epi8(kRowMask, src + i * srcStride);
#pragma GCC unroll 4
        for (int round = 0; round < rounds; ++round) {
#pragma GCC unroll 8
            for (Index i = 0; i < rows / 2; ++i) {
                b[2 * i] = _mm512_permutex2var_epi8(a[i], low, a[i + rows / 2]);
                b[2 * i + 1] = _mm512_permutex2var_epi8(a[i], high, a[i + rows / 2]);
            }
#pragma GCC unroll 16
            for (Index i = 0; i < rows; ++i) a[i] = b[i];
        }
#pragma GCC unroll 16
        for (Index j = 0; j < rows; ++j) {
            _mm512_mask_storeu_epi8(dst + j * dstStride, kRowMask, a[j]);
        }
    }
};

template <std::size_t P>
QL_ROTATE_VBMI void transposeVbmi(const std::uint8_t* src, std::ptrdiff_t srcStride, std::uint8_t* dst,
                                  std::ptrdiff_t dstStride, Index rows, Index cols) {
    walkTiles<PermuteBlock<P>>(src, srcStride, dst, dstStride, rows, cols);
}

// ---- 3 and 6 bytes with AVX2: pixels widened to 4 or 8 bytes in each lane --------------------
// A block of 8 rows by 8 pixels of 3 bytes, or 4 by 4 of 6 bytes (24 bytes a row): each row's
// halves go to the two lanes and are widened there, the words are transposed, then narrowed back.

template <std::size_t P>
struct WidenBlock {
    static constexpr std::size_t pixel = P;
    static constexpr Index rows = P == 6 ? 4 : 8, cols = rows, tileRows = 128, tileCols = P == 6 ? 32 : 64;
    // Bytes 0 to 11 of the lane into 4-byte pixels (3 bytes) or 8-byte pixels (6 bytes); 0x80 clears.
    QL_ROTATE_AVX2 static __m256i widenIndex() {
        if constexpr (P == 3)
            return _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, 0, 1, 2, -128, 3, 4,
                                    5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
        else
            return _mm256_setr_epi8(0, 1, 2, 3, 4, 5, -128, -128, 6, 7, 8, 9, 10, 11, -128, -128, 0, 1, 2, 3, 4, 5,
                                    -128, -128, 6, 7, 8, 9, 10, 11, -128, -128);
    }
    QL_ROTATE_AVX2 static __m256i narrowIndex() {
        if constexpr (P == 3)
            return _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128, 0, 1, 2, 4, 5, 6, 8,
                                    9, 10, 12, 13, 14, -128, -128, -128, -128);
        else
            return _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -128, -128, -128, -128, 0, 1, 2, 3, 4, 5, 8,
                                    9, 10, 11, 12, 13, -128, -128, -128, -128);
    }
    QL_ROTATE_AVX2 static void block(const std::uint8_t* src, std::ptrdiff_t srcStride, std::uint8_t* dst,
                                     std::ptrdiff_t dstStride) {
        // Rows of 24 bytes: six words, loaded without reading past them.
        const __m256i rowWords = _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, 0, 0);
        const __m256i halves = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6),
                      packed = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
        const __m256i widen = widenIndex(), narrow = narrowIndex();
        __m256i r[8];
#pragma GCC unroll 8
        for (Index i = 0; i < rows; ++i) {
            const __m256i v = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i * srcStride), rowWords);
            r[i] = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(v, halves), widen);
        }
        __m256i c[8];
        if constexpr (P == 3) {
            __m256i t[8], u[8];
#pragma GCC unroll 4
            for (int i = 0; i < 4; ++i) {
                t[2 * i] = _mm256_unpacklo_epi32(r[2 * i], r[2 * i + 1]);
                t[2 * i + 1] = _mm256_unpackhi_epi32(r[2 * i], r[2 * i + 1]);
            }
#pragma GCC unroll 2
            for (int h = 0; h < 2; ++h) {
                u[4 * h] = _mm256_unpacklo_epi64(t[4 * h], t[4 * h + 2]);
                u[4 * h + 1] = _mm256_unpackhi_epi64(t[4 * h], t[4 * h + 2]);
                u[4 * h + 2] = _mm256_unpacklo_epi64(t[4 * h + 1], t[4 * h + 3]);
                u[4 * h + 3] = _mm256_unpackhi_epi64(t[4 * h + 1], t[4 * h + 3]);
            }
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j) {
                c[j] = _mm256_permute2x128_si256(u[j], u[j + 4], 0x20);
                c[j + 4] = _mm256_permute2x128_si256(u[j], u[j + 4], 0x31);
            }
        } else {
            const __m256i t0 = _mm256_unpacklo_epi64(r[0], r[1]), t1 = _mm256_unpackhi_epi64(r[0], r[1]);
            const __m256i t2 = _mm256_unpacklo_epi64(r[2], r[3]), t3 = _mm256_unpackhi_epi64(r[2], r[3]);
            c[0] = _mm256_permute2x128_si256(t0, t2, 0x20);
            c[1] = _mm256_permute2x128_si256(t1, t3, 0x20);
            c[2] = _mm256_permute2x128_si256(t0, t2, 0x31);
            c[3] = _mm256_permute2x128_si256(t1, t3, 0x31);
        }
#pragma GCC unroll 8
        for (Index j = 0; j < cols; ++j) {
            const __m256i v = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(c[j], narrow), packed);
            std::uint8_t* line = dst + j * dstStride;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line), _mm256_castsi256_si128(v));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(line + 16), _mm256_extracti128_si256(v, 1));
        }
    }
};

template <std::size_t P>
QL_ROTATE_AVX2 void transposeWidened(const std::uint8_t* src, std::ptrdiff_t srcStride, std::uint8_t* dst,
                                     std::ptrdiff_t dstStride, Index rows, Index cols) {
    walkTiles<WidenBlock<P>>(src, srcStride, dst, dstStride, rows, cols);
}

bool hasAvx2() {
    static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return have;
}
bool hasAvx512() {
    static const bool have =
        (__builtin_cpu_init(),
         __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"));
    return have;
}
bool hasBytePermutes() {
    static const bool have = hasAvx512() && __builtin_cpu_supports("avx512vbmi");
    return have;
}

#endif  // QL_ROTATE_X86

}  // namespace

Form limitFormsForTesting(Form widest) { return gWidestForm.exchange(widest); }

Form formFor(std::size_t p) {
#ifdef QL_ROTATE_X86
    const Form widest = gWidestForm.load(std::memory_order_relaxed);
    if (p == 3 || p == 6) {
        if (widest >= Form::avx512 && hasBytePermutes()) return Form::avx512;
        return widest >= Form::avx2 && hasAvx2() ? Form::avx2 : Form::plain;
    }
    if (widest >= Form::avx512 && hasAvx512()) return Form::avx512;
    if (widest >= Form::avx2 && hasAvx2()) return Form::avx2;
    return widest >= Form::sse2 ? Form::sse2 : Form::plain;
#else
    (void)p;
    return Form::plain;
#endif
}

void transpose(const std::uint8_t* src, std::ptrdiff_t srcStride, std::uint8_t* dst, std::ptrdiff_t dstStride,
               std::int64_t rows, std::int64_t cols, std::size_t p) {
    if (rows <= 0 || cols <= 0) return;
    switch (formFor(p)) {
#ifdef QL_ROTATE_X86
    case Form::sse2:
        if (p == 1) return transposeSse2<1>(src, srcStride, dst, dstStride, rows, cols);
        return transposeSse2<2>(src, srcStride, dst, dstStride, rows, cols);
    case Form::avx2:
        switch (p) {
        case 1: return transposeAvx2<1>(src, srcStride, dst, dstStride, rows, cols);
        case 2: return transposeAvx2<2>(src, srcStride, dst, dstStride, rows, cols);
        case 3: return transposeWidened<3>(src, srcStride, dst, dstStride, rows, cols);
        default: return transposeWidened<6>(src, srcStride, dst, dstStride, rows, cols);
        }
    case Form::avx512:
        switch (p) {
        case 1: return transposeAvx512<1>(src, srcStride, dst, dstStride, rows, cols);
        case 2: return transposeAvx512<2>(src, srcStride, dst, dstStride, rows, cols);
        case 3: return transposeVbmi<3>(src, srcStride, dst, dstStride, rows, cols);
        default: return transposeVbmi<6>(src, srcStride, dst, dstStride, rows, cols);
        }
#endif
    default:
        switch (p) {
        case 1: return transposePlain<1>(src, srcStride, dst, dstStride, rows, cols);
        case 2: return transposePlain<2>(src, srcStride, dst, dstStride, rows, cols);
        case 3: return transposePlain<3>(src, srcStride, dst, dstStride, rows, cols);
        default: return transposePlain<6>(src, srcStride, dst, dstStride, rows, cols);
        }
    }
}

}  // namespace rotate_kernels
