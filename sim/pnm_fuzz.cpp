// libFuzzer over the simulator's PNM reader, as the image= and document= settings read their file.
#include <cstdint>
#include <string>

#include "platform/testing/fuzz_input_file.h"
#include "sim/sim_raw_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ql_testing::FuzzInputFile input(data, size, "page.pnm");
    std::string error;
    if (const auto image = sim::readPnm(input.path(), error)) {
        // Every sample that the image claims is there: a short vector would be read past by the scan.
        if (image->samples.size() != std::size_t{image->width} * image->height * image->channels) __builtin_trap();
    }
    return 0;
}
