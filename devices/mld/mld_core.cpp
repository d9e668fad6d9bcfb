// The work record's machinery: the clock, the work mutex, the busy rule's status read, the
// callbacks to the scan module and the tone tables.
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "devices/mld/mld_operations.h"
#include "devices/mld/mld_work.h"
#include "devices/mld/power_curve.h"
#include "devices/mld/power_floors.h"
#include "devices/mld/read_ahead.h"
#include "platform/plugin/plugin_loader.h"

namespace {

class SystemClock final : public MLDClock {
public:
    double now() override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    void sleepMilliseconds(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

MLDClock& systemClock() {
    static SystemClock clock;
    return clock;
}

bool WorkMutex::lock() {
    const std::thread::id self = std::this_thread::get_id();
    if (mOwner.load() == self) return false;
    mMutex.lock();
    mOwner.store(self);
    return true;
}

void WorkMutex::unlock() {
    mOwner.store(std::thread::id{});
    mMutex.unlock();
}

std::uint32_t driverStatus(MLDWork& w) {
    std::uint16_t status = 0;
    if (!w.lld || !w.lld->GetScannerStatus || !w.lld->GetScannerStatus(w.handle, &status)) status = 0;
    const std::uint32_t word = deviceStatusWord(status);
    w.lastStatus.store(word);
    return word;
}

std::int32_t mld_pCallBackFunc(MLDWork* w, std::uint32_t message, std::uint32_t value) {
    if (!w) return 0;
    if (w->callbackWithId) return w->callbackWithId(message, value, w->callbackUserData);
    if (w->plainCallback) return w->plainCallback(message, value);
    return 0;
}

namespace mld {

std::int32_t smif_displayCalibrationProcWindow(MLDWork* w) {
    return mld_pCallBackFunc(w, kMLDMessageCalibrationWindow, 0);
}
std::int32_t smif_displayCalibrationProcWindow_FAU(MLDWork* w) {
    return mld_pCallBackFunc(w, kMLDMessageCalibrationWindowFAU, 0);
}
std::int32_t smif_closeCalibrationProcWindow(MLDWork* w) {
    return mld_pCallBackFunc(w, kMLDMessageCloseCalibrationWindow, 0);
}
std::int32_t ShowLampWaitMessage(MLDWork* w) { return mld_pCallBackFunc(w, kMLDMessageLampWait, 0); }
std::int32_t DisplayScannerTestSuccess(MLDWork* w) { return mld_pCallBackFunc(w, kMLDMessageScannerTestSuccess, 0); }
std::int32_t DisplayScannerTestFail(MLDWork* w) { return mld_pCallBackFunc(w, kMLDMessageScannerTestFail, 0); }
std::int32_t EndScannerTest(MLDWork* w) { return mld_pCallBackFunc(w, kMLDMessageEndScannerTest, 0); }

}  // namespace mld

namespace {

// The entries of a table as the plain formula truncates them, unswapped.
std::vector<std::uint16_t> powerTable(double gamma, std::size_t count, std::size_t maxPlusOne) {
    std::vector<std::uint16_t> table(count);
    const double maximum = double(maxPlusOne - 1);
    const double last = count > 1 ? double(count - 1) : 1.0;
    std::uint16_t* out = table.data();
    mld::forEachPowerEntry(count, last, 1.0 / gamma, maximum, [out](std::size_t i, double v) {
    // Clamped without branches (a NaN becomes 0): the processor's max and min return their
    // second operand when the first is not a number.
#if defined(__SSE2__)
        const __m128d clamped = _mm_min_sd(_mm_max_sd(_mm_set_sd(v), _mm_setzero_pd()), _mm_set_sd(65535.0));
        out[i] = static_cast<std::uint16_t>(_mm_cvttsd_si32(clamped));
#else
        v = v > 0 ? v : 0;
        v = v < 65535 ? v : 65535;
        out[i] = static_cast<std::uint16_t>(static_cast<std::int32_t>(v));
#endif
    });
    return table;
}

struct PowerTableKey {
    std::uint64_t gammaBits;
    std::size_t count, maxPlusOne;
    bool operator==(const PowerTableKey&) const = default;
};

}  // namespace

std::uint16_t* CreateGamma(double gamma, std::size_t count, std::size_t maxPlusOne, bool swap, int planes) {
    // A gamma of 0 or below (or NaN) makes infinities: no table.
    if (!(gamma > 0) || !std::isfinite(gamma) || maxPlusOne == 0 || count > maxPlusOne || planes < 1) return nullptr;
    // Each start of the device and each scan's set-up asks for the same few curves.
    static mld::KeptCurves<PowerTableKey, std::vector<std::uint16_t>> kept;
    const std::uint16_t* source = mld::builtPowerTable(gamma, count, maxPlusOne);
    std::shared_ptr<const std::vector<std::uint16_t>> entries;
    if (!source) {
        try {
            entries = kept.get(PowerTableKey{std::bit_cast<std::uint64_t>(gamma), count, maxPlusOne},
                               [&] { return powerTable(gamma, count, maxPlusOne); });
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        source = entries->data();
    }
    auto* table = static_cast<std::uint16_t*>(std::calloc(std::size_t(planes) * maxPlusOne, sizeof(std::uint16_t)));
    if (!table) return nullptr;
    if (count > 0) std::memcpy(table, source, count * sizeof(std::uint16_t));
    if (swap)
        for (std::size_t i = 0; i < count; ++i)
            table[i] = static_cast<std::uint16_t>((table[i] >> 8) | (table[i] << 8));
    if (planes == 3) {
        std::memcpy(table + maxPlusOne, table, maxPlusOne * sizeof(std::uint16_t));
        std::memcpy(table + 2 * maxPlusOne, table, maxPlusOne * sizeof(std::uint16_t));
    }
    return table;
}

const LLDFunctionTable* lldTableOf(const PlugInInfo* info, std::size_t* slots) {
    *slots = 0;
    if (!info || !info->interface) return nullptr;
    // A table whose identifier is not one of the driver's is taken as the shorter one: the
    // device-settings slots are then never read.
    *slots = kLLDShortTableSlots;
    if (info->Interface) {
        const std::string_view id(info->Interface);
        for (const auto& entry : kLLDInterfaces)
            if (entry.slots && entry.interfaceID == id) *slots = entry.slots;
    }
    return &LLDTableOf(info->interface);
}

void freeWorkContents(MLDWork& w) {
    for (auto& stream : w.readAhead) wbm_terminate(&stream);
    for (std::uint16_t** t : {&w.currentGamma, &w.gamma10, &w.gamma18, &w.gamma22}) {
        std::free(*t);
        *t = nullptr;
    }
    std::free(w.agData);
    w.agData = nullptr;
    free_abilityXp(w.ability);
    w.ability = nullptr;
}
