// Plain office pages for the adaptive tone filters: text on white or cream paper, a dull copy of
// the text page (grey paper, faded ink: what the adaptive document gamma stretches), a page-wide
// halftone dot screen, a flat page, and dark strokes with the colour fringes a scanner's
// registration leaves (red above, blue below). Each covers the whole design page, so a scan of
// the page's area sees nothing of the lid.
#include <algorithm>
#include <cmath>

#include "sim/scene/draw.h"
#include "sim/scene/scenes.h"

namespace sim::scene {

namespace {

constexpr double kW = 8.5, kH = 11.0, kMargin = 0.75;
constexpr int kWhite[3] = {250, 249, 245};  // a little warmer than the lid
constexpr int kCream[3] = {246, 236, 206};
constexpr int kInk[3] = {28, 28, 30};
constexpr int kDullPaper[3] = {200, 200, 200};
constexpr int kDullInk[3] = {70, 70, 70};
constexpr double kScreenLpi = 150;  // a magazine screen
constexpr double kStrokeH = 0.04;   // the fringe page's strokes
constexpr double kFringeH = 1 / 150.0;

class OfficePage : public Placed {
public:
    OfficePage(std::string name, double pw, double ph, const Options& o, OfficePageKind kind)
        : Placed(std::move(name), pw, ph, o, kW, kH), kind_(kind) {
        for (int i = 0; i < 6; ++i) paragraphs_.push_back(draw::paragraph(400 + 11 * o.variant + i, 70));
    }

    void finishStrip(const Strip& s) const override {
        if (kind_ != OfficePageKind::DotScreen) return;
        // A 45-degree screen of round dots, half the area inked, sampled 4 x 4 per pixel.
        const double lpi = kScreenLpi / scale_;
        constexpr int kSub = 4;
        const double c = std::cos(M_PI / 4) * lpi, sn = std::sin(M_PI / 4) * lpi;
        for (int j = 0; j < s.height; ++j)
            for (int i = 0; i < s.width; ++i) {
                int inked = 0;
                for (int v = 0; v < kSub; ++v)
                    for (int u = 0; u < kSub; ++u) {
                        const double x = s.left_in + (i + (u + 0.5) / kSub) / s.px_per_in_x;
                        const double y = s.top_in + (j + (v + 0.5) / kSub) / s.px_per_in_y;
                        const double a = 2 * M_PI * (x * c + y * sn), b = 2 * M_PI * (-x * sn + y * c);
                        inked += std::cos(a) + std::cos(b) > 0 ? 1 : 0;
                    }
                const double share = inked / double(kSub * kSub);
                std::uint32_t& px = s.pixels[std::size_t(j) * s.stride_px + i];
                const int level = static_cast<int>(std::lround(kWhite[0] * (1 - share) + kInk[0] * share));
                px = 0xFF000000u | std::uint32_t(level) << 16 | std::uint32_t(level) << 8 | std::uint32_t(level);
            }
    }

private:
    const int* paper() const {
        return kind_ == OfficePageKind::CreamText ? kCream : kind_ == OfficePageKind::DullText ? kDullPaper : kWhite;
    }
    const int* inkLevels() const { return kind_ == OfficePageKind::DullText ? kDullInk : kInk; }

    void designTruth(Truth& t) const override {
        const int* p = paper();
        t.boxes.push_back({"page", 0, 0, kW, kH, 0, {{"r", p[0]}, {"g", p[1]}, {"b", p[2]}}});
        t.values["paper_level"] = (3 * p[0] + 6 * p[1] + p[2]) / 10;
        const int* k = inkLevels();
        t.values["ink_level"] = (3 * k[0] + 6 * k[1] + k[2]) / 10;
        if (kind_ == OfficePageKind::Fringe) {
            t.values["stroke_h_in"] = kStrokeH;
            t.values["fringe_h_in"] = kFringeH;
            for (int k = 0; k < strokes(); ++k)
                t.boxes.push_back(
                    {"stroke." + std::to_string(k), kMargin, strokeY(k), kW - 2 * kMargin, kStrokeH, 0, {}});
        }
        if (kind_ == OfficePageKind::DotScreen) t.values["screen_lpi"] = kScreenLpi;
    }

    static int strokes() { return 40; }
    // On the 150-dpi grid, so that a fringe is one whole pixel row there.
    static double strokeY(int k) { return 0.8 + k * 0.24; }

    bool designMayDrawText(double, double, double, double) const override {
        return kind_ == OfficePageKind::WhiteText || kind_ == OfficePageKind::CreamText ||
               kind_ == OfficePageKind::DullText;
    }

    // The paper, drawn first.
    bool designCoversBox(double x, double y, double w, double h) const override {
        return x >= 0 && y >= 0 && x + w <= kW && y + h <= kH;
    }

    void drawDesign(cairo_t* cr) const override {
        draw::fillRect(cr, 0, 0, kW, kH, draw::rgb8(paper()[0], paper()[1], paper()[2]));
        const draw::Rgb ink = draw::rgb8(inkLevels()[0], inkLevels()[1], inkLevels()[2]);
        switch (kind_) {
        case OfficePageKind::WhiteText:
        case OfficePageKind::CreamText:
        case OfficePageKind::DullText: {
            draw::TextStyle body{11};
            body.colour = ink;
            double y = kMargin;
            draw::TextStyle head{20, true};
            head.colour = ink;
            if (draw::visible(cr, kMargin, y, kW - 2 * kMargin, 0.5))
                draw::text(cr, kMargin, y, 0, "Minutes of the Archive Board", head);
            y += 0.6;
            for (const std::string& para : paragraphs_) {
                const double h = draw::textHeight(kW - 2 * kMargin, para, body);
                if (draw::visible(cr, kMargin, y, kW - 2 * kMargin, h))
                    draw::text(cr, kMargin, y, kW - 2 * kMargin, para, body);
                y += h + 0.2;
            }
            break;
        }
        case OfficePageKind::Fringe:
            for (int k = 0; k < strokes(); ++k) {
                const double y = strokeY(k);
                draw::fillRect(cr, kMargin, y - kFringeH, kW - 2 * kMargin, kFringeH, draw::rgb8(205, 80, 70));
                draw::fillRect(cr, kMargin, y, kW - 2 * kMargin, kStrokeH, ink);
                draw::fillRect(cr, kMargin, y + kStrokeH, kW - 2 * kMargin, kFringeH, draw::rgb8(70, 90, 210));
            }
            break;
        case OfficePageKind::DotScreen:  // drawn per strip
        case OfficePageKind::Flat: break;
        }
    }

    OfficePageKind kind_;
    std::vector<std::string> paragraphs_;
};

}  // namespace

std::unique_ptr<Scene> makeOfficePage(double pw, double ph, const Options& o, OfficePageKind kind) {
    static const char* const kNames[] = {"text-page", "text-page-cream", "dot-screen",
                                         "flat-page", "colour-fringe",   "text"};
    return std::make_unique<OfficePage>(kNames[static_cast<int>(kind)], pw, ph, o, kind);
}

}  // namespace sim::scene
