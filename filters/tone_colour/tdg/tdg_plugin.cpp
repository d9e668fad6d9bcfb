// The plug-in entry of tdg_filter: its factory function, its query and the 15-slot table.
#include "filters/tone_colour/tdg/tdg_filter.h"
#include "filters/tone_colour/tdg/tdg_run.h"
#include "platform/plugin/plugin_object.h"

namespace {

// Evaluated at compile time, so no start-up code has to run before the host first calls the
// factory.
constexpr cf::Uuid kType = plugin_model::uuid(kTDGPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kTDGFactoryID);

// Each function is tied to its slot through the table's member, so a new function needs a member
// in TDGFunctionTable as well as a line here. Twelve of the slots are filled in this function.
void fillTable(void** slots, std::size_t) {
    using T = TDGFunctionTable;
    plugin_model::setTableSlot(slots, &T::tdg_initialize, TDGInitializeFn(tdg_initialize));
    plugin_model::setTableSlot(slots, &T::tdg_terminate, TDGTerminateFn(tdg_terminate));
    plugin_model::setTableSlot(slots, &T::tdg_update, TDGUpdateFn(tdg_update));
    plugin_model::setTableSlot(slots, &T::tdg_set_parameter, TDGSetParameterFn(tdg_set_parameter));
    plugin_model::setTableSlot(slots, &T::tdg_set_line, TDGSetLineFn(tdg_set_line));
    plugin_model::setTableSlot(slots, &T::tdg_get_line, TDGGetLineFn(tdg_get_line));
    plugin_model::setTableSlot(slots, &T::tdg_set_width, TDGSetU32Fn(tdg_set_width));
    plugin_model::setTableSlot(slots, &T::tdg_set_height, TDGSetU32Fn(tdg_set_height));
    plugin_model::setTableSlot(slots, &T::tdg_set_sample, TDGSetU16Fn(tdg_set_sample));
    plugin_model::setTableSlot(slots, &T::tdg_set_depth, TDGSetU16Fn(tdg_set_depth));
    plugin_model::setTableSlot(slots, &T::tdg_set_resolution, TDGSetU32Fn(tdg_set_resolution));
    plugin_model::setTableSlot(slots, &T::tdg_set_MonitorGamma, TDGSetDoubleFn(tdg_set_MonitorGamma));
}

constexpr plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid(kTDGInterfaceID), kTDGFunctionTableSlots, fillTable},
};

// A result of 0 therefore does not prove that there is an object: a caller must look at out as
// well. Other codes pass through unchanged.
std::int32_t TDGQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    const std::int32_t r = plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
    // This plug-in answers 0 with an empty object when memory runs out.
    return r == plugin_model::kOutOfMemory ? 0 : r;
}

}  // namespace

// The host finds the factory by this name, so it needs C linkage and default visibility, and
// renaming it would break loading. The first argument, the allocator, is ignored. With noexcept,
// an exception ends the process instead of unwinding into the host.
extern "C" __attribute__((visibility("default"))) void* PelvaScannerTDG(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, TDGQueryInterface);
}
