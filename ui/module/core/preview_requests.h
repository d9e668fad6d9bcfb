// Helpers that the request builders of the preview model share (preview_info_requests*.cpp).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ns/notification_center.h"
#include "scan_module/session/scan_info.h"
#include "ui/module/base/setting_to_sm.h"
#include "ui/module/core/preview_info.h"

namespace uim::requests {

// The carrier under "SetToSM" of the userInfo, or null.
ZEZ1800_SettingToSM* carrierOf(const ns::Notification& n);
// The carrier's scan-mode object (its basic-tab object with `basic`) as the builder's class, or null.
template <class Mode>
Mode* modeOf(ZEZ1800_SettingToSM* carrier) {
    return carrier ? static_cast<Mode*>(carrier->getScanModeObj()) : nullptr;
}
inline ZEZ1800_StandardMode* basicModeOf(ZEZ1800_SettingToSM* carrier) {
    return carrier ? static_cast<ZEZ1800_StandardMode*>(carrier->getStandardModeObj()) : nullptr;
}
// The fixed values of a whole or zoomed preview request.
void setPreviewFixed(ScanInfo& info, bool needScan);
// A zeroed crop record.
std::shared_ptr<CropSetting> newRecord();
// The four values from one resolution to another.
void convertRect(ScanRect& rect, double fromDpi, double toDpi);
// Format 4: the four corner points as eight int32 (x1, y1, ... x4, y4).
void setCornerShape(CropShape& shape, const SPointDouble (&points)[4]);

// A list entry and the slot it takes.
struct Slot {
    std::size_t index;
    std::int32_t slot;
};
// Forward: the checked entries take slots 1, 2, ...; otherwise the entries in reverse order take
// slots n down to 1.
std::vector<Slot> slotsOf(const ToneItems& items, bool forward);

}  // namespace uim::requests
