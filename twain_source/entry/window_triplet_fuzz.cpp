// libFuzzer over the look at a host's triplet that decides whether the source brings its own window
// loop: the input as DG, DAT, MSG and the host's record that follows them. The answer is yes only
// for an enable that brings its record.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "twain_source/entry/ds_window_thread.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHead = sizeof(TW_UINT32) + 2 * sizeof(TW_UINT16);
    if (size < kHead) return 0;
    TW_UINT32 DG;
    TW_UINT16 DAT, MSG;
    std::memcpy(&DG, data, sizeof DG);
    std::memcpy(&DAT, data + 4, sizeof DAT);
    std::memcpy(&MSG, data + 6, sizeof MSG);
    // The host's record: what follows, made up to a whole record as TWAIN has the host pass it.
    std::vector<std::uint8_t> record(data + kHead, data + size);
    record.resize(std::max(record.size(), sizeof(TW_USERINTERFACE)));
    const bool enables = ds::enablesWithoutHostLoop(DG, DAT, MSG, record.data());
    if (enables && (DG != DG_CONTROL || DAT != DAT_USERINTERFACE || MSG != MSG_ENABLEDS)) std::abort();
    if (ds::enablesWithoutHostLoop(DG, DAT, MSG, nullptr)) std::abort();
    return 0;
}
