/*
 * Creates one private scratch folder per process on first request and gives later callers the same
 * path, under a mutex so that two threads cannot each make one.
 */
#include "scan_module/files/temporary_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// The folder is removed at exit when the stores have left it empty.
struct PrivateFolder {
    std::mutex lock;
    std::string path;
    ~PrivateFolder() {
        // rmdir fails on a folder that still holds files, so those stay on disk.
        if (!path.empty()) ::rmdir(path.c_str());
    }
};

PrivateFolder& privateFolder() {
    static PrivateFolder folder;
    return folder;
}

std::string makeFolder(std::string parent) {
    if (parent.empty() || parent.back() != '/') parent += '/';
    std::string pattern = parent + "qlsm-XXXXXX";
    // mkdtemp replaces the X's in place, hence a writable, zero-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) return {};
    return std::string(buf.data()) + '/';
}

}  // namespace

std::string DefaultTemporaryFolder() {
    PrivateFolder& folder = privateFolder();
    const std::lock_guard<std::mutex> hold(folder.lock);
    if (folder.path.empty()) {
        const char* tmpdir = std::getenv("TMPDIR");
        if (tmpdir != nullptr && *tmpdir != '\0') folder.path = makeFolder(tmpdir);
        if (folder.path.empty()) folder.path = makeFolder("/tmp");
    }
    return folder.path;
}
