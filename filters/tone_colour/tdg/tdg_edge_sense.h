// Edge sensing of the adaptive tone filter, on a reduced block-minimum copy of the page: the
// directivity kernel (plain and lane form), the colour-gap fix, the halftone reliability, the
// gradation of a sense map and the merge of the edge result into the YS sense map.
#pragma once

#include <cstdint>

#include "filters/tone_colour/tdg/tdg_records.h"

// Eight 16-bit lanes, as the lane form of the kernel holds one pixel's channels.
struct TDGLanes {
    std::uint16_t v[8];
};

// The processor check's record: cleared, then its three feature words set to 7.
struct TDGCpuFeatures {
    std::uint32_t word[3];
    std::uint32_t reserved[5];
};

namespace tdg {
// The lane form of the kernel is selected (the processor check answers for it everywhere).
extern bool g_SSEflag;
}  // namespace tdg

std::int32_t _cpuid(TDGCpuFeatures* record);

// Each lane (|a - centre| + |b - centre|) >> 1, saturating.
TDGLanes LAPLACIAN(const TDGLanes& centre, const TDGLanes& a, const TDGLanes& b);

// (text value, flatness, flatness) per inner pixel, 255 on the one-pixel frame. -1 (dst
// untouched) unless both threshold pairs are ordered. The lane form gives the same bytes and reads
// only the three bytes of each pixel.
std::int32_t makeDirectivityData(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width, std::int32_t height,
                                 std::int32_t bytesPerLine);
std::int32_t makeDirectivityData_SSE(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                                     std::int32_t height, std::int32_t bytesPerLine);

// Blackens the not-white neighbours of black pixels toward black or white pixels two steps away;
// reads src, writes dst. Every test stays inside the image. Always 0.
std::int32_t modifyColorGapOfLaplacianFilteredImage(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                                                    std::int32_t height, std::int32_t bytesPerLine);

std::int32_t calcInnerAreaMeans(const std::uint8_t* image, std::int32_t width, std::int32_t height,
                                std::int32_t bytesPerLine, std::int32_t step, std::int32_t* mean0, std::int32_t* mean1,
                                std::int32_t* mean2);
std::int32_t calcReliabilityOfDotsPicturePaper(const std::uint8_t* image, std::int32_t width, std::int32_t height,
                                               std::int32_t bytesPerLine, std::int32_t step, double* reliability);
std::int32_t calcReliabilityOfAgPicturePaper(const std::uint8_t* colour, const std::uint8_t* directivity,
                                             std::int32_t width, std::int32_t height, std::int32_t bytesPerLine,
                                             std::int32_t step, double* reliability);

std::int32_t gradateEdgeSensImage(const std::uint8_t* paddedSrc, std::uint8_t* dst, std::int32_t width,
                                  std::int32_t height, std::int32_t dstBytesPerLine, std::int32_t srcBytesPerLine,
                                  std::int32_t radius, std::int32_t step, std::int32_t threshold);

std::int32_t combineYSSensedDataAndEdgeSensedData(std::uint8_t* ys, const std::uint8_t* edge, std::int32_t width,
                                                  std::int32_t height, std::int32_t bytesPerLine);

// The whole edge sensing: map A (gradated, two-pixel frame) and map B (the directivity image after
// the colour-gap fix), allocated with malloc and owned by the caller, and the page's halftone
// reliability. -2 for a missing pointer, an output that is not empty or no memory.
std::int32_t createEdgeSenseData(const std::uint8_t* minimumImage, _TDGIMAGEINFO info, std::uint8_t* scratch,
                                 std::uint8_t** mapA, _TDGIMAGEINFO* infoA, std::uint8_t** mapB, _TDGIMAGEINFO* infoB,
                                 double* reliability);
