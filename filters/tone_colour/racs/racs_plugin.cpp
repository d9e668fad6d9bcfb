// The plug-in entry of racs_filter: its factory function, its query and the 7-slot table.
#include "filters/tone_colour/racs/racs_work.h"
#include "platform/plugin/plugin_object.h"

namespace {

constexpr cf::Uuid kType = plugin_model::uuid(kRACSPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kRACSFactoryID);

void fillTable(void** slots, std::size_t) {
    plugin_model::setSlot(slots, kRACSOpInit, RACSInit);
    plugin_model::setSlot(slots, kRACSOpCalc, RACSCalc);
    plugin_model::setSlot(slots, kRACSOpExec, RACSExec);
    plugin_model::setSlot(slots, kRACSOpFree, RACSFree);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kRACSInterfaceID), kRACSFunctionTableSlots, fillTable},
};

// An interface object that cannot be allocated is answered with success and no object.
std::int32_t RACSQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries, S_OK);
}

}  // namespace

CFPLUGIN_EXPORT void* PelvaScannerRACS(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, RACSQueryInterface);
}
