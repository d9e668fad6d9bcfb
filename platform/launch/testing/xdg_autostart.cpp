/*
 * Works out which desktop entries start at login and starts them. Folders are gathered in order of
 * precedence, the first entry of each file name is read and filtered, its Exec value is split into
 * arguments, and the program is spawned with the current environment. XDG_CONFIG_DIRS and PATH are
 * read anew on each call, so a test can change them between calls.
 */
#include "platform/launch/testing/xdg_autostart.h"

#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/launch/login_items.h"

extern char** environ;

namespace launch::testing {

namespace {

namespace fs = std::filesystem;

// The user's folder comes first because autostartEntries lets the earliest folder win. Empty and
// relative items are dropped: "/a:b::/c" adds /a/autostart and /c/autostart.
std::vector<std::string> configFolders() {
    std::vector<std::string> folders = {autostartFolder()};
    const char* dirs = ::getenv("XDG_CONFIG_DIRS");
    std::stringstream list(dirs != nullptr && dirs[0] != '\0' ? dirs : "/etc/xdg");
    for (std::string dir; std::getline(list, dir, ':');)
        if (!dir.empty() && dir[0] == '/') folders.push_back(dir + "/autostart");
    return folders;
}

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream s(list);
    for (std::string item; std::getline(s, item, ';');)
        if (!item.empty()) out.push_back(item);
    return out;
}

bool onPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = ::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// A missing key reads as an empty string, so an entry without Type is refused and one without
// TryExec passes. With an empty desktop name, an OnlyShowIn list with any item in it refuses the
// entry.
bool admitted(const std::map<std::string, std::string>& keys, const std::string& desktop) {
    const auto value = [&](const char* key) { return keys.count(key) ? keys.at(key) : std::string(); };
    if (value("Type") != "Application" || value("Hidden") == "true") return false;
    const auto only = split(value("OnlyShowIn")), not_ = split(value("NotShowIn"));
    if (!only.empty() && std::find(only.begin(), only.end(), desktop) == only.end()) return false;
    if (std::find(not_.begin(), not_.end(), desktop) != not_.end()) return false;
    const std::string tryExec = value("TryExec");
    return tryExec.empty() || onPath(tryExec);
}

}  // namespace

// For example, app "" %U "a b"%% gives three arguments: app, an empty one kept for its quotes, and
// a b%. The %U adds no text and sets no flag, so finish() drops it.
std::vector<std::string> execArguments(std::string_view exec) {
    std::vector<std::string> args;
    std::string current;
    // An argument is kept when it has any text or quotes; one of field codes alone goes.
    bool literal = false, quoted = false;
    const auto finish = [&] {
        if (literal) args.push_back(current);
        current.clear();
        literal = false;
    };
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == '%' && i + 1 < exec.size()) {
            // Field codes come after the quoting: "%%" is a "%"; every other code stands for
            // nothing at login.
            if (exec[++i] == '%') {
                current += '%';
                literal = true;
            }
        } else if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < exec.size())
                current += exec[++i];
            else
                current += c;
        } else if (c == ' ' || c == '\t') {
            finish();
        } else if (c == '"') {
            quoted = literal = true;
        } else {
            current += c;
            literal = true;
        }
    }
    finish();
    return args;
}

std::vector<AutostartEntry> autostartEntries(const std::string& desktop) {
    std::map<std::string, AutostartEntry> byName;
    std::map<std::string, bool> seen;
    for (const std::string& folder : configFolders()) {
        std::error_code ec;
        // With the error code passed in, a folder that can't be opened gives an empty range
        // instead of an exception.
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".desktop" || seen.count(name)) continue;
            // The name is marked before the file is read or judged, so a user's entry with
            // Hidden=true also switches off the system's entry of that name.
            seen[name] = true;  // an earlier folder's entry of this name hides the later ones
            const auto text = readRegularFile(entry.path().string(), 64 * 1024);
            if (!text) continue;
            const auto keys = parseDesktopEntry(*text);
            if (!admitted(keys, desktop) || !keys.count("Exec")) continue;
            AutostartEntry e{entry.path().string(), execArguments(keys.at("Exec"))};
            if (!e.arguments.empty()) byName[name] = std::move(e);
        }
    }
    std::vector<AutostartEntry> entries;
    for (auto& [name, e] : byName) entries.push_back(std::move(e));
    return entries;
}

std::vector<pid_t> runAutostart(const std::string& desktop) {
    std::vector<pid_t> pids;
    for (const AutostartEntry& e : autostartEntries(desktop)) {
        std::vector<char*> argv;
        // The pointers lead into e.arguments, which outlives the spawn call; the list must end
        // with a null pointer.
        for (const auto& a : e.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        // A program that can't be started is left out and the rest still run. Nothing here waits
        // for the children.
        if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) pids.push_back(pid);
    }
    return pids;
}

}  // namespace launch::testing
