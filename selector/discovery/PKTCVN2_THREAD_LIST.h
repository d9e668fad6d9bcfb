// Worker threads of the ZRNP search, each with a zero-filled block of input, and their lists.
//
// A thread is never cancelled from outside: Cancel sets the item's stop request, which the worker
// tests only at its stop points (the wait loop of an exchange, the listening loop of a discovery;
// zrnp::stopRequested()). A worker that sees it leaves through its cleanup path: closes its socket,
// releases what it made, sets status 3 and sends the end signal.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "selector/common/PKTR_SIGNAL.h"

enum ThreadItemStatus : std::int32_t {
    kThreadNotStarted = 0,
    kThreadFinished = 1,
    kThreadRunning = 2,
    kThreadCancelled = 3,
};

class PKTCVN2_THREAD_ITEM;
using ThreadFunction = void (*)(PKTCVN2_THREAD_ITEM* item);

class PKTCVN2_THREAD_ITEM {
public:
    PKTCVN2_THREAD_ITEM() = default;
    ~PKTCVN2_THREAD_ITEM();
    PKTCVN2_THREAD_ITEM(const PKTCVN2_THREAD_ITEM&) = delete;
    PKTCVN2_THREAD_ITEM& operator=(const PKTCVN2_THREAD_ITEM&) = delete;

    void setSize(std::size_t bytes);
    // 0, or the error of the thread's creation (the item then counts as over, so that waits on
    // its list end). Returns once the thread runs.
    int Start(ThreadFunction function);
    void Cancel();
    bool Over();
    void Lock() { thread_item_mutex.lock(); }
    void UnLock() { thread_item_mutex.unlock(); }

    // The input block as the worker's record (which must fit the block).
    template <class T>
    T* input() {
        static_assert(std::is_trivially_copyable_v<T>);
        return userdata.size() >= sizeof(T) ? reinterpret_cast<T*>(userdata.data()) : nullptr;
    }

    // For the worker itself.
    void markRunning();                       // status 2, the stop request becomes the thread's, start signal
    void markEnded(ThreadItemStatus status);  // 1 or 3, end signal
    bool stopRequested() const { return stop_.load(std::memory_order_acquire); }

    std::int32_t status() const { return status_.load(std::memory_order_acquire); }
    PKTCVN2_THREAD_ITEM* next = nullptr;

private:
    std::mutex thread_item_mutex;
    std::thread tid;
    std::atomic<std::int32_t> status_{kThreadNotStarted};
    std::atomic<bool> stop_{false};
    std::vector<unsigned char> userdata;
    PKTR_SIGNAL signal_start;
    PKTR_SIGNAL signal_end;
};

class PKTCVN2_THREAD_LIST {
public:
    PKTCVN2_THREAD_LIST() = default;
    ~PKTCVN2_THREAD_LIST();
    PKTCVN2_THREAD_LIST(const PKTCVN2_THREAD_LIST&) = delete;
    PKTCVN2_THREAD_LIST& operator=(const PKTCVN2_THREAD_LIST&) = delete;

    // Callers hold the list's lock (Lock) while they add and start an item.
    PKTCVN2_THREAD_ITEM* addItem(std::size_t bytes);
    bool AllOver();
    void AllCancel();
    void Lock() { thread_list_mutex.lock(); }
    void UnLock() { thread_list_mutex.unlock(); }

    // Something the list's workers share for as long as the list lives (released after them).
    std::shared_ptr<void> shared;

private:
    std::vector<std::unique_ptr<PKTCVN2_THREAD_ITEM>> items;  // in order; top is items.front()
    PKTCVN2_THREAD_ITEM* current = nullptr;
    std::mutex thread_list_mutex;
};
