/*
 * Plays the device driver for tests: a table of plain functions turns driver calls into steps on a
 * FakeLLD, whose address serves as the handle. A step records the call, runs the test's hook and
 * then takes the outcome from the scripted statuses. The status of a failure stays in the fake
 * until the driver's status query collects it, while data answers are copied from members that a
 * test can set. Session ties one fake to a work record, a clock and a recorder of messages.
 */
#include "devices/mld/testing/fake_lld.h"

#include <cstring>

#include "devices/lld/description/ability_xp_handler.h"
#include "devices/mld/mld_operations.h"

namespace mld_testing {

namespace {

// The device-opening operation has no handle yet: it answers with the fake made last.
std::atomic<FakeLLD*> gOpening{nullptr};

FakeLLD* of(LLDContext* h) { return reinterpret_cast<FakeLLD*>(h); }
LLDContext* handleOf(FakeLLD* f) { return reinterpret_cast<LLDContext*>(f); }
std::int64_t ptr(const void* p) { return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p)); }

// Without a living fake this fails and leaves the handle untouched. The two addresses are recorded
// as integers, so a test can tell which of the path and the dictionary was passed.
std::uint8_t find(LLDContext** h, const LLDParameterObject* p, std::uint16_t product) {
    FakeLLD* f = gOpening.load();
    if (!f || !h) return 0;
    // As the driver does, a failed opening leaves its context for the status and the close.
    *h = handleOf(f);
    return f->step("FindScannerEx", {product, ptr(p ? p->path : nullptr), ptr(p ? p->dictionary : nullptr)});
}
std::uint8_t initialize(LLDContext* h) { return h && of(h)->step("InitializeScanner", {}); }
std::uint8_t terminate(LLDContext** h) {
    if (!h || !*h) return 0;
    const bool ok = of(*h)->step("TerminateScanner", {});
    // A scripted failure keeps the handle, so the caller can still ask for the status or close
    // again.
    if (ok) *h = nullptr;
    return ok;
}
std::uint8_t getOPUMode(LLDContext* h, OPUPARAMETER* out) {
    if (!h || !of(h)->step("GetOPUMode", {})) return 0;
    // Taken only after step has returned: step locks the same mutex, which is not recursive, so
    // holding it across the call would deadlock.
    std::lock_guard<std::mutex> g(of(h)->lock);
    *out = of(h)->unitStatus;
    return 1;
}
std::uint8_t abilitySize(LLDContext* h, std::uint16_t* size) {
    if (!h || !of(h)->step("GetScannerAbilitySize", {})) return 0;
    *size = static_cast<std::uint16_t>(of(h)->ability.size());
    return 1;
}
std::uint8_t abilityXp(LLDContext* h, std::uint8_t* buffer) {
    if (!h || !of(h)->step("GetScannerAbilityXp", {})) return 0;
    // Copies the whole stream without a length check, so the buffer must hold at least the size
    // that abilitySize reports.
    std::memcpy(buffer, of(h)->ability.data(), of(h)->ability.size());
    return 1;
}
std::uint8_t setLamp(LLDContext* h, std::uint8_t lamp) { return h && of(h)->step("SetLamp", {lamp}); }
std::uint8_t lampStatus(LLDContext* h, std::uint8_t lamp) { return h && of(h)->step("GetLampStatus", {lamp}); }
std::uint8_t setScanParameter(LLDContext* h, SCANPARAMETER* p) {
    if (!h) return 0;
    {
        std::lock_guard<std::mutex> g(of(h)->lock);
        // Stored before the step, so a request that is scripted to fail can still be examined. The
        // inner block releases the lock that step needs.
        of(h)->requests.push_back(*p);
    }
    return of(h)->step("SetScanParameter", {p->left, p->width, p->height});
}
std::uint8_t calibrate(LLDContext* h, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return h && of(h)->step("DoCalibration", {a, b, c});
}
std::uint8_t start(LLDContext* h, DIRECTIONCONTROL* d) {
    if (!h) return 0;
    {
        std::lock_guard<std::mutex> g(of(h)->lock);
        of(h)->starts.push_back(*d);
    }
    return of(h)->step("StartScanEx", {d->byte[4]});
}
std::uint8_t read(LLDContext* h, std::uint8_t*, std::uint8_t* buffer, std::uint32_t length) {
    if (!h || !of(h)->step("ReadScan", {length})) return 0;
    // Counted only after a successful step, so a failed read uses up no line. A hook on ReadScan
    // runs before this and sees the lines already delivered: at linesRead 10 it is holding the
    // eleventh read. Line n is filled with lineByte(n), which lets a test check the order.
    const std::uint32_t n = of(h)->linesRead.fetch_add(1);
    std::memset(buffer, FakeLLD::lineByte(n), length);
    return 1;
}
std::uint8_t stop(LLDContext* h, DIRECTIONCONTROL* d) {
    if (!h) return 0;
    {
        std::lock_guard<std::mutex> g(of(h)->lock);
        of(h)->stops.push_back(*d);
    }
    return of(h)->step("StopScanEx", {d->byte[3], d->byte[5]});
}
std::uint8_t dataStatus(LLDContext* h, DATASTATUS* out) {
    if (!h || !of(h)->step("GetDataStatus", {})) return 0;
    std::lock_guard<std::mutex> g(of(h)->lock);
    *out = of(h)->dataStatus;
    return 1;
}
// Does not go through step, so the query is neither recorded nor scripted. It clears the status,
// and a second query in a row answers 0.
std::uint8_t scannerStatus(LLDContext* h, std::uint16_t* out) {
    if (!h) return 0;
    *out = of(h)->takeStatus();
    return 1;
}
std::uint8_t calibrationStatus(LLDContext* h, std::uint8_t* state) {
    if (!h || !of(h)->step("GetCalibrationStatus", {})) return 0;
    std::lock_guard<std::mutex> g(of(h)->lock);
    // Each call uses up one queued state. An empty queue answers 0.
    auto& q = of(h)->calibrationStates;
    *state = 0;
    if (!q.empty()) {
        *state = q.front();
        q.pop_front();
    }
    return 1;
}
std::uint8_t setAG(LLDContext* h, AGDATA*) { return h && of(h)->step("SetAGData", {}); }
std::uint8_t getAG(LLDContext* h, AGDATA* out) {
    if (!h || !of(h)->step("GetAGData", {})) return 0;
    std::lock_guard<std::mutex> g(of(h)->lock);
    *out = of(h)->gain;
    return 1;
}
std::uint8_t test(LLDContext* h, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return h && of(h)->step("TestScanner", {a, b, c, d});
}
std::uint8_t initialButton(LLDContext* h, BUTTONCAPABILITY*) { return h && of(h)->step("InitialButton", {}); }
std::uint8_t readButton(LLDContext* h, std::uint8_t source, READBUTTONINDEX* out) {
    if (!h || !of(h)->step("ReadPushButton", {source})) return 0;
    std::lock_guard<std::mutex> g(of(h)->lock);
    *out = of(h)->button;
    return 1;
}
std::uint8_t setGamma(LLDContext* h, std::uint16_t* table, std::uint8_t channel, std::uint32_t size) {
    if (!h) return 0;
    {
        std::lock_guard<std::mutex> g(of(h)->lock);
        // One sample from the table is enough to tell curves apart in a test, but the table must
        // have more than 32768 entries.
        of(h)->gammaSamples.push_back(table[32768]);
    }
    return of(h)->step("SetGamma", {channel, size});
}
std::uint8_t apiVersion(LLDContext* h, std::int32_t* v) {
    if (!h) return 0;
    *v = 1;
    return 1;
}
std::uint8_t lockScanner(LLDContext* h, std::uint8_t mode) { return h && of(h)->step("LockScanner", {mode}); }
std::uint8_t unlockScanner(LLDContext* h) { return h && of(h)->step("UnlockScanner", {}); }
std::uint8_t setError(LLDContext* h, std::uint32_t kind) { return h && of(h)->step("SetErrorToDevice", {kind}); }
std::uint8_t cropStatus(LLDContext* h, std::uint8_t* state) {
    if (!h || !of(h)->step("GetCropStatus", {})) return 0;
    *state = of(h)->cropCount;
    return 1;
}
std::uint8_t readStatus(LLDContext* h, READSTATUS* out) {
    if (!h || !of(h)->step("GetReadStatus", {})) return 0;
    FakeLLD* f = of(h);
    std::lock_guard<std::mutex> g(f->lock);
    *out = READSTATUS{};
    // A pageEndAfterLines of 0 means that no page end is ever reported. With 10, the flag is 0
    // after nine delivered lines and 1 from the tenth on.
    out->pageEnd = f->pageEndAfterLines && f->linesRead.load() >= f->pageEndAfterLines ? 1 : 0;
    out->size = f->dataStatus.bytesPerLine;
    return 1;
}
std::uint8_t getSettings(LLDContext* h, DEVICESETTINGS* r) {
    if (!h) return 0;
    // The request byte is taken before the answer overwrites the record that carries it.
    const std::uint8_t request = r->byte[0];
    if (!of(h)->step("GetDeviceSettings", {request})) return 0;
    std::lock_guard<std::mutex> g(of(h)->lock);
    *r = of(h)->deviceSettings;
    return 1;
}
std::uint8_t setSettings(LLDContext* h, DEVICESETTINGS* r) {
    if (!h) return 0;
    {
        std::lock_guard<std::mutex> g(of(h)->lock);
        // The same member answers getSettings, so a record set here is read back later, even if
        // this call is scripted to fail.
        of(h)->deviceSettings = *r;
    }
    return of(h)->step("SetDeviceSettings", {r->byte[0], r->byte[1], r->byte[6]});
}

// Filled by position, so the order must match the members of LLDFunctionTable. The null entries
// have no fake behind them.
const LLDFunctionTable kTable = {
    nullptr,     nullptr,       nullptr,    find,          initialize,        terminate,   getOPUMode,
    abilitySize, abilityXp,     setLamp,    lampStatus,    setScanParameter,  calibrate,   start,
    read,        stop,          dataStatus, scannerStatus, calibrationStatus, setAG,       getAG,
    test,        initialButton, readButton, setGamma,      apiVersion,        lockScanner, unlockScanner,
    setError,    cropStatus,    readStatus, getSettings,   setSettings,       nullptr,
};

}  // namespace

// The returned record points into static arrays, which therefore outlive the call. They are shared
// by all callers: a change made through these pointers shows in every later ability.
SCANNERABILITYXP defaultAbility() {
    static std::uint32_t options[kAbilityOptionWords] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    static RESOLUTION resolutions[] = {{300, 300}, {600, 600}, {600, 1200}, {1200, 1200}};
    static SOURCE_AREA platen{0, 0, 10200, 14040, 1, 3, 0, 0, 0, 0, 0, 0};
    static SOURCE_AREA feeder{0, 0, 10200, 16800, 1, 3, 0, 1, 0, 0, 0, 0};
    SCANNERABILITYXP a{};
    std::strcpy(a.modelName, "SIM-TEST");
    std::strcpy(a.name, "Test scanner");
    std::strcpy(a.abilityVersion, "3.8.0");
    std::strcpy(a.sensorName, "CCD");
    a.connectionKind = 2;
    a.unitBits = 3;
    a.optionBlock = options;
    // Must equal the number of entries in the resolutions array.
    a.resolutionCount = 4;
    a.resolutionList = resolutions;
    a.filmResolution = 1200;
    a.maximumResolution = 1200;
    a.baseResolution = 1200;
    a.platenArea = &platen;
    a.oneSidedFeederArea = &feeder;
    return a;
}

// The 64 spare bytes stay in the result, so they are part of the size that the fake reports. A
// failed translation gives an empty stream.
std::vector<std::uint8_t> abilityStream(const SCANNERABILITYXP& ability) {
    std::vector<std::uint8_t> stream(AbilityXPHandler::CalcTotalBufferSize(ability) + 64);
    if (!AbilityXPHandler::TranslateFromAbilitryXp(ability, stream.data(), stream.size())) return {};
    return stream;
}

FakeLLD::FakeLLD() {
    mObject.table = &kTable;
    mInfo.interface = &mObject;
    // A driver interface that takes its parameter list as a path: opening reads no file.
    setInterface("25A9EC3D-DD9C-4F24-A298-CA1CF122B7D8");
    setParameter("LLDParam.plist");
    ability = abilityStream(defaultAbility());
    // Done last, so an opening finds a fake that is completely set up. A later fake replaces this
    // one as the target of openings.
    gOpening.store(this);
}

FakeLLD::~FakeLLD() {
    FakeLLD* self = this;
    // Clears the pointer only if it still names this fake, so destroying an older one leaves a
    // newer one open to use. The exchange writes to its first argument on a mismatch, hence the
    // local copy.
    gOpening.compare_exchange_strong(self, nullptr);
}

// Queues one status per coming call of the operation, after those already queued; 0 lets a call
// succeed. Five zeros and then a status let five calls pass and fail the sixth.
void FakeLLD::fail(const std::string& op, std::vector<std::uint16_t> statuses) {
    std::lock_guard<std::mutex> g(lock);
    auto& q = mScript[op];
    q.insert(q.end(), statuses.begin(), statuses.end());
}

// Applies to every call that finds no queued status, until it is replaced.
void FakeLLD::failAlways(const std::string& op, std::uint16_t status) {
    std::lock_guard<std::mutex> g(lock);
    mAlways[op] = status;
}

// One hook per operation: a new one replaces the old. It runs without the lock, so it may block or
// call back into the fake.
void FakeLLD::onCall(const std::string& op, std::function<void()> hook) {
    std::lock_guard<std::mutex> g(lock);
    mHooks[op] = std::move(hook);
}

// The operation still succeeds, but leaves this status for the next status query.
void FakeLLD::statusAfterSuccess(const std::string& op, std::uint16_t status) {
    std::lock_guard<std::mutex> g(lock);
    mAfterSuccess[op] = status;
}

// Returns a copy made under the lock, so the caller can walk it while another thread goes on
// calling. ops and count work on such copies.
std::vector<Call> FakeLLD::calls() {
    std::lock_guard<std::mutex> g(lock);
    return mCalls;
}

std::vector<std::string> FakeLLD::ops() {
    std::vector<std::string> out;
    for (const auto& c : calls()) out.push_back(c.op);
    return out;
}

int FakeLLD::count(const std::string& op) {
    int n = 0;
    for (const auto& c : calls()) n += c.op == op;
    return n;
}

// Empties the record of calls only. Scripts, hooks, the pending status and the line count remain.
void FakeLLD::clearCalls() {
    std::lock_guard<std::mutex> g(lock);
    mCalls.clear();
}

bool FakeLLD::step(const std::string& op, std::vector<std::int64_t> args) {
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> g(lock);
        mCalls.push_back(Call{op, std::move(args)});
        // The hook is copied out so that it can run after the lock is released, even if the map
        // changes meanwhile.
        if (auto it = mHooks.find(op); it != mHooks.end()) hook = it->second;
    }
    // Runs before the outcome is chosen, so a failure scripted inside the hook already applies to
    // this call.
    if (hook) hook();
    std::lock_guard<std::mutex> g(lock);
    std::uint16_t status = 0;
    // The queue goes before the standing failure, even when its entry is 0: with 0 queued and a
    // standing status, the first call succeeds and the second fails.
    if (auto it = mScript.find(op); it != mScript.end() && !it->second.empty()) {
        status = it->second.front();
        it->second.pop_front();
    } else if (auto a = mAlways.find(op); a != mAlways.end()) {
        status = a->second;
    }
    if (status) {
        mStatus = status;
        return false;
    }
    // Without an entry here a success leaves mStatus alone, so the status of an earlier failure
    // stays until it is collected.
    if (auto s = mAfterSuccess.find(op); s != mAfterSuccess.end()) mStatus = s->second;
    return true;
}

std::uint16_t FakeLLD::takeStatus() {
    std::lock_guard<std::mutex> g(lock);
    const std::uint16_t s = mStatus;
    mStatus = 0;
    return s;
}

namespace {
std::int32_t recordMessage(std::uint32_t message, std::uint32_t value, void* user) {
    auto* s = static_cast<Session*>(user);
    {
        std::lock_guard<std::mutex> g(s->messageLock);
        s->messages.emplace_back(message, value);
    }
    // Called after the lock is released, so the test's handler may call messageCodes without a
    // deadlock.
    if (s->onMessage) s->onMessage(message);
    return 0;
}
}  // namespace

// The clock and the callback are set before the device is opened, so the opening already uses the
// test's clock and its messages are recorded. With openNow false the test can script failures
// first and then call open.
Session::Session(bool openNow) {
    mld::Initialize(&work, lld.info(), nullptr);
    work->clock = &clock;
    mld::set_callback_with_id(work, this, recordMessage);
    if (openNow) open();
}

std::uint32_t Session::open() { return mld::device_initialize(work); }

// The device is closed before the work record is released. The fake is a member and is destroyed
// after this body, so both calls can still reach it.
Session::~Session() {
    mld::device_terminate(work);
    mld::Terminate(&work);
}

std::vector<std::uint32_t> Session::messageCodes() {
    std::lock_guard<std::mutex> g(messageLock);
    std::vector<std::uint32_t> out;
    for (const auto& m : messages) out.push_back(m.first);
    return out;
}

}  // namespace mld_testing
