// Helpers that the request builders of the preview model share (preview_info_requests*.cpp).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ns/notification_center.h"
#include "scan_module/session/scan_info.h"
#include "ui/module/core/preview_info.h"

class ZEZ1800_SettingToSM;

namespace uim::requests {

// The carrier under "SetToSM" of the userInfo, or null.
ZEZ1800_SettingToSM* carrierOf(const ns::Notification& n);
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
