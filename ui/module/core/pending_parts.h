// What the start settings and the window-state files hand to the tabs and to the preview model
// that those parts do not take yet. The module keeps it here, one record per tab and one for the
// preview model, and reads it back where the parts would answer; the tabs' and the preview
// model's own code takes these calls over and the records go.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/cf/value.h"
#include "ui/module/models/os10x_plugin_manager.h"

class ZEZ1800_PreferenceInfo;
class ZEZ1800_ProfileCMList;
class ZEZ1800_UIScannerInfo;

namespace uim {

// A tab's settings from the start (setSettingFilePath:, setDefaultTempPath:, ...) and its last
// settings (getLastSetting / setLastSetting:).
struct PendingModeState {
    std::string settingFilePath;
    std::string defaultTempPath;
    std::string driverVersion, lldVersion, interfaceInfo;
    std::int32_t platenResolution = 9600;
    // The platen, film and feeder areas and the holder lists as the start settings give them.
    cf::Dictionary platenRect = cf::Dictionary::null();
    cf::Dictionary filmPlatenRect = cf::Dictionary::null();
    cf::Dictionary adfPlatenRect = cf::Dictionary::null();
    cf::Array sleeve135 = cf::Array::null(), mount = cf::Array::null(), sleeve120 = cf::Array::null();
    UserLocaleUnits userLocaleUnits;
    double userSpaceScaleFactor = 1.0;
    cf::Dictionary paperSizeTable = cf::Dictionary::null();
    cf::Dictionary outputSizeTable = cf::Dictionary::null();
    std::shared_ptr<ZEZ1800_ProfileCMList> profileCMList;
    std::shared_ptr<ZEZ1800_PreferenceInfo> preferenceInfo;
    // An empty dictionary until a saved one is set.
    cf::Dictionary lastSetting;
    // The multi-scan tab's hidden width (getHiddenWidth).
    double hiddenWidth = 0;
};

// The preview model's part: the platen resolution, the scanner information, the retain table
// taken from the advanced tab's crops, and whether its reset found an image error.
struct PendingPreviewState {
    std::int32_t platenResolution = 9600;
    std::shared_ptr<ZEZ1800_UIScannerInfo> scannerInfo;
    bool retainTableSet = false;
    std::int32_t uiResetImageError = 0;
};

struct PendingParts {
    PendingModeState standard, extend, multi;
    PendingPreviewState preview;
};

}  // namespace uim
