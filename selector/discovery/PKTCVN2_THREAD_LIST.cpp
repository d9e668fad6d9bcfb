/*
 * Runs worker functions on threads of their own and lets an owner wait for them or ask them to
 * stop. Start blocks until the worker calls markRunning, and the destructor blocks until it calls
 * markEnded, so a worker must make both calls. The status and the stop request are atomics shared
 * by both sides. A list owns its items and joins their threads when it is destroyed.
 */
#include "selector/discovery/PKTCVN2_THREAD_LIST.h"

#include <chrono>
#include <system_error>

#include "selector/common/zrnp_transport.h"

PKTCVN2_THREAD_ITEM::~PKTCVN2_THREAD_ITEM() {
    std::lock_guard<std::mutex> hold(thread_item_mutex);
    if (!tid.joinable()) return;
    Cancel();
    // The end signal stays set once sent, so an item whose thread has ended does not block here.
    signal_end.wait_signal();
    tid.join();
}

void PKTCVN2_THREAD_ITEM::setSize(std::size_t bytes) {
    next = nullptr;
    userdata.assign(bytes, 0);
    status_.store(kThreadNotStarted, std::memory_order_release);
}

int PKTCVN2_THREAD_ITEM::Start(ThreadFunction function) {
    // A thread stays joinable after its function has returned, so an item that was started once
    // refuses a second start.
    if (!function || tid.joinable()) return EINVAL;
    // std::thread reports a failed creation by exception; no exception leaves this call.
    try {
        tid = std::thread(function, this);
    } catch (const std::system_error& e) {
        status_.store(kThreadFinished, std::memory_order_release);
        return e.code().value() ? e.code().value() : EAGAIN;
    }
    signal_start.wait_signal();
    return 0;
}

void PKTCVN2_THREAD_ITEM::Cancel() {
    // An item that is not running ignores the request; it is not kept for a later start.
    if (status_.load(std::memory_order_acquire) == kThreadRunning) stop_.store(true, std::memory_order_release);
}

bool PKTCVN2_THREAD_ITEM::Over() {
    const std::int32_t s = status_.load(std::memory_order_acquire);
    if (s == kThreadFinished || s == kThreadCancelled) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    return false;
}

void PKTCVN2_THREAD_ITEM::markRunning() {
    // Tied to the thread before the status says running, so a Cancel that sees that status sets a
    // flag the worker already tests.
    zrnp::setThreadStopRequest(&stop_);
    status_.store(kThreadRunning, std::memory_order_release);
    signal_start.send_signal();
}

void PKTCVN2_THREAD_ITEM::markEnded(ThreadItemStatus status) {
    zrnp::setThreadStopRequest(nullptr);
    // Stored before the signal, so whoever it wakes reads the final status.
    status_.store(status, std::memory_order_release);
    signal_end.send_signal();
}

PKTCVN2_THREAD_LIST::~PKTCVN2_THREAD_LIST() {
    // Held while the threads are joined: a worker that took this lock on its way out would never
    // end.
    std::lock_guard<std::mutex> hold(thread_list_mutex);
    // Ask every thread to stop first, so that they end together rather than one after another.
    for (auto& item : items) item->Cancel();
    items.clear();
    current = nullptr;
}

PKTCVN2_THREAD_ITEM* PKTCVN2_THREAD_LIST::addItem(std::size_t bytes) {
    auto item = std::make_unique<PKTCVN2_THREAD_ITEM>();
    item->setSize(bytes);
    PKTCVN2_THREAD_ITEM* added = item.get();
    if (current) current->next = added;
    items.push_back(std::move(item));
    current = added;
    return added;
}

bool PKTCVN2_THREAD_LIST::AllOver() {
    bool busy = false;
    {
        std::lock_guard<std::mutex> hold(thread_list_mutex);
        for (auto& item : items) {
            const std::int32_t s = item->status();
            // An item not yet started counts as busy too.
            if (s == kThreadNotStarted || s == kThreadRunning) {
                busy = true;
                break;
            }
        }
    }
    // Pauses after the lock is released, so adding and cancelling are not held up.
    if (busy) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !busy;
}

void PKTCVN2_THREAD_LIST::AllCancel() {
    std::lock_guard<std::mutex> hold(thread_list_mutex);
    for (auto& item : items) {
        item->Lock();
        item->Cancel();
        item->UnLock();
    }
}
