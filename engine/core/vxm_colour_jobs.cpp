/*
 * Two corrections on 16-bit samples share one pattern: parameters become a lookup table per
 * channel, then the picture runs through it. The balance multiplies gains over 256 levels, widens
 * them to one factor per sample value and scales the samples. The tone adjustment starts from
 * identity curves and rewrites their outputs in place, so each step works on the result of the one
 * before and the order of steps matters. Parameter ranges are checked before a table is built;
 * later failures inside SoftlyNeutral fall back to an untouched picture or to identity curves.
 */
#include "engine/core/vxm_colour_jobs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/vxm_modules.h"
#include "engine/data/vxm_data.h"

namespace vxm {
namespace {

// 255 x 256, so an 8-bit level times 256 lands on this scale. Both apply loops clamp their output
// to it, though a source sample may be as high as 65535.
constexpr int32_t kTop = 65280;

// Only presence and size are compared, so source and destination may be one image, as the pipeline
// calls at the end pass it.
void CheckPair(const VXMImage_sRAW8_8& source, const VXMImage_sRAW8_8& destination) {
    if (!source.pixels || !destination.pixels || source.width != destination.width ||
        source.height != destination.height)
        Raise(kVXMBadArgument);
}

// The curve of each parameter's sign for red, green and blue.
constexpr int kPositiveCurve[4][3] = {{3, 5, 4}, {4, 3, 5}, {5, 4, 3}, {9, 10, 11}};
// A negative parameter reads other curves, not the positive ones turned round: p0 = -5 takes 0, 2
// and 1, while p0 = 5 takes 3, 5 and 4.
constexpr int kNegativeCurve[4][3] = {{0, 2, 1}, {1, 0, 2}, {2, 1, 0}, {6, 7, 8}};

void Identity(std::vector<double>& curve) {
    curve.resize(kVXMChannelTableEntries);
    for (int32_t i = 0; i < kVXMChannelTableEntries; ++i) curve[static_cast<size_t>(i)] = i;
}

// 128 is the neutral setting of contrast, brightness and gain. Returning early leaves the curve
// bit for bit as it was, and values outside 0 to 256 are ignored, not raised.
bool NoOp(int32_t value) { return value == 128 || value < 0 || value > 256; }

}  // namespace

std::span<const double> GainCurveSet(VXMContext& context, int32_t set) {
    if (!context.dataFile) Raise(kVXMComputation);
    return context.dataFile->GainCurves(set);
}

void MakeBalanceGains(const int32_t* p, std::span<const double> curveSet, VXMGains& gains) {
    if (curveSet.size() < kGainCurveSetValues) Raise(kVXMComputation);
    // The parameters' factors multiply, so each channel starts at 1 and a zero parameter adds no
    // factor.
    for (auto& channel : gains) channel.fill(1.0);
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) continue;
        const double steps = std::abs(p[k]);
        for (int ch = 0; ch < 3; ++ch) {
            const int curve = p[k] > 0 ? kPositiveCurve[k][ch] : kNegativeCurve[k][ch];
            const double* c = curveSet.data() + static_cast<size_t>(curve) * kGainCurveLevels;
            // `steps` has no sign; the curve value carries the direction. With p = 5, a value of
            // 0.004 gives the factor 0.98 and -0.004 gives 1.02.
            for (size_t i = 0; i < kGainCurveLevels; ++i) gains[static_cast<size_t>(ch)][i] *= 1 - steps * c[i];
        }
    }
}

// The index 256 * i + j is the sample value itself. The weight runs over 255, so j = 255 already
// reaches the next level's gain: between 1.10 and 1.11, j = 51 gives 0.8 x 1.10 + 0.2 x 1.11 =
// 1.102. `expanded` needs room for 65536 values.
void ExpandGainTable(const std::array<double, 256>& gains, double* expanded) {
    for (int i = 0; i < 255; ++i)
        for (int j = 0; j < 256; ++j)
            expanded[256 * i + j] =
                ((255 - j) * gains[static_cast<size_t>(i)] + j * gains[static_cast<size_t>(i) + 1]) / 255;
    // Level 255 has no next level to blend with, so its row is flat.
    for (int j = 0; j < 256; ++j) expanded[65280 + j] = gains[255];
}

void ApplyGainTables(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, const double* expanded) {
    CheckPair(source, destination);
    for (int32_t y = 0; y < source.height; ++y) {
        const uint16_t* s = source.Row(y);
        uint16_t* d = destination.Row(y);
        for (int32_t x = 0; x < source.width; ++x, s += 3, d += 3)
            for (int ch = 0; ch < 3; ++ch) {
                const double v = s[ch] * expanded[65536 * ch + s[ch]];
                // The bounds are tested before the cast because converting a double the integer
                // can't hold is undefined; !(v > 0) also sends NaN to 0. Fractions are dropped:
                // 32112.64 becomes 32112.
                d[ch] = static_cast<uint16_t>(!(v > 0) ? 0 : v >= kTop ? kTop : static_cast<int32_t>(v));
            }
    }
}

void ApplyColorBalance(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, int32_t p0, int32_t p1,
                       int32_t p2, int32_t p3, bool setA, const VXMGainCurveSource& curves) {
    CheckPair(source, destination);
    const int32_t p[4] = {p0, p1, p2, p3};
    for (int32_t v : p)
        if (v < -15 || v > 15) Raise(kVXMBadArgument);
    SoftlyNeutral(
        [&] {
            // Curves, gains and tables are all finished before the first sample is written, so a
            // failure among them can't leave a half-balanced picture.
            if (!curves) Raise(kVXMComputation);
            VXMGains gains;
            MakeBalanceGains(p, curves(setA ? 0 : 1), gains);
            // One block for the three expanded tables, freed on every way out.
            std::unique_ptr<double[], void (*)(void*)> expanded(
                static_cast<double*>(CheckedAlloc(3 * 65536 * sizeof(double))), CheckedFree);
            for (int ch = 0; ch < 3; ++ch) ExpandGainTable(gains[static_cast<size_t>(ch)], expanded.get() + 65536 * ch);
            ApplyGainTables(source, destination, expanded.get());
        },
        [] {});
}

void CurveLevels(std::vector<double>& curve, double b, double m, double w) {
    if (!(w > b)) Raise(kVXMComputation);
    // With b = 4096 and w = 28672, an output of 16384 becomes 32640, and anything at or beyond
    // either point is clipped.
    for (double& x : curve) x = x <= b ? 0 : x >= w ? kTop : (x - b) * kTop / (w - b);
    CurvePower(curve, LevelsGamma(b, m, w));
}

float LevelsGamma(double b, double m, double w) {
    if (!(w > b) || !(m > b)) Raise(kVXMComputation);
    // Solves t^(1 / gamma) = 0.5 for the gray point's position t, so CurvePower takes gray to half
    // scale. Levels 0, 128 and 255 give about 0.9944. A gray point at or above white gives zero or
    // less, which CurvePower refuses.
    return static_cast<float>(CheckedLog((m - b) / (w - b)) / std::log(0.5));
}

void CurvePower(std::vector<double>& curve, double gamma) {
    if (!(gamma > 0) || !std::isfinite(gamma)) Raise(kVXMMath);
    const double exponent = 1 / gamma;
    for (double& x : curve) x = x <= 0 ? 0 : CheckedPow(x / kTop, exponent) * kTop;
}

void CurveContrast(std::vector<double>& curve, int32_t value) {
    if (NoOp(value)) return;
    const double v = value;
    // Equals 65281x(256 - v)² / (65281v² - 1024(v - 128)x), which keeps 0 and 32640.5 in place and
    // sags between them. At v = 256 the denominator reaches zero at 32640.5, hence the strict
    // comparison below.
    auto s = [v](double x) {
        const double numerator = 512 * v * 65281 * x - v * v * 65281 * x - 4278255616.0 * x;
        const double denominator = 1024 * v * x - 131072 * x - 65281 * v * v;
        return numerator / denominator;
    };
    for (double& x : curve) {
        // Below 128 this is a line of slope value / 128 through 32640.5: 64 halves the range and
        // lifts 0 to 16320.25. Above 128, the upper half mirrors the lower one.
        if (value < 128)
            x = (2 * v * x + 8355968 - 65281 * v) / 256;
        else
            x = x < 32640.5 ? s(x) : kTop - s(kTop - x);
    }
}

void CurveBrightness(std::vector<double>& curve, int32_t value) {
    if (NoOp(value)) return;
    // Darkens for u below 128: a curve from 0 that meets, at 32640.5, a plain shift by 65281(u -
    // 128) / 256. For u = 64 both parts give 16320.25 there.
    auto lower = [](double u, double x) {
        return x < 32640.5 ? x * u * u * 65281 / (256 * u * x + 1069563904.0 - 32768 * x)
                           : (256 * x + 65281 * u - 8355968) / 256;
    };
    for (double& x : curve) x = value < 128 ? lower(value, x) : kTop - lower(256 - value, kTop - x);
}

void CurveGain(std::vector<double>& curve, int32_t value) {
    if (NoOp(value)) return;
    // Only the raising side can pass full scale, so only it is capped. 255 multiplies by 256 /
    // 129, 64 by 0.75.
    for (double& x : curve) x = value > 128 ? std::min(256 * x / (384 - value), 65280.0) : x * (128 + value) / 256;
}

void MakeToneAdjustCurves(std::vector<double>& red, std::vector<double>& green, std::vector<double>& blue,
                          const int32_t* values) {
    if (!values) Raise(kVXMBadArgument);
    const int32_t* brightness = values;
    const int32_t* contrast = values + 4;
    const int32_t* white = values + 8;
    const int32_t* gray = values + 12;
    const int32_t* black = values + 16;
    const int32_t* gain = values + 20;
    for (int c = 0; c < 4; ++c) {
        if (brightness[c] < -127 || brightness[c] > 127 || contrast[c] < -127 || contrast[c] > 127)
            Raise(kVXMBadArgument);
        // The strict order black < gray < white is what CurveLevels and LevelsGamma require.
        if (black[c] < 0 || white[c] > 255 || !(white[c] > gray[c] && gray[c] > black[c])) Raise(kVXMBadArgument);
    }
    for (int c = 0; c < 3; ++c)
        if (gain[c] < -127 || gain[c] > 127) Raise(kVXMBadArgument);
    std::vector<double>* curves[3] = {&red, &green, &blue};
    SoftlyNeutral(
        [&] {
            for (std::vector<double>* curve : curves) Identity(*curve);
            for (int c = 0; c < 3; ++c) CurveLevels(*curves[c], black[c] * 256.0, gray[c] * 256.0, white[c] * 256.0);
            for (std::vector<double>* curve : curves)
                CurveLevels(*curve, black[3] * 256.0, gray[3] * 256.0, white[3] * 256.0);
            // Contrast and brightness don't commute: lowered contrast goes before brightness,
            // raised contrast after it. Adding 128 maps -127..127 to 1..255, with 0 on the neutral
            // 128.
            for (int c = 0; c < 3; ++c) {
                if (contrast[c] < 0) {
                    CurveContrast(*curves[c], contrast[c] + 128);
                    CurveBrightness(*curves[c], brightness[c] + 128);
                } else {
                    CurveBrightness(*curves[c], brightness[c] + 128);
                    CurveContrast(*curves[c], contrast[c] + 128);
                }
            }
            for (std::vector<double>* curve : curves) {
                if (contrast[3] >= 0) {
                    CurveBrightness(*curve, brightness[3] + 128);
                    CurveContrast(*curve, contrast[3] + 128);
                } else {
                    CurveContrast(*curve, contrast[3] + 128);
                    CurveBrightness(*curve, brightness[3] + 128);
                }
            }
            for (int c = 0; c < 3; ++c) CurveGain(*curves[c], gain[c] + 128);
        },
        [&] {
            // The steps edit the curves in place, so a failure midway needs all three rebuilt.
            for (std::vector<double>* curve : curves) Identity(*curve);
        });
}

// Each curve is brought to 16-bit outputs once, so a sample costs one table read.
void ApplyToneAdjustCurves(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination,
                           const std::vector<double>& red, const std::vector<double>& green,
                           const std::vector<double>& blue) {
    CheckPair(source, destination);
    const std::vector<double>* curves[3] = {&red, &green, &blue};
    std::vector<uint16_t> tables(3 * 65536);
    for (int c = 0; c < 3; ++c) {
        if (curves[c]->size() < static_cast<size_t>(kVXMChannelTableEntries)) Raise(kVXMBadArgument);
        uint16_t* t = tables.data() + 65536 * c;
        for (int32_t v = 0; v < 65536; ++v) {
            // Samples above 65280 share the last entry, so even identity curves bring 65535 down
            // to 65280.
            const double out = (*curves[c])[static_cast<size_t>(std::min(v, kTop))];
            t[v] = static_cast<uint16_t>(!(out > 0) ? 0 : out >= kTop ? kTop : static_cast<int32_t>(out));
        }
    }
    const uint16_t *tr = tables.data(), *tg = tr + 65536, *tb = tg + 65536;
    for (int32_t y = 0; y < source.height; ++y) {
        const uint16_t* s = source.Row(y);
        uint16_t* d = destination.Row(y);
        for (int32_t x = 0; x < source.width; ++x, s += 3, d += 3) {
            d[0] = tr[s[0]];
            d[1] = tg[s[1]];
            d[2] = tb[s[2]];
        }
    }
}

// The modules as the pipeline calls them.

void AdjustToneAndColour(VXMContext& context, VXMImage_sRAW8_8& image, const uint32_t* values) {
    if (!values || !image.pixels) Raise(kVXMBadArgument);
    int32_t v[23];
    // Negative settings arrive as unsigned words; the cast brings 0xFFFFFFFE back to -2.
    for (int i = 0; i < 23; ++i) v[i] = static_cast<int32_t>(values[i]);
    MakeToneAdjustCurves(context.channelTables[0], context.channelTables[1], context.channelTables[2], v);
    ApplyToneAdjustCurves(image, image, context.channelTables[0], context.channelTables[1], context.channelTables[2]);
}

void BalanceColour(VXMContext& context, VXMImage_sRAW8_8& image, const uint32_t* values, bool autoCorrection) {
    if (!values || !image.pixels) Raise(kVXMBadArgument);
    const int32_t p[4] = {static_cast<int32_t>(values[0]), static_cast<int32_t>(values[1]),
                          static_cast<int32_t>(values[2]), static_cast<int32_t>(values[3])};
    for (int32_t v : p)
        if (v < -15 || v > 15) Raise(kVXMBadArgument);
    SoftlyNeutral(
        [&] {
            ApplyColorBalance(image, image, p[0], p[1], p[2], p[3], autoCorrection,
                              [&](int32_t set) { return GainCurveSet(context, set); });
        },
        [] {});
}

}  // namespace vxm
