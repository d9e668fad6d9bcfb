#include "twain_source/entry/ds_preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "platform/cf/plist.h"
#include "platform/sys/sys.h"
#include "twain_source/entry/ds_strings.h"

namespace ds {

namespace {

// Each reason once: the preferences are read for every setting of every scan.
void sayUnreadablePreferences(const std::string& reason) {
    static std::mutex lock;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> hold(lock);
    if (said.size() < 64 && said.insert(reason).second)
        std::fprintf(stderr, "twain_source: %s; the preferences' defaults are used\n", reason.c_str());
}

// Larger files are parsed every time: the source's lists are a few kilobytes.
constexpr std::size_t kKeptListBytes = 1 << 20;
constexpr std::size_t kKeptLists = 8;

struct ParsedList {
    std::string bytes;
    cf::Value value;
};

// The bytes of a regular file of at most kKeptListBytes; nullopt for anything else, which the
// plain reader then reads (and explains).
std::optional<std::string> smallFileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= kKeptListBytes) {
        bytes.emplace();
        bytes->resize(static_cast<std::size_t>(st.st_size) + 1);  // +1: a file grown since is seen
        std::size_t got = 0;
        while (got < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n < 0) bytes.reset();
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        if (bytes && got < bytes->size()) {
            bytes->resize(got);
        } else {
            bytes.reset();
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace

std::optional<cf::Value> readListFile(const std::string& path, std::string* error) {
    static std::mutex lock;
    static std::map<std::string, ParsedList> parsed;
    std::optional<std::string> bytes = smallFileBytes(path);
    if (!bytes) return cf::readPlistFile(path, error);
    {
        std::lock_guard<std::mutex> hold(lock);
        const auto it = parsed.find(path);
        if (it != parsed.end() && it->second.bytes == *bytes) return it->second.value;
    }
    std::string reason;
    auto value = cf::readPlist(*bytes, &reason);
    if (!value) {
        if (error) *error = path + ": " + reason;
        return std::nullopt;
    }
    std::lock_guard<std::mutex> hold(lock);
    if (parsed.size() >= kKeptLists && !parsed.count(path)) parsed.clear();
    parsed[path] = ParsedList{std::move(*bytes), *value};
    return value;
}

cf::Dictionary readPreferenceFile(const std::string& prefPath) {
    if (prefPath.empty()) return cf::Dictionary::null();
    std::string folder = prefPath;
    if (folder[0] == '~') folder = sys::homeFolder() + folder.substr(1);
    if (folder.back() != '/') folder += '/';
    const std::string path = folder + std::string(prefs::kPreferenceFile);
    std::string why;
    auto root = readListFile(path, &why);
    if (!root) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) sayUnreadablePreferences(why);
        return cf::Dictionary::null();
    }
    return root->dictionary();
}

}  // namespace ds
