// The lock a request holds while it runs, as a token that knows its holder. A nested disable or
// close may release it from inside the request it interrupted (or from another thread); the
// interrupted frame then finds its token spent and does not release it again. Misuse (releasing
// a lock nobody holds through unlock()) aborts instead of corrupting a mutex.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace ds {

class ProcessingLock {
public:
    using Token = std::uint64_t;

    // Waits until the lock is free and takes it; the token names this holding.
    Token acquire() {
        std::unique_lock<std::mutex> guard(mutex_);
        free_.wait(guard, [&] { return !held_; });
        held_ = true;
        return ++generation_;
    }
    // Releases the holding named by token; a spent or foreign token does nothing. True when it
    // released.
    bool release(Token token) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (!held_ || token != generation_) return false;
            held_ = false;
        }
        free_.notify_one();
        return true;
    }
    // The current holding, 0 when free.
    Token holder() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return held_ ? generation_ : 0;
    }
    // Plain lock interface for scoped use; unlock() without a holding is a fault and aborts.
    void lock() { acquire(); }
    void unlock() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (!held_) std::abort();
            held_ = false;
        }
        free_.notify_one();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable free_;
    bool held_ = false;
    Token generation_ = 0;
};

}  // namespace ds
