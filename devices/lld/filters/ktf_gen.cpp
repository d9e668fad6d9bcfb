// Writes a model's colour-conversion file of identity lattices.
//
//   ktf_gen <output>
#include <cstdio>
#include <vector>

#include "devices/lld/filters/ktf_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output>\n", argv[0]);
        return 2;
    }
    const std::vector<std::uint8_t> bytes = writeIdentityKTF(modelKTFEntries());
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
