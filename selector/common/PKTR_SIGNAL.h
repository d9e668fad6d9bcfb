// A one-shot signal between two threads: a send before the wait is kept and consumed by it.
#pragma once

#include <condition_variable>
#include <mutex>

class PKTR_SIGNAL {
public:
    PKTR_SIGNAL() = default;
    PKTR_SIGNAL(const PKTR_SIGNAL&) = delete;
    PKTR_SIGNAL& operator=(const PKTR_SIGNAL&) = delete;

    void send_signal();
    // Returns once a signal was sent, consuming it. While waiting the flag is tested again at
    // least once a second (steady clock), so a wake-up that is lost is seen late, never missed.
    void wait_signal();

private:
    // Lock order: cond_mutex, then cond_flg_mutex.
    std::mutex cond_mutex;
    std::mutex cond_flg_mutex;
    std::condition_variable cond;
    int cond_flg = 0;
    int cond_waiting = 0;
};
