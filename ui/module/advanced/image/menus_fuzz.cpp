// The model's "ExtendMode" dictionary, as a property list, through the image-settings box's menu
// filler, the enabling pass and the shown values: any entry may be missing, of another kind, or
// hold numbers outside a row's set.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plist.h"
#include "platform/ui/testing/lsan_fontconfig.h"
#include "ui/module/advanced/extend_mode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = cf::readPlist(std::string_view(reinterpret_cast<const char*>(data), size));
    const cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
    if (!d) return 0;
    ZEZ1800_ExtendMode mode;
    mode.createExtendItem_ImageSettings();
    mode.setExtendItem_ImageSettings(d);
    mode.setFrameInImageSettings();
    const std::int64_t v = d.get("Value").intValue();
    const auto value = static_cast<std::int32_t>(v);
    mode.setValueAutoTonePopupBT(value);
    mode.setValueColorAdjustmentPopupBT(value);
    mode.setValueBookCorrectPopupBT(value);
    mode.setEnabledImageSettings_ColorMode(value, static_cast<std::int32_t>(v >> 8));
    return 0;
}
