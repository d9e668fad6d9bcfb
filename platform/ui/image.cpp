/*
 * Converts packed samples to a premultiplied cairo surface and draws it into the current graphics
 * context. Image picks its first representation and turns points into pixels; the rep measures how
 * far the picture shrinks on the device, asks surfaceFor() for a copy reduced by a whole factor,
 * and paints it flipped, clipped and scaled. One copy is cached per rep, together with its factor,
 * until another factor is wanted or the samples may have changed. A width of 0 marks an empty rep,
 * which draws nothing.
 */
#include "platform/ui/image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ui {

struct BitmapImageRep::Surface {
    int reduction = 1;
    cairo_surface_t* surface = nullptr;
    ~Surface() {
        if (surface) cairo_surface_destroy(surface);
    }
};

namespace {

// One pixel of the packed samples as 8-bit ARGB, premultiplied.
inline std::uint32_t toArgb(const std::uint8_t* p, int bytesPerSample, int spp, bool alpha) {
    const int step = bytesPerSample;  // 16-bit samples: the high byte (big-endian, as stored)
    std::uint32_t r, g, b, a = 255;
    if (spp >= 3) {
        r = p[0];
        g = p[step];
        b = p[2 * step];
        if (alpha && spp >= 4) a = p[3 * step];
    } else {
        r = g = b = p[0];
        if (alpha && spp >= 2) a = p[step];
    }
    if (a != 255) {
        r = r * a / 255;
        g = g * a / 255;
        b = b * a / 255;
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

std::size_t BitmapImageRep::setLayout(int w, int h, int bps, int spp, bool hasAlpha, int bytesPerRow) {
    if (w <= 0 || h <= 0 || (bps != 8 && bps != 16) || spp < 1 || spp > 4) return 0;
    const long long minRow = static_cast<long long>(w) * spp * (bps / 8);
    const long long row = bytesPerRow == 0 ? minRow : bytesPerRow;
    // A width of 100 in 8-bit RGB needs rows of at least 300 bytes: 304 passes, 299 or a negative
    // count does not. The row is bounded before it is multiplied by the height, so the product
    // cannot overflow.
    if (row < minRow || row > (1ll << 31) || row * h > (1ll << 34)) return 0;
    width_ = w;
    height_ = h;
    bitsPerSample_ = bps;
    samplesPerPixel_ = spp;
    hasAlpha_ = hasAlpha && (spp == 2 || spp == 4);
    bytesPerRow_ = static_cast<int>(row);
    size_ = Size{static_cast<double>(w), static_cast<double>(h)};
    return static_cast<std::size_t>(row * h);
}

BitmapImageRep::BitmapImageRep(int w, int h, int bps, int spp, bool hasAlpha, int bytesPerRow) {
    if (const std::size_t bytes = setLayout(w, h, bps, spp, hasAlpha, bytesPerRow)) data_.assign(bytes, 0);
}

BitmapImageRep::BitmapImageRep(int w, int h, int bps, int spp, bool hasAlpha, int bytesPerRow,
                               std::vector<std::uint8_t>&& samples) {
    const std::size_t bytes = setLayout(w, h, bps, spp, hasAlpha, bytesPerRow);
    // Padding counts in the last row too: two rows of 304 bytes need exactly 608.
    if (bytes != 0 && samples.size() == bytes) {
        data_ = std::move(samples);
        return;
    }
    // setLayout() may already have stored a valid layout, so a size mismatch has to be undone
    // here; the samples stay with the caller.
    width_ = height_ = bytesPerRow_ = 0;
    bitsPerSample_ = 8;
    samplesPerPixel_ = 3;
    hasAlpha_ = false;
    size_ = Size{};
}

BitmapImageRep::~BitmapImageRep() = default;

// The copy is dropped at the call, not at the write, so writing through the pointer after a later
// draw needs recache(). On a non-const rep this overload is chosen even for reading.
std::uint8_t* BitmapImageRep::bitmapData() {
    cache_.reset();
    return data_.data();
}

void BitmapImageRep::recache() { cache_.reset(); }

// The result belongs to the cache and holds until the next conversion or cache drop; null means an
// empty rep or a surface cairo could not create. Although const, this changes cache_, so one rep
// must not be drawn from two threads at once.
BitmapImageRep::Surface* BitmapImageRep::surfaceFor(int reduction) const {
    if (width_ == 0) return nullptr;
    // The shorter side is the limit, so neither output side falls to 0: 300 × 20 asked for 50 is
    // reduced by 20, to 15 × 1. Callers must use the factor in the result, not the one they asked
    // for.
    reduction = std::clamp(reduction, 1, std::min(width_, height_));
    if (cache_ && cache_->reduction == reduction) return cache_.get();
    const int ow = width_ / reduction, oh = height_ / reduction;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ow, oh);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    std::uint8_t* out = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int bs = bitsPerSample_ / 8;
    const int bpp = samplesPerPixel_ * bs;
    if (reduction == 1) {
        for (int y = 0; y < oh; ++y) {
            const std::uint8_t* src = data_.data() + static_cast<std::size_t>(y) * bytesPerRow_;
            auto* dst = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) * stride);
            if (samplesPerPixel_ == 3 && bs == 1) {
                for (int x = 0; x < ow; ++x, src += 3) {
                    dst[x] = 0xff000000u | (std::uint32_t{src[0]} << 16) | (std::uint32_t{src[1]} << 8) | src[2];
                }
            } else {
                for (int x = 0; x < ow; ++x, src += bpp) dst[x] = toArgb(src, bs, samplesPerPixel_, hasAlpha_);
            }
        }
    } else {
        // Box reduction: each output pixel is the mean of a reduction × reduction block.
        const int n = reduction * reduction;
        // Four sums per output pixel: red, green, blue and missing alpha. Counting what is missing
        // lets the opaque RGB loop leave the fourth at 0.
        std::vector<std::uint32_t> acc(static_cast<std::size_t>(ow) * 4);
        for (int y = 0; y < oh; ++y) {
            std::fill(acc.begin(), acc.end(), 0u);
            for (int dy = 0; dy < reduction; ++dy) {
                const std::uint8_t* src = data_.data() + static_cast<std::size_t>(y * reduction + dy) * bytesPerRow_;
                if (samplesPerPixel_ == 3 && bs == 1) {
                    for (int x = 0; x < ow; ++x) {
                        std::uint32_t r = 0, g = 0, b = 0;
                        for (int dx = 0; dx < reduction; ++dx, src += 3) {
                            r += src[0];
                            g += src[1];
                            b += src[2];
                        }
                        acc[4 * x] += r;
                        acc[4 * x + 1] += g;
                        acc[4 * x + 2] += b;
                    }
                } else {
                    for (int x = 0; x < ow; ++x) {
                        for (int dx = 0; dx < reduction; ++dx, src += bpp) {
                            const std::uint32_t p = toArgb(src, bs, samplesPerPixel_, hasAlpha_);
                            acc[4 * x] += (p >> 16) & 0xff;
                            acc[4 * x + 1] += (p >> 8) & 0xff;
                            acc[4 * x + 2] += p & 0xff;
                            acc[4 * x + 3] += 255 - (p >> 24);
                        }
                    }
                }
            }
            auto* dst = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) * stride);
            for (int x = 0; x < ow; ++x) {
                // Dividing the missing part rounds alpha up while colours round down, so no colour
                // exceeds alpha, as premultiplied pixels require. Two opaque white and two clear
                // pixels give colour 510 / 4 = 127 and alpha 255 - 127 = 128.
                const std::uint32_t a = 255 - acc[4 * x + 3] / n;
                dst[x] = (a << 24) | ((acc[4 * x] / n) << 16) | ((acc[4 * x + 1] / n) << 8) | (acc[4 * x + 2] / n);
            }
        }
    }
    cairo_surface_mark_dirty(s);
    auto surface = std::make_unique<Surface>();
    surface->reduction = reduction;
    surface->surface = s;
    cache_ = std::move(surface);
    ++conversions_;
    return cache_.get();
}

void BitmapImageRep::drawInRect(const Rect& dst, CompositingOperation op, double fraction) const {
    drawInRect(dst, Rect(0, 0, width_, height_), op, fraction);
}

void BitmapImageRep::drawInRect(const Rect& dst, const Rect& srcIn, CompositingOperation op, double fraction) const {
    GraphicsContext* c = GraphicsContext::currentContext();
    if (!c || width_ == 0 || IsEmptyRect(dst)) return;
    const Rect src =
        IsEmptyRect(srcIn) ? Rect(0, 0, width_, height_) : IntersectionRect(srcIn, Rect(0, 0, width_, height_));
    if (IsEmptyRect(src)) return;
    cairo_t* cr = c->cairo();
    // Device pixels per source pixel along each axis of the destination.
    double ux = dst.width() / src.width(), uy = 0, vx = 0, vy = dst.height() / src.height();
    cairo_user_to_device_distance(cr, &ux, &uy);
    cairo_user_to_device_distance(cr, &vx, &vy);
    const double scale = std::min(std::hypot(ux, uy), std::hypot(vx, vy));
    int reduction = 1;
    // Rounding down leaves any remaining step on the axis that shrinks more as a reduction: scale
    // 0.3 gives factor 3 and 0.9 still to go, which the filter handles; 0.25 gives 4 and exactly
    // 1.
    if (scale > 0 && scale < 0.5) reduction = static_cast<int>(std::floor(1.0 / scale));
    Surface* s = surfaceFor(reduction);
    if (!s) return;
    const double r = s->reduction;
    cairo_save(cr);
    // The path is not part of what cairo_save() keeps, so a path the caller had begun is lost
    // here; left in place it would join the clip.
    cairo_new_path(cr);
    cairo_rectangle(cr, dst.minX(), dst.minY(), dst.width(), dst.height());
    cairo_clip(cr);
    // Source rows run top-down; user space runs bottom-up.
    cairo_translate(cr, dst.minX(), dst.maxY());
    cairo_scale(cr, dst.width() / src.width() * r, -dst.height() / src.height() * r);
    // src counts y from the bottom, rows count from the top: in a rep 100 high, src from 20 to 60
    // skips 40 rows, or 20 rows of a copy reduced by 2.
    cairo_translate(cr, -src.minX() / r, -(height_ - src.maxY()) / r);
    cairo_set_source_surface(cr, s->surface, 0, 0);
    // Drawn at its own size or larger (a reduced copy usually is), nearest sampling is exact or
    // what an enlarged preview shows; below it, filtering keeps thin lines.
    cairo_pattern_set_filter(cairo_get_source(cr), scale * r >= 1 - 1e-9 ? CAIRO_FILTER_FAST : CAIRO_FILTER_GOOD);
    // A reduced copy may end short of the last source pixels (1001 halved give 500, covering
    // 1000); repeating its edge fills that strip.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, op == CompositeCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr, std::clamp(fraction, 0.0, 1.0));
    cairo_restore(cr);
    char text[64];
    std::snprintf(text, sizeof text, "%dx%d", width_, height_);
    c->report("image", dst, Color::colorWithCalibratedWhite(1, fraction), 0, text);
}

std::shared_ptr<Image> Image::withRep(std::shared_ptr<BitmapImageRep> rep) {
    auto image = std::make_shared<Image>();
    image->addRepresentation(std::move(rep));
    return image;
}

void Image::addRepresentation(std::shared_ptr<BitmapImageRep> rep) {
    if (!rep) return;
    // An image given a size beforehand keeps it, and later representations do not change it.
    if (reps_.empty() && size_ == Size{}) size_ = rep->size();
    reps_.push_back(std::move(rep));
}

void Image::removeRepresentation(const BitmapImageRep* rep) {
    reps_.erase(std::remove_if(reps_.begin(), reps_.end(), [&](const auto& r) { return r.get() == rep; }), reps_.end());
}

void Image::recache() {
    for (auto& r : reps_) r->recache();
}

void Image::drawInRect(const Rect& dst, const Rect& src, CompositingOperation op, double fraction) const {
    BitmapImageRep* rep = bestRepresentation();
    if (!rep || size_.width <= 0 || size_.height <= 0) return;
    // src is in the image's points; the rep's pixels may differ.
    Rect pixels;
    if (!IsEmptyRect(src)) {
        // An image of 128 points over a 256-pixel rep has a factor of 2, so src x 10 becomes pixel
        // 20. An empty src leaves pixels empty, which the rep reads as all of it.
        const double sx = rep->pixelsWide() / size_.width, sy = rep->pixelsHigh() / size_.height;
        pixels = Rect(src.minX() * sx, src.minY() * sy, src.width() * sx, src.height() * sy);
    }
    rep->drawInRect(dst, pixels, op, fraction);
}

void Image::drawAtPoint(const Point& p, const Rect& src, CompositingOperation op, double fraction) const {
    const Size s = IsEmptyRect(src) ? size_ : src.size;
    drawInRect(Rect(p, s), src, op, fraction);
}

void Image::compositeToPoint(const Point& p, CompositingOperation op, double fraction) const {
    GraphicsContext* c = GraphicsContext::currentContext();
    if (!c) return;
    // Only the translation of the current transform applies.
    const Point at = c->currentTransform().transformPoint(p);
    // The point was mapped first, since the transform is about to become the identity: under scale
    // 2 and then shift 10, x 5 lands at 20, and the image is drawn there at its own size.
    c->saveState();
    c->setUserTransform(AffineTransform());
    drawInRect(Rect(at, size_), Rect(), op, fraction);
    c->restoreState();
}

}  // namespace ui
