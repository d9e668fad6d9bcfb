// libFuzzer over the bitmap reader that hosts run on a source's native transfer.
#include <cstddef>
#include <cstdint>

#include "platform/twain/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    twain_dib::Page page;
    twain_dib::decode(data, size, page);
    return 0;
}
