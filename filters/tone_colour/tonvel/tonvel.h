// The tone-curve framework Tonvel_08_4: the functions the user interface calls to build its tone
// tables and the curves it draws. tonvel_filter carries MakeToneCurve and Calc_Tone_Table_Gamma of
// the same source in its interface table; the records are those of tonvel_filter.h.
//
// A working curve holds N doubles in 0 .. N - 1 (N the table size, 2 .. 65536). Every function
// keeps its scratch per call, so calls may overlap on different threads.
#pragma once

#include <cstdint>

#include "filters/tone_colour/tonvel/tonvel_filter.h"

// The framework exports these names; the plug-in compiles the same source with TONVEL_EXPORT empty,
// so they stay inside its bundle.
#ifndef TONVEL_EXPORT
#define TONVEL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Turns `param` into the red, green and blue columns of `output` (param->size entries; `master`
// is left alone). `unused` is not read. `curves` is the user-curve table of param->size entries.
TONVEL_EXPORT void MakeToneCurve(const std::uint8_t* unused, const ToneCurveParam* param, const ToneCurveEntry* curves,
                                 ToneCurveEntry* output, KunekuneData* knee) noexcept;

// Fills `size` entries of `output` through `count` points of 0 .. range - 1: a straight line for
// two points, a natural cubic spline for more. 0, or 16, 32, 33, 34, 48 or 64 with `output` as it
// was.
TONVEL_EXPORT std::int32_t Calc_Tone_Table_Gamma(std::uint32_t range, std::uint8_t count, const TonePoint* points,
                                                 std::uint32_t size, std::uint32_t* output) noexcept;

// The curve makers, each changing `curve` (n entries) in place.
TONVEL_EXPORT void MakeGammaCurve(double* curve, float gamma, std::uint32_t n, KunekuneData& knee) noexcept;
TONVEL_EXPORT void MakeBlackMidWhiteCurve(double* curve, std::uint32_t black, std::uint32_t mid, std::uint32_t white,
                                          std::uint32_t n, KunekuneData& knee) noexcept;
TONVEL_EXPORT void AdjustGBToneCurve(double* curve, std::uint32_t gray, std::uint32_t average,
                                     std::uint32_t n) noexcept;
TONVEL_EXPORT void MakeBrightnessCurve(double* curve, std::uint8_t value, std::uint32_t n) noexcept;
TONVEL_EXPORT void MakeContrastCurve(double* curve, std::uint8_t value, std::uint32_t n) noexcept;
TONVEL_EXPORT void MakeBalanceCurve(double* curve, std::uint8_t value, std::uint32_t n) noexcept;
TONVEL_EXPORT void MakeBlackWhiteCurve(double* curve, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                       std::uint32_t d, std::uint32_t n) noexcept;

// The natural cubic spline through (X[i], Y[i]), i < count, X rising: z gets the second derivatives
// divided by 6; spline_Gamma evaluates it at t.
TONVEL_EXPORT void maketable_Gamma(std::uint8_t count, double* X, double* Y, double* z) noexcept;
TONVEL_EXPORT double spline_Gamma(std::uint8_t count, double t, double* X, double* Y, double* z) noexcept;

// Prints "TonvelTest %d\n" with position count - 1 of the record's 31 integers (count at 0, so
// the knee input x[count - 2]), 0 for a knee whose count is outside 2 .. 15.
TONVEL_EXPORT void TonvelTest(std::uint32_t unused, KunekuneData& knee) noexcept;

}  // extern "C"

// Table sizes the functions accept.
inline constexpr std::uint32_t kToneCurveMinSize = 2;
inline constexpr std::uint32_t kToneCurveMaxSize = 65536;
// Knee counts that make a knee; any other count leaves the power law alone.
inline constexpr std::int32_t kKneeMinCount = 2;
inline constexpr std::int32_t kKneeMaxCount = 15;
