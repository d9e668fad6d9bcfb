// libFuzzer over the PICT reader, on the picture in memory as the host receives it. A picture
// that decodes must fill its page: every row of rowBytes(), nothing more.
#include <cstdint>
#include <cstdlib>

#include "host/pict/pict_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pict::Page page;
    if (!pict::DecodePict(data, size, page).empty()) return 0;
    if (page.width <= 0 || page.height <= 0 ||
        page.pixels.size() != page.rowBytes() * static_cast<std::size_t>(page.height))
        std::abort();
    return 0;
}
