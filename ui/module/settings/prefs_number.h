// The rounding of a typed number: its decimal digits cut toward minus infinity, then shown with
// that many decimals through a single-precision value.
#pragma once

#include <cstdint>
#include <string>

namespace uim::settings {

// text is read as a leading number (blanks, a sign, digits, a point, digits; none reads as 0);
// decimals is taken within 0 ... 9.
std::string roundDownDecimal(const std::string& text, std::int32_t decimals);

}  // namespace uim::settings
