// Test support: a message bus of the test's own (dbus-daemon on a socket in a folder), started and
// stopped by the test, so that nothing of the machine's buses is used or needed.
#pragma once

#include <sys/types.h>

#include <string>

namespace sys::testing {

class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus() { stop(); }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts dbus-daemon listening on <folder>/<name>.sock and waits (at most 10 s) until it
    // answers; false with the reason when it cannot.
    bool start(const std::string& folder, const std::string& name, std::string* why);
    void stop();
    // "unix:path=..."; empty before start.
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

// Waits for `done` in 10 ms steps, at most `seconds`.
template <typename Done>
bool waitUntil(Done done, double seconds = 20);

}  // namespace sys::testing

#include <chrono>
#include <thread>

template <typename Done>
bool sys::testing::waitUntil(Done done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
