// loginitem_tool: adds or removes an application's login item, an XDG autostart entry
// (platform/launch), for the current user or for every user folder below the users' root at once.
// A "loginwindow.plist" that the tool kept in <home>/Library/Preferences before is read once: its
// items become autostart entries and the file is set aside.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cf/value.h"

namespace loginitem_tool {

inline constexpr char kLoginWindowFileName[] = "loginwindow.plist";
// The name the old file keeps once its items are autostart entries.
inline constexpr char kMigratedFileName[] = "loginwindow.plist.migrated";
inline constexpr char kAutoLaunchedKey[] = "AutoLaunchedApplicationDictionary";
inline constexpr char kPathKey[] = "Path";
inline constexpr char kHideKey[] = "Hide";
inline constexpr char kUsersRoot[] = "/home";
inline constexpr char kPreferencesFolder[] = "Library/Preferences";
// A user folder with this folder is one whose owner has used a desktop.
inline constexpr char kConfigFolder[] = ".config";

// Results (the file-system errors of the original platform).
inline constexpr int kNoErr = 0;
inline constexpr int kIoErr = -36;
inline constexpr int kFnfErr = -43;
inline constexpr int kParamErr = -50;
inline constexpr int kPermErr = -54;
inline constexpr int kMemFullErr = -108;
// A file larger than this is no login-window file.
inline constexpr std::size_t kMaxPlistBytes = 16 * 1024 * 1024;

// A property list in XML or binary form; none when it is neither or malformed.
std::optional<cf::Value> readPlistData(std::string_view bytes);
// The file at <folder>/<name> read as above; none when missing, a link, not a regular file or
// unreadable. The open never blocks, so a FIFO planted there cannot stall the caller.
std::optional<cf::Value> readPlist(const std::string& folder, const std::string& name);

// The application's entry in the autostart folder, hidden when opened; nothing changes when an
// entry of the same path is there already (also one the user turned off). 0, -43 when the
// application has no executable, or -36 when the entry cannot be written.
int addLoginItem(const std::string& autostartFolder, const std::string& appPath);
// Removes every entry of the application's exact path: 0 or -36.
int deleteThisAppFromLoginItem(const std::string& autostartFolder, const std::string& appPath);
// Moves the items of <preferencesFolder>/loginwindow.plist into the autostart folder (those not
// there already, keeping their "Hide"), then renames the file to loginwindow.plist.migrated. A
// missing, planted or unreadable file is left alone. The number of entries written.
int migrateLoginWindowFile(const std::string& preferencesFolder, const std::string& autostartFolder);

// The command line: flag letters ("a", "m", "p") anywhere in the first argument, the application
// path last. Always 0.
int run(int argc, char** argv);

}  // namespace loginitem_tool
