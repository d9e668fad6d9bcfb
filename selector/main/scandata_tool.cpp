// Builds "ScanData.DAT" from its text: scandata_tool IN.txt OUT.DAT. The text holds one model
// name per line, each ended by a newline.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "selector/common/PKTCVN2_DecodeData.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scandata_tool IN.txt OUT.DAT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "scandata_tool: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto bytes = encode_scandata(text);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "scandata_tool: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
