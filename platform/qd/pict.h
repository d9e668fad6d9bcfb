// QuickDraw pictures: a PICT version 2 encoder for the pages the data source hands over by native
// transfer. It writes exactly the opcodes a page needs (version, extended header, clip region, one
// image, end), which any version-2 reader can draw.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace qd {

// The picture file's leading block that the file form of a picture carries before picSize.
inline constexpr std::uint32_t kPictFileHeaderBytes = 512;
// picSize (16 bits) and picFrame (four 16-bit values).
inline constexpr std::uint32_t kPictHeaderBytes = 10;

struct Rect {
    std::int16_t top = 0, left = 0, bottom = 0, right = 0;
};

// A page as the encoder takes it: rows top to bottom, unpadded. 1 bit per pixel: (width + 7) / 8
// bytes, 0 is black (the page's own convention; the picture's bitmap has 1 as black); 8: gray
// levels, 0 black; 24: R, G, B.
struct PictPage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
    std::int32_t resolutionX = 0;  // dots per inch
    std::int32_t resolutionY = 0;
};
// Row `y` of the page, valid until the next call; nullptr ends the encoding with a failure.
using PictRowSource = std::function<const std::uint8_t*(std::int32_t y)>;

// The picture's frame: the page at 72 dpi. False when the picture format cannot hold the page
// (a depth other than 1, 8 or 24 bits, no resolution, a pixel size or frame beyond 16 bits, or
// a row beyond the format's row-length limit).
bool PictFrameFor(const PictPage& page, Rect& frame);

// Bytes of one stored row of the picture's image (even, as the format requires).
std::uint32_t PictRowBytes(const PictPage& page);

// Appends the PackBits form of n bytes to `out`.
void PackBits(const std::uint8_t* src, std::size_t n, std::vector<std::uint8_t>& out);

// Writes the file form of the page's picture at the stream's position: 512 zero bytes, picSize
// and picFrame, then the opcodes. `fileSize` receives the bytes written. 0, or -1 for a page
// PictFrameFor refuses, a failed row source or a failed write.
std::int32_t WritePictFile(std::FILE* out, const PictPage& page, const PictRowSource& rows, std::uint64_t& fileSize);

}  // namespace qd
