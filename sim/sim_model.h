// The models the simulator knows. This first version has one built-in test model, with and without
// the XML job documents; later ones read each model from its resources.
#pragma once

#include <cstdint>
#include <string_view>

namespace sim {

struct Model {
    std::string_view name;
    std::uint16_t productId;
    bool xmlDocuments;           // job documents and a ModeShift before binary commands
    std::uint16_t checksumStart; // write data from this byte of the command sum to 0 modulo 256
    std::uint16_t headerLength;  // reply header bytes before the reply data
    std::uint16_t revision;      // device revision in the unit status
    std::string_view deviceId;   // IEEE 1284 device id (GET_DEVICE_ID)
};

// The model of that name, or null.
const Model* findModel(std::string_view name);

}  // namespace sim
