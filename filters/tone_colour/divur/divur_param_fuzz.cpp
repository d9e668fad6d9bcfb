// libFuzzer over the colour-balance plug-in's container reader: the input is a container; every
// one of the 27 selector entries is checked and initialised, under the models' key and the empty
// key.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/tone_colour/divur/divur.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's length, so that any read past it is seen.
    std::vector<std::uint8_t> container(data, data + size);
    const LmIMGDESC d{64, 64, 0, 0, 0, 0, kLmStorageMemory, kLmColourRGB, 8};
    for (const char* key : {"SIM-CCD2        ", ""}) {
        for (std::int32_t i = 0; i < 27; ++i) {
            const std::int32_t a = i / 9, b = (i / 3) % 3, c = i % 3;
            const std::uint8_t* row = nullptr;
            const std::int32_t checked =
                FUNC_ChekParam(a, b, c, key, &d, std::int64_t(container.size()), container.data(), &row);
            if (checked == 0 && (row < container.data() || row + kDivurRowBytes > container.data() + container.size()))
                __builtin_trap();
            alignas(8) std::uint8_t work[kDivurWorkBytes] = {};
            DIVUR_Initialize(work, a, b, c, key, &d, std::int32_t(container.size()), container.data());
            DIVUR_Terminate(work);
        }
    }
    return 0;
}
