// Keeping the computer awake: an idle and sleep inhibitor of logind on the system bus, else of the
// session's ScreenSaver service, held from the first request to the last.
#include <dbus/dbus.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/sys/library_calls.h"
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
    decltype(&dbus_error_init) errorInit = nullptr;
    decltype(&dbus_error_free) errorFree = nullptr;
    decltype(&dbus_error_is_set) errorIsSet = nullptr;
    decltype(&dbus_connection_open_private) connectionOpenPrivate = nullptr;
    decltype(&dbus_connection_set_exit_on_disconnect) connectionSetExitOnDisconnect = nullptr;
    decltype(&dbus_bus_register) busRegister = nullptr;
    decltype(&dbus_connection_close) connectionClose = nullptr;
    decltype(&dbus_connection_unref) connectionUnref = nullptr;
    decltype(&dbus_connection_send_with_reply_and_block) connectionSendWithReplyAndBlock = nullptr;
    decltype(&dbus_message_unref) messageUnref = nullptr;
    decltype(&dbus_message_new_method_call) messageNewMethodCall = nullptr;
    decltype(&dbus_message_append_args) messageAppendArgs = nullptr;
    decltype(&dbus_message_get_args) messageGetArgs = nullptr;
    decltype(&dbus_threads_init_default) threadsInitDefault = nullptr;
};

// Null when the library or one of its calls is missing; it stays loaded for the process.
const BusCalls* busLibrary() {
    static const BusCalls* const calls = []() -> const BusCalls* {
        sys::LibraryCalls library("libdbus-1.so.3");
        if (!library.opened()) return nullptr;
        static BusCalls c;
        const auto take = [&](auto& slot, const char* name) { library.take(slot, name); };
        take(c.errorInit, "dbus_error_init");
        take(c.errorFree, "dbus_error_free");
        take(c.errorIsSet, "dbus_error_is_set");
        take(c.connectionOpenPrivate, "dbus_connection_open_private");
        take(c.connectionSetExitOnDisconnect, "dbus_connection_set_exit_on_disconnect");
        take(c.busRegister, "dbus_bus_register");
        take(c.connectionClose, "dbus_connection_close");
        take(c.connectionUnref, "dbus_connection_unref");
        take(c.connectionSendWithReplyAndBlock, "dbus_connection_send_with_reply_and_block");
        take(c.messageUnref, "dbus_message_unref");
        take(c.messageNewMethodCall, "dbus_message_new_method_call");
        take(c.messageAppendArgs, "dbus_message_append_args");
        take(c.messageGetArgs, "dbus_message_get_args");
        take(c.threadsInitDefault, "dbus_threads_init_default");
        if (!library.complete()) return nullptr;
        c.threadsInitDefault();
        return &c;
    }();
    return calls;
}

const BusCalls& bus() { return *busLibrary(); }

struct ErrorText {
    DBusError error;
    ErrorText() { bus().errorInit(&error); }
    ~ErrorText() { bus().errorFree(&error); }
    std::string text() const {
        return bus().errorIsSet(&error) ? std::string(error.message ? error.message : error.name) : "";
    }
};

void closeConnection(DBusConnection* c) {
    if (c == nullptr) return;
    bus().connectionClose(c);
    bus().connectionUnref(c);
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
    DBusConnection* c = bus().connectionOpenPrivate(address.c_str(), &e.error);
    if (c == nullptr) {
        *why = e.text();
        return nullptr;
    }
    bus().connectionSetExitOnDisconnect(c, FALSE);
    if (!bus().busRegister(c, &e.error)) {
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
        message ? bus().connectionSendWithReplyAndBlock(c, message, kCallTimeoutMs, &e.error) : nullptr;
    if (message) bus().messageUnref(message);
    if (reply == nullptr) *why = message ? e.text() : "no memory";
    return reply;
}

struct Inhibitor {
    KeepAwakeHolder holder = KeepAwakeHolder::none;
    int fd = -1;                        // logind: the inhibitor lasts while this is open
    DBusConnection* session = nullptr;  // ScreenSaver: the cookie lasts while this is open
    dbus_uint32_t cookie = 0;
};

bool inhibitThroughLogind(Inhibitor& held, std::string* why) {
    DBusConnection* c = connectTo(DBUS_BUS_SYSTEM, why);
    if (c == nullptr) return false;
    DBusMessage* m = bus().messageNewMethodCall(kLogindName, kLogindPath, kLogindInterface, "Inhibit");
    const std::string name = who();
    const char* args[] = {kWhat, name.c_str(), kWhy, "block"};
    if (m && !bus().messageAppendArgs(m, DBUS_TYPE_STRING, &args[0], DBUS_TYPE_STRING, &args[1], DBUS_TYPE_STRING,
                                      &args[2], DBUS_TYPE_STRING, &args[3], DBUS_TYPE_INVALID)) {
        bus().messageUnref(m);
        m = nullptr;
    }
    DBusMessage* reply = call(c, m, why);
    int fd = -1;
    if (reply) {
        ErrorText e;
        if (!bus().messageGetArgs(reply, &e.error, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID)) *why = e.text();
        bus().messageUnref(reply);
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
    DBusMessage* m = bus().messageNewMethodCall(kScreenSaverName, kScreenSaverPath, kScreenSaverName, "Inhibit");
    const std::string name = who();
    const char* args[] = {name.c_str(), kWhy};
    if (m && !bus().messageAppendArgs(m, DBUS_TYPE_STRING, &args[0], DBUS_TYPE_STRING, &args[1], DBUS_TYPE_INVALID)) {
        bus().messageUnref(m);
        m = nullptr;
    }
    DBusMessage* reply = call(c, m, why);
    bool ok = false;
    if (reply) {
        ErrorText e;
        ok = bus().messageGetArgs(reply, &e.error, DBUS_TYPE_UINT32, &held.cookie, DBUS_TYPE_INVALID);
        if (!ok) *why = e.text();
        bus().messageUnref(reply);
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
        DBusMessage* m = bus().messageNewMethodCall(kScreenSaverName, kScreenSaverPath, kScreenSaverName, "UnInhibit");
        if (m && bus().messageAppendArgs(m, DBUS_TYPE_UINT32, &held.cookie, DBUS_TYPE_INVALID)) {
            std::string why;
            if (DBusMessage* reply = call(held.session, m, &why))
                bus().messageUnref(reply);
            else
                debugLog("keep-awake: UnInhibit failed: " + why);
        } else if (m) {
            bus().messageUnref(m);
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

// The requests, and the inhibitor they hold. The first begin acquires it on a thread of its own,
// so that a job never waits for the bus to answer (a desktop's bus may be slow, and its round
// trip would land on every scan's start); the last end waits for that acquisition, if it still
// runs, and releases what it took, so that a release never overtakes the acquisition it undoes
// and no thread outlives the requests. Never destroyed: a process may end while a request is open.
struct KeepAwakeState {
    std::mutex lock;
    int requests = 0;
    Inhibitor inhibitor;  // written by `acquiring` until it is joined
    std::thread acquiring;
};

KeepAwakeState& state() {
    static KeepAwakeState* const s = new KeepAwakeState;
    return *s;
}

// The caller holds the lock. Afterwards `inhibitor` is what the last acquisition took.
void finishAcquiring(KeepAwakeState& s) {
    if (s.acquiring.joinable()) s.acquiring.join();
}

void startAcquiring(KeepAwakeState& s) {
    try {
        s.acquiring = std::thread([&s] { s.inhibitor = acquire(); });
    } catch (const std::system_error&) {
        s.inhibitor = acquire();  // no thread to be had: the job waits for the bus instead
    }
}

}  // namespace

void beginKeepAwake() {
    KeepAwakeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.requests++ == 0) startAcquiring(s);
}

void endKeepAwake() {
    KeepAwakeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.requests == 0) return;
    if (--s.requests > 0) return;
    finishAcquiring(s);
    release(s.inhibitor);
}

int keepAwakeCount() {
    KeepAwakeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.requests;
}

KeepAwakeHolder keepAwakeHolder() {
    KeepAwakeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    finishAcquiring(s);
    return s.inhibitor.holder;
}

namespace testing {

void resetKeepAwake() {
    KeepAwakeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.requests = 0;
    finishAcquiring(s);
    release(s.inhibitor);
}

}  // namespace testing
}  // namespace sys
