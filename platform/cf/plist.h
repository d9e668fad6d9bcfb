// XML property lists in Apple's format.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cf/value.h"

namespace cf {

// Every container depth: the whole tree is built.
inline constexpr int kAllDepths = std::numeric_limits<int>::max();

// Parses a whole XML property list. A malformed or truncated document answers nullopt (never a
// partial tree) and, when `error` is given, a one-line reason. Containers nested deeper than
// `keptDepth` (the root is at depth 0, its items at 1) are checked like the rest but read as null:
// a listing that needs only the first levels of a large file need not build the others.
std::optional<Value> readPlist(std::string_view xml, std::string* error = nullptr, int keptDepth = kAllDepths);
std::optional<Value> readPlistFile(const std::string& path, std::string* error = nullptr, int keptDepth = kAllDepths);

// True when the text holds a NUL character, raw or as a character reference. No string of ours can
// hold one (C readers of the same files would cut it short), so a document with one is malformed
// for good.
bool holdsNulCharacter(std::string_view text);

// Serialises to XML. Object and pointer values cannot be stored: nullopt and a reason.
std::optional<std::string> writePlist(const Value& root, std::string* error = nullptr);
// Writes whole or not at all: a temporary file in the same folder, then rename. An existing file
// is kept when anything fails.
bool writePlistFile(const std::string& path, const Value& root, std::string* error = nullptr);

}  // namespace cf
