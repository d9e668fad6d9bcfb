// Test support: records the notifications of one name (from one sender, or any) and lets the test
// wait for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ns/notification_center.h"

namespace sm_testing {

class Recorder {
public:
    struct Post {
        const void* object;
        cf::Dictionary userInfo;
        std::thread::id thread;
        std::vector<std::int64_t> values;  // what `take` read during the post
    };
    using Take = std::function<std::vector<std::int64_t>(const ns::Notification&)>;

    Recorder(std::string name, const void* sender, Take take = {}) : take_(std::move(take)) {
        ns::NotificationCenter::defaultCenter().addObserver(
            this, std::move(name), sender, [this](const ns::Notification& n) {
                Post p{n.object, n.userInfo, std::this_thread::get_id(), {}};
                if (take_) p.values = take_(n);
                std::lock_guard<std::mutex> guard(lock_);
                posts_.push_back(std::move(p));
                cv_.notify_all();
            });
    }
    ~Recorder() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Waits (in real time, a generous bound that a working module never nears) for n posts.
    bool waitFor(std::size_t n) {
        std::unique_lock<std::mutex> lock(lock_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return posts_.size() >= n; });
    }
    std::vector<Post> posts() const {
        std::lock_guard<std::mutex> guard(lock_);
        return posts_;
    }
    std::size_t count() const {
        std::lock_guard<std::mutex> guard(lock_);
        return posts_.size();
    }

private:
    Take take_;
    mutable std::mutex lock_;
    std::condition_variable cv_;
    std::vector<Post> posts_;
};

}  // namespace sm_testing
