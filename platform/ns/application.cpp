/*
 * Queues events posted from any thread, pumps them on the main thread, and runs nested modal
 * sessions and a periodic event timer on top of that. postEvent queues and wakes the main run
 * loop; nextEvent and dispatchUntil turn the loop and take events out, and sendEvent gives them to
 * the handler. runModal is a dispatchUntil that waits for its session's stopped flag. mutex_
 * guards the shared state and is released before the handler or the run loop is called, since both
 * can lead back into this class.
 */
#include "platform/ns/application.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ns {

namespace {

bool matches(std::uint64_t mask, int type) { return mask == kAnyEventMask || (mask & eventMask(type)) != 0; }

}  // namespace

Application& Application::shared() {
    static Application app;
    return app;
}

void Application::postEvent(Event event, bool atStart) {
    // A timestamp of 0 means not set; other values are kept.
    if (event.timestamp == 0) event.timestamp = currentClock().nowSeconds();
    {
        std::lock_guard lock(mutex_);
        // Numbered under the same lock as the insertion, so numbers follow posting order. An event
        // put at the start still gets the highest number so far, so queue order and sequence can
        // differ.
        event.sequence = nextSequence_++;
        if (atStart) {
            queue_.push_front(std::move(event));
        } else {
            queue_.push_back(std::move(event));
        }
    }
    RunLoop::main().wake();
}

std::optional<Event> Application::take(std::uint64_t mask, bool dequeue) {
    std::lock_guard lock(mutex_);
    // The first match in queue order wins, whatever its timestamp; events that do not match keep
    // their places.
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Event& e) { return matches(mask, e.type); });
    if (it == queue_.end()) return std::nullopt;
    Event event = *it;
    if (dequeue) queue_.erase(it);
    return event;
}

std::optional<Event> Application::nextEvent(std::uint64_t mask, double untilSeconds, bool dequeue, RunLoopModes mode) {
    // Returns at once here even if a matching event is queued.
    if (!MainThread::isMainThread() || waitsInterrupted()) return std::nullopt;
    RunLoop& loop = RunLoop::main();
    // Due work runs first because it may post the very event asked for.
    loop.runPending(mode);
    if (auto event = take(mask, dequeue)) return event;
    if (untilSeconds == 0) {
        loop.runOnce(0, mode);
        return take(mask, dequeue);
    }
    std::optional<Event> event;
    loop.runUntil(
        [&] {
            // Ends the wait with `event` still empty, so the caller gets nullopt.
            if (waitsInterrupted()) return true;
            event = take(mask, dequeue);
            return event.has_value();
        },
        untilSeconds, mode);
    return event;
}

bool Application::dispatchUntil(const std::function<bool()>& done, double timeoutSeconds, RunLoopModes mode) {
    // Only the main thread may pump, so elsewhere the condition is tested once, without waiting.
    if (!MainThread::isMainThread()) return done();
    // A negative, infinite or NaN time-out means no limit.
    const bool bounded = timeoutSeconds >= 0 && std::isfinite(timeoutSeconds);
    const double end = bounded ? currentClock().nowSeconds() + timeoutSeconds : 0;
    RunLoop& loop = RunLoop::main();
    for (;;) {
        if (done()) return true;
        if (waitsInterrupted()) return done();
        loop.runPending(mode);
        // Tested again because the pending work may have met the condition; no event is then taken
        // from the queue.
        if (done()) return true;
        std::optional<Event> event = take(kAnyEventMask, true);
        if (!event) {
            // -1 tells runUntil to wait without a limit.
            double left = -1;
            if (bounded) {
                left = end - currentClock().nowSeconds();
                // Reached only with an empty queue, so the time-out does not cut off queued
                // events: with a time-out of 0 and three events waiting, all three are sent before
                // this check, unless done() or an interruption ends the loop sooner.
                if (left <= 0) {
                    // One turn without waiting still tells the loop's observers, as runOnce(0) does.
                    loop.runOnce(0, mode);
                    event = take(kAnyEventMask, true);
                    if (!event) return done();
                    sendEvent(*event);
                    continue;
                }
            }
            bool finished = false;
            loop.runUntil(
                [&] {
                    // done() comes before take, so a finished wait removes no event. `finished`
                    // tells this end of the wait from a time-out, which also leaves `event` empty.
                    if (waitsInterrupted() || done()) return finished = true;
                    event = take(kAnyEventMask, true);
                    return event.has_value();
                },
                left, mode);
            if (!event && !finished) return done();  // the time ran out
        }
        if (event) sendEvent(*event);
    }
}

bool Application::dispatchNextEvent(double untilSeconds, RunLoopModes mode) {
    std::optional<Event> event = nextEvent(kAnyEventMask, untilSeconds, true, mode);
    if (event) sendEvent(*event);
    return event.has_value();
}

void Application::sendEvent(const Event& event) {
    EventHandler handler;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the call runs without the lock: a handler may post events or replace
        // itself, and both take mutex_.
        handler = handler_;
    }
    if (handler) handler(event);
}

void Application::setEventHandler(EventHandler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void Application::postPeriodic() {
    {
        // The scope ends before postEvent, which locks mutex_ itself.
        std::lock_guard lock(mutex_);
        // Coalesced: a pump that has not come round yet needs only one.
        if (std::any_of(queue_.begin(), queue_.end(), [](const Event& e) { return e.type == Event::Periodic; })) {
            return;
        }
    }
    Event event;
    event.type = Event::Periodic;
    postEvent(std::move(event));
}

void Application::startPeriodicEvents(double delaySeconds, double periodSeconds) {
    RunLoop& loop = RunLoop::main();
    const Clock::TimePoint first = deadlineAfter(currentClock().now(), toDuration(delaySeconds));
    Timer timer = loop.addTimer(
        first, periodSeconds, true, [this] { postPeriodic(); }, kCommonRunLoopModes);
    Timer previous;
    {
        std::lock_guard lock(mutex_);
        // Swapped under the lock and the old timer invalidated after it, so starting again
        // replaces the running timer instead of adding a second.
        previous = std::exchange(periodic_, timer);
    }
    previous.invalidate();
}

void Application::stopPeriodicEvents() {
    Timer timer;
    {
        std::lock_guard lock(mutex_);
        timer = std::exchange(periodic_, Timer{});
        // A tick may already be queued, and would otherwise arrive after the stop.
        queue_.erase(
            std::remove_if(queue_.begin(), queue_.end(), [](const Event& e) { return e.type == Event::Periodic; }),
            queue_.end());
    }
    timer.invalidate();
}

bool Application::stopped(const std::shared_ptr<ModalSession>& session) const {
    std::lock_guard lock(mutex_);
    return session->stopped;
}

int Application::runModal() {
    if (!MainThread::isMainThread()) return kModalResponseAbort;
    auto session = std::make_shared<ModalSession>();
    {
        std::lock_guard lock(mutex_);
        modal_.push_back(session);
    }
    // No time limit, but setWaitsInterrupted(true) also ends this wait; the session then returns
    // the code it holds without having been stopped.
    dispatchUntil([&] { return stopped(session); }, -1, kModalPanelRunLoopMode);
    std::lock_guard lock(mutex_);
    modal_.erase(std::find(modal_.begin(), modal_.end(), session));
    return session->code;
}

void Application::stopModal(int code) {
    {
        std::lock_guard lock(mutex_);
        // Only the innermost session is stopped. Until its runModal has returned, a second call
        // changes nothing: the first code stays and the outer session runs on.
        if (modal_.empty() || modal_.back()->stopped) return;
        modal_.back()->stopped = true;
        modal_.back()->code = code;
    }
    // The loop is stopped directly only on its own thread; from another thread the wake makes the
    // waiting condition look at the flag again.
    if (MainThread::isMainThread()) RunLoop::main().stop();
    RunLoop::main().wake();
}

void Application::stopAllModal(int code) {
    {
        std::lock_guard lock(mutex_);
        for (auto& session : modal_) {
            // A session already stopped keeps its first code.
            if (session->stopped) continue;
            session->stopped = true;
            session->code = code;
        }
    }
    if (MainThread::isMainThread()) RunLoop::main().stop();
    RunLoop::main().wake();
}

void Application::setWaitsInterrupted(bool on) {
    {
        std::lock_guard lock(mutex_);
        interrupted_ = on;
    }
    // A waiting loop must wake to see the flag; clearing it ends no wait, so it needs no wake.
    if (on) RunLoop::main().wake();
}

bool Application::waitsInterrupted() const {
    std::lock_guard lock(mutex_);
    return interrupted_;
}

bool Application::hasQueuedEvents(std::uint64_t mask) const {
    std::lock_guard lock(mutex_);
    return std::any_of(queue_.begin(), queue_.end(), [&](const Event& e) { return matches(mask, e.type); });
}

// Removes matching events strictly earlier than `before`, or all matching ones when it is null,
// and returns how many. Equal timestamps are decided by sequence: if `before` has sequence 8, an
// event of the same time with sequence 7 goes, and 8 itself stays.
int Application::discardEvents(std::uint64_t mask, const Event* before) {
    auto earlier = [&](const Event& e) {
        if (!before) return true;
        if (e.timestamp != before->timestamp) return e.timestamp < before->timestamp;
        return e.sequence < before->sequence;
    };
    std::lock_guard lock(mutex_);
    const auto count = queue_.size();
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                [&](const Event& e) { return matches(mask, e.type) && earlier(e); }),
                 queue_.end());
    return static_cast<int>(count - queue_.size());
}

int Application::modalDepth() const {
    std::lock_guard lock(mutex_);
    // A stopped session still counts until its runModal has removed it.
    return static_cast<int>(modal_.size());
}

}  // namespace ns
