// Thin wrappers around POSIX threads, mutexes and condition variables; the caller decides the
// locking order.
#include "devices/lld/runtime/zrvs.h"

#include <pthread.h>

#include <cerrno>

struct ZRVSThreadRec {
    pthread_t thread;
    bool joined;
};

struct ZRVSMutexRec {
    pthread_mutex_t mutex;
};

struct ZRVSCondRec {
    pthread_cond_t cond;
};

extern "C" {

ZRVSThread ZRVSNewThread(int32_t flags, ZRVSThreadEntry entry, void* arg) {
    if (flags != 0 || !entry) return nullptr;
    auto* t = static_cast<ZRVSThread>(ZRVSNewPTRX(sizeof(ZRVSThreadRec)));
    if (!t) return nullptr;
    if (pthread_create(&t->thread, nullptr, entry, arg) != 0) {
        ZRVSDisposePTR(t);
        return nullptr;
    }
    return t;
}

int32_t ZRVSJoinThread(ZRVSThread thread) {
    if (!thread || thread->joined || pthread_join(thread->thread, nullptr) != 0) return kZRVSErrParam;
    thread->joined = true;
    return kZRVSNoErr;
}

int32_t ZRVSDisposeThread(ZRVSThread* thread) {
    if (!thread || !*thread) return kZRVSErrParam;
    // Forgetting a thread that was never joined must not leak its resources when it ends.
    if (!(*thread)->joined) pthread_detach((*thread)->thread);
    ZRVSDisposePTR(*thread);
    *thread = nullptr;
    return kZRVSNoErr;
}

ZRVSMutex ZRVSNewMutex(int32_t flags) {
    if (flags != 0) return nullptr;
    auto* m = static_cast<ZRVSMutex>(ZRVSNewPTRX(sizeof(ZRVSMutexRec)));
    if (m && pthread_mutex_init(&m->mutex, nullptr) != 0) {
        ZRVSDisposePTR(m);
        return nullptr;
    }
    return m;
}

ZRVSCond ZRVSNewCond(int32_t flags) {
    if (flags != 0) return nullptr;
    auto* c = static_cast<ZRVSCond>(ZRVSNewPTRX(sizeof(ZRVSCondRec)));
    if (c && pthread_cond_init(&c->cond, nullptr) != 0) {
        ZRVSDisposePTR(c);
        return nullptr;
    }
    return c;
}

int32_t ZRVSLockMutex(ZRVSMutex mutex) {
    return mutex && pthread_mutex_lock(&mutex->mutex) == 0 ? kZRVSNoErr : kZRVSErrParam;
}

int32_t ZRVSUnlockMutex(ZRVSMutex mutex) {
    return mutex && pthread_mutex_unlock(&mutex->mutex) == 0 ? kZRVSNoErr : kZRVSErrParam;
}

int32_t ZRVSTryLockMutex(ZRVSMutex mutex) {
    if (!mutex) return kZRVSErrParam;
    const int r = pthread_mutex_trylock(&mutex->mutex);
    if (r == 0) return 0;
    return r == EBUSY ? 1 : kZRVSErrParam;
}

int32_t ZRVSWaitCond(ZRVSCond cond, ZRVSMutex mutex) {
    if (!cond || !mutex) return kZRVSErrParam;
    return pthread_cond_wait(&cond->cond, &mutex->mutex) == 0 ? kZRVSNoErr : kZRVSErrParam;
}

int32_t ZRVSSignalCond(ZRVSCond cond) {
    return cond && pthread_cond_broadcast(&cond->cond) == 0 ? kZRVSNoErr : kZRVSErrParam;
}

int32_t ZRVSDisposeMutex(ZRVSMutex* mutex) {
    if (!mutex || !*mutex || pthread_mutex_destroy(&(*mutex)->mutex) != 0) return kZRVSErrParam;
    ZRVSDisposePTR(*mutex);
    *mutex = nullptr;
    return kZRVSNoErr;
}

int32_t ZRVSDisposeCond(ZRVSCond* cond) {
    if (!cond || !*cond || pthread_cond_destroy(&(*cond)->cond) != 0) return kZRVSErrParam;
    ZRVSDisposePTR(*cond);
    *cond = nullptr;
    return kZRVSNoErr;
}

}  // extern "C"
