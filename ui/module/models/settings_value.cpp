/*
 * Turns one property-list value into a double, a flag or a 32-bit integer, or into nothing when
 * its kind does not fit. The double reader decides which kinds count; the other two take integers
 * directly and pass the rest through it. The dictionary forms look up the key and hand the entry
 * to the same readers.
 */
#include "ui/module/models/settings_value.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ui/module/base/unit_helpers.h"

namespace uim {

namespace {

// A whole string that strtod reads as a finite number, blanks around it allowed.
std::optional<double> parseNumber(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n') ++begin;
    if (*begin == '\0') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin) return std::nullopt;
    while (*end == ' ' || *end == '\t' || *end == '\n') ++end;
    // "12abc" stops at the a and is refused whole. strtod also accepts "nan", "inf" and
    // overflowing text such as "1e999", which the finite check turns away.
    if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::optional<double> numberValue(const cf::Value& value) {
    switch (value.kind()) {
    case cf::Kind::Boolean: return value.boolValue() ? 1.0 : 0.0;
    case cf::Kind::Integer: return static_cast<double>(value.intValue());
    case cf::Kind::Real: return value.realValue();
    case cf::Kind::String: return parseNumber(*value.string());
    default: return std::nullopt;
    }
}

std::optional<bool> boolValue(const cf::Value& value) {
    if (value.kind() == cf::Kind::Boolean) return value.boolValue();
    if (value.kind() == cf::Kind::Integer) return value.intValue() != 0;
    auto n = numberValue(value);
    if (!n) return std::nullopt;
    // NaN differs from 0.0, so without the second test it would read as true.
    return *n != 0.0 && !std::isnan(*n);
}

std::optional<std::int32_t> int32Value(const cf::Value& value) {
    if (value.kind() == cf::Kind::Integer) {
        // Clamped as a 64-bit integer, without a detour through double: 5000000000 gives
        // INT32_MAX.
        const std::int64_t i = value.intValue();
        if (i > INT32_MAX) return INT32_MAX;
        if (i < INT32_MIN) return INT32_MIN;
        return static_cast<std::int32_t>(i);
    }
    auto n = numberValue(value);
    if (!n) return std::nullopt;
    return toInt32(*n);
}

std::optional<double> numberValue(const cf::Dictionary& dict, std::string_view key) {
    return dict ? numberValue(dict.get(key)) : std::nullopt;
}

std::optional<bool> boolValue(const cf::Dictionary& dict, std::string_view key) {
    return dict ? boolValue(dict.get(key)) : std::nullopt;
}

std::optional<std::int32_t> int32Value(const cf::Dictionary& dict, std::string_view key) {
    return dict ? int32Value(dict.get(key)) : std::nullopt;
}

}  // namespace uim
