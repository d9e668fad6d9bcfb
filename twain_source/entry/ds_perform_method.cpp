#include "twain_source/entry/ds_perform_method.h"

#include "platform/ns/application.h"
#include "platform/ns/clock.h"
#include "platform/ns/run_loop.h"

namespace {
// The periodic events of one pump: one turn of the main loop waits at most this long.
constexpr double kPumpPeriod = 0.1;
// A pump run inside another (a queued call that pumps) stops the periodic events when it leaves:
// the outer wait then ends by this bound instead of waiting for an event that no longer comes.
constexpr double kPumpWaitLimit = 2 * kPumpPeriod;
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
    if (!ns::MainThread::isMainThread()) {
        ns::yieldThread();
    } else if (mode == 1) {
        // Periodic events bound the wait for the next event to one period.
        ns::Application& app = ns::Application::shared();
        app.startPeriodicEvents(0, kPumpPeriod);
        app.dispatchNextEvent(kPumpWaitLimit);
        app.stopPeriodicEvents();
    } else {
        ns::Application::shared().dispatchNextEvent(0);
    }
    leave(pump);
}

void DSPerformMethod_KV582N_180100::performMethods() {
    const std::uint64_t pump = enter();
    if (!pump) return;
    if (!ns::MainThread::isMainThread()) {
        ns::yieldThread();
    } else {
        // Only the periodic event is taken: queued main-thread work runs while it is awaited.
        ns::Application& app = ns::Application::shared();
        app.startPeriodicEvents(0, kPumpPeriod);
        app.nextEvent(ns::eventMask(ns::Event::Periodic), kPumpWaitLimit, true);
        app.stopPeriodicEvents();
    }
    leave(pump);
}
