// Reductions and expansions by an integer factor, and the copy, fill and framing helpers of the
// adaptive tone filter's stages. Images are 8-bit RGB (three bytes a pixel) unless a helper takes
// the pixel size; rows lie bytes-per-line apart.
#pragma once

#include <cstdint>

#include "filters/tone_colour/tdg/tdg_records.h"

// The monitor-gamma table of a converting reduction: deg[i] = trunc(255 (i/255)^(g/2.2) + 0.5).
void makeDegammaTable(double monitorGamma, std::uint8_t deg[256]);

// Reductions: 0, or -1 for a missing pointer or k = 0.
std::int32_t makeBilinearImageDegamma(const std::uint8_t* src, const _TDGIMAGEINFO* srcInfo, std::uint8_t* dst,
                                      const _TDGIMAGEINFO* dstInfo, std::uint16_t k);
std::int32_t makeMinimumImageDegamma(const std::uint8_t* src, const _TDGIMAGEINFO* srcInfo, std::uint8_t* dst,
                                     const _TDGIMAGEINFO* dstInfo, std::uint16_t k);
std::int32_t makeNNeighborImageDegamma(const std::uint8_t* src, const _TDGIMAGEINFO* srcInfo, std::uint8_t* dst,
                                       const _TDGIMAGEINFO* dstInfo, std::uint16_t k);
std::int32_t makeNNeighborImage(const std::uint8_t* src, const _TDGIMAGEINFO* srcInfo, std::uint8_t* dst,
                                const _TDGIMAGEINFO* dstInfo, std::uint16_t k);

// Expansions: 0, or -1 for a missing pointer, k = 0 or (replication) a destination smaller than
// k times the source; -2 when the bilinear expansion's column table cannot be had.
std::int32_t makeNNeighborImageExtend(const std::uint8_t* src, const _TDGIMAGEINFO* srcInfo, std::uint8_t* dst,
                                      const _TDGIMAGEINFO* dstInfo, std::uint16_t k);
std::int32_t makeBilinearImageExtend(const std::uint8_t* src, const _TDGIMAGEINFO* srcInfo, std::uint8_t* dst,
                                     const _TDGIMAGEINFO* dstInfo, std::uint16_t k);

// Copy helpers: no checks, the caller sizes the destinations.
void copyImage(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width, std::int32_t height,
               std::int32_t srcBytesPerLine, std::int32_t dstBytesPerLine, std::int32_t bytesPerPixel,
               std::int32_t srcX, std::int32_t srcY, std::int32_t dstX, std::int32_t dstY);
void fillImage(std::uint8_t* dst, std::int32_t width, std::int32_t height, std::uint8_t value,
               std::int32_t bytesPerLine, std::int32_t bytesPerPixel, std::int32_t x, std::int32_t y);
void copyImageWithColorFill(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width, std::int32_t height,
                            std::int32_t srcBytesPerLine, std::int32_t dstBytesPerLine, std::int32_t border,
                            std::uint8_t value);
void copyImageWithOrgColorSeep(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width, std::int32_t height,
                               std::int32_t srcBytesPerLine, std::int32_t dstBytesPerLine, std::int32_t bytesPerPixel,
                               std::int32_t border);
void copyLineImage(const std::uint8_t* src, std::uint8_t* dst, std::int32_t count, std::int32_t length,
                   std::int32_t dstBytesPerLine);
void copyColumnImage(const std::uint8_t* src, std::uint8_t* dst, std::int32_t pixelBytes, std::int32_t height,
                     std::int32_t count, std::int32_t srcBytesPerLine, std::int32_t dstBytesPerLine);
void copySquarePixelImage(const std::uint8_t* pixel, std::uint8_t* dst, std::int32_t pixelBytes, std::int32_t size,
                          std::int32_t dstBytesPerLine);
