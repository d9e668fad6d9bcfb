/*
 * Builds colour-conversion files in memory: a tag, a count, a run of fixed-size entries, then the
 * lattices that the entries point to by byte offset. writeIdentityKTF stores lattices that map
 * each grid colour to itself and shares one among entries of equal grid and depth. For the other
 * kind of file, parseKTFSource reads table ids with gamma and saturation values from text, and
 * writeKTFTables gives each table a lattice of its own. Both writers reserve the entries first and
 * fill them in as the lattices are appended.
 */
#include "devices/lld/filters/ktf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "devices/lld/filters/colour_conversion.h"

namespace {

// Overwrites bytes that must already exist, since it doesn't grow the vector. The type of value
// decides how many are written, in the machine's own byte order.
template <class T>
void put(std::vector<std::uint8_t>& out, std::size_t at, T value) {
    std::memcpy(out.data() + at, &value, sizeof value);
}

// Grid point k of the conversion's uniform grid.
std::uint32_t gridPoint(std::uint32_t k, std::uint32_t grid, std::uint32_t bits) {
    // The last point is pulled back by one to stay in range: 17 points at 8 bits give 0, 16, 32
    // and so on to 240, then 255.
    return k + 1 < grid ? k * (1u << bits) / (grid - 1) : (1u << bits) - 1;
}

// Blue changes fastest and red slowest, with three samples for each grid point.
void appendLattice(std::vector<std::uint8_t>& out, std::uint32_t grid, std::uint32_t bits) {
    const auto level = [&](std::uint32_t k) { return gridPoint(k, grid, bits); };
    for (std::uint32_t r = 0; r < grid; ++r)
        for (std::uint32_t g = 0; g < grid; ++g)
            for (std::uint32_t b = 0; b < grid; ++b)
                for (std::uint32_t v : {level(r), level(g), level(b)}) {
                    if (bits == 16) {
                        const auto s = static_cast<std::uint16_t>(v);
                        const std::size_t at = out.size();
                        out.resize(at + 2);
                        put(out, at, s);
                    } else {
                        out.push_back(static_cast<std::uint8_t>(v));
                    }
                }
}

}  // namespace

// Gives the level that comes back when v is interpolated between the two grid points around it in
// steps of 1/1024. The search stops at the last cell, so the top value is handled there too and
// not past the grid.
std::uint16_t identityKTFLevel(std::uint32_t v, std::uint32_t grid, std::uint32_t bits) {
    std::uint32_t k = 0;
    while (k + 2 < grid && v >= gridPoint(k + 1, grid, bits)) ++k;
    const std::uint32_t start = gridPoint(k, grid, bits), width = gridPoint(k + 1, grid, bits) - start;
    // Both divisions drop the fraction, so the result can fall one short. With 17 points at 8
    // bits, 250 lies in the cell from 240 to 255: 10 × 1024 / 15 = 682, and 682 × 15 / 1024 = 9,
    // which gives 249.
    const std::uint32_t fraction = (v - start) * 1024 / width;
    return static_cast<std::uint16_t>(start + fraction * width / 1024);
}

std::vector<KTFEntry> modelKTFEntries() {
    std::vector<KTFEntry> out;
    const std::uint16_t nibbles[] = {0x8, 0x9, 0x2, 0x4};
    const std::pair<std::uint8_t, std::uint16_t> modes[] = {{1, 17}, {2, 33}, {4, 2}, {8, 17}};
    // Gives 4 × 4 × 2 = 32 entries. The two depths of a mode share one mode word and differ only
    // in bits.
    for (std::uint16_t nibble : nibbles)
        for (const auto& [bit, grid] : modes)
            for (std::uint16_t bits : {8, 16})
                out.push_back({static_cast<std::uint16_t>(nibble << 12 | kKTFModeWordFixed | bit), grid, bits});
    return out;
}

std::vector<std::uint8_t> writeIdentityKTF(const std::vector<KTFEntry>& entries) {
    std::vector<std::uint8_t> out(kKTFEntriesAt + kKTFEntryBytes * entries.size(), 0);
    // The array is exactly as long as the space before the count, and the text is padded with
    // zeros.
    static const char kTag[kKTFCountAt] = "QL colour identity";
    std::memcpy(out.data(), kTag, sizeof kTag);
    put(out, kKTFCountAt, static_cast<std::uint32_t>(entries.size()));
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint32_t> lattices;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const KTFEntry& e = entries[i];
        // Lattices start on 4-byte boundaries: 16-bit ones are read as words in place.
        if (!lattices.count({e.grid, e.bits})) out.resize((out.size() + 3) / 4 * 4, 0);
        // The offset is taken after the padding and before the lattice is appended, so it marks
        // the lattice's first byte. The 32 model entries need only 6 lattices: three grids at two
        // depths.
        auto [it, added] = lattices.try_emplace({e.grid, e.bits}, static_cast<std::uint32_t>(out.size()));
        if (added) appendLattice(out, e.grid, e.bits);
        const std::size_t at = kKTFEntriesAt + kKTFEntryBytes * i;
        put(out, at, e.modeWord);
        put(out, at + 2, e.grid);
        put(out, at + 18, e.bits);
        put(out, at + 20, it->second);
    }
    return out;
}

std::optional<std::vector<KTFTable>> parseKTFSource(std::string_view text, std::string* error) {
    std::vector<KTFTable> out;
    std::set<std::uint16_t> ids;
    std::istringstream in{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Everything from # on is dropped, and lines left blank are skipped but still counted in
        // error messages.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string idText;
        if (!(fields >> idText)) continue;
        const auto fail = [&](const std::string& why) {
            if (error) *error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        std::size_t used = 0;
        unsigned long id = 0;
        try {
            // Base 0 accepts decimal, 0x for hexadecimal and a leading 0 for octal. Comparing used
            // with the length refuses trailing characters such as 12ab.
            id = std::stoul(idText, &used, 0);
        } catch (...) {
            used = 0;
        }
        if (used != idText.size() || id > 0xFFFF) return fail("not a table id: " + idText);
        KTFTable t{static_cast<std::uint16_t>(id), {}, 0};
        if (!(fields >> t.gamma[0] >> t.gamma[1] >> t.gamma[2] >> t.saturation)) return fail("four numbers expected");
        std::string rest;
        if (fields >> rest) return fail("more than four numbers");
        // Written as a negated range so that a value that is not a number would fail as well.
        for (double v : {t.gamma[0], t.gamma[1], t.gamma[2], t.saturation})
            if (!(v >= 0.5 && v <= 2.0)) return fail("a value outside 0.5 .. 2");
        if (t.gamma[0] == 1 && t.gamma[1] == 1 && t.gamma[2] == 1 && t.saturation == 1)
            return fail("the table changes nothing");
        // Ids are compared as numbers, so 16 and 0x10 count as the same one.
        if (!ids.insert(t.id).second) return fail("table id given twice");
        out.push_back(t);
    }
    if (out.empty()) {
        if (error) *error = "no tables";
        return std::nullopt;
    }
    return out;
}

std::vector<std::uint16_t> ktfTableLattice(const KTFTable& t) {
    const std::uint32_t n = kKTFTableGrid;
    std::vector<std::uint16_t> out;
    out.reserve(std::size_t(n) * n * n * 3);
    // Grid levels are taken at 8 bits and scaled to 0 .. 1, so the last point is exactly 1.
    const auto level = [&](std::uint32_t k) { return gridPoint(k, n, 8) / 255.0; };
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t g = 0; g < n; ++g)
            for (std::uint32_t b = 0; b < n; ++b) {
                const double in[3] = {level(r), level(g), level(b)};
                const double mean = (in[0] + in[1] + in[2]) / 3;
                for (int c = 0; c < 3; ++c) {
                    // Saturation scales the distance from the mean: pure red at 0.5 becomes about
                    // 0.67, 0.17, 0.17. The clamp has to come before the power, as a negative base
                    // with a fractional exponent gives no number.
                    const double saturated = std::clamp(mean + (in[c] - mean) * t.saturation, 0.0, 1.0);
                    // A level of 0.5 with gamma 2 gives 0.25 and is stored as 16384.
                    out.push_back(static_cast<std::uint16_t>(std::lround(65535 * std::pow(saturated, t.gamma[c]))));
                }
            }
    return out;
}

std::vector<std::uint8_t> writeKTFTables(const std::vector<KTFTable>& tables) {
    std::vector<std::uint8_t> out(kKTFEntriesAt + kKTFEntryBytes * tables.size(), 0);
    static const char kTag[kKTFCountAt] = "QL colour tables";
    std::memcpy(out.data(), kTag, sizeof kTag);
    put(out, kKTFCountAt, static_cast<std::uint32_t>(tables.size()));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // Pads first, so that the offset stored below is a multiple of 4 and points at the samples
        // appended after it.
        out.resize((out.size() + 3) / 4 * 4, 0);
        const std::size_t at = kKTFEntriesAt + kKTFEntryBytes * i;
        put(out, at, tables[i].id);
        put(out, at + 2, kKTFTableGrid);
        put(out, at + 18, std::uint16_t{16});
        put(out, at + 20, static_cast<std::uint32_t>(out.size()));
        for (const std::uint16_t v : ktfTableLattice(tables[i])) {
            const std::size_t end = out.size();
            out.resize(end + 2);
            put(out, end, v);
        }
    }
    return out;
}
