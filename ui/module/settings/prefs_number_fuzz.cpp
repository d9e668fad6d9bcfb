// The rounding of a typed number on arbitrary text and decimal counts: never empty, never long.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/module/settings/prefs_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::int32_t decimals = static_cast<std::int32_t>(data[0] % 12) - 1;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string shown = uim::settings::roundDownDecimal(text, decimals);
    if (shown.empty() || shown.size() > 64) __builtin_trap();
    return 0;
}
