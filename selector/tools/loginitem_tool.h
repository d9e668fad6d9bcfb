// loginitem_tool: adds or removes an application in the login window's "loginwindow.plist" of the
// current user, or of every user folder below the users' root at once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cf/value.h"

namespace loginitem_tool {

inline constexpr char kLoginWindowFileName[] = "loginwindow.plist";
inline constexpr char kAutoLaunchedKey[] = "AutoLaunchedApplicationDictionary";
inline constexpr char kPathKey[] = "Path";
inline constexpr char kHideKey[] = "Hide";
inline constexpr char kUsersRoot[] = "/home";
inline constexpr char kPreferencesFolder[] = "Library/Preferences";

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
// The file at <folder>/<name> read as above; none when missing, not a regular file or unreadable.
std::optional<cf::Value> readPlist(const std::string& folder, const std::string& name);
// Writes the list as XML over <folder>/<name>: 0, -50 when it cannot be turned into XML, or a
// file-system error; the old file stays whole on every failure.
int writePlist(const std::string& folder, const std::string& name, const cf::Value& plist);
// A temporary file in the folder, synced, with the old file's mode and owner, renamed over it.
int makeFileWithData(const std::string& folder, const std::string& name, std::string_view bytes);
int addLoginItem(const std::string& preferencesFolder, const std::string& appPath);
int deleteThisAppFromLoginItem(const std::string& preferencesFolder, const std::string& appPath);

// The command line: flag letters ("a", "m", "p") anywhere in the first argument, the application
// path last. Always 0.
int run(int argc, char** argv);

// Tests: called just before the new file is renamed over the old one; a non-zero answer fails the
// write there.
void setBeforeRenameHook(std::function<int()> hook);

}  // namespace loginitem_tool
