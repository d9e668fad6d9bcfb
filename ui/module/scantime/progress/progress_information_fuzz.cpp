// The information dictionary's reader and the crop copies of its request on arbitrary property
// lists.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plist.h"
#include "ui/module/scantime/progress/progress_rules.h"

// Input that does not parse as a property list ends the run early. Results are discarded, so only
// a crash or a sanitizer report counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = cf::readPlist(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    const cf::Dictionary information = root->dictionary();
    const progress_window::Information in = progress_window::readInformation(information);
    (void)progress_window::forcedBarAndCancel(in.request);
    progress_window::CropCopies copies;
    std::int32_t colorSetting = 0, copyGamma = 0;
    copies.take(in.scanInfo, &colorSetting, &copyGamma);
    // Takes the whole dictionary as if it were a request, over the copies left by the first take.
    copies.take(information, &colorSetting, &copyGamma);
    // Starts at -1 to try an index below the first crop; a null result is accepted.
    for (std::int32_t i = -1; i <= 61; ++i)
        if (const CropSetting* crop = copies.at(i)) (void)crop->Resolution;
    return 0;
}
