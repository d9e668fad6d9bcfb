// Writes colour-conversion files of identity lattices, in the layout the conversion reads
// (colour_conversion.h): for the simulated models and for tests.
#pragma once

#include <cstdint>
#include <vector>

struct KTFEntry {
    std::uint16_t modeWord;
    std::uint16_t grid;
    std::uint16_t bits;  // 8 or 16
};

// The entries of a model file: every source nibble and device mode bit, 8- and 16-bit, on
// lattices of 2, 17 and 33 points.
std::vector<KTFEntry> modelKTFEntries();

// The whole file; entries of equal grid and bits share one lattice.
std::vector<std::uint8_t> writeIdentityKTF(const std::vector<KTFEntry>& entries);
