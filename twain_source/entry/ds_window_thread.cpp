#include "twain_source/entry/ds_window_thread.h"

#include <chrono>
#include <exception>
#include <system_error>

#include "platform/ns/application.h"
#include "platform/ns/run_loop.h"
#include "platform/twain/twain.h"
#include "twain_source/entry/ui_surface.h"

namespace ds {

// One handed-over call: the caller's function, run on the window thread while the caller waits.
struct WindowThread::Call {
    const std::function<void()>* fn = nullptr;
    std::exception_ptr error;
    bool done = false;  // under lock_
};

namespace {
// Only while the main loop's waits are interrupted (a test unwinding its loops) does the thread
// look for work this often instead of waiting in the loop.
constexpr auto kInterruptedLook = std::chrono::milliseconds(100);
}  // namespace

WindowThread& WindowThread::shared() {
    // Never destroyed: the thread must not be joined by a static destructor at exit, after the
    // main loop it turns may already be gone. A source that is closed has stopped it.
    static WindowThread* thread = new WindowThread();
    return *thread;
}

WindowThread::~WindowThread() { stop(); }

bool WindowThread::running() const {
    std::lock_guard<std::mutex> guard(lock_);
    return running_;
}

bool WindowThread::onWindowThread() const {
    std::lock_guard<std::mutex> guard(lock_);
    return running_ && id_ == std::this_thread::get_id();
}

bool WindowThread::firstDisplayAsk() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!running_ || id_ != std::this_thread::get_id() || displayAsked_) return false;
    displayAsked_ = true;
    return true;
}

bool WindowThread::hasWork() const {
    std::lock_guard<std::mutex> guard(lock_);
    return !calls_.empty() || stopAsked_;
}

void WindowThread::joinEnded() {
    std::lock_guard<std::mutex> guard(lifecycle_);
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool WindowThread::start() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Running (or about to end after a disable): it stays for the new window.
        if (running_) {
            stopAsked_ = false;
            changed_.notify_all();
            return true;
        }
    }
    std::lock_guard<std::mutex> life(lifecycle_);
    if (thread_.joinable()) thread_.join();  // the previous window's thread, ended
    const ns::MainThread::Mark previous = ns::MainThread::currentMark();
    {
        std::lock_guard<std::mutex> guard(lock_);
        running_ = true;
        stopAsked_ = false;
        displayAsked_ = false;
        id_ = std::thread::id{};
    }
    try {
        thread_ = std::thread([this, previous] {
            ns::MainThread::markMainThread();
            {
                std::lock_guard<std::mutex> guard(lock_);
                id_ = std::this_thread::get_id();
            }
            changed_.notify_all();
            loop(previous);
        });
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> guard(lock_);
        running_ = false;
        return false;
    }
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return id_ != std::thread::id{}; });
    return true;
}

void WindowThread::loop(ns::MainThread::Mark previous) {
    ns::Application& app = ns::Application::shared();
    bool flushed = false;  // the main loop's queued work ran since the end was asked for
    for (;;) {
        // The window's input and the main loop's work until a call is handed over or the end is
        // asked for; a wait inside a window's handler (a modal session) keeps the calls waiting,
        // as a host's own main thread calls in only from the top of its loop.
        const bool woken = app.dispatchUntil([this] { return hasWork(); }, -1);
        std::shared_ptr<Call> call;
        bool flush = false;
        {
            std::unique_lock<std::mutex> guard(lock_);
            if (!calls_.empty()) {
                call = calls_.front();
                calls_.pop_front();
            } else if (stopAsked_ && flushed) {
                // Under the lock: a call handed over from now on runs on its caller's thread.
                ns::MainThread::handBackMainThread(previous);
                running_ = false;
                id_ = std::thread::id{};
                changed_.notify_all();
                return;
            } else if (stopAsked_) {
                flush = true;
            } else if (!woken) {
                changed_.wait_for(guard, kInterruptedLook, [this] { return !calls_.empty() || stopAsked_; });
            }
        }
        if (flush) {
            // What was queued for the windows before the end runs here: the mark may go back to
            // a host thread that never turns the loop, or to none.
            ns::RunLoop::main().runPending(ns::kCommonRunLoopModes);
            flushed = true;
            continue;
        }
        flushed = false;
        if (!call) continue;
        try {
            (*call->fn)();
        } catch (...) {
            call->error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            call->done = true;
        }
        changed_.notify_all();
    }
}

void WindowThread::perform(const std::function<void()>& fn) {
    auto call = std::make_shared<Call>();
    call->fn = &fn;
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (!running_ || id_ == std::this_thread::get_id()) {
            guard.unlock();
            fn();
            return;
        }
        calls_.push_back(call);
    }
    ns::RunLoop::main().wake();
    changed_.notify_all();
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return call->done; });
    if (call->error) std::rethrow_exception(call->error);
}

void WindowThread::stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (running_) {
            stopAsked_ = true;
            if (id_ == std::this_thread::get_id()) {
                // From inside the loop: it ends once this call is back at its top.
                ns::RunLoop::main().wake();
                return;
            }
        }
    }
    if (!running()) {
        joinEnded();
        return;
    }
    ns::RunLoop::main().wake();
    changed_.notify_all();
    {
        std::unique_lock<std::mutex> guard(lock_);
        // A start from another thread meanwhile keeps the thread for its window.
        changed_.wait(guard, [&] { return !running_ || !stopAsked_; });
        if (running_) return;
    }
    joinEnded();
}

}  // namespace ds

namespace ds {

bool enablesWithoutHostLoop(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, const void* data) {
    // An enable without its record fails at once and shows nothing.
    if (DG != DG_CONTROL || DAT != DAT_USERINTERFACE || MSG != MSG_ENABLEDS || !data) return false;
    // The window thread's own mark counts as none: an enable again from it keeps it.
    return !ns::MainThread::currentMark().byProgram || WindowThread::shared().running();
}

void useDisplayOnWindowThread(UISurfaceProvider& provider) {
    if (WindowThread::shared().firstDisplayAsk()) provider.useDisplay();
}

}  // namespace ds
