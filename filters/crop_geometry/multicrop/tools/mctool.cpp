// mctool build SOURCE -o FILE | mctool dump FILE: the multi-crop plug-in's parameter file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "filters/crop_geometry/multicrop/tools/mc_param_source.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: mctool build SOURCE -o FILE\n       mctool dump FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    std::string error;
    if (command == "build" && argc == 5 && std::string(argv[3]) == "-o") {
        const auto block = mc_source::buildFile(argv[2], &error);
        if (!block) {
            std::fprintf(stderr, "mctool: %s\n", error.c_str());
            return 1;
        }
        std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(block->data()), static_cast<std::streamsize>(block->size()));
        if (!out.flush()) {
            std::fprintf(stderr, "mctool: cannot write %s\n", argv[4]);
            return 1;
        }
        return 0;
    }
    if (command == "dump" && argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "mctool: cannot read %s\n", argv[2]);
            return 1;
        }
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto text = mc_source::dump(bytes, &error);
        if (!text) {
            std::fprintf(stderr, "mctool: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        std::fputs(text->c_str(), stdout);
        return 0;
    }
    return usage();
}
