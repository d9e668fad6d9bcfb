// DS_Entry: the bundle's one export. It finds the device-information list, answers the identity
// query itself and hands everything else to the one data-source object.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <new>
#include <string>

#include "platform/cf/bundle.h"
#include "platform/ns/run_loop.h"
#include "twain_source/entry/ds_dev_info.h"
#include "twain_source/entry/ds_entry.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ql_twain.h"

namespace ds {

DataSourceReference gDataSource;

}  // namespace ds

namespace {

// The process-wide identity record that the identity query fills.
std::mutex gIdentityLock;
TW_IDENTITY gIdentity{};

// An address inside this image, to find the file it was loaded from.
const char kImageAnchor = 0;

// Hosts that name no main thread get the process's initial thread, which is where a desktop
// host runs its event loop.
void adoptMainThread() {
    if (!ns::MainThread::hasMainThread() && gettid() == getpid()) ns::MainThread::markMainThread();
}

// <bundle>/Contents/Linux/<executable>: the bundle folder, or "" when this image is no bundle's.
std::string ownBundlePath() {
    Dl_info info{};
    if (dladdr(&kImageAnchor, &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    std::filesystem::path file = std::filesystem::canonical(info.dli_fname, ec);
    if (ec) return {};
    std::filesystem::path executableFolder = file.parent_path();
    std::filesystem::path contents = executableFolder.parent_path();
    if (executableFolder.filename() != "Linux" || contents.filename() != "Contents") return {};
    return contents.parent_path().string();
}

void registerOwnBundle() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::string path = ownBundlePath();
        if (path.empty()) return;
        if (auto bundle = cf::Bundle::open(path)) cf::Bundle::registerBundle(bundle);
    });
}

// The device-information list of the bundle that holds the source's identifier; "" when absent.
std::string devInfoPath() {
    registerOwnBundle();
    auto bundle = cf::Bundle::bundleWithIdentifier(ds::kTWAINID);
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

TW_UINT16 entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
    adoptMainThread();
    const std::string devInfo = devInfoPath();

    if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_GET) {
        std::lock_guard<std::mutex> lock(gIdentityLock);
        DSDevInfo_KV582N_180100().getDevIdentity(&gIdentity, static_cast<pTW_IDENTITY>(pData), devInfo);
        return TWRC_SUCCESS;
    }

    std::shared_ptr<QLTWAIN_KV582N_180100> object = currentOrNew();
    TW_UINT16 rc;
    try {
        switch (DG) {
        case DG_CONTROL:
            rc = object->control(pOrigin, DAT, MSG, pData, devInfo);
            break;
        case DG_IMAGE:
            rc = object->image(pOrigin, DAT, MSG, pData, devInfo);
            break;
        case DG_AUDIO:
            rc = TWRC_SUCCESS;
            break;
        default:
            object->setConditionCode(TWCC_BADPROTOCOL);
            rc = TWRC_FAILURE;
            break;
        }
    } catch (const std::bad_alloc&) {
        object->setConditionCode(TWCC_LOWMEMORY);
        rc = TWRC_FAILURE;
    } catch (...) {
        object->setConditionCode(TWCC_BUMMER);
        rc = TWRC_FAILURE;
    }
    if (rc == TWRC_SUCCESS) object->setConditionCode(TWCC_SUCCESS);
    if (object->getRequiredRelease()) releaseIfCurrent(object);
    return rc;
}

}  // namespace

extern "C" TW_UINT16 DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                              TW_MEMREF pData) {
    try {
        return entry(pOrigin, DG, DAT, MSG, pData);
    } catch (...) {
        // Nothing may unwind into the host; here only making the object itself can have failed.
        return TWRC_FAILURE;
    }
}
