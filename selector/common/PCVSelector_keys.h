// The selection file "PCVSelector.plist": its place below the home folder and its keys.
#pragma once

inline constexpr char kPCVSelectorFolderParent[] = "Library/Preferences/Pelva";
inline constexpr char kPCVSelectorFolder[] = "Library/Preferences/Pelva/Quillora";
inline constexpr char kPCVSelectorFileName[] = "PCVSelector.plist";
// Every read-modify-write of the file holds flock on this file of the same folder.
inline constexpr char kPCVSelectorLockName[] = "PCVSelector.plist.lock";
// A file that exists but cannot be read is kept under this name before it is replaced.
inline constexpr char kPCVSelectorBadName[] = "PCVSelector.plist.bad";

inline constexpr char kSelNSUEnableKey[] = "NSUEnable";
inline constexpr char kSelPCScanKey[] = "PCScan";
inline constexpr char kSelPanelScanKey[] = "PanelScan";
inline constexpr char kSelDataSourceKey[] = "Data Source";
inline constexpr char kSelDeviceKey[] = "Device";
inline constexpr char kSelListKey[] = "LIST";
inline constexpr char kSelIPKey[] = "IP";
inline constexpr char kSelMACKey[] = "MAC";
inline constexpr char kSelBonjourNameKey[] = "BonjourName";
inline constexpr char kSelNoPushScanKey[] = "NoPushScan";
inline constexpr char kSelLatestAccessKey[] = "LatestAccess";
inline constexpr char kSelEnableKey[] = "Enable";

inline constexpr char kSelNoIP[] = "0.0.0.0";
inline constexpr char kSelNoMAC[] = "00.00.00.00.00.00";
inline constexpr char kSelNoLatestAccess[] = "00000000000000000";
