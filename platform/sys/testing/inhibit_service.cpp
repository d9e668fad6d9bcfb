/*
 * Plays the login1 or the ScreenSaver inhibitor service on a given bus, so that a test can see
 * which inhibitors are taken and released. start connects, claims the service's name and launches
 * a thread running serve, which reads messages, passes them to handle and answer, and notices
 * released pipes. The test's thread reads the counters and switches holdAnswers while that thread
 * works, so this state is shared under lock_. The connection itself has no lock of its own here:
 * stop joins the thread before closing it.
 */
#include "platform/sys/testing/inhibit_service.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace sys::testing {

namespace {

constexpr char kLogin1Name[] = "org.freedesktop.login1";
constexpr char kLogin1Interface[] = "org.freedesktop.login1.Manager";
constexpr char kScreenSaverName[] = "org.freedesktop.ScreenSaver";

std::string errorText(DBusError& e) {
    // The message is copied before dbus_error_free releases it. The fallback text serves failures
    // that set no error, such as a name that already has another owner.
    std::string text = dbus_error_is_set(&e) && e.message ? e.message : "failed";
    dbus_error_free(&e);
    return text;
}

// Takes over the caller's reference. A null message, which libdbus returns when memory runs out,
// is ignored. The flush writes the reply out now instead of leaving it queued until the next read.
void sendAndFree(DBusConnection* c, DBusMessage* m) {
    if (!m) return;
    dbus_connection_send(c, m, nullptr);
    dbus_connection_flush(c);
    dbus_message_unref(m);
}

}  // namespace

bool InhibitService::start(const std::string& address, Role role, std::string* why) {
    // Makes a second start possible: the old thread and connection must be gone before connection_
    // and thread_ are assigned again.
    stop();
    dbus_threads_init_default();
    role_ = role;
    DBusError e;
    dbus_error_init(&e);
    // A private connection, because libdbus forbids closing a shared one, and stop must close it.
    connection_ = dbus_connection_open_private(address.c_str(), &e);
    if (!connection_) {
        *why = errorText(e);
        return false;
    }
    // With this setting on, libdbus would end the whole test process when the bus goes away; off,
    // serve sees the disconnect and leaves its loop.
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    const char* name = role == Role::login1 ? kLogin1Name : kScreenSaverName;
    const bool registered = dbus_bus_register(connection_, &e);
    // Without queueing, a name already taken is reported at once instead of being granted at some
    // later time. The -1 for a failed registration equals no reply code, so both failures share
    // the branch below.
    const int owner = registered ? dbus_bus_request_name(connection_, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, &e) : -1;
    if (owner != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        *why = std::string("cannot own ") + name + ": " + errorText(e);
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
        connection_ = nullptr;
        return false;
    }
    // The bus delivers broadcast signals only to connections that asked for them, and cookies
    // depend on this one to learn that a caller has left. login1 needs none, since a closed pipe
    // tells the same.
    if (role == Role::screenSaver)
        dbus_bus_add_match(connection_,
                           "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                           "member='NameOwnerChanged'",
                           nullptr);
    // stop above left the flag true, so it is cleared before the thread first tests it.
    stopping_ = false;
    thread_ = std::thread([this] { serve(); });
    return true;
}

void InhibitService::stop() {
    stopping_ = true;
    // serve uses connection_ without a lock, so the thread must have ended before the connection
    // is closed. Joining also makes repeated calls, and one without a start, harmless.
    if (thread_.joinable()) thread_.join();
    if (connection_) {
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
        connection_ = nullptr;
    }
    std::lock_guard<std::mutex> guard(lock_);
    for (int fd : descriptors_) ::close(fd);
    descriptors_.clear();
    cookies_.clear();
    // Requests still waiting are dropped without an answer; only the reference taken in handle is
    // given back.
    for (DBusMessage* m : waiting_) dbus_message_unref(m);
    waiting_.clear();
    holdAnswers_ = false;
}

int InhibitService::asked() const {
    std::lock_guard<std::mutex> guard(lock_);
    return asked_;
}

void InhibitService::holdAnswers(bool hold) {
    std::lock_guard<std::mutex> guard(lock_);
    // Only the flag changes here. The serving thread sends the waiting answers on its next round,
    // so they may come a little after this returns.
    holdAnswers_ = hold;
}

int InhibitService::held() const {
    std::lock_guard<std::mutex> guard(lock_);
    // A release is counted only once the serving thread has noticed it, so a test has to wait for
    // the number to fall rather than read it once.
    return static_cast<int>(role_ == Role::login1 ? descriptors_.size() : cookies_.size());
}

int InhibitService::mostHeld() const {
    std::lock_guard<std::mutex> guard(lock_);
    return mostHeld_;
}

int InhibitService::taken() const {
    std::lock_guard<std::mutex> guard(lock_);
    return taken_;
}

std::string InhibitService::lastWhat() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastWhat_;
}

std::string InhibitService::lastMode() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastMode_;
}

std::string InhibitService::lastWho() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastWho_;
}

void InhibitService::serve() {
    while (!stopping_) {
        // The 10 ms limit lets the loop notice stopping_, a lifted hold and closed pipes even when
        // the bus is silent. False means the connection is gone.
        if (!dbus_connection_read_write(connection_, 10)) break;
        answerHeld();
        while (DBusMessage* m = dbus_connection_pop_message(connection_)) {
            handle(m);
            dbus_message_unref(m);
        }
        dropClosedDescriptors();
    }
}

void InhibitService::handle(DBusMessage* m) {
    if (dbus_message_is_signal(m, "org.freedesktop.DBus", "NameOwnerChanged")) {
        const char *name = nullptr, *before = nullptr, *after = nullptr;
        if (dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before, DBUS_TYPE_STRING,
                                  &after, DBUS_TYPE_INVALID) &&
            after[0] == '\0') {
            std::lock_guard<std::mutex> guard(lock_);
            // An empty new owner means the name has left the bus. Cookies carry the caller's
            // unique name, so if :1.7 leaves, each cookie stored with :1.7 goes and the others
            // stay.
            std::erase_if(cookies_, [&](const auto& c) { return c.second == name; });
        }
        return;
    }
    if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_METHOD_CALL) return;
    if (dbus_message_has_member(m, "Inhibit")) {
        std::lock_guard<std::mutex> guard(lock_);
        ++asked_;
        // A new request also queues while older ones wait, which keeps the order: if the hold is
        // lifted with A waiting and B arrives before answerHeld runs, B joins the queue and A is
        // answered first.
        if (holdAnswers_ || !waiting_.empty()) {
            // serve drops its own reference after handle returns, so the queue needs one of its
            // own.
            waiting_.push_back(dbus_message_ref(m));
            return;
        }
    }
    answer(m);
}

void InhibitService::answerHeld() {
    std::vector<DBusMessage*> due;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (holdAnswers_) return;
        // The queue is emptied under the lock but answered outside it, because the answering
        // methods take the same non-recursive lock.
        due.swap(waiting_);
    }
    for (DBusMessage* m : due) {
        answer(m);
        dbus_message_unref(m);
    }
}

void InhibitService::answer(DBusMessage* m) {
    if (role_ == Role::login1 && dbus_message_is_method_call(m, kLogin1Interface, "Inhibit")) return answerLogin1(m);
    if (role_ == Role::screenSaver && dbus_message_is_method_call(m, kScreenSaverName, "Inhibit"))
        return answerScreenSaver(m, true);
    if (role_ == Role::screenSaver && dbus_message_is_method_call(m, kScreenSaverName, "UnInhibit"))
        return answerScreenSaver(m, false);
    // A call meant for the other role, or any other method, gets an error at once, so its caller
    // does not wait for a timeout.
    sendAndFree(connection_, dbus_message_new_error(m, DBUS_ERROR_UNKNOWN_METHOD, "no such method here"));
}

void InhibitService::answerLogin1(DBusMessage* m) {
    const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
    if (!dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who, DBUS_TYPE_STRING, &why,
                               DBUS_TYPE_STRING, &mode, DBUS_TYPE_INVALID))
        return sendAndFree(connection_, dbus_message_new_error(m, DBUS_ERROR_INVALID_ARGS, "wants ssss"));
    int ends[2];
    // Close-on-exec keeps programs started meanwhile from inheriting the write end; such a copy
    // would make the inhibitor look held after the caller let go.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return sendAndFree(connection_, dbus_message_new_error(m, DBUS_ERROR_FAILED, "no pipe"));
    DBusMessage* reply = dbus_message_new_method_return(m);
    if (reply) dbus_message_append_args(reply, DBUS_TYPE_UNIX_FD, &ends[1], DBUS_TYPE_INVALID);
    // The message holds its own copy of the caller's end.
    ::close(ends[1]);
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Recorded before the reply is sent, so a caller that has its answer already finds the
        // inhibitor in held and taken. The strings belong to the message and are copied for the
        // same reason that it is freed later.
        descriptors_.push_back(ends[0]);
        ++taken_;
        mostHeld_ = std::max(mostHeld_, static_cast<int>(descriptors_.size()));
        lastWhat_ = what;
        lastMode_ = mode;
        lastWho_ = who;
    }
    sendAndFree(connection_, reply);
}

void InhibitService::answerScreenSaver(DBusMessage* m, bool inhibit) {
    DBusMessage* reply = nullptr;
    if (inhibit) {
        const char *who = nullptr, *why = nullptr;
        if (!dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &who, DBUS_TYPE_STRING, &why, DBUS_TYPE_INVALID))
            return sendAndFree(connection_, dbus_message_new_error(m, DBUS_ERROR_INVALID_ARGS, "wants ss"));
        dbus_uint32_t cookie = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Cookies count up from 1, so the first two requests get 1 and 2, and a released
            // number is not handed out again at once.
            cookie = nextCookie_++;
            cookies_[cookie] = dbus_message_get_sender(m) ? dbus_message_get_sender(m) : "";
            ++taken_;
            mostHeld_ = std::max(mostHeld_, static_cast<int>(cookies_.size()));
            lastWho_ = who;
        }
        reply = dbus_message_new_method_return(m);
        if (reply) dbus_message_append_args(reply, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
    } else {
        dbus_uint32_t cookie = 0;
        if (!dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID))
            return sendAndFree(connection_, dbus_message_new_error(m, DBUS_ERROR_INVALID_ARGS, "wants u"));
        {
            std::lock_guard<std::mutex> guard(lock_);
            // An unknown cookie erases nothing and still gets the normal empty reply.
            cookies_.erase(cookie);
        }
        reply = dbus_message_new_method_return(m);
    }
    sendAndFree(connection_, reply);
}

void InhibitService::dropClosedDescriptors() {
    std::lock_guard<std::mutex> guard(lock_);
    std::erase_if(descriptors_, [](int fd) {
        pollfd p{fd, POLLIN, 0};
        // A zero timeout only looks. The read end reports POLLHUP once the last copy of the write
        // end is closed; until then the descriptor is kept.
        if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLHUP | POLLERR)) == 0) return false;
        ::close(fd);
        return true;
    });
}

}  // namespace sys::testing
