// Builds linearity table files from a text source. Each line (after '#' comments) names a file,
// a key and a curve: "FILE KEY CURVE", where CURVE is identity, half, invert or square; the
// entries of one file are written in the order of their lines.
//
//   lnr_gen SOURCE OUTPUT_DIR
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "devices/lld/setup/linearity.h"

namespace {

bool curve(const std::string& name, std::vector<std::uint16_t>& t) {
    t.resize(65536);
    for (std::uint32_t v = 0; v < 65536; ++v) {
        if (name == "identity")
            t[v] = static_cast<std::uint16_t>(v);
        else if (name == "half")
            t[v] = static_cast<std::uint16_t>(v >> 1);
        else if (name == "invert")
            t[v] = static_cast<std::uint16_t>(65535 - v);
        else if (name == "square")
            t[v] = static_cast<std::uint16_t>(std::uint64_t{v} * v / 65535);
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: lnr_gen SOURCE OUTPUT_DIR\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "lnr_gen: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::map<std::string, std::vector<LinearityEntry>> files;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string file, curveName;
        long key = -1;
        if (!(words >> file)) continue;
        LinearityEntry e;
        if (!(words >> key >> curveName) || key < 0 || key > 0xFFFF || !curve(curveName, e.red)) {
            std::cerr << argv[1] << ":" << number << ": expected FILE KEY identity|half|invert|square\n";
            return 1;
        }
        e.key = static_cast<std::uint16_t>(key);
        e.green = e.red;
        e.blue = e.red;
        files[file].push_back(std::move(e));
    }
    for (const auto& [name, entries] : files) {
        const std::vector<std::uint8_t> image = makeLinearityImage(entries);
        const std::string path = std::string(argv[2]) + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        if (!out) {
            std::cerr << "lnr_gen: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
