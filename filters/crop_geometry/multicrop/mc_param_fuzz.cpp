// libFuzzer: the input is a tag-record parameter file. It is handed over as the scan module hands
// a loaded file (at least the header, no shorter than its size field), then one search on a fixed
// 75-dpi preview with two photos and one cut-out of the first entry found.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filters/common/tag_records.h"
#include "filters/crop_geometry/multicrop/mc_core.h"

namespace {

struct Preview {
    MC_IMAGE_INFO info{300, 240, 75, 75, 900, 24, 0, 0};
    std::vector<std::uint8_t> bytes;
    Preview() : bytes(900 * 240, 0xFF) {
        for (int y = 20; y < 120; ++y)
            for (int x = 30; x < 160; ++x) std::memset(&bytes[std::size_t(y) * 900 + x * 3], 90 + (x + y) % 40, 3);
        for (int y = 140; y < 220; ++y)
            for (int x = 170 + (y - 140) / 6; x < 280 + (y - 140) / 6 && x < 300; ++x)
                std::memset(&bytes[std::size_t(y) * 900 + x * 3], 60, 3);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < tag_records::kHeaderSize || tag_records::readU32(data + 8) > size) return 0;
    static const Preview preview;
    // An exact copy, so that a read past the file shows.
    auto* file = static_cast<std::uint8_t*>(std::malloc(size));
    if (!file) return 0;
    std::memcpy(file, data, size);
    mc::initialize(file);
    std::free(file);
    if (!mc::selectSet(75)) return 0;
    // The sweep and the side search run as long as the file asks; bound them so each run is short.
    const mc::MC_PARAMETER& p = mc::store().active;
    for (std::int32_t v : {p.t769, p.t773, p.t774, p.t775, p.t776})
        if (v > 400) return 0;
    MC_SEARCH_RESULT result{};
    if (mc::search(preview.info, preview.bytes.data(), &result) != 0 || result.count == 0) return 0;
    const MC_PICTURE_INFO& crop = result.entry[result.count > 1 ? 1 : 0];
    MC_IMAGE_INFO cut{};
    void* pixels = nullptr;
    // Keep each run small: the cut-out of a huge crop is refused above 1 GiB, not above what a
    // fuzzer wants to allocate.
    const std::int64_t k = mc::store().active.t1 > 0 ? 75 / mc::store().active.t1 : 0;
    const std::int64_t span = std::int64_t(crop.max.x) - crop.min.x + std::int64_t(crop.max.y) - crop.min.y;
    if (k * span > 20000) return 0;
    if (mc::adjust(preview.info, preview.bytes.data(), crop, &cut, &pixels, 2) == 0) std::free(pixels);
    return 0;
}
