// The two curves every device start asks for, gamma 1.8 and 2.2 over 65536 entries of 16 bits,
// as the plain formula truncates them: made by the build (power_floors_gen.cpp) with the same
// formula, so that a start copies them instead of computing them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mld {

inline constexpr std::size_t kPowerFloorEntries = 65536;
extern const std::uint16_t kPowerFloors18[kPowerFloorEntries];
extern const std::uint16_t kPowerFloors22[kPowerFloorEntries];

// The built table of std::pow(i / (count - 1), 1 / gamma) * (maxPlusOne - 1) truncated, or null
// when the build made none for these parameters.
inline const std::uint16_t* builtPowerTable(double gamma, std::size_t count, std::size_t maxPlusOne) {
    if (count != kPowerFloorEntries || maxPlusOne != kPowerFloorEntries) return nullptr;
    if (gamma == 1.8) return kPowerFloors18;
    if (gamma == 2.2) return kPowerFloors22;
    return nullptr;
}

}  // namespace mld
