// The plug-in entry of tonvel_filter: its factory function, its query and the 5-slot table.
#include "filters/tone_colour/tonvel/tonvel.h"
#include "platform/plugin/plugin_object.h"

namespace {

constexpr cf::Uuid kType = plugin_model::uuid(kTONVELPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kTONVELFactoryID);

void fillTable(void** slots, std::size_t) {
    plugin_model::setSlot(slots, kTONVELOpMakeToneCurve, MakeToneCurve);
    plugin_model::setSlot(slots, kTONVELOpCalcToneTableGamma, Calc_Tone_Table_Gamma);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kTONVELInterfaceID), kTONVELFunctionTableSlots, fillTable},
};

// An interface object that cannot be allocated is answered with success and no object.
std::int32_t TonvelQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries, S_OK);
}

}  // namespace

CFPLUGIN_EXPORT void* PelvaScannerTonvel(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, TonvelQueryInterface);
}
