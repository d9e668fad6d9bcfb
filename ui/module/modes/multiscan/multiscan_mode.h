// Interim: the multi-scan tab with the least that the module asks of it, on the base scan mode;
// the operations the base does not hold answer with a stored value and log their names. The
// multi-scan tab's own body replaces this one and keeps the names and the calls.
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

class ZEZ1800_MultiScanMode : public ZEZ1800_BaseScanMode {
public:
    void createMultiScanItem(ui::TabView* tabView);
    void setMultiScanItem(const cf::Dictionary& modeDictionary, bool filmUnit);
    bool hiddenTab() { log("hiddenTab"); return true; }
    // The destination menu's number and the tab's switches.
    std::int32_t getDestinationNumber() const { return mDestination; }
    bool getShowResult() const { return mShowResult; }
    bool getDuplexADF() const { return mDuplexADF; }
    bool getRecommendImageSetting() const { return mRecommendImageSetting; }
    bool getResultShowStatus() const { return mResultShowStatus; }
    void preferenceInfoIsUpdate() { log("preferenceInfoIsUpdate"); }
    void setDefaultSetting(const cf::Dictionary&) { log("setDefaultSetting"); }
    bool mResultShowStatus = false;

    std::int32_t mDestination = 0;
    bool mShowResult = false, mDuplexADF = false, mRecommendImageSetting = false;
};
