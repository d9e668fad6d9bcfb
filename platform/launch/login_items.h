// The user's login items: XDG autostart entries in $XDG_CONFIG_HOME/autostart (else
// ~/.config/autostart) that start a program bundle's executable with "--login-item". Entries are
// written whole or not at all (a temporary file renamed into place), private to the user (0600),
// and read only from regular files that are not links, so that a planted FIFO or link never
// stalls or misleads a reader that walks other users' folders.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launch {

inline constexpr char kLoginItemHideKey[] = "X-QL-HideOnLaunch";
inline constexpr char kLoginItemBundleKey[] = "X-QL-BundlePath";

struct LoginItem {
    std::string name;  // the bundle's name without ".app"
    std::string file;  // the .desktop file
    std::string path;  // the bundle, resolved
    bool hide = false;
    bool disabled = false;  // "Hidden=true": the user turned it off; the desktop does not start it
};

std::string autostartFolder();
// The autostart folder of a home folder whose owner's settings are not ours to read.
std::string autostartFolderOf(const std::string& home);

// Writes "<name>.desktop", or "<name>-<n>.desktop" when that file exists, into the folder (made
// 0700 where missing). False when the bundle has no executable or the file cannot be written.
bool insertLoginItem(const std::string& bundlePath, bool hide);
bool insertLoginItemIn(const std::string& folder, const std::string& bundlePath, bool hide);
// The entries of ours (those naming a bundle), in file-name order.
std::vector<LoginItem> loginItemsSnapshot();
std::vector<LoginItem> loginItemsIn(const std::string& folder);
bool removeLoginItem(const LoginItem& item);
// Removes every item of the bundle at `bundlePath`, compared without letter case as the
// original file system does; the number removed.
int removeLoginItemsOf(const std::string& bundlePath);

// One argument of an Exec line, quoted by the Desktop Entry rules ("%" doubled, reserved
// characters inside double quotes with '"', '`', '$' and '\' escaped).
std::string quoteExecArgument(std::string_view argument);
// A value of a desktop entry with its string escapes (\\, \n, \t, \r; a leading blank as \s).
std::string escapeEntryValue(std::string_view value);

// The [Desktop Entry] group of an entry's text, keys to values with the string escapes undone.
std::map<std::string, std::string> parseDesktopEntry(std::string_view text);
// The bytes of a regular file that is no link, opened without blocking; none for anything else or
// for more than `limit` bytes.
std::optional<std::string> readRegularFile(const std::string& path, std::size_t limit);

// Tests: called just before a new entry is renamed into place; false fails the write there.
void setBeforeRenameHook(std::function<bool()> hook);

}  // namespace launch
