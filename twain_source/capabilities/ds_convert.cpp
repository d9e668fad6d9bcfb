/*
 * Converts lengths between TWAIN fixed point, floating point and pixel counts, keeping the
 * precision of each step fixed. Results that become 32-bit integers, including those on their way
 * to fixed point, pass through truncateToInt32, so they saturate instead of overflowing. The free
 * functions below work on plain floats and doubles and apply no such limit. Nothing here holds
 * state, so the calls can come in any order.
 */
#include "twain_source/capabilities/ds_convert.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kCmPerInch = 2.54;
constexpr float kCmPerInchSingle = 2.54f;

}  // namespace

std::int32_t truncateToInt32(double value) {
    // Casting a NaN or an out-of-range double to an integer is undefined in C++, so these cases
    // are settled before the cast. Both limits are exact in double.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

float DSConvert::Fix32ToFloat(TW_FIX32 fix32) {
    // Exact in double; one rounding to float.
    return static_cast<float>(static_cast<double>(fix32.Whole) + static_cast<double>(fix32.Frac) / 65536.0);
}

TW_FIX32 DSConvert::FloatToFix32(float f) {
    // Example: 1.5 gives 98304.5, truncated to 98304, which is Whole 1 and Frac 32768. For -0.5
    // the sum is -32767.5, truncated to -32767, which is Whole -1 and Frac 32769.
    const std::int32_t v = truncateToInt32(static_cast<double>(f) * 65536.0 + 0.5);
    TW_FIX32 fix32;
    // Arithmetic shift of a negative value, as the standard's sample conversion does.
    fix32.Whole = static_cast<TW_INT16>(v >> 16);
    fix32.Frac = static_cast<TW_UINT16>(static_cast<std::uint32_t>(v) & 0xFFFFu);
    return fix32;
}

std::int32_t DSConvert::InchToPixel(TW_FIX32 inches, std::uint32_t resolution) {
    const float product = Fix32ToFloat(inches) * static_cast<float>(resolution);
    return truncateToInt32(product);
}

std::int32_t DSConvert::CmToPixel(TW_FIX32 cm, std::uint32_t resolution) {
    // 21 cm at 300 gives 2480.3, so 2480 pixels.
    const double product = static_cast<double>(Fix32ToFloat(cm)) / kCmPerInch * static_cast<double>(resolution);
    return truncateToInt32(product);
}

TW_FIX32 DSConvert::PixelToInch(std::uint32_t pixels, std::uint32_t resolution) {
    // Without this test, a zero resolution would divide to infinity and saturate at the top of the
    // range.
    if (resolution == 0) return FloatToFix32(0.0f);
    return FloatToFix32(static_cast<float>(pixels) / static_cast<float>(resolution));
}

TW_FIX32 DSConvert::PixelToCm(std::uint32_t pixels, std::uint32_t resolution) {
    if (resolution == 0) return FloatToFix32(0.0f);
    // The quotient is rounded to float before the factor is applied; merging the two steps could
    // change the last fraction digit.
    const float inches = static_cast<float>(pixels) / static_cast<float>(resolution);
    return FloatToFix32(static_cast<float>(static_cast<double>(inches) * kCmPerInch));
}

Rect DSConvert::FrameToRect(const TW_FRAME& frame) {
    auto edge = [](TW_FIX32 v) {
        // Every TW_FIX32 truncates into the 16-bit range.
        return static_cast<std::int16_t>(std::trunc(Fix32ToFloat(v)));
    };
    Rect rect;
    rect.left = edge(frame.Left);
    rect.top = edge(frame.Top);
    rect.right = edge(frame.Right);
    rect.bottom = edge(frame.Bottom);
    return rect;
}

TW_FRAME DSConvert::RectToFrame(const Rect& rect) {
    TW_FRAME frame;
    frame.Left = FloatToFix32(rect.left);
    frame.Top = FloatToFix32(rect.top);
    frame.Right = FloatToFix32(rect.right);
    frame.Bottom = FloatToFix32(rect.bottom);
    return frame;
}

float cmToPixel(float cm, double resolution) {
    const float inches = static_cast<float>(static_cast<double>(cm) / kCmPerInch);
    return static_cast<float>(static_cast<double>(inches) * resolution);
}

double cmToPixelByDouble(double cm, double resolution) { return cm / kCmPerInch * resolution; }

float inchToPixel(float inches, double resolution) {
    return static_cast<float>(static_cast<double>(inches) * resolution);
}

double inchToPixelByDouble(double inches, double resolution) { return inches * resolution; }

float pixelToCm(float pixels, double resolution) {
    if (resolution == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(pixels) / resolution * static_cast<double>(kCmPerInchSingle));
}

float pixelToInch(float pixels, double resolution) {
    if (resolution == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(pixels) / resolution);
}

double cmToInch(double cm) { return cm / kCmPerInch; }

double inchToCm(double inches) { return inches * kCmPerInch; }

// A negative value with a fraction goes down, not toward zero: -0.5 held as Whole -1 and Frac
// 32768 gives -1.
std::int32_t getWholeValue(TW_FIX32 fix32) { return fix32.Whole; }

float getFix32FloatValue(TW_FIX32 fix32) { return DSConvert::Fix32ToFloat(fix32); }
