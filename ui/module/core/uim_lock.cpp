/*
 * A mutex that remembers its owner thread, so a second lock by that thread returns false and an
 * unlock by any other does nothing.
 */
#include "ui/module/core/uim_lock.h"

#include <cstdio>

bool UIM_Lock::lock() {
    if (heldByCurrentThread()) {
        std::fprintf(stderr, "QLUIM_10: %s lock asked again by its own thread; skipped\n", mName.c_str());
        return false;
    }
    mMutex.lock();
    mOwner.store(std::this_thread::get_id());
    return true;
}

void UIM_Lock::unlock() {
    if (!heldByCurrentThread()) {
        std::fprintf(stderr, "QLUIM_10: %s lock released by a thread that does not hold it; ignored\n", mName.c_str());
        return;
    }
    // Cleared while the mutex is still held; afterwards it could wipe the next owner's id.
    mOwner.store(std::thread::id{});
    mMutex.unlock();
}
