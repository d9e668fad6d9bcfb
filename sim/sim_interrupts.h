// Interrupt records of the simulated scanner: button presses, time requests and raw records that
// tests script with "fault=" items (sim/README.md), queued for the interrupt endpoint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sim/sim_model.h"
#include "sim/sim_setting.h"

namespace sim {

// 32 bytes when the model's table sets the block option (main number 106 of 2), else 16.
std::size_t interruptRecordSize(const Model& model);

// Whether the fault is an interrupt item rather than a reply deviation.
bool interruptItem(FaultKind kind);

// One record of a Press, Record or TimeRequest item. A press carries its code in bytes 0-1
// (big-endian), and a 32-byte record also carries its low byte in byte 4, where the readers of
// button kind 0 and the button plug-in look; a time request has bytes 2 and
// 3 equal to 0 and 1; a Record item is sent exactly as given (it may be short).
std::vector<std::uint8_t> interruptRecord(const Fault& item, std::size_t recordSize);

// Pairs of hex digits, 1 to 256 bytes; nullopt otherwise.
std::optional<std::vector<std::uint8_t>> parseHexRecord(std::string_view text);

}  // namespace sim
