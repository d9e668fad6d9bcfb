/*
 * Turns a button event into a property-list file whose name carries the local time, and takes such
 * files back in. The writer builds the whole document in memory before it creates the file, and
 * removes the file again if a later step fails. The stamp parser reverses the writer's name
 * format, so the two must change together. The reader checks the path, then the opened descriptor,
 * and parses only a complete read.
 */
#include "devices/lld/opening/handover_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/cf/plist.h"

namespace {

// The most a hand-over document may take, as its readers expect.
constexpr std::size_t kMaxXml = 8191;

// True for an empty view as well, so the caller has to settle the length first.
bool digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Has no overflow or character check: it relies on digits() having passed and on fields of at most
// four digits.
int number(std::string_view s) {
    int n = 0;
    for (char ch : s) n = n * 10 + (ch - '0');
    return n;
}

}  // namespace

std::string defaultHandOverFolder() {
    const char* folder = std::getenv("QL_RMPS_FOLDER");
    // An unset, empty or relative value falls back to /tmp/. The trailing slash matters because
    // the writer appends the file name directly.
    if (!folder || folder[0] != '/') return "/tmp/";
    std::string f = folder;
    if (f.back() != '/') f += '/';
    return f;
}

std::int32_t writeUSBHandOver(const std::string& folder, std::time_t now, const char* deviceName, long port,
                              const std::uint8_t* eventData, std::size_t eventLength) {
    // A null eventData is accepted only with length 0, which gives an empty data value.
    if (!deviceName || (!eventData && eventLength)) return -1;
    try {
        cf::Dictionary d;
        d.set(kRMPSFileIDKey, kRMPSFileID);
        d.set(kRMPSVersionKey, kRMPSVersion);
        d.set(kRMPSConnectionKey, kRMPSConnectionUSB);
        d.set(kRMPSDeviceNameKey, deviceName);
        // Not std::to_string: its digit table is a unique symbol that would keep a bundle loaded.
        char portText[24];
        std::snprintf(portText, sizeof portText, "%ld", port);
        d.set(kRMPSPortNameKey, portText);
        d.set(kRMPSEventDataKey, cf::Value::data(eventData, eventLength));
        const auto xml = cf::writePlist(d);
        if (!xml || xml->size() > kMaxXml) return -1;

        std::tm local{};
        char name[64];
        if (!::localtime_r(&now, &local) || std::strftime(name, sizeof name, kRMPSNameFormat, &local) == 0) return -1;
        const std::string path = folder + name;
        // One file per name; never through a link another user placed in the shared folder.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return -1;
        // Another user's driver must be able to remove the file it takes.
        bool ok = ::fchmod(fd, 0666) == 0;
        std::size_t put = 0;
        // A write may take only part of the data, so put tracks the progress; an interrupted call
        // is repeated, and a return of 0 counts as failure.
        while (ok && put < xml->size()) {
            const ssize_t n = ::write(fd, xml->data() + put, xml->size() - put);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                ok = false;
            else
                put += static_cast<std::size_t>(n);
        }
        // Close can report a delayed write error, so its result also decides whether the file
        // stays.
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

std::time_t handOverStamp(std::string_view name) {
    // The length test comes first and keeps every index below in range: 5 + 14 + 1 + 5 = 25.
    if (name.size() != kRMPSNameLength || name.substr(0, 5) != "RMPS." || name[19] != '.' ||
        name.substr(20) != "plist" || !digits(name.substr(5, 14)))
        return -1;
    std::tm tm{};
    tm.tm_year = number(name.substr(5, 4));
    tm.tm_mon = number(name.substr(9, 2));
    tm.tm_mday = number(name.substr(11, 2));
    tm.tm_hour = number(name.substr(13, 2));
    tm.tm_min = number(name.substr(15, 2));
    tm.tm_sec = number(name.substr(17, 2));
    if (tm.tm_year <= 1899 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 60)
        return -1;
    // struct tm counts years from 1900 and months from 0, so month 03 becomes 2.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // The name holds no daylight-saving mark; -1 lets mktime work it out for that local time.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::optional<cf::Value> readHandOver(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // O_NONBLOCK keeps the open from hanging if the name has become a FIFO since lstat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<cf::Value> result;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<std::size_t>(st.st_size) <= kRMPSMaxFileSize && (st.st_uid == ::getuid() || st.st_uid == 0)) {
        std::string text(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // A file that shrank after fstat ends the loop early and yields no value.
        if (got == text.size()) {
            // Such a file can never be read; left in place it would be tried again at every open
            // within its age.
            if (cf::holdsNulCharacter(text))
                ::unlink(path.c_str());
            else
                result = cf::readPlist(text);
        }
    }
    ::close(fd);
    return result;
}
