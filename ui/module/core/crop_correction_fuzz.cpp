// The answer of "crop_Imageset2" and what is made of it: reply cells of any sizes over a block of
// the bytes given, a corrected-image rectangle and multi-crop corners of any doubles (NaN,
// infinities, far outside), pasted into a composite and masked. Nothing may read or write outside
// the images; a refused answer leaves no image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/module/core/crop_correction.h"
#include "ui/module/core/preview_info.h"

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    template <class T>
    T take() {
        T v{};
        const std::size_t n = std::min(sizeof v, size);
        std::memcpy(&v, data, n);
        data += n;
        size -= n;
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    uim::ReplyCells cells;
    // Sizes as written, over a block of w x h pixels only where the claim is small.
    cells.width = in.take<std::int32_t>() % 300;
    cells.height = in.take<std::int32_t>() % 300;
    const bool honest = in.take<std::uint8_t>() & 1;
    const std::int64_t bytes = uim::rgbBytes(cells.width, cells.height);
    const bool backed = honest && bytes >= 0;
    if (backed) {
        cells.corrected = std::calloc(std::size_t(bytes) + 1, 1);
        std::memcpy(cells.corrected, in.data, std::min<std::size_t>(in.size, std::size_t(bytes)));
    } else {
        // Claims that no block can back: they must be refused.
        cells.width = cells.width < 0 ? cells.width : 70000;
        cells.height = 70000;
        cells.corrected = std::calloc(64, 1);
    }
    uim::CropReply reply = uim::takeReply(cells);
    if (cells.corrected || cells.width != 0) std::abort();
    if (reply.refused == backed || (reply.refused && reply.corrected)) std::abort();
    if (!reply.corrected) return 0;

    const std::int32_t W = 1 + in.take<std::uint8_t>(), H = 1 + in.take<std::uint8_t>();
    uim::RGBImage composite(W, H);
    auto crop = ZEZ1800_CropInfo::init();
    const SRectDouble rect{in.take<double>(), in.take<double>(), in.take<double>(), in.take<double>()};
    SPointDouble corners[4];
    for (SPointDouble& c : corners) c = {in.take<double>(), in.take<double>()};
    crop->setMultiCropCorPoints(corners);
    crop->setcropCorData(std::move(reply.corrected));
    crop->setcropCorRect(rect);
    ZEZ1800_PreviewInfo model;
    model.changeMultiCropMaskdata(*crop, composite);
    model.reMakeCropPrevAndHistData(&composite, &composite, *crop, W, H);
    return 0;
}
