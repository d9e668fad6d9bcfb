/*
 * Turns UTF-16 into UTF-8 and finds the first fault in UTF-8 text. stringFromUTF16 joins surrogate
 * pairs and passes each code point to appendUTF8, while firstInvalidUTF8 works alone and decodes
 * in the other direction. No state is kept between calls.
 */
#include "platform/cf/utf16.h"

#include <cstdint>
#include <cstring>

namespace cf {

// Checks nothing: a surrogate would be encoded like any other value, so callers filter first.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<std::size_t> firstInvalidUTF8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // Runs of ASCII eight bytes at a time.
        std::uint64_t word;
        while (i + 8 <= s.size() && (std::memcpy(&word, s.data() + i, 8), (word & 0x8080808080808080u) == 0)) i += 8;
        if (i >= s.size()) break;
        const auto c = static_cast<unsigned char>(s[i]);
        // The number of continuation bytes the lead byte calls for; 4 marks a byte that can't
        // lead, such as a stray 0x80.
        const std::size_t n = c < 0x80             ? 0
                              : (c & 0xE0) == 0xC0 ? 1
                              : (c & 0xF0) == 0xE0 ? 2
                              : (c & 0xF8) == 0xF0 ? 3
                                                   : 4;
        // Also refuses a sequence cut off by the end of the text, which keeps s[i + k] in range.
        if (n == 4 || n >= s.size() - i) return i;
        std::uint32_t cp = c & (0x7Fu >> n);
        for (std::size_t k = 1; k <= n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (t & 0x3Fu);
        }
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // C0 AF decodes to 0x2F, below the 0x80 that two bytes must reach, and is refused.
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;  // overlong, surrogate
        i += n + 1;
    }
    return std::nullopt;
}

std::optional<std::string> stringFromUTF16(const char16_t* units, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            return std::nullopt;
        }
        appendUTF8(out, u);
    }
    return out;
}

}  // namespace cf
