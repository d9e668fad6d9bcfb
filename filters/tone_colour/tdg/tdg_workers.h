// The adaptive tone filter's worker threads: each is started for one share of a stage and joined
// inside the same call. A worker that cannot start has its share run on the calling thread.
// Tests steer this through the hooks (run inline, fail the next starts, delay one side).
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace tdg {

struct WorkerHooks {
    std::atomic<bool> inlineWorkers{false};  // never start a thread: every share runs inline
    std::atomic<int> failStarts{0};          // the next n starts fail
    std::atomic<int> callerDelayMs{0};       // the edge correction's sides wait this long before
    std::atomic<int> workerDelayMs{0};       // handing off, to change which finishes first
};
WorkerHooks& workerHooks();

// Starts `share` on `thread`; false (nothing started) when the hooks or the system refuse.
bool startWorker(std::thread& thread, std::function<void()> share);

}  // namespace tdg
