#include "platform/cf/uuid.h"

#include <cstring>

namespace cf {

Uuid::Uuid(const CFUUIDBytes& bytes) { std::memcpy(bytes_.data(), &bytes, bytes_.size()); }

CFUUIDBytes Uuid::cfBytes() const {
    CFUUIDBytes out;
    std::memcpy(&out, bytes_.data(), bytes_.size());
    return out;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    Bytes b{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int v = nibble(text[i]);
        if (v < 0) return std::nullopt;
        b[n / 2] = static_cast<std::uint8_t>(b[n / 2] << 4 | v);
        ++n;
    }
    return Uuid(b);
}

std::string Uuid::toString() const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes_[i] >> 4];
        out += kHex[bytes_[i] & 0xF];
    }
    return out;
}

}  // namespace cf
