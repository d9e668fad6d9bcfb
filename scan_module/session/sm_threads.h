// The scan module's one starter of threads. Every thread the module starts (error reports, jobs,
// the device-start and line-pump threads) goes through it, so that tear-down can wait for each of
// them before it destroys the locks and conditions they use.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scan_module/session/sm_export.h"

class QLSM_EXPORT SMThreadStarter {
public:
    SMThreadStarter() = default;
    // Joins whatever is still running.
    ~SMThreadStarter();
    SMThreadStarter(const SMThreadStarter&) = delete;
    SMThreadStarter& operator=(const SMThreadStarter&) = delete;

    // Runs body on a new thread (named for debuggers, at most 15 characters). Threads that have
    // already finished are joined first, so a long session keeps no dead threads. False when the
    // thread cannot be created; body is then not run.
    bool start(std::string name, std::function<void()> body);

    // Waits for every started thread, also for those that the joined threads start while this
    // runs. A thread that calls this itself cannot wait for its own end: it is detached instead.
    void joinAll();

    // Threads started and not yet joined (finished ones included).
    std::size_t tracked() const;

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    mutable std::mutex lock_;
    std::vector<Entry> threads_;
};
