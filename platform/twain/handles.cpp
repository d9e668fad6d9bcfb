#include "platform/twain/handles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/twain/testing/handles_testing.h"

namespace {

// A handle is the address of `ptr`, the master pointer; the Block itself never moves.
struct Block {
    char* ptr = nullptr;
    Size size = 0;
    Size capacity = 0;
    bool locked = false;
};

struct Registry {
    std::mutex lock;
    std::unordered_map<Handle, std::unique_ptr<Block>> live;
    int failCountdown = 0;  // > 0: allocations left until the failing one
};

Registry& registry() {
    // Never destroyed: static objects of other libraries may dispose handles during exit.
    static Registry* const r = new Registry;
    return *r;
}

thread_local OSErr lastError = noErr;

OSErr setError(OSErr err) {
    lastError = err;
    return err;
}

// Called with the registry locked; true when the failure hook claims this allocation.
bool hookFails(Registry& r) {
    if (r.failCountdown <= 0) return false;
    return --r.failCountdown == 0;
}

Block* findLocked(Registry& r, Handle h) {
    auto it = r.live.find(h);
    return it != r.live.end() ? it->second.get() : nullptr;
}

Handle allocate(Size size, bool clear) {
    if (size < 0) {
        setError(memSCErr);
        return nullptr;
    }
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (hookFails(r)) {
            setError(memFullErr);
            return nullptr;
        }
    }
    // Zero-size blocks still get a byte, so that the master pointer is never null.
    const size_t bytes = std::max<size_t>(static_cast<size_t>(size), 1);
    char* data = static_cast<char*>(clear ? std::calloc(bytes, 1) : std::malloc(bytes));
    if (data == nullptr) {
        setError(memFullErr);
        return nullptr;
    }
    try {
        auto block = std::make_unique<Block>();
        block->ptr = data;
        block->size = size;
        block->capacity = static_cast<Size>(bytes);
        Handle h = &block->ptr;
        std::lock_guard<std::mutex> guard(r.lock);
        r.live.emplace(h, std::move(block));
        setError(noErr);
        return h;
    } catch (...) {
        std::free(data);
        setError(memFullErr);
        return nullptr;
    }
}

void setLocked(Handle h, bool locked) {
    if (h == nullptr) {
        setError(nilHandleErr);
        return;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    Block* block = findLocked(r, h);
    if (block == nullptr) {
        setError(memWZErr);
        return;
    }
    block->locked = locked;
    setError(noErr);
}

}  // namespace

extern "C" {

Handle NewHandle(Size size) QL_HANDLES_NOEXCEPT { return allocate(size, false); }

Handle NewHandleClear(Size size) QL_HANDLES_NOEXCEPT { return allocate(size, true); }

void DisposeHandle(Handle h) QL_HANDLES_NOEXCEPT {
    if (h == nullptr) {
        setError(noErr);
        return;
    }
    Registry& r = registry();
    std::unique_ptr<Block> block;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.live.find(h);
        if (it != r.live.end()) {
            block = std::move(it->second);
            r.live.erase(it);
        }
    }
    if (block == nullptr) {
        setError(memWZErr);
        return;
    }
    std::free(block->ptr);
    setError(noErr);
}

Size GetHandleSize(Handle h) QL_HANDLES_NOEXCEPT {
    if (h == nullptr) {
        setError(nilHandleErr);
        return 0;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    Block* block = findLocked(r, h);
    if (block == nullptr) {
        setError(memWZErr);
        return 0;
    }
    setError(noErr);
    return block->size;
}

OSErr SetHandleSize(Handle h, Size size) QL_HANDLES_NOEXCEPT {
    if (h == nullptr) return setError(nilHandleErr);
    if (size < 0) return setError(memSCErr);
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    Block* block = findLocked(r, h);
    if (block == nullptr) return setError(memWZErr);
    if (size > block->capacity) {
        if (block->locked || hookFails(r)) return setError(memFullErr);
        char* grown = static_cast<char*>(std::realloc(block->ptr, static_cast<size_t>(size)));
        if (grown == nullptr) return setError(memFullErr);
        block->ptr = grown;
        block->capacity = size;
    }
    // New bytes are zeroed so that nothing stale crosses to the other side of the boundary.
    if (size > block->size) {
        std::memset(block->ptr + block->size, 0, static_cast<size_t>(size - block->size));
    }
    block->size = size;
    return setError(noErr);
}

void HLock(Handle h) QL_HANDLES_NOEXCEPT { setLocked(h, true); }

void HUnlock(Handle h) QL_HANDLES_NOEXCEPT { setLocked(h, false); }

OSErr PtrToHand(const void* src, Handle* dst, long size) QL_HANDLES_NOEXCEPT {
    if (dst == nullptr) return setError(paramErr);
    *dst = nullptr;
    if (size < 0) return setError(memSCErr);
    if (src == nullptr && size > 0) return setError(paramErr);
    Handle h = allocate(size, false);
    if (h == nullptr) return lastError;
    if (size > 0) std::memcpy(*h, src, static_cast<size_t>(size));
    *dst = h;
    return setError(noErr);
}

OSErr MemError(void) QL_HANDLES_NOEXCEPT { return lastError; }

void QLHandlesFailAfter(int n) QL_HANDLES_NOEXCEPT {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.failCountdown = n >= 1 ? n : 0;
}

long QLHandlesLiveCount(void) QL_HANDLES_NOEXCEPT {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return static_cast<long>(r.live.size());
}

}  // extern "C"
