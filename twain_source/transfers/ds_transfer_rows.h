// The row arithmetic and the row copies of the transfers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/twain/twain.h"

namespace ds::rows {

// Bytes of one row of the described image: (width + 7) / 8 at one bit per pixel, else whole
// bytes per pixel times the width; 0 for a description without pixels.
std::uint64_t rowBytes(const TW_IMAGEINFO& info);
// One row, inverted bit for bit when asked; dst may be src.
void copyRow(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes, bool invert);
void invertRow(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes);

}  // namespace ds::rows
