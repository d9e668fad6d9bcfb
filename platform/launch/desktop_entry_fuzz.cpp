// The login items' reader of autostart entries, which come from folders that other users and
// programs write: any text parses, and a value written by the writer reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/launch/login_items.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)launch::parseDesktopEntry(text);
    const std::string entry = "[Desktop Entry]\nKey=" + launch::escapeEntryValue(text) + "\n";
    const auto keys = launch::parseDesktopEntry(entry);
    const auto value = keys.find("Key");
    if (value == keys.end() || value->second != text) __builtin_trap();
    return 0;
}
