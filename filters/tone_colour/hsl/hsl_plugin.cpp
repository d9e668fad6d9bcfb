// The plug-in entry of hsl_filter: its factory function, its query and the 6-slot table.
#include "filters/tone_colour/hsl/hsl.h"
#include "platform/plugin/plugin_object.h"

namespace {

constexpr cf::Uuid kType = plugin_model::uuid(kHSLPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kHSLFactoryID);

void fillTable(void** slots, std::size_t) {
    plugin_model::setSlot(slots, kHSLOpInitialize, InitializeColorBalance);
    plugin_model::setSlot(slots, kHSLOpTerminate, TerminateColorBalance);
    plugin_model::setSlot(slots, kHSLOpApply, ApplyColorBalance);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kHSLInterfaceID), kHSLFunctionTableSlots, fillTable},
};

// An interface object that cannot be allocated is answered with success and no object.
std::int32_t HSLQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries, S_OK);
}

}  // namespace

CFPLUGIN_EXPORT void* PelvaScannerHSL(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, HSLQueryInterface);
}
