// libFuzzer over the adaptive tone filter's parameter block: the loader on the input, then the
// set for every colour model and resolution.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "filters/tone_colour/tdg/tdg_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (TDGParamLoadSized(data, size) == 0) {
        _TDGWORK work{kTDGWorkMagic, nullptr, nullptr};
        for (std::uint16_t samples : {1, 2, 3})
            for (std::int32_t dpi : {75, 150, 200, 300, 600}) {
                _TDGIMAGEINFO info{};
                info.samplesPerPixel = samples;
                info.resolution = dpi;
                TDGParamSet(&work, &info);
            }
    }
    TDGParamFree();
    return 0;
}
