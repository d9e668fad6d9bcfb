// Counting the threads of this process, for tests that check that code leaves none behind.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <thread>

namespace ql_testing {

// The threads /proc/self/task lists now.
inline std::size_t threadCount() {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

// The count to compare with after the code under test. A sanitizer's runtime starts a helper thread
// of its own with the first thread a process makes, so one is made and joined first; a joined
// thread leaves /proc/self/task a moment after its join returns (longer on a loaded machine), so
// the count waits for it to go.
inline std::size_t threadCountAtRest() {
    long tid = 0;
    std::thread([&tid] { tid = ::syscall(SYS_gettid); }).join();
    const std::string entry = "/proc/self/task/" + std::to_string(tid);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::error_code ec;
    while (std::filesystem::exists(entry, ec) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return threadCount();
}

}  // namespace ql_testing
