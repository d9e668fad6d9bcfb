// The event decoder reads what another process sends: it must refuse, never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/launch/events.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto event = launch::decodeEvent(std::string_view(reinterpret_cast<const char*>(data), size));
    if (event) (void)launch::encodeEvent(*event);
    return 0;
}
