// DSPerformMethod_KV582N_180100: the small event pump of the host-thread waits and of the UI
// controller. At most one pump runs at a time per object; a call that finds one running returns
// at once, so a pump that leads back into a wait cannot block itself.
#pragma once

#include <cstdint>
#include <mutex>

class DSPerformMethod_KV582N_180100 {
public:
    // On the main thread: mode 1 takes the next event of any type, waiting at most about 0.1 s
    // (periodic events bound the wait) while queued work runs, and dispatches it; any other mode
    // dispatches an event already queued. Off the main thread: only yields.
    void sendAnyEvents(std::int32_t mode);
    // On the main thread: waits for the next periodic event (at once, then every 0.1 s), taking
    // no other event, while the main loop runs the work other threads queued there. Off the main
    // thread: only yields.
    void performMethods();
    // Lets the waits of a shutdown pump again from inside a running pump. The interrupted pump
    // then leaves a later pump's mark alone.
    void checkProcessingStatus();

    std::mutex PM_LOCK;
    std::int32_t mProcessing = 0;  // under PM_LOCK

private:
    // The running pump's number, 0 when another pump runs.
    std::uint64_t enter();
    void leave(std::uint64_t pump);
    std::uint64_t mPump = 0;  // under PM_LOCK
};
