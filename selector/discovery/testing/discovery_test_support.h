// Test support for discovery: process counts, waits, the fake interface table and collecting the
// records a search posts.
#pragma once

#include <dirent.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/interface_list.h"
#include "platform/net/testing/interface_table.h"
#include "platform/testing/thread_count.h"

namespace discovery_testing {

inline int countEntries(const char* folder) {
    DIR* d = ::opendir(folder);
    if (!d) return -1;
    int n = 0;
    while (dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') ++n;
    ::closedir(d);
    return n - 1;  // the directory's own descriptor while it is read
}
inline int openDescriptors() { return countEntries("/proc/self/fd"); }
// The threads of the process, counted once a sanitizer runtime's helper is up and the thread that
// started it has gone (ql_testing::threadCountAtRest), so that counts taken before and after the
// code under test differ only by that code's threads.
inline int threadCount() {
    [[maybe_unused]] static const bool runtimeThreadsUp = (ql_testing::threadCountAtRest(), true);
    return countEntries("/proc/self/task") + 1;
}

using net_testing::address;
using net_testing::entry;
using net_testing::kUpRunningBroadcast;

// Installs a provider for one test and brings the system's back after.
class ScopedInterfaces {
public:
    explicit ScopedInterfaces(std::shared_ptr<net::InterfaceList> list) { net::setInterfaceList(std::move(list)); }
    ~ScopedInterfaces() { net::setInterfaceList(nullptr); }
    ScopedInterfaces(const ScopedInterfaces&) = delete;
    ScopedInterfaces& operator=(const ScopedInterfaces&) = delete;
};

// Waits in 5 ms steps until done() or the limit.
inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace discovery_testing
