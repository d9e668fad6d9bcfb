// What the basic and advanced tabs' Preferences buttons share.
#pragma once

#include <cstdint>

class ZEZ1800_BaseScanMode;

namespace uim::modes {

// The preferences dialog on the mode's preferences, with the colour mode and profile source type
// the tab chose; the result goes into that same record, which the module writes at close.
void openPreferences(ZEZ1800_BaseScanMode& mode, bool autoScanMode, std::int32_t colorMode, std::int32_t sourceType);

}  // namespace uim::modes
