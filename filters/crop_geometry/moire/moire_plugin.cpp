// The plug-in entry of moire_filter: its factory function, its query and the 6-slot table.
#include "filters/crop_geometry/moire/moire_execute.h"
#include "platform/plugin/plugin_object.h"

namespace {

constexpr cf::Uuid kType = plugin_model::uuid(kMoirePlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kMoireFactoryID);

// Each function goes in at its own kMoireOp index, so the order of these lines is free.
void fillTable(void** slots, std::size_t) {
    plugin_model::setSlot(slots, kMoireOpCalcDestImage, CalcDestImage);
    plugin_model::setSlot(slots, kMoireOpExecute, Execute);
    plugin_model::setSlot(slots, kMoireOpCancel, Cancel);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kMoireInterfaceID), kMoireFunctionTableSlots, fillTable},
};

}  // namespace

std::int32_t MoireQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

// A host gets to the table in two steps: this factory by type id, then MoireQueryInterface, which
// the made object carries, by interface id.
CFPLUGIN_EXPORT void* PelvaScannerMoire(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, MoireQueryInterface);
}
