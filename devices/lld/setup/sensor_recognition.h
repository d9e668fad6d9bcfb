#pragma once
// Sensor recognition at device opening: some contact sensors report a variant in the unit
// status, which changes the sensor name and the block codes of the resolution records.
#include <cstdint>

struct LLDContext;

// 0, or the status code of a failed status query.
std::uint8_t SensorRecognition(LLDContext* c);
