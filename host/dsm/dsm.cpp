/*
 * Routes TWAIN triplets between one application and the data sources it loads, and hands out the
 * memory blocks both sides use. DSM_Entry passes each call to dispatch, which answers the
 * manager's own triplets and forwards those with a destination to that source's DS_Entry. The
 * state sits in one Manager behind one lock, which is released around calls to DS_Entry and to the
 * application's callback, because these may enter DSM_Entry again. The application opens the
 * manager, lists or opens a source, closes the source and then closes the manager. The twain_dsm
 * functions register a source and give access to the recorded calls, messages and live blocks.
 */
#include "host/dsm/dsm.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/cf/bundle.h"
#include "platform/sys/sys.h"

namespace {

namespace fs = std::filesystem;

// ---- Memory ----

std::mutex gMemoryLock;
std::map<void*, std::size_t> gLive;  // block and its size

TW_HANDLE memAllocate(TW_UINT32 size) {
    // calloc may answer null for zero bytes, so one byte is asked for instead and null means only
    // that memory ran out. The map still records the requested size, 0.
    void* block = std::calloc(1, size ? size : 1);
    if (!block) return nullptr;
    std::lock_guard<std::mutex> guard(gMemoryLock);
    gLive.emplace(block, size);
    return block;
}

void memFree(TW_HANDLE handle) {
    if (!handle) return;
    {
        std::lock_guard<std::mutex> guard(gMemoryLock);
        // Memory the manager never handed out is not freed here.
        if (gLive.erase(handle) == 0) return;
    }
    // The entry is erased before the block is freed. In the other order another thread could be
    // given the same address while the old entry still stood, and its emplace would change
    // nothing.
    std::free(handle);
}

// A handle is the block's own address and blocks never move, so there is nothing to pin and no
// lock count to keep.
TW_MEMREF memLock(TW_HANDLE handle) { return handle; }
void memUnlock(TW_HANDLE) {}

}  // namespace

// The same table goes to a DF_DS2 source before its open and to a DF_APP2 application that asks
// for it, so a block allocated by one side can be freed by the other.
TW_ENTRYPOINT twain_dsm::entryPoints() {
    TW_ENTRYPOINT points{};
    points.Size = sizeof points;
    points.DSM_Entry = &DSM_Entry;
    points.DSM_MemAllocate = memAllocate;
    points.DSM_MemFree = memFree;
    points.DSM_MemLock = memLock;
    points.DSM_MemUnlock = memUnlock;
    return points;
}

namespace {

// ---- Sources ----

struct Source {
    std::string path;        // the bundle of a registered source, else the .ds file
    std::string executable;  // canonical path of the loaded file
    DSENTRYPROC entry = nullptr;
    TW_IDENTITY identity{};  // as the source last answered it, with the Id the manager gave it
};

// The lock guards every field. A function that takes a Lock besides the Manager may release it
// midway, so a pointer into listing or openSource taken before such a call must be looked up again
// after it.
struct Manager {
    std::mutex lock;
    bool open = false;
    TW_IDENTITY app{};
    std::optional<Source> registered;
    std::vector<Source> listing;  // GETFIRST's sources, the registered one first
    std::size_t listed = 0;       // the next one GETNEXT answers
    std::optional<Source> openSource;
    std::map<std::string, TW_UINT32> idsByFile;  // a file keeps its Id
    std::map<std::string, DSENTRYPROC> loaded;   // loaded files stay loaded
    TW_CALLBACK callback{};
    TW_UINT16 conditionCode = TWCC_SUCCESS;
    bool userSelectCancels = false;
    std::vector<twain_dsm::CallbackRecord> log;
    std::vector<twain_dsm::TripletRecord> triplets;
    // Filled together with log, but takeMessage empties it while log keeps every accepted message.
    std::deque<TW_UINT16> queue;
    // Applications and sources draw from the same counter, so their Ids differ. It starts at 1
    // because openDS reads Id 0 as the first listed source.
    TW_UINT32 nextId = 1;
};

// Built on first use, so it is ready even for a call made while other static objects are still
// being constructed.
Manager& manager() {
    static Manager m;
    return m;
}

using Lock = std::unique_lock<std::mutex>;

// Call with the lock held. A result without a condition code resets the stored one to
// TWCC_SUCCESS, so DAT_STATUS tells only about the latest answer the manager gave itself.
TW_UINT16 managerResult(Manager& m, TW_UINT16 rc, TW_UINT16 conditionCode = TWCC_SUCCESS) {
    m.conditionCode = conditionCode;
    return rc;
}

template <std::size_t N>
bool terminated(const char (&field)[N]) {
    // The search stops at the N bytes of the field, so a missing terminator is found without
    // reading into the next field.
    return std::memchr(field, 0, N) != nullptr;
}

// Asks the source for its identity into a record with a guard behind it. The answer counts only
// when it reads right in the packed layout: a source built for another layout writes past the
// record or leaves its strings unterminated. Called unlocked.
bool querySource(DSENTRYPROC entry, TW_IDENTITY app, TW_IDENTITY& out, TW_UINT32 id) {
    // A non-zero pattern, so that a source which clears or zero-pads beyond the record is noticed
    // as well.
    constexpr unsigned char kGuard = 0xA5;
    struct {
        TW_IDENTITY identity;
        unsigned char guard[64];
    } record;
    std::memset(&record, 0, sizeof record);
    std::memset(record.guard, kGuard, sizeof record.guard);
    record.identity.Id = id;
    // app is a copy made for this call, so whatever the source writes to it does not reach the
    // manager's record.
    if (entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &record.identity) != TWRC_SUCCESS) return false;
    for (unsigned char g : record.guard)
        if (g != kGuard) return false;
    const TW_IDENTITY& identity = record.identity;
    if (identity.ProtocolMajor < 1 || identity.ProtocolMajor > 2) return false;
    if (!terminated(identity.Version.Info) || !terminated(identity.Manufacturer) ||
        !terminated(identity.ProductFamily) || !terminated(identity.ProductName))
        return false;
    // Reached only when every check has passed; on failure the caller's identity keeps its earlier
    // value. The Id is set again because the source may have overwritten it.
    out = identity;
    out.Id = id;
    return true;
}

DSENTRYPROC loadFile(const std::string& file, std::string& reason) {
    // RTLD_LOCAL keeps the DS_Entry of one source from being used to resolve symbols in another.
    // RTLD_NODELETE and the handle that is never closed keep the entry pointers in Manager::loaded
    // valid for the life of the process.
    void* image = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!image) {
        const char* why = dlerror();
        reason = why ? why : "cannot load " + file;
        return nullptr;
    }
    auto entry = reinterpret_cast<DSENTRYPROC>(dlsym(image, "DS_Entry"));
    if (!entry) reason = "no DS_Entry in " + file;
    return entry;
}

// Gives one file reached through different links or relative paths a single key in loaded and
// idsByFile. A path that cannot be resolved is used as it stands.
std::string canonical(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::canonical(path, ec);
    return ec ? path : p.string();
}

std::vector<std::string> sourceFolders() {
    const char* named = std::getenv("QL_TWAIN_SOURCES");
    // The variable replaces the system folder rather than adding to it; set but empty, it yields
    // no folders at all.
    if (!named) return {sys::systemPath(twain_dsm::kDataSourceFolder)};
    std::vector<std::string> folders;
    const std::string list = named;
    // Empty items are skipped. "/a::/b" has length 6: the first pass ends at 2 and adds "/a", the
    // second has start and end at 3 and adds nothing, the third runs from 4 to 6 and adds "/b",
    // and start 7 ends the loop.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start) folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// Every regular file under the folders whose name contains ".ds", by path within each folder;
// symbolic links (to files or folders, the source folder itself among them) are not followed.
std::vector<std::string> sourceFiles() {
    std::vector<std::string> found;
    for (const std::string& folder : sourceFolders()) {
        std::vector<std::string> here;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(folder, ec)) || ec) continue;
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            // Kept apart from ec, which ends the walk: an entry whose status cannot be read is
            // skipped and the rest of the folder is still searched.
            std::error_code statusError;
            if (!fs::is_regular_file(it->symlink_status(statusError)) || statusError) continue;
            // Only the last path component is tested, and anywhere in it: "cam.ds" and "cam.ds.1"
            // pass, while "cam.ds/readme" does not.
            if (it->path().filename().string().find(".ds") == std::string::npos) continue;
            here.push_back(it->path().string());
        }
        // Directory order is unspecified. Sorting keeps the first source, which serves as the
        // default, the same from run to run.
        std::sort(here.begin(), here.end());
        found.insert(found.end(), here.begin(), here.end());
    }
    return found;
}

// GETFIRST: the registered source, then every file of the folders that is a source. Called with
// the lock held; it is let go while sources are loaded and asked.
void buildListing(Manager& m, Lock& lock) {
    // Built aside and moved into the manager at the end, so another thread that gets the lock in
    // between sees the previous list and not half of the new one.
    std::vector<Source> listing;
    const TW_IDENTITY app = m.app;
    std::string registeredFile;
    if (m.registered) {
        Source source = *m.registered;
        registeredFile = source.executable;
        lock.unlock();
        const bool ok = querySource(source.entry, app, source.identity, source.identity.Id);
        lock.lock();
        if (ok) {
            if (m.registered) m.registered->identity = source.identity;
            listing.push_back(source);
        }
    }
    lock.unlock();
    const std::vector<std::string> files = sourceFiles();
    lock.lock();
    for (const std::string& file : files) {
        const std::string executable = canonical(file);
        // The registered source may also lie in one of the folders. It is skipped here even if it
        // failed to answer above, so it is never listed from its file.
        if (executable == registeredFile) continue;
        DSENTRYPROC entry = nullptr;
        if (auto known = m.loaded.find(executable); known != m.loaded.end()) {
            entry = known->second;
        } else {
            lock.unlock();
            std::string reason;
            entry = loadFile(file, reason);
            lock.lock();
            m.loaded[executable] = entry;  // a file that is no source is not loaded again
        }
        if (!entry) continue;
        // The reference stays good while the lock is released below: inserting into a std::map
        // does not move its elements, and nothing is erased from this one. A known file gets its
        // old Id back and nextId does not advance.
        auto [slot, fresh] = m.idsByFile.try_emplace(executable, m.nextId);
        if (fresh) ++m.nextId;
        Source source{file, executable, entry, {}};
        lock.unlock();
        const bool ok = querySource(entry, app, source.identity, slot->second);
        lock.lock();
        if (ok) listing.push_back(source);
    }
    m.listing = std::move(listing);
    m.listed = 0;
}

const Source* listedById(const Manager& m, TW_UINT32 id) {
    for (const Source& s : m.listing)
        if (s.identity.Id == id) return &s;
    // Finds the registered source while the listing does not hold it, as after registerSource has
    // cleared the list. The pointer returned is good only while the lock is held and the listing
    // is unchanged.
    if (m.registered && m.registered->identity.Id == id) return &*m.registered;
    return nullptr;
}

// ---- Triplets ----

TW_UINT16 sourceMessage(pTW_IDENTITY pOrigin, TW_UINT16 MSG) {
    // The sender is checked again although dispatch has just done so, because the lock was
    // released in between and the source may have been closed.
    Manager& m = manager();
    Lock lock(m.lock);
    // Only the open source may send the application a message.
    if (!pOrigin || !m.openSource || pOrigin->Id != m.openSource->identity.Id)
        return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    if (MSG != MSG_XFERREADY && MSG != MSG_CLOSEDSREQ && MSG != MSG_CLOSEDSOK && MSG != MSG_DEVICEEVENT)
        return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    m.log.push_back({MSG, std::this_thread::get_id()});
    m.queue.push_back(MSG);
    auto proc = reinterpret_cast<DSMENTRYPROC>(m.callback.CallBackProc);
    // Copies, so that the callback runs without the lock and may call DSM_Entry itself, even to
    // close this source. With no callback registered the message is still in the queue for
    // takeMessage.
    TW_IDENTITY source = m.openSource->identity;
    TW_IDENTITY app = m.app;
    lock.unlock();
    if (proc) proc(&source, &app, DG_CONTROL, DAT_NULL, MSG, nullptr);
    return TWRC_SUCCESS;
}

bool fromOpenSource(Manager& m, pTW_IDENTITY pOrigin) {
    Lock lock(m.lock);
    return pOrigin && m.openSource && pOrigin->Id == m.openSource->identity.Id;
}

TW_UINT16 parent(Manager& m, pTW_IDENTITY pOrigin, TW_UINT16 MSG) {
    Lock lock(m.lock);
    switch (MSG) {
    case MSG_OPENDSM:
        if (m.open) return managerResult(m, TWRC_FAILURE, TWCC_SEQERROR);
        // Written into the application's own record; dispatch compares this Id on later calls, so
        // the application must pass the record on with it.
        pOrigin->Id = m.nextId++;
        if (pOrigin->SupportedGroups & DF_APP2) pOrigin->SupportedGroups |= DF_DSM2;
        m.app = *pOrigin;
        m.open = true;
        return managerResult(m, TWRC_SUCCESS);
    case MSG_CLOSEDSM:
        // Only the application that opened the manager closes it, and with no source open.
        if (!m.open || pOrigin->Id != m.app.Id || m.openSource) return managerResult(m, TWRC_FAILURE, TWCC_SEQERROR);
        m.open = false;
        // Dropped so that messages for the next application do not go to the previous one's
        // function. The listing and the Ids stay.
        m.callback = TW_CALLBACK{};
        return managerResult(m, TWRC_SUCCESS);
    default: return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    }
}

TW_UINT16 openDS(Manager& m, Lock& lock, pTW_IDENTITY record) {
    if (m.listing.empty()) buildListing(m, lock);
    // Id 0 asks for the default, the first source listed. Only the Id is compared; a product name
    // filled in by the caller has no influence.
    const Source* found =
        record->Id == 0 ? (m.listing.empty() ? nullptr : &m.listing.front()) : listedById(m, record->Id);
    if (!found) return managerResult(m, TWRC_FAILURE, TWCC_NODS);
    if (m.openSource) {
        // One source at a time; the open one answers a second open itself (a sequence error).
        if (m.openSource->identity.Id != found->identity.Id) return managerResult(m, TWRC_FAILURE, TWCC_MAXCONNECTIONS);
        DSENTRYPROC entry = m.openSource->entry;
        TW_IDENTITY app = m.app;
        lock.unlock();
        const TW_UINT16 rc = entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, record);
        lock.lock();
        return managerResult(m, rc);
    }
    // A copy, because found points into the listing, which another thread may rebuild once the
    // lock is released.
    Source source = *found;
    TW_IDENTITY app = m.app;
    const bool ds2 = (source.identity.SupportedGroups & DF_DS2) != 0;
    m.openSource = source;  // the source may send messages from inside its open
    lock.unlock();
    if (ds2) {
        // Sent before MSG_OPENDS so that the source already has the memory functions while it
        // opens. Its answer is not looked at.
        TW_ENTRYPOINT points = twain_dsm::entryPoints();
        source.entry(&app, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &points);
    }
    TW_IDENTITY identity = source.identity;
    const TW_UINT16 rc = source.entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity);
    lock.lock();
    if (rc != TWRC_SUCCESS) {
        m.openSource.reset();
        return managerResult(m, rc);
    }
    // The source may have changed the Id in its answer. The manager's own is put back, since
    // forward, closeDS and fromOpenSource recognise the open source by it.
    identity.Id = source.identity.Id;
    m.openSource->identity = identity;
    *record = identity;
    return managerResult(m, TWRC_SUCCESS);
}

TW_UINT16 closeDS(Manager& m, Lock& lock, pTW_IDENTITY record) {
    if (!m.openSource || record->Id != m.openSource->identity.Id) return managerResult(m, TWRC_FAILURE, TWCC_NODS);
    DSENTRYPROC entry = m.openSource->entry;
    TW_IDENTITY app = m.app;
    lock.unlock();
    const TW_UINT16 rc = entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, record);
    lock.lock();
    // A source releases everything at close, even when it answers a sequence error.
    m.openSource.reset();
    return managerResult(m, rc);
}

TW_UINT16 identity(Manager& m, TW_UINT16 MSG, TW_MEMREF pData) {
    auto* record = static_cast<pTW_IDENTITY>(pData);
    Lock lock(m.lock);
    if (!record) return managerResult(m, TWRC_FAILURE, TWCC_BADVALUE);
    switch (MSG) {
    case MSG_GETFIRST:
    case MSG_GETNEXT:
        // Only GETFIRST rebuilds the list. With two sources it answers index 0 and leaves listed
        // at 1, GETNEXT answers index 1, and the next GETNEXT finds listed at 2 and returns
        // TWRC_ENDOFLIST.
        if (MSG == MSG_GETFIRST) buildListing(m, lock);
        if (m.listed >= m.listing.size()) return managerResult(m, TWRC_ENDOFLIST);
        *record = m.listing[m.listed++].identity;
        return managerResult(m, TWRC_SUCCESS);
    case MSG_USERSELECT:
    case MSG_GETDEFAULT:
        // No dialog is shown: the selection is the first source listed, unless
        // setUserSelectCancels asked for a cancelled one.
        if (MSG == MSG_USERSELECT && m.userSelectCancels) return managerResult(m, TWRC_CANCEL);
        if (m.listing.empty()) buildListing(m, lock);
        if (m.listing.empty()) return managerResult(m, TWRC_FAILURE, TWCC_NODS);
        *record = m.listing.front().identity;
        return managerResult(m, TWRC_SUCCESS);
    case MSG_OPENDS: return openDS(m, lock, record);
    case MSG_CLOSEDS: return closeDS(m, lock, record);
    default: return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    }
}

TW_UINT16 callback(Manager& m, TW_UINT16 MSG, TW_MEMREF pData) {
    Lock lock(m.lock);
    if (MSG != MSG_REGISTER_CALLBACK) return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    if (!pData) return managerResult(m, TWRC_FAILURE, TWCC_BADVALUE);
    // The structure is copied, so the application need not keep it. A later registration replaces
    // this one.
    m.callback = *static_cast<const TW_CALLBACK*>(pData);
    return managerResult(m, TWRC_SUCCESS);
}

TW_UINT16 status(Manager& m, TW_UINT16 MSG, TW_MEMREF pData) {
    Lock lock(m.lock);
    if (MSG != MSG_GET) return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    if (!pData) return managerResult(m, TWRC_FAILURE, TWCC_BADVALUE);
    auto* record = static_cast<pTW_STATUS>(pData);
    // Read before managerResult below resets it. After a failure with TWCC_NODS the first status
    // call reports TWCC_NODS and a second one reports TWCC_SUCCESS.
    record->ConditionCode = m.conditionCode;
    record->Reserved = 0;
    return managerResult(m, TWRC_SUCCESS);
}

TW_UINT16 entryPoint(Manager& m, TW_UINT16 MSG, TW_MEMREF pData) {
    Lock lock(m.lock);
    if (MSG != MSG_GET) return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    auto* record = static_cast<pTW_ENTRYPOINT>(pData);
    // The application must have set DF_APP2 in the identity it opened the manager with; m.app is
    // the copy taken then.
    if (!record || !(m.app.SupportedGroups & DF_APP2)) return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    *record = twain_dsm::entryPoints();
    return managerResult(m, TWRC_SUCCESS);
}

TW_UINT16 forward(Manager& m, pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                  TW_MEMREF pData) {
    Lock lock(m.lock);
    // The open source is looked for first, because a later GETFIRST may have rebuilt the listing
    // without it. A listed source that is not open can be reached as well.
    const Source* source =
        m.openSource && m.openSource->identity.Id == pDest->Id ? &*m.openSource : listedById(m, pDest->Id);
    if (!source) return managerResult(m, TWRC_FAILURE, TWCC_BADDEST);
    DSENTRYPROC entry = source->entry;
    lock.unlock();
    // The source's answer goes back unchanged and the manager's condition code is left alone; the
    // source's own code is asked for with the source as destination.
    return entry(pOrigin, DG, DAT, MSG, pData);
}

TW_UINT16 dispatch(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                   TW_MEMREF pData) {
    Manager& m = manager();
    // Comes before the application checks below because the origin here is the source, whose Id
    // would fail the comparison with m.app.Id.
    if (DG == DG_CONTROL && DAT == DAT_NULL && fromOpenSource(m, pOrigin)) return sourceMessage(pOrigin, MSG);
    if (!pOrigin) {
        Lock lock(m.lock);
        return managerResult(m, TWRC_FAILURE, TWCC_BADVALUE);
    }
    // Handled ahead of the check for an open manager, which MSG_OPENDSM could not pass.
    if (!pDest && DG == DG_CONTROL && DAT == DAT_PARENT) return parent(m, pOrigin, MSG);
    {
        // Everything else needs the manager open, and for the application that opened it.
        Lock lock(m.lock);
        if (!m.open) return managerResult(m, TWRC_FAILURE, TWCC_SEQERROR);
        if (pOrigin->Id != m.app.Id) return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    }
    // The callback is the manager's, whether the application names the source or nobody.
    if (DG == DG_CONTROL && DAT == DAT_CALLBACK) return callback(m, MSG, pData);
    if (pDest) return forward(m, pOrigin, pDest, DG, DAT, MSG, pData);
    if (DG != DG_CONTROL) {
        Lock lock(m.lock);
        return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    }
    switch (DAT) {
    case DAT_IDENTITY: return identity(m, MSG, pData);
    case DAT_STATUS: return status(m, MSG, pData);
    case DAT_ENTRYPOINT: return entryPoint(m, MSG, pData);
    default: {
        Lock lock(m.lock);
        return managerResult(m, TWRC_FAILURE, TWCC_BADPROTOCOL);
    }
    }
}

}  // namespace

extern "C" TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                               TW_MEMREF pData) {
    try {
        const TW_UINT16 rc = dispatch(pOrigin, pDest, DG, DAT, MSG, pData);
        // Recorded once the answer is known, so calls made from inside this one come earlier in
        // the log. Accepted source messages are kept in callbackLog instead.
        if (!(DG == DG_CONTROL && DAT == DAT_NULL)) {
            Manager& m = manager();
            Lock lock(m.lock);
            m.triplets.push_back({DG, DAT, MSG, pDest != nullptr, rc});
        }
        return rc;
    } catch (...) {
        // An exception must not pass through the C interface into the caller, so it becomes a
        // plain failure.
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
    if (m.openSource) return fail("a data source is open");
    if (m.registered && m.registered->path == bundlePath) return true;

    std::string reason;
    auto bundle = cf::Bundle::open(bundlePath, &reason);
    if (!bundle) return fail(reason);
    auto executable = bundle->executablePath();
    if (!executable) return fail("no executable in " + bundlePath);
    const std::string file = canonical(*executable);
    DSENTRYPROC entry = nullptr;
    // A null entry remembered by buildListing does not count here: the file is loaded again, so
    // that the caller gets a reason or a file that has become loadable is accepted.
    if (auto known = m.loaded.find(file); known != m.loaded.end() && known->second) {
        entry = known->second;
    } else {
        entry = loadFile(file, reason);
        if (!entry) return fail(reason);
        m.loaded[file] = entry;
    }
    Source source{bundlePath, file, entry, {}};
    auto [slot, fresh] = m.idsByFile.try_emplace(file, m.nextId);
    if (fresh) ++m.nextId;
    // Only the Id is known yet; the other identity fields stay zero until buildListing asks the
    // source.
    source.identity.Id = slot->second;
    m.registered = source;
    // Emptied so that the next open or default request builds the list anew with this source in
    // front.
    m.listing.clear();
    m.listed = 0;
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

std::size_t liveAllocations() {
    std::lock_guard<std::mutex> guard(gMemoryLock);
    return gLive.size();
}

// Tells a live block of size 0 from a handle that was freed or never handed out, which gives
// nullopt.
std::optional<std::size_t> blockSize(TW_HANDLE handle) {
    std::lock_guard<std::mutex> guard(gMemoryLock);
    auto it = gLive.find(handle);
    if (it == gLive.end()) return std::nullopt;
    return it->second;
}

// The registered source, the loaded files, their Ids and nextId are kept, so a file has the same
// Id after a reset. Memory blocks are not touched, and an open source is forgotten without a
// MSG_CLOSEDS.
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
    m.openSource.reset();
}

}  // namespace twain_dsm
