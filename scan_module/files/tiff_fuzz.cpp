// libFuzzer over the page reader: the input as a file, loaded into a memory store whose rows are
// then summed through the line cursor as a consumer reads them.
#include <cstdint>
#include <memory>

#include "platform/testing/fuzz_input_file.h"
#include "scan_module/files/tiff.h"

namespace {
volatile unsigned sink;  // keeps the reads of every row
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ql_testing::FuzzInputFile file(data, size, "page.tif");
    if (file.path().empty()) return 0;
    std::unique_ptr<smBITMAP_5> page;
    if (LoadTiff(file.path(), page, {}) != 0 || !page) return 0;
    page->Reset();
    unsigned sum = 0;
    for (std::int32_t y = 0; y < page->height; ++y) {
        const std::uint8_t* line = page->readPoint;
        page->readPoint += page->lineBytes;
        for (std::uint64_t i = 0; i < page->lineBytesNB; ++i) sum += line[i];
    }
    sink = sum;
    return 0;
}
