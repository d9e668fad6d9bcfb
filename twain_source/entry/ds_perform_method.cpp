#include "twain_source/entry/ds_perform_method.h"

#include "platform/ns/clock.h"
#include "platform/ns/run_loop.h"

namespace {
// The periodic events of one pump: one turn of the main loop waits at most this long.
constexpr double kPumpPeriod = 0.1;
}  // namespace

std::uint64_t DSPerformMethod_KV582N_180100::enter() {
    std::lock_guard<std::mutex> guard(PM_LOCK);
    if (mProcessing) return 0;
    mProcessing = 1;
    return ++mPump;
}

void DSPerformMethod_KV582N_180100::leave(std::uint64_t pump) {
    std::lock_guard<std::mutex> guard(PM_LOCK);
    if (mPump == pump) mProcessing = 0;
}

void DSPerformMethod_KV582N_180100::checkProcessingStatus() {
    std::lock_guard<std::mutex> guard(PM_LOCK);
    if (!mProcessing) return;
    mProcessing = 0;
    ++mPump;  // the interrupted pump's mark is spent
}

void DSPerformMethod_KV582N_180100::sendAnyEvents(std::int32_t mode) {
    const std::uint64_t pump = enter();
    if (!pump) return;
    if (!ns::MainThread::isMainThread())
        ns::yieldThread();
    else
        ns::RunLoop::main().runOnce(mode == 1 ? kPumpPeriod : 0.0);
    leave(pump);
}

void DSPerformMethod_KV582N_180100::performMethods() {
    const std::uint64_t pump = enter();
    if (!pump) return;
    if (!ns::MainThread::isMainThread())
        ns::yieldThread();
    else
        ns::RunLoop::main().runOnce(kPumpPeriod);
    leave(pump);
}
