#include "selector/tools/loginitem_tool.h"

#include <plist/plist.h>

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/launch/login_items.h"
#include "platform/sys/sys.h"

namespace loginitem_tool {

namespace {

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The array of login items; null when the file is no dictionary or has none.
cf::Array itemsOf(const cf::Value& root) {
    const cf::Dictionary d = root.dictionary();
    return d ? d.get(kAutoLaunchedKey).array() : cf::Array::null();
}

std::string resolved(const std::string& path) {
    std::error_code ec;
    const auto p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

bool registered(const std::string& autostartFolder, const std::string& appPath) {
    const std::string wanted = resolved(appPath);
    for (const launch::LoginItem& item : launch::loginItemsIn(autostartFolder))
        if (item.path == wanted) return true;
    return false;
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
    // Root walks every user's folder: a FIFO must not stall it, a link must not point it elsewhere.
    const auto bytes = launch::readRegularFile(folder + "/" + name, kMaxPlistBytes);
    if (!bytes) return std::nullopt;
    return readPlistData(*bytes);
}

int addLoginItem(const std::string& autostartFolder, const std::string& appPath) {
    if (registered(autostartFolder, appPath)) return kNoErr;
    const auto bundle = cf::Bundle::open(appPath);
    if (!bundle || !bundle->executablePath()) return kFnfErr;
    return launch::insertLoginItemIn(autostartFolder, appPath, true) ? kNoErr : kIoErr;
}

int deleteThisAppFromLoginItem(const std::string& autostartFolder, const std::string& appPath) {
    const std::string wanted = resolved(appPath);
    int result = kNoErr;
    for (const launch::LoginItem& item : launch::loginItemsIn(autostartFolder))
        if (item.path == wanted && !launch::removeLoginItem(item)) result = kIoErr;
    return result;
}

int migrateLoginWindowFile(const std::string& preferencesFolder, const std::string& autostartFolder) {
    const auto root = readPlist(preferencesFolder, kLoginWindowFileName);
    if (!root) return 0;
    int written = 0;
    if (const cf::Array items = itemsOf(*root)) {
        for (const cf::Value& item : items) {
            const auto path = pathOf(item);
            if (!path || path->empty() || registered(autostartFolder, *path)) continue;
            const bool hide = item.dictionary().get(kHideKey).boolValue(false);
            if (launch::insertLoginItemIn(autostartFolder, *path, hide)) ++written;
        }
    }
    // Read once: set aside under another name, so that nothing of it is lost and a later run
    // does not bring back an item the user has removed since.
    const std::string from = preferencesFolder + "/" + kLoginWindowFileName;
    const std::string to = preferencesFolder + "/" + kMigratedFileName;
    ::rename(from.c_str(), to.c_str());
    return written;
}

int run(int argc, char** argv) {
    if (argc < 2) return 0;
    const std::string flags = argv[1];
    const std::string app = argv[argc - 1];
    const bool all = flags.find('a') != std::string::npos;
    const bool remove = flags.find('m') != std::string::npos;
    const bool add = flags.find('p') != std::string::npos;
    const auto handle = [&](const std::string& home, const std::string& autostart) {
        migrateLoginWindowFile(home + "/" + kPreferencesFolder, autostart);
        if (remove) deleteThisAppFromLoginItem(autostart, app);
        if (add) addLoginItem(autostart, app);
    };
    if (!all) {
        const std::string home = sys::homeFolder();
        if (!home.empty()) handle(home, launch::autostartFolder());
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
        // A user who never used a desktop gets no folders made; one whose old file is there does.
        asOwnerOf(st, [&] {
            if (isFolder(folder + "/" + kConfigFolder) || isFolder(folder + "/" + kPreferencesFolder))
                handle(folder, launch::autostartFolderOf(folder));
        });
    }
    ::closedir(dir);
    return 0;
}

}  // namespace loginitem_tool
