// The judge's measurement, for the slots and the tests.
#pragma once

#include <cstdint>

namespace jlb {

// The short side in mm of the standard size whose long side is `longSideMM`; 0 when none is.
double shortSideMM(double longSideMM);
// The short side in pixels that a preview `width` pixels wide at `resolution` dpi is judged to
// have; 0 when its size is not recognised.
std::int32_t shortSidePixels(std::uint32_t resolution, std::uint32_t width);
// jlb_judge's answer for the preview (at least `width` rows of `bytesPerLine` bytes).
std::int32_t judge(const std::uint8_t* image, std::uint32_t bitsPerPixel, std::uint32_t bytesPerLine,
                   std::uint32_t resolution, std::uint32_t width);

}  // namespace jlb
