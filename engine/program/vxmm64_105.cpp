// The engine program: corrects the one photo that the shared segment names (see vxm_program.h).
#include "engine/program/vxm_program.h"

int main(int argc, char** argv) { return vxm::RunEngineProgram(argc, argv); }
