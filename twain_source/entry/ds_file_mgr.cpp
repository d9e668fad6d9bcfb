#include "twain_source/entry/ds_file_mgr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>

#include "scan_module/files/temporary_folder.h"

namespace {

// Folder extensions the desktop treats as packages (opened as one item, not browsed into).
constexpr std::array<std::string_view, 4> kPackageExtensions = {"app", "bundle", "plugin", "framework"};

std::string_view lastComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Position of the extension's dot in the last component, npos when there is none. A leading dot
// names a hidden item, not an extension.
std::size_t extensionDot(std::string_view path) {
    auto slash = path.rfind('/');
    std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    auto dot = path.rfind('.');
    if (dot == std::string_view::npos || dot <= start) return std::string_view::npos;
    return dot;
}

bool isPackage(std::string_view path) {
    std::string_view name = lastComponent(path);
    auto dot = extensionDot(name);
    if (dot == std::string_view::npos) return false;
    std::string_view ext = name.substr(dot + 1);
    for (auto e : kPackageExtensions)
        if (ext == e) return true;
    return false;
}

void giveToCurrentUser(const std::string& path) {
    // The caller already owns what it made; failing here changes nothing that matters.
    if (chown(path.c_str(), geteuid(), getegid()) != 0) {
    }
}

}  // namespace

bool DSFileMgr_KV582N_180100::isEnabledFile(std::string_view path, std::uint8_t kind) const {
    if (path.empty()) return false;
    struct stat st {};
    if (stat(std::string(path).c_str(), &st) != 0) return false;
    if (kind != 0) return true;
    return S_ISDIR(st.st_mode) && !isPackage(path);
}

bool DSFileMgr_KV582N_180100::createDirectory(std::string_view path, std::uint8_t kind) const {
    if (path.empty()) return false;
    std::string folder(path);
    if (folder.back() != '/') {
        auto dot = extensionDot(folder);
        if (dot != std::string::npos) folder.erase(dot);
    }
    if (isEnabledFile(folder, 0)) return true;
    // Kind 1 is the computer-wide usage-log folder that every user writes; every other folder holds
    // one user's settings or scanned pages and is that user's alone.
    const mode_t mode = kind == 1 ? 0777 : 0700;
    if (mkdir(folder.c_str(), mode) != 0) return false;
    // mkdir's mode passes through the umask; the permissions are fixed ones.
    chmod(folder.c_str(), mode);
    giveToCurrentUser(folder);
    return true;
}

bool DSFileMgr_KV582N_180100::changeFilePermissions(std::string_view path) const {
    if (path.empty()) return false;
    std::string file(path);
    utimensat(AT_FDCWD, file.c_str(), nullptr, 0);
    giveToCurrentUser(file);
    chmod(file.c_str(), 0666);
    return false;
}

std::string ds::privateTemporaryFolder(std::string_view moduleFolder) {
    const DSFileMgr_KV582N_180100 files;
    if (files.isEnabledFile(moduleFolder, 0)) {
        std::string folder(moduleFolder);
        if (folder.back() != '/') folder += '/';
        return folder;
    }
    return DefaultTemporaryFolder();
}
