// The plug-in entry of ruze_filter: its factory function, its query, the 7-slot table and the
// start-up hook.
#include "filters/book_shadow/ruze_context.h"
#include "platform/plugin/plugin_object.h"

namespace {

constexpr cf::Uuid kType = plugin_model::uuid(kRuZEPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kRuZEFactoryID);

void fillTable(void** slots, std::size_t) {
    plugin_model::setSlot(slots, kRuZEOpInitialize, RuZE_Initialize);
    plugin_model::setSlot(slots, kRuZEOpAnalyze, RuZE_Analyze);
    plugin_model::setSlot(slots, kRuZEOpCorrection, RuZE_Correction);
    plugin_model::setSlot(slots, kRuZEOpTerminate, RuZE_Terminate);
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kRuZEInterfaceID), kRuZEFunctionTableSlots, fillTable},
};

std::int32_t RuZEQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

CFPLUGIN_EXPORT void* PelvaScannerRuZE(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, RuZEQueryInterface);
}

// The start-up hook has nothing to set up.
CFPLUGIN_EXPORT std::int32_t DllMain(void*, std::uint32_t, void*) noexcept { return 1; }
