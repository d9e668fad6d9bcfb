// A scripted low-level driver for the middle-level driver's tests: an in-process interface table
// whose operations record their calls and answer scripted statuses, and a clock whose waits pass
// at once. The scanner handle the fake hands out is the fake itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "devices/lld/driver/lld_function_table.h"
#include "devices/lld/driver/lld_records.h"
#include "devices/mld/mld_work.h"
#include "platform/plugin/plugin_loader.h"

namespace mld_testing {

constexpr std::uint16_t status16(std::uint8_t cls, std::uint8_t detail = 0) {
    return static_cast<std::uint16_t>(cls << 8 | detail);
}
constexpr std::uint32_t word(std::uint8_t cls, std::uint8_t detail = 0) {
    return kMLDStatusDevice | status16(cls, detail);
}

// Waits advance the time instead of sleeping.
class FakeClock final : public MLDClock {
public:
    double now() override {
        std::lock_guard<std::mutex> g(mLock);
        return static_cast<double>(mNowMs) / 1000.0;
    }
    void sleepMilliseconds(std::uint32_t ms) override {
        std::lock_guard<std::mutex> g(mLock);
        mNowMs += ms;
        mSleeps.push_back(ms);
    }
    std::vector<std::uint32_t> sleeps() {
        std::lock_guard<std::mutex> g(mLock);
        return mSleeps;
    }
    int count(std::uint32_t ms) {
        int n = 0;
        for (std::uint32_t s : sleeps()) n += s == ms;
        return n;
    }

private:
    std::mutex mLock;
    std::int64_t mNowMs = 1000000;  // whole milliseconds: sums of waits stay exact
    std::vector<std::uint32_t> mSleeps;
};

struct Call {
    std::string op;
    std::vector<std::int64_t> args;
};

// The ability record of a 1200-dpi flatbed with a one-sided feeder, as the driver serialises it.
SCANNERABILITYXP defaultAbility();
std::vector<std::uint8_t> abilityStream(const SCANNERABILITYXP& ability);

class FakeLLD {
public:
    FakeLLD();
    ~FakeLLD();

    // The plug-in record to hand to Initialize or smif_scan_initialize. The interface identifier
    // picks the parameter object the opening sequence builds.
    PlugInInfo* info() { return &mInfo; }
    void setInterface(const char* id) {
        mInterfaceText = id;
        mInfo.Interface = mInterfaceText.data();
    }
    void setParameter(const char* path) {
        mParameterText = path ? path : "";
        mInfo.Parameter = path ? mParameterText.data() : nullptr;
    }

    // ---- scripting (every member is guarded by the fake's lock; use these) ----
    // The next calls of `op` fail with these statuses, in order (0: succeed).
    void fail(const std::string& op, std::vector<std::uint16_t> statuses);
    // Every further call of `op` fails with `status`.
    void failAlways(const std::string& op, std::uint16_t status);
    // Runs (outside the lock) after each call of `op` was recorded, before it answers.
    void onCall(const std::string& op, std::function<void()> hook);
    // The status GetScannerStatus reports after a successful call of `op` (lamp states).
    void statusAfterSuccess(const std::string& op, std::uint16_t status);

    std::vector<Call> calls();
    std::vector<std::string> ops();
    int count(const std::string& op);
    void clearCalls();

    // ---- what the operations answer ----
    DATASTATUS dataStatus{1200, 12, 0};
    OPUPARAMETER unitStatus{};
    std::deque<std::uint8_t> calibrationStates;  // then 0
    std::uint8_t cropCount = 1;
    std::uint32_t pageEndAfterLines = 0;  // GetReadStatus reports the page end from this line on (0 never)
    std::vector<std::uint8_t> ability;
    DEVICESETTINGS deviceSettings{};
    std::vector<SCANPARAMETER> requests;
    std::vector<DIRECTIONCONTROL> starts, stops;
    std::vector<std::uint16_t> gammaSamples;  // entry 32768 of each table sent
    AGDATA gain{};
    READBUTTONINDEX button{};  // what ReadPushButton answers, for either source
    std::atomic<std::uint32_t> linesRead{0};

    // Line `n` (from 0) of the page: every byte is n + 1 (low byte).
    static std::uint8_t lineByte(std::uint32_t n) { return static_cast<std::uint8_t>(n + 1); }

    // ---- used by the table's operations ----
    bool step(const std::string& op, std::vector<std::int64_t> args);
    std::uint16_t takeStatus();
    std::mutex lock;

private:
    struct Object {
        const LLDFunctionTable* table;
    } mObject;
    PlugInInfo mInfo{};
    std::string mInterfaceText, mParameterText;
    std::uint16_t mStatus = 0;
    std::vector<Call> mCalls;
    std::map<std::string, std::deque<std::uint16_t>> mScript;
    std::map<std::string, std::uint16_t> mAlways;
    std::map<std::string, std::function<void()>> mHooks;
    std::map<std::string, std::uint16_t> mAfterSuccess;
};

// A work record made with Initialize on a fake driver, opened with device_initialize, with the
// fake clock in place. Its callbacks (with id) are recorded.
struct Session {
    explicit Session(bool open = true);
    ~Session();
    std::uint32_t open();

    FakeLLD lld;
    FakeClock clock;
    MLDWork* work = nullptr;
    std::mutex messageLock;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> messages;
    std::function<void(std::uint32_t message)> onMessage;
    std::vector<std::uint32_t> messageCodes();
};

}  // namespace mld_testing
