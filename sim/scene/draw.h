// Drawing helpers the built-in scenes share: colours, text with pango in points, simple shapes, and
// the drawn pictures (landscape, face) that several scenes place. User space is platen inches.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "sim/scene/scene.h"

namespace sim::scene::draw {

struct Rgb {
    double r, g, b;  // 0..1, sRGB-encoded as cairo takes them
};
inline Rgb rgb8(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
inline void source(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// The paper of printed documents: warmer and darker than the lid, so a page's edge shows.
inline constexpr int kPaper[3] = {243, 242, 237};
inline Rgb paper() { return rgb8(kPaper[0], kPaper[1], kPaper[2]); }

// True when any of the box (user space) may fall inside the clip: items outside the strip are skipped.
bool visible(cairo_t* cr, double x, double y, double w, double h);

void fillRect(cairo_t* cr, double x, double y, double w, double h, Rgb c);

// Text laid out by pango in a box `width` inches wide (0: one line), top-left at (x, y), size in
// points, without hinting so that it falls at the same place at every resolution. Answers the
// height it took, in inches.
struct TextStyle {
    double size_pt = 10;
    bool bold = false;
    bool serif = false;
    Rgb colour{0.08, 0.08, 0.08};
    bool justify = false;
};
double text(cairo_t* cr, double x, double y, double width, std::string_view utf8, const TextStyle& style);
// The same text's outlines appended to the current path instead of drawn.
void textPath(cairo_t* cr, double x, double y, double width, std::string_view utf8, const TextStyle& style);
// The height text would take, without drawing (for laying out).
double textHeight(double width, std::string_view utf8, const TextStyle& style);

// A lorem-like paragraph of the project's own words, `words` long, picked by `seed`.
std::string paragraph(int seed, int words);

// A drawn landscape filling the box: sky gradient, sun, hills, lake, trees.
void landscape(cairo_t* cr, double x, double y, double w, double h, int seed);
// A face in the box (head ellipse, hair, eyes, mouth); eyes red when `red_eyes`. Eye centres of a
// face drawn in box (x, y, w, h) lie at eyeCentre(...).
void face(cairo_t* cr, double x, double y, double w, double h, Rgb skin, bool red_eyes);
void eyeCentre(double x, double y, double w, double h, bool left, double* ex, double* ey);
double eyeRadius(double w);

// Turns user space by `deg` (clockwise on the page) about (cx, cy).
void rotateAbout(cairo_t* cr, double cx, double cy, double deg);
// The axis-aligned box around a turned box, for culling.
void turnedBounds(double x, double y, double w, double h, double deg, double* bx, double* by, double* bw, double* bh);

}  // namespace sim::scene::draw

namespace sim::scene {

// A scene drawn in its own design inches (a letter page, a film holder), placed at the platen's
// origin and shrunk uniformly when the platen is smaller. Truth values whose key ends in "_x" or
// "_y" are positions and in "_in" lengths, all in design inches; truth() moves them to the platen.
class Placed : public Scene {
public:
    Placed(std::string name, double pw, double ph, const Options& o, double design_w, double design_h, double at_x = 0,
           double at_y = 0);
    Truth truth() const final;
    void draw(cairo_t* cr) const final;
    void drawInfrared(cairo_t* cr) const final;
    bool mayDrawText(const Window& window) const final;
    bool coversBox(double x, double y, double w, double h) const final;

protected:
    virtual void designTruth(Truth& truth) const = 0;
    virtual void drawDesign(cairo_t* cr) const = 0;
    virtual void drawDesignInfrared(cairo_t* cr) const;
    // Whether the design may draw text within the box (design inches): false for a design without
    // text; a design with text says true unless it knows the box misses all of it.
    virtual bool designMayDrawText(double /*x*/, double /*y*/, double /*w*/, double /*h*/) const { return false; }
    // Whether drawDesign begins by painting all of the box (design inches) opaque (coversBox).
    virtual bool designCoversBox(double /*x*/, double /*y*/, double /*w*/, double /*h*/) const { return false; }
    // The placement, for finishStrip: platen = at + scale * design.
    double scale_, at_x_, at_y_;
};

}  // namespace sim::scene
