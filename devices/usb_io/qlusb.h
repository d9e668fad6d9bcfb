// The USB I/O module (qlusb_09): its context, its exported operations and the helpers its tests
// reach in-process.
//
// Threads: the driver serialises reads and writes under its I/O mutex; IOMInterrupt runs on the
// push-button thread at the same time. The state record guards only the open flags, so that
// IOMClose can abort the pipes and wait for a running interrupt read to return before the
// interface goes away.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "devices/lld/driver/lld_function_table.h"
#include "devices/usb_io/iom_function_table.h"
#include "platform/cf/value.h"
#include "platform/usb/usb_backend.h"

// Open flags.
inline constexpr std::uint8_t kIOMOpen = 0x01;
inline constexpr std::uint8_t kIOMInterruptRunning = 0x02;

inline constexpr std::uint32_t kIOMDefaultTimeout = 180000;  // ms

// The state mutex with the flags it guards, and the wake-up of IOMClose.
struct IOMState {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint8_t openFlags = 0;
};

// Allocated zero-filled by IOMInitialize. The port object's offset is fixed by the driver; the rest
// of the layout is the module's own.
struct OpaqueIOMContext {
    std::int32_t productId;
    std::int32_t vendorId;
    std::uint32_t locationId;  // 0 matches any location
    std::int32_t lastError;    // reported by IOMStatus
    std::int32_t showUSBLog;   // the four log switches of the settings file; nothing consults them
    std::int32_t showDeviceID;
    std::int32_t showPipeError;
    std::int32_t logLimitBytes;
    usb::Interface* interface;  // owned; null when closed
    std::uint8_t readPipe;
    std::uint8_t writePipe;
    std::uint8_t interruptPipe;
    std::uint32_t readNoDataTimeout;  // ms; a no-data time-out of 0 uses the transfer without time-outs
    std::uint32_t readCompletionTimeout;
    std::uint32_t writeNoDataTimeout;
    std::uint32_t writeCompletionTimeout;
    std::uint8_t reserved[kIOMPortObjectOffset - 60];
    const LLDParameterObject* portObject;  // written by the driver before IOMOpen
    IOMState* state;                       // owned
};

static_assert(offsetof(OpaqueIOMContext, writeCompletionTimeout) == 56);
static_assert(offsetof(OpaqueIOMContext, portObject) == kIOMPortObjectOffset,
              "the driver stores its port object at this offset");

// "CustomSetting.plist" keys.
inline constexpr char kReadNoDataTimeoutKey[] = "ReadPipeTo_noDataTimeout";
inline constexpr char kReadCompletionTimeoutKey[] = "ReadPipeTo_completionTimeout";
inline constexpr char kWriteNoDataTimeoutKey[] = "WritePipeTo_noDataTimeout";
inline constexpr char kWriteCompletionTimeoutKey[] = "WritePipeTo_completionTimeout";
inline constexpr char kShowUSBLogKey[] = "ShowUSBLog";
inline constexpr char kShowDeviceIDKey[] = "ShowDeviceID";
inline constexpr char kShowPipeErrorKey[] = "ShowPipeError";
inline constexpr char kLogLimitBytesKey[] = "LogLimitBytes";
inline constexpr char kCustomSettingName[] = "CustomSetting";
inline constexpr char kCustomSettingType[] = "plist";

// Takes the settings of a "CustomSetting.plist" root into the context; a root that is not a
// dictionary changes nothing, and a negative time-out keeps the one in force.
void applyCustomSetting(OpaqueIOMContext& context, const cf::Value& root);
// The settings file of the module's own bundle (found by its bundle identifier), or null.
cf::Value loadCustomSetting();

// The lines debug_dump writes: at most 64 bytes, 8 to a line.
std::vector<std::string> debugDumpLines(const char* label, const std::uint8_t* bytes, std::uint32_t length);

extern "C" {

IOM_EXPORT void* IOPluginFactory(void* allocator, const CFUUIDBytes* typeId) noexcept;

IOM_EXPORT std::int32_t IOMGetConnectionInfo(const char** connection, void* path) noexcept;
IOM_EXPORT std::int32_t IOMInitialize(const IOMScannerAddress* address, IOMContextRef* context) noexcept;
IOM_EXPORT std::int32_t IOMOpen(IOMContextRef context) noexcept;
IOM_EXPORT std::int32_t IOMRead(IOMContextRef context, void* buffer, std::uint32_t* size) noexcept;
IOM_EXPORT std::int32_t IOMWrite(IOMContextRef context, const void* buffer, std::uint32_t* size) noexcept;
IOM_EXPORT std::int32_t IOMInterrupt(IOMContextRef context, void* buffer, std::uint32_t* size) noexcept;
IOM_EXPORT std::int32_t IOMStatus(IOMContextRef context, char** message) noexcept;
IOM_EXPORT std::int32_t IOMGetAttribute(IOMContextRef context, std::uint32_t attribute, void* result) noexcept;
IOM_EXPORT std::int32_t IOMSetAttribute(IOMContextRef context, std::uint32_t attribute, void* value) noexcept;
IOM_EXPORT std::int32_t IOMClose(IOMContextRef context) noexcept;
IOM_EXPORT std::int32_t IOMTerminate(IOMContextRef* context) noexcept;
IOM_EXPORT std::int32_t IOMGetDeviceID(IOMContextRef context, void* buffer, std::uint32_t length) noexcept;
IOM_EXPORT std::int32_t IOMGetDeviceSpeed(IOMContextRef context) noexcept;
IOM_EXPORT std::int32_t IOMMessageOutput(IOMContextRef context, const void* message, std::uint32_t length) noexcept;
IOM_EXPORT void debug_dump(const char* label, const void* bytes, std::uint32_t length) noexcept;

}  // extern "C"
