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

struct ErrorText {
    DBusError error;
    ErrorText() { dbus_error_init(&error); }
    ~ErrorText() { dbus_error_free(&error); }
    std::string text() const {
        return dbus_error_is_set(&error) ? std::string(error.message ? error.message : error.name) : "";
    }
};

void closeConnection(DBusConnection* c) {
    if (c == nullptr) return;
    dbus_connection_close(c);
    dbus_connection_unref(c);
}

DBusConnection* connectTo(DBusBusType type, std::string* why) {
    const std::string address = busAddress(type);
    if (address.empty()) {
        *why = "no bus";
        return nullptr;
    }
    ErrorText e;
    DBusConnection* c = dbus_connection_open_private(address.c_str(), &e.error);
    if (c == nullptr) {
        *why = e.text();
        return nullptr;
    }
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    if (!dbus_bus_register(c, &e.error)) {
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
        message ? dbus_connection_send_with_reply_and_block(c, message, kCallTimeoutMs, &e.error) : nullptr;
    if (message) dbus_message_unref(message);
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
    DBusMessage* m = dbus_message_new_method_call(kLogindName, kLogindPath, kLogindInterface, "Inhibit");
    const std::string name = who();
    const char* args[] = {kWhat, name.c_str(), kWhy, "block"};
    if (m && !dbus_message_append_args(m, DBUS_TYPE_STRING, &args[0], DBUS_TYPE_STRING, &args[1], DBUS_TYPE_STRING,
                                       &args[2], DBUS_TYPE_STRING, &args[3], DBUS_TYPE_INVALID)) {
        dbus_message_unref(m);
        m = nullptr;
    }
    DBusMessage* reply = call(c, m, why);
    int fd = -1;
    if (reply) {
        ErrorText e;
        if (!dbus_message_get_args(reply, &e.error, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID)) *why = e.text();
        dbus_message_unref(reply);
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
    DBusMessage* m = dbus_message_new_method_call(kScreenSaverName, kScreenSaverPath, kScreenSaverName, "Inhibit");
    const std::string name = who();
    const char* args[] = {name.c_str(), kWhy};
    if (m && !dbus_message_append_args(m, DBUS_TYPE_STRING, &args[0], DBUS_TYPE_STRING, &args[1], DBUS_TYPE_INVALID)) {
        dbus_message_unref(m);
        m = nullptr;
    }
    DBusMessage* reply = call(c, m, why);
    bool ok = false;
    if (reply) {
        ErrorText e;
        ok = dbus_message_get_args(reply, &e.error, DBUS_TYPE_UINT32, &held.cookie, DBUS_TYPE_INVALID);
        if (!ok) *why = e.text();
        dbus_message_unref(reply);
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
        DBusMessage* m =
            dbus_message_new_method_call(kScreenSaverName, kScreenSaverPath, kScreenSaverName, "UnInhibit");
        if (m && dbus_message_append_args(m, DBUS_TYPE_UINT32, &held.cookie, DBUS_TYPE_INVALID)) {
            std::string why;
            if (DBusMessage* reply = call(held.session, m, &why))
                dbus_message_unref(reply);
            else
                debugLog("keep-awake: UnInhibit failed: " + why);
        } else if (m) {
            dbus_message_unref(m);
        }
        closeConnection(held.session);
    }
    held = Inhibitor{};
}

Inhibitor acquire() {
    dbus_threads_init_default();
    Inhibitor held;
    std::string systemWhy, sessionWhy;
    if (inhibitThroughLogind(held, &systemWhy) || inhibitThroughScreenSaver(held, &sessionWhy)) return held;
    debugLog("keep-awake: no inhibitor (login1: " + systemWhy + "; ScreenSaver: " + sessionWhy +
             "); the system may sleep during the job");
    return held;
}

// One owner of the requests and the inhibitor they hold; the bus calls run under its lock, so
// that a release never overtakes the acquisition it undoes.
std::mutex keepAwakeLock;
int keepAwakeRequests = 0;
Inhibitor inhibitor;

}  // namespace

void beginKeepAwake() {
    std::lock_guard<std::mutex> guard(keepAwakeLock);
    if (keepAwakeRequests++ == 0) inhibitor = acquire();
}

void endKeepAwake() {
    std::lock_guard<std::mutex> guard(keepAwakeLock);
    if (keepAwakeRequests == 0) return;
    if (--keepAwakeRequests == 0) release(inhibitor);
}

int keepAwakeCount() {
    std::lock_guard<std::mutex> guard(keepAwakeLock);
    return keepAwakeRequests;
}

KeepAwakeHolder keepAwakeHolder() {
    std::lock_guard<std::mutex> guard(keepAwakeLock);
    return inhibitor.holder;
}

namespace testing {

void resetKeepAwake() {
    std::lock_guard<std::mutex> guard(keepAwakeLock);
    keepAwakeRequests = 0;
    release(inhibitor);
}

}  // namespace testing
}  // namespace sys
