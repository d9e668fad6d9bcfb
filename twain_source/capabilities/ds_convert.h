// Unit conversion of the data source: TWAIN fixed point, floats, and lengths in inches,
// centimetres and pixels at a resolution.
//
// The single- and double-precision steps are part of the contract: capability answers depend on
// them in the last fraction digit, so each function says where it rounds.
#pragma once

#include <cstdint>

#include "platform/twain/twain.h"

// The platform's rectangle: four signed 16-bit edges in the order top, left, bottom, right.
struct Rect {
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};

class DSConvert {
public:
    // Whole + fraction / 65536.
    static float Fix32ToFloat(TW_FIX32 fix32);
    // v = truncate(f * 65536 + 0.5) in double precision; whole = v >> 16, fraction = the low 16
    // bits. Negative values therefore come out one unit in the last place high (-1.0 is -1 + 1/65536).
    // A value beyond the fixed-point range saturates to -32768.0 or 32767 + 65535/65536; NaN gives 0.
    static TW_FIX32 FloatToFix32(float f);
    // truncate(inches * resolution) in single precision.
    static std::int32_t InchToPixel(TW_FIX32 inches, std::uint32_t resolution);
    // truncate(cm / 2.54 * resolution) in double precision.
    static std::int32_t CmToPixel(TW_FIX32 cm, std::uint32_t resolution);
    // Fixed point of pixels / resolution, and of that times 2.54; 0 at a resolution of 0.
    static TW_FIX32 PixelToInch(std::uint32_t pixels, std::uint32_t resolution);
    static TW_FIX32 PixelToCm(std::uint32_t pixels, std::uint32_t resolution);
    // Each edge truncated toward zero.
    static Rect FrameToRect(const TW_FRAME& frame);
    // Each edge through FloatToFix32.
    static TW_FRAME RectToFrame(const Rect& rect);
};

// (cm / 2.54) * resolution; the quotient is rounded to single precision first.
float cmToPixel(float cm, double resolution);
double cmToPixelByDouble(double cm, double resolution);
float inchToPixel(float inches, double resolution);
double inchToPixelByDouble(double inches, double resolution);
// pixels / resolution * 2.54, where 2.54 is the single-precision constant (2.5399999618530273);
// 0 at a resolution of 0, which the device description may give.
float pixelToCm(float pixels, double resolution);
// pixels / resolution; 0 at a resolution of 0.
float pixelToInch(float pixels, double resolution);
double cmToInch(double cm);
double inchToCm(double inches);
// The whole part; the fraction is dropped.
std::int32_t getWholeValue(TW_FIX32 fix32);
float getFix32FloatValue(TW_FIX32 fix32);

// A float or double truncated toward zero into 32 bits, saturating (NaN gives 0): lengths from
// the host's frames can be any size.
std::int32_t truncateToInt32(double value);
