/*
 * Starts programs, hands them their opening event and ends them. Opening a bundle first tries the
 * instance channel of its identifier; only when nobody answers there is the executable spawned,
 * with the encoded event already waiting in a pipe. On the receiving side a service thread accepts
 * one connection at a time and passes the decoded event to a handler. The process list reads the
 * proc tree, and terminate uses the same executable link to make sure a pid still means the same
 * program. The spawner, signal sender and proc root are process-wide settings guarded by one
 * mutex.
 */
#include "platform/launch/launch.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/cf/bundle.h"
#include "platform/launch/channel.h"

extern char** environ;

namespace launch {

namespace {

// How long opening a bundle lets a running instance take over the event, as against the limit
// below, which the server applies to its peers.
constexpr double kEventReplySeconds = 5;
constexpr double kPeerFrameSeconds = 5;
constexpr int kInheritedEventFd = 3;

// Returns "" on failure. readlink cuts a long target silently, so a result that fills the whole
// buffer is treated as a failure too, not as a path.
std::string readLink(const std::string& path) {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

class PosixSpawner : public Spawner {
public:
    // Builds the child's descriptors and environment, starts it and returns without waiting for it
    // to finish. The executable is used as given, with no search of PATH.
    pid_t spawn(const SpawnRequest& request) override {
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attr;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
        // Its own session: the started program outlives the starter and its terminal.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        std::vector<std::string> env;
        // Drops an event variable this process itself was started with, or the child would look
        // for an event on a descriptor that was not meant for it. sizeof counts the terminating
        // NUL, so for the 15 letters of the name it gives 16, just the length of the name with its
        // '='.
        for (char** e = environ; e && *e; ++e)
            if (std::string_view(*e).substr(0, sizeof kLaunchEventVariable) != std::string(kLaunchEventVariable) + "=")
                env.emplace_back(*e);
        if (request.eventFd >= 0) {
            // File actions run in the order they are added: the pipe must reach descriptor 3
            // before the closing step below removes everything from 4 up, the original descriptor
            // included. The variable tells the child which number to read.
            posix_spawn_file_actions_adddup2(&actions, request.eventFd, kInheritedEventFd);
            env.push_back(std::string(kLaunchEventVariable) + "=" + std::to_string(kInheritedEventFd));
        }
        // Whatever else this process holds open stays here.
        posix_spawn_file_actions_addclosefrom_np(&actions, request.eventFd >= 0 ? kInheritedEventFd + 1 : 3);
        // These arrays only borrow the strings' storage, so env must be complete before pointers
        // into it are taken; a later push_back could move the strings. Both arrays end in a null
        // pointer, as posix_spawn requires.
        std::vector<char*> argv, envp;
        for (const auto& a : request.argv) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, request.executable.c_str(), &actions, &attr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        if (rc != 0) return -1;
        // The child is not waited for by anyone else; reap it so that it leaves no zombie.
        std::thread([pid] {
            // A signal can interrupt waitpid before the child has ended, so EINTR means wait
            // again; any other result ends the thread.
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return pid;
    }
};

std::mutex gSeamMutex;
std::shared_ptr<Spawner> gSpawner;
SignalSender gSignalSender;
std::string gProcRoot;

std::shared_ptr<Spawner> currentSpawner() {
    // The default is made on first use, which is why setting a null spawner is enough to bring it
    // back. The caller gets its own reference and spawns outside the lock, so a replacement made
    // meanwhile does not destroy the one in use.
    std::lock_guard lock(gSeamMutex);
    if (!gSpawner) gSpawner = std::make_shared<PosixSpawner>();
    return gSpawner;
}

int sendSignal(pid_t pid, int sig) {
    // The sender is copied under the lock and called after its release, so a sender that itself
    // calls one of the setters here does not deadlock.
    SignalSender sender;
    {
        std::lock_guard lock(gSeamMutex);
        sender = gSignalSender;
    }
    return sender ? sender(pid, sig) : ::kill(pid, sig);
}

// Starts the executable with the event on a pipe it inherits.
int startWithEvent(const std::string& executable, const AppleEvent& event) {
    // Encoded before anything is created, so an event that cannot be encoded leaves no pipe or
    // process behind.
    const auto payload = encodeEvent(event);
    if (!payload) return errAEEventFailed;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return kLSLaunchFailedErr;
    // Room for a whole frame, so the write never waits for a reader.
    ::fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(kMaxFrameBytes * 2));
    // The whole event is written before the child exists, and the write end is closed at once: the
    // child finds the full frame and then end of file. Both ends are close-on-exec, so a child
    // started meanwhile by another thread does not keep them.
    const bool written = writeFrame(fds[1], *payload, 1);
    ::close(fds[1]);
    if (!written) {
        ::close(fds[0]);
        return kLSLaunchFailedErr;
    }
    SpawnRequest request;
    request.executable = executable;
    request.argv = {executable};
    request.eventFd = fds[0];
    // The child has its own copy of the read end by the time spawn returns, so this process closes
    // its copy whether or not the start worked.
    const pid_t pid = currentSpawner()->spawn(request);
    ::close(fds[0]);
    return pid > 0 ? 0 : kLSLaunchFailedErr;
}

// The executable is checked before the channel is tried, so a bundle without one fails even if an
// instance is running. Without an identifier there is no channel to ask, and the program is
// started directly.
int openWithEvent(const std::string& bundlePath, AppleEvent event) {
    const auto bundle = cf::Bundle::open(bundlePath);
    if (!bundle) return kLSApplicationNotFoundErr;
    const auto executable = bundle->executablePath();
    if (!executable) return kLSNoExecutableErr;
    const std::string id = bundle->identifier();
    if (!id.empty()) {
        // A running instance is opened again: 'oapp' becomes 'rapp'.
        AppleEvent forRunning = event;
        if (forRunning.eventID == kAEOpenApplication) forRunning.eventID = kAEReopenApplication;
        AppleEvent reply;
        const int sent = sendEvent(id, forRunning, kEventReplySeconds, &reply);
        // Only procNotFound leads to a start. A timeout or a failed event is returned as it is,
        // because an instance did accept the connection and a second copy must not be started
        // beside it.
        if (sent != procNotFound) return sent;
    }
    return startWithEvent(*executable, event);
}

// The "Uid:" line lists the real uid first: for "Uid:\t1000\t1001" stoul skips the tab, reads 1000
// and stops. A missing file, a missing line or an unreadable number counts as not ours.
bool isOwnedByUs(const std::string& statusPath) {
    std::ifstream in(statusPath);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Uid:", 0) != 0) continue;
        try {
            return static_cast<uid_t>(std::stoul(line.substr(4))) == ::getuid();
        } catch (...) {
            return false;
        }
    }
    return false;
}

}  // namespace

std::string bundlePathOfExecutable(const std::string& executable) {
    // The last match counts, so a bundle nested in another gives the inner one:
    // "/x/A.app/Contents/Linux/B.app/Contents/Linux/b" yields "/x/A.app/Contents/Linux/B.app".
    const auto at = executable.rfind(kBundleExecutableFolder);
    return at == std::string::npos ? std::string() : executable.substr(0, at);
}

std::string mainBundlePath() { return bundlePathOfExecutable(readLink("/proc/self/exe")); }

std::optional<std::string> instanceChannelPath(const std::string& bundleId) {
    // The identifier becomes a file name, so a '/' in it, or a name such as "..", must not lead
    // out of the launch folder.
    if (bundleId.empty() || bundleId[0] == '.' || bundleId.find('/') != std::string::npos) return std::nullopt;
    const auto folder = runtimeSubfolder("launch");
    if (!folder) return std::nullopt;
    return *folder + "/" + bundleId + ".sock";
}

void setSpawner(std::shared_ptr<Spawner> spawner) {
    std::lock_guard lock(gSeamMutex);
    gSpawner = std::move(spawner);
}

int open(const std::string& bundlePath, std::uint32_t launchFlags, std::optional<Descriptor> propData) {
    AppleEvent event = makeEvent(kAEOpenApplication, std::move(propData));
    event.launchFlags = launchFlags;
    return openWithEvent(bundlePath, std::move(event));
}

int openFile(const std::string& file, const std::string& bundlePath) {
    return openFile(file, bundlePath, 0, std::nullopt);
}

int openFile(const std::string& file, const std::string& bundlePath, std::uint32_t launchFlags,
             std::optional<Descriptor> propData) {
    AppleEvent event = makeEvent(kAEOpenDocuments, std::move(propData));
    event.files = {file};
    event.launchFlags = launchFlags;
    return openWithEvent(bundlePath, std::move(event));
}

// An identifier that gives no channel path and a channel that takes no connection both read as
// procNotFound. The timeout is given in full to the write and again to the read, so a call can
// last about twice as long. *reply is written only on success and may be null.
int sendEvent(const std::string& bundleId, const AppleEvent& event, double timeoutSeconds, AppleEvent* reply) {
    const auto path = instanceChannelPath(bundleId);
    if (!path) return procNotFound;
    const int fd = connectTo(*path);
    if (fd < 0) return procNotFound;
    const auto payload = encodeEvent(event);
    // Stands when the event cannot be encoded or written; once it is written, a missing or
    // undecodable answer becomes errAETimeout.
    int result = errAEEventFailed;
    if (payload && writeFrame(fd, *payload, timeoutSeconds)) {
        const auto answer = readFrame(fd, timeoutSeconds);
        const auto decoded = answer ? decodeEvent(*answer) : std::nullopt;
        if (decoded) {
            if (reply) *reply = *decoded;
            result = 0;
        } else {
            result = errAETimeout;
        }
    }
    ::close(fd);
    return result;
}

int sendQuit(const std::string& bundleId, double timeoutSeconds, std::optional<std::int32_t>* errorNumber) {
    // Cleared first, so that after a failed send the caller does not read a number left from an
    // earlier call.
    if (errorNumber) errorNumber->reset();
    AppleEvent reply;
    const int sent = sendEvent(bundleId, makeEvent(kAEQuitApplication), timeoutSeconds, &reply);
    if (sent == 0 && errorNumber) *errorNumber = reply.errorNumber;
    return sent;
}

struct InstanceServer::State {
    Listener listener;
    Handler handler;
    std::atomic<int> refused{0};
    ServiceThread service;  // last: stopped before the rest goes

    // Runs on the service thread until the wake descriptor reports something or poll fails. Peers
    // are served one after another, so a slow one, or a slow handler, holds up the next.
    void serve(int wakeFd) {
        for (;;) {
            pollfd p[2] = {{listener.fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Looked at before the listener, so a stop wins over a connection that is waiting.
            if (p[1].revents != 0) return;
            if ((p[0].revents & POLLIN) == 0) continue;
            const int fd = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            answer(fd);
            ::close(fd);
        }
    }

    // Each early return simply sends nothing; serve closes the descriptor in every case. The
    // peer's user is checked before a byte is read, and the handler runs on this thread, not on
    // the one that called start.
    void answer(int fd) {
        if (!peerIsSameUser(fd)) {
            ++refused;
            return;
        }
        const auto frame = readFrame(fd, kPeerFrameSeconds);
        if (!frame) return;
        const auto event = decodeEvent(*frame);
        if (!event) return;
        const auto reply = handler(*event);
        if (!reply) return;
        if (const auto payload = encodeEvent(*reply)) writeFrame(fd, *payload, kPeerFrameSeconds);
    }
};

InstanceServer::InstanceServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<InstanceServer> InstanceServer::start(const std::string& bundleId, Handler handler) {
    const auto path = instanceChannelPath(bundleId);
    if (!path || !handler) return nullptr;
    auto state = std::make_unique<State>();
    state->handler = std::move(handler);
    if (!state->listener.open(*path)) return nullptr;
    // The thread keeps a plain pointer to the state. It stays valid when the unique_ptr moves into
    // the server below, because the State object itself does not move.
    if (!state->service.start([s = state.get()](int wakeFd) { s->serve(wakeFd); })) return nullptr;
    return std::unique_ptr<InstanceServer>(new InstanceServer(std::move(state)));
}

InstanceServer::~InstanceServer() {
    // The thread is stopped first, since it polls and accepts on the listener's descriptor until
    // then.
    state_->service.stop();
    state_->listener.close();
}

const std::string& InstanceServer::path() const { return state_->listener.path(); }
int InstanceServer::refusedPeers() const { return state_->refused.load(); }

void setProcRoot(std::string root) {
    std::lock_guard lock(gSeamMutex);
    gProcRoot = std::move(root);
}

std::string procRoot() {
    std::lock_guard lock(gSeamMutex);
    return gProcRoot.empty() ? std::string("/proc") : gProcRoot;
}

std::string executableOf(pid_t pid) { return readLink(procRoot() + "/" + std::to_string(pid) + "/exe"); }

// A snapshot: a process can end between the directory read and the reads of its files, in which
// case it is left out. An unreadable root gives an empty list.
std::vector<ProcessEntry> runningProcesses() {
    const std::string root = procRoot();
    std::vector<ProcessEntry> list;
    DIR* dir = ::opendir(root.c_str());
    if (dir == nullptr) return list;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // Nine digits, at most 999999999, fit a 32-bit pid_t, so the conversion below cannot
        // overflow.
        if (name.size() > 9) continue;
        const std::string folder = root + "/" + name;
        if (!isOwnedByUs(folder + "/status")) continue;
        ProcessEntry entry;
        entry.pid = static_cast<pid_t>(std::stol(name));
        entry.executable = readLink(folder + "/exe");
        if (entry.executable.empty()) continue;
        entry.bundlePath = bundlePathOfExecutable(entry.executable);
        list.push_back(std::move(entry));
    }
    ::closedir(dir);
    // readdir promises no order; sorting by pid gives callers a stable one.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return list;
}

void setSignalSender(SignalSender sender) {
    std::lock_guard lock(gSeamMutex);
    gSignalSender = std::move(sender);
}

bool terminate(pid_t pid, const std::string& executable) {
    // kill treats 0 and negative numbers as process groups, so they are refused. An empty name
    // would equal the "" that executableOf gives for a vanished process, which would then look as
    // if it were still running.
    if (pid <= 0 || executable.empty()) return false;
    if (executableOf(pid) != executable) return true;  // gone, or the pid now names another program
    // ESRCH means it ended between the check and the signal, which is the wanted outcome; any
    // other error, such as missing permission, is a failure.
    if (sendSignal(pid, SIGTERM) != 0) return errno == ESRCH;
    // 2000 ms in steps of 50 gives 40 looks. The wait after SIGKILL is as long, so the call can
    // block for about 4 seconds.
    for (int waited = 0; waited < kTerminateWaitMs; waited += kTerminateStepMs) {
        if (executableOf(pid) != executable) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kTerminateStepMs));
    }
    // Looks once more after the last sleep, so that SIGKILL does not go to a pid that has passed
    // to another program by then.
    if (executableOf(pid) != executable) return true;
    if (sendSignal(pid, SIGKILL) != 0) return errno == ESRCH;
    // The kill takes effect when the process next runs: on a loaded machine it can still be listed
    // a moment later, and a caller that looks again (or starts a new copy) must not find it.
    for (int waited = 0; waited < kTerminateWaitMs; waited += kTerminateStepMs) {
        if (executableOf(pid) != executable) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kTerminateStepMs));
    }
    return executableOf(pid) != executable;
}

// Walks PATH from the left and stops at the first folder with an executable xdg-open; if starting
// that one fails, later folders are not tried.
bool openHelp(const std::string& path) {
    const char* pathVar = ::getenv("PATH");
    if (pathVar == nullptr || path.empty()) return false;
    std::string_view rest(pathVar);
    for (;;) {
        const auto colon = rest.find(':');
        // Without a colon, find gives npos and substr takes all that is left, so the last entry
        // needs no case of its own.
        const std::string folder(rest.substr(0, colon));
        const std::string candidate = folder + "/xdg-open";
        // Empty and relative entries, which a shell would look up from the current folder, are
        // skipped, so the result does not depend on where this process runs.
        if (!folder.empty() && folder[0] == '/' && ::access(candidate.c_str(), X_OK) == 0) {
            SpawnRequest request;
            request.executable = candidate;
            request.argv = {candidate, path};
            return currentSpawner()->spawn(request) > 0;
        }
        if (colon == std::string_view::npos) return false;
        rest = rest.substr(colon + 1);
    }
}

}  // namespace launch
