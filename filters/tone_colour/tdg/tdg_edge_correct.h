// The adaptive tone filter's last stage: halftone dots smoothed and text edges sharpened on the
// full page, by two 3 x 3 passes steered by the enlarged edge-sense map, in two bands at once.
#pragma once

#include <cstdint>

#include "filters/tone_colour/tdg/tdg_records.h"

// Nine coefficients, top-left to bottom-right.
struct TDGKernel {
    std::int16_t c[9];
    std::int32_t total() const {
        std::int32_t t = 0;
        for (std::int16_t v : c) t += v;
        return t;
    }
};

std::int32_t applyFilterOnHighSense(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* sense,
                                    std::int32_t bytesPerLine, std::int32_t width, std::int32_t height,
                                    std::int32_t senseBytesPerLine, std::int32_t lower, std::int32_t upper,
                                    const TDGKernel& kernel, std::int32_t firstRow, std::int32_t rowCount);
std::int32_t applyFilterOnLowSense(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* sense,
                                   std::int32_t bytesPerLine, std::int32_t width, std::int32_t height,
                                   std::int32_t senseBytesPerLine, std::int32_t lower, std::int32_t upper,
                                   const TDGKernel& kernel, std::int32_t firstRow, std::int32_t rowCount);
std::int32_t applyFilterOnHighSense_SSE(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* sense,
                                        std::int32_t bytesPerLine, std::int32_t width, std::int32_t height,
                                        std::int32_t senseBytesPerLine, std::int32_t lower, std::int32_t upper,
                                        const TDGKernel& kernel, std::int32_t firstRow, std::int32_t rowCount);
std::int32_t applyFilterOnLowSense_SSE(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* sense,
                                       std::int32_t bytesPerLine, std::int32_t width, std::int32_t height,
                                       std::int32_t senseBytesPerLine, std::int32_t lower, std::int32_t upper,
                                       const TDGKernel& kernel, std::int32_t firstRow, std::int32_t rowCount);

namespace tdg {
// The four kernels as described, pixel by pixel with their divisions (high: the smoothing side;
// vector: the vector family's rounding), beside which the fast forms are tested.
std::int32_t applyFilterReference(bool high, bool vector, const std::uint8_t* src, std::uint8_t* dst,
                                  const std::uint8_t* sense, std::int32_t bytesPerLine, std::int32_t width,
                                  std::int32_t senseBytesPerLine, std::int32_t lower, std::int32_t upper,
                                  const TDGKernel& kernel, std::int32_t firstRow, std::int32_t rowCount);
}  // namespace tdg

// The filtered value of a weighted sum S for a kernel total T, as each family forms it.
std::int32_t filteredPlain(std::int32_t sum, std::int32_t total);
std::int32_t filteredVector(std::int32_t sum, std::int32_t total);

// The two bands of an enlarged map H_E rows high, as (first row, row count) for the calling thread
// (upper) and the worker (lower); each kernel call covers first row + 1 .. first row + count - 2.
struct TDGEdgeBands {
    std::int32_t upperRow, upperCount, lowerRow, lowerCount;
};
TDGEdgeBands edgeBandsOf(std::int32_t HE);

std::int32_t correctEdge(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* mapA, std::int32_t w,
                         std::int32_t h, std::uint16_t f, const _TDGIMAGEINFO* pageInfo,
                         const _TDGIMAGEINFO* reducedInfo);
