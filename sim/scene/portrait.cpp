// `portrait`: a backlit print: a bright window behind two dark-lit faces of different sizes, the
// smaller with red eyes. Variant 1 is the same room with nobody in it.
#include <cmath>

#include "sim/scene/draw.h"
#include "sim/scene/scenes.h"

namespace sim::scene {

namespace {

using draw::Rgb;

constexpr double kX = 0.5, kY = 0.5, kW = 7.0, kH = 5.0;

struct FaceAt {
    double x, y, w, h;
    bool red_eyes;
};
constexpr FaceAt kFaces[2] = {
    {kX + 1.2, kY + 1.3, 1.7, 2.1, false},
    {kX + 4.6, kY + 2.2, 0.9, 1.1, true},
};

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
            for (int e = 0; e < 2; ++e) {
                double ex, ey, r = draw::eyeRadius(f.w);
                draw::eyeCentre(f.x, f.y, f.w, f.h, e == 0, &ex, &ey);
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
                draw::face(cr, f.x, f.y, f.w, f.h, draw::rgb8(132, 96, 80), f.red_eyes);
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
