// The channel balance and saturation kernel: per-channel gain tables, rebuilt only when their
// adjustment changes, and the saturation scaled in the HSL model in doubles.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "filters/tone_colour/hsl/hsl.h"

namespace {

// Applies a colour setting to RGB lines in place. ApplyColorBalance brings the handle's gain
// tables up to date, then takes each pixel through 16-bit samples, saturation first and channel
// gains second. Both sample sizes share that path in applyLine. The tables and the adjustments
// they were built for live in the handle and change during a call, so one handle must not serve
// two threads at once.
constexpr std::int32_t kMinAdjustment = -128, kMaxAdjustment = 127;
constexpr std::int32_t kMinSaturation = -127, kMaxSaturation = 127;

// Entry i is i × gain in single precision, at most 65535. Adjustments outside -128 .. 127 would
// make negative gains, so they are clamped.
void buildGainTable(std::uint16_t* table, std::int32_t adjustment) {
    const std::int32_t a = std::clamp(adjustment, kMinAdjustment, kMaxAdjustment);
    if (a == 0) {
        for (std::uint32_t i = 0; i < 65536; ++i) table[i] = static_cast<std::uint16_t>(i);
        return;
    }
    // Negative adjustments run from gain 0.5 at -128 up towards 1, positive ones up to about 1.99
    // at 127. For example, -64 gives 64 / 256 + 0.5 = 0.75, and 64 gives 1.5, which takes 40000 to
    // 60000 and caps 50000 at 65535.
    const float gain = a < 0 ? static_cast<float>(a + 128) / 256.0f + 0.5f : static_cast<float>(a) / 128.0f + 1.0f;
    for (std::uint32_t i = 0; i < 65536; ++i) {
        const float v = static_cast<float>(i) * gain;
        table[i] = v >= 65535.0f ? std::uint16_t{65535} : static_cast<std::uint16_t>(v);
    }
}

std::uint16_t sample16(double value) {
    const double v = value * 65535.0;
    // Written as a negation so that a NaN also gives 0. Both limits are tested before the cast,
    // which is undefined for values out of range.
    if (!(v > 0.0)) return 0;
    return v >= 65535.0 ? std::uint16_t{65535} : static_cast<std::uint16_t>(v);
}

// One channel of the HSL model, with t in sixths of the hue circle: rising from p to q, level at
// q, falling, then level at p. One wrap each way is enough, since the hue is in 0 .. 6 and callers
// shift it by at most 2.
double channelValue(double p, double q, double t) {
    if (t < 0.0) t += 6.0;
    if (t >= 6.0) t -= 6.0;
    if (t < 1.0) return p + (q - p) * t;
    if (t < 3.0) return q;
    if (t < 4.0) return p + (q - p) * (4.0 - t);
    return p;
}

}  // namespace

namespace hsl {

namespace {
std::atomic<bool> gFailNextHandle{false};
}

void failNextHandleForTesting() noexcept { gFailNextHandle = true; }

void saturate(std::uint16_t rgb[3], double factor) {
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const std::uint16_t hi = std::max({rgb[0], rgb[1], rgb[2]}), lo = std::min({rgb[0], rgb[1], rgb[2]});
    const double max = hi, min = lo;
    const double l = (max + min) * 0.5 / 65535.0;
    double s = 0.0, h = 0.0;
    // A gray pixel skips the divisions and keeps saturation 0, so no factor can tint it. With hi
    // and lo different, neither denominator below can be 0.
    if (hi != lo) {
        const double d = max - min;
        s = l < 0.5 ? d / (max + min) : d / (131070.0 - max - min);
        if (rgb[0] == hi)
            h = (g - b) / d;
        else if (rgb[1] == hi)
            h = (b - r) / d + 2.0;
        else
            h = (r - g) / d + 4.0;
        if (h < 0.0) h += 6.0;
        if (h >= 6.0) h -= 6.0;
    }
    const double s2 = std::min(1.0, s * factor);
    if (s2 == 0.0) {
        rgb[0] = rgb[1] = rgb[2] = sample16(l);
        return;
    }
    // Example: 30000, 20000, 20000 with factor 2 has saturation 0.2, doubled to 0.4. On the 16-bit
    // scale q is 35000 and p 15000, so red moves up to about 35000 and the others down to about
    // 15000, around the same middle of 25000.
    const double q = l < 0.5 ? l * (1.0 + s2) : l + s2 - l * s2;
    const double p = 2.0 * l - q;
    rgb[0] = sample16(channelValue(p, q, h + 2.0));
    rgb[1] = sample16(channelValue(p, q, h));
    rgb[2] = sample16(channelValue(p, q, h - 2.0));
}

double saturationFactor(std::int32_t saturation) {
    // -127 gives 0 (gray), 0 gives 1 (unchanged) and 127 gives 2.
    return std::clamp(saturation, kMinSaturation, kMaxSaturation) / 127.0 + 1.0;
}

}  // namespace hsl

namespace {

template <class Sample>
void applyLine(const ColorBalanceHandle& h, Sample* px, std::int32_t pixels, bool saturate, double factor) {
    for (std::int32_t i = 0; i < pixels; ++i, px += 3) {
        std::uint16_t rgb[3];
        // An 8-bit sample is its byte repeated; the table's high byte goes back.
        for (int c = 0; c < 3; ++c) {
            // Example: 200 becomes 51400; a gain of 0.5 makes it 25700, whose high byte is 100.
            if constexpr (sizeof(Sample) == 1)
                rgb[c] = static_cast<std::uint16_t>(px[c] * 257);
            else
                rgb[c] = px[c];
        }
        if (saturate) hsl::saturate(rgb, factor);
        const std::uint16_t out[3] = {h.red[rgb[0]], h.green[rgb[1]], h.blue[rgb[2]]};
        for (int c = 0; c < 3; ++c) {
            if constexpr (sizeof(Sample) == 1)
                px[c] = static_cast<Sample>(out[c] >> 8);
            else
                px[c] = out[c];
        }
    }
}

}  // namespace

extern "C" {

std::uint8_t InitializeColorBalance(void** out) noexcept {
    if (!out) return kHSLResultArgument;
    *out = nullptr;
    auto* h = static_cast<ColorBalanceHandle*>(std::malloc(sizeof(ColorBalanceHandle)));
    // The exchange clears the test flag, so it fails a single call. The block may have been
    // allocated by then, hence the free, which accepts null.
    if (!h || hsl::gFailNextHandle.exchange(false)) {
        std::free(h);
        return kHSLResultMemory;
    }
    // These zeros must agree with the identity tables built next, because ApplyColorBalance
    // rebuilds a table only when its recorded adjustment differs.
    h->cyanRed = h->magentaGreen = h->yellowBlue = h->saturation = 0;
    buildGainTable(h->red, 0);
    buildGainTable(h->green, 0);
    buildGainTable(h->blue, 0);
    *out = h;
    return 0;
}

void TerminateColorBalance(void* handle) noexcept { std::free(handle); }

std::uint8_t ApplyColorBalance(void* handle, const ColorBalanceSetting* setting, void* pixels) noexcept {
    if (!handle || !setting) return kHSLResultArgument;
    if (setting->pixelFormat != kHSLFormatRGB8 && setting->pixelFormat != kHSLFormatRGB16) return kHSLResultFormat;
    auto& h = *static_cast<ColorBalanceHandle*>(handle);
    const struct {
        std::int32_t wanted;
        std::int32_t& built;
        std::uint16_t* table;
    } channels[] = {{setting->cyanRed, h.cyanRed, h.red},
                    {setting->magentaGreen, h.magentaGreen, h.green},
                    {setting->yellowBlue, h.yellowBlue, h.blue}};
    for (const auto& c : channels)
        if (c.wanted != c.built) {
            // Records the value as asked for, before clamping, so a repeated 200 does not rebuild
            // the table each time. `built` refers into the handle, so the record lasts between
            // calls.
            c.built = c.wanted;
            buildGainTable(c.table, c.wanted);
        }
    h.saturation = setting->saturation;
    if (setting->cyanRed == 0 && setting->magentaGreen == 0 && setting->yellowBlue == 0 && setting->saturation == 0)
        return 0;
    // Saturation 0 skips the HSL step altogether, sparing the pixels its rounding.
    const bool saturate = setting->saturation != 0;
    const double factor = hsl::saturationFactor(setting->saturation);
    auto* line = static_cast<std::uint8_t*>(pixels);
    // Lines are bytesPerLine apart, and padding after the last pixel is left alone. For 16-bit
    // samples each line must start at an address aligned for them.
    for (std::int32_t y = 0; y < setting->lineCount; ++y, line += setting->bytesPerLine) {
        if (setting->pixelFormat == kHSLFormatRGB8)
            applyLine(h, line, setting->pixelsPerLine, saturate, factor);
        else
            applyLine(h, reinterpret_cast<std::uint16_t*>(line), setting->pixelsPerLine, saturate, factor);
    }
    return 0;
}

}  // extern "C"
