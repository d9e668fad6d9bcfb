#include "platform/launch/login_items.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>

#include "platform/cf/bundle.h"
#include "platform/launch/launch.h"

namespace launch {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// An entry of ours is a few hundred bytes; a larger file is no entry of ours.
constexpr std::size_t kMaxEntryBytes = 64 * 1024;

std::function<bool()>& beforeRenameHook() {
    static std::function<bool()> hook;
    return hook;
}

std::string resolved(const std::string& path) {
    std::error_code ec;
    const auto p = fs::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

// Makes the folder and its missing parents, each missing one 0700.
bool makeFolders(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (folder.has_parent_path() && folder.parent_path() != folder && !makeFolders(folder.parent_path())) return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A complete private file in the folder, renamed to the first free name of the list: never a
// half-written entry, never one written over another.
bool writeEntry(const std::string& folder, const std::vector<std::string>& names, std::string_view text) {
    std::string temp = folder + "/.login-item.XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && beforeRenameHook()) ok = beforeRenameHook()();
    bool placed = false;
    for (std::size_t i = 0; ok && !placed && i < names.size(); ++i) {
        const std::string target = folder + "/" + names[i];
        placed = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
        if (!placed && errno != EEXIST) ok = false;
    }
    if (!placed) {
        ::unlink(temp.c_str());
        return false;
    }
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

void setBeforeRenameHook(std::function<bool()> hook) { beforeRenameHook() = std::move(hook); }

std::optional<std::string> readRegularFile(const std::string& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= limit;
    std::string bytes;
    char buffer[16384];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        ok = bytes.size() <= limit;
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return bytes;
}

std::map<std::string, std::string> parseDesktopEntry(std::string_view text) {
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        if (!inGroup || line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        std::size_t from = eq + 1;
        while (from < line.size() && line[from] == ' ') ++from;
        std::string value;
        const std::string raw = line.substr(from);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const char c = raw[++i];
            value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        }
        // The first of a repeated key counts, as desktops read it.
        keys.emplace(std::move(key), std::move(value));
    }
    return keys;
}

std::string autostartFolder() {
    const char* config = ::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/autostart";
    const char* home = ::getenv("HOME");
    return autostartFolderOf(home ? home : "");
}

std::string autostartFolderOf(const std::string& home) { return home + "/.config/autostart"; }

std::string quoteExecArgument(std::string_view argument) {
    std::string percent;
    for (char c : argument) percent += c == '%' ? std::string("%%") : std::string(1, c);
    if (!percent.empty() && percent.find_first_of(kReserved) == std::string::npos) return percent;
    std::string quoted = "\"";
    for (char c : percent) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string escapeEntryValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == ' ' && i == 0)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

bool insertLoginItem(const std::string& bundlePath, bool hide) {
    return insertLoginItemIn(autostartFolder(), bundlePath, hide);
}

bool insertLoginItemIn(const std::string& folder, const std::string& bundlePath, bool hide) {
    const auto bundle = cf::Bundle::open(bundlePath);
    const auto executable = bundle ? bundle->executablePath() : std::nullopt;
    if (!executable || !makeFolders(folder)) return false;
    std::string name = fs::path(resolved(bundlePath)).filename().string();
    if (name.size() > 4 && name.ends_with(".app")) name.resize(name.size() - 4);
    const std::string exec = quoteExecArgument(resolved(*executable)) + " " + kLoginItemArgument;
    const std::string text = "[Desktop Entry]\nType=Application\nName=" + escapeEntryValue(name) +
                             "\nExec=" + escapeEntryValue(exec) + "\n" + kLoginItemBundleKey + "=" +
                             escapeEntryValue(resolved(bundlePath)) + "\n" + kLoginItemHideKey + "=" +
                             (hide ? "true" : "false") + "\n";
    std::vector<std::string> names = {name + ".desktop"};
    for (int n = 1; n <= 100; ++n) names.push_back(name + "-" + std::to_string(n) + ".desktop");
    return writeEntry(folder, names, text);
}

std::vector<LoginItem> loginItemsSnapshot() { return loginItemsIn(autostartFolder()); }

std::vector<LoginItem> loginItemsIn(const std::string& folder) {
    std::vector<LoginItem> items;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".desktop") continue;
        const auto text = readRegularFile(entry.path().string(), kMaxEntryBytes);
        if (!text) continue;
        const auto keys = parseDesktopEntry(*text);
        const auto path = keys.find(kLoginItemBundleKey);
        if (path == keys.end() || path->second.empty()) continue;
        LoginItem item;
        item.file = entry.path().string();
        item.path = resolved(path->second);
        item.name = keys.count("Name") ? keys.at("Name") : entry.path().stem().string();
        item.hide = keys.count(kLoginItemHideKey) && keys.at(kLoginItemHideKey) == "true";
        item.disabled = keys.count("Hidden") && keys.at("Hidden") == "true";
        items.push_back(std::move(item));
    }
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.file < b.file; });
    return items;
}

bool removeLoginItem(const LoginItem& item) {
    std::error_code ec;
    return fs::remove(item.file, ec);
}

int removeLoginItemsOf(const std::string& bundlePath) {
    const std::string wanted = resolved(bundlePath);
    int removed = 0;
    for (const auto& item : loginItemsSnapshot())
        if (::strcasecmp(item.path.c_str(), wanted.c_str()) == 0 && removeLoginItem(item)) ++removed;
    return removed;
}

}  // namespace launch
