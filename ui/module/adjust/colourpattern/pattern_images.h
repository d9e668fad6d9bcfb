// The picture arithmetic of the colour pattern picker, free of windows: the base image taken from a
// crop's corrected image, the size it is reduced to and the rotation its samples are shown with.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/module/models/crop_info.h"

namespace colourpattern {

// The longest side of a reduced base image.
inline constexpr std::int32_t kReducedSide = 100;
// A base image larger than this (in pixels) is not taken: a crop's corrected image is a preview.
inline constexpr std::int64_t kMaxBasePixels = std::int64_t{1} << 26;

// The base image of size rect (its width and height, stored whole; negative or NaN sides count as
// 0) with the part of image that lies in it copied from the top-left corner and the rest zero.
// None when the size has no area, exceeds kMaxBasePixels or there is no image data.
std::unique_ptr<uim::RGBImage> baseImage(const SRectDouble& rect, const uim::RGBImage* image);

struct PixelSize {
    std::int32_t width = 0, height = 0;
    bool operator==(const PixelSize&) const = default;
};
// The size of w x h reduced to at most kReducedSide on the long side, each side at least 1; the
// size itself when it is no larger (it is never enlarged).
PixelSize reducedSize(std::int32_t w, std::int32_t h);

// The crop's rotation step as degrees: 1 gives 90, 2 gives 180, 3 gives 270, anything else 0.
std::int32_t rotationDegrees(std::int32_t step);

}  // namespace colourpattern
