// The plug-in entry of ktf_filter: its factory function, its query and the conversion's table.
#include "filters/crop_geometry/fsh_table/fsh_table.h"
#include "platform/plugin/plugin_object.h"

namespace {

// Both identifiers become binary constants from the header's strings; kFactory goes to the factory
// object and to the query alike.
constexpr cf::Uuid kType = plugin_model::uuid(kKTFPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kKTFFactoryID);

// Fills slots 3 to 5 through member pointers, so each function lands in the slot its table member
// occupies.
void fillTable(void** slots, std::size_t) {
    plugin_model::setTableSlot(slots, &KTFFunctionTable::FSHAlloc, &FSHAlloc);
    plugin_model::setTableSlot(slots, &KTFFunctionTable::FSHFree, &FSHFree);
    plugin_model::setTableSlot(slots, &KTFFunctionTable::FSHExec, &FSHExec);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kKTFInterfaceID), kKTFFunctionTableSlots, fillTable},
};

std::int32_t KTFQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

// The exported name has to match kKTFFactoryFunctionName; the allocator argument is ignored.
CFPLUGIN_EXPORT void* PelvaScannerKTF(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, KTFQueryInterface);
}
