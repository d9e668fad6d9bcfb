// The middle-level driver's public interface: identifiers, the 70-slot interface table, the
// callback types and the ability record that the scan module reads.
//
// The scan module loads mld_plugin through cf::PlugIn and reaches every device operation through
// the interface object's table; the work record stays opaque to it. Everything here crosses the
// plug-in boundary, so it is plain C layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// The low-level driver's plug-in record (platform/plugin/plugin_loader.h), handed through.
struct PlugInInfo;

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kMLDPlugInTypeID = "B060A6A3-0DB0-437D-9BE6-869D5B288843";
inline constexpr std::string_view kMLDFactoryID = "8944F9E9-36C6-424E-9354-BA96B82AF731";
inline constexpr char kMLDFactoryFunctionName[] = "PelvaScannerMLD";

// The scan module numbers the versions its own way (its mld_version): the driver's table
// version 1 is its 2, table version 2 its 3, and any identifier it does not know its 1.
struct MLDInterfaceVersion {
    std::string_view interfaceID;
    int tableVersion;       // what the driver's query builds
    int scanModuleVersion;  // what the scan module's start-up calls it
};

inline constexpr MLDInterfaceVersion kMLDInterfaceVersions[] = {
    {"5154BC4B-1296-4F1A-94D3-8C92870C8B7C", 7, 7}, {"4A41A8D0-BC51-4D10-8A28-C89FB5AF4896", 6, 6},
    {"702E8C4A-D765-4C28-8D9B-B5DC44EA5C3E", 5, 5}, {"6D403F95-47CE-4C3C-9A9C-1EE642AADA32", 2, 3},
    {"5A5B5661-D6A1-48DA-8BD4-AA0C919C9FA4", 1, 2}, {"5F74FD69-8927-4005-9674-F23FE2398FC6", 0, 1},
};

// The table version the driver builds for an identifier text (exact, upper case as listed);
// -1 for an identifier it does not answer.
constexpr int MLDTableVersionForInterface(std::string_view interfaceID) {
    for (const auto& v : kMLDInterfaceVersions)
        if (v.interfaceID == interfaceID) return v.tableVersion;
    return -1;
}

// The scan module's numbering of the same identifier text; 1 for any other.
constexpr int MLDScanModuleVersionForInterface(std::string_view interfaceID) {
    for (const auto& v : kMLDInterfaceVersions)
        if (v.interfaceID == interfaceID) return v.scanModuleVersion;
    return 1;
}

// ---- status words ---------------------------------------------------------------------------

inline constexpr std::uint32_t kMLDStatusDevice = 0x01000000;  // + the low-level 16-bit status
inline constexpr std::uint32_t kMLDStatusCancelled = 0x00020000;
inline constexpr std::uint32_t kMLDStatusNoMemory = 0x01010000;
inline constexpr std::uint32_t kMLDStatusNoDriverParameters = 0x01040000;
inline constexpr std::uint32_t kMLDStatusLampTimeout = 0x0100B200;
inline constexpr std::uint32_t kMLDStatusNoFilmUnit = 0x01006B00;

// ---- the ability record ---------------------------------------------------------------------

extern "C" {

// One frame list: the area in pixels at the base resolution, then the indexes of its range in
// the resolution table.
typedef struct MLDAbilityArea {
    double x;
    double y;
    double width;
    double height;
    std::int32_t CurrentIndex;  // the preview resolution
    std::int32_t LastIndex;
    std::int32_t FirstIndex;
    std::int32_t FeedFlag;
    std::int32_t Bits;
} MLDAbilityArea;

typedef struct MLDAbilityResolution {
    double x;  // horizontal dpi
    double y;  // vertical dpi
} MLDAbilityResolution;

typedef struct MLDAbilityFrame {
    double x;
    double y;
    double width;
    double height;
} MLDAbilityFrame;

typedef struct MLDAbilityFrameSet {
    MLDAbilityFrame* frames;
    std::int32_t count;
} MLDAbilityFrameSet;

inline constexpr std::size_t kMLDAbilityTextSize = 64;
inline constexpr std::size_t kMLDAbilitySupportCount = 9;
inline constexpr std::int32_t kMLDAbilityCurrentYear = 2008;

// Fields are named by the keys under which the scan module describes them.
typedef struct MLDAbilityXp {
    std::uint8_t reserved[32];  // all zero; a non-zero byte marks the older form
    std::int32_t version;       // model year; above 2007 the record is current
    std::int32_t SensorType;    // 1 for a contact sensor
    std::int32_t SupportPortType;
    std::int32_t SupportMethod;
    double OpticalResolution;  // the base resolution
    double AreaResolution;     // the resolution the device gives its areas in
    double MaximumResolution;
    double OpticalResolution2;  // the base resolution again
    std::int32_t MaxWaitTime_Calibration;
    std::int32_t MaxWaitTime_Warmup;
    std::int32_t ResolutionCount;
    char VendorName[kMLDAbilityTextSize];
    char ModelName[kMLDAbilityTextSize];
    char LLDversion[kMLDAbilityTextSize];
    char SensorName[kMLDAbilityTextSize];
    char PortType[kMLDAbilityTextSize];  // "USB2.0", "USB1.1", "LAN", "Wireless LAN" or empty
    // Multi-timing generator, silent mode, power saving, continuous scan, manual calibration,
    // diagnostics, frame selection and two more.
    std::int32_t* SupportInfo;
    MLDAbilityResolution* ResolutionList;  // ResolutionCount entries
    MLDAbilityArea* Flatbed;
    MLDAbilityArea* TPU_RGB;
    MLDAbilityArea* TPU_IR;
    MLDAbilityArea* ADF;
    MLDAbilityArea* ADF_W;
    MLDAbilityFrameSet Sleeve135;
    MLDAbilityFrameSet Mount;
    MLDAbilityFrameSet Sleeve120;
    MLDAbilityFrameSet Large;
    MLDAbilityArea* Flatbed_Ex;
    std::int32_t SensorType2;  // the sensor kind
} MLDAbilityXp;

// ---- callbacks and the work record ----------------------------------------------------------

// Message codes of the callbacks (MLDCallBackMessage).
enum MLDCallBackMessage : std::uint32_t {
    kMLDMessageModalDialog = 0,
    kMLDMessageCalibrationWindow = 1,
    kMLDMessageCalibrationWindowFAU = 2,
    kMLDMessageCloseCalibrationWindow = 3,
    kMLDMessageLampWait = 4,
    kMLDMessageScannerTestSuccess = 5,
    kMLDMessageScannerTestFail = 6,
    kMLDMessageEndScannerTest = 7,
    kMLDMessageCalibrationMessage = 8,
    kMLDMessageConnectWindow = 9,
    kMLDMessageCloseConnectWindow = 10,
    kMLDMessageCheckConnectWindow = 11,
};

typedef std::int32_t (*MLDCallBackFunc)(std::uint32_t message, std::uint32_t value);
typedef std::int32_t (*MLDCallBackWithIdFunc)(std::uint32_t message, std::uint32_t value, void* userData);

// The driver's work record: the scan module only holds it.
typedef struct MLDWork MLDWork;

// ---- the interface table --------------------------------------------------------------------

// A table of a lower version leaves the slots of higher versions null:
//   0-33, 56, 57 all versions; 34-45 from 1; 46-55 from 2; 58-61 from 5; 62-64 from 6; 65-69 7.
// Status results are the driver's status words (0 success).
typedef struct MLDFunctionTable {
    std::uint32_t (*PlugInAddRef)(void* self);                                                         // 0
    std::uint32_t (*PlugInRelease)(void** selfAddress);                                                // 1
    std::uint32_t (*PlugInGetVersion)(void* self, PlugInVersion* out);                                 // 2
    std::uint32_t (*smif_scan_initialize)(MLDWork** work, PlugInInfo* lld, MLDCallBackFunc callback);  // 3
    void (*smif_scan_terminate)(MLDWork** work);                                                       // 4
    std::uint32_t (*smif_scan_StartScan)(MLDWork* work, std::int32_t lockMode);                        // 5
    std::uint32_t (*smif_scan_StartScanIR)(MLDWork* work);                                             // 6
    std::uint32_t (*smif_scan_StopScan)(MLDWork* work, std::int32_t pagesLeft);  // 7: -1 not counted
    std::uint32_t (*smif_scan_ReadScan)(MLDWork* work, std::uint8_t* line);      // 8
    std::uint32_t (*smif_scan_GetScannerStatus)(MLDWork* work);                  // 9: then cleared
    std::uint32_t (*smif_scan_DoCalibration)(MLDWork* work, std::int32_t kind);  // 10: 1 platen
    std::uint32_t (*smif_scan_DoScannerTest)(MLDWork* work);                     // 11
    void (*smif_scan_SetLamp)(MLDWork* work, std::int32_t lamp);                 // 12: 255 film-unit query
    std::uint32_t (*smif_scan_SetLampOff)(MLDWork* work, std::int32_t minutes);  // 13
    void (*smif_scan_SetScanGamma)(MLDWork* work, double gamma);                 // 14
    // Three planes of 65536 entries (malloc); the work record takes them over and frees them.
    void (*smif_scan_SetScanGammaDirect)(MLDWork* work, std::uint16_t* table);                // 15
    void* (*smif_scan_GetAGDataPointer)(MLDWork* work);                                       // 16
    std::int32_t (*smif_scan_GetAGDataSize)(MLDWork* work);                                   // 17: 44
    std::int32_t (*smif_scan_SetAGData)(MLDWork* work, const void* data, std::int32_t size);  // 18
    // 0 with the driver's record (it keeps owning it); -1 and null without one.
    std::int32_t (*smif_scan_GetScannerAbilityXp)(MLDWork* work, MLDAbilityXp** out);  // 19
    std::uint32_t (*smif_scan_GetADF)(MLDWork* work, std::int32_t* present);           // 20
    std::uint32_t (*smif_scan_GetFAU)(MLDWork* work, std::int32_t* present);           // 21
    // 0, 1, 2, or -1 with the status word written to *status.
    std::int32_t (*smif_scan_ADF_Paper_Check)(MLDWork* work, std::int32_t* status);  // 22
    std::int32_t (*smif_scan_CreateScanParameter)(MLDWork* work);                    // 23
    double (*smif_scan_GetBaseResolution)(MLDWork* work);                            // 24
    double (*smif_scan_GetFlatbedMaxWidth)(MLDWork* work);                           // 25: inches
    double (*smif_scan_GetFlatbedMaxHeight)(MLDWork* work);                          // 26: inches
    std::int32_t (*smif_scan_getAGData)(MLDWork* work);                              // 27
    void (*smif_set_SFS)(MLDWork* work, std::int32_t flag);                          // 28
    // The parameter list's "SCANNER" record: 32 bytes, copied.
    std::int32_t (*SetScannerDeviceInfo)(MLDWork* work, const void* info);  // 29
    void (*smif_scan_SetScanSetting)(MLDWork* work, void* setting, std::int32_t lampWaitProgress,
                                     std::int32_t calibrationProgress);  // 30
    void (*smif_scan_SetScanParameter)(MLDWork* work, std::int32_t inputSource, std::int32_t actionMode,
                                       std::int32_t samplesPerPixel, std::int32_t bitsPerSample, std::int32_t reuseGain,
                                       double left, double top, double width, double height, double xResolution,
                                       double yResolution, std::int32_t calibration, std::int32_t silent,
                                       std::int32_t extra1,
                                       std::int32_t extra2);                                 // 31
    std::uint32_t (*smif_scan_Get_ScanLineTime)(MLDWork* work);                              // 32
    std::int32_t (*smif_scan_Cancel)(MLDWork* work);                                         // 33
    std::uint32_t (*Initialize)(MLDWork** work, PlugInInfo* lld, MLDCallBackFunc callback);  // 34
    std::uint32_t (*Terminate)(MLDWork** work);                                              // 35
    std::uint32_t (*device_initialize)(MLDWork* work);                                       // 36
    std::uint32_t (*device_terminate)(MLDWork* work);                                        // 37
    std::int32_t (*set_PID)(MLDWork* work, std::int32_t productId);                          // 38
    std::int32_t (*set_Network)(MLDWork* work, std::int32_t flag);                           // 39
    std::int32_t (*set_FindRetry)(MLDWork* work, std::int32_t tries);                        // 40
    std::int32_t (*set_NotUnlock)(MLDWork* work, std::int32_t flag);                         // 41
    std::int32_t (*set_PushScanSettings)(MLDWork* work, std::int32_t flag);                  // 42
    std::int32_t (*get_ButtonStatus)(MLDWork* work, std::int32_t* state);                    // 43: status or -1
    std::uint32_t (*create_gamma_22_table)(MLDWork* work);                                   // 44
    std::int32_t (*set_LLDExpand16bit)(MLDWork* work, std::int32_t flag);                    // 45
    std::int32_t (*set_callback_with_id)(MLDWork* work, void* userData, MLDCallBackWithIdFunc callback);  // 46
    std::uint32_t (*get_read_size)(MLDWork* work);                            // 47: then cleared
    std::uint32_t (*get_line_count)(MLDWork* work);                           // 48
    std::int32_t (*set_Button_DeviceType)(MLDWork* work, std::int32_t type);  // 49
    // UTF-8 text or null; the driver keeps a copy.
    std::int32_t (*set_Button_DeviceName)(MLDWork* work, const char* name);  // 50
    std::int32_t (*set_Button_PortName)(MLDWork* work, const char* name);    // 51
    // The push-scan dictionary as a new XML property-list text (free() it), or null. Text, not a
    // cf::Value, so that nothing the caller keeps points into the driver's code.
    char* (*MLD_GetRMPSInfo)(MLDWork* work);  // 52
    std::int32_t (*wb_initialize)(MLDWork* work, std::int32_t index, const char* temporaryPath,
                                  std::int64_t memoryBudget);                              // 53
    void (*wb_terminate)(MLDWork* work, std::int32_t index);                               // 54
    std::uint32_t (*wb_read_line)(MLDWork* work, std::int32_t index, std::uint8_t* line);  // 55
    std::int32_t (*setScanParameterJPEG)(MLDWork* work, std::int32_t s1, std::int32_t s2, std::int32_t s3,
                                         std::int32_t s4, std::int32_t s5, std::int32_t s6, std::int32_t s7,
                                         std::int32_t s8, std::int32_t s9);    // 56: answers s9
    std::int32_t (*getCropNumber)(MLDWork* work);                              // 57
    std::uint32_t (*v5_device_setError)(MLDWork* work, std::int32_t kind);     // 58
    std::int32_t (*v5_device_getInfo)(MLDWork* work);                          // 59
    std::int32_t (*v5_device_connect)(MLDWork* work);                          // 60
    std::int32_t (*v5_device_init)(MLDWork* work);                             // 61
    std::int32_t (*v6_set_cali_mes_on)(MLDWork* work, std::int32_t message);   // 62
    std::int32_t (*v6_set_cali_mes_off)(MLDWork* work, std::int32_t message);  // 63
    std::int32_t (*v6_set_AheadScan_ADF)(MLDWork* work, std::int32_t mode);    // 64
    std::uint32_t (*v7_getSilentMode)(MLDWork* work, std::int32_t* mode, std::int32_t* startHour,
                                      std::int32_t* startMinute, std::int32_t* endHour,
                                      std::int32_t* endMinute);  // 65
    std::uint32_t (*v7_setSilentMode)(MLDWork* work, std::int32_t mode, std::int32_t startHour,
                                      std::int32_t startMinute, std::int32_t endHour,
                                      std::int32_t endMinute);                // 66
    std::uint32_t (*v7_getAutoPowerOff)(MLDWork* work, std::int32_t* value);  // 67
    std::uint32_t (*v7_setAutoPowerOff)(MLDWork* work, std::int32_t value);   // 68
    // 1 when the low-level driver takes over the scan module's 16-to-8-bit tone (65536-entry
    // tables, channels 1 or 3, samples to a line) for the page whose device start has run: its
    // lines are then toned 8-bit samples. 0 leaves the lines as they were.
    std::int32_t (*set_LLDLineTone)(MLDWork* work, const std::uint8_t* const* tables, std::int32_t channels,
                                    std::int32_t samples);  // 69: from 7
} MLDFunctionTable;

// The interface object as the driver lays it out: the table pointer, the inline table, the count.
typedef struct MLDInterfaceObject {
    MLDFunctionTable* table;
    MLDFunctionTable inlineTable;
    std::uint32_t refCount;
} MLDInterfaceObject;

}  // extern "C"

inline constexpr std::size_t kMLDFunctionTableSlots = 70;
static_assert(sizeof(MLDFunctionTable) == kMLDFunctionTableSlots * sizeof(void*));
static_assert(offsetof(MLDFunctionTable, smif_scan_initialize) == 3 * sizeof(void*));
static_assert(offsetof(MLDFunctionTable, Initialize) == 34 * sizeof(void*));
static_assert(offsetof(MLDFunctionTable, set_callback_with_id) == 46 * sizeof(void*));
static_assert(offsetof(MLDFunctionTable, setScanParameterJPEG) == 56 * sizeof(void*));
static_assert(offsetof(MLDFunctionTable, v5_device_setError) == 58 * sizeof(void*));
static_assert(offsetof(MLDFunctionTable, v6_set_cali_mes_on) == 62 * sizeof(void*));
static_assert(offsetof(MLDFunctionTable, v7_setAutoPowerOff) == 68 * sizeof(void*));

// Whether a table of `version` (the driver's numbering) holds `slot`.
constexpr bool MLDSlotInVersion(int slot, int version) {
    if (slot < 0 || slot >= static_cast<int>(kMLDFunctionTableSlots) || version < 0 || version > 7) return false;
    if (slot <= 33 || slot == 56 || slot == 57) return true;
    if (slot <= 45) return version >= 1;
    if (slot <= 55) return version >= 2;
    if (slot <= 61) return version >= 5;
    if (slot <= 64) return version >= 6;
    return version >= 7;
}

// The table of an interface pointer that a query answered (its first word points at the table).
inline MLDFunctionTable* MLDTableOf(void* interfaceObject) {
    return interfaceObject ? *static_cast<MLDFunctionTable**>(interfaceObject) : nullptr;
}
