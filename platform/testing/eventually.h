// Waiting for another thread's work in a test: a real-time bound that is generous, since a loaded
// machine or a sanitizer build is slow, and a wait that succeeds ends as soon as it holds.
#pragma once

#include <chrono>
#include <thread>

namespace ql_testing {

// Whether `done` came to hold within `limit`, asked every 200 microseconds.
template <class Predicate>
bool eventually(Predicate done, std::chrono::steady_clock::duration limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace ql_testing
