// The I/O module interface: identifiers, the scanner address, the context contract and the table
// (IOMFunctionTable) in the slot order the low-level driver relies on. The USB module qlusb_09
// hands out this table; the network modules (not part of this system) add slots 17 and 18.
//
// Results are 0 for success; failures are IOKit return codes or -1. Everything here crosses the
// plug-in boundary, so it is plain C layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// The port dictionary's key for the port a caller asks the module to open (the middle-level
// driver writes it, the USB module reads it).
inline constexpr char kPortNameKey[] = "PORTNAME";

#define IOM_EXPORT __attribute__((visibility("default")))

extern "C" {

// The module's context: opaque to the driver except for the port object (below).
typedef struct OpaqueIOMContext* IOMContextRef;

// The scanner address handed to IOMInitialize: the bytes of an XML property list whose root
// dictionary holds "vendorID", "productID" and "locationID" as decimal texts.
typedef struct IOMScannerAddress {
    const std::uint8_t* bytes;
    std::uint32_t length;
} IOMScannerAddress;

typedef struct IOMFunctionTable {
    std::uint32_t (*PlugInAddRef)(void* self);                                                           // 0
    std::uint32_t (*Release)(void** selfAddress);                                                        // 1
    std::uint32_t (*PlugInGetVersion)(void* self, PlugInVersion* out);                                   // 2
    std::int32_t (*IOMGetConnectionInfo)(const char** connection, void* path);                           // 3
    std::int32_t (*IOMInitialize)(const IOMScannerAddress* address, IOMContextRef* context);             // 4
    std::int32_t (*IOMOpen)(IOMContextRef context);                                                      // 5
    std::int32_t (*IOMRead)(IOMContextRef context, void* buffer, std::uint32_t* size);                   // 6
    std::int32_t (*IOMWrite)(IOMContextRef context, const void* buffer, std::uint32_t* size);            // 7
    std::int32_t (*IOMInterrupt)(IOMContextRef context, void* buffer, std::uint32_t* size);              // 8
    std::int32_t (*IOMStatus)(IOMContextRef context, char** message);                                    // 9
    std::int32_t (*IOMGetAttribute)(IOMContextRef context, std::uint32_t attribute, void* result);       // 10
    std::int32_t (*IOMSetAttribute)(IOMContextRef context, std::uint32_t attribute, void* value);        // 11
    std::int32_t (*IOMClose)(IOMContextRef context);                                                     // 12
    std::int32_t (*IOMTerminate)(IOMContextRef* context);                                                // 13
    std::int32_t (*IOMGetDeviceID)(IOMContextRef context, void* buffer, std::uint32_t length);           // 14
    std::int32_t (*IOMGetDeviceSpeed)(IOMContextRef context);                                            // 15
    std::int32_t (*IOMMessageOutput)(IOMContextRef context, const void* message, std::uint32_t length);  // 16
} IOMFunctionTable;

// The network modules' table: the same slots and two more.
typedef struct IOMNetworkFunctionTable {
    IOMFunctionTable base;
    std::int32_t (*IOMSetAddressText)(IOMContextRef context, const char* addressText);  // 17
    std::int32_t (*IOMGetWireless)(IOMContextRef context, std::int32_t* wireless);      // 18
} IOMNetworkFunctionTable;

}  // extern "C"

static_assert(sizeof(IOMFunctionTable) == 17 * sizeof(void*));
static_assert(offsetof(IOMNetworkFunctionTable, IOMGetWireless) == 18 * sizeof(void*));

inline constexpr std::size_t kIOMTableSlots = 17;

// The contract with the low-level driver: before IOMOpen it stores its parameter object (the
// LLDParameterObject it was opened with, or null) at this byte offset of the module's context.
inline constexpr std::size_t kIOMPortObjectOffset = 144;

// The one attribute the USB module takes through IOMGetAttribute/IOMSetAttribute: its four pipe
// time-outs (ms; 0: that direction waits without limit), so that the driver can shorten them for
// a device that has stopped answering and restore them afterwards. Other attributes give -1.
inline constexpr std::uint32_t kIOMAttributePipeTimeouts = 0x50544F20;  // 'PTO '
struct IOMPipeTimeouts {
    std::uint32_t readNoData;
    std::uint32_t readCompletion;
    std::uint32_t writeNoData;
    std::uint32_t writeCompletion;
};
static_assert(sizeof(IOMPipeTimeouts) == 16);
// Set with any value: ends the bulk read pending now (it answers the pipe's abort), from any
// thread, so that a driver stopping a scan need not wait out a silent device's time-outs.
// Nothing happens when no read is pending; later reads are not affected.
inline constexpr std::uint32_t kIOMAttributeAbortRead = 0x41425254;  // 'ABRT'

// IOMStatus texts.
inline constexpr char kIOMStatusBusy[] = "The printer is busy.";
inline constexpr char kIOMStatusNotResponding[] = "The printer is not responding.";
inline constexpr char kIOMStatusUnknown[] = "Unknown Error";

// Identifiers of qlusb_09.
inline constexpr std::string_view kIOMPlugInTypeID = "8C1582EB-A2A3-4F4F-A0CC-FCE294DD7FA7";
inline constexpr std::string_view kIOMUSBFactoryID = "0765CF6B-9C42-443A-BB36-9A402C782D08";
inline constexpr std::string_view kIOMUSBInterfaceID = "779B618C-7708-11D8-B2E6-000A95ACBD68";
inline constexpr char kIOMFactoryFunctionName[] = "IOPluginFactory";

// The two network modules whose contexts the driver writes into directly.
inline constexpr std::string_view kIOMNetworkICAInterfaceID = "848C3F1C-EE0F-4158-B6A5-0D8B7EFE7D2C";
inline constexpr std::string_view kIOMNetworkTWAINInterfaceID = "8138DB6F-6554-4630-9E01-1DBCFBC4887B";
inline constexpr std::size_t kIOMNetworkAddressFlagOffset = 2664;
inline constexpr std::size_t kIOMNetworkAddressTextOffset = 2668;

// The table behind an interface object (its first word).
inline const IOMFunctionTable& IOMTableOf(const void* interfaceObject) {
    return **static_cast<const IOMFunctionTable* const*>(interfaceObject);
}
