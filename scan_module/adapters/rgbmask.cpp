// The colour-masking kernel. Sums wrap in 32 bits as the matrix arithmetic defines, so they are
// taken in unsigned arithmetic and read as signed at the clamp.
#include <cstring>

#include "scan_module/adapters/gamma_adapters.h"

namespace {

// The sum carries 13 fraction bits, so a factor of 8192 is 1.0: 1000 × 8192 >> 13 gives 1000.
// Negative sums become 0, and 0x1FFFFFFF is the last sum that still shifts to 65535.
inline std::uint16_t clampOut(std::uint32_t sum) {
    const auto d = static_cast<std::int32_t>(sum);
    if (d < 0) return 0;
    if (d > 0x1FFFFFFF) return 0xFFFF;
    return static_cast<std::uint16_t>(d >> 13);
}

inline std::uint32_t u(std::int32_t v) { return static_cast<std::uint32_t>(v); }

}  // namespace

std::int32_t rgbmask_set_and_get_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<SMRgbMaskWork*>(work);
    // A matrix not marked linear needs the nine-term form.
    if (!w->linear) return rgbmask_set_and_get_line_3x9(work, line);
    const std::uint32_t m00 = u(w->matrix[0][0]), m01 = u(w->matrix[0][1]), m02 = u(w->matrix[0][2]);
    const std::uint32_t m10 = u(w->matrix[1][0]), m11 = u(w->matrix[1][1]), m12 = u(w->matrix[1][2]);
    const std::uint32_t m20 = u(w->matrix[2][0]), m21 = u(w->matrix[2][1]), m22 = u(w->matrix[2][2]);
    auto* px = reinterpret_cast<std::uint16_t*>(line);
    for (std::int32_t i = 0; i < w->pixels; ++i, px += 3) {
        // All three samples are read before any is written, because the line is converted in
        // place.
        const std::uint32_t r = px[0], g = px[1], b = px[2];
        px[0] = clampOut(r * m00 + g * m01 + b * m02);
        px[1] = clampOut(r * m10 + g * m11 + b * m12);
        px[2] = clampOut(r * m20 + g * m21 + b * m22);
    }
    return 1;
}

// Adds squares and cross products to the three samples. The largest product, 65535 × 65535, still
// fits 32 unsigned bits, and dividing by 65535 brings each term back to the 16-bit range: 32768
// squared gives 16384.
std::int32_t rgbmask_set_and_get_line_3x9(void* work, std::uint8_t* line) {
    auto* w = static_cast<SMRgbMaskWork*>(work);
    std::uint32_t m[3][9];
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 9; ++k) m[j][k] = u(w->matrix[j][k]);
    auto* px = reinterpret_cast<std::uint16_t*>(line);
    for (std::int32_t i = 0; i < w->pixels; ++i, px += 3) {
        const std::uint32_t r = px[0], g = px[1], b = px[2];
        const std::uint32_t t[9] = {
            r, g, b, r * r / 65535u, g * g / 65535u, b * b / 65535u, r * g / 65535u, g * b / 65535u, r * b / 65535u};
        for (int j = 0; j < 3; ++j) {
            std::uint32_t d = 0;
            for (int k = 0; k < 9; ++k) d += t[k] * m[j][k];
            px[j] = clampOut(d);
        }
    }
    return 1;
}
