// Interim body of the advanced tab (see the header).
#include "ui/module/advanced/extend_mode.h"

#include "platform/ui/tab_view.h"
#include "ui/module/modes/base/mode_names.h"
#include "ui/module/modes/mode_preferences.h"

// ---- ZEZ1800_ExtendMode ----

ZEZ1800_ExtendMode::ZEZ1800_ExtendMode() {
    mUIMode = uim::modes::kUIModeAdvanced;
    mSelectAllThumbnail = false;
}

void ZEZ1800_ExtendMode::createExtendItem(ui::TabView* tabView) {
    log("createExtendItem");
    addTab(tabView, "Extend", "TAB_EXTEND");
}

void ZEZ1800_ExtendMode::setExtendItem(const cf::Dictionary&, bool) { log("setExtendItem"); }

void ZEZ1800_ExtendMode::preferenceDialogOpen(const ns::Notification&, bool autoScanMode) {
    log(autoScanMode ? "preferenceDialogOpen:1" : "preferenceDialogOpen:0");
    const std::int32_t source = getImageSourceNumber();
    uim::modes::openPreferences(*this, autoScanMode, getColorModeNumber(),
                    source == 1 || source == 3 ? 1 : source == 2 || source == 4 ? 2 : 0, mPending);
}
