#include "platform/launch/login_items.h"

#include <stdlib.h>
#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/cf/bundle.h"
#include "platform/launch/launch.h"

namespace launch {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

std::string resolved(const std::string& path) {
    std::error_code ec;
    const auto p = fs::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

// Key=value pairs of the [Desktop Entry] group, string escapes undone.
std::map<std::string, std::string> readEntry(const std::string& file) {
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    bool inGroup = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        if (!inGroup || line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        std::string value;
        const std::string raw = line.substr(eq + 1);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const char c = raw[++i];
            value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        }
        keys[line.substr(0, eq)] = value;
    }
    return keys;
}

}  // namespace

std::string autostartFolder() {
    const char* config = ::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/autostart";
    const char* home = ::getenv("HOME");
    return std::string(home ? home : "") + "/.config/autostart";
}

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
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == ' ' && i == 0) out += "\\s";
        else out += c;
    }
    return out;
}

bool insertLoginItem(const std::string& bundlePath, bool hide) {
    const auto bundle = cf::Bundle::open(bundlePath);
    const auto executable = bundle ? bundle->executablePath() : std::nullopt;
    if (!executable) return false;
    const std::string folder = autostartFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string name = fs::path(resolved(bundlePath)).filename().string();
    if (name.size() > 4 && name.ends_with(".app")) name.resize(name.size() - 4);
    std::string file = folder + "/" + name + ".desktop";
    for (int n = 1; fs::exists(file); ++n) file = folder + "/" + name + "-" + std::to_string(n) + ".desktop";
    const std::string exec = quoteExecArgument(resolved(*executable)) + " " + kLoginItemArgument;
    std::ofstream out(file, std::ios::trunc);
    out << "[Desktop Entry]\nType=Application\n"
        << "Name=" << escapeEntryValue(name) << "\n"
        << "Exec=" << escapeEntryValue(exec) << "\n"
        << kLoginItemBundleKey << "=" << escapeEntryValue(resolved(bundlePath)) << "\n"
        << kLoginItemHideKey << "=" << (hide ? "true" : "false") << "\n";
    out.flush();
    return static_cast<bool>(out);
}

std::vector<LoginItem> loginItemsSnapshot() {
    std::vector<LoginItem> items;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(autostartFolder(), ec)) {
        if (entry.path().extension() != ".desktop") continue;
        const auto keys = readEntry(entry.path().string());
        const auto path = keys.find(kLoginItemBundleKey);
        if (path == keys.end() || path->second.empty()) continue;
        LoginItem item;
        item.file = entry.path().string();
        item.path = resolved(path->second);
        item.name = keys.count("Name") ? keys.at("Name") : entry.path().stem().string();
        item.hide = keys.count(kLoginItemHideKey) && keys.at(kLoginItemHideKey) == "true";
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
