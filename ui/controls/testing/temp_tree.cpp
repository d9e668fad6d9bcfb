/*
 * Makes a uniquely named temporary folder, fills it by relative paths and deletes it when the
 * object goes. The destructor also removes the second folder, which exists only after
 * standardTree. Removal takes three walks: two restore the folders' permissions, the last deletes.
 */
#include "ui/controls/testing/temp_tree.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace qlcommon::testing {

namespace {

std::string makeTemp(const char* tag) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qlcommon_" + tag + "_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy;
    // the finished path is then read from that buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    return buf.data();
}

int removeEntry(const char* path, const struct stat* st, int, struct FTW*) {
    // Folders left unreadable by a test are opened up first, so that their removal succeeds.
    if (st && S_ISDIR(st->st_mode)) ::chmod(path, 0700);
    ::remove(path);
    // Zero keeps nftw walking, so one entry that cannot be removed does not stop the rest.
    return 0;
}

void openUp(const std::string& root) {
    // nftw must be able to read every folder before removing depth first.
    ::nftw(
        root.c_str(),
        [](const char* p, const struct stat* st, int, struct FTW*) {
            if (st && S_ISDIR(st->st_mode)) ::chmod(p, 0700);
            return 0;
        },
        16, FTW_PHYS);
}

// FTW_DEPTH visits contents before their folder, which must be empty to be removed. With FTW_PHYS
// a symbolic link is itself deleted, not followed to its target.
void removeTree(const std::string& root) {
    openUp(root);
    openUp(root);  // folders below ones that were unreadable on the first walk
    ::nftw(root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

TempTree::TempTree() : root_(makeTemp("tree")) {}

TempTree::~TempTree() {
    removeTree(root_);
    if (!outside_.empty()) removeTree(outside_);
}

void TempTree::file(const std::string& relative, const std::string& contents) const {
    std::ofstream(path(relative), std::ios::binary) << contents;
}

// mkdir's mode is reduced by the umask, so the exact mode is set by a separate chmod.
void TempTree::folder(const std::string& relative, unsigned mode) const {
    ::mkdir(path(relative).c_str(), 0700);
    ::chmod(path(relative).c_str(), mode);
}

void TempTree::link(const std::string& relative, const std::string& target) const {
    if (::symlink(target.c_str(), path(relative).c_str()) != 0) throw std::runtime_error("symlink failed");
}

void TempTree::chmod(const std::string& relative, unsigned mode) const { ::chmod(path(relative).c_str(), mode); }

void TempTree::standardTree() {
    file("file.txt");
    folder("folder");
    folder("x.app");
    file("A.SM");
    folder("a.sm");
    folder("unreadable", 0300);
    folder("unwritable", 0500);
    outside_ = makeTemp("outside");
    std::ofstream(outside_ + "/keep.txt") << "keep";
    link("link", outside_);
}

bool runsAsRoot() { return ::geteuid() == 0; }

}  // namespace qlcommon::testing
