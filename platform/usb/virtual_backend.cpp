// The virtual backend: the simulated scanners as the only interfaces, one or, with "devices=2",
// two of the same model. The device library (virtual_device.h; the build's is sim/'s ql_sim) is
// loaded with dlopen from $QL_SIM_LIBRARY, else from the build's own copy; a device is opened with
// the value of QL_SIM when an interface is opened.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/usb/usb_backend.h"
#include "platform/usb/virtual_device.h"

#ifndef QL_SIM_DEFAULT_LIBRARY
// A name without a slash makes dlopen search the loader's library paths; a build that defines the
// macro replaces it.
#define QL_SIM_DEFAULT_LIBRARY "libql_sim.so"
#endif

namespace usb {

namespace {

// The device library's table, resolved once per process.
const QlVirtualDeviceTable* simLibrary() {
    // The static is initialised once, with other threads waiting for it. A null result is kept as
    // well: after a failed load there is no second attempt, and a later change of QL_SIM_LIBRARY
    // has no effect.
    static const QlVirtualDeviceTable* const library = []() -> const QlVirtualDeviceTable* {
        const char* path = std::getenv("QL_SIM_LIBRARY");
        if (!path || !*path) path = QL_SIM_DEFAULT_LIBRARY;
        // RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded
        // later; the table is the only way in.
        void* handle = dlopen(path, RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "usb: QL_SIM is set but the simulated scanner cannot be loaded: %s\n", dlerror());
            return nullptr;
        }
        const auto entry = reinterpret_cast<QlVirtualDeviceEntry>(dlsym(handle, QL_VIRTUAL_DEVICE_ENTRY));
        const QlVirtualDeviceTable* table = entry ? entry() : nullptr;
        // The version is compared before the function pointers are read, since another version may
        // lay the table out differently. As each pointer is checked here, callers use them without
        // null checks.
        if (!table || table->version != QL_VIRTUAL_DEVICE_VERSION || !table->describe || !table->open ||
            !table->close || !table->claim || !table->bulkOut || !table->bulkIn || !table->interruptIn ||
            !table->abort || !table->controlIn) {
            std::fprintf(stderr, "usb: %s lacks the simulated scanner's entry points\n", path);
            return nullptr;
        }
        return table;  // the library stays loaded for the process
    }();
    return library;
}

// The one translation of the simulator's results.
Result fromSim(std::int32_t r) {
    // A time-out becomes the USB transaction code, not the general kIOReturnTimeout. A result
    // outside the list becomes kIOReturnError.
    switch (r) {
    case QL_VDEV_OK: return kIOReturnSuccess;
    case QL_VDEV_TIMEOUT: return kIOUSBTransactionTimeout;
    case QL_VDEV_ABORTED: return kIOReturnAborted;
    case QL_VDEV_NO_DEVICE: return kIOReturnNoDevice;
    case QL_VDEV_BUSY: return kIOReturnExclusiveAccess;
    case QL_VDEV_STALL: return kIOUSBPipeStalled;
    case QL_VDEV_BAD_ARGUMENT: return kIOReturnBadArgument;
    default: return kIOReturnError;
    }
}

// Pairs what callers see of a pipe with the endpoint address the library's abort call takes.
struct SimPipe {
    std::uint8_t endpoint;
    PipeProperties properties;
};

// Bulk in, bulk out, interrupt in: the simulated scanner's interface in descriptor order.
constexpr SimPipe kPipes[] = {
    {QL_VDEV_EP_BULK_IN, {Direction::In, 1, TransferType::Bulk, 512, 0}},
    {QL_VDEV_EP_BULK_OUT, {Direction::Out, 2, TransferType::Bulk, 512, 0}},
    {QL_VDEV_EP_INTERRUPT_IN, {Direction::In, 3, TransferType::Interrupt, 16, 8}},
};
constexpr std::uint8_t kConfigurationValue = 1;

// Reduces the two limits to the single one the library accepts. No-data 500 with completion 2000
// gives 2000, and 500 with 0 gives 500. Null gives 0, the same as both limits being 0.
std::uint32_t timeoutOf(const PipeTimeouts* t) {
    if (!t) return 0;
    return t->completionTimeout ? t->completionTimeout : t->noDataTimeout;
}

// One opened simulator behind the Interface calls. Its own fields never change after construction,
// so calls from several threads share state only inside the library.
class VirtualInterface final : public Interface {
public:
    // Takes ownership of sim, which must not be null; the destructor closes it.
    VirtualInterface(const QlVirtualDeviceTable& library, QlVirtualDevice* sim, bool highSpeed)
        : library_(library), sim_(sim), highSpeed_(highSpeed) {}
    ~VirtualInterface() override { library_.close(sim_); }

    Result open() override { return fromSim(library_.claim(sim_)); }
    // Makes no library call; the simulator handle stays open until the destructor.
    Result close() override { return kIOReturnSuccess; }

    Result getConfigurationValue(std::uint8_t& value) override {
        value = kConfigurationValue;
        return kIOReturnSuccess;
    }
    Result getInterfaceNumber(std::uint8_t& number) override {
        number = 0;
        return kIOReturnSuccess;
    }
    Result getAlternateSetting(std::uint8_t& setting) override {
        setting = 0;
        return kIOReturnSuccess;
    }
    Result getNumEndpoints(std::uint8_t& count) override {
        count = static_cast<std::uint8_t>(std::size(kPipes));
        return kIOReturnSuccess;
    }
    Result getPipeProperties(std::uint8_t pipeRef, PipeProperties& out) override {
        const SimPipe* p = pipe(pipeRef);
        if (!p) return kIOReturnBadArgument;
        out = p->properties;
        return kIOReturnSuccess;
    }

    Result readPipe(std::uint8_t pipeRef, void* buffer, std::uint32_t& size, const PipeTimeouts* timeouts) override {
        const SimPipe* p = pipe(pipeRef);
        // The capacity is saved and size zeroed before the checks, so a refused read reports 0
        // bytes instead of the buffer size.
        const std::uint32_t capacity = size;
        size = 0;
        if (!p || p->properties.direction != Direction::In) return kIOReturnBadArgument;
        // The library's interrupt read takes no time-out, so the caller's limits are not used on
        // pipe 3.
        if (p->properties.transferType == TransferType::Interrupt)
            return fromSim(library_.interruptIn(sim_, buffer, capacity, &size));
        return fromSim(library_.bulkIn(sim_, buffer, capacity, &size, timeoutOf(timeouts)));
    }
    Result writePipe(std::uint8_t pipeRef, const void* buffer, std::uint32_t size,
                     const PipeTimeouts* timeouts) override {
        const SimPipe* p = pipe(pipeRef);
        // Of the three pipes only reference 2 passes; 1 and 3 are inputs.
        if (!p || p->properties.direction != Direction::Out) return kIOReturnBadArgument;
        return fromSim(library_.bulkOut(sim_, buffer, size, timeoutOf(timeouts)));
    }
    Result abortPipe(std::uint8_t pipeRef) override {
        const SimPipe* p = pipe(pipeRef);
        if (!p) return kIOReturnBadArgument;
        // The library addresses pipes by endpoint, not by reference, hence the lookup. Success is
        // returned whether or not a transfer was running.
        library_.abort(sim_, p->endpoint);
        return kIOReturnSuccess;
    }
    Result clearPipeStallBothEnds(std::uint8_t pipeRef) override {
        // Only the reference is checked; nothing is sent to the simulator.
        return pipe(pipeRef) ? kIOReturnSuccess : kIOReturnBadArgument;
    }

    Result deviceRequestIn(const DeviceRequest& r, void* buffer, std::uint32_t& size) override {
        const std::uint32_t capacity = size;
        size = 0;
        return fromSim(
            library_.controlIn(sim_, r.bmRequestType, r.bRequest, r.wValue, r.wIndex, buffer, capacity, &size));
    }
    Result getDeviceSpeed(std::uint8_t& speed) override {
        speed = highSpeed_ ? kUSBDeviceSpeedHigh : kUSBDeviceSpeedFull;
        return kIOReturnSuccess;
    }

private:
    static const SimPipe* pipe(std::uint8_t pipeRef) {
        // References count from 1: 1 is kPipes[0] and 3 is kPipes[2], while 0 and 4 give null.
        // Callers turn null into kIOReturnBadArgument.
        if (pipeRef < 1 || pipeRef > std::size(kPipes)) return nullptr;
        return &kPipes[pipeRef - 1];
    }

    // May be held by reference because the library, and its table with it, is not unloaded.
    const QlVirtualDeviceTable& library_;
    QlVirtualDevice* const sim_;
    const bool highSpeed_;
};

// Position i is the location of simulated scanner i, so the order matters to both listing and
// opening.
constexpr std::uint32_t kLocations[] = {kVirtualLocationID, kVirtualSecondLocationID};

// How many simulated scanners the identity puts on the bus (at least one, at most the locations).
std::size_t deviceCount(const QlVirtualDeviceIdentity& identity) {
    // A count of 0 becomes 1 and a count of 5 becomes 2, which keeps indexes into kLocations in
    // range.
    return std::clamp<std::size_t>(identity.devices, 1, std::size(kLocations));
}

// Keeps no state between calls: each one reads QL_SIM and asks the library to describe it again,
// so a listing and a later open can see different settings.
class VirtualBackend final : public Backend {
public:
    std::vector<InterfaceDescription> interfaces() override {
        std::vector<InterfaceDescription> out;
        const char* setting = std::getenv("QL_SIM");
        const QlVirtualDeviceTable* library = setting ? simLibrary() : nullptr;
        QlVirtualDeviceIdentity identity{};
        // A missing setting, a library that did not load and a refused description all end as an
        // empty list.
        if (!library || library->describe(setting, &identity) != QL_VDEV_OK) return out;
        for (std::size_t i = 0; i < deviceCount(identity); ++i) {
            InterfaceDescription d;
            d.idVendor = identity.vendorId;
            d.idProduct = identity.productId;
            d.bInterfaceClass = 255;
            d.bInterfaceSubClass = 255;
            d.bInterfaceProtocol = 255;
            d.bInterfaceNumber = 0;
            d.bAlternateSetting = 0;
            d.bNumEndpoints = static_cast<std::uint8_t>(std::size(kPipes));
            // The location is the only field that tells two scanners apart, and the one open()
            // looks up.
            d.locationID = kLocations[i];
            out.push_back(std::move(d));
        }
        return out;
    }

    // Each opened interface is a simulator of its own; a location not on the bus has no device.
    std::unique_ptr<Interface> open(const InterfaceDescription& description, Result& error) override {
        const char* setting = std::getenv("QL_SIM");
        const QlVirtualDeviceTable* library = setting ? simLibrary() : nullptr;
        QlVirtualDeviceIdentity identity{};
        QlVirtualDevice* sim = nullptr;
        if (library && library->describe(setting, &identity) == QL_VDEV_OK) {
            // The search stops at the scanners present. With one device the end is just past the
            // first entry, so 0xFA200000 is not found although it is in the table.
            const auto end = std::begin(kLocations) + deviceCount(identity);
            if (std::find(std::begin(kLocations), end, description.locationID) != end) sim = library->open(setting);
        }
        // Every failure above leaves sim null and meets here. Past this point library is known to
        // be non-null, as sim came from it.
        if (!sim) {
            error = kIOReturnNoDevice;
            return nullptr;
        }
        error = kIOReturnSuccess;
        return std::make_unique<VirtualInterface>(*library, sim, identity.highSpeed != 0);
    }
};

}  // namespace

// Loads nothing yet; the library is opened by the first listing or open made while QL_SIM is set.
std::unique_ptr<Backend> makeVirtualBackend() { return std::make_unique<VirtualBackend>(); }

}  // namespace usb
