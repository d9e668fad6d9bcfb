// The plug-in entry of tiva_filter: its factory function, its query and the 8-slot table.
#include "filters/crop_geometry/tiva/tiva_stream.h"
#include "platform/plugin/plugin_object.h"

namespace {

constexpr cf::Uuid kType = plugin_model::uuid(kTivaPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kTivaFactoryID);

// Fills five slots, each placed by its operation constant, and leaves the others as they arrive.
// The slot count in the second argument is not consulted.
void fillTable(void** slots, std::size_t) {
    plugin_model::setSlot(slots, kTivaOpParam, Lune2Param);
    plugin_model::setSlot(slots, kTivaOpExecuteV1, Lune2ExecuteV1);
    plugin_model::setSlot(slots, kTivaOpCancel, Lune2Cancel);
    plugin_model::setSlot(slots, kTivaOpBandHeight, Lune2BandHeight);
    plugin_model::setSlot(slots, kTivaOpExecuteV2, Lune2ExecuteV2);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kTivaInterfaceID), kTivaFunctionTableSlots, fillTable},
};

}  // namespace

// Handed to makeFactoryObject below as the object's query function. Being noexcept, it lets no C++
// exception cross into the caller: one that escaped would end the process.
std::int32_t TivaQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

CFPLUGIN_EXPORT void* PelvaScannerTiva(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, TivaQueryInterface);
}
