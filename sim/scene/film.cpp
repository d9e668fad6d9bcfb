// `film-negative`, `film-positive`: a strip of six 35 mm frames in a holder, with dust specks and
// a scratch; `film-positive-clean` is the same strip without them (its truth still says where they
// would lie), the reference of dust removal. Each frame's landscape lies across the strip, its top
// towards the strip's right edge, as a camera exposes it (truth value "picture_turn_deg"). The
// holder is dark; its window shows the strip against the lamp, the sprocket holes bright.
// Infrared passes the dyes alike, so its plane shows a flat frame with the dust dark.
#include <cmath>

#include "sim/scene/draw.h"
#include "sim/scene/scenes.h"

namespace sim::scene {

namespace {

using draw::Rgb;

constexpr double kMm = 1 / 25.4;
constexpr double kHolderX = 0, kHolderY = 0, kHolderW = 2.0, kHolderH = 9.6;
// Where the holder lies on the platen: its frames inside the simulated models' film area (1.0 to
// 2.083 in across, 0.5 to 9.667 in down), which shows the frames and the film's base beside them.
constexpr double kHolderAtX = 0.5425, kHolderAtY = 0.244;
constexpr double kStripX = 0.31, kStripY = 0.3, kStripW = 35 * kMm, kStripH = 9.0;
constexpr double kFrameW = 24 * kMm, kFrameH = 36 * kMm, kPitch = 38 * kMm;
constexpr int kFrames = 6;
constexpr double kFrameX = kStripX + (kStripW - kFrameW) / 2;
// The pictures' turn in their frames, clockwise as seen on the platen.
constexpr double kPictureTurnDeg = 90;
constexpr double kFrameY0 = kStripY + (kStripH - kFrames * kPitch) / 2 + (kPitch - kFrameH) / 2;

struct Speck {
    double x, y, r;  // within the frame, inches
    int frame;
};
// Dust as it lies on 35 mm film: 0.1 to 0.25 mm across, one to three pixels at a 300-dpi scan.
constexpr Speck kDust[] = {
    {0.20, 0.30, 0.003, 0},  {0.65, 1.10, 0.002, 0}, {0.45, 0.70, 0.0045, 1}, {0.15, 1.25, 0.0025, 2},
    {0.80, 0.20, 0.0035, 2}, {0.50, 0.55, 0.002, 3}, {0.30, 0.95, 0.005, 4},  {0.72, 0.60, 0.003, 5},
};

// The scratch runs down frame 2 through its sky, clear of the hills' outlines, which run along the
// strip as the scratch does.
constexpr double kScratchX = 0.70;

double frameY(int k) { return kFrameY0 + k * kPitch; }

class Film : public Placed {
public:
    Film(double pw, double ph, const Options& o, bool negative, bool dusty)
        : Placed(negative ? "film-negative"
                 : dusty  ? "film-positive"
                          : "film-positive-clean",
                 pw, ph, o, kHolderW, kHolderH, kHolderAtX, kHolderAtY),
          negative_(negative), dusty_(dusty) {}

private:
    void designTruth(Truth& t) const override {
        t.boxes.push_back({"holder.window", kStripX, kStripY, kStripW, kStripH, 0, {}});
        for (int k = 0; k < kFrames; ++k)
            t.boxes.push_back({"frame." + std::to_string(k + 1), kFrameX, frameY(k), kFrameW, kFrameH, 0, {}});
        int n = 0;
        for (const auto& d : kDust) {
            double cx = kFrameX + d.x, cy = frameY(d.frame) + d.y;
            // The box holds the whole lumpy speck: its side lump reaches 1.2 radii right of the centre.
            t.boxes.push_back({"dust." + std::to_string(++n),
                               cx - d.r,
                               cy - d.r,
                               2.2 * d.r,
                               2 * d.r,
                               0,
                               {{"centre_x", cx}, {"centre_y", cy}, {"radius_in", d.r}, {"frame", d.frame + 1}}});
        }
        // The scratch runs down frame 2 as a gentle curve; its box is the band it sweeps.
        t.boxes.push_back({"scratch", kFrameX + kScratchX, frameY(1) + 0.05, 0.1, kFrameH - 0.1, 0, {{"frame", 2}}});
        t.values["negative"] = negative_ ? 1 : 0;
        t.values["frames"] = kFrames;
        t.values["picture_turn_deg"] = kPictureTurnDeg;
    }

    void drawDesign(cairo_t* cr) const override {
        draw::fillRect(cr, kHolderX, kHolderY, kHolderW, kHolderH, draw::rgb8(22, 22, 24));
        if (!draw::visible(cr, kStripX, kStripY, kStripW, kStripH)) return;
        // The strip's base between frames: orange mask on a negative, dense black on slide film.
        Rgb base = negative_ ? draw::rgb8(205, 130, 80) : draw::rgb8(14, 12, 12);
        draw::fillRect(cr, kStripX, kStripY, kStripW, kStripH, base);
        drawSprockets(cr, {1, 1, 1});
        for (int k = 0; k < kFrames; ++k) drawFrame(cr, k);
        if (dusty_) drawDirt(cr, {0.06, 0.05, 0.05});
    }

    void drawDesignInfrared(cairo_t* cr) const override {
        draw::fillRect(cr, kStripX, kStripY, kStripW, kStripH, {0.82, 0.82, 0.82});
        drawSprockets(cr, {1, 1, 1});
        if (dusty_) drawDirt(cr, {0.08, 0.08, 0.08});
    }

    static void drawSprockets(cairo_t* cr, Rgb c) {
        draw::source(cr, c);
        for (double y = kStripY + 0.05; y + 0.08 < kStripY + kStripH; y += 4.75 * kMm) {
            if (!draw::visible(cr, kStripX, y, kStripW, 0.08)) continue;
            cairo_rectangle(cr, kStripX + 0.04, y, 0.07, 0.08);
            cairo_rectangle(cr, kStripX + kStripW - 0.11, y, 0.07, 0.08);
        }
        cairo_fill(cr);
    }

    void drawFrame(cairo_t* cr, int k) const {
        double y = frameY(k);
        if (!draw::visible(cr, kFrameX, y, kFrameW, kFrameH)) return;
        cairo_save(cr);
        cairo_rectangle(cr, kFrameX, y, kFrameW, kFrameH);
        cairo_clip(cr);
        // A 36 x 24 mm picture lies across the strip as a camera exposes it, its top towards the
        // strip's right edge: the quarter turn counter-clockwise that a film scan gives a tall
        // frame brings it upright.
        const double cx = kFrameX + kFrameW / 2, cy = y + kFrameH / 2;
        cairo_save(cr);
        draw::rotateAbout(cr, cx, cy, kPictureTurnDeg);
        draw::landscape(cr, cx - kFrameH / 2, cy - kFrameW / 2, kFrameH, kFrameW, k);
        cairo_restore(cr);
        if (negative_) {
            // Invert, then lay the orange mask over it.
            cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
            draw::source(cr, draw::rgb8(235, 160, 105));
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        cairo_restore(cr);
    }

    static void drawDirt(cairo_t* cr, Rgb c) {
        draw::source(cr, c);
        for (const auto& d : kDust) {
            double cx = kFrameX + d.x, cy = frameY(d.frame) + d.y;
            if (!draw::visible(cr, cx - 2 * d.r, cy - 2 * d.r, 4 * d.r, 4 * d.r)) continue;
            // A lumpy speck: a disc and two smaller ones beside it.
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, d.r, 0, 2 * M_PI);
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + 0.6 * d.r, cy - 0.4 * d.r, 0.6 * d.r, 0, 2 * M_PI);
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx - 0.5 * d.r, cy + 0.5 * d.r, 0.5 * d.r, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        double x = kFrameX + kScratchX, y = frameY(1) + 0.05;
        if (draw::visible(cr, x, y, 0.1, kFrameH)) {
            cairo_set_line_width(cr, 0.002);  // a hairline, 50 um
            cairo_move_to(cr, x + 0.02, y);
            cairo_curve_to(cr, x + 0.09, y + 0.4, x + 0.0, y + 0.9, x + 0.06, y + kFrameH - 0.1);
            cairo_stroke(cr);
        }
    }

    bool negative_;
    bool dusty_;
};

}  // namespace

std::unique_ptr<Scene> makeFilm(double pw, double ph, const Options& o, bool negative, bool dusty) {
    return std::make_unique<Film>(pw, ph, o, negative, dusty);
}

}  // namespace sim::scene
