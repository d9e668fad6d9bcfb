/*
 * Starts a thread for one share of work after consulting process-wide hooks, and turns a refused
 * start into false.
 */
#include "filters/tone_colour/tdg/tdg_workers.h"

#include <system_error>

namespace tdg {

WorkerHooks& workerHooks() {
    static WorkerHooks hooks;
    return hooks;
}

bool startWorker(std::thread& thread, std::function<void()> share) {
    WorkerHooks& h = workerHooks();
    if (h.inlineWorkers.load()) return false;
    // The retry loop keeps simultaneous callers from using up the same failure twice.
    for (int n = h.failStarts.load(); n > 0; n = h.failStarts.load())
        if (h.failStarts.compare_exchange_weak(n, n - 1)) return false;
    try {
        thread = std::thread(std::move(share));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace tdg
