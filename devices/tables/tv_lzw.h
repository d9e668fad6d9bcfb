// LZW decoding of packed tables: the TIFF variant (codes most significant bit first, 9 to 12 bits,
// clear 256, end 257).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fennow {

// Decodes the stream into a new runtime-library block that has `front` free bytes before the
// output. Decoding ends at the end code or when the input is used up. Null for a malformed
// stream, or when the output would pass `limit` bytes.
uint8_t* lzwDecode(const uint8_t* in, size_t length, size_t front, size_t limit, size_t* outLength);

}  // namespace fennow
