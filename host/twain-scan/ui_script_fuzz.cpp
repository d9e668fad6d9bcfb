// The --ui-script reader on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/twain-scan/ui_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto script = twain_scan::parseUIScript(std::string_view(reinterpret_cast<const char*>(data), size));
    // A refused script must come back with no actions; having both trips the trap, which the
    // fuzzer reports as a crash.
    if (!script.error.empty() && !script.actions.empty()) __builtin_trap();
    return 0;
}
