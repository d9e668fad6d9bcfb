// The I/O operations of qlusb_09 on the USB stand-in.
#include "devices/usb_io/qlusb.h"

#include <dlfcn.h>
#include <syslog.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/ns/clock.h"
#include "platform/plugin/plugin_object.h"

#ifndef QL_USB_BUNDLE_ID
#error "QL_USB_BUNDLE_ID is the module's bundle identifier, a build setting"
#endif

namespace {

using namespace std::chrono_literals;

constexpr std::int32_t kFailed = -1;
constexpr std::int32_t kNoMemory = -108;
constexpr char kConnectionUSB[] = "USB";
constexpr std::uint8_t kVendorSpecificClass = 255;
constexpr std::uint8_t kScannerEndpoints = 3;
constexpr std::uint32_t kDeviceIDReplySize = 1024;
constexpr std::uint32_t kDumpLimit = 64;

// A decimal text of the address, or nullopt.
std::optional<std::int64_t> decimalOf(const cf::Dictionary& d, const char* key) {
    const cf::Value value = d.get(key);
    const std::string* text = value.string();
    if (!text || text->empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text->c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0') return std::nullopt;
    return v;
}

// The location asked for by the port object: 0 (any) unless it is a dictionary with "PORTNAME".
std::uint32_t locationOf(const LLDParameterObject* port) {
    // A path never names a location, whatever folder it lies in.
    if (!port || !port->dictionary) return 0;
    const cf::Value value = port->dictionary->get(kPortNameKey);
    const std::string* name = value.string();
    if (!name) return 0;
    return static_cast<std::uint32_t>(std::strtoul(name->c_str(), nullptr, 0));
}

bool matches(const usb::InterfaceDescription& d, const OpaqueIOMContext& c) {
    return d.idVendor == static_cast<std::uint32_t>(c.vendorId) &&
           d.idProduct == static_cast<std::uint32_t>(c.productId) && d.bInterfaceClass == kVendorSpecificClass &&
           d.bNumEndpoints == kScannerEndpoints && (c.locationId == 0 || d.locationID == c.locationId);
}

// Gives back and frees a claimed interface that never became the context's.
void discard(std::unique_ptr<usb::Interface> iface) { iface->close(); }

void setTimeout(std::uint32_t& field, const cf::Dictionary& d, const char* key) {
    const std::int32_t value = getNumber(d, key, static_cast<std::int32_t>(field));
    // A negative value would wrap to a time-out of about 50 days: keep the one in force.
    if (value >= 0) field = static_cast<std::uint32_t>(value);
}

std::shared_ptr<cf::Bundle> ownBundle() {
    if (auto bundle = cf::Bundle::bundleWithIdentifier(QL_USB_BUNDLE_ID)) return bundle;
    // Not registered yet: the bundle is the one this code was loaded from.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&ownBundle), &info) || !info.dli_fname) return nullptr;
    const std::filesystem::path executable(info.dli_fname);
    const std::filesystem::path linuxFolder = executable.parent_path();
    const std::filesystem::path contents = linuxFolder.parent_path();
    if (linuxFolder.filename() != "Linux" || contents.filename() != "Contents") return nullptr;
    auto bundle = cf::Bundle::open(contents.parent_path().string());
    if (!bundle || bundle->identifier() != QL_USB_BUNDLE_ID) return nullptr;
    cf::Bundle::registerBundle(bundle);
    return cf::Bundle::bundleWithIdentifier(QL_USB_BUNDLE_ID);
}

char* copyText(const char* text) {
    const std::size_t n = std::strlen(text) + 1;
    auto* out = static_cast<char*>(std::malloc(n));
    if (out) std::memcpy(out, text, n);
    return out;
}

}  // namespace

void applyCustomSetting(OpaqueIOMContext& c, const cf::Value& root) {
    const cf::Dictionary d = root.dictionary();
    if (!d) return;
    setTimeout(c.readNoDataTimeout, d, kReadNoDataTimeoutKey);
    setTimeout(c.readCompletionTimeout, d, kReadCompletionTimeoutKey);
    setTimeout(c.writeNoDataTimeout, d, kWriteNoDataTimeoutKey);
    setTimeout(c.writeCompletionTimeout, d, kWriteCompletionTimeoutKey);
    c.showUSBLog = getNumber(d, kShowUSBLogKey, c.showUSBLog);
    c.showDeviceID = getNumber(d, kShowDeviceIDKey, c.showDeviceID);
    c.showPipeError = getNumber(d, kShowPipeErrorKey, c.showPipeError);
    c.logLimitBytes = getNumber(d, kLogLimitBytesKey, c.logLimitBytes);
}

cf::Value loadCustomSetting() {
    const auto bundle = ownBundle();
    if (!bundle) return {};
    const auto path = bundle->resourcePath(kCustomSettingName, kCustomSettingType);
    if (!path) return {};
    auto root = cf::readPlistFile(*path);
    return root ? *root : cf::Value();
}

std::vector<std::string> debugDumpLines(const char* label, const std::uint8_t* bytes, std::uint32_t length) {
    std::vector<std::string> lines;
    if (!bytes) return lines;
    const std::uint32_t total = length < kDumpLimit ? length : kDumpLimit;
    for (std::uint32_t offset = 0; offset < total; offset += 8) {
        std::string hexColumn, textColumn;
        for (std::uint32_t i = 0; i < 8; ++i) {
            if (offset + i >= total) {
                hexColumn += "   ";
                continue;
            }
            const std::uint8_t b = bytes[offset + i];
            char pair[4];
            std::snprintf(pair, sizeof pair, "%02x ", b);
            hexColumn += pair;
            textColumn += b < 0x20 ? '.' : static_cast<char>(b);
        }
        char position[12];
        std::snprintf(position, sizeof position, "%04x", offset);
        lines.push_back(std::string(label ? label : "") + "    " + position + ": " + hexColumn + "  " + textColumn);
    }
    return lines;
}

extern "C" {

std::int32_t IOMGetConnectionInfo(const char** connection, void* path) noexcept {
    if (!connection || path) return kFailed;
    *connection = kConnectionUSB;
    return 0;
}

std::int32_t IOMInitialize(const IOMScannerAddress* address, IOMContextRef* context) noexcept {
    if (!address || !context) return kFailed;
    try {
        auto* c = static_cast<OpaqueIOMContext*>(std::calloc(1, sizeof(OpaqueIOMContext)));
        if (!c) return kNoMemory;
        c->readNoDataTimeout = c->readCompletionTimeout = kIOMDefaultTimeout;
        c->writeNoDataTimeout = c->writeCompletionTimeout = kIOMDefaultTimeout;
        applyCustomSetting(*c, loadCustomSetting());

        std::optional<cf::Value> root;
        if (address->bytes && address->length > 0)
            root = cf::readPlist(std::string_view(reinterpret_cast<const char*>(address->bytes), address->length));
        const cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
        const auto product = d ? decimalOf(d, "productID") : std::nullopt;
        const auto vendor = d ? decimalOf(d, "vendorID") : std::nullopt;
        const auto location = d ? decimalOf(d, "locationID") : std::nullopt;
        if (!product || !vendor || !location) {
            std::free(c);
            return kFailed;
        }
        c->productId = static_cast<std::int32_t>(*product);
        c->vendorId = static_cast<std::int32_t>(*vendor);
        c->locationId = static_cast<std::uint32_t>(*location);

        c->state = new (std::nothrow) IOMState;
        if (!c->state) {
            std::free(c);
            return kFailed;
        }
        *context = c;
        return 0;
    } catch (...) {
        return kFailed;
    }
}

std::int32_t IOMOpen(IOMContextRef c) noexcept {
    if (!c || !c->state) return kFailed;
    if (c->interface) return 0;  // already open
    try {
        c->locationId = locationOf(c->portObject);

        usb::Backend& backend = usb::currentBackend();
        const std::vector<usb::InterfaceDescription> found = backend.interfaces();
        const usb::InterfaceDescription* match = nullptr;
        for (const auto& d : found)
            if (matches(d, *c)) {
                match = &d;
                break;
            }
        if (!match) return kFailed;

        usb::Result error = usb::kIOReturnSuccess;
        std::unique_ptr<usb::Interface> iface = backend.open(*match, error);
        if (!iface) return error != 0 ? error : kFailed;

        usb::Result r = iface->open();
        if (r != 0) {
            ns::sleepFor(1s);
            r = iface->open();
            if (r != 0) return r;
        }

        std::uint8_t pipes[3] = {0, 0, 0};  // read, write, interrupt
        for (std::uint8_t ref = 1; ref <= 3; ++ref) {
            usb::PipeProperties p;
            r = iface->getPipeProperties(ref, p);
            if (r != 0) {
                discard(std::move(iface));
                return r;
            }
            if (p.transferType == usb::TransferType::Bulk && p.direction == usb::Direction::In && !pipes[0])
                pipes[0] = ref;
            else if (p.transferType == usb::TransferType::Bulk && p.direction == usb::Direction::Out && !pipes[1])
                pipes[1] = ref;
            else if (p.transferType == usb::TransferType::Interrupt && p.direction == usb::Direction::In && !pipes[2])
                pipes[2] = ref;
        }
        if (!pipes[0] || !pipes[1] || !pipes[2]) {
            discard(std::move(iface));
            return kFailed;
        }
        c->readPipe = pipes[0];
        c->writePipe = pipes[1];
        c->interruptPipe = pipes[2];
        std::lock_guard lock(c->state->mutex);
        c->interface = iface.release();
        c->state->openFlags |= kIOMOpen;
        return 0;
    } catch (...) {
        return kFailed;
    }
}

std::int32_t IOMRead(IOMContextRef c, void* buffer, std::uint32_t* size) noexcept {
    if (!c || !buffer || !size) return kFailed;
    if (!c->interface) return usb::kIOReturnNotOpen;
    const usb::PipeTimeouts t{c->readNoDataTimeout, c->readCompletionTimeout};
    const usb::Result r = c->interface->readPipe(c->readPipe, buffer, *size, c->readNoDataTimeout ? &t : nullptr);
    if (r != 0) c->interface->clearPipeStallBothEnds(c->readPipe);
    return r;
}

std::int32_t IOMWrite(IOMContextRef c, const void* buffer, std::uint32_t* size) noexcept {
    if (!c || !buffer || !size) return kFailed;
    if (!c->interface) return usb::kIOReturnNotOpen;
    const usb::PipeTimeouts t{c->writeNoDataTimeout, c->writeCompletionTimeout};
    const usb::Result r = c->interface->writePipe(c->writePipe, buffer, *size, c->writeNoDataTimeout ? &t : nullptr);
    if (r != 0) c->interface->clearPipeStallBothEnds(c->writePipe);
    return r;
}

std::int32_t IOMInterrupt(IOMContextRef c, void* buffer, std::uint32_t* size) noexcept {
    if (!c || !c->state || !buffer || !size) return kFailed;
    usb::Interface* iface = nullptr;
    {
        std::lock_guard lock(c->state->mutex);
        if (!(c->state->openFlags & kIOMOpen)) return kFailed;
        c->state->openFlags |= kIOMInterruptRunning;
        iface = c->interface;
    }
    // No time-out: the read returns when the device sends an event or the pipe is aborted.
    const usb::Result r = iface->readPipe(c->interruptPipe, buffer, *size, nullptr);
    std::lock_guard lock(c->state->mutex);
    c->state->openFlags &= static_cast<std::uint8_t>(~kIOMInterruptRunning);
    c->state->changed.notify_all();
    return r;
}

std::int32_t IOMStatus(IOMContextRef c, char** message) noexcept {
    if (message) *message = nullptr;
    if (!message || !c) return 0;
    if (c->lastError == 0) return 0;
    const char* text = c->lastError == usb::kIOReturnExclusiveAccess ? kIOMStatusBusy
                       : c->lastError == usb::kIOReturnNotResponding ? kIOMStatusNotResponding
                                                                     : kIOMStatusUnknown;
    *message = copyText(text);  // the caller frees it
    return c->lastError;
}

// Reads and writes are serialised by the driver's I/O mutex, and so are these calls: the driver
// makes them between its own transfers. Only the abort of a pending read comes from elsewhere.
std::int32_t IOMGetAttribute(IOMContextRef c, std::uint32_t attribute, void* result) noexcept {
    if (!c || !result || attribute != kIOMAttributePipeTimeouts) return kFailed;
    const IOMPipeTimeouts t{c->readNoDataTimeout, c->readCompletionTimeout, c->writeNoDataTimeout,
                            c->writeCompletionTimeout};
    std::memcpy(result, &t, sizeof t);
    return 0;
}

std::int32_t IOMSetAttribute(IOMContextRef c, std::uint32_t attribute, void* value) noexcept {
    if (c && attribute == kIOMAttributeAbortRead) {
        // Another thread's read is pending: the state lock keeps the interface from going meanwhile.
        if (!c->state) return kFailed;
        std::lock_guard lock(c->state->mutex);
        if (c->interface && (c->state->openFlags & kIOMOpen)) c->interface->abortPipe(c->readPipe);
        return 0;
    }
    if (!c || !value || attribute != kIOMAttributePipeTimeouts) return kFailed;
    IOMPipeTimeouts t;
    std::memcpy(&t, value, sizeof t);
    c->readNoDataTimeout = t.readNoData;
    c->readCompletionTimeout = t.readCompletion;
    c->writeNoDataTimeout = t.writeNoData;
    c->writeCompletionTimeout = t.writeCompletion;
    return 0;
}

std::int32_t IOMClose(IOMContextRef c) noexcept {
    if (!c || !c->state) return kFailed;
    IOMState& s = *c->state;
    usb::Interface* iface = nullptr;
    {
        std::lock_guard lock(s.mutex);
        s.openFlags &= static_cast<std::uint8_t>(~kIOMOpen);
        iface = c->interface;
    }
    if (!iface) return 0;
    for (std::uint8_t ref : {c->readPipe, c->writePipe, c->interruptPipe}) {
        iface->abortPipe(ref);
        iface->clearPipeStallBothEnds(ref);
    }
    // The interface may go only after a running interrupt read has returned; aborting again covers
    // a read whose transfer began after the first abort.
    std::unique_lock lock(s.mutex);
    while (s.openFlags & kIOMInterruptRunning) {
        lock.unlock();
        iface->abortPipe(c->interruptPipe);
        lock.lock();
        ns::currentClock().waitFor(s.changed, lock, 1ms, [&s] { return !(s.openFlags & kIOMInterruptRunning); });
    }
    c->interface = nullptr;
    lock.unlock();
    std::unique_ptr<usb::Interface> owned(iface);
    owned->close();
    return 0;
}

std::int32_t IOMTerminate(IOMContextRef* context) noexcept {
    if (!context || !*context) return kFailed;
    OpaqueIOMContext* c = *context;
    if (c->interface) IOMClose(c);
    std::unique_ptr<IOMState> state(c->state);
    std::free(c);
    *context = nullptr;
    return 0;
}

std::int32_t IOMGetDeviceID(IOMContextRef c, void* buffer, std::uint32_t length) noexcept {
    if (!c || !buffer || !c->interface) return kFailed;
    usb::Interface& iface = *c->interface;
    std::uint8_t configuration = 0, number = 0, alternate = 0;
    if (iface.getConfigurationValue(configuration) != 0 || iface.getInterfaceNumber(number) != 0 ||
        iface.getAlternateSetting(alternate) != 0)
        return kFailed;
    std::uint8_t reply[kDeviceIDReplySize] = {};
    std::uint32_t received = sizeof reply;
    const usb::DeviceRequest request{0xA1, 0, static_cast<std::uint16_t>(configuration - 1),
                                     static_cast<std::uint16_t>(number << 8 | alternate)};
    if (iface.deviceRequestIn(request, reply, received) != 0 || received < 2 || received > sizeof reply) return kFailed;
    // The length counts its own two bytes; it must lie within what arrived and what the caller has.
    const std::uint32_t total = std::uint32_t{reply[0]} << 8 | reply[1];
    if (total < 2 || total > received || length < total) return kFailed;
    std::memcpy(buffer, reply + 2, total - 2);
    return 0;
}

std::int32_t IOMGetDeviceSpeed(IOMContextRef c) noexcept {
    if (!c || !c->interface) return kFailed;
    std::uint8_t speed = 0;
    if (c->interface->getDeviceSpeed(speed) != 0) return kFailed;
    return speed;
}

std::int32_t IOMMessageOutput(IOMContextRef, const void*, std::uint32_t) noexcept { return 0; }

void debug_dump(const char* label, const void* bytes, std::uint32_t length) noexcept {
    try {
        const auto lines = debugDumpLines(label, static_cast<const std::uint8_t*>(bytes), length);
        openlog("davOZU", LOG_NDELAY | LOG_PERROR, LOG_USER);
        // The line is an argument, never the format: device bytes may hold "%".
        for (const std::string& line : lines) syslog(LOG_INFO, "%s", line.c_str());
        closelog();
    } catch (...) {
    }
}

}  // extern "C"
