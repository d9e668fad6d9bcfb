// The device-independent bitmap that a TWAIN native transfer hands over on Linux: a 40-byte
// BITMAPINFOHEADER, a palette for 1 and 8 bits (black and white; 256 greys), then the rows
// bottom-up, each padded to 4 bytes; 24-bit pixels in blue, green, red order.
//
// Page rows, on both sides, are top-down in the scan's own order: 1-bit packed most significant
// bit first with 0 black, 8-bit grey with 0 black, 24-bit red, green, blue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace twain_dib {

inline constexpr std::size_t kInfoHeaderBytes = 40;

struct Format {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;  // 1, 8 or 24
    std::int32_t xResolution = 0;   // dots per inch
    std::int32_t yResolution = 0;
};

// Bytes of one page row and of one padded bitmap row.
std::size_t pageRowBytes(const Format& format);
std::size_t bitmapRowBytes(const Format& format);
// Header and palette bytes, where the rows begin.
std::size_t rowsOffset(const Format& format);
// The whole bitmap's bytes; nullopt for a format a bitmap cannot hold (depth, sizes, or more
// than 2 GiB).
std::optional<std::size_t> imageBytes(const Format& format);

// Writes the header and the palette at `out`, which holds imageBytes(format).
void writeHeader(const Format& format, std::uint8_t* out);
// Puts page row `y` (0 the top) into its place in the bitmap at `out`.
void putRow(const Format& format, std::uint8_t* out, std::int32_t y, const std::uint8_t* pageRow);

// Checks a bitmap of at most `size` bytes (a source manager's memory cannot be measured: pass what
// the header may claim at most) and reads its format; "" on success, else what is wrong with it.
// Its rows can then be read in place with getRow.
std::string readFormat(const std::uint8_t* data, std::size_t size, Format& format);
// Page row `y` (0 the top) of a bitmap that readFormat accepted, into `pageRow` of pageRowBytes.
void getRow(const Format& format, const std::uint8_t* data, std::int32_t y, std::uint8_t* pageRow);

struct Page {
    Format format;
    std::vector<std::uint8_t> rows;  // height x pageRowBytes, top-down in the page order above
};

// Reads a bitmap as readFormat does and copies all its rows out; "" on success, else what is wrong.
std::string decode(const std::uint8_t* data, std::size_t size, Page& page);

}  // namespace twain_dib
