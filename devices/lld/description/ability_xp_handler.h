// The tagged ability stream: SCANNERABILITYXP written as DataTag words by the low-level driver and
// read back by the middle-level driver, each linking this library.
//
// Stream: tags one after another (8 bytes each, host byte order). A type-2 or type-3 tag is
// followed by its length in bytes (a type-3 length 0 stands for a null pointer), a type-1 tag of
// length 4 by four bytes; type-1 tags of length 1 or 2 carry their value inline. Identifier
// 0xFFFF ends the stream.
//
// The reader is told the stream's length and never reads past it: a stream that ends before its
// end tag is refused. Text fields take at most their width, integers are stored at the width of
// their field, blocks are allocated at least at the size their users read, and each list count
// is kept within the bytes its list brought.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "devices/lld/driver/lld_records.h"

struct DataTag {
    std::uint16_t identifier;
    std::uint16_t type;
    std::uint16_t length;
    std::uint16_t value;
};
static_assert(sizeof(DataTag) == 8);

inline constexpr std::uint16_t kDataTagEnd = 0xFFFF;
inline constexpr std::uint16_t kTagNoData = 0, kTagInteger = 1, kTagBytes = 2, kTagPointer = 3;
inline constexpr std::size_t kAbilityOptionBlockBytes = kAbilityOptionWords * sizeof(std::uint32_t);

class AbilityXPHandler {
public:
    // 576 + 4 × resolution count + 16 × (sum of the four list counts), less 24 for each absent
    // area: the exact size of the stream of a record filled from the device tables, and never less
    // than what the writer writes.
    static std::uint32_t CalcTotalBufferSize(const SCANNERABILITYXP& abilities);
    // Writes the stream into `buffer`; false when it needs more than `capacity` bytes or a length
    // does not fit its 16-bit tag field (nothing past the capacity is written).
    static bool TranslateFromAbilitryXp(const SCANNERABILITYXP& abilities, std::uint8_t* buffer, std::size_t capacity);

    // Copy the 8 bytes of a tag and advance the cursor.
    static void SetTag(std::uint8_t** cursor, const DataTag& tag);
    static void GetTag(const std::uint8_t** cursor, DataTag* tag);
    // One element: the tag, then whatever its type and length carry from `source`.
    static void SetData(std::uint8_t** cursor, std::uint16_t identifier, std::uint16_t type, std::uint16_t length,
                        const void* source);

    // Rebuilds a record from a stream of `length` bytes: true with every field of the stream
    // stored, or false with nothing left allocated and the record zeroed.
    static bool TranslateToAbilityXp(const std::uint8_t* stream, std::size_t length, SCANNERABILITYXP* out);
    // The same, returning the record by value (the middle-level driver's form).
    static std::optional<SCANNERABILITYXP> TranslateToAbilityXp(const std::uint8_t* stream, std::size_t length);
    // Frees every pointer field of a record built by the reader and clears it.
    static void ReleaseAbilityXp(SCANNERABILITYXP* abilities);

    static void print_AbilityXp(const SCANNERABILITYXP&) {}
    static void CheckTranslateFromAbilitryXp() {}
    static void CheckStructofSCAN_INFO() {}
};
