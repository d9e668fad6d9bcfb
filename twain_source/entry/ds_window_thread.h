// The thread and event loop of the source's windows under a host that turns no run loop of ours: a
// TWAIN 2 application on Linux loads the source manager itself, calls DSM_Entry from threads of
// its own and waits for the manager's callbacks. While the source is enabled, with its window or
// without (a window-less scan still shows its progress window and the film frame picker), a
// thread of the source is the main thread: it runs the main loop, dispatching the windows' input,
// and every triplet the host sends from another thread is handed to it and runs there between
// events, at the top of its loop, as a host's own main thread would call in. The source's messages
// to the host (transfer ready, close request) then leave from this thread as well.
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

class UISurfaceProvider;

namespace ds {

// Whether the triplet enables the source for a host that turns no loop of ours: an enable (with the
// window or without) while the main thread's mark is not the program's own (a stand-in, none, or
// the window thread's). Such a host may call from any thread, its first or not: the windows the
// source shows then live on the window thread.
bool enablesWithoutHostLoop(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, const void* data);

// On the window thread, before the source's first window of this run: the windows go to the
// user's display (the host shows none of its own). Elsewhere, or once asked, nothing.
void useDisplayOnWindowThread(UISurfaceProvider& provider);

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
    // On the window thread: true the first time in this run of the thread, false after.
    bool firstDisplayAsk();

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
    bool displayAsked_ = false;                // under lock_; for this run of the thread
    std::mutex lifecycle_;                     // guards thread_; never held by the window thread
    std::thread thread_;                       // joined by start() and stop()
};

}  // namespace ds
