// USB: the stand-in for the IOKit USB user-client interfaces that the USB I/O module uses.
//
// A Backend lists the interfaces of the attached devices with the registry properties the module
// matches on, and opens one of them as an Interface: claim (the interface open), pipe properties,
// pipe reads and writes with or without time-outs, pipe abort and stall clearing, a class request
// on the default pipe and the device speed. Pipes are addressed as IOKit addresses them: by pipe
// reference 1 to N, the interface's endpoints in descriptor order.
//
// Results are IOKit return codes (kIOReturn... below, 0 for success); each backend translates its
// own errors once, at its edge. Backends:
//   - libusb-1.0 for real devices;
//   - virtual: the simulated scanner (sim/), one or two of them, the only backend while the
//     environment setting QL_SIM is present;
//   - tests install their own with ScopedBackend.
//
// Threads: an Interface may be used from several threads at once; abortPipe and a blocked read on
// the same pipe are meant to meet on two threads. An Interface must outlive every call on it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace usb {

using Result = std::int32_t;

// IOKit return codes, as their unsigned 32-bit patterns.
inline constexpr Result kIOReturnSuccess = 0;
inline constexpr Result kIOReturnError = static_cast<Result>(0xE00002BCu);
inline constexpr Result kIOReturnNoMemory = static_cast<Result>(0xE00002BDu);
inline constexpr Result kIOReturnNoDevice = static_cast<Result>(0xE00002C0u);
inline constexpr Result kIOReturnNotPrivileged = static_cast<Result>(0xE00002C1u);
inline constexpr Result kIOReturnBadArgument = static_cast<Result>(0xE00002C2u);
inline constexpr Result kIOReturnExclusiveAccess = static_cast<Result>(0xE00002C5u);
inline constexpr Result kIOReturnUnsupported = static_cast<Result>(0xE00002C7u);
inline constexpr Result kIOReturnNotOpen = static_cast<Result>(0xE00002CDu);
inline constexpr Result kIOReturnTimeout = static_cast<Result>(0xE00002D6u);
inline constexpr Result kIOReturnOverrun = static_cast<Result>(0xE00002E8u);
inline constexpr Result kIOReturnAborted = static_cast<Result>(0xE00002EBu);
inline constexpr Result kIOReturnNotResponding = static_cast<Result>(0xE00002EDu);
inline constexpr Result kIOReturnNotFound = static_cast<Result>(0xE00002F0u);
inline constexpr Result kIOUSBPipeStalled = static_cast<Result>(0xE000404Fu);
inline constexpr Result kIOUSBTransactionTimeout = static_cast<Result>(0xE0004051u);

// Device speeds as IOKit numbers them.
inline constexpr std::uint8_t kUSBDeviceSpeedLow = 0;
inline constexpr std::uint8_t kUSBDeviceSpeedFull = 1;
inline constexpr std::uint8_t kUSBDeviceSpeedHigh = 2;

// One interface as the registry describes it ("IOUSBInterface" service properties).
struct InterfaceDescription {
    std::uint16_t idVendor = 0;
    std::uint16_t idProduct = 0;
    std::uint8_t bInterfaceClass = 0;
    std::uint8_t bInterfaceSubClass = 0;
    std::uint8_t bInterfaceProtocol = 0;
    std::uint8_t bInterfaceNumber = 0;
    std::uint8_t bAlternateSetting = 0;
    std::uint8_t bNumEndpoints = 0;
    std::uint32_t locationID = 0;      // bus in the top byte, then one nibble per port
    std::shared_ptr<void> backendRef;  // the backend's own handle on the device
};

enum class TransferType : std::uint8_t { Control = 0, Isochronous = 1, Bulk = 2, Interrupt = 3 };
enum class Direction : std::uint8_t { Out = 0, In = 1 };

struct PipeProperties {
    Direction direction = Direction::Out;
    std::uint8_t number = 0;  // endpoint number without the direction bit
    TransferType transferType = TransferType::Control;
    std::uint16_t maxPacketSize = 0;
    std::uint8_t interval = 0;
};

// The time-out form of a pipe transfer, in milliseconds. A backend that knows only one limit uses
// the completion time-out, or the no-data one when the completion time-out is 0.
struct PipeTimeouts {
    std::uint32_t noDataTimeout = 0;
    std::uint32_t completionTimeout = 0;
};

// A class or vendor request on the default pipe, device to host.
struct DeviceRequest {
    std::uint8_t bmRequestType = 0;
    std::uint8_t bRequest = 0;
    std::uint16_t wValue = 0;
    std::uint16_t wIndex = 0;
};

// An opened (not yet claimed) interface.
class Interface {
public:
    virtual ~Interface() = default;

    // Takes the interface for this client: kIOReturnExclusiveAccess when another client holds it.
    virtual Result open() = 0;
    // Gives it back (nothing when not taken).
    virtual Result close() = 0;

    virtual Result getConfigurationValue(std::uint8_t& value) = 0;
    virtual Result getInterfaceNumber(std::uint8_t& number) = 0;
    virtual Result getAlternateSetting(std::uint8_t& setting) = 0;
    virtual Result getNumEndpoints(std::uint8_t& count) = 0;
    // Pipe references 1 to getNumEndpoints(); another reference is kIOReturnBadArgument.
    virtual Result getPipeProperties(std::uint8_t pipeRef, PipeProperties& out) = 0;

    // Reads into buffer[0, size) and sets size to the bytes received (also on failure). Without
    // time-outs the read waits until data come or the pipe is aborted (kIOReturnAborted).
    virtual Result readPipe(std::uint8_t pipeRef, void* buffer, std::uint32_t& size, const PipeTimeouts* timeouts) = 0;
    virtual Result writePipe(std::uint8_t pipeRef, const void* buffer, std::uint32_t size,
                             const PipeTimeouts* timeouts) = 0;
    // Ends the transfers running on the pipe now; they answer kIOReturnAborted.
    virtual Result abortPipe(std::uint8_t pipeRef) = 0;
    // Clears the halt on the device's endpoint and the host's side of the pipe.
    virtual Result clearPipeStallBothEnds(std::uint8_t pipeRef) = 0;

    // A device-to-host request on the default pipe; size in: buffer size, out: bytes received.
    virtual Result deviceRequestIn(const DeviceRequest& request, void* buffer, std::uint32_t& size) = 0;
    // kUSBDeviceSpeed...; super speed and faster count as high.
    virtual Result getDeviceSpeed(std::uint8_t& speed) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Every interface of every attached device, alternate setting 0 of the active configuration.
    // No devices, or no access to the bus, is an empty list.
    virtual std::vector<InterfaceDescription> interfaces() = 0;
    // Opens the device of `description` for its interface: the object, or null with `error` set.
    virtual std::unique_ptr<Interface> open(const InterfaceDescription& description, Result& error) = 0;
};

// The backend in use: a test's, else the virtual one while QL_SIM is present, else libusb.
Backend& currentBackend();
bool simulatorSelected();  // whether the environment setting QL_SIM is present

// Installs a backend for its lifetime (tests); it must outlive every interface it opens.
class ScopedBackend {
public:
    explicit ScopedBackend(Backend& backend);
    ~ScopedBackend();
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

private:
    Backend* previous_;
};

std::unique_ptr<Backend> makeLibusbBackend();
std::unique_ptr<Backend> makeVirtualBackend();

// The location id of a device from its bus and port path: the bus in bits 24-31, then one nibble
// per port from bit 20 downwards (ports above 15 are cut to their low nibble, deeper than six
// levels are dropped). The same device on the same port always gets the same id.
std::uint32_t locationIDFromPorts(std::uint8_t bus, std::span<const std::uint8_t> ports);

// The fixed locations of the simulated scanners: the first one, and the second of a setting
// with "devices=2" on the next port.
inline constexpr std::uint32_t kVirtualLocationID = 0xFA100000u;
inline constexpr std::uint32_t kVirtualSecondLocationID = 0xFA200000u;

}  // namespace usb
