// Keeping the computer awake: an idle and sleep inhibitor of logind on the system bus, else of the
// session's ScreenSaver service, held from the first request to the last.
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/sys/sys.h"
#include "platform/sys/testing/sys_testing.h"

namespace sys {

namespace {

constexpr int kCallTimeoutMs = 3000;
constexpr char kLogindName[] = "org.freedesktop.login1";
constexpr char kLogindPath[] = "/org/freedesktop/login1";
constexpr char kLogindInterface[] = "org.freedesktop.login1.Manager";
constexpr char kScreenSaverName[] = "org.freedesktop.ScreenSaver";
constexpr char kScreenSaverPath[] = "/org/freedesktop/ScreenSaver";
constexpr char kWhat[] = "idle:sleep";
constexpr char kWhy[] = "A scan is running";

void debugLog(const std::string& line) {
    const char* debug = std::getenv("QL_DEBUG");
    if (debug != nullptr && debug[0] != '\0') std::fprintf(stderr, "sys: %s\n", line.c_str());
}

std::string who() {
    const char* name = program_invocation_short_name;
    return name != nullptr && name[0] != '\0' ? name : "scanner driver";
}

bool isSocket(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The bus address as libdbus would take it, without its fall-back of starting a session bus.
std::string busAddress(DBusBusType type) {
    const char* given = std::getenv(type == DBUS_BUS_SYSTEM ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS");
    if (given != nullptr && given[0] != '\0') return given;
    if (type == DBUS_BUS_SYSTEM) {
        for (const char* path : {"/run/dbus/system_bus_socket", "/var/run/dbus/system_bus_socket"})
            if (isSocket(path)) return std::string("unix:path=") + path;
        return {};
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return {};
    const std::string bus = std::string(runtime) + "/bus";
    return isSocket(bus) ? "unix:path=" + bus : std::string();
}

// The bus library, opened when there is a bus to call: a process that never asks to keep the
// computer awake, or a machine without a bus, maps neither it nor the libraries it brings. The
// calls below run only once a connection, and so the library, exists.
struct BusCalls {
    decltype(&dbus_error_init) error_init = nullptr;
    decltype(&dbus_error_free) error_free = nullptr;
    decltype(&dbus_error_is_set) error_is_set = nullptr;
    decltype(&dbus_connection_open_private) connection_open_private = nullptr;
    decltype(&dbus_connection_set_exit_on_disconnect) connection_set_exit_on_disconnect = nullptr;
    decltype(&dbus_bus_register) bus_register = nullptr;
    decltype(&dbus_connection_close) connection_close = nullptr;
    decltype(&dbus_connection_unref) connection_unref = nullptr;
    decltype(&dbus_connection_send_with_reply_and_block) connection_send_with_reply_and_block = nullptr;
    decltype(&dbus_message_unref) message_unref = nullptr;
    decltype(&dbus_message_new_method_call) message_new_method_call = nullptr;
    decltype(&dbus_message_append_args) message_append_args = nullptr;
    decltype(&dbus_message_get_args) message_get_args = nullptr;
    decltype(&dbus_threads_init_default) threads_init_default = nullptr;
};

// Null when the library or one of its calls is missing; it stays loaded for the process.
const BusCalls* busLibrary() {
    static const BusCalls* const calls = []() -> const BusCalls* {
        void* library = dlopen("libdbus-1.so.3", RTLD_LAZY | RTLD_LOCAL);
        if (!library) return nullptr;
        static BusCalls c;
        bool all = true;
        const auto take = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
            all = all && slot;
        };
        take(c.error_init, "dbus_error_init");
        take(c.error_free, "dbus_error_free");
        take(c.error_is_set, "dbus_error_is_set");
        take(c.connection_open_private, "dbus_connection_open_private");
        take(c.connection_set_exit_on_disconnect, "dbus_connection_set_exit_on_disconnect");
        take(c.bus_register, "dbus_bus_register");
        take(c.connection_close, "dbus_connection_close");
        take(c.connection_unref, "dbus_connection_unref");
        take(c.connection_send_with_reply_and_block, "dbus_connection_send_with_reply_and_block");
        take(c.message_unref, "dbus_message_unref");
        take(c.message_new_method_call, "dbus_message_new_method_call");
        take(c.message_append_args, "dbus_message_append_args");
        take(c.message_get_args, "dbus_message_get_args");
        take(c.threads_init_default, "dbus_threads_init_default");
        if (!all) return nullptr;
        c.threads_init_default();
        return &c;
    }();
    return calls;
}

const BusCalls& bus() { return *busLibrary(); }

struct ErrorText {
    DBusError error;
    ErrorText() { bus().error_init(&error); }
    ~ErrorText() { bus().error_free(&error); }
    std::string text() const { return bus().error_is_set(&error) ? std::string(error.message ? error.message : error.name) : ""; }
};

void closeConnection(DBusConnection* c) {
    if (c == nullptr) return;
    bus().connection_close(c);
    bus().connection_unref(c);
}

DBusConnection* connectTo(DBusBusType type, std::string* why) {
    const std::string address = busAddress(type);
    if (address.empty()) {
        *why = "no bus";
        return nullptr;
    }
    if (busLibrary() == nullptr) {
        *why = "no bus library";
        return nullptr;
    }
    ErrorText e;
    DBusConnection* c = bus().connection_open_private(address.c_str(), &e.error);
    if (c == nullptr) {
        *why = e.text();
        return nullptr;
    }
    bus().connection_set_exit_on_disconnect(c, FALSE);
    if (!bus().bus_register(c, &e.error)) {
        *why = e.text();
        closeConnection(c);
        return nullptr;
    }
    return c;
}

// Sends a call and waits for its reply; null with the error's text on failure.
DBusMessage* call(DBusConnection* c, DBusMessage* message, std::string* why) {
    ErrorText e;
    DBusMessage* reply =
        message ? bus().connection_send_with_reply_and_block(c, message, kCallTimeoutMs, &e.error) : nullptr;
    if (message) bus().message_unref(message);
    if (reply == nullptr) *why = message ? e.text() : "no memory";
    return reply;
}

struct Inhibitor {
    KeepAwakeHolder holder = KeepAwakeHolder::none;
    int fd = -1;                          // logind: the inhibitor lasts while this is open
    DBusConnection* session = nullptr;    // ScreenSaver: the cookie lasts while this is open
    dbus_uint32_t cookie = 0;
};

bool inhibitThroughLogind(Inhibitor& held, std::string* why) {
    DBusConnection* c = connectTo(DBUS_BUS_SYSTEM, why);
    if (c == nullptr) return false;
    DBusMessage* m = bus().message_new_method_call(kLogindName, kLogindPath, kLogindInterface, "Inhibit");
    const std::string name = who();
    const char* args[] = {kWhat, name.c_str(), kWhy, "block"};
    if (m && !bus().message_append_args(m, DBUS_TYPE_STRING, &args[0], DBUS_TYPE_STRING, &args[1], DBUS_TYPE_STRING,
                                       &args[2], DBUS_TYPE_STRING, &args[3], DBUS_TYPE_INVALID)) {
        bus().message_unref(m);
        m = nullptr;
    }
    DBusMessage* reply = call(c, m, why);
    int fd = -1;
    if (reply) {
        ErrorText e;
        if (!bus().message_get_args(reply, &e.error, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID)) *why = e.text();
        bus().message_unref(reply);
    }
    // The inhibitor belongs to the descriptor, not to the connection.
    closeConnection(c);
    if (fd < 0) return false;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    held.holder = KeepAwakeHolder::logind;
    held.fd = fd;
    return true;
}

bool inhibitThroughScreenSaver(Inhibitor& held, std::string* why) {
    DBusConnection* c = connectTo(DBUS_BUS_SESSION, why);
    if (c == nullptr) return false;
    DBusMessage* m = bus().message_new_method_call(kScreenSaverName, kScreenSaverPath, kScreenSaverName, "Inhibit");
    const std::string name = who();
    const char* args[] = {name.c_str(), kWhy};
    if (m && !bus().message_append_args(m, DBUS_TYPE_STRING, &args[0], DBUS_TYPE_STRING, &args[1], DBUS_TYPE_INVALID)) {
        bus().message_unref(m);
        m = nullptr;
    }
    DBusMessage* reply = call(c, m, why);
    bool ok = false;
    if (reply) {
        ErrorText e;
        ok = bus().message_get_args(reply, &e.error, DBUS_TYPE_UINT32, &held.cookie, DBUS_TYPE_INVALID);
        if (!ok) *why = e.text();
        bus().message_unref(reply);
    }
    if (!ok) {
        closeConnection(c);
        return false;
    }
    // The service drops the cookie when this connection goes, so a killed process holds nothing.
    held.holder = KeepAwakeHolder::screenSaver;
    held.session = c;
    return true;
}

void release(Inhibitor& held) {
    if (held.fd >= 0) ::close(held.fd);
    if (held.session != nullptr) {
        DBusMessage* m = bus().message_new_method_call(kScreenSaverName, kScreenSaverPath, kScreenSaverName, "UnInhibit");
        if (m && bus().message_append_args(m, DBUS_TYPE_UINT32, &held.cookie, DBUS_TYPE_INVALID)) {
            std::string why;
            if (DBusMessage* reply = call(held.session, m, &why)) bus().message_unref(reply);
            else debugLog("keep-awake: UnInhibit failed: " + why);
        } else if (m) {
            bus().message_unref(m);
        }
        closeConnection(held.session);
    }
    held = Inhibitor{};
}

Inhibitor acquire() {
    Inhibitor held;
    std::string systemWhy, sessionWhy;
    if (inhibitThroughLogind(held, &systemWhy) || inhibitThroughScreenSaver(held, &sessionWhy)) return held;
    debugLog("keep-awake: no inhibitor (login1: " + systemWhy + "; ScreenSaver: " + sessionWhy +
             "); the system may sleep during the job");
    return held;
}

// The requests and the one thread that makes their bus calls. A job never waits for the bus (a
// desktop's bus may be slow to answer, and its round trip would land on every scan's start): the
// first begin and the last end queue an acquisition and a release, which the thread makes one at a
// time in that order, so that a release never overtakes the acquisition it undoes. Never
// destroyed: the thread may still be at a call when the process ends, which releases what it
// holds anyway.
struct KeepAwakeState {
    std::mutex lock;
    std::condition_variable changed;
    int requests = 0;
    std::deque<bool> queued;  // true: acquire, false: release
    bool working = false;     // the thread is at a bus call
    bool started = false;
    KeepAwakeHolder holder = KeepAwakeHolder::none;
};

KeepAwakeState& state() {
    static KeepAwakeState* const s = new KeepAwakeState;
    return *s;
}

bool settled(const KeepAwakeState& s) { return !s.working && s.queued.empty(); }

void serveKeepAwake() {
    KeepAwakeState& s = state();
    Inhibitor inhibitor;
    std::unique_lock<std::mutex> guard(s.lock);
    for (;;) {
        s.changed.wait(guard, [&] { return !s.queued.empty(); });
        const bool take = s.queued.front();
        s.queued.pop_front();
        s.working = true;
        guard.unlock();
        if (take) inhibitor = acquire();
        else release(inhibitor);
        guard.lock();
        s.working = false;
        s.holder = inhibitor.holder;
        s.changed.notify_all();
    }
}

// The caller holds the lock.
void queue(KeepAwakeState& s, bool take) {
    if (!s.started) {
        s.started = true;
        std::thread(serveKeepAwake).detach();
    }
    s.queued.push_back(take);
    s.changed.notify_all();
}

}  // namespace

void beginKeepAwake() {
    KeepAwakeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.requests++ == 0) queue(s, true);
}

void endKeepAwake() {
    KeepAwakeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.requests == 0) return;
    if (--s.requests == 0) queue(s, false);
}

int keepAwakeCount() {
    KeepAwakeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.requests;
}

KeepAwakeHolder keepAwakeHolder() {
    KeepAwakeState& s = state();
    std::unique_lock<std::mutex> guard(s.lock);
    s.changed.wait(guard, [&] { return settled(s); });
    return s.holder;
}

namespace testing {

void resetKeepAwake() {
    KeepAwakeState& s = state();
    std::unique_lock<std::mutex> guard(s.lock);
    if (s.requests > 0) queue(s, false);
    s.requests = 0;
    s.changed.wait(guard, [&] { return settled(s); });
}

}  // namespace testing
}  // namespace sys
