#include "filters/crop_geometry/fsh_table/fsh_table.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/sys/cpu.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define FSH_X86 1
#endif

namespace {

enum Owned { kCell1, kCell2, kCell3, kFraction1, kFraction2, kFraction3, kWidth1, kWidth2, kWidth3, kGrid, kLattice };

constexpr std::int32_t kOne = 1024;

FSHWORK* recordOf(void* const* handle) {
    if (!handle || !*handle) return nullptr;
    auto* w = static_cast<FSHWORK*>(*handle);
    return w->magic == kFSHMagic ? w : nullptr;
}

struct AxisRequest {
    std::uint16_t count;
    const std::uint16_t* grid;
};

// Builds axis `axis` (0..2) from its request: 0, -1 or -2. The tables stay owned by the record
// whatever happens.
std::int32_t buildAxis(FSHWORK& w, int axis, AxisRequest r, std::uint32_t entries, std::uint16_t inputBits,
                       bool fractions) {
    if (r.count < 2 || r.count > kFSHMaxGridCount) return -1;
    const std::uint16_t* grid = r.grid;
    if (!grid) {
        auto* uniform = static_cast<std::uint16_t*>(std::calloc(r.count, sizeof(std::uint16_t)));
        if (!uniform) return -2;
        w.owned[kGrid] = uniform;
        if (SetGridData(uniform, r.count, inputBits) != 0) return -1;
        grid = uniform;
    }
    // A grid reaching past the tables of its input class would be written past them.
    if (grid[r.count - 1] >= entries) return -1;
    auto* cell = static_cast<std::uint16_t*>(std::calloc(entries, sizeof(std::uint16_t)));
    auto* fraction = static_cast<std::uint16_t*>(std::calloc(entries, sizeof(std::uint16_t)));
    w.owned[kCell1 + axis] = cell;
    w.owned[kFraction1 + axis] = fraction;
    std::uint16_t* width = nullptr;
    if (!fractions) {
        width = static_cast<std::uint16_t*>(std::malloc(entries * sizeof(std::uint16_t)));
        w.owned[kWidth1 + axis] = width;
        if (width) std::memset(width, 0xFF, entries * sizeof(std::uint16_t));
    }
    if (!cell || !fraction || (!fractions && !width)) return -2;
    std::uint16_t** cells[] = {&w.cellIndex1, &w.cellIndex2, &w.cellIndex3};
    std::uint16_t** fracs[] = {&w.fraction1, &w.fraction2, &w.fraction3};
    std::uint16_t** widths[] = {&w.cellWidth1, &w.cellWidth2, &w.cellWidth3};
    *cells[axis] = cell;
    *fracs[axis] = fraction;
    *widths[axis] = width;
    const std::int32_t r2 = SetGridRefTBL(cell, fraction, width, grid, r.count);
    std::free(w.owned[kGrid]);
    w.owned[kGrid] = nullptr;
    return r2;
}

void shareAxis(FSHWORK& w, int to, int from) {
    std::uint16_t** cells[] = {&w.cellIndex1, &w.cellIndex2, &w.cellIndex3};
    std::uint16_t** fracs[] = {&w.fraction1, &w.fraction2, &w.fraction3};
    std::uint16_t** widths[] = {&w.cellWidth1, &w.cellWidth2, &w.cellWidth3};
    *cells[to] = *cells[from];
    *fracs[to] = *fracs[from];
    *widths[to] = *widths[from];
}

std::int32_t allocAxes(FSHWORK& w, const FSHParam& p, std::uint16_t flags, std::uint32_t entries) {
    const bool fractions = flags & kFSHModeFractions;
    const AxisRequest a1{p.gridCount1, p.gridTable1}, a2{p.gridCount2, p.gridTable2}, a3{p.gridCount3, p.gridTable3};
    const auto same = [](AxisRequest x, AxisRequest y) { return x.count == y.count && x.grid == y.grid; };
    int axes = 0;
    if (const std::int32_t r = buildAxis(w, 0, a1, entries, p.inputBits, fractions); r != 0) return r;
    w.gridCount1 = a1.count;
    axes = 1;
    if (flags & kFSHModeAxis2) {
        if (a2.count < 2) return -1;
        if (same(a2, a1))
            shareAxis(w, 1, 0);
        else if (const std::int32_t r = buildAxis(w, 1, a2, entries, p.inputBits, fractions); r != 0)
            return r;
        w.gridCount2 = a2.count;
        axes = 2;
    }
    if (flags & kFSHModeAxis3) {
        if (a3.count < 2) return -1;
        if (same(a3, a1))
            shareAxis(w, 2, 0);
        else if ((flags & kFSHModeAxis2) && same(a3, a2))
            shareAxis(w, 2, 1);
        else if (const std::int32_t r = buildAxis(w, 2, a3, entries, p.inputBits, fractions); r != 0)
            return r;
        w.gridCount3 = a3.count;
        ++axes;
    }
    w.mode |= flags;
    w.dimensions = p.dimensions;
    if (axes == p.dimensions && fractions) w.mode |= kFSHFastPath;
    if (axes == 2) {
        w.stride1 = w.gridCount2;
    } else if (axes == 3) {
        w.stride2 = w.gridCount3;
        w.stride1 = std::int32_t{w.gridCount3} * w.gridCount2;
    }
    return 0;
}

// An axis whose grid is uniform with cells of 2^shift values (the last one value narrower, as the
// uniform grid of 2^k + 1 points has): its tables as arithmetic, which the widest kernel computes in
// lanes instead of reading them. Values above `top` have cell 0 and fraction 0, as in the tables.
struct AxisForm {
    std::uint32_t shift, lastCell, top, lastMul, lastShift;
};

inline void applyForm(const AxisForm& f, std::uint32_t v, std::uint32_t& cell, std::uint32_t& fraction) {
    if (v > f.top) {
        cell = fraction = 0;
        return;
    }
    cell = std::min(v >> f.shift, f.lastCell);
    const std::uint32_t x = v - (cell << f.shift);
    fraction = cell < f.lastCell ? (x << 10) >> f.shift
                                 : static_cast<std::uint32_t>((std::uint64_t{x} * f.lastMul) >> f.lastShift);
}

// The form of one axis's tables, when they have one: it must give every entry as the tables hold it.
bool axisForm(const std::uint16_t* cell, const std::uint16_t* fraction, std::uint32_t entries, std::uint16_t points,
              AxisForm& f) {
    if (!cell || !fraction || points < 2) return false;
    std::uint32_t top = entries;
    while (top > 0 && cell[top - 1] == 0 && fraction[top - 1] == 0) --top;
    if (top == 0) return false;
    --top;
    const std::uint32_t cells = points - 1u, width = (top + 1) / cells;
    if (width < 2 || (width & (width - 1)) != 0 || width * cells != top + 1) return false;
    f.shift = static_cast<std::uint32_t>(__builtin_ctz(width));
    f.lastCell = cells - 1;
    f.top = top;
    // x * 1024 / (width - 1) for x up to width - 1 as (x * lastMul) >> lastShift, the multiplier in 32 bits.
    const std::uint64_t narrow = width - 1;
    f.lastShift = 48;
    while (f.lastShift > 0 && ((std::uint64_t{kOne} << f.lastShift) + narrow - 1) / narrow >= (1ull << 32))
        --f.lastShift;
    f.lastMul = static_cast<std::uint32_t>(((std::uint64_t{kOne} << f.lastShift) + narrow - 1) / narrow);
    for (std::uint32_t v = 0; v < entries; ++v) {
        std::uint32_t c = 0, t = 0;
        applyForm(f, v, c, t);
        if (c != cell[v] || t != fraction[v]) return false;
    }
    return true;
}

// The record FSHAlloc makes: the work record, then what this library keeps beside it. `forms` are
// taken only while `self` and the tables they were found for are still the record's.
struct FSHRecord {
    FSHWORK work;
    struct Forms {
        const FSHWORK* self;
        const std::uint16_t* tables[6];
        bool ready;
        AxisForm axis[3];
    } forms;
};

void findForms(FSHRecord& r) {
    FSHWORK& w = r.work;
    FSHRecord::Forms& f = r.forms;
    f = FSHRecord::Forms{};
    if (!(w.mode & kFSHFastPath) || w.dimensions != 3 || !(w.mode & kFSHModeAxis2) || !(w.mode & kFSHModeAxis3)) return;
    const std::uint32_t entries = (w.mode & kFSHInput8) ? 256 : 65536;
    const std::uint16_t* cells[] = {w.cellIndex1, w.cellIndex2, w.cellIndex3};
    const std::uint16_t* fractions[] = {w.fraction1, w.fraction2, w.fraction3};
    const std::uint16_t counts[] = {w.gridCount1, w.gridCount2, w.gridCount3};
    for (int a = 0; a < 3; ++a) {
        if (a > 0 && cells[a] == cells[a - 1] && fractions[a] == fractions[a - 1] && counts[a] == counts[a - 1]) {
            f.axis[a] = f.axis[a - 1];
        } else if (!axisForm(cells[a], fractions[a], entries, counts[a], f.axis[a])) {
            return;
        }
        f.tables[a] = cells[a];
        f.tables[3 + a] = fractions[a];
    }
    f.self = &w;
    f.ready = true;
}

const AxisForm* formsOf(const FSHWORK& w) {
    const FSHRecord::Forms& f = reinterpret_cast<const FSHRecord&>(w).forms;
    const std::uint16_t* now[] = {w.cellIndex1, w.cellIndex2, w.cellIndex3, w.fraction1, w.fraction2, w.fraction3};
    if (!f.ready || f.self != &w || !std::equal(now, now + 6, f.tables)) return nullptr;
    return f.axis;
}

std::atomic<FSHKernelLimit> gKernelLimit{FSHKernelLimit::none};

// x when the condition holds, else y, by masks: compilers turn ternaries here into branches,
// which random pixels mispredict.
inline std::int32_t pick(bool condition, std::int32_t x, std::int32_t y) {
    return y ^ ((x ^ y) & -static_cast<std::int32_t>(condition));
}
inline std::int32_t larger(std::int32_t x, std::int32_t y) { return pick(x > y, x, y); }
inline std::int32_t smaller(std::int32_t x, std::int32_t y) { return pick(x < y, x, y); }

#if FSH_X86
// Eight pixels a step: their cells and fractions read one by one, the tetrahedra and weights of
// all eight in AVX2 lanes, then each pixel's three components at once from its four corners, the
// corners in pairs through a 16-bit multiply-add (u16 elements offset by 32768 to fit, the offset
// times 1024 added back). The same sums as the scalar kernel below. A corner is read as four
// elements: the first three corners have the fourth inside the lattice (the last corner lies
// further on), the last corner is read from the element before it.
#define FSH_AVX2 __attribute__((target("avx2"), always_inline)) inline

FSH_AVX2 __m256i lanes(const std::int32_t* v) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(v)); }

template <class Out>
FSH_AVX2 __m128i words(__m128i x, __m128i y) {
    if constexpr (sizeof(Out) == 1) return _mm_cvtepu8_epi16(_mm_unpacklo_epi8(x, y));
    const __m128i w = _mm_unpacklo_epi16(x, y);
    if constexpr (std::is_signed_v<Out>) return w;
    return _mm_xor_si128(w, _mm_set1_epi16(static_cast<short>(0x8000)));
}

// A corner's first four elements in the low 64 bits (the AVX-512 blocks take it too).
template <class Out>
FSH_AVX2 __m128i corner(const Out* at) {
    if constexpr (sizeof(Out) == 1) {
        std::int32_t u;
        std::memcpy(&u, at, 4);
        return _mm_cvtsi32_si128(u);
    } else {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    }
}

// The last corner, from the element before it.
template <class Out>
FSH_AVX2 __m128i lastCorner(const Out* at) {
    if constexpr (sizeof(Out) == 1) return _mm_srli_epi32(corner(at - 1), 8);
    return _mm_srli_epi64(corner(at - 1), 16);
}

template <class Out>
FSH_AVX2 void store(Out* out, __m128i sums, bool exact) {
    if constexpr (sizeof(Out) == 1) {
        const auto v =
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(sums, sums), sums)));
        if (!exact) {
            std::memcpy(out, &v, 4);
        } else {
            out[0] = static_cast<Out>(v), out[1] = static_cast<Out>(v >> 8), out[2] = static_cast<Out>(v >> 16);
        }
    } else {
        const __m128i p = std::is_signed_v<Out> ? _mm_packs_epi32(sums, sums) : _mm_packus_epi32(sums, sums);
        if (!exact) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), p);
        } else {
            const auto v = static_cast<std::uint32_t>(_mm_cvtsi128_si32(p));
            std::memcpy(out, &v, 4);
            out[2] = static_cast<Out>(_mm_extract_epi16(p, 2));
        }
    }
}

// Converts whole blocks of eight packed pixels; the pixels done. Each block's pixels are all read
// before any is written, and each pixel's store runs over into the next one's only inside the
// block, so a line converted in place comes out as pixel by pixel. With `packed` (byte samples)
// each axis's cell offset in the lattice and fraction come from one table of the call, the
// offset above the fraction's 11 bits.
template <class In, class Out>
__attribute__((target("avx2"))) std::uint32_t tetraBlocks(const FSHWORK& w, const In* in, Out* out, const Out* grid,
                                                          std::uint32_t count, const std::uint32_t (*packed)[256]) {
    const std::int32_t d1 = 3 * w.stride1, d2 = 3 * w.stride2, all = d1 + d2 + 3;
    const __m256i vd1 = _mm256_set1_epi32(d1), vd2 = _mm256_set1_epi32(d2), vd3 = _mm256_set1_epi32(3);
    const __m256i vall = _mm256_set1_epi32(all), vone = _mm256_set1_epi32(kOne);
    const std::uint16_t *c1 = w.cellIndex1, *c2 = w.cellIndex2, *c3 = w.cellIndex3;
    const std::uint16_t *t1 = w.fraction1, *t2 = w.fraction2, *t3 = w.fraction3;
    const __m128i bias = _mm_set1_epi32(sizeof(Out) == 2 && !std::is_signed_v<Out> ? 32768 * kOne : 0);
    std::uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        alignas(32) std::int32_t fx[8], fy[8], fz[8], base[8];
        __m256i x, y, z, p0;
        if (packed) {
            for (int k = 0; k < 8; ++k, in += 3) {
                fx[k] = static_cast<std::int32_t>(packed[0][in[0]]);
                fy[k] = static_cast<std::int32_t>(packed[1][in[1]]);
                fz[k] = static_cast<std::int32_t>(packed[2][in[2]]);
            }
            const __m256i e1 = lanes(fx), e2 = lanes(fy), e3 = lanes(fz), low = _mm256_set1_epi32(0x7FF);
            x = _mm256_and_si256(e1, low), y = _mm256_and_si256(e2, low), z = _mm256_and_si256(e3, low);
            p0 = _mm256_add_epi32(_mm256_add_epi32(_mm256_srli_epi32(e1, 11), _mm256_srli_epi32(e2, 11)),
                                  _mm256_srli_epi32(e3, 11));
            _mm256_store_si256(reinterpret_cast<__m256i*>(base), p0);
        } else {
            for (int k = 0; k < 8; ++k, in += 3) {
                const In s1 = in[0], s2 = in[1], s3 = in[2];
                fx[k] = t1[s1], fy[k] = t2[s2], fz[k] = t3[s3];
                base[k] = d1 * c1[s1] + d2 * c2[s2] + 3 * c3[s3];
            }
            x = lanes(fx), y = lanes(fy), z = lanes(fz), p0 = lanes(base);
        }
        const __m256i a = _mm256_max_epi32(x, _mm256_max_epi32(y, z));
        const __m256i c = _mm256_min_epi32(x, _mm256_min_epi32(y, z));
        const __m256i b = _mm256_sub_epi32(_mm256_add_epi32(x, _mm256_add_epi32(y, z)), _mm256_add_epi32(a, c));
        const __m256i first =
            _mm256_blendv_epi8(_mm256_blendv_epi8(vd3, vd2, _mm256_cmpeq_epi32(y, a)), vd1, _mm256_cmpeq_epi32(x, a));
        const __m256i left =
            _mm256_blendv_epi8(_mm256_blendv_epi8(vd1, vd2, _mm256_cmpeq_epi32(y, c)), vd3, _mm256_cmpeq_epi32(z, c));
        // Weight pairs (P000, first corner) and (second corner, P111), low word first.
        const __m256i near = _mm256_or_si256(_mm256_sub_epi32(vone, a), _mm256_slli_epi32(_mm256_sub_epi32(a, b), 16));
        const __m256i far = _mm256_or_si256(_mm256_sub_epi32(b, c), _mm256_slli_epi32(c, 16));
        alignas(32) std::int32_t qa[8], qb[8], wNear[8], wFar[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(qa), _mm256_add_epi32(p0, first));
        _mm256_store_si256(reinterpret_cast<__m256i*>(qb), _mm256_add_epi32(p0, _mm256_sub_epi32(vall, left)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(wNear), near);
        _mm256_store_si256(reinterpret_cast<__m256i*>(wFar), far);
        for (int k = 0; k < 8; ++k, out += 3) {
            const Out* q0 = grid + base[k];
            const __m128i n = _mm_madd_epi16(words<Out>(corner(q0), corner(grid + qa[k])), _mm_set1_epi32(wNear[k]));
            const __m128i f =
                _mm_madd_epi16(words<Out>(corner(grid + qb[k]), lastCorner(q0 + all)), _mm_set1_epi32(wFar[k]));
            store(out, _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(n, f), bias), 10), k == 7);
        }
    }
    return i;
}

// Sixteen pixels a step where the processor has AVX-512 (with byte permutes) and every axis's
// grid is uniform with cells of a power of two (see AxisForm): the samples of a block taken apart
// by permutes, each axis's cell and fraction computed in lanes, the tetrahedra in lanes, then four
// pixels at once from their corners, one pixel per 128-bit lane, in the same pairwise multiply-adds
// as the AVX2 blocks. Masked loads and stores hold a block to its own pixels, so the last block
// may be short and a line converted in place reads each block whole before writing it. Other
// grids read their tables in the AVX2 blocks, which a table-reading form of these did not beat.
#define FSH_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
// GCC's headers start several of these intrinsics from a deliberately undefined register, which
// its uninitialised-use warnings report once inlined.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

bool hasAvx512Permutes() {
    static const bool have =
        (__builtin_cpu_init(), __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                   __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi"));
    return have;
}

// One axis's cell index and fraction in lanes.
struct AxisLanes {
    __m512i shift, lastCell, top, lastMul;
    __m128i lastShift;
};

FSH_AVX512 inline AxisLanes axisLanes(const AxisForm& f) {
    return AxisLanes{_mm512_set1_epi32(static_cast<int>(f.shift)), _mm512_set1_epi32(static_cast<int>(f.lastCell)),
                     _mm512_set1_epi32(static_cast<int>(f.top)), _mm512_set1_epi64(f.lastMul),
                     _mm_cvtsi32_si128(static_cast<int>(f.lastShift))};
}

// The cell's offset in the lattice, `step` elements a cell (added to `offset`), and the fraction of
// sixteen samples.
FSH_AVX512 inline __m512i axisFraction(const AxisLanes& a, __m512i step, __m512i v, __m512i& offset) {
    const __mmask16 inside = _mm512_cmple_epu32_mask(v, a.top);
    const __m512i cell = _mm512_maskz_min_epu32(inside, _mm512_srlv_epi32(v, a.shift), a.lastCell);
    const __m512i x = _mm512_sub_epi32(v, _mm512_sllv_epi32(cell, a.shift));
    const __m512i whole = _mm512_srlv_epi32(_mm512_slli_epi32(x, 10), a.shift);
    // The last cell is one value narrower: x * 1024 / width by a multiply, in 64-bit lanes.
    const __m512i even = _mm512_srl_epi64(_mm512_mul_epu32(x, a.lastMul), a.lastShift);
    const __m512i odd = _mm512_srl_epi64(_mm512_mul_epu32(_mm512_srli_epi64(x, 32), a.lastMul), a.lastShift);
    const __m512i last = _mm512_or_si512(even, _mm512_slli_epi64(odd, 32));
    const __mmask16 inLast = _mm512_cmpeq_epi32_mask(cell, a.lastCell);
    offset = _mm512_add_epi32(offset, _mm512_mullo_epi32(cell, step));
    return _mm512_maskz_mov_epi32(inside, _mm512_mask_blend_epi32(inLast, whole, last));
}

FSH_AVX512 inline __m512i fourLanes(__m128i a, __m128i b, __m128i c, __m128i d) {
    const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
    const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(c), d, 1);
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// The permutes of a block. Taking samples apart: the block's sample 3p + a goes to lane p of the
// a-th sixteen. Putting pixels back: pixel p's component c lies in the packed sums at lane p % 4,
// slot p / 4 (bytes: all sixteen pixels in one register; words: pixels 0..7 in the first of two,
// 8..15 in the second).
struct Permutes {
    alignas(64) std::uint8_t apart8[64];
    alignas(64) std::uint16_t apart16[32];
    alignas(64) std::uint8_t pick8[64];
    alignas(64) std::uint16_t pick16[64];
};

constexpr Permutes makePermutes() {
    Permutes t{};
    for (int k = 0; k < 64; ++k) t.apart8[k] = static_cast<std::uint8_t>(3 * (k % 16) + k / 16 % 3);
    for (int k = 0; k < 32; ++k) t.apart16[k] = static_cast<std::uint16_t>(3 * (k % 16) + k / 16);
    for (int k = 0; k < 64; ++k) {
        const int p = k / 3 % 16, c = k % 3, slot = p % 8;
        t.pick8[k] = static_cast<std::uint8_t>(16 * (p % 4) + 4 * (p / 4) + c);
        t.pick16[k] = static_cast<std::uint16_t>(32 * (p / 8) + 8 * (slot % 4) + 4 * (slot / 4) + c);
    }
    return t;
}

constexpr Permutes kPermutes = makePermutes();

template <class In, class Out>
FSH_AVX512 std::uint32_t tetraBlocks512(const FSHWORK& w, const AxisForm* forms, const In* in, Out* out,
                                        const Out* grid, std::uint32_t count) {
    constexpr bool kBiased = sizeof(Out) == 2 && !std::is_signed_v<Out>;
    const std::int32_t d1 = 3 * w.stride1, d2 = 3 * w.stride2, all = d1 + d2 + 3;
    const __m512i vd1 = _mm512_set1_epi32(d1), vd2 = _mm512_set1_epi32(d2), vd3 = _mm512_set1_epi32(3);
    const __m512i vall = _mm512_set1_epi32(all), vone = _mm512_set1_epi32(kOne);
    const __m512i bias = _mm512_set1_epi32(kBiased ? 32768 * kOne : 0);
    const __m512i flip = _mm512_set1_epi16(static_cast<short>(kBiased ? 0x8000 : 0));
    const AxisLanes lanes1 = axisLanes(forms[0]), lanes2 = axisLanes(forms[1]), lanes3 = axisLanes(forms[2]);
    const Permutes& t = kPermutes;
    const __m512i take8 = _mm512_load_si512(t.apart8), take16 = _mm512_load_si512(t.apart16);
    const __m512i third16 = _mm512_add_epi16(take16, _mm512_set1_epi16(2));  // the third samples, low half
    const __m512i put8 = _mm512_load_si512(t.pick8);
    const __m512i put16a = _mm512_load_si512(t.pick16), put16b = _mm512_load_si512(t.pick16 + 32);
    // Corner pairs into words: for bytes, (P000, first) from the lane's first two dwords and
    // (second, P111) from the last two, P111 read one element early; for words, the second pair's
    // P111 likewise.
    const __m512i pairsA =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1));
    const __m512i pairsB8 =
        _mm512_broadcast_i32x4(_mm_setr_epi8(8, -1, 13, -1, 9, -1, 14, -1, 10, -1, 15, -1, 11, -1, 15, -1));
    const __m512i pairsB16 =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 10, 11, 2, 3, 12, 13, 4, 5, 14, 15, 6, 7, 14, 15));
    const __m512i spread = _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    const Out* lastCorner = grid + all - 1;
    for (std::uint32_t pending = count, n = 0; pending > 0; pending -= n) {
        n = pending < 16 ? pending : 16;
        const std::uint64_t sampleMask = n == 16 ? ~0ull >> 16 : (1ull << (3 * n)) - 1;
        __m512i s1, s2, s3, p0 = _mm512_setzero_si512();
        alignas(64) std::int32_t base[16], qa[16], qb[16];
        if constexpr (sizeof(In) == 1) {
            const __m512i v = _mm512_maskz_loadu_epi8(sampleMask, in);
            const __m512i apart = _mm512_permutexvar_epi8(take8, v);
            s1 = _mm512_cvtepu8_epi32(_mm512_castsi512_si128(apart));
            s2 = _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(apart, 1));
            s3 = _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(apart, 2));
        } else {
            const __m512i lo = _mm512_maskz_loadu_epi16(static_cast<__mmask32>(sampleMask), in);
            const __m512i hi = _mm512_maskz_loadu_epi16(static_cast<__mmask32>(sampleMask >> 32), in + 32);
            const __m512i first = _mm512_permutex2var_epi16(lo, take16, hi);
            s1 = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(first));
            s2 = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(first, 1));
            s3 = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(_mm512_permutex2var_epi16(lo, third16, hi)));
        }
        const __m512i x = axisFraction(lanes1, vd1, s1, p0);
        const __m512i y = axisFraction(lanes2, vd2, s2, p0);
        const __m512i z = axisFraction(lanes3, vd3, s3, p0);
        const __m512i a = _mm512_max_epi32(x, _mm512_max_epi32(y, z));
        const __m512i c = _mm512_min_epi32(x, _mm512_min_epi32(y, z));
        const __m512i b = _mm512_sub_epi32(_mm512_add_epi32(x, _mm512_add_epi32(y, z)), _mm512_add_epi32(a, c));
        const __m512i first = _mm512_mask_blend_epi32(
            _mm512_cmpeq_epi32_mask(x, a), _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(y, a), vd3, vd2), vd1);
        const __m512i left = _mm512_mask_blend_epi32(
            _mm512_cmpeq_epi32_mask(z, c), _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(y, c), vd1, vd2), vd3);
        const __m512i near = _mm512_or_si512(_mm512_sub_epi32(vone, a), _mm512_slli_epi32(_mm512_sub_epi32(a, b), 16));
        const __m512i far = _mm512_or_si512(_mm512_sub_epi32(b, c), _mm512_slli_epi32(c, 16));
        _mm512_store_si512(base, p0);
        _mm512_store_si512(qa, _mm512_add_epi32(p0, first));
        _mm512_store_si512(qb, _mm512_add_epi32(p0, _mm512_sub_epi32(vall, left)));
        __m512i sums[4];
#pragma GCC unroll 4
        for (int g = 0; g < 4; ++g) {
            __m128i pa[4], pb[4];
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j) {
                const int k = 4 * g + j;
                if constexpr (sizeof(Out) == 1) {
                    const __m128i ab = _mm_unpacklo_epi32(corner(grid + base[k]), corner(grid + qa[k]));
                    const __m128i cd = _mm_unpacklo_epi32(corner(grid + qb[k]), corner(lastCorner + base[k]));
                    pa[j] = _mm_unpacklo_epi64(ab, cd);
                } else {
                    pa[j] = _mm_unpacklo_epi16(corner(grid + base[k]), corner(grid + qa[k]));
                    pb[j] = _mm_unpacklo_epi64(corner(grid + qb[k]), corner(lastCorner + base[k]));
                }
            }
            __m512i va, vb;
            if constexpr (sizeof(Out) == 1) {
                const __m512i v = fourLanes(pa[0], pa[1], pa[2], pa[3]);
                va = _mm512_shuffle_epi8(v, pairsA), vb = _mm512_shuffle_epi8(v, pairsB8);
            } else {
                va = _mm512_xor_si512(fourLanes(pa[0], pa[1], pa[2], pa[3]), flip);
                vb = _mm512_xor_si512(_mm512_shuffle_epi8(fourLanes(pb[0], pb[1], pb[2], pb[3]), pairsB16), flip);
            }
            const __m512i at = _mm512_add_epi32(spread, _mm512_set1_epi32(4 * g));
            const __m512i n2 = _mm512_madd_epi16(va, _mm512_permutexvar_epi32(at, near));
            const __m512i f2 = _mm512_madd_epi16(vb, _mm512_permutexvar_epi32(at, far));
            sums[g] = _mm512_srai_epi32(_mm512_add_epi32(_mm512_add_epi32(n2, f2), bias), 10);
        }
        if constexpr (sizeof(Out) == 1) {
            const __m512i bytes =
                _mm512_packus_epi16(_mm512_packus_epi32(sums[0], sums[1]), _mm512_packus_epi32(sums[2], sums[3]));
            _mm512_mask_storeu_epi8(out, sampleMask, _mm512_permutexvar_epi8(put8, bytes));
        } else {
            const __m512i low =
                std::is_signed_v<Out> ? _mm512_packs_epi32(sums[0], sums[1]) : _mm512_packus_epi32(sums[0], sums[1]);
            const __m512i high =
                std::is_signed_v<Out> ? _mm512_packs_epi32(sums[2], sums[3]) : _mm512_packus_epi32(sums[2], sums[3]);
            _mm512_mask_storeu_epi16(out, static_cast<__mmask32>(sampleMask),
                                     _mm512_permutex2var_epi16(low, put16a, high));
            _mm256_mask_storeu_epi16(out + 32, static_cast<__mmask16>(sampleMask >> 32),
                                     _mm512_castsi512_si256(_mm512_permutex2var_epi16(low, put16b, high)));
        }
        in += 48;
        out += 48;
    }
    return count;
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

// The tetrahedron of a point without branches: the largest fraction a names the axis of the first
// step, the smallest c the axis that the second corner leaves out, and b is what remains. Where
// fractions are equal the corner that the choice among them changes weighs 0, so the sums are
// those of the six cases in their fixed order.
template <class In, class Out>
std::int32_t tetra(FSHWORK* w, const void* source, void* destination, const void* lattice, std::uint32_t count,
                   std::int16_t sourceStep, std::int16_t destinationStep,
                   [[maybe_unused]] const AxisForm* forms = nullptr) {
    if (!w || !source || !destination || !lattice) return -1;
    const std::uint16_t* __restrict c1 = w->cellIndex1;
    const std::uint16_t* __restrict c2 = w->cellIndex2;
    const std::uint16_t* __restrict c3 = w->cellIndex3;
    const std::uint16_t* __restrict t1 = w->fraction1;
    const std::uint16_t* __restrict t2 = w->fraction2;
    const std::uint16_t* __restrict t3 = w->fraction3;
    if (!c1 || !c2 || !c3 || !t1 || !t2 || !t3 || w->stride1 == 0 || w->stride2 == 0) return -1;
    const std::int32_t d1 = 3 * w->stride1, d2 = 3 * w->stride2, d3 = 3, all = d1 + d2 + d3;
    const auto* in = static_cast<const In*>(source);
    auto* out = static_cast<Out*>(destination);
    const auto* __restrict grid = static_cast<const Out*>(lattice);
    std::uint32_t i = 0;
#if FSH_X86
    // Blocks for packed lines that are one buffer or apart (a partial overlap must see the
    // pixels written so far, as the pixel-by-pixel order does).
    const FSHKernelLimit limit = gKernelLimit.load(std::memory_order_relaxed);
    if (sourceStep == 3 && destinationStep == 3 && limit != FSHKernelLimit::baseline && sys::hasAvx2()) {
        const auto* from = reinterpret_cast<const std::uint8_t*>(in);
        const auto* to = reinterpret_cast<const std::uint8_t*>(out);
        const std::size_t inBytes = std::size_t{count} * 3 * sizeof(In),
                          outBytes = std::size_t{count} * 3 * sizeof(Out);
        const bool apart = (from == to && sizeof(In) == sizeof(Out)) || from + inBytes <= to || to + outBytes <= from;
        if (apart && forms && limit == FSHKernelLimit::none && hasAvx512Permutes())
            return tetraBlocks512<In, Out>(*w, forms, in, out, grid, count), 0;
        if (apart) {
            // Byte samples on a lattice whose offsets fit 21 bits, over enough pixels to repay
            // the tables: one read a sample.
            const std::uint32_t top = std::uint32_t(w->gridCount1 - 1) * 3 * std::uint32_t(w->stride1) +
                                      std::uint32_t(w->gridCount2 - 1) * 3 * std::uint32_t(w->stride2) +
                                      std::uint32_t(w->gridCount3 - 1) * 3;
            if (sizeof(In) == 1 && count >= 256 && top < (1u << 21)) {
                std::uint32_t packed[3][256];
                const std::uint16_t* cells[] = {w->cellIndex1, w->cellIndex2, w->cellIndex3};
                const std::uint16_t* fractions[] = {w->fraction1, w->fraction2, w->fraction3};
                const std::uint32_t steps[] = {3 * std::uint32_t(w->stride1), 3 * std::uint32_t(w->stride2), 3};
                for (int axis = 0; axis < 3; ++axis)
                    for (std::uint32_t v = 0; v < 256; ++v)
                        packed[axis][v] = cells[axis][v] * steps[axis] << 11 | fractions[axis][v];
                i = tetraBlocks<In, Out>(*w, in, out, grid, count, packed);
            } else {
                i = tetraBlocks<In, Out>(*w, in, out, grid, count, nullptr);
            }
            in += 3 * std::size_t{i};
            out += 3 * std::size_t{i};
        }
    }
#endif
    for (; i < count; ++i, in += sourceStep, out += destinationStep) {
        const In s1 = in[0], s2 = in[1], s3 = in[2];
        const std::int32_t fx = t1[s1], fy = t2[s2], fz = t3[s3];
        const Out* p0 = grid + (d1 * c1[s1] + d2 * c2[s2] + 3 * c3[s3]);
        const std::int32_t a = larger(fx, larger(fy, fz)), c = smaller(fx, smaller(fy, fz));
        const std::int32_t b = fx + fy + fz - a - c;
        const std::int32_t first = pick(fx == a, d1, pick(fy == a, d2, d3));
        const std::int32_t second = all - pick(fz == c, d3, pick(fy == c, d2, d1));
        const std::int32_t w0 = kOne - a, wa = a - b, wb = b - c;
        std::int32_t sum[3];
        for (int ch = 0; ch < 3; ++ch)
            sum[ch] = w0 * p0[ch] + wa * p0[first + ch] + wb * p0[second + ch] + c * p0[all + ch];
        for (int ch = 0; ch < 3; ++ch)
            out[ch] = static_cast<Out>(sum[ch] >> 10);  // arithmetic: towards minus infinity when signed
    }
    return 0;
}

std::size_t elementBytes(std::uint32_t mode) {
    if (mode & 0x10) return 8;
    if (mode & 0x0C) return 4;
    if (mode & 0x03) return 2;
    return 1;
}

}  // namespace

extern "C" {

std::int32_t InitMemory(void* buffer, std::uint32_t count, std::uint32_t value) {
    if (!buffer || count == 0) return -1;
    std::memset(buffer, static_cast<int>(value & 0xFF), count);
    return 0;
}

std::int32_t SetGridData(std::uint16_t* grid, std::uint16_t count, std::uint16_t bits) {
    if (!grid || bits < 8 || bits > 16 || count < 2) return -1;
    const std::uint32_t top = 1u << bits;
    for (std::uint32_t k = 0; k + 1 < count; ++k) grid[k] = static_cast<std::uint16_t>(k * top / (count - 1u));
    grid[count - 1] = static_cast<std::uint16_t>(top - 1);
    return 0;
}

std::int32_t SetGridRefTBL(std::uint16_t* cellIndex, std::uint16_t* fraction, std::uint16_t* cellWidth,
                           const std::uint16_t* grid, std::uint16_t count) {
    if (!cellIndex || !fraction || !grid || count < 2 || grid[0] != 0) return -1;
    for (std::uint32_t k = 1; k < count; ++k)
        if (grid[k] <= grid[k - 1]) return -1;
    const std::uint32_t last = grid[count - 1];
    std::uint32_t k = 0;
    std::uint32_t start = grid[0], width = grid[1] - grid[0];
    for (std::uint32_t v = 0; v <= last; ++v) {
        if (v == grid[k + 1] && v != last) {
            ++k;
            start = grid[k];
            width = grid[k + 1] - grid[k];
        }
        cellIndex[v] = static_cast<std::uint16_t>(k);
        if (cellWidth) {
            fraction[v] = static_cast<std::uint16_t>(v - start);
            cellWidth[v] = static_cast<std::uint16_t>(width);
        } else {
            fraction[v] = static_cast<std::uint16_t>((v - start) * kOne / width);
        }
    }
    return 0;
}

std::int32_t FSHAlloc(void** handle, const FSHParam* param) {
    if (!handle || *handle || !param) return -1;
    auto* record = static_cast<FSHRecord*>(std::calloc(1, sizeof(FSHRecord)));
    if (!record) return -2;
    FSHWORK* w = &record->work;
    w->magic = kFSHMagic;
    *handle = w;
    const FSHParam& p = *param;
    std::uint32_t entries = 0;
    switch ((p.inputBits + 7) / 8) {
    case 1:
        entries = 256;
        w->mode = kFSHInput8;
        break;
    case 2:
        entries = 65536;
        w->mode = kFSHInput16;
        break;
    default: return -1;
    }
    std::uint16_t flags = p.modeFlags;
    if (flags & 0x1C) flags = static_cast<std::uint16_t>(flags & ~kFSHModeFractions);
    if (!(flags & kFSHModeValid)) return -1;
    const std::int32_t made = allocAxes(*w, p, flags, entries);
    if (made == 0) findForms(*record);
    return made;
}

std::int32_t FSHFree(void** handle) {
    FSHWORK* w = recordOf(handle);
    if (!w) return -1;
    for (void* table : w->owned) std::free(table);
    std::memset(w, 0, sizeof *w);
    std::free(w);
    *handle = nullptr;
    return 0;
}

std::int32_t FSHExec(void** handle, const void* source, void* destination, const void* lattice, std::uint32_t count,
                     std::int16_t sourceStep, std::int16_t destinationStep) {
    FSHWORK* w = recordOf(handle);
    if (!w) return -1;
    // The record's tables as arithmetic where FSHAlloc found them so, for the widest kernel (the
    // kernels called on a record itself read the tables).
    const AxisForm* forms = formsOf(*w);
    const void *s = source, *l = lattice;
    void* d = destination;
    const std::uint32_t n = count;
    const std::int16_t ss = sourceStep, ds = destinationStep;
    switch (w->mode) {
    case 0x8001F100: return tetra<std::uint8_t, std::uint8_t>(w, s, d, l, n, ss, ds, forms);
    case 0x8001F101: return tetra<std::uint8_t, std::uint16_t>(w, s, d, l, n, ss, ds, forms);
    case 0x8001F102: return tetra<std::uint8_t, std::int16_t>(w, s, d, l, n, ss, ds, forms);
    case 0x4001F100: return tetra<std::uint16_t, std::uint8_t>(w, s, d, l, n, ss, ds, forms);
    case 0x4001F101: return tetra<std::uint16_t, std::uint16_t>(w, s, d, l, n, ss, ds, forms);
    case 0x4001F102: return tetra<std::uint16_t, std::int16_t>(w, s, d, l, n, ss, ds, forms);
    default: return -1;
    }
}

std::int32_t FSHTable(void** handle, const void* source, void* destination, std::uint16_t axisOrder,
                      std::int16_t componentOrder) {
    FSHWORK* w = recordOf(handle);
    if (!w || !source || !destination || !(w->mode & 0xE000) || w->dimensions != 3) return -1;
    if ((axisOrder != 1 && axisOrder != 2) || (componentOrder != 1 && componentOrder != 2)) return -1;
    const std::size_t n1 = w->gridCount1, n2 = w->gridCount2, n3 = w->gridCount3;
    const std::size_t points = n1 * n2 * n3, element = elementBytes(w->mode), point = 3 * element;
    if (points == 0) return -1;
    auto* copy = static_cast<std::uint8_t*>(std::malloc(points * point));
    if (!copy) return -1;
    w->owned[kLattice] = copy;
    std::memcpy(copy, source, points * point);
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::size_t i1 = 0; i1 < n1; ++i1)
        for (std::size_t i2 = 0; i2 < n2; ++i2)
            for (std::size_t i3 = 0; i3 < n3; ++i3) {
                const std::size_t from = (i1 * n2 + i2) * n3 + i3;
                const std::size_t to = axisOrder == 1 ? from : (i3 * n2 + i2) * n1 + i1;
                const std::uint8_t* s = copy + from * point;
                std::uint8_t* d = out + to * point;
                if (componentOrder == 1) {
                    std::memcpy(d, s, point);
                } else {
                    std::memcpy(d, s + 2 * element, element);
                    std::memcpy(d + element, s + element, element);
                    std::memcpy(d + 2 * element, s, element);
                }
            }
    std::free(copy);
    w->owned[kLattice] = nullptr;
    return 0;
}

std::int32_t TetraHSE_U8toU8(FSHWORK* w, const void* s, void* d, const void* l, std::uint32_t n, std::int16_t ss,
                             std::int16_t ds) {
    return tetra<std::uint8_t, std::uint8_t>(w, s, d, l, n, ss, ds);
}
std::int32_t TetraHSE_U8toU16(FSHWORK* w, const void* s, void* d, const void* l, std::uint32_t n, std::int16_t ss,
                              std::int16_t ds) {
    return tetra<std::uint8_t, std::uint16_t>(w, s, d, l, n, ss, ds);
}
std::int32_t TetraHSE_U8toS16(FSHWORK* w, const void* s, void* d, const void* l, std::uint32_t n, std::int16_t ss,
                              std::int16_t ds) {
    return tetra<std::uint8_t, std::int16_t>(w, s, d, l, n, ss, ds);
}
std::int32_t TetraHSE_U16toU8(FSHWORK* w, const void* s, void* d, const void* l, std::uint32_t n, std::int16_t ss,
                              std::int16_t ds) {
    return tetra<std::uint16_t, std::uint8_t>(w, s, d, l, n, ss, ds);
}
std::int32_t TetraHSE_U16toU16(FSHWORK* w, const void* s, void* d, const void* l, std::uint32_t n, std::int16_t ss,
                               std::int16_t ds) {
    return tetra<std::uint16_t, std::uint16_t>(w, s, d, l, n, ss, ds);
}
std::int32_t TetraHSE_U16toS16(FSHWORK* w, const void* s, void* d, const void* l, std::uint32_t n, std::int16_t ss,
                               std::int16_t ds) {
    return tetra<std::uint16_t, std::int16_t>(w, s, d, l, n, ss, ds);
}

}  // extern "C"

void FSHLimitKernelsForTesting(FSHKernelLimit limit) { gKernelLimit.store(limit); }

bool FSHComputesAxesForTesting(void* const* handle) {
    const FSHWORK* w = recordOf(handle);
    return w && formsOf(*w);
}
