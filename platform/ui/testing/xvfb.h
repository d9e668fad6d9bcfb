// A private X server for the x11 backend's tests: Xvfb on a display number it picks itself
// (-displayfd), ended by its process id.
#pragma once

#include <sys/types.h>

#include <string>

namespace ui::testing {

class Xvfb {
public:
    Xvfb() = default;
    ~Xvfb() { stop(); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // Starts the server with one screen of width × height × 24 and waits, at most timeoutSeconds,
    // until it reports its display. False with the reason in why (no Xvfb, it ended, no answer).
    bool start(int width, int height, std::string* why, double timeoutSeconds = 30);
    // Ends the server this object started (by its pid) and reaps it.
    void stop();
    const std::string& display() const { return display_; }  // ":N"

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace ui::testing
