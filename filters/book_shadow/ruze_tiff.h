// Debug image helpers of the book-shadow plug-in: uncompressed single-strip little-endian TIFF
// files and one-bit BMP masks, for looking at images while the analysis is developed. Exported,
// never called while scanning.
#pragma once

#include <cstdint>
#include <cstdio>

extern "C" {

struct TIFF {
    std::FILE* file;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t resolution_x;
    std::uint32_t resolution_y;
    std::uint32_t bits;        // per pixel: 8 or 16 gray, 24 or 48 red, green, blue
    std::uint32_t dataOffset;  // of the pixels in the file
};

struct Pixel24 {
    std::uint8_t c[3];
};

#define QL_RUZE_EXPORT __attribute__((visibility("default")))

QL_RUZE_EXPORT std::int32_t TiffOpenWrite(const char* path, TIFF* tiff);
QL_RUZE_EXPORT void StoreTIFFImage(TIFF* tiff, const void* pixels);
// 0, 1 cannot open, 2 not little-endian, 3 not 42, 4 a second directory.
QL_RUZE_EXPORT std::int32_t TiffOpenRead(const char* path, TIFF* tiff);
// New buffers of width × height × bits / 8 bytes (std::malloc; freed with std::free), or null.
QL_RUZE_EXPORT void* LoadTIFFImage(TIFF* tiff);
QL_RUZE_EXPORT void* ImageCopy(const TIFF* tiff, const void* pixels);
QL_RUZE_EXPORT std::int32_t TiffClose(TIFF* tiff);
QL_RUZE_EXPORT std::int32_t TIFF2BMPSave(const TIFF* tiff, const Pixel24* pixels, const char* path);

#undef QL_RUZE_EXPORT
}

namespace ruze {
// The reader's room: directory entries and bytes of one field's data.
inline constexpr std::uint32_t kTiffMaxEntries = 32;
inline constexpr std::uint32_t kTiffMaxFieldBytes = 4096;
}  // namespace ruze
