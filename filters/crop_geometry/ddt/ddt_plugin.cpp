// The crop document-type plug-in: four flag bits for one entry of a multi-crop result.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "filters/crop_geometry/ddt/ddt_filter.h"
#include "platform/plugin/plugin_object.h"

namespace {

constexpr cf::Uuid kType = plugin_model::uuid(kDDTPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kDDTFactoryID);
// Returned for null pointers, an empty result and a resolution of 0 as well as for a bad index.
constexpr std::uint32_t kBadIndex = 240;

// Set by every DDTInit; the lock keeps a concurrent init from tearing a read.
struct Thresholds {
    // All zero until the first DDTInit; with these values bit 4 can never be set.
    double marginMM = 0, shortMM = 0, longMM = 0;
};
std::mutex gLock;
Thresholds gThresholds;

// Hands out a copy, so one DDTExec works with a single set of values throughout.
Thresholds thresholds() {
    const std::lock_guard<std::mutex> hold(gLock);
    return gThresholds;
}

std::uint32_t DDTInit() {
    const std::lock_guard<std::mutex> hold(gLock);
    gThresholds = {8.0, 137.0, 192.0};
    return 0;
}

std::uint32_t DDTFree() { return 0; }

// Converted to double before subtracting, so far apart coordinates cannot overflow an integer.
double side(const MCPoint& a, const MCPoint& b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

std::uint32_t DDTExec(const MC_SEARCH_RESULT* result, std::uint8_t index, std::uint32_t, std::uint32_t* flags) {
    // Every refusal returns before flags is written, so the caller's value stays as it was.
    if (!result || !flags) return kBadIndex;
    // The count is the caller's word; the record holds no more than its entries.
    const int count = std::min<int>(result->count, kMCSearchResultEntries);
    if (count == 0 || index >= count) return kBadIndex;
    const MCINFO& e = result->entry[index];
    if (e.resolution == 0) return kBadIndex;
    const Thresholds t = thresholds();
    std::uint32_t f = 0;
    if (e.flag != 0) f |= 1;
    if (count > 2) f |= 2;
    // The two sides that meet at p[0], from pixels to mm.
    const double a = side(e.p[0], e.p[1]) * 25.4 / e.resolution;
    const double b = side(e.p[0], e.p[3]) * 25.4 / e.resolution;
    // Both limits must hold: 120 x 120 mm sets the bit, 140 x 180 mm does not, since 140 is not
    // below 137.
    if (std::min(a, b) < t.shortMM && std::max(a, b) < t.longMM) f |= 4;
    // Truncated to whole pixels: 8 mm at 75 dpi is 23.6, so 23, and a minimum of 24 on either axis
    // sets the bit.
    const auto margin = static_cast<std::int64_t>(e.resolution * t.marginMM / 25.4);
    if (margin < e.min.x || margin < e.min.y) f |= 8;
    *flags = f;
    return 0;
}

void fillTable(void** slots, std::size_t) {
    plugin_model::setTableSlot(slots, &DDTFunctionTable::DDTInit, &DDTInit);
    plugin_model::setTableSlot(slots, &DDTFunctionTable::DDTFree, &DDTFree);
    plugin_model::setTableSlot(slots, &DDTFunctionTable::DDTExec, &DDTExec);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kDDTInterfaceID), kDDTFunctionTableSlots, fillTable},
};

std::int32_t DDTQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

CFPLUGIN_EXPORT void* PelvaScannerDDT(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, DDTQueryInterface);
}
