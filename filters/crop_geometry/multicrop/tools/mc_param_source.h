// The multi-crop parameter file from its text source, and back. The source is an XML property
// list whose root dictionary holds the four sets under "75", "150", "300" and "600" (dpi); each
// set is an array of records, dictionaries of "tag", "type", "value" and "denominator" (an
// integer each; "denominator" may be left out for the types 0 to 2). Every set has the same
// number of records, which is the file's count.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/value.h"

namespace mc_source {

extern const char* const kSetNames[4];

// The file, or nullopt with a one-line reason: a missing or extra set, sets of different sizes, a
// tag the plug-in does not read or reads twice, a type its lookup does not accept for that tag, a
// denominator of 0, a value that does not convert, or a set whose working resolution, margins or
// angle steps would leave the search nothing to do.
std::optional<std::vector<std::uint8_t>> build(const cf::Value& root, std::string* error);
std::optional<std::vector<std::uint8_t>> buildFile(const std::string& path, std::string* error);

// The file as its source (what build takes back to the same bytes); nullopt when it does not hold
// four whole sets of the count it declares.
std::optional<cf::Value> toSource(const std::vector<std::uint8_t>& file, std::string* error);
std::optional<std::string> dump(const std::vector<std::uint8_t>& file, std::string* error);

}  // namespace mc_source
