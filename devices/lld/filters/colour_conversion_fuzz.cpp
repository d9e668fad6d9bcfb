// libFuzzer over the colour-conversion files: loaded as the driver loads them at open time
// (startKTFSHLIB), prepared for a scan as KTF set-up does (the file's size from the file) and run
// over two lines. The first byte chooses the source kind (modulo 7), the device mode bit and the
// bits per sample; the rest is the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "devices/lld/description/scanner_description.h"
#include "devices/lld/filters/colour_conversion.h"
#include "platform/testing/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned chooser = data[0];
    const ql_testing::FuzzInputFile input(data + 1, size - 1, "colour.ktf");
    std::string path = input.path();
    ParamInfo_struct file{path.data(), nullptr};
    if (startKTFSHLIB(&file) == 0) {
        struct stat st {};
        const std::size_t fileSize =
            ::stat(path.c_str(), &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
        const auto kind = static_cast<std::uint8_t>(chooser % 7);
        const auto modeBit = static_cast<std::uint8_t>(1u << (chooser / 7 % 4));
        const std::uint8_t bits = chooser / 28 % 2 ? 16 : 8;
        constexpr std::int32_t kPixels = 8;
        KTFConversionWork* work = nullptr;
        if (ktfshlib_initialize(&work, &file, fileSize, kind, modeBit, kPixels, 2, bits) == 0) {
            std::vector<std::uint8_t> line(kPixels * 3 * (bits / 8));
            for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<std::uint8_t>(i * 37);
            ktfshlib_set_and_get_line(work, line.data());
            ktfshlib_set_and_get_line(work, line.data());
        }
        ktfshlib_terminate(&work);
    }
    std::free(file.contents);
    return 0;
}
