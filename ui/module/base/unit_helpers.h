// Lengths between centimetres, inches and pixels (2.54 cm per inch, resolutions in dots per inch)
// and the double-precision geometry records of the preview; exported as plain C functions.
//
// Results keep their fractions and a zero resolution gives inf or NaN without an error, so a
// result is never cast to an integer directly: every double-to-integer store goes through toInt32.
#pragma once

#include <cstdint>

extern "C" {

struct SPointDouble {
    double x;
    double y;
};

struct SSizeDouble {
    double width;
    double height;
};

struct SRectDouble {
    double x;
    double y;
    double width;
    double height;
};

double cmToPixel(double cm, double dpi) noexcept;
double cmToInch(double cm) noexcept;
double inchToCm(double inch) noexcept;
double inchToPixel(double inch, double dpi) noexcept;
double pixelToCm(double pixel, double dpi) noexcept;
double pixelToInch(double pixel, double dpi) noexcept;
// The value itself when the resolutions are exactly equal, else value * toDpi / fromDpi.
double convertResolution(double value, double fromDpi, double toDpi) noexcept;
// c * b / a.
double calcRatio(double a, double b, double c) noexcept;

SPointDouble makeSPointDouble(double x, double y) noexcept;
SSizeDouble makeSSizeDouble(double width, double height) noexcept;
SRectDouble makeSRectDouble(double x, double y, double width, double height) noexcept;
SPointDouble zeroSPointDouble() noexcept;
SSizeDouble zeroSSizeDouble() noexcept;
SRectDouble zeroSRectDouble() noexcept;

// Saturating store of a double: NaN gives 0, values beyond the int32 range (infinities included)
// give the nearer limit, anything else is truncated toward zero as a cast would.
std::int32_t toInt32(double value) noexcept;

}  // extern "C"
