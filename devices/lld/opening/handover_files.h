// The file side of push-scan hand-over files, shared by the driver and the button plug-in: the
// USB file's writer, the names' stamps and the checked reader. The folder is world-writable, so
// the writer never follows or reuses a name that exists and the reader takes only regular files
// of at most 64 KiB owned by the user or by root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cf/value.h"

inline constexpr char kRMPSFileIDKey[] = "FileID";
inline constexpr char kRMPSFileID[] = "PelvaZR_PushScan";
inline constexpr char kRMPSVersionKey[] = "Version";
inline constexpr char kRMPSVersion[] = "1.0.0";
inline constexpr char kRMPSConnectionKey[] = "Connection";
inline constexpr char kRMPSConnectionUSB[] = "USB";
inline constexpr char kRMPSConnectionNetwork[] = "Network";
inline constexpr char kRMPSDeviceNameKey[] = "DeviceName";
inline constexpr char kRMPSPortNameKey[] = "PortName";
inline constexpr char kRMPSEventDataKey[] = "EventData";
inline constexpr char kRMPSBonjourNameKey[] = "BonjourName";
inline constexpr char kRMPSNameFormat[] = "RMPS.%Y%m%d%H%M%S.plist";
inline constexpr std::size_t kRMPSNameLength = 25;
inline constexpr std::size_t kRMPSMaxFileSize = 64 * 1024;
inline constexpr std::time_t kRMPSMaxAge = 60;

// The hand-over folder with its trailing "/": $QL_RMPS_FOLDER when it is an absolute path (tests
// and installations that keep their own), else "/tmp/".
std::string defaultHandOverFolder();

// Writes the USB hand-over file of a button event into `folder` (ending in "/") under the local
// time `now`: 0, or -1 with nothing left behind.
std::int32_t writeUSBHandOver(const std::string& folder, std::time_t now, const char* deviceName, long port,
                              const std::uint8_t* eventData, std::size_t eventLength);

// The stamp of a name "RMPS." 14 digits ".plist" as a local time, or -1.
std::time_t handOverStamp(std::string_view name);

// The file's property list, read through the checked descriptor so that a name swapped meanwhile
// cannot slip in. A file holding a NUL character is unusable for good and is removed.
std::optional<cf::Value> readHandOver(const std::string& path);
