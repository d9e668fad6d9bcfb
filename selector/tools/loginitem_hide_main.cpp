// loginitem_hide -h|-r|<other> <application path>
#include "selector/tools/loginitem_hide.h"

int main(int argc, char** argv) { return loginitem_hide::run(argc, argv); }
