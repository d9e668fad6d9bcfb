// Test support for road tests: the build tree installed as a user gets it from cmake --install.
//
// The tree is installed once, into <tree>/test-install, under a lock (a later install only copies
// what a rebuild changed). Each caller gets a private copy of that install: programs and libraries
// are hard links, every other file is copied, so a test may change its copy's settings and
// resources freely. A whole install per test process (half a gigabyte in the sanitizer tree, two
// dozen road tests) filled the disk. The copies lie in the tree too, where the links can reach.
#pragma once

#include <sys/wait.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace ql_testing {

namespace installed_copy_detail {

inline bool isElf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<char, 4> magic{};
    return in.read(magic.data(), magic.size()) && magic == std::array<char, 4>{'\x7f', 'E', 'L', 'F'};
}

inline std::string tail(const std::filesystem::path& file, std::size_t bytes = 2000) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > bytes ? text.substr(text.size() - bytes) : text;
}

}  // namespace installed_copy_detail

// Copies the folder `from` to `to` (which must not exist): links ELF files, copies the rest,
// keeps symbolic links as links. Falls back to a copy where a link can't be made.
inline bool copyTreeLinkingPrograms(const std::filesystem::path& from, const std::filesystem::path& to,
                                    std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) {
        error = "can't make " + to.string() + ": " + ec.message();
        return false;
    }
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path target = to / it->path().lexically_relative(from);
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_symlink(status)) {
            fs::copy_symlink(it->path(), target, ec);
        } else if (fs::is_directory(status)) {
            fs::create_directories(target, ec);
        } else if (fs::is_regular_file(status)) {
            if (!installed_copy_detail::isElf(it->path()) || (fs::create_hard_link(it->path(), target, ec), ec)) {
                ec.clear();
                fs::copy_file(it->path(), target, ec);
            }
        }
        if (ec) {
            error = "can't copy " + it->path().string() + ": " + ec.message();
            return false;
        }
    }
    if (ec) error = "can't read " + from.string() + ": " + ec.message();
    return !ec;
}

// A command run through the shell: all it wrote (its 2>&1 included) and its exit status (-1 when
// it did not exit).
struct CommandRun {
    std::string output;
    int status = -1;
};

// Runs command through the shell; keep, when given, chooses the output lines kept (a simulator's
// exchange log runs to megabytes).
inline CommandRun runCommand(const std::string& command, const std::function<bool(std::string_view)>& keep = {}) {
    CommandRun run;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return run;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p))
        if (!keep || keep(buffer)) run.output += buffer;
    const int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class InstalledCopy {
public:
    // `tree` is the build tree (the tests' QL_BINARY_DIR); `name` starts the copy's folder name.
    InstalledCopy(const std::string& tree, std::string_view name) {
        namespace fs = std::filesystem;
        const fs::path install = fs::path(tree) / "test-install", copies = fs::path(tree) / "test-install-copies";
        std::error_code ec;
        fs::create_directories(copies, ec);
        if (!installTree(tree, install)) return;
        std::string pattern = (copies / (std::string(name) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = "can't make a folder in " + copies.string();
            return;
        }
        path_ = pattern;
        // mkdtemp made the folder; the copy fills it.
        fs::remove(path_, ec);
        ok_ = copyTreeLinkingPrograms(install, path_, error_);
    }
    ~InstalledCopy() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    InstalledCopy(const InstalledCopy&) = delete;
    InstalledCopy& operator=(const InstalledCopy&) = delete;

    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }
    // Why the copy is missing: the install's own output when it failed.
    const std::string& error() const { return error_; }

private:
    bool installTree(const std::string& tree, const std::filesystem::path& install) {
        const std::string lockPath = tree + "/test-install.lock", log = tree + "/test-install.log";
        const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
            error_ = "can't lock " + lockPath;
            if (lock >= 0) ::close(lock);
            return false;
        }
        const std::string command =
            "cmake --install '" + tree + "' --prefix '" + install.string() + "' >'" + log + "' 2>&1";
        const bool done = std::system(command.c_str()) == 0;
        if (!done) error_ = "cmake --install failed:\n" + installed_copy_detail::tail(log);
        ::close(lock);
        return done;
    }

    bool ok_ = false;
    std::string path_, error_;
};

}  // namespace ql_testing
