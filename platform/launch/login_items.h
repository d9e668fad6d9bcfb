// The user's login items: XDG autostart entries in $XDG_CONFIG_HOME/autostart (else
// ~/.config/autostart) that start a program bundle's executable with "--login-item".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launch {

inline constexpr char kLoginItemHideKey[] = "X-QL-HideOnLaunch";
inline constexpr char kLoginItemBundleKey[] = "X-QL-BundlePath";

struct LoginItem {
    std::string name;   // the bundle's name without ".app"
    std::string file;   // the .desktop file
    std::string path;   // the bundle, resolved
    bool hide = false;
};

std::string autostartFolder();

// Writes "<name>.desktop", or "<name>-<n>.desktop" when that file exists. False when the bundle
// has no executable or the file cannot be written.
bool insertLoginItem(const std::string& bundlePath, bool hide);
// The entries of ours (those naming a bundle), in file-name order.
std::vector<LoginItem> loginItemsSnapshot();
bool removeLoginItem(const LoginItem& item);
// Removes every item of the bundle at `bundlePath`, compared without letter case as the
// original file system does; the number removed.
int removeLoginItemsOf(const std::string& bundlePath);

// One argument of an Exec line, quoted by the Desktop Entry rules ("%" doubled, reserved
// characters inside double quotes with '"', '`', '$' and '\' escaped).
std::string quoteExecArgument(std::string_view argument);
// A value of a desktop entry with its string escapes (\\, \n, \t, \r; a leading blank as \s).
std::string escapeEntryValue(std::string_view value);

}  // namespace launch
