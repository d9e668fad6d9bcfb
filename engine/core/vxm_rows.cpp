#include "engine/core/vxm_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#include <array>
#define VXM_ROWS_SSSE3 1
#endif

namespace vxm::rows {

#if VXM_ROWS_SSSE3
namespace {

using Mask = std::array<uint8_t, 16>;
constexpr uint8_t kZero = 0x80;  // a shuffle index that yields 0

bool HasSsse3() noexcept {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// 8-bit pictures to host samples: the 24 output words of eight pixels as three vectors of eight;
// vector j takes its bytes from a 16-byte load at `load[j]`, and word k's high byte is input byte
// `source(k)`.
template <class Source>
constexpr std::array<Mask, 3> ToHostMasks(const int (&load)[3], Source source) {
    std::array<Mask, 3> masks{};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 8; ++i) {
            masks[j][2 * i] = kZero;
            masks[j][2 * i + 1] = static_cast<uint8_t>(source(8 * j + i) - load[j]);
        }
    return masks;
}

constexpr int kDibLoads[3] = {0, 4, 8};
constexpr int kRgbaLoads[3] = {0, 8, 16};
constexpr auto kDibToHost = ToHostMasks(kDibLoads, [](int k) { return 3 * (k / 3) + 2 - k % 3; });
constexpr auto kRgbaToHost = ToHostMasks(kRgbaLoads, [](int k) { return 4 * (k / 3) + k % 3; });

// Host samples to 8-bit pictures: output byte `first + m` of a vector takes input byte `source(m)`
// (-1: none) out of the three 16-byte input vectors; one mask for each input vector.
template <class Source>
constexpr std::array<Mask, 3> FromHostMasks(int first, Source source) {
    std::array<Mask, 3> masks{};
    for (int v = 0; v < 3; ++v)
        for (int m = 0; m < 16; ++m) {
            const int s = source(first + m);
            masks[v][m] = s >= 0 && s / 16 == v ? static_cast<uint8_t>(s % 16) : kZero;
        }
    return masks;
}

// Byte m of the B, G, R output is the high byte of sample 3p + 2 - c; bytes past the 24 are none.
constexpr int DibSource(int m) { return m < 24 ? 2 * (3 * (m / 3) + 2 - m % 3) + 1 : -1; }
// Byte m of the R, G, B, X output is the high byte of sample 3p + c; the fourth byte is none.
constexpr int RgbaSource(int m) { return m % 4 == 3 ? -1 : 2 * (3 * (m / 4) + m % 4) + 1; }

constexpr auto kHostToDibLow = FromHostMasks(0, DibSource);
constexpr auto kHostToDibHigh = FromHostMasks(16, DibSource);
constexpr auto kHostToRgbaLow = FromHostMasks(0, RgbaSource);
constexpr auto kHostToRgbaHigh = FromHostMasks(16, RgbaSource);

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline __m128i Load(const Mask& m) { return Load(m.data()); }

__attribute__((target("ssse3"))) int32_t ToHost(const uint8_t* in, uint16_t* out, int32_t width, int inStep,
                                                const int (&load)[3], const std::array<Mask, 3>& masks) noexcept {
    const __m128i m0 = Load(masks[0]), m1 = Load(masks[1]), m2 = Load(masks[2]);
    int32_t x = 0;
    for (; x + 8 <= width; x += 8, in += 8 * inStep, out += 24) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(Load(in + load[0]), m0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_shuffle_epi8(Load(in + load[1]), m1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_shuffle_epi8(Load(in + load[2]), m2));
    }
    return x;
}

__attribute__((target("ssse3"))) inline __m128i Gather(__m128i v0, __m128i v1, __m128i v2,
                                                       const std::array<Mask, 3>& masks) noexcept {
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v0, Load(masks[0])), _mm_shuffle_epi8(v1, Load(masks[1]))),
                        _mm_shuffle_epi8(v2, Load(masks[2])));
}

__attribute__((target("ssse3"))) int32_t HostToDib(const uint16_t* in, uint8_t* out, int32_t width) noexcept {
    int32_t x = 0;
    for (; x + 8 <= width; x += 8, in += 24, out += 24) {
        const __m128i v0 = Load(in), v1 = Load(in + 8), v2 = Load(in + 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Gather(v0, v1, v2, kHostToDibLow));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), Gather(v0, v1, v2, kHostToDibHigh));
    }
    return x;
}

__attribute__((target("ssse3"))) int32_t HostToRgba(const uint16_t* in, uint8_t* out, int32_t width) noexcept {
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t x = 0;
    for (; x + 8 <= width; x += 8, in += 24, out += 32) {
        const __m128i v0 = Load(in), v1 = Load(in + 8), v2 = Load(in + 16);
        const __m128i low = _mm_and_si128(Load(out), keep), high = _mm_and_si128(Load(out + 16), keep);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(low, Gather(v0, v1, v2, kHostToRgbaLow)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_or_si128(high, Gather(v0, v1, v2, kHostToRgbaHigh)));
    }
    return x;
}

// Byte shuffles within 16 bytes for the front end's copies.
constexpr Mask kToRgbx = {0, 1, 2, kZero, 3, 4, 5, kZero, 6, 7, 8, kZero, 9, 10, 11, kZero};
constexpr Mask kFromRgbx = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, kZero, kZero, kZero, kZero};
constexpr Mask kSwap = {2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15};

// Eight pixels a step: their 24 bytes read as two overlapping loads.
__attribute__((target("ssse3"))) int32_t ToRgbx(const uint8_t* in, uint8_t* out, int32_t width) noexcept {
    const __m128i m = Load(kToRgbx);
    int32_t x = 0;
    for (; x + 8 <= width; x += 8, in += 24, out += 32) {
        // Pixels 0..3 are bytes 0..11, pixels 4..7 bytes 12..23.
        const __m128i low = Load(in);
        const __m128i high = _mm_srli_si128(Load(in + 8), 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(low, m));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_shuffle_epi8(high, m));
    }
    return x;
}

// Four pixels a step; each store's last four bytes are rewritten by the next step, so a step is
// taken only while its whole store lies inside the line.
__attribute__((target("ssse3"))) int32_t FromRgbx(const uint8_t* in, uint8_t* out, int32_t width) noexcept {
    const __m128i m = Load(kFromRgbx);
    int32_t x = 0;
    for (; 3 * (x + 4) + 4 <= 3 * width; x += 4, in += 16, out += 12)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(Load(in), m));
    return x;
}

// Five pixels a step from a 16-byte load; the 16th byte is carried over unchanged and rewritten
// by the next step, so a step is taken only while its load and store lie inside the line.
__attribute__((target("ssse3"))) int32_t Swap(const uint8_t* in, uint8_t* out, int32_t width) noexcept {
    const __m128i m = Load(kSwap);
    int32_t x = 0;
    for (; 3 * x + 16 <= 3 * width; x += 5, in += 15, out += 15)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(Load(in), m));
    return x;
}

}  // namespace

int32_t RGB8ToRGBX8(const uint8_t* in, uint8_t* out, int32_t width) noexcept {
    return HasSsse3() ? ToRgbx(in, out, width) : 0;
}
int32_t RGBX8ToRGB8(const uint8_t* in, uint8_t* out, int32_t width) noexcept {
    return HasSsse3() ? FromRgbx(in, out, width) : 0;
}
int32_t SwapRB8(const uint8_t* in, uint8_t* out, int32_t width) noexcept {
    return HasSsse3() ? Swap(in, out, width) : 0;
}

int32_t DIB8ToHost(const uint8_t* in, uint16_t* out, int32_t width) noexcept {
    return HasSsse3() ? ToHost(in, out, width, 3, kDibLoads, kDibToHost) : 0;
}
int32_t HostToDIB8(const uint16_t* in, uint8_t* out, int32_t width) noexcept {
    return HasSsse3() ? HostToDib(in, out, width) : 0;
}
int32_t RGBA8ToHost(const uint8_t* in, uint16_t* out, int32_t width) noexcept {
    return HasSsse3() ? ToHost(in, out, width, 4, kRgbaLoads, kRgbaToHost) : 0;
}
int32_t HostToRGBA8(const uint16_t* in, uint8_t* out, int32_t width) noexcept {
    return HasSsse3() ? HostToRgba(in, out, width) : 0;
}

#else

int32_t DIB8ToHost(const uint8_t*, uint16_t*, int32_t) noexcept { return 0; }
int32_t HostToDIB8(const uint16_t*, uint8_t*, int32_t) noexcept { return 0; }
int32_t RGBA8ToHost(const uint8_t*, uint16_t*, int32_t) noexcept { return 0; }
int32_t HostToRGBA8(const uint16_t*, uint8_t*, int32_t) noexcept { return 0; }
int32_t RGB8ToRGBX8(const uint8_t*, uint8_t*, int32_t) noexcept { return 0; }
int32_t RGBX8ToRGB8(const uint8_t*, uint8_t*, int32_t) noexcept { return 0; }
int32_t SwapRB8(const uint8_t*, uint8_t*, int32_t) noexcept { return 0; }

#endif

}  // namespace vxm::rows
