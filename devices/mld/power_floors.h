// The curves every scan asks for, over 65536 entries of 16 bits, as the plain formula truncates
// them: the driver's gamma 1.8 and 2.2 of each device start, and the page tone of the default
// monitor gamma 1.8 on the tables' 2.2. The build makes them (power_floors_gen.cpp) with the same
// formula, so that they are copied instead of computed; each library that uses them links its
// own copy (mld_power_floors).
#pragma once

#include <cstddef>
#include <cstdint>

namespace mld {

inline constexpr std::size_t kPowerFloorEntries = 65536;
__attribute__((visibility("hidden"))) extern const std::uint16_t kPowerFloors18[kPowerFloorEntries];
__attribute__((visibility("hidden"))) extern const std::uint16_t kPowerFloors22[kPowerFloorEntries];
__attribute__((visibility("hidden"))) extern const std::uint16_t kPowerFloors18On22[kPowerFloorEntries];

// The gammas of the tables, as the callers compute them.
inline constexpr double kMonitorGamma18On22 = 1.8 / 2.2;

// The built table of std::pow(i / (count - 1), 1 / gamma) * (maxPlusOne - 1) truncated, or null
// when the build made none for these parameters.
inline const std::uint16_t* builtPowerTable(double gamma, std::size_t count, std::size_t maxPlusOne) {
    if (count != kPowerFloorEntries || maxPlusOne != kPowerFloorEntries) return nullptr;
    if (gamma == 1.8) return kPowerFloors18;
    if (gamma == 2.2) return kPowerFloors22;
    return nullptr;
}

// The same tables asked for as a power curve, top * (i / last)^e, with e the inverse of the gamma.
inline const std::uint16_t* builtPowerFloors(std::size_t count, double last, double e, double top) {
    if (count != kPowerFloorEntries || last != 65535.0 || top != 65535.0) return nullptr;
    if (e == 1.0 / 1.8) return kPowerFloors18;
    if (e == 1.0 / 2.2) return kPowerFloors22;
    if (e == 1.0 / kMonitorGamma18On22) return kPowerFloors18On22;
    return nullptr;
}

}  // namespace mld
