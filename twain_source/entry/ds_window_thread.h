// The thread and event loop of the source's window under a host that turns no run loop of ours: a
// TWAIN 2 application on Linux loads the source manager itself, calls DSM_Entry from threads of
// its own and waits for the manager's callbacks. While the window is up, a thread of the source is
// the main thread: it runs the main loop, dispatching the window's input, and every triplet the
// host sends from another thread is handed to it and runs there between events, at the top of its
// loop, as a host's own main thread would call in. The source's messages to the host (transfer
// ready, close request) then leave from this thread as well.
//
// A host that turns our loop itself (one of our own, which marks its main thread before it
// enables the source) keeps its road: the source's window lives on that host's main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ns/run_loop.h"
#include "platform/twain/twain.h"

namespace ds {

// Whether the triplet opens the source's window for a host that turns no loop of ours: an enable
// with the window while the main thread's mark is not the program's own (a stand-in, none, or the
// window thread's).
bool opensWindowWithoutHostLoop(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, const void* data);

class WindowThread {
public:
    // The process's one window thread (there is one data-source object at a time).
    static WindowThread& shared();

    WindowThread() = default;
    ~WindowThread();  // stops the thread
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    // Starts the thread unless it runs: it takes the main-thread mark (keeping the mark's holder
    // to give it back) and turns the main loop. Returns once the mark is the thread's. False when
    // no thread could be made; the caller then goes on without one.
    bool start();
    // Runs call on the window thread and waits for it, when the thread runs and the caller is
    // another thread; else runs it here. Calls from several threads run one at a time, in order.
    void perform(const std::function<void()>& call);
    // Ends the thread once the call under way on it returns; calls handed over before still run.
    // From another thread this waits for the end; on the window thread itself (a host that
    // disables from inside the source's callback) the thread ends when that callback's triplet
    // has returned to the loop.
    void stop();

    bool running() const;
    bool onWindowThread() const;

private:
    struct Call;
    void loop(ns::MainThread::Mark previous);
    bool hasWork() const;
    void joinEnded();

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Call>> calls_;  // under lock_
    bool running_ = false;                     // under lock_
    bool stopAsked_ = false;                   // under lock_
    std::thread::id id_;                       // under lock_
    std::mutex lifecycle_;                     // guards thread_; never held by the window thread
    std::thread thread_;                       // joined by start() and stop()
};

}  // namespace ds
