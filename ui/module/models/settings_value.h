// The one reader of values in the settings records (model files, start settings, saved settings):
// a property-list number, a boolean or a string that holds a whole number gives the value; any
// other kind (absent, dictionary, array, data, date, text) gives nothing, so the caller keeps its
// default instead of reading a wrong-typed entry as zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/cf/value.h"

namespace uim {

// The value as a double: integers, reals, booleans (1 or 0) and numeric strings.
std::optional<double> numberValue(const cf::Value& value);
// Non-zero is YES.
std::optional<bool> boolValue(const cf::Value& value);
// Saturated into 32 bits (NaN 0), as every double-to-integer store of the interface.
std::optional<std::int32_t> int32Value(const cf::Value& value);

// The same, from a dictionary entry (a null dictionary has no entries).
std::optional<double> numberValue(const cf::Dictionary& dict, std::string_view key);
std::optional<bool> boolValue(const cf::Dictionary& dict, std::string_view key);
std::optional<std::int32_t> int32Value(const cf::Dictionary& dict, std::string_view key);

}  // namespace uim
