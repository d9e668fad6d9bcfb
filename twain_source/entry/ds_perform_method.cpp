#include "twain_source/entry/ds_perform_method.h"

#include "platform/ns/clock.h"
#include "platform/ns/run_loop.h"

bool DSPerformMethod_KV582N_180100::enter() {
    std::lock_guard<std::mutex> guard(PM_LOCK);
    if (mProcessing) return false;
    mProcessing = 1;
    return true;
}

void DSPerformMethod_KV582N_180100::leave() {
    std::lock_guard<std::mutex> guard(PM_LOCK);
    mProcessing = 0;
}

void DSPerformMethod_KV582N_180100::sendAnyEvents(std::int32_t mode) {
    if (!enter()) return;
    if (!ns::MainThread::isMainThread())
        ns::yieldThread();
    else
        ns::RunLoop::main().runOnce(mode == 1 ? 0.1 : 0.0);
    leave();
}

void DSPerformMethod_KV582N_180100::performMethods() {
    if (!enter()) return;
    if (!ns::MainThread::isMainThread())
        ns::yieldThread();
    else
        ns::RunLoop::main().runOnce(0.1);
    leave();
}
