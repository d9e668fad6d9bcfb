/*
 * Answers questions about paths for a file chooser-like caller and carries out two changes on
 * disk, removing an item and creating a folder. Checks on names work on the text of the path
 * alone, while the others ask the file system each time they are called. The disk and mount
 * queries read Linux kernel files whose locations sit in one process-wide settings object, which
 * the static setters can redirect and reset. Failures are reported as false or an empty string,
 * without a reason.
 */
#include "ui/controls/file_manager_ext.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "ui/controls/mount_info.h"

namespace {

constexpr const char* kDefaultMountInfo = "/proc/self/mountinfo";
constexpr const char* kDefaultSysBlock = "/sys/dev/block";

struct Settings {
    std::string mountInfo = kDefaultMountInfo;
    std::string sysBlock = kDefaultSysBlock;
    std::string startupVolume = "/";
};

Settings& settings() {
    // Created on first use and then shared by the whole process. It has no lock, so the setters
    // must not run while another thread is asking.
    static Settings s;
    return s;
}

// NSString's path components: "/" first for an absolute path, empty components dropped.
std::vector<std::string> pathComponents(const std::string& path) {
    std::vector<std::string> out;
    if (!path.empty() && path[0] == '/') out.emplace_back("/");
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        const std::size_t start = i;
        while (i < path.size() && path[i] != '/') ++i;
        // The length check drops the empty piece after a trailing slash: "/a//b/" gives "/", "a"
        // and "b".
        if (i > start) out.push_back(path.substr(start, i - start));
    }
    return out;
}

std::string lastComponent(const std::string& path) {
    auto c = pathComponents(path);
    return c.empty() ? std::string() : c.back();
}

// The extension of a name: after its last ".", none for a leading dot alone (".profile").
std::string extensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // The ".." test is needed because its last dot is at index 1 and would pass as an extension
    // separator. A name ending in a dot gives an empty extension.
    if (dot == std::string::npos || dot == 0 || name == "..") return {};
    return name.substr(dot + 1);
}

std::string lowered(std::string s) {
    for (char& c : s) {
        // Changes ASCII letters alone, whatever the locale, so the bytes of UTF-8 characters stay
        // intact.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Keeps removeFile inside its folder: a name with a slash, or "." or "..", would lead somewhere
// else or to the folder itself.
bool isOneComponent(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    // Read as a stream to the end, because files under /proc report a size of 0. A missing file
    // and an empty one both give an empty string.
    s << in.rdbuf();
    return s.str();
}

// The absolute, resolved form when it can be had; the path itself otherwise.
std::string resolved(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf)) return buf;
    return path;
}

std::optional<qlcommon::MountEntry> mountOf(const std::string& path) {
    // The mount table is read anew on each call, so later mounts are seen. The path is resolved
    // first because the table lists real locations, not symbolic links.
    return qlcommon::mountHolding(qlcommon::parseMountInfo(readFile(settings().mountInfo)), resolved(path));
}

// File-system magic numbers of the network file systems (statfs f_type).
bool isNetworkMagic(long type) {
    // Where long has 32 bits, a value such as 0xFF534D42 is negative and would be sign-extended by
    // a wider type; the mask leaves the same 32 bits to compare in each case.
    switch (static_cast<unsigned long>(type) & 0xFFFFFFFFul) {
    case 0x6969ul:      // NFS
    case 0x517Bul:      // SMB
    case 0xFF534D42ul:  // CIFS
    case 0xFE534D42ul:  // SMB2
    case 0x5346414Ful:  // AFS
    case 0x01021997ul:  // 9P
        return true;
    default: return false;
    }
}

// nftw has no context argument; removal runs on one thread at a time (the main thread).
thread_local bool gRemoveFailed = false;

int removeOne(const char* path, const struct stat*, int, struct FTW*) {
    // A failure is noted rather than returned, since a nonzero result would stop the walk. The
    // remaining entries are still removed and removeFile reads the flag afterwards.
    if (::remove(path) != 0) gRemoveFailed = true;
    return 0;
}

}  // namespace

// ---- settings

void FileManagerExtC1400::setMountInfoPath(std::string path) { settings().mountInfo = std::move(path); }
void FileManagerExtC1400::setSysBlockRoot(std::string path) { settings().sysBlock = std::move(path); }
void FileManagerExtC1400::setStartupVolumeName(std::string name) { settings().startupVolume = std::move(name); }
void FileManagerExtC1400::resetSettings() { settings() = Settings(); }

// ---- checks

bool FileManagerExtC1400::isPackage(const std::string& path) {
    // The name is lowered but the list entries are not, so an entry has to be in lower case to
    // match.
    const std::string ext = lowered(extensionOf(lastComponent(path)));
    for (auto p : kPackageExtensions) {
        if (ext == p) return true;
    }
    return false;
}

bool FileManagerExtC1400::isEnabledFile(const std::string& path, bool filesAllowed) {
    if (path.empty()) return false;
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder and a dangling link as
    // missing.
    if (::stat(path.c_str(), &st) != 0) return false;
    if (filesAllowed) return true;
    return S_ISDIR(st.st_mode) && !isPackage(path);
}

bool FileManagerExtC1400::isEnabledFile(const std::string& path, bool filesAllowed, bool readingSuffices) {
    return isEnabledFile(path, filesAllowed) && hasAccessRight(path, readingSuffices);
}

bool FileManagerExtC1400::hasAccessRight(const std::string& path, bool readingSuffices) {
    if (path.empty() || ::access(path.c_str(), R_OK) != 0) return false;
    return readingSuffices || ::access(path.c_str(), W_OK) == 0;
}

std::string FileManagerExtC1400::getParentFolderPath(const std::string& path) {
    if (path.empty()) return {};
    auto c = pathComponents(path);
    // A single component has no parent to cut off: "/" is its own parent, while a bare name such
    // as "a" gives an empty string. "/a/b/" goes on below and gives "/a".
    if (c.size() <= 1) return c.empty() || c[0] != "/" ? std::string() : std::string("/");
    c.pop_back();
    std::string out;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c[i] == "/") {
            out = "/";
            continue;
        }
        if (!out.empty() && out.back() != '/') out += '/';
        out += c[i];
    }
    return out;
}

bool FileManagerExtC1400::removeFile(const std::string& folder, const std::string& name) {
    if (folder.empty() || name.empty()) return false;
    if (!isEnabledFile(folder, false)) return false;
    if (!isOneComponent(name)) return false;
    const std::string target = folder + (folder.back() == '/' ? "" : "/") + name;
    struct stat st {};
    // lstat looks at the link itself, so a link to a folder goes to unlink and its target stays
    // untouched.
    if (::lstat(target.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return ::unlink(target.c_str()) == 0;
    // Depth first, links removed as links: nothing outside the folder is reached.
    gRemoveFailed = false;
    // FTW_DEPTH visits the contents before their folder, which remove needs because it refuses a
    // folder that is not empty. FTW_PHYS does not follow links. The 16 limits the folders held
    // open at once.
    if (::nftw(target.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS) != 0) return false;
    return !gRemoveFailed;
}

bool FileManagerExtC1400::isRemovableDisk(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    // Builds the kernel's entry for the device that holds the path, for example /sys/dev/block/8:1
    // for major 8, minor 1. The entry is a link into the device tree, which is why ".." below
    // leads from a partition to its disk.
    const std::string dev =
        settings().sysBlock + "/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    // A partition's attribute lies on its disk, one folder up.
    for (const char* rel : {"/removable", "/../removable"}) {
        const std::string text = readFile(dev + rel);
        // The first file with any content decides; where neither can be read, as for a file system
        // without a block device, the answer is false.
        if (!text.empty()) return text[0] == '1';
    }
    return false;
}

bool FileManagerExtC1400::isWritableCDPath(const std::string& path) {
    if (path.empty()) return false;
    return extensionOf(lastComponent(path)) == "fpbf";
}

bool FileManagerExtC1400::isSymbolicLinkPath(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
    return S_ISLNK(st.st_mode);
}

bool FileManagerExtC1400::isNetworkPath(const std::string& path) {
    if (path == "/Network") return true;
    if (path.empty()) return false;
    // Except for "/", the folder holding the item is examined, not the item, so the item itself
    // need not exist. A bare name has no parent here and gives false.
    const std::string item = path == "/" ? path : getParentFolderPath(path);
    if (item.empty()) return false;
    struct statfs fs {};
    if (::statfs(item.c_str(), &fs) != 0) return false;
    if (isNetworkMagic(static_cast<long>(fs.f_type))) return true;
    // FUSE and the rest are told apart only by the mount table's type.
    auto m = mountOf(item);
    return m && qlcommon::isNetworkFileSystemType(m->fsType);
}

bool FileManagerExtC1400::isMountPath(const std::string& path) {
    struct statfs fs {};
    if (path.empty() || ::statfs(path.c_str(), &fs) != 0) return false;
    auto m = mountOf(path);
    if (!m) return false;
    static constexpr std::string_view kDev = "/dev/";
    if (m->source.size() < kDev.size()) return false;
    // True for a source that is not a device node: "server:/export" gives true, "/dev/sda1" false.
    return m->source.compare(0, kDev.size(), kDev) != 0;
}

bool FileManagerExtC1400::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    std::string folder = path;
    if (path.back() != '/') {
        const std::string name = lastComponent(path);
        const std::string ext = extensionOf(name);
        // Cuts the extension together with its dot, so "/a/Movie.mov" creates "/a/Movie". A path
        // ending in a slash skips this and is used as it stands.
        if (!ext.empty()) folder = path.substr(0, path.size() - ext.size() - 1);
    }
    if (isEnabledFile(folder, false)) return true;
    // Creates the last level only; a missing parent, or a plain file of that name, makes it fail.
    if (::mkdir(folder.c_str(), 0755) != 0) return false;
    // The umask must not narrow the permissions; the group is the user's own, not the parent's.
    ::chmod(folder.c_str(), 0755);
    // An owner of -1 leaves the owner unchanged and sets the group alone.
    if (::chown(folder.c_str(), static_cast<uid_t>(-1), ::getegid()) != 0) {
        // Kept: the folder exists and is the user's; only its group is inherited.
    }
    return true;
}

// ---- display

std::string FileManagerExtC1400::displayFilePath(const std::string& path) {
    auto c = pathComponents(path);
    std::size_t first = 0;
    const bool onVolume = path.compare(0, 8, "/Volumes") == 0;
    if (onVolume) {
        // Skips "/" and "Volumes", so the volume's name comes first: "/Volumes/Disk/a" becomes
        // "Disk:a". Elsewhere the startup volume's name takes the place of "/", and with "Main"
        // set "/Users/x" becomes "Main:Users:x".
        first = 2;
    } else if (!c.empty() && c[0] == "/") {
        c[0] = settings().startupVolume;
    }
    std::string out;
    for (std::size_t i = first; i < c.size(); ++i) {
        if (i > first) out += ':';
        out += c[i];
    }
    return out;
}

std::string FileManagerExtC1400::makeDisplayFilePath(const std::string& path, bool filesAllowed) {
    // An empty result means the item is missing or not allowed, so the caller gets the check and
    // the text in one call.
    if (!isEnabledFile(path, filesAllowed)) return {};
    return displayFilePath(path);
}
