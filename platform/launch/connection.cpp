/*
 * Lets one process call methods on an object in another, with property-list dictionaries sent as
 * frames over a local socket. The server's thread polls all its clients and passes each request to
 * the main loop, where the root object answers and the reply is sent. On the client side the
 * calling thread sends a request with a fresh serial and sleeps; a reader thread files replies by
 * serial and wakes it. Either side drops a connection whose frame cannot be read as a message, and
 * the client then posts a death notification.
 */
#include "platform/launch/connection.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/launch/channel.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"

namespace launch {

namespace {

// Applies to each frame sent or received, so a client that stops halfway through one holds up the
// server's thread for at most this long.
constexpr double kFrameSeconds = 5;
constexpr int kMaxPlistDepth = 32;
constexpr char kOp[] = "op";
constexpr char kMethod[] = "method";
constexpr char kArgument[] = "argument";
constexpr char kSerial[] = "serial";
constexpr char kOk[] = "ok";
constexpr char kResult[] = "result";
constexpr char kOpRespondsTo[] = "respondsTo";
constexpr char kOpInvoke[] = "invoke";

// The name must be a single path component; refusing a leading dot also rules out "..". The name
// "printer" becomes ipc/printer.sock under the runtime folder.
std::optional<std::string> socketPath(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos) return std::nullopt;
    const auto folder = runtimeSubfolder("ipc");
    if (!folder) return std::nullopt;
    return *folder + "/" + name + ".sock";
}

// Nesting bound before the parser runs (texts cannot hold a raw '<').
bool shallow(std::string_view xml) {
    int depth = 0;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        const auto rest = xml.substr(at);
        if (rest.starts_with("<array") || rest.starts_with("<dict")) {
            const auto end = rest.find('>');
            if (end == std::string_view::npos) return false;
            // An empty element such as <array/> opens no level. 32 open levels pass and the 33rd
            // is refused; siblings do not add up, because each closing tag takes its level off
            // again.
            if (rest[end - 1] != '/' && ++depth > kMaxPlistDepth) return false;
        } else if (rest.starts_with("</array") || rest.starts_with("</dict")) {
            --depth;
        }
    }
    return true;
}

// Owns the descriptor. The server holds it by shared_ptr, so a reply still queued on the main loop
// keeps the descriptor open after serve has dropped the client; otherwise the number could be
// reused and the reply reach someone else.
struct Connection {
    int fd = -1;
    std::mutex writeMutex;
    ~Connection() {
        if (fd >= 0) ::close(fd);
    }
    void send(const cf::Dictionary& message) {
        const auto xml = cf::writePlist(message);
        if (!xml) return;
        // Held for the whole frame, so that the bytes of two messages sent from different threads
        // cannot mix.
        std::lock_guard lock(writeMutex);
        writeFrame(fd, *xml, kFrameSeconds);
    }
};

std::optional<cf::Dictionary> readMessage(const std::string& frame) { return readConnectionMessage(frame); }

}  // namespace

// The cheap tests for size and nesting come before the parser, and a root that is not a dictionary
// is refused, so callers can look up keys at once.
std::optional<cf::Dictionary> readConnectionMessage(std::string_view frame) {
    if (frame.size() > kMaxFrameBytes || !shallow(frame)) return std::nullopt;
    const auto value = cf::readPlist(frame);
    if (!value || value->kind() != cf::Kind::Dictionary) return std::nullopt;
    return value->dictionary();
}

struct NamedConnectionServer::State {
    Listener listener;
    std::shared_ptr<ConnectionRoot> root;
    std::atomic<int> refused{0};
    ServiceThread service;  // last: stopped before the rest goes

    void serve(int wakeFd) {
        std::vector<std::shared_ptr<Connection>> connections;
        for (;;) {
            // Slot 0 is the listener, slot 1 the wake pipe, and connection i sits in slot i + 2.
            // The list is built again each turn because connections come and go.
            std::vector<pollfd> polls = {{listener.fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
            for (const auto& c : connections) polls.push_back({c->fd, POLLIN, 0});
            if (::poll(polls.data(), polls.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (polls[1].revents != 0) return;
            std::vector<std::shared_ptr<Connection>> keep;
            for (std::size_t i = 0; i < connections.size(); ++i) {
                // No event for this client, so it is kept unread; a read here would block until
                // the frame timeout. A hang-up does count as an event and shows up as a failed
                // read below.
                if (polls[i + 2].revents == 0) {
                    keep.push_back(connections[i]);
                    continue;
                }
                const auto frame = readFrame(connections[i]->fd, kFrameSeconds);
                const auto message = frame ? readMessage(*frame) : std::nullopt;
                if (!message) continue;  // EOF, or a peer that breaks the rules: dropped
                dispatch(connections[i], *message);
                keep.push_back(connections[i]);
            }
            connections = std::move(keep);
            // New clients are added after the loop above, whose indexes must match the polled
            // slots. They are polled from the next turn on.
            if (polls[0].revents & POLLIN) {
                const int fd = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    if (peerIsSameUser(fd)) {
                        auto c = std::make_shared<Connection>();
                        c->fd = fd;
                        connections.push_back(std::move(c));
                    } else {
                        ++refused;
                        ::close(fd);
                    }
                }
            }
        }
    }

    // Answers on the main loop; the reply goes out from there.
    void dispatch(const std::shared_ptr<Connection>& connection, const cf::Dictionary& message) {
        const std::string op = message.get(kOp).stringValue();
        const std::string method = message.get(kMethod).stringValue();
        const cf::Value argument = message.get(kArgument);
        const cf::Value serial = message.get(kSerial);
        // Weak, so that a queued request does not keep the root alive once the server is gone. If
        // the root has been freed by then, the reply says ok false.
        std::weak_ptr<ConnectionRoot> weakRoot = root;
        ns::MainThread::performOnMainThread(
            [connection, weakRoot, op, method, argument, serial] {
                cf::Dictionary reply;
                // The serial goes back just as it came, as the client finds its waiting call by
                // it.
                reply.set(kSerial, serial);
                const auto target = weakRoot.lock();
                const bool responds = target && target->respondsTo(method);
                reply.set(kOk, responds);
                // Any other op is answered like respondsTo, with ok alone.
                if (responds && op == kOpInvoke) {
                    const cf::Value result = target->invoke(method, argument);
                    // A null result is left out of the reply; ok still tells the caller that the
                    // method ran.
                    if (!result.isNull()) reply.set(kResult, result);
                }
                connection->send(reply);
            },
            false);
    }
};

NamedConnectionServer::NamedConnectionServer(std::shared_ptr<State> state) : state_(std::move(state)) {}

// Returns null for a bad name, a missing root, a name already served or a thread that cannot
// start. In the last case the state's destructor closes the listener and removes its file.
std::unique_ptr<NamedConnectionServer> NamedConnectionServer::registerName(const std::string& name,
                                                                           std::shared_ptr<ConnectionRoot> root) {
    const auto path = socketPath(name);
    if (!path || !root) return nullptr;
    auto state = std::make_shared<State>();
    state->root = std::move(root);
    if (!state->listener.open(*path)) return nullptr;
    // A raw pointer is enough, since the service is stopped and joined before the other members of
    // State go.
    if (!state->service.start([s = state.get()](int wakeFd) { s->serve(wakeFd); })) return nullptr;
    return std::unique_ptr<NamedConnectionServer>(new NamedConnectionServer(std::move(state)));
}

// The thread stops first, because serve uses both the listener's descriptor and root without a
// lock.
NamedConnectionServer::~NamedConnectionServer() {
    state_->service.stop();
    state_->listener.close();
    state_->root.reset();
}

int NamedConnectionServer::refusedPeers() const { return state_->refused.load(); }

// The mutex guards replies, nextSerial and dead, which calling threads share with the reader.
// Sending takes the connection's own lock instead, so the reader can file replies while a request
// is still being written.
struct ConnectionProxy::State {
    Connection connection;
    std::mutex mutex;
    std::condition_variable arrived;
    std::map<std::int64_t, cf::Dictionary> replies;
    std::int64_t nextSerial = 1;
    bool dead = false;
    const ConnectionProxy* owner = nullptr;
    ServiceThread reader;  // last: stopped before the rest goes

    void read(int wakeFd) {
        for (;;) {
            pollfd p[2] = {{connection.fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (p[1].revents != 0) return;  // the proxy is going; no death to tell
            const auto frame = readFrame(connection.fd, kFrameSeconds);
            const auto message = frame ? readMessage(*frame) : std::nullopt;
            if (!message) break;
            std::lock_guard lock(mutex);
            // A reply without a usable serial lands under -1, where no call looks, as serials
            // start at 1.
            replies[message->get(kSerial).intValue(-1)] = *message;
            // All waiters are woken, because several calls can be open at once and each knows only
            // its own serial.
            arrived.notify_all();
        }
        {
            std::lock_guard lock(mutex);
            // Set under the mutex, so a caller cannot test it, find it false and then miss the
            // wake before it sleeps.
            dead = true;
            arrived.notify_all();
        }
        // The queued call takes only the address, not the State, since the proxy may be gone when
        // it runs. The address serves to identify the sender.
        const void* object = owner;
        ns::MainThread::performOnMainThread(
            [object] { ns::NotificationCenter::defaultCenter().post(kConnectionDidDieNotification, object); }, false);
    }

    std::optional<cf::Dictionary> call(const char* op, const std::string& method, const cf::Value& argument,
                                       double timeoutSeconds) {
        std::int64_t serial;
        {
            std::lock_guard lock(mutex);
            if (dead) return std::nullopt;
            // Two threads cannot draw the same serial, as this happens under the lock. The lock is
            // released before the send, which may take seconds.
            serial = nextSerial++;
        }
        cf::Dictionary request;
        request.set(kOp, op);
        request.set(kMethod, method);
        request.set(kSerial, cf::Value(serial));
        if (!argument.isNull()) request.set(kArgument, argument);
        connection.send(request);
        std::unique_lock lock(mutex);
        // Counted from here, after the send, so a slow send adds to the caller's total wait.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(timeoutSeconds));
        // The condition is tested before sleeping, so a reply that came during the send is found
        // at once.
        arrived.wait_until(lock, deadline, [&] { return dead || replies.count(serial) != 0; });
        // The map is searched without asking dead first: a reply that arrived before the
        // connection broke is still handed over.
        const auto it = replies.find(serial);
        if (it == replies.end()) return std::nullopt;  // a late reply is dropped when it comes
        auto reply = it->second;
        replies.erase(it);
        return reply;
    }
};

ConnectionProxy::ConnectionProxy(std::shared_ptr<State> state) : state_(std::move(state)) {}

std::shared_ptr<ConnectionProxy> ConnectionProxy::connection(const std::string& name) {
    const auto path = socketPath(name);
    if (!path) return nullptr;
    const int fd = connectTo(*path);
    if (fd < 0) return nullptr;
    auto state = std::make_shared<State>();
    state->connection.fd = fd;
    auto proxy = std::shared_ptr<ConnectionProxy>(new ConnectionProxy(state));
    // Set before the reader starts, because the reader uses it without taking the lock.
    state->owner = proxy.get();
    if (!state->reader.start([s = state.get()](int wakeFd) { s->read(wakeFd); })) return nullptr;
    return proxy;
}

ConnectionProxy::~ConnectionProxy() { state_->reader.stop(); }

// False covers both an answer of no and no answer at all, whether from a timeout or a dead
// connection.
bool ConnectionProxy::respondsTo(const std::string& method, double timeoutSeconds) {
    const auto reply = state_->call(kOpRespondsTo, method, {}, timeoutSeconds);
    return reply && reply->get(kOk).boolValue();
}

bool ConnectionProxy::invoke(const std::string& method, double timeoutSeconds, cf::Value* result,
                             const cf::Value& argument) {
    const auto reply = state_->call(kOpInvoke, method, argument, timeoutSeconds);
    // On failure *result is left untouched. On success it is always assigned, even when the reply
    // holds no result.
    if (!reply || !reply->get(kOk).boolValue()) return false;
    if (result) *result = reply->get(kResult);
    return true;
}

bool ConnectionProxy::isValid() const {
    std::lock_guard lock(state_->mutex);
    return !state_->dead;
}

}  // namespace launch
