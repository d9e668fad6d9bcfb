// mctool build SOURCE -o FILE | mctool dump FILE: the multi-crop plug-in's parameter file.
#include "filters/common/param_tool_main.h"
#include "filters/crop_geometry/multicrop/tools/mc_param_source.h"

int main(int argc, char** argv) {
    return ql_param_tool::run("mctool", argc, argv, mc_source::buildFile, mc_source::dump);
}
