// The help layer's readers of outside text: a help page looked through for an anchor, and a page's
// file URL.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/launch/help.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = text.find('\n');
    const std::string_view anchor = cut == std::string_view::npos ? std::string_view("top") : text.substr(0, cut);
    (void)launch::pageHoldsAnchor(text, anchor);
    (void)launch::pathOfFileURL(text);
    return 0;
}
