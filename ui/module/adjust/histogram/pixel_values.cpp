/*
 * Turns the dictionary of pixel texts into a PixelReadout, one optional value per channel before
 * and after correction, plus a copy of the zoom block. Each text passes through readPixelValue to
 * readPixelText, and a bad or absent entry leaves only its own field empty.
 */
#include "ui/module/adjust/histogram/pixel_values.h"

#include <algorithm>

namespace hist {

std::optional<std::int32_t> readPixelText(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Capping at 1000 keeps the next step at 10009 or less, so no length of text overflows,
        // while the later characters are still checked.
        v = std::min<std::int32_t>(v * 10 + (c - '0'), 1000);  // saturates well above the range
    }
    return negative ? 0 : std::min<std::int32_t>(v, 255);
}

std::optional<std::int32_t> readPixelValue(const cf::Dictionary& d, std::string_view key) {
    if (!d) return std::nullopt;
    const cf::Value v = d.get(key);
    const std::string* s = v.string();
    return s ? readPixelText(*s) : std::nullopt;
}

PixelReadout readPixelReadout(const cf::Dictionary& d) {
    PixelReadout r;
    static constexpr const char* kBefore[4] = {kRedValue, kGreenValue, kBlueValue, kGrayValue};
    static constexpr const char* kAfter[4] = {kAfterRedValue, kAfterGreenValue, kAfterBlueValue, kAfterGrayValue};
    for (int i = 0; i < 4; ++i) {
        r.before[i] = readPixelValue(d, kBefore[i]);
        r.after[i] = readPixelValue(d, kAfter[i]);
    }
    if (d) {
        const cf::Value z = d.get(kZoomViewData);
        // A block of 2000 bytes is cut to the first 1323 (21 × 21 × 3).
        if (const cf::Bytes* bytes = z.data(); bytes && bytes->size() >= kZoomBytes) {
            r.zoom = std::make_shared<const std::vector<std::uint8_t>>(bytes->begin(), bytes->begin() + kZoomBytes);
        }
    }
    return r;
}

std::string readoutText(const std::optional<std::int32_t>& v) { return v ? std::to_string(*v) : std::string(); }

}  // namespace hist
