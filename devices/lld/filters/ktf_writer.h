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

// The whole file; entries of equal grid and bits share one lattice. A lattice holds the grid
// coordinates themselves (the conversion's uniform grid of `grid` points over 2^bits values).

std::vector<std::uint8_t> writeIdentityKTF(const std::vector<KTFEntry>& entries);

// What a sample `v` becomes through an identity lattice of `grid` points: the grid points and
// cells of a power-of-two width give `v` itself; the conversion's fractions are truncated to
// 1/1024 of a cell, so inside a cell of another width (the last one) `v` may come out one level
// lower.
std::uint16_t identityKTFLevel(std::uint32_t v, std::uint32_t grid, std::uint32_t bits);
