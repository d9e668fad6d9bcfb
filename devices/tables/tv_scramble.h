// Block scrambling (constants in tv_format.h). The descrambler runs on every block of every query;
// the scrambler is the writer's side of the same scheme.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fennow {

// In place over a block whose last four bytes are the trailer. False, and nothing changed, when
// the length is 0 or not a multiple of 4.
bool descramble(uint8_t* data, size_t length);
// The same, one byte and one key step at a time; the fast form must match it.
bool descrambleReference(uint8_t* data, size_t length);

// Scrambles a block in place and fills its trailer, so that descramble restores the body and
// leaves the trailer zero. Same length rules.
bool scramble(uint8_t* data, size_t length);

// The check sum over a descrambled body (a multiple of four bytes).
uint32_t bodySum(const uint8_t* body, size_t length);

}  // namespace fennow
