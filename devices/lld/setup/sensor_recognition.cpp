#include "devices/lld/setup/sensor_recognition.h"

#include <cstring>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/setup/scan_parameter.h"

namespace {

constexpr char kVariantSensor[] = "CIS2400";

void raiseBlockCode(LLDContext* c, std::uint32_t index, std::uint8_t code) {
    if (index < c->resolutionRecordCount && c->resolutionRecords && c->resolutionRecords[index].blockCode == 0)
        c->resolutionRecords[index].blockCode = code;
}

}  // namespace

std::uint8_t SensorRecognition(LLDContext* c) {
    if (!c || !c->abilities || (c->tableFormatType != 5 && c->tableFormatType != 6)) return 0;
    char* name = c->abilities->sensorName;
    const std::size_t room = sizeof c->abilities->sensorName;
    // The tables may name the sensor with a suffix after its family.
    if (std::strncmp(name, kVariantSensor, sizeof kVariantSensor - 1) != 0) return 0;
    OPUPARAMETER unit{};
    std::uint8_t variant = 0;
    // The status code does not fit the result; its class is never 0 for a failure.
    if (!GetOPUModeMain(c, &unit, &variant)) return GetHighByte(lastStatusCode(c));
    if (variant != 1) return 0;
    // The "A" goes in only while the name and its terminator fit the field.
    const std::size_t length = strnlen(name, room);
    if (length + 1 < room) {
        name[length] = 'A';
        name[length + 1] = '\0';
    }
    if (c->abilities->maximumResolution == 1200) {
        raiseBlockCode(c, 4, 1);
        raiseBlockCode(c, 5, 1);
    } else {
        raiseBlockCode(c, 4, 1);
        raiseBlockCode(c, 5, 2);
        raiseBlockCode(c, 6, 2);
    }
    return 0;
}
