// The advanced tab's readers of the model description over one property list: its "ScannerInfo"
// as the scanner record and its "ExtendMode" as the menus of the built tab and as the defaults.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/cf/plist.h"
#include "platform/ui/testing/lsan_fontconfig.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/preview_widgets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = cf::readPlist(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    const cf::Dictionary description = root->dictionary();
    const cf::Dictionary info = description ? description.get("ScannerInfo").dictionary() : cf::Dictionary::null();
    const cf::Dictionary extendMode = description ? description.get("ExtendMode").dictionary() : cf::Dictionary::null();
    auto mode = std::make_shared<ZEZ1800_ExtendMode>();
    mode->setScannerInfo(std::make_shared<ZEZ1800_UIScannerInfo>(info ? info : cf::Dictionary()));
    mode->setPlatenResolution(600);
    mode->setPlatenRect_Pixel96({0, 0, 5100, 7020});
    mode->createExtendItem(std::make_shared<ZEZ1800_UI_TabView>());
    mode->createPreviewAreaItem(std::make_shared<ZEZ1800_UI_PreviewFrame>());
    mode->setExtendItem_InputSettings(extendMode, true);
    mode->setExtendItem_OutputSettings(extendMode);
    mode->setDefaultSetting(extendMode ? extendMode : cf::Dictionary());
    mode->setDefaultSettingAtPlaten();
    mode->setDefaultSettingAtADF();
    mode->setDefaultSettingAtFilmWithResetColorFilm(true, true);
    mode->setEnabledToolTips();
    return 0;
}
