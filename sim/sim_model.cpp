/*
 * Finds a simulated model by name, first among the built-in ones and then among those described by
 * device-table files. A table model is read at its first request, turned into a Model by
 * modelFromTable() and kept in a list under a lock, so later requests get the same object. Names
 * outside the two fixed lists give null.
 */
#include "sim/sim_model.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace sim {

namespace {

// The unit status's device revision: inside the range that needs no lens adjustment.
constexpr std::uint16_t kRevision = 2600;

const Model kBuiltIn[] = {
    {"sim-test", 0x0F01, false, 16, 8, kRevision, "MFG:Quillora;CMD:QLSCAN;MDL:SIM-TEST;CLS:PRINTER;", nullptr},
    {"sim-test-xml", 0x0F02, true, 16, 8, kRevision, "MFG:Quillora;CMD:QLSCAN,XML;MDL:SIM-TEST-XML;CLS:PRINTER;",
     nullptr},
};

constexpr const char* kTableModels[] = {"sim-ccd2", "sim-cis", "sim-ccd4"};

// Guards the list that loaded() returns; take it before touching the list.
std::mutex gLoadedLock;
// Never destroyed: the models stay for the process, and taking their tables apart at its end
// would only cost its exit.
std::vector<std::unique_ptr<Model>>& loaded() {
    static auto* const models = new std::vector<std::unique_ptr<Model>>;
    return *models;
}

}  // namespace

std::unique_ptr<Model> modelFromTable(std::string name, std::shared_ptr<const TableSource> table, std::string* error) {
    const auto missing = [&](const char* what) {
        if (error) *error = name + ": no " + what + " in the device table";
        return nullptr;
    };
    if (!table) return missing("source");
    const auto device = table->mainNumber(89);
    const auto command = table->mainNumber(105);
    const auto checksum = table->number(1, {}, 102);
    const auto header = table->number(1, {}, 103);
    const auto model = table->mainString(85);
    if (!device) return missing("device id (89)");
    if (!checksum || !header) return missing("checksum start (102) or reply header length (103)");
    if (!model) return missing("model name (85)");
    auto m = std::make_unique<Model>();
    m->name = std::move(name);
    m->productId = static_cast<std::uint16_t>(*device);
    // A missing command option is no error: the model then simply has no job documents.
    m->xmlDocuments = command && *command == 2;
    m->checksumStart = static_cast<std::uint16_t>(*checksum);
    m->headerLength = static_cast<std::uint16_t>(*header);
    m->revision = kRevision;
    m->deviceId =
        "MFG:Quillora;CMD:QLSCAN" + std::string(m->xmlDocuments ? ",XML" : "") + ";MDL:" + *model + ";CLS:PRINTER;";
    m->table = std::move(table);
    return m;
}

const Model* findModel(std::string_view name) {
    for (const Model& m : kBuiltIn)
        if (m.name == name) return &m;
    bool known = false;
    // Names that are not listed stop here, so the path below is built from known names alone.
    for (const char* t : kTableModels) known = known || name == t;
    if (!known) return nullptr;

    // Held while the file is read, so two threads asking for the same model read it once and share
    // one object.
    std::lock_guard lock(gLoadedLock);
    for (const auto& m : loaded())
        if (m->name == name) return m.get();
    const std::string n(name);
    const std::string path = std::string(QL_SIM_MODELS_DIR) + "/" + n + "/" + n + ".tv.plist";
    std::string error;
    auto model = modelFromTable(n, TableSource::read(path, &error), &error);
    if (!model) {
        // A failure is not remembered: the next request for this name reads the file again.
        std::fprintf(stderr, "ql_sim: %s: %s\n", path.c_str(), error.c_str());
        return nullptr;
    }
    loaded().push_back(std::move(model));
    // The list holds pointers to the models, so a returned address stays valid when the list
    // grows.
    return loaded().back().get();
}

}  // namespace sim
