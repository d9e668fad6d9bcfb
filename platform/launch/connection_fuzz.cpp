// The named connections' message reader takes what another process sends.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/launch/connection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto message = launch::readConnectionMessage(std::string_view(reinterpret_cast<const char*>(data), size));
    if (message) (void)message->get("method").stringValue();
    return 0;
}
