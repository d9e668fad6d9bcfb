// The plug-in entry of mc2plus_filter: its factory, its query and slots 3 and 4.
#include "filters/crop_geometry/mc2plus/mc2p_core.h"
#include "platform/plugin/plugin_object.h"

namespace {

constexpr cf::Uuid kType = plugin_model::uuid(kMC2PPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kMC2PFactoryID);

// The scan module passes its loaded parameter file; the thresholds are fixed, so it is not read.
std::uint32_t MC2Plus_Initialize(const void*) {
    mc2p::initialize();
    return 0;
}

std::uint32_t MC2Plus_SearchOnImage(const void* info, const void* pixels, MC_SEARCH_RESULT* result) {
    if (info && result) mc2p::searchOnImage(*static_cast<const MC_IMAGE_INFO*>(info), pixels, *result);
    return 0;
}

void fillTable(void** slots, std::size_t) {
    plugin_model::setTableSlot(slots, &MC2PFunctionTable::MC2Plus_Initialize, &MC2Plus_Initialize);
    plugin_model::setTableSlot(slots, &MC2PFunctionTable::MC2Plus_SearchOnImage, &MC2Plus_SearchOnImage);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kMC2PInterfaceID), kMC2PFunctionTableSlots, fillTable},
};

std::int32_t MC2PQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

CFPLUGIN_EXPORT void* PelvaScannerMC2P(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, MC2PQueryInterface);
}
