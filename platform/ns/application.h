// The application's event queue and modal loops, on the main thread.
//
// Events are posted from any thread and taken on the main thread by nextEvent(), which runs the
// main run loop (queued calls, timers) while it waits. sendEvent() hands an event to the handler
// that the user-interface toolkit installs. Periodic events bound a wait that no other event ends.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ns/run_loop.h"

namespace ns {

struct Event {
    // Event types (the numbering the masks use).
    static constexpr int LeftMouseDown = 1;
    static constexpr int LeftMouseUp = 2;
    static constexpr int RightMouseDown = 3;
    static constexpr int RightMouseUp = 4;
    static constexpr int MouseMoved = 5;
    static constexpr int LeftMouseDragged = 6;
    static constexpr int RightMouseDragged = 7;
    static constexpr int MouseEntered = 8;
    static constexpr int MouseExited = 9;
    static constexpr int KeyDown = 10;
    static constexpr int KeyUp = 11;
    static constexpr int FlagsChanged = 12;
    static constexpr int ApplicationDefined = 15;
    static constexpr int Periodic = 16;
    static constexpr int ScrollWheel = 22;

    int type = 0;
    int windowNumber = 0;             // 0: no window
    double x = 0, y = 0;              // location, in the window's coordinates
    double screenX = 0, screenY = 0;  // the pointer on the screen when the event was made
    unsigned modifierFlags = 0;
    int keyCode = 0;
    std::string characters;  // typed text of a key event
    std::int64_t data1 = 0, data2 = 0;
    double timestamp = 0;           // seconds on currentClock(), set by postEvent when 0
    std::uint64_t sequence = 0;     // set by postEvent: the order of posting (0: never posted)
    int clickCount = 0;             // mouse down and up: 1 for a single click, 2 for a double click, ...
    double deltaX = 0, deltaY = 0;  // scroll wheel
    int trackingNumber = 0;         // entered and exited: the tag of the tracking rectangle
    void* userData = nullptr;       // entered and exited: the rectangle's user data, never dereferenced here
};

// Mask bit of one event type (1 << 16 for Periodic); 0 for a type outside 0..63.
constexpr std::uint64_t eventMask(int type) { return type >= 0 && type < 64 ? std::uint64_t{1} << type : 0; }
inline constexpr std::uint64_t kAnyEventMask = ~std::uint64_t{0};  // also matches types outside 0..63

// Codes of a modal loop that was stopped without one, or could not run.
inline constexpr int kModalResponseStop = -1000;
inline constexpr int kModalResponseAbort = -1001;

class Application {
public:
    using EventHandler = std::function<void(const Event&)>;

    static Application& shared();

    // Any thread, never blocks: adds the event at the end of the queue (or at its start) and wakes
    // the main loop.
    void postEvent(Event event, bool atStart = false);

    // Main thread only (elsewhere answers nothing at once). The first queued event whose type is
    // in mask, removed from the queue when dequeue is set; events of other types keep their
    // places. The calls and timers of mode that are due run first, so that a steady stream of
    // events cannot starve them. When none is queued it runs the main loop in mode until one
    // arrives or untilSeconds have passed (0: one turn without waiting; negative or infinite: no
    // limit), so queued calls and timers run meanwhile.
    std::optional<Event> nextEvent(std::uint64_t mask, double untilSeconds, bool dequeue,
                                   RunLoopModes mode = kDefaultRunLoopMode);

    // The one way to wait on the main thread (the thread that owns the windows): turns the main
    // loop in mode and hands every event it finds queued to sendEvent, one at a time, until
    // done() holds or timeoutSeconds have passed on currentClock() (negative or infinite: no
    // limit). done() is tested before each event and each turn; queued calls and timers run
    // between events, so input cannot starve them nor they the input. Answers done(); off the
    // main thread, or while waits are interrupted, answers done() at once.
    bool dispatchUntil(const std::function<bool()>& done, double timeoutSeconds,
                       RunLoopModes mode = kDefaultRunLoopMode);
    // Main thread: takes the next event of any type (waiting up to untilSeconds, as nextEvent)
    // and hands it to sendEvent. Answers whether there was one.
    bool dispatchNextEvent(double untilSeconds, RunLoopModes mode = kDefaultRunLoopMode);

    // Main thread: hands the event to the installed handler (nothing happens without one).
    void sendEvent(const Event& event);
    // Any thread: installs the dispatcher of sendEvent (an empty handler removes it).
    void setEventHandler(EventHandler handler);

    // Main thread: posts Periodic events on the main loop, in every mode, the first after
    // delaySeconds (0: on the next turn), then every periodSeconds. At most one is queued at a
    // time. Starting again replaces the previous schedule; stopping also drops queued Periodic
    // events.
    void startPeriodicEvents(double delaySeconds, double periodSeconds);
    void stopPeriodicEvents();

    // Main thread only (elsewhere answers kModalResponseAbort at once). Runs a modal loop: the
    // main loop in the modal-panel mode, dispatching every event through sendEvent, until
    // stopModal() is called; answers the code given to it. A loop run from inside a modal loop
    // nests; stopModal() always stops the innermost running one.
    int runModal();
    // Any thread, from inside a handler as a rule: stops the innermost modal loop once its current
    // callback returns. Its first stop code counts; without a running modal loop nothing happens.
    void stopModal(int code = kModalResponseStop);
    // Stops every running modal loop with code (a test that found a loop waiting for input that
    // will never come unwinds them all).
    void stopAllModal(int code = kModalResponseAbort);
    int modalDepth() const;
    // While set, every nextEvent() and modal loop returns at once without an event (a test that
    // found a loop waiting for nothing unwinds them all). Any thread.
    void setWaitsInterrupted(bool on);
    bool waitsInterrupted() const;
    // Whether events are queued (any thread).
    bool hasQueuedEvents(std::uint64_t mask = kAnyEventMask) const;
    // Removes the queued events of mask (any thread); answers how many. With before, only those
    // generated before it: an earlier timestamp, or the same one and posted earlier.
    int discardEvents(std::uint64_t mask, const Event* before = nullptr);

private:
    struct ModalSession {
        bool stopped = false;
        int code = kModalResponseStop;
    };

    std::optional<Event> take(std::uint64_t mask, bool dequeue);
    bool stopped(const std::shared_ptr<ModalSession>& session) const;
    void postPeriodic();

    mutable std::mutex mutex_;
    std::deque<Event> queue_;
    EventHandler handler_;
    Timer periodic_;
    std::vector<std::shared_ptr<ModalSession>> modal_;  // innermost last
    bool interrupted_ = false;
    std::uint64_t nextSequence_ = 1;
};

}  // namespace ns
