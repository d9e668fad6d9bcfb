#include "selector/tools/loginitem_tool.h"

#include <plist/plist.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/cf/plist.h"
#include "platform/sys/sys.h"

namespace loginitem_tool {

namespace {

std::function<int()>& beforeRenameHook() {
    static std::function<int()> hook;
    return hook;
}

int fileError(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return kFnfErr;
        case EACCES:
        case EPERM:
        case EROFS: return kPermErr;
        case ENOMEM: return kMemFullErr;
        default: return kIoErr;
    }
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

// The array of login items, made when `create` and missing; null when the file is no dictionary.
cf::Array itemsOf(const cf::Value& root, bool create) {
    const cf::Dictionary d = root.dictionary();
    if (!d) return cf::Array::null();
    cf::Array items = d.get(kAutoLaunchedKey).array();
    if (!items && create) {
        items = cf::Array();
        d.set(kAutoLaunchedKey, items);
    }
    return items;
}

std::optional<std::string> pathOf(const cf::Value& item) {
    const cf::Dictionary d = item.dictionary();
    if (!d) return std::nullopt;
    const cf::Value path = d.get(kPathKey);
    if (const std::string* s = path.string()) return *s;
    return std::nullopt;
}

// Runs `work` in a child process that has become the owner of the user folder before it touches
// anything in it: a link planted in the folder then only reaches what that user may write.
void asOwnerOf(const struct stat& folder, const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return;
    if (child == 0) {
        if (::geteuid() == 0) {
            const gid_t gid = folder.st_gid;
            if (::setgroups(1, &gid) != 0 || ::setgid(folder.st_gid) != 0 || ::setuid(folder.st_uid) != 0) ::_exit(1);
            if (::getuid() != folder.st_uid || ::geteuid() != folder.st_uid) ::_exit(1);
        } else if (folder.st_uid != ::geteuid()) {
            ::_exit(1);  // another user's folder: only root may act for its owner
        }
        work();
        std::fflush(nullptr);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

void setBeforeRenameHook(std::function<int()> hook) { beforeRenameHook() = std::move(hook); }

std::optional<cf::Value> readPlistData(std::string_view bytes) {
    if (bytes.size() > kMaxPlistBytes) return std::nullopt;
    constexpr std::string_view kBinaryMagic = "bplist00";
    if (bytes.substr(0, kBinaryMagic.size()) != kBinaryMagic) return cf::readPlist(bytes);
    // The binary form is turned into XML, so that one reader with all its checks builds the tree.
    plist_t root = nullptr;
    plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    if (!root) return std::nullopt;
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    if (!xml) return std::nullopt;
    const std::unique_ptr<char, void (*)(char*)> owner(xml, plist_to_xml_free);
    return cf::readPlist(std::string_view(xml, length));
}

std::optional<cf::Value> readPlist(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kMaxPlistBytes;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        ok = bytes.size() <= kMaxPlistBytes;
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return readPlistData(bytes);
}

int writePlist(const std::string& folder, const std::string& name, const cf::Value& plist) {
    std::optional<std::string> xml;
    try {
        xml = cf::writePlist(plist);
    } catch (const std::bad_alloc&) {
        return kMemFullErr;
    }
    if (!xml) return kParamErr;
    return makeFileWithData(folder, name, *xml);
}

int makeFileWithData(const std::string& folder, const std::string& name, std::string_view bytes) {
    // The old file is replaced only by a complete new one: deleting it first would lose every
    // login item on a crash or a full disk.
    const std::string path = folder + "/" + name;
    struct stat old {};
    const bool hadFile = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::string temp = folder + "/." + name + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fileError(errno);
    int result = kNoErr;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) result = fileError(errno);
    if (result == kNoErr) {
        if (hadFile) {
            ::fchmod(fd, old.st_mode & 07777);
            // Owner and group go back when they can; the data is written all the same.
            if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            }
        } else {
            ::fchmod(fd, 0644);
        }
    }
    if (::close(fd) != 0 && result == kNoErr) result = fileError(errno);
    if (result == kNoErr && beforeRenameHook()) result = beforeRenameHook()();
    if (result == kNoErr && ::rename(temp.c_str(), path.c_str()) != 0) result = fileError(errno);
    if (result != kNoErr) {
        ::unlink(temp.c_str());
        return result;
    }
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return kNoErr;
}

int addLoginItem(const std::string& preferencesFolder, const std::string& appPath) {
    struct stat st {};
    if (::stat((preferencesFolder + "/" + kLoginWindowFileName).c_str(), &st) != 0) return fileError(errno);
    const auto root = readPlist(preferencesFolder, kLoginWindowFileName);
    if (!root) return kNoErr;
    const cf::Array items = itemsOf(*root, true);
    if (!items) return kNoErr;
    for (const cf::Value& item : items)
        if (pathOf(item) == appPath) return kNoErr;
    cf::Dictionary item;
    item.set(kPathKey, appPath);
    item.set(kHideKey, true);
    items.push_back(item);
    return writePlist(preferencesFolder, kLoginWindowFileName, *root);
}

int deleteThisAppFromLoginItem(const std::string& preferencesFolder, const std::string& appPath) {
    const auto root = readPlist(preferencesFolder, kLoginWindowFileName);
    if (!root) return kNoErr;
    const cf::Array items = itemsOf(*root, false);
    if (!items) return kNoErr;
    bool removed = false;
    for (std::size_t i = items.size(); i-- > 0;)
        if (pathOf(items.at(i)) == appPath) {
            items.remove(i);
            removed = true;
        }
    return removed ? writePlist(preferencesFolder, kLoginWindowFileName, *root) : kNoErr;
}

int run(int argc, char** argv) {
    if (argc < 2) return 0;
    const std::string flags = argv[1];
    const std::string app = argv[argc - 1];
    const bool all = flags.find('a') != std::string::npos;
    const bool remove = flags.find('m') != std::string::npos;
    const bool add = flags.find('p') != std::string::npos;
    const auto handle = [&](const std::string& preferences) {
        if (remove) deleteThisAppFromLoginItem(preferences, app);
        if (add) addLoginItem(preferences, app);
    };
    if (!all) {
        const std::string home = sys::homeFolder();
        if (home.empty()) return 0;
        const std::string preferences = home + "/" + kPreferencesFolder;
        if (isFolder(preferences)) handle(preferences);
        return 0;
    }
    const std::string users = sys::systemPath(kUsersRoot);
    DIR* dir = ::opendir(users.c_str());
    if (!dir) return 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string folder = users + "/" + name;
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        asOwnerOf(st, [&] {
            const std::string preferences = folder + "/" + kPreferencesFolder;
            if (isFolder(preferences)) handle(preferences);
        });
    }
    ::closedir(dir);
    return 0;
}

}  // namespace loginitem_tool
