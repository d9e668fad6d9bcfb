// libFuzzer over the .strings table reader, as a bundle hands it a file's bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cf/bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    cf::parseStringsTable(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    return 0;
}
