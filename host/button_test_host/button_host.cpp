/*
 * Loads a plug-in bundle, starts it with a static callback and counts and prints the events it
 * reports. load must succeed before start has any effect, and stop must run before the library is
 * unloaded. The count and the output stream are shared with the callback under lock_.
 */
#include "host/button_test_host/button_host.h"

#include <dlfcn.h>

#include "platform/cf/bundle.h"

std::string eventText(std::uint32_t event) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Highest byte first, so 0x7363616E gives 's', 'c', 'a', 'n'; a byte such as 0x07 becomes
        // '?'.
        const char ch = static_cast<char>(event >> shift & 0xFF);
        text += ch >= 0x20 && ch < 0x7F ? ch : '?';
    }
    return text;
}

ButtonHost::~ButtonHost() {
    stop();
    if (library_) dlclose(library_);
}

bool ButtonHost::load(const std::string& bundlePath, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (library_) return fail("a plug-in is loaded already");
    std::string reason;
    const auto bundle = cf::Bundle::open(bundlePath, &reason);
    if (!bundle) return fail("cannot open the bundle " + bundlePath + ": " + reason);
    const auto executable = bundle->executablePath();
    if (!executable) return fail("the bundle " + bundlePath + " names no executable");
    void* library = dlopen(executable->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return fail(std::string("cannot load the plug-in: ") + dlerror());
    auto start = reinterpret_cast<StartFunction>(dlsym(library, "TWAINButtonPluginStart"));
    auto stop = reinterpret_cast<StopFunction>(dlsym(library, "TWAINButtonPluginStop"));
    if (!start || !stop) {
        dlclose(library);
        return fail("the plug-in lacks TWAINButtonPluginStart or TWAINButtonPluginStop");
    }
    // The members are set only once both functions are found, so a failed load leaves the host
    // empty and load can be tried again.
    library_ = library;
    start_ = start;
    stop_ = stop;
    return true;
}

std::int32_t ButtonHost::start(std::int32_t location, std::FILE* out) {
    if (!start_) return -1;
    {
        std::lock_guard hold(lock_);
        out_ = out;
    }
    port_ = location;
    // The plug-in gets the address of port_, a member, so the reference stays valid after start
    // returns.
    const std::int32_t r = start_(&port_, this, nullptr, &ButtonHost::onEvent);
    if (r == 0) started_ = true;
    return r;
}

std::int32_t ButtonHost::stop() {
    if (!stop_ || !started_) return 0;
    // Cleared first, so a second stop, such as the destructor's, returns 0 without calling the
    // plug-in.
    started_ = false;
    return stop_();
}

std::uint32_t ButtonHost::events() const {
    std::lock_guard hold(lock_);
    return events_;
}

void ButtonHost::onEvent(std::uint32_t event, std::int32_t* port, void* host) {
    auto* self = static_cast<ButtonHost*>(host);
    if (!self) return;
    std::lock_guard hold(self->lock_);
    ++self->events_;
    if (self->out_) {
        std::fprintf(self->out_, "event '%s' 0x%08X port %ld\n", eventText(event).c_str(), event,
                     port ? static_cast<long>(static_cast<std::uint32_t>(*port)) : 0L);
        std::fflush(self->out_);
    }
}
