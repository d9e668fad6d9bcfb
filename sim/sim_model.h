// The models the simulator knows: two built-in test models, with and without the XML job
// documents, and the simulated models of resources/models, each read from its device-table
// source (sim_table_source.h) when first asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sim/sim_table_source.h"

namespace sim {

struct Model {
    std::string name;
    std::uint16_t productId;
    bool xmlDocuments;                         // job documents and a ModeShift before binary commands
    std::uint16_t checksumStart;               // write data from this byte of the command sum to 0 modulo 256
    std::uint16_t headerLength;                // reply header bytes before the reply data
    std::uint16_t revision;                    // device revision in the unit status
    std::string deviceId;                      // IEEE 1284 device id (GET_DEVICE_ID)
    std::shared_ptr<const TableSource> table;  // the device table of a resources model, else null
};

// The model of that name, or null. Models read from their sources stay for the process.
const Model* findModel(std::string_view name);

// A model from a device-table source: the device id (main number 89), job documents when the
// command option (main number 105) is 2, the checksum start and reply header length (category-1
// ids 102 and 103), the model name (main string 85). Null, with a reason, when any is missing.
std::unique_ptr<Model> modelFromTable(std::string name, std::shared_ptr<const TableSource> table,
                                      std::string* error = nullptr);

}  // namespace sim
