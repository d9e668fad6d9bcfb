/*
 * Copies the top-left pixels of a crop's image into a picture of the rectangle's size, works out a
 * proportional reduction and turns rotation steps into degrees, without any shared state.
 */
#include "ui/module/adjust/colourpattern/pattern_images.h"

#include <algorithm>
#include <cstring>

#include "ui/module/base/unit_helpers.h"

namespace colourpattern {

std::unique_ptr<uim::RGBImage> baseImage(const SRectDouble& rect, const uim::RGBImage* image) {
    const std::int32_t w = std::max(0, toInt32(rect.width));
    const std::int32_t h = std::max(0, toInt32(rect.height));
    // The product is taken in 64 bits, so two large sides cannot overflow before the limit is
    // tested.
    if (w == 0 || h == 0 || static_cast<std::int64_t>(w) * h > kMaxBasePixels) return nullptr;
    if (!image || !image->isValid()) return nullptr;
    auto base = std::make_unique<uim::RGBImage>(w, h);
    // The rectangle and the crop's buffer need not agree: only what both cover is copied.
    const std::size_t row = static_cast<std::size_t>(std::min(w, image->width)) * 3;
    const std::int32_t rows = std::min(h, image->height);
    for (std::int32_t y = 0; y < rows; ++y) {
        std::memcpy(base->bytes.data() + static_cast<std::size_t>(y) * w * 3,
                    image->bytes.data() + static_cast<std::size_t>(y) * image->width * 3, row);
    }
    return base;
}

PixelSize reducedSize(std::int32_t w, std::int32_t h) {
    if (w <= 0 || h <= 0) return {std::max(w, 0), std::max(h, 0)};
    std::int64_t tw = kReducedSide, th = kReducedSide;
    if (w < h) {
        // The short side is rounded down: 300 x 400 gives 300 * 100 / 400 = 75.
        tw = static_cast<std::int64_t>(w) * kReducedSide / h;
    } else {
        th = static_cast<std::int64_t>(h) * kReducedSide / w;
    }
    // A thin strip keeps a row (or column): 1000 x 5 becomes 100 x 1, not 100 x 0.
    tw = std::max<std::int64_t>(tw, 1);
    th = std::max<std::int64_t>(th, 1);
    // A small picture would have been scaled up: 50 x 80 gives 62 x 100 above, both sides fit into
    // that, and 50 x 80 is returned.
    if (w <= tw && h <= th) return {w, h};
    return {static_cast<std::int32_t>(tw), static_cast<std::int32_t>(th)};
}

std::int32_t rotationDegrees(std::int32_t step) {
    switch (step) {
    case 1: return 90;
    case 2: return 180;
    case 3: return 270;
    default: return 0;
    }
}

}  // namespace colourpattern
