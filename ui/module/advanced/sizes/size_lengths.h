// How the advanced tab shows and reads lengths, resolutions and data sizes: preview pixels in a
// crop's unit (inches, centimetres or millimetres, pixels at its resolution) rounded down, a typed
// value back in preview pixels, the limits of resolution and magnification, and the data-size
// text. Pure functions, so one table test covers every unit and generation.
#pragma once

#include <cstdint>
#include <string>

namespace uim::adv::sizes {

inline constexpr std::int32_t kUnitInch = 0;
inline constexpr std::int32_t kUnitCm = 1;
inline constexpr std::int32_t kUnitPixel = 2;

inline constexpr std::int32_t kMinResolution = 25;
inline constexpr std::int32_t kMaxResolution = 19200;
inline constexpr std::int32_t kMaxResolutionMultiCropOrFeeder = 600;
inline constexpr std::int32_t kMinMagnification = 25;
// The base's platen resolution until the model gives its own.
inline constexpr std::int32_t kDefaultPlatenResolution = 9600;

// The resolution a division may use: 25 ... 19200 dpi, never 0.
std::int32_t divisorResolution(std::int32_t resolution);
// The platen resolution R of preview pixels, 9600 while it is not positive.
double platenResolution(std::int32_t R);
// The least frame side, 48 pixels at 300 dpi, in preview pixels.
double minimumSide(std::int32_t R);
// 19200 x 100 / resolution, truncated; the resolution held to 25 ... 19200.
std::int32_t maxMagnification(std::int32_t resolution);

// Decimals a unit is shown with: 2 (inch, centimetre), 1 (millimetre from generation 1300), 0 (pixel).
std::int32_t decimalsOf(std::int32_t unit, bool mmFrom1300);
// A length in preview pixels in the unit's display form, not yet rounded.
double shownValue(double px, std::int32_t unit, std::int32_t resolution, std::int32_t R, bool mmFrom1300);
// The same, rounded down to the unit's decimals (a length that is not finite shows as 0).
std::string shownText(double px, std::int32_t unit, std::int32_t resolution, std::int32_t R, bool mmFrom1300);
// A typed value rounded down to the unit's decimals, as the field shows it.
std::string typedText(double typed, std::int32_t unit, bool mmFrom1300);
// A typed value of the unit in preview pixels. With the minimum rule, a centimetre value from
// 0.40 up to, not including, 0.41 is exactly the least side.
double typedToPixels(double typed, std::int32_t unit, std::int32_t resolution, std::int32_t R, bool mmFrom1300,
                     bool minimumRule);

// The data-size text: the value rounded down to 2 decimals and the key of its unit word.
struct DataSizeText {
    std::string value;
    const char* unitKey;
};
DataSizeText dataSizeText(std::uint64_t bytes, bool from1600);
// Red when bytes / 2^20 reaches limit + 0.01 (megabytes).
bool dataSizeOverLimit(std::uint64_t bytes, double limitMB);

}  // namespace uim::adv::sizes
