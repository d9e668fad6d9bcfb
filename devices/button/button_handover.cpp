// Hand-over files of the button plug-in: the USB form that the driver reads when it opens the
// scanner next, written by the same rules as the driver's own writer, and the earlier reader that
// the plug-in carries without using it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "devices/button/button_plugin.h"
#include "platform/cf/plist.h"

namespace button {

namespace {

constexpr char kFileIDKey[] = "FileID";
constexpr char kFileID[] = "PelvaZR_PushScan";
constexpr char kVersionKey[] = "Version";
constexpr char kVersion[] = "1.0.0";
constexpr char kConnectionKey[] = "Connection";
constexpr char kConnectionUSB[] = "USB";
constexpr char kDeviceNameKey[] = "DeviceName";
constexpr char kPortNameKey[] = "PortName";
constexpr char kEventDataKey[] = "EventData";
constexpr char kNameFormat[] = "RMPS.%Y%m%d%H%M%S.plist";
constexpr std::size_t kNameLength = 25;
constexpr std::size_t kMaxXml = 8191;
constexpr std::size_t kMaxFileSize = 64 * 1024;
constexpr std::time_t kMaxAge = 60;

bool digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}
int number(std::string_view s) {
    int n = 0;
    for (char ch : s) n = n * 10 + (ch - '0');
    return n;
}

std::time_t stampOf(std::string_view name) {
    if (name.size() != kNameLength || name.substr(0, 5) != "RMPS." || name[19] != '.' || name.substr(20) != "plist" ||
        !digits(name.substr(5, 14)))
        return -1;
    std::tm tm{};
    tm.tm_year = number(name.substr(5, 4));
    tm.tm_mon = number(name.substr(9, 2));
    tm.tm_mday = number(name.substr(11, 2));
    tm.tm_hour = number(name.substr(13, 2));
    tm.tm_min = number(name.substr(15, 2));
    tm.tm_sec = number(name.substr(17, 2));
    if (tm.tm_year <= 1899 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 ||
        tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60)
        return -1;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// A regular file of at most 64 KiB owned by this user or root, read through the checked
// descriptor: the folder is shared by every user.
std::optional<cf::Value> readHandOver(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string text;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kMaxFileSize &&
                    (st.st_uid == ::geteuid() || st.st_uid == 0);
    if (ok) {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return cf::readPlist(text);
}

}  // namespace

std::string handOverFolder() {
    const char* folder = std::getenv("QL_RMPS_FOLDER");
    if (!folder || folder[0] != '/') return "/tmp/";
    std::string f = folder;
    if (f.back() != '/') f += '/';
    return f;
}

std::int32_t ButtonSaveRMPS(const char* deviceName, std::int32_t location, const std::uint8_t* eventRecord,
                            std::size_t length) {
    if (!deviceName || (!eventRecord && length)) return -1;
    try {
        cf::Dictionary d;
        d.set(kFileIDKey, kFileID);
        d.set(kVersionKey, kVersion);
        d.set(kConnectionKey, kConnectionUSB);
        d.set(kDeviceNameKey, deviceName);
        // Unsigned: a location on a bus above 127 has the top bit set, and the driver takes no sign.
        char port[16];
        std::snprintf(port, sizeof port, "%u", static_cast<std::uint32_t>(location));
        d.set(kPortNameKey, port);
        d.set(kEventDataKey, cf::Value::data(eventRecord, length));
        const auto xml = cf::writePlist(d);
        if (!xml || xml->size() > kMaxXml) return -1;

        const std::time_t now = wallNow();
        std::tm local{};
        char name[64];
        if (!::localtime_r(&now, &local) || std::strftime(name, sizeof name, kNameFormat, &local) == 0) return -1;
        const std::string path = handOverFolder() + name;
        // One file per name, never through a link placed in the shared folder.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return -1;
        // The user who scans must be able to remove a file that another process wrote.
        bool ok = ::fchmod(fd, 0666) == 0;
        std::size_t put = 0;
        while (ok && put < xml->size()) {
            const ssize_t n = ::write(fd, xml->data() + put, xml->size() - put);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ok = false;
            else put += static_cast<std::size_t>(n);
        }
        if (::close(fd) != 0) ok = false;
        if (!ok) {
            ::unlink(path.c_str());
            return -1;
        }
        return 0;
    } catch (...) {
        return -1;
    }
}

std::int32_t ButtonFindRMPS(const cf::Array& names, ButtonRMPSRecord* record) {
    if (!record) return -1;
    try {
        std::memset(record, 0, sizeof *record);
        const std::string folder = handOverFolder();
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return -1;
        std::vector<std::string> entries;
        while (const dirent* e = ::readdir(dir)) entries.emplace_back(e->d_name);
        ::closedir(dir);
        std::sort(entries.begin(), entries.end());
        const std::time_t now = wallNow();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            const std::time_t stamp = stampOf(*it);
            if (stamp == -1 || stamp > now || now - stamp >= kMaxAge) continue;
            const std::string path = folder + *it;
            const auto root = readHandOver(path);
            if (!root || root->kind() != cf::Kind::Dictionary) continue;
            const cf::Dictionary d = root->dictionary();
            if (d.get(kFileIDKey).kind() != cf::Kind::String || d.get(kFileIDKey).stringValue() != kFileID) continue;
            const cf::Value device = d.get(kDeviceNameKey);
            if (device.kind() != cf::Kind::String) continue;
            const std::string name = device.stringValue();
            bool listed = false;
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names.at(i).kind() == cf::Kind::String && names.at(i).stringValue() == name) listed = true;
            if (!listed || name.size() > kMaxDeviceName || path.size() >= sizeof record->path) continue;
            const cf::Value event = d.get(kEventDataKey);
            const cf::Value port = d.get(kPortNameKey);
            if (event.kind() != cf::Kind::Data || port.kind() != cf::Kind::String) continue;
            std::memcpy(record->path, path.c_str(), path.size() + 1);
            std::memcpy(record->deviceName, name.c_str(), name.size() + 1);
            const cf::Bytes& bytes = *event.data();
            std::memcpy(record->eventData, bytes.data(), std::min(bytes.size(), sizeof record->eventData));
            record->port = static_cast<std::uint32_t>(std::strtoul(port.stringValue().c_str(), nullptr, 10));
            return 0;
        }
        return -1;
    } catch (...) {
        return -1;
    }
}

}  // namespace button
