// The pieces of the thumbnail images that the benchmarks and tests reach directly.
#pragma once

#include <memory>

#include "ui/module/core/unit_helpers.h"
#include "ui/module/models/crop_info.h"

namespace ui {
class Image;
}

namespace uim {

// The rectangle cut out of the composite, of the rectangle's size: white where it lies outside;
// empty for a rectangle without area.
RGBImage cutFrame(const RGBImage& composite, const SRectDouble& rect);
// A new image (caches dropped) with one RGB bitmap representation holding a copy of the pixels;
// without pixels, none.
std::shared_ptr<ui::Image> thumbnailImage(const RGBImage& pixels);

}  // namespace uim
