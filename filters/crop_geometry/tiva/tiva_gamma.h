// The gamma conversion around the film dust removal: linear data go to gamma 2.2 before the
// kernels and back afterwards. 8-bit and 16-bit gray samples use truncating tables, 16-bit RGB the
// two fixed rounding tables; every table is built once per direction and process.
#pragma once

#include <cstddef>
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

// The conversion of one pixel format there and back, for lines that come back out: `roundTrip`
// holds, per input sample, the sample at gamma 2.2 in its low half and, in its high half, what
// the way back makes of that (8-bit formats: bytes of a u16, 16-bit formats: halves of a u32).
// A sample that no kernel repairs comes back as the high half, so one look-up serves both ways.
struct GammaPath {
    int sampleBytes = 1;
    const std::uint16_t* roundTrip8 = nullptr;   // 256 entries
    const std::uint32_t* roundTrip16 = nullptr;  // 65536 entries
    const std::uint16_t* repairBack = nullptr;   // 256 entries: a repair's median m (m or m x 257) back
    const std::uint16_t* back16 = nullptr;       // 16-bit formats: any sample back (65536 entries)
};
// The path of 8, 16, 24 or 48 bits per pixel (built once per process).
const GammaPath& gammaPath(std::uint16_t bitsPerPixel);
// `samples` samples of `in` to gamma 2.2 into `gamma` and back into `back`; `gamma` and `back`
// may not overlap `in` or each other.
void toGamma22AndBack(const GammaPath& path, const std::uint8_t* in, std::uint8_t* gamma, std::uint8_t* back,
                      std::size_t samples) noexcept;

// The tables themselves, for tests: 256 or 65536 entries.
const std::uint8_t* gammaTable8(int direction);
const std::uint16_t* gammaTable16(int direction);  // truncated (16-bit gray)
const std::uint16_t* GammaTBL16_10to22();          // rounded, halves up (48-bit RGB)
const std::uint16_t* GammaTBL16_22to10();

}  // namespace tiva
