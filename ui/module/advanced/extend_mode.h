// Interim: the advanced tab with the least that the module asks of it, on the base scan mode; the
// operations the base does not hold answer with a stored value (which the module's tests set) and
// log their names. The advanced tab's own body replaces this one and keeps the names and the calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/modes/base/base_scan_mode.h"

class ZEZ1800_StandardMode;

class ZEZ1800_ExtendMode : public ZEZ1800_BaseScanMode {
public:
    ZEZ1800_ExtendMode();
    void createExtendItem(ui::TabView* tabView);
    void setExtendItem(const cf::Dictionary& modeDictionary, bool filmUnit);
    bool willChangeToStandardMode() { log("willChangeToStandardMode"); return mAllowChange; }
    bool willChangeToMultiScanMode() { log("willChangeToMultiScanMode"); return mAllowChange; }
    void didChangeToMultiScanMode() { log("didChangeToMultiScanMode"); }
    void setStandardModeData(ZEZ1800_StandardMode*) { log("setStandardModeData"); }
    bool checkAndEnterTextField() { log("checkAndEnterTextField"); return mFieldCommits; }
    std::int32_t getSelectedPaperSize() const { return mSelectedPaperSize; }
    void setFrameInImageSettings() { log("setFrameInImageSettings"); }
    bool histIsVisible() const { return mHistVisible; }
    bool finalIsVisible() const { return mFinalVisible; }
    void mouseEventOnPreviewFrameExt(const ns::Notification&) { log("mouseEventOnPreviewFrameExt"); }
    // As the basic tab's, with the colour-mode menu's mode and the advanced numbering of sources.
    void preferenceDialogOpen(const ns::Notification& n, bool autoScanMode);
    void optionKeyDown(const ns::Notification&) { log("optionKeyDown"); }
    void optionKeyUp(const ns::Notification&) { log("optionKeyUp"); }
    void setMultiCropPoints(ZEZ1800_PreviewInfo*) { log("setMultiCropPoints"); }
    void setEnabledMouseDownOnControl(bool on) { log(on ? "setEnabledMouseDownOnControl:1" : "setEnabledMouseDownOnControl:0"); }
    void endScan() { log("endScan"); }
    bool getDoublePreview() const { return mDoublePreview; }
    void setDoublePreview(bool on) { mDoublePreview = on; log(on ? "setDoublePreview:1" : "setDoublePreview:0"); }
    void updateImageSetEndPreview() { log("updateImageSetEndPreview"); }
    // The preview model's before-adjustment buffer, not owned.
    void setBeforeAdjustPixel24(uim::RGBImage* buffer) { mBeforeAdjust = buffer; log("setBeforeAdjustPixel24"); }
    uim::RGBImage* beforeAdjustPixel24() const { return mBeforeAdjust; }
    bool mDoublePreview = false;
    uim::RGBImage* mBeforeAdjust = nullptr;

    bool mAllowChange = true;
    bool mFieldCommits = true;
    std::int32_t mSelectedPaperSize = 0;
    bool mHistVisible = false;
    bool mFinalVisible = false;
};
