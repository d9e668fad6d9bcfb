#include "devices/lld/opening/push_scan_files.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/opening/selection_files.h"
#include "devices/lld/transport/os_depend.h"
#include "platform/cf/plist.h"

namespace {

std::mutex& settingsLock() {
    static std::mutex m;
    return m;
}
// Empty: the default folder.
std::string& folderSetting() {
    static std::string folder;
    return folder;
}
std::function<std::time_t()>& clockSetting() {
    static std::function<std::time_t()> now;
    return now;
}

std::time_t wallNow() {
    std::function<std::time_t()> now;
    {
        std::lock_guard<std::mutex> hold(settingsLock());
        now = clockSetting();
    }
    return now ? now() : std::time(nullptr);
}

// A whole unsigned 32-bit number in base 0 (decimal, "0x" hexadecimal or leading-0 octal).
bool portNumber(const std::string& text, std::uint32_t* out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || !end || *end != '\0' || v > UINT32_MAX) return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

bool copyText(char* out, std::size_t size, const std::string& text) {
    if (text.size() >= size || text.find('\0') != std::string::npos) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

std::optional<std::string> textOf(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}

enum class Take { No, Yes, PassOver };

// Whether a hand-over file is for one of the names and this connection; fills info when so.
Take takeFile(const cf::Dictionary& d, const cf::Array& names, RMPSInfo* info, std::uint8_t* bonjour,
              std::int32_t connection) {
    const auto device = textOf(d, kRMPSDeviceNameKey);
    if (!device) return Take::No;
    bool named = false;
    for (const cf::Value& n : names)
        if (const std::string* s = n.string(); s && namesScanner(*device, *s)) named = true;
    if (!named) return Take::No;
    if (!copyText(info->deviceName, sizeof info->deviceName, *device)) return Take::PassOver;
    const cf::Value eventValue = d.get(kRMPSEventDataKey);
    const cf::Bytes* event = eventValue.data();
    if (!event) return Take::PassOver;
    std::memcpy(info->eventData, event->data(), std::min(event->size(), sizeof info->eventData));
    const auto port = textOf(d, kRMPSPortNameKey);
    if (!port) return Take::PassOver;
    const cf::Value kind = d.get(kRMPSConnectionKey);
    if (kind.isNull()) return Take::Yes;
    const std::string* kindText = kind.string();
    if (!kindText || *kindText != kRMPSConnectionNetwork) {
        if (connection == 1 || !portNumber(*port, &info->port)) return Take::PassOver;
        return Take::Yes;
    }
    if (connection != 1 || !copyText(info->mac, sizeof info->mac, *port)) return Take::PassOver;
    const cf::Value b = d.get(kRMPSBonjourNameKey);
    if (!b.isNull()) {
        if (!b.string() || !copyText(info->bonjourName, sizeof info->bonjourName, *b.string())) return Take::PassOver;
        if (bonjour) *bonjour = 1;
    }
    return Take::Yes;
}

}  // namespace

std::string rmpsFolder() {
    std::lock_guard<std::mutex> hold(settingsLock());
    return folderSetting().empty() ? defaultHandOverFolder() : folderSetting();
}

void setRMPSFolder(std::string folder) {
    std::lock_guard<std::mutex> hold(settingsLock());
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folderSetting() = std::move(folder);
}

void setRMPSClock(std::function<std::time_t()> now) {
    std::lock_guard<std::mutex> hold(settingsLock());
    clockSetting() = std::move(now);
}

std::int32_t FindRMPS(const cf::Array& names, RMPSInfo* info, std::uint8_t* bonjourFlag, std::int32_t connection) {
    if (!info) return -1;
    std::memset(info, 0, sizeof *info);
    try {
        const std::string folder = rmpsFolder();
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return -1;
        std::vector<std::string> entries;
        while (const dirent* e = ::readdir(dir)) entries.emplace_back(e->d_name);
        ::closedir(dir);
        std::sort(entries.begin(), entries.end());

        std::time_t now = wallNow();
        std::tm local{};
        if (!::localtime_r(&now, &local)) return -1;
        local.tm_isdst = -1;
        now = std::mktime(&local);

        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            const std::time_t stamp = handOverStamp(*it);
            if (stamp == -1 || stamp > now || now - stamp >= kRMPSMaxAge) continue;
            const std::string path = folder + *it;
            if (path.size() >= sizeof info->path) continue;
            const auto root = readHandOver(path);
            if (!root) continue;
            const cf::Dictionary d = root->dictionary();
            const auto id = d ? textOf(d, kRMPSFileIDKey) : std::nullopt;
            if (!id || *id != kRMPSFileID) continue;
            RMPSInfo candidate{};
            std::uint8_t flag = 0;
            if (takeFile(d, names, &candidate, &flag, connection) != Take::Yes) continue;
            std::memcpy(candidate.path, path.c_str(), path.size() + 1);
            *info = candidate;
            if (flag && bonjourFlag) *bonjourFlag = 1;
            return 0;
        }
    } catch (...) {
    }
    std::memset(info, 0, sizeof *info);
    return -1;
}

void GetPushScanInfoFromRMPS(LLDContext** handle, std::uint32_t* port, char* mac) {
    LLDContext* c = handle ? *handle : nullptr;
    if (port) *port = 0;
    if (!c || !c->systemRecord || !c->modeFlags) return;
    _OS_Struct& os = *c->systemRecord;
    const bool network = c->modeFlags->network.load() != 0;
    if (network && mac) mac[0] = '\0';
    try {
        cf::Array names;
        names.push_back(selectionScannerName(c));
        RMPSInfo info{};
        if (FindRMPS(names, &info, &os.addressTextFlag, network ? 1 : 0) != 0) return;
        ::unlink(info.path);
        if (port) *port = info.port;
        if (network && mac) {
            std::memcpy(mac, info.mac, sizeof info.mac);
            os.pushFlag = 1;
        }
        static_assert(sizeof os.pushData > sizeof info.deviceName);
        std::memcpy(os.pushData, info.deviceName, sizeof info.deviceName);
        static_assert(sizeof os.addressText == sizeof info.bonjourName);
        std::memcpy(os.addressText, info.bonjourName, sizeof info.bonjourName);
    } catch (...) {
    }
}

extern "C" std::int32_t SaveRMPS_USB(const char* deviceName, long port, const std::uint8_t* eventData,
                                     std::size_t eventLength) noexcept {
    try {
        return writeUSBHandOver(rmpsFolder(), wallNow(), deviceName, port, eventData, eventLength);
    } catch (...) {
        return -1;
    }
}
