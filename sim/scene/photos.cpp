// `photos`: three to five prints on the lid, each turned a little, one against the platen's edge.
#include <cmath>

#include "sim/scene/draw.h"
#include "sim/scene/scenes.h"

namespace sim::scene {

namespace {

using draw::Rgb;

// Lays out up to five prints from a fixed table and paints each as a landscape, a portrait or a
// still object. The variant sets how many leading entries of kPrints are used, and designTruth and
// drawDesign walk the same entries, so the reported boxes match what is painted. The picture
// functions work in unturned coordinates; drawDesign sets the rotation and clip around them.
enum class Kind { Landscape, Portrait, Object };

// x, y, w and h give the print before turning, and angle turns it about its centre. The seed goes
// to landscapes and objects; portraits ignore it.
struct Print {
    Kind kind;
    double x, y, w, h, angle;
    int seed;
};

// Laid out on a letter platen; the first one lies against the left edge, unturned.
constexpr Print kPrints[5] = {
    {Kind::Landscape, 0.0, 0.4, 4.0, 3.0, 0, 1}, {Kind::Portrait, 4.9, 0.6, 3.0, 3.8, -7, 2},
    {Kind::Object, 0.7, 4.6, 3.4, 2.6, 9, 3},    {Kind::Landscape, 4.7, 5.6, 3.2, 2.4, 4, 4},
    {Kind::Object, 1.2, 8.5, 3.6, 2.5, -3, 5},
};

void objectPicture(cairo_t* cr, double x, double y, double w, double h, int seed) {
    // A plain ground with a soft vignette, and a vase with a highlight.
    cairo_pattern_t* g = cairo_pattern_create_radial(x + w / 2, y + h / 2, 0.1 * w, x + w / 2, y + h / 2, 0.75 * w);
    // An odd seed warms the ground: the centre goes from 0.62, 0.66, 0.72 to 0.72, 0.66, 0.62.
    double tint = (seed % 2) ? 0.1 : 0.0;
    cairo_pattern_add_color_stop_rgb(g, 0, 0.62 + tint, 0.66, 0.72 - tint);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.30 + tint, 0.33, 0.38 - tint);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    // The context holds its own reference to the source pattern, so this one can be dropped.
    cairo_pattern_destroy(g);
    double cx = x + w / 2, top = y + 0.2 * h, bottom = y + 0.85 * h, r = 0.18 * w;
    cairo_move_to(cr, cx - 0.05 * w, top);
    cairo_curve_to(cr, cx - 0.05 * w, top + 0.15 * h, cx - r * 1.4, top + 0.25 * h, cx - r, bottom);
    cairo_line_to(cr, cx + r, bottom);
    cairo_curve_to(cr, cx + r * 1.4, top + 0.25 * h, cx + 0.05 * w, top + 0.15 * h, cx + 0.05 * w, top);
    cairo_close_path(cr);
    // Spans 1.4 r either side of the axis, so the highlight at 0.35 falls 0.42 r left of centre.
    cairo_pattern_t* body = cairo_pattern_create_linear(cx - r * 1.4, 0, cx + r * 1.4, 0);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.45, 0.08, 0.06);
    cairo_pattern_add_color_stop_rgb(body, 0.35, 0.92, 0.35, 0.25);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.35, 0.05, 0.04);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    // Its shadow on the ground.
    cairo_save(cr);
    cairo_translate(cr, cx + 0.05 * w, bottom);
    // The scale turns the unit circle into a flat ellipse. Path points are fixed as they are
    // added, so the restore drops the scale but keeps the shape to fill.
    cairo_scale(cr, 1.3 * r, 0.04 * h);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
}

void portraitPicture(cairo_t* cr, double x, double y, double w, double h) {
    cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x + w, y + h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.55, 0.62, 0.50);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.25, 0.30, 0.22);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The shoulders end at 1.02 h, past the lower edge, and rely on the clip in drawDesign to trim
    // them.
    draw::fillRect(cr, x + 0.15 * w, y + 0.72 * h, 0.7 * w, 0.3 * h, {0.15, 0.20, 0.40});
    draw::face(cr, x + 0.3 * w, y + 0.18 * h, 0.4 * w, 0.5 * h, draw::rgb8(225, 180, 150), false);
}

class Photos : public Placed {
public:
    // Variants 0, 1 and 2 give 4, 5 and 3 prints; the count must not exceed the five entries of
    // kPrints.
    Photos(double pw, double ph, const Options& o)
        : Placed("photos", pw, ph, o, 8.5, 11.7), count_(3 + ((o.variant % 3) + 1) % 3) {}

private:
    void designTruth(Truth& t) const override {
        for (int i = 0; i < count_; ++i) {
            const Print& p = kPrints[i];
            // The kind is published as its enum number, Landscape 0, Portrait 1, Object 2, so
            // reordering Kind changes the truth.
            t.boxes.push_back({"photo." + std::to_string(i + 1),
                               p.x,
                               p.y,
                               p.w,
                               p.h,
                               p.angle,
                               {{"kind", static_cast<double>(p.kind)}}});
        }
        t.values["count"] = count_;
    }

    void drawDesign(cairo_t* cr) const override {
        for (int i = 0; i < count_; ++i) {
            const Print& p = kPrints[i];
            double bx, by, bw, bh;
            // A turned print's corners reach outside its unturned box, so visibility is tested on
            // the turned bounds.
            draw::turnedBounds(p.x, p.y, p.w, p.h, p.angle, &bx, &by, &bw, &bh);
            if (!draw::visible(cr, bx, by, bw, bh)) continue;
            // Saved after the skip above, so each save meets its restore; otherwise turns would
            // add up and clips would shrink from print to print.
            cairo_save(cr);
            // Turning before the rectangle is added makes the clip turn with the print.
            draw::rotateAbout(cr, p.x + p.w / 2, p.y + p.h / 2, p.angle);
            cairo_rectangle(cr, p.x, p.y, p.w, p.h);
            cairo_clip(cr);
            switch (p.kind) {
            case Kind::Landscape: draw::landscape(cr, p.x, p.y, p.w, p.h, p.seed); break;
            case Kind::Portrait: portraitPicture(cr, p.x, p.y, p.w, p.h); break;
            case Kind::Object: objectPicture(cr, p.x, p.y, p.w, p.h, p.seed); break;
            }
            cairo_restore(cr);
        }
    }

    int count_;
};

}  // namespace

std::unique_ptr<Scene> makePhotos(double pw, double ph, const Options& o) {
    return std::make_unique<Photos>(pw, ph, o);
}

}  // namespace sim::scene
