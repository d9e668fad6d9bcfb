// Writes the source of the built gamma tables (power_floors.h) to standard output: each entry is
// the plain formula's, std::pow(i / 65535, 1 / gamma) * 65535 truncated, as the driver's and the
// scan module's CreateGamma make it.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "devices/mld/power_floors.h"

namespace {

void writeTable(const char* name, double gamma) {
    const double last = static_cast<double>(mld::kPowerFloorEntries - 1);
    std::printf("const std::uint16_t %s[kPowerFloorEntries] = {", name);
    for (std::size_t i = 0; i < mld::kPowerFloorEntries; ++i) {
        double v = std::pow(static_cast<double>(i) / last, 1.0 / gamma) * last;
        v = v > 0 ? v : 0;
        v = v < 65535 ? v : 65535;
        const char* before = i == 0 ? "\n    " : i % 16 == 0 ? ",\n    " : ", ";
        std::printf("%s%u", before, static_cast<unsigned>(static_cast<std::uint16_t>(static_cast<std::int32_t>(v))));
    }
    std::printf("};\n");
}

}  // namespace

int main() {
    std::printf("// Made by power_floors_gen.cpp; do not edit.\n#include \"devices/mld/power_floors.h\"\n\n");
    std::printf("namespace mld {\n\n");
    writeTable("kPowerFloors18", 1.8);
    writeTable("kPowerFloors22", 2.2);
    writeTable("kPowerFloors18On22", mld::kMonitorGamma18On22);
    std::printf("\n}  // namespace mld\n");
    return std::ferror(stdout) ? 1 : 0;
}
