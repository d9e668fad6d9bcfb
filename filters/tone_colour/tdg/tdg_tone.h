// The adaptive tone filter's tone tables for character and photo pages, and the per-pixel rewrite
// of luminance and chroma through them, steered by the page-size YS sense map.
#pragma once

#include <cstdint>

#include "filters/tone_colour/tdg/tdg_records.h"
#include "filters/tone_colour/tdg/tdg_ys_sense.h"

std::int32_t makeStraightLine(double* segment, std::int32_t start, std::int32_t end, double gamma);
std::int32_t makeCurveLine(double* segment, std::int32_t start, std::int32_t end, double gamma);
std::int32_t merge(double* straight, const double* curve, const _HISTO_DATA* histo);
std::int32_t mergeLinear(double* segment, double weight);

// The two builders store their table in the work record at once (it owns and frees them).
std::int32_t UpdateGammaTBL_CHARA_U8toU8(_TDGWORK* work, const _HISTO_DATA* histo, double gamma, double weight);
std::int32_t UpdateGammaTBL_PHOTO_U8toU8(_TDGWORK* work, const _HISTO_DATA* histo, double gamma, double weight);

std::int32_t correctYCCbyAdaptiveToneCurve(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* senseMap,
                                           const _TDGIMAGEINFO* srcInfo, const _TDGIMAGEINFO* dstInfo,
                                           const std::uint8_t* charaTable, const std::uint8_t* photoTable,
                                           const std::int32_t* gainTable, std::int32_t firstRow, std::int32_t rowCount);

namespace tdg {
// The same rewrite, plainly: each pixel as described, with its divisions (tests and benchmarks).
std::int32_t correctYCCbyAdaptiveToneCurveReference(const std::uint8_t* src, std::uint8_t* dst,
                                                    const std::uint8_t* senseMap, const _TDGIMAGEINFO* srcInfo,
                                                    const _TDGIMAGEINFO* dstInfo, const std::uint8_t* charaTable,
                                                    const std::uint8_t* photoTable, const std::int32_t* gainTable,
                                                    std::int32_t firstRow, std::int32_t rowCount);
}  // namespace tdg

std::int32_t ycc2rgbMod(std::int32_t Y, std::int32_t Cb, std::int32_t Cr, std::int32_t saturation, std::uint8_t* R,
                        std::uint8_t* G, std::uint8_t* B);

// The 128-entry saturation gain table of a run, from TDG_SUpGamma, TDG_NotSUp, TDG_SUpPeak and
// TDG_CalcOffset (checked by the set).
void makeSaturationGainTable(std::int32_t table[128]);
