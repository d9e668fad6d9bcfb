/*
 * Converts between top-down page rows and a bottom-up bitmap in memory, in both directions. Sizes
 * and offsets derive from the Format alone, so writer and reader agree on where each row lies. A
 * writer sizes its buffer with imageBytes, then calls writeHeader and putRow for each row. A
 * reader must get an empty answer from readFormat before it calls getRow, since the row functions
 * check no bounds; decode does both steps and keeps a copy of the rows.
 */
#include "platform/twain/dib.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace twain_dib {
namespace {

// The limit itself is still accepted: imageBytes refuses totals above 2^31 bytes.
constexpr std::uint64_t kMaxImageBytes = std::uint64_t{1} << 31;
constexpr double kInchesPerMetre = 1.0 / 0.0254;

bool supportedDepth(std::int32_t bits) { return bits == 1 || bits == 8 || bits == 24; }

std::size_t paletteEntries(std::int32_t bits) { return bits == 1 ? 2 : bits == 8 ? 256 : 0; }

// memcpy instead of a cast pointer, because the buffer need not be aligned for T. The value lands
// in the host's byte order, and get reads it back the same way.
template <class T>
void put(std::uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

template <class T>
T get(const std::uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Red-green-blue pixels to blue-green-red and back: the same swap both ways.
void swapRedAndBlue(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes) {
    // Source and destination must not overlap: in place, the first assignment would overwrite the
    // red that the third still has to read. The bound stops before an incomplete triple.
    for (std::size_t i = 0; i + 2 < bytes; i += 3) {
        dst[i] = src[i + 2];
        dst[i + 1] = src[i + 1];
        dst[i + 2] = src[i];
    }
}

// Rounding to nearest lets usual resolutions survive the round trip: 150 dpi gives 5905.5, stored
// as 5906, and perInch turns that into 150.01, so 150 again.
std::int32_t perMetre(std::int32_t dpi) { return static_cast<std::int32_t>(std::lround(dpi * kInchesPerMetre)); }
std::int32_t perInch(std::int32_t perMetreValue) {
    return static_cast<std::int32_t>(std::lround(perMetreValue / kInchesPerMetre));
}

}  // namespace

std::size_t pageRowBytes(const Format& f) {
    return (static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.bitsPerPixel) + 7) / 8;
}

// Rounds up to a multiple of 4: nine 1-bit pixels take 2 bytes in a page row and 4 here.
std::size_t bitmapRowBytes(const Format& f) { return (pageRowBytes(f) + 3) / 4 * 4; }

std::size_t rowsOffset(const Format& f) { return kInfoHeaderBytes + 4 * paletteEntries(f.bitsPerPixel); }

std::optional<std::size_t> imageBytes(const Format& f) {
    // Must precede the size arithmetic, where a negative width or height would turn into a huge
    // unsigned number.
    if (!supportedDepth(f.bitsPerPixel) || f.width <= 0 || f.height <= 0) return std::nullopt;
    const std::uint64_t total =
        rowsOffset(f) + static_cast<std::uint64_t>(bitmapRowBytes(f)) * static_cast<std::uint64_t>(f.height);
    if (total > kMaxImageBytes) return std::nullopt;
    return static_cast<std::size_t>(total);
}

void writeHeader(const Format& f, std::uint8_t* out) {
    // Also zeroes what is not set below, such as the fourth byte of each palette entry.
    std::memset(out, 0, rowsOffset(f));
    put<std::uint32_t>(out, kInfoHeaderBytes);
    put<std::int32_t>(out + 4, f.width);
    put<std::int32_t>(out + 8, f.height);  // positive: bottom-up
    put<std::uint16_t>(out + 12, 1);       // planes
    put<std::uint16_t>(out + 14, static_cast<std::uint16_t>(f.bitsPerPixel));
    put<std::uint32_t>(out + 16, 0);  // no compression
    put<std::uint32_t>(out + 20, static_cast<std::uint32_t>(bitmapRowBytes(f) * static_cast<std::size_t>(f.height)));
    put<std::int32_t>(out + 24, perMetre(f.xResolution));
    put<std::int32_t>(out + 28, perMetre(f.yResolution));
    const auto entries = static_cast<std::uint32_t>(paletteEntries(f.bitsPerPixel));
    put<std::uint32_t>(out + 32, entries);
    put<std::uint32_t>(out + 36, entries);
    std::uint8_t* palette = out + kInfoHeaderBytes;
    for (std::uint32_t i = 0; i < entries; ++i) {
        // With two entries the levels are 0 and 255; with 256, each entry's level is its own
        // index.
        const auto level = static_cast<std::uint8_t>(entries == 2 ? i * 255 : i);
        palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = level;
    }
}

void putRow(const Format& f, std::uint8_t* out, std::int32_t y, const std::uint8_t* pageRow) {
    const std::size_t stride = bitmapRowBytes(f);
    // Mirrors the row order: with height 3, page row 0 goes to bitmap row 2, the last in memory.
    std::uint8_t* row = out + rowsOffset(f) + stride * static_cast<std::size_t>(f.height - 1 - y);
    const std::size_t n = pageRowBytes(f);
    if (f.bitsPerPixel == 24)
        swapRedAndBlue(row, pageRow, n);
    else
        std::memcpy(row, pageRow, n);
    // Clears the 0 to 3 padding bytes, so the output does not depend on what the buffer held
    // before.
    std::memset(row + n, 0, stride - n);
}

// Fields are collected in a local Format and handed over at the end, so a refused bitmap leaves
// the caller's format unchanged.
std::string readFormat(const std::uint8_t* data, std::size_t size, Format& format) {
    if (!data) return "no bitmap";
    if (size < kInfoHeaderBytes) return "short bitmap header " + std::to_string(size) + "/40 bytes";
    const auto headerSize = get<std::uint32_t>(data);
    if (headerSize != kInfoHeaderBytes) return "header size " + std::to_string(headerSize) + ", not 40";
    Format f;
    f.width = get<std::int32_t>(data + 4);
    const auto height = get<std::int32_t>(data + 8);
    if (height <= 0) return "height " + std::to_string(height) + " is no bottom-up bitmap";
    f.height = height;
    f.bitsPerPixel = get<std::uint16_t>(data + 14);
    if (get<std::uint16_t>(data + 12) != 1) return "planes " + std::to_string(get<std::uint16_t>(data + 12));
    if (get<std::uint32_t>(data + 16) != 0) return "compression " + std::to_string(get<std::uint32_t>(data + 16));
    f.xResolution = perInch(get<std::int32_t>(data + 24));
    f.yResolution = perInch(get<std::int32_t>(data + 28));
    // Settles depth and sizes before the palette and length checks, which rely on a supported
    // format.
    const auto bytes = imageBytes(f);
    if (!bytes)
        return "unsupported bitmap " + std::to_string(f.width) + " x " + std::to_string(f.height) + ", " +
               std::to_string(f.bitsPerPixel) + " bits";
    const auto used = get<std::uint32_t>(data + 32);
    if (used != paletteEntries(f.bitsPerPixel) && !(used == 0 && f.bitsPerPixel == 24))
        return "palette of " + std::to_string(used) + " entries for " + std::to_string(f.bitsPerPixel) + " bits";
    // Comes before the palette loop because it also proves that the palette lies within size.
    // Extra bytes after the bitmap are accepted.
    if (*bytes > size) return "bitmap of " + std::to_string(*bytes) + " bytes in " + std::to_string(size);
    // The palette must be the greys the page order stands for; anything else is not our page.
    const std::uint8_t* palette = data + kInfoHeaderBytes;
    for (std::size_t i = 0; i < used; ++i) {
        const auto level = static_cast<std::uint8_t>(used == 2 ? i * 255 : i);
        if (palette[4 * i] != level || palette[4 * i + 1] != level || palette[4 * i + 2] != level)
            return "palette entry " + std::to_string(i) + " is not grey " + std::to_string(level);
    }
    format = f;
    return {};
}

void getRow(const Format& f, const std::uint8_t* data, std::int32_t y, std::uint8_t* pageRow) {
    // Copies the unpadded length, so pageRow needs no room for the bitmap's padding.
    const std::size_t n = pageRowBytes(f);
    const std::uint8_t* row = data + rowsOffset(f) + bitmapRowBytes(f) * static_cast<std::size_t>(f.height - 1 - y);
    if (f.bitsPerPixel == 24)
        swapRedAndBlue(pageRow, row, n);
    else
        std::memcpy(pageRow, row, n);
}

std::string decode(const std::uint8_t* data, std::size_t size, Page& page) {
    Format f;
    // A refusal returns before page is touched, so its earlier contents remain.
    if (std::string why = readFormat(data, size, f); !why.empty()) return why;
    page.format = f;
    const std::size_t n = pageRowBytes(f);
    page.rows.assign(n * static_cast<std::size_t>(f.height), 0);
    for (std::int32_t y = 0; y < f.height; ++y) getRow(f, data, y, page.rows.data() + n * static_cast<std::size_t>(y));
    return {};
}

}  // namespace twain_dib
