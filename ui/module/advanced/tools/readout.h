// The arithmetic of the pixel read-out and of the eyedropper, free of views and dialogs: a point
// of a turned and mirrored view to a pixel of the crop's image, the 21 x 21 magnified block read
// from packed bitmap rows, and the average of an area of the crop's before-correction pixels.
//
// Every function answers "nothing" for an empty image or view instead of dividing by zero or
// indexing before the buffer.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ui/module/base/unit_helpers.h"

namespace ui {
class Image;
class BitmapImageRep;
}  // namespace ui
namespace uim {
struct RGBImage;
}

namespace uim::adv::tools {

inline constexpr int kZoomSide = 21;
inline constexpr int kZoomHalf = kZoomSide / 2;
inline constexpr std::size_t kZoomRowBytes = kZoomSide * 3;
inline constexpr std::size_t kZoomBytes = kZoomRowBytes * kZoomSide;  // 1323

struct PixelIndex {
    std::int32_t x = 0, y = 0;  // column, row from the top
    bool operator==(const PixelIndex&) const = default;
};

// Mirror and quarter turns undone, as the base mode's calcNonConvertedPoint: the point in the
// unturned view, and the unturned view's size (width and height exchanged for turns 1 and 3).
struct Unturned {
    double x, y, w, h;
};
inline Unturned unturn(double w, double h, double x, double y, std::int32_t r, bool m) {
    const double x0 = m ? w - x : x;
    switch (r & 3) {
    case 1: return {y, w - x0, h, w};
    case 2: return {w - x0, h - y, w, h};
    case 3: return {h - y, x0, h, w};
    default: return {x0, y, w, h};
    }
}

// The pixel under (x, y) of a view w x h that shows an image cw x ch turned by r quarter turns
// and mirrored by m. Points on or beyond an edge give the last column or row; nothing for a view
// or an image without area, or a point that is not a number.
// Inline: the read-out runs it on every pointer move.
inline std::optional<PixelIndex> pointToPixel(double w, double h, double x, double y, std::int32_t r, bool m,
                                              std::int32_t cw, std::int32_t ch) {
    // v held to 0 ... last; truncation is the floor for what is left (not negative).
    const auto clampIndex = [](double v, std::int32_t last) {
        if (!(v > 0)) return std::int32_t(0);  // negative, and not a number
        if (v >= double(last)) return last;
        return static_cast<std::int32_t>(v);
    };
    // Not above 0 includes not a number; an infinite side leaves nothing to divide by either.
    if (!(w > 0) || !(h > 0) || cw <= 0 || ch <= 0 || w == HUGE_VAL || h == HUGE_VAL) return std::nullopt;
    if (x != x || y != y) return std::nullopt;
    const Unturned u = unturn(w, h, x, y, r, m);
    return PixelIndex{clampIndex(u.x * cw / u.w, cw - 1), clampIndex((u.h - u.y) * ch / u.h, ch - 1)};
}

// Packed rows of 8-bit red, green, blue samples, 3 or 4 bytes a pixel (the fourth alpha), rows
// from the top, bytesPerRow apart.
struct PixelRows {
    const std::uint8_t* data = nullptr;
    std::int32_t width = 0, height = 0;
    std::size_t bytesPerRow = 0;
    std::int32_t bytesPerPixel = 3;
    bool valid() const {
        return data && width > 0 && height > 0 && (bytesPerPixel == 3 || bytesPerPixel == 4) &&
               bytesPerRow >= std::size_t(width) * std::size_t(bytesPerPixel);
    }
};

// The block of 21 x 21 pixels centred on pixel (cx, cy): 3 bytes each, rows from the top, black
// where the block lies outside the image (all black for rows that are not valid).
void magnifierBlock(const PixelRows& rows, std::int32_t cx, std::int32_t cy, std::uint8_t* out);

// The rows of an image as the read-out reads them: 8-bit RGB and RGBA representations directly
// through their own row length; any other layout (gray, 16-bit samples) converted once to packed
// RGB and kept for as long as the same image and representation are asked for.
class BitmapReader {
public:
    PixelRows rowsOf(const std::shared_ptr<ui::Image>& image);
    // Drops the converted copy (the image was replaced or removed).
    void drop();
    // The image last read is gone.
    bool expired() const { return mImage.expired(); }
    int conversions() const { return mConversions; }

private:
    std::weak_ptr<ui::Image> mImage;
    const ui::BitmapImageRep* mRep = nullptr;
    std::vector<std::uint8_t> mConverted;
    PixelRows mRows;
    int mConversions = 0;
};

// The rectangle of an eyedropper drag in the crop's image: its first pixel and its size, each at
// least one pixel and inside the image. r is the rectangle already turned back into the unturned
// view of size w x h.
struct PixelArea {
    std::int32_t x0 = 0, y0 = 0, nx = 0, ny = 0;
};
std::optional<PixelArea> rectToArea(const SRectDouble& r, double w, double h, std::int32_t cw, std::int32_t ch);

struct RGBMean {
    std::int32_t r = 0, g = 0, b = 0;
    bool operator==(const RGBMean&) const = default;
};
// The truncated mean of the pixels of the area that lie inside the image (sums of 64 bits, divided
// by the number of pixels summed); nothing when none does.
std::optional<RGBMean> areaAverage(const PixelRows& rows, const PixelArea& area);
// The rows of a crop's buffer (3 bytes a pixel, no padding); not valid for an inconsistent buffer.
PixelRows rowsOf(const uim::RGBImage* image);

}  // namespace uim::adv::tools
