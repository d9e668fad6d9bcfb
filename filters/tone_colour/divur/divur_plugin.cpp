// The plug-in entry of divur_filter: its factory function, its query and the 7-slot table.
#include "filters/tone_colour/divur/divur.h"
#include "platform/plugin/plugin_object.h"

namespace {

// Ties the DIVUR_ operations to the plug-in model. The exported factory passes the type and
// factory identifiers to the shared object maker together with the query function, which offers
// the one interface in kEntries; fillTable writes that interface's own slots.
constexpr cf::Uuid kType = plugin_model::uuid(kDIVURPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kDIVURFactoryID);

// The slot count goes unused, so each kDIVUROp index has to stay below kDIVURFunctionTableSlots.
void fillTable(void** slots, std::size_t) {
    plugin_model::setSlot(slots, kDIVUROpWorkSize, DIVUR_WORK_SIZE);
    plugin_model::setSlot(slots, kDIVUROpInitialize, DIVUR_Initialize);
    plugin_model::setSlot(slots, kDIVUROpCorrection, DIVUR_Correction);
    plugin_model::setSlot(slots, kDIVUROpTerminate, DIVUR_Terminate);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kDIVURInterfaceID), kDIVURFunctionTableSlots, fillTable},
};

std::int32_t DivurQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

CFPLUGIN_EXPORT void* PelvaScannerDivur(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, DivurQueryInterface);
}
