// tdgtool build SOURCE -o FILE | tdgtool dump FILE: the adaptive tone filter's parameter block.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "filters/tone_colour/tdg/tools/tdg_param_source.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: tdgtool build SOURCE -o FILE\n       tdgtool dump FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    std::string error;
    if (command == "build" && argc == 5 && std::string(argv[3]) == "-o") {
        const auto block = tdg_source::buildFile(argv[2], &error);
        if (!block) {
            std::fprintf(stderr, "tdgtool: %s\n", error.c_str());
            return 1;
        }
        std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(block->data()), static_cast<std::streamsize>(block->size()));
        if (!out.flush()) {
            std::fprintf(stderr, "tdgtool: cannot write %s\n", argv[4]);
            return 1;
        }
        return 0;
    }
    if (command == "dump" && argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "tdgtool: cannot read %s\n", argv[2]);
            return 1;
        }
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto text = tdg_source::dump(bytes, &error);
        if (!text) {
            std::fprintf(stderr, "tdgtool: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        std::fputs(text->c_str(), stdout);
        return 0;
    }
    return usage();
}
