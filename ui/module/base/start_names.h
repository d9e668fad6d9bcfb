// Keys, file names and notifications of the start settings and of the window-state files.
#pragma once

namespace uim::names {

// Start settings.
inline constexpr const char* kPreferencePath = "PreferencePath";
inline constexpr const char* kVersion = "Version";
// The v is lower case here, unlike in kVersion, and the text must be kept exactly so.
inline constexpr const char* kLLDversion = "LLDversion";
inline constexpr const char* kPortType = "PortType";
inline constexpr const char* kOpticalResolution = "OpticalResolution";
inline constexpr const char* kSleeve135 = "Sleeve135";
inline constexpr const char* kMount = "Mount";
inline constexpr const char* kSleeve120 = "Sleeve120";
// The text is all capitals although the constant's name is not.
inline constexpr const char* kAppOverride = "APPOVERRIDE";
// Capital letters, unlike the lower-case "x" and "y" of kFrameX and kFrameY below; the two sets of
// rectangle keys are different strings and cannot replace each other.
inline constexpr const char* kRectX = "X";
inline constexpr const char* kRectY = "Y";
inline constexpr const char* kRectW = "W";
inline constexpr const char* kRectH = "H";
// Ends in a slash, so a file name can follow directly; kColorProfilesFolder has none and needs a
// separator.
inline constexpr const char* kTempFolder = "temp/";
// Written with a space. kColorProfiles below is the same words without one, a key and not this
// folder name.
inline constexpr const char* kColorProfilesFolder = "Color Profiles";

// Model file.
inline constexpr const char* kHelpFileInfo = "HelpFileInfo";
// The text is the bare word, while kHelpPagePath and kHelpBundleID keep their "Help" prefix, so a
// text cannot be derived from its constant's name.
inline constexpr const char* kHelpPath = "Path";
inline constexpr const char* kHelpTitleKey = "TitleKey";
inline constexpr const char* kHelpBundleID = "HelpBundleID";
inline constexpr const char* kHelpPagePath = "HelpPagePath";
// The four anchors share the prefix "Anchor_" followed by capitals.
inline constexpr const char* kAnchorSet = "Anchor_SET";
inline constexpr const char* kAnchorAuto = "Anchor_AUTO";
inline constexpr const char* kAnchorBasic = "Anchor_BASIC";
inline constexpr const char* kAnchorAdvanced = "Anchor_ADVANCED";
inline constexpr const char* kManualInfoFile = "ManualInfoFile";
inline constexpr const char* kColorProfiles = "ColorProfiles";

// Connection texts.
inline constexpr const char* kPortUSB11 = "USB1.1";
inline constexpr const char* kPortUSB20 = "USB2.0";
inline constexpr const char* kPortLAN = "LAN";
// Contains the text of kPortLAN, so the two must be told apart by comparing whole strings, not by
// searching for "LAN".
inline constexpr const char* kPortWLAN = "Wireless LAN";
// The identifiers follow the order of the four texts above; a new connection needs an entry in
// both groups.
inline constexpr const char* kIdsPortUSB11 = "IDS_PORT_USB11";
inline constexpr const char* kIdsPortUSB20 = "IDS_PORT_USB20";
inline constexpr const char* kIdsPortLAN = "IDS_PORT_LAN";
inline constexpr const char* kIdsPortWLAN = "IDS_PORT_WLAN";

// Posted and observed at start.
inline constexpr const char* kSetShutOffLampTime = "Set_ShutOffLampTime";
// Differs from kSetShutOffLampTime only by the missing "Set_".
inline constexpr const char* kShutOffLampTime = "ShutOffLampTime";
inline constexpr const char* kGetDSBundleURLPost = "getDSBundleURLPost";
inline constexpr const char* kRemoveThumbnailImagePost = "removeThumbnailImagePost";

// The window-state files.
inline constexpr const char* kInitSettingFile = "InitSetting.xml";
inline constexpr const char* kPreferenceFile = "Preference.xml";
// Brings its own dot: appended to kPreferenceFile it gives "Preference.xml.sm".
inline constexpr const char* kBackupSuffix = ".sm";
inline constexpr const char* kStateMode = "Mode";
// Ends in the text of kStateMode, yet is a separate key.
inline constexpr const char* kStateBeforeMode = "BeforeMode";
inline constexpr const char* kStateMainWindow = "MainWindow";
inline constexpr const char* kStateCloseSelect = "CloseSelect";
inline constexpr const char* kStateShowChangeTabMessage = "ShowChangeTabMessage";
inline constexpr const char* kFrameX = "x";
inline constexpr const char* kFrameY = "y";
inline constexpr const char* kFrameWidth = "width";
inline constexpr const char* kFrameHeight = "height";
inline constexpr const char* kFrameHiddenWidth = "hiddenWidth";
inline constexpr const char* kFrameOldWindowRect = "oldWindowRect";
inline constexpr const char* kHasPreview = "HasPreview";
inline constexpr const char* kFilmMode = "FilmMode";
inline constexpr const char* kImageSource = "ImageSource";

// Backup and resume of the scan module's preview state.
inline constexpr const char* kScanModuleBackup2 = "ScanModule_Backup2";
// The closing 2 belongs to the name, here as in kScanModuleBackup2.
inline constexpr const char* kScanModuleResume2 = "ScanModule_Resume2";
inline constexpr const char* kSMResult = "SMResult";
inline constexpr const char* kBackupPath = "BackupPath";
inline constexpr const char* kResumePath = "ResumePath";

}  // namespace uim::names
