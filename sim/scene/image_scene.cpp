// A picture placed on the platen: the pixels become a cairo surface once, drawn scaled to inches.
#include <cairo.h>

#include <cmath>

#include "sim/scene/scene.h"

namespace sim::scene {

namespace {

// Holds one picture as a cairo surface and paints it at a given place and resolution.
// makeImageScene checks the input, copies the pixels into a new surface and hands that surface to
// the scene, which releases it on destruction. truth and draw both derive the picture's size from
// the surface and dpi_, so 600 pixels at 300 dpi are 2 inches in either.
class ImageScene : public Scene {
public:
    ImageScene(std::string name, double pw, double ph, const Options& o, cairo_surface_t* surface, double dpi,
               double left, double top)
        : Scene(std::move(name), pw, ph, o), surface_(surface), dpi_(dpi), left_(left), top_(top) {}
    ~ImageScene() override { cairo_surface_destroy(surface_); }

    Truth truth() const override {
        Truth t;
        t.scene = name_;
        t.platen_w_in = platen_w_in_;
        t.platen_h_in = platen_h_in_;
        t.boxes.push_back({"image",
                           left_,
                           top_,
                           cairo_image_surface_get_width(surface_) / dpi_,
                           cairo_image_surface_get_height(surface_) / dpi_,
                           0,
                           {{"dpi", dpi_}}});
        return t;
    }

    void draw(cairo_t* cr) const override {
        double w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
        // The offset is in inches, so it must come before the scale that makes one unit an image
        // pixel.
        cairo_translate(cr, left_, top_);
        cairo_scale(cr, 1 / dpi_, 1 / dpi_);
        // Enlarged, each pixel is a square of ink; reduced, cairo's box filter takes the mean.
        double ux = 1, uy = 0, vx = 0, vy = 1;
        cairo_user_to_device_distance(cr, &ux, &uy);
        cairo_user_to_device_distance(cr, &vx, &vy);
        // Compares one image pixel's device length on both axes with 1; a 300 dpi image on a 600
        // dpi device gives 2. The tolerance keeps a 1:1 scale with rounding error on the nearest
        // filter.
        bool enlarged = std::min(std::hypot(ux, uy), std::hypot(vx, vy)) >= 1 - 1e-9;
        cairo_set_source_surface(cr, surface_, 0, 0);
        // The filter belongs to the pattern that cairo_set_source_surface has just created, so it
        // has to be set after that call.
        cairo_pattern_set_filter(cairo_get_source(cr), enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
    }

private:
    cairo_surface_t* surface_;
    double dpi_, left_, top_;
};

}  // namespace

std::unique_ptr<Scene> makeImageScene(std::string name, double platen_w_in, double platen_h_in, const Options& options,
                                      int width, int height, int channels, const std::uint8_t* pixels, double dpi,
                                      double left_in, double top_in) {
    if (!pixels || width <= 0 || height <= 0 || width > 32767 || height > 32767 || (channels != 1 && channels != 3))
        return nullptr;
    // The negated comparisons also reject NaN, which a plain dpi <= 0 would let through.
    if (!(dpi > 0) || !std::isfinite(dpi) || !std::isfinite(left_in) || !std::isfinite(top_in) || !(platen_w_in > 0) ||
        !(platen_h_in > 0))
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Cairo reports failure through the surface's status, not a null pointer, and the error
    // surface may still be destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        // Input rows are tightly packed, while surface rows follow cairo's byte stride. Widening
        // first matters: 32767 * 32767 * 3 overflows a 32-bit int.
        const std::uint8_t* in = pixels + static_cast<std::size_t>(y) * width * channels;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = in + static_cast<std::size_t>(x) * channels;
            std::uint32_t r = p[0], g = channels == 3 ? p[1] : p[0], b = channels == 3 ? p[2] : p[0];
            row[x] = (r << 16) | (g << 8) | b;
        }
    }
    // Cairo must be told that the pixels were written directly, behind its drawing calls.
    cairo_surface_mark_dirty(s);
    return std::make_unique<ImageScene>(std::move(name), platen_w_in, platen_h_in, options, s, dpi, left_in, top_in);
}

}  // namespace sim::scene
