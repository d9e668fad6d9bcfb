// Writes a colour-conversion parameter file that changes nothing, for the simulated models whose
// tables ask for the in-driver colour conversion. Numbers are in the host's byte order: a 20-byte
// header that readers skip, a 32-bit entry count at byte 20 and 24-byte entries from byte 24, one
// per source nibble and device mode bit, all on one 17-point lattice of 16-bit RGB outputs (red
// slowest) that each entry points at by its byte offset from the file's start.
//
//   identity_ktf <output>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kEntriesAt = 24;

template <class T>
void put(std::vector<std::uint8_t>& out, std::size_t at, T value) {
    std::memcpy(out.data() + at, &value, sizeof value);
}

std::vector<std::uint8_t> header(std::size_t entries, std::size_t entryBytes) {
    std::vector<std::uint8_t> out(kEntriesAt + entries * entryBytes, 0);
    static const char kTag[kHeaderBytes] = "QL identity";
    std::memcpy(out.data(), kTag, kHeaderBytes);
    put(out, kHeaderBytes, static_cast<std::uint32_t>(entries));
    return out;
}

std::vector<std::uint8_t> colourConversion() {
    constexpr std::uint16_t kGrid = 17;
    constexpr std::uint16_t kModeWordFixed = 0x0400;
    const std::uint16_t nibbles[] = {0x8, 0x9, 0x2, 0x4};
    const std::uint16_t modeBits[] = {1, 2, 4, 8};
    constexpr std::size_t kEntryBytes = 24;
    std::vector<std::uint8_t> out = header(std::size(nibbles) * std::size(modeBits), kEntryBytes);
    const auto lattice = static_cast<std::uint32_t>(out.size());
    std::size_t at = kEntriesAt;
    for (std::uint16_t nibble : nibbles)
        for (std::uint16_t bit : modeBits) {
            put(out, at, static_cast<std::uint16_t>(nibble << 12 | kModeWordFixed | bit));
            put(out, at + 2, kGrid);
            put(out, at + 18, static_cast<std::uint16_t>(16));
            put(out, at + 20, lattice);
            at += kEntryBytes;
        }
    const auto level = [](std::uint32_t i) { return static_cast<std::uint16_t>(i * 65535u / (kGrid - 1)); };
    out.resize(lattice + std::size_t{kGrid} * kGrid * kGrid * 3 * 2);
    std::size_t sample = lattice;
    for (std::uint32_t r = 0; r < kGrid; ++r)
        for (std::uint32_t g = 0; g < kGrid; ++g)
            for (std::uint32_t b = 0; b < kGrid; ++b)
                for (std::uint16_t v : {level(r), level(g), level(b)}) {
                    put(out, sample, v);
                    sample += 2;
                }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output>\n", argv[0]);
        return 2;
    }
    const std::vector<std::uint8_t> bytes = colourConversion();
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "%s: short write of %zu bytes\n", argv[1], bytes.size());
        return 1;
    }
    return 0;
}
