// The driver parameter list's take-over and the I/O-module choice: the device-table file, the two
// parameter files and the module record come from the list; a list without the module the
// connection needs falls back to the built-in module table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devices/lld/driver/lld_function_table.h"
#include "platform/cf/value.h"
#include "platform/plugin/plugin_loader.h"

struct LLDContext;

inline constexpr char kParamFennowKey[] = "FENNOW";
inline constexpr char kParamWledKey[] = "WLED";
inline constexpr char kParamLnrKey[] = "LNR";
inline constexpr char kParamUSBTwainKey[] = "USB_TWAIN";
inline constexpr char kParamUSBICAKey[] = "USB_ICA";
inline constexpr char kParamNetworkTwainKey[] = "ZRNP_TWAIN";
inline constexpr char kParamNetworkICAKey[] = "ZRNP_ICA";
inline constexpr char kParamSelectorTypeKey[] = "SELECTOR_TYPE";
inline constexpr char kScanInfoFile[] = "ScanInfo.plist";

// The built-in I/O modules (the table of the older driver generations).
struct BuiltInModule {
    bool network;
    bool imageCapture;
    const char* bundle;
    const char* factory;
    const char* interfaceID;
    const char* type;
};
inline constexpr BuiltInModule kBuiltInModules[] = {
    {true, true, "zrnp_09.plugin", "8C75114D-808E-46BF-9F60-D107843AC3C2", "848C3F1C-EE0F-4158-B6A5-0D8B7EFE7D2C",
     "7DC2CE61-CECA-4F27-B799-6B3CD58AA0C4"},
    {true, false, "zrnp_08_4.plugin", "77586508-79C9-4439-BFF6-A11C9499D752", "8138DB6F-6554-4630-9E01-1DBCFBC4887B",
     "7DC2CE61-CECA-4F27-B799-6B3CD58AA0C4"},
    {false, true, "qlusb_09.plugin", "0765CF6B-9C42-443A-BB36-9A402C782D08", "779B618C-7708-11D8-B2E6-000A95ACBD68",
     "8C1582EB-A2A3-4F4F-A0CC-FCE294DD7FA7"},
    {false, false, "qlusb_08_4.plugin", "88D60B13-6E84-479E-AD95-048B54100AA7", "779B618C-7708-11D8-B2E6-000A95ACBD68",
     "8C1582EB-A2A3-4F4F-A0CC-FCE294DD7FA7"},
};

// The driver bundle's resource folder, against which the list's relative paths resolve (the list
// may come as a dictionary without a folder), and the folder holding the plug-in bundles, where
// the built-in modules lie. Found from the driver's own executable unless set; "" restores that.
std::string driverResourcesFolder();
void setDriverResourcesFolder(std::string folder);
std::string builtInModuleFolder();

// A new module record from "Plugin", "Factory", "Interface" and "Type" (a missing key gives none;
// a relative "Plugin" resolves against the driver's resources): 0, -1 for no dictionary, 152
// without memory. Nothing is loaded.
inline constexpr std::int32_t kModuleNoMemory = 152;
std::int32_t getPluginInfo(const cf::Dictionary& entry, PlugInInfo** info);
std::int32_t getPluginInfo2(const char* factory, const char* interfaceID, const char* type, const char* path,
                            PlugInInfo** info);
// The built-in row for the context's connection and host into the system record's module.
std::int32_t iom_load_lower_compatibility(LLDContext* context);
// The module from the driver's own "ScanInfo.plist" (kind 0 "USB", 1 "ZRNP"): 0, or -1.
std::int32_t getPluginInfo_FromScanInfo(LLDContext* context, std::int32_t kind);
