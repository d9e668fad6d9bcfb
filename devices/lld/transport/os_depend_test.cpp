// The I/O layer: opening and closing the real qlusb_09 bundle on the simulated scanner, the read
// retries on a scripted module table, and the small helpers.
#include "devices/lld/transport/os_depend.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "devices/lld/testing/sim_device.h"
#include "devices/lld/transport/scanner_address.h"
#include "platform/cf/plist.h"
#include "platform/cf/plugin.h"
#include "platform/plugin/plugin_object.h"
#include "platform/usb/usb_backend.h"

namespace {

using namespace std::chrono_literals;

// Expectations built here name an error class and a detail instead of a packed number, so they
// follow CreateDetailErrorCode if its layout changes.
constexpr std::uint16_t status(std::uint16_t statusClass, std::uint16_t detail) {
    return CreateDetailErrorCode(statusClass, detail);
}

// The parse result is dereferenced unchecked, so kIOMUSBFactoryID must stay a well-formed UUID
// text. The tests count this factory's instances to see whether a module is still loaded.
const cf::Uuid kUsbFactory = *cf::Uuid::parse(kIOMUSBFactoryID);

using OpenDevice = SimDevice;

// The comparison is exact: any further sleep on the open path, or a third claim with its own
// pause, would break the one-second total.
TEST_F(OpenDevice, AClaimedScannerIsHeldByAnotherClient) {
    setenv("QL_SIM", "model=sim-test;fault=claimed", 1);
    c = newSimContext(kSimProduct, false);
    EXPECT_EQ(openDevice(c.get(), 0, nullptr, nullptr, 0), status(249, 0));
    EXPECT_EQ(clock.sleptTotal(), ns::Clock::Duration(1s)) << "one second before the second claim";
}

// The second open replaces the context of the first. checkUSB is asked on the full-speed one to
// show that USB 1.1 counts as USB as well.
TEST_F(OpenDevice, TheSpeedGivesTheConnectionKind) {
    open("model=sim-test");
    EXPECT_EQ(c->abilities->connectionKind, kConnectionUSB20);
    open("model=sim-test;speed=full");
    EXPECT_EQ(c->abilities->connectionKind, kConnectionUSB11);
    EXPECT_EQ(checkUSB(c.get()), 1);
}

TEST_F(OpenDevice, FailuresToLoadOrFind) {
    struct Case {
        const char* what;
        const char* setting;
        std::string bundle;
        std::uint32_t product;
        std::uint16_t result;
    };
    const Case cases[] = {
        {"a missing module bundle", "model=sim-test", "/nonexistent/qlusb_09.plugin", kSimProduct, status(252, 230)},
        {"no scanner of that product", "model=sim-test", kUsbBundlePath, 0x0BAD, status(1, 0)},
        {"no simulated model", "model=nothing", kUsbBundlePath, kSimProduct, status(1, 0)},
    };
    // Each case gets a context of its own, so nothing that a failed open leaves in one can
    // influence the next.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        setenv("QL_SIM", k.setting, 1);
        ContextPtr context = newSimContext(k.product, false);
        // The record that came with the context is released first, because the assignment below
        // overwrites the pointer to it.
        freePluginInfo(&context->systemRecord->ioModule);
        context->systemRecord->ioModule = usbModuleRecord(k.bundle);
        EXPECT_EQ(openDevice(context.get(), 0, nullptr, nullptr, 0), k.result);
        // CloseInterface has to cope with a context whose open failed, including the case where no
        // module could be loaded.
        CloseInterface(context.get());
    }
    // Checked after all the cases: an instance left behind by any failed open would still be
    // counted here.
    EXPECT_EQ(cf::PlugIn::instanceCount(kUsbFactory), 0u);
}

TEST_F(OpenDevice, ThePortObjectReachesTheModule) {
    cf::Dictionary other;
    other.set("PORTNAME", "0x14100000");
    cf::Dictionary virtualPort;
    char text[16];
    // The text is "0x" and eight padded hex digits, 11 bytes with the terminator, so it fits the
    // 16.
    std::snprintf(text, sizeof text, "0x%08X", usb::kVirtualLocationID);
    virtualPort.set("PORTNAME", text);
    // The parameter objects only point to the dictionaries, so these must outlive the opens that
    // look at them.
    const LLDParameterObject elsewhere{nullptr, &other};
    const LLDParameterObject here{nullptr, &virtualPort};

    setenv("QL_SIM", "model=sim-test", 1);
    c = newSimContext(kSimProduct, false);
    // The port has to be set before openDevice, as it decides which scanner is looked for. A port
    // with no scanner gives the same status as an unknown product.
    set_flg_osdepend(c.get(), &elsewhere, 1, 0);
    EXPECT_EQ(openDevice(c.get(), 0, nullptr, nullptr, 0), status(1, 0));
    CloseInterface(c.get());

    c = newSimContext(kSimProduct, false);
    set_flg_osdepend(c.get(), &here, 1, 0);
    EXPECT_EQ(openDevice(c.get(), 0, nullptr, nullptr, 0), 0);
}

// Closing clears the module record as well as the module's context, so nothing may go through
// ioModule afterwards; checkUSB then answers 0 instead of following the old pointers.
TEST_F(OpenDevice, CloseInterfaceUnloadsTheModule) {
    open("model=sim-test");
    EXPECT_EQ(cf::PlugIn::instanceCount(kUsbFactory), 1u);
    CloseInterface(c.get());
    EXPECT_EQ(cf::PlugIn::instanceCount(kUsbFactory), 0u);
    EXPECT_EQ(c->systemRecord->ioModule, nullptr);
    EXPECT_EQ(c->systemRecord->moduleContext, nullptr);
    EXPECT_EQ(checkUSB(c.get()), 0);
}

// Setting the cancel flag is not enough to end this thread, since it looks at the flag only
// between reads. CloseInterface must also make the pending IOMInterrupt return, and must join the
// thread before the module is unloaded.
TEST_F(OpenDevice, CloseInterfaceEndsAPushButtonThreadBlockedInItsRead) {
    open("model=sim-test");
    _OS_Struct& os = *c->systemRecord;
    std::atomic<int> reads{0};
    // The thread is stored in the system record because that is where CloseInterface finds it to
    // join. It uses locals of this test by reference, so it must have ended before the test
    // returns.
    os.buttonThread = std::thread([&os, &reads] {
        const IOMFunctionTable& t = IOMTableOf(os.ioModule->interface);
        while (!os.buttonThreadCancel.load()) {
            std::uint8_t event[256];
            // The size is passed by pointer and may come back changed, so it is set anew for each
            // read.
            std::uint32_t size = sizeof event;
            ++reads;
            if (t.IOMInterrupt(os.moduleContext, event, &size) != 0) break;
        }
    });
    // The comma expression refreshes the state before each check. Waiting for a pending read makes
    // sure that the close meets a blocked thread, not one that has yet to start.
    for (QlSimState st{}; ql_sim_state(sim, &st), st.readsWaiting == 0;) std::this_thread::yield();
    CloseInterface(c.get());
    EXPECT_FALSE(os.buttonThread.joinable());
    // One read means that the thread, once woken, did not go back into the module.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(cf::PlugIn::instanceCount(kUsbFactory), 0u);
}

TEST(ScannerAddress, IsThreeDecimalTexts) {
    cf::Bytes address;
    ASSERT_EQ(CreateScannerAddress(&address, "14972", "3841", "0"), 0);
    // The address is a property list in bytes. Parsing it and comparing dictionaries keeps the
    // test independent of the layout of the text.
    const auto root = cf::readPlist(std::string_view(reinterpret_cast<const char*>(address.data()), address.size()));
    ASSERT_TRUE(root);
    cf::Dictionary expected;
    expected.set("vendorID", "14972");
    expected.set("productID", "3841");
    expected.set("locationID", "0");
    EXPECT_EQ(root->dictionary(), expected);
    // The buffer still holds the address made above, so the empty result shows that a failure
    // clears old content and does not just leave it.
    EXPECT_EQ(CreateScannerAddress(&address, nullptr, "1", "2"), -1);
    EXPECT_TRUE(address.empty());
    EXPECT_EQ(std::string(usbVendorIdText()), std::to_string(QL_USB_VENDOR_ID));
}

// ---- reads and writes on a scripted module table -------------------------------------------

struct ScriptedModule {
    // These fields are static because the table takes plain function pointers, which carry no
    // object. They outlive a test, so SetUp resets them.
    static inline std::vector<std::int32_t> results;  // answers of successive reads; then 0
    static inline int reads = 0;
    static inline std::vector<std::uint32_t> lengthsSeen;

    // The length is recorded before it is overwritten. A retry that passed on the leftover 3
    // instead of the full buffer size would therefore show up in lengthsSeen.
    static std::int32_t read(IOMContextRef, void*, std::uint32_t* size) {
        lengthsSeen.push_back(*size);
        *size = 3;  // what a failed read may leave behind
        // The count before this call is the index: with results {-1, -2}, calls 0 and 1 fail and
        // call 2 is past the end and answers 0.
        const std::size_t n = static_cast<std::size_t>(reads++);
        return n < results.size() ? results[n] : 0;
    }
    static std::int32_t write(IOMContextRef, const void*, std::uint32_t* size) {
        *size = 0;  // the caller's length is not the module's to change
        return 0;
    }
    static std::int32_t terminate(IOMContextRef* context) {
        *context = nullptr;
        return 0;
    }
};

class ModuleTable : public ::testing::Test {
protected:
    void SetUp() override {
        table.IOMRead = ScriptedModule::read;
        table.IOMWrite = ScriptedModule::write;
        table.IOMTerminate = ScriptedModule::terminate;
        // The interface is a pointer to a pointer to the table, hence this extra variable whose
        // address is handed over.
        object = &table;
        c = newSimContext(kSimProduct, false);
        c->systemRecord->ioModule->interface = &object;  // not loaded: no plug-in behind it
        // Any non-null address will do as the module's context, because the fake functions never
        // look behind it.
        c->systemRecord->moduleContext = reinterpret_cast<IOMContextRef>(&dummy);
        ScriptedModule::results.clear();
        ScriptedModule::reads = 0;
        ScriptedModule::lengthsSeen.clear();
    }
    // Entries that SetUp leaves out are null, so a test must fill in those its calls reach. The
    // table is declared before the context and so destroyed after it, which keeps it valid while
    // the context is torn down.
    IOMFunctionTable table{};
    const IOMFunctionTable* object = nullptr;
    int dummy = 0;
    ContextPtr c;
};

// The last answer decides: {-1, -2} succeeds on the third try, while {-1, -2, -3} gives up after
// three calls and returns -3, not the first error.
TEST_F(ModuleTable, AReadIsTriedThreeTimes) {
    struct Case {
        std::vector<std::int32_t> results;
        std::int32_t result;
        int calls;
    };
    const Case cases[] = {
        {{}, 0, 1},
        {{-1, -2}, 0, 3},
        {{-1, -2, -3}, -3, 3},
    };
    for (const Case& k : cases) {
        ScriptedModule::results = k.results;
        // The counter is also the index into results, so it must go back to 0 along with each new
        // script.
        ScriptedModule::reads = 0;
        ScriptedModule::lengthsSeen.clear();
        std::uint8_t buffer[24];
        std::uint32_t length = sizeof buffer;
        EXPECT_EQ(iom_read(c.get(), buffer, &length), k.result);
        EXPECT_EQ(ScriptedModule::reads, k.calls);
        for (std::uint32_t seen : ScriptedModule::lengthsSeen) EXPECT_EQ(seen, 24u) << "each try gets the whole buffer";
    }
    std::uint8_t buffer[4];
    EXPECT_EQ(iom_write(c.get(), buffer, sizeof buffer), 0);
}

// A module whose reads wait until the driver ends them (the silent scanner), and which keeps the
// time-outs the driver gives it.
struct SilentModule {
    // Guards the abort flag and the read count, which the reader thread and the stopping thread
    // share.
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline bool aborted = false;
    static inline int reads = 0;
    static inline IOMPipeTimeouts timeouts{180000, 180000, 180000, 180000};

    // The count is raised and announced under the lock, so a test that sees it knows the read is
    // under way. Waiting releases the lock, which lets set deliver the abort.
    static std::int32_t read(IOMContextRef, void*, std::uint32_t* size) {
        std::unique_lock<std::mutex> hold(lock);
        ++reads;
        changed.notify_all();
        changed.wait(hold, [] { return aborted; });
        // The abort is used up by the read it ends; a later read that reached the module would
        // block again and hang the test.
        aborted = false;
        *size = 0;
        return kIOMReadAborted;
    }
    static std::int32_t get(IOMContextRef, std::uint32_t attribute, void* out) {
        if (attribute != kIOMAttributePipeTimeouts) return -1;
        std::memcpy(out, &timeouts, sizeof timeouts);
        return 0;
    }
    static std::int32_t set(IOMContextRef, std::uint32_t attribute, void* value) {
        std::lock_guard<std::mutex> hold(lock);
        if (attribute == kIOMAttributeAbortRead) {
            // An abort with no read made so far is dropped, not remembered. Holding back a read
            // that comes after the stop is thus left to the driver.
            aborted = reads > 0;
            changed.notify_all();
            return 0;
        }
        if (attribute != kIOMAttributePipeTimeouts) return -1;
        std::memcpy(&timeouts, value, sizeof timeouts);
        return 0;
    }
};

// A stop ends the read thread's read that the device leaves unanswered: once, without the
// module's further tries, and the device counts as unresponsive with brief time-outs for the stop
// sequence. A stop that comes before the read keeps it from being made. Reads of other threads
// are not the stop's.
TEST_F(ModuleTable, AStopEndsTheReadThreadsSilentRead) {
    ns::ManualClock clock;  // the stop's wait for silence passes in virtual time
    ns::ScopedClock use(clock);
    // The context refers to this table by pointer, so entries swapped here take effect on the next
    // call.
    table.IOMRead = SilentModule::read;
    table.IOMGetAttribute = SilentModule::get;
    table.IOMSetAttribute = SilentModule::set;
    SilentModule::reads = 0;
    SilentModule::aborted = false;
    SilentModule::timeouts = {180000, 180000, 180000, 180000};

    std::int32_t result = 0;
    std::thread reader([&] {
        // Called on the reader thread itself, since a stop concerns the reads of that thread and
        // leaves those of others alone.
        iom_reader_begin(c.get());
        std::uint8_t buffer[16];
        std::uint32_t length = sizeof buffer;
        result = iom_read(c.get(), buffer, &length);
        // The aborted read set the length to 0, so it is restored before the next call.
        length = sizeof buffer;
        // The stop holds for the thread's later reads too: none reaches the module.
        EXPECT_EQ(iom_read(c.get(), buffer, &length), kIOMReadAborted);
        iom_reader_end(c.get());
    });
    {
        std::unique_lock<std::mutex> hold(SilentModule::lock);
        // This wait runs in real time, with 30 seconds as the limit for a hang. The predicate
        // covers a read that began before the wait did, when the notification has already passed.
        ASSERT_TRUE(
            SilentModule::changed.wait_for(hold, std::chrono::seconds(30), [] { return SilentModule::reads > 0; }));
    }
    // The lock is released by the end of the block above. Holding it here would deadlock, as the
    // abort goes through SilentModule::set, which takes the same lock.
    iom_stop_reader(c.get());
    // Only after the join may result be read, because the reader thread writes it without a lock.
    reader.join();
    EXPECT_EQ(result, kIOMReadAborted);
    // This covers the second iom_read too: had it reached the module, the count would be 2.
    EXPECT_EQ(SilentModule::reads, 1) << "no further tries";
    EXPECT_TRUE(c->systemRecord->unresponsive.load());
    EXPECT_EQ(SilentModule::timeouts.readNoData, kStoppedReadTimeoutMs);
    EXPECT_EQ(iom_reader_silence(c.get()), std::chrono::nanoseconds::zero());

    // The stop sequence: every command gets one brief try, whatever it answers; writes change
    // nothing. Another thread's read is not stopped: an answer comes through and gives the module
    // its own time-outs back.
    table.IOMRead = ScriptedModule::read;
    // With the usual three tries, the first read below would run through both time-outs and return
    // 0. One try per read spreads the three answers over three steps.
    ScriptedModule::results = {kIOMTimeout, kIOMTimeout, 0};
    ScriptedModule::reads = 0;
    struct Step {
        bool read;
        std::int32_t result;
        std::uint32_t waitAfter;
    };
    // The write succeeds but leaves the brief time-outs in place, and so do the two reads that
    // time out. Only the read that gets an answer brings back 180000.
    const Step steps[] = {{false, 0, kStoppedReadTimeoutMs},
                          {true, kIOMTimeout, kStoppedReadTimeoutMs},
                          {true, kIOMTimeout, kStoppedReadTimeoutMs},
                          {true, 0, 180000}};
    for (const Step& s : steps) {
        std::uint8_t buffer[16];
        std::uint32_t length = sizeof buffer;
        EXPECT_EQ(s.read ? iom_read(c.get(), buffer, &length) : iom_write(c.get(), buffer, length), s.result);
        EXPECT_EQ(SilentModule::timeouts.readNoData, s.waitAfter);
        EXPECT_EQ(SilentModule::timeouts.writeCompletion, s.waitAfter);
    }
    EXPECT_EQ(ScriptedModule::reads, 3) << "one try per read";
    EXPECT_FALSE(c->systemRecord->unresponsive.load());
}

// A device that went silent before the stop: its transfers are bounded by the silent device's
// time-out, further time-outs keep that bound, and a stop then shortens it to the stop's.
TEST_F(ModuleTable, AStopShortensTheBoundOfADeviceSilentBefore) {
    ns::ManualClock clock;
    ns::ScopedClock use(clock);
    table.IOMGetAttribute = SilentModule::get;
    table.IOMSetAttribute = SilentModule::set;
    SilentModule::reads = 0;
    SilentModule::aborted = false;
    // The third value is writeNoData; its 0 stands for no time-out and has to survive both
    // shortenings below.
    SilentModule::timeouts = {180000, 180000, 0, 180000};
    // Three of the four time-outs go to the first iom_read, the last one to the second.
    ScriptedModule::results = {kIOMTimeout, kIOMTimeout, kIOMTimeout, kIOMTimeout};
    std::uint8_t buffer[16];
    std::uint32_t length = sizeof buffer;
    EXPECT_EQ(iom_read(c.get(), buffer, &length), kIOMTimeout);
    EXPECT_EQ(ScriptedModule::reads, 3) << "the exchange that finds the device silent tries three times";
    EXPECT_EQ(SilentModule::timeouts.readNoData, kUnresponsiveTimeoutMs);
    EXPECT_EQ(SilentModule::timeouts.writeNoData, 0u) << "no time-out stays none";
    length = sizeof buffer;
    EXPECT_EQ(iom_read(c.get(), buffer, &length), kIOMTimeout);
    // The total rises from 3 to 4: once the device counts as unresponsive, a read gets a single
    // try.
    EXPECT_EQ(ScriptedModule::reads, 4);
    EXPECT_EQ(SilentModule::timeouts.readNoData, kUnresponsiveTimeoutMs);

    // Swapped in only now, because the reads above had to return by themselves, while this one
    // must block until it is stopped.
    table.IOMRead = SilentModule::read;
    std::thread reader([&] {
        iom_reader_begin(c.get());
        std::uint8_t data[16];
        std::uint32_t size = sizeof data;
        EXPECT_EQ(iom_read(c.get(), data, &size), kIOMReadAborted);
        iom_reader_end(c.get());
    });
    {
        std::unique_lock<std::mutex> hold(SilentModule::lock);
        ASSERT_TRUE(
            SilentModule::changed.wait_for(hold, std::chrono::seconds(30), [] { return SilentModule::reads > 0; }));
    }
    // The device already has the shorter bound of a silent device, and the stop must still replace
    // it with its own.
    iom_stop_reader(c.get());
    reader.join();
    EXPECT_EQ(SilentModule::timeouts.readNoData, kStoppedReadTimeoutMs);
    EXPECT_EQ(SilentModule::timeouts.writeNoData, 0u);
}

// ---- helpers -------------------------------------------------------------------------------------

TEST(DirectOpen, OnlyADictionarySayingTrue) {
    // The dictionary named none stays empty, which covers a missing key. The number 1 is refused
    // too: only a boolean true counts.
    cf::Dictionary yes, no, number, none;
    yes.set("DirectOpen", true);
    no.set("DirectOpen", false);
    number.set("DirectOpen", 1);
    const LLDParameterObject cases[] = {
        {"/Library/Printers/x", nullptr}, {"/opt/x", nullptr}, {nullptr, &no}, {nullptr, &number}, {nullptr, &none}};
    for (const LLDParameterObject& p : cases) EXPECT_EQ(GetDirectOpen(&p), 0);
    EXPECT_EQ(GetDirectOpen(nullptr), 0);
    const LLDParameterObject direct{nullptr, &yes};
    EXPECT_EQ(GetDirectOpen(&direct), 1);
}

TEST(UnlockMutexForMac, ReleasesOnlyTheCallersOwnLock) {
    OwnedMutex m;
    m.lock();
    unlockMutexForMac(m);
    EXPECT_TRUE(m.try_lock()) << "released";
    m.unlock();

    // The two flags order the threads: held tells that the other thread owns the lock, done allows
    // it to let go.
    std::atomic<bool> held{false}, done{false};
    std::thread other([&] {
        m.lock();
        held = true;
        while (!done) std::this_thread::yield();
        m.unlock();
    });
    while (!held) std::this_thread::yield();
    unlockMutexForMac(m);  // another thread's lock: left alone
    // The failed attempt shows that the other thread's lock survived the call.
    EXPECT_FALSE(m.try_lock());
    // Must come before the join, since the other thread keeps the lock and spins until it sees
    // this flag.
    done = true;
    other.join();
    unlockMutexForMac(m);  // not held at all: nothing
    EXPECT_TRUE(m.try_lock());
    m.unlock();
}

TEST(ButtonStatus, IsHandedOverOnlyForImageCaptureOverUsb) {
    ContextPtr c = newSimContext(kSimProduct, false);
    _OS_Struct& os = *c->systemRecord;
    os.buttonStatus->byte[0] = 0x80;
    os.buttonStatus->byte[1] = 5;
    {
        std::lock_guard busy(os.buttonLock);  // not touched without the Image Capture flag
        EXPECT_EQ(btnDeleteInfo(c.get()), 1);
        // Zeroed first, so a 0 after the call shows that nothing was copied from the 0x80 in the
        // shared status.
        READBUTTONINDEX out{};
        btnReadForWin(c.get(), &out);
        EXPECT_EQ(out.byte[0], 0);
    }
    EXPECT_EQ(os.buttonStatus->byte[0], 0x80);

    // The last argument turns on the Image Capture flag. From here on both functions work on the
    // shared status, so the lock taken above has to be free again.
    set_flg_osdepend(c.get(), nullptr, 0, 1);
    READBUTTONINDEX out{};
    btnReadForWin(c.get(), &out);
    EXPECT_EQ(out.byte[0], 0x80);
    EXPECT_EQ(out.byte[1], 5);
    EXPECT_EQ(os.buttonStatus->byte[0], 0) << "read once";

    // The read above cleared the byte, so it is set again to show that btnDeleteInfo clears it as
    // well. Its answer is 1 with or without the flag.
    os.buttonStatus->byte[0] = 0x80;
    EXPECT_EQ(btnDeleteInfo(c.get()), 1);
    EXPECT_EQ(os.buttonStatus->byte[0], 0);
}

TEST(ButtonStopper, MessagesCarryTheDataSourceNameAndA16BitAnswer) {
    // The close message is passed on to the open one, so both record the name and give the same
    // prepared answer.
    struct Recording final : ButtonStopperClient {
        std::int32_t answer = 0;
        std::string name;
        std::int32_t SendOpenTWAINDSEvent(const cf::Dictionary& d) override {
            name = d.get(kTwainDsNameKey).stringValue();
            return answer;
        }
        std::int32_t SendCloseTWAINDSEvent(const cf::Dictionary& d) override { return SendOpenTWAINDSEvent(d); }
    } client;
    EXPECT_EQ(sendOpenEventToPKTBS(nullptr), 0) << "no application";
    // The client is a local object, so the previous one is kept and put back at the end; otherwise
    // a dangling pointer would stay registered.
    ButtonStopperClient* previous = setButtonStopperClient(&client);
    client.answer = 0x12345;
    // Only the low 16 bits survive, and they are read as signed: 0x12345 becomes 0x2345, and
    // 0x18000 becomes 0x8000, which is -32768.
    EXPECT_EQ(sendOpenEventToPKTBS(nullptr), 0x2345);
    EXPECT_EQ(client.name, "Tavoline 7300K");
    client.answer = 0x18000;
    EXPECT_EQ(sendCloseEventToPKTBS(nullptr), -32768);
    setButtonStopperClient(previous);
}

TEST(Waiting, TheTimedWaitLastsOneSecond) {
    ns::ManualClock clock;
    ns::ScopedClock scoped(clock);
    OwnedMutex m;
    std::condition_variable cv;
    // The wait expects the mutex to be held by the caller and returns with it held, whether it
    // timed out or the condition was true.
    m.lock();
    EXPECT_EQ(common_pthread_cond_timedwait(cv, m, 1000, [] { return false; }), ETIMEDOUT);
    EXPECT_GE(clock.elapsed(), ns::Clock::Duration(1s));
    EXPECT_EQ(common_pthread_cond_timedwait(cv, m, 1000, [] { return true; }), 0);
    EXPECT_TRUE(m.heldByCurrentThread());
    m.unlock();

    Sleep(1500);
    // The total is exactly the 1500 ms of Sleep, so the timed wait before it moves the clock
    // without counting as sleep.
    EXPECT_EQ(clock.sleptTotal(), ns::Clock::Duration(1500ms));
    // With a limit of 10, a fill of 5 leaves room and a fill of 10 does not. A limit of 0 means no
    // limit, so even 99 passes.
    EXPECT_EQ(ringBufferWritable(0, 5, 10), 1);
    EXPECT_EQ(ringBufferWritable(0, 10, 10), 0);
    EXPECT_EQ(ringBufferWritable(0, 99, 0), 1);
}

TEST(NetworkSettings, FillTheMissingValues) {
    ContextPtr c = newSimContext(kSimProduct, false);
    // The two sources hold different numbers, so the checks below show which one each missing
    // value was filled from.
    c->deviceInfo->value26 = 26;
    c->deviceInfo->value97 = 97;
    EXPECT_EQ(setLANSettingForMac(c.get()), 0);
    EXPECT_EQ(c->deviceInfo->value25, 0u) << "USB: unchanged";
    c->modeFlags->network = 1;
    setLANSettingForMac(c.get());
    EXPECT_EQ(c->deviceInfo->value25, 26u);
    EXPECT_EQ(c->deviceInfo->networkValue, 97);
}

TEST(BoundedHelpers, NeverWritePastTheDestination) {
    // Four bytes hold three characters and the terminator, so "abc" just fits and "abcd" does not.
    // On overflow these helpers leave an empty string, not a shortened one.
    char small[4] = "ab";
    EXPECT_EQ(strcpy_s(small, sizeof small, "abcd"), ERANGE);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(strcpy_s(small, sizeof small, "abc"), 0);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(strcat_s(small, sizeof small, "d"), ERANGE);
    EXPECT_STREQ(small, "");
    // The failed append has emptied the destination, so it needs new content before the next one.
    strcpy_s(small, sizeof small, "a");
    EXPECT_EQ(strcat_s(small, sizeof small, "bc"), 0);
    EXPECT_STREQ(small, "abc");
    // The count limits what is copied: two characters and a terminator fit although the source is
    // longer. A count of 4 would need five bytes and fails.
    EXPECT_EQ(strncpy_s(small, sizeof small, "wxyz", 2), 0);
    EXPECT_STREQ(small, "wx");
    EXPECT_EQ(strncpy_s(small, sizeof small, "wxyz", 4), ERANGE);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(sprintf_s(small, sizeof small, "%d", 123), 3);
    EXPECT_EQ(sprintf_s(small, sizeof small, "%d", 1234), -1);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(strnlen_s("abcdef", 3), 3u);
    EXPECT_EQ(strnlen_s(nullptr, 3), 0u);

    std::uint8_t bytes[4] = {1, 2, 3, 4};
    const std::uint8_t five[5] = {9, 9, 9, 9, 9};
    // The first byte was 1 and reads 0 afterwards: a copy that does not fit clears the destination
    // instead of filling it partly.
    EXPECT_EQ(memcpy_s(bytes, sizeof bytes, five, 5), ERANGE);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(memcpy_s(bytes, sizeof bytes, five, 4), 0);
    EXPECT_EQ(bytes[3], 9);

    // A made-up non-null pointer, never dereferenced; finding it null afterwards proves that a
    // failed fopen_s resets it.
    std::FILE* file = reinterpret_cast<std::FILE*>(1);
    EXPECT_EQ(fopen_s(&file, "/nonexistent/file", "rb"), 22);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(getFileSize("/nonexistent/file"), 0u);

    std::int32_t error = -1;
    char* dir = getParamDir(nullptr, &error);
    ASSERT_TRUE(dir);
    EXPECT_EQ(error, 0);
    // The search covers kParamDirSize bytes, so the returned buffer must be at least that long.
    // The caller owns it and releases it with free.
    EXPECT_EQ(std::memchr(dir, 1, kParamDirSize), nullptr);
    std::free(dir);
}

}  // namespace
