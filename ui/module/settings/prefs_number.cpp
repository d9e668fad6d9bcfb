#include "ui/module/settings/prefs_number.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace uim::settings {

// The text is read as the platform reads a number: leading blanks, a sign, digits, a point and
// digits; whatever follows is ignored and no number at all reads as 0. The digits are cut as
// decimal digits, so no binary rounding can move the result across a decimal boundary.
std::string roundDownDecimal(const std::string& text, std::int32_t decimals) {
    const int n = std::clamp(decimals, 0, 9);
    char format[8];
    std::snprintf(format, sizeof format, "%%.%df", n);
    std::string_view s(text);
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    std::string integer, fraction;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') integer += s[i++];
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') fraction += s[i++];
    }
    const auto shown = [&](double v) {
        char out[64];
        const int len = std::snprintf(out, sizeof out, format, static_cast<double>(static_cast<float>(v)));
        return len < 0 ? std::string() : len < static_cast<int>(sizeof out) ? std::string(out) : std::string("inf");
    };
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    if (integer.size() > 60) return shown(negative ? -HUGE_VAL : HUGE_VAL);
    // The kept digits as one whole number of 10^-n units.
    const bool cutOff = fraction.size() > static_cast<std::size_t>(n) &&
                        fraction.find_first_not_of('0', static_cast<std::size_t>(n)) != std::string::npos;
    fraction.resize(static_cast<std::size_t>(n), '0');
    std::string units = integer + fraction;
    if (negative && cutOff) {
        // Toward minus infinity: one unit more in magnitude.
        int k = static_cast<int>(units.size()) - 1;
        while (k >= 0 && units[static_cast<std::size_t>(k)] == '9') units[static_cast<std::size_t>(k--)] = '0';
        if (k < 0)
            units.insert(units.begin(), '1');
        else
            ++units[static_cast<std::size_t>(k)];
    }
    if (units.empty()) units = "0";
    std::string number = units;
    number.insert(number.size() - static_cast<std::size_t>(std::min<int>(n, static_cast<int>(number.size()))), ".");
    const double value = std::strtod(number.c_str(), nullptr);
    return shown(negative && value != 0 ? -value : value);
}

}  // namespace uim::settings
