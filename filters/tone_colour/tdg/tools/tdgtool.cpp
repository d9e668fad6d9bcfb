// tdgtool build SOURCE -o FILE | tdgtool dump FILE: the adaptive tone filter's parameter block.
#include "filters/common/param_tool_main.h"
#include "filters/tone_colour/tdg/tools/tdg_param_source.h"

int main(int argc, char** argv) {
    return ql_param_tool::run("tdgtool", argc, argv, tdg_source::buildFile, tdg_source::dump);
}
