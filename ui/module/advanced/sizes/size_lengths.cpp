/*
 * Converts lengths between preview pixels, which count at the platen resolution, and the number a
 * field shows or takes. Going out, shownText passes shownValue's result through roundedDown with
 * the decimals from decimalsOf; coming back, typedToPixels divides by the same scale and maps the
 * shown least side onto its exact pixel value. Resolutions pass through platenResolution or
 * divisorResolution before anything is divided by them. The functions share no state and need no
 * order of calls.
 */
#include "ui/module/advanced/sizes/size_lengths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/module/base/unit_helpers.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/views/widgets/text_widgets.h"

namespace uim::adv::sizes {

// Zero and negative input land on 25, so a caller can divide by the result without a test of its
// own.
std::int32_t divisorResolution(std::int32_t resolution) {
    return std::clamp(resolution, kMinResolution, kMaxResolution);
}

double platenResolution(std::int32_t R) { return R > 0 ? R : kDefaultPlatenResolution; }

// With R = 9600 this gives 48 * 9600 / 300 = 1536; R = 0 gives the same through the default.
double minimumSide(std::int32_t R) { return 48.0 * platenResolution(R) / 300.0; }

// Holding the resolution keeps the result between 100 (at 19200 dpi) and 76800 (at 25 dpi).
std::int32_t maxMagnification(std::int32_t resolution) {
    return toInt32(static_cast<double>(kMaxResolution) * 100.0 / divisorResolution(resolution));
}

// The millimetre flag matters for kUnitCm alone; a unit not named here gets 2 decimals.
std::int32_t decimalsOf(std::int32_t unit, bool mmFrom1300) {
    if (unit == kUnitPixel) return 0;
    if (unit == kUnitCm && mmFrom1300) return 1;
    return 2;
}

double shownValue(double px, std::int32_t unit, std::int32_t resolution, std::int32_t R, bool mmFrom1300) {
    const double r = platenResolution(R);
    switch (unit) {
    case kUnitInch: return pixelToInch(px, r);
    case kUnitCm: return pixelToCm(px, r) * (mmFrom1300 ? 10.0 : 1.0);
    // A missing resolution goes in as 0, not as the held 25, so the field reads 0 instead of a
    // pixel count at 25 dpi.
    default: return convertResolution(px, r, resolution > 0 ? resolution : 0);
    }
}

namespace {
// NaN and infinity become 0 before the base formats them.
std::string roundedDown(double v, std::int32_t decimals) {
    // The base's round-down already forgives a trace under a decimal step.
    return ZEZ1800_BaseScanMode::roundDownForString(decimals, std::isfinite(v) ? v : 0.0);
}
}  // namespace

std::string shownText(double px, std::int32_t unit, std::int32_t resolution, std::int32_t R, bool mmFrom1300) {
    return roundedDown(shownValue(px, unit, resolution, R, mmFrom1300), decimalsOf(unit, mmFrom1300));
}

std::string typedText(double typed, std::int32_t unit, bool mmFrom1300) {
    return roundedDown(typed, decimalsOf(unit, mmFrom1300));
}

double typedToPixels(double typed, std::int32_t unit, std::int32_t resolution, std::int32_t R, bool mmFrom1300,
                     bool minimumRule) {
    const double r = platenResolution(R);
    switch (unit) {
    case kUnitInch: return inchToPixel(typed, r);
    case kUnitCm: {
        // Compared in whole hundredths, as the field shows them.
        const double cm = mmFrom1300 ? typed / 10.0 : typed;
        // lround removes the binary trace left by the multiplication, so the test against 40 is
        // exact. Typing 0.40 cm would give about 1511.8 pixels at R = 9600, under the least side
        // of 1536, although 1536 itself is shown as 0.40.
        const long hundredths = std::lround(zez1800::widgets::roundDown(cm, 2) * 100.0);
        if (minimumRule && hundredths == 40) return minimumSide(R);
        return cmToPixel(cm, r);
    }
    // 2400 pixels at 600 dpi with r = 9600 become 38400; the held divisor keeps resolution 0
    // finite.
    default: return typed * r / divisorResolution(resolution);
    }
}

DataSizeText dataSizeText(std::uint64_t bytes, bool from1600) {
    constexpr double kKB = 1024.0, kMB = 1048576.0, kGB = 1073741824.0;
    const double b = static_cast<double>(bytes);
    // The limits are strict: exactly 2^30 bytes still reads 1024.00 MB, and one byte more reads
    // 1.00 GB, or 1.01 with from1600.
    if (bytes > (std::uint64_t{1} << 30)) {
        const double v = b / kGB + (from1600 ? 0.01 : 0.0);
        return {ZEZ1800_BaseScanMode::roundDownForString(2, v), "GB"};
    }
    if (bytes > (std::uint64_t{1} << 20)) return {ZEZ1800_BaseScanMode::roundDownForString(2, b / kMB), "MB"};
    // Sizes below a hundredth of a kilobyte, 0 bytes included, read 0.01.
    return {ZEZ1800_BaseScanMode::roundDownForString(2, std::max(b / kKB, 0.01)), "KB"};
}

bool dataSizeOverLimit(std::uint64_t bytes, double limitMB) {
    // The extra 0.01 lets a size still shown as the limit pass: with a limit of 100, 100.005 MB is
    // not over and 100.01 MB is.
    return static_cast<double>(bytes) / 1048576.0 >= limitMB + 0.01;
}

}  // namespace uim::adv::sizes
