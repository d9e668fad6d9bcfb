// Writes the shipped "PCVSelectorSetting.plist" from the suite's install paths (build step).
#include <cstdio>
#include <string>

#include "platform/cf/plist.h"
#include "selector/tools/install_filemgr.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_selector_setting OUTPUT\n");
        return 2;
    }
    std::string error;
    if (!cf::writePlistFile(argv[1], install_filemgr::shippedSetting(), &error)) {
        std::fprintf(stderr, "make_selector_setting: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
