// Test support: the desktop's part at login. It reads the autostart folders by the XDG autostart
// rules and starts what they ask, so that tests see a login item started as a desktop starts it.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace launch::testing {

struct AutostartEntry {
    std::string file;
    std::vector<std::string> arguments;  // the Exec line, split and with its field codes gone
};

// The entries a desktop named `desktop` starts: the ".desktop" files of $XDG_CONFIG_HOME/autostart
// (else ~/.config/autostart) and of each folder of $XDG_CONFIG_DIRS (else /etc/xdg) below
// "autostart", the earlier folder winning for a file name; only Type=Application entries that
// are not Hidden=true, whose OnlyShowIn / NotShowIn admit the desktop and whose TryExec exists;
// in file-name order.
std::vector<AutostartEntry> autostartEntries(const std::string& desktop = "");

// Starts every entry's program with its arguments, no shell; the pids of those started.
std::vector<pid_t> runAutostart(const std::string& desktop = "");

// An Exec value (its string escapes already undone) as the Desktop Entry rules split it: blanks
// between arguments, double quotes around reserved characters with \", \`, \$ and \\ inside,
// "%%" for "%", and the field codes (%f, %U, ...) dropped.
std::vector<std::string> execArguments(std::string_view exec);

}  // namespace launch::testing
