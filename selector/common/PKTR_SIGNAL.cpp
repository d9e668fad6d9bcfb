/*
 * A mutex-guarded flag carries the signal from sender to waiter, and the condition variable only
 * shortens the wait.
 */
#include "selector/common/PKTR_SIGNAL.h"

#include <chrono>

void PKTR_SIGNAL::send_signal() {
    std::lock_guard outer(cond_mutex);
    {
        std::lock_guard inner(cond_flg_mutex);
        // Set, not counted: two sends before a wait release it once.
        cond_flg = 1;
    }
    if (cond_waiting) {
        cond.notify_one();
        cond_waiting = 0;
    }
}

void PKTR_SIGNAL::wait_signal() {
    for (;;) {
        std::unique_lock outer(cond_mutex);
        {
            std::lock_guard inner(cond_flg_mutex);
            if (cond_flg == 1) {
                cond_flg = 0;
                return;
            }
        }
        cond_waiting = 1;
        cond.wait_for(outer, std::chrono::seconds(1));
        cond_waiting = 0;
    }
}
