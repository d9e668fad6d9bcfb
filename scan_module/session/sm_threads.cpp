/*
 * Starts threads and keeps a handle and a finished flag for each, so that they can be joined
 * later. start() takes finished entries out of the list under the lock and joins them after
 * letting it go; joinAll() empties the list in rounds until it finds nothing new.
 */
#include "scan_module/session/sm_threads.h"

#include <pthread.h>

#include <system_error>

SMThreadStarter::~SMThreadStarter() { joinAll(); }

bool SMThreadStarter::start(std::string name, std::function<void()> body) {
    std::vector<Entry> finished;
    auto done = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (it->done->load()) {
                finished.push_back(std::move(*it));
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
        try {
            std::thread thread([done, name = std::move(name), body = std::move(body)] {
                pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
                try {
                    body();
                } catch (...) {
                    // Nothing may unwind out of a thread of the module into the host.
                }
                // Must stay the last step: once the flag is set, start() may join this thread and
                // counts on a short wait.
                done->store(true);
            });
            threads_.push_back(Entry{std::move(thread), done});
        } catch (const std::system_error&) {
            return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // A finished thread has only its return left to do.
    for (auto& e : finished) e.thread.join();
    return true;
}

void SMThreadStarter::joinAll() {
    for (;;) {
        std::vector<Entry> running;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Taken out under the lock but joined without it, because a running body may call
            // start(), which needs the same lock.
            running.swap(threads_);
        }
        if (running.empty()) return;
        for (auto& e : running) {
            if (e.thread.get_id() == std::this_thread::get_id())
                e.thread.detach();
            else
                e.thread.join();
        }
    }
}

std::size_t SMThreadStarter::tracked() const {
    std::lock_guard<std::mutex> guard(lock_);
    return threads_.size();
}
