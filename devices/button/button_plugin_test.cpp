// The button plug-in in-process on a scripted USB backend and the fake clock: the start checks,
// presses and the 1-second and 5-second rules, short records, time requests, unplugging, and Stop
// while the thread is inside a slow exchange.
#include "devices/button/button_plugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/lld/xml/ivec_namespace.h"
#include "platform/cf/plist.h"
#include "platform/ns/clock.h"
#include "platform/sys/testing/sys_testing.h"
#include "platform/testing/temp_folder.h"
#include "sim/ql_sim.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// As a decimal this is 337641472, the text the hand-over file must carry as PortName. It fits a
// signed 32-bit value, so the cast to the port reference keeps it unchanged.
constexpr std::uint32_t kLocation = 0x14200000;

// Describes one attached scanner. The defaults make it a scanner of the watched model, so a test
// varies the location to get a second unit or a missing port, and the product to get another model
// that shares the same class and protocol.
usb::InterfaceDescription scanner(std::uint32_t location, std::uint16_t product = button::productId()) {
    usb::InterfaceDescription d;
    d.idVendor = button::vendorId();
    d.idProduct = product;
    d.bInterfaceClass = 255;
    d.bInterfaceProtocol = 255;
    d.bNumEndpoints = 3;
    d.locationID = location;
    return d;
}

// Interrupt records come from a queue; bulk reads answer the last write (a mode-shift reply or
// the clock's 8 bytes) unless `slow`, when they wait until aborted. Every call after close counts
// as a use after close.
class ScriptedBackend final : public usb::Backend {
public:
    std::vector<usb::InterfaceDescription> list{scanner(kLocation)};
    // The reads look at this under the lock, so a test may change it between runs. When false, the
    // mode-shift reply carries NG with a detail, and the plug-in must not go on to the clock
    // command.
    bool modeShiftOk = true;
    bool slow = false;

    // Guards the script and the counters below, which the plug-in's thread and the test's thread
    // share. The condition variable is signalled when a record is queued, a read starts to wait, a
    // write arrives or a pipe is aborted.
    std::mutex lock;
    std::condition_variable changed;
    // Each entry is one finished interrupt read: its USB result and its bytes. A failure such as
    // an unplugged device is queued in the same way, with no bytes.
    std::deque<std::pair<usb::Result, Bytes>> interrupts;
    std::vector<Bytes> writes;
    int interruptReads = 0;  // reads started
    bool reading = false;    // an interrupt read is waiting
    // A counter and not a flag: a read compares it with the value at its own start, so the aborts
    // of one Stop don't end the reads of a later run on the same backend.
    int aborts = 0;
    bool closed = false, usedAfterClose = false;

    // May be called whether or not a read is waiting. A record queued while the thread is busy
    // elsewhere stays in the queue and completes its next interrupt read at once.
    void push(Bytes record, usb::Result result = 0) {
        std::lock_guard l(lock);
        interrupts.emplace_back(result, std::move(record));
        changed.notify_all();
    }
    // Waits (real time, bounded) until the thread waits in its n-th interrupt read.
    bool waitingInRead(int n) {
        std::unique_lock l(lock);
        // Both conditions are needed. Right after a push, reading can still be true for the read
        // that is about to finish, so only the read number proves that the thread has handled that
        // record and come back for the next.
        return changed.wait_for(l, 5s, [&] { return reading && interruptReads >= n; });
    }

    std::vector<usb::InterfaceDescription> interfaces() override { return list; }
    std::unique_ptr<usb::Interface> open(const usb::InterfaceDescription&, usb::Result& error) override;
};

// The event code sits in byte 4 and the rest stays zero. A size below 32 makes a short record;
// with a size of 4 or less the code has no place and is left out.
Bytes record(std::uint8_t code, std::size_t size = 32) {
    Bytes r(size, 0);
    if (size > 4) r[4] = code;
    return r;
}
// Byte 3 marks a request for the time; byte 4 stays 0, so the record holds no button code.
Bytes timeRequest() {
    Bytes r(32, 0);
    r[3] = 1;
    return r;
}

class ScriptedInterface final : public usb::Interface {
public:
    explicit ScriptedInterface(ScriptedBackend& b) : b_(b) {}
    usb::Result open() override { return touch(); }
    // Sets the flag without calling note(), so closing twice does not count as a use after close.
    usb::Result close() override {
        std::lock_guard l(b_.lock);
        b_.closed = true;
        return 0;
    }
    usb::Result getConfigurationValue(std::uint8_t& v) override { return v = 1, touch(); }
    usb::Result getInterfaceNumber(std::uint8_t& v) override { return v = 0, touch(); }
    usb::Result getAlternateSetting(std::uint8_t& v) override { return v = 0, touch(); }
    usb::Result getNumEndpoints(std::uint8_t& v) override { return v = 3, touch(); }
    usb::Result getPipeProperties(std::uint8_t ref, usb::PipeProperties& out) override {
        // Pipe references count from 1, so reference n is entry n - 1. readPipe relies on the same
        // order: it treats 3 as the interrupt pipe and any other reference as bulk.
        static const usb::PipeProperties pipes[] = {
            {usb::Direction::In, 1, usb::TransferType::Bulk, 512, 0},
            {usb::Direction::Out, 2, usb::TransferType::Bulk, 512, 0},
            {usb::Direction::In, 3, usb::TransferType::Interrupt, 32, 8},
        };
        if (ref < 1 || ref > 3) return usb::kIOReturnBadArgument;
        out = pipes[ref - 1];
        return touch();
    }
    usb::Result readPipe(std::uint8_t ref, void* buffer, std::uint32_t& size, const usb::PipeTimeouts*) override {
        std::unique_lock l(b_.lock);
        note();
        // The size carries the capacity in and the bytes read out. Clearing it first means that an
        // aborted read reports no bytes.
        const std::uint32_t capacity = size;
        size = 0;
        const int abortsBefore = b_.aborts;
        if (ref == 3) {
            ++b_.interruptReads;
            b_.reading = true;
            b_.changed.notify_all();
            // Waiting releases the lock, so push and abortPipe can get in. If both a record and an
            // abort have arrived, the record wins, because only an empty queue leads to the
            // aborted result below.
            b_.changed.wait(l, [&] { return !b_.interrupts.empty() || b_.aborts != abortsBefore; });
            b_.reading = false;
            if (b_.interrupts.empty()) return usb::kIOReturnAborted;
            auto [result, bytes] = std::move(b_.interrupts.front());
            b_.interrupts.pop_front();
            // A 16-byte record read into a 256-byte buffer reports 16 bytes, which is how a test
            // produces a short read.
            size = static_cast<std::uint32_t>(std::min<std::size_t>(capacity, bytes.size()));
            if (size) std::memcpy(buffer, bytes.data(), size);
            return result;
        }
        // This wait has no other end than an abort, so a Stop that failed to abort the bulk pipe
        // would hang here. Setting reading lets the test see that the exchange has really reached
        // the blocked state.
        if (b_.slow) {
            b_.reading = true;
            b_.changed.notify_all();
            b_.changed.wait(l, [&] { return b_.aborts != abortsBefore; });
            b_.reading = false;
            // Checks a second time after waking, because the interface may have been closed while
            // the read was blocked. Without it, a Stop that closes before the thread has left the
            // read would go unnoticed.
            note();
            return usb::kIOReturnAborted;
        }
        std::string reply;
        // The kind of the last write selects the reply: a document starts with '<', whereas the
        // clock command starts with 0xEB and gets eight zero bytes.
        if (!b_.writes.empty() && !b_.writes.back().empty() && b_.writes.back()[0] == '<')
            reply = std::string("<?xml version=\"1.0\" encoding=\"utf-8\" ?><cmd xmlns:ivec=\"" QL_IVEC_NS_COMMON
                                "\"><ivec:contents><ivec:operation>VendorCmdResponse</ivec:operation>"
                                "<ivec:param_set servicetype=\"scan\"><ivec:response>") +
                    (b_.modeShiftOk ? "OK</ivec:response>"
                                    : "NG</ivec:response><ivec:response_detail>IllegalJobID</ivec:response_detail>") +
                    "</ivec:param_set></ivec:contents></cmd>";
        else
            reply.assign(8, '\0');
        size = static_cast<std::uint32_t>(std::min<std::size_t>(capacity, reply.size()));
        std::memcpy(buffer, reply.data(), size);
        return 0;
    }
    usb::Result writePipe(std::uint8_t, const void* buffer, std::uint32_t size, const usb::PipeTimeouts*) override {
        std::lock_guard l(b_.lock);
        note();
        const auto* p = static_cast<const std::uint8_t*>(buffer);
        // Keeps a copy, since the caller's buffer need not outlive the call.
        b_.writes.emplace_back(p, p + size);
        b_.changed.notify_all();
        return 0;
    }
    // The pipe reference is ignored: an abort of any pipe wakes every read that is waiting at that
    // moment, interrupt or bulk.
    usb::Result abortPipe(std::uint8_t) override {
        std::lock_guard l(b_.lock);
        note();
        ++b_.aborts;
        b_.changed.notify_all();
        return 0;
    }
    usb::Result clearPipeStallBothEnds(std::uint8_t) override { return touch(); }
    usb::Result deviceRequestIn(const usb::DeviceRequest&, void*, std::uint32_t&) override { return touch(); }
    usb::Result getDeviceSpeed(std::uint8_t& s) override { return s = 2, touch(); }

private:
    // The caller must hold the lock.
    void note() {
        if (b_.closed) b_.usedAfterClose = true;
    }
    // Takes the lock itself, so methods that already hold it call note() instead; the mutex is not
    // recursive and a second lock on the same thread would deadlock.
    usb::Result touch() {
        std::lock_guard l(b_.lock);
        note();
        return 0;
    }
    ScriptedBackend& b_;
};

// The interface refers back to this backend for all its state, so the backend must outlive it. The
// requested description is ignored, and a reopened interface continues with the same queue,
// counters and closed flag.
std::unique_ptr<usb::Interface> ScriptedBackend::open(const usb::InterfaceDescription&, usb::Result& error) {
    error = 0;
    return std::make_unique<ScriptedInterface>(*this);
}

// Collects what the host callback receives. The callback and the test may run on different
// threads, so the test waits on the condition variable and does not poll.
struct Events {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::uint32_t> codes;
    std::int32_t* port = nullptr;
    void* host = nullptr;

    bool waitFor(std::size_t n) {
        std::unique_lock l(lock);
        return changed.wait_for(l, 5s, [&] { return codes.size() >= n; });
    }
    std::size_t count() {
        std::lock_guard l(lock);
        return codes.size();
    }
};
// The callback is a plain function without captures and finds its collector here. The fixture sets
// it before any start and clears it only after Stop.
Events* gEvents = nullptr;

void onEvent(std::uint32_t event, std::int32_t* port, void* host) {
    std::lock_guard l(gEvents->lock);
    gEvents->codes.push_back(event);
    gEvents->port = port;
    gEvents->host = host;
    gEvents->changed.notify_all();
}

class ButtonPlugin : public ::testing::Test {
protected:
    ButtonPlugin() {
        gEvents = &events;
        setenv("QL_RMPS_FOLDER", folder.path().c_str(), 1);
        std::tm when{};
        // tm_year counts from 1900 and tm_mon from 0, so this is 16 December 2026, 21:07:00 local
        // time. The expected file name and the text in the clock command both derive from it.
        when.tm_year = 126;
        when.tm_mon = 11;
        when.tm_mday = 16;
        when.tm_hour = 21;
        when.tm_min = 7;
        when.tm_isdst = -1;
        const std::time_t fixed = std::mktime(&when);
        button::setWallClock([fixed] { return fixed; });
    }
    ~ButtonPlugin() override {
        // Must come first: it joins the plug-in's thread, which may still use the backend, the
        // clock and the event collector that are taken down afterwards.
        TWAINButtonPluginStop();
        button::setWallClock({});
        unsetenv("QL_RMPS_FOLDER");
        sys::testing::resetAll();
        gEvents = nullptr;
    }
    std::int32_t start() { return TWAINButtonPluginStart(&port, &hostThing, nullptr, onEvent); }
    std::vector<std::string> handOverFiles() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.path())) names.push_back(e.path().string());
        return names;
    }
    // The next accepted press: the thread waits in read n, a second passes, the press comes.
    void pressAfterASecond(int n, std::uint8_t code = 5) {
        // Waiting for the read comes before advancing the clock. If the clock moved first, the
        // second would pass before the plug-in began its wait, and the press would count as too
        // early.
        ASSERT_TRUE(backend.waitingInRead(n));
        clock.advance(1s);
        backend.push(record(code));
    }

    // The order of these members matters. They are destroyed in reverse, so each scoped override
    // is removed before the backend or clock it points to goes away.
    ScriptedBackend backend;
    usb::ScopedBackend scopedBackend{backend};
    ns::ManualClock clock;
    ns::ScopedClock scopedClock{clock};
    ql_testing::TempFolder folder;
    Events events;
    // The plug-in is given the address of this member and hands the same address back to the
    // callback, so it has to live until Stop.
    std::int32_t port = static_cast<std::int32_t>(kLocation);
    int hostThing = 0;
};

TEST_F(ButtonPlugin, StartChecksTheSystemTheScannersAndItself) {
    struct Case {
        const char* what;
        SInt32 version;
        std::vector<usb::InterfaceDescription> list;
        std::int32_t result;
        bool runs;
    };
    // Two scanners, or a second model of the maker, count as nothing to watch and answer 0 without
    // a thread. A single scanner at another location passes that check but cannot be opened at the
    // port, hence -1.
    const Case cases[] = {
        {"system version 0x1023", 0x1023, {scanner(kLocation)}, -1, false},
        {"two scanners of the model", 0x1068, {scanner(kLocation), scanner(0x14300000)}, 0, false},
        {"another model of the maker", 0x1068, {scanner(kLocation), scanner(0x14300000, 0x0F01)}, 0, false},
        {"no scanner at the port", 0x1068, {scanner(0x14300000)}, -1, false},
        {"the scanner", 0x1068, {scanner(kLocation)}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sys::testing::setSystemVersion(c.version);
        // Changing the list without the lock is fine here, since the Stop at the end of each round
        // has already joined any thread.
        backend.list = c.list;
        EXPECT_EQ(start(), c.result);
        EXPECT_EQ(button::running(), c.runs);
        EXPECT_EQ(TWAINButtonPluginStop(), 0);
    }
    // When the system version cannot be read at all, Start refuses just as it does for an old
    // system.
    sys::testing::setGestaltError(gestaltUnknownErr);
    EXPECT_EQ(start(), -1);
    sys::testing::setGestaltError(noErr);

    ASSERT_EQ(start(), 0);
    // The refused second start must leave the first one running.
    EXPECT_EQ(start(), -1);
    EXPECT_TRUE(button::running());
}

TEST_F(ButtonPlugin, APressWritesTheHandOverFileAndCallsTheHostBack) {
    ASSERT_EQ(start(), 0);
    pressAfterASecond(1, 5);
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.codes[0], 0x7363616Eu);
    EXPECT_EQ(events.port, &port);
    EXPECT_EQ(events.host, &hostThing);

    const auto files = handOverFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(std::filesystem::path(files[0]).filename(), "RMPS.20261216210700.plist");
    const auto root = cf::readPlistFile(files[0]);
    ASSERT_TRUE(root);
    const cf::Dictionary d = root->dictionary();
    EXPECT_EQ(d.get("FileID").stringValue(), "PelvaZR_PushScan");
    EXPECT_EQ(d.get("Version").stringValue(), "1.0.0");
    EXPECT_EQ(d.get("Connection").stringValue(), "USB");
    EXPECT_EQ(d.get("DeviceName").stringValue(), button::modelName());
    EXPECT_EQ(d.get("PortName").stringValue(), std::to_string(kLocation));
    ASSERT_TRUE(d.get("EventData").data());
    EXPECT_EQ(*d.get("EventData").data(), record(5));
    // Every user must be able to read and write the file. Creation alone would not give this under
    // a common umask: with 022, mode 0666 becomes 0644.
    EXPECT_EQ(std::filesystem::status(files[0]).permissions() & std::filesystem::perms::all,
              static_cast<std::filesystem::perms>(0666));

    cf::Array names;
    names.push_back(button::modelName());
    button::ButtonRMPSRecord found{};
    // The record's name field has 16 bytes, 15 characters and the terminating null, so this reader
    // is tried only when the model name fits.
    if (std::strlen(button::modelName()) <= button::kMaxDeviceName) {
        ASSERT_EQ(button::ButtonFindRMPS(names, &found), 0);
        EXPECT_EQ(found.port, kLocation);
        EXPECT_EQ(found.eventData[4], 5);
    }
}

TEST_F(ButtonPlugin, EarlyShortAndPausedPressesAreNotReported) {
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(backend.waitingInRead(1));
    backend.push(record(5));  // within the first second of the wait
    ASSERT_TRUE(backend.waitingInRead(2));
    // Advances once for two records. Read 2 takes the short one and read 3 the press with code 9,
    // which is accepted without a further second, so the time counts from the start of the wait
    // and not from the latest read.
    clock.advance(1s);
    backend.push(record(7, 16));  // short: no event
    backend.push(record(9));
    ASSERT_TRUE(events.waitFor(1));
    backend.push(record(5));  // during the 5-second pause: read first thing in the next wait
    // Reads 1 to 4 take the early press, the short record, the accepted press and the press made
    // during the pause. Reaching read 5 therefore proves that the fourth was consumed before the
    // count is checked.
    ASSERT_TRUE(backend.waitingInRead(5));
    EXPECT_EQ(events.count(), 1u);
    const auto files = handOverFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ((*cf::readPlistFile(files[0])->dictionary().get("EventData").data())[4], 9);
}

TEST_F(ButtonPlugin, ATimeRequestIsAnsweredByModeShiftThenTheClock) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "good reply" : "NG reply");
        {
            std::lock_guard l(backend.lock);
            backend.modeShiftOk = ok;
            backend.writes.clear();
            // The second round starts a new thread on the same backend; without this reset,
            // waitingInRead(1) could be satisfied by the count of the first round.
            backend.interruptReads = 0;
        }
        ASSERT_EQ(start(), 0);
        ASSERT_TRUE(backend.waitingInRead(1));
        // No time has passed on the clock since the wait began, yet the request must be answered:
        // the one-second rule applies to presses only.
        backend.push(timeRequest());
        // The next interrupt read starts only after the exchange has ended, so the list of writes
        // is complete from here on.
        ASSERT_TRUE(backend.waitingInRead(2));
        EXPECT_EQ(events.count(), 0u);
        std::vector<Bytes> writes;
        {
            std::lock_guard l(backend.lock);
            writes = backend.writes;
        }
        ASSERT_EQ(writes.size(), ok ? 2u : 1u);
        const std::string doc(writes[0].begin(), writes[0].end());
        EXPECT_NE(doc.find("ModeShift"), std::string::npos);
        // The document must go out without its terminating null.
        EXPECT_NE(doc.back(), '\0');
        if (ok) {
            const Bytes& clockCommand = writes[1];
            ASSERT_EQ(clockCommand.size(), 36u);
            EXPECT_EQ(clockCommand[0], 0xEB);
            EXPECT_EQ(clockCommand[1], 0x80);
            // Byte 15 holds the length of the data behind the 16-byte header: 36 - 16 = 20.
            EXPECT_EQ(clockCommand[15], 20);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&clockCommand[16])), "26/12/16 21:07");
            // The 20 data bytes must add up to 0 modulo 256. The 14 characters of the date and
            // time sum to 692, which is 180 modulo 256, so the remaining six bytes have to
            // contribute 76.
            std::uint8_t sum = 0;
            for (std::size_t i = 16; i < 36; ++i) sum = static_cast<std::uint8_t>(sum + clockCommand[i]);
            EXPECT_EQ(sum, 0);
        }
        EXPECT_EQ(TWAINButtonPluginStop(), 0);
    }
}

TEST_F(ButtonPlugin, StopDuringASlowExchangeClosesOnlyAfterTheThreadLeft) {
    backend.slow = true;
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(backend.waitingInRead(1));
    backend.push(timeRequest());
    {
        std::unique_lock l(backend.lock);
        // The interrupt read also sets reading, so that flag alone could still belong to it.
        // Together with a recorded write it shows that the thread is blocked in the bulk read for
        // the reply.
        ASSERT_TRUE(backend.changed.wait_for(l, 5s, [&] { return !backend.writes.empty() && backend.reading; }));
    }
    EXPECT_EQ(TWAINButtonPluginStop(), 0);
    EXPECT_FALSE(button::running());
    std::lock_guard l(backend.lock);
    EXPECT_TRUE(backend.closed);
    EXPECT_FALSE(backend.usedAfterClose);
}

TEST_F(ButtonPlugin, UnpluggingEndsTheThreadAndAStartLaterWorks) {
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(backend.waitingInRead(1));
    backend.push({}, usb::kIOReturnNoDevice);
    // Polls in real time, for about five seconds at least, because nothing signals the test when
    // the thread ends by itself.
    for (int i = 0; i < 5000 && button::running(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(button::running());
    {
        std::lock_guard l(backend.lock);
        EXPECT_TRUE(backend.closed);
        // The next start uses the same backend, where a flag left set would count every call as a
        // use after close.
        backend.closed = false;
    }
    ASSERT_EQ(start(), 0);  // the ended state is reclaimed
    EXPECT_TRUE(button::running());
    EXPECT_EQ(TWAINButtonPluginStop(), 0);
    EXPECT_EQ(TWAINButtonPluginStop(), 0);  // nothing left to stop
}

// The same start check against the simulator through the virtual backend: with a second
// simulated scanner of the model on the bus, Start answers 0, opens no interface and starts no
// thread, whichever of the two the port names; one simulated scanner is watched.
TEST(ButtonPluginOnTheSim, TwoSimulatedScannersStartNoThread) {
    QlSimIdentity identity{};
    // Asks the simulator for the identity of its model; the plug-in watches only the model it was
    // built for, so any other build skips this test.
    ASSERT_EQ(ql_sim_describe("model=sim-ccd2", &identity), QL_SIM_OK);
    if (identity.productId != button::productId() || identity.vendorId != button::vendorId())
        GTEST_SKIP() << "the plug-in is built for another model than sim-ccd2";
    ql_testing::TempFolder folder;
    setenv("QL_RMPS_FOLDER", folder.path().c_str(), 1);
    struct Case {
        const char* setting;
        std::uint32_t location;
        bool runs;
    };
    const Case cases[] = {
        {"model=sim-ccd2;devices=2", usb::kVirtualLocationID, false},
        {"model=sim-ccd2;devices=2", usb::kVirtualSecondLocationID, false},
        {"model=sim-ccd2", usb::kVirtualLocationID, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        setenv("QL_SIM", c.setting, 1);
        // Lives for one round only, which is enough because Stop runs before the round ends.
        std::int32_t port = static_cast<std::int32_t>(c.location);
        EXPECT_EQ(TWAINButtonPluginStart(&port, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(button::running(), c.runs);
        EXPECT_EQ(ql_sim_current() != nullptr, c.runs);  // a simulator is opened only for a watched scanner
        EXPECT_EQ(TWAINButtonPluginStop(), 0);
        EXPECT_FALSE(button::running());
        EXPECT_EQ(ql_sim_current(), nullptr);
    }
    unsetenv("QL_SIM");
    unsetenv("QL_RMPS_FOLDER");
}

}  // namespace
