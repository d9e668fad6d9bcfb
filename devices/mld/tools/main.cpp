// mld_harness: drives mld_plugin as the scan module does and writes the pages as PNM.
#include <cstdio>

#include "devices/mld/tools/harness.h"

// Exits with 2 for a malformed command line, 1 for a failed run and 0 otherwise, so a calling
// script can tell them apart.
int main(int argc, char** argv) {
    mld_harness::Options options;
    std::string error;
    if (!mld_harness::parseArguments(argc, argv, &options, &error)) {
        std::fprintf(stderr, "mld_harness: %s\n", error.c_str());
        return 2;
    }
    const mld_harness::Result r = mld_harness::run(options);
    // Printed before the status is looked at, so a failed run still shows its messages and the
    // pages it finished.
    std::printf("table version %d\n", r.tableVersion);
    for (const auto& [message, value] : r.messages) std::printf("message %u value %u\n", message, value);
    for (const auto& p : r.pages) {
        std::printf("page %s: %u lines of %u bytes", p.path.c_str(), p.lines, p.bytesPerLine);
        // Zero means the driver gave no count.
        if (p.measuredLines) std::printf(", page end after %u", p.measuredLines);
        std::printf("\n");
    }
    if (r.status) {
        std::fprintf(stderr, "mld_harness: %s failed with 0x%08X%s%s\n", r.failedStep.c_str(), r.status,
                     r.error.empty() ? "" : ": ", r.error.c_str());
        return 1;
    }
    return 0;
}
