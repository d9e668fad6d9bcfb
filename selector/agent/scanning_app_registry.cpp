/*
 * Looks up the application registered for a scanner model and starts it. The model name is checked
 * and turned into the path of a property list; that file is opened, checked and parsed, and the
 * path stored under the model's own key is tested before it is returned. A lookup step that fails
 * ends the search with a reason. The launch function repeats none of these tests, so its argument
 * should be a path the lookup returned.
 */
#include "selector/agent/scanning_app_registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/launch/launch.h"
#include "platform/sys/sys.h"

namespace {

// A null why is accepted, so callers can report a reason without testing the pointer.
bool fail(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

// The registry's bytes, read through the descriptor whose owner and mode were checked.
std::optional<std::string> readCheckedRegistry(const std::string& path, std::string* why) {
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps the
    // open from waiting on a FIFO that has no writer. The checks below use this descriptor, not
    // the path, so the file checked is the file read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        fail(why, path + ": " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fail(why, path + " is not a regular file");
    } else if (st.st_uid != 0 && st.st_uid != ::geteuid()) {
        fail(why, path + " belongs to another user");
    } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        // Tested before the buffer is allocated, so the file's size cannot ask for more than
        // kRegistryFileMax bytes.
        fail(why, path + " is writable by group or others");
    } else if (static_cast<std::uint64_t>(st.st_size) > kRegistryFileMax) {
        fail(why, path + " is too large");
    } else {
        std::string text(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // The file may have shrunk since fstat; the zero bytes that were never filled are cut off.
        text.resize(got);
        bytes = std::move(text);
    }
    ::close(fd);
    return bytes;
}

// Compares whole parts between slashes: "/a/../b" fails at its second part, while "/a/b..c"
// passes. Empty parts from doubled or final slashes are accepted.
bool plainAbsolutePath(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    std::size_t at = 1;
    // at may equal the size, for "/" or after a final slash; the part is then empty and the loop
    // ends at the missing slash.
    while (at <= path.size()) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string part = path.substr(at, end - at);
        if (part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return true;
}

}  // namespace

// No slash is allowed, so the model stays within one file name. The ranges are spelled out to keep
// the result independent of the locale.
bool validRegistryModel(const std::string& model) {
    if (model.empty() || model.size() > kRegistryModelMax || model.front() == '.') return false;
    for (const char c : model) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::string> scanningAppRegistryPath(const std::string& model) {
    if (!validRegistryModel(model)) return std::nullopt;
    std::string path = std::string(kScanningAppPrefsFolder) + kScanningAppPrefsPrefix;
    // Different models can share a file: "SIM NET1" and "sim_net1" both end in "sim_net1.plist".
    // The entry inside is therefore looked up by the unchanged model.
    for (const char c : model) path += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    path += ".plist";
    // Done before systemPath adds the root, so blanks in the root itself are kept.
    for (char& c : path)
        if (c == ' ') c = '_';
    return sys::systemPath(path);
}

std::optional<std::string> scanningApplicationPath(const std::string& model, std::string* why) {
    const auto path = scanningAppRegistryPath(model);
    if (!path) {
        fail(why, "model \"" + model + "\" is not a registry name");
        return std::nullopt;
    }
    const auto bytes = readCheckedRegistry(*path, why);
    if (!bytes) return std::nullopt;
    const auto root = cf::readPlist(*bytes);
    // Each step falls back to a null dictionary or an empty value, so an unreadable list, a
    // missing entry and a path that is not text all end at the one test below.
    const cf::Dictionary registry = root ? root->dictionary() : cf::Dictionary::null();
    const cf::Dictionary entry = registry ? registry.get(model).dictionary() : cf::Dictionary::null();
    const cf::Value appPathValue = entry ? entry.get(kScanningAppPathKey) : cf::Value();
    const std::string* appPath = appPathValue.string();
    if (!appPath) {
        fail(why, *path + " names no application for " + model);
        return std::nullopt;
    }
    if (!plainAbsolutePath(*appPath)) {
        fail(why, "\"" + *appPath + "\" is not a plain absolute path");
        return std::nullopt;
    }
    struct stat st {};
    // stat follows links, so a link to a bundle's folder is accepted too.
    if (::stat(appPath->c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !cf::Bundle::open(*appPath)) {
        fail(why, "\"" + *appPath + "\" is no application bundle");
        return std::nullopt;
    }
    return *appPath;
}

bool launchScanningApplication(const std::string& appPath) { return launch::open(appPath, 0, std::nullopt) == 0; }
