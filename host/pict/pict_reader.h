// A PICT version 2 reader for the pictures that the data source's native transfer hands over:
// version, extended header, clip region, one PackBitsRect (1-bit bitmap or 8-bit gray pixel map),
// DirectBitsRect (32-bit pixels, packed or not) and the end, nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pict {

// A page decoded from a picture: rows top to bottom, unpadded. 1 bit: (width + 7) / 8 bytes, 0
// black; 8 bits: gray levels; 24 bits: R, G, B.
struct Page {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
    std::int32_t resolutionX = 0;
    std::int32_t resolutionY = 0;
    std::int16_t frameTop = 0, frameLeft = 0, frameBottom = 0, frameRight = 0;  // picFrame
    std::vector<std::uint8_t> pixels;

    std::size_t rowBytes() const;
};

// Decodes a picture that starts with picSize (the handle form, without the file's 512-byte block).
// Empty on success, else what is wrong with the picture; `page` is then unspecified.
std::string DecodePict(const std::uint8_t* data, std::size_t size, Page& page);

}  // namespace pict
