// Red-eye detection: a red mask against the row's local redness, outer contours of its blobs
// with shape limits, then a chain of colour, ring and edge tests on each candidate; job 1 also
// demands a partner eye of similar look.
#include "engine/core/vxm_redeye.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vxm {
namespace {

constexpr bool Switched(const VXMRedEyeParam& p, VXMRedEyeTest t) { return p.testOn[t] == 1; }

// The table entries carry 20 fraction bits, so the three are added first and shifted once. Samples
// index the tables and must be 0 to 255.
int32_t Luma(int32_t r, int32_t g, int32_t b) {
    return (YccYR[static_cast<size_t>(r)] + YccYG[static_cast<size_t>(g)] + YccYB[static_cast<size_t>(b)]) >> 20;
}

bool RedDominant(int32_t r, int32_t g, int32_t b) { return r > g && r > b; }
// r must not be 0; callers first check that red exceeds green. R 200 with G 80 gives 0.6.
double RednessRatio(int32_t r, int32_t g) { return static_cast<double>(r - g) / r; }
int32_t Redness(int32_t r, int32_t g) { return r > g ? r - g : 0; }
bool RedHueForSaturation(int32_t h) { return h <= 20 || h >= 330; }
bool RedHueForShare(int32_t h) { return h <= 20 || h >= 331; }

// A box of picture pixels, right and bottom exclusive.
struct Box {
    int32_t l = 0, t = 0, r = 0, b = 0;
    int32_t width() const { return r - l; }
    int32_t height() const { return b - t; }
    bool empty() const { return r <= l || b <= t; }
};

// Clamping each edge by itself turns a box that lies wholly outside the picture into an empty one,
// and loops over it do nothing.
Box Clamped(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h) {
    return {std::clamp(l, 0, w), std::clamp(t, 0, h), std::clamp(r, 0, w), std::clamp(b, 0, h)};
}

int32_t Mean(int64_t sum, int64_t count) { return count > 0 ? static_cast<int32_t>(sum / count) : 0; }

// Returns the whole part of the root. The floating-point estimate can be off for large values, so
// the two loops step it until r * r <= v < (r + 1) * (r + 1); 15 gives 3.
int32_t ISqrt(int64_t v) {
    if (v <= 0) return 0;
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return static_cast<int32_t>(r);
}

// The regions around one (widened) candidate.
struct Regions {
    Box box0;
    // The first index is the ring, the second the neighbour cell, counted row by row with the
    // centre left out: 0 to 2 above, 3 and 4 beside, 5 to 7 below.
    Box cells[4][8];
    // Unlike the cells, a ring box includes the candidate itself.
    Box ringBox[4];
    int32_t cx = 0, cy = 0;
};

// Ring j reaches j + 1 half sizes beyond the candidate. For columns 10 to 20 the half size is 5,
// so ring 0 spans 5 to 25 and ring 3 spans -10 to 40, cut to 0 at the picture's edge. The rings
// overlap: cells of an outer ring contain those of the inner ones.
Regions BuildCandidateRings(const VXMRect& c, int32_t w, int32_t h) {
    Regions g;
    g.box0 = Clamped(c.left, c.top, c.right, c.bottom, w, h);
    const int32_t hx = (c.right - c.left) / 2, hy = (c.bottom - c.top) / 2;
    for (int j = 0; j < 4; ++j) {
        const int32_t ox = (j + 1) * hx, oy = (j + 1) * hy;
        const int32_t xs[4] = {c.left - ox, c.left, c.right, c.right + ox};
        const int32_t ys[4] = {c.top - oy, c.top, c.bottom, c.bottom + oy};
        static constexpr int kCellCol[8] = {0, 1, 2, 0, 2, 0, 1, 2};
        static constexpr int kCellRow[8] = {0, 0, 0, 1, 1, 2, 2, 2};
        for (int k = 0; k < 8; ++k)
            g.cells[j][k] = Clamped(xs[kCellCol[k]], ys[kCellRow[k]], xs[kCellCol[k] + 1], ys[kCellRow[k] + 1], w, h);
        g.ringBox[j] = Clamped(xs[0], ys[0], xs[3], ys[3], w, h);
    }
    g.cx = (c.left + c.right) / 2;
    g.cy = (c.top + c.bottom) / 2;
    return g;
}

struct Box0Stats {
    int64_t count = 0;
    int32_t hueHist[360] = {};
    int64_t satSum = 0, lumaSum = 0;
    int32_t satMax = 0, satMin = 0, lumaMax = 0, lumaMin = 0, dMax = 0, dMin = 0;
    int64_t redSumR = 0, redCount = 0;
    int32_t redMaxR = 0, redMinR = 0;
    int64_t darkSum = 0, darkCount = 0;
    int64_t redHueSatSum = 0, redHueCount = 0;
    int32_t redHueSatMax = 0, redHueSatMin = 0;
    int32_t maxSatStep = 0;
    int64_t sumRStep = 0;
    int32_t meanRStep = 0, deviationR = 0;
};

Box0Stats MeasureBox0(const VXMImage_RGB24& pic, const Box& b) {
    Box0Stats s;
    s.satMin = s.lumaMin = s.dMin = s.redMinR = s.redHueSatMin = 1 << 30;
    for (int32_t y = b.t; y < b.b; ++y) {
        const uint8_t* row = pic.Row(y);
        // Reset per row so that steps are taken between horizontal neighbours and not from the end
        // of one row to the start of the next.
        int32_t prevS = 0, prevR = 0;
        for (int32_t x = b.l; x < b.r; ++x) {
            const uint8_t* p = row + 3 * x;
            const int32_t R = p[0], G = p[1], B = p[2];
            const VXMHsv hsv = RgbToHsvPercent(R, G, B);
            const int32_t Y = Luma(R, G, B), d = Redness(R, G);
            ++s.count;
            ++s.hueHist[hsv.hue];
            s.satSum += hsv.saturation;
            s.satMax = std::max(s.satMax, hsv.saturation);
            s.satMin = std::min(s.satMin, hsv.saturation);
            s.lumaSum += Y;
            s.lumaMax = std::max(s.lumaMax, Y);
            s.lumaMin = std::min(s.lumaMin, Y);
            s.dMax = std::max(s.dMax, d);
            s.dMin = std::min(s.dMin, d);
            if (RedDominant(R, G, B)) {
                s.redSumR += R;
                ++s.redCount;
                s.redMaxR = std::max(s.redMaxR, R);
                s.redMinR = std::min(s.redMinR, R);
            }
            // Pixels brighter than 200 stay out of this mean, so a bright reflection in the eye
            // does not raise it.
            if (Y <= 200) {
                s.darkSum += Y;
                ++s.darkCount;
            }
            if (RedHueForSaturation(hsv.hue)) {
                s.redHueSatSum += hsv.saturation;
                ++s.redHueCount;
                s.redHueSatMax = std::max(s.redHueSatMax, hsv.saturation);
                s.redHueSatMin = std::min(s.redHueSatMin, hsv.saturation);
            }
            if (x > b.l) {
                s.maxSatStep = std::max(s.maxSatStep, std::abs(hsv.saturation - prevS));
                s.sumRStep += std::abs(R - prevR);
            }
            prevS = hsv.saturation;
            prevR = R;
        }
    }
    if (s.count == 0) s.satMin = s.lumaMin = s.dMin = 0;
    if (s.redCount == 0) s.redMinR = 0;
    if (s.redHueCount == 0) s.redHueSatMin = 0;
    // Each row has one step fewer than pixels: a box of 6 by 4 has 5 x 4 = 20. A box one column
    // wide has none, hence the guard below.
    const int64_t steps = static_cast<int64_t>(b.width() - 1) * b.height();
    s.meanRStep = steps > 0 ? static_cast<int32_t>(s.sumRStep / steps) : 0;
    const int32_t meanR = Mean(s.redSumR, s.redCount);
    int64_t squares = 0;
    for (int32_t y = b.t; y < b.b; ++y) {
        const uint8_t* row = pic.Row(y);
        for (int32_t x = b.l; x < b.r; ++x) {
            const uint8_t* p = row + 3 * x;
            if (RedDominant(p[0], p[1], p[2])) squares += static_cast<int64_t>(p[0] - meanR) * (p[0] - meanR);
        }
    }
    s.deviationR = s.redCount > 0 ? ISqrt(squares / s.redCount) : 0;
    return s;
}

// Mean redness ratio of the red-dominant pixels of a box (optionally only those with G <= 199
// within the centre diamond).
double MeanRedness(const VXMImage_RGB24& pic, const Box& b, const int32_t* diamond) {
    double sum = 0;
    int64_t n = 0;
    for (int32_t y = b.t; y < b.b; ++y) {
        const uint8_t* row = pic.Row(y);
        for (int32_t x = b.l; x < b.r; ++x) {
            const uint8_t* p = row + 3 * x;
            if (!RedDominant(p[0], p[1], p[2])) continue;
            // The diamond is centre x, centre y and radius, measured as |dx| + |dy|. Green above
            // 199 is left out there so that near-white pixels of a reflection do not dilute the
            // redness.
            if (diamond && (p[1] > 199 || std::abs(x - diamond[0]) + std::abs(y - diamond[1]) > diamond[2])) continue;
            sum += RednessRatio(p[0], p[1]);
            ++n;
        }
    }
    return n > 0 ? sum / static_cast<double>(n) : 0.0;
}

double CentreRedness(const VXMImage_RGB24& pic, const Regions& g) {
    const int32_t diamond[3] = {g.cx, g.cy, (std::max(g.box0.width(), g.box0.height()) + 1) / 2};
    return MeanRedness(pic, g.box0, diamond);
}

struct CellStats {
    int64_t count = 0, lumaSum = 0, satSum = 0, gray = 0, nonRed = 0;
    int32_t lumaMax = 0, lumaMin = 0, dMax = 0, dMin = 0;
    int32_t meanLuma = 0, meanSat = 0;
};

struct RingStats {
    CellStats cells[8];
    int64_t count = 0, lumaSum = 0, satSum = 0;
    int32_t hueHist[360] = {};
    int32_t meanLuma = 0, meanSat = 0;
};

void MeasureRing(const VXMImage_RGB24& pic, const Regions& g, int j, double grayRatio, bool countGray, RingStats& s) {
    s = RingStats{};
    for (int k = 0; k < 8; ++k) {
        const Box& b = g.cells[j][k];
        CellStats& c = s.cells[k];
        c.lumaMin = c.dMin = 1 << 30;
        for (int32_t y = b.t; y < b.b; ++y) {
            const uint8_t* row = pic.Row(y);
            for (int32_t x = b.l; x < b.r; ++x) {
                const uint8_t* p = row + 3 * x;
                const int32_t R = p[0], G = p[1], B = p[2];
                const int32_t Y = Luma(R, G, B), d = Redness(R, G);
                const VXMHsv hsv = RgbToHsvPercent(R, G, B);
                ++c.count;
                c.lumaSum += Y;
                c.lumaMax = std::max(c.lumaMax, Y);
                c.lumaMin = std::min(c.lumaMin, Y);
                c.dMax = std::max(c.dMax, d);
                c.dMin = std::min(c.dMin, d);
                c.satSum += hsv.saturation;
                // Saturation and value are both percentages here. At a ratio of 0.68 a pixel of
                // value 80 is gray below saturation 54.4.
                if (countGray && hsv.value * grayRatio > hsv.saturation) ++c.gray;
                if (hsv.hue >= 41 && hsv.hue <= 319) ++c.nonRed;
                ++s.hueHist[hsv.hue];
            }
        }
        if (c.count == 0) c.lumaMin = c.dMin = 0;
        c.meanLuma = Mean(c.lumaSum, c.count);
        c.meanSat = Mean(c.satSum, c.count);
        s.count += c.count;
        s.lumaSum += c.lumaSum;
        s.satSum += c.satSum;
    }
    s.meanLuma = Mean(s.lumaSum, s.count);
    s.meanSat = Mean(s.satSum, s.count);
}

// Hues of ring box j outside the candidate (its right column and bottom row count as inside)
// whose saturation reaches the weighted mean saturation of box 0 and ring j, summed over
// margin + 1 .. 359 - margin.
int64_t SaturatedOuterHues(const VXMImage_RGB24& pic, const VXMRect& c, const Regions& g, const Box0Stats& b0,
                           const RingStats& ring, int j, int32_t margin) {
    const int32_t level = Mean(b0.satSum + ring.satSum, b0.count + ring.count);
    int32_t hist[360] = {};
    const Box& b = g.ringBox[j];
    for (int32_t y = b.t; y < b.b; ++y) {
        const uint8_t* row = pic.Row(y);
        for (int32_t x = b.l; x < b.r; ++x) {
            if (x >= c.left && x <= c.right && y >= c.top && y <= c.bottom) continue;
            const uint8_t* p = row + 3 * x;
            const VXMHsv hsv = RgbToHsvPercent(p[0], p[1], p[2]);
            if (hsv.saturation >= level) ++hist[hsv.hue];
        }
    }
    int64_t sum = 0;
    // A margin of 34 sums hues 35 to 325, leaving out the reds at both ends. The bounds are
    // clamped so that an unusual margin cannot index outside the 360 entries.
    for (int32_t h = std::max(margin + 1, 0); h <= std::min(359 - margin, 359); ++h) sum += hist[h];
    return sum;
}

int64_t HueSum(const int32_t* hist, int32_t margin) {
    int64_t sum = 0;
    for (int32_t h = std::max(margin + 1, 0); h <= std::min(359 - margin, 359); ++h) sum += hist[h];
    return sum;
}

struct EdgeStats {
    int32_t mean = 0, max = 0, min = 0;
    int32_t centroidX = 0, centroidY = 0;
    double innerDensity = 0, ratio = 0;
};

int32_t EdgeValue(const VXMImage_RGB24& pic, int32_t x, int32_t y) {
    const double v =
        0.299 * ChannelEdge(pic, x, y, 0) + 0.587 * ChannelEdge(pic, x, y, 1) + 0.114 * ChannelEdge(pic, x, y, 2);
    return std::clamp(static_cast<int32_t>(v), 0, 255);
}

// Works in two passes over ring box j. The first writes the edge strengths to scratch and finds
// their mean; the second compares each stored value with the mean and replaces it by 0 for an edge
// or 255 for none. Scratch must be at least as large as the picture, and its former content is
// lost within the box.
EdgeStats MeasureEdges(const VXMImage_RGB24& pic, VXMImage_Y8& scratch, const Regions& g, int j) {
    EdgeStats e;
    const Box& b = g.ringBox[j];
    if (b.empty()) return e;
    int64_t sum = 0, n = 0;
    e.min = 255;
    for (int32_t y = b.t; y < b.b; ++y) {
        uint8_t* out = scratch.Row(y);
        for (int32_t x = b.l; x < b.r; ++x) {
            const int32_t v = EdgeValue(pic, x, y);
            out[x] = static_cast<uint8_t>(v);
            sum += v;
            ++n;
            e.max = std::max(e.max, v);
            e.min = std::min(e.min, v);
        }
    }
    e.mean = Mean(sum, n);
    // The inner zone reaches a quarter of the box to each side of the candidate's centre. For a
    // box of 40 columns that is 10 either way.
    const int32_t qx = b.width() / 4, qy = b.height() / 4;
    int64_t sx = 0, sy = 0, edges = 0, inner = 0, innerEdges = 0, outer = 0, outerEdges = 0;
    for (int32_t y = b.t; y < b.b; ++y) {
        uint8_t* row = scratch.Row(y);
        for (int32_t x = b.l; x < b.r; ++x) {
            // A strength equal to the mean counts as an edge, so in an even area where the
            // strengths are the same every pixel is an edge and both densities come out as 1.
            const bool edge = row[x] >= e.mean;
            row[x] = edge ? 0 : 255;
            const bool isInner = std::abs(x - g.cx) <= qx && std::abs(y - g.cy) <= qy;
            (isInner ? inner : outer) += 1;
            if (!edge) continue;
            sx += x;
            sy += y;
            ++edges;
            (isInner ? innerEdges : outerEdges) += 1;
        }
    }
    e.centroidX = Mean(sx, edges);
    e.centroidY = Mean(sy, edges);
    if (inner > 0 && outer > 0) {
        e.innerDensity = static_cast<double>(innerEdges) / static_cast<double>(inner);
        const double outerDensity = static_cast<double>(outerEdges) / static_cast<double>(outer);
        e.ratio = outerDensity != 0 ? e.innerDensity / outerDensity : 0;
    }
    return e;
}

// Widens a candidate narrower than high; false when it then leaves the usable columns.
bool Widen(VXMRect& c, int32_t width) {
    // A blob of 4 by 10 grows by 3 on both sides to 10 by 10; with an odd difference it stays one
    // pixel narrower than high. Calling this again changes nothing, which matters because
    // MeasureCandidateFeatures widens rectangles that verification has already widened. The
    // rectangle is changed even when the result is false.
    if (c.right - c.left < c.bottom - c.top) {
        const int32_t d = ((c.bottom - c.top) - (c.right - c.left)) / 2;
        c.left -= d;
        c.right += d;
    }
    return c.left >= 1 && c.right < width;
}

bool SurroundTestFails(const VXMImage_RGB24& pic, const VXMRedEyeParam& p, const Regions& g) {
    const double centre = CentreRedness(pic, g);
    for (int k = 0; k < 8; ++k)
        if (MeanRedness(pic, g.cells[1][k], nullptr) > centre * p.surroundRednessRatio) return true;
    return false;
}

bool Box0TestsFail(const VXMRedEyeParam& p, const Box0Stats& s) {
    const auto on = [&](VXMRedEyeTest t) { return Switched(p, t); };
    if (on(kRedHueShare)) {
        int64_t red = 0;
        for (int h = 0; h < 360; ++h)
            if (RedHueForShare(h)) red += s.hueHist[h];
        if (s.count <= 0 || static_cast<double>(s.count) * p.redHueShare > static_cast<double>(red)) return true;
    }
    const int32_t redHueMean = Mean(s.redHueSatSum, s.redHueCount);
    // Besides limits on brightness and saturation, several tests ask for contrast inside the blob,
    // which an even red patch lacks. With a lumaFloorRatio of 0.61 and a brightest luma of 200,
    // for example, the darkest must not lie above 122.
    return (on(kDarkLumaMax) && Mean(s.darkSum, s.darkCount) > p.darkLumaMax) ||
           (on(kMeanLumaMax) && Mean(s.lumaSum, s.count) > p.meanLumaMax) ||
           (on(kMeanLumaMin) && Mean(s.lumaSum, s.count) < p.meanLumaMin) ||
           (on(kRedSatMin) && redHueMean < p.redSatMin) || (on(kRedSatMax) && redHueMean > p.redSatMax) ||
           (on(kPeakRedSatMin) && s.redHueSatMax < p.peakRedSatMin) ||
           (on(kRedDeviationMin) && s.deviationR < p.redDeviationMin) ||
           (on(kLumaFloorRatio) && (s.lumaMax <= 0 || s.lumaMin > s.lumaMax * p.lumaFloorRatio)) ||
           (on(kSatRangeMin) && s.satMax - s.satMin < p.satRangeMin) ||
           (on(kRedSatFloorRatio) && (s.redHueSatMax <= 0 || s.redHueSatMin > s.redHueSatMax * p.redSatFloorRatio)) ||
           (on(kRedStepMin) && s.meanRStep < p.redStepMin) || (on(kSatStepMin) && s.maxSatStep < p.satStepMin);
}

// Max minus min of the eight cell mean lumas.
int32_t CellLumaSpread(const RingStats& r) {
    int32_t hi = std::max(r.cells[0].meanLuma, 0), lo = std::min(r.cells[0].meanLuma, 255);
    for (const CellStats& c : r.cells) {
        hi = std::max(hi, c.meanLuma);
        lo = std::min(lo, c.meanLuma);
    }
    return hi - lo;
}

bool LumaRingTestsFail(const VXMRedEyeParam& p, const Box0Stats& b0, const RingStats& r0, const RingStats& r1,
                       const RingStats& r3) {
    const auto on = [&](VXMRedEyeTest t) { return Switched(p, t); };
    bool cellTooBright = false, cellTooDark = false;
    int32_t nearLumaMax = b0.lumaMax, nearLumaMin = b0.lumaMin, nearDMax = b0.dMax, nearDMin = b0.dMin;
    for (const CellStats& c : r0.cells) {
        cellTooBright |= c.meanLuma > p.cellLumaMax;
        cellTooDark |= c.meanLuma < p.cellLumaMin;
        // Means are checked before this line, extremes after it: an empty cell has mean 0 and
        // counts as too dark, but its placeholder zeros must not stretch the near ranges.
        if (c.count == 0) continue;
        nearLumaMax = std::max(nearLumaMax, c.lumaMax);
        nearLumaMin = std::min(nearLumaMin, c.lumaMin);
        nearDMax = std::max(nearDMax, c.dMax);
        nearDMin = std::min(nearDMin, c.dMin);
    }
    return (on(kCellLumaMax) && cellTooBright) || (on(kOuterLumaMin) && r3.meanLuma < p.outerLumaMin) ||
           (on(kCellLumaMin) && cellTooDark) ||
           (on(kNearLumaRangeMin) && nearLumaMax - nearLumaMin < p.nearLumaRangeMin) ||
           (on(kNearRedRangeMin) && nearDMax - nearDMin < p.nearRedRangeMin) ||
           (on(kCellLumaSpreadMax) && CellLumaSpread(r1) > p.cellLumaSpreadMax);
}

bool HueRingTestsFail(const VXMImage_RGB24& pic, const VXMRedEyeParam& p, const VXMRect& c, const Regions& g,
                      const Box0Stats& b0, const RingStats& r1, const RingStats& r3) {
    const auto on = [&](VXMRedEyeTest t) { return Switched(p, t); };
    // The percentage is applied to twice the pixel count: 30 percent for a ring with 1000 pixels
    // gives a limit of 600.
    if (on(kOuterHue) &&
        (r3.count == 0 || HueSum(r3.hueHist, p.outerHueMargin) > 2 * r3.count * p.outerHuePercent / 100))
        return true;
    if (on(kOuterSatHueMargin)) {
        const int64_t total = b0.count + r3.count;
        if (total <= 0 ||
            static_cast<double>(SaturatedOuterHues(pic, c, g, b0, r3, 3, p.outerSatHueMargin)) > total * 0.3)
            return true;
    }
    if ((on(kOuterSatMin) && r3.meanSat < p.outerSatMin) || (on(kOuterSatMax) && r3.meanSat > p.outerSatMax))
        return true;
    if (on(kRingGrayRatio)) {
        int64_t gray = 0;
        for (const CellStats& cell : r1.cells) gray += cell.gray;
        // At least one gray pixel is required in ring 1, where the white of an eye would lie. This
        // depends on the ring having been measured with countGray on.
        if (gray == 0) return true;
    }
    if (on(kOuterCellHue)) {
        int32_t nonRedCells = 0;
        for (const CellStats& cell : r3.cells)
            if (cell.count > 0 &&
                static_cast<double>(cell.nonRed) > static_cast<double>(cell.count) * p.outerCellHueShare)
                ++nonRedCells;
        if (nonRedCells > p.outerCellHueCells) return true;
    }
    if (on(kOuterCellSat))
        for (const CellStats& cell : r3.cells)
            if (cell.meanSat < p.outerCellSatMin || cell.meanSat > p.outerCellSatMax) return true;
    return false;
}

bool EdgeTestsFail(const VXMImage_RGB24& pic, VXMImage_Y8& scratch, const VXMRedEyeParam& p, const VXMRect& c,
                   const Regions& g) {
    const auto on = [&](VXMRedEyeTest t) { return Switched(p, t); };
    if (!on(kEdgeMeanMin) && !on(kEdgeRangeMin) && !on(kEdgeCentroidFactor) && !on(kEdgeDensityRatioMin) &&
        !on(kInnerEdgeDensityMin))
        return false;
    const EdgeStats e0 = MeasureEdges(pic, scratch, g, 0);
    if (on(kEdgeMeanMin) && e0.mean < p.edgeMeanMin) return true;
    const EdgeStats e1 = MeasureEdges(pic, scratch, g, 1);
    if (on(kEdgeRangeMin) && e1.max - e1.min < p.edgeRangeMin) return true;
    const double dist = std::hypot(static_cast<double>(e1.centroidX - g.cx), static_cast<double>(e1.centroidY - g.cy));
    // A quarter of width plus height is half the mean side. A candidate of 20 by 16 with a factor
    // of 1.21 allows the centroid to lie 9 x 1.21 = 10.89 pixels from the centre.
    if (on(kEdgeCentroidFactor) && dist > ((c.right - c.left) + (c.bottom - c.top)) * 0.25 * p.edgeCentroidFactor)
        return true;
    const EdgeStats e3 = MeasureEdges(pic, scratch, g, 3);
    return (on(kEdgeDensityRatioMin) && p.edgeDensityRatioMin > e3.ratio) ||
           (on(kInnerEdgeDensityMin) && p.innerEdgeDensityMin > e3.innerDensity);
}

// Runs the tests in groups and stops at the first failing group, which leaves the edge measurement
// for candidates that passed the rest. The rectangle must already be widened.
bool PassesVerification(const VXMImage_RGB24& pic, VXMImage_Y8& scratch, const VXMRedEyeParam& p, const VXMRect& c) {
    const Regions g = BuildCandidateRings(c, pic.width, pic.height);
    if (Switched(p, kSurroundRednessRatio) && SurroundTestFails(pic, p, g)) return false;
    const Box0Stats b0 = MeasureBox0(pic, g.box0);
    if (Box0TestsFail(p, b0)) return false;
    RingStats r0, r1, r3;
    const bool gray = Switched(p, kRingGrayRatio);
    MeasureRing(pic, g, 0, p.ringGrayRatio, gray, r0);
    MeasureRing(pic, g, 1, p.ringGrayRatio, gray, r1);
    MeasureRing(pic, g, 3, p.ringGrayRatio, gray, r3);
    if (LumaRingTestsFail(p, b0, r0, r1, r3)) return false;
    if (HueRingTestsFail(pic, p, c, g, b0, r1, r3)) return false;
    return !EdgeTestsFail(pic, scratch, p, c, g);
}

uint16_t Percent(int64_t v, int64_t of) { return static_cast<uint16_t>(std::clamp<int64_t>(v * 100 / of, 0, 65535)); }

// Describes a candidate by numbers, mostly on a percent scale, so that KeepPairedCandidates can
// add up their differences. Entries 0 to 4 describe the blob, 5 to 12 the luma and 13 to 20 the
// redness of the ring 1 cells, and 21 to 23 the luma spread, the outer hues and the edge range.
RedEyeFeatures Features(const VXMImage_RGB24& pic, VXMImage_Y8& scratch, const VXMRedEyeParam& p, const VXMRect& c) {
    const Regions g = BuildCandidateRings(c, pic.width, pic.height);
    const Box0Stats b0 = MeasureBox0(pic, g.box0);
    RingStats r1, r3;
    MeasureRing(pic, g, 1, p.ringGrayRatio, false, r1);
    MeasureRing(pic, g, 3, p.ringGrayRatio, false, r3);
    RedEyeFeatures f{};
    f[0] = Percent(b0.lumaMax - b0.lumaMin, 255);
    f[1] = Percent(Mean(b0.lumaSum, b0.count), 255);
    f[2] = static_cast<uint16_t>(Mean(b0.satSum, b0.count));
    f[3] = static_cast<uint16_t>(100 * CentreRedness(pic, g));
    f[4] = Percent(b0.deviationR, 128);
    for (int k = 0; k < 8; ++k) {
        f[5 + k] = Percent(r1.cells[k].meanLuma, 255);
        f[13 + k] = static_cast<uint16_t>(100 * MeanRedness(pic, g.cells[1][k], nullptr));
    }
    f[21] = Percent(CellLumaSpread(r1), 255);
    const int64_t n = r3.count;
    // Divided by twice the pixel count, so 300 matching pixels out of 1000 give 15 and not 30.
    f[22] = n > 0 ? static_cast<uint16_t>(std::clamp<int64_t>(
                        100 * SaturatedOuterHues(pic, c, g, b0, r3, 3, p.outerSatHueMargin) / (2 * n), 0, 65535))
                  : 0;
    const EdgeStats e1 = MeasureEdges(pic, scratch, g, 1);
    f[23] = Percent(e1.max - e1.min, 255);
    return f;
}

void SetCommonDefaults(VXMRedEyeParam& p) {
    for (uint8_t& on : p.testOn) on = 1;
    p.darkLumaMax = 137;
    p.meanLumaMax = 170;
    p.meanLumaMin = 35;
    p.redSatMax = 90;
    p.peakRedSatMin = 48;
    p.satRangeMin = 24;
    p.redSatFloorRatio = 0.6;
    p.satStepMin = 14;
    p.ringGrayRatio = 0.68;
    p.edgeMeanMin = 9;
    p.edgeRangeMin = 62;
    p.cellLumaMax = 245;
    p.outerLumaMin = 56;
    p.cellLumaMin = 15;
    p.nearLumaRangeMin = 60;
    p.nearRedRangeMin = 30;
    p.outerHueMargin = 40;
    p.outerHuePercent = 30;
    p.outerCellHueCells = 3;
    p.outerCellHueShare = 0.49;
    p.outerSatMin = 8;
    p.outerSatMax = 62;
    p.outerCellSatMin = 9;
    p.outerCellSatMax = 71;
    p.edgeDensityRatioMin = 1.26;
    p.innerEdgeDensityMin = 0.41;
    p.cellLumaSpreadMax = 92;
    p.perimeterRatioMin = 0.59;
    p.directionShareMax = 0.7;
    p.eyeScale = 1.5;
    p.lumaStrength = 0.5;
    p.chromaStrength = 0.8;
    p.distLumaExp = 2;
    p.satLumaExp = 1;
    p.lumaLumaExp = 1;
    p.distChromaExp = 3;
    p.satChromaExp = 2;
}

}  // namespace

namespace {

// ceil(2^32 / d) for d = 1 .. 255: (n x it) >> 32 is n / d for every n below 65536, the largest
// numerator of RgbToHsvInt being 255 x 255.
struct Reciprocals {
    uint64_t of[256] = {};
    constexpr Reciprocals() {
        // Adding d - 1 rounds up. Rounded down, exact multiples could come out one too small: for
        // d = 3 the entry 1431655765 times 3 is 2^32 - 1 and shifts to 0, while 1431655766 gives
        // 1.
        for (uint64_t d = 1; d < 256; ++d) of[d] = ((uint64_t{1} << 32) + d - 1) / d;
    }
};
constexpr Reciprocals kReciprocals;

constexpr int32_t Quotient(int32_t n, int32_t d) {
    return static_cast<int32_t>((static_cast<uint64_t>(n) * kReciprocals.of[d]) >> 32);
}

}  // namespace

VXMHsv RgbToHsvInt(int32_t r, int32_t g, int32_t b) {
    const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const int32_t delta = mx - mn;
    VXMHsv out{0, 0, mx};
    // Samples outside 0 .. 255 take the plain divisions.
    const bool eightBit = mn >= 0 && mx <= 255;
    const auto divide = [eightBit](int32_t n, int32_t d) { return eightBit ? Quotient(n, d) : n / d; };
    out.saturation = delta == 0 || mx == 0 ? 0 : divide(255 * delta, mx);
    // Gray pixels return here with hue 0 and so land in the red end of the hue histograms. This
    // also keeps delta from being 0 in the divisions below.
    if (out.saturation == 0) return out;
    int32_t h;
    // Each term is divided separately, which truncates each by itself and keeps the numerators
    // from going negative, as Quotient requires. R 200, G 100, B 50 gives 40 - 20 = 20.
    if (r == mx)
        h = divide(60 * g, delta) - divide(60 * b, delta);
    else if (g == mx)
        h = 120 + divide(60 * b, delta) - divide(60 * r, delta);
    else
        h = 240 + divide(60 * r, delta) - divide(60 * g, delta);
    // Reds that lean to blue come out negative: R 200, G 50, B 100 gives 20 - 40 = -20, stored as
    // 340.
    if (h < 0) h += 360;
    out.hue = h;
    return out;
}

VXMHsv RgbToHsvPercent(int32_t r, int32_t g, int32_t b) {
    VXMHsv out = RgbToHsvInt(r, g, b);
    out.saturation = out.saturation * 100 / 255;
    out.value = out.value * 100 / 255;
    return out;
}

// The limits here are looser than those of InitRedEyeParam; DetectRedEyes asks for a partner eye
// in this mode as a further check. A redStepMin of 0 cannot fail a candidate, since the mean step
// is not negative.
void InitRedEyeParamForAuto(VXMRedEyeParam& p) {
    SetCommonDefaults(p);
    p.redHueShare = 0.3;
    p.redSatMin = 29;
    p.redDeviationMin = 15;
    p.lumaFloorRatio = 0.61;
    p.redStepMin = 0;
    p.surroundRednessRatio = 0.76;
    p.outerSatHueMargin = 34;
    p.edgeCentroidFactor = 1.21;
    p.aspectMin = 0.36;
    p.relativeSizeMin = 0.0035;
    p.fillMin = 0.38;
    p.pairAreaRatio = 0.45;
    p.pairDistanceMin = 3.5;
    p.pairDistanceMax = 13.2;
    p.pairFeatureDistanceMax = 205;
}

void InitRedEyeParam(VXMRedEyeParam& p) {
    SetCommonDefaults(p);
    p.redHueShare = 0.4;
    p.redSatMin = 34;
    p.redDeviationMin = 18;
    p.lumaFloorRatio = 0.57;
    p.redStepMin = 5;
    p.surroundRednessRatio = 0.75;
    p.outerSatHueMargin = 32;
    p.edgeCentroidFactor = 1.2;
    p.aspectMin = 0.41;
    p.relativeSizeMin = 0.004;
    p.fillMin = 0.41;
    p.pairAreaRatio = 0.5;
    p.pairDistanceMin = 5.0;
    p.pairDistanceMax = 13.0;
    p.pairFeatureDistanceMax = 200;
}

void SelectRedEyeParam(VXMRedEyeParam& param, bool forAuto) {
    if (forAuto)
        InitRedEyeParamForAuto(param);
    else
        InitRedEyeParam(param);
}

// Sobel gradients across and down, their absolute values added and divided by 4. An upright step
// from 0 to 100 gives 400 + 0, stored as 100; sums from 1021 up are cut to 255. The outermost
// pixels lack neighbours and give 0.
int32_t ChannelEdge(const VXMImage_RGB24& picture, int32_t x, int32_t y, int32_t channel) {
    if (x <= 0 || y <= 0 || x >= picture.width - 1 || y >= picture.height - 1) return 0;
    const auto p = [&](int32_t px, int32_t py) { return static_cast<int32_t>(picture.Row(py)[3 * px + channel]); };
    const int32_t gx =
        (p(x - 1, y - 1) + 2 * p(x - 1, y) + p(x - 1, y + 1)) - (p(x + 1, y - 1) + 2 * p(x + 1, y) + p(x + 1, y + 1));
    const int32_t gy =
        (p(x - 1, y - 1) + 2 * p(x, y - 1) + p(x + 1, y - 1)) - (p(x - 1, y + 1) + 2 * p(x, y + 1) + p(x + 1, y + 1));
    const int32_t sum = std::abs(gx) + std::abs(gy);
    return sum < 1021 ? sum >> 2 : 255;
}

// Marks a pixel when its redness stands out from the pixels before it in the row and also from
// those after it. The first pass sets marks from left to right, the second runs back and removes
// those that fail against the other side. A wide area of moderate red thus mostly drops out, while
// a small spot in less red surroundings stays.
void BuildRedMask(const VXMImage_RGB24& picture, VXMImage_Y8& mask) {
    const int32_t w = picture.width, h = picture.height;
    mask.Create(w, h);
    if (w <= 0 || h <= 0) return;
    const int32_t win = std::clamp(static_cast<int32_t>(std::min(w, h) * 0.02), 5, 10000);
    // A row narrower than the window averages over the whole row instead of reading past it.
    const int32_t first = std::min(win, w);
    std::vector<double> capped(static_cast<size_t>(w));
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = picture.Row(y);
        uint8_t* out = mask.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t R = row[3 * x], G = row[3 * x + 1];
            // The cap holds the window's mean at 0.6 or less, so the threshold is at most about
            // 0.7 and a strongly red pixel can pass even next to others like it.
            capped[static_cast<size_t>(x)] = R > G ? std::min(RednessRatio(R, G), 0.6) : 0.0;
        }
        const auto r = [&](int32_t x) { return capped[static_cast<size_t>(x)]; };
        double sum = 0;
        for (int32_t x = 0; x < first; ++x) sum += r(x);
        const double firstMean = sum / first;
        for (int32_t x = 0; x < w; ++x) {
            out[x] = 0;
            double base = firstMean;
            // Up to x = win the mean of the row's first pixels stands in. From there the window
            // slides by one, adding x - 1 and dropping x - win - 1, so that x itself is left out.
            if (x > win) {
                sum += r(x - 1) - r(x - win - 1);
                base = sum / win;
            }
            const double t = std::max(base, 0.2);
            const int32_t R = row[3 * x], G = row[3 * x + 1], B = row[3 * x + 2];
            if (R > 50 && R > G && R > B && RednessRatio(R, G) > t + 0.1) out[x] = 255;
        }
        sum = 0;
        for (int32_t x = w - first; x < w; ++x) sum += r(x);
        const double lastMean = sum / first;
        for (int32_t x = w - 1; x >= 0; --x) {
            double base = lastMean;
            // Mirror of the first pass: the window covers x + 1 to x + win.
            if (x < w - 1 - win) {
                sum += r(x + 1) - r(x + win + 1);
                base = sum / win;
            }
            const double t = std::max(base, 0.2);
            const int32_t R = row[3 * x], G = row[3 * x + 1], B = row[3 * x + 2];
            if (R != 0 && !(R > 50 && R > G && R > B && (R - G) > R * (0.1 + t))) out[x] = 0;
        }
    }
}

namespace {

// Directions 1 to 8 start at right and turn against the clock as seen on the screen, where y grows
// downward: 3 is up, 5 left, 7 down. Entry 0 is a filler, as 0 stands for no direction found.
constexpr int32_t kStepX[9] = {0, 1, 1, 0, -1, -1, -1, 0, 1};
constexpr int32_t kStepY[9] = {0, 0, -1, -1, -1, 0, 1, 1, 1};

struct Contour {
    int32_t length = 1;
    int32_t steps[9] = {};
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Follows the outer contour from a start pixel; false when the blob is dropped.
bool FollowContour(VXMImage_Y8& mask, int32_t sx, int32_t sy, Contour& c) {
    const int32_t w = mask.width, h = mask.height;
    c.minX = c.maxX = sx;
    c.minY = c.maxY = sy;
    // State holds the direction back to where the walk came from. The start pixel has nothing to
    // its left, so 5 acts as if the walk had come from there and the search begins at 6,
    // down-left.
    int32_t x = sx, y = sy, state = 5;
    bool stepped = false;
    // A closed contour visits each pixel a bounded number of times; the cap only guards the loop.
    const int64_t cap = 8 * static_cast<int64_t>(w) * h + 8;
    for (int64_t n = 0; n < cap; ++n) {
        int32_t dir = 0, nx = 0, ny = 0;
        for (int k = 1; k <= 8; ++k) {
            // Tries the eight directions from state + 1 on, so the way back comes last and is
            // taken just at dead ends.
            const int32_t d = (state + k - 1) % 8 + 1;
            const int32_t tx = x + kStepX[d], ty = y + kStepY[d];
            if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
            if (mask.Row(ty)[tx] != 0) {
                dir = d, nx = tx, ny = ty;
                break;
            }
        }
        if (dir == 0) return false;
        // Being back at the start is not enough, since a contour may pass it several times where
        // the blob is one pixel thin. It is closed when the next pixel has been visited as well.
        if (stepped && x == sx && y == sy && mask.Row(ny)[nx] == 128) return true;
        // The scan goes from top to bottom, so a contour that rises above its start row does not
        // begin at the blob's top and is dropped.
        if (ny < sy) return false;
        ++c.length;
        ++c.steps[dir];
        c.minX = std::min(c.minX, nx), c.maxX = std::max(c.maxX, nx);
        c.minY = std::min(c.minY, ny), c.maxY = std::max(c.maxY, ny);
        // The mark 128 still counts as set for neighbours and for the fill, but keeps the pixel
        // from starting another contour.
        mask.Row(ny)[nx] = 128;
        x = nx, y = ny;
        // Opposite of the step just made: after 1, right, it is 5, left.
        state = (dir + 3) % 8 + 1;
        stepped = true;
    }
    return false;
}

bool KeepsShape(const VXMImage_Y8& mask, const VXMRedEyeParam& p, const Contour& c, const VXMRect& rect,
                const std::vector<VXMRect>& held) {
    for (const VXMRect& r : held)
        if (r.left == rect.left && r.top == rect.top && r.right == rect.right && r.bottom == rect.bottom) return false;
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    const int32_t lo = std::min(w, h), hi = std::max(w, h);
    // A box of 4 by 10 has an aspect of 0.4 and passes the automatic limit of 0.36 but not 0.41.
    // The longer side is at least 1, so the division is defined.
    if (static_cast<double>(lo) / hi < p.aspectMin || hi < 3 || hi > 10000) return false;
    const double relative = static_cast<double>(lo) / std::min(mask.width, mask.height);
    if (relative < p.relativeSizeMin || relative > 0.1) return false;
    // Outline of an ellipse filling the box, taken as pi / 4 of the box's perimeter: a 10 by 10
    // box gives 31.4. A contour of 20 has a ratio of 0.64 and passes 0.59, one of 18 has 0.57 and
    // fails.
    const double expected = 2.0 * (w + h) * 0.785398;
    const double L = c.length;
    if (std::min(L, expected) / std::max(L, expected) < p.perimeterRatioMin) return false;
    int32_t total = 0;
    for (int d = 1; d <= 8; ++d) total += c.steps[d];
    // Long contours must not run mostly one way. A group joins two adjacent directions with their
    // opposites; with 80 steps and a limit of 0.7 a group of 57 drops the blob.
    if (total > 64) {
        static constexpr int kGroups[4][4] = {{2, 3, 6, 7}, {1, 2, 5, 6}, {3, 4, 7, 8}, {1, 4, 5, 8}};
        for (const auto& g : kGroups) {
            const int32_t n = c.steps[g[0]] + c.steps[g[1]] + c.steps[g[2]] + c.steps[g[3]];
            if (n > total * p.directionShareMax) return false;
        }
    }
    // Counts set pixels in the whole box, marked contour pixels included. Thin arcs and hollow
    // shapes tend to fail here: at 0.41 a 10 by 10 box needs 41.
    int64_t filled = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = mask.Row(y);
        for (int32_t x = rect.left; x < rect.right; ++x) filled += row[x] != 0;
    }
    return static_cast<double>(filled) >= static_cast<double>(w) * h * p.fillMin;
}

}  // namespace

// Changes the mask: visited contour pixels turn from 255 to 128, so a second call on the same mask
// would not start from them again.
void TraceRedCandidates(VXMImage_Y8& mask, const VXMRedEyeParam& param, std::vector<VXMRect>& candidates) {
    candidates.clear();
    candidates.reserve(kRedEyeMaxCandidates);
    const int32_t w = mask.width, h = mask.height;
    for (int32_t y = 1; y < h; ++y) {
        const uint8_t* above = mask.Row(y - 1);
        uint8_t* row = mask.Row(y);
        for (int32_t x = 1; x + 1 < w; ++x) {
            // A start is an unvisited set pixel with nothing to its left and nothing in the three
            // places above. The loops begin at 1 and end before the last column so these reads
            // stay inside the mask.
            if (row[x] != 255 || row[x - 1] != 0 || above[x - 1] != 0 || above[x] != 0 || above[x + 1] != 0) continue;
            row[x] = 128;
            Contour c;
            if (!FollowContour(mask, x, y, c)) continue;
            if (static_cast<int32_t>(candidates.size()) >= kRedEyeMaxCandidates) continue;
            if (c.minX < 1 || c.maxX >= w - 1 || c.minY < 1 || c.maxY >= h - 1) continue;
            const VXMRect rect{c.minX, c.minY, c.maxX + 1, c.maxY + 1};
            if (KeepsShape(mask, param, c, rect, candidates)) candidates.push_back(rect);
        }
    }
}

// Packs the passing candidates, in widened form, to the front of the same vector; kept never runs
// ahead of i, so unread entries are not overwritten. When scratch is the red mask, as in
// DetectRedEyes, tracing must be finished before this call.
void VerifyRedEyeCandidates(const VXMImage_RGB24& picture, VXMImage_Y8& scratch, const VXMRedEyeParam& param,
                            std::vector<VXMRect>& candidates) {
    size_t kept = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        VXMRect c = candidates[i];
        if (!Widen(c, picture.width)) continue;
        if (PassesVerification(picture, scratch, param, c)) candidates[kept++] = c;
    }
    candidates.resize(kept);
    RemoveNestedCandidates(candidates);
}

// Drops a candidate that has a larger one close by. Of equal areas both stay, because the larger
// must exceed f times the area and f is at least 1.
void RemoveNestedCandidates(std::vector<VXMRect>& candidates) {
    size_t i = 0;
    while (i < candidates.size()) {
        const VXMRect& a = candidates[i];
        const double ax = (a.left + a.right + 1) / 2, ay = (a.top + a.bottom + 1) / 2;
        const int64_t w = a.right + 1 - a.left, h = a.bottom + 1 - a.top;
        const double m = static_cast<double>(std::min(w, h));
        const double area = static_cast<double>(w * h);
        bool removed = false;
        for (size_t j = 0; j < candidates.size() && !removed; ++j) {
            if (j == i) continue;
            const VXMRect& b = candidates[j];
            const double bArea = static_cast<double>(int64_t{b.right + 1 - b.left} * (b.bottom + 1 - b.top));
            if (bArea < area) continue;
            const double bx = (b.left + b.right + 1) / 2, by = (b.top + b.bottom + 1) / 2;
            const double D = std::hypot(bx - ax, by - ay);
            if (D > 5 * m) continue;
            // Below 3 m any larger neighbour wins; from there to 5 m the needed factor climbs from
            // 1 to 2. With m = 10 and a distance of 40 it is 1.5.
            const double f = D < 3 * m ? 1.0 : 1.0 + (D - 3 * m) / (2 * m);
            removed = bArea > f * area;
        }
        if (removed) {
            // The last entry fills the gap and i stays put so that this entry is examined next.
            // The order of the list is not kept.
            candidates[i] = candidates.back();
            candidates.pop_back();
        } else {
            ++i;
        }
    }
}

void MeasureCandidateFeatures(const VXMImage_RGB24& picture, VXMImage_Y8& scratch, const VXMRedEyeParam& param,
                              std::vector<VXMRect>& candidates, std::vector<RedEyeFeatures>& features) {
    features.assign(candidates.size(), RedEyeFeatures{});
    for (size_t i = 0; i < candidates.size(); ++i)
        if (Widen(candidates[i], picture.width)) features[i] = Features(picture, scratch, param, candidates[i]);
}

// Keeps candidates that have a partner of similar area, fitting distance and similar features. The
// test gives the same answer both ways, so a kept candidate's partner stays too, and removing
// others on the way does not change the result.
void KeepPairedCandidates(const VXMRedEyeParam& param, std::vector<VXMRect>& candidates,
                          std::vector<RedEyeFeatures>& features) {
    const auto area = [](const VXMRect& r) {
        return static_cast<double>(int64_t{r.right + 1 - r.left} * (r.bottom + 1 - r.top));
    };
    const auto side = [](const VXMRect& r) { return std::min(r.right - r.left, r.bottom - r.top); };
    size_t i = 0;
    while (i < candidates.size()) {
        const VXMRect& a = candidates[i];
        bool partner = false;
        for (size_t j = 0; j < candidates.size() && !partner; ++j) {
            if (j == i) continue;
            const VXMRect& b = candidates[j];
            const double A = area(a), Aj = area(b);
            if (A * param.pairAreaRatio > Aj || Aj * param.pairAreaRatio > A) continue;
            const int64_t dx = (a.left + a.right) / 2 - (b.left + b.right) / 2;
            const int64_t dy = (a.top + a.bottom) / 2 - (b.top + b.bottom) / 2;
            const double D = std::trunc(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
            const double m = std::min(side(a), side(b));
            // The distance is judged in proportion to the smaller eye: with a side of 10 the
            // automatic limits allow 35 to 132 pixels.
            if (D < m * param.pairDistanceMin || D > m * param.pairDistanceMax) continue;
            int32_t distance = 0;
            for (int k = 0; k < kRedEyeFeatures; ++k) distance += std::abs(features[i][k] - features[j][k]);
            partner = distance < param.pairFeatureDistanceMax;
        }
        if (partner) {
            ++i;
            continue;
        }
        // Both vectors get the same swap, which keeps features[i] with candidates[i].
        candidates[i] = candidates.back();
        candidates.pop_back();
        features[i] = features.back();
        features.pop_back();
    }
}

// Results are appended, so the caller clears the list first. The limits in param are overwritten
// on entry. On a soft error code the list is emptied and the count is 0, as if nothing had been
// found; other failures are raised, with exceptions of other kinds turned into engine codes.
void DetectRedEyes(const VXMImageRGB24* picture, VXMRectArray* results, int32_t* count, const VXMFaceArray* regions,
                   VXMRedEyeParam* param, bool forAuto) {
    if (!picture || !results || !count || !regions || !param) Raise(kVXMBadArgument);
    try {
        SelectRedEyeParam(*param, forAuto);
        if (!picture->pixels) Raise(kVXMBadArgument);
        VXMImageY8 mask;
        BuildRedMask(*picture, mask);
        std::vector<VXMRect> candidates;
        TraceRedCandidates(mask, *param, candidates);
        VerifyRedEyeCandidates(*picture, mask, *param, candidates);
        if (forAuto && !candidates.empty()) {
            std::vector<RedEyeFeatures> features;
            MeasureCandidateFeatures(*picture, mask, *param, candidates, features);
            KeepPairedCandidates(*param, candidates, features);
        }
        for (const VXMRect& r : candidates) results->Append(r);
        *count = static_cast<int32_t>(candidates.size());
    } catch (const VXMException& e) {
        if (!IsSoftCode(e.code())) throw;
        results->Clear();
        *count = 0;
    } catch (const std::bad_alloc&) {
        Raise(kVXMNoMemory);
    } catch (...) {
        Raise(kVXMOther);
    }
}

}  // namespace vxm
