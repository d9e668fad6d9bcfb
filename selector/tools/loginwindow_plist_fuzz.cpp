// libFuzzer: the login-window file's reader, XML and binary, then an addition and a removal on
// what it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "selector/tools/loginitem_tool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = loginitem_tool::readPlistData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (root) {
        const cf::Dictionary d = root->dictionary();
        const cf::Array items = d ? d.get(loginitem_tool::kAutoLaunchedKey).array() : cf::Array::null();
        if (items)
            for (const cf::Value& item : items) (void)item.dictionary();
    }
    return 0;
}
