/*
 * Asks a helper application to handle the opening and closing of a TWAIN data source, over a Unix
 * stream socket. Opening starts the application and retries the connection until a deadline;
 * closing talks only to one that already listens. Both send one request, a four-byte length
 * followed by a property list, and wait for a four-byte answer. Any failure, exceptions included,
 * comes back as 0. The socket folder, application path and launcher can be replaced through
 * settings shared behind one mutex.
 */
#include "devices/lld/buttons/button_stopper.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "devices/lld/opening/module_choice.h"
#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/ns/clock.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// An empty member means the default, so setting an empty value brings the default back. The lock
// covers all three.
struct Settings {
    std::mutex lock;
    std::string folder;
    std::string application;
    std::function<bool(const std::string&)> launch;
};
Settings& settings() {
    static Settings s;
    return s;
}

// Starts the bundle's executable; an application already running simply gets the request again.
bool launchBundle(const std::string& path) {
    const auto bundle = cf::Bundle::open(path);
    if (!bundle) return false;
    const auto executable = bundle->executablePath();
    if (!executable) return false;
    // posix_spawn takes its arguments as writable, null-terminated strings, hence the copy. A
    // result of 0 tells only that the process was created, not that it listens yet, which is why
    // the opening call goes on to wait for the connection.
    std::vector<char> program(executable->begin(), executable->end());
    program.push_back('\0');
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    return ::posix_spawn(&pid, program.data(), nullptr, nullptr, argv, environ) == 0;
}

// Owns one descriptor, or -1 for none, and closes it on every way out. It cannot be copied, since
// two owners would close the same descriptor twice.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// Connects to the registered name: the socket, or -1 when nothing (or nobody of ours) listens.
int connectStopper() {
    const std::string path = buttonStopperSocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit together with its terminating null: on Linux sun_path has 108 bytes, so
    // 107 characters is the longest accepted. A longer path is refused, not cut, because a cut one
    // would name another socket.
    if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // The close-on-exec flag keeps the connection from being inherited by programs this process
    // starts.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // Asks the kernel who listens at the other end. Only a process of the same effective user or
    // of root is accepted; another user's listener under that name is treated as if nothing
    // listened.
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer ||
        (peer.uid != ::geteuid() && peer.uid != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // A stream socket may take only part of the data, so the loop continues from where it
        // stopped. MSG_NOSIGNAL turns a closed peer into an error result; otherwise SIGPIPE could
        // end the host process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads exactly size bytes, each wait bounded by the answer limit.
bool readAll(int fd, std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kStopperAnswerLimit).count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes means the peer closed the connection before the whole answer arrived.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Returns the answer as a signed number, most significant byte first: 00 00 01 02 gives 258 and FF
// FF FF FF gives -1. An answer of 0 cannot be told from a failure.
std::int32_t send(int fd, const char* selector, const cf::Dictionary& message) {
    const auto request = encodeStopperRequest(selector, message);
    if (!request || !writeAll(fd, request->data(), request->size())) return 0;
    std::uint8_t answer[4];
    if (!readAll(fd, answer, sizeof answer)) return 0;
    return static_cast<std::int32_t>(std::uint32_t{answer[0]} << 24 | std::uint32_t{answer[1]} << 16 |
                                     std::uint32_t{answer[2]} << 8 | answer[3]);
}

class ApplicationStopper final : public ButtonStopperClient {
public:
    std::int32_t SendOpenTWAINDSEvent(const cf::Dictionary& message) override {
        // The leading :: is needed: without it the name would find this method and call itself
        // without end.
        return ::SendOpenTWAINDSEvent(message);
    }
    std::int32_t SendCloseTWAINDSEvent(const cf::Dictionary& message) override {
        return ::SendCloseTWAINDSEvent(message);
    }
};

}  // namespace

ButtonStopperClient& defaultButtonStopperClient() {
    static ApplicationStopper stopper;
    return stopper;
}

// The lock is held only while the override is read, not during the search for the module folder.
std::string buttonStopperApplicationPath() {
    {
        Settings& s = settings();
        std::lock_guard hold(s.lock);
        if (!s.application.empty()) return s.application;
    }
    const std::string modules = builtInModuleFolder();
    if (modules.empty()) return kButtonStopperApplication;
    return ResolvePlugInPath("../Utilities/PKTBS.app", modules + "/");
}

std::string buttonStopperSocketPath() {
    {
        Settings& s = settings();
        std::lock_guard hold(s.lock);
        // No slash is added here because the setter has already made sure the folder ends with
        // one.
        if (!s.folder.empty()) return s.folder + kButtonStopperConnection;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is ignored, as it would depend on the current folder. The fallback in /tmp
    // is shared by all users, so the user id is appended to keep their sockets apart: for user
    // 1000 the name ends in ".1000".
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/" + kButtonStopperConnection;
    return std::string("/tmp/") + kButtonStopperConnection + "." + std::to_string(::geteuid());
}

void setButtonStopperFolder(std::string folder) {
    Settings& s = settings();
    std::lock_guard hold(s.lock);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    s.folder = std::move(folder);
}

void setButtonStopperApplicationPath(std::string path) {
    Settings& s = settings();
    std::lock_guard hold(s.lock);
    s.application = std::move(path);
}

void setButtonStopperLauncher(std::function<bool(const std::string&)> launch) {
    Settings& s = settings();
    std::lock_guard hold(s.lock);
    s.launch = std::move(launch);
}

// Gives nothing when the dictionary cannot be written as a property list or the text exceeds the
// message limit; send() then returns 0 without writing a byte.
std::optional<std::string> encodeStopperRequest(const char* selector, const cf::Dictionary& argument) {
    cf::Dictionary request;
    request.set(kStopperMethodKey, selector);
    request.set(kStopperArgumentKey, argument);
    auto xml = cf::writePlist(request);
    if (!xml || xml->size() > kStopperMessageLimit) return std::nullopt;
    const auto n = static_cast<std::uint32_t>(xml->size());
    // The length goes first, most significant byte first, and counts the text only: 300 bytes of
    // text give 00 00 01 2C and a message of 304 bytes.
    std::string framed = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                          static_cast<char>(n)};
    framed += *xml;
    return framed;
}

std::int32_t SendOpenTWAINDSEvent(const cf::Dictionary& message) {
    try {
        const std::string application = buttonStopperApplicationPath();
        std::function<bool(const std::string&)> launch;
        {
            Settings& s = settings();
            std::lock_guard hold(s.lock);
            // The launcher is copied under the lock and called after its release, so a launcher
            // may itself use the setters without a deadlock.
            launch = s.launch;
        }
        struct stat info {};
        // A missing application is reported at once, without the wait for a connection.
        if (::stat(application.c_str(), &info) != 0) return 0;
        if (!(launch ? launch(application) : launchBundle(application))) return 0;

        // The application registers its connection once it runs; a missing one after the limit
        // is treated as a missing application.
        ns::Clock& clock = ns::currentClock();
        const auto deadline = ns::deadlineAfter(clock.now(), kStopperConnectLimit);
        for (;;) {
            Socket socket(connectStopper());
            if (socket) return send(socket.fd(), kOpenEventSelector, message);
            // Checked after the attempt, so at least one connection is tried even when the limit
            // has already passed. The socket is closed at the end of each round.
            if (clock.now() >= deadline) return 0;
            clock.sleepFor(1s);
        }
    } catch (...) {
        return 0;
    }
}

// Neither launches nor retries: when no application listens there is nothing to tell, and 0 comes
// back at once.
std::int32_t SendCloseTWAINDSEvent(const cf::Dictionary& message) {
    try {
        Socket socket(connectStopper());
        if (!socket) return 0;
        return send(socket.fd(), kCloseEventSelector, message);
    } catch (...) {
        return 0;
    }
}
