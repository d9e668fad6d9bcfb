/*
 * Converts samples between gamma 1.0 and gamma 2.2 by table lookup, for 8-bit and 16-bit samples.
 * Each table is computed on first use and kept in a function-local static, so the pointers handed
 * out stay valid while the program runs. The ImageGammaConvert functions change an image in place,
 * one direction per call, through the shared convert template. For line work, gammaPath picks the
 * joined tables for a pixel depth and toGamma22AndBack then writes both the gamma 2.2 value and
 * its way back from a single lookup per sample.
 */
#include "filters/crop_geometry/tiva/tiva_gamma.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "filters/crop_geometry/tiva/tiva_filter.h"
#include "platform/sys/cpu.h"

namespace tiva {

namespace {

double exponent(int direction) { return direction == kToGamma22 ? 1 / 2.2 : 2.2; }

// Rounding changes entries, so the two kinds of table are not interchangeable: towards gamma 2.2,
// input 1 gives about 423.8, stored as 424 rounded or 423 truncated. Inputs 0 and 65535 map to
// themselves either way.
std::vector<std::uint16_t> table16(int direction, bool round) {
    std::vector<std::uint16_t> t(65536);
    const double e = exponent(direction);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double v = 65535 * std::pow(static_cast<double>(i) / 65535, e);
        t[i] = static_cast<std::uint16_t>(round ? std::floor(v + 0.5) : std::trunc(v));
    }
    return t;
}

// Goes through memcpy because the byte pointer need not be aligned for 16-bit access.
std::uint16_t sample16(const std::uint8_t* p, std::size_t i) {
    std::uint16_t s;
    std::memcpy(&s, p + 2 * i, 2);
    return s;
}

// Keeps only the low 16 bits of s, which lets roundTrip16Plain pass a whole joined entry.
void put16(std::uint8_t* p, std::size_t i, std::uint32_t s) {
    const auto v = static_cast<std::uint16_t>(s);
    std::memcpy(p + 2 * i, &v, 2);
}

// Works in place, and a null argument or unknown direction is refused before any pixel changes.
// Rows are lineBytes apart, which must cover width x samplesPerPixel samples; bytes beyond those
// are left alone.
template <class T>
std::uint8_t convert(const GammaImage* image, std::uint8_t* pixels, int direction, std::uint32_t samplesPerPixel,
                     const T* (*table)(int)) {
    if (!image || !pixels) return kLuneBadRecord;
    if (direction != kToGamma22 && direction != kFromGamma22) return kLuneBadBitsPerPixel;
    const T* t = table(direction);
    const std::size_t samples = std::size_t{image->width} * samplesPerPixel;
    for (std::uint32_t y = 0; y < image->lines; ++y) {
        std::uint8_t* line = pixels + std::size_t{y} * image->lineBytes;
        if constexpr (sizeof(T) == 1) {
            for (std::size_t i = 0; i < samples; ++i) line[i] = t[line[i]];
        } else {
            for (std::size_t i = 0; i < samples; ++i) put16(line, i, t[sample16(line, i)]);
        }
    }
    return kLuneOK;
}

// Gives the two rounded tables the one-argument shape that convert expects.
const std::uint16_t* rounded(int direction) {
    return direction == kToGamma22 ? GammaTBL16_10to22() : GammaTBL16_22to10();
}

// Each sample's value at gamma 2.2 beside what the way back makes of it.
template <class Entry, class T>
std::vector<Entry> roundTripTable(const T* there, const T* back, std::size_t size) {
    std::vector<Entry> t(size);
    // The gamma 2.2 value sits in the low half and the way back in the high half. For 8-bit sample
    // 128 the truncated tables give 186, then 127, so the entry is 0x7FBA. The cast to Entry comes
    // before the shift so that a 16-bit value moves up as unsigned.
    for (std::size_t i = 0; i < size; ++i)
        t[i] = static_cast<Entry>(there[i] | static_cast<Entry>(back[there[i]]) << (8 * sizeof(T)));
    return t;
}

// A repair's median m as the way back leaves it: the 8-bit sample m, or the 16-bit sample m x 257.
template <class T>
std::vector<std::uint16_t> repairBackTable(const T* back) {
    std::vector<std::uint16_t> t(256);
    // The factor 257 spreads 8-bit levels over the full 16-bit range: 255 x 257 = 65535.
    for (std::size_t m = 0; m < 256; ++m) t[m] = back[sizeof(T) == 1 ? m : m * 257];
    return t;
}

GammaPath path8() {
    static const std::vector<std::uint16_t> trip =
        roundTripTable<std::uint16_t>(gammaTable8(kToGamma22), gammaTable8(kFromGamma22), 256);
    static const std::vector<std::uint16_t> repairs = repairBackTable(gammaTable8(kFromGamma22));
    return {1, trip.data(), nullptr, repairs.data()};
}

struct Path16 {
    std::vector<std::uint32_t> trip;
    std::vector<std::uint16_t> repairs;
    // Points into this object's own vectors, so a copied Path16 would still refer to the
    // original's tables.
    GammaPath path;
    Path16(const std::uint16_t* there, const std::uint16_t* back)
        : trip(roundTripTable<std::uint32_t>(there, back, 65536)), repairs(repairBackTable(back)) {
        path.sampleBytes = 2;
        path.roundTrip16 = trip.data();
        path.repairBack = repairs.data();
        path.back16 = back;
    }
};

void roundTrip16Plain(const std::uint32_t* t, const std::uint8_t* in, std::uint8_t* gamma, std::uint8_t* back,
                      std::size_t from, std::size_t samples) {
    // Starting at `from` lets the AVX2 form hand over its leftover samples.
    for (std::size_t i = from; i < samples; ++i) {
        const std::uint32_t e = t[sample16(in, i)];
        put16(gamma, i, e);
        put16(back, i, e >> 16);
    }
}

// Sixteen samples a step: table entries go into vector lanes two at a time through a 64-bit
// register (the gather instruction and scalar stores are both slower here), then split into halves.
__attribute__((target("avx2"))) void roundTrip16Avx2(const std::uint32_t* t, const std::uint8_t* in,
                                                     std::uint8_t* gamma, std::uint8_t* back, std::size_t samples) {
    // The pack saturates signed 32-bit lanes, so the high half must be cleared first or it would
    // spoil the low values.
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    std::size_t i = 0;
    // With 100 samples, 96 are done here and the last 4 by the plain loop.
    for (; i + 16 <= samples; i += 16) {
        const auto four = [&](std::size_t k) __attribute__((target("avx2"))) {
            const std::uint64_t a = t[sample16(in, i + k)] | std::uint64_t{t[sample16(in, i + k + 1)]} << 32;
            const std::uint64_t b = t[sample16(in, i + k + 2)] | std::uint64_t{t[sample16(in, i + k + 3)]} << 32;
            return _mm_insert_epi64(_mm_cvtsi64_si128(static_cast<long long>(a)), static_cast<long long>(b), 1);
        };
        const __m256i e0 = _mm256_inserti128_si256(_mm256_castsi128_si256(four(0)), four(4), 1);
        const __m256i e1 = _mm256_inserti128_si256(_mm256_castsi128_si256(four(8)), four(12), 1);
        // The packs work within 128-bit lanes; the permutes put the quarters back in order.
        const __m256i there =
            _mm256_permute4x64_epi64(_mm256_packus_epi32(_mm256_and_si256(e0, low), _mm256_and_si256(e1, low)), 0xD8);
        // The shift is logical: an arithmetic one would turn values from 0x8000 up negative, and
        // the pack would make them 0.
        const __m256i again =
            _mm256_permute4x64_epi64(_mm256_packus_epi32(_mm256_srli_epi32(e0, 16), _mm256_srli_epi32(e1, 16)), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(gamma + 2 * i), there);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(back + 2 * i), again);
    }
    roundTrip16Plain(t, in, gamma, back, i, samples);
}

}  // namespace

// Depth 16 takes the truncated tables and 48 the rounded ones, matching the in-place converters;
// every other depth gets the 8-bit path.
const GammaPath& gammaPath(std::uint16_t bitsPerPixel) {
    if (bitsPerPixel == 16) {
        static const Path16 gray(gammaTable16(kToGamma22), gammaTable16(kFromGamma22));
        return gray.path;
    }
    if (bitsPerPixel == 48) {
        static const Path16 rgb(GammaTBL16_10to22(), GammaTBL16_22to10());
        return rgb.path;
    }
    static const GammaPath eight = path8();
    return eight;
}

// Counts samples, not pixels, so a colour line passes three per pixel.
void toGamma22AndBack(const GammaPath& path, const std::uint8_t* in, std::uint8_t* gamma, std::uint8_t* back,
                      std::size_t samples) noexcept {
    if (path.sampleBytes == 1) {
        const std::uint16_t* t = path.roundTrip8;
        for (std::size_t i = 0; i < samples; ++i) {
            const std::uint16_t e = t[in[i]];
            gamma[i] = static_cast<std::uint8_t>(e);
            back[i] = static_cast<std::uint8_t>(e >> 8);
        }
    } else if (sys::hasAvx2()) {
        roundTrip16Avx2(path.roundTrip16, in, gamma, back, samples);
    } else {
        roundTrip16Plain(path.roundTrip16, in, gamma, back, 0, samples);
    }
}

// The first call builds both directions; any direction but kToGamma22 gets the table back to gamma
// 1.0.
const std::uint8_t* gammaTable8(int direction) {
    static const auto make = [](int d) {
        std::vector<std::uint8_t> t(256);
        for (int i = 0; i < 256; ++i)
            t[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(std::trunc(255 * std::pow(i / 255.0, exponent(d))));
        return t;
    };
    static const std::vector<std::uint8_t> to = make(kToGamma22), from = make(kFromGamma22);
    return direction == kToGamma22 ? to.data() : from.data();
}

// Separate statics mean that only the direction asked for is computed.
const std::uint16_t* gammaTable16(int direction) {
    if (direction == kToGamma22) {
        static const std::vector<std::uint16_t> t = table16(kToGamma22, false);
        return t.data();
    }
    static const std::vector<std::uint16_t> t = table16(kFromGamma22, false);
    return t.data();
}

const std::uint16_t* GammaTBL16_10to22() {
    static const std::vector<std::uint16_t> t = table16(kToGamma22, true);
    return t.data();
}

const std::uint16_t* GammaTBL16_22to10() {
    static const std::vector<std::uint16_t> t = table16(kFromGamma22, true);
    return t.data();
}

std::uint8_t ImageGammaConvert8bit(const GammaImage* image, std::uint8_t* pixels, int direction) {
    return convert<std::uint8_t>(image, pixels, direction, 1, gammaTable8);
}
std::uint8_t ImageGammaConvert16bit(const GammaImage* image, std::uint8_t* pixels, int direction) {
    return convert<std::uint16_t>(image, pixels, direction, 1, gammaTable16);
}
std::uint8_t ImageGammaConvert24bit(const GammaImage* image, std::uint8_t* pixels, int direction) {
    return convert<std::uint8_t>(image, pixels, direction, 3, gammaTable8);
}
std::uint8_t ImageGammaConvert48bit(const GammaImage* image, std::uint8_t* pixels, int direction) {
    return convert<std::uint16_t>(image, pixels, direction, 3, rounded);
}

}  // namespace tiva
