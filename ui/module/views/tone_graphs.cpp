/*
 * Draws the tone graphs: an editable tone curve, passive graphs for brightness/contrast, histogram
 * and final review, plus a graph frame and a magnified pixel patch. Setters store numbers or count
 * pixels, setToneSelectTable turns curve points into 256-entry tables through SplineCalc, and the
 * drawRect methods combine those values into lines on screen. In the editable graph the mouse
 * handlers change the stored points and post notifications; its displayed curve follows once
 * setToneSelectTable runs again. Curve points are in values 0..255, while markers are in graph
 * points 0..150, so both forms of a point have to be kept in step.
 */
#include "ui/module/views/tone_graphs.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/sys/sys.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/color.h"
#include "platform/ui/cursor.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/image.h"
#include "ui/controls/notification_names.h"
#include "ui/module/base/display_transform.h"
#include "ui/module/models/tone_spline.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/view_support.h"

namespace {

using zez1800::kCustumCurveSet;
using zez1800::kDlgMouseDragged;
using zez1800::kSetCustomPoint;
// Has to equal the 15 slots per channel of the point arrays, because counts clamped to it are used
// directly as copy lengths and indexes.
constexpr int kMaxPoints = 15;
constexpr int kNear = 3;        // an input within this many values picks a point
constexpr double kScale = 1.7;  // graph points to values: 150 points span 0..255

// The first two entries are the end points and inner points follow, so the list is not sorted by
// input. Squares are marker corners in graph points: input 30 lies at 30 / 1.7 = 17, less 2 for
// half a marker gives 15. The far end stops at 145 so that a 5-point marker fits into 150.
struct Preset {
    int count;
    TagPoint points[4];
    TagPoint squares[4];
};
// Selections 0..4: no correction, overexposure, underexposure, high contrast, negative/positive.
constexpr Preset kPresets[5] = {
    {2, {{0, 0}, {255, 255}}, {{0, 0}, {145, 145}}},
    {4, {{0, 0}, {255, 255}, {30, 103}, {100, 195}}, {{0, 0}, {145, 145}, {15, 58}, {57, 112}}},
    {3, {{0, 0}, {255, 255}, {155, 131}}, {{0, 0}, {145, 145}, {89, 75}}},
    {4, {{0, 0}, {255, 255}, {75, 40}, {175, 225}}, {{0, 0}, {145, 145}, {42, 22}, {100, 130}}},
    {2, {{0, 255}, {255, 0}}, {{0, 145}, {145, 0}}},
};

// When Gestalt fails the answer is true, the same as for a system below the tested version.
bool antialiasGrid() {
    SInt32 version = 0;
    return !(Gestalt(gestaltSystemVersion, &version) == noErr && version >= 0x1030);
}

void setAntialias(bool on) {
    // With no current context the request is dropped, so callers need no check of their own.
    if (ui::GraphicsContext* c = ui::GraphicsContext::currentContext()) c->setShouldAntialias(on);
}

void post(const char* name, const void* object) { ns::NotificationCenter::defaultCenter().post(name, object); }

// A click is announced twice, and observers of kControlYes hear of it before those of
// kDlgMouseDown.
void postDown(const void* object) {
    post(qlcommon::kControlYes, object);
    post(qlcommon::kDlgMouseDown, object);
}

void identity(std::uint8_t* t) {
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
}

// Lines start at 0 rather than at the corner of b, so b has to be a bounds rectangle with its
// origin at zero. A width of 150 gives lines at 37.5, 75 and 112.5.
void quarterGrid(const ui::Rect& b, const ui::Color& color) {
    const double w = b.width(), h = b.height();
    ui::BezierPath grid;
    for (int i = 1; i <= 3; ++i) {
        grid.moveToPoint({i * w / 4, 0});
        grid.lineToPoint({i * w / 4, h});
        grid.moveToPoint({0, i * h / 4});
        grid.lineToPoint({w, i * h / 4});
    }
    grid.setLineWidth(1);
    color.setStroke();
    grid.stroke();
}

// Background, histogram (when given) and grid of the passive graphs.
void passiveBackground(const ui::Rect& b, const std::int32_t* histogram) {
    // The system-dependent setting covers the fill, bars and grid only; it is switched back on at
    // the end so that the curves drawn next are smooth.
    setAntialias(antialiasGrid());
    ui::Color::colorWithCalibratedRed(0.867, 0.867, 0.867, 1).setFill();
    ui::RectFill(b);
    if (histogram) zez1800::drawHistogramBars(histogram, b);
    quarterGrid(b, ui::Color::colorWithCalibratedWhite(1.0, 0.5));
    setAntialias(true);
}

ui::Color channelColor(int k) {
    switch (k) {
    case 1: return ui::Color::redColor();
    case 2: return ui::Color::greenColor();
    case 3: return ui::Color::blueColor();
    default: return ui::Color::grayColor();
    }
}

// The three colour tables with the shown channel on top.
void drawColourCurves(int channel, const std::uint8_t* const tables[4], const ui::Rect& b) {
    // The last channel in a row is painted last and covers the others: for channel 2 the order is
    // red, blue, green. Entry 0 of tables is not read, so callers may pass null there.
    static constexpr int kOrder[4][3] = {{1, 2, 3}, {2, 3, 1}, {1, 3, 2}, {1, 2, 3}};
    if (channel < 0 || channel > 3) return;
    for (int k : kOrder[channel]) {
        channelColor(k).setStroke();
        zez1800::drawToneCurveTable(tables[k], b);
    }
}

// The first stored brightness of 0, master first, becomes 1 (kept from the dialogs' behaviour).
template <class T>
void raiseFirstZero(T* brightness) {
    // Stored brightness carries an offset of 128, so 0 stands for a setting of -128. The change is
    // written to the caller's array and stays there: {0, 0, 128, 128} becomes {1, 0, 128, 128},
    // and a further call turns the second entry into 1.
    for (int k = 0; k < 4; ++k) {
        if (brightness[k] == 0) {
            brightness[k] = 1;
            return;
        }
    }
}

// The optional offset moves signed settings into the stored range, for example -28 + 128 = 100.
// The overload is picked by the type of the destination field, so signed and unsigned fields share
// one call form.
void setFour(std::int32_t* f, std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t plus = 0) {
    f[0] = m + plus;
    f[1] = r + plus;
    f[2] = g + plus;
    f[3] = b + plus;
}
void setFour(std::uint32_t* f, std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t plus = 0) {
    f[0] = static_cast<std::uint32_t>(m + plus);
    f[1] = static_cast<std::uint32_t>(r + plus);
    f[2] = static_cast<std::uint32_t>(g + plus);
    f[3] = static_cast<std::uint32_t>(b + plus);
}

// Everything but the master gamma stays neutral, so a graph without settings starts from this
// gamma alone.
FinalToneParam graphToneParam(double masterGamma) {
    FinalToneParam p = neutralFinalToneParam();
    p.gamma[0] = masterGamma;
    return p;
}

void masterHistogramOf(const zez1800::RgbHistograms& c, std::int32_t* out) {
    for (int i = 0; i < 256; ++i) {
        // Three 32-bit counts can add up to more than 32 bits hold, so the sum is taken in 64 bits
        // and capped before it is stored.
        const std::int64_t sum = std::int64_t(c.red[i]) + c.green[i] + c.blue[i];
        out[i] = static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
    }
}

// The histogram a passive graph shows, or null: gray modes the gray counts, else by channel.
const std::int32_t* shownHistogram(bool hasPreview, std::int32_t colorMode, std::int32_t channel,
                                   zez1800::RgbHistograms& c, std::int32_t* master) {
    // The result points into c or master, both owned by the caller, so it lasts only as long as
    // they do. Master counts are summed anew on each call, and a channel outside 0..3 gives null,
    // which means no bars.
    if (!hasPreview) return nullptr;
    if (colorMode == 1 || colorMode == 2) return c.gray;
    switch (channel) {
    case 0: masterHistogramOf(c, master); return master;
    case 1: return c.red;
    case 2: return c.green;
    case 3: return c.blue;
    default: return nullptr;
    }
}

}  // namespace

namespace zez1800 {

// Joins neighbouring levels with 255 separate strokes in the stroke colour the caller has set.
// Levels are scaled to the rectangle, so any size works.
void drawToneCurveTable(const std::uint8_t table[256], const ui::Rect& r) {
    const double w = r.width(), h = r.height();
    // Level 255 is drawn as 254 to keep the line just inside the top edge: in a graph 150 high it
    // lies at 149.4 instead of 150.
    auto at = [&](int i) { return table[i] == 255 ? 254 : table[i]; };
    for (int i = 0; i < 255; ++i) {
        ui::BezierPath seg;
        seg.setLineWidth(1);
        seg.moveToPoint({r.minX() + i * w / 255, r.minY() + at(i) * h / 255});
        seg.lineToPoint({r.minX() + (i + 1) * w / 255, r.minY() + at(i + 1) * h / 255});
        seg.stroke();
    }
}

namespace {

// Counts the three bytes of n pixels into their levels. Red and green of a pixel count as one
// pair in a table of byte pairs, folded afterwards by either byte: two counter updates a pixel
// instead of three, and the updates bound the count. Blue counts into copy k % 4 for pixel k, so
// that neighbouring pixels of one level (paper white) do not wait on the same counter. n is at
// most 2^31, so 32 bits hold every count.
void countRgb(const std::uint8_t* p, std::size_t n, std::int64_t total[3][256]) {
    // 65536 counters take 256 KiB, so they live on the heap and are reused by later calls on the
    // same thread. They still hold the previous counts, which is why they are cleared first.
    thread_local std::vector<std::uint32_t> pairs(65536);
    std::fill(pairs.begin(), pairs.end(), 0);
    std::uint32_t* redGreen = pairs.data();
    std::uint32_t blue[4][256] = {};
    static_assert(std::endian::native == std::endian::little, "red is the low byte of a pixel's first two");
    const auto pairAt = [](const std::uint8_t* at) {
        std::uint16_t pair;
        // Copying the bytes avoids a misaligned 16-bit read, since pixels start at multiples of
        // three. Red 10 and green 200 give 200 * 256 + 10 = 51210, so green selects the row and
        // red the column in the folding below.
        std::memcpy(&pair, at, sizeof pair);
        return pair;
    };
    std::size_t i = 0;
    // Takes whole groups of four; the next loop takes the rest. With n = 10 this covers 8 pixels
    // and leaves 2, whose blue goes into copy 0.
    for (; i + 4 <= n; i += 4, p += 12) {
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            ++redGreen[pairAt(p + 3 * k)];
            ++blue[k][p[3 * k + 2]];
        }
    }
    for (; i < n; ++i, p += 3) {
        ++redGreen[pairAt(p)];
        ++blue[0][p[2]];
    }
    // Folds the pair table: a column adds up to the count of one red level, a row to the count of
    // one green level. Results are added to total, so several runs over one image accumulate.
    for (int g = 0; g < 256; ++g) {
        const std::uint32_t* row = redGreen + g * 256;
        std::uint32_t rowSum = 0;
        for (int r = 0; r < 256; ++r) {
            total[0][r] += row[r];
            rowSum += row[r];
        }
        total[1][g] += rowSum;
    }
    for (int v = 0; v < 256; ++v) total[2][v] += std::int64_t{blue[0][v]} + blue[1][v] + blue[2][v] + blue[3][v];
}

}  // namespace

// Old counts are cleared before the arguments are checked, so an empty size or null pixels leaves
// empty histograms instead of those of the previous image.
void RgbHistograms::count(std::int32_t w, std::int32_t h, const std::uint8_t* pixels, std::size_t length) {
    std::fill(std::begin(gray), std::end(gray), 0);
    std::fill(std::begin(red), std::end(red), 0);
    std::fill(std::begin(green), std::end(green), 0);
    std::fill(std::begin(blue), std::end(blue), 0);
    if (w <= 0 || h <= 0 || !pixels) return;
    const std::size_t asked = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // The buffer length limits the count as well as the size does: a 10 by 10 image with 150 bytes
    // counts 50 pixels. A last incomplete pixel is ignored.
    const std::size_t n = std::min(asked, length / 3);
    std::int64_t total[3][256] = {};
    // Longer images are split into runs, because countRgb keeps 32-bit counters; the 64-bit totals
    // join the runs.
    constexpr std::size_t kRun = std::size_t{1} << 31;  // pixels per countRgb
    for (std::size_t at = 0; at < n; at += kRun) countRgb(pixels + at * 3, std::min(kRun, n - at), total);
    // Counts beyond the 32-bit signed range are capped at its maximum, so they cannot turn
    // negative.
    auto store = [](const std::int64_t* from, std::int32_t* to) {
        for (int v = 0; v < 256; ++v) {
            to[v] =
                static_cast<std::int32_t>(std::min<std::int64_t>(from[v], std::numeric_limits<std::int32_t>::max()));
        }
    };
    store(total[0], red);
    // Gray repeats the counts of the first byte, which is the gray level wherever the three bytes
    // of a pixel are equal.
    store(total[0], gray);
    store(total[1], green);
    store(total[2], blue);
}

// Bars stand on y = 0 and start at x = 0, so r has to have its origin at zero.
void drawHistogramBars(const std::int32_t counts[256], const ui::Rect& r) {
    const double w = r.width(), h = r.height();
    std::int64_t total = 0;
    for (int i = 0; i < 256; ++i) total += counts[i];
    // A level holding about a fiftieth of all pixels reaches full height, and larger ones run past
    // it. With 5000 pixels the divisor is 100, so a count of 50 in a graph 150 high gives 50 * 149
    // / 100 = 74.5. Totals below 50 would give 0, hence the 1.
    std::int64_t divisor = total / 50;
    if (divisor == 0) divisor = 1;
    ui::BezierPath bars;
    bool any = false;
    for (int i = 0; i < 256; ++i) {
        const double top = counts[i] * (h - 1) / static_cast<double>(divisor);
        if (top == 0) continue;
        bars.moveToPoint({i * w / 255, 0});
        bars.lineToPoint({i * w / 255, top});
        any = true;
    }
    // With no bar added there is no path to close or stroke.
    if (!any) return;
    bars.closePath();
    bars.setLineWidth(1);
    ui::Color::blackColor().setStroke();
    bars.stroke();
}

}  // namespace zez1800

// ---- tone-curve graph ----

ZEZ1800_ToneCurveGraph::ZEZ1800_ToneCurveGraph(const ui::Rect& frame) : ui::View(frame) {
    // Each channel begins with the two end points of a straight line, the least that editing works
    // with.
    for (auto& channel : sUserSetPoint) {
        channel[0] = {0, 0};
        channel[1] = {255, 255};
    }
    toneParam = graphToneParam(1.0);
    // toneParam holds pointers to this object's own tables, so a table refilled later is seen by
    // FinalToneCurve at the next draw. A plain copy of the object would still point at the tables
    // of the first one.
    toneParam.curve[0] = inCurveMaster;
    toneParam.curve[1] = inCurveRed;
    toneParam.curve[2] = inCurveGreen;
    toneParam.curve[3] = inCurveBlue;
}

ZEZ1800_ToneCurveGraph::~ZEZ1800_ToneCurveGraph() { zez1800::removeTrackingRect(*this, mTrackTag); }

// The tracking rectangle does not follow the frame by itself, so it is replaced after the base
// class has taken the new size.
void ZEZ1800_ToneCurveGraph::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    zez1800::replaceTrackingRect(*this, mTrackTag);
}

// Hands out the graph's own table, not a copy: its content changes with the next
// setToneSelectTable and it lasts as long as the graph. Channels outside 0..3 give null.
const std::uint8_t* ZEZ1800_ToneCurveGraph::curveTable(int channel) const {
    switch (channel) {
    case 0: return inCurveMaster;
    case 1: return inCurveRed;
    case 2: return inCurveGreen;
    case 3: return inCurveBlue;
    default: return nullptr;
    }
}

// Copies all four channels with their 15 slots, whatever the counts say; null leaves the points
// alone. The displayed curve changes when setToneSelectTable runs afterwards.
void ZEZ1800_ToneCurveGraph::setUserCurvePoint(const TagPoint (*points)[15]) {
    if (points) std::memcpy(sUserSetPoint, points, sizeof sUserSetPoint);
}
// Squares belong to the points by index, so they have to be supplied in the same order as the
// curve points.
void ZEZ1800_ToneCurveGraph::setSquarePoint(const TagPoint (*points)[15]) {
    if (points) std::memcpy(mSquarePoint, points, sizeof mSquarePoint);
}
// Values are stored unchecked; the methods that use them clamp them first.
void ZEZ1800_ToneCurveGraph::setUserCurveCount(const std::int32_t* counts) {
    if (counts) std::copy(counts, counts + 4, iCustomPointCount);
}

// Counts from crops are bounds of 15-slot arrays: 2..15 while editing.
int ZEZ1800_ToneCurveGraph::editCount(int c) const { return std::clamp(iCustomPointCount[c], 2, kMaxPoints); }

// Changes only the displayed points. The custom points in sUserSetPoint survive and can be shown
// again.
void ZEZ1800_ToneCurveGraph::setIdentity(int c) {
    userCurvePoint[c][0] = {0, 0};
    userCurvePoint[c][1] = {255, 255};
    userCurvePointCount[c] = 2;
}

void ZEZ1800_ToneCurveGraph::setChannelSelection(int c, std::int32_t s) {
    if (s >= 0 && s <= 4) {
        // A preset also replaces the custom points and their count, so that an edit starts from
        // the shape on screen.
        const Preset& p = kPresets[s];
        std::copy(p.points, p.points + p.count, userCurvePoint[c]);
        std::copy(p.points, p.points + p.count, sUserSetPoint[c]);
        userCurvePointCount[c] = static_cast<std::int16_t>(p.count);
        iCustomPointCount[c] = p.count;
    } else if (s == 5) {
        const int n = std::clamp(iCustomPointCount[c], 0, kMaxPoints);  // 0..15 for drawing
        // Order is kept in the copy, so an index found among the displayed points also names the
        // custom point. The mouse handlers rely on this.
        std::copy(sUserSetPoint[c], sUserSetPoint[c] + n, userCurvePoint[c]);
        userCurvePointCount[c] = static_cast<std::int16_t>(n);
    }
}

// Rebuilds the displayed points and tables of all four channels. mChannel, the custom points and
// their counts have to be set before the call, since all of them are read here.
void ZEZ1800_ToneCurveGraph::setToneSelectTable(std::int32_t master, std::int32_t red, std::int32_t green,
                                                std::int32_t blue) {
    mToneSelect[0] = master;
    mToneSelect[1] = red;
    mToneSelect[2] = green;
    mToneSelect[3] = blue;
    // Master and colour curves exclude each other: while the master is shown the colours are
    // straight lines, and the other way round. The selections themselves are all remembered in
    // mToneSelect.
    if (mChannel == 0) {
        setChannelSelection(0, master);
        for (int c = 1; c < 4; ++c) setIdentity(c);
    } else {
        setIdentity(0);
        for (int c = 1; c < 4; ++c) setChannelSelection(c, mToneSelect[c]);
    }
    std::uint8_t* tables[4] = {inCurveMaster, inCurveRed, inCurveGreen, inCurveBlue};
    for (int c = 0; c < 4; ++c) {
        SplineCalc(tables[c], userCurvePoint[c], std::clamp<int>(userCurvePointCount[c], 0, kMaxPoints));
        toneParam.curve[c] = tables[c];
    }
}

// x and y are the lower corner of the square, so its centre lies 2 further on each axis.
// Antialiasing is off while it is drawn to keep the edges sharp, then on again for the curves.
void ZEZ1800_ToneCurveGraph::marker(double x, double y) {
    setAntialias(false);
    const ui::Rect square(x, y, 5, 5);
    ui::Color::whiteColor().setFill();
    ui::RectFill(square);
    ui::Color::blackColor().setStroke();
    ui::BezierPath dot;
    dot.setLineWidth(1);
    dot.moveToPoint({x + 2, y + 2});
    dot.lineToPoint({x + 2, y + 2});
    dot.stroke();
    // FrameRect paints with the fill colour, so the black stroke set above is not enough for the
    // outline.
    ui::Color::blackColor().setFill();
    ui::FrameRect(square);
    setAntialias(true);
}

void ZEZ1800_ToneCurveGraph::drawCustomPoint(int c) {
    const int n = std::clamp(iCustomPointCount[c], 0, kMaxPoints);
    // A newly added point has no square yet, because addCustom stores only its value. Its square
    // is taken from the pointer here and saved in the last slot: a pointer at 60 gives a corner at
    // 58. The flags hold this back while the point is merged or outside.
    if (mMouseDownSet && !mMouseDraggedExited && !mXPointSame && !mSelectPopupFIVE && n > 0) {
        const TagPoint at{std::clamp(sSquarePoint.h - 2, 0, 145), std::clamp(sSquarePoint.v - 2, 0, 145)};
        marker(at.h, at.v);
        mSquarePoint[c][n - 1] = at;
    }
    for (int i = 0; i < n; ++i) marker(mSquarePoint[c][i].h, mSquarePoint[c][i].v);
    // The flag suppresses this step for a single draw and is used up here.
    mSelectPopupFIVE = false;
}

// Draws the curve first and the markers over it. The local tables start as identity and
// FinalToneCurve applies toneParam to them, so the curves show the combined result of master and
// colour channels.
void ZEZ1800_ToneCurveGraph::setCustomCurve(const ui::Rect& r) {
    std::uint8_t red[256], green[256], blue[256];
    identity(red);
    identity(green);
    identity(blue);
    FinalToneCurve(red, green, blue, toneParam);
    const int c = mChannel;
    if (c < 0 || c > 3) return;
    if (c == 0) {
        ui::Color::blackColor().setStroke();
        zez1800::drawToneCurveTable(red, r);
    } else {
        const std::uint8_t* const tables[4] = {nullptr, red, green, blue};
        drawColourCurves(c, tables, r);
    }
    const std::int32_t s = mToneSelect[c];
    if (s >= 0 && s <= 4) {
        const Preset& p = kPresets[s];
        for (int i = 0; i < p.count; ++i) {
            marker(p.squares[i].h, p.squares[i].v);
            // Saving the preset squares keeps them aligned with the points that
            // setChannelSelection copied, so a later edit finds matching markers.
            mSquarePoint[c][i] = p.squares[i];
        }
    } else if (s == 5) {
        if (mEditUserPoint) {
            if (!mMouseDraggedExited && !mXPointSame && iCustomPointCount[c] > 2) {
                marker(std::clamp(sSquarePoint.h - 2, 0, 145), std::clamp(sSquarePoint.v - 2, 0, 145));
            }
            const int n = std::clamp(iCustomPointCount[c], 0, kMaxPoints);
            for (int i = 0; i < n; ++i) marker(mSquarePoint[c][i].h, mSquarePoint[c][i].v);
        } else {
            drawCustomPoint(c);
        }
    }
}

void ZEZ1800_ToneCurveGraph::drawRect(const ui::Rect&) {
    // Renewing the rectangle on each draw also covers moves that did not pass through setFrame.
    zez1800::replaceTrackingRect(*this, mTrackTag);
    const ui::Rect b = bounds();
    setAntialias(antialiasGrid());
    ui::Color::whiteColor().setFill();
    ui::RectFill(b);
    quarterGrid(b, ui::Color::colorWithCalibratedRed(0.667, 0.667, 0.667, 1));
    setAntialias(true);
    setCustomCurve(b);
}

// Compares inputs only, so height does not matter, and returns the first match rather than the
// closest: for x = 100 a point at 103 matches and one at 104 does not. skip leaves out the point
// being dragged, and limit cuts the search short. The points compared are the displayed ones,
// which change in setToneSelectTable.
int ZEZ1800_ToneCurveGraph::nearDisplayed(int c, int x, int skip, int limit) const {
    const int n = std::min<int>(std::clamp<int>(userCurvePointCount[c], 0, kMaxPoints), limit);
    for (int i = 0; i < n; ++i) {
        if (i != skip && std::abs(x - userCurvePoint[c][i].h) <= kNear) return i;
    }
    return -1;
}

// Closes the gap in points and squares together, so that equal indexes still belong to one point.
// Callers make sure more than two points exist, because a curve keeps its two ends.
void ZEZ1800_ToneCurveGraph::removeCustom(int c, int index) {
    const int n = editCount(c);
    if (index < 0 || index >= n) return;
    std::copy(sUserSetPoint[c] + index + 1, sUserSetPoint[c] + n, sUserSetPoint[c] + index);
    std::copy(mSquarePoint[c] + index + 1, mSquarePoint[c] + n, mSquarePoint[c] + index);
    iCustomPointCount[c] = n - 1;
}

// Appends without sorting. The drag code depends on the new point being the last one, and
// drawCustomPoint supplies its square. A full list is left as it is.
void ZEZ1800_ToneCurveGraph::addCustom(int c, int x, int y) {
    const int n = editCount(c);
    if (n >= kMaxPoints) return;
    sUserSetPoint[c][n] = {x, y};
    iCustomPointCount[c] = n + 1;
}

void ZEZ1800_ToneCurveGraph::postDragged() { post(kDlgMouseDragged, this); }

namespace {
// p is the pointer in graph points, and x and y are the same place in values.
struct Position {
    ui::Point p;
    int x, y;
};
Position positionOf(const ui::View& v, const ui::Event& e) {
    const ui::Point p = v.convertPointFromView(e.locationInWindow(), nullptr);
    // Fractions are cut off: 10.5 graph points give 17.85 and so 17. Positions outside the graph
    // are not clamped here, so the callers test for them.
    return {p, static_cast<int>(p.x * kScale), static_cast<int>(p.y * kScale)};
}
TagPoint truncated(const ui::Point& p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }
TagPoint clampedSquare(const ui::Point& p) {
    const TagPoint t = truncated(p);
    // The centre stays within 2..147, so the corner at centre minus 2 stays within 0..145 and the
    // whole marker is inside the graph.
    return {std::clamp(t.h, 2, 147), std::clamp(t.v, 2, 147)};
}
}  // namespace

// Starts one of three actions: Control removes a point, a press near a point's input grabs it, and
// a press elsewhere adds one. The flags set here tell mouseDragged which action is running.
void ZEZ1800_ToneCurveGraph::mouseDown(const ui::Event& e) {
    // Holds the view until the method returns, even if an observer of a notification posted below
    // lets go of it.
    std::shared_ptr<ui::Responder> keep = keepAlive();
    const Position at = positionOf(*this, e);
    sSquarePoint = truncated(at.p);
    const int c = mChannel;
    if (c < 0 || c > 3) {
        postDown(this);
        return;
    }
    // The count may come from outside, so it is brought into 2..15 before it serves as an index or
    // a limit.
    iCustomPointCount[c] = editCount(c);
    if (e.modifierFlags() & ui::ControlKeyMask) {
        // Makes mouseDragged ignore the rest of the gesture, so removing a point cannot turn into
        // moving another; mouseUp clears it.
        mControlKey = true;
        const int i = iCustomPointCount[c] > 2 ? nearDisplayed(c, at.x) : -1;
        if (i >= 0) {
            const int n = std::clamp<int>(userCurvePointCount[c], 0, kMaxPoints);
            // Points are not sorted, so the ends are found by their lowest and highest input, not
            // by position in the list.
            int lo = userCurvePoint[c][0].h, hi = lo;
            for (int k = 1; k < n; ++k) {
                lo = std::min(lo, userCurvePoint[c][k].h);
                hi = std::max(hi, userCurvePoint[c][k].h);
            }
            if (userCurvePoint[c][i].h == lo || userCurvePoint[c][i].h == hi) return;  // end points stay
            removeCustom(c, i);
            ui::Cursor::arrowCursor()->set();
            post(kSetCustomPoint, this);
        }
        postDown(this);
        return;
    }
    // Limiting the search to the custom count ensures that the index found exists in the custom
    // arrays too.
    const int i = nearDisplayed(c, at.x, -1, iCustomPointCount[c]);
    if (i >= 0) {
        sSquarePoint = clampedSquare(at.p);
        // The grabbed point jumps to the pointer at once, with value and square changed together.
        sUserSetPoint[c][i] = {at.x, at.y};
        mSquarePoint[c][i] = {sSquarePoint.h - 2, sSquarePoint.v - 2};
        mEditUserPoint = true;
        mEditPointNo = i;
        post(kSetCustomPoint, this);
    } else if (iCustomPointCount[c] < kMaxPoints) {
        // Marks the gesture as placing a new point, which sits in the last slot. With 15 points
        // nothing is added and a drag has no effect.
        mMouseDownSet = true;
        addCustom(c, at.x, at.y);
        post(kSetCustomPoint, this);
    }
    postDown(this);
}

// Moves either a grabbed point (mEditUserPoint) or a new one (mMouseDownSet). A point that leaves
// the graph or comes too near another input is taken out, as noted in mMouseDraggedExited or
// mXPointSame, and returns when the pointer is back inside or clear of the others.
void ZEZ1800_ToneCurveGraph::mouseDragged(const ui::Event& e) {
    if (mControlKey) return;
    std::shared_ptr<ui::Responder> keep = keepAlive();
    const int c = mChannel;
    if (c < 0 || c > 3) return;
    const Position at = positionOf(*this, e);
    sSquarePoint = clampedSquare(at.p);
    const int n = editCount(c);
    iCustomPointCount[c] = n;
    const auto outside = [&](double lo, double hi) { return at.p.x < lo || at.p.x > hi || at.p.y < lo || at.p.y > hi; };

    if (mEditUserPoint) {
        // The list may have become shorter since the press, so the remembered index is fitted to
        // it again.
        const int e0 = std::clamp(mEditPointNo, 0, n - 1);
        // With only two points neither can be taken out. The grabbed one stops 3 values short of
        // the other instead: if the other is at 100 and the right point is dragged to 90, it stays
        // at 103 while its height still follows the pointer.
        if (n == 2 && !mXPointSame && !mMouseDraggedExited) {
            if (outside(1, 149)) return;
            const int other = sUserSetPoint[c][1 - e0].h;
            const bool right = sUserSetPoint[c][e0].h >= other;
            const int limit = right ? other + kNear : other - kNear;
            if (right ? at.x < limit : at.x > limit) {
                sUserSetPoint[c][e0] = {limit, at.y};
                mSquarePoint[c][e0] = {static_cast<int>(limit / kScale) - 2, sSquarePoint.v - 2};
            } else {
                sUserSetPoint[c][e0] = {at.x, at.y};
                mSquarePoint[c][e0] = {sSquarePoint.h - 2, sSquarePoint.v - 2};
            }
            postDragged();
            return;
        }
        // Leaving the graph removes the point, but only once and only if two others remain. Later
        // events outside change nothing.
        if (outside(1, 149)) {
            if (!mMouseDraggedExited && n > 2 && !mXPointSame) {
                mMouseDraggedExited = true;
                removeCustom(c, e0);
                postDragged();
            }
            return;
        }
        if (mMouseDraggedExited) {
            mMouseDraggedExited = false;
            // The old slot is gone, so the point comes back at the end of the list. The gesture
            // therefore changes from moving a grabbed point to placing a new one.
            if (n <= 14) {
                addCustom(c, at.x, at.y);
                mEditUserPoint = false;
                mMouseDownSet = true;
            }
            postDragged();
            return;
        }
        if (!mXPointSame) {
            // Inputs of two points must not come within 3 of each other, so the dragged one gives
            // way. Its own index is skipped, as it would match itself.
            if (nearDisplayed(c, at.x, e0) >= 0) {
                mXPointSame = true;
                if (n > 2) removeCustom(c, e0);
                postDragged();
                return;
            }
            sUserSetPoint[c][e0] = {at.x, at.y};
            mSquarePoint[c][e0] = {sSquarePoint.h - 2, sSquarePoint.v - 2};
            postDragged();
            return;
        }
        // The merged point stays out until its input is clear of the displayed points, then
        // returns as a new last point.
        if (nearDisplayed(c, at.x) >= 0) return;
        mXPointSame = false;
        if (n <= 14) {
            addCustom(c, at.x, at.y);
            mEditUserPoint = false;
            mMouseDownSet = true;
        }
        postDragged();
        return;
    }

    if (!mMouseDownSet) return;
    if (outside(0, 150)) {
        if (!mMouseDraggedExited && n > 2 && !mXPointSame) {
            mMouseDraggedExited = true;
            // A new point is last in the list, so lowering the count hides it and raising the
            // count brings it back; its slot needs no copying.
            iCustomPointCount[c] = n - 1;
            postDragged();
        }
        return;
    }
    if (mMouseDraggedExited) {
        mMouseDraggedExited = false;
        if (n <= 14) iCustomPointCount[c] = n + 1;
    } else if (!mXPointSame) {
        // The limit n - 1 leaves out the last slot, which is the dragged point itself.
        if (nearDisplayed(c, at.x, -1, n - 1) >= 0) {
            mXPointSame = true;
            if (n > 2) iCustomPointCount[c] = n - 1;
            postDragged();
            return;
        }
    } else {
        if (nearDisplayed(c, at.x, -1, n - 1) >= 0) return;
        mXPointSame = false;
        if (n <= 14) iCustomPointCount[c] = n + 1;
    }
    // Only a point that is shown follows the pointer; a merged one waits until it is free again.
    sUserSetPoint[c][editCount(c) - 1] = {at.x, at.y};
    postDragged();
}

void ZEZ1800_ToneCurveGraph::mouseUp(const ui::Event& e) {
    std::shared_ptr<ui::Responder> keep = keepAlive();
    // Ends whichever action was running. A flag left set would make the next drag continue this
    // one.
    mMouseDownSet = mMouseDraggedExited = mXPointSame = mControlKey = mEditUserPoint = false;
    const ui::Point p = convertPointFromView(e.locationInWindow(), nullptr);
    // Outside the graph the pointer gets its normal shape back here, as the release may happen
    // beyond the edge.
    if (p.x < 0 || p.x > 149 || p.y < 0 || p.y > 149) ui::Cursor::arrowCursor()->set();
    post(kCustumCurveSet, this);
}

void ZEZ1800_ToneCurveGraph::mouseEntered(const ui::Event&) { mEnterGraphFlg = true; }

void ZEZ1800_ToneCurveGraph::mouseExited(const ui::Event&) {
    mEnterGraphFlg = false;
    ui::Cursor::arrowCursor()->set();
}

// ---- brightness/contrast graph ----

void ZEZ1800_ToneBCGraph::setBrightness(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
    // Settings are signed around 0 and stored around 128, so 0 becomes 128; contrast is treated
    // the same way.
    setFour(mBrightness, m, r, g, b, 128);
}
void ZEZ1800_ToneBCGraph::setContrast(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
    setFour(mContrast, m, r, g, b, 128);
}
void ZEZ1800_ToneBCGraph::mouseDown(const ui::Event&) { postDown(this); }

void ZEZ1800_ToneBCGraph::drawRect(const ui::Rect&) {
    const ui::Rect b = bounds();
    passiveBackground(b, nullptr);
    std::uint8_t* tables[4] = {masterY, redY, greenY, blueY};
    // Tables are rebuilt from identity on each draw, so no earlier result carries over and tables
    // not computed below stay straight lines.
    for (std::uint8_t* t : tables) identity(t);
    // Has to come before CurveFromBCG, which reads the adjusted value.
    raiseFirstZero(mBrightness);
    if (mChannel == 0) {
        CurveFromBCG(masterY, mBrightness[0], mContrast[0], 1.0);
        ui::Color::grayColor().setStroke();
        zez1800::drawToneCurveTable(masterY, b);
    } else if (mChannel >= 1 && mChannel <= 3) {
        for (int k = 1; k < 4; ++k) CurveFromBCG(tables[k], mBrightness[k], mContrast[k], 1.0);
        const std::uint8_t* const shown[4] = {masterY, redY, greenY, blueY};
        drawColourCurves(mChannel, shown, b);
    }
}

// ---- histogram graph ----

void ZEZ1800_HistogramGraph::setImgData(std::int32_t w, std::int32_t h, const std::uint8_t* pixels,
                                        std::size_t length) {
    // Pixels are read only during this call; drawing later uses the counts, so a changed image
    // needs another call.
    counts.count(w, h, pixels, length);
}
void ZEZ1800_HistogramGraph::setBlackPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
    // Black, middle and white points are stored as given, without the offset used for brightness
    // and contrast.
    setFour(mBlackPt, m, r, g, b);
}
void ZEZ1800_HistogramGraph::setMidPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
    setFour(mMidPt, m, r, g, b);
}
void ZEZ1800_HistogramGraph::setWhitePoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
    setFour(mWhitePt, m, r, g, b);
}
void ZEZ1800_HistogramGraph::setGrayPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
    setFour(grayPt, m, r, g, b);
}
void ZEZ1800_HistogramGraph::mouseDown(const ui::Event&) { postDown(this); }

void ZEZ1800_HistogramGraph::drawRect(const ui::Rect&) {
    const ui::Rect b = bounds();
    passiveBackground(b, shownHistogram(mHasPreview, mColorMode, mChannel, counts, masterHistogram));
    std::uint8_t* tables[4] = {masterY, redY, greenY, blueY};
    for (std::uint8_t* t : tables) identity(t);
    if (mChannel == 0) {
        CurveFromBlackMiddleWhiteMaster(masterY, mBlackPt[0], mMidPt[0], mWhitePt[0]);
        ui::Color::grayColor().setStroke();
        zez1800::drawToneCurveTable(masterY, b);
    } else if (mChannel >= 1 && mChannel <= 3) {
        static constexpr int kOrder[4][3] = {{1, 2, 3}, {2, 3, 1}, {1, 3, 2}, {1, 2, 3}};
        // Each call fills the three colour tables from the points of channel k alone. Table k
        // therefore has to be drawn before the next pass overwrites it, which is why the curves
        // are not computed first and drawn together.
        for (int k : kOrder[mChannel]) {
            CurveFromBlackMiddleWhite(redY, greenY, blueY, mBlackPt[k], mMidPt[k], mWhitePt[k], grayPt);
            channelColor(k).setStroke();
            zez1800::drawToneCurveTable(tables[k], b);
        }
    }
}

// ---- graph frame ----

void ZEZ1800_GraphFrame::drawRect(const ui::Rect&) {
    ui::BezierPath outline = ui::BezierPath::bezierPathWithRect(bounds());
    outline.setLineCapStyle(ui::SquareLineCapStyle);
    outline.setLineWidth(1.6);
    (mToneCurveFrame ? ui::Color::colorWithCalibratedRed(0.5, 0.5, 0.5, 1) : ui::Color::blackColor()).setStroke();
    outline.stroke();
    // The grey outline lasts for one draw. The flag has to be set again before each draw that
    // should not be black.
    mToneCurveFrame = false;
}

// ---- final-review graph ----

ZEZ1800_FinalReviewGraph::ZEZ1800_FinalReviewGraph(const ui::Rect& frame) : ui::View(frame) {
    for (auto& channel : mUserSetPoint) {
        channel[0] = {0, 0};
        channel[1] = {255, 255};
    }
    // 1.8 is the master gamma until setMonitorGamma replaces it.
    toneParam = graphToneParam(1.8);
    toneParam.curve[0] = inCurveMaster;
    toneParam.curve[1] = inCurveRed;
    toneParam.curve[2] = inCurveGreen;
    toneParam.curve[3] = inCurveBlue;
}

void ZEZ1800_FinalReviewGraph::setImgData(std::int32_t w, std::int32_t h, const std::uint8_t* pixels,
                                          std::size_t length) {
    counts.count(w, h, pixels, length);
}
void ZEZ1800_FinalReviewGraph::drawHistogram(const ui::Rect& r) {
    // Passes true for the preview, so the counts are shown without regard to mHasPreview, unlike
    // in drawRect.
    if (const std::int32_t* shown = shownHistogram(true, mColor, mChannel, counts, masterHistogram)) {
        zez1800::drawHistogramBars(shown, r);
    }
}
void ZEZ1800_FinalReviewGraph::setBlackPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
    setFour(toneParam.shadow, m, r, g, b);
}
void ZEZ1800_FinalReviewGraph::setMidPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
    setFour(toneParam.middle, m, r, g, b);
}
void ZEZ1800_FinalReviewGraph::setWhitePoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
    setFour(toneParam.hilight, m, r, g, b);
}
void ZEZ1800_FinalReviewGraph::setGrayPoint(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
    setFour(toneParam.grayPoint, m, r, g, b);
}
void ZEZ1800_FinalReviewGraph::setBrightness(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
    setFour(toneParam.brightness, m, r, g, b, 128);
}
void ZEZ1800_FinalReviewGraph::setContrast(std::int32_t m, std::int32_t r, std::int32_t g, std::int32_t b) {
    setFour(toneParam.contrast, m, r, g, b, 128);
}
void ZEZ1800_FinalReviewGraph::setMonitorGamma(float g) {
    // The whole gamma goes to the master entry and the channels stay at 1.0, so it is not applied
    // twice.
    toneParam.gamma[0] = g;
    toneParam.gamma[1] = toneParam.gamma[2] = toneParam.gamma[3] = 1.0;
}
void ZEZ1800_FinalReviewGraph::setUserCurveCount(const std::int32_t* c) {
    if (c) std::copy(c, c + 4, mSetPointCount);
}
void ZEZ1800_FinalReviewGraph::setUserCurvePoint(const TagPoint (*points)[15]) {
    if (points) std::memcpy(mUserSetPoint, points, sizeof mUserSetPoint);
}

// Unlike in the editable graph, all four selections take effect together, whichever channel is
// shown. Custom points and counts have to be set first, as selection 5 copies them here.
void ZEZ1800_FinalReviewGraph::setToneSelectTable(std::int32_t master, std::int32_t red, std::int32_t green,
                                                  std::int32_t blue) {
    const std::int32_t selections[4] = {master, red, green, blue};
    std::uint8_t* tables[4] = {inCurveMaster, inCurveRed, inCurveGreen, inCurveBlue};
    for (int c = 0; c < 4; ++c) {
        TagPoint* p = userCurvePoint[c];
        // The straight-line ends are written first, so most cases add only inner points; the
        // inverted curve and the custom points overwrite them.
        p[0] = {0, 0};
        p[1] = {255, 255};
        switch (selections[c]) {
        case 0: userCurvePointCount[c] = 2; break;
        case 1:
            userCurvePointCount[c] = 4;
            p[2] = {30, 103};
            p[3] = {100, 195};
            break;
        case 2:
            userCurvePointCount[c] = 3;
            p[2] = {155, 131};
            break;
        case 3:
            userCurvePointCount[c] = 4;
            p[2] = {75, 40};
            p[3] = {175, 225};
            break;
        case 4:
            userCurvePointCount[c] = 2;
            p[0] = {0, 255};
            p[1] = {255, 0};
            break;
        case 5: {
            const int n = std::clamp(mSetPointCount[c], 0, kMaxPoints);  // a crop's count bounds the copy
            std::copy(mUserSetPoint[c], mUserSetPoint[c] + n, p);
            userCurvePointCount[c] = static_cast<std::int16_t>(n);
            break;
        }
        // An unknown selection keeps the previous count and any inner points, with the two ends
        // reset.
        default: break;
        }
        SplineCalc(tables[c], p, std::clamp<int>(userCurvePointCount[c], 0, kMaxPoints));
        toneParam.curve[c] = tables[c];
    }
}

void ZEZ1800_FinalReviewGraph::mouseDown(const ui::Event&) { postDown(this); }

void ZEZ1800_FinalReviewGraph::drawRect(const ui::Rect&) {
    const ui::Rect b = bounds();
    passiveBackground(b, shownHistogram(mHasPreview, mColor, mChannel, counts, masterHistogram));
    // Runs before FinalToneCurve so that the curve is computed from the adjusted brightness.
    raiseFirstZero(toneParam.brightness);
    std::uint8_t red[256], green[256], blue[256];
    identity(red);
    identity(green);
    identity(blue);
    FinalToneCurve(red, green, blue, toneParam);
    // Gray modes show a single curve, read from the green table.
    if (mColor == 1 || mColor == 2) {
        ui::Color::grayColor().setStroke();
        zez1800::drawToneCurveTable(green, b);
        return;
    }
    const std::uint8_t* const tables[4] = {nullptr, red, green, blue};
    // For the master view all three colours are drawn, blue on top.
    drawColourCurves(mChannel == 0 ? 3 : mChannel, tables, b);
}

// ---- zoom view ----

ZEZ1800_FRZoomView::~ZEZ1800_FRZoomView() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

void ZEZ1800_FRZoomView::setRGB(double r, double g, double b) {
    // The marker takes the complement of the pixel colour to stand out from it: red (255, 0, 0)
    // gives (0, 1, 1), which is cyan. Colour and gray mode replace each other.
    mRed = 1 - r / 255;
    mGreen = 1 - g / 255;
    mBlue = 1 - b / 255;
    mColorMode = true;
    mGrayMode = false;
}

void ZEZ1800_FRZoomView::setGray(double g) {
    mGray = 1 - g / 255;
    mGrayMode = true;
    mColorMode = false;
}

void ZEZ1800_FRZoomView::mouseDown(const ui::Event&) { postDown(this); }

void ZEZ1800_FRZoomView::drawRect(const ui::Rect&) {
    setAntialias(antialiasGrid());
    // A short patch would be read past its end: nothing is drawn for it.
    if (!mZoomViewData || mZoomViewData->size() < kPatchBytes) return;
    // 63 bytes per row are 21 pixels of three bytes without padding, so the patch can be copied in
    // one piece.
    auto rep = std::make_shared<ui::BitmapImageRep>(21, 21, 8, 3, false, 63);
    std::memcpy(rep->bitmapData(), mZoomViewData->data(), kPatchBytes);
    // Brings the quarter turns into 0..3 for negative numbers too: -1 gives 3 and 5 gives 1.
    const int q = ((mRotation % 4) + 4) % 4;
    ui::AffineTransform t = uim::displayTransform(90.0 * q, mMirror, 63, 63);
    // The rotation changes the shared context, so it is saved here and restored at the end to
    // leave later drawing unaffected.
    ui::GraphicsContext::saveGraphicsState();
    t.concat();
    // Each source pixel covers 3 by 3 points, the size of the frame drawn below.
    rep->drawInRect(ui::Rect(0, 0, 63, 63), ui::CompositeSourceOver, 1.0);
    if (mColorMode || mGrayMode) {
        (mColorMode ? ui::Color::colorWithCalibratedRed(mRed, mGreen, mBlue, 1)
                    : ui::Color::colorWithCalibratedWhite(mGray, 1))
            .setFill();
        ui::FrameRect(ui::Rect(31, 31, 3, 3));
        // The colour serves one draw. The mode flag stays set, so a further draw without setRGB or
        // setGray uses zeros, which is black.
        mRed = mGreen = mBlue = mGray = 0;
    }
    ui::GraphicsContext::restoreGraphicsState();
}
