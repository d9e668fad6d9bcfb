// install_filemgr: the installer's file tool. Installs the setting file "PCVSelectorSetting.plist"
// that records where the launcher, the agent and the selector application live, leaves a newer
// installation alone, arranges for a superseded launcher to be removed, prints the recorded paths
// and starts or quits the suite through the launcher. Every system path goes through
// sys::systemPath.
#pragma once

#include <sys/types.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cf/value.h"

namespace install_filemgr {

inline constexpr char kSettingName[] = "PCVSelectorSetting";
inline constexpr char kRemoveSettingName[] = "PCVSRemoveSetting";
inline constexpr char kPlistType[] = "plist";
inline constexpr char kLibraryFolder[] = "/Library";
inline constexpr char kApplicationSupport[] = "/Library/Application Support";
inline constexpr char kPelvaSupport[] = "/Library/Application Support/Pelva";
inline constexpr char kInstallFolder[] = "/Library/Application Support/Pelva/KT Corvanel EX";
inline constexpr char kAppInfoKey[] = "AppInfo";
inline constexpr char kSelectorKey[] = "Selector";
inline constexpr char kAgentKey[] = "Agent";
inline constexpr char kMainKey[] = "Main";
inline constexpr char kAppPathKey[] = "AppPath";
// Nothing the group can write: the setting file decides what the message windows start.
inline constexpr mode_t kFolderMode = 0755;
inline constexpr mode_t kFileMode = 0644;

// The installed setting file and the removal note, as system paths (sys::systemPath resolves them).
std::string installedSettingPath();
std::string removalNotePath();

// The shipped setting file's content: the suite's install paths of suite_ids.h.
cf::Dictionary shippedSetting();

// -1 when the first is newer, 1 when the second is, 0 when equal or either is not three numbers
// of 0 to 99 joined by ".".
int CompareVersionStr(const std::string& first, const std::string& second);
// "-v500" .. "-v540" to their versions, anything else "0.0.0".
std::string packageVersionOf(const std::string& option);

// The file manager's operations. Owner and group: root's when run as root, else the running user's.
class PKTInstFileMgr {
public:
    // With kind false, only a folder that is not a package (bundle) counts.
    bool isEnabledFile(const std::string& path, bool kind) const;
    bool createDirectory(const std::string& path) const;
    int changeFilePermissions(const std::string& path) const;
    static uid_t ownerUid();
    static gid_t ownerGid();
};

// The "AppInfo"/"Selector"/"AppPath" of a setting file, or none.
std::optional<std::string> GetSelectorPath(const std::string& settingPath);
// Copies the file to the removal note (an existing note stays): 0, or -1 when the note cannot be
// written.
int CopySettingToTempFolder(const std::string& filePath, const PKTInstFileMgr& fileManager);

// Whether `path` (as the setting file names it) is an application of the suite that may be
// removed: absolute, without "." or ".." components, ending in ".app", not "/" nor a top-level
// folder, a real folder whose Contents/Info.plist bears one of the suite's identifiers.
bool isRemovableSuiteApplication(const std::string& path);
// Removes the folder tree without following any link; true when all of it went.
bool removeTree(const std::string& path);

// The command line (arguments after the program name); `shippedSetting` is the setting file in the
// tool's own bundle. Always 0.
int run(const std::vector<std::string>& args, const std::string& shippedSettingFile, std::ostream& out);

}  // namespace install_filemgr
