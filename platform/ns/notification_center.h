// The notification centre: observers by name and sender object, delivered synchronously.
//
// A post calls the matching handlers one after another on the posting thread, in registration
// order, and returns when the last has returned; an answer that a handler writes into the userInfo
// dictionary (a shared handle) is therefore seen by the poster. Every call may be made from any
// thread and from inside a handler; no lock is held while a handler runs.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/cf/value.h"

namespace ns {

struct Notification {
    std::string name;
    const void* object = nullptr;  // the sender; identity only, never dereferenced
    // May be null. A shared handle: handlers write their answers into it for the poster.
    cf::Dictionary userInfo = cf::Dictionary::null();
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide centre.
    static NotificationCenter& defaultCenter();

    // Registers handler for notifications named name (empty: any name) from sender object
    // (nullptr: any sender). The observer is the identity that removeObserver() takes; one observer
    // may hold many registrations. A registration made during a post takes part from the next post
    // on. A null observer or an empty handler is refused (answers false).
    bool addObserver(const void* observer, std::string name, const void* object, Handler handler);

    // Removes every registration of observer; removeObserver(observer, name, object) only those
    // with that name and sender, where an empty name or a null object matches any.
    // From the moment of the call no removed handler starts, also within a post that is under way.
    // When the call returns no removed handler is still running on another thread, so the
    // observer may be destroyed: the call blocks until such handlers have returned. Exceptions,
    // so that removal never deadlocks: a handler on the calling thread itself (removing from
    // inside one's own handler), and a handler whose thread is itself blocked in a removal that
    // waits, directly or through others, for the calling thread.
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, std::string_view name, const void* object);

    // Delivers to every registration that matches when the post begins and is still registered
    // when its turn comes. Blocks until all handlers have returned.
    void post(const Notification& notification);
    void post(std::string name, const void* object = nullptr, cf::Dictionary userInfo = cf::Dictionary::null());

private:
    struct Registration {
        const void* observer;
        std::string name;
        const void* object;
        Handler handler;                       // immutable once registered
        bool live = true;                      // guarded by mutex_
        std::vector<std::thread::id> running;  // threads inside handler; guarded by mutex_
    };
    struct Waiter {
        std::thread::id thread;
        std::vector<std::shared_ptr<Registration>> removed;
    };

    void removeMatching(const void* observer, std::string_view name, const void* object);
    bool mustWaitFor(const Waiter& self) const;
    bool waitsFor(std::thread::id from, std::thread::id target, std::vector<std::thread::id>& seen) const;

    mutable std::mutex mutex_;
    std::condition_variable handlerReturned_;
    std::vector<std::shared_ptr<Registration>> registrations_;  // registration order
    std::vector<const Waiter*> waiters_;                        // removals blocked on running handlers
};

}  // namespace ns
