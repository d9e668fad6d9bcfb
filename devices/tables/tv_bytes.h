// Loads and stores of multi-byte numbers in a stated byte order, so that every reader and swap is
// a pure function of a buffer and runs the same on either kind of host.
#pragma once

#include <bit>
#include <cstdint>

namespace fennow {

inline constexpr bool kHostBigEndian = std::endian::native == std::endian::big;

inline uint16_t load16(const uint8_t* p, bool big) {
    return big ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}
inline uint32_t load32(const uint8_t* p, bool big) {
    return big ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
               : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}
inline void store16(uint8_t* p, uint16_t v, bool big) {
    p[big ? 0 : 1] = static_cast<uint8_t>(v >> 8);
    p[big ? 1 : 0] = static_cast<uint8_t>(v);
}
inline void store32(uint8_t* p, uint32_t v, bool big) {
    for (int i = 0; i < 4; ++i) p[big ? 3 - i : i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint16_t le16(const uint8_t* p) { return load16(p, false); }
inline uint32_t le32(const uint8_t* p) { return load32(p, false); }
inline int32_t le32s(const uint8_t* p) { return static_cast<int32_t>(le32(p)); }

// One signed element of 1, 2 or 4 bytes, widened with its sign.
inline int32_t leElement(const uint8_t* p, uint32_t size) {
    switch (size) {
    case 1: return static_cast<int8_t>(p[0]);
    case 2: return static_cast<int16_t>(le16(p));
    default: return le32s(p);
    }
}

}  // namespace fennow
