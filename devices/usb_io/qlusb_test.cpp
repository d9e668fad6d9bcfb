// qlusb_09's operations in-process on a scripted USB backend: matching, pipes, time-outs, stall
// clearing, closing under a blocked interrupt read, the device id and the settings file.
#include "devices/usb_io/qlusb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/ns/clock.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using usb::Direction;
using usb::PipeProperties;
using usb::TransferType;

// Calls the exported operations directly while a ScopedBackend puts a scripted backend in place of
// the USB layer. The backend holds both the script, such as interfaces, pipes and results, and the
// record of what the module asked for; the interfaces it opens refer back to it, so the record
// outlives an interface the module has destroyed. The fixture initialises a context before a test
// and terminates it afterwards, while tests of addresses and settings make their own. The closing
// test blocks a read on a second thread, which is why the record has a mutex and a condition
// variable.
constexpr std::uint16_t kVendor = QL_USB_VENDOR_ID;
constexpr std::uint16_t kProduct = 0x0F01;

// The number after the direction is not the pipe reference. A reference is the 1-based position in
// the backend's pipe list, so this pipe is reference 1 in the default list but 3 when it stands
// last.
const PipeProperties kBulkIn{Direction::In, 1, TransferType::Bulk, 512, 0};
const PipeProperties kBulkOut{Direction::Out, 2, TransferType::Bulk, 512, 0};
const PipeProperties kInterruptIn{Direction::In, 3, TransferType::Interrupt, 16, 8};

// The defaults describe an interface the module accepts; a test changes one argument to break one
// condition of the match.
usb::InterfaceDescription scanner(std::uint32_t location, std::uint8_t endpoints = 3, std::uint8_t interfaceClass = 255,
                                  std::uint16_t product = kProduct) {
    usb::InterfaceDescription d;
    d.idVendor = kVendor;
    d.idProduct = product;
    d.bInterfaceClass = interfaceClass;
    d.bInterfaceProtocol = 255;
    d.bNumEndpoints = endpoints;
    d.locationID = location;
    return d;
}

// One recorded bulk or interrupt transfer. An empty timeouts means the module used the transfer
// without time-outs, which is not the same as passing time-outs of 0.
struct Transfer {
    std::uint8_t pipe;
    std::optional<usb::PipeTimeouts> timeouts;
};

// A backend whose interfaces answer as the test says and record what was asked of them.
class ScriptedBackend final : public usb::Backend {
public:
    std::vector<usb::InterfaceDescription> list;
    std::vector<PipeProperties> pipes{kBulkIn, kBulkOut, kInterruptIn};
    std::vector<usb::Result> claims;  // answers of successive claims; then success
    // While this is non-zero, it is the answer for any pipe, whatever its reference.
    usb::Result pipePropertyError = 0;
    // Result of bulk reads and of writes; interrupt reads do not use it and end with
    // kIOReturnAborted.
    usb::Result transferResult = 0;
    int abortsIgnored = 0;  // aborts of a running interrupt read that miss it
    std::vector<std::uint8_t> deviceIdReply;
    usb::Result speedResult = 0;
    std::uint8_t speed = usb::kUSBDeviceSpeedHigh;

    // Record, under lock.
    std::mutex lock;
    std::condition_variable changed;
    int opened = -1;  // index in `list`
    int claimCalls = 0;
    // Set by close() and by the destructor respectively, so a test can tell giving up the claim
    // from freeing the object.
    bool released = false;
    bool destroyed = false;
    std::vector<Transfer> reads, writes;
    std::vector<std::uint8_t> stallsCleared, aborts;
    bool interruptWaiting = false;
    usb::DeviceRequest request{};

    std::vector<usb::InterfaceDescription> interfaces() override { return list; }
    std::unique_ptr<usb::Interface> open(const usb::InterfaceDescription& d, usb::Result& error) override;
};

// Keeps nothing but a reference to its backend, which must therefore outlive it.
class ScriptedInterface final : public usb::Interface {
public:
    explicit ScriptedInterface(ScriptedBackend& b) : b_(b) {}
    ~ScriptedInterface() override {
        std::lock_guard l(b_.lock);
        b_.destroyed = true;
    }
    usb::Result open() override {
        std::lock_guard l(b_.lock);
        // The count before the increment is the index of this claim. With one scripted answer the
        // first claim gets claims[0], and the second has n = 1, past the end, and succeeds.
        const std::size_t n = static_cast<std::size_t>(b_.claimCalls++);
        return n < b_.claims.size() ? b_.claims[n] : 0;
    }
    usb::Result close() override {
        std::lock_guard l(b_.lock);
        b_.released = true;
        return 0;
    }
    usb::Result getConfigurationValue(std::uint8_t& v) override {
        // Configuration 2, interface 1 and alternate setting 3 reappear in the device id request,
        // where the test checks that each landed in its own place.
        v = 2;
        return 0;
    }
    usb::Result getInterfaceNumber(std::uint8_t& v) override {
        v = 1;
        return 0;
    }
    usb::Result getAlternateSetting(std::uint8_t& v) override {
        v = 3;
        return 0;
    }
    usb::Result getNumEndpoints(std::uint8_t& v) override {
        v = static_cast<std::uint8_t>(b_.pipes.size());
        return 0;
    }
    usb::Result getPipeProperties(std::uint8_t ref, PipeProperties& out) override {
        if (b_.pipePropertyError) return b_.pipePropertyError;
        // References start at 1, so reference 1 is pipes[0]; 0 and anything past the list are
        // refused.
        if (ref < 1 || ref > b_.pipes.size()) return usb::kIOReturnBadArgument;
        out = b_.pipes[ref - 1];
        return 0;
    }
    usb::Result readPipe(std::uint8_t ref, void*, std::uint32_t& size, const usb::PipeTimeouts* t) override {
        std::unique_lock l(b_.lock);
        // The time-outs are copied, because the pointer need not stay valid once the call has
        // returned.
        b_.reads.push_back({ref, t ? std::optional(*t) : std::nullopt});
        // A bulk read returns at once and leaves both the buffer and the size as they were.
        if (b_.pipes[ref - 1].transferType != TransferType::Interrupt) return b_.transferResult;
        // Only an abort issued while the read runs ends it, as with a real pipe.
        const std::size_t abortsBefore = b_.aborts.size();
        // Set while the lock is held, and the wait below gives the lock up atomically. Whoever
        // sees the flag under the lock therefore knows that its next abort cannot fall between
        // this line and the wait.
        b_.interruptWaiting = true;
        b_.changed.notify_all();
        int ignored = 0;
        // The lock is free during the wait, so abortPipe can record its abort and wake this
        // thread. Aborts of other pipes do not end the read; with abortsIgnored at 0 the first
        // abort of this pipe does.
        b_.changed.wait(l, [&] {
            for (std::size_t i = abortsBefore; i < b_.aborts.size(); ++i)
                if (b_.aborts[i] == ref && ignored++ >= b_.abortsIgnored) return true;
            return false;
        });
        b_.interruptWaiting = false;
        // An aborted read delivers no bytes.
        size = 0;
        return usb::kIOReturnAborted;
    }
    usb::Result writePipe(std::uint8_t ref, const void*, std::uint32_t, const usb::PipeTimeouts* t) override {
        std::lock_guard l(b_.lock);
        b_.writes.push_back({ref, t ? std::optional(*t) : std::nullopt});
        return b_.transferResult;
    }
    usb::Result abortPipe(std::uint8_t ref) override {
        std::lock_guard l(b_.lock);
        b_.aborts.push_back(ref);
        // Wakes an interrupt read blocked in readPipe, which then looks through the aborts
        // recorded since it started.
        b_.changed.notify_all();
        return 0;
    }
    usb::Result clearPipeStallBothEnds(std::uint8_t ref) override {
        std::lock_guard l(b_.lock);
        b_.stallsCleared.push_back(ref);
        return 0;
    }
    usb::Result deviceRequestIn(const usb::DeviceRequest& r, void* buffer, std::uint32_t& size) override {
        b_.request = r;
        // Copies no more than the caller has room for and reports that number: a 16-byte reply
        // into a larger buffer gives 16, and an empty reply gives 0.
        const std::size_t n = std::min<std::size_t>(size, b_.deviceIdReply.size());
        std::memcpy(buffer, b_.deviceIdReply.data(), n);
        size = static_cast<std::uint32_t>(n);
        return 0;
    }
    usb::Result getDeviceSpeed(std::uint8_t& s) override {
        s = b_.speed;
        return b_.speedResult;
    }

private:
    ScriptedBackend& b_;
};

// The module passes a description and not an index, so the entry is found again by location and
// product. The index is recorded before any claim is made, and it stays set if the claim then
// fails.
std::unique_ptr<usb::Interface> ScriptedBackend::open(const usb::InterfaceDescription& d, usb::Result&) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].locationID == d.locationID && list[i].idProduct == d.idProduct) opened = static_cast<int>(i);
    return std::make_unique<ScriptedInterface>(*this);
}

// Builds the XML property list in which the driver hands over an address. A null argument leaves
// its key out. The caller has to keep the returned bytes for as long as an IOMScannerAddress
// points into them.
cf::Bytes address(const char* vendor, const char* product, const char* location) {
    cf::Dictionary d;
    if (vendor) d.set("vendorID", vendor);
    if (product) d.set("productID", product);
    if (location) d.set("locationID", location);
    const std::string xml = *cf::writePlist(d);
    return cf::Bytes(xml.begin(), xml.end());
}

// One module context on the scripted backend, initialised as the driver does it.
class UsbModule : public ::testing::Test {
protected:
    void SetUp() override {
        backend.list = {scanner(0x14100000)};
        // Location "0" matches any location, so the interface at 0x14100000 is found without
        // naming it.
        const cf::Bytes a = address(std::to_string(kVendor).c_str(), std::to_string(kProduct).c_str(), "0");
        // Points into a, which is gone when SetUp returns; the context must not need these bytes
        // later.
        const IOMScannerAddress handed{a.data(), static_cast<std::uint32_t>(a.size())};
        ASSERT_EQ(IOMInitialize(&handed, &context), 0);
    }
    void TearDown() override {
        // The context is null if initialising failed. Several tests end with it still open, so
        // this also exercises IOMTerminate without a preceding IOMClose.
        if (context) {
            EXPECT_EQ(IOMTerminate(&context), 0);
        }
    }
    // Stores the pointer at the fixed offset, as the driver does. The object itself is not copied,
    // so it has to stay alive through the next IOMOpen.
    void setPort(const LLDParameterObject* port) {
        std::memcpy(reinterpret_cast<char*>(context) + kIOMPortObjectOffset, &port, sizeof port);
    }

    ScriptedBackend backend;
    // Declared after the backend and so destroyed before it; the backend is no longer installed
    // when it goes away.
    usb::ScopedBackend scoped{backend};
    IOMContextRef context = nullptr;
};

TEST_F(UsbModule, OpensOnlyTheMatchingInterface) {
    const cf::Dictionary portB;
    portB.set("PORTNAME", "0x14200000");
    const cf::Dictionary portDecimal;
    portDecimal.set("PORTNAME", std::to_string(0x14200000u));
    const cf::Dictionary portNowhere;
    portNowhere.set("PORTNAME", "0x14300000");
    const cf::Dictionary portNumber;
    // This number equals the location of the second interface, yet its case expects the first one:
    // a value that is not text is ignored and not converted.
    portNumber.set("PORTNAME", 0x14200000);
    const LLDParameterObject library{"/Library/Printers/Pelva/x.plist", nullptr};
    const LLDParameterObject elsewhere{"/opt/quillora/x.plist", nullptr};

    struct Case {
        const char* what;
        std::vector<usb::InterfaceDescription> list;
        LLDParameterObject port;
        int opened;  // -1: nothing matches
    };
    // The refusal cases each alter one field of an acceptable interface. The port cases offer two
    // acceptable interfaces, so the opened index shows whether the location took part in the
    // choice.
    const Case cases[] = {
        {"class 255, three endpoints", {scanner(0x14100000)}, {}, 0},
        {"two endpoints never", {scanner(0x14100000, 2)}, {}, -1},
        {"another class", {scanner(0x14100000, 3, 7)}, {}, -1},
        {"another product", {scanner(0x14100000, 3, 255, 0x0F02)}, {}, -1},
        {"no port object: the first", {scanner(0x14100000), scanner(0x14200000)}, {}, 0},
        {"a /Library/ path: the first", {scanner(0x14100000), scanner(0x14200000)}, library, 0},
        {"any other path: the first", {scanner(0x14100000), scanner(0x14200000)}, elsewhere, 0},
        {"PORTNAME 0x...: that location", {scanner(0x14100000), scanner(0x14200000)}, {nullptr, &portB}, 1},
        {"PORTNAME decimal", {scanner(0x14100000), scanner(0x14200000)}, {nullptr, &portDecimal}, 1},
        {"PORTNAME of no interface", {scanner(0x14100000), scanner(0x14200000)}, {nullptr, &portNowhere}, -1},
        {"PORTNAME not a text: any", {scanner(0x14100000), scanner(0x14200000)}, {nullptr, &portNumber}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.list = c.list;
        backend.opened = -1;
        const bool hasPort = c.port.path || c.port.dictionary;
        // A case with neither path nor dictionary passes a null pointer, which stands for no port
        // object at all and not for an empty one.
        setPort(hasPort ? &c.port : nullptr);
        const std::int32_t r = IOMOpen(context);
        EXPECT_EQ(r, c.opened < 0 ? -1 : 0);
        EXPECT_EQ(backend.opened, c.opened);
        // The next case reuses the context, so it must be closed here. The result is not checked,
        // because the open may have failed.
        IOMClose(context);
    }
}

TEST_F(UsbModule, FindsPipesByTypeAndDirection) {
    // The order is the reverse of the default list: the interrupt pipe is now reference 1, bulk
    // out is 2 and bulk in is 3. A module that assumed fixed positions would read from the wrong
    // pipe.
    backend.pipes = {kInterruptIn, kBulkOut, kBulkIn};
    ASSERT_EQ(IOMOpen(context), 0);
    std::uint8_t buffer[8];
    std::uint32_t size = sizeof buffer;
    EXPECT_EQ(IOMRead(context, buffer, &size), 0);
    EXPECT_EQ(IOMWrite(context, buffer, &size), 0);
    ASSERT_EQ(backend.reads.size(), 1u);
    EXPECT_EQ(backend.reads[0].pipe, 3);
    EXPECT_EQ(backend.writes[0].pipe, 2);
    EXPECT_EQ(IOMClose(context), 0);
    // Closing aborts the read, write and interrupt pipes in that order, once each, since no
    // interrupt read is running.
    EXPECT_EQ(backend.aborts, (std::vector<std::uint8_t>{3, 2, 1}));
    EXPECT_TRUE(backend.released && backend.destroyed);
}

TEST_F(UsbModule, RefusesAnInterfaceWithoutItsThreePipes) {
    // Three endpoints satisfy the match, but there is no bulk out pipe, so the search for pipes is
    // what fails. No USB call has reported an error, hence -1; the property error further down is
    // returned as it is.
    backend.pipes = {kBulkIn, kBulkIn, kInterruptIn};
    EXPECT_EQ(IOMOpen(context), -1);
    // A failed open has to undo its claim and free the interface, or the scanner would stay
    // claimed by a context that cannot use it.
    EXPECT_TRUE(backend.released && backend.destroyed);

    backend.pipes = {kBulkIn, kBulkOut, kInterruptIn};
    backend.released = backend.destroyed = false;
    backend.pipePropertyError = usb::kIOReturnNotResponding;
    EXPECT_EQ(IOMOpen(context), usb::kIOReturnNotResponding);
    EXPECT_TRUE(backend.released && backend.destroyed);
}

TEST_F(UsbModule, RetriesABusyClaimOnceAfterASecond) {
    // Records the sleeps, so that the number and length of the pauses can be checked.
    ns::ManualClock clock;
    ns::ScopedClock scopedClock(clock);
    // One busy answer: the second claim is past the end of the list and succeeds.
    backend.claims = {usb::kIOReturnExclusiveAccess};
    EXPECT_EQ(IOMOpen(context), 0);
    EXPECT_EQ(clock.sleepCount(), 1);
    EXPECT_EQ(clock.sleptTotal(), std::chrono::seconds(1));
    IOMClose(context);

    backend.destroyed = false;
    // This counter is the index into claims. Left at 2 by the first open, it would step over both
    // new answers and the claim would succeed.
    backend.claimCalls = 0;
    // Both attempts are now busy, and the error of the claim is what the caller gets.
    backend.claims = {usb::kIOReturnExclusiveAccess, usb::kIOReturnExclusiveAccess};
    EXPECT_EQ(IOMOpen(context), usb::kIOReturnExclusiveAccess);
    EXPECT_TRUE(backend.destroyed);
    std::uint8_t b[4];
    std::uint32_t n = sizeof b;
    // A failed open must leave no interface in the context, so the read reports that nothing is
    // open instead of reaching the destroyed one.
    EXPECT_EQ(IOMRead(context, b, &n), usb::kIOReturnNotOpen);
}

TEST_F(UsbModule, AFailedTransferClearsTheStallAndIsReturnedUnchanged) {
    ASSERT_EQ(IOMOpen(context), 0);
    backend.transferResult = usb::kIOUSBPipeStalled;
    std::uint8_t b[4];
    std::uint32_t n = sizeof b;
    EXPECT_EQ(IOMRead(context, b, &n), usb::kIOUSBPipeStalled);
    EXPECT_EQ(IOMWrite(context, b, &n), usb::kIOUSBPipeStalled);
    // The failed read clears pipe 1 and the failed write pipe 2. Clearing succeeds in the script,
    // yet the caller still gets the stall, so the success must not replace the error of the
    // transfer.
    EXPECT_EQ(backend.stallsCleared, (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(UsbModule, TimeOutsComeFromTheSettings) {
    auto* c = static_cast<OpaqueIOMContext*>(context);
    // The defaults apply only if initialising found no settings file, which is why the settings
    // test further down deletes its folder.
    EXPECT_EQ(c->readNoDataTimeout, kIOMDefaultTimeout);
    EXPECT_EQ(c->writeCompletionTimeout, kIOMDefaultTimeout);

    cf::Dictionary settings;
    settings.set(kReadNoDataTimeoutKey, 0);
    settings.set(kWriteNoDataTimeoutKey, -5);  // would be about 50 days unsigned
    settings.set(kWriteCompletionTimeoutKey, 2500);
    settings.set(kShowPipeErrorKey, 1);
    applyCustomSetting(*c, settings);
    applyCustomSetting(*c, cf::Value(cf::Array()));  // not a dictionary: nothing
    EXPECT_EQ(c->readNoDataTimeout, 0u);
    EXPECT_EQ(c->writeNoDataTimeout, kIOMDefaultTimeout);
    EXPECT_EQ(c->writeCompletionTimeout, 2500u);
    EXPECT_EQ(c->showPipeError, 1);

    ASSERT_EQ(IOMOpen(context), 0);
    std::uint8_t b[4];
    std::uint32_t n = sizeof b;
    IOMRead(context, b, &n);
    IOMWrite(context, b, &n);
    // The read completion time-out is still the default at this point; the no-data value alone
    // decides which kind of read is used.
    EXPECT_FALSE(backend.reads[0].timeouts) << "a no-data time-out of 0 uses the plain read";
    ASSERT_TRUE(backend.writes[0].timeouts);
    EXPECT_EQ(backend.writes[0].timeouts->noDataTimeout, kIOMDefaultTimeout);
    EXPECT_EQ(backend.writes[0].timeouts->completionTimeout, 2500u);
}

TEST_F(UsbModule, CloseReturnsABlockedInterruptReadBeforeTheInterfaceGoes) {
    // With 0 the first abort ends the read. With 2 a single abort is not enough, so IOMClose has
    // to repeat it until the read has returned; waiting after one abort would hang.
    for (int missed : {0, 2}) {
        SCOPED_TRACE(missed ? "the first aborts miss the read" : "the first abort ends it");
        backend.abortsIgnored = missed;
        backend.aborts.clear();
        ASSERT_EQ(IOMOpen(context), 0);
        // Starts at 1, which is none of the expected results, so a thread that stored nothing
        // would be noticed.
        std::atomic<std::int32_t> result{1};
        std::thread pushButtons([&] {
            std::uint8_t event[256];
            std::uint32_t size = sizeof event;
            result = IOMInterrupt(context, event, &size);
        });
        {
            std::unique_lock l(backend.lock);
            // Closing starts only when the read is really blocked. Otherwise IOMClose could come
            // first, and IOMInterrupt would answer -1 for a closed context instead of
            // kIOReturnAborted. The predicate also covers a flag that was set before this wait
            // began.
            backend.changed.wait(l, [&] { return backend.interruptWaiting; });
        }
        EXPECT_EQ(IOMClose(context), 0);
        pushButtons.join();
        EXPECT_EQ(result, usb::kIOReturnAborted);
        std::uint8_t event[16];
        std::uint32_t size = sizeof event;
        EXPECT_EQ(IOMInterrupt(context, event, &size), -1) << "closed";
    }
}

TEST_F(UsbModule, DeviceIdLengthMustFitWhatArrivedAndTheCaller) {
    ASSERT_EQ(IOMOpen(context), 0);
    // Builds a reply whose first two bytes hold the length, high byte first, whatever number of
    // bytes really arrives. It writes both of them, so received must be at least 2.
    auto reply = [](std::uint16_t length, std::size_t received) {
        std::vector<std::uint8_t> r(received, 'x');
        r[0] = static_cast<std::uint8_t>(length >> 8);
        r[1] = static_cast<std::uint8_t>(length);
        return r;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> reply;
        std::uint32_t callerLength;
        std::int32_t result;
    };
    // The length counts its own two bytes: 0x0010 is 16, which leaves 14 of text. Neither 16 nor
    // 14 fits a caller length of 10, 0x0020 claims 32 bytes where 16 arrived, and 1 is shorter
    // than the length field itself. Replies of one byte or none do not even hold the field.
    const Case cases[] = {
        {"0x0010 copies 14 bytes", reply(0x0010, 16), 16, 0},
        {"caller length 10", reply(0x0010, 16), 10, -1},
        {"length beyond the received bytes", reply(0x0020, 16), 64, -1},
        {"length 1", reply(0x0001, 16), 64, -1},
        {"one byte received", {0x00}, 64, -1},
        {"nothing received", {}, 64, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.deviceIdReply = c.reply;
        std::uint8_t out[64];
        // The zeros end the string compared below, so any byte copied beyond the 14 would show.
        std::memset(out, 0, sizeof out);
        EXPECT_EQ(IOMGetDeviceID(context, out, c.callerLength), c.result);
        if (c.result == 0) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), std::string(14, 'x'));
            // A class request to the interface, from device to host; request 0 of the printer
            // class asks for the device id.
            EXPECT_EQ(backend.request.bmRequestType, 0xA1);
            EXPECT_EQ(backend.request.bRequest, 0);
            EXPECT_EQ(backend.request.wValue, 1);       // configuration 2 - 1
            EXPECT_EQ(backend.request.wIndex, 0x0103);  // interface 1, alternate 3
        }
    }
}

TEST_F(UsbModule, SpeedStatusAndArguments) {
    EXPECT_EQ(IOMGetDeviceSpeed(context), -1) << "not open";
    ASSERT_EQ(IOMOpen(context), 0);
    EXPECT_EQ(IOMGetDeviceSpeed(context), 2);
    // The error code of the backend is not passed on here: a failed query gives -1, the same as a
    // closed context.
    backend.speedResult = usb::kIOReturnNotResponding;
    EXPECT_EQ(IOMGetDeviceSpeed(context), -1);

    auto* c = static_cast<OpaqueIOMContext*>(context);
    struct Case {
        std::int32_t lastError;
        const char* message;
    };
    // The error is put straight into the context, so the mapping from code to message is tested
    // without provoking the failures. An error with no message of its own gets kIOMStatusUnknown.
    for (const Case& s :
         {Case{0, nullptr}, Case{usb::kIOReturnExclusiveAccess, kIOMStatusBusy},
          Case{usb::kIOReturnNotResponding, kIOMStatusNotResponding}, Case{usb::kIOReturnTimeout, kIOMStatusUnknown}}) {
        c->lastError = s.lastError;
        // Starts non-null, so the case without an error proves that IOMStatus writes null.
        char* message = reinterpret_cast<char*>(1);
        EXPECT_EQ(IOMStatus(context, &message), s.lastError);
        EXPECT_EQ(message ? std::string(message) : "", s.message ? s.message : "");
        // The message is allocated for the caller, who releases it with free; free accepts the
        // null of the first case.
        std::free(message);
    }
    // A missing message pointer gives 0 here, unlike the null arguments below, which give -1.
    EXPECT_EQ(IOMStatus(context, nullptr), 0);

    const char* connection = nullptr;
    EXPECT_EQ(IOMGetConnectionInfo(&connection, nullptr), 0);
    EXPECT_STREQ(connection, "USB");
    // Its address serves as a non-null path, which IOMGetConnectionInfo refuses.
    int path = 0;
    std::uint8_t b[4];
    std::uint32_t n = 4;
    // The context is open during these calls, so where it is passed, the -1 comes from the other
    // argument and not from a closed device. Attribute 1 is one the module does not know.
    for (std::int32_t r : {IOMGetConnectionInfo(nullptr, nullptr), IOMGetConnectionInfo(&connection, &path),
                           IOMInitialize(nullptr, nullptr), IOMOpen(nullptr), IOMRead(nullptr, b, &n),
                           IOMRead(context, nullptr, &n), IOMWrite(context, b, nullptr), IOMInterrupt(nullptr, b, &n),
                           IOMClose(nullptr), IOMTerminate(nullptr), IOMGetDeviceID(context, nullptr, 4),
                           IOMGetDeviceSpeed(nullptr), IOMGetAttribute(context, 1, b), IOMSetAttribute(context, 1, b)})
        EXPECT_EQ(r, -1);
    EXPECT_EQ(IOMMessageOutput(context, "x", 1), 0);

    // The pipe time-outs are the one attribute: read, shortened and restored as a record.
    IOMPipeTimeouts t{};
    ASSERT_EQ(IOMGetAttribute(context, kIOMAttributePipeTimeouts, &t), 0);
    EXPECT_EQ(t.readNoData, kIOMDefaultTimeout);
    EXPECT_EQ(t.writeCompletion, kIOMDefaultTimeout);
    // The 0 among the values has to come back as 0 and must not be replaced by a default.
    IOMPipeTimeouts shortened{5000, 5000, 0, 4000};
    ASSERT_EQ(IOMSetAttribute(context, kIOMAttributePipeTimeouts, &shortened), 0);
    IOMPipeTimeouts now{};
    ASSERT_EQ(IOMGetAttribute(context, kIOMAttributePipeTimeouts, &now), 0);
    EXPECT_EQ(std::memcmp(&now, &shortened, sizeof now), 0);
    EXPECT_EQ(IOMSetAttribute(context, kIOMAttributePipeTimeouts, nullptr), -1);
    // Puts back the record read at the start, which shows that a record obtained from the module
    // can be handed back to it unchanged.
    ASSERT_EQ(IOMSetAttribute(context, kIOMAttributePipeTimeouts, &t), 0);
}

TEST(UsbModuleAddress, IsThreeDecimalTexts) {
    ScriptedBackend backend;
    usb::ScopedBackend scoped(backend);
    struct Case {
        const char* what;
        cf::Bytes address;
        std::int32_t result;
    };
    const std::string notXml = "vendorID=1";
    const std::string array = *cf::writePlist(cf::Value(cf::Array()));
    // The numbers are 0x0F01 = 3841 and 0x14200000 = 337641472 in decimal. Hexadecimal text is
    // refused here, although PORTNAME accepts it, and a missing location is an error while a
    // location of "0" is not.
    const Case cases[] = {
        {"all three", address("14972", "3841", "337641472"), 0},
        {"no location", address("14972", "3841", nullptr), -1},
        {"not a number", address("14972", "0x0F01", "0"), -1},
        {"not XML", cf::Bytes(notXml.begin(), notXml.end()), -1},
        {"not a dictionary", cf::Bytes(array.begin(), array.end()), -1},
        {"empty", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IOMScannerAddress handed{c.address.data(), static_cast<std::uint32_t>(c.address.size())};
        IOMContextRef context = nullptr;
        EXPECT_EQ(IOMInitialize(&handed, &context), c.result);
        if (c.result != 0) {
            // A failed initialisation must leave the caller's pointer null, so there is nothing to
            // terminate.
            EXPECT_EQ(context, nullptr);
            continue;
        }
        const auto* ctx = static_cast<const OpaqueIOMContext*>(context);
        EXPECT_EQ(ctx->vendorId, 14972);
        EXPECT_EQ(ctx->productId, 3841);
        EXPECT_EQ(ctx->locationId, 337641472u);
        IOMTerminate(&context);
    }
}

// The settings file of the module's own bundle, found by its identifier.
TEST(UsbModuleSettings, ComeFromCustomSettingOfItsOwnBundle) {
    namespace fs = std::filesystem;
    // The bundle stays registered until the process ends, and so does its folder.
    static const ql_testing::TempFolder folder("qlusb_settings");
    const fs::path bundle = fs::path(folder.path()) / "qlusb_09.plugin";
    fs::create_directories(bundle / "Contents" / "Resources");
    cf::Dictionary info;
    // The module looks for its bundle by this identifier, so the temporary folder can stand in for
    // the installed plug-in.
    info.set("CFBundleIdentifier", QL_USB_BUNDLE_ID);
    ASSERT_TRUE(cf::writePlistFile((bundle / "Contents" / "Info.plist").string(), info));
    cf::Dictionary settings;
    settings.set(kReadNoDataTimeoutKey, 0);
    // Negative, so the default stays in force, while the 0 above is a valid setting and is taken
    // over.
    settings.set(kReadCompletionTimeoutKey, -1);
    settings.set(kLogLimitBytesKey, 4096);
    const fs::path file = bundle / "Contents" / "Resources" / "CustomSetting.plist";
    ASSERT_TRUE(cf::writePlistFile(file.string(), settings));
    auto opened = cf::Bundle::open(bundle.string());
    ASSERT_TRUE(opened);
    // Has to happen before IOMInitialize, which is where the settings are read.
    ASSERT_TRUE(cf::Bundle::registerBundle(opened));

    // The address only has to parse; nothing is opened, so no scripted backend is needed.
    const cf::Bytes a = address("1", "2", "3");
    const IOMScannerAddress handed{a.data(), static_cast<std::uint32_t>(a.size())};
    IOMContextRef context = nullptr;
    ASSERT_EQ(IOMInitialize(&handed, &context), 0);
    const auto* c = static_cast<const OpaqueIOMContext*>(context);
    EXPECT_EQ(c->readNoDataTimeout, 0u);
    EXPECT_EQ(c->readCompletionTimeout, kIOMDefaultTimeout);
    EXPECT_EQ(c->logLimitBytes, 4096);
    IOMTerminate(&context);

    // Later contexts of this process see the defaults again.
    fs::remove_all(bundle.parent_path());
}

TEST(UsbModuleDump, EightBytesALineAtMostSixtyFour) {
    const std::uint8_t bytes[] = {'A', 'B', '%', 0x01, 'x', 'y', 'z', '!', 'q', 0x1F};
    const auto lines = debugDumpLines("out", bytes, sizeof bytes);
    ASSERT_EQ(lines.size(), 2u);
    // Bytes that are not printable appear as dots in the text column, here 0x01. The percent sign
    // comes through as itself, so the bytes are not taken for a format string.
    EXPECT_EQ(lines[0], "out    0000: 41 42 25 01 78 79 7a 21   AB%.xyz!");
    // Six of the eight bytes are missing at three columns each, hence the 18 spaces that keep the
    // text column in line.
    EXPECT_EQ(lines[1], "out    0008: 71 1f " + std::string(18, ' ') + "  q.");
    const std::vector<std::uint8_t> many(100, 'a');
    // Of the 100 bytes 64 are shown, which makes 64 / 8 = 8 lines.
    EXPECT_EQ(debugDumpLines("x", many.data(), 100).size(), 8u);
    // Null bytes give no lines, even with a length of 4.
    EXPECT_TRUE(debugDumpLines("x", nullptr, 4).empty());
}

}  // namespace
