// The plug-in entry of the middle-level driver: its factory function, its query and the tables of
// the six interface versions.
#include <cstring>

#include "devices/mld/mld_operations.h"
#include "devices/mld/mld_work.h"
#include "platform/plugin/plugin_object.h"

namespace {

// Makes the plug-in's factory object and answers its interface queries with a function table cut
// to the version asked for. PelvaScannerMLD() creates the object for kType; a query on it runs
// through query(), which hands kEntries to plugin_model::queryInterface(). The entry for the
// identifier carries a fill<Version>() function, and that calls fillMLDTable() to copy the
// operations of its version and null the others. The complete table is built once, is const and
// serves every version.
constexpr cf::Uuid kType = plugin_model::uuid(kMLDPlugInTypeID);
// Used both to make the factory object and to answer its queries, so the two calls name the same
// factory.
constexpr cf::Uuid kFactory = plugin_model::uuid(kMLDFactoryID);

// Fields are assigned by name, so the order here need not follow the slots. The table starts
// zeroed: a field left out stays null even in versions that should have it, which the
// EachVersionFillsExactlyItsSlots test reports.
MLDFunctionTable fullTable() {
    MLDFunctionTable t{};
    t.smif_scan_initialize = mld::smif_scan_initialize;
    t.smif_scan_terminate = mld::smif_scan_terminate;
    t.smif_scan_StartScan = mld::smif_scan_StartScan;
    t.smif_scan_StartScanIR = mld::smif_scan_StartScanIR;
    t.smif_scan_StopScan = mld::smif_scan_StopScan;
    t.smif_scan_ReadScan = mld::smif_scan_ReadScan;
    t.smif_scan_GetScannerStatus = mld::smif_scan_GetScannerStatus;
    t.smif_scan_DoCalibration = mld::smif_scan_DoCalibration;
    t.smif_scan_DoScannerTest = mld::smif_scan_DoScannerTest;
    t.smif_scan_SetLamp = mld::smif_scan_SetLamp;
    t.smif_scan_SetLampOff = mld::smif_scan_SetLampOff;
    t.smif_scan_SetScanGamma = mld::smif_scan_SetScanGamma;
    t.smif_scan_SetScanGammaDirect = mld::smif_scan_SetScanGammaDirect;
    t.smif_scan_GetAGDataPointer = mld::smif_scan_GetAGDataPointer;
    t.smif_scan_GetAGDataSize = mld::smif_scan_GetAGDataSize;
    t.smif_scan_SetAGData = mld::smif_scan_SetAGData;
    t.smif_scan_GetScannerAbilityXp = mld::smif_scan_GetScannerAbilityXp;
    t.smif_scan_GetADF = mld::smif_scan_GetADF;
    t.smif_scan_GetFAU = mld::smif_scan_GetFAU;
    t.smif_scan_ADF_Paper_Check = mld::smif_scan_ADF_Paper_Check;
    t.smif_scan_CreateScanParameter = mld::smif_scan_CreateScanParameter;
    t.smif_scan_GetBaseResolution = mld::smif_scan_GetBaseResolution;
    t.smif_scan_GetFlatbedMaxWidth = mld::smif_scan_GetFlatbedMaxWidth;
    t.smif_scan_GetFlatbedMaxHeight = mld::smif_scan_GetFlatbedMaxHeight;
    t.smif_scan_getAGData = mld::smif_scan_getAGData;
    t.smif_set_SFS = mld::smif_set_SFS;
    t.SetScannerDeviceInfo = mld::SetScannerDeviceInfo;
    t.smif_scan_SetScanSetting = mld::smif_scan_SetScanSetting;
    t.smif_scan_SetScanParameter = mld::smif_scan_SetScanParameter;
    t.smif_scan_Get_ScanLineTime = mld::smif_scan_Get_ScanLineTime;
    t.smif_scan_Cancel = mld::smif_scan_Cancel;
    // Has the same signature as smif_scan_initialize, so swapping the two would still compile; the
    // field name on the left is what keeps them apart. The same holds for other pairs such as
    // v6_set_cali_mes_on and v6_set_cali_mes_off.
    t.Initialize = mld::Initialize;
    t.Terminate = mld::Terminate;
    t.device_initialize = mld::device_initialize;
    t.device_terminate = mld::device_terminate;
    t.set_PID = mld::set_PID;
    t.set_Network = mld::set_Network;
    t.set_FindRetry = mld::set_FindRetry;
    t.set_NotUnlock = mld::set_NotUnlock;
    t.set_PushScanSettings = mld::set_PushScanSettings;
    t.get_ButtonStatus = mld::get_ButtonStatus;
    t.create_gamma_22_table = mld::create_gamma_22_table;
    t.set_LLDExpand16bit = mld::set_LLDExpand16bit;
    t.set_LLDLineTone = mld::set_LLDLineTone;
    t.set_callback_with_id = mld::set_callback_with_id;
    t.get_read_size = mld::get_read_size;
    t.get_line_count = mld::get_line_count;
    t.set_Button_DeviceType = mld::set_Button_DeviceType;
    t.set_Button_DeviceName = mld::set_Button_DeviceName;
    t.set_Button_PortName = mld::set_Button_PortName;
    t.MLD_GetRMPSInfo = mld::MLD_GetRMPSInfo;
    t.wb_initialize = mld::wb_initialize;
    t.wb_terminate = mld::wb_terminate;
    t.wb_read_line = mld::wb_read_line;
    t.setScanParameterJPEG = mld::setScanParameterJPEG;
    t.getCropNumber = mld::getCropNumber;
    t.v5_device_setError = mld::v5_device_setError;
    t.v5_device_getInfo = mld::v5_device_getInfo;
    t.v5_device_connect = mld::v5_device_connect;
    t.v5_device_init = mld::v5_device_init;
    t.v6_set_cali_mes_on = mld::v6_set_cali_mes_on;
    t.v6_set_cali_mes_off = mld::v6_set_cali_mes_off;
    t.v6_set_AheadScan_ADF = mld::v6_set_AheadScan_ADF;
    t.v7_getSilentMode = mld::v7_getSilentMode;
    t.v7_setSilentMode = mld::v7_setSilentMode;
    t.v7_getAutoPowerOff = mld::v7_getAutoPowerOff;
    t.v7_setAutoPowerOff = mld::v7_setAutoPowerOff;
    return t;
}

// Makes the version a template argument, so that each version becomes a plain function pointer of
// the type InterfaceEntry stores, with no extra data to carry.
template <int Version>
void fill(void** slots, std::size_t slotCount) {
    // fillMLDTable() takes no length and writes up to the last slot, so an array of any other size
    // is left untouched.
    if (slotCount == kMLDFunctionTableSlots) fillMLDTable(slots, Version);
}

// The row is an index into kMLDInterfaceVersions, not a version number. Being consteval, it turns
// the identifier text into a UUID at compile time, and a row outside the array does not compile.
consteval plugin_model::InterfaceEntry entry(std::size_t row, void (*f)(void**, std::size_t)) {
    return {plugin_model::uuid(kMLDInterfaceVersions[row].interfaceID), kMLDFunctionTableSlots, f};
}

// In the order the driver compares them: versions 7, 6, 5, 2, then 0 and 1.
constexpr plugin_model::InterfaceEntry kEntries[] = {
    entry(0, fill<7>), entry(1, fill<6>), entry(2, fill<5>), entry(3, fill<2>), entry(5, fill<0>), entry(4, fill<1>),
};
// Rows 5 and 4 are listed out of sequence above, paired with fill<0> and fill<1>. Reordering the
// version array so that these pairs no longer match stops the build.
static_assert(kMLDInterfaceVersions[5].tableVersion == 0 && kMLDInterfaceVersions[4].tableVersion == 1);

// Binds this plug-in's factory identifier and entries to the shared query code, because the
// factory object stores only a function pointer. An identifier not among the entries gives
// 0x80000004 and a null *out.
std::int32_t query(void* self, CFUUIDBytes iid, void** out) noexcept {
    return plugin_model::queryInterface(self, iid, out, kFactory, kEntries);
}

}  // namespace

void fillMLDTable(void** slots, int version) {
    // Built on the first call and then reused; C++ makes this initialization happen once even when
    // several threads query at the same time.
    static const MLDFunctionTable table = fullTable();
    void* all[kMLDFunctionTableSlots];
    // Views the struct as an array of pointers, so a field's position in MLDFunctionTable is its
    // slot number. The struct must therefore hold nothing but pointers, in slot order.
    std::memcpy(all, &table, sizeof all);
    // Slots 0 to 2 are not written here and keep what the caller put there. From 3 on each slot is
    // written, with null where the version lacks it: for version 2, slot 46 gets its function and
    // slot 58 gets null.
    for (std::size_t i = 3; i < kMLDFunctionTableSlots; ++i)
        slots[i] = MLDSlotInVersion(static_cast<int>(i), version) ? all[i] : nullptr;
}

// The allocator argument is ignored. A type identifier other than kType gives null; otherwise the
// caller owns the object and gives it up with PlugInFactoryRelease().
CFPLUGIN_EXPORT void* PelvaScannerMLD(void*, const CFUUIDBytes* typeId) noexcept {
    return plugin_model::makeFactoryObject(typeId, kType, kFactory, query);
}
