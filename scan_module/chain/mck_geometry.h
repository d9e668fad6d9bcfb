// Private to the resampler: the crop geometry and the bilinear sample that every function of it
// shares, so that the kernels and the older pixel readers give the same bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "scan_module/chain/mck_resampler.h"

namespace mck {

// Origins beyond this (in 1/4096 pixel, about 2^40 pixels) are refused, so that no sum of the
// loops can overflow.
inline constexpr std::int64_t kMaxOrigin = std::int64_t{1} << 52;

struct Geometry {
    std::int64_t x0 = 0, y0 = 0;  // origin, 12 fraction bits
    std::int32_t ux = 0, uy = 0;  // unit step along the top edge, 12 fraction bits
    double L1 = 0, L3 = 0;        // edge lengths in source pixels
};

// False for a crop that has no direction (k = 0, coinciding corners) or lies out of range.
inline bool makeGeometry(std::int32_t p0x, std::int32_t p0y, std::int32_t p1x, std::int32_t p1y, std::int32_t p3x,
                         std::int32_t p3y, std::int32_t srcResolution, std::int32_t offX, std::int32_t offY,
                         std::int32_t mcResolution, Geometry& g) {
    if (mcResolution == 0) return false;
    const std::int64_t k = static_cast<std::int64_t>(srcResolution) / mcResolution;
    std::int64_t e1x, e1y, e3x, e3y, ox, oy;
    if (__builtin_mul_overflow(k, std::int64_t{p1x} - p0x, &e1x) ||
        __builtin_mul_overflow(k, std::int64_t{p1y} - p0y, &e1y) ||
        __builtin_mul_overflow(k, std::int64_t{p3x} - p0x, &e3x) ||
        __builtin_mul_overflow(k, std::int64_t{p3y} - p0y, &e3y) ||
        __builtin_mul_overflow(k, std::int64_t{p0x} - offX, &ox) ||
        __builtin_mul_overflow(k, std::int64_t{p0y} - offY, &oy))
        return false;
    if (ox <= -(kMaxOrigin >> 12) || ox >= (kMaxOrigin >> 12) || oy <= -(kMaxOrigin >> 12) || oy >= (kMaxOrigin >> 12))
        return false;
    const double ex = static_cast<double>(e1x), ey = static_cast<double>(e1y);
    g.L1 = std::sqrt(ex * ex + ey * ey);
    g.L3 = std::sqrt(static_cast<double>(e3x) * static_cast<double>(e3x) +
                     static_cast<double>(e3y) * static_cast<double>(e3y));
    if (!(g.L1 > 0) || !(g.L3 > 0)) return false;
    g.ux = static_cast<std::int32_t>(ex * 4096.0 / g.L1);
    g.uy = static_cast<std::int32_t>(ey * 4096.0 / g.L1);
    g.x0 = ox * 4096;
    g.y0 = oy * 4096;
    return true;
}

// truncation of (L + 0.5), or -1 when it does not fit a 32-bit size.
inline std::int64_t roundedLength(double L) {
    const double r = std::trunc(L + 0.5);
    return r < static_cast<double>(std::numeric_limits<std::int32_t>::max()) ? static_cast<std::int64_t>(r) : -1;
}

// Resolves an all-zero trim to the whole crop. False when the crop is too long for a 32-bit size.
inline bool resolveTrim(const Geometry& g, std::int32_t& minX, std::int32_t& maxX, std::int32_t& minY,
                        std::int32_t& maxY) {
    if (minX != 0 || maxX != 0 || minY != 0 || maxY != 0) return true;
    const std::int64_t w = roundedLength(g.L1), h = roundedLength(g.L3);
    if (w < 0 || h < 0) return false;
    maxX = static_cast<std::int32_t>(w - 1);
    maxY = static_cast<std::int32_t>(h - 1);
    return true;
}

inline std::int64_t positionX(const Geometry& g, std::int64_t i, std::int64_t j) { return g.x0 + i * g.ux - j * g.uy; }
inline std::int64_t positionY(const Geometry& g, std::int64_t i, std::int64_t j) { return g.y0 + i * g.uy + j * g.ux; }

// The four bilinear weights of a position's fraction; they are non-negative and sum to 4096, so
// that (sum of w * P) >> 12 equals P00 + ((fxy (P00 + P11 - P10 - P01) - fx (P00 - P10) -
// fy (P00 - P01)) >> 12) bit for bit and never leaves the range of the four samples.
struct Weights {
    std::int32_t w00, w10, w01, w11;
};
inline Weights weights(std::int64_t x, std::int64_t y) {
    const auto fx = static_cast<std::int32_t>(x & 0xfff);
    const auto fy = static_cast<std::int32_t>(y & 0xfff);
    const std::int32_t fxy = (fx * fy) >> 12;
    return {4096 - fx - fy + fxy, fx - fxy, fy - fxy, fxy};
}
inline std::int32_t blend(const Weights& w, std::int32_t p00, std::int32_t p10, std::int32_t p01, std::int32_t p11) {
    return (w.w00 * p00 + w.w10 * p10 + w.w01 * p01 + w.w11 * p11) >> 12;
}

inline std::uint16_t load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void store16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

// Row bytes and block size of an output, or false when no store can hold it.
inline bool outputSize(std::int64_t width, std::int64_t height, std::int32_t pixelBytes, std::int32_t align,
                       std::uint64_t& rowBytes, std::uint64_t& total) {
    constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();
    if (width < 1 || height < 1 || width > kMax32 || height > kMax32) return false;
    const std::uint64_t a = align > 1 ? static_cast<std::uint64_t>(align) : 1;
    const std::uint64_t raw = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(pixelBytes);
    rowBytes = (raw + a - 1) / a * a;
    if (rowBytes > static_cast<std::uint64_t>(kMax32)) return false;
    if (__builtin_mul_overflow(rowBytes, static_cast<std::uint64_t>(height), &total)) return false;
    return total <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

}  // namespace mck
