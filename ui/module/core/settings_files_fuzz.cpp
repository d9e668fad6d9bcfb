// "InitSetting.xml" of any content as the start reads it: the saved state, the frame check and the
// preview and film rules; a frame that passes the check writes back to the same values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cf/plist.h"
#include "ui/module/core/settings_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto value = cf::readPlist(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value) return 0;
    const uim::SavedState s = uim::readSavedState(value->dictionary());
    (void)uim::hasPreviewIn(s);
    (void)uim::isFilmModeIn(s);
    if (!uim::isPlausibleFrame(s.x, s.y, s.width, s.height, s.hiddenWidth)) return 0;
    // Back to a bottom-left frame on a display of 1000 points and written again.
    const double displayHeight = 1000;
    const ui::Rect frame(s.x + s.hiddenWidth, displayHeight - s.y - s.height, s.width - s.hiddenWidth, s.height);
    cf::Dictionary root;
    root.set("MainWindow", uim::makeMainWindowDictionary(frame, s.hiddenWidth, displayHeight, ui::Rect()));
    const uim::SavedState again = uim::readSavedState(root);
    if (std::fabs(again.x - s.x) > 1e-6 || std::fabs(again.width - s.width) > 1e-6 || std::fabs(again.y - s.y) > 1e-6 ||
        std::fabs(again.height - s.height) > 1e-6)
        std::abort();
    return 0;
}
