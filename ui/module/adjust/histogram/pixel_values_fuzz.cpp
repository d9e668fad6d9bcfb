// The reader of the pixel values the advanced mode hands the histogram and final review panels:
// the input is split into the texts of the eight keys and the bytes of the zoom block.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/module/adjust/histogram/pixel_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr const char* kKeys[8] = {hist::kRedValue,       hist::kGreenValue,    hist::kBlueValue,
                                             hist::kGrayValue,      hist::kAfterRedValue, hist::kAfterGreenValue,
                                             hist::kAfterBlueValue, hist::kAfterGrayValue};
    const std::string input(reinterpret_cast<const char*>(data), size);
    cf::Dictionary d;
    std::size_t at = 0;
    for (const char* key : kKeys) {
        const std::size_t end = input.find('\n', at);
        if (end == std::string::npos) break;
        d.set(key, cf::Value(input.substr(at, end - at)));
        at = end + 1;
    }
    if (at < input.size()) d.set(hist::kZoomViewData, cf::Value::data(input.data() + at, input.size() - at));
    const hist::PixelReadout r = hist::readPixelReadout(d);
    for (const auto& v : r.before) {
        if (v && (*v < 0 || *v > 255)) __builtin_trap();
    }
    for (const auto& v : r.after) {
        if (v && (*v < 0 || *v > 255)) __builtin_trap();
        (void)hist::readoutText(v);
    }
    if (r.zoom && r.zoom->size() != hist::kZoomBytes) __builtin_trap();
    (void)hist::readPixelText(input);
    return 0;
}
