// tvtool: builds a device-table file from its text source, and dumps what the framework's
// operations answer for a table file.
#include <cstring>
#include <iostream>
#include <string>

#include "devices/tables/writer/tv_dump.h"
#include "devices/tables/writer/tv_source.h"
#include "devices/tables/writer/tv_writer.h"

namespace {

int usage() {
    std::cerr << "usage: tvtool build SOURCE -o FILE\n"
                 "       tvtool dump FILE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "build") == 0 && std::strcmp(argv[3], "-o") == 0) {
        std::string error;
        const auto file = fennow::writer::readTableSource(argv[2], &error);
        if (!file || !fennow::writer::writeTableFile(*file, argv[4], &error)) {
            std::cerr << "tvtool: " << error << "\n";
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0) {
        std::string error;
        if (!fennow::writer::dumpTableFile(argv[2], std::cout, &error)) {
            std::cerr << "tvtool: " << error << "\n";
            return 1;
        }
        return 0;
    }
    return usage();
}
