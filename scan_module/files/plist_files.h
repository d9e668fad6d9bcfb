// Property-list files of the scan module's file helpers, over the platform's XML property lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/cf/value.h"

// The XML text of a saved list must be shorter than this.
inline constexpr std::size_t kSavePlistTextLimit = 7864320;

// The property list of an XML file; nullopt when the file cannot be read or parsed.
std::optional<cf::Value> LoadPlist(const std::string& path);

// 0 when the list's XML text was written whole to `path`; -1 otherwise, and then the file is as it
// was (a new file goes to a temporary name in the same folder and is renamed over the old one).
// A text of kSavePlistTextLimit bytes or more is refused.
std::int32_t SavePlist(const cf::Value& list, const std::string& path);
