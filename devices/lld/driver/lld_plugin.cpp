// The driver's plug-in entry: its factory function, its query and the tables the query hands out.
#include <cstring>

#include "devices/lld/driver/lld_function_table.h"
#include "platform/plugin/plugin_object.h"

namespace {

constexpr cf::Uuid kType = plugin_model::uuid(kLLDPlugInTypeID);
constexpr cf::Uuid kFactory = plugin_model::uuid(kLLDFactoryID);

// Every table of the driver is this one with its own slot 3, cut to its length.
constexpr LLDFunctionTable kFullTable = {
    PlugInAddRef,       PlugInRelease,     PlugInGetVersion,      FindScannerEx,        InitializeScanner,
    TerminateScanner,   GetOPUMode,        GetScannerAbilitySize, GetScannerAbilityXp,  SetLamp,
    GetLampStatus,      SetScanParameter,  DoCalibration,         StartScanEx,          ReadScan,
    StopScanEx,         GetDataStatus,     GetScannerStatus,      GetCalibrationStatus, SetAGData,
    GetAGData,          TestScanner,       InitialButton,         ReadPushButton,       SetGamma,
    GetPelvaAPIVersion, LockScanner,       UnlockScanner,         SetErrorToDevice,     GetCropStatus,
    GetReadStatus,      GetDeviceSettings, SetDeviceSettings,     SetLineTone,
};

// The variant is a template argument, so each instantiation is a plain function that fits the fill
// pointer of an interface entry, with nothing to capture.
template <LLDFindScannerExFunc Slot3>
void fillTable(void** slots, std::size_t slotCount) {
    LLDFunctionTable table = kFullTable;
    table.FindScannerEx = Slot3;
    // The cap keeps the copy inside the local table: a slotCount of 31 copies slots 0 to 30 and
    // writes nothing beyond them, while 40 would still copy only 34.
    const std::size_t count = slotCount < kLLDFullTableSlots ? slotCount : kLLDFullTableSlots;
    std::memcpy(slots, &table, count * sizeof(void*));
}

// Evaluated at compile time, so a row number past the end of kLLDInterfaces stops the build.
consteval plugin_model::InterfaceEntry entry(std::size_t row, void (*fill)(void**, std::size_t)) {
    return {plugin_model::uuid(kLLDInterfaces[row].interfaceID), kLLDInterfaces[row].slots, fill};
}

// Identifier and length come from kLLDInterfaces by row number, but the fill function is picked
// here, so it has to name the same variant as that row's slot3 text. Rows 8 and 9 have no slots
// and get no fill function.
constexpr plugin_model::InterfaceEntry kEntries[] = {
    entry(0, fillTable<FindScannerEx>),
    entry(1, fillTable<FindScannerEx_Network>),
    entry(2, fillTable<FindScannerEx>),
    entry(3, fillTable<FindScannerEx_Network>),
    entry(4, fillTable<FindScannerEx2008>),
    entry(5, fillTable<FindScannerEx2008_Network>),
    entry(6, fillTable<FindScannerEx_ICA>),
    entry(7, fillTable<FindScannerEx_ICA_Network>),
    entry(8, nullptr),
    entry(9, nullptr),
};
static_assert(std::size(kEntries) == std::size(kLLDInterfaces));

}  // namespace

extern "C" {

void* FactoryFunction(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, LLDQueryInterface);
}

std::int32_t LLDQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

// Touches neither the handle nor the record, so the 1 does not mean that an event was read.
std::uint8_t ReadPushButton2007(LLDContext*, std::uint8_t, READBUTTONINDEX*) noexcept { return 1; }

}  // extern "C"
