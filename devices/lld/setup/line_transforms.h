// Line transforms applied after the ring buffer: two-by-two reduction of 48-bit lines, width
// doubling, and the infrared grey line. Each runs over a whole line without allocating.
#pragma once

#include <cstddef>
#include <cstdint>

// Two raw 48-bit lines of 2 × outputLength bytes each (the second at byte 2 × outputLength)
// averaged two by two into outputLength bytes: 1, or 0 for any depth but 48.
std::uint8_t ImageCompression(const std::uint8_t* raw, std::uint32_t outputLength, std::uint8_t* output,
                              std::uint8_t bits);

// One 8-bit grey value per 48-bit pixel: (red + green + blue) / 768.
void MakeGrayImageForIR(std::uint8_t* output, const std::uint8_t* line, std::uint32_t byteCount);

// Doubles the width of a line of `inputBytes` (8, 16, 24 or 48 bits per pixel), each new pixel
// the mean of its neighbours, the last pixel written twice; `outputBytes` of the doubled line
// are copied out. `work` is the context's doubling line of at least 2 × inputBytes: 1, or 0 when
// there is none or it is too small, or outputBytes exceeds the doubled line.
std::uint8_t strechImageLine(std::uint8_t bits, std::uint32_t inputBytes, const std::uint8_t* input,
                             std::uint32_t outputBytes, std::uint8_t* output, std::uint8_t* work, std::size_t workSize);
