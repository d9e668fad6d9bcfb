// The plug-in entry of zoom_filter: its factory function, its query and the scaler's table.
#include "filters/crop_geometry/zoom/zoom_scaler.h"
#include "platform/plugin/plugin_object.h"

namespace {

// Offers the scaler's five functions to a plug-in host. The exported factory gives
// makeFactoryObject the query function, which in turn hands kEntries to queryInterface, so a
// further interface would need its own entry there.
constexpr cf::Uuid kType = plugin_model::uuid(kZoomPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kZoomFactoryID);

// Fills slots 3 to 7 only; slots 0 to 2 belong to the common part of the table and are not set
// here.
void fillTable(void** slots, std::size_t) {
    plugin_model::setTableSlot(slots, &ZoomFunctionTable::kImg_ZoomOpen, &kImg_ZoomOpen);
    plugin_model::setTableSlot(slots, &ZoomFunctionTable::kImg_ZoomSend, &kImg_ZoomSend);
    plugin_model::setTableSlot(slots, &ZoomFunctionTable::kImg_ZoomRead, &kImg_ZoomRead);
    plugin_model::setTableSlot(slots, &ZoomFunctionTable::kImg_ZoomRead2, &kImg_ZoomRead2);
    plugin_model::setTableSlot(slots, &ZoomFunctionTable::kImg_ZoomClose, &kImg_ZoomClose);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kZoomInterfaceID), kZoomFunctionTableSlots, fillTable},
};

// Being noexcept, it ends the process rather than let an exception reach the caller.
std::int32_t ZoomQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

CFPLUGIN_EXPORT void* PelvaScannerZoom(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, ZoomQueryInterface);
}
