// The command line the parameter-file tools share: `<tool> build SOURCE -o FILE` writes the file
// made from a property-list source, `<tool> dump FILE` prints a file's source form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace ql_param_tool {

using BuildFile = std::optional<std::vector<std::uint8_t>> (*)(const std::string& source, std::string* error);
using DumpFile = std::optional<std::string> (*)(const std::vector<std::uint8_t>& file, std::string* error);

// Returns 0 on success, 1 when a callback or a file fails and 2 for a wrong command line. The
// callbacks report failure by nullopt with a text in error. For dump the file name is put before
// that text; for build it is not, so the callback has to name the source itself.
inline int run(const char* tool, int argc, char** argv, BuildFile build, DumpFile dump) {
    // Without arguments argv[1] is null, which a std::string must not be made from; the empty
    // command falls through to the usage text.
    const std::string command = argc > 1 ? argv[1] : "";
    std::string error;
    if (command == "build" && argc == 5 && std::string(argv[3]) == "-o") {
        const auto file = build(argv[2], &error);
        if (!file) {
            std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
            return 1;
        }
        // Opening truncates the file, so it waits until build has succeeded; a refused source
        // leaves an earlier output as it was.
        std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
        // One test covers opening, writing and flushing, since a failed stream stays failed.
        // Without the flush an error on buffered bytes would go unseen.
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot write %s\n", tool, argv[4]);
            return 1;
        }
        return 0;
    }
    if (command == "dump" && argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read %s\n", tool, argv[2]);
            return 1;
        }
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto text = dump(bytes, &error);
        if (!text) {
            std::fprintf(stderr, "%s: %s: %s\n", tool, argv[2], error.c_str());
            return 1;
        }
        std::fputs(text->c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "usage: %s build SOURCE -o FILE\n       %s dump FILE\n", tool, tool);
    return 2;
}

}  // namespace ql_param_tool
