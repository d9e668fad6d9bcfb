// The strip renderer: draws a scene with cairo at an integer multiple of the scan resolution, tile
// by tile, and box-reduces each tile to scan pixels, so each pixel is the mean of its footprint.
#include <cairo.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/cf/plist.h"
#include "sim/scene/byte_shuffles.h"
#include "sim/scene/scene.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test for address_sanitizer is nested instead of joined with &&, because a preprocessor
// without __has_feature could not parse the joined expression.
#define QL_SCENE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// This macro is how GCC reports the sanitizer. Should both branches apply, the two definitions are
// identical, so the redefinition is legal.
#define QL_SCENE_ASAN 1
#endif

#ifdef QL_SCENE_ASAN
// Fontconfig loses a pattern while it parses its configuration, once per process, whoever asks
// it for a font; executables that link the scenes are not to be blamed for it.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace sim::scene {

namespace {

// Below this many device pixels per inch a window is drawn finer and box-reduced; from there on
// cairo's own coverage antialiasing is the area mean.
constexpr double kMinDeviceDpi = 300;
// The cap is reached below 37.5 dpi (300 / 8). Under that the drawing falls short of
// kMinDeviceDpi: a 30 dpi window is drawn at 240 dpi.
constexpr int kMaxSupersample = 8;
constexpr int kMaxTileWidth = 4096;         // device pixels; cairo surfaces stop at 32767
constexpr int kTileDevicePixels = 1 << 21;  // one tile's surface, about 8 MB

// Answers how many device pixels are drawn per scan pixel along one axis: 75 dpi gives 4, 200
// gives 2, 300 and above give 1. The two axes are asked separately, so a window with unequal
// resolutions may have unequal factors.
int supersample(double dpi) {
    // The small subtraction keeps a quotient that rounding left a hair above a whole number from
    // being lifted to the next one, which would draw more pixels than needed.
    int s = static_cast<int>(std::ceil(kMinDeviceDpi / dpi - 1e-9));
    return std::clamp(s, 1, kMaxSupersample);
}

// Guards the arithmetic that follows: the resolutions are divisors and the sizes drive the tile
// loops. The last test keeps xres_dpi below 12500, since 12500 * 8 * 1e4 is 1e9.
bool validWindow(const Window& w) {
    return w.width_px > 0 && w.height_px > 0 && std::isfinite(w.xres_dpi) && std::isfinite(w.yres_dpi) &&
           w.xres_dpi > 0 && w.yres_dpi > 0 && std::isfinite(w.left_in) && std::isfinite(w.top_in) &&
           w.xres_dpi * kMaxSupersample * 1e4 < 1e9;
}

// Each step can be undone (a shift-xor or a multiplication by an odd number), so different inputs
// give different outputs. Zero maps to zero.
std::uint32_t mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

// The nesting makes the order of the arguments count, so (row, index) and (index, row) are
// different keys. The constant added to d keeps the key of four zeros from hashing to zero.
std::uint32_t hash4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return mix(a ^ mix(b ^ mix(c ^ mix(d + 0x9e3779b9U))));
}

// A standard normal sample that depends only on its key.
double gaussian(std::uint32_t seed, int row, int index) {
    // The last argument, 1 or 2, separates the two uniform draws that one normal sample needs from
    // the same seed, row and index.
    std::uint32_t h1 = hash4(seed, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(index), 1);
    std::uint32_t h2 = hash4(seed, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(index), 2);
    // The half keeps u1 strictly between 0 and 1, so the logarithm below is finite. The smallest
    // u1 is 2^-33, which bounds the result to about 6.8 either way.
    double u1 = (h1 + 0.5) / 4294967296.0;
    double u2 = (h2 + 0.5) / 4294967296.0;
    // The Box-Muller transform: the radius comes from u1 and the angle from u2.
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

// Rounds to nearest, halves away from zero, and clamps before the narrowing cast: -3.2 becomes 0
// and 255.7 becomes 255 instead of wrapping.
std::uint8_t clamp8(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

struct Tile {
    int x0, y0, w, h;  // in scan pixels of the window
};

#ifdef QL_SIM_BYTE_SHUFFLES
// Where packed sample o of 64 pixels (R, G, B each) lies among their 256 surface bytes (B, G, R, X
// each), counted from the first of the two registers the o / 64-th output register is gathered from.
struct RgbGather {
    unsigned char index[3][64];
    constexpr RgbGather() : index() {
        for (int q = 0; q < 3; ++q)
            for (int i = 0; i < 64; ++i) {
                const int o = 64 * q + i;
                // Sample o belongs to pixel o / 3, and 2 - o % 3 turns R, G, B order into the
                // surface's B, G, R. For o = 64 this is byte 4 * 21 + 1 = 85, the green of pixel
                // 21, stored as 85 - 64 = 21 because output 1 gathers from input registers 1 and
                // 2. The results stay within 0..127, the reach of a two-register byte permute.
                index[q][i] = static_cast<unsigned char>(4 * (o / 3) + (2 - o % 3) - 64 * q);
            }
    }
};
constexpr RgbGather kRgbGather{};

// One surface row of w pixels unpacked 64 at a time into packed, toned R, G, B, a run equal to the
// row above (`above`, null for a tile's first row) taken from that row's output (`outAbove`).
// Answers the pixels it did, a multiple of 64.
// The runs it copies are marked in `same` (bit i for the run from pixel 64 i), where given.
template <bool Toned>
QL_SIM_BYTE_SHUFFLES_TARGET int unpackRgbRowByShuffles(const std::uint32_t* p, const std::uint32_t* above, int w,
                                                       const std::uint8_t* tone, std::uint8_t* o,
                                                       const std::uint8_t* outAbove, std::uint64_t* same) {
    // Loaded only when Toned, as tone may be null otherwise.
    [[maybe_unused]] ByteTable table{};
    if constexpr (Toned) table = loadByteTable(tone);
    __m512i gather[3];
    for (int q = 0; q < 3; ++q) gather[q] = _mm512_loadu_si512(kRgbGather.index[q]);
    int x = 0;
    // Stops at the last whole run of 64, so nothing past pixel w is read or written; the caller
    // finishes the tail.
    for (; x + 64 <= w; x += 64) {
        __m512i c[4];
        for (int i = 0; i < 4; ++i) c[i] = _mm512_loadu_si512(p + x + 16 * i);
        std::uint8_t* const to = o + 3 * x;
        if (above) {
            __m512i differs = _mm512_setzero_si512();
            for (int i = 0; i < 4; ++i)
                differs = _mm512_or_si512(differs, _mm512_xor_si512(c[i], _mm512_loadu_si512(above + x + 16 * i)));
            // The comparison covers the unused fourth byte of the pixels too. A difference there
            // alone merely costs an unpacking; it cannot cause a wrong copy.
            if (_mm512_test_epi64_mask(differs, differs) == 0) {
                // Tone maps by value alone, so equal surface pixels have equal output and the
                // toned bytes above can be copied as they are.
                const std::uint8_t* const from = outAbove + 3 * x;
                for (int q = 0; q < 3; ++q) _mm512_storeu_si512(to + 64 * q, _mm512_loadu_si512(from + 64 * q));
                // The bit is or-ed in, so the words must be zero beforehand; run() clears them.
                // For x = 4224 this is word 1, bit 2.
                if (same) same[x / 4096] |= std::uint64_t{1} << (x / 64 % 64);
                continue;
            }
        }
        for (int q = 0; q < 3; ++q) {
            __m512i v = _mm512_permutex2var_epi8(c[q], gather[q], c[q + 1]);
            if constexpr (Toned) v = lookUpBytes(table, v);
            _mm512_storeu_si512(to + 64 * q, v);
        }
    }
    return x;
}
#endif

// Serves one renderRows() call. run() splits the rows into tiles; renderTile() draws the surfaces
// a tile needs and reduce() turns them into output samples, by the short path of unpackRows() or
// by averaging, sense() and the tone table. It keeps references to the scene and to the caller's
// scratch, so both must outlive it.
class Renderer {
public:
    Renderer(const Scene& scene, const Window& window, Planes planes, const std::uint8_t* tone, RenderScratch* scratch,
             std::uint64_t* sameRuns, std::size_t sameRunWords)
        : scene_(scene), win_(window), planes_(planes), bpp_(bytesPerPixel(planes)), sx_(supersample(window.xres_dpi)),
          sy_(supersample(window.yres_dpi)), tone_(tone), scratch_(scratch ? *scratch : own_), sameRuns_(sameRuns),
          sameRunWords_(sameRunWords) {
        const Options& o = scene.options();
        if (o.falloff > 0) {
            // One gain per window column, computed once. An empty gain_ means no fall-off, and
            // both plainRows() and sense() test for that.
            gain_.resize(static_cast<std::size_t>(win_.width_px));
            double pw = scene.platenWidth() > 0 ? scene.platenWidth() : 1;
            for (int x = 0; x < win_.width_px; ++x) {
                // The pixel centre's position as a share of the platen's width, so the fall-off
                // belongs to the platen and not to the window: a narrow window sees just its part
                // of the curve.
                double u = (win_.left_in + (x + 0.5) / win_.xres_dpi) / pw;
                double e = std::clamp(std::abs(2 * u - 1), 0.0, 1.0);
                // The loss grows with the fourth power of the distance from the middle. With a
                // falloff of 0.4, u = 0.75 gives e = 0.5 and a gain of 1 - 0.4 * 0.0625 = 0.975;
                // the platen's edge gets 0.6.
                gain_[static_cast<std::size_t>(x)] = 1 - std::clamp(o.falloff, 0.0, 1.0) * e * e * e * e;
            }
        }
    }

    void run(int row0, int rows, std::uint8_t* out, std::size_t stride) {
        int tw = std::min(win_.width_px, std::max(1, kMaxTileWidth / sx_));
        // As many scan rows as fit the pixel budget, at least one. A window 638 pixels wide at 75
        // dpi has factors of 4, so a tile is 2552 device pixels wide, and 2097152 / 2552 / 4 gives
        // 205 rows.
        int th = std::max(1, kTileDevicePixels / (tw * sx_) / sy_);
        // Taken from the full tile width and kept for a narrower last tile, so one buffer layout
        // serves the whole call. It must be set before surface() is used. RGB24 takes 4 bytes a
        // pixel, so the division is exact.
        tile_stride_px_ = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, tw * sx_) / 4;
        row0_ = row0;
        // The unpacking code only sets bits, so leftovers from an earlier call would claim equal
        // runs that are not there.
        if (sameRuns_) std::fill_n(sameRuns_, static_cast<std::size_t>(rows) * sameRunWords_, std::uint64_t{0});
        // y counts rows of the window, while out begins at row0; hence the subtraction when the
        // tile's output address is formed.
        for (int y = row0; y < row0 + rows; y += th) {
            int h = std::min(th, row0 + rows - y);
            for (int x = 0; x < win_.width_px; x += tw) {
                Tile t{x, y, std::min(tw, win_.width_px - x), h};
                renderTile(t, out + static_cast<std::size_t>(y - row0) * stride, stride);
            }
        }
    }

private:
    // Gray needs the colour surface as well, since its samples are weighted from R, G and B.
    bool wantsColour() const { return planes_ != Planes::Infrared; }
    bool wantsInfrared() const { return planes_ == Planes::RgbInfrared || planes_ == Planes::Infrared; }

    // A device surface for the tile, with user space set to platen inches.
    cairo_t* begin(cairo_surface_t* surface, const Tile& t) const {
        cairo_t* cr = cairo_create(surface);
        double dx = win_.xres_dpi * sx_, dy = win_.yres_dpi * sy_;
        cairo_matrix_t m;
        // The translation puts the tile's corner at device (0, 0). With left_in 1, 75 dpi, a
        // factor of 4 and x0 = 100, the corner lies at 1 + 100 / 75 inches, and 300 * 2.3333 - 300
        // - 400 is 0.
        cairo_matrix_init(&m, dx, 0, 0, dy, -win_.left_in * dx - double(t.x0) * sx_,
                          -win_.top_in * dy - double(t.y0) * sy_);
        cairo_set_matrix(cr, &m);
        return cr;
    }

    void drawColour(cairo_surface_t* surface, const Tile& t, int dw, int dh) const {
        cairo_t* cr = begin(surface, t);
        // The lid's white, where the scene does not paint over all of the tile first. The box asked
        // about stops 1/1024 of a device pixel inside the tile: cairo takes edges to 1/256 of a
        // pixel, so an edge that close to the tile's is drawn on it and the pixels are covered whole.
        const double px = 1 / (1024 * win_.xres_dpi * sx_), py = 1 / (1024 * win_.yres_dpi * sy_);
        if (!scene_.coversBox(win_.left_in + double(t.x0) / win_.xres_dpi + px,
                              win_.top_in + double(t.y0) / win_.yres_dpi + py, double(t.w) / win_.xres_dpi - 2 * px,
                              double(t.h) / win_.yres_dpi - 2 * py)) {
            cairo_set_source_rgb(cr, kLidWhite[0] / 255.0, kLidWhite[1] / 255.0, kLidWhite[2] / 255.0);
            cairo_paint(cr);
        }
        cairo_save(cr);
        scene_.draw(cr);
        cairo_restore(cr);
        cairo_destroy(cr);
        // Cairo may hold back drawing, so it has to be flushed before the pixels are reached
        // directly, here by finishStrip() and later by reduce().
        cairo_surface_flush(surface);
        // The strip is described in device pixels: at 75 dpi with a factor of 4, px_per_in_x is
        // 300. What finishStrip() writes is averaged with the rest afterwards.
        Scene::Strip strip{reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)),
                           dw,
                           dh,
                           cairo_image_surface_get_stride(surface) / 4,
                           win_.left_in + double(t.x0) / win_.xres_dpi,
                           win_.top_in + double(t.y0) / win_.yres_dpi,
                           win_.xres_dpi * sx_,
                           win_.yres_dpi * sy_};
        scene_.finishStrip(strip);
    }

    void drawInfrared(cairo_surface_t* surface, const Tile& t) const {
        cairo_t* cr = begin(surface, t);
        // The opaque black also wipes out what the previous tile left in the reused buffer.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_save(cr);
        scene_.drawInfrared(cr);
        cairo_restore(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }

    // One surface over the reused buffer: fresh surfaces per tile would fault in and clear
    // their pages every time. The buffer is never cleared: each tile paints all of it first.
    cairo_surface_t* surface(std::unique_ptr<std::uint32_t, FreeLarge>& buffer, std::size_t& pixels, int dw,
                             int dh) const {
        // Counted in pixels, not bytes, like the stored capacity it is compared with.
        std::size_t need = static_cast<std::size_t>(tile_stride_px_) * static_cast<std::size_t>(dh);
        if (pixels < need) {
            // The old buffer goes first, so the two are not held at once, and the capacity is
            // zeroed with it. If the allocation then fails, the scratch is consistently empty and
            // can be used again.
            buffer.reset();
            pixels = 0;
            buffer.reset(reinterpret_cast<std::uint32_t*>(allocateLarge(need * 4)));
            if (!buffer) throw std::bad_alloc();
            pixels = need;
        }
        // The surface borrows the buffer and does not free it. It must be destroyed before the
        // buffer is replaced, which renderTile() ensures by destroying its surfaces at the end of
        // each tile.
        return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(buffer.get()), CAIRO_FORMAT_RGB24,
                                                   dw, dh, tile_stride_px_ * 4);
    }

    void renderTile(const Tile& t, std::uint8_t* out, std::size_t stride) {
        int dw = t.w * sx_, dh = t.h * sy_;
        cairo_surface_t* colour = nullptr;
        cairo_surface_t* infrared = nullptr;
        if (wantsColour()) {
            colour = surface(scratch_.colour, scratch_.colourPixels, dw, dh);
            drawColour(colour, t, dw, dh);
        }
        if (wantsInfrared()) {
            infrared = surface(scratch_.infrared, scratch_.infraredPixels, dw, dh);
            drawInfrared(infrared, t);
        }
        reduce(t, colour, infrared, out, stride);
        if (colour) cairo_surface_destroy(colour);
        if (infrared) cairo_surface_destroy(infrared);
    }

    // Box-reduces one row of a surface into rgb sums' means.
    void reduceRow(cairo_surface_t* s, int row, int w, std::uint8_t* rgb) {
        const auto* base = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        // With one device pixel per scan pixel the mean is the pixel itself, so the sums are
        // skipped.
        if (sx_ == 1 && sy_ == 1) {
            const auto* p = reinterpret_cast<const std::uint32_t*>(base + static_cast<std::size_t>(row) * stride);
            for (int x = 0; x < w; ++x) {
                std::uint32_t v = p[x];
                rgb[3 * x] = static_cast<std::uint8_t>(v >> 16);
                rgb[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                rgb[3 * x + 2] = static_cast<std::uint8_t>(v);
            }
            return;
        }
        // Zeroed for each scan row, as the sy_ device rows below add into it. A sum reaches at
        // most 64 * 255 = 16320.
        sums_.assign(static_cast<std::size_t>(3 * w), 0);
        for (int j = 0; j < sy_; ++j) {
            const auto* p =
                reinterpret_cast<const std::uint32_t*>(base + static_cast<std::size_t>(row * sy_ + j) * stride);
            for (int x = 0; x < w; ++x) {
                std::uint32_t r = 0, g = 0, b = 0;
                for (int i = 0; i < sx_; ++i) {
                    std::uint32_t v = p[x * sx_ + i];
                    r += (v >> 16) & 0xFF;
                    g += (v >> 8) & 0xFF;
                    b += v & 0xFF;
                }
                sums_[3 * x] += r;
                sums_[3 * x + 1] += g;
                sums_[3 * x + 2] += b;
            }
        }
        std::uint32_t n = static_cast<std::uint32_t>(sx_ * sy_);
        // Adding n / 2 rounds to nearest, halves up: samples 10, 10, 11, 11 sum to 42, and (42 +
        // 2) / 4 is 11. Plain division would darken the picture slightly.
        for (int i = 0; i < 3 * w; ++i) rgb[i] = static_cast<std::uint8_t>((sums_[i] + n / 2) / n);
    }

    // One device pixel a scan pixel and nothing the sensor adds: a row is the surface's row
    // unpacked, and the runs that equal the row above (flat patches, margins, the gaps between
    // text lines) are copies of what that row gave.
    bool plainRows() const {
        // Noise depends on the row, so equal surface rows would not give equal output and copying
        // from above would be wrong. RgbInfrared is left out because it takes samples from two
        // surfaces.
        return sx_ == 1 && sy_ == 1 && planes_ != Planes::RgbInfrared && gain_.empty() &&
               !(scene_.options().noise_sigma > 0);
    }

    static constexpr int kRunPixels = 64;

    template <Planes P, bool Toned>
    void unpackRun(const std::uint32_t* p, int n, std::uint8_t* o) const {
        const std::uint8_t* const t = tone_;
        // The mask matters for the table index, because v still carries the higher channels after
        // the shift; without a table the narrowing cast drops them.
        const auto map = [t](std::uint32_t v) { return static_cast<std::uint8_t>(Toned ? t[v & 0xFF] : v); };
        for (int x = 0; x < n; ++x) {
            const std::uint32_t v = p[x];
            if constexpr (P == Planes::Rgb) {
                o[3 * x] = map(v >> 16);
                o[3 * x + 1] = map(v >> 8);
                o[3 * x + 2] = map(v);
            } else if constexpr (P == Planes::Gray) {
                const std::uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
                // The weights add up to 256, so white stays 255, and 128 rounds to nearest. Pure
                // red gives (77 * 255 + 128) >> 8 = 77. reduce() uses the same formula, so both
                // paths agree on grey; change them together.
                o[x] = map((77 * r + 150 * g + 29 * b + 128) >> 8);
            } else {
                o[x] = map(v >> 8);  // the infrared surface's grey, read in its green
            }
        }
    }

    template <Planes P, bool Toned>
    void unpackRows(const Tile& t, cairo_surface_t* s, std::uint8_t* out, std::size_t stride) const {
        const auto* base = cairo_image_surface_get_data(s);
        const auto rowPixels = static_cast<std::size_t>(cairo_image_surface_get_stride(s) / 4);
        const auto bpp = static_cast<std::size_t>(bpp_);
        for (int r = 0; r < t.h; ++r) {
            const auto* p = reinterpret_cast<const std::uint32_t*>(base) + rowPixels * static_cast<std::size_t>(r);
            std::uint8_t* o = out + static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(t.x0) * bpp;
            // The tile's runs are the window's where it starts on a word of them (tiles are 4096 wide).
            constexpr int kWordPixels = 64 * kRunPixels;
            // Addresses this row's words, counted from the first row of the call, at the tile's
            // own word: x0 = 8192 begins at word 2.
            std::uint64_t* const same =
                sameRuns_ && t.x0 % kWordPixels == 0
                    ? sameRuns_ + static_cast<std::size_t>(t.y0 - row0_ + r) * sameRunWords_ + t.x0 / kWordPixels
                    : nullptr;
            int x = 0;
#ifdef QL_SIM_BYTE_SHUFFLES
            // The same runs of 64, by byte permutes.
            if constexpr (P == Planes::Rgb)
                if (hasByteShuffles())
                    x = unpackRgbRowByShuffles<Toned>(p, r > 0 ? p - rowPixels : nullptr, t.w, tone_, o,
                                                      r > 0 ? o - stride : nullptr, same);
#endif
            // Goes on where the byte permutes stopped, or from 0 where they were not used. The
            // last run may be shorter than 64.
            for (; x < t.w; x += kRunPixels) {
                const int n = std::min(kRunPixels, t.w - x);
                const auto at = static_cast<std::size_t>(x);
                // A tile's first row has no predecessor on the surface, since the buffer held
                // another tile before. It is unpacked in full and its bits stay clear, even if it
                // equals the row above in the window.
                if (r > 0 && std::memcmp(p + at, p + at - rowPixels, static_cast<std::size_t>(n) * 4) == 0) {
                    std::memcpy(o + at * bpp, o + at * bpp - stride, static_cast<std::size_t>(n) * bpp);
                    // A short last run is copied but not marked, because a set bit promises 64
                    // equal pixels. In a window 100 pixels wide, the last 36 go unmarked.
                    if (same && n == kRunPixels) same[x / kRunPixels / 64] |= std::uint64_t{1} << (x / kRunPixels % 64);
                } else
                    unpackRun<P, Toned>(p + at, n, o + at * bpp);
            }
        }
    }

    template <Planes P>
    void unpackRows(const Tile& t, cairo_surface_t* s, std::uint8_t* out, std::size_t stride) const {
        if (tone_)
            unpackRows<P, true>(t, s, out, stride);
        else
            unpackRows<P, false>(t, s, out, stride);
    }

    void reduce(const Tile& t, cairo_surface_t* colour, cairo_surface_t* infrared, std::uint8_t* out,
                std::size_t stride) {
        // The short path delivers toned samples itself, so the steps below, sense() and the tone
        // table among them, are skipped.
        if (plainRows()) {
            switch (planes_) {
            case Planes::Rgb: return unpackRows<Planes::Rgb>(t, colour, out, stride);
            case Planes::Gray: return unpackRows<Planes::Gray>(t, colour, out, stride);
            case Planes::Infrared: return unpackRows<Planes::Infrared>(t, infrared, out, stride);
            case Planes::RgbInfrared: break;
            }
        }
        rgb_.resize(static_cast<std::size_t>(3 * t.w));
        ir_.resize(static_cast<std::size_t>(3 * t.w));
        for (int r = 0; r < t.h; ++r) {
            std::uint8_t* o = out + static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(t.x0) * bpp_;
            if (colour) reduceRow(colour, r, t.w, rgb_.data());
            if (infrared) reduceRow(infrared, r, t.w, ir_.data());
            for (int x = 0; x < t.w; ++x) {
                const std::uint8_t* c = &rgb_[3 * static_cast<std::size_t>(x)];
                switch (planes_) {
                case Planes::Gray:
                    o[x] = static_cast<std::uint8_t>((77 * c[0] + 150 * c[1] + 29 * c[2] + 128) >> 8);
                    break;
                case Planes::Rgb: std::memcpy(o + 3 * x, c, 3); break;
                case Planes::RgbInfrared:
                    std::memcpy(o + 4 * x, c, 3);
                    // The infrared surface is reduced as three channels like the colour one, and
                    // its green stands for the grey.
                    o[4 * x + 3] = ir_[3 * static_cast<std::size_t>(x) + 1];
                    break;
                case Planes::Infrared: o[x] = ir_[3 * static_cast<std::size_t>(x) + 1]; break;
                }
            }
            // Gets the row's and column's place in the window, not in the tile, so the noise and
            // the gain do not show the tile borders.
            sense(t.y0 + r, t.x0, t.w, o);
            // Tone comes last and maps samples that already carry fall-off and noise. Before
            // sense(), the noise would be added to toned levels instead.
            if (tone_)
                for (int i = 0; i < t.w * bpp_; ++i) o[i] = tone_[o[i]];
        }
    }

    // The sensor's share: lamp fall-off along the line, then noise.
    void sense(int row, int x0, int w, std::uint8_t* o) const {
        const Options& opt = scene_.options();
        if (gain_.empty() && !(opt.noise_sigma > 0)) return;
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < bpp_; ++c) {
                double v = o[x * bpp_ + c];
                if (!gain_.empty()) v *= gain_[static_cast<std::size_t>(x0 + x)];
                // Keyed by window row and sample index, so a row gets the same noise however the
                // window is cut into calls. In Rgb, pixel 10's blue has index 10 * 3 + 2 = 32.
                if (opt.noise_sigma > 0) v += opt.noise_sigma * gaussian(opt.seed, row, (x0 + x) * bpp_ + c);
                // Fall-off and noise are combined in floating point and rounded once here.
                o[x * bpp_ + c] = clamp8(v);
            }
        }
    }

    const Scene& scene_;
    Window win_;
    Planes planes_;
    int bpp_;
    int sx_, sy_;
    const std::uint8_t* tone_;  // applied to every sample delivered, or none
    std::vector<double> gain_;
    std::vector<std::uint32_t> sums_;
    std::vector<std::uint8_t> rgb_, ir_;
    RenderScratch own_;
    // The caller's scratch where one was given, else own_, whose buffers are freed with the
    // renderer.
    RenderScratch& scratch_;
    std::uint64_t* sameRuns_;
    std::size_t sameRunWords_;
    int row0_ = 0;
    int tile_stride_px_ = 0;
};

}  // namespace

std::uint8_t* allocateLarge(std::size_t size) {
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    if (size >= kHuge) {
        // aligned_alloc wants a size that is a multiple of the alignment, so 5 MB becomes 6 MB.
        std::size_t rounded = (size + kHuge - 1) / kHuge * kHuge;
        void* p = std::aligned_alloc(kHuge, rounded);
        // Merely a hint: its result is ignored, since the memory is usable with small pages too.
        if (p) madvise(p, rounded, MADV_HUGEPAGE);
        return static_cast<std::uint8_t*>(p);
    }
    // malloc(0) may answer null, so one byte is asked for instead and null means failure alone.
    return static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
}

void FreeLarge::operator()(void* p) const { std::free(p); }

int bytesPerPixel(Planes planes) {
    switch (planes) {
    case Planes::Gray: return 1;
    case Planes::Rgb: return 3;
    case Planes::RgbInfrared: return 4;
    case Planes::Infrared: return 1;
    }
    return 1;
}

Scene::Scene(std::string name, double platen_w_in, double platen_h_in, const Options& options)
    : name_(std::move(name)), platen_w_in_(platen_w_in), platen_h_in_(platen_h_in), options_(options) {}

Scene::~Scene() = default;

// Paints over the black base a flat grey of 0.92, about level 235 of 255.
void Scene::drawInfrared(cairo_t* cr) const {
    cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
    cairo_paint(cr);
}

bool renderRows(const Scene& scene, const Window& window, int row0, int rows, Planes planes, std::uint8_t* out,
                std::size_t stride, const std::uint8_t* tone, RenderScratch* scratch, std::uint64_t* sameRuns,
                std::size_t sameRunWords) {
    // rows is compared with what is left below row0, as the sum row0 + rows could overflow. These
    // checks come before any drawing, so a false answer leaves out and sameRuns untouched. A
    // failed surface allocation is not reported as false: it throws std::bad_alloc.
    if (!validWindow(window) || !out || row0 < 0 || rows <= 0 || rows > window.height_px - row0) return false;
    if (stride < static_cast<std::size_t>(bytesPerPixel(planes)) * static_cast<std::size_t>(window.width_px))
        return false;
    // Rounds up to whole words: a width of 4096 needs one word a row and 4097 needs two.
    if (sameRuns && sameRunWords < (static_cast<std::size_t>(window.width_px) + 4095) / 4096) return false;
    Renderer(scene, window, planes, tone, scratch, sameRuns, sameRunWords).run(row0, rows, out, stride);
    return true;
}

void widen16(const std::uint8_t* in, std::size_t count, int row, std::uint16_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        // The low byte of the hash less 128 gives the dither, keyed by row and index so that
        // repeated calls agree.
        int d = static_cast<int>(hash4(0x5ca1ab1eU, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(i), 0) &
                                 0xFF) -
                128;
        // 257 maps 255 exactly to 65535. The clamp matters just for samples 0 and 255: a 0 with a
        // negative dither stays 0. A sample of 1 becomes 129 to 384, and adding 128 and dividing
        // by 257 gives 1 again.
        out[i] = static_cast<std::uint16_t>(std::clamp(in[i] * 257 + d, 0, 65535));
    }
}

bool WindowRender::render(const Scene& scene, const Window& window, Planes planes) {
    // The former picture is dropped first, so any false answer leaves the object empty. After a
    // bad window, window_ and planes_ still hold their earlier values; empty() tells whether they
    // describe a picture.
    data_.reset();
    size_ = 0;
    if (!validWindow(window)) return false;
    window_ = window;
    planes_ = planes;
    row_bytes_ = static_cast<std::size_t>(bytesPerPixel(planes)) * static_cast<std::size_t>(window.width_px);
    size_ = row_bytes_ * static_cast<std::size_t>(window.height_px);
    data_.reset(allocateLarge(size_));
    if (!data_ || !renderRows(scene, window, 0, window.height_px, planes, data_.get(), row_bytes_)) {
        data_.reset();
        size_ = 0;
        return false;
    }
    return true;
}

const std::uint8_t* WindowRender::row(int y) const {
    if (!data_ || y < 0 || y >= window_.height_px) return nullptr;
    return data_.get() + row_bytes_ * static_cast<std::size_t>(y);
}

bool WindowRender::copyRows(int row0, int rows, std::uint8_t* out, std::size_t stride) const {
    if (!data_ || !out || row0 < 0 || rows < 0 || rows > window_.height_px - row0 || stride < row_bytes_) return false;
    // Without gaps between the rows, both sides are one contiguous block.
    if (stride == row_bytes_) {
        std::memcpy(out, row(row0), row_bytes_ * static_cast<std::size_t>(rows));
        return true;
    }
    // Bytes between row_bytes_ and stride are left as they were in out.
    for (int r = 0; r < rows; ++r) std::memcpy(out + stride * static_cast<std::size_t>(r), row(row0 + r), row_bytes_);
    return true;
}

bool WindowRender::copyRows16(int row0, int rows, std::uint16_t* out, std::size_t stride) const {
    // stride is in bytes but out advances in 16-bit elements, so an odd stride is refused. 100 Rgb
    // pixels have 300 samples, which need a stride of at least 600 and advance out by 300.
    if (!data_ || !out || row0 < 0 || rows < 0 || rows > window_.height_px - row0 || stride < 2 * row_bytes_ ||
        stride % 2 != 0)
        return false;
    for (int r = 0; r < rows; ++r)
        widen16(row(row0 + r), row_bytes_, row0 + r, out + stride / 2 * static_cast<std::size_t>(r));
    return true;
}

// Truth.

const TruthBox* Truth::find(std::string_view name) const& {
    // Among boxes of the same name, the first one wins.
    for (const auto& b : boxes)
        if (b.name == name) return &b;
    return nullptr;
}

std::vector<const TruthBox*> Truth::withPrefix(std::string_view prefix) const& {
    std::vector<const TruthBox*> found;
    // substr() stops at the name's end, so a name shorter than the prefix just fails to match, and
    // an empty prefix matches every box. The pointers lapse when boxes is changed in a way that
    // moves its elements.
    for (const auto& b : boxes)
        if (std::string_view(b.name).substr(0, prefix.size()) == prefix) found.push_back(&b);
    return found;
}

// Each nested container is filled before it goes into its parent, so the result does not hang on
// whether set() copies its argument.
cf::Value Truth::toValue() const {
    cf::Dictionary root;
    root.set("scene", scene);
    cf::Dictionary platen;
    platen.set("width", platen_w_in);
    platen.set("height", platen_h_in);
    root.set("platen", platen);
    cf::Dictionary vals;
    // values is a std::map, so the keys are visited in sorted order.
    for (const auto& [k, v] : values) vals.set(k, v);
    root.set("values", vals);
    cf::Array list;
    for (const auto& b : boxes) {
        cf::Dictionary d;
        d.set("name", b.name);
        d.set("x", b.x);
        d.set("y", b.y);
        d.set("width", b.w);
        d.set("height", b.h);
        d.set("angle", b.angle_deg);
        cf::Dictionary bv;
        for (const auto& [k, v] : b.values) bv.set(k, v);
        d.set("values", bv);
        list.push_back(d);
    }
    root.set("boxes", list);
    return root;
}

bool Truth::write(const std::string& path, std::string* error) const {
    return cf::writePlistFile(path, toValue(), error);
}

}  // namespace sim::scene
