#include "sim/sim_model.h"

namespace sim {

namespace {

constexpr Model kModels[] = {
    {"sim-test", 0x0F01, false, 16, 8, 2600, "MFG:Quillora;CMD:QLSCAN;MDL:SIM-TEST;CLS:PRINTER;"},
    {"sim-test-xml", 0x0F02, true, 16, 8, 2600, "MFG:Quillora;CMD:QLSCAN,XML;MDL:SIM-TEST-XML;CLS:PRINTER;"},
};

}  // namespace

const Model* findModel(std::string_view name) {
    for (const Model& m : kModels)
        if (m.name == name) return &m;
    return nullptr;
}

}  // namespace sim
