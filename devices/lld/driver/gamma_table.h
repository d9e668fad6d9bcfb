// Tone tables between the middle-level driver and the scanner: power-law tables, the exponent of
// a 65536-entry tone table, and the 256-entry table that expands 8-bit samples to 16 bits.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kToneTableEntries = 65536;
inline constexpr std::uint32_t kExpansionEntries = 256;

// The built-in expansion table for gamma 2.2: entry i = ⌊(i / 255)^2.2 × 65535⌋.
extern const std::uint16_t DG22Table[kExpansionEntries];

// table[i] = (int)((i / (count − 1))^exponent × (levels − 1)) for i below count: 1, or 0 without a
// table. A table of one entry is 0.
std::uint8_t createGammaTable(double exponent, std::uint32_t count, std::uint32_t levels, std::uint16_t* table);

// The exponent of a tone table of kToneTableEntries entries: 1.8, 2.2 or 1.0 recognised by entry
// 16384, else measured at the largest deviation from identity and rounded to two decimals;
// −1 when it cannot be measured or lies outside 0.09 to 10.01.
double getDegamma(const std::uint16_t* table);

// The expansion table for a tone table: 1, or 0 without a table or a usable exponent.
std::uint8_t createDegammaTable(const std::uint16_t* table, std::uint16_t* expansion);
