// The basic tab's "StandardMode" of "InitSetting.xml" of any content, as the start hands it over:
// restored over the tab's defaults, written back, and the controls refreshed from it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/cf/plist.h"
#include "platform/ui/testing/lsan_fontconfig.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

// Items keep the order given. DefaultValue is stored beside the list and is not checked against it
// here; both menus built below pass 0, which each list holds.
cf::Dictionary menu(std::initializer_list<int> items, int defaultValue) {
    cf::Array a;
    for (int n : items) a.push_back(cf::Value(n));
    cf::Dictionary d;
    d.set("MenuItem", a);
    d.set("DefaultValue", defaultValue);
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = cf::readPlist(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    const cf::Dictionary state = root->dictionary();
    if (!state) return 0;
    // The input may be a whole settings file or the bare tab dictionary, so a corpus of either
    // kind reaches the loader. The check below ends the run when neither way gives a dictionary.
    const cf::Dictionary saved = state.contains("StandardMode") ? state.get("StandardMode").dictionary() : state;
    if (!saved) return 0;
    cf::Dictionary info;
    for (const char* generation : {"Ver1300Later", "Ver1400Later", "Ver1500Later"}) info.set(generation, true);
    auto mode = std::make_unique<ZEZ1800_StandardMode>();
    mode->setScannerInfo(std::make_shared<ZEZ1800_UIScannerInfo>(info));
    mode->setPlatenResolution(600);
    mode->setPlatenRect_Pixel96({0, 0, 5100, 7020});
    mode->createStandardItem(std::make_shared<ZEZ1800_UI_TabView>());
    mode->createPreviewAreaItem(std::make_shared<ZEZ1800_UI_PreviewFrame>());
    cf::Dictionary menus;
    menus.set("ImageSource", menu({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 0));
    menus.set("Destination", menu({0, 1, 2}, 0));
    // The defaults go in before the saved state, since a value the loader refuses leaves the
    // default standing: an ImageSource of 40 keeps the menu's source.
    mode->setStandardItem(menus, true);
    mode->setLastSetting(saved);
    // From here the restored values reach the controls. Saving comes last, so it works on whatever
    // the loader accepted.
    mode->showTab();
    mode->didShowWindow(false);
    (void)mode->getLastSetting();
    return 0;
}
