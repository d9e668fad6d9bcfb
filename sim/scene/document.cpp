// `document`: an office letter on a dark backing, turned by 2 degrees; `document-flipped` is the same
// letter upside down. Variant k is page k + 1 of the letter.
#include <cmath>

#include "sim/scene/draw.h"
#include "sim/scene/scenes.h"

namespace sim::scene {

namespace {

using draw::Rgb;

constexpr double kDesignW = 8.5, kDesignH = 11.7;
constexpr double kPageW = 7.6, kPageH = 10.0;
// Centres the page, leaving 0.45 at the sides and 0.85 above and below. That is enough for the
// skew: turned by 2 degrees the page reaches about 3.97 sideways and 5.13 up and down from its
// centre, within the backing's 4.25 and 5.85.
constexpr double kPageX = (kDesignW - kPageW) / 2, kPageY = (kDesignH - kPageH) / 2;
constexpr double kSkew = 2.0;
constexpr double kMargin = 0.8;

// The letter is laid out on an unturned page and turned as a whole when drawn, so positions in
// drawLetter are unturned ones, while designTruth has to work out where things end up.
class Document : public Placed {
public:
    Document(double pw, double ph, const Options& o, bool flipped)
        : Placed(flipped ? "document-flipped" : "document", pw, ph, o, kDesignW, kDesignH), flipped_(flipped) {
        draw::TextStyle body = bodyStyle();
        for (int i = 0; i < 4; ++i) {
            // Steps of 7 per variant leave room for the four paragraphs, so neighbouring pages
            // share no first argument: variant 0 takes 100 to 103, variant 1 takes 107 to 110. The
            // second argument alternates between 60 and 52.
            paragraphs_.push_back(draw::paragraph(100 + 7 * o.variant + i, 60 - 8 * (i % 2)));
            // Measured here, before any drawing, so that drawing merely reads the heights. The
            // width must be the one drawLetter sets the paragraphs to.
            heights_.push_back(draw::textHeight(kPageW - 2 * kMargin, paragraphs_.back(), body));
        }
    }

private:
    double angle() const { return flipped_ ? kSkew + 180 : kSkew; }

    void designTruth(Truth& t) const override {
        t.boxes.push_back({"page",
                           kPageX,
                           kPageY,
                           kPageW,
                           kPageH,
                           angle(),
                           {{"r", draw::kPaper[0]}, {"g", draw::kPaper[1]}, {"b", draw::kPaper[2]}}});
        t.boxes.push_back({"backing", 0, 0, kDesignW, kDesignH, 0, {}});
        // The letterhead's bar, the one dark block of the page, in page coordinates turned with it.
        double bx = kPageX + kMargin, by = kPageY + 0.6;
        // Turns the bar's centre, not its corner, because a box is given as its unturned rectangle
        // plus an angle about its own centre. Upright, the centre (1.85, 1.65) moves to about
        // (2.00, 1.57); flipped, to about (6.50, 10.13).
        turnPoint(bx + 0.6, by + 0.2, &bx, &by);
        t.boxes.push_back({"letterhead", bx - 0.6, by - 0.2, 1.2, 0.4, angle(), {}});
        // The skew stays 2 for the flipped letter as well; its half turn is told by upside_down,
        // while the boxes' angle holds the sum, 182.
        t.values["skew_deg"] = kSkew;
        t.values["upside_down"] = flipped_ ? 1 : 0;
        t.values["page_number"] = options_.variant + 1;
    }

    // Where a point of the unturned page lies once the page is turned about its centre.
    void turnPoint(double x, double y, double* ox, double* oy) const {
        // Has to be the same turn, about the same centre, that drawDesign gives to cairo, or the
        // letterhead's box drifts off the drawn bar.
        double cx = kPageX + kPageW / 2, cy = kPageY + kPageH / 2, a = angle() * M_PI / 180;
        double dx = x - cx, dy = y - cy;
        *ox = cx + dx * std::cos(a) - dy * std::sin(a);
        *oy = cy + dx * std::sin(a) + dy * std::cos(a);
    }

    // Says yes for every box, even one on bare backing, so the answer cannot be used to rule text
    // out.
    bool designMayDrawText(double, double, double, double) const override { return true; }
    // The dark backing, drawn first.
    bool designCoversBox(double x, double y, double w, double h) const override {
        // Tests against the backing, which is not turned, so the page's angle plays no part.
        return x >= 0 && y >= 0 && x + w <= kDesignW && y + h <= kDesignH;
    }

    void drawDesign(cairo_t* cr) const override {
        draw::fillRect(cr, 0, 0, kDesignW, kDesignH, draw::rgb8(28, 28, 30));
        // The backing is painted before the turn and so stays straight; the restore ends the turn
        // for whatever is drawn next.
        cairo_save(cr);
        draw::rotateAbout(cr, kPageX + kPageW / 2, kPageY + kPageH / 2, angle());
        draw::fillRect(cr, kPageX, kPageY, kPageW, kPageH, draw::paper());
        drawLetter(cr);
        cairo_restore(cr);
    }

    void drawLetter(cairo_t* cr) const {
        // y runs down the page as the letter is laid out. Its steps are taken whether or not a
        // part is visible, so each strip finds the parts in the same places.
        double x = kPageX + kMargin, w = kPageW - 2 * kMargin, y = kPageY + 0.6;
        // Position and size are repeated in designTruth as the letterhead's box; change both
        // together.
        draw::fillRect(cr, x, y, 1.2, 0.4, draw::rgb8(30, 60, 120));
        draw::TextStyle head{16, true};
        if (draw::visible(cr, x + 1.4, y, w - 1.4, 0.5))
            draw::text(cr, x + 1.4, y + 0.02, 0, "Harbour Archive Office", head);
        draw::TextStyle small{9};
        small.colour = {0.3, 0.3, 0.3};
        if (draw::visible(cr, x + 1.4, y + 0.3, w - 1.4, 0.3))
            draw::text(cr, x + 1.4, y + 0.3, 0, "12 Station Road, Copper Bay", small);
        y += 1.0;
        draw::TextStyle body = bodyStyle();
        const char* const address = "Ms R. Winter\n4 Garden Lane\nNorth Ledger";
        if (draw::visible(cr, x, y, w, 0.8)) draw::text(cr, x, y, 0, address, body);
        if (draw::visible(cr, x + w - 1.6, y, 1.6, 0.3)) draw::text(cr, x + w - 1.6, y, 0, "3 March", body);
        y += 0.9;
        std::string greeting = "Dear Ms Winter,";
        if (draw::visible(cr, x, y, w, 0.3)) draw::text(cr, x, y, 0, greeting, body);
        y += 0.35;
        for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
            if (draw::visible(cr, x, y, w, heights_[i])) draw::text(cr, x, y, w, paragraphs_[i], body);
            // The gap of 0.15 follows the last paragraph too, so the closing lines move with the
            // length of the text.
            y += heights_[i] + 0.15;
        }
        if (draw::visible(cr, x, y, w, 0.9)) {
            draw::text(cr, x, y + 0.1, 0, "Yours sincerely,", body);
            cairo_set_line_width(cr, 0.012);
            draw::source(cr, {0.1, 0.1, 0.35});
            cairo_move_to(cr, x + 0.1, y + 0.7);
            cairo_curve_to(cr, x + 0.4, y + 0.4, x + 0.7, y + 0.9, x + 1.3, y + 0.55);
            cairo_stroke(cr);
        }
        std::string footer = "Page " + std::to_string(options_.variant + 1);
        // The footer hangs from the bottom of the page and not from y, so it stays in place
        // however long the paragraphs are.
        if (draw::visible(cr, x, kPageY + kPageH - 0.6, w, 0.3))
            draw::text(cr, x + w / 2 - 0.3, kPageY + kPageH - 0.6, 0, footer, small);
    }

    // Shared by the constructor, which measures, and drawLetter, which draws; the heights hold for
    // this style alone.
    static draw::TextStyle bodyStyle() {
        draw::TextStyle body{11};
        body.justify = true;
        return body;
    }

    bool flipped_;
    std::vector<std::string> paragraphs_;
    // heights_[i] belongs to paragraphs_[i]; the constructor fills both and nothing changes them
    // afterwards.
    std::vector<double> heights_;
};

}  // namespace

std::unique_ptr<Scene> makeDocument(double pw, double ph, const Options& o, bool flipped) {
    return std::make_unique<Document>(pw, ph, o, flipped);
}

}  // namespace sim::scene
