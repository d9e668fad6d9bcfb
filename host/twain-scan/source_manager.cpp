/*
 * Sends TWAIN calls through one entry point, the linked-in DSM_Entry until useManagerLibrary()
 * replaces it, and handles the memory that passes between application and source. Choose the
 * library first, since gEntry and gLibrary have no lock, then open the manager and call
 * takeManagerMemory() before handles are exchanged. Messages cross threads through a locked queue,
 * filled by the callback and emptied by takeManagerMessage().
 */
#include "host/twain-scan/source_manager.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>

#include "host/dsm/dsm.h"
#include "platform/ns/run_loop.h"
#include "platform/twain/twain_memory.h"

namespace twain_scan {
namespace {

DSMENTRYPROC gEntry = &DSM_Entry;
bool gLibrary = false;

std::mutex gMessagesLock;
std::deque<TW_UINT16> gMessages;

double fromFix32(TW_UINT32 item) {
    TW_FIX32 f;
    // Copying the bytes reinterprets the item without breaking aliasing rules. Whole is signed and
    // Frac only adds: -0.25 is Whole -1 with Frac 49152, that is -1 + 0.75.
    std::memcpy(&f, &item, sizeof f);
    return f.Whole + f.Frac / 65536.0;
}

}  // namespace

bool useManagerLibrary(const std::string& path, std::string* why) {
    // RTLD_NOW makes unresolved symbols fail here, where the reason can be reported; RTLD_NODELETE
    // keeps the code mapped for as long as gEntry may point into it.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        const char* error = dlerror();
        if (why) *why = error ? error : "cannot load " + path;
        return false;
    }
    auto entry = reinterpret_cast<DSMENTRYPROC>(dlsym(library, "DSM_Entry"));
    // On failure gEntry is untouched, so calls keep going to the entry point used before.
    if (!entry) {
        if (why) *why = "no DSM_Entry in " + path;
        return false;
    }
    gEntry = entry;
    gLibrary = true;
    return true;
}

bool usingManagerLibrary() { return gLibrary; }

TW_UINT16 callManager(pTW_IDENTITY origin, pTW_IDENTITY destination, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                      TW_MEMREF data) {
    return gEntry(origin, destination, DG, DAT, MSG, data);
}

void takeManagerMemory(TW_IDENTITY& app) {
    // A TWAIN 2 manager sets this flag in the identity while it opens, so testing it earlier would
    // skip the memory calls.
    if (!(app.SupportedGroups & DF_DSM2)) return;
    TW_ENTRYPOINT points{};
    points.Size = sizeof points;
    if (callManager(&app, nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &points) == TWRC_SUCCESS)
        twain_memory::setEntryPoints(&points);
}

TW_UINT16 onManagerCallback(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF) {
    if (DG != DG_CONTROL || DAT != DAT_NULL) return TWRC_FAILURE;
    {
        // The message is queued and the lock released before the main loop is woken, so the loop
        // finds it without waiting on this thread.
        std::lock_guard<std::mutex> guard(gMessagesLock);
        gMessages.push_back(MSG);
    }
    // A message from a thread of the source: the main loop looks at the queue again.
    ns::RunLoop::main().perform([] {});
    return TWRC_SUCCESS;
}

std::optional<TW_UINT16> takeManagerMessage() {
    std::lock_guard<std::mutex> guard(gMessagesLock);
    if (gMessages.empty()) return std::nullopt;
    const TW_UINT16 message = gMessages.front();
    gMessages.pop_front();
    return message;
}

TW_HANDLE newOneValue(TW_UINT16 type, TW_UINT32 item) {
    TW_HANDLE handle = twain_memory::allocate(sizeof(TW_ONEVALUE));
    auto* one = static_cast<TW_ONEVALUE*>(twain_memory::lock(handle));
    if (!one) {
        twain_memory::free(handle);
        return nullptr;
    }
    one->ItemType = type;
    one->Item = item;
    twain_memory::unlock(handle);
    return handle;
}

std::optional<double> readOneValue(TW_UINT16 conType, TW_HANDLE container) {
    std::optional<double> value;
    const auto size = twain_memory::knownSize(container);
    const auto* one = static_cast<const TW_ONEVALUE*>(twain_memory::lock(container));
    // A known size must cover the whole struct before its fields are read; with no known size, the
    // container type alone decides.
    if (one && conType == TWON_ONEVALUE && (!size || *size >= sizeof(TW_ONEVALUE)))
        value = one->ItemType == TWTY_FIX32 ? fromFix32(one->Item) : static_cast<double>(one->Item);
    twain_memory::unlock(container);
    twain_memory::free(container);
    return value;
}

NativeImage::NativeImage(TW_HANDLE image) : image_(image) {
    // The manager's memory has no size to ask: the bitmap's header says how much there is.
    std::optional<std::size_t> size = twain_memory::knownSize(image);
    // Only the linked-in manager can answer blockSize(), so it is not asked about a handle from a
    // loaded library.
    if (!size && !usingManagerLibrary()) size = twain_dsm::blockSize(image);
    bytes_ = static_cast<const std::uint8_t*>(twain_memory::lock(image));
    problem_ = bytes_ ? twain_dib::readFormat(bytes_, size.value_or(SIZE_MAX), format_)
                      : std::string("the source handed over no image");
}

// bytes_ points into the locked handle, so rows must be read before this runs.
NativeImage::~NativeImage() {
    twain_memory::unlock(image_);
    twain_memory::free(image_);
}

void NativeImage::row(std::uint32_t y, std::uint8_t* into) const {
    twain_dib::getRow(format_, bytes_, static_cast<std::int32_t>(y), into);
}

}  // namespace twain_scan
