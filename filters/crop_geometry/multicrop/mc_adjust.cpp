// The search in order, and the cut-out: the crop resampled upright along its top side.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "filters/crop_geometry/multicrop/mc_core.h"

namespace mc {

// Finds crops in a scan and cuts one out as an upright picture, both using the active parameter
// set, which must be selected beforehand. The search reduces the scan to a working image, masks
// it, labels the foreground, cleans the labels and selects crops from them; the count is zeroed
// first, so an early failure reports none. The cut scales the crop's corners to scan pixels,
// derives a fixed-point step from the top side and resamples along it, optionally halving the
// result. Its buffer comes from malloc and passes to the caller on success.
std::uint32_t search(const MC_IMAGE_INFO& info, const void* pixels, MC_SEARCH_RESULT* result) {
    const MC_PARAMETER& p = store().active;
    result->count = 0;
    WorkImage work, mask;
    if (!makeWorkImage(p, info, pixels, &work)) return kMCNoMemory;
    if (!makeMask(p, work, &mask)) return kMCNoMemory;
    std::vector<std::uint8_t> fg(mask.px.size());
    for (std::size_t i = 0; i < fg.size(); ++i) fg[i] = mask.px[i].c[2] != 0;
    Labels labels;
    Labeling(fg, work.width, work.height, &labels);
    AfterLabelingProcess(p, &labels);
    Selection(p, work, labels, result);
    return kMCOk;
}

namespace {

template <class S>
void resample(const MC_IMAGE_INFO& info, const std::uint8_t* src, int channels, S* out, int W, int H, std::int64_t q0x,
              std::int64_t q0y, std::int64_t dx, std::int64_t dy) {
    constexpr std::int64_t kMid = sizeof(S) == 1 ? 128 : 32768;
    // Positions have 12 fraction bits, so 4096 is one pixel. A negative column step is made one
    // unit shorter, -711 becoming -710, while the row starts below use dx and dy unchanged.
    const std::int64_t stepX = dx >= 0 ? dx : dx + 1, stepY = dy >= 0 ? dy : dy + 1;
    const std::size_t pb = sizeof(S) * std::size_t(channels);
    auto px = [&](std::int64_t x, std::int64_t y, int c) {
        S v;
        std::memcpy(&v, src + std::size_t(y) * std::size_t(info.lineBytes) + std::size_t(x) * pb + sizeof(S) * c,
                    sizeof v);
        return std::int64_t(v);
    };
    for (int r = 0; r < H; ++r) {
        // Each row starts one step further along (-dy, dx), the top side's direction turned by 90
        // degrees. The left side therefore sets only the height, never the slant.
        std::int64_t X = q0x * 4096 - r * dy, Y = q0y * 4096 + r * dx;
        S* row = out + std::size_t(r) * std::size_t(W) * channels;
        for (int col = 0; col < W; ++col, X += stepX, Y += stepY) {
            // The shift rounds down and the mask keeps a positive fraction, also below zero: X =
            // -1 gives ix = -1 and fx = 4095, which the bounds test then rejects.
            const std::int64_t ix = X >> 12, iy = Y >> 12, fx = X & 4095, fy = Y & 4095;
            S* o = row + std::size_t(col) * channels;
            // Interpolation reads the next column and row too, so a position on the last column or
            // row already counts as outside and gets the middle level.
            if (ix < 0 || ix + 1 >= info.width || iy < 0 || iy + 1 >= info.height) {
                for (int c = 0; c < channels; ++c) o[c] = static_cast<S>(kMid);
                continue;
            }
            const std::int64_t g = (fx * fy) >> 12;
            for (int c = 0; c < channels; ++c) {
                const std::int64_t p00 = px(ix, iy, c), p10 = px(ix + 1, iy, c), p01 = px(ix, iy + 1, c),
                                   p11 = px(ix + 1, iy + 1, c);
                // Bilinear blend with weights 4096 - fx - fy + g, fx - g, fy - g and g. None is
                // negative and they add up to 4096, so the value stays between its four neighbours
                // and the cast cannot wrap. With 100 on the left, 200 on the right, fx = 2048 and
                // fy = 0, the result is 150.
                const std::int64_t v =
                    p00 + (((p00 - p10 - p01 + p11) * g - (p00 - p10) * fx - (p00 - p01) * fy) >> 12);
                o[c] = static_cast<S>(v);
            }
        }
    }
}

// Averages 2 x 2 blocks, rounding down: 10, 11, 12 and 14 sum to 47 and give 11. An odd last
// column or row is dropped.
template <class S>
void halve(const S* in, int W, int channels, S* out, int W2, int H2) {
    for (int y = 0; y < H2; ++y)
        for (int x = 0; x < W2; ++x)
            for (int c = 0; c < channels; ++c) {
                auto at = [&](int xx, int yy) { return std::uint32_t(in[(std::size_t(yy) * W + xx) * channels + c]); };
                const std::uint32_t s =
                    at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                out[(std::size_t(y) * W2 + x) * channels + c] = static_cast<S>(s >> 2);
            }
}

constexpr std::uint64_t kCutLimit = 1ull << 30;

}  // namespace

std::uint32_t adjust(const MC_IMAGE_INFO& info, const void* pixels, const MC_PICTURE_INFO& crop, MC_IMAGE_INFO* cut,
                     void** cutPixels, std::uint32_t options) {
    const MC_PARAMETER& p = store().active;
    const int pb = pixelBytes(info.bitsPerPixel);
    if (pb == 0) return kMCBadFormat;
    if (!pixels || info.width < 0 || info.height < 0 || std::int64_t(info.lineBytes) < std::int64_t(info.width) * pb ||
        p.t1 <= 0)
        return kMCNoMemory;
    // Whole scan pixels per crop unit; the t1 check above protects the division. With t1 at 75, a
    // 300-dpi scan gives 4. A resolution below t1 gives 0, which collapses the corners and ends at
    // the zero-length test.
    const std::int64_t k = info.resolution_y / p.t1;
    const std::int64_t q0x = (std::int64_t(crop.p[0].x) - info.offsetX) * k,
                       q0y = (std::int64_t(crop.p[0].y) - info.offsetY) * k;
    const std::int64_t q1x = (std::int64_t(crop.p[1].x) - info.offsetX) * k,
                       q1y = (std::int64_t(crop.p[1].y) - info.offsetY) * k;
    const std::int64_t q3x = (std::int64_t(crop.p[3].x) - info.offsetX) * k,
                       q3y = (std::int64_t(crop.p[3].y) - info.offsetY) * k;
    const double a = std::sqrt(double((q1x - q0x) * (q1x - q0x) + (q1y - q0y) * (q1y - q0y)));
    const double b = std::sqrt(double((q3x - q0x) * (q3x - q0x) + (q3y - q0y) * (q3y - q0y)));
    // A side of length 0 has no direction to step along.
    if (!(a > 0) || !(b > 0)) return kMCNoMemory;
    // The top side's unit direction in 1/4096 pixel, cut toward zero: a side from (0, 0) to (300,
    // 400) has length 500 and gives 2457 and 3276.
    const std::int64_t dx = static_cast<std::int64_t>(std::trunc((q1x - q0x) * 4096.0 / a));
    const std::int64_t dy = static_cast<std::int64_t>(std::trunc((q1y - q0y) * 4096.0 / a));
    const double wd = std::trunc(a + 0.5), hd = std::trunc(b + 0.5);
    // Compared as doubles before the casts, so an oversized crop cannot overflow int. Corners are
    // whole pixels, so a side that is not zero is at least 1 long and neither W nor H is 0.
    if (wd * hd * pb > double(kCutLimit)) return kMCNoMemory;
    const int W = int(wd), H = int(hd);
    const int channels = (pb == 3 || pb == 6) ? 3 : 1;
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(std::size_t(W) * std::size_t(H) * pb));
    if (!buffer) return kMCNoMemory;
    const auto* src = static_cast<const std::uint8_t*>(pixels);
    if (pb == 1 || pb == 3)
        resample(info, src, channels, buffer, W, H, q0x, q0y, dx, dy);
    else
        resample(info, src, channels, reinterpret_cast<std::uint16_t*>(buffer), W, H, q0x, q0y, dx, dy);
    int outW = W, outH = H, rx = info.resolution_x, ry = info.resolution_y;
    if (options & 2) {
        const int W2 = W / 2, H2 = H / 2;
        // A crop one pixel wide or high halves to 0; asking for at least 1 byte keeps a null
        // result meaning failure only.
        auto* half = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(1, std::size_t(W2) * H2 * pb)));
        if (!half) {
            std::free(buffer);
            return kMCNoMemory;
        }
        if (pb == 1 || pb == 3)
            halve(buffer, W, channels, half, W2, H2);
        else
            halve(reinterpret_cast<const std::uint16_t*>(buffer), W, channels, reinterpret_cast<std::uint16_t*>(half),
                  W2, H2);
        std::free(buffer);
        buffer = half;
        outW = W2;
        outH = H2;
        rx /= 2;
        ry /= 2;
    }
    // The outputs are written only once nothing can fail any more. Rows are packed without
    // padding.
    cut->width = outW;
    cut->height = outH;
    cut->bitsPerPixel = info.bitsPerPixel;
    cut->lineBytes = outW * pb;
    cut->resolution_x = rx;
    cut->resolution_y = ry;
    *cutPixels = buffer;
    return kMCOk;
}

}  // namespace mc
