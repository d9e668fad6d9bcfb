// `chart`: a letter page of known content: title, text, 24 colour patches, a 21-step grey ramp, a
// resolution wedge, four registration marks and a drawn photograph.
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "sim/scene/draw.h"
#include "sim/scene/scenes.h"

namespace sim::scene {

namespace {

using draw::Rgb;

constexpr double kPageW = 8.5, kPageH = 11;

// Our own patch values (sRGB, 8 bits): a hue circle, its light tints, dark and skin tones, greys.
constexpr int kPatches[24][3] = {
    {200, 40, 40},   {220, 130, 30},  {220, 200, 40},  {60, 160, 60},   {40, 120, 200},  {140, 60, 170},
    {235, 150, 150}, {240, 195, 140}, {240, 230, 150}, {160, 215, 160}, {150, 190, 235}, {200, 160, 220},
    {110, 30, 30},   {170, 120, 90},  {120, 110, 40},  {20, 90, 80},    {30, 50, 110},   {225, 180, 155},
    {245, 245, 245}, {200, 200, 200}, {160, 160, 160}, {120, 120, 120}, {80, 80, 80},    {30, 30, 30},
};
// The blocks are placed by hand and must stay clear of each other. The patches end at x = 6.2 and
// y = 6.8, before the wedge at 6.5 and the ramp at 7.0; the ramp ends at y = 7.5, before the
// photograph at 7.8. The truth and the drawing both read these constants, so moving a block here
// moves both.
constexpr double kPatchX = 0.9, kPatchY = 3.3, kPatch = 0.8, kPatchGap = 0.1;
constexpr double kRampX = 0.9, kRampY = 7.0, kStepW = 0.3, kStepH = 0.5;
constexpr double kWedgeX = 6.5, kWedgeY = 3.3, kWedgeW = 1.2, kWedgeH = 3.5;
constexpr double kPhotoX = 0.9, kPhotoY = 7.8, kPhotoW = 6.7, kPhotoH = 2.4;
// Half the size of a mark: the top left one, centred at 0.45, covers 0.3 to 0.6 both ways.
constexpr double kMarkR = 0.15;
constexpr double kMarks[4][2] = {
    {0.45, 0.45}, {kPageW - 0.45, 0.45}, {0.45, kPageH - 0.45}, {kPageW - 0.45, kPageH - 0.45}};
const char* const kMarkNames[4] = {"mark.top-left", "mark.top-right", "mark.bottom-left", "mark.bottom-right"};
constexpr double kTextX = 0.9, kTextY = 1.05, kTextW = 6.7;

// Falls from 255 at k = 0 to 0 at k = 20 in steps of 12.75, rounded: k = 1 gives 242 and k = 10
// gives 128. Truth and drawing share it, so the stated level is the one painted.
int rampLevel(int k) { return static_cast<int>(std::lround(255.0 * (20 - k) / 20)); }

// The page as fixed blocks in design coordinates, listed by designTruth and painted by drawDesign.
// The paragraphs are set in the constructor; the one thing drawing changes later is the cached
// heights, which is why those need a guard.
class Chart : public Placed {
public:
    Chart(double pw, double ph, const Options& o) : Placed("chart", pw, ph, o, kPageW, kPageH) {
        // Nothing from the options goes into these calls, so variants do not ask for other text.
        for (int i = 0; i < 3; ++i) paragraphs_.push_back(draw::paragraph(37 + i, 52));
    }

private:
    // Must describe what drawDesign paints, block for block. The numbers in the names start at 1,
    // while the loops start at 0.
    void designTruth(Truth& t) const override {
        t.boxes.push_back({"page",
                           0,
                           0,
                           kPageW,
                           kPageH,
                           0,
                           {{"r", draw::kPaper[0]}, {"g", draw::kPaper[1]}, {"b", draw::kPaper[2]}}});
        // The boxes of title and text are fixed numbers, not measured from the type, so they do
        // not follow a change of wording or style.
        t.boxes.push_back({"title", kTextX, 0.4, 4.5, 0.45, 0, {}});
        t.boxes.push_back({"text", kTextX, kTextY, kTextW, 2.0, 0, {}});
        for (int i = 0; i < 24; ++i) {
            // Six patches to a row: i = 7, named patch.8, is column 1 of row 1, at x = 1.8 and y =
            // 4.2. drawDesign repeats this formula, and the two have to agree.
            double x = kPatchX + (i % 6) * (kPatch + kPatchGap), y = kPatchY + (i / 6) * (kPatch + kPatchGap);
            t.boxes.push_back({"patch." + std::to_string(i + 1),
                               x,
                               y,
                               kPatch,
                               kPatch,
                               0,
                               {{"r", kPatches[i][0]}, {"g", kPatches[i][1]}, {"b", kPatches[i][2]}}});
        }
        for (int k = 0; k < 21; ++k)
            t.boxes.push_back({"ramp." + std::to_string(k + 1),
                               kRampX + k * kStepW,
                               kRampY,
                               kStepW,
                               kStepH,
                               0,
                               {{"level", rampLevel(k)}}});
        // The count of lines repeats n in drawWedge; change them together.
        t.boxes.push_back({"wedge", kWedgeX, kWedgeY, kWedgeW, kWedgeH, 0, {{"lines", 12}}});
        t.boxes.push_back({"photo", kPhotoX, kPhotoY, kPhotoW, kPhotoH, 0, {}});
        // The box encloses the mark, and the exact centre goes along as values, so no reader has
        // to work it out from the box.
        for (int m = 0; m < 4; ++m)
            t.boxes.push_back({kMarkNames[m],
                               kMarks[m][0] - kMarkR,
                               kMarks[m][1] - kMarkR,
                               2 * kMarkR,
                               2 * kMarkR,
                               0,
                               {{"centre_x", kMarks[m][0]}, {"centre_y", kMarks[m][1]}}});
    }

    void drawDesign(cairo_t* cr) const override {
        // The paper has to come first and fill the whole page: it would hide anything painted
        // earlier, and designCoversBox counts on it.
        draw::fillRect(cr, 0, 0, kPageW, kPageH, draw::paper());
        drawText(cr);
        for (int i = 0; i < 24; ++i) {
            double x = kPatchX + (i % 6) * (kPatch + kPatchGap), y = kPatchY + (i / 6) * (kPatch + kPatchGap);
            draw::fillRect(cr, x, y, kPatch, kPatch, draw::rgb8(kPatches[i][0], kPatches[i][1], kPatches[i][2]));
        }
        for (int k = 0; k < 21; ++k) {
            int v = rampLevel(k);
            draw::fillRect(cr, kRampX + k * kStepW, kRampY, kStepW, kStepH, draw::rgb8(v, v, v));
        }
        drawWedge(cr);
        draw::landscape(cr, kPhotoX, kPhotoY, kPhotoW, kPhotoH, 2);
        for (const auto& m : kMarks) drawMark(cr, m[0], m[1]);
    }

    void drawText(cairo_t* cr) const {
        draw::TextStyle title{22, true};
        // The tested region starts 0.1 above the title's own position. Type that reached outside
        // its tested region would be missing from strips that meet the type but not the region.
        // designMayDrawText repeats these numbers.
        if (draw::visible(cr, kTextX, 0.3, kTextW, 0.6)) draw::text(cr, kTextX, 0.4, 0, "Scanner test chart", title);
        // Every paragraph lies below kTextY within the text's column: a strip that misses that
        // region draws none, and needs neither the paragraphs' heights nor the text set-up.
        if (!draw::visible(cr, kTextX, kTextY, kTextW, kPageH - kTextY)) return;
        draw::TextStyle body = bodyStyle();
        const std::vector<double>& heights = paragraphHeights();
        double y = kTextY;
        for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
            if (draw::visible(cr, kTextX, y, kTextW, heights[i]))
                draw::text(cr, kTextX, y, kTextW, paragraphs_[i], body);
            // The position moves on for skipped paragraphs too; otherwise a paragraph's place
            // would depend on which strip is being drawn.
            y += heights[i] + 0.12;
        }
    }

    // Measured once, on the first strip that reaches the text; strips may be drawn on any thread.
    const std::vector<double>& paragraphHeights() const {
        // Threads that arrive during the measuring wait here until it is done. Afterwards heights_
        // is no longer changed, so the returned reference can be read without a lock.
        std::call_once(heightsMeasured_, [this] {
            const draw::TextStyle body = bodyStyle();
            for (const std::string& p : paragraphs_) heights_.push_back(draw::textHeight(kTextW, p, body));
        });
        return heights_;
    }

    // The paper, drawn first.
    bool designCoversBox(double x, double y, double w, double h) const override {
        // The box must lie wholly on the page; one that ends exactly at the page's edge still
        // counts.
        return x >= 0 && y >= 0 && x + w <= kPageW && y + h <= kPageH;
    }

    // The title's and the paragraphs' boxes, as drawText tells them.
    bool designMayDrawText(double x, double y, double w, double h) const override {
        // The comparisons are strict, so boxes that merely touch do not meet: a box that ends at y
        // = 0.3 misses the title's region, which starts there.
        const auto meets = [&](double bx, double by, double bw, double bh) {
            return x < bx + bw && x + w > bx && y < by + bh && y + h > by;
        };
        return meets(kTextX, 0.3, kTextW, 0.6) || meets(kTextX, kTextY, kTextW, kPageH - kTextY);
    }

    // Black bars that narrow towards the bottom, bar and gap alike wide.
    static void drawWedge(cairo_t* cr) {
        if (!draw::visible(cr, kWedgeX, kWedgeY, kWedgeW, kWedgeH)) return;
        // Twelve bars and the eleven gaps between them make 23 equal parts: about 0.052 inches
        // each at the top, where the wedge is 1.2 wide, and about 0.0043 at the bottom, where it
        // is 0.1.
        const int n = 12;
        double cx = kWedgeX + kWedgeW / 2, narrow = 0.1;
        cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
        for (int i = 0; i < n; ++i) {
            // The left and right sides of bar i as shares of the wedge's width, used at the top
            // and the bottom alike so that each bar narrows evenly towards cx. The last bar runs
            // from 22/23 to 1 and so ends on the wedge's right side.
            double a0 = (2.0 * i) / (2 * n - 1), a1 = (2.0 * i + 1) / (2 * n - 1);
            cairo_move_to(cr, kWedgeX + a0 * kWedgeW, kWedgeY);
            cairo_line_to(cr, kWedgeX + a1 * kWedgeW, kWedgeY);
            cairo_line_to(cr, cx - narrow / 2 + a1 * narrow, kWedgeY + kWedgeH);
            cairo_line_to(cr, cx - narrow / 2 + a0 * narrow, kWedgeY + kWedgeH);
            cairo_close_path(cr);
        }
        // One fill paints all the bars, since each was closed as a subpath of the same path.
        cairo_fill(cr);
    }

    // A ring, a cross and a dot, all symmetric about the centre so a darkness centroid finds it.
    static void drawMark(cairo_t* cr, double cx, double cy) {
        if (!draw::visible(cr, cx - kMarkR, cy - kMarkR, 2 * kMarkR, 2 * kMarkR)) return;
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 0.02);
        // Drops any path left over from before; cairo would otherwise join its current point to
        // the start of the arc with a line.
        cairo_new_path(cr);
        // The radius is reduced by half the line width, so the ring's outer rim falls exactly on
        // kMarkR: 0.14 + 0.01 = 0.15.
        cairo_arc(cr, cx, cy, kMarkR - 0.01, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_rectangle(cr, cx - kMarkR, cy - 0.005, 2 * kMarkR, 0.01);
        cairo_rectangle(cr, cx - 0.005, cy - kMarkR, 0.01, 2 * kMarkR);
        cairo_fill(cr);
        cairo_arc(cr, cx, cy, 0.04, 0, 2 * M_PI);
        cairo_fill(cr);
    }

    // Measuring and drawing both take their style from here; with two different styles the cached
    // heights would no longer fit the drawn paragraphs.
    static draw::TextStyle bodyStyle() {
        draw::TextStyle body{10};
        body.serif = true;
        body.justify = true;
        return body;
    }

    std::vector<std::string> paragraphs_;
    mutable std::once_flag heightsMeasured_;
    // One height per paragraph, in the same order. Empty until paragraphHeights has run, so read
    // it through that method.
    mutable std::vector<double> heights_;
};

}  // namespace

std::unique_ptr<Scene> makeChart(double pw, double ph, const Options& o) { return std::make_unique<Chart>(pw, ph, o); }

}  // namespace sim::scene
