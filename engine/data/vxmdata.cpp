// vxmdata: builds the engine data file from its text sources and dumps a data file as text.
//   vxmdata build SRCDIR -o FILE
//   vxmdata dump FILE
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/data/vxm_data_writer.h"

namespace {

int Usage() {
    std::cerr << "usage: vxmdata build SRCDIR -o FILE\n       vxmdata dump FILE\n";
    return 2;
}

int Build(const std::string& folder, const std::string& output) {
    std::vector<vxm::data::SourceSection> sections;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!vxm::data::ParseSourceFolder(folder, sections, error) || !vxm::data::WriteDataFile(sections, bytes, error)) {
        std::cerr << "vxmdata: " << error << "\n";
        return 1;
    }
    // Written beside the target and renamed, so a failed build never leaves half a file.
    const std::string temporary = output + ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out || std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::cerr << "vxmdata: cannot write " << output << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

int Dump(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "vxmdata: cannot read " << path << "\n";
        return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vxm::data::DumpDataFile(bytes, std::cout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "build" && args[2] == "-o") return Build(args[1], args[3]);
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
    return Usage();
}
