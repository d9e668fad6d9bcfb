#include "platform/usb/usb_backend.h"

#include <atomic>
#include <cstdlib>

namespace usb {

namespace {

std::atomic<Backend*> gTestBackend{nullptr};

}  // namespace

bool simulatorSelected() { return std::getenv("QL_SIM") != nullptr; }

Backend& currentBackend() {
    if (Backend* test = gTestBackend.load()) return *test;
    // Made on first use. The interfaces they open hold what they need of them (the libusb context,
    // the loaded simulator), so the backends may go before those interfaces at unload or exit.
    if (simulatorSelected()) {
        static const std::unique_ptr<Backend> virtualBackend = makeVirtualBackend();
        return *virtualBackend;
    }
    static const std::unique_ptr<Backend> libusbBackend = makeLibusbBackend();
    return *libusbBackend;
}

ScopedBackend::ScopedBackend(Backend& backend) : previous_(gTestBackend.exchange(&backend)) {}
ScopedBackend::~ScopedBackend() { gTestBackend.store(previous_); }

std::uint32_t locationIDFromPorts(std::uint8_t bus, std::span<const std::uint8_t> ports) {
    std::uint32_t id = static_cast<std::uint32_t>(bus) << 24;
    int shift = 20;
    for (std::uint8_t port : ports) {
        if (shift < 0) break;
        id |= static_cast<std::uint32_t>(port & 0x0F) << shift;
        shift -= 4;
    }
    return id;
}

}  // namespace usb
