/*
 * Routes timed waits and sleeps through one process-wide clock pointer, which stays null until a
 * ScopedClock swaps a clock in; currentClock() then reads null as the real clock. Durations of a
 * century or more count as unlimited, a threshold shared by the conversions, the deadlines and
 * both clocks. The manual clock keeps its time as an atomic tick count, pushed forward by finite
 * sleeps and waits that run out.
 */
#include "platform/ns/clock.h"

#include <cmath>
#include <thread>

namespace ns {

namespace {

// Anything longer is a wait without limit; keeps deadline arithmetic far from overflow.
constexpr Clock::Duration kCentury = std::chrono::hours(24 * 366 * 100);

std::atomic<Clock*>& installed() {
    static std::atomic<Clock*> clock{nullptr};
    return clock;
}

}  // namespace

double Clock::nowSeconds() const { return std::chrono::duration<double>(now().time_since_epoch()).count(); }

Clock::TimePoint RealClock::now() const { return std::chrono::steady_clock::now(); }

void RealClock::sleepFor(Duration d) {
    if (d <= Duration::zero()) return;
    std::this_thread::sleep_for(isForever(d) ? kCentury : d);
}

bool RealClock::waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Duration d,
                        const std::function<bool()>& done) {
    // An unlimited d must not reach wait_for, which adds it to the current time and could overflow
    // into a deadline already past.
    if (isForever(d)) {
        cv.wait(lock, done);
        return true;
    }
    return cv.wait_for(lock, d, done);
}

ManualClock::ManualClock(Duration realSlice) : realSlice_(realSlice) {}

Clock::TimePoint ManualClock::now() const { return TimePoint(Duration(now_.load())); }

void ManualClock::advance(Duration d) {
    if (d <= Duration::zero() || isForever(d)) return;
    now_.fetch_add(d.count());
}

void ManualClock::sleepFor(Duration d) {
    sleeps_.fetch_add(1);
    if (d > Duration::zero() && !isForever(d)) slept_.fetch_add(d.count());
    advance(d);
    // A polling loop on virtual time would otherwise starve the thread it polls.
    std::this_thread::yield();
}

bool ManualClock::waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Duration d,
                          const std::function<bool()>& done) {
    if (done()) return true;
    if (d <= Duration::zero()) return false;
    // The real slice releases the lock, so another thread can change the state and notify before
    // virtual time moves.
    if (cv.wait_for(lock, realSlice_, done)) return true;
    if (isForever(d)) {
        cv.wait(lock, done);
        return true;
    }
    advance(d);
    // Tested again because done() may depend on the time just advanced.
    return done();
}

Clock& realClock() {
    static RealClock clock;
    return clock;
}

Clock& currentClock() {
    Clock* c = installed().load(std::memory_order_acquire);
    return c ? *c : realClock();
}

// The exchange hands back the clock being replaced, so nested scopes must end in reverse order.
ScopedClock::ScopedClock(Clock& clock) : previous_(installed().exchange(&clock, std::memory_order_acq_rel)) {}

ScopedClock::~ScopedClock() { installed().store(previous_, std::memory_order_release); }

Clock::Duration toDuration(double seconds) {
    // NaN compares false with everything, so without its own test it would reach the cast below.
    if (std::isnan(seconds) || seconds <= 0) return Clock::Duration::zero();
    const double limit = std::chrono::duration<double>(kCentury).count();
    if (seconds >= limit) return Clock::kForever;
    return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds));
}

bool isForever(Clock::Duration d) { return d >= kCentury; }

Clock::TimePoint deadlineAfter(Clock::TimePoint from, Clock::Duration d) {
    if (d <= Clock::Duration::zero()) return from;
    // Subtracting from max() avoids the overflow being tested for: with from 10 ticks below max()
    // and d of 20, it answers max().
    if (isForever(d) || from > Clock::TimePoint::max() - d) return Clock::TimePoint::max();
    return from + d;
}

void sleepFor(Clock::Duration d) { currentClock().sleepFor(d); }

void yieldThread() { std::this_thread::yield(); }

}  // namespace ns
