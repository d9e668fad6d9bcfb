// What the advanced mode hands the histogram and final review panels about the preview pixel under
// the pointer: the pick of an eyedropper and the read-out while the pointer moves. Both come as a
// dictionary of decimal texts ("RedValue" ... "AfterGrayValue") and, for the read-out, the 21 × 21
// block of 3-byte pixels around the pointer under "ZoomViewData".
//
// The texts bypass the number fields' limits, so every value is read strictly (an optional sign
// and digits, nothing else) and clamped to 0 ... 255; a text that is no number gives none. The
// block is taken only when it holds all 21 × 21 pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/value.h"

namespace hist {

inline constexpr const char* kRedValue = "RedValue";
inline constexpr const char* kGreenValue = "GreenValue";
inline constexpr const char* kBlueValue = "BlueValue";
inline constexpr const char* kGrayValue = "GrayValue";
inline constexpr const char* kAfterRedValue = "AfterRedValue";
inline constexpr const char* kAfterGreenValue = "AfterGreenValue";
inline constexpr const char* kAfterBlueValue = "AfterBlueValue";
inline constexpr const char* kAfterGrayValue = "AfterGrayValue";
inline constexpr const char* kZoomViewData = "ZoomViewData";

inline constexpr int kZoomSide = 21;
inline constexpr std::size_t kZoomBytes = kZoomSide * kZoomSide * 3;

// A decimal text read strictly and clamped to 0 ... 255 (a longer run of digits saturates).
std::optional<std::int32_t> readPixelText(std::string_view text);
// The value under key: a text as above; any other kind of value gives none.
std::optional<std::int32_t> readPixelValue(const cf::Dictionary& d, std::string_view key);

struct PixelReadout {
    // Before correction: red, green, blue, gray; after: the same.
    std::optional<std::int32_t> before[4], after[4];
    // The first kZoomBytes of "ZoomViewData"; none when it is absent, not data or shorter.
    std::shared_ptr<const std::vector<std::uint8_t>> zoom;
};
PixelReadout readPixelReadout(const cf::Dictionary& d);

// The text a read-out shows for a value: its decimal form, "" for none.
std::string readoutText(const std::optional<std::int32_t>& v);

}  // namespace hist
