/*
 * Moves whole buffers through system calls that may transfer less than asked. Two loops, one for
 * reading and one for writing, hold the retry rules, and each public function passes in the single
 * call to repeat. The loops hand that call the bytes done so far, from which it works out its
 * buffer position and, for the positioned variants, its file offset.
 */
#include "scan_module/files/file_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace {

// One system call moves at most this much, well below the kernel's own limit per call.
constexpr std::uint64_t kChunk = std::uint64_t{1} << 30;

template <class Op>
std::int64_t readLoop(std::uint64_t n, Op op) {
    std::uint64_t done = 0;
    while (done < n) {
        const ssize_t got = op(done, static_cast<std::size_t>(std::min(n - done, kChunk)));
        if (got < 0) {
            if (errno == EINTR) continue;
            // After a partial read the bytes already in the buffer count more than the error, so
            // the caller gets a short count.
            return done == 0 ? -1 : static_cast<std::int64_t>(done);
        }
        if (got == 0) break;
        done += static_cast<std::uint64_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

template <class Op>
int writeLoop(std::uint64_t n, Op op) {
    std::uint64_t done = 0;
    while (done < n) {
        const ssize_t put = op(done, static_cast<std::size_t>(std::min(n - done, kChunk)));
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write of 0 bytes sets no error and makes no progress; without this exit the loop could
        // spin forever.
        if (put == 0) return EIO;
        done += static_cast<std::uint64_t>(put);
    }
    return 0;
}

}  // namespace

std::int64_t smPReadAll(int fd, void* buf, std::uint64_t n, std::int64_t offset) {
    auto* p = static_cast<char*>(buf);
    return readLoop(n, [&](std::uint64_t done, std::size_t len) {
        // Offset and buffer advance together, and pread leaves the descriptor's own position
        // alone.
        return ::pread(fd, p + done, len, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    });
}

int smPWriteAll(int fd, const void* buf, std::uint64_t n, std::int64_t offset) {
    const auto* p = static_cast<const char*>(buf);
    return writeLoop(n, [&](std::uint64_t done, std::size_t len) {
        return ::pwrite(fd, p + done, len, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    });
}

std::int64_t smReadAll(int fd, void* buf, std::uint64_t n) {
    auto* p = static_cast<char*>(buf);
    return readLoop(n, [&](std::uint64_t done, std::size_t len) { return ::read(fd, p + done, len); });
}

int smWriteAll(int fd, const void* buf, std::uint64_t n) {
    const auto* p = static_cast<const char*>(buf);
    return writeLoop(n, [&](std::uint64_t done, std::size_t len) { return ::write(fd, p + done, len); });
}
