// A lock of the user-interface module that knows its owner. The module holds its locks across
// synchronous posts (closing holds the message lock while a mode may show a message); a handler
// on the same thread that asks for a lock its own thread already holds is told so (logged and
// skipped) instead of deadlocking.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class UIM_Lock {
public:
    // Follows every take and release of the module's locks: the tests install one to see their
    // order; the product installs none.
    class Observer {
    public:
        virtual ~Observer() = default;
        // Called by the taking thread once the lock is its own.
        virtual void taken(const UIM_Lock& lock) = 0;
        // Called by the owner while it still holds the lock.
        virtual void released(const UIM_Lock& lock) = 0;
    };
    // nullptr: none.
    static void setObserver(Observer* observer) { sObserver.store(observer); }

    explicit UIM_Lock(std::string name) : mName(std::move(name)) {}
    UIM_Lock(const UIM_Lock&) = delete;
    UIM_Lock& operator=(const UIM_Lock&) = delete;

    // True when taken; false for a same-thread re-entry (then nothing is taken).
    bool lock();
    // Only the owner releases; a call from another thread is logged and ignored.
    void unlock();
    // Takes two locks as one: whichever comes free first, never holding one of them while waiting
    // for the other, so that takers of the pair in other orders cannot deadlock with this one. A
    // lock the calling thread holds already is skipped as by lock(). The locks taken, in the
    // order given.
    static std::vector<UIM_Lock*> lockBoth(UIM_Lock* first, UIM_Lock* second);
    bool heldByCurrentThread() const { return mOwner.load() == std::this_thread::get_id(); }
    const std::string& name() const { return mName; }

private:
    static std::atomic<Observer*> sObserver;
    void noteTaken() const {
        if (Observer* observer = sObserver.load()) observer->taken(*this);
    }
    std::string mName;
    std::mutex mMutex;
    std::atomic<std::thread::id> mOwner{};
};

// Takes a lock for a scope; a re-entry takes nothing and releases nothing.
class UIM_LockGuard {
public:
    explicit UIM_LockGuard(UIM_Lock* lock) : mLock(lock && lock->lock() ? lock : nullptr) {}
    ~UIM_LockGuard() {
        if (mLock) mLock->unlock();
    }
    UIM_LockGuard(const UIM_LockGuard&) = delete;
    UIM_LockGuard& operator=(const UIM_LockGuard&) = delete;
    bool taken() const { return mLock != nullptr; }

private:
    UIM_Lock* mLock;
};
