// Interim body of the multi-scan tab (see the header).
#include "ui/module/modes/multiscan/multiscan_mode.h"

#include "platform/ui/tab_view.h"

// ---- ZEZ1800_MultiScanMode ----

void ZEZ1800_MultiScanMode::createMultiScanItem(ui::TabView* tabView) {
    log("createMultiScanItem");
    addTab(tabView, "MultiScan", "TAB_MULTISCAN");
}

void ZEZ1800_MultiScanMode::setMultiScanItem(const cf::Dictionary&, bool) { log("setMultiScanItem"); }
