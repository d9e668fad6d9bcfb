// The driver context: status refinement, the status report, the feeder check and the waits on the
// read thread (virtual time, a scripted read thread and a scripted unit status).
#include "devices/lld/driver/lld_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "devices/lld/driver/adf_auto_read_handler.h"
#include "devices/lld/testing/fake_read_thread.h"

namespace {

using namespace std::chrono_literals;

// Virtual time that makes a stop at the first pause of the thread that waits on it.
class StopAtFirstPause final : public ns::Clock {
public:
    // Keeps only a reference to the manual clock, so that clock must outlive this object. The stop
    // callback is owned here.
    StopAtFirstPause(ns::ManualClock& time, std::function<void()> stop) : time_(time), stop_(std::move(stop)) {}
    TimePoint now() const override { return time_.now(); }
    // The stop runs before virtual time moves on, so a waiter that checks again after this pause
    // sees the stopped thread while it is still far below its time limit.
    void sleepFor(Duration d) override {
        stopOnce();
        time_.sleepFor(d);
    }
    bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Duration d,
                 const std::function<bool()>& done) override {
        // The callback runs with the waiter's lock released: a stop that takes this lock, or waits
        // for a thread that needs it, would otherwise deadlock. The lock is taken again because
        // the inner wait expects it held, and that wait gets done() to judge whatever the stop
        // changed.
        lock.unlock();
        stopOnce();
        lock.lock();
        return time_.waitFor(cv, lock, d, done);
    }
    bool stopped() const { return stopped_.load(); }

private:
    void stopOnce() {
        // The exchange lets one caller through even if several threads pause together, and a pause
        // inside the callback does not start it again. The flag is set before the callback runs,
        // so stopped() means begun, not finished.
        if (!stopped_.exchange(true)) stop_();
    }
    ns::ManualClock& time_;
    std::function<void()> stop_;
    std::atomic<bool> stopped_{false};
};

// The unit-status command as a test scripts it.
class ScriptedUnitStatus final : public UnitStatusSource {
public:
    // Class in the high byte, detail in the low byte; 0 means that the command succeeds.
    std::uint16_t failure = 0;  // status code of a failing command
    std::uint8_t data[16] = {};
    OPUPARAMETER unit{};
    int commands = 0;

    // Follows the interface's contract: a failure is recorded as the last status and also
    // returned. The recorded class passes through the device adjustment while the returned code is
    // the raw one, so the two agree only for classes the device leaves alone.
    std::uint16_t sendUnitStatus(LLDContext& c, std::uint8_t (&out)[16]) override {
        ++commands;
        if (failure) {
            setLastErrorDetail(&c, GetHighByte(failure), GetLowByte(failure));
            return failure;
        }
        std::copy(std::begin(data), std::end(data), out);
        return 0;
    }
    std::uint8_t getOPUMode(LLDContext& c, OPUPARAMETER& out) override {
        ++commands;
        // setLastErrorDetail always gives 0, which is also the failure answer here, so one
        // expression records the status and reports the failure.
        if (failure) return setLastErrorDetail(&c, GetHighByte(failure), GetLowByte(failure));
        out = unit;
        return 1;
    }
};

struct ContextDeleter {
    void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
};

// Gives each test a fresh context with zeroed sub-records, ready locks and a scripted unit status,
// so a test sets only the fields it is about.
class DriverContext : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT leaves SetUp and the test body is then skipped, so no test touches a
        // context or sub-record that could not be allocated.
        ASSERT_TRUE(c);
        ASSERT_EQ(allocMemoryLLDC(c.get()), 1);
        ASSERT_EQ(signalInit(c.get()), 1);
        auto scripted = std::make_unique<ScriptedUnitStatus>();
        // The plain pointer is taken before ownership moves into the context; it stays valid as
        // long as the context keeps this unit status.
        unit = scripted.get();
        c->unitStatus = std::move(scripted);
        // The status refinement cases write words 6 to 8 of this block, so it has to exist before
        // they run. It starts zeroed.
        c->abilities->optionBlock = static_cast<std::uint32_t*>(std::calloc(kAbilityOptionWords, 4));
    }

    // The context owns the thread, so the returned reference dies when c->readThread is reset or
    // replaced. confirm_thread_end leaves that pointer null, and the reference must not be used
    // after it.
    FakeReadThread& startReadThread(FakeReadThread::Options options = {}) {
        auto thread = std::make_unique<FakeReadThread>(c.get(), options);
        FakeReadThread& ref = *thread;
        c->readThread = std::move(thread);
        return ref;
    }
    void useFeeder() { c->scanParameter->source = 1; }
    std::uint16_t status() {
        // Starts from a value no test expects, so a call that answers 1 without writing the status
        // shows up as a mismatch.
        std::uint16_t s = 0xFFFF;
        EXPECT_EQ(GetScannerStatus(c.get(), &s), 1);
        return s;
    }

    std::unique_ptr<LLDContext, ContextDeleter> c{newLLDContext()};
    ScriptedUnitStatus* unit = nullptr;
};

// The defaults describe a device for which the refinements stay out of the way, so a table row
// names only what departs from them.
struct Device {
    std::uint8_t lineKind = 1;
    std::uint8_t platenSourceFlag = 1;
    std::uint32_t apiVersion = 0;
    std::uint8_t connection = 2;
    bool networkFlag = false;
    std::uint8_t colourBits = 0;
    std::uint8_t sensorKind = 0;
    std::uint8_t unitBits = 0;
    std::uint32_t word6 = 0, word7 = 0, word8 = 0;
};

TEST_F(DriverContext, StatusClassesAreAdjustedToTheDevice) {
    struct Case {
        const char* what;
        Device device;
        std::uint16_t statusClass;
        std::uint16_t expected;
    };
    // Neighbouring rows vary one condition at a time. Class 182 becomes 142 with line kind 1, unit
    // bit 0x08, word 7 = 0 and word 6 = 1; each of the next four rows breaks one of these and gets
    // 182 back. For 178, sensor kind 3 is decided first: it gives 144 although word 8 = 1 on line
    // kind 1 would give 143.
    const Case cases[] = {
        {"120 on line kind 0", {.lineKind = 0}, 120, 141},
        {"120 on line kind 1", {.lineKind = 1}, 120, 120},
        {"190 on line kind 0", {.lineKind = 0}, 190, 191},
        {"190 on line kind 1", {.lineKind = 1}, 190, 190},
        {"155 api 4, network connection", {.apiVersion = 4, .connection = 8}, 155, 157},
        {"155 api 4, wireless", {.apiVersion = 4, .connection = 16}, 155, 157},
        {"155 api 4, network flag", {.apiVersion = 4, .connection = 2, .networkFlag = true}, 155, 157},
        {"155 api 4, USB", {.apiVersion = 4, .connection = 2}, 155, 156},
        {"155 api 3, no colour bit 3 or 4", {.apiVersion = 3, .colourBits = 0x07}, 155, 155},
        {"155 api 3, colour bit 3, word 8 = 1", {.apiVersion = 3, .colourBits = 0x08, .word8 = 1}, 155, 146},
        {"155 api 3, colour bit 4, word 8 = 0", {.apiVersion = 3, .colourBits = 0x10}, 155, 145},
        {"178 sensor kind 3", {.sensorKind = 3, .word8 = 1}, 178, 144},
        {"178 word 8 = 0", {.sensorKind = 0}, 178, 178},
        {"178 word 8 = 1, line kind 1", {.lineKind = 1, .word8 = 1}, 178, 143},
        {"178 word 8 = 1, line kind 0", {.lineKind = 0, .word8 = 1}, 178, 147},
        {"179 line kind 0", {.lineKind = 0}, 179, 189},
        {"179 line kind 1, next byte 0", {.lineKind = 1, .platenSourceFlag = 0}, 179, 189},
        {"179 line kind 1, next byte 1", {.lineKind = 1, .platenSourceFlag = 1}, 179, 179},
        {"179 line kind 2", {.lineKind = 2, .platenSourceFlag = 0}, 179, 179},
        {"182 film unit, words 7 = 0, 6 = 1", {.lineKind = 1, .unitBits = 0x08, .word6 = 1}, 182, 142},
        {"182 word 6 = 0", {.lineKind = 1, .unitBits = 0x08}, 182, 182},
        {"182 no film unit", {.lineKind = 1, .unitBits = 0x01, .word6 = 1}, 182, 182},
        {"182 word 7 = 1", {.lineKind = 1, .unitBits = 0x08, .word6 = 1, .word7 = 1}, 182, 182},
        {"182 line kind 0", {.lineKind = 0, .unitBits = 0x08, .word6 = 1}, 182, 182},
        {"other class", {.lineKind = 0}, 151, 151},
        {"feeder class", {.lineKind = 0}, 105, 105},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // All rows share one context, so every field is written on each pass; one left out would
        // carry over from the row before.
        c->deviceInfo->deviceLineKind = k.device.lineKind;
        c->deviceInfo->sourceFlags[0] = k.device.platenSourceFlag;
        c->tableExtra->apiVersion = k.device.apiVersion;
        c->abilities->connectionKind = k.device.connection;
        c->modeFlags->network = k.device.networkFlag;
        c->abilities->colourBits = k.device.colourBits;
        c->abilities->sensorKind = k.device.sensorKind;
        c->abilities->unitBits = k.device.unitBits;
        c->abilities->optionBlock[6] = k.device.word6;
        c->abilities->optionBlock[7] = k.device.word7;
        c->abilities->optionBlock[8] = k.device.word8;
        EXPECT_EQ(convErrClassForDevice(c.get(), k.statusClass), k.expected);
        // Takes the raw class and adjusts it itself, leaving the detail as it is: 120 on line kind
        // 0 is recorded as 141 × 256 + 7 = 0x8D07.
        EXPECT_EQ(setLastErrorDetail(c.get(), k.statusClass, 7), 0);
        EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(k.expected, 7));
    }
    EXPECT_EQ(convErrClassForDevice(nullptr, 120), 120);
}

TEST_F(DriverContext, StatusIsReportedOnceThenCleared) {
    setLastErrorDetail(c.get(), 151, 81);
    // 151 is 0x97 and 81 is 0x51. Reading the status clears it, so the second read gives 0.
    EXPECT_EQ(status(), 0x9751);
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(unit->commands, 0) << "no unit status for a platen scan";
}

TEST_F(DriverContext, FeederWithoutPaperReadyReportsAnIOFailureAndKeepsIt) {
    useFeeder();
    unit->unit.feeder = 0x02;  // bit 0, feeder ready, clear
    EXPECT_EQ(status(), 0x9B00);
    EXPECT_EQ(lastStatusCode(c.get()), 0x9B00) << "the status stays recorded";

    // The feeder failure is kept after being reported, so it must be cleared by hand before the
    // ready feeder can give 0.
    clearLastStatus(c.get());
    unit->unit.feeder = 0x01;
    EXPECT_EQ(status(), 0);

    unit->failure = CreateDetailErrorCode(155, 50);
    EXPECT_EQ(status(), 0x9B32) << "a failed unit status reports what it recorded";
    EXPECT_EQ(lastStatusCode(c.get()), 0x9B32);
}

TEST_F(DriverContext, FeederReadAheadErrorComesFirstAndStays) {
    c->feederHandler = std::make_unique<ADFAutoReadHandler>();
    c->feederHandler->Set_LastError(105, 3);
    setLastErrorDetail(c.get(), 151, 81);
    EXPECT_EQ(status(), 0x9751) << "only while the fast feeder is active";
    // Recorded again because the status() call above reported the first one and cleared it.
    setLastErrorDetail(c.get(), 151, 81);
    c->modeFlags->fastFeederActive = 1;
    // 105 is 0x69, detail 3. Read twice because the handler's error, unlike the context's own
    // status, survives being reported.
    EXPECT_EQ(status(), 0x6903);
    EXPECT_EQ(status(), 0x6903);
    EXPECT_EQ(lastStatusCode(c.get()), 0x9751) << "the context's own status is left alone";
}

TEST_F(DriverContext, ReadThreadErrorIsRefinedReportedAndCleared) {
    // Line kind 0 turns class 120 into 141, which shows that the thread's raw class is refined
    // when it is reported.
    c->deviceInfo->deviceLineKind = 0;
    FakeReadThread& thread = startReadThread();
    thread.setError(120, 5);
    setLastErrorDetail(c.get(), 151, 81);
    EXPECT_EQ(status(), CreateDetailErrorCode(141, 5));
    EXPECT_EQ(thread.mErrorClass.load(), 0);
    EXPECT_EQ(lastStatusCode(c.get()), 0) << "the thread's error replaced and cleared the context's";
    EXPECT_EQ(status(), 0);
}

TEST_F(DriverContext, FeederCheckReadsTheUnitStatus) {
    struct Case {
        std::uint8_t byte0, byte1, byte2;
        bool reportEmpty;
        std::uint16_t expected;
    };
    // Bit 0x02 of byte 0 marks the reply as valid. In byte 1, 0x1A is 0x02 + 0x08 + 0x10, and 0x02
    // wins with 103. Class 105 needs bit 0 in both byte 1 and byte 2, and the variant that does
    // not report an empty feeder gives 0 for the same bytes.
    const Case cases[] = {
        {0x00, 0x00, 0x00, true, 250},  // no valid bit
        {0x02, 0x02, 0x00, true, 103}, {0x02, 0x08, 0x00, true, 9},
        {0x02, 0x10, 0x00, true, 118}, {0x02, 0x1A, 0x00, true, 103},  // tested in that order
        {0x02, 0x01, 0x01, true, 105}, {0x02, 0x01, 0x01, false, 0},
        {0x02, 0x01, 0x00, true, 0},   {0x02, 0x00, 0x00, true, 0},
    };
    useFeeder();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.byte0) << " " << int(k.byte1) << " " << int(k.byte2));
        // Without this, the 105 recorded by one row would still be there when the next row expects
        // no status.
        clearLastStatus(c.get());
        unit->data[0] = k.byte0;
        unit->data[1] = k.byte1;
        unit->data[2] = k.byte2;
        const std::uint16_t got =
            k.reportEmpty ? ADFStatusCheck_With_NoPaperError(c.get()) : ADFStatusCheck_Without_NoPaperError(c.get());
        EXPECT_EQ(got, k.expected);
        EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(k.expected, 0));
    }
    unit->failure = CreateDetailErrorCode(155, 52);
    // The return value is the class alone; the context keeps the whole code, 155 × 256 + 52 =
    // 0x9B34, and its detail is not overwritten with 0.
    EXPECT_EQ(ADFStatusCheck_With_NoPaperError(c.get()), 155) << "a failed command gives its own class";
    EXPECT_EQ(lastStatusCode(c.get()), 0x9B34);

    const int sent = unit->commands;
    c->scanParameter->source = 0;
    EXPECT_EQ(ADFStatusCheck_With_NoPaperError(c.get()), 0);
    c->scanParameter->source = 2;
    EXPECT_EQ(ADFStatusCheck_With_NoPaperError(c.get()), 0);
    EXPECT_EQ(unit->commands, sent) << "no command for the platen or film";
}

TEST_F(DriverContext, AReadThreadThatNeverEndsIsStoppedAfter1201Checks) {
    ns::ManualClock clock;
    ns::ScopedClock scoped(clock);
    startReadThread({.state = kReadThreadReading});
    EXPECT_EQ(confirm_thread_end(c.get()), 0);
    // The wait pauses 100 ms at a time, and 1201 × 100 ms = 120100 ms. Giving up is not an error:
    // the result is 0, the thread is gone and no status is recorded.
    EXPECT_EQ(clock.sleepCount(), 1201);
    EXPECT_EQ(clock.sleptTotal(), 120100ms);
    EXPECT_EQ(c->readThread, nullptr);
    EXPECT_EQ(lastStatusCode(c.get()), 0);
}

TEST_F(DriverContext, AnEndedThreadsErrorBecomesTheContextStatus) {
    ns::ManualClock clock;
    ns::ScopedClock scoped(clock);
    c->deviceInfo->deviceLineKind = 0;
    FakeReadThread& thread = startReadThread({.state = kReadThreadFailed});
    thread.setError(120, 3);
    // Any non-zero value will do: it shows that ending the thread also resets these bits.
    c->lastStatusBits = 0x38;
    EXPECT_EQ(confirm_thread_end(c.get()), 0);
    EXPECT_EQ(clock.sleepCount(), 0);
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(141, 3));
    EXPECT_EQ(c->lastStatusBits, 0);
    EXPECT_EQ(c->readThread, nullptr);
}

TEST_F(DriverContext, AFeederCheckClassEndsTheWaitAsTheResult) {
    ns::ManualClock clock;
    ns::ScopedClock scoped(clock);
    useFeeder();
    FakeReadThread& thread = startReadThread({.state = kReadThreadReading});
    // The thread holds an error and the unit status reports 103, while the thread still counts as
    // reading. The feeder check decides before the first pause.
    thread.setError(155, 50);
    unit->data[0] = 0x02;
    unit->data[1] = 0x02;  // jam
    EXPECT_EQ(confirm_thread_end(c.get()), 103);
    EXPECT_EQ(clock.sleepCount(), 0);
    EXPECT_EQ(lastStatusCode(c.get()), CreateDetailErrorCode(103, 0)) << "the thread's error is not taken";
    EXPECT_EQ(c->readThread, nullptr);
}

TEST_F(DriverContext, WaitForThePageEndReturnsAtOnceOutsideStates6And1) {
    ns::ManualClock clock;
    ns::ScopedClock scoped(clock);
    waitWEtoPE(c.get());  // no read thread
    FakeReadThread& thread = startReadThread({.state = kReadThreadStarted});
    // Set in a state that is not waited for, to show that the flag is cleared even when the call
    // returns at once.
    c->modeFlags->lastLine = 1;
    waitWEtoPE(c.get());
    EXPECT_EQ(c->modeFlags->lastLine.load(), 0);
    thread.mState = kReadThreadReading;
    waitWEtoPE(c.get());  // the last-line flag is clear: state 1 is not waited for
    thread.mState = kReadThreadEnded;
    c->modeFlags->lastLine = 1;
    waitWEtoPE(c.get());
    EXPECT_EQ(clock.sleepCount(), 0);
    EXPECT_EQ(clock.elapsed(), 0ms);
}

TEST_F(DriverContext, WaitForThePageEndMeetsTheReadThreadsSignal) {
    ns::ManualClock clock;
    ns::ScopedClock scoped(clock);
    FakeReadThread& thread = startReadThread({.state = kReadThreadPageEnd});
    // The flag remembers a page end raised early; a condition notified with nobody waiting would
    // be lost.
    thread.endPage();  // raised before anybody waits
    waitWEtoPE(c.get());
    EXPECT_EQ(c->pageEndSignalled.load(), 0u) << "taken by the waiter";

    // Raised while the caller waits: the page end wakes it; the thread then ends.
    std::thread reader([&] {
        while (!c->callerWaiting.load()) std::this_thread::yield();
        // Raised only once callerWaiting is seen, so this covers the wake-up path and not the
        // early signal tested above.
        thread.endPage();
    });
    waitWEtoPE(c.get());
    reader.join();
    EXPECT_EQ(c->callerWaiting.load(), 0u);
    EXPECT_EQ(c->pageEndSignalled.load(), 0u);

    // A thread that leaves state 6 without the signal ends the wait within a bounded wait.
    std::thread ender([&] {
        while (!c->callerWaiting.load()) std::this_thread::yield();
        // Neither the flag nor the condition is touched, so the caller can notice the new state
        // only because each wait is bounded and the state is checked again.
        thread.mState = kReadThreadFailed;
    });
    waitWEtoPE(c.get());
    ender.join();
}

TEST_F(DriverContext, WaitForThePageEndEndsWhenTheDeviceNeverEndsThePage) {
    // All lines read and the thread still reading, or the page end seen and the end bits never
    // coming: the wait gives up after 120 s, or as soon as the thread is stopped.
    struct Case {
        const char* name;
        std::int32_t state;
        bool lastLine;
        bool stopped;
    } cases[] = {
        {"every line read, no end bits", kReadThreadReading, true, false},
        {"page end seen, no end bits", kReadThreadPageEnd, false, false},
        {"every line read, the thread stopped meanwhile", kReadThreadReading, true, true},
        {"page end seen, the thread stopped meanwhile", kReadThreadPageEnd, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ns::ManualClock clock;
        FakeReadThread& thread = startReadThread({.state = k.state});
        // The stop comes at the wait's first pause, however the machine schedules the threads.
        StopAtFirstPause stopping(clock, [&] { thread.read_thread_cancel(); });
        // The cast gives both branches the common type ns::Clock, which the conditional operator
        // needs for two different clock classes.
        ns::ScopedClock scoped(k.stopped ? static_cast<ns::Clock&>(stopping) : clock);
        c->modeFlags->lastLine = k.lastLine ? 1 : 0;
        waitWEtoPE(c.get());
        if (k.stopped) {
            // Before the limit: the stop is seen once it comes.
            EXPECT_TRUE(stopping.stopped());
            EXPECT_LT(clock.elapsed(), 120s);
        } else {
            EXPECT_GE(clock.elapsed(), 120s);
            // The 2 s of slack leave room for a last bounded wait of up to 1 s that begins just
            // before the limit.
            EXPECT_LT(clock.elapsed(), 122s);
            EXPECT_EQ(thread.mState.load(), k.state) << "the wait itself stops nothing";
        }
        EXPECT_EQ(c->modeFlags->lastLine.load(), 0);
        // Ends the thread while this pass's clock is still installed and alive; the clocks go at
        // the closing brace.
        c->readThread.reset();
    }
}

TEST_F(DriverContext, CleanUpReleasesOnlyTheLocksItsThreadHolds) {
    FakeReadThread& thread = startReadThread({.state = kReadThreadReading, .holdLocks = true});
    EXPECT_FALSE(c->ioMutex.try_lock());
    thread.read_thread_cancel();
    EXPECT_TRUE(thread.wasCleanedUp());
    EXPECT_EQ(thread.mIOMutexHeld.load(), 0);
    ASSERT_TRUE(c->ioMutex.try_lock()) << "released by the stopped thread";
    // Given back at once, because the other thread below has to take the same lock and the mutex
    // is not recursive.
    c->ioMutex.unlock();
    ASSERT_TRUE(c->readerStartLocks.lock[1].try_lock());
    c->readerStartLocks.lock[1].unlock();

    // Another thread holds the second reader-start lock and the I/O mutex: a clean-up elsewhere
    // leaves both held.
    std::atomic<bool> held{false}, done{false};
    std::thread other([&] {
        c->ioMutex.lock();
        c->readerStartLocks.lock[1].lock();
        held = true;
        while (!done.load()) std::this_thread::yield();
        c->readerStartLocks.lock[1].unlock();
        c->ioMutex.unlock();
    });
    while (!held.load()) std::this_thread::yield();
    // The flag now claims that the I/O mutex is held, though the calling thread does not own it.
    // The clean-up has to go by the lock's owner as well, or it would unlock another thread's
    // mutex.
    thread.mIOMutexHeld = 1;
    read_thread_cleanup(&thread);
    EXPECT_FALSE(c->readerStartLocks.lock[1].try_lock());
    EXPECT_FALSE(c->ioMutex.try_lock());
    // Set only after both checks, so the locks are surely still held during them. The other thread
    // then unlocks them itself, as a std::mutex requires of its owner.
    done = true;
    other.join();
}

TEST_F(DriverContext, FreeingTheContextFreesEveryOwnedBlock) {
    // Leak checking (AddressSanitizer) makes this a test: every block below must be released.
    auto block = [](std::size_t n) { return std::calloc(1, n); };
    SCANNERABILITYXP& a = *c->abilities;
    a.resolutionList = static_cast<RESOLUTION*>(block(8));
    a.platenArea = static_cast<SOURCE_AREA*>(block(sizeof(SOURCE_AREA)));
    a.area39 = static_cast<SOURCE_AREA*>(block(sizeof(SOURCE_AREA)));
    // Fills an entry other than the first, so a release that looked only at the start of the array
    // would leak it.
    a.frameList[3].frames = static_cast<FRAME_RECT*>(block(sizeof(FRAME_RECT)));
    DeviceInfo_struct& d = *c->deviceInfo;
    d.colourConversionFile = static_cast<ParamInfo_struct*>(block(sizeof(ParamInfo_struct)));
    d.colourConversionFile->path = static_cast<char*>(block(1024));
    d.colourConversionFile->contents = block(64);
    // This record has neither path nor contents, so freeing must also cope with null texts.
    d.linearityTable = static_cast<ParamInfo_struct*>(block(sizeof(ParamInfo_struct)));
    d.linearityPath = static_cast<char*>(block(16));
    c->resolutionRecordCount = 2;
    c->resolutionRecords = std::make_unique<ResolutionInfo_struct[]>(2);
    c->resolutionRecords[1].kernel = static_cast<std::int32_t*>(block(36));
    // The inner call runs first and each node goes in front, so the list reads 600, then 300.
    c->resolutionRecords[1].subResolutions = addSubRes(600, 600, 1, addSubRes(300, 300, 0, nullptr));
    // A node of its own: one shared with the record's list would be released twice.
    c->selectedResolution.subResolutions = addSubRes(150, 150, 2, nullptr);
    ASSERT_EQ(c->resolutionRecords[1].subResolutions->next->horizontal, 300);
    c->feederHandler = std::make_unique<ADFAutoReadHandler>();
    // Left running on purpose: freeing the context must also end the thread, which hands its ring
    // memory back to the context as it goes.
    startReadThread();
    // release() empties the fixture's pointer, so its deleter does not free the context a second
    // time.
    freeMemoryLLDC(c.release());
}

}  // namespace
