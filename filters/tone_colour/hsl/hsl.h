// The operations of hsl_filter (its interface table's slots 3 to 5) and the HSL step they share
// with the tests. Inside the bundle these names stay hidden.
#pragma once

#include <cstdint>

#include "filters/tone_colour/hsl/hsl_filter.h"

extern "C" {

// 32 for a null `out`; else *out is cleared, then 48 without memory or 0 with a new handle whose
// adjustments are 0 and whose tables are the identity.
std::uint8_t InitializeColorBalance(void** out) noexcept;
// Frees a handle; null is ignored.
void TerminateColorBalance(void* handle) noexcept;
// Changes setting->lineCount lines in place: 0, 32 for a null handle or setting, 16 for a format
// other than RGB 8 or 16. All four adjustments 0 leave the pixels untouched.
std::uint8_t ApplyColorBalance(void* handle, const ColorBalanceSetting* setting, void* pixels) noexcept;

}  // extern "C"

namespace hsl {

// The saturation step on one pixel of 16-bit samples, R, G, B: its HSL saturation times `factor`,
// at most 1.
void saturate(std::uint16_t rgb[3], double factor);
// saturation / 127 + 1, the saturation clamped to -127 .. 127 so that the factor is never negative.
double saturationFactor(std::int32_t saturation);

// Tests: the next InitializeColorBalance finds no memory.
void failNextHandleForTesting() noexcept;

}  // namespace hsl
