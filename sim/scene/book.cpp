// `book`: an open spread face down on the glass. Near the gutter the pages curve away from the
// glass: text lines bend and crowd, and the gutter's shadow falls to 30% of the paper's light.
// The lid cannot close on a book, so a shadow lies along the spread's edges; the right page is
// lifted a little more and darker for it.
//
// Parameters (Options::params), defaults in brackets: gutter_depth [0.7] and gutter_width_in
// [0.35], the gutter shadow's depth and its 1/e half-width; edge_depth [0] and edge_width_in
// [0.3], a shading of the same Gaussian form inward from both outer page edges; paragraphs [4]
// of text per page; texture [0], the paper's texture as the share of light its fibres take at
// most, seeded by Options::seed. The truth carries them with the page edges, and bookShadowGain()
// gives the gain that the shadows leave at any column.
#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <utility>

#include "sim/scene/book_page.h"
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
constexpr double kEdgeWidth = 0.3;
constexpr double kCurveZone = 1.0;  // inches from the gutter where the page leaves the glass

double param(const Options& o, const char* name, double fallback) {
    auto it = o.params.find(name);
    return it == o.params.end() ? fallback : it->second;
}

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
    Book(double pw, double ph, const Options& o, std::string name = "book")
        : Placed(std::move(name), pw, ph, o, 8.5, 11.7), gutterDepth_(param(o, "gutter_depth", kShadowDepth)),
          gutterWidth_(param(o, "gutter_width_in", kShadowWidth)), edgeDepth_(param(o, "edge_depth", 0)),
          edgeWidth_(param(o, "edge_width_in", kEdgeWidth)), texture_(param(o, "texture", 0)),
          slant_(param(o, "slant_deg", 0)), seed_(o.seed) {
        const int paragraphs = static_cast<int>(param(o, "paragraphs", 4));
        for (int p = 0; p < 2; ++p) {
            std::string s;
            for (int i = 0; i < paragraphs; ++i) s += draw::paragraph(200 + 4 * p + i + 10 * o.variant, 55) + "\n";
            text_[p] = s;
        }
    }

    // The fibres darken the pages only, after everything else is drawn.
    void finishStrip(const Strip& s) const override {
        if (texture_ <= 0) return;
        for (int j = 0; j < s.height; ++j) {
            const double y = ((s.top_in + (j + 0.5) / s.px_per_in_y) - at_y_) / scale_;
            if (y < kY || y >= kY + kPageH) continue;
            std::uint32_t* row = s.pixels + static_cast<std::size_t>(j) * s.stride_px;
            for (int i = 0; i < s.width; ++i) {
                const double x = ((s.left_in + (i + 0.5) / s.px_per_in_x) - at_x_) / scale_;
                if (x < kX || x >= kX + 2 * kPageW) continue;
                const double g = 1 - texture_ * paperTexture(seed_, x, y);
                std::uint32_t px = row[i], out = px & 0xFF000000u;
                for (int k = 0; k < 3; ++k) {
                    const double c = (px >> (8 * k)) & 0xFF;
                    out |= static_cast<std::uint32_t>(std::lround(c * g)) << (8 * k);
                }
                row[i] = out;
            }
        }
    }

private:
    void designTruth(Truth& t) const override {
        t.boxes.push_back({"page.left", kX, kY, kPageW, kPageH, 0, {}});
        t.boxes.push_back({"page.right", kGutter, kY, kPageW, kPageH, 0, {}});
        t.boxes.push_back({"gutter", kGutter - 0.1, kY, 0.2, kPageH, 0, {{"luminance", 1 - gutterDepth_}}});
        t.values["gutter_x"] = kGutter;
        t.values["gutter_luminance"] = 1 - gutterDepth_;
        t.values["shadow_width_in"] = gutterWidth_;
        t.values["curve_zone_in"] = kCurveZone;
        t.values["edge_depth"] = edgeDepth_;
        t.values["edge_width_in"] = edgeWidth_;
        t.values["page_left_x"] = kX;
        t.values["page_right_x"] = kX + 2 * kPageW;
        t.values["texture"] = texture_;
        // A slanted spread is turned about its centre; the boxes carry the angle.
        if (slant_ != 0) {
            t.values["slant_deg"] = slant_;
            t.values["spread_centre_x"] = kGutter;
            t.values["spread_centre_y"] = kY + kPageH / 2;
            for (TruthBox& b : t.boxes) b.angle_deg = slant_;
        }
    }

    bool designMayDrawText(double, double, double, double) const override { return true; }

    void drawDesign(cairo_t* cr) const override {
        if (slant_ != 0) {
            // Turned about the spread's centre: positive turns clockwise on the page.
            cairo_save(cr);
            cairo_translate(cr, kGutter, kY + kPageH / 2);
            cairo_rotate(cr, slant_ * 3.141592653589793 / 180);
            cairo_translate(cr, -kGutter, -(kY + kPageH / 2));
            drawSpread(cr);
            cairo_restore(cr);
            return;
        }
        drawSpread(cr);
    }

    void drawSpread(cairo_t* cr) const {
        if (!draw::visible(cr, kX - 0.4, kY - 0.4, 2 * kPageW + 0.8, kPageH + 0.8)) return;
        drawEdgeShadow(cr);
        draw::fillRect(cr, kX, kY, kPageW, kPageH, draw::paper());
        Rgb lifted = draw::paper();
        lifted = {lifted.r * 0.97, lifted.g * 0.97, lifted.b * 0.97};
        draw::fillRect(cr, kGutter, kY, kPageW, kPageH, lifted);
        for (int p = 0; p < 2; ++p) drawPageText(cr, p);
        drawGutterShadow(cr);
        drawPageEdgeShading(cr);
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

    void drawGutterShadow(cairo_t* cr) const {
        if (gutterDepth_ <= 0 || gutterWidth_ <= 0) return;
        if (!draw::visible(cr, kGutter - 4 * gutterWidth_, kY, 8 * gutterWidth_, kPageH)) return;
        double reach = 4 * gutterWidth_;
        cairo_pattern_t* g = cairo_pattern_create_linear(kGutter - reach, 0, kGutter + reach, 0);
        const int n = 24;
        for (int i = 0; i <= 2 * n; ++i) {
            double u = double(i) / (2 * n), d = (u * 2 - 1) * reach / gutterWidth_;
            cairo_pattern_add_color_stop_rgba(g, u, 0, 0, 0, gutterDepth_ * std::exp(-d * d));
        }
        cairo_set_source(cr, g);
        cairo_rectangle(cr, kGutter - reach, kY, 2 * reach, kPageH);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }

    // The outer edges of both pages, darkest at the edge and falling off inward.
    void drawPageEdgeShading(cairo_t* cr) const {
        if (edgeDepth_ <= 0 || edgeWidth_ <= 0) return;
        const double reach = std::min(4 * edgeWidth_, kPageW);
        const double edges[2] = {kX, kX + 2 * kPageW}, inward[2] = {1, -1};
        for (int e = 0; e < 2; ++e) {
            const double x0 = edges[e], x1 = edges[e] + inward[e] * reach;
            if (!draw::visible(cr, std::min(x0, x1), kY, reach, kPageH)) continue;
            cairo_pattern_t* g = cairo_pattern_create_linear(x0, 0, x1, 0);
            const int n = 24;
            for (int i = 0; i <= n; ++i) {
                double u = double(i) / n, d = u * reach / edgeWidth_;
                cairo_pattern_add_color_stop_rgba(g, u, 0, 0, 0, edgeDepth_ * std::exp(-d * d));
            }
            cairo_set_source(cr, g);
            cairo_rectangle(cr, std::min(x0, x1), kY, reach, kPageH);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
    }

    double gutterDepth_, gutterWidth_, edgeDepth_, edgeWidth_, texture_, slant_;
    std::uint32_t seed_;
    std::string text_[2];
};

}  // namespace

std::unique_ptr<Scene> makeBook(double pw, double ph, const Options& o) { return std::make_unique<Book>(pw, ph, o); }

std::unique_ptr<Scene> makeSlantedBook(double pw, double ph, const Options& o) {
    Options turned = o;
    turned.params.emplace("slant_deg", 5.0);
    return std::make_unique<Book>(pw, ph, turned, "book-slanted");
}

double bookShadowGain(const Truth& t, double x) {
    auto value = [&](const char* k) {
        auto it = t.values.find(k);
        return it == t.values.end() ? 0.0 : it->second;
    };
    const double left = value("page_left_x"), right = value("page_right_x");
    if (x < left || x > right) return 1;
    auto gauss = [](double d, double w) { return w > 0 ? std::exp(-(d / w) * (d / w)) : 0.0; };
    const double gutter = 1 - (1 - value("gutter_luminance")) * gauss(x - value("gutter_x"), value("shadow_width_in"));
    const double ew = value("edge_width_in"), ed = value("edge_depth");
    // Each edge's shading reaches at most four widths (and one page) inward.
    const double reach = std::min(4 * ew, (right - left) / 2);
    double edge = 1;
    if (x - left <= reach) edge *= 1 - ed * gauss(x - left, ew);
    if (right - x <= reach) edge *= 1 - ed * gauss(right - x, ew);
    return gutter * edge;
}

}  // namespace sim::scene
