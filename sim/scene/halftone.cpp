// `halftone`: a magazine page with a photograph printed through a 150 lpi screen, one screen per
// ink at its own angle, the raw material of moire.
#include <algorithm>
#include <array>
#include <cmath>

#include "sim/scene/draw.h"
#include "sim/scene/scenes.h"

namespace sim::scene {

namespace {

// Draws a page whose photograph starts as continuous tone, then turns that photograph into three
// overlaid dot screens, strip by strip. drawDesign lays down paper, text and picture in design
// inches. finishStrip maps the photo's box to strip pixels through at_x_, at_y_ and scale_, reads
// the tones found there and overwrites them with dots, so the strip must be drawn first.
constexpr double kPageX = 0.5, kPageY = 0.5, kPageW = 7.5, kPageH = 10.0;
constexpr double kPhotoX = 1.0, kPhotoY = 1.5, kPhotoW = 6.5, kPhotoH = 4.6;
constexpr double kLpi = 150;
constexpr int kInk = 24;                    // what an ink leaves of its channel
// Degrees, indexed by the same k that picks the channel at shift 16 - 8 * k: cyan's screen governs
// red, magenta's green, yellow's blue.
constexpr double kAngles[3] = {15, 75, 0};  // cyan, magenta, yellow screens
// Tied to the shift by 22 in finishStrip: the top 10 bits of a 32-bit phase index 0 to 1023, so
// the two must change together.
constexpr int kCosSteps = 1024;

struct CosTable {
    std::array<float, kCosSteps> v;
    CosTable() {
        for (int i = 0; i < kCosSteps; ++i)
            v[static_cast<std::size_t>(i)] = static_cast<float>(std::cos(2 * M_PI * i / kCosSteps));
    }
};

// Keeps the fraction of a turn; floor wraps negatives upwards, so -0.25 becomes 0.75, or
// 0xC0000000. The mask turns 2^32, reached when a tiny negative's fraction rounds to 1.0, into 0.
std::uint32_t fixedTurns(double turns) {
    double f = turns - std::floor(turns);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(f * 4294967296.0) & 0xFFFFFFFFU);
}

class Halftone : public Placed {
public:
    Halftone(double pw, double ph, const Options& o) : Placed("halftone", pw, ph, o, 8.5, 11.7) {
        caption_ = draw::paragraph(300, 24);
        body_ = draw::paragraph(301, 90);
    }

    void finishStrip(const Strip& s) const override {
        // The photograph's box on the platen, in the strip's pixels.
        double x0 = at_x_ + scale_ * kPhotoX, y0 = at_y_ + scale_ * kPhotoY;
        double x1 = x0 + scale_ * kPhotoW, y1 = y0 + scale_ * kPhotoH;
        // A pixel counts as inside when its centre does: an edge at 10.2 pixels gives 10, one at
        // 10.6 gives 11. The end bounds are exclusive.
        int i0 = std::max(0, static_cast<int>(std::ceil((x0 - s.left_in) * s.px_per_in_x - 0.5)));
        int i1 = std::min(s.width, static_cast<int>(std::ceil((x1 - s.left_in) * s.px_per_in_x - 0.5)));
        int j0 = std::max(0, static_cast<int>(std::ceil((y0 - s.top_in) * s.px_per_in_y - 0.5)));
        int j1 = std::min(s.height, static_cast<int>(std::ceil((y1 - s.top_in) * s.px_per_in_y - 0.5)));
        if (i0 >= i1 || j0 >= j1) return;
        static const CosTable cosines;
        double lpi = kLpi / scale_;
        // Sub-samples per pixel side, set by the coarser axis: 300 pixels per inch gives 4, 600
        // gives 2, 1200 or more gives 1.
        int sub = std::clamp(static_cast<int>(std::ceil(1200 / std::min(s.px_per_in_x, s.px_per_in_y))), 1, 4);
        // Screen phases in 32-bit fixed point turns: stepping along a row is one addition that
        // wraps by itself.
        double ca[3], sa[3];
        std::uint32_t du[3], dv[3];
        double step = 1 / (sub * s.px_per_in_x);
        for (int k = 0; k < 3; ++k) {
            ca[k] = std::cos(kAngles[k] * M_PI / 180) * lpi;
            sa[k] = std::sin(kAngles[k] * M_PI / 180) * lpi;
            du[k] = fixedTurns(ca[k] * step);
            // A negative advance is stored as its wrapped fraction, so the unsigned addition in
            // the loop steps the phase backwards.
            dv[k] = fixedTurns(-sa[k] * step);
        }
        const int paper[3] = {draw::kPaper[0], draw::kPaper[1], draw::kPaper[2]};
        const int n = sub * s.width;
        std::vector<std::uint32_t> sums(static_cast<std::size_t>(3 * s.width));
        std::vector<float> thresholds(static_cast<std::size_t>(3 * s.width));
        for (int j = j0; j < j1; ++j) {
            std::uint32_t* row = s.pixels + static_cast<std::size_t>(j) * s.stride_px;
            // The spot function's threshold per pixel and ink for its coverage.
            for (int i = i0; i < i1; ++i)
                for (int k = 0; k < 3; ++k) {
                    double c = (row[i] >> (16 - 8 * k)) & 0xFF;
                    // Ink coverage, 0 at paper level and 1 at kInk. If paper were 224, a channel
                    // of 124 would give 0.5 and a threshold of 0, which half of the spot function
                    // exceeds.
                    double a = std::clamp((paper[k] - c) / (paper[k] - kInk), 0.0, 1.0);
                    thresholds[static_cast<std::size_t>(3 * i + k)] = static_cast<float>(1 - 2 * a);
                }
            std::fill(sums.begin(), sums.end(), 0);
            for (int sj = 0; sj < sub; ++sj) {
                double y = s.top_in + (j + (sj + 0.5) / sub) / s.px_per_in_y;
                double x = s.left_in + (i0 + 0.5 / sub) / s.px_per_in_x;
                for (int k = 0; k < 3; ++k) {
                    // Phases start afresh from platen inches on each sub-row, so dots line up
                    // across strips and the rounding in du and dv cannot build up beyond one row.
                    std::uint32_t u = fixedTurns(x * ca[k] + y * sa[k]);
                    std::uint32_t v = fixedTurns(-x * sa[k] + y * ca[k]);
                    for (int q = i0 * sub; q < i1 * sub && q < n; ++q) {
                        int i = q / sub;
                        float spot = (cosines.v[u >> 22] + cosines.v[v >> 22]) * 0.5f;
                        sums[static_cast<std::size_t>(3 * i + k)] +=
                            spot > thresholds[static_cast<std::size_t>(3 * i + k)] ? kInk : paper[k];
                        u += du[k];
                        v += dv[k];
                    }
                }
            }
            // Adding half the count rounds to nearest: 8 samples of 24 and 8 of 224 sum to 1984,
            // which gives 124.
            const std::uint32_t count = static_cast<std::uint32_t>(sub * sub);
            for (int i = i0; i < i1; ++i) {
                std::uint32_t out = 0;
                for (int k = 0; k < 3; ++k)
                    out |= ((sums[static_cast<std::size_t>(3 * i + k)] + count / 2) / count) << (16 - 8 * k);
                row[i] = out;
            }
        }
    }

private:
    void designTruth(Truth& t) const override {
        t.boxes.push_back({"page", kPageX, kPageY, kPageW, kPageH, 0, {}});
        t.boxes.push_back({"photo", kPhotoX, kPhotoY, kPhotoW, kPhotoH, 0, {{"lpi", kLpi}}});
        // The ruling as it lies on the platen, while the photo box carries the design's: at scale
        // 0.5 this is 300 against 150.
        t.values["lpi"] = kLpi / scale_;
        for (int k = 0; k < 3; ++k) t.values["screen_angle_" + std::to_string(k)] = kAngles[k];
    }

    bool designMayDrawText(double, double, double, double) const override { return true; }

    void drawDesign(cairo_t* cr) const override {
        draw::fillRect(cr, kPageX, kPageY, kPageW, kPageH, draw::paper());
        draw::TextStyle head{20, true};
        if (draw::visible(cr, kPhotoX, 0.7, kPhotoW, 0.7)) draw::text(cr, kPhotoX, 0.8, 0, "Evening on the lake", head);
        draw::landscape(cr, kPhotoX, kPhotoY, kPhotoW, kPhotoH, 3);
        draw::TextStyle small{8};
        small.colour = {0.3, 0.3, 0.3};
        if (draw::visible(cr, kPhotoX, kPhotoY + kPhotoH, kPhotoW, 0.6))
            draw::text(cr, kPhotoX, kPhotoY + kPhotoH + 0.1, kPhotoW, caption_, small);
        draw::TextStyle body{10};
        body.serif = true;
        body.justify = true;
        if (draw::visible(cr, kPhotoX, 6.9, kPhotoW, 4)) draw::text(cr, kPhotoX, 6.9, kPhotoW, body_, body);
    }

    std::string caption_, body_;
};

}  // namespace

std::unique_ptr<Scene> makeHalftone(double pw, double ph, const Options& o) {
    return std::make_unique<Halftone>(pw, ph, o);
}

}  // namespace sim::scene
