// libFuzzer over VXMLoadAnalysisState: the input cut or zero-padded to the image's size, loaded,
// then saved into a buffer of exactly that size. Run by hand (engine/data/FORMAT.md).
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/vxm_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One context for the whole run: a load resets it first, and building one costs more than
    // the load.
    static VXMHandle handle{VXMCreate(nullptr), 0};
    static std::vector<uint8_t> image(vxm::kVXMStateBytes);
    static std::vector<uint8_t> saved(vxm::kVXMStateBytes);
    if (!handle.context) return 0;
    const size_t used = size < image.size() ? size : image.size();
    std::memcpy(image.data(), data, used);
    std::memset(image.data() + used, 0, image.size() - used);

    handle.error = 0;
    VXMLoadAnalysisState(&handle, image.data());
    const uint32_t loadError = handle.error;
    if (loadError != 0 && loadError != 3) __builtin_trap();
    VXMSaveAnalysisStateSized(&handle, saved.data(), saved.size());
    if (handle.error != loadError) __builtin_trap();
    // A refused image leaves a reset context: nothing of it is saved again.
    if (loadError == 3) {
        uint32_t faces;
        std::memcpy(&faces, saved.data(), 4);
        if (faces != 0) __builtin_trap();
    }
    return 0;
}
