/*
 * Wraps a mutex with a record of the owning thread, so that a repeated request by the owner is
 * refused instead of blocking. Both ways of taking check ownership first, then lock, store the
 * owner and tell the observer; unlock goes the opposite way.
 */
#include "ui/module/base/uim_lock.h"

#include <cstdio>

std::atomic<UIM_Lock::Observer*> UIM_Lock::sObserver{nullptr};

namespace {

bool askedAgain(const UIM_Lock& lock) {
    if (!lock.heldByCurrentThread()) return false;
    std::fprintf(stderr, "QLUIM_10: %s lock asked again by its own thread; skipped\n", lock.name().c_str());
    return true;
}

}  // namespace

bool UIM_Lock::lock() {
    if (askedAgain(*this)) return false;
    mMutex.lock();
    mOwner.store(std::this_thread::get_id());
    noteTaken();
    return true;
}

std::vector<UIM_Lock*> UIM_Lock::lockBoth(UIM_Lock* first, UIM_Lock* second) {
    std::vector<UIM_Lock*> taken;
    const bool takeFirst = first && !askedAgain(*first);
    // Given the same lock twice, only the first request counts; std::lock on one mutex twice would
    // be undefined.
    const bool takeSecond = second && second != first && !askedAgain(*second);
    if (takeFirst && takeSecond) {
        std::lock(first->mMutex, second->mMutex);
        first->mOwner.store(std::this_thread::get_id());
        second->mOwner.store(std::this_thread::get_id());
        taken = {first, second};
    } else if (takeFirst || takeSecond) {
        UIM_Lock* one = takeFirst ? first : second;
        one->mMutex.lock();
        one->mOwner.store(std::this_thread::get_id());
        taken = {one};
    }
    for (const UIM_Lock* lock : taken) lock->noteTaken();
    return taken;
}

void UIM_Lock::unlock() {
    if (!heldByCurrentThread()) {
        std::fprintf(stderr, "QLUIM_10: %s lock released by a thread that does not hold it; ignored\n", mName.c_str());
        return;
    }
    if (Observer* observer = sObserver.load()) observer->released(*this);
    // Cleared while the mutex is still held; after the unlock this store could erase the next
    // owner's id.
    mOwner.store(std::thread::id{});
    mMutex.unlock();
}
