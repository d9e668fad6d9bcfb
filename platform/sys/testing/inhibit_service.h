// Test support: stand-ins of the services that hold idle inhibitors, on a bus of the test's own.
// The login1 one hands out a descriptor per inhibitor and drops it when every copy of it is
// closed; the ScreenSaver one hands out cookies and drops them on UnInhibit or when the caller's
// connection goes. Both count what they hold, as the real services do.
#pragma once

#include <dbus/dbus.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sys::testing {

class InhibitService {
public:
    enum class Role { login1, screenSaver };

    InhibitService() = default;
    ~InhibitService() { stop(); }
    InhibitService(const InhibitService&) = delete;
    InhibitService& operator=(const InhibitService&) = delete;

    // Owns the role's well-known name on the bus at `address` and serves it on a thread of its
    // own; false with the reason when it cannot.
    bool start(const std::string& address, Role role, std::string* why);
    void stop();

    // Inhibitors held now, and inhibitors handed out since the start.
    int held() const;
    int taken() const;
    // The most held at once since the start.
    int mostHeld() const;
    // Inhibit requests that have come, answered or not.
    int asked() const;
    // While held, Inhibit requests wait unanswered (a slow bus); letting go answers them in order.
    void holdAnswers(bool hold);
    // The "what" and "mode" of the last login1 request, the application name of the last one.
    std::string lastWhat() const;
    std::string lastMode() const;
    std::string lastWho() const;

private:
    void serve();
    void handle(DBusMessage* message);
    void answer(DBusMessage* message);
    void answerLogin1(DBusMessage* message);
    void answerScreenSaver(DBusMessage* message, bool inhibit);
    void dropClosedDescriptors();
    void answerHeld();

    Role role_ = Role::login1;
    DBusConnection* connection_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    std::vector<int> descriptors_;                  // login1: our ends of the handed-out pipes
    std::map<dbus_uint32_t, std::string> cookies_;  // ScreenSaver: cookie -> the caller's name
    dbus_uint32_t nextCookie_ = 1;
    int taken_ = 0, mostHeld_ = 0, asked_ = 0;
    bool holdAnswers_ = false;
    std::vector<DBusMessage*> waiting_;  // held Inhibit requests, owned
    std::string lastWhat_, lastMode_, lastWho_;
};

}  // namespace sys::testing
