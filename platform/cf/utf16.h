// Strings from UTF-16, as CFStringCreateWithBytes makes them with the host's UTF-16 encoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace cf {

// The UTF-8 text of `count` UTF-16 code units in the host's byte order; nullopt when a surrogate
// stands alone.
std::optional<std::string> stringFromUTF16(const char16_t* units, std::size_t count);

}  // namespace cf
