/*
 * Moves bounded frames over local sockets and pipes, and sets up the folders, socket files and
 * threads around them. A server opens a Listener, which calls listenAt, and polls it inside a
 * ServiceThread; a client comes in through connectTo. writeFrame and readFrame turn their timeout
 * into one fixed deadline, which every poll below them shares, so a slow peer cannot stretch it by
 * sending in small pieces. Failures come back as false, -1 or nullopt.
 */
#include "platform/launch/channel.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>

namespace launch {

namespace {

// lstat does not follow a link, so a link to a good folder is refused too. The permission bits
// must equal 0700: 0750 fails, and so does 0500.
bool isPrivateFolder(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700;
}

// A folder that already exists is no error, so the check runs after mkdir in both cases and judges
// what is really at the path.
std::optional<std::string> makePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (!isPrivateFolder(path)) return std::nullopt;
    return path;
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, for poll; 0 once passed.
int msLeft(Clock::time_point deadline) {
    // The cast drops the fraction, so with 0.4 ms left the result is 0 and poll only looks without
    // waiting.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

Clock::time_point deadlineAfter(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// True means that a read or write is worth trying, not that it will succeed: poll also returns for
// a hang-up or an error, and the call that follows finds that out. After a signal the time left is
// computed afresh, so interruptions do not lengthen the wait.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, msLeft(deadline));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool readAll(int fd, char* out, std::size_t n, Clock::time_point deadline) {
    while (n > 0) {
        if (!waitFor(fd, POLLIN, deadline)) return false;
        // MSG_DONTWAIT leaves all waiting to poll, where the deadline holds, even if the data that
        // poll announced is gone by now.
        ssize_t got = ::recv(fd, out, n, MSG_DONTWAIT);
        if (got < 0 && errno == ENOTSOCK) got = ::read(fd, out, n);  // the launch pipe
        // n is above 0 here, so 0 can only mean that the other end has closed.
        if (got == 0) return false;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeAll(int fd, const char* in, std::size_t n, Clock::time_point deadline) {
    while (n > 0) {
        if (!waitFor(fd, POLLOUT, deadline)) return false;
        // MSG_NOSIGNAL turns a vanished socket peer into an EPIPE error instead of a SIGPIPE that
        // would end the process.
        ssize_t put = ::send(fd, in, n, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (put < 0 && errno == ENOTSOCK) put = ::write(fd, in, n);  // the launch pipe
        if (put < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        in += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

bool socketAddress(const std::string& path, sockaddr_un& at) {
    std::memset(&at, 0, sizeof at);
    at.sun_family = AF_UNIX;
    // The >= keeps room for the terminating zero: with Linux's 108-byte sun_path the longest path
    // is 107 bytes.
    if (path.size() >= sizeof at.sun_path) return false;
    std::memcpy(at.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Connects without the peer check (used to tell a live listener from a stale file).
int rawConnect(const std::string& path) {
    sockaddr_un at;
    if (!socketAddress(path, at)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// An absolute XDG_RUNTIME_DIR that fails the check gives nullopt and no fallback to /tmp; an
// unset, empty or relative one is ignored and /tmp is used.
std::optional<std::string> runtimeFolder() {
    const char* xdg = ::getenv("XDG_RUNTIME_DIR");
    if (xdg != nullptr && xdg[0] == '/') {
        if (isPrivateFolder(xdg)) return std::string(xdg);
        return std::nullopt;
    }
    return makePrivateFolder("/tmp/ql-" + std::to_string(::getuid()));
}

std::optional<std::string> runtimeSubfolder(std::string_view name) {
    const auto root = runtimeFolder();
    if (!root) return std::nullopt;
    return makePrivateFolder(*root + "/" + std::string(name));
}

bool writeFrame(int fd, std::string_view payload, double timeoutSeconds) {
    if (payload.size() > kMaxFrameBytes) return false;
    const auto n = static_cast<std::uint32_t>(payload.size());
    // Most significant byte first: a payload of 300 bytes gives 0, 0, 1, 44, since 300 is 1 * 256
    // + 44.
    const char header[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    const auto deadline = deadlineAfter(timeoutSeconds);
    return writeAll(fd, header, 4, deadline) && writeAll(fd, payload.data(), payload.size(), deadline);
}

std::optional<std::string> readFrame(int fd, double timeoutSeconds) {
    const auto deadline = deadlineAfter(timeoutSeconds);
    unsigned char header[4];
    if (!readAll(fd, reinterpret_cast<char*>(header), 4, deadline)) return std::nullopt;
    const std::uint32_t n = (std::uint32_t(header[0]) << 24) | (std::uint32_t(header[1]) << 16) |
                            (std::uint32_t(header[2]) << 8) | header[3];
    // Tested before the string is allocated, as four bytes can claim a length of almost 4 GiB.
    if (n > kMaxFrameBytes) return std::nullopt;
    std::string payload(n, '\0');
    if (!readAll(fd, payload.data(), n, deadline)) return std::nullopt;
    return payload;
}

std::optional<uid_t> peerUid(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return std::nullopt;
    return cred.uid;
}

bool peerIsSameUser(int fd) {
    const auto uid = peerUid(fd);
    return uid && *uid == ::getuid();
}

// The order matters: the probe for a live listener comes first, because removing its socket file
// would cut it off from new clients while it still ran. Only after a failed probe is a leftover
// socket file unlinked, which bind needs, as it fails on a path that exists.
int listenAt(const std::string& path) {
    sockaddr_un at;
    if (!socketAddress(path, at)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int live = rawConnect(path);
    if (live >= 0) {
        ::close(live);
        errno = EADDRINUSE;
        return -1;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        // Only a socket file is ours to replace; anything else at the path stays.
        if (!S_ISSOCK(st.st_mode)) {
            errno = EEXIST;
            return -1;
        }
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 16) != 0) {
        // Saved because close may change errno, which callers read to learn why the bind or listen
        // failed.
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

int connectTo(const std::string& path) {
    const int fd = rawConnect(path);
    if (fd < 0) return -1;
    if (!peerIsSameUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Any earlier socket is given up first. path_ is set only on success, so it names a file this
// object made.
bool Listener::open(const std::string& path) {
    close();
    fd_ = listenAt(path);
    if (fd_ < 0) return false;
    path_ = path;
    return true;
}

// The early return also covers a failed open: the file at that path may then belong to a live
// listener and must not be unlinked.
void Listener::close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
}

// The body gets the read end by value and must return once it is readable, or stop waits in join
// without end.
bool ServiceThread::start(std::function<void(int wakeFd)> body) {
    if (thread_.joinable() || ::pipe2(pipe_, O_CLOEXEC) != 0) return false;
    thread_ = std::thread([body = std::move(body), wakeFd = pipe_[0]] { body(wakeFd); });
    return true;
}

// A second call does nothing, as the thread is no longer joinable after the join. The body must
// not call this itself, since a thread cannot join itself.
void ServiceThread::stop() {
    if (!thread_.joinable()) return;
    const char byte = 1;
    (void)!::write(pipe_[1], &byte, 1);
    thread_.join();
}

// The pipe is closed only after the join, so the body never polls a descriptor number that has
// been reused.
ServiceThread::~ServiceThread() {
    stop();
    for (int& fd : pipe_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace launch
