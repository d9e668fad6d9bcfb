// The gamma conversion around the film dust removal: linear data go to gamma 2.2 before the
// kernels and back afterwards. 8-bit and 16-bit gray samples use truncating tables, 16-bit RGB the
// two fixed rounding tables; every table is built once per direction and process.
#pragma once

#include <cstdint>

namespace tiva {

// The pixels a conversion covers.
struct GammaImage {
    std::uint32_t width, lineBytes, lines;
};

inline constexpr int kToGamma22 = 0, kFromGamma22 = 1;

// 0, 240 for a missing argument, 224 without memory, 24 for another direction.
std::uint8_t ImageGammaConvert8bit(const GammaImage* image, std::uint8_t* pixels, int direction);
std::uint8_t ImageGammaConvert16bit(const GammaImage* image, std::uint8_t* pixels, int direction);
std::uint8_t ImageGammaConvert24bit(const GammaImage* image, std::uint8_t* pixels, int direction);
std::uint8_t ImageGammaConvert48bit(const GammaImage* image, std::uint8_t* pixels, int direction);

// The tables themselves, for tests: 256 or 65536 entries.
const std::uint8_t* gammaTable8(int direction);
const std::uint16_t* gammaTable16(int direction);     // truncated (16-bit gray)
const std::uint16_t* GammaTBL16_10to22();              // rounded, halves up (48-bit RGB)
const std::uint16_t* GammaTBL16_22to10();

}  // namespace tiva
