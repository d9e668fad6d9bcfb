// button_test_host's core: loads the button plug-in bundle, starts it with a port reference, a
// host reference and a callback that prints each event, and stops it on request. The host's own
// button mechanism is not part of the system; this stands in for it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

class ButtonHost {
public:
    ButtonHost() = default;
    ~ButtonHost();  // stops a started plug-in and unloads it
    ButtonHost(const ButtonHost&) = delete;
    ButtonHost& operator=(const ButtonHost&) = delete;

    // Loads the bundle's executable and resolves Start and Stop: true, or false with a reason.
    bool load(const std::string& bundlePath, std::string* error);
    // Start with the USB location; events are printed to `out` ("event 'scan' 0x7363616E port N").
    std::int32_t start(std::int32_t location, std::FILE* out);
    std::int32_t stop();
    // Events reported since the load.
    std::uint32_t events() const;

private:
    static void onEvent(std::uint32_t event, std::int32_t* port, void* host);

    using StartFunction = std::int32_t (*)(std::int32_t*, void*, void*, void (*)(std::uint32_t, std::int32_t*, void*));
    using StopFunction = std::int32_t (*)();

    void* library_ = nullptr;
    StartFunction start_ = nullptr;
    StopFunction stop_ = nullptr;
    std::int32_t port_ = 0;  // the port reference handed to the plug-in
    bool started_ = false;

    mutable std::mutex lock_;
    std::FILE* out_ = nullptr;
    std::uint32_t events_ = 0;
};

// "scan" for 0x7363616E: the four characters of an event code, '?' for unprintable ones.
std::string eventText(std::uint32_t event);
