/*
 * Converts lengths with plain double arithmetic, builds geometry records and narrows doubles to
 * 32-bit integers. The functions share no state, and the conversions pass odd input on as inf or
 * NaN, which toInt32 then absorbs.
 */
#include "ui/module/base/unit_helpers.h"

#include <cmath>
#include <limits>

namespace {
constexpr double kCmPerInch = 2.54;
}  // namespace

extern "C" {

// The multiplication comes before the division, in the order the callers' figures assume.
double cmToPixel(double cm, double dpi) noexcept { return cm * dpi / kCmPerInch; }
double cmToInch(double cm) noexcept { return cm / kCmPerInch; }
double inchToCm(double inch) noexcept { return inch * kCmPerInch; }
double inchToPixel(double inch, double dpi) noexcept { return inch * dpi; }
// For example, 1000 pixels at 254 dpi are 2540 / 254 = 10 cm.
double pixelToCm(double pixel, double dpi) noexcept { return pixel * kCmPerInch / dpi; }
double pixelToInch(double pixel, double dpi) noexcept { return pixel / dpi; }

double convertResolution(double value, double fromDpi, double toDpi) noexcept {
    // Equal resolutions leave the value untouched, without the rounding of a multiply and divide.
    if (fromDpi == toDpi) return value;
    // For example, 100 pixels at 300 dpi become 60000 / 300 = 200 at 600 dpi.
    return value * toDpi / fromDpi;
}

double calcRatio(double a, double b, double c) noexcept { return c * b / a; }

SPointDouble makeSPointDouble(double x, double y) noexcept { return {x, y}; }
SSizeDouble makeSSizeDouble(double width, double height) noexcept { return {width, height}; }
SRectDouble makeSRectDouble(double x, double y, double width, double height) noexcept { return {x, y, width, height}; }
SPointDouble zeroSPointDouble() noexcept { return {0.0, 0.0}; }
SSizeDouble zeroSSizeDouble() noexcept { return {0.0, 0.0}; }
SRectDouble zeroSRectDouble() noexcept { return {0.0, 0.0, 0.0, 0.0}; }

std::int32_t toInt32(double value) noexcept {
    using limits = std::numeric_limits<std::int32_t>;
    // Tested first because NaN fails both range comparisons and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value)) return 0;
    // Both int32 limits are exact as doubles, so these comparisons leave only values the cast can
    // hold.
    if (value >= static_cast<double>(limits::max())) return limits::max();
    if (value <= static_cast<double>(limits::min())) return limits::min();
    return static_cast<std::int32_t>(value);
}

}  // extern "C"
