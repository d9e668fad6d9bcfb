// loginitem_tool <flags> <application path>
#include "selector/tools/loginitem_tool.h"

int main(int argc, char** argv) { return loginitem_tool::run(argc, argv); }
