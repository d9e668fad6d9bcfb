// The fake low-level driver: the plug-in type, factory and interface identifiers of the real one,
// with tables whose operations succeed and do nothing. The fake middle-level driver never calls
// it; the scan module only loads it and hands it over.
#include "devices/lld/driver/lld_function_table.h"
#include "platform/plugin/plugin_object.h"

namespace {

// Serves a loader that asks for a plug-in object, then for one of four interfaces. The factory
// passes query to the object it makes, and query matches the wanted identifier against kEntries,
// whose fill copies operations out of kTable. Operations answer 1 for success, apart from the tone
// operation, which answers 0. Nothing is remembered between calls; the scanner handle is just the
// address of a static integer.
constexpr cf::Uuid kType = plugin_model::uuid("896147DC-7708-11D8-815F-000A95ACBD68");
constexpr cf::Uuid kFactory = plugin_model::uuid("90720DAC-FFD4-42BF-93E3-CC4196C7BFBE");

// Only its address is used, as a handle that is not null; no operation here reads or writes the
// value.
int gScanner;  // what the device-opening operation answers as the scanner handle

// The search parameters are ignored, so any device is found. A null handle pointer is accepted and
// still answers 1.
std::uint8_t find(LLDContext** handle, const LLDParameterObject*, std::uint16_t) {
    if (handle) *handle = reinterpret_cast<LLDContext*>(&gScanner);
    return 1;
}
// Clears the caller's handle and releases nothing, because find hands out the address of a static.
std::uint8_t terminate(LLDContext** handle) {
    if (handle) *handle = nullptr;
    return 1;
}
// One body serves many slots: the types listed at a table entry select the instantiation with that
// slot's signature. Output arguments are left unwritten, so a caller sees whatever it stored there
// before.
template <class... Args>
std::uint8_t succeed(LLDContext*, Args...) {
    return 1;
}
// Unlike succeed, this one writes its output, so a caller that polls reads 0 and not an unset
// word.
std::uint8_t status(LLDContext*, std::uint16_t* s) {
    if (s) *s = 0;
    return 1;
}

// The fake driver widens nothing: the tone stays with the scan module.
std::uint8_t keepTone(LLDContext*, const std::uint8_t* const*, std::uint32_t, std::uint32_t) { return 0; }

// Position decides which operation a slot gets. Neighbours of the same type, such as the two that
// take DEVICESETTINGS*, can be swapped without a compile error, so keep the order of the declared
// table.
const LLDFunctionTable kTable = {PlugInAddRef,
                                 PlugInRelease,
                                 PlugInGetVersion,
                                 find,
                                 succeed<>,
                                 terminate,
                                 succeed<OPUPARAMETER*>,
                                 succeed<std::uint16_t*>,
                                 succeed<std::uint8_t*>,
                                 succeed<std::uint8_t>,
                                 succeed<std::uint8_t>,
                                 succeed<SCANPARAMETER*>,
                                 succeed<std::uint8_t, std::uint8_t, std::uint8_t>,
                                 succeed<DIRECTIONCONTROL*>,
                                 succeed<std::uint8_t*, std::uint8_t*, std::uint32_t>,
                                 succeed<DIRECTIONCONTROL*>,
                                 succeed<DATASTATUS*>,
                                 status,
                                 succeed<std::uint8_t*>,
                                 succeed<AGDATA*>,
                                 succeed<AGDATA*>,
                                 succeed<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t>,
                                 succeed<BUTTONCAPABILITY*>,
                                 succeed<std::uint8_t, READBUTTONINDEX*>,
                                 succeed<std::uint16_t*, std::uint8_t, std::uint32_t>,
                                 succeed<std::int32_t*>,
                                 succeed<std::uint8_t>,
                                 succeed<>,
                                 succeed<std::uint32_t>,
                                 succeed<std::uint8_t*>,
                                 succeed<READSTATUS*>,
                                 succeed<DEVICESETTINGS*>,
                                 succeed<DEVICESETTINGS*>,
                                 keepTone};

// Treats kTable as an array of pointers and copies from index 3 on, leaving slots 0 to 2 as they
// are. Both bounds matter: count limits the write, kLLDFullTableSlots the read.
void fill(void** slots, std::size_t count) {
    const auto* all = reinterpret_cast<const void* const*>(&kTable);
    for (std::size_t i = 3; i < count && i < kLLDFullTableSlots; ++i) slots[i] = const_cast<void*>(all[i]);
}

// The short tables are filled from the start of the same kTable, so a slot has the same number in
// both forms.
const plugin_model::InterfaceEntry kEntries[] = {
    {plugin_model::uuid("196243E5-3B25-4E23-920C-D756B245C484"), kLLDFullTableSlots, fill},   // USB
    {plugin_model::uuid("EC0BE935-20B2-4E89-869A-9CB4151564B1"), kLLDFullTableSlots, fill},   // network
    {plugin_model::uuid("914BB0A2-5EF8-4CD5-8D20-C87010ABE62E"), kLLDShortTableSlots, fill},  // USB
    {plugin_model::uuid("9693E6B8-B41D-4731-95AB-74C8CF31CF32"), kLLDShortTableSlots, fill},  // network
};

std::int32_t query(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

CFPLUGIN_EXPORT void* FactoryFunction(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, query);
}
