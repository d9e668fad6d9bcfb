// The engine program: corrects the one photo that the shared segment names (see vxm_program.h).
#include "engine/core/vxm_exception.h"
#include "engine/program/vxm_program.h"

int main(int argc, char** argv) {
    vxm::PrepareProgramHeap();
    return vxm::RunEngineProgram(argc, argv);
}
