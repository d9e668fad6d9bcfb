// The operations of the middle-level driver's interface table, slot 3 to 68, as the table holds
// them (mld_interface.h gives their meaning). Every one is noexcept: nothing escapes to the caller.
#pragma once

#include <cstdint>

#include "devices/mld/mld_interface.h"

namespace mld {

// Declares the driver's operations with signatures that fit the interface table's fields, so that
// fullTable() in mld_plugin.cpp can assign them by name. The calls share one MLDWork record:
// Initialize() makes it through a double pointer, the working calls take it as a plain pointer,
// and Terminate() takes the double pointer again and leaves it null. What the set_Button_
// functions store in that record shapes the text MLD_GetRMPSInfo() later returns. A client reaches
// the operations through a table whose slots are null where its interface version lacks them, so
// the slot has to be tested before the call.
std::uint32_t smif_scan_initialize(MLDWork** work, PlugInInfo* lld, MLDCallBackFunc callback) noexcept;
void smif_scan_terminate(MLDWork** work) noexcept;
std::uint32_t smif_scan_StartScan(MLDWork* work, std::int32_t lockMode) noexcept;
std::uint32_t smif_scan_StartScanIR(MLDWork* work) noexcept;
std::uint32_t smif_scan_StopScan(MLDWork* work, std::int32_t pagesLeft) noexcept;
std::uint32_t smif_scan_ReadScan(MLDWork* work, std::uint8_t* line) noexcept;
// Gives the status word kept in the record. A failed MLD_GetRMPSInfo() can be explained this way,
// since its null result alone does not tell a driver failure from the absence of an event.
std::uint32_t smif_scan_GetScannerStatus(MLDWork* work) noexcept;
std::uint32_t smif_scan_DoCalibration(MLDWork* work, std::int32_t kind) noexcept;
std::uint32_t smif_scan_DoScannerTest(MLDWork* work) noexcept;
void smif_scan_SetLamp(MLDWork* work, std::int32_t lamp) noexcept;
std::uint32_t smif_scan_SetLampOff(MLDWork* work, std::int32_t minutes) noexcept;
void smif_scan_SetScanGamma(MLDWork* work, double gamma) noexcept;
void smif_scan_SetScanGammaDirect(MLDWork* work, std::uint16_t* table) noexcept;
void* smif_scan_GetAGDataPointer(MLDWork* work) noexcept;
std::int32_t smif_scan_GetAGDataSize(MLDWork* work) noexcept;
std::int32_t smif_scan_SetAGData(MLDWork* work, const void* data, std::int32_t size) noexcept;
std::int32_t smif_scan_GetScannerAbilityXp(MLDWork* work, MLDAbilityXp** out) noexcept;
std::uint32_t smif_scan_GetADF(MLDWork* work, std::int32_t* present) noexcept;
std::uint32_t smif_scan_GetFAU(MLDWork* work, std::int32_t* present) noexcept;
std::int32_t smif_scan_ADF_Paper_Check(MLDWork* work, std::int32_t* status) noexcept;
std::int32_t smif_scan_CreateScanParameter(MLDWork* work) noexcept;
double smif_scan_GetBaseResolution(MLDWork* work) noexcept;
double smif_scan_GetFlatbedMaxWidth(MLDWork* work) noexcept;
double smif_scan_GetFlatbedMaxHeight(MLDWork* work) noexcept;
std::int32_t smif_scan_getAGData(MLDWork* work) noexcept;
void smif_set_SFS(MLDWork* work, std::int32_t flag) noexcept;
std::int32_t SetScannerDeviceInfo(MLDWork* work, const void* info) noexcept;
void smif_scan_SetScanSetting(MLDWork* work, void* setting, std::int32_t lampWaitProgress,
                              std::int32_t calibrationProgress) noexcept;
void smif_scan_SetScanParameter(MLDWork* work, std::int32_t inputSource, std::int32_t actionMode,
                                std::int32_t samplesPerPixel, std::int32_t bitsPerSample, std::int32_t reuseGain,
                                double left, double top, double width, double height, double xResolution,
                                double yResolution, std::int32_t calibration, std::int32_t silent, std::int32_t extra1,
                                std::int32_t extra2) noexcept;
std::uint32_t smif_scan_Get_ScanLineTime(MLDWork* work) noexcept;
std::int32_t smif_scan_Cancel(MLDWork* work) noexcept;
// Accepts a null lld and a null callback and still makes a record and returns 0; the calls that
// need the lower driver then have to check for it themselves, as the two button calls do.
std::uint32_t Initialize(MLDWork** work, PlugInInfo* lld, MLDCallBackFunc callback) noexcept;
// Takes the address of the caller's pointer so that it can set it to null, which keeps the caller
// from using the record afterwards.
std::uint32_t Terminate(MLDWork** work) noexcept;
std::uint32_t device_initialize(MLDWork* work) noexcept;
// Closes the device but keeps the record. After it get_ButtonStatus() returns -1 and
// MLD_GetRMPSInfo() returns null, both without a call to the lower driver.
std::uint32_t device_terminate(MLDWork* work) noexcept;
std::int32_t set_PID(MLDWork* work, std::int32_t productId) noexcept;
std::int32_t set_Network(MLDWork* work, std::int32_t flag) noexcept;
std::int32_t set_FindRetry(MLDWork* work, std::int32_t tries) noexcept;
std::int32_t set_NotUnlock(MLDWork* work, std::int32_t flag) noexcept;
std::int32_t set_PushScanSettings(MLDWork* work, std::int32_t flag) noexcept;
// Asks the device itself and follows the busy rule, so it can wait before it returns. *state is
// set to 0 before any check and stays 0 on failure; otherwise it is 1, 2 or 16 for a known button
// code. state may be null.
std::int32_t get_ButtonStatus(MLDWork* work, std::int32_t* state) noexcept;
std::uint32_t create_gamma_22_table(MLDWork* work) noexcept;
std::int32_t set_LLDExpand16bit(MLDWork* work, std::int32_t flag) noexcept;
std::int32_t set_LLDLineTone(MLDWork* work, const std::uint8_t* const* tables, std::int32_t channels,
                             std::int32_t samples) noexcept;
std::int32_t set_callback_with_id(MLDWork* work, void* userData, MLDCallBackWithIdFunc callback) noexcept;
std::uint32_t get_read_size(MLDWork* work) noexcept;
std::uint32_t get_line_count(MLDWork* work) noexcept;
// Selects how MLD_GetRMPSInfo() codes the event data: types 0 to 2 give 16 bytes, 3 and 4 give 32,
// and with any other value no dictionary is made.
std::int32_t set_Button_DeviceType(MLDWork* work, std::int32_t type) noexcept;
// While no name has been set, the dictionary lacks the device name key altogether; the port name
// follows the same rule.
std::int32_t set_Button_DeviceName(MLDWork* work, const char* name) noexcept;
std::int32_t set_Button_PortName(MLDWork* work, const char* name) noexcept;
// Returns a property list as text in memory from malloc, which the caller releases with free().
// Null stands for no event, an uncoded button, a closed device, a failed read or short memory. It
// reads the last event the push-button thread saw, once and without waiting when busy.
char* MLD_GetRMPSInfo(MLDWork* work) noexcept;
std::int32_t wb_initialize(MLDWork* work, std::int32_t index, const char* temporaryPath,
                           std::int64_t memoryBudget) noexcept;
void wb_terminate(MLDWork* work, std::int32_t index) noexcept;
std::uint32_t wb_read_line(MLDWork* work, std::int32_t index, std::uint8_t* line) noexcept;
std::int32_t setScanParameterJPEG(MLDWork* work, std::int32_t s1, std::int32_t s2, std::int32_t s3, std::int32_t s4,
                                  std::int32_t s5, std::int32_t s6, std::int32_t s7, std::int32_t s8,
                                  std::int32_t s9) noexcept;
std::int32_t getCropNumber(MLDWork* work) noexcept;
std::uint32_t v5_device_setError(MLDWork* work, std::int32_t kind) noexcept;
std::int32_t v5_device_getInfo(MLDWork* work) noexcept;
std::int32_t v5_device_connect(MLDWork* work) noexcept;
std::int32_t v5_device_init(MLDWork* work) noexcept;
std::int32_t v6_set_cali_mes_on(MLDWork* work, std::int32_t message) noexcept;
std::int32_t v6_set_cali_mes_off(MLDWork* work, std::int32_t message) noexcept;
std::int32_t v6_set_AheadScan_ADF(MLDWork* work, std::int32_t mode) noexcept;
std::uint32_t v7_getSilentMode(MLDWork* work, std::int32_t* mode, std::int32_t* startHour, std::int32_t* startMinute,
                               std::int32_t* endHour, std::int32_t* endMinute) noexcept;
std::uint32_t v7_setSilentMode(MLDWork* work, std::int32_t mode, std::int32_t startHour, std::int32_t startMinute,
                               std::int32_t endHour, std::int32_t endMinute) noexcept;
std::uint32_t v7_getAutoPowerOff(MLDWork* work, std::int32_t* value) noexcept;
std::uint32_t v7_setAutoPowerOff(MLDWork* work, std::int32_t value) noexcept;

// The message wrappers (value 0).
std::int32_t smif_displayCalibrationProcWindow(MLDWork* work);
// The message wrappers are not noexcept, and fullTable() assigns none of them, so a client of the
// interface table cannot reach them.
std::int32_t smif_displayCalibrationProcWindow_FAU(MLDWork* work);
std::int32_t smif_closeCalibrationProcWindow(MLDWork* work);
std::int32_t ShowLampWaitMessage(MLDWork* work);
std::int32_t DisplayScannerTestSuccess(MLDWork* work);
std::int32_t DisplayScannerTestFail(MLDWork* work);
std::int32_t EndScannerTest(MLDWork* work);

}  // namespace mld
