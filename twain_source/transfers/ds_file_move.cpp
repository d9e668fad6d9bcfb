/*
 * Moves a file to a new name, by rename where that works and by copying where the two names lie on
 * different file systems. DSMoveFile calls the installed rename function, or std::rename when none
 * is set, and goes on to copyAcross only when the answer is EXDEV. Results travel as errno values
 * with 0 for success, and Descriptor closes what an early return leaves open.
 */
#include "twain_source/transfers/ds_file_move.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

int systemRename(const char* from, const char* to) { return std::rename(from, to) == 0 ? 0 : errno; }

std::atomic<DSRenameFunction> gRename{nullptr};

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

int copyAll(int in, int out) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // write may take fewer bytes than it was given, so the loop goes on from `done`: if 600 of
        // 1000 bytes were taken, the next call offers the other 400.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (w == 0) return EIO;
            done += w;
        }
    }
}

// Across file systems: a complete copy beside the target first, then one rename over it.
int copyAcross(const std::string& from, const std::string& to) {
    const Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return errno;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return errno;
    std::string temp = to + ".XXXXXX";
    Descriptor out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0) return errno;
    int e = copyAll(in.get(), out.get());
    // The file keeps the permissions it had, as a rename would.
    if (e == 0 && ::fchmod(out.get(), st.st_mode & 07777) != 0) e = errno;
    // The data is synced before the rename, while the old target still stands.
    if (e == 0 && ::fsync(out.get()) != 0) e = errno;
    // release() gives up the descriptor before the close, so the destructor does not close it
    // again. A failed close is reported only when `e` holds no earlier error.
    if (::close(out.release()) != 0 && e == 0) e = errno;
    if (e == 0 && std::rename(temp.c_str(), to.c_str()) != 0) e = errno;
    if (e != 0) {
        ::unlink(temp.c_str());
        return e;
    }
    ::unlink(from.c_str());
    return 0;
}

}  // namespace

DSRenameFunction DSSetRenameFunction(DSRenameFunction rename) { return gRename.exchange(rename); }

int DSMoveFile(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return ENOENT;
    const DSRenameFunction rename = gRename.load();
    const int e = (rename ? rename : systemRename)(from.c_str(), to.c_str());
    if (e != EXDEV) return e;
    return copyAcross(from, to);
}
