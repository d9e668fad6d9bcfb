// Packed tables: unpacking (descramble, LZW, delta, nested tables) and the conversion to host
// byte order. Each works on the table's stored byte order, which its magic tells.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fennow {

// The header of a packed table, read in its stored byte order.
struct PackedHeader {
    bool bigEndian = false;
    uint32_t length = 0;
    uint32_t count = 0;
    uint32_t flags = 0;
};

// False when there is no magic, or the length is not a multiple of 8, below 16, 0xFFFFFFFF or
// more than `capacity`.
bool readPackedHeader(const uint8_t* table, size_t capacity, PackedHeader& header);

// One entry of the list, in the table's stored order.
struct PackedEntry {
    uint32_t descriptor;
    uint32_t word;
};
PackedEntry packedEntry(const uint8_t* table, const PackedHeader& header, uint32_t index);

enum class ItemKind { Array, Nested, Inline, Raw, Invalid };
ItemKind itemKind(uint32_t descriptor);

// Unpacks a table of `capacity` bytes. The result is the table itself when every step worked in
// place, a new runtime-library block when one had to be built, or null; the caller's buffer is
// never freed here.
uint8_t* unpackTable(uint8_t* table, size_t capacity);

// Brings an unpacked table and the tables that it lists directly to host order (in place). False
// when a flag is set, an item lies outside its table or a descriptor is invalid. Tables nested
// deeper keep their stored order.
bool convertToHostOrder(uint8_t* table, size_t capacity);

}  // namespace fennow
