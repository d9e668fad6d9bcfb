// The scanner addresses handed to an I/O module's IOMInitialize, and the parameter-list take-over
// that chooses the module. Each address is the data of an XML property list whose root dictionary
// holds "vendorID", "productID" and "locationID" as decimal texts (and "ZR_ZRNP" for the network
// forms); the caller owns it and drops it once the module has it.
#pragma once

#include <cstdint>

#include "devices/lld/driver/lld_context.h"
#include "platform/cf/value.h"

inline constexpr char kAddressVendorKey[] = "vendorID";
inline constexpr char kAddressProductKey[] = "productID";
inline constexpr char kAddressLocationKey[] = "locationID";
inline constexpr char kAddressNetworkKey[] = "ZR_ZRNP";
inline constexpr std::size_t kBonjourNameSize = 256;

// USB: 0 with the address, or -1 when none was made (address left empty).
std::int32_t CreateScannerAddress(cf::Bytes* address, const char* vendor, const char* product, const char* location);

// The network forms and the parameter-list take-over (results as the device opening reads them):
// ICA 0 or -1; push 0 or -2; pull 1, 0, -1 or -2 (1: a Bonjour name was copied into the 256-byte
// buffer); the older form 0, 248, or the file reader's result.
std::int32_t CreateScannerAddress_ICA_Network(cf::Bytes* address, const char* vendor, const char* product,
                                              const char* location);
std::int32_t CreateScannerAddress_Network_Push(cf::Bytes* address, const char* vendor, const char* product,
                                               const char* location, const char* mac, const char* deviceName);
std::int32_t CreateScannerAddress_Network_Pull(LLDContext* context, cf::Bytes* address, const char* vendor,
                                               const char* product, const char* location, const char* mac,
                                               char* bonjourName);
std::int32_t CreateScannerAddress_Network(LLDContext* context, cf::Bytes* address, const char* vendor,
                                          const char* product, const char* location, const char* mac);
std::uint8_t GetPropertyListInfoMain(LLDContext* context, const LLDParameterObject* parameterList);
// Whether the older selection files also list the scanner: 1 or 0.
std::uint8_t confirmPreviousSelect(LLDContext* context);
