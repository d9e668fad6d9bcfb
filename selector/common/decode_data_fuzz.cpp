// libFuzzer over the supported-model list's decoder.
#include <cstddef>
#include <cstdint>

#include "selector/common/PKTCVN2_DecodeData.h"

// Only a crash or sanitizer report counts as a finding; a decode that yields nothing is accepted.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto lines = PKTCVN2_DecodeData().decodeBytes(data, size);
    if (lines)
        for (const auto& line : *lines) (void)line.size();
    return 0;
}
