// User colour corrections of the last stage: job 17's four-axis colour balance through per-level
// gain curves, and job 19's levels, brightness, contrast and gain per channel and for all three.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_image.h"

namespace vxm {

// Job 17. A gain-curve set is 12 curves of 256 levels, curve c at level v at c x 256 + v; set 0
// (A) serves photos with the automatic correction, set 1 (B) the others. Each value is a gain
// change per parameter step.
inline constexpr size_t kGainCurveLevels = 256;
inline constexpr size_t kGainCurveSetValues = 12 * kGainCurveLevels;
using VXMGains = std::array<std::array<double, 256>, 3>;

// The data file's gain-curve set 0 or 1; 10 when it is absent or unsound.
std::span<const double> GainCurveSet(VXMContext& context, int32_t set);
using VXMGainCurveSource = std::function<std::span<const double>(int32_t set)>;

void MakeBalanceGains(const int32_t* p, std::span<const double> curveSet, VXMGains& gains);
void ExpandGainTable(const std::array<double, 256>& gains, double* expanded);
void ApplyGainTables(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, const double* expanded);
// p0..p3 in -15..15 (else 3); the curves of set A when `setA`, else of set B. A soft failure (no
// curves among them) leaves the destination as it is.
void ApplyColorBalance(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, int32_t p0, int32_t p1,
                       int32_t p2, int32_t p3, bool setA, const VXMGainCurveSource& curves);

// Job 19: curves of 65281 entries, entry i the output for input i.
void CurveLevels(std::vector<double>& curve, double black, double gray, double white);
// The power of the levels step, rounded to single precision.
float LevelsGamma(double black, double gray, double white);
void CurvePower(std::vector<double>& curve, double gamma);
void CurveContrast(std::vector<double>& curve, int32_t value);
void CurveBrightness(std::vector<double>& curve, int32_t value);
void CurveGain(std::vector<double>& curve, int32_t value);
// The job record's 23 values; 3 when one is out of range. A soft failure leaves the
// identity in all three curves.
void MakeToneAdjustCurves(std::vector<double>& red, std::vector<double>& green, std::vector<double>& blue,
                          const int32_t* values);
void ApplyToneAdjustCurves(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination,
                           const std::vector<double>& red, const std::vector<double>& green,
                           const std::vector<double>& blue);

}  // namespace vxm
