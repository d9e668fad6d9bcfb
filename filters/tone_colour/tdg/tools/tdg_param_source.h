// The adaptive tone filter's parameter block from its text source, and back. The source is an
// XML property list whose root dictionary holds the eight sets under "colour-75", "colour-150",
// "colour-300", "colour-600", "gray-75", ... "gray-600"; each set a dictionary of the 94
// parameters by name: an <integer> for an integer parameter, and for a rational one an <integer>
// or a <string> "numerator/denominator".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cf/value.h"

namespace tdg_source {

extern const char* const kSetNames[8];

// The block, or nullopt with a one-line reason: an unknown, missing or mistyped parameter, a value
// that its variable cannot hold, or (unless `checkSets` is false) a set that the filter refuses.
std::optional<std::vector<std::uint8_t>> build(const cf::Value& root, std::string* error, bool checkSets = true);
std::optional<std::vector<std::uint8_t>> buildFile(const std::string& path, std::string* error);

// The block as its source (what build takes back to the same bytes); nullopt when the filter's
// loader refuses it or it does not hold eight whole sets.
std::optional<cf::Value> toSource(const std::vector<std::uint8_t>& block, std::string* error);
// toSource as XML text.
std::optional<std::string> dump(const std::vector<std::uint8_t>& block, std::string* error);

// Variants of a good block that the loader or the set must refuse, by name.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> malformed(const std::vector<std::uint8_t>& good);

}  // namespace tdg_source
