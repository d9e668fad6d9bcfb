// The low-level driver's public interface: identifiers, the records that cross its table, and the
// interface table itself (LLDFunctionTable) in the slot order every caller relies on.
//
// The middle-level driver reaches the driver only through this table, obtained from the plug-in
// query (plugin_abi.h); the handle is opaque to it. Every operation from slot 3 on returns 1 for
// success and 0 for failure (the reason is read with GetScannerStatus), and returns 0 at once,
// recording nothing, for a null handle. Everything here crosses the plug-in boundary, so it is
// plain C layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

namespace cf {
class Dictionary;
}

// The driver context behind a scanner handle; callers only hold the pointer.
struct LLDContext;

// The driver's exported names (the bundle builds with hidden visibility).
#define LLD_EXPORT __attribute__((visibility("default")))

extern "C" {

// ---- records crossing the table ---------------------------------------------------------------

// The parameter object of the device-opening operation (slot 3): the driver's parameter list as
// a path text or as an already loaded dictionary. It is also the I/O module's port object, so it
// must outlive the opened scanner.
typedef struct LLDParameterObject {
    const char* path;                  // non-null for a path
    const cf::Dictionary* dictionary;  // non-null for a dictionary
} LLDParameterObject;

// The scan request (44 bytes, host order; positions are byte offsets).
typedef struct SCANPARAMETER {
    std::uint16_t xResolution;    // 0: dpi
    std::uint16_t yResolution;    // 2
    std::uint32_t left;           // 4: pixels at the base resolution
    std::uint32_t top;            // 8
    std::uint32_t width;          // 12
    std::uint32_t height;         // 16
    std::uint8_t source;          // 20: 0 platen, 1 and 3 feeder, 2 film, 4 and 5 further codes
    std::uint8_t bitsPerPixel;    // 21: 8, 16, 24 or 48
    std::uint8_t option22;        // 22: 0xFF
    std::uint8_t option23;        // 23: reuse of the automatic gain (film)
    std::uint8_t filmType;        // 24: 0, 1, 4 or 5
    std::uint8_t option25;        // 25: 0 asks for calibration
    std::uint8_t option26;        // 26: silent value
    std::uint8_t compression1;    // 27: 0 off, 1 to 3 on (scan mode)
    std::uint8_t feederFlags;     // 28: bit 2 feeder code, bit 3 fast feeder, bit 4 automatic length
    std::uint8_t compression[8];  // 29-36: compression values 2 to 9
    std::uint8_t pushScan;        // 37
    std::uint8_t expand16;        // 38: 1 asks for 8-to-16-bit expansion
    std::uint8_t reserved[5];     // 39-43
} SCANPARAMETER;

// The unit status (7 bytes) filled by GetOPUMode.
typedef struct OPUPARAMETER {
    std::uint8_t filmUnit;    // 0
    std::uint8_t feeder;      // 1: bit 0 feeder ready, bit 1 second feeder bit
    std::uint8_t paperFlags;  // 2
    std::uint8_t reserved[2];
    std::uint8_t coded11;  // 5
    std::uint8_t coded12;  // 6
} OPUPARAMETER;

// The start and stop control (8 bytes).
typedef struct DIRECTIONCONTROL {
    std::uint8_t byte[8];  // 3: another page follows; 4: feeder side; 5: release flag
} DIRECTIONCONTROL;

typedef struct DATASTATUS {
    std::uint32_t bytesPerLine;
    std::uint32_t lines;
    std::uint32_t available;  // bytes the device holds ready
} DATASTATUS;

typedef struct READSTATUS {
    std::uint32_t pageEnd;
    std::uint32_t size;  // bytes delivered by the last ReadScan
    std::uint8_t reserved[8];
} READSTATUS;

// A push-button event (64 bytes): byte 0 is 0x80 when an event is present, byte 3 its code.
typedef struct READBUTTONINDEX {
    std::uint8_t byte[64];
} READBUTTONINDEX;

// Filled by InitialButton.
typedef struct BUTTONCAPABILITY {
    std::uint32_t flags;  // bits 0 and 1; other bits stay as the caller had them
    std::uint16_t count;
    std::uint16_t reserved;
} BUTTONCAPABILITY;

// The automatic-gain record: 21 values, big-endian in the device commands.
typedef struct AGDATA {
    std::uint16_t value[21];
} AGDATA;

// The device-settings record (32 bytes): 0 request bits, 1 mode, 2-5 start hour and minute, end
// hour and minute, 6 automatic power-off value.
typedef struct DEVICESETTINGS {
    std::uint8_t byte[32];
} DEVICESETTINGS;

// ---- operation types, by slot -----------------------------------------------------------------

typedef std::uint8_t (*LLDFindScannerExFunc)(LLDContext** handle, const LLDParameterObject* parameters,
                                             std::uint16_t productId);  // 3
typedef std::uint8_t (*LLDFindScannerEx2007Func)(LLDContext** handle, const LLDParameterObject* parameters);
typedef std::uint8_t (*LLDInitializeScannerFunc)(LLDContext* handle);                           // 4
typedef std::uint8_t (*LLDTerminateScannerFunc)(LLDContext** handle);                           // 5
typedef std::uint8_t (*LLDGetOPUModeFunc)(LLDContext* handle, OPUPARAMETER* out);               // 6
typedef std::uint8_t (*LLDGetScannerAbilitySizeFunc)(LLDContext* handle, std::uint16_t* size);  // 7
typedef std::uint8_t (*LLDGetScannerAbilityXpFunc)(LLDContext* handle, std::uint8_t* buffer);   // 8
typedef std::uint8_t (*LLDSetLampFunc)(LLDContext* handle, std::uint8_t lamp);                  // 9
typedef std::uint8_t (*LLDGetLampStatusFunc)(LLDContext* handle, std::uint8_t lamp);            // 10
typedef std::uint8_t (*LLDSetScanParameterFunc)(LLDContext* handle, SCANPARAMETER* request);    // 11
// The middle-level driver passes three settings, which the driver ignores.
typedef std::uint8_t (*LLDDoCalibrationFunc)(LLDContext* handle, std::uint8_t a, std::uint8_t b,
                                             std::uint8_t c);                               // 12
typedef std::uint8_t (*LLDStartScanExFunc)(LLDContext* handle, DIRECTIONCONTROL* control);  // 13
typedef std::uint8_t (*LLDReadScanFunc)(LLDContext* handle, std::uint8_t* status, std::uint8_t* buffer,
                                        std::uint32_t length);                                 // 14
typedef std::uint8_t (*LLDStopScanExFunc)(LLDContext* handle, DIRECTIONCONTROL* control);      // 15
typedef std::uint8_t (*LLDGetDataStatusFunc)(LLDContext* handle, DATASTATUS* out);             // 16
typedef std::uint8_t (*LLDGetScannerStatusFunc)(LLDContext* handle, std::uint16_t* status);    // 17
typedef std::uint8_t (*LLDGetCalibrationStatusFunc)(LLDContext* handle, std::uint8_t* state);  // 18
typedef std::uint8_t (*LLDSetAGDataFunc)(LLDContext* handle, AGDATA* data);                    // 19
typedef std::uint8_t (*LLDGetAGDataFunc)(LLDContext* handle, AGDATA* out);                     // 20
// The middle-level driver passes four settings, which the driver ignores.
typedef std::uint8_t (*LLDTestScannerFunc)(LLDContext* handle, std::uint8_t a, std::uint8_t b, std::uint8_t c,
                                           std::uint8_t d);                               // 21
typedef std::uint8_t (*LLDInitialButtonFunc)(LLDContext* handle, BUTTONCAPABILITY* out);  // 22
typedef std::uint8_t (*LLDReadPushButtonFunc)(LLDContext* handle, std::uint8_t source,
                                              READBUTTONINDEX* out);  // 23
typedef std::uint8_t (*LLDSetGammaFunc)(LLDContext* handle, std::uint16_t* table, std::uint8_t channel,
                                        std::uint32_t size);                                   // 24
typedef std::uint8_t (*LLDGetPelvaAPIVersionFunc)(LLDContext* handle, std::int32_t* version);  // 25
typedef std::uint8_t (*LLDLockScannerFunc)(LLDContext* handle, std::uint8_t mode);             // 26
typedef std::uint8_t (*LLDUnlockScannerFunc)(LLDContext* handle);                              // 27
typedef std::uint8_t (*LLDSetErrorToDeviceFunc)(LLDContext* handle, std::uint32_t kind);       // 28
typedef std::uint8_t (*LLDGetCropStatusFunc)(LLDContext* handle, std::uint8_t* state);         // 29
typedef std::uint8_t (*LLDGetReadStatusFunc)(LLDContext* handle, READSTATUS* out);             // 30
typedef std::uint8_t (*LLDGetDeviceSettingsFunc)(LLDContext* handle, DEVICESETTINGS* record);  // 31
typedef std::uint8_t (*LLDSetDeviceSettingsFunc)(LLDContext* handle, DEVICESETTINGS* record);  // 32
// 1 when the driver takes over the caller's 16-to-8-bit tone tables (65536 entries, channels 1 or
// 3, samples to a line) for the page just started: its lines then come as toned 8-bit samples in
// place of widened ones. 0 (nothing recorded) leaves the lines as they were.
typedef std::uint8_t (*LLDSetLineToneFunc)(LLDContext* handle, const std::uint8_t* const* tables,
                                           std::uint32_t channels, std::uint32_t samples);  // 33

// ---- the interface table ----------------------------------------------------------------------

// The table behind an interface object's first word. The 31-slot tables end with GetReadStatus:
// their callers must not touch the last two slots.
typedef struct LLDFunctionTable {
    std::uint32_t (*PlugInAddRef)(void* self);                          // 0
    std::uint32_t (*PlugInRelease)(void** selfAddress);                 // 1
    std::uint32_t (*PlugInGetVersion)(void* self, PlugInVersion* out);  // 2
    LLDFindScannerExFunc FindScannerEx;                                 // 3: or a variant
    LLDInitializeScannerFunc InitializeScanner;
    LLDTerminateScannerFunc TerminateScanner;
    LLDGetOPUModeFunc GetOPUMode;
    LLDGetScannerAbilitySizeFunc GetScannerAbilitySize;
    LLDGetScannerAbilityXpFunc GetScannerAbilityXp;
    LLDSetLampFunc SetLamp;
    LLDGetLampStatusFunc GetLampStatus;
    LLDSetScanParameterFunc SetScanParameter;
    LLDDoCalibrationFunc DoCalibration;
    LLDStartScanExFunc StartScanEx;
    LLDReadScanFunc ReadScan;
    LLDStopScanExFunc StopScanEx;
    LLDGetDataStatusFunc GetDataStatus;
    LLDGetScannerStatusFunc GetScannerStatus;  // 17
    LLDGetCalibrationStatusFunc GetCalibrationStatus;
    LLDSetAGDataFunc SetAGData;
    LLDGetAGDataFunc GetAGData;
    LLDTestScannerFunc TestScanner;
    LLDInitialButtonFunc InitialButton;
    LLDReadPushButtonFunc ReadPushButton;
    LLDSetGammaFunc SetGamma;
    LLDGetPelvaAPIVersionFunc GetPelvaAPIVersion;
    LLDLockScannerFunc LockScanner;
    LLDUnlockScannerFunc UnlockScanner;
    LLDSetErrorToDeviceFunc SetErrorToDevice;
    LLDGetCropStatusFunc GetCropStatus;
    LLDGetReadStatusFunc GetReadStatus;          // 30: the last slot of the 31-slot tables
    LLDGetDeviceSettingsFunc GetDeviceSettings;  // 31
    LLDSetDeviceSettingsFunc SetDeviceSettings;  // 32
    LLDSetLineToneFunc SetLineTone;              // 33: the full tables only
} LLDFunctionTable;

// ---- the plug-in's exports --------------------------------------------------------------------

LLD_EXPORT void* FactoryFunction(void* allocator, const CFUUIDBytes* typeId) noexcept;
LLD_EXPORT std::int32_t LLDQueryInterface(void* self, CFUUIDBytes iid, void** out) noexcept;

// Slot 3 and its variants (the 2007 ones take no product identifier).
LLD_EXPORT std::uint8_t FindScannerEx(LLDContext** handle, const LLDParameterObject* parameters,
                                      std::uint16_t productId) noexcept;
LLD_EXPORT std::uint8_t FindScannerEx_Network(LLDContext** handle, const LLDParameterObject* parameters,
                                              std::uint16_t productId) noexcept;
LLD_EXPORT std::uint8_t FindScannerEx2008(LLDContext** handle, const LLDParameterObject* parameters,
                                          std::uint16_t productId) noexcept;
LLD_EXPORT std::uint8_t FindScannerEx2008_Network(LLDContext** handle, const LLDParameterObject* parameters,
                                                  std::uint16_t productId) noexcept;
LLD_EXPORT std::uint8_t FindScannerEx_ICA(LLDContext** handle, const LLDParameterObject* parameters,
                                          std::uint16_t productId) noexcept;
LLD_EXPORT std::uint8_t FindScannerEx_ICA_Network(LLDContext** handle, const LLDParameterObject* parameters,
                                                  std::uint16_t productId) noexcept;
LLD_EXPORT std::uint8_t FindScannerEx2007(LLDContext** handle, const LLDParameterObject* parameters) noexcept;
LLD_EXPORT std::uint8_t FindScannerEx2007_Network(LLDContext** handle, const LLDParameterObject* parameters) noexcept;

LLD_EXPORT std::uint8_t InitializeScanner(LLDContext* handle) noexcept;
LLD_EXPORT std::uint8_t TerminateScanner(LLDContext** handle) noexcept;
LLD_EXPORT std::uint8_t GetOPUMode(LLDContext* handle, OPUPARAMETER* out) noexcept;
LLD_EXPORT std::uint8_t GetScannerAbilitySize(LLDContext* handle, std::uint16_t* size) noexcept;
LLD_EXPORT std::uint8_t GetScannerAbilityXp(LLDContext* handle, std::uint8_t* buffer) noexcept;
LLD_EXPORT std::uint8_t SetLamp(LLDContext* handle, std::uint8_t lamp) noexcept;
LLD_EXPORT std::uint8_t GetLampStatus(LLDContext* handle, std::uint8_t lamp) noexcept;
LLD_EXPORT std::uint8_t SetScanParameter(LLDContext* handle, SCANPARAMETER* request) noexcept;
LLD_EXPORT std::uint8_t DoCalibration(LLDContext* handle, std::uint8_t a, std::uint8_t b, std::uint8_t c) noexcept;
LLD_EXPORT std::uint8_t StartScanEx(LLDContext* handle, DIRECTIONCONTROL* control) noexcept;
LLD_EXPORT std::uint8_t ReadScan(LLDContext* handle, std::uint8_t* status, std::uint8_t* buffer,
                                 std::uint32_t length) noexcept;
LLD_EXPORT std::uint8_t StopScanEx(LLDContext* handle, DIRECTIONCONTROL* control) noexcept;
LLD_EXPORT std::uint8_t GetDataStatus(LLDContext* handle, DATASTATUS* out) noexcept;
LLD_EXPORT std::uint8_t GetScannerStatus(LLDContext* handle, std::uint16_t* status) noexcept;
LLD_EXPORT std::uint8_t GetCalibrationStatus(LLDContext* handle, std::uint8_t* state) noexcept;
LLD_EXPORT std::uint8_t SetAGData(LLDContext* handle, AGDATA* data) noexcept;
LLD_EXPORT std::uint8_t GetAGData(LLDContext* handle, AGDATA* out) noexcept;
LLD_EXPORT std::uint8_t TestScanner(LLDContext* handle, std::uint8_t a, std::uint8_t b, std::uint8_t c,
                                    std::uint8_t d) noexcept;
LLD_EXPORT std::uint8_t InitialButton(LLDContext* handle, BUTTONCAPABILITY* out) noexcept;
LLD_EXPORT std::uint8_t ReadPushButton(LLDContext* handle, std::uint8_t source, READBUTTONINDEX* out) noexcept;
// Kept for older callers; no table holds it. Always 1.
LLD_EXPORT std::uint8_t ReadPushButton2007(LLDContext* handle, std::uint8_t source, READBUTTONINDEX* out) noexcept;
LLD_EXPORT std::uint8_t SetGamma(LLDContext* handle, std::uint16_t* table, std::uint8_t channel,
                                 std::uint32_t size) noexcept;
LLD_EXPORT std::uint8_t GetPelvaAPIVersion(LLDContext* handle, std::int32_t* version) noexcept;
LLD_EXPORT std::uint8_t LockScanner(LLDContext* handle, std::uint8_t mode) noexcept;
LLD_EXPORT std::uint8_t UnlockScanner(LLDContext* handle) noexcept;
LLD_EXPORT std::uint8_t SetErrorToDevice(LLDContext* handle, std::uint32_t kind) noexcept;
LLD_EXPORT std::uint8_t GetCropStatus(LLDContext* handle, std::uint8_t* state) noexcept;
LLD_EXPORT std::uint8_t GetReadStatus(LLDContext* handle, READSTATUS* out) noexcept;
LLD_EXPORT std::uint8_t GetDeviceSettings(LLDContext* handle, DEVICESETTINGS* record) noexcept;
LLD_EXPORT std::uint8_t SetDeviceSettings(LLDContext* handle, DEVICESETTINGS* record) noexcept;
LLD_EXPORT std::uint8_t SetLineTone(LLDContext* handle, const std::uint8_t* const* tables, std::uint32_t channels,
                                    std::uint32_t samples) noexcept;

}  // extern "C"

static_assert(sizeof(SCANPARAMETER) == 44);
static_assert(offsetof(SCANPARAMETER, source) == 20 && offsetof(SCANPARAMETER, compression) == 29 &&
              offsetof(SCANPARAMETER, expand16) == 38);
static_assert(sizeof(OPUPARAMETER) == 7);
static_assert(sizeof(DIRECTIONCONTROL) == 8);
static_assert(sizeof(DATASTATUS) == 12);
static_assert(sizeof(READSTATUS) == 16);
static_assert(sizeof(READBUTTONINDEX) == 64);
static_assert(sizeof(BUTTONCAPABILITY) == 8);
static_assert(sizeof(AGDATA) == 42);
static_assert(sizeof(DEVICESETTINGS) == 32);
static_assert(sizeof(LLDFunctionTable) == 34 * sizeof(void*));
static_assert(offsetof(LLDFunctionTable, GetScannerStatus) == 17 * sizeof(void*));
static_assert(offsetof(LLDFunctionTable, GetDeviceSettings) == 31 * sizeof(void*));

// ---- identifiers ------------------------------------------------------------------------------

inline constexpr std::string_view kLLDPlugInTypeID = "896147DC-7708-11D8-815F-000A95ACBD68";
inline constexpr std::string_view kLLDFactoryID = "90720DAC-FFD4-42BF-93E3-CC4196C7BFBE";
inline constexpr char kLLDFactoryFunctionName[] = "FactoryFunction";

inline constexpr std::size_t kLLDFullTableSlots = 34;
inline constexpr std::size_t kLLDShortTableSlots = 31;

// The interface identifiers the query answers. slots 0: answered with success and no object.
struct LLDInterface {
    std::string_view interfaceID;
    std::size_t slots;
    std::string_view slot3;  // the exported name of the device-opening variant in slot 3
};

inline constexpr LLDInterface kLLDInterfaces[] = {
    {"196243E5-3B25-4E23-920C-D756B245C484", kLLDFullTableSlots, "FindScannerEx"},
    {"EC0BE935-20B2-4E89-869A-9CB4151564B1", kLLDFullTableSlots, "FindScannerEx_Network"},
    {"914BB0A2-5EF8-4CD5-8D20-C87010ABE62E", kLLDShortTableSlots, "FindScannerEx"},
    {"9693E6B8-B41D-4731-95AB-74C8CF31CF32", kLLDShortTableSlots, "FindScannerEx_Network"},
    {"25A9EC3D-DD9C-4F24-A298-CA1CF122B7D8", kLLDShortTableSlots, "FindScannerEx2008"},
    {"E8B3DBA9-46C8-446A-82E5-EAC61CC07940", kLLDShortTableSlots, "FindScannerEx2008_Network"},
    {"078B4B65-37F0-4BC5-BECB-949AF9F96984", kLLDShortTableSlots, "FindScannerEx_ICA"},
    {"781FE09C-28E3-45A4-8446-4805CA3C0E52", kLLDShortTableSlots, "FindScannerEx_ICA_Network"},
    {"F5D2721B-6196-48F9-8B2B-2A294787DC16", 0, {}},
    {"6F62AFA8-5E89-4BEE-866A-78662C3BB1A7", 0, {}},
};

// The table behind an interface object (its first word).
inline const LLDFunctionTable& LLDTableOf(const void* interfaceObject) {
    return **static_cast<const LLDFunctionTable* const*>(interfaceObject);
}
