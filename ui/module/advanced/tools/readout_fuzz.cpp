// The read-out's readers of the preview's bitmap (the device's pixels in whatever layout the
// representation has) and of a crop's buffer: a header picks the layout, the rest are the samples
// and the points and rectangles asked for.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ui/image.h"
#include "ui/module/advanced/tools/readout.h"
#include "ui/module/models/crop_info.h"

namespace tools = uim::adv::tools;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    const int w = 1 + data[0] % 64, h = 1 + data[1] % 64;
    const int bps = data[2] & 1 ? 16 : 8, spp = 1 + data[3] % 4, pad = data[4] % 16;
    const std::int32_t turns = data[5] & 3;
    const bool mirror = (data[5] & 4) != 0;
    data += 8, size -= 8;
    const int bpr = w * spp * (bps / 8) + pad;
    std::vector<std::uint8_t> samples(std::size_t(bpr) * h);
    const std::size_t n = std::min(size, samples.size());
    std::memcpy(samples.data(), data, n);
    auto image = ui::Image::withRep(
        std::make_shared<ui::BitmapImageRep>(w, h, bps, spp, spp == 2 || spp == 4, bpr, std::move(samples)));
    tools::BitmapReader reader;
    std::vector<std::uint8_t> block(tools::kZoomBytes);
    uim::RGBImage crop(w, h);
    for (std::size_t k = 0; k < crop.bytes.size() && k < size; ++k) crop.bytes[k] = data[k];
    const tools::PixelRows cropRows = tools::rowsOf(&crop);
    // The points and rectangles: four signed bytes each, in a view a quarter larger than the image.
    for (std::size_t k = n; k + 4 <= size; k += 4) {
        const double x = std::int8_t(data[k]) * 1.25, y = std::int8_t(data[k + 1]) * 1.25;
        const tools::PixelRows rows = reader.rowsOf(image);
        if (const auto at = tools::pointToPixel(w * 1.25, h * 1.25, x, y, turns, mirror, rows.width, rows.height))
            tools::magnifierBlock(rows, at->x, at->y, block.data());
        const SRectDouble r{x, y, std::int8_t(data[k + 2]) * 1.0, std::int8_t(data[k + 3]) * 1.0};
        if (const auto area = tools::rectToArea(r, w * 1.25, h * 1.25, w, h)) tools::areaAverage(cropRows, *area);
    }
    return 0;
}
