/*
 * Turns two property lists on disk into plain values: settings and paths from the message info
 * dictionary, and texts from the selector's settings file. A caller reads a dictionary or a
 * SelectorSettings first and passes it to the lookup functions, which hold no state between calls.
 * A value that is absent or of another type comes back as 0 or nullopt, so callers have no
 * separate error path. The state shared between calls is the override path, which its mutex
 * guards.
 */
#include "ui/module/scantime/messages/mes_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "platform/cf/plist.h"
#include "platform/sys/sys.h"
#include "ui/module/base/uim_bundle.h"

namespace mes {

namespace {

std::mutex gOverrideLock;
std::optional<std::string> gOverride;

// A number outside the 32-bit range counts as 0, just like a value that is no number. A plain cast
// could turn 4294967297 into 1 and so select a setting that the file does not name.
std::int32_t integer(const cf::Value& v) {
    if (!v.isNumber()) return 0;
    const std::int64_t n = v.intValue();
    return n < INT32_MIN || n > INT32_MAX ? 0 : static_cast<std::int32_t>(n);
}

std::optional<std::string> systemPathOf(const cf::Dictionary& info, const char* key) {
    if (!info) return std::nullopt;
    const cf::Value value = info.get(key);
    const std::string* text = value.string();
    if (!text || text->empty()) return std::nullopt;
    return sys::systemPath(*text);
}

}  // namespace

cf::Dictionary readMessageInfoFile(const std::string& path) {
    const auto root = cf::readPlistFile(path);
    cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
    return d ? d : cf::Dictionary();
}

cf::Dictionary readMessageInfo() {
    {
        // The lock stays held while the file is read, so a change of the override waits for a read
        // that has begun.
        std::lock_guard<std::mutex> hold(gOverrideLock);
        if (gOverride) return readMessageInfoFile(*gOverride);
    }
    const auto bundle = uim::frameworkBundle();
    const auto path = bundle ? bundle->resourcePath(kMessageInfoName, kMessageInfoType) : std::nullopt;
    return path ? readMessageInfoFile(*path) : cf::Dictionary();
}

void setMessageInfoPathForTesting(std::optional<std::string> path) {
    std::lock_guard<std::mutex> hold(gOverrideLock);
    gOverride = std::move(path);
}

MessageSettings messageSettings(const cf::Dictionary& info, std::int32_t messageId) {
    MessageSettings s;
    if (!info) return s;
    s.messageType = integer(info.get(kMessageType));
    // Entries are keyed by the decimal id, so message 1205 looks up "1205" and -1 looks up "-1".
    // The message type sits at the top level and applies to all messages.
    const cf::Dictionary entry = info.get(std::to_string(messageId)).dictionary();
    if (entry) {
        s.cancelButton = integer(entry.get(kCancelButton));
        s.alertStyle = integer(entry.get(kAlertStyle));
    }
    return s;
}

std::optional<std::string> launchAppPath(const cf::Dictionary& info) { return systemPathOf(info, kLaunchApp); }

std::optional<std::string> selectorSettingPath(const cf::Dictionary& info) {
    return systemPathOf(info, kPCVSelectorSetting);
}

SelectorSettings readSelectorSettings(const std::string& path) {
    SelectorSettings s;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    const auto root = cf::readPlistFile(path);
    const cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
    if (!d) return s;
    s.root = d;
    const bool owned = st.st_uid == ::getuid() || st.st_uid == 0;
    // For a file of the user, mode 0644 gives Read, while 0664 and 0646 give Untrusted. The root
    // is filled in both cases; selectorValue is where the state is enforced.
    s.state = owned && !(st.st_mode & (S_IWGRP | S_IWOTH)) ? SelectorSettings::State::Read
                                                           : SelectorSettings::State::Untrusted;
    return s;
}

std::optional<std::string> selectorValue(const SelectorSettings& settings, const char* key) {
    if (settings.state != SelectorSettings::State::Read || !settings.root) return std::nullopt;
    const cf::Dictionary appInfo = settings.root.get(kAppInfo).dictionary();
    const cf::Dictionary selector = appInfo ? appInfo.get(kSelector).dictionary() : cf::Dictionary::null();
    const cf::Value value = selector ? selector.get(key) : cf::Value();
    const std::string* text = value.string();
    if (!text || text->empty()) return std::nullopt;
    return *text;
}

bool isStartableBundle(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    // Checks the components one by one: "/a/../b" yields "a", then stops at "..". After the last
    // slash find returns npos, which min turns into the length. Empty components, as in "/a//b" or
    // after a trailing slash, are let through.
    std::size_t start = 1;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part(path.data() + start, end - start);
        if (part == "." || part == "..") return false;
        start = end + 1;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return ::stat((path + "/Contents/Info.plist").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace mes
