// Luminance and saturation sensing of the adaptive tone filter, on the reduced page: the paper
// white, the dark character background and the paper colour (makeHistogram), the colour-fringe
// fix, the YS sense map and the black characters' shadow point.
#pragma once

#include <cstdint>

#include "filters/tone_colour/tdg/tdg_records.h"

extern "C" {

typedef struct _HISTO_DATA {
    std::uint8_t hlEnd;
    std::uint8_t hlPeak;
    std::uint8_t hlLow;
    std::uint8_t hlHalfWidth;
    std::uint8_t paperWhiteStart;
    std::int32_t hlPeakCount;
    std::uint8_t darkEnd;
    std::uint8_t darkPeak;
    std::uint8_t darkHigh;
    std::uint8_t darkHalfWidth;
    std::int32_t darkPeakCount;
    std::int32_t paperCb;
    std::int32_t paperCr;
    double paperCompleteRadius;
    double paperUncertainRadius;
    std::uint8_t blackCharShadow;
} _HISTO_DATA;

}  // extern "C"

// The sampling area of the two measuring steps: rows top .. bottomRow and columns left ..
// rightColumn inclusive, clamped to the image; empty when first > last.
struct TDGSampleArea {
    std::int32_t top, bottomRow, left, rightColumn, step;
};
TDGSampleArea tdgSampleArea(std::int32_t width, std::int32_t height, std::int32_t resolution, bool guardStep);

std::int32_t makeHistogram(const std::uint8_t* image, const _TDGIMAGEINFO* info, _HISTO_DATA* histo);
std::int32_t makeSMACImageOriginal(const std::uint8_t* src, std::uint8_t* dst, const _TDGIMAGEINFO* info,
                                   const _HISTO_DATA* histo);
std::int32_t calcYReliability(std::uint8_t* table, const _HISTO_DATA* histo, std::int32_t mode);
std::int32_t calcSReliability(std::uint8_t** rows, const _HISTO_DATA* histo, std::int32_t mode);
std::int32_t SenseYS(const std::uint8_t* image, std::uint8_t* out, std::int32_t width, std::int32_t height,
                     std::int32_t bytesPerLine, const std::uint8_t* yTable, std::uint8_t* const* sRows,
                     const _HISTO_DATA* histo);
std::int32_t modifyColorGapOfYSSensedImage(const std::uint8_t* src, std::uint8_t* dst, std::int32_t width,
                                           std::int32_t height, std::int32_t bytesPerLine);
std::int32_t createYSSenseData(const std::uint8_t* image, const _TDGIMAGEINFO* info, std::uint8_t* scratch,
                               const _HISTO_DATA* histo, std::uint8_t* out);
std::int32_t calcBlackCharShadow(const std::uint8_t* senseMap, const std::uint8_t* edgeMap, const std::uint8_t* image,
                                 const _TDGIMAGEINFO* info, _HISTO_DATA* histo);
