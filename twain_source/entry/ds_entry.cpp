// DS_Entry: the bundle's one export. It finds the device-information list, answers the identity
// query itself and hands everything else to the one data-source object.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>

#include "platform/cf/bundle.h"
#include "platform/ns/run_loop.h"
#include "platform/twain/twain_memory.h"
#include "twain_source/entry/ds_dev_info.h"
#include "twain_source/entry/ds_entry.h"
#include "twain_source/entry/ds_states.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ds_window_thread.h"
#include "twain_source/entry/ql_twain.h"

namespace ds {

DataSourceReference gDataSource;

}  // namespace ds

namespace {

// The process-wide identity record that the identity query fills.
std::mutex gIdentityLock;
TW_IDENTITY gIdentity{};
// The condition code of a failed triplet answered without an object (the identity query, the
// manager's entry points), for the status query that follows; 0 when there is none.
std::atomic<TW_UINT16> gPendingCondition{TWCC_SUCCESS};

TW_UINT16 failWithoutObject(TW_UINT16 conditionCode) {
    gPendingCondition = conditionCode;
    return TWRC_FAILURE;
}

// DAT_ENTRYPOINT / MSG_SET: a TWAIN 2 manager hands over its entry and memory calls before it
// opens the source; every handle that crosses to the host then comes from them.
TW_UINT16 setEntryPoints(TW_UINT16 MSG, TW_MEMREF pData) {
    if (MSG != MSG_SET) return failWithoutObject(TWCC_BADPROTOCOL);
    auto* points = static_cast<const TW_ENTRYPOINT*>(pData);
    if (!points || points->Size < sizeof(TW_ENTRYPOINT) || !points->DSM_MemAllocate || !points->DSM_MemFree ||
        !points->DSM_MemLock || !points->DSM_MemUnlock)
        return failWithoutObject(TWCC_BADVALUE);
    twain_memory::setEntryPoints(points);
    gPendingCondition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

// An address inside this image, to find the file it was loaded from.
const char kImageAnchor = 0;

// Hosts that name no main thread get the process's initial thread, which is where a desktop
// host runs its event loop; the mark stays a stand-in, not the host's own.
void adoptMainThread() {
    if (gettid() == getpid()) ns::MainThread::adoptMainThread();
}

// The file this image was loaded from, and whether it is the program itself (the source's code
// linked into a test) rather than a loaded source.
struct OwnImage {
    std::filesystem::path file;
    bool program = false;
};

OwnImage ownImage() {
    Dl_info info{};
    if (dladdr(&kImageAnchor, &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    OwnImage image;
    image.file = std::filesystem::canonical(info.dli_fname, ec);
    if (ec) return {};
    image.program = image.file == std::filesystem::canonical("/proc/self/exe", ec);
    return image;
}

// <bundle>/Contents/Linux/<executable>: the bundle folder, or "" when this image is no bundle's.
std::string bundleOf(const std::filesystem::path& file) {
    std::filesystem::path executableFolder = file.parent_path();
    std::filesystem::path contents = executableFolder.parent_path();
    if (executableFolder.filename() != "Linux" || contents.filename() != "Contents") return {};
    return contents.parent_path().string();
}

struct OwnBundle {
    std::shared_ptr<cf::Bundle> bundle;  // null when the image lies in no bundle
    bool program = false;
};

// A source manager may load several models' sources into one process, all with the same bundle
// identifier: each source reads the list of the bundle it was loaded from.
const OwnBundle& ownBundle() {
    static const OwnBundle own = [] {
        OwnBundle b;
        const OwnImage image = ownImage();
        b.program = image.program;
        const std::string path = image.file.empty() ? std::string() : bundleOf(image.file);
        if (!path.empty()) b.bundle = cf::Bundle::open(path);
        if (b.bundle) cf::Bundle::registerBundle(b.bundle);
        return b;
    }();
    return own;
}

// The device-information list of the source's own bundle; code linked into a program takes the
// bundle registered with the source's identifier. "" when absent: an executable copied without
// its bundle has none.
std::string devInfoPath() {
    const OwnBundle& own = ownBundle();
    std::shared_ptr<cf::Bundle> bundle = own.bundle;
    if (!bundle && own.program) bundle = cf::Bundle::bundleWithIdentifier(ds::kTWAINID);
    if (!bundle) return {};
    return bundle->resourcePath(ds::kDevInfoResourceName, ds::kDevInfoResourceType).value_or("");
}

std::shared_ptr<QLTWAIN_KV582N_180100> currentOrNew() {
    std::lock_guard<std::mutex> lock(ds::gDataSource.lock);
    if (!ds::gDataSource.object) ds::gDataSource.object = std::make_shared<QLTWAIN_KV582N_180100>();
    return ds::gDataSource.object;
}

// Empties the process-wide reference if it still holds `object`. The caller keeps its own
// reference, so the object goes only when the outermost call that uses it has returned: a close
// that arrives nested inside another triplet must not free the object under that triplet.
void releaseIfCurrent(const std::shared_ptr<QLTWAIN_KV582N_180100>& object) {
    std::shared_ptr<QLTWAIN_KV582N_180100> dropped;
    std::lock_guard<std::mutex> lock(ds::gDataSource.lock);
    if (ds::gDataSource.object == object) dropped.swap(ds::gDataSource.object);
}

// One triplet of the data-source object; nothing unwinds past it.
TW_UINT16 dispatchTriplet(QLTWAIN_KV582N_180100& object, pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT,
                          TW_UINT16 MSG, TW_MEMREF pData, const std::string& devInfo) {
    TW_UINT16 rc;
    try {
        switch (DG) {
        case DG_CONTROL: rc = object.control(pOrigin, DAT, MSG, pData, devInfo); break;
        case DG_IMAGE: rc = object.image(pOrigin, DAT, MSG, pData, devInfo); break;
        case DG_AUDIO: rc = TWRC_SUCCESS; break;
        default:
            object.setConditionCode(TWCC_BADPROTOCOL);
            rc = TWRC_FAILURE;
            break;
        }
    } catch (const std::bad_alloc&) {
        object.setConditionCode(TWCC_LOWMEMORY);
        rc = TWRC_FAILURE;
    } catch (...) {
        object.setConditionCode(TWCC_BUMMER);
        rc = TWRC_FAILURE;
    }
    return rc;
}

TW_UINT16 entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
    adoptMainThread();
    const std::string devInfo = devInfoPath();

    if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_GET) {
        if (!pData) return failWithoutObject(TWCC_BADVALUE);
        std::lock_guard<std::mutex> lock(gIdentityLock);
        // Without its bundle (the executable alone) the source has no identity to give.
        if (!DSDevInfo_KV582N_180100().getDevIdentity(&gIdentity, static_cast<pTW_IDENTITY>(pData), devInfo))
            return failWithoutObject(TWCC_BUMMER);
        gPendingCondition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    if (DG == DG_CONTROL && DAT == DAT_ENTRYPOINT) return setEntryPoints(MSG, pData);

    std::shared_ptr<QLTWAIN_KV582N_180100> object = currentOrNew();
    // A failure answered without an object is what the next status query reports.
    if (TW_UINT16 pending = gPendingCondition.exchange(TWCC_SUCCESS);
        pending != TWCC_SUCCESS && DG == DG_CONTROL && DAT == DAT_STATUS && object->getConditionCode() == TWCC_SUCCESS)
        object->setConditionCode(pending);
    // While the source's windows have a thread of their own, the triplet runs there; the windows
    // go, and their thread ends, when the source is no longer enabled.
    ds::WindowThread& window = ds::WindowThread::shared();
    if (ds::enablesWithoutHostLoop(DG, DAT, MSG, pData)) window.start();
    TW_UINT16 rc = TWRC_FAILURE;
    bool enabled = false;
    window.perform([&] {
        rc = dispatchTriplet(*object, pOrigin, DG, DAT, MSG, pData, devInfo);
        enabled = object->mCurrentState >= ds::kStateEnabled;
    });
    if (!enabled) window.stop();
    if (rc == TWRC_SUCCESS) object->setConditionCode(TWCC_SUCCESS);
    if (object->getRequiredRelease()) {
        // A failed open releases the object: its condition code stays for the status query.
        if (rc != TWRC_SUCCESS) gPendingCondition = object->getConditionCode();
        releaseIfCurrent(object);
        // The manager's calls hold for one session: it hands them over again before the next open,
        // and may be gone after this close.
        twain_memory::setEntryPoints(nullptr);
    }
    return rc;
}

}  // namespace

extern "C" TW_UINT16 DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
    try {
        return entry(pOrigin, DG, DAT, MSG, pData);
    } catch (...) {
        // Nothing may unwind into the host; here only making the object itself can have failed.
        return TWRC_FAILURE;
    }
}
