// The plug-in entry of sim_caps_filter: its factory function, its query and the 5-slot table of
// frame-search interface version 2.
#include "platform/plugin/plugin_object.h"
#include "sim/caps/sim_caps_filter.h"

namespace {

constexpr cf::Uuid kType = plugin_model::uuid(kSimCapsPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kSimCapsFactoryID);

void fillTable(void** slots, std::size_t) {
    plugin_model::setSlot(slots, kCapsOpStart, static_cast<CapsStartFn>(SimCapsStart));
    plugin_model::setSlot(slots, kCapsOpSearch, static_cast<CapsSearchFn>(SimCapsSearch));
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kSimCapsInterfaceID), kSimCapsFunctionTableSlots, fillTable},
};

std::int32_t SimCapsQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

// The search keeps nothing between calls: the start has nothing to set up.
std::int32_t SimCapsStart(const void*) noexcept { return kSimCapsOK; }

std::int32_t SimCapsSearch(const CapsImageInfo* info, const void* image, void* buffer, std::int32_t value) noexcept {
    if (!buffer) return kSimCapsBadBuffer;
    try {
        sim_caps::Found found;
        if (const std::int32_t e = sim_caps::searchFrames(info, image, value, found); e != kSimCapsOK) return e;
        return sim_caps::writeFrames(found, 2, buffer, kCapsV2Bytes);
    } catch (...) {
        return kSimCapsBadImage;
    }
}

CFPLUGIN_EXPORT void* SimFilmFrameSearch(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, SimCapsQueryInterface);
}
