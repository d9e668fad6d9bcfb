/*
 * Loads PNG pictures from an installed data directory as packed RGB, attaches known face boxes,
 * and scores detected quadrangles against them. PhotoSet reads each file through ReadPng and
 * derives tiled and cropped variants. Boxes are in the pixels of their own photo, so every step
 * that moves or scales pixels, Resized included, does the same to the boxes. Judge then reduces
 * each detection to an upright box and matches it by Overlap. No state is kept between calls.
 */
#include "engine/photos/vxm_photos.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vxm::photos {
namespace {

// Where the astronaut's face lies in her 512 x 512 portrait: brow line to chin, cheek to cheek.
constexpr Box kAstronautFace = {172, 70, 276, 180};

// Repeats the photo n times each way, so n * n copies of every face box result. In a 2 x 2 tiling
// of a 512 pixel wide photo, a box starting at x = 172 appears again at 684.
Photo Tile(const Photo& p, int32_t n, const std::string& name) {
    Photo t;
    t.name = name;
    t.width = p.width * n, t.height = p.height * n;
    t.rgb.resize(static_cast<size_t>(t.width) * t.height * 3);
    for (int32_t ty = 0; ty < n; ++ty)
        for (int32_t tx = 0; tx < n; ++tx) {
            for (int32_t y = 0; y < p.height; ++y)
                std::copy_n(
                    &p.rgb[static_cast<size_t>(y) * p.width * 3], static_cast<size_t>(p.width) * 3,
                    &t.rgb[(static_cast<size_t>(ty * p.height + y) * t.width + static_cast<size_t>(tx) * p.width) * 3]);
            for (const Box& b : p.faces)
                t.faces.push_back(
                    {b.x0 + tx * p.width, b.y0 + ty * p.height, b.x1 + tx * p.width, b.y1 + ty * p.height});
        }
    return t;
}

// The rectangle must lie inside `p`, since nothing is clamped here. Boxes are shifted but neither
// clipped nor dropped, so a face outside the crop would keep a box outside the picture.
Photo Crop(const Photo& p, int32_t x0, int32_t y0, int32_t w, int32_t h, const std::string& name) {
    Photo c;
    c.name = name;
    c.width = w, c.height = h;
    c.rgb.resize(static_cast<size_t>(w) * h * 3);
    for (int32_t y = 0; y < h; ++y)
        std::copy_n(&p.rgb[(static_cast<size_t>(y0 + y) * p.width + static_cast<size_t>(x0)) * 3],
                    static_cast<size_t>(w) * 3, &c.rgb[static_cast<size_t>(y) * w * 3]);
    for (const Box& b : p.faces) c.faces.push_back({b.x0 - x0, b.y0 - y0, b.x1 - x0, b.y1 - y0});
    return c;
}

}  // namespace

std::string PhotoDir() { return "/usr/lib/python3/dist-packages/skimage/data"; }

bool PhotosInstalled() { return std::filesystem::exists(PhotoDir() + "/astronaut.png"); }

// On failure `photo` may already have its new size and a resized buffer, so use it only when true
// comes back. Name and faces are left for the caller to set.
bool ReadPng(const std::string& path, Photo& photo) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Must come between the two read calls: the first fills in the file's own format, and both
    // PNG_IMAGE_SIZE and the conversion to 8-bit RGB follow the value set here.
    image.format = PNG_FORMAT_RGB;
    photo.width = static_cast<int32_t>(image.width), photo.height = static_cast<int32_t>(image.height);
    photo.rgb.resize(PNG_IMAGE_SIZE(image));
    // RGB output has no alpha, so transparent pixels are blended onto this black.
    png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, photo.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// Unreadable files are skipped, so the set may be short or empty. Only the astronaut variants
// carry boxes; in the other photos Judge counts every detection as false.
std::vector<Photo> PhotoSet() {
    std::vector<Photo> set;
    Photo astronaut;
    if (ReadPng(PhotoDir() + "/astronaut.png", astronaut)) {
        astronaut.name = "astronaut";
        // Set before the variants are made, because Tile and Crop derive their boxes from these.
        // The crop at (124, 25) turns this one into 48, 45, 152, 155.
        astronaut.faces = {kAstronautFace};
        set.push_back(astronaut);
        set.push_back(Tile(astronaut, 2, "astronaut 2 x 2"));
        set.push_back(Tile(astronaut, 3, "astronaut 3 x 3"));
        set.push_back(Crop(astronaut, 124, 25, 200, 200, "astronaut close"));
    }
    for (const char* name : {"grass", "gravel", "brick", "coffee", "chelsea", "motorcycle_left", "ihc", "page", "text",
                             "color", "phantom", "logo"}) {
        Photo p;
        if (ReadPng(PhotoDir() + "/" + name + ".png", p)) {
            p.name = name;
            set.push_back(std::move(p));
        }
    }
    return set;
}

Photo Resized(const Photo& p, double megapixels) {
    // Pixel count grows with the square of the side, hence the root: 512 x 512 to 1 megapixel
    // gives f = 1.953 and 1000 x 1000.
    const double f = std::sqrt(megapixels * 1e6 / (static_cast<double>(p.width) * p.height));
    Photo r;
    r.name = p.name;
    r.width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(p.width * f)));
    r.height = std::max<int32_t>(1, static_cast<int32_t>(std::lround(p.height * f)));
    r.rgb.resize(static_cast<size_t>(r.width) * r.height * 3);
    const double sx = static_cast<double>(p.width) / r.width, sy = static_cast<double>(p.height) / r.height;
    // Downscaling averages the source pixels of each target pixel; upscaling interpolates.
    const int32_t span = std::max(1, static_cast<int32_t>(std::floor(std::min(sx, sy))));
    for (int32_t y = 0; y < r.height; ++y)
        for (int32_t x = 0; x < r.width; ++x) {
            uint8_t* out = &r.rgb[(static_cast<size_t>(y) * r.width + x) * 3];
            if (span > 1) {
                const int32_t x0 = static_cast<int32_t>(x * sx), y0 = static_cast<int32_t>(y * sy);
                for (int c = 0; c < 3; ++c) {
                    int32_t sum = 0, n = 0;
                    // Blocks are cut off at the right and bottom edges, so n counts the pixels
                    // really read and the mean stays correct there.
                    for (int32_t v = y0; v < std::min(p.height, y0 + span); ++v)
                        for (int32_t u = x0; u < std::min(p.width, x0 + span); ++u, ++n)
                            sum += p.rgb[(static_cast<size_t>(v) * p.width + u) * 3 + c];
                    out[c] = static_cast<uint8_t>(sum / std::max(n, 1));
                }
                continue;
            }
            // Maps pixel centres onto each other. With sx = 0.512, x = 1 gives 0.268, a blend of
            // columns 0 and 1, while x = 0 gives -0.244 and is clamped to 0.
            const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, p.width - 1.0);
            const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, p.height - 1.0);
            const int32_t x0 = static_cast<int32_t>(fx), y0 = static_cast<int32_t>(fy);
            const int32_t x1 = std::min(x0 + 1, p.width - 1), y1 = std::min(y0 + 1, p.height - 1);
            const double ax = fx - x0, ay = fy - y0;
            for (int c = 0; c < 3; ++c) {
                const auto at = [&](int32_t u, int32_t v) {
                    return p.rgb[(static_cast<size_t>(v) * p.width + u) * 3 + c];
                };
                const double top = at(x0, y0) + ax * (at(x1, y0) - at(x0, y0));
                const double bottom = at(x0, y1) + ax * (at(x1, y1) - at(x0, y1));
                out[c] = static_cast<uint8_t>(std::lround(top + ay * (bottom - top)));
            }
        }
    // Taken from the rounded sizes rather than f, so boxes match the real picture.
    const double kx = static_cast<double>(r.width) / p.width, ky = static_cast<double>(r.height) / p.height;
    for (const Box& b : p.faces) r.faces.push_back({b.x0 * kx, b.y0 * ky, b.x1 * kx, b.y1 * ky});
    return r;
}

// Shared area divided by the area of the union: two 10 x 10 boxes 5 apart share 50 of 150, giving
// 0.33. The early return also stops two negative extents from multiplying into a positive area.
double Overlap(const Box& a, const Box& b) {
    const double w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0), h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    if (w <= 0 || h <= 0) return 0;
    const double both = w * h;
    return both / ((a.x1 - a.x0) * (a.y1 - a.y0) + (b.x1 - b.x0) * (b.y1 - b.y0) - both);
}

// Starts inside out so that the first point sets all four sides. A tilted quadrangle gets a larger
// box than itself: a square at 45 degrees doubles in area.
Box BoxOf(const VXMQuadrangle& q) {
    Box b{1e9, 1e9, -1e9, -1e9};
    for (const VXMPoint& p : q.p) {
        b.x0 = std::min<double>(b.x0, p.x), b.y0 = std::min<double>(b.y0, p.y);
        b.x1 = std::max<double>(b.x1, p.x), b.y1 = std::max<double>(b.y1, p.y);
    }
    return b;
}

// Each face takes the first unused detection that overlaps by at least half, not the best one. A
// detection serves one face only, so two hits on a single face count as one found and one false.
// With a count of zero or less, `found` is never read.
Tally Judge(const Photo& photo, const VXMQuadrangle* found, int32_t count) {
    Tally t;
    t.faces = static_cast<int32_t>(photo.faces.size());
    std::vector<uint8_t> used(static_cast<size_t>(std::max(count, 0)), 0);
    for (const Box& face : photo.faces)
        for (int32_t k = 0; k < count; ++k)
            if (!used[static_cast<size_t>(k)] && Overlap(BoxOf(found[k]), face) >= 0.5) {
                used[static_cast<size_t>(k)] = 1;
                ++t.found;
                break;
            }
    for (int32_t k = 0; k < count; ++k) t.falseFaces += used[static_cast<size_t>(k)] ? 0 : 1;
    return t;
}

}  // namespace vxm::photos
