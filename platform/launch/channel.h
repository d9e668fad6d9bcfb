// Local stream sockets between the user's own programs: the per-user runtime folder, length-
// prefixed bounded frames, and the peer check that both ends make.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace launch {

// $XDG_RUNTIME_DIR, else /tmp/ql-<uid> (made 0700). nullopt unless lstat shows a folder (not a
// link) owned by this uid with mode 0700: another user could otherwise plant sockets in it.
std::optional<std::string> runtimeFolder();
// <runtime>/<name>, made 0700 and checked the same way.
std::optional<std::string> runtimeSubfolder(std::string_view name);

// Frames are a 4-byte big-endian length and that many bytes, at most kMaxFrameBytes.
inline constexpr std::size_t kMaxFrameBytes = 64 * 1024;

// Writes one frame; false when the peer went or the time ran out.
bool writeFrame(int fd, std::string_view payload, double timeoutSeconds);
// Reads one frame; nullopt on EOF, a frame over the bound, or when the time runs out.
std::optional<std::string> readFrame(int fd, double timeoutSeconds);

// The uid of the process at the other end of a connected local socket (SO_PEERCRED).
std::optional<uid_t> peerUid(int fd);
// True when the peer runs as this process's uid.
bool peerIsSameUser(int fd);

// A listening socket at `path`. A socket file that nobody answers on (left by a program that
// ended) is replaced; a live one makes this fail with errno EADDRINUSE. -1 on failure.
int listenAt(const std::string& path);
// Connects to `path`; -1 when nobody listens there, or when the listener is another user's.
int connectTo(const std::string& path);

// A socket listening at a path (listenAt); close() shuts it and removes the socket file.
class Listener {
public:
    Listener() = default;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener() { close(); }

    bool open(const std::string& path);  // false as listenAt fails
    void close();
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// A thread that polls descriptors until stop(): it is handed the read end of a pipe that stop()
// writes, to watch beside its own, and returns once that is readable.
class ServiceThread {
public:
    ServiceThread() = default;
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;
    ~ServiceThread();

    bool start(std::function<void(int wakeFd)> body);  // false when the pipe cannot be made
    void stop();                                       // wakes the thread and joins it

private:
    int pipe_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace launch
