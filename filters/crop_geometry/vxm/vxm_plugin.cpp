// The plug-in entry of vxm_10: its factory function, its query and the 13-slot table.
#include "filters/crop_geometry/vxm/vxm_filter.h"
#include "filters/crop_geometry/vxm/vxm_frontend.h"
#include "platform/plugin/plugin_object.h"

namespace {

// Offers the front end's functions to a plug-in host. The exported factory passes the requested
// type and the query function to makeFactoryObject; a query goes to queryInterface with kEntries,
// whose single entry names the interface, its slot count and fillTable.
constexpr cf::Uuid kType = plugin_model::uuid(kVXMPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kVXMFactoryID);

// Sets ten of the 13 slots. The member pointer selects the slot, so the order of the lines is
// free, but both names on a line must belong together.
void fillTable(void** slots, std::size_t) {
    using T = VXMFunctionTable;
    plugin_model::setTableSlot(slots, &T::vxm_initialize, &vxm_initialize);
    plugin_model::setTableSlot(slots, &T::vxm_terminate, &vxm_terminate);
    plugin_model::setTableSlot(slots, &T::vxm_update, &vxm_update);
    plugin_model::setTableSlot(slots, &T::vxm_set_line, &vxm_set_line);
    plugin_model::setTableSlot(slots, &T::vxm_get_line, &vxm_get_line);
    plugin_model::setTableSlot(slots, &T::vxm_set_width, &vxm_set_width);
    plugin_model::setTableSlot(slots, &T::vxm_set_height, &vxm_set_height);
    plugin_model::setTableSlot(slots, &T::vxm_get_faces, &vxm_get_faces);
    plugin_model::setTableSlot(slots, &T::vxm_set_filename, &vxm_set_filename);
    plugin_model::setTableSlot(slots, &T::vxm_set_depth, &vxm_set_depth);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kVXMInterfaceID), kVXMFunctionTableSlots, fillTable},
};

std::int32_t VXMQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

// The unnamed first parameter is the allocator that CFPlugIn passes to factories; it is not used.
CFPLUGIN_EXPORT void* PelvaScannerVXM(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, VXMQueryInterface);
}
