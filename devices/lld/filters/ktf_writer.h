// Writes colour-conversion files of identity lattices, in the layout the conversion reads
// (colour_conversion.h): for the simulated models and for tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// ---- the scan module's table file --------------------------------------------------------------
//
// The same directory (count at byte 20, 24-byte entries from byte 24) with a table id at byte 0 of
// an entry, the grid at byte 2, 16 at byte 18 and the lattice's offset at byte 20; every lattice is
// 17 points of three 16-bit samples.

inline constexpr std::uint16_t kKTFTableGrid = 17;

// One table, made from its line of a model's lattice source: per-channel gammas applied after a
// saturation change about the pixel's mean (1 keeps it).
struct KTFTable {
    std::uint16_t id;
    double gamma[3];
    double saturation;
};

// The lattice source: one table a line, "<id> <red gamma> <green gamma> <blue gamma> <saturation>",
// the id in decimal or 0x hex; '#' starts a comment. nullopt and a message naming the line for a
// malformed line, a repeated id, a value outside 0.5 .. 2, or a table that changes nothing.
std::optional<std::vector<KTFTable>> parseKTFSource(std::string_view text, std::string* error);

// The 17-point lattice of one table (grid points on the 8-bit uniform grid, samples 0..65535).
std::vector<std::uint16_t> ktfTableLattice(const KTFTable& table);

// The whole file.
std::vector<std::uint8_t> writeKTFTables(const std::vector<KTFTable>& tables);
