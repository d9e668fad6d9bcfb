// libFuzzer over the property-list reader. A document is accepted or refused whatever the depth
// that is built. What reads and then writes (the writer refuses texts
// that XML cannot carry, such as control characters, which the reader lets through) must read back
// to an equal tree.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cf/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto root = cf::readPlist(text);
    // A shallow read checks the whole document as a full one does.
    for (const int depth : {0, 1, 2})
        if (cf::readPlist(text, nullptr, depth).has_value() != root.has_value()) std::abort();
    if (!root) return 0;
    auto xml = cf::writePlist(*root);
    if (!xml) return 0;
    auto again = cf::readPlist(*xml);
    if (!again) std::abort();
    // A NaN real is unequal to itself: then the second writing must match the first.
    if (!(*again == *root) && cf::writePlist(*again) != xml) std::abort();
    return 0;
}
