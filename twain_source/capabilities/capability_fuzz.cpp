// libFuzzer over capability containers as a host hands them to DS_Entry. Seven bytes pick the
// source's state, the message, the capability (an index into what the source lists, or any id) and
// the container type; the rest is the container's bytes. The host's container must come back byte for byte as
// it went in; whatever the source builds is the host's to free.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "twain_source/entry/ds_entry.h"
#include "twain_source/entry/ds_states.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/testing/ds_entry_testing.h"

namespace {

const std::int16_t kStates[] = {ds::kStateLoaded, ds::kStateOpen, ds::kStateEnabled, ds::kStateXferReady,
                                ds::kStateTransferring};
const TW_UINT16 kMessages[] = {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET, MSG_QUERYSUPPORT};
const TW_UINT16 kContainers[] = {TWON_ARRAY, TWON_ENUMERATION, TWON_ONEVALUE, TWON_RANGE};

TW_IDENTITY hostIdentity() {
    TW_IDENTITY id{};
    id.Id = 1;
    std::strcpy(reinterpret_cast<char*>(id.ProductName), "Fuzz Host");
    return id;
}

// The capabilities the source lists when open, read once.
const std::vector<TW_UINT16>& listedCapabilities() {
    static const std::vector<TW_UINT16> ids = [] {
        std::vector<TW_UINT16> out;
        auto object = std::make_shared<QLTWAIN_KV582N_180100>();
        object->mCurrentState = ds::kStateOpen;
        ds::testing::installDataSource(object);
        TW_IDENTITY app = hostIdentity();
        TW_CAPABILITY cap{CAP_SUPPORTEDCAPS, 0, nullptr};
        if (DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap) == TWRC_SUCCESS && cap.hContainer) {
            const Size size = GetHandleSize(static_cast<Handle>(cap.hContainer));
            // An array: item type (2), count (4), then 16-bit ids.
            std::uint32_t count = 0;
            if (size >= 6) std::memcpy(&count, *static_cast<Handle>(cap.hContainer) + 2, 4);
            for (std::uint32_t i = 0; i < count && 6 + 2 * (i + 1) <= static_cast<std::uint64_t>(size); ++i) {
                TW_UINT16 id;
                std::memcpy(&id, *static_cast<Handle>(cap.hContainer) + 6 + 2 * i, 2);
                out.push_back(id);
            }
        }
        if (cap.hContainer) DisposeHandle(static_cast<Handle>(cap.hContainer));
        ds::testing::installDataSource(nullptr);
        if (out.empty()) out.push_back(ICAP_XRESOLUTION);
        return out;
    }();
    return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    const auto& ids = listedCapabilities();
    const std::int16_t state = kStates[data[0] % std::size(kStates)];
    const TW_UINT16 msg = data[1] < 240 ? kMessages[data[1] % std::size(kMessages)] : TW_UINT16(data[1] - 240);
    TW_UINT16 capId;  // one the source lists, or any id
    std::memcpy(&capId, data + 3, 2);
    if (data[2] < 200) capId = ids[data[2] % ids.size()];
    const TW_UINT16 conType = data[5] < 250 ? kContainers[data[5] % std::size(kContainers)] : TW_UINT16(data[5]);
    const bool withContainer = !(data[6] & 1);
    const std::uint8_t* bytes = data + 7;
    const std::size_t length = size - 7;

    auto object = std::make_shared<QLTWAIN_KV582N_180100>();
    object->mCurrentState = state;
    ds::testing::installDataSource(object);
    TW_IDENTITY app = hostIdentity();

    Handle host = nullptr;
    if (withContainer && PtrToHand(bytes, &host, static_cast<long>(length)) != noErr) host = nullptr;
    TW_CAPABILITY cap{capId, conType, host};
    DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, msg, &cap);

    if (host) {
        // The host's container is its own: never resized, written or freed by the source.
        if (GetHandleSize(host) != static_cast<Size>(length) || (length && std::memcmp(*host, bytes, length) != 0))
            __builtin_trap();
        DisposeHandle(host);
    }
    if (cap.hContainer && cap.hContainer != host) DisposeHandle(static_cast<Handle>(cap.hContainer));
    ds::testing::installDataSource(nullptr);
    return 0;
}
