// Writes a model's colour-conversion files.
//
//   ktf_gen <output>                      the driver's file of identity lattices
//   ktf_gen --tables <source> <output>    the scan module's table file from a lattice source
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devices/lld/filters/ktf_writer.h"

namespace {

// Returns the exit code for main: 0 when everything is on disk as far as the library reports, 1
// otherwise.
int write(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::perror(path);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close is tested first so that it happens even after a short write. Buffered bytes may
    // reach the file only then, so its result counts as well.
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "%s: short write of %zu bytes\n", path, bytes.size());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) return write(argv[1], writeIdentityKTF(modelKTFEntries()));
    if (argc == 4 && std::string(argv[1]) == "--tables") {
        std::ifstream in(argv[2]);
        if (!in) {
            std::perror(argv[2]);
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        // The source is parsed in full before the output is opened, so a faulty source leaves an
        // existing output file untouched.
        const auto tables = parseKTFSource(text.str(), &error);
        if (!tables) {
            std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
            return 1;
        }
        return write(argv[3], writeKTFTables(*tables));
    }
    // Wrong usage exits with 2, file and source errors with 1.
    std::fprintf(stderr, "usage: %s <output> | %s --tables <source> <output>\n", argv[0], argv[0]);
    return 2;
}
