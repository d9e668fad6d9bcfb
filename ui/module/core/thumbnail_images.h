// The pieces of the thumbnail images that the benchmarks and tests reach directly.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/module/base/unit_helpers.h"
#include "ui/module/models/crop_info.h"

namespace ui {
class BitmapImageRep;
class Image;
}  // namespace ui

namespace uim {

// The rectangle cut out of the composite, of the rectangle's size: white where it lies outside;
// empty for a rectangle without area.
RGBImage cutFrame(const RGBImage& composite, const SRectDouble& rect);
// An RGB bitmap representation of width x height that takes the samples over; null when they do
// not make one of that size.
std::shared_ptr<ui::BitmapImageRep> bitmapOf(std::int32_t width, std::int32_t height,
                                             std::vector<std::uint8_t>&& bytes);
// The same over a copy of the image's pixels; null without pixels.
std::shared_ptr<ui::BitmapImageRep> bitmapOf(const RGBImage& image);
// A new image (caches dropped) with one RGB bitmap representation holding a copy of the pixels;
// without pixels, none.
std::shared_ptr<ui::Image> thumbnailImage(const RGBImage& pixels);

}  // namespace uim
