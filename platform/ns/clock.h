// The replaceable clock behind every timed wait and sleep of the system.
//
// Code never calls std::this_thread::sleep_for or a timed condition wait directly: it goes through
// currentClock(), so that a test can install a ManualClock (ScopedClock) and run timers, polling
// loops and time-outs in virtual time without sleeping.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace ns {

class Clock {
public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;
    // A wait of this length (or anything above about a century) has no time limit.
    static constexpr Duration kForever = Duration::max();

    virtual ~Clock() = default;

    // Monotonic time on this clock's own time line (any thread, never blocks).
    virtual TimePoint now() const = 0;
    // Blocks the calling thread for d (a manual clock returns at once, see there).
    virtual void sleepFor(Duration d) = 0;
    // Waits on cv (lock held on entry and on return) until done() holds or d has passed; answers
    // done(). Wakes from cv.notify_*() re-test done(), as std::condition_variable::wait_for does.
    virtual bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Duration d,
                         const std::function<bool()>& done) = 0;

    double nowSeconds() const;  // now() in seconds on the same time line
};

// The steady system clock; the default.
class RealClock final : public Clock {
public:
    TimePoint now() const override;
    void sleepFor(Duration d) override;
    bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Duration d,
                 const std::function<bool()>& done) override;
};

// Virtual time for tests. It starts at TimePoint{} and moves only by advance(), sleepFor() and
// timed waits that run out:
// - sleepFor(d) counts the sleep, advances by d and returns at once (after a yield);
// - waitFor() answers true at once when done() holds; otherwise it waits a short real slice for a
//   notify, and when none came it advances by d and answers done(). A wait without limit
//   (kForever) cannot be advanced through and waits in real time for a notify.
// Thread-safe. Several threads waiting at once each advance the shared time line.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Duration realSlice = std::chrono::milliseconds(1));

    TimePoint now() const override;
    void sleepFor(Duration d) override;
    bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Duration d,
                 const std::function<bool()>& done) override;

    void advance(Duration d);
    int sleepCount() const { return sleeps_.load(); }
    Duration sleptTotal() const { return Duration(slept_.load()); }  // sum of sleepFor() durations
    Duration elapsed() const { return Duration(now_.load()); }       // since construction

private:
    Duration realSlice_;
    std::atomic<Duration::rep> now_{0};
    std::atomic<Duration::rep> slept_{0};
    std::atomic<int> sleeps_{0};
};

// The process-wide clock in use: the real clock unless a ScopedClock is alive.
Clock& currentClock();
Clock& realClock();

// Installs a clock as the current one for its lifetime, then restores the previous one. Install it
// before starting the threads that use it; the clock must outlive every wait that uses it.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

// Seconds to a duration: negative and NaN give zero, infinity and anything beyond a century kForever.
Clock::Duration toDuration(double seconds);
bool isForever(Clock::Duration d);
// from + d, saturating at TimePoint::max() (so kForever never overflows).
Clock::TimePoint deadlineAfter(Clock::TimePoint from, Clock::Duration d);

// currentClock().sleepFor(d): the sleeps of the polling loops.
void sleepFor(Clock::Duration d);
// Lets other threads run (the YieldToAnyThread of the waits off the main thread). Never blocks.
void yieldThread();

}  // namespace ns
