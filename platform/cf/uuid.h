// UUIDs: the stand-in for CFUUID, and the 16-byte record that the plug-in C ABI passes.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The identifier as plug-in tables pass it (by value in queries): 16 unsigned bytes, most
// significant first.
extern "C" {
struct CFUUIDBytes {
    std::uint8_t byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    std::uint8_t byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};
}
static_assert(sizeof(CFUUIDBytes) == 16);

namespace cf {

class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr Uuid() = default;  // all zero
    constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}
    explicit Uuid(const CFUUIDBytes& bytes);

    // The 8-4-4-4-12 hexadecimal form, either case; anything else answers nullopt.
    static std::optional<Uuid> parse(std::string_view text);
    // Upper case, as CFUUID writes it.
    std::string toString() const;

    constexpr const Bytes& bytes() const { return bytes_; }
    CFUUIDBytes cfBytes() const;

    // Byte order, which is also the order of the text forms.
    constexpr auto operator<=>(const Uuid&) const = default;

private:
    Bytes bytes_{};
};

// IUnknown: 00000000-0000-0000-C000-000000000046.
inline constexpr Uuid kIUnknownUUID{Uuid::Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

}  // namespace cf
