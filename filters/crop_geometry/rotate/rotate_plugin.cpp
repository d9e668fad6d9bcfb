// The plug-in entry of rotate_filter: its factory function, its query and the two tables.
#include "filters/crop_geometry/rotate/rotate_ops.h"
#include "platform/plugin/plugin_object.h"

namespace {

constexpr cf::Uuid kType = plugin_model::uuid(kRotatePlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kRotateFactoryID);
constexpr cf::Uuid kVersion1 = plugin_model::uuid(kRotateInterfaceIDVersion1);
constexpr cf::Uuid kVersion2 = plugin_model::uuid(kRotateInterfaceIDVersion2);

}  // namespace

// The interface object of table version 1 or 2; null without memory.
void* RotateCreateInterface(int version) noexcept {
    using T = RotateFunctionTable;
    // The slot count follows the version, so a version 1 caller gets a table of its own length;
    // any value other than 1 selects the full one.
    const std::size_t slots = version == 1 ? kRotateFunctionTableSlotsVersion1 : kRotateFunctionTableSlots;
    PlugInInterfaceObject* object = plugin_model::makeInterfaceObject(kFactory, slots);
    // Leaves before the table is touched; RotateQueryInterface turns this null into
    // kRotateCreateFailed.
    if (!object) return nullptr;
    void** s = object->table;
    plugin_model::setTableSlot(s, &T::rotateBitmap, &rotateBitmap);
    plugin_model::setTableSlot(s, &T::rotateBitmapMemory, &rotateBitmapMemory);
    // Version 1 ends with the two entries above. Its table was made with the version 1 slot count,
    // so the setters below must stay behind this return.
    if (version == 1) return object;
    plugin_model::setTableSlot(s, &T::rotate_initialize, &rotate_initialize);
    plugin_model::setTableSlot(s, &T::rotate_terminate, &rotate_terminate);
    plugin_model::setTableSlot(s, &T::rotate_cancel, &rotate_cancel);
    plugin_model::setTableSlot(s, &T::rotateBitmap_F2F, &rotateBitmap_F2F);
    plugin_model::setTableSlot(s, &T::rotateBitmap_M2F, &rotateBitmap_M2F);
    plugin_model::setTableSlot(s, &T::rotate_initialize_ff3, &rotate_initialize_ff3);
    plugin_model::setTableSlot(s, &T::rotate_terminate_ff3, &rotate_terminate_ff3);
    plugin_model::setTableSlot(s, &T::rotate_cancel_ff3, &rotate_cancel_ff3);
    plugin_model::setTableSlot(s, &T::rotate_ff3, &rotate_ff3);
    return object;
}

std::int32_t RotateQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    const cf::Uuid asked(iid);
    // A null `out` skips this branch even for a known id and goes on to the shared query with the
    // other ids.
    if (out && (asked == kVersion1 || asked == kVersion2)) {
        *out = RotateCreateInterface(asked == kVersion1 ? 1 : 2);
        // `*out` is assigned before this test, so a failed creation leaves null there and not the
        // caller's old value.
        return *out ? S_OK : kRotateCreateFailed;
    }
    return plugin_model::queryInterface(self, iid, out, kFactory, {});
}

CFPLUGIN_EXPORT void* PelvaScannerRotate(void*, const CFUUIDBytes* typeId) noexcept {
    // RotateQueryInterface is handed over as the factory object's query, which is how a caller
    // gets from the factory to either table.
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, RotateQueryInterface);
}
