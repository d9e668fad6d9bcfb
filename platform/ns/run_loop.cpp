/*
 * Runs queued calls and timers on the thread that turns the loop, while other threads add work
 * under the loop's mutex. Each addition or wake bumps generation_ and notifies changed_, and a
 * turn compares that number with one read earlier to decide whether it may wait. A turn goes
 * through runDue, the before-waiting observers, the idle hook, the wait and runDue again, going on
 * only while there is nothing to do. Callbacks are taken out or pinned under the lock and called
 * without it. MainThread keeps the main mark in atomics and moves a newly marked thread's work to
 * the main loop.
 */
#include "platform/ns/run_loop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace ns {

namespace detail {

// Shared by the loop's list and the Timer handles. valid is atomic because a handle clears it from
// any thread without the loop's mutex, and may do so after the loop is gone.
struct TimerState {
    std::atomic<bool> valid{true};
    bool repeats = false;
    Clock::Duration interval{};
    RunLoopModes modes = kDefaultRunLoopMode;
    // Guarded by the owning loop's mutex. fn is called in place while firing is set, so nothing
    // else touches it then.
    Clock::TimePoint due{};
    // Drawn from the same counter as the queued calls; it breaks ties between equal due dates and
    // keeps a timer added during a turn out of that turn.
    std::uint64_t seq = 0;
    bool firing = false;
    std::function<void()> fn;
};

}  // namespace detail

namespace {

using detail::TimerState;

std::atomic<std::thread::id> gMainThread{};
std::atomic<bool> gMarkByProgram{false};
thread_local std::unique_ptr<RunLoop> tOwnLoop;

// Shortest repeat interval, so that a zero interval cannot spin a loop.
constexpr Clock::Duration kMinInterval = std::chrono::microseconds(100);

Clock::Duration waitLimit(double seconds) {
    return seconds < 0 || std::isinf(seconds) ? Clock::kForever : toDuration(seconds);
}

// Drops invalidated timers that are not firing; their handlers are destroyed by the caller after
// the lock is released, since a handler's captures may call back into the loop.
void pruneLocked(std::vector<std::shared_ptr<TimerState>>& timers, std::vector<std::function<void()>>& graveyard) {
    auto kept = timers.begin();
    for (auto& t : timers) {
        if (!t->valid && !t->firing) {
            graveyard.push_back(std::move(t->fn));
            t->fn = nullptr;
            continue;
        }
        *kept++ = std::move(t);
    }
    timers.erase(kept, timers.end());
}

}  // namespace

void Timer::invalidate() {
    // Only the flag changes here; the state stays in timers_ until a later runDue prunes it.
    if (state_) state_->valid = false;
}

bool Timer::isValid() const { return state_ && state_->valid; }

RunLoop::RunLoop(Token) {}

RunLoop::~RunLoop() {
    // Declared outside the locked block, so the handlers and their captures are destroyed after
    // the mutex is released. Handles that outlive the loop then see valid as false.
    std::vector<std::function<void()>> graveyard;
    {
        std::lock_guard lock(mutex_);
        for (auto& t : timers_) {
            t->valid = false;
            graveyard.push_back(std::move(t->fn));
            t->fn = nullptr;
        }
        timers_.clear();
    }
}

RunLoop& RunLoop::current() {
    if (MainThread::isMainThread()) return main();
    if (!tOwnLoop) tOwnLoop = std::make_unique<RunLoop>(Token{});
    return *tOwnLoop;
}

RunLoop& RunLoop::main() {
    static RunLoop loop{Token{}};
    return loop;
}

void RunLoop::perform(std::function<void()> fn, RunLoopModes modes) {
    if (!fn) return;
    std::lock_guard lock(mutex_);
    calls_.push_back(Call{nextSeq_++, modes, std::move(fn)});
    // Bumped under the mutex that the waiting loop holds while it tests the number, so the change
    // cannot slip in between its test and its sleep.
    ++generation_;
    changed_.notify_all();
}

Timer RunLoop::addTimer(double intervalSeconds, bool repeats, std::function<void()> fn, RunLoopModes modes) {
    const Clock::TimePoint fireDate = deadlineAfter(currentClock().now(), toDuration(intervalSeconds));
    return addTimer(fireDate, intervalSeconds, repeats, std::move(fn), modes);
}

Timer RunLoop::addTimer(Clock::TimePoint fireDate, double intervalSeconds, bool repeats, std::function<void()> fn,
                        RunLoopModes modes) {
    if (!fn) return Timer{};
    auto state = std::make_shared<TimerState>();
    state->repeats = repeats;
    // An interval of 0 becomes 100 microseconds. runDue divides by this value when it skips missed
    // fires, so it must stay above zero.
    state->interval = std::max(toDuration(intervalSeconds), kMinInterval);
    state->modes = modes;
    state->due = fireDate;
    state->fn = std::move(fn);
    std::lock_guard lock(mutex_);
    state->seq = nextSeq_++;
    timers_.push_back(state);
    ++generation_;
    changed_.notify_all();
    return Timer(std::move(state));
}

void RunLoop::wake() {
    std::lock_guard lock(mutex_);
    ++generation_;
    changed_.notify_all();
}

std::uint64_t RunLoop::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

bool RunLoop::runOnce(double maxWaitSeconds, RunLoopModes mode) {
    return turn(waitLimit(maxWaitSeconds), mode, generation());
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds, RunLoopModes mode) {
    Clock& clock = currentClock();
    const Clock::Duration limit = waitLimit(timeoutSeconds);
    const bool forever = isForever(limit);
    const Clock::TimePoint deadline = deadlineAfter(clock.now(), limit);
    for (bool first = true;; first = false) {
        const std::uint64_t seen = generation();
        if (done()) return true;
        Clock::Duration left = forever ? Clock::kForever : deadline - clock.now();
        if (left <= Clock::Duration::zero()) {
            // With a time-out of 0 the first pass tests done(), takes one turn without waiting,
            // and the second pass tests done() again before giving up.
            if (!first) return false;
            left = Clock::Duration::zero();  // a zero time-out still gets one turn
        }
        turn(left, mode, seen);
    }
}

// seenGeneration is read before the caller last tested its condition, so a change made since then
// ends the wait at once instead of being missed.
bool RunLoop::turn(Clock::Duration maxWait, RunLoopModes mode, std::uint64_t seenGeneration) {
    if (runDue(mode)) return true;
    notifyBeforeWaiting(mode);
    Clock& clock = currentClock();
    std::shared_ptr<IdleHook> hook;
    Clock::Duration wait = maxWait;
    bool changed = false;
    {
        std::unique_lock lock(mutex_);
        // Observers have just run without the lock; a call queued by one of them shows up here as
        // a changed number.
        changed = generation_ != seenGeneration;
        if (!changed) {
            const Clock::TimePoint now = clock.now();
            for (const auto& t : timers_) {
                if (!t->valid || t->firing || !(t->modes & mode)) continue;
                // A timer overdue by 5 ms gives -5 ms, which is raised to zero so that the turn
                // neither asks the hook nor waits.
                wait = std::min(wait, std::max(t->due - now, Clock::Duration::zero()));
            }
            hook = idleHook_;
        }
    }
    // An observer or another thread queued work since the caller looked: run it, not the wait
    // (runDue takes the lock itself).
    if (changed) return runDue(mode);
    // The hook's answer alone makes the turn report true, even when runDue then finds nothing due.
    if (wait > Clock::Duration::zero() && hook && (*hook)(mode, wait)) {
        runDue(mode);
        return true;
    }
    if (wait > Clock::Duration::zero()) {
        std::unique_lock lock(mutex_);
        clock.waitFor(changed_, lock, wait, [&] { return generation_ != seenGeneration; });
    }
    return runDue(mode);
}

void RunLoop::notifyBeforeWaiting(RunLoopModes mode) {
    // The shared pointers are copied so that an observer may add or remove observers while it
    // runs; one removed during this pass is still called in it.
    std::vector<std::shared_ptr<Observer>> due;
    {
        std::lock_guard lock(mutex_);
        for (const auto& o : observers_) {
            if (o.modes & mode) due.push_back(o.fn);
        }
    }
    for (const auto& fn : due) (*fn)(mode);
}

bool RunLoop::runPending(RunLoopModes mode) { return runDue(mode); }

// runDue clears the flag on entry and reads it after each callback, so a request takes effect only
// when made while a callback of that runDue is running.
void RunLoop::stop() { stopRequested_ = true; }

int RunLoop::addBeforeWaitingObserver(Observer observer, RunLoopModes modes) {
    if (!observer) return 0;
    std::lock_guard lock(mutex_);
    const int id = nextObserverId_++;
    observers_.push_back(ObserverEntry{id, modes, std::make_shared<Observer>(std::move(observer))});
    return id;
}

void RunLoop::removeBeforeWaitingObserver(int id) {
    std::shared_ptr<Observer> dropped;  // destroyed without the lock
    std::lock_guard lock(mutex_);
    auto it = std::find_if(observers_.begin(), observers_.end(), [&](const ObserverEntry& o) { return o.id == id; });
    if (it == observers_.end()) return;
    dropped = std::move(it->fn);
    observers_.erase(it);
}

void RunLoop::setIdleHook(IdleHook hook) {
    std::shared_ptr<IdleHook> next = hook ? std::make_shared<IdleHook>(std::move(hook)) : nullptr;
    std::lock_guard lock(mutex_);
    // The swap leaves the old hook in next, which was declared before the lock and is therefore
    // destroyed after the mutex is released.
    idleHook_.swap(next);
}

std::optional<Clock::TimePoint> RunLoop::nextTimerDate(RunLoopModes mode) const {
    std::lock_guard lock(mutex_);
    std::optional<Clock::TimePoint> next;
    for (const auto& t : timers_) {
        if (!t->valid || t->firing || !(t->modes & mode)) continue;
        if (!next || t->due < *next) next = t->due;
    }
    return next;
}

bool RunLoop::runDue(RunLoopModes mode) {
    bool ran = false;
    stopRequested_ = false;
    std::uint64_t limit;  // what is queued or added during this turn waits for the next one
    {
        std::lock_guard lock(mutex_);
        limit = nextSeq_;
    }

    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            // Searched from the front again for each call, since the callback before may have
            // changed the queue. Calls for other modes keep their place.
            auto it = std::find_if(calls_.begin(), calls_.end(),
                                   [&](const Call& c) { return c.seq < limit && (c.modes & mode); });
            if (it == calls_.end()) break;
            fn = std::move(it->fn);
            calls_.erase(it);
        }
        fn();
        ran = true;
        if (stopRequested_) return true;
    }

    // Read once, after the queued calls. A repeating timer is moved past this moment before it
    // fires, so it cannot fire twice in one pass.
    const Clock::TimePoint now = currentClock().now();
    for (;;) {
        std::shared_ptr<TimerState> timer;
        std::vector<std::function<void()>> graveyard;
        {
            std::lock_guard lock(mutex_);
            pruneLocked(timers_, graveyard);
            for (const auto& t : timers_) {
                if (!t->valid || t->firing || t->seq >= limit || !(t->modes & mode) || t->due > now) continue;
                // The earliest due date goes first, and equal dates go in the order in which the
                // timers were added.
                if (!timer || t->due < timer->due || (t->due == timer->due && t->seq < timer->seq)) timer = t;
            }
            if (timer) {
                // Set under the same lock as the choice: it keeps nested turns from firing this
                // timer and pruneLocked from taking fn away while it runs.
                timer->firing = true;
                if (timer->repeats && !isForever(timer->interval)) {
                    Clock::TimePoint next = timer->due + timer->interval;
                    // Example: due 0, interval 10, now 35. next is 10, then (35 - 10) / 10 + 1 = 3
                    // intervals are added, giving 40: the fires at 10, 20 and 30 are skipped and
                    // the rhythm is kept.
                    if (next <= now) next += timer->interval * ((now - next) / timer->interval + 1);
                    timer->due = next;
                } else {
                    // Cleared before the handler runs, so isValid() is already false inside it. A
                    // repeating timer with an endless interval also ends here after one fire.
                    timer->valid = false;
                }
            }
        }
        graveyard.clear();
        if (!timer) break;
        timer->fn();
        ran = true;
        {
            std::lock_guard lock(mutex_);
            timer->firing = false;
        }
        if (stopRequested_) return true;
    }
    return ran;
}

void RunLoop::adoptFrom(RunLoop& other) {
    if (&other == this) return;
    // Locks both mutexes together without risk of deadlock, whatever order other threads take them
    // in.
    std::scoped_lock lock(mutex_, other.mutex_);
    for (auto& c : other.calls_) {
        // Numbers from the other loop mean nothing here, so each item gets a new one; the moved
        // calls keep their order behind those already queued. Observers and the idle hook stay
        // with the other loop.
        c.seq = nextSeq_++;
        calls_.push_back(std::move(c));
    }
    other.calls_.clear();
    for (auto& t : other.timers_) {
        t->seq = nextSeq_++;
        timers_.push_back(std::move(t));
    }
    other.timers_.clear();
    ++generation_;
    changed_.notify_all();
}

Timer performAfterDelay(std::function<void()> fn, double seconds, RunLoopModes modes) {
    return RunLoop::current().addTimer(seconds, false, std::move(fn), modes);
}

void MainThread::markMainThread() {
    gMainThread.store(std::this_thread::get_id());
    gMarkByProgram.store(true);
    // The thread's own loop is emptied, not destroyed: the mark may be set from inside one of its
    // callbacks.
    if (tOwnLoop) RunLoop::main().adoptFrom(*tOwnLoop);
}

bool MainThread::adoptMainThread() {
    std::thread::id none{};
    // The test for "none marked" and the marking are one atomic step, so of two threads trying at
    // once only one succeeds.
    if (!gMainThread.compare_exchange_strong(none, std::this_thread::get_id())) return false;
    gMarkByProgram.store(false);
    if (tOwnLoop) RunLoop::main().adoptFrom(*tOwnLoop);
    return true;
}

MainThread::Mark MainThread::currentMark() { return Mark{gMainThread.load(), gMarkByProgram.load()}; }

bool MainThread::handBackMainThread(Mark previous) {
    std::thread::id self = std::this_thread::get_id();
    // Succeeds only while the calling thread holds the mark. An empty previous.thread leaves no
    // main thread marked.
    if (!gMainThread.compare_exchange_strong(self, previous.thread)) return false;
    gMarkByProgram.store(previous.byProgram);
    return true;
}

bool MainThread::isMainThread() { return gMainThread.load() == std::this_thread::get_id(); }

bool MainThread::hasMainThread() { return gMainThread.load() != std::thread::id{}; }

std::thread::id MainThread::mainThreadId() { return gMainThread.load(); }

void MainThread::performOnMainThread(std::function<void()> fn, bool waitUntilDone, RunLoopModes modes) {
    if (!fn) return;
    if (!waitUntilDone) {
        RunLoop::main().perform(std::move(fn), modes);
        return;
    }
    // Waiting here for a queued call would block the very thread that has to run it, so the
    // function is called directly.
    if (isMainThread()) {
        fn();
        return;
    }
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    auto state = std::make_shared<Done>();
    // Signalled when the queued call is destroyed, i.e. after it ran (or, at exit, was dropped),
    // so the waiter cannot hang on a call that will never run.
    std::shared_ptr<void> signal(nullptr, [state](void*) {
        std::lock_guard lock(state->mutex);
        state->done = true;
        state->cv.notify_all();
    });
    // signal must be moved and not copied: an owner left in this frame would keep the deleter from
    // running, and the wait below would not end.
    RunLoop::main().perform([fn = std::move(fn), signal = std::move(signal)] { fn(); }, modes);
    std::unique_lock lock(state->mutex);
    // The predicate also covers a call that finished before this thread began to wait.
    state->cv.wait(lock, [&] { return state->done; });
}

}  // namespace ns
