// Text constants of the data source: its bundle identity, resource names, dictionary keys and the
// notification names it posts. Each text is spelled once, here.
#pragma once

#include <string_view>

namespace ds {

// The data source bundle's identifier ("TWAINID" of the controller's settings).
inline constexpr std::string_view kTWAINID = "com.pelva.quillora.twain-ds";

// The device-information list: resource "PelvaDevice" of type "QL1".
inline constexpr std::string_view kDevInfoResourceName = "PelvaDevice";
inline constexpr std::string_view kDevInfoResourceType = "QL1";

// Keys of the device-information list.
namespace devinfo {
inline constexpr std::string_view kIdentity = "IDENTITY";
inline constexpr std::string_view kDSName = "DSName";
inline constexpr std::string_view kMajorNum = "MajorNum";
inline constexpr std::string_view kMinorNum = "MinorNum";
inline constexpr std::string_view kVersion = "Version";
inline constexpr std::string_view kPath = "PATH";
inline constexpr std::string_view kInitPath = "InitPath";
inline constexpr std::string_view kPrefPath = "PrefPath";
inline constexpr std::string_view kSMPath = "SMPath";
inline constexpr std::string_view kLanguage = "Language";
inline constexpr std::string_view kFunction = "Function";
inline constexpr std::string_view kADF = "ADF";
inline constexpr std::string_view kNetwork = "Network";
inline constexpr std::string_view kLUNE = "LUNE";
inline constexpr std::string_view kBitDepth = "BitDepth";
inline constexpr std::string_view kModelYear = "ModelYear";
inline constexpr std::string_view kInterval = "Interval";
inline constexpr std::string_view kThreshold = "Threshold";
inline constexpr std::string_view kMaxHeight = "MaxHeight";
inline constexpr std::string_view kMaxWidth8 = "MaxWidth8";
inline constexpr std::string_view kMaxWidth16 = "MaxWidth16";
inline constexpr std::string_view kMaxScanSize = "MaxScanSize";
inline constexpr std::string_view kProfile = "PROFILE";
inline constexpr std::string_view kPaper = "Paper";
inline constexpr std::string_view kNega = "Nega";
inline constexpr std::string_view kPosi = "Posi";
inline constexpr std::string_view kDeviceName = "DeviceName";
inline constexpr std::string_view kDeviceNameForALM = "DeviceNameForALM";
}  // namespace devinfo

// The identity's fixed strings.
inline constexpr std::string_view kManufacturer = "PELVA";
inline constexpr std::string_view kProductFamily = "Quillora";

// Keys of the scan module's start dictionary.
namespace smstart {
inline constexpr std::string_view kInterface = "INTERFACE";
inline constexpr std::string_view kDeviceName = "DEVICE_NAME";
inline constexpr std::string_view kVersion = "VERSION";
inline constexpr std::string_view kPreference = "PREFERENCE";
inline constexpr std::string_view kInitXml2 = "INITXML2";
inline constexpr std::string_view kSMParam = "SMPARAM";
inline constexpr std::string_view kAppOverride = "APPOVERRIDE";
inline constexpr std::string_view kScanProgressRange = "SCAN_PROGRESS_RANGE";
}  // namespace smstart

// Preference folders made at open, below the home folder ("%@" in the system's wording).
inline constexpr std::string_view kPrefFolderMaker = "/Library/Preferences/Pelva";
inline constexpr std::string_view kPrefFolderProduct = "/Library/Preferences/Pelva/Quillora";
// The placeholder of "PrefPath" that stands for the home folder.
inline constexpr std::string_view kHomePlaceholder = "%@";

// Keys of the usage-log parameters.
namespace alm {
inline constexpr std::string_view kQLVersion = "QL_VERSION";
inline constexpr std::string_view kDeviceName = smstart::kDeviceName;  // the same key
inline constexpr std::string_view kTwainAppName = "TWAIN_APP_NAME";
inline constexpr std::string_view kLangId = "LANG_ID";
inline constexpr std::string_view kNoLangId = "none";
}  // namespace alm

// String tables of the bundle.
inline constexpr std::string_view kUserInterfaceTable = "UserInterface";

// Notifications the data source posts.
inline constexpr std::string_view kCancelScan = "Cancel_Scan";

}  // namespace ds
