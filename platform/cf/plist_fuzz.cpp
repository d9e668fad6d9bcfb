// libFuzzer over the property-list reader. What reads and then writes (the writer refuses texts
// that XML cannot carry, such as control characters, which the reader lets through) must read back
// to an equal tree.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cf/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto root = cf::readPlist(text);
    if (!root) return 0;
    auto xml = cf::writePlist(*root);
    if (!xml) return 0;
    auto again = cf::readPlist(*xml);
    if (!again) std::abort();
    // A NaN real is unequal to itself: then the second writing must match the first.
    if (!(*again == *root) && cf::writePlist(*again) != xml) std::abort();
    return 0;
}
