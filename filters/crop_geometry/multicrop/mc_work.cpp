// The working image (one luminance/chroma pixel per block of the preview) and the foreground mask.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "filters/crop_geometry/multicrop/mc_core.h"

namespace mc {

// Answers 0 for any depth not listed, such as 32, and makeWorkImage turns that 0 into a refusal.
// 48 bits give 6 bytes: three 16-bit channels.
int pixelBytes(std::int32_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 48: return 6;
    default: return 0;
    }
}

namespace {

// Maps an 8-bit level to a 16-bit one along a 2.2 power curve, so 0 gives 0 and 255 gives 65535.
// Samples that are already 16 bits wide bypass it.
struct Table {
    std::uint16_t t[256];
    Table() {
        for (int i = 0; i < 256; ++i) {
            const double v = 65535.0 * std::pow(i / 255.0, 2.2);
            t[i] = static_cast<std::uint16_t>(std::min(65535.0, std::trunc(v)));
        }
    }
};

// The table is built on the first call and shared afterwards; the language makes that one-time
// initialisation thread-safe.
const Table& linear() {
    static const Table table;
    return table;
}

// Copies the two bytes rather than casting the pointer, because an odd lineBytes can put a sample
// at an odd address. The bytes are taken in the machine's own order.
std::uint16_t u16At(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

// Reduces the preview to about p.t1 pixels per inch: each output pixel stands for a block of fx by
// fy input pixels. Refusals before the allocation leave out untouched.
bool makeWorkImage(const MC_PARAMETER& p, const MC_IMAGE_INFO& info, const void* pixels, WorkImage* out) {
    const int pb = pixelBytes(info.bitsPerPixel);
    if (pb == 0 || !pixels || p.t1 <= 0 || info.width <= 0 || info.height <= 0) return false;
    // A factor of 0 (a resolution below the working one) or rows shorter than their pixels would
    // read outside the image.
    const int fx = info.resolution_x / p.t1, fy = info.resolution_y / p.t1;
    if (fx <= 0 || fy <= 0) return false;
    // Computed in 64 bits, since width times pixel size could overflow an int for a very large
    // width.
    if (std::int64_t(info.lineBytes) < std::int64_t(info.width) * pb) return false;
    // Whole blocks only: at 600 dpi with t1 = 75 the factor is 8, and a remainder of up to 7
    // columns or rows at the right and bottom is dropped.
    const int w = info.width / fx, h = info.height / fy;
    if (w <= 0 || h <= 0) return false;
    try {
        out->px.assign(std::size_t(w) * std::size_t(h), Pixel48{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    out->width = w;
    out->height = h;
    const auto* src = static_cast<const std::uint8_t*>(pixels);
    const std::uint16_t* T = linear().t;
    const int channels = (pb == 3 || pb == 6) ? 3 : 1;
    const bool wide = pb == 2 || pb == 6;
    const std::uint64_t block = std::uint64_t(fx) * std::uint64_t(fy);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t rgb[3] = {0, 0, 0};
            const std::uint8_t* first =
                src + std::size_t(fy) * y * std::size_t(info.lineBytes) + std::size_t(fx) * x * pb;
            // With t2 equal to 1, a wide image is sampled at the first pixel of each block instead
            // of averaged. 8-bit channels are averaged whatever t2 says.
            if (wide && fx * fy > 1 && p.t2 == 1) {
                for (int c = 0; c < channels; ++c) rgb[c] = u16At(first + 2 * c);
            } else {
                std::uint64_t sum[3] = {0, 0, 0};
                for (int by = 0; by < fy; ++by) {
                    const std::uint8_t* row = first + std::size_t(by) * std::size_t(info.lineBytes);
                    for (int bx = 0; bx < fx; ++bx) {
                        const std::uint8_t* q = row + std::size_t(bx) * pb;
                        for (int c = 0; c < channels; ++c) sum[c] += wide ? u16At(q + 2 * c) : q[c];
                    }
                }
                for (int c = 0; c < channels; ++c) {
                    // The mean is taken on the raw levels and converted afterwards. For 8-bit
                    // channels it can't exceed 255, so it is a valid table index.
                    const std::uint32_t mean = static_cast<std::uint32_t>(sum[c] / block);
                    rgb[c] = wide ? mean : T[mean];
                }
            }
            if (channels == 1) rgb[1] = rgb[2] = rgb[0];
            Pixel48& o = out->at(x, y);
            // Weights of 3, 6 and 1 tenths keep white at 65535; pure red gives 3 * 65535 / 10 =
            // 19660. c[0] stays 0 from the assign.
            o.c[1] = static_cast<std::uint16_t>((3 * rgb[0] + 6 * rgb[1] + rgb[2]) / 10);
            // Chroma is the spread between the largest and smallest channel, so greys and
            // single-channel images give 0.
            o.c[2] =
                static_cast<std::uint16_t>(std::max({rgb[0], rgb[1], rgb[2]}) - std::min({rgb[0], rgb[1], rgb[2]}));
        }
    }
    return true;
}

// Works in passes over the mask's own channels: c[0] holds edge strength, c[2] the edge runs, c[1]
// the runs with gaps closed. The last pass overwrites c[2] with the final foreground, 65535 or 0.
bool makeMask(const MC_PARAMETER& p, const WorkImage& work, WorkImage* mask) {
    const int w = work.width, h = work.height;
    // The edge strength reads every neighbour: margins of 0 would leave the image.
    if (p.t263 < 1 || p.t264 < 1 || p.t265 < 1 || p.t266 < 1) return false;
    try {
        mask->px.assign(std::size_t(w) * std::size_t(h), Pixel48{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    mask->width = w;
    mask->height = h;
    // Margins that together exceed the image make the ranges empty, which leaves the mask at 0.
    const int y0 = p.t263, y1 = h - p.t264 - 1, x0 = p.t265, x1 = w - p.t266 - 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Eight neighbours minus eight times the centre: a flat area gives 0, and a pixel 200
            // darker than its neighbours gives 1600. Pixels brighter than their surroundings go
            // negative and clamp to 0.
            std::int64_t s = -8 * std::int64_t(work.at(x, y).c[1]);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx || dy) s += work.at(x + dx, y + dy).c[1];
            mask->at(x, y).c[0] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(s, 0, 65535));
        }
    auto strength = [&](int x, int y) { return std::int32_t(mask->at(x, y).c[0]); };
    for (int y = y0; y <= y1; ++y) {
        int x = 0;
        while (x < w) {
            if (strength(x, y) <= p.t257) {
                ++x;
                continue;
            }
            int xe = x;
            while (xe < w && strength(xe, y) >= p.t257) mask->at(xe++, y).c[2] = 65535;
            // A run above t257 must be at least t262 long before it may spread into neighbours
            // that only exceed t258.
            if (xe - x >= p.t262) {
                int xs = x;
                while (xs >= 1 && strength(xs, y) > p.t258) --xs;
                while (xe < w - 1 && strength(xe, y) > p.t258) ++xe;
                for (int i = xs + 1; i <= xe - 2; ++i) mask->at(i, y).c[2] = 65535;
                x = std::max(xe, xs + 2);
            } else {
                ++x;
            }
        }
    }
    for (int x = x0; x <= x1; ++x) {
        int y = 0;
        while (y < h) {
            if (strength(x, y) <= p.t257) {
                ++y;
                continue;
            }
            // Unlike the row pass, this one marks nothing until the run is long enough. With t257
            // = 3000, t258 = 1000 and t262 = 3, strengths 0, 1500, 4000, 4000, 4000, 1500, 0 mark
            // the middle five.
            int ye = y + 1;
            while (ye < h && strength(x, ye) > p.t257) ++ye;
            if (ye - y >= p.t262) {
                int ys = y;
                while (ys >= 1 && strength(x, ys) > p.t258) --ys;
                int ye2 = ye;
                while (ye2 < h - 1 && strength(x, ye2) > p.t258) ++ye2;
                for (int i = ys + 1; i <= ye2 - 1; ++i) mask->at(x, i).c[2] = 65535;
                y = std::max(ys + 1, ye2) + 1;
            } else {
                ++y;
            }
        }
    }
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const int n = (mask->at(x - 1, y).c[2] != 0) + (mask->at(x + 1, y).c[2] != 0) +
                          (mask->at(x, y - 1).c[2] != 0) + (mask->at(x, y + 1).c[2] != 0);
            // Reads c[2] and writes c[1], so pixels filled here don't count as neighbours for the
            // next ones.
            mask->at(x, y).c[1] = n >= 2 ? 65535 : mask->at(x, y).c[2];
        }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Pixel48& wp = work.at(x, y);
            Pixel48& m = mask->at(x, y);
            // Foreground is what is dark enough, coloured enough or on an edge; one of the three
            // suffices.
            m.c[2] = (wp.c[1] <= p.t259 || wp.c[2] >= p.t260 || m.c[1] != 0) ? 65535 : 0;
        }
    return true;
}

}  // namespace mc
