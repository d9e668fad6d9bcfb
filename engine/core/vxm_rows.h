// Whole-line kernels for the host conversions of 8-bit pictures and the front end's line copies: on x86 processors with
// SSSE3 they move eight pixels a step with byte shuffles. Each returns how many leading pixels of the line it converted
// (a multiple of eight, or 0 where the processor lacks the instructions); the caller converts the rest pixel by pixel.
// The rules are those of the per-pixel forms: a host sample is the 8-bit value in its high byte, and an 8-bit value is
// the high byte of the sample.
#pragma once

#include <cstdint>

namespace vxm::rows {

// B, G, R bytes (3 a pixel) to R, G, B samples.
int32_t DIB8ToHost(const uint8_t* in, uint16_t* out, int32_t width) noexcept;
// R, G, B samples to B, G, R bytes; bytes past the line are not touched.
int32_t HostToDIB8(const uint16_t* in, uint8_t* out, int32_t width) noexcept;
// R, G, B, X bytes (4 a pixel) to R, G, B samples.
int32_t RGBA8ToHost(const uint8_t* in, uint16_t* out, int32_t width) noexcept;
// R, G, B samples to R, G, B bytes of 4-byte pixels whose fourth byte is kept.
int32_t HostToRGBA8(const uint16_t* in, uint8_t* out, int32_t width) noexcept;

// The front end's line copies, between 3-byte lines and its image file.
// R, G, B bytes to 4-byte pixels whose fourth byte is 0.
int32_t RGB8ToRGBX8(const uint8_t* in, uint8_t* out, int32_t width) noexcept;
// 4-byte pixels to R, G, B bytes; bytes past the line are not touched.
int32_t RGBX8ToRGB8(const uint8_t* in, uint8_t* out, int32_t width) noexcept;
// 3-byte pixels with the first and third bytes swapped (R, G, B to B, G, R and back); bytes past the
// line are not touched.
int32_t SwapRB8(const uint8_t* in, uint8_t* out, int32_t width) noexcept;

}  // namespace vxm::rows
