/*
 * Keeps shared registrations in one list under one mutex and calls their handlers with that mutex
 * released. A post copies the matching pointers first, then locks again before each call to test
 * live and enter its thread id in running. A removal clears live, drops the registration from the
 * list and, if other threads are still inside it, parks in waiters_ until they have left. Together
 * running and waiters_ form a wait graph, which the removal searches so that handlers removing
 * each other do not block forever.
 */
#include "platform/ns/notification_center.h"

#include <algorithm>
#include <utility>

namespace ns {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

bool NotificationCenter::addObserver(const void* observer, std::string name, const void* object, Handler handler) {
    if (!observer || !handler) return false;
    auto reg =
        std::make_shared<Registration>(Registration{observer, std::move(name), object, std::move(handler), true, {}});
    std::lock_guard lock(mutex_);
    registrations_.push_back(std::move(reg));
    return true;
}

void NotificationCenter::removeObserver(const void* observer) { removeMatching(observer, {}, nullptr); }

void NotificationCenter::removeObserver(const void* observer, std::string_view name, const void* object) {
    removeMatching(observer, name, object);
}

void NotificationCenter::removeMatching(const void* observer, std::string_view name, const void* object) {
    Waiter self{std::this_thread::get_id(), {}};
    std::unique_lock lock(mutex_);
    auto kept = registrations_.begin();
    for (auto& reg : registrations_) {
        const bool match =
            reg->observer == observer && (name.empty() || reg->name == name) && (!object || reg->object == object);
        if (!match) {
            *kept++ = std::move(reg);
            continue;
        }
        // A post that has already copied this pointer tests live under the same mutex before its
        // call, so a turn still to come is skipped.
        reg->live = false;
        if (!reg->running.empty()) self.removed.push_back(std::move(reg));
    }
    registrations_.erase(kept, registrations_.end());
    if (self.removed.empty()) return;

    // self lives on this stack frame, so its pointer must leave waiters_ before the function
    // returns.
    waiters_.push_back(&self);
    // A new waiter can close a cycle that lets another waiter go.
    handlerReturned_.notify_all();
    handlerReturned_.wait(lock, [&] { return !mustWaitFor(self); });
    waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &self));
    handlerReturned_.notify_all();
}

// True while a removed handler runs on another thread that is not (through a chain of blocked
// removals) waiting for this one.
bool NotificationCenter::mustWaitFor(const Waiter& self) const {
    std::vector<std::thread::id> seen;
    for (const auto& reg : self.removed) {
        for (std::thread::id t : reg->running) {
            if (t == self.thread) continue;
            seen.clear();
            // Example: T1 and T2 each remove the handler the other is running. T2 blocks first;
            // when T1 joins, T2 is found to wait for T1, so T1 goes on, and by the same search so
            // does T2.
            if (!waitsFor(t, self.thread, seen)) return true;
        }
    }
    return false;
}

bool NotificationCenter::waitsFor(std::thread::id from, std::thread::id target,
                                  std::vector<std::thread::id>& seen) const {
    // A thread already visited adds nothing new; stopping here also ends the recursion on a cycle
    // that does not contain target.
    if (std::find(seen.begin(), seen.end(), from) != seen.end()) return false;
    seen.push_back(from);
    for (const Waiter* w : waiters_) {
        if (w->thread != from) continue;
        for (const auto& reg : w->removed) {
            for (std::thread::id t : reg->running) {
                if (t == from) continue;
                if (t == target || waitsFor(t, target, seen)) return true;
            }
        }
    }
    return false;
}

void NotificationCenter::post(std::string name, const void* object, cf::Dictionary userInfo) {
    post(Notification{std::move(name), object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& reg : registrations_) {
            if ((reg->name.empty() || reg->name == notification.name) &&
                (!reg->object || reg->object == notification.object)) {
                matching.push_back(reg);
            }
        }
    }

    const std::thread::id self = std::this_thread::get_id();
    for (const auto& reg : matching) {
        {
            std::lock_guard lock(mutex_);
            if (!reg->live) continue;  // removed since the post began
            // Entered in the same locked section as the live test, so a removal either prevents
            // the call or finds this thread in running.
            reg->running.push_back(self);
        }
        // A destructor also takes the id out when the handler throws. With nested posts one thread
        // may be listed twice; each exit erases one entry, so the outer call stays listed.
        struct Leave {
            NotificationCenter& center;
            Registration& reg;
            std::thread::id self;
            ~Leave() {
                std::lock_guard lock(center.mutex_);
                reg.running.erase(std::find(reg.running.begin(), reg.running.end(), self));
                if (!center.waiters_.empty()) center.handlerReturned_.notify_all();
            }
        } leave{*this, *reg, self};
        reg->handler(notification);
    }
}

}  // namespace ns
