/*
 * Rebuilds texts one UTF-8 sequence at a time, and arrays and dictionaries recursively, so that
 * cleaned strings and keys reach every depth; other kinds of value are returned as they are.
 */
#include "selector/common/writable_text.h"

#include <cstdint>

namespace selector_text {

namespace {

// The length of the valid UTF-8 sequence at `i`, or 0.
std::size_t sequenceAt(std::string_view t, std::size_t i) {
    const auto c = static_cast<unsigned char>(t[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > t.size()) return 0;
    // The mask keeps the lead byte's payload bits: for n = 3, 0x7F >> 3 is 0x0F.
    std::uint32_t v = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto cc = static_cast<unsigned char>(t[i + k]);
        if ((cc >> 6) != 0x2) return 0;
        v = (v << 6) | (cc & 0x3F);
    }
    // Indexed by n, this rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kMin[n] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return 0;
    return n;
}

}  // namespace

std::string writable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceAt(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Advances one byte only, so that valid text right after a bad byte survives: E2 41
            // gives U+FFFD, then "A".
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (n > 1 || c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

cf::Value writableCopy(const cf::Value& value) {
    if (const std::string* s = value.string()) return cf::Value(writable(*s));
    if (const cf::Array a = value.array()) {
        cf::Array out;
        for (const cf::Value& v : a) out.push_back(writableCopy(v));
        return out;
    }
    if (const cf::Dictionary d = value.dictionary()) {
        cf::Dictionary out;
        for (const auto& [key, v] : d) {
            const std::string k = writable(key);
            if (!out.contains(k)) out.set(k, writableCopy(v));
        }
        return out;
    }
    return value;
}

}  // namespace selector_text
