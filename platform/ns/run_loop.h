// Run loops, timers and the main thread.
//
// Every thread has a run loop (RunLoop::current()); the main thread's is RunLoop::main(). A loop
// holds queued calls and timers and runs them only while its own thread runs it (runOnce,
// runUntil, or the event waits and modal loops of application.h), each callback with no lock held,
// so a callback may queue, add timers or run the loop again (a nested loop). Every timed wait goes
// through currentClock(), so a ManualClock runs timers and time-outs in virtual time.
//
// Modes: a loop runs in one mode at a time, and a queued call or timer runs only in the modes it
// was given. Plain loops and event waits run in the default mode, modal loops in the modal-panel
// mode; so a call queued for the default mode waits while the main thread runs a modal loop.
//
// A turn that found nothing to run and is about to wait first tells its before-waiting observers
// (the user-interface toolkit draws there), then asks the idle hook (a test driver posts input,
// moves the clock or ends a loop there); stop() ends the turn under way after the running callback.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/ns/clock.h"

namespace ns {

using RunLoopModes = unsigned;  // a set of the modes below
inline constexpr RunLoopModes kDefaultRunLoopMode = 1u << 0;
inline constexpr RunLoopModes kModalPanelRunLoopMode = 1u << 1;
inline constexpr RunLoopModes kEventTrackingRunLoopMode = 1u << 2;
inline constexpr RunLoopModes kCommonRunLoopModes =
    kDefaultRunLoopMode | kModalPanelRunLoopMode | kEventTrackingRunLoopMode;

namespace detail {
struct TimerState;
}

// Handle of a timer on a run loop. Copies share the timer; dropping the handle does not stop it.
class Timer {
public:
    Timer() = default;  // no timer
    // Any thread: the timer fires no more. A firing already running on the loop's thread completes.
    void invalidate();
    // False once invalidated, once a one-shot timer has fired, or when its loop's thread ended.
    bool isValid() const;

private:
    explicit Timer(std::shared_ptr<detail::TimerState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::TimerState> state_;
    friend class RunLoop;
};

class RunLoop {
    struct Token {
        explicit Token() = default;
    };

public:
    explicit RunLoop(Token);  // loops are made by current() and main() only
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The calling thread's loop (the main loop on the main thread). A thread's own loop lives as
    // long as the thread.
    static RunLoop& current();
    // The main thread's loop. It exists before the main thread is marked, so calls queued early
    // run once the main thread runs it.
    static RunLoop& main();

    // Any thread, never blocks: queues fn to run on the loop's thread in one of modes. Queued calls
    // run in the order queued.
    void perform(std::function<void()> fn, RunLoopModes modes = kDefaultRunLoopMode);

    // Any thread, never blocks: a timer that first fires after intervalSeconds (or at fireDate on
    // currentClock()'s time line), then, when repeats, every intervalSeconds (at least 0.1 ms).
    // A repeating timer that falls behind skips the missed fires. A timer does not fire again
    // while its own handler runs (in a nested loop).
    Timer addTimer(double intervalSeconds, bool repeats, std::function<void()> fn,
                   RunLoopModes modes = kDefaultRunLoopMode);
    Timer addTimer(Clock::TimePoint fireDate, double intervalSeconds, bool repeats, std::function<void()> fn,
                   RunLoopModes modes = kDefaultRunLoopMode);

    // Only on the loop's own thread, in one mode. One turn: runs the queued calls and due timers
    // of that mode; when there were none, waits up to maxWaitSeconds (0: no wait; negative or
    // infinite: no limit) for the next timer or queued call and runs what is due then. Answers
    // whether anything ran.
    bool runOnce(double maxWaitSeconds, RunLoopModes mode = kDefaultRunLoopMode);

    // Only on the loop's own thread: runs turns until done() holds (answers true) or
    // timeoutSeconds have passed on currentClock() (answers false; negative or infinite: no
    // limit). done() is tested before every turn, so a predicate that already holds runs nothing;
    // a loop woken by wake() or by queued work tests it again.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds, RunLoopModes mode = kDefaultRunLoopMode);

    // Any thread: ends the current wait of the loop so that runUntil tests its predicate again.
    void wake();

    // Only on the loop's own thread: the queued calls and due timers of mode, without waiting
    // (what runOnce(0) runs). Answers whether anything ran.
    bool runPending(RunLoopModes mode = kDefaultRunLoopMode);

    // Only on the loop's own thread, from inside a callback as a rule: the turn under way runs
    // nothing more once the running callback returns, so that a loop testing its end condition
    // (a stopped modal session) does so before anything else runs.
    void stop();

    // Called on the loop's thread, with no lock held, by every turn of one of modes that found
    // nothing to run and is about to wait (also for a zero wait). Answers an id for removal.
    using Observer = std::function<void(RunLoopModes mode)>;
    int addBeforeWaitingObserver(Observer observer, RunLoopModes modes = kCommonRunLoopModes);
    void removeBeforeWaitingObserver(int id);

    // Asked, after the observers, by a turn that would wait a positive time (Clock::kForever:
    // nothing is due at all). Answering true means it did something (posted input, moved the
    // clock, ended a loop): the turn runs what is due instead of waiting. Empty: no hook.
    using IdleHook = std::function<bool(RunLoopModes mode, Clock::Duration wait)>;
    void setIdleHook(IdleHook hook);

    // The earliest due date of a valid timer of mode; none without one.
    std::optional<Clock::TimePoint> nextTimerDate(RunLoopModes mode) const;

private:
    struct Call {
        std::uint64_t seq;
        RunLoopModes modes;
        std::function<void()> fn;
    };

    bool turn(Clock::Duration maxWait, RunLoopModes mode, std::uint64_t seenGeneration);
    bool runDue(RunLoopModes mode);
    void notifyBeforeWaiting(RunLoopModes mode);
    std::uint64_t generation() const;
    void adoptFrom(RunLoop& other);  // moves other's calls and timers here (marking the main thread)

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Call> calls_;
    std::vector<std::shared_ptr<detail::TimerState>> timers_;
    std::uint64_t nextSeq_ = 0;
    std::uint64_t generation_ = 0;  // bumped by every change a waiting loop must notice
    struct ObserverEntry {
        int id;
        RunLoopModes modes;
        std::shared_ptr<Observer> fn;
    };
    std::vector<ObserverEntry> observers_;
    int nextObserverId_ = 1;
    std::shared_ptr<IdleHook> idleHook_;
    bool stopRequested_ = false;  // loop's thread only

    friend class MainThread;
};

// On the calling thread's loop: runs fn once after seconds (0: on the next turn).
Timer performAfterDelay(std::function<void()> fn, double seconds, RunLoopModes modes = kDefaultRunLoopMode);

// Which thread is the main thread is the caller's decision: the program (or each test) marks it.
// A library loaded into a host that names none may stand one in (adoptMainThread); the mark then
// says so, and a thread that takes the mark for a while gives it back as it found it.
class MainThread {
public:
    // Who holds the mark, and whether the program itself set it (markMainThread), as opposed to a
    // library's stand-in.
    struct Mark {
        std::thread::id thread;  // std::thread::id{} when none is marked
        bool byProgram = false;
    };

    // The program names its main thread, the one that turns the main loop: the calling thread
    // becomes it; calls and timers it had on its own loop move to the main loop. Marking another
    // thread later moves the mark (the main loop stays the same).
    static void markMainThread();
    // A library's stand-in for a host that names no main thread: marks the calling thread as
    // markMainThread does, but only when no thread is marked, and not as the program's mark.
    // Answers whether it marked.
    static bool adoptMainThread();
    static Mark currentMark();
    // Only on the main thread: gives the mark back to `previous` (what currentMark() answered
    // before this thread took it), so that a thread that served as the main thread for a while
    // leaves it as it found it. Calls and timers queued to the main loop stay there for the next
    // main thread. Answers false, changing nothing, off the main thread.
    static bool handBackMainThread(Mark previous);
    static bool isMainThread();
    static bool hasMainThread();
    static std::thread::id mainThreadId();  // std::thread::id{} when none is marked

    // Queues fn to the main loop in modes (by default the common modes, so that the call is also
    // served inside modal sessions and tracking loops). Without waitUntilDone it returns at once (also on the
    // main thread: fn runs on a later turn). With waitUntilDone it runs fn at once on the main
    // thread and otherwise blocks until the main thread has run it; the main thread must then be
    // running its loop in one of modes, or the caller waits until it does.
    static void performOnMainThread(std::function<void()> fn, bool waitUntilDone,
                                    RunLoopModes modes = kCommonRunLoopModes);
};

}  // namespace ns
