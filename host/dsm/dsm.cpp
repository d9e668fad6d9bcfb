#include "host/dsm/dsm.h"

#include <dlfcn.h>

#include <deque>
#include <mutex>

#include "platform/cf/bundle.h"

namespace {

struct Source {
    std::string bundlePath;
    DSENTRYPROC entry = nullptr;
    TW_IDENTITY identity{};  // as the source last answered it, with the Id the manager gave it
    bool open = false;
};

struct Manager {
    std::mutex lock;
    bool open = false;
    TW_IDENTITY app{};
    std::optional<Source> source;
    TW_CALLBACK callback{};
    TW_UINT16 conditionCode = TWCC_SUCCESS;
    bool userSelectCancels = false;
    std::vector<twain_dsm::CallbackRecord> log;
    std::vector<twain_dsm::TripletRecord> triplets;
    std::deque<TW_UINT16> queue;
    TW_UINT32 nextId = 1;
};

Manager& manager() {
    static Manager m;
    return m;
}

using Lock = std::unique_lock<std::mutex>;

TW_UINT16 managerResult(Manager& m, TW_UINT16 rc, TW_UINT16 conditionCode = TWCC_SUCCESS) {
    m.conditionCode = conditionCode;
    return rc;
}

// Asks the source for its identity; the manager keeps the Id it gave the source. Called unlocked.
TW_UINT16 querySource(DSENTRYPROC entry, TW_IDENTITY app, TW_IDENTITY& out, unsigned long id) {
    TW_IDENTITY identity{};
    identity.Id = id;
    TW_UINT16 rc = entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity);
    identity.Id = id;
    out = identity;
    return rc;
}

TW_UINT16 invokeCallback(pTW_IDENTITY pOrigin, TW_MEMREF pData) {
    Manager& m = manager();
    Lock lock(m.lock);
    // Only the open source may call the host back.
    if (!pOrigin || !pData || !m.source || !m.source->open || pOrigin->Id != m.source->identity.Id)
        return TWRC_FAILURE;
    const auto message = static_cast<TW_UINT16>(static_cast<const TW_CALLBACK*>(pData)->Message);
    m.log.push_back({message, std::this_thread::get_id()});
    m.queue.push_back(message);
    auto proc = reinterpret_cast<DSMENTRYPROC>(m.callback.CallBackProc);
    TW_MEMREF refCon = m.callback.RefCon;
    TW_IDENTITY source = m.source->identity;
    TW_IDENTITY app = m.app;
    lock.unlock();
    if (proc) proc(&source, &app, DG_CONTROL, DAT_NULL, message, refCon);
    return TWRC_SUCCESS;
}

TW_UINT16 parent(Manager& m, pTW_IDENTITY pOrigin, TW_UINT16 MSG) {
    Lock lock(m.lock);
    switch (MSG) {
    case MSG_OPENDSM:
        if (m.open) return managerResult(m, TWRC_FAILURE, TWCC_SEQERROR);
        pOrigin->Id = m.nextId++;
        m.app = *pOrigin;
        m.open = true;
        return managerResult(m, TWRC_SUCCESS);
    case MSG_CLOSEDSM:
        if (!m.open || (m.source && m.source->open)) return managerResult(m, TWRC_FAILURE, TWCC_SEQERROR);
        m.open = false;
        m.callback = TW_CALLBACK{};
        return managerResult(m, TWRC_SUCCESS);
    default:
        return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    }
}

TW_UINT16 identity(Manager& m, TW_UINT16 MSG, TW_MEMREF pData) {
    auto* record = static_cast<pTW_IDENTITY>(pData);
    Lock lock(m.lock);
    if (!record) return managerResult(m, TWRC_FAILURE, TWCC_BADVALUE);
    if (MSG == MSG_GETNEXT) return managerResult(m, TWRC_ENDOFLIST);  // one source at most
    if (MSG == MSG_USERSELECT && m.userSelectCancels) return managerResult(m, TWRC_CANCEL);
    if (!m.source) {
        if (MSG == MSG_GETFIRST) return managerResult(m, TWRC_ENDOFLIST);
        return managerResult(m, TWRC_FAILURE, TWCC_NODS);
    }
    DSENTRYPROC entry = m.source->entry;
    TW_IDENTITY app = m.app;
    const unsigned long id = m.source->identity.Id;

    switch (MSG) {
    case MSG_GETFIRST:
    case MSG_USERSELECT: {
        lock.unlock();
        TW_IDENTITY answer{};
        querySource(entry, app, answer, id);
        lock.lock();
        if (m.source) m.source->identity = answer;
        *record = answer;
        return managerResult(m, TWRC_SUCCESS);
    }
    case MSG_OPENDS: {
        // Id 0 asks for the default source; any other must be the one offered.
        if (record->Id != 0 && record->Id != id) return managerResult(m, TWRC_FAILURE, TWCC_NODS);
        record->Id = id;
        lock.unlock();
        TW_UINT16 rc = entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, record);
        lock.lock();
        if (rc == TWRC_SUCCESS && m.source) {
            m.source->open = true;
            m.source->identity = *record;
            m.source->identity.Id = id;
        }
        return managerResult(m, rc);
    }
    case MSG_CLOSEDS: {
        if (record->Id != id) return managerResult(m, TWRC_FAILURE, TWCC_NODS);
        lock.unlock();
        TW_UINT16 rc = entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, record);
        lock.lock();
        // A source releases everything at close, even when it answers a sequence error.
        if (m.source) m.source->open = false;
        return managerResult(m, rc);
    }
    default:
        return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    }
}

TW_UINT16 callback(Manager& m, TW_UINT16 MSG, TW_MEMREF pData) {
    Lock lock(m.lock);
    if (MSG != MSG_REGISTER_CALLBACK) return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    if (!pData) return managerResult(m, TWRC_FAILURE, TWCC_BADVALUE);
    m.callback = *static_cast<const TW_CALLBACK*>(pData);
    return managerResult(m, TWRC_SUCCESS);
}

TW_UINT16 status(Manager& m, TW_UINT16 MSG, TW_MEMREF pData) {
    Lock lock(m.lock);
    if (MSG != MSG_GET) return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    if (!pData) return managerResult(m, TWRC_FAILURE, TWCC_BADVALUE);
    auto* record = static_cast<pTW_STATUS>(pData);
    record->ConditionCode = m.conditionCode;
    record->Reserved = 0;
    return managerResult(m, TWRC_SUCCESS);
}

TW_UINT16 forward(Manager& m, pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT,
                  TW_UINT16 MSG, TW_MEMREF pData) {
    Lock lock(m.lock);
    if (!m.source || pDest->Id != m.source->identity.Id) return managerResult(m, TWRC_FAILURE, TWCC_BADDEST);
    DSENTRYPROC entry = m.source->entry;
    lock.unlock();
    return entry(pOrigin, DG, DAT, MSG, pData);
}

TW_UINT16 dispatch(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                   TW_MEMREF pData) {
    if (DG == DG_CONTROL && DAT == DAT_CALLBACK && MSG == MSG_INVOKE_CALLBACK) return invokeCallback(pOrigin, pData);

    Manager& m = manager();
    if (!pOrigin) {
        Lock lock(m.lock);
        return managerResult(m, TWRC_FAILURE, TWCC_BADVALUE);
    }
    if (!pDest && DG == DG_CONTROL && DAT == DAT_PARENT) return parent(m, pOrigin, MSG);
    {
        // Everything else needs the manager open, and for the host that opened it.
        Lock lock(m.lock);
        if (!m.open) return managerResult(m, TWRC_FAILURE, TWCC_SEQERROR);
        if (pOrigin->Id != m.app.Id) return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    }
    if (pDest) return forward(m, pOrigin, pDest, DG, DAT, MSG, pData);
    if (DG != DG_CONTROL) {
        Lock lock(m.lock);
        return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    }
    switch (DAT) {
    case DAT_IDENTITY:
        return identity(m, MSG, pData);
    case DAT_CALLBACK:
        return callback(m, MSG, pData);
    case DAT_STATUS:
        return status(m, MSG, pData);
    default: {
        Lock lock(m.lock);
        return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    }
    }
}

}  // namespace

extern "C" TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT,
                               TW_UINT16 MSG, TW_MEMREF pData) {
    try {
        const TW_UINT16 rc = dispatch(pOrigin, pDest, DG, DAT, MSG, pData);
        if (!(DG == DG_CONTROL && DAT == DAT_CALLBACK && MSG == MSG_INVOKE_CALLBACK)) {
            Manager& m = manager();
            Lock lock(m.lock);
            m.triplets.push_back({DG, DAT, MSG, pDest != nullptr, rc});
        }
        return rc;
    } catch (...) {
        return TWRC_FAILURE;
    }
}

namespace twain_dsm {

bool registerSource(const std::string& bundlePath, std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    Manager& m = manager();
    Lock lock(m.lock);
    if (m.source && m.source->open) return fail("a data source is open");
    if (m.source && m.source->bundlePath == bundlePath) return true;

    std::string reason;
    auto bundle = cf::Bundle::open(bundlePath, &reason);
    if (!bundle) return fail(reason);
    auto executable = bundle->executablePath();
    if (!executable) return fail("no executable in " + bundlePath);
    // A data source's code must outlive every object it handed out; it stays loaded.
    void* image = dlopen(executable->c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!image) {
        const char* why = dlerror();
        return fail(why ? why : "cannot load " + *executable);
    }
    auto entry = reinterpret_cast<DSENTRYPROC>(dlsym(image, "DS_Entry"));
    if (!entry) return fail("no DS_Entry in " + *executable);

    Source source;
    source.bundlePath = bundlePath;
    source.entry = entry;
    source.identity.Id = m.nextId++;
    m.source = source;
    return true;
}

void setUserSelectCancels(bool cancel) {
    Manager& m = manager();
    Lock lock(m.lock);
    m.userSelectCancels = cancel;
}

std::vector<CallbackRecord> callbackLog() {
    Manager& m = manager();
    Lock lock(m.lock);
    return m.log;
}

std::vector<TripletRecord> tripletLog() {
    Manager& m = manager();
    Lock lock(m.lock);
    return m.triplets;
}

std::optional<TW_UINT16> takeMessage() {
    Manager& m = manager();
    Lock lock(m.lock);
    if (m.queue.empty()) return std::nullopt;
    TW_UINT16 message = m.queue.front();
    m.queue.pop_front();
    return message;
}

void resetForTesting() {
    Manager& m = manager();
    Lock lock(m.lock);
    m.open = false;
    m.app = TW_IDENTITY{};
    m.callback = TW_CALLBACK{};
    m.conditionCode = TWCC_SUCCESS;
    m.userSelectCancels = false;
    m.log.clear();
    m.triplets.clear();
    m.queue.clear();
    if (m.source) m.source->open = false;
}

}  // namespace twain_dsm
