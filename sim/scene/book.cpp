// `book`: an open spread face down on the glass. Near the gutter the pages curve away from the
// glass: text lines bend and crowd, and the gutter's shadow falls to 30% of the paper's light.
// The lid cannot close on a book, so a shadow lies along the spread's edges; the right page is
// lifted a little more and darker for it.
#include <pango/pangocairo.h>

#include <cmath>

#include "sim/scene/draw.h"
#include "sim/scene/scenes.h"

namespace sim::scene {

namespace {

using draw::Rgb;

constexpr double kX = 0.2, kY = 0.3, kPageW = 4.0, kPageH = 6.4;
constexpr double kGutter = kX + kPageW;
constexpr double kMargin = 0.45;
constexpr double kShadowDepth = 0.7;   // the share of light the gutter takes at its deepest
constexpr double kShadowWidth = 0.35;  // inches from the gutter where it is down to 1/e
constexpr double kCurveZone = 1.0;     // inches from the gutter where the page leaves the glass

// Where a point of the flat page appears once the page curves off the glass near the gutter.
void warp(double x, double y, double* ox, double* oy) {
    double d = std::abs(x - kGutter), side = x < kGutter ? -1 : 1;
    if (d >= kCurveZone) {
        *ox = x;
        *oy = y;
        return;
    }
    double t = 1 - d / kCurveZone;
    *ox = kGutter + side * (d - 0.12 * kCurveZone * t * t * t);
    *oy = y + 0.12 * t * t;
}

class Book : public Placed {
public:
    Book(double pw, double ph, const Options& o) : Placed("book", pw, ph, o, 8.5, 11.7) {
        for (int p = 0; p < 2; ++p) {
            std::string s;
            for (int i = 0; i < 4; ++i) s += draw::paragraph(200 + 4 * p + i + 10 * o.variant, 55) + "\n";
            text_[p] = s;
        }
    }

private:
    void designTruth(Truth& t) const override {
        t.boxes.push_back({"page.left", kX, kY, kPageW, kPageH, 0, {}});
        t.boxes.push_back({"page.right", kGutter, kY, kPageW, kPageH, 0, {}});
        t.boxes.push_back({"gutter", kGutter - 0.1, kY, 0.2, kPageH, 0, {{"luminance", 1 - kShadowDepth}}});
        t.values["gutter_x"] = kGutter;
        t.values["gutter_luminance"] = 1 - kShadowDepth;
        t.values["shadow_width_in"] = kShadowWidth;
        t.values["curve_zone_in"] = kCurveZone;
    }

    void drawDesign(cairo_t* cr) const override {
        if (!draw::visible(cr, kX - 0.4, kY - 0.4, 2 * kPageW + 0.8, kPageH + 0.8)) return;
        drawEdgeShadow(cr);
        draw::fillRect(cr, kX, kY, kPageW, kPageH, draw::paper());
        Rgb lifted = draw::paper();
        lifted = {lifted.r * 0.97, lifted.g * 0.97, lifted.b * 0.97};
        draw::fillRect(cr, kGutter, kY, kPageW, kPageH, lifted);
        for (int p = 0; p < 2; ++p) drawPageText(cr, p);
        drawGutterShadow(cr);
    }

    // Darkness on the lid around the spread, fading out over a third of an inch.
    static void drawEdgeShadow(cairo_t* cr) {
        const double s = 0.3, w = 2 * kPageW;
        struct Side {
            double x0, y0, x1, y1, rx, ry, rw, rh;
        };
        const Side sides[4] = {
            {kX, 0, kX - s, 0, kX - s, kY, s, kPageH},
            {kX + w, 0, kX + w + s, 0, kX + w, kY, s, kPageH},
            {0, kY, 0, kY - s, kX, kY - s, w, s},
            {0, kY + kPageH, 0, kY + kPageH + s, kX, kY + kPageH, w, s},
        };
        for (const auto& sd : sides) {
            cairo_pattern_t* g = cairo_pattern_create_linear(sd.x0, sd.y0, sd.x1, sd.y1);
            cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.55);
            cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0);
            cairo_set_source(cr, g);
            cairo_rectangle(cr, sd.rx, sd.ry, sd.rw, sd.rh);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
    }

    void drawPageText(cairo_t* cr, int p) const {
        double x = (p == 0 ? kX : kGutter) + kMargin, y = kY + kMargin, w = kPageW - 2 * kMargin;
        if (!draw::visible(cr, x, y - 0.2, w, kPageH)) return;
        draw::TextStyle body{9.5};
        body.serif = true;
        body.justify = true;
        // The glyph outlines, taken flat and then bent point by point.
        cairo_new_path(cr);
        draw::textPath(cr, x, y, w, text_[p], body);
        cairo_path_t* path = cairo_copy_path(cr);
        cairo_new_path(cr);
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            cairo_path_data_t* d = &path->data[i];
            for (int k = 1; k < d->header.length; ++k) warp(d[k].point.x, d[k].point.y, &d[k].point.x, &d[k].point.y);
        }
        cairo_append_path(cr, path);
        cairo_path_destroy(path);
        draw::source(cr, body.colour);
        cairo_fill(cr);
    }

    static void drawGutterShadow(cairo_t* cr) {
        if (!draw::visible(cr, kGutter - 4 * kShadowWidth, kY, 8 * kShadowWidth, kPageH)) return;
        double reach = 4 * kShadowWidth;
        cairo_pattern_t* g = cairo_pattern_create_linear(kGutter - reach, 0, kGutter + reach, 0);
        const int n = 24;
        for (int i = 0; i <= 2 * n; ++i) {
            double u = double(i) / (2 * n), d = (u * 2 - 1) * reach / kShadowWidth;
            cairo_pattern_add_color_stop_rgba(g, u, 0, 0, 0, kShadowDepth * std::exp(-d * d));
        }
        cairo_set_source(cr, g);
        cairo_rectangle(cr, kGutter - reach, kY, 2 * reach, kPageH);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }

    std::string text_[2];
};

}  // namespace

std::unique_ptr<Scene> makeBook(double pw, double ph, const Options& o) { return std::make_unique<Book>(pw, ph, o); }

}  // namespace sim::scene
