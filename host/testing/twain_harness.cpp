/*
 * Drives a TWAIN data source as a host application would, sending every triplet through DSM_Entry.
 * load() comes first: it registers the bundle, opens the manager and has it fill source_, which
 * ds() then names as the destination, while dsm() passes null to address the manager itself.
 * openSource() and closeSource() keep the flag that tells the destructor what is left to close.
 * Callbacks travel the other way, through gHarness into a list under a mutex, since they can
 * arrive on another thread.
 */
#include "host/testing/twain_harness.h"

#include "host/dsm/dsm.h"
#include "platform/ns/run_loop.h"
#include "platform/twain/handles.h"

namespace twain_testing {

namespace {
// The one harness of the process, for the callback (a TWAIN 2 reference is only 32 bits).
TwainHarness* gHarness = nullptr;
}  // namespace

std::string defaultBundlePath() { return std::string(QL_HARNESS_BUNDLE_DIR) + "/twain_source.plugin"; }

std::string modelBundlePath(std::string_view model) {
    return std::string(QL_HARNESS_BUNDLE_DIR) + "/twain_source-" + std::string(model) + ".plugin";
}

// A handle that blockSize() knows points straight at its bytes. Any other is taken for a
// handle-library Handle, a pointer to a pointer, hence the second dereference.
std::vector<unsigned char> handedBytes(TW_HANDLE handle) {
    if (auto size = twain_dsm::blockSize(handle)) {
        const auto* bytes = static_cast<const unsigned char*>(handle);
        return std::vector<unsigned char>(bytes, bytes + *size);
    }
    auto h = static_cast<Handle>(handle);
    const Size size = GetHandleSize(h);
    // MemError() reports on the latest memory call, so it is read right after GetHandleSize() and
    // before the bytes are touched.
    if (MemError() != noErr || !*h) return {};
    return std::vector<unsigned char>(*h, *h + size);
}

void freeHanded(TW_HANDLE handle) {
    if (!handle) return;
    if (twain_dsm::blockSize(handle)) {
        twain_dsm::entryPoints().DSM_MemFree(handle);
        return;
    }
    DisposeHandle(static_cast<Handle>(handle));
}

TwainHarness::TwainHarness(TW_IDENTITY app) : app_(app) {
    gHarness = this;
    ns::MainThread::markMainThread();
    twain_dsm::resetForTesting();
}

TwainHarness::~TwainHarness() {
    // Source before manager, because the manager refuses MSG_CLOSEDSM while a source is open.
    if (sourceOpen_) closeSource();
    if (managerOpen_) dsm(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
    twain_dsm::resetForTesting();
    if (gHarness == this) gHarness = nullptr;
}

bool TwainHarness::load(const std::string& bundlePath, std::string* error) {
    if (!twain_dsm::registerSource(bundlePath, error)) return false;
    if (dsm(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr) != TWRC_SUCCESS) {
        if (error) *error = "the source manager did not open";
        return false;
    }
    // Set before the source is selected, so that the destructor still closes the manager when the
    // selection fails.
    managerOpen_ = true;
    TW_CALLBACK callback{};
    callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&TwainHarness::onCallback);
    dsm(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback);
    if (dsm(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &source_) != TWRC_SUCCESS) {
        if (error) *error = "no source to select";
        return false;
    }
    return true;
}

TW_UINT16 TwainHarness::ds(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    return DSM_Entry(&app_, &source_, DG, DAT, MSG, data);
}

TW_UINT16 TwainHarness::dsm(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    return DSM_Entry(&app_, nullptr, DG, DAT, MSG, data);
}

TW_UINT16 TwainHarness::conditionCode() {
    TW_STATUS status{};
    ds(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
}

// The container belongs to this side throughout: it is made here, filled through the double
// pointer and disposed of whatever the source answers. item is stored as raw 32 bits, already
// packed for its type.
TW_UINT16 TwainHarness::setOneValue(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item) {
    TW_CAPABILITY c{};
    c.Cap = cap;
    c.ConType = TWON_ONEVALUE;
    c.hContainer = NewHandleClear(sizeof(TW_ONEVALUE));
    if (!c.hContainer) return TWRC_FAILURE;
    auto* one = reinterpret_cast<TW_ONEVALUE*>(*static_cast<Handle>(c.hContainer));
    one->ItemType = type;
    one->Item = item;
    const TW_UINT16 rc = ds(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
    DisposeHandle(static_cast<Handle>(c.hContainer));
    return rc;
}

TW_UINT16 TwainHarness::openSource() {
    TW_UINT16 rc = dsm(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_);
    // A refused second open leaves the flag true, since the first one still stands.
    if (rc == TWRC_SUCCESS) sourceOpen_ = true;
    return rc;
}

TW_UINT16 TwainHarness::closeSource() {
    TW_UINT16 rc = dsm(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
    sourceOpen_ = false;
    return rc;
}

bool TwainHarness::runMainThreadUntil(const std::function<bool()>& done, double timeoutSeconds) {
    return ns::RunLoop::main().runUntil(done, timeoutSeconds);
}

void TwainHarness::turnMainThread() { ns::RunLoop::main().runOnce(0); }

std::vector<HarnessCallback> TwainHarness::callbacks() const {
    std::lock_guard<std::mutex> lock(callbacksLock_);
    return callbacks_;
}

// Runs on whichever thread invoked the callback, so the id recorded is the caller's.
TW_UINT16 TwainHarness::onCallback(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16 MSG, TW_MEMREF) {
    TwainHarness* self = gHarness;
    if (!self) return TWRC_FAILURE;
    std::lock_guard<std::mutex> lock(self->callbacksLock_);
    self->callbacks_.push_back({MSG, std::this_thread::get_id(), ns::currentClock().now()});
    return TWRC_SUCCESS;
}

}  // namespace twain_testing
