// The libusb-1.0 backend. Every pipe transfer is one asynchronous transfer that the calling thread
// waits for while handling events, so that abortPipe (a cancel from another thread) always ends it.
#include <libusb.h>

#include <map>
#include <mutex>

#include "platform/sys/library_calls.h"
#include "platform/usb/usb_backend.h"

namespace usb {

namespace {

// Milliseconds, passed to libusb for the control requests in deviceRequestIn. Those block inside
// libusb and are not entered in inFlight_, so abortPipe cannot end them and this limit is what
// bounds the wait.
constexpr unsigned kControlTimeoutMs = 5000;

// libusb is opened on the first look for a device: a process that only drives the simulated
// scanner never maps it (nor the libraries it needs).
struct LibusbCalls {
    // Each slot takes its type from the declaration in libusb.h, so a call through the table is
    // checked like a direct one without linking against the library. The libusb_fill_*_transfer
    // helpers have no slot because they are inline in that header.
    decltype(&libusb_get_active_config_descriptor) get_active_config_descriptor = nullptr;
    decltype(&libusb_free_config_descriptor) free_config_descriptor = nullptr;
    decltype(&libusb_close) close = nullptr;
    decltype(&libusb_set_auto_detach_kernel_driver) set_auto_detach_kernel_driver = nullptr;
    decltype(&libusb_claim_interface) claim_interface = nullptr;
    decltype(&libusb_release_interface) release_interface = nullptr;
    decltype(&libusb_get_configuration) get_configuration = nullptr;
    decltype(&libusb_cancel_transfer) cancel_transfer = nullptr;
    decltype(&libusb_clear_halt) clear_halt = nullptr;
    decltype(&libusb_control_transfer) control_transfer = nullptr;
    decltype(&libusb_get_device_speed) get_device_speed = nullptr;
    decltype(&libusb_get_device) get_device = nullptr;
    decltype(&libusb_alloc_transfer) alloc_transfer = nullptr;
    decltype(&libusb_submit_transfer) submit_transfer = nullptr;
    decltype(&libusb_free_transfer) free_transfer = nullptr;
    decltype(&libusb_handle_events_completed) handle_events_completed = nullptr;
    decltype(&libusb_get_device_list) get_device_list = nullptr;
    decltype(&libusb_free_device_list) free_device_list = nullptr;
    decltype(&libusb_open) open = nullptr;
    decltype(&libusb_init) init = nullptr;
    decltype(&libusb_exit) exit = nullptr;
    decltype(&libusb_get_device_descriptor) get_device_descriptor = nullptr;
    decltype(&libusb_get_port_numbers) get_port_numbers = nullptr;
    decltype(&libusb_get_bus_number) get_bus_number = nullptr;
    decltype(&libusb_ref_device) ref_device = nullptr;
    decltype(&libusb_unref_device) unref_device = nullptr;
};

// Null when the library or one of its calls is missing; it stays loaded for the process.
const LibusbCalls* libusbCalls() {
    // The initialiser of a function-local static runs once, even when several threads arrive
    // together, and its result is kept. A failed load is therefore remembered as null and not
    // tried again.
    static const LibusbCalls* const calls = []() -> const LibusbCalls* {
        sys::LibraryCalls library("libusb-1.0.so.0");
        if (!library.opened()) return nullptr;
        // Static, because the returned pointer has to outlive the lambda.
        static LibusbCalls c;
        // A generic lambda, since every slot has a different function pointer type.
        const auto take = [&](auto& slot, const char* name) { library.take(slot, name); };
        take(c.get_active_config_descriptor, "libusb_get_active_config_descriptor");
        take(c.free_config_descriptor, "libusb_free_config_descriptor");
        take(c.close, "libusb_close");
        take(c.set_auto_detach_kernel_driver, "libusb_set_auto_detach_kernel_driver");
        take(c.claim_interface, "libusb_claim_interface");
        take(c.release_interface, "libusb_release_interface");
        take(c.get_configuration, "libusb_get_configuration");
        take(c.cancel_transfer, "libusb_cancel_transfer");
        take(c.clear_halt, "libusb_clear_halt");
        take(c.control_transfer, "libusb_control_transfer");
        take(c.get_device_speed, "libusb_get_device_speed");
        take(c.get_device, "libusb_get_device");
        take(c.alloc_transfer, "libusb_alloc_transfer");
        take(c.submit_transfer, "libusb_submit_transfer");
        take(c.free_transfer, "libusb_free_transfer");
        take(c.handle_events_completed, "libusb_handle_events_completed");
        take(c.get_device_list, "libusb_get_device_list");
        take(c.free_device_list, "libusb_free_device_list");
        take(c.open, "libusb_open");
        take(c.init, "libusb_init");
        take(c.exit, "libusb_exit");
        take(c.get_device_descriptor, "libusb_get_device_descriptor");
        take(c.get_port_numbers, "libusb_get_port_numbers");
        take(c.get_bus_number, "libusb_get_bus_number");
        take(c.ref_device, "libusb_ref_device");
        take(c.unref_device, "libusb_unref_device");
        // All or nothing: with a single call missing the whole table is withheld, so code holding
        // a non-null table need not test individual slots.
        return library.complete() ? &c : nullptr;
    }();
    return calls;
}

// Only called once a context exists, which needs the library.
const LibusbCalls& lib() { return *libusbCalls(); }

// The one translation of libusb's errors.
Result fromLibusb(int error) {
    // BUSY is what a claim yields when something else holds the interface, hence the exclusive
    // access result. Codes without a case of their own, such as LIBUSB_ERROR_IO, become the
    // general kIOReturnError.
    switch (error) {
    case LIBUSB_SUCCESS: return kIOReturnSuccess;
    case LIBUSB_ERROR_INVALID_PARAM: return kIOReturnBadArgument;
    case LIBUSB_ERROR_ACCESS: return kIOReturnNotPrivileged;
    case LIBUSB_ERROR_NO_DEVICE: return kIOReturnNoDevice;
    case LIBUSB_ERROR_NOT_FOUND: return kIOReturnNotFound;
    case LIBUSB_ERROR_BUSY: return kIOReturnExclusiveAccess;
    case LIBUSB_ERROR_TIMEOUT: return kIOUSBTransactionTimeout;
    case LIBUSB_ERROR_OVERFLOW: return kIOReturnOverrun;
    case LIBUSB_ERROR_PIPE: return kIOUSBPipeStalled;
    case LIBUSB_ERROR_INTERRUPTED: return kIOReturnAborted;
    case LIBUSB_ERROR_NO_MEM: return kIOReturnNoMemory;
    case LIBUSB_ERROR_NOT_SUPPORTED: return kIOReturnUnsupported;
    default: return kIOReturnError;
    }
}

// Covers how a submitted transfer ended, while fromLibusb covers calls that fail directly.
// CANCELLED becomes kIOReturnAborted, which is how a thread blocked in readPipe or writePipe
// learns that abortPipe was called.
Result fromTransferStatus(libusb_transfer_status status) {
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED: return kIOReturnSuccess;
    case LIBUSB_TRANSFER_TIMED_OUT: return kIOUSBTransactionTimeout;
    case LIBUSB_TRANSFER_CANCELLED: return kIOReturnAborted;
    case LIBUSB_TRANSFER_STALL: return kIOUSBPipeStalled;
    case LIBUSB_TRANSFER_NO_DEVICE: return kIOReturnNoDevice;
    case LIBUSB_TRANSFER_OVERFLOW: return kIOReturnOverrun;
    default: return kIOReturnError;
    }
}

using ContextRef = std::shared_ptr<libusb_context>;

// The address is kept whole, direction bit included, because libusb wants it in that form for
// transfers and for clear_halt. The properties hold the same byte split into direction and number.
struct Endpoint {
    std::uint8_t address;
    PipeProperties properties;
};

// The endpoints of alternate setting `alternate` of interface `number` in the active configuration.
std::vector<Endpoint> endpointsOf(libusb_device* device, std::uint8_t number, std::uint8_t alternate) {
    // Order matters here: endpoints are stored as the descriptor lists them, and a pipeRef is the
    // position in this list plus one. If the descriptor cannot be read the list stays empty, and
    // every pipeRef is then refused.
    std::vector<Endpoint> out;
    libusb_config_descriptor* config = nullptr;
    if (lib().get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS || !config) return out;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface& iface = config->interface[i];
        for (int a = 0; a < iface.num_altsetting; ++a) {
            const libusb_interface_descriptor& d = iface.altsetting[a];
            if (d.bInterfaceNumber != number || d.bAlternateSetting != alternate) continue;
            for (int e = 0; e < d.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = d.endpoint[e];
                PipeProperties p;
                // Bit 7 of the address is the direction and the low four bits are the number: 0x81
                // gives In and 1, 0x02 gives Out and 2.
                p.direction = (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) ? Direction::In : Direction::Out;
                p.number = ep.bEndpointAddress & 0x0F;
                // The low two bits of bmAttributes hold the transfer type. The cast relies on
                // TransferType using the same numbering as USB: 0 control, 1 isochronous, 2 bulk,
                // 3 interrupt.
                p.transferType = static_cast<TransferType>(ep.bmAttributes & 0x03);
                p.maxPacketSize = ep.wMaxPacketSize;
                p.interval = ep.bInterval;
                out.push_back({ep.bEndpointAddress, p});
            }
        }
    }
    // Everything needed was copied by value into out, so nothing points into the descriptor any
    // more.
    lib().free_config_descriptor(config);
    return out;
}

// Runs in whichever thread is handling events on the context, which need not be the one that
// submitted. user_data points at the local flag `completed` in transfer(), so that function must
// not return before this has run.
void LIBUSB_CALL transferDone(libusb_transfer* transfer) { *static_cast<int*>(transfer->user_data) = 1; }

// One opened device handle, which this object owns, bound to one interface and alternate setting.
// Pipe calls may block in one thread while another calls abortPipe; inFlightLock_ guards the map
// they share.
class LibusbInterface final : public Interface {
public:
    LibusbInterface(ContextRef context, libusb_device_handle* handle, std::uint8_t number, std::uint8_t alternate,
                    std::vector<Endpoint> endpoints)
        : context_(std::move(context)), handle_(handle), number_(number), alternate_(alternate),
          endpoints_(std::move(endpoints)) {}

    // The claim is released while the handle is still valid, then the handle is closed. context_
    // is a member and is destroyed after this body, so the context outlives the handle.
    ~LibusbInterface() override {
        close();
        lib().close(handle_);
    }

    Result open() override {
        // Not every platform can detach a kernel driver; the claim tells whether it matters.
        lib().set_auto_detach_kernel_driver(handle_, 1);
        const Result r = fromLibusb(lib().claim_interface(handle_, number_));
        // Recorded only on success, so that close() does not release an interface that was not
        // claimed.
        if (r == kIOReturnSuccess) claimed_ = true;
        return r;
    }
    Result close() override {
        if (!claimed_) return kIOReturnSuccess;
        // Cleared before the release, so a second close(), including the one from the destructor,
        // returns success without releasing again, whatever the first release returned.
        claimed_ = false;
        return fromLibusb(lib().release_interface(handle_, number_));
    }

    Result getConfigurationValue(std::uint8_t& value) override {
        int configuration = 0;
        const Result r = fromLibusb(lib().get_configuration(handle_, &configuration));
        // The caller's value is written only on success. libusb reports 0 for a device that is not
        // configured.
        if (r == kIOReturnSuccess) value = static_cast<std::uint8_t>(configuration);
        return r;
    }
    Result getInterfaceNumber(std::uint8_t& number) override {
        number = number_;
        return kIOReturnSuccess;
    }
    Result getAlternateSetting(std::uint8_t& setting) override {
        setting = alternate_;
        return kIOReturnSuccess;
    }
    Result getNumEndpoints(std::uint8_t& count) override {
        count = static_cast<std::uint8_t>(endpoints_.size());
        return kIOReturnSuccess;
    }
    Result getPipeProperties(std::uint8_t pipeRef, PipeProperties& out) override {
        const Endpoint* ep = endpoint(pipeRef);
        if (!ep) return kIOReturnBadArgument;
        out = ep->properties;
        return kIOReturnSuccess;
    }

    // size is the buffer's capacity on entry and the number of bytes received on return.
    Result readPipe(std::uint8_t pipeRef, void* buffer, std::uint32_t& size, const PipeTimeouts* timeouts) override {
        return transfer(pipeRef, static_cast<unsigned char*>(buffer), size, timeouts);
    }
    // size is a by-value copy, so the count that transfer() writes back ends here and the caller
    // sees only the result.
    Result writePipe(std::uint8_t pipeRef, const void* buffer, std::uint32_t size,
                     const PipeTimeouts* timeouts) override {
        // libusb takes one buffer type for both directions; an OUT transfer only reads it.
        return transfer(pipeRef, static_cast<unsigned char*>(const_cast<void*>(buffer)), size, timeouts);
    }
    Result abortPipe(std::uint8_t pipeRef) override {
        // transfer() removes its entry under this lock before freeing the transfer, so each
        // pointer found here is still allocated while the lock is held.
        std::lock_guard lock(inFlightLock_);
        auto [first, last] = inFlight_.equal_range(pipeRef);
        // Cancelling only requests the end: this returns at once, and the waiting thread collects
        // the transfer later. The return value is ignored because a transfer may already have
        // finished. With nothing in flight the loop does nothing and the call still succeeds.
        for (auto it = first; it != last; ++it) lib().cancel_transfer(it->second);
        return kIOReturnSuccess;
    }
    Result clearPipeStallBothEnds(std::uint8_t pipeRef) override {
        const Endpoint* ep = endpoint(pipeRef);
        if (!ep) return kIOReturnBadArgument;
        return fromLibusb(lib().clear_halt(handle_, ep->address));
    }

    Result deviceRequestIn(const DeviceRequest& request, void* buffer, std::uint32_t& size) override {
        // The length field of a control request has 16 bits, so a larger buffer is clamped: a size
        // of 70000 asks for 65535 bytes.
        const std::uint16_t length = size > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(size);
        const int r =
            lib().control_transfer(handle_, request.bmRequestType, request.bRequest, request.wValue, request.wIndex,
                                   static_cast<unsigned char*>(buffer), length, kControlTimeoutMs);
        // libusb returns one number for both outcomes: negative is an error code, zero or more is
        // the count of bytes received. On failure size becomes 0, so the caller does not take its
        // capacity for received data.
        if (r < 0) {
            size = 0;
            return fromLibusb(r);
        }
        size = static_cast<std::uint32_t>(r);
        return kIOReturnSuccess;
    }
    Result getDeviceSpeed(std::uint8_t& speed) override {
        switch (lib().get_device_speed(lib().get_device(handle_))) {
        case LIBUSB_SPEED_LOW: speed = kUSBDeviceSpeedLow; return kIOReturnSuccess;
        case LIBUSB_SPEED_FULL: speed = kUSBDeviceSpeedFull; return kIOReturnSuccess;
        // Anything faster than high speed is reported as high speed too. An unknown speed leaves
        // the argument untouched and returns kIOReturnUnsupported.
        case LIBUSB_SPEED_HIGH:
        case LIBUSB_SPEED_SUPER:
        case LIBUSB_SPEED_SUPER_PLUS: speed = kUSBDeviceSpeedHigh; return kIOReturnSuccess;
        default: return kIOReturnUnsupported;
        }
    }

private:
    const Endpoint* endpoint(std::uint8_t pipeRef) const {
        // pipeRef counts from 1. With three endpoints, 1 to 3 map to indexes 0 to 2, while 0 and 4
        // give null. The returned pointer stays valid because endpoints_ is not changed after
        // construction.
        if (pipeRef < 1 || pipeRef > endpoints_.size()) return nullptr;
        return &endpoints_[pipeRef - 1];
    }

    // Submit, wait while handling events, and always collect the transfer before it is freed.
    Result transfer(std::uint8_t pipeRef, unsigned char* buffer, std::uint32_t& size, const PipeTimeouts* timeouts) {
        const Endpoint* ep = endpoint(pipeRef);
        // The request is saved and size zeroed first, so every early return below reports that no
        // bytes moved.
        const std::uint32_t wanted = size;
        size = 0;
        // libusb takes the length as a signed int, hence the upper bound. A null buffer is
        // accepted for a zero-length transfer.
        if (!ep || (wanted > 0 && !buffer) || wanted > 0x7FFFFFFF) return kIOReturnBadArgument;
        const TransferType type = ep->properties.transferType;
        if (type != TransferType::Bulk && type != TransferType::Interrupt) return kIOReturnUnsupported;
        unsigned timeout = 0;
        // completionTimeout wins when it is set, and noDataTimeout stands in when it is 0: {3000,
        // 2000} gives 3000, {0, 2000} gives 2000. If both are 0, or no timeouts are passed, libusb
        // waits without limit and abortPipe is the way to end the wait.
        if (timeouts) timeout = timeouts->completionTimeout ? timeouts->completionTimeout : timeouts->noDataTimeout;

        libusb_transfer* t = lib().alloc_transfer(0);
        if (!t) return kIOReturnNoMemory;
        int completed = 0;
        if (type == TransferType::Interrupt)
            libusb_fill_interrupt_transfer(t, handle_, ep->address, buffer, static_cast<int>(wanted), transferDone,
                                           &completed, timeout);
        else
            libusb_fill_bulk_transfer(t, handle_, ep->address, buffer, static_cast<int>(wanted), transferDone,
                                      &completed, timeout);
        {
            // Held across both submit and emplace. Otherwise an abortPipe arriving between them
            // would find no entry, and the transfer would go on uncancelled.
            std::lock_guard lock(inFlightLock_);
            const int r = lib().submit_transfer(t);
            if (r != LIBUSB_SUCCESS) {
                // A transfer that was refused gets no callback, so it is freed here without
                // waiting.
                lib().free_transfer(t);
                return fromLibusb(r);
            }
            inFlight_.emplace(pipeRef, t);
        }
        while (!completed) {
            // Another thread may handle the event that finishes this transfer. Passing &completed
            // makes libusb check the flag under its own locking, so this call does not block for
            // an event that has already been consumed.
            const int r = lib().handle_events_completed(context_.get(), &completed);
            // An event error does not end the loop: libusb still owns the transfer and may write
            // to the buffer and to `completed`. The transfer is cancelled instead, and the loop
            // goes on until its callback has run. An interrupted wait is simply repeated.
            if (r < 0 && r != LIBUSB_ERROR_INTERRUPTED) lib().cancel_transfer(t);
        }
        {
            std::lock_guard lock(inFlightLock_);
            // Searched by pointer, not by key, because several threads may have transfers in
            // flight on the same pipeRef. The entry must be gone before free_transfer, or
            // abortPipe could cancel freed memory.
            for (auto it = inFlight_.begin(); it != inFlight_.end(); ++it)
                if (it->second == t) {
                    inFlight_.erase(it);
                    break;
                }
        }
        // Set whatever the status, so partial data is not lost: if 128 of 512 bytes arrived before
        // a cancel, size is 128 and the result is kIOReturnAborted.
        size = static_cast<std::uint32_t>(t->actual_length > 0 ? t->actual_length : 0);
        const Result result = fromTransferStatus(t->status);
        lib().free_transfer(t);
        return result;
    }

    // Shares ownership of the context, so an interface stays usable after the backend that opened
    // it is destroyed.
    ContextRef context_;
    libusb_device_handle* handle_;
    std::uint8_t number_;
    std::uint8_t alternate_;
    std::vector<Endpoint> endpoints_;
    bool claimed_ = false;
    std::mutex inFlightLock_;
    // A multimap, since one pipe can have several transfers waiting at once.
    std::multimap<std::uint8_t, libusb_transfer*> inFlight_;  // under inFlightLock_
};

class LibusbBackend final : public Backend {
public:
    std::vector<InterfaceDescription> interfaces() override {
        std::vector<InterfaceDescription> out;
        ContextRef context = this->context();
        if (!context) return out;
        libusb_device** list = nullptr;
        const ssize_t count = lib().get_device_list(context.get(), &list);
        if (count < 0 || !list) return out;
        for (ssize_t i = 0; i < count; ++i) describe(context, list[i], out);
        // The 1 also drops the list's reference on each device. Devices that were described
        // survive through the reference held in their backendRef.
        lib().free_device_list(list, 1);
        return out;
    }

    std::unique_ptr<Interface> open(const InterfaceDescription& description, Result& error) override {
        // backendRef is untyped, so the description has to be one that this kind of backend
        // produced. A description without a reference is refused below.
        auto* device = static_cast<libusb_device*>(description.backendRef.get());
        ContextRef context = this->context();
        if (!device || !context) {
            error = kIOReturnBadArgument;
            return nullptr;
        }
        libusb_device_handle* handle = nullptr;
        const int r = lib().open(device, &handle);
        if (r != LIBUSB_SUCCESS || !handle) {
            // Keeps error from reading as success when libusb reports success but gives no handle.
            error = r != LIBUSB_SUCCESS ? fromLibusb(r) : kIOReturnError;
            return nullptr;
        }
        error = kIOReturnSuccess;
        // The new object takes over the handle. The device is open but the interface is not yet
        // claimed; that happens in LibusbInterface::open.
        return std::make_unique<LibusbInterface>(
            context, handle, description.bInterfaceNumber, description.bAlternateSetting,
            endpointsOf(device, description.bInterfaceNumber, description.bAlternateSetting));
    }

private:
    // Made on first use; a machine without a USB bus (or without libusb) has none and lists nothing.
    ContextRef context() {
        std::lock_guard lock(contextLock_);
        // initFailed_ makes a failure final for this backend object, so later calls return null
        // without trying again.
        if (!context_ && !initFailed_) {
            libusb_context* c = nullptr;
            // The order of the tests matters: lib() dereferences the table, so libusbCalls() has
            // to be known non-null first.
            if (libusbCalls() && lib().init(&c) == LIBUSB_SUCCESS && c)
                context_ = ContextRef(c, lib().exit);
            else
                initFailed_ = true;
        }
        return context_;
    }

    static void describe(const ContextRef& context, libusb_device* device, std::vector<InterfaceDescription>& out) {
        libusb_device_descriptor dd{};
        if (lib().get_device_descriptor(device, &dd) != LIBUSB_SUCCESS) return;
        libusb_config_descriptor* config = nullptr;
        // A device without an active configuration has no interfaces to list and is skipped.
        if (lib().get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS || !config) return;
        std::uint8_t ports[8] = {};
        // The result is the number of ports on the path from the root, or negative on error. Zero
        // or less becomes an empty span, so the location is then derived from the bus number
        // alone.
        const int depth = lib().get_port_numbers(device, ports, sizeof ports);
        const std::uint32_t location = locationIDFromPorts(
            lib().get_bus_number(device), std::span<const std::uint8_t>(ports, depth > 0 ? std::size_t(depth) : 0));
        // The reference keeps the device and its context alive for a later open.
        std::shared_ptr<void> ref(lib().ref_device(device),
                                  [context](void* d) { lib().unref_device(static_cast<libusb_device*>(d)); });
        for (int i = 0; i < config->bNumInterfaces; ++i) {
            const libusb_interface& iface = config->interface[i];
            if (iface.num_altsetting < 1) continue;
            // Each interface is described once, by the first alternate setting in its list; the
            // others get no entry. Its bAlternateSetting is what open() later uses to find the
            // endpoints.
            const libusb_interface_descriptor& d = iface.altsetting[0];
            InterfaceDescription desc;
            desc.idVendor = dd.idVendor;
            desc.idProduct = dd.idProduct;
            desc.bInterfaceClass = d.bInterfaceClass;
            desc.bInterfaceSubClass = d.bInterfaceSubClass;
            desc.bInterfaceProtocol = d.bInterfaceProtocol;
            desc.bInterfaceNumber = d.bInterfaceNumber;
            desc.bAlternateSetting = d.bAlternateSetting;
            desc.bNumEndpoints = d.bNumEndpoints;
            desc.locationID = location;
            // All interfaces of a device share this one reference, and the device is released when
            // the last copy of it is gone.
            desc.backendRef = ref;
            out.push_back(std::move(desc));
        }
        lib().free_config_descriptor(config);
    }

    // Guards context_ and initFailed_, so that simultaneous first calls create one context.
    std::mutex contextLock_;
    ContextRef context_;
    bool initFailed_ = false;
};

}  // namespace

// Creating the backend does not load libusb; that waits for the first call to interfaces() or
// open().
std::unique_ptr<Backend> makeLibusbBackend() { return std::make_unique<LibusbBackend>(); }

}  // namespace usb
