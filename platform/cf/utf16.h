// Strings from UTF-16, as CFStringCreateWithBytes makes them with the host's UTF-16 encoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cf {

// Appends the UTF-8 form of one code point.
void appendUTF8(std::string& out, char32_t c);

// The offset of the first byte that does not begin a strict UTF-8 sequence (overlong forms,
// surrogates and code points above U+10FFFF are refused); nullopt when the text is all valid.
std::optional<std::size_t> firstInvalidUTF8(std::string_view s);

// The UTF-8 text of `count` UTF-16 code units in the host's byte order; nullopt when a surrogate
// stands alone.
std::optional<std::string> stringFromUTF16(const char16_t* units, std::size_t count);

}  // namespace cf
