/*
 * Reads pixels through PixelRows, a borrowed description of a bitmap's memory, and produces either
 * a magnified block or a mean colour. BitmapReader supplies the rows of a UI image, in place or
 * from a converted copy it holds, and the free rowsOf supplies those of a crop buffer. For the
 * mean, rectToArea first maps a view rectangle to pixels, and areaAverage cuts that area to the
 * image before summing. PixelRows owns nothing, so the image, buffer or reader behind it must
 * outlive its use.
 */
#include "ui/module/advanced/tools/readout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/image.h"
#include "ui/module/models/crop_info.h"

namespace uim::adv::tools {

void magnifierBlock(const PixelRows& rows, std::int32_t cx, std::int32_t cy, std::uint8_t* out) {
    // Cleared before the first return, so out must have room for kZoomBytes even when nothing is
    // copied.
    std::memset(out, 0, kZoomBytes);
    if (!rows.valid()) return;
    // The columns of the block inside the image, the same for every row.
    const std::int64_t left = std::int64_t(cx) - kZoomHalf;
    // With cx = 3 the block starts at left = -7, so first = 0, skip = 21 bytes and, in a wide
    // image, last = 13 and count = 14. The 64-bit type keeps cx - 10 from overflowing near the
    // int32 limits.
    const std::int64_t first = std::max<std::int64_t>(left, 0);
    const std::int64_t last = std::min<std::int64_t>(left + kZoomSide - 1, rows.width - 1);
    if (first > last) return;
    const std::size_t skip = std::size_t(first - left) * 3;
    const std::size_t count = std::size_t(last - first + 1);
    // The 21 rows lie a whole row apart: ask for all of them first, so that their misses overlap.
    for (int i = 0; i < kZoomSide; ++i) {
        const std::int64_t sy = std::int64_t(cy) - kZoomHalf + i;
        if (sy < 0 || sy >= rows.height) continue;
        const std::uint8_t* src =
            rows.data + std::size_t(sy) * rows.bytesPerRow + std::size_t(first) * rows.bytesPerPixel;
        __builtin_prefetch(src);
        // A row's part is up to 84 bytes long, so its last byte can lie in another cache line than
        // its first.
        __builtin_prefetch(src + (count * rows.bytesPerPixel - 1));
    }
    for (int i = 0; i < kZoomSide; ++i) {
        const std::int64_t sy = std::int64_t(cy) - kZoomHalf + i;
        if (sy < 0 || sy >= rows.height) continue;
        const std::uint8_t* src =
            rows.data + std::size_t(sy) * rows.bytesPerRow + std::size_t(first) * rows.bytesPerPixel;
        std::uint8_t* dst = out + std::size_t(i) * kZoomRowBytes + skip;
        if (rows.bytesPerPixel == 3) {
            std::memcpy(dst, src, count * 3);
        } else {
            for (std::size_t k = 0; k < count; ++k, src += 4, dst += 3) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
            }
        }
    }
}

// The result points into the image or into mConverted. The reader holds the image only weakly, so
// the caller keeps it alive, and a later call that converts or drops ends the use of converted
// rows.
PixelRows BitmapReader::rowsOf(const std::shared_ptr<ui::Image>& image) {
    const ui::BitmapImageRep* rep = image ? image->bestRepresentation() : nullptr;
    if (!rep || rep->pixelsWide() <= 0 || rep->pixelsHigh() <= 0) {
        drop();
        return {};
    }
    const int spp = rep->samplesPerPixel();
    const int bps = rep->bitsPerSample();
    const std::uint8_t* data = rep->bitmapData();
    const std::size_t bpr = std::size_t(rep->bytesPerRow());
    const std::size_t w = std::size_t(rep->pixelsWide()), h = std::size_t(rep->pixelsHigh());
    if (!data || rep->byteCount() < bpr * h) {
        drop();
        return {};
    }
    // 8-bit colour: read in place, nothing kept but the image it belongs to.
    if (bps == 8 && (spp == 3 || spp == 4)) {
        // Frees a copy left from an earlier image; mImage is set again afterwards because
        // expired() depends on it.
        drop();
        mImage = image;
        return {data, rep->pixelsWide(), rep->pixelsHigh(), bpr, spp};
    }
    // Neither owner ordered before the other means the same control block, compared without
    // locking the weak pointer. Since mImage keeps that block allocated, a new image at a reused
    // address is not mistaken for the old one.
    if (!mImage.owner_before(image) && !image.owner_before(mImage) && !mImage.expired() && mRep == rep && mRows.data)
        return mRows;
    // Gray and 16-bit samples: the high byte of each sample (stored big-endian), gray spread over
    // the three channels.
    const int step = bps / 8;
    // A row must hold all its samples before the loop walks it: 100 pixels of 16-bit RGB need 100
    // * 3 * 2 = 600 bytes.
    if ((bps != 8 && bps != 16) || spp < 1 || spp > 4 || bpr < w * std::size_t(spp * step)) {
        drop();
        return {};
    }
    mConverted.assign(w * h * 3, 0);
    for (std::size_t yy = 0; yy < h; ++yy) {
        const std::uint8_t* s = data + yy * bpr;
        std::uint8_t* d = mConverted.data() + yy * w * 3;
        for (std::size_t xx = 0; xx < w; ++xx, s += spp * step, d += 3) {
            if (spp >= 3) {
                // For 16-bit samples step is 2, so bytes 0, 2 and 4 are taken.
                d[0] = s[0], d[1] = s[step], d[2] = s[2 * step];
            } else {
                d[0] = d[1] = d[2] = s[0];
            }
        }
    }
    ++mConversions;
    mImage = image;
    mRep = rep;
    mRows = {mConverted.data(), rep->pixelsWide(), rep->pixelsHigh(), w * 3, 3};
    return mRows;
}

void BitmapReader::drop() {
    mImage.reset();
    mRep = nullptr;
    mConverted.clear();
    mConverted.shrink_to_fit();
    // Must be emptied along with mConverted, which it points into; a null data also makes the
    // reuse test in rowsOf fail.
    mRows = {};
}

// The view's y runs up and the image's rows run down, so the top edge is h - (r.y + r.height). A
// view of 200 x 100 on an image of 400 x 200 turns the rectangle (10, 20, 30, 40) into x0 = 20, y0
// = 80, nx = 60, ny = 80.
std::optional<PixelArea> rectToArea(const SRectDouble& r, double w, double h, std::int32_t cw, std::int32_t ch) {
    if (!(w > 0) || !(h > 0) || cw <= 0 || ch <= 0) return std::nullopt;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height) ||
        !std::isfinite(w) || !std::isfinite(h))
        return std::nullopt;
    const auto toInt = [](double v) {
        v = std::floor(v);
        // Limits are tested before the cast, because converting a double outside the int32 range
        // is undefined; finite inputs can still overflow to infinity in the products.
        return v <= -2147483648.0 ? INT32_MIN : v >= 2147483647.0 ? INT32_MAX : static_cast<std::int32_t>(v);
    };
    PixelArea a;
    a.x0 = std::max(0, toInt(r.x * cw / w));
    a.y0 = std::max(0, toInt((h - (r.y + r.height)) * ch / h));
    a.nx = toInt(r.width * cw / w);
    a.ny = toInt(r.height * ch / h);
    // A width below one pixel floors to 0 and becomes 1; the start is then held to the last column
    // so that this pixel exists.
    if (a.nx <= 0) a.nx = 1, a.x0 = std::min(a.x0, cw - 1);
    if (a.ny <= 0) a.ny = 1, a.y0 = std::min(a.y0, ch - 1);
    return a;
}

namespace {

// The three channel sums of n packed RGB pixels: 48 byte lanes (16 pixels) at a time, so that
// the loop is vectorised; 32-bit lanes hold one row of up to 16 million pixels.
void sumRow(const std::uint8_t* p, std::size_t n, std::uint64_t sums[3]) {
    // A multiple of 3, so lane j always collects channel j % 3.
    constexpr std::size_t kLanes = 48;
    std::uint32_t acc[kLanes] = {};
    const std::size_t bytes = n * 3;
    std::size_t k = 0;
    for (; k + kLanes <= bytes; k += kLanes)
        for (std::size_t j = 0; j < kLanes; ++j) acc[j] += p[k + j];
    for (std::size_t j = 0; j < kLanes; ++j) sums[j % 3] += acc[j];
    // The pixels left after the last full group: n = 20 gives 60 bytes, 48 summed in lanes and 12,
    // or 4 pixels, here.
    for (; k < bytes; k += 3) sums[0] += p[k], sums[1] += p[k + 1], sums[2] += p[k + 2];
}

}  // namespace

std::optional<RGBMean> areaAverage(const PixelRows& rows, const PixelArea& a) {
    if (!rows.valid() || a.nx <= 0 || a.ny <= 0) return std::nullopt;
    const std::int64_t x0 = std::max<std::int64_t>(a.x0, 0), y0 = std::max<std::int64_t>(a.y0, 0);
    // Ends are exclusive and computed in 64 bits, so x0 + nx cannot overflow. An area with x0 = -2
    // and nx = 5 covers columns 0 to 2.
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(a.x0) + a.nx, rows.width);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(a.y0) + a.ny, rows.height);
    // Past this test at least one pixel is summed, so the division by count is never by zero.
    if (x0 >= x1 || y0 >= y1) return std::nullopt;
    std::uint64_t sums[3] = {0, 0, 0};
    const std::size_t n = std::size_t(x1 - x0);
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::uint8_t* p = rows.data + std::size_t(y) * rows.bytesPerRow + std::size_t(x0) * rows.bytesPerPixel;
        if (rows.bytesPerPixel == 3) {
            sumRow(p, n, sums);
        } else {
            for (std::size_t k = 0; k < n; ++k, p += 4) sums[0] += p[0], sums[1] += p[1], sums[2] += p[2];
        }
    }
    const std::uint64_t count = std::uint64_t(n) * std::uint64_t(y1 - y0);
    return RGBMean{std::int32_t(sums[0] / count), std::int32_t(sums[1] / count), std::int32_t(sums[2] / count)};
}

PixelRows rowsOf(const uim::RGBImage* image) {
    if (!image || !image->isValid()) return {};
    return {image->bytes.data(), image->width, image->height, std::size_t(image->width) * 3, 3};
}

}  // namespace uim::adv::tools
