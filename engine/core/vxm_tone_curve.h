// The base tone curve of the automatic photo correction: the Y histogram remapped through the
// chosen black and white levels selects, by its dark and mid-dark shares, a curve inside one of
// eight coded curve tables (a power curve, a power curve above a knee, or a polynomial of degree
// five in decimal floating point). A curve that clips too much gives way to the identity.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/vxm_context.h"

namespace vxm {

struct CurveSelector {
    uint16_t param, knee, whiteLevel, darkEnd, midEnd, darkWeight, darkShare, midShare, combinedShare;
};

// The four levels of the construction (8-bit).
struct ToneLevels {
    int32_t highIn, shadowIn, highOut, shadowOut;
};

inline constexpr uint16_t kCurveTableLengths[8] = {509, 509, 462, 243, 564, 509, 462, 272};

// 256 doubles, entry i = i^(1/100).
std::span<const double> PowerBase();

// Which of the eight tables serves the flash, scene class and metadata ratio, and the category.
int32_t CurveCategory(const VXMContext& context);
int32_t CurveTableIndex(int32_t flash, int32_t category, int32_t ratio);

// Each raises 10 (8 for a degenerate blend) as the tone curve's rules say; a curve t holds 256
// 8.8 values.
void RemapHistogram(const ToneLevels& levels, const int32_t* counts, uint32_t* remapped);
void BandShares(const uint32_t* remapped, std::span<const uint8_t> table, CurveSelector& selector);
void SelectCurve(std::span<const uint8_t> table, CurveSelector& selector, int32_t* curve);
void PowerCurve(uint32_t P, int32_t* curve);
void KneeCurve(uint32_t P, uint32_t knee, int32_t* curve);
// Six coefficients as (mantissa, exponent), value m x 10^e.
struct DecimalNumber {
    int32_t m;
    int32_t e;
};
void PolynomialCurve(const DecimalNumber coefficients[6], int32_t* curve);

// The whole computation with the given table into `baseCurve`.
void BaseToneCurveWith(std::span<const uint8_t> table, const ToneLevels& levels, const int32_t* counts,
                       uint32_t* baseCurve);
// With the table the context's capture fields choose from its data file (10 without one).
void BaseToneCurve(VXMContext& context, const ToneLevels& levels, uint32_t* baseCurve);

}  // namespace vxm
