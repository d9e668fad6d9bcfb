/*
 * Routes each TWAIN memory call to the manager's functions, kept in one record behind a mutex, or
 * to the process's handle library. Allocation chooses by whether the manager's calls are set.
 * Freeing, locking and unlocking ask the library first and turn to the manager only for a handle
 * it does not know. The mutex is held just while the record is copied, so the manager's functions
 * run without it.
 */
#include "platform/twain/twain_memory.h"

#include <mutex>

#include "platform/twain/handles.h"

namespace twain_memory {
namespace {

struct Calls {
    DSMENTRYPROC entry = nullptr;
    DSM_MEMALLOCATE allocate = nullptr;
    DSM_MEMFREE free = nullptr;
    DSM_MEMLOCK lock = nullptr;
    DSM_MEMUNLOCK unlock = nullptr;
};

std::mutex gLock;
Calls gCalls;

// Returning a copy keeps the functions of one call together even if setEntryPoints replaces the
// record meanwhile.
Calls current() {
    std::lock_guard<std::mutex> guard(gLock);
    return gCalls;
}

Handle asLibraryHandle(TW_HANDLE handle) {
    auto h = static_cast<Handle>(handle);
    // The library answers an unknown handle with memWZErr before touching it.
    GetHandleSize(h);
    // MemError reports on the preceding library call, so no other one may come between it and
    // GetHandleSize.
    return MemError() == noErr ? h : nullptr;
}

}  // namespace

void setEntryPoints(const TW_ENTRYPOINT* points) {
    Calls calls;
    if (points && points->DSM_MemAllocate && points->DSM_MemFree && points->DSM_MemLock && points->DSM_MemUnlock) {
        calls = {points->DSM_Entry, points->DSM_MemAllocate, points->DSM_MemFree, points->DSM_MemLock,
                 points->DSM_MemUnlock};
    } else if (points) {
        // An incomplete record still supplies dsmEntry(), while allocate stays null and
        // hasEntryPoints() answers false.
        calls.entry = points->DSM_Entry;
    }
    std::lock_guard<std::mutex> guard(gLock);
    gCalls = calls;
}

bool hasEntryPoints() { return current().allocate != nullptr; }

DSMENTRYPROC dsmEntry() { return current().entry; }

TW_HANDLE allocate(TW_UINT32 size) {
    const Calls calls = current();
    if (calls.allocate) return calls.allocate(size);
    return NewHandleClear(static_cast<Size>(size));
}

void free(TW_HANDLE handle) {
    if (!handle) return;
    if (Handle h = asLibraryHandle(handle)) {
        DisposeHandle(h);
        return;
    }
    const Calls calls = current();
    if (calls.free) calls.free(handle);
}

TW_MEMREF lock(TW_HANDLE handle) {
    if (!handle) return nullptr;
    if (Handle h = asLibraryHandle(handle)) {
        HLock(h);
        return *h;
    }
    const Calls calls = current();
    return calls.lock ? calls.lock(handle) : nullptr;
}

void unlock(TW_HANDLE handle) {
    if (!handle) return;
    if (Handle h = asLibraryHandle(handle)) {
        HUnlock(h);
        return;
    }
    const Calls calls = current();
    if (calls.unlock) calls.unlock(handle);
}

std::optional<std::size_t> knownSize(TW_HANDLE handle) {
    if (!handle) return std::nullopt;
    Handle h = asLibraryHandle(handle);
    if (!h) return std::nullopt;
    return static_cast<std::size_t>(GetHandleSize(h));
}

bool isLibraryHandle(TW_HANDLE handle) { return handle && asLibraryHandle(handle) != nullptr; }

}  // namespace twain_memory
