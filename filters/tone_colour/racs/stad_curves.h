// The adaptive document gamma's tables: the geometry of one call, the curve builders, the output
// gamma, the text method and the histogram-fitted methods for mixed documents and the special
// types. Everything works on the call's StadContext; the tests and the fuzz target reach the
// steps directly.
#pragma once

#include <cstdint>

#include "filters/tone_colour/racs/stad.h"

namespace racs {

inline constexpr double kExponentCap = 2.8;  // exponents stay within 1/2.8 .. 2.8

// Tables of one call: 8/8 (256 one-byte entries) or 16/16 (65536 two-byte entries).
struct TableGeometry {
    std::uint32_t bytesPerEntry = 2, maximum = 65535, entries = 65536, tables = 1;
    std::uint8_t* table[3] = {};
    const std::uint16_t* base[3] = {};  // the base gamma tables (65536 entries each)
    std::uint32_t level(std::uint32_t i) const { return bytesPerEntry == 1 ? i : i * (65536 / entries); }
    std::uint32_t get(int t, std::uint32_t i) const;
    void put(int t, std::uint32_t i, std::uint32_t v) const;
};

// The table-bit combinations served: 28 for input bits other than 8 or 16, 29 for output bits
// unequal to them, 0 otherwise.
std::uint8_t checkTableBits(std::uint16_t inputBits, std::uint16_t outputBits);

// ---- curve builders (one table each) ----
void MakePowerCurve(const TableGeometry& g, int t, double high, double low, double power);
void MakeLinearCurve(const TableGeometry& g, int t, double high, double low);
void MakeBasePowerCurve(const TableGeometry& g, int t, double top, double bottom, const std::uint16_t* base,
                        double power);
void MakeBaseCurve(const TableGeometry& g, int t, double top, double bottom, const std::uint16_t* base);
void ApplyOutputGamma(const STADOutputGamma* output, const TableGeometry& g, int t);
// Entry i = min(M, trunc(i x M / (n - 1) + 0.5)).
void MakeLinearRamp(const TableGeometry& g, int t);

// ---- shared steps ----
// hi at most lo + 1: widened to three levels, at the ends to 0..2 or 253..255.
void widenAdjacentCuts(int& lo, int& hi);
// Span rule on 256 levels: true when it moved a level (the code gets 8 added).
bool spanRule256(int& lo, int& hi);
// The exponent fitted to the cumulative histogram c between levels d and b; false when no fit.
bool fitExponent(const std::int64_t* c, std::int64_t n, int d, int b, double darkPercent, double brightPercent,
                 double& exponent);
bool FitLeastSquaresLine(const double* x, const double* y, int n, double& slope);
double KneeCurveLow(double a, double b, double c);
double KneeCurveHigh(double a, double b, double c);

// ---- the text method ----
struct TextAnalysis {
    double exponent = 1;
    std::uint16_t high = 255, middle = 128, low = 0;
    bool degenerate = false;  // a zero denominator on the way: the table is the ramp from low to high
};
std::uint16_t AnalyzeTextHistogram(const std::uint32_t* h, std::uint64_t count, const tagSTAD_PARAMS& p,
                                   TextAnalysis& out);
// Table 0 from the analysis (then the output gamma); the analysis code.
std::uint16_t MakeTextCurve(StadContext& ctx, const TableGeometry& g, const STADOutputGamma* output);

// ---- 256-level mixed method ----
struct Analysis256 {
    double exponent = 1;
    int high = 255, low = 0;
};
std::uint16_t AnalyzeHistogram256(const std::uint32_t* h, std::uint64_t n, double darkPercent, double brightPercent,
                                  double tail, double highlightScale, double shadowScale, std::int64_t* cumulative,
                                  Analysis256& out);
std::uint16_t MakeMixedCurve256(StadContext& ctx, const TableGeometry& g, std::uint8_t toneClass,
                                const STADOutputGamma* output);

// ---- 65536-level methods ----
// The roles of one block's words, after the fixed values of the 22-word blocks.
struct KneeParameters {
    double brightB = 0, shoulderLimit = 0, brightA = 0, darkA = 0, toeLimit = 0, darkB = 0;
    double shoulderTail[3] = {}, shoulderExtension = 0, toeTail[3] = {}, toeExtension = 0;
    double spanLimit = 65535, darkPercent = 0, brightPercent = 0;
    double shoulderSharpness = 0, toeSharpness = 0;
    double shoulderKneeOffset = 0, rampBrightOffset = 0, rampDarkOffset = 0, toeKneeOffset = 0;
};
KneeParameters kneeParameters28(const std::uint32_t* words);
KneeParameters kneeParameters22(const std::uint32_t* words, double shaping);

struct Analysis65536 {
    int darkEnd = 0, brightEnd = 65535, rampDark = 0, rampBright = 65535;
    int toeKnee = 0, shoulderKnee = 65535, toeEnd = 0, shoulderEnd = 65535;
    double exponent = 1;
};
std::uint16_t AnalyzeHistogram65536(const std::uint32_t* h, std::uint64_t n, const KneeParameters& k, double shaping,
                                    std::int64_t* cumulative, Analysis65536& out);
void MakeLinearKneeCurve(const TableGeometry& g, int t, const Analysis65536& a, double shaping,
                         const KneeParameters& k);
void MakePowerKneeCurve(const TableGeometry& g, int t, const Analysis65536& a, double shaping, const KneeParameters& k);
void MakeBaseKneeCurve(const TableGeometry& g, int t, const Analysis65536& a, double shaping, const KneeParameters& k,
                       const std::uint16_t* base);

enum class KneeMethod { Mixed, Special80, SpecialC0 };
std::uint16_t MakeKneeCurve(StadContext& ctx, const TableGeometry& g, KneeMethod method, std::uint8_t toneClass,
                            const STADOutputGamma* output);

// ---- special types and the base tables ----
void MakeFixedSpecialCurve(const TableGeometry& g, std::uint8_t toneClass, const STADOutputGamma* output);
void MakeBaseGammaCurve(const TableGeometry& g, const STADOutputGamma* output);
// The analysis histograms (256 and 65536 bins) for the method's tone class.
void MakeAnalysisHistogram(StadContext& ctx, const TableGeometry& g, int samples, std::uint8_t toneClass);

}  // namespace racs
