// install_filemgr <command> [version option]: the shipped setting file is a resource of the tool's
// own bundle.
#include <iostream>

#include "platform/cf/bundle.h"
#include "platform/launch/launch.h"
#include "selector/tools/install_filemgr.h"

int main(int argc, char** argv) {
    std::string shipped;
    if (const auto bundle = cf::Bundle::open(launch::mainBundlePath()))
        shipped = bundle->resourcePath(install_filemgr::kSettingName, install_filemgr::kPlistType).value_or("");
    return install_filemgr::run(std::vector<std::string>(argv + 1, argv + argc), shipped, std::cout);
}
