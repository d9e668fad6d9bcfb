// `portrait`: a backlit print: a bright window behind two dark-lit faces of different sizes, the
// smaller with red eyes. Variant 1 is the same room with nobody in it. The faces are drawn as the
// engine's test faces are (facegen's geometry, shading and colours, in vectors), so the face
// detector that those faces train finds these too.
#include <algorithm>
#include <cmath>

#include "sim/scene/draw.h"
#include "sim/scene/scenes.h"

namespace sim::scene {

namespace {

using draw::Rgb;
using draw::rgb8;
using draw::source;

constexpr double kX = 0.5, kY = 0.5, kW = 7.0, kH = 5.0;

struct FaceAt {
    double x, y, w, h;
    bool red_eyes;
};
constexpr FaceAt kFaces[2] = {
    {kX + 1.2, kY + 1.3, 1.7, 2.1, false},
    {kX + 4.6, kY + 2.2, 0.9, 1.1, true},
};

// The drawn face in its own units: side 1, centre 0, y down. The skin oval fills the box.
constexpr double kOvalA = 0.41, kOvalB = 0.53, kOvalV = -0.03;
constexpr double kEyeU = 0.19, kEyeV = -0.21, kIris = 0.024;

struct FaceFrame {
    double cx, cy, size;
};
FaceFrame frameOf(const FaceAt& f) {
    const double size = std::min(f.w / (2 * kOvalA), f.h / (2 * kOvalB));
    return {f.x + f.w / 2, f.y + f.h / 2 - kOvalV * size, size};
}

void ellipse(cairo_t* cr, double u, double v, double a, double b) {
    cairo_save(cr);
    cairo_translate(cr, u, v);
    cairo_scale(cr, a, b);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// Darkens what lies under the current path by the factors, channel by channel.
void multiply(cairo_t* cr, double r, double g, double b) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A frontal face: the oval lit brightest in its middle (1 - 0.18 r^2), a nose with its shaded side
// and nostrils, a mouth with the line between the lips, brows, and eyes in darker sockets with
// lashes, whites, irises and pupils (red with a catch-light when `red_eyes`).
void drawFace(cairo_t* cr, const FaceAt& at, Rgb skin, bool red_eyes) {
    const FaceFrame fr = frameOf(at);
    cairo_save(cr);
    cairo_translate(cr, fr.cx, fr.cy);
    cairo_scale(cr, fr.size, fr.size);
    // The oval, its light falling towards the rim.
    cairo_save(cr);
    cairo_translate(cr, 0, kOvalV);
    cairo_scale(cr, kOvalA, kOvalB);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_pattern_t* lit = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0, k = 1 - 0.18 * t * t;
        cairo_pattern_add_color_stop_rgb(lit, t, skin.r * k, skin.g * k, skin.b * k);
    }
    cairo_set_source(cr, lit);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(lit);
    cairo_restore(cr);
    cairo_clip(cr);
    // Nose and nostrils.
    cairo_rectangle(cr, 0.01, -0.12, 0.05, 0.18);
    multiply(cr, 0.9, 0.9, 0.9);
    for (double side : {-1.0, 1.0}) ellipse(cr, side * 0.04, 0.07, 0.022, 0.012);
    multiply(cr, 0.55, 0.55, 0.55);
    // The mouth, and the darker line between the lips.
    ellipse(cr, 0, 0.19, 0.12, 0.028);
    multiply(cr, 0.78, 0.5, 0.5);
    cairo_save(cr);
    ellipse(cr, 0, 0.19, 0.12, 0.028);
    cairo_clip(cr);
    cairo_rectangle(cr, -0.12, 0.184, 0.24, 0.012);
    multiply(cr, 0.5, 0.5, 0.5);
    cairo_restore(cr);
    const Rgb brow = rgb8(52, 36, 28);
    for (double side : {-1.0, 1.0}) {
        // A brow: a band 0.044 high along a shallow arc (a parabola, as one cubic).
        const double e = side * kEyeU, half = 0.095, v0 = -0.325, rise = 0.02, h = 0.022;
        cairo_move_to(cr, e - half, v0 + rise - h);
        cairo_curve_to(cr, e - half / 3, v0 - rise / 3 - h, e + half / 3, v0 - rise / 3 - h, e + half, v0 + rise - h);
        cairo_line_to(cr, e + half, v0 + rise + h);
        cairo_curve_to(cr, e + half / 3, v0 - rise / 3 + h, e - half / 3, v0 - rise / 3 + h, e - half, v0 + rise + h);
        cairo_close_path(cr);
        source(cr, brow);
        cairo_fill(cr);
        // The socket, the lashes above the eye, the white, the iris and the pupil.
        ellipse(cr, e, kEyeV, 0.11, 0.065);
        multiply(cr, 0.72, 0.72, 0.72);
        cairo_save(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        ellipse(cr, e, kEyeV - 0.006, 0.06, 0.028);
        ellipse(cr, e, kEyeV, 0.058, 0.022);
        source(cr, brow);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_save(cr);
        ellipse(cr, e, kEyeV, 0.055, 0.022);
        source(cr,
               {0.45 * 232 / 255 + 0.55 * skin.r, 0.45 * 228 / 255 + 0.55 * skin.g, 0.45 * 222 / 255 + 0.55 * skin.b});
        cairo_fill_preserve(cr);
        cairo_clip(cr);
        cairo_new_path(cr);
        cairo_arc(cr, e, kEyeV, kIris, 0, 2 * M_PI);
        source(cr, rgb8(58, 40, 30));
        cairo_fill(cr);
        const double pupil = red_eyes ? 0.018 : 0.011;
        cairo_arc(cr, e, kEyeV, pupil, 0, 2 * M_PI);
        source(cr, red_eyes ? rgb8(205, 32, 30) : rgb8(16, 12, 12));
        cairo_fill(cr);
        if (red_eyes) {
            cairo_arc(cr, e + 0.006 * pupil / 0.011, kEyeV - 0.006 * pupil / 0.011, 0.004 * pupil / 0.011, 0, 2 * M_PI);
            source(cr, rgb8(250, 250, 250));
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

class Portrait : public Placed {
public:
    Portrait(double pw, double ph, const Options& o) : Placed("portrait", pw, ph, o, 8.5, 11.7) {}

private:
    bool people() const { return options_.variant != 1; }

    void designTruth(Truth& t) const override {
        t.boxes.push_back({"photo", kX, kY, kW, kH, 0, {}});
        t.boxes.push_back({"window", kX + 0.6, kY + 0.3, 5.8, 3.2, 0, {}});
        t.values["faces"] = people() ? 2 : 0;
        if (!people()) return;
        for (int i = 0; i < 2; ++i) {
            const FaceAt& f = kFaces[i];
            std::string n = "face." + std::to_string(i + 1);
            t.boxes.push_back({n, f.x, f.y, f.w, f.h, 0, {{"red_eyes", f.red_eyes ? 1 : 0}}});
            const FaceFrame fr = frameOf(f);
            for (int e = 0; e < 2; ++e) {
                const double r = kIris * fr.size, ex = fr.cx + (e == 0 ? -kEyeU : kEyeU) * fr.size,
                             ey = fr.cy + kEyeV * fr.size;
                t.boxes.push_back({n + (e == 0 ? ".eye.left" : ".eye.right"),
                                   ex - 0.5 * r,
                                   ey - 0.5 * r,
                                   r,
                                   r,
                                   0,
                                   {{"centre_x", ex}, {"centre_y", ey}, {"red", f.red_eyes ? 1 : 0}}});
            }
        }
    }

    void drawDesign(cairo_t* cr) const override {
        if (!draw::visible(cr, kX, kY, kW, kH)) return;
        cairo_save(cr);
        cairo_rectangle(cr, kX, kY, kW, kH);
        cairo_clip(cr);
        // A dim room, and the bright window with its bars that the camera exposed for.
        draw::fillRect(cr, kX, kY, kW, kH, draw::rgb8(70, 62, 58));
        cairo_pattern_t* sky = cairo_pattern_create_linear(0, kY + 0.3, 0, kY + 3.5);
        cairo_pattern_add_color_stop_rgb(sky, 0, 0.97, 0.98, 1.0);
        cairo_pattern_add_color_stop_rgb(sky, 1, 0.90, 0.93, 0.96);
        cairo_set_source(cr, sky);
        cairo_rectangle(cr, kX + 0.6, kY + 0.3, 5.8, 3.2);
        cairo_fill(cr);
        cairo_pattern_destroy(sky);
        draw::fillRect(cr, kX + 3.45, kY + 0.3, 0.1, 3.2, draw::rgb8(200, 200, 205));
        draw::fillRect(cr, kX + 0.6, kY + 1.85, 5.8, 0.1, draw::rgb8(200, 200, 205));
        // A table in the foreground.
        draw::fillRect(cr, kX, kY + 4.1, kW, 0.9, draw::rgb8(50, 38, 30));
        if (people()) {
            // Dark shoulders, then the faces in the shade of the backlight.
            for (const auto& f : kFaces) {
                cairo_save(cr);
                cairo_translate(cr, f.x + f.w / 2, f.y + 1.6 * f.h);
                cairo_scale(cr, 1.2 * f.w, 0.7 * f.h);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
                draw::source(cr, draw::rgb8(38, 34, 42));
                cairo_fill(cr);
                drawFace(cr, f, draw::rgb8(132, 96, 80), f.red_eyes);
            }
        } else {
            // A plant on the table.
            draw::fillRect(cr, kX + 2.8, kY + 3.5, 0.6, 0.6, draw::rgb8(90, 50, 35));
            for (int i = 0; i < 5; ++i) {
                cairo_save(cr);
                cairo_translate(cr, kX + 3.1 + 0.25 * (i - 2), kY + 3.0 - 0.1 * (i % 2));
                cairo_scale(cr, 0.18, 0.5);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
                draw::source(cr, draw::rgb8(30, 60 + 8 * i, 30));
                cairo_fill(cr);
            }
        }
        cairo_restore(cr);
    }
};

}  // namespace

std::unique_ptr<Scene> makePortrait(double pw, double ph, const Options& o) {
    return std::make_unique<Portrait>(pw, ph, o);
}

}  // namespace sim::scene
