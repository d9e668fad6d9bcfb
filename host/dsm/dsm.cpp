#include "host/dsm/dsm.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/cf/bundle.h"
#include "platform/sys/sys.h"

namespace {

struct Source {
    std::string bundlePath;
    DSENTRYPROC entry = nullptr;
    TW_IDENTITY identity{};  // as the source last answered it, with the Id the manager gave it
    bool open = false;
};

// One source as GETFIRST / GETNEXT list it.
struct Listed {
    std::string bundlePath;
    TW_IDENTITY identity{};
};

struct Manager {
    std::mutex lock;
    bool open = false;
    TW_IDENTITY app{};
    std::optional<Source> source;
    std::vector<Listed> listing;
    std::size_t listed = 0;                       // the next one GETNEXT answers
    std::map<std::string, TW_UINT32> installedIds;  // an installed bundle keeps its Id
    std::map<std::string, DSENTRYPROC> loaded;      // installed bundles stay loaded, as registered ones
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

// The DS_Entry of a data source bundle. Its code stays loaded for the process: a source's code must
// outlive every object it handed out.
DSENTRYPROC loadEntry(const std::string& bundlePath, std::string& reason) {
    auto bundle = cf::Bundle::open(bundlePath, &reason);
    if (!bundle) return nullptr;
    auto executable = bundle->executablePath();
    if (!executable) {
        reason = "no executable in " + bundlePath;
        return nullptr;
    }
    void* image = dlopen(executable->c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!image) {
        const char* why = dlerror();
        reason = why ? why : "cannot load " + *executable;
        return nullptr;
    }
    auto entry = reinterpret_cast<DSENTRYPROC>(dlsym(image, "DS_Entry"));
    if (!entry) reason = "no DS_Entry in " + *executable;
    return entry;
}

std::vector<std::string> sourceFolders() {
    std::vector<std::string> folders;
    const char* named = std::getenv("QL_TWAIN_SOURCES");
    if (!named) return {sys::systemPath(twain_dsm::kDataSourceInstallFolder)};
    std::string list = named;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start) folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// The bundles in the install folders, by name within each folder.
std::vector<std::string> installedBundles(const std::string& registered) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path skip = registered.empty() ? fs::path() : fs::weakly_canonical(registered, ec);
    std::vector<std::string> found;
    for (const std::string& folder : sourceFolders()) {
        std::vector<std::string> here;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path p = it->path();
            if (!fs::is_regular_file(p / "Contents" / "Info.plist", ec)) continue;
            if (!skip.empty() && fs::weakly_canonical(p, ec) == skip) continue;
            here.push_back(p.string());
        }
        std::sort(here.begin(), here.end());
        found.insert(found.end(), here.begin(), here.end());
    }
    return found;
}

// GETFIRST: the registered source, then every installed one that answers its identity. Called
// with the lock held; it is let go while sources are loaded and asked.
void buildListing(Manager& m, Lock& lock) {
    std::vector<Listed> listing;
    const std::string registered = m.source ? m.source->bundlePath : std::string();
    const TW_IDENTITY app = m.app;
    if (m.source) {
        DSENTRYPROC entry = m.source->entry;
        const unsigned long id = m.source->identity.Id;
        lock.unlock();
        TW_IDENTITY answer{};
        querySource(entry, app, answer, id);
        lock.lock();
        if (m.source) m.source->identity = answer;
        listing.push_back({registered, answer});
    }
    lock.unlock();
    const std::vector<std::string> bundles = installedBundles(registered);
    lock.lock();
    for (const std::string& path : bundles) {
        DSENTRYPROC entry = nullptr;
        if (auto known = m.loaded.find(path); known != m.loaded.end()) {
            entry = known->second;
        } else {
            lock.unlock();
            std::string reason;
            entry = loadEntry(path, reason);
            lock.lock();
            if (!entry) continue;
            m.loaded[path] = entry;
        }
        auto [slot, fresh] = m.installedIds.try_emplace(path, m.nextId);
        if (fresh) ++m.nextId;
        const unsigned long id = slot->second;
        lock.unlock();
        TW_IDENTITY answer{};
        const TW_UINT16 rc = querySource(entry, app, answer, id);
        lock.lock();
        if (rc == TWRC_SUCCESS) listing.push_back({path, answer});
    }
    m.listing = std::move(listing);
    m.listed = 0;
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
        // Only the application that opened the manager closes it.
        if (!m.open || pOrigin->Id != m.app.Id || (m.source && m.source->open))
            return managerResult(m, TWRC_FAILURE, TWCC_SEQERROR);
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
    if (MSG == MSG_GETFIRST || MSG == MSG_GETNEXT) {
        if (MSG == MSG_GETFIRST) buildListing(m, lock);
        if (m.listed >= m.listing.size()) return managerResult(m, TWRC_ENDOFLIST);
        *record = m.listing[m.listed++].identity;
        return managerResult(m, TWRC_SUCCESS);
    }
    if (MSG == MSG_USERSELECT && m.userSelectCancels) return managerResult(m, TWRC_CANCEL);
    if (!m.source) return managerResult(m, TWRC_FAILURE, TWCC_NODS);
    DSENTRYPROC entry = m.source->entry;
    TW_IDENTITY app = m.app;
    const unsigned long id = m.source->identity.Id;

    switch (MSG) {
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
    DSENTRYPROC entry = loadEntry(bundlePath, reason);
    if (!entry) return fail(reason);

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
    m.listing.clear();
    m.listed = 0;
    if (m.source) m.source->open = false;
}

}  // namespace twain_dsm
