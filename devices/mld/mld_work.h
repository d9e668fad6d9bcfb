// The middle-level driver's private side: the work record of one scanner session, the clock its
// waits use, the work mutex, the busy rule and the sequences' helpers. The scan module sees none
// of it (mld_interface.h keeps MLDWork opaque); the tests link the driver's objects and use it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "devices/lld/driver/lld_function_table.h"
#include "devices/lld/driver/lld_records.h"
#include "devices/lld/driver/lld_status_classes.h"
#include "devices/mld/mld_interface.h"
#include "platform/cf/value.h"

struct ReadAheadStream;

// Status words of the driver's own making besides those of the public header.
inline constexpr std::uint32_t kMLDStatusInternal = kMLDStatusDevice | (kClassInternal << 8);  // 250/0
inline constexpr std::uint32_t kMLDStatusBadGeometry = kMLDStatusDevice | (kClassArgument << 8) | 100u;
inline constexpr std::uint32_t kMLDStatusNoLineSize = kMLDStatusDevice | (kClassArgument << 8);  // 151/0

// A device stuck at busy ends the sequence with its busy status after this long.
inline constexpr double kBusyLimitSeconds = 600;
// Reports of a warming lamp before the start gives up (about three minutes of 1 s waits).
inline constexpr int kLampWaitReports = 180;

inline constexpr int kReadAheadStreams = 100;
inline constexpr std::int32_t kAGDataSize = 44;
inline constexpr std::size_t kGammaEntries = 65536;
inline constexpr std::uint32_t kGammaPlaneBytes = kGammaEntries * sizeof(std::uint16_t);

// The class of a status word of a failed driver call (its second byte); 0 for 0.
constexpr std::uint8_t statusClass(std::uint32_t status) { return static_cast<std::uint8_t>(status >> 8); }
constexpr std::uint32_t deviceStatusWord(std::uint16_t status) { return status ? kMLDStatusDevice | status : 0; }

// What every wait of the driver goes through, so that tests can run minutes of waits at once.
class MLDClock {
public:
    virtual ~MLDClock() = default;
    virtual double now() = 0;  // seconds, monotonic
    virtual void sleepMilliseconds(std::uint32_t ms) = 0;
};
MLDClock& systemClock();

// The work mutex. It knows its owner so that a callback handler that calls back into a locking
// operation of the same record fails at once instead of deadlocking.
class WorkMutex {
public:
    // false when the calling thread already holds it.
    bool lock();
    void unlock();

private:
    std::mutex mMutex;
    std::atomic<std::thread::id> mOwner{};
};

// Holds the work mutex for one sequence; held() is false on re-entry.
class WorkLock {
public:
    explicit WorkLock(WorkMutex& m) : mMutex(m), mHeld(m.lock()) {}
    ~WorkLock() {
        if (mHeld) mMutex.unlock();
    }
    WorkLock(const WorkLock&) = delete;
    WorkLock& operator=(const WorkLock&) = delete;
    bool held() const { return mHeld; }

private:
    WorkMutex& mMutex;
    bool mHeld;
};

struct MLDWork {
    std::atomic<std::int32_t> cancel{0};
    std::int32_t scanStarted = 0;
    SCANPARAMETER request{};
    std::uint8_t* agData = nullptr;  // kAGDataSize bytes (malloc)
    DATASTATUS dataStatus{};
    // As the scan module passed them: pixels at the scan resolution, and dpi.
    double width = 0, height = 0, left = 0, top = 0, xResolution = 0, yResolution = 0;
    std::int32_t inputSource = 0;
    std::int32_t actionMode = 0;
    std::int32_t samplesPerPixel = 0;
    std::int32_t bitsPerSample = 0;
    std::int32_t reuseGain = 0;
    std::uint16_t* currentGamma = nullptr;  // malloc; one plane (layout 1) or three (layout 3)
    std::uint16_t* gamma10 = nullptr;
    std::uint16_t* gamma18 = nullptr;
    std::uint16_t* gamma22 = nullptr;
    std::int32_t gammaChoice = 0;  // 10, 18, 22: a built-in table; 0 the current table
    std::int32_t gammaLayout = 0;
    void* scanSetting = nullptr;
    WorkMutex mutex;
    std::int32_t lampWaitProgress = 0;
    std::int32_t calibrationProgress = 0;
    std::int32_t deviceOpen = 0;
    LLDContext* handle = nullptr;
    std::uint8_t lampCode = 0;
    double baseResolution = 0;
    double flatbedWidth = 0, flatbedHeight = 0;
    std::uint64_t deviceInfo[4] = {};
    std::int32_t sfs = 0;
    const LLDFunctionTable* lld = nullptr;
    std::size_t lldSlots = 0;  // 31 or 34
    MLDCallBackFunc plainCallback = nullptr;
    std::uint32_t linesPer64K = 0;
    std::uint32_t linesRead = 0;
    std::uint32_t linesRemaining = 0;
    DIRECTIONCONTROL startRecord{};
    DIRECTIONCONTROL stopRecord{};
    std::uint8_t feederAttached = 0;
    std::uint8_t filmUnitState = 0;
    std::int32_t silentValue = 0, calibrationValue = 0, further1 = 0, further2 = 0;
    std::int32_t extraLine = 0;
    BUTTONCAPABILITY buttons{};
    MLDAbilityXp* ability = nullptr;
    std::int32_t locked = 0;
    std::int32_t pageCount = 0;
    OPUPARAMETER unitStatus{};
    std::atomic<std::uint32_t> lastStatus{0};
    PlugInInfo* lldInfo = nullptr;
    std::int32_t productId = 0;
    std::int32_t network = 0;
    std::int32_t searchTries = 0;
    std::atomic<std::int32_t> keepLocked{0};  // set by the host thread's cancel, read by the scan thread's stop
    std::int32_t expand16 = 0;
    std::int32_t pushScanSettings = 0;
    MLDCallBackWithIdFunc callbackWithId = nullptr;
    void* callbackUserData = nullptr;
    std::int32_t pagePolling = 0;
    std::uint32_t pageLines = 0;
    std::uint32_t readSize = 0;
    READSTATUS readStatus{};
    std::int32_t buttonDeviceType = 0;
    std::optional<std::string> buttonDeviceName, buttonPortName;
    std::uint32_t linesDelivered = 0;
    std::array<ReadAheadStream*, kReadAheadStreams> readAhead{};
    std::int32_t compression[9] = {};
    std::int32_t cropCount = 0;
    std::int32_t caliMesOn = 0, caliMesOff = 0;
    std::int32_t aheadScanADF = 0;
    DEVICESETTINGS deviceSettings{};

    // The parameter object of the device-opening operation and the dictionary it may point at:
    // the low-level driver keeps using it as its port object, so it lives as long as the record.
    LLDParameterObject parameterObject{};
    cf::Dictionary parameterDictionary = cf::Dictionary::null();

    MLDClock* clock = &systemClock();
};

// ---- the busy rule ----------------------------------------------------------------------------

// After a driver call answered 0: the status word of the driver's status (0 when it has none),
// stored as the last status.
std::uint32_t driverStatus(MLDWork& w);

// Whether a cancel ends the busy waits of a call. The clean-up calls (stop, unlock, close) run
// after a cancel on purpose, so only the time limit ends theirs.
enum class OnCancel { Stop, Ignore };

// Calls `call` (answering the driver's 1 or 0) until it succeeds or fails with a class other than
// busy. Busy waits 1 s, ends with 0x00020000 when the cancel flag is set (OnCancel::Stop) and with
// the busy status after kBusyLimitSeconds. Answers 0 or the status word.
template <class Call>
std::uint32_t busyRule(MLDWork& w, Call&& call, OnCancel onCancel = OnCancel::Stop) {
    const double start = w.clock->now();
    for (;;) {
        if (call()) return 0;
        const std::uint32_t status = driverStatus(w);
        if (statusClass(status) != kClassBusy) return status;
        if (onCancel == OnCancel::Stop && w.cancel.load()) return kMLDStatusCancelled;
        if (w.clock->now() - start >= kBusyLimitSeconds) return status;
        w.clock->sleepMilliseconds(1000);
    }
}

// ---- callbacks --------------------------------------------------------------------------------

std::int32_t mld_pCallBackFunc(MLDWork* w, std::uint32_t message, std::uint32_t value);

// ---- shared between the sequences ---------------------------------------------------------------

// The gamma table: planes × maxPlusOne entries; null when memory is short or gamma is not a
// positive number.
std::uint16_t* CreateGamma(double gamma, std::size_t count, std::size_t maxPlusOne, bool swap, int planes);

MLDAbilityXp* TranslateTo_MLD_AbilityXp(const SCANNERABILITYXP& source);
void free_abilityXp(MLDAbilityXp* ability);

// The driver's table of a plug-in record, with its slot count; null without an interface.
const LLDFunctionTable* lldTableOf(const PlugInInfo* info, std::size_t* slots);

// Builds the table of one version into `slots` (69 entries; slots 0 to 2 are left as they are).
void fillMLDTable(void** slots, int version);

// The push-scan dictionary of a button record for a button device type, in the hand-over file's
// keys; a null name leaves its key out. Null without an event (bit 7 of byte 0), for a type above
// 4 and for a button the type's coding does not know.
cf::Dictionary GetRMPSInfo(const READBUTTONINDEX* record, std::int32_t type, const char* deviceName,
                           const char* portName);

// Releases the read-ahead streams, tone tables, gain data, ability record and names.
void freeWorkContents(MLDWork& w);
