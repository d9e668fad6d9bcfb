// The result checks: the crops of a multi-crop search are measured on the preview's own scale and
// tried against a page, a disc, same-sized photos, one long strip, crops lying close together,
// content beyond the crops and, last, the colour histograms of the page against the crops'. The
// caller's record changes only when the crops are judged one document.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "filters/crop_geometry/mc2plus/mc2p_core.h"

namespace mc2p {

namespace {

// Limits of the checks, all 0 until initialize fills them. It has to run before searchOnImage:
// with maxAspect at 0 the strip test would accept any crop. The member order matters too, since
// initialize assigns the values by position.
struct Thresholds {
    double edgeMM = 0;        // edge check
    std::uint32_t level = 0;  // cumulative level in 1/10000 (histogram check)
    std::int32_t binDifference = 0;
    std::int32_t lowestBin = 0;
    std::int32_t binLimit = 0;
    double weight = 0;  // of the subtracted histogram
    double maxAspect = 0;
    double borderMM = 0;      // the dark-pixel rule's border strip
    std::int32_t growth = 0;  // working pixels each crop grows before its histogram
    double nearMM = 0;        // nearness check
};

// Guards gThresholds: initialize writes it and thresholds() copies it out under this lock, so a
// search works on one consistent set and reads pixels without holding the lock.
std::mutex gLock;
Thresholds gThresholds;

Thresholds thresholds() {
    const std::lock_guard<std::mutex> hold(gLock);
    return gThresholds;
}

constexpr double kPi = 3.14159265358979323846;

struct Point {
    std::int64_t x, y;
};

// One entry on the image's scale, with its measurements.
struct Crop {
    // Corners run round the outline: top-left, top-right, bottom-right, bottom-left. The side
    // loops step with (k + 1) % 4, and expand takes its directions from p[0] to p[1] and p[3], so
    // this order must hold.
    Point min, max, p[4];
    // The checks read 0 as a fitted crop (areNear) and 1 as a disc candidate (isDisc).
    std::uint32_t flag = 0;
    std::uint32_t resolution = 0;
    std::int64_t shortSide = 0, longSide = 0;
    double angle = 0;
    bool onBorder = false;
};

// Truncates towards zero: 8 mm at 300 dpi is 94.49 and gives 94.
std::int64_t mmToPixels(double resolution, double mm) { return static_cast<std::int64_t>(resolution * mm / 25.4); }

std::int64_t length(const Point& a, const Point& b) {
    const double dx = double(a.x - b.x), dy = double(a.y - b.y);
    return static_cast<std::int64_t>(std::sqrt(dx * dx + dy * dy));
}

// CalcInternalData; false when an entry cannot be measured (no resolution, a side of length 0).
bool measure(const MC_IMAGE_INFO& image, const MC_SEARCH_RESULT& result, int count, std::vector<Crop>& crops) {
    const std::int64_t xres = image.resolution_x, yres = image.resolution_y;
    const std::int64_t b = mmToPixels(double(xres), 1);
    crops.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const MCINFO& e = result.entry[i];
        Crop& c = crops[static_cast<std::size_t>(i)];
        // Divisor of the scaling below and of the growth in isDifferentHistogram, so a zero has to
        // stop the measurement here.
        if (e.resolution == 0) return false;
        const std::int64_t res = e.resolution;
        // Far-off corners are kept within a range whose products stay exact.
        auto bound = [](std::int64_t v) {
            return std::clamp<std::int64_t>(v, -(std::int64_t{1} << 40), std::int64_t{1} << 40);
        };
        // Entries carry their own resolution: x = 100 in a 75 dpi entry becomes 100 * 300 / 75 =
        // 400 on a 300 dpi image. Multiplying before dividing keeps the fraction of the ratio.
        auto scale = [&](const MCPoint& p) { return Point{bound(p.x * xres / res), bound(p.y * yres / res)}; };
        c.min = scale(e.min);
        c.max = scale(e.max);
        for (int k = 0; k < 4; ++k) c.p[k] = scale(e.p[k]);
        c.flag = e.flag;
        c.resolution = e.resolution;
        // One corner less than 1 mm from an image edge, or beyond it, marks the whole crop;
        // areSameSized uses the mark.
        for (const Point& p : c.p)
            if (p.x < b || p.y < b || p.x > image.width - b || p.y > image.height - b) c.onBorder = true;
        const std::int64_t left = length(c.p[0], c.p[3]), top = length(c.p[0], c.p[1]);
        c.shortSide = std::min(left, top);
        c.longSide = std::max(left, top);
        // A short side of 0 or an empty box fails the whole record, not just this entry. The later
        // aspect ratios rely on a nonzero short side.
        if (c.shortSide == 0 || c.max.x <= c.min.x || c.max.y <= c.min.y) return false;
        // Direction of the top side with x as atan2's first argument, so an upright crop measures
        // -90 degrees, not 0. The checks compare differences between crops, never the value
        // itself.
        c.angle = std::atan2(double(c.p[0].x - c.p[1].x), double(c.p[0].y - c.p[1].y)) * 180.0 / kPi;
    }
    return true;
}

// Exactly entry 0, the overall frame, and a single crop. The crop must exceed 137 x 192 mm, lie
// within 1 degree of the frame and fall short of it by less than 8 mm on both sides. At 300 dpi
// the limits are 1618, 2267 and 94 pixels, so a 1748 x 2480 crop in a 1800 x 2540 frame passes.
bool isPage(const MC_IMAGE_INFO& image, const std::vector<Crop>& c) {
    if (c.size() != 2) return false;
    const double xres = image.resolution_x;
    const std::int64_t e = mmToPixels(xres, 8);
    return c[1].shortSide > mmToPixels(xres, 137) && c[1].longSide > mmToPixels(xres, 192) &&
           std::fabs(c[0].angle - c[1].angle) < 1.0 && c[0].shortSide - c[1].shortSide < e &&
           c[0].longSide - c[1].longSide < e;
}

// IsDetectCD
bool isDisc(const MC_IMAGE_INFO& image, const std::vector<Crop>& c) {
    const std::int64_t least = mmToPixels(image.resolution_x, 80);
    for (std::size_t i = 1; i < c.size(); ++i) {
        const std::int64_t w = c[i].max.x - c[i].min.x, h = c[i].max.y - c[i].min.y;
        // The height test comes before the division below. A candidate passes with width and
        // height within about 10 % of each other and both above 80 mm.
        if (c[i].flag != 1 || h == 0) continue;
        if (std::fabs(1.0 - double(w) / double(h)) < 0.1 && w > least && h > least) return true;
    }
    return false;
}

// True when all pairs of crops beyond entry 0 match within 1 mm on both sides and each pair is
// tilted against each other by 1 degree or has a crop on the border. One pair that is parallel and
// clear of the border is enough to answer false and leave the decision to the later checks.
bool areSameSized(const MC_IMAGE_INFO& image, const std::vector<Crop>& c) {
    if (c.size() <= 2) return false;
    const std::int64_t f = mmToPixels(image.resolution_x, 1);
    for (std::size_t a = 1; a < c.size(); ++a)
        for (std::size_t b = a + 1; b < c.size(); ++b) {
            const bool notParallelInside = std::fabs(c[a].angle - c[b].angle) >= 1.0 || c[a].onBorder || c[b].onBorder;
            if (!notParallelInside || std::llabs(c[a].longSide - c[b].longSide) > f ||
                std::llabs(c[a].shortSide - c[b].shortSide) > f)
                return false;
        }
    return true;
}

bool isLongStrip(const std::vector<Crop>& c, double maxAspect) {
    for (std::size_t i = 1; i < c.size(); ++i)
        if (c[i].shortSide != 0 && double(c[i].longSide) / double(c[i].shortSide) > maxAspect) return true;
    return false;
}

// Projects p onto the side and clamps t to its ends. For the side (0,0)-(10,0), p = (5,3) gives t
// = 0.5 and distance 3; p = (13,4) gives t = 1.3, clamped to 1, and distance 5. A side of length 0
// is treated as the point a.
double pointToSegment(const Point& p, const Point& a, const Point& b) {
    const double vx = double(b.x - a.x), vy = double(b.y - a.y);
    const double wx = double(p.x - a.x), wy = double(p.y - a.y);
    const double vv = vx * vx + vy * vy;
    double t = vv > 0 ? (wx * vx + wy * vy) / vv : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = wx - t * vx, dy = wy - t * vy;
    return std::sqrt(dx * dx + dy * dy);
}

double cornerToSides(const Crop& from, const Crop& to) {
    double best = HUGE_VAL;
    for (const Point& p : from.p)
        for (int k = 0; k < 4; ++k) best = std::min(best, pointToSegment(p, to.p[k], to.p[(k + 1) % 4]));
    return best;
}

// IsNearCrop: the fitted crops only.
bool areNear(const MC_IMAGE_INFO& image, const std::vector<Crop>& c, double nearMM) {
    // Stays infinite when fewer than two fitted crops exist, so the answer is then false. Both
    // directions are measured because the closest corner may belong to either crop: a small crop
    // beside the middle of a long side is near it while the long side's corners are far away.
    double nearest = HUGE_VAL;
    for (std::size_t a = 1; a < c.size(); ++a)
        for (std::size_t b = a + 1; b < c.size(); ++b)
            if (c[a].flag == 0 && c[b].flag == 0)
                nearest = std::min({nearest, cornerToSides(c[a], c[b]), cornerToSides(c[b], c[a])});
    return nearest < image.resolution_x * nearMM / 25.4;
}

// IsDifferentCropEdge
bool hasContentBeyond(const MC_IMAGE_INFO& image, const std::vector<Crop>& c, double edgeMM) {
    // The loop must replace these start values, or the subtractions below would overflow;
    // searchOnImage guarantees at least one crop after entry 0.
    std::int64_t right = INT64_MIN, bottom = INT64_MIN;
    for (std::size_t i = 1; i < c.size(); ++i)
        right = std::max(right, c[i].max.x), bottom = std::max(bottom, c[i].max.y);
    // At 300 dpi 5 mm is 59 pixels: a frame ending at 2000 with the rightmost crop ending at 1940
    // leaves 60 and counts as content beyond.
    const std::int64_t d = mmToPixels(image.resolution_x, edgeMM);
    return d < c[0].max.x - right || d < c[0].max.y - bottom;
}

// ---- the histogram check ----

using Histogram = std::vector<std::uint64_t>;  // 3 channels x 256 bins
constexpr std::size_t kBins = 256;

struct Pixels {
    const std::uint8_t* data;
    std::int64_t lineBytes;
    std::int32_t width, height, bitsPerPixel;

    // The three channel values in 8 bits; grey gives 0, grey, 0.
    void rgb(std::int64_t x, std::int64_t y, std::uint8_t out[3]) const {
        const std::uint8_t* line = data + y * lineBytes;
        // Copies the word out because a line need not be aligned for 16-bit access, then keeps its
        // high byte.
        auto high = [&](std::int64_t index) {
            std::uint16_t w;
            std::memcpy(&w, line + index * 2, 2);
            return static_cast<std::uint8_t>(w >> 8);
        };
        switch (bitsPerPixel) {
        case 8: out[0] = 0, out[1] = line[x], out[2] = 0; break;
        case 16: out[0] = 0, out[1] = high(x), out[2] = 0; break;
        case 24: out[0] = line[x * 3], out[1] = line[x * 3 + 1], out[2] = line[x * 3 + 2]; break;
        // Stands for 48 bits: isDifferentHistogram turns other depths away before pixels are read.
        // Coordinates are not checked here, so callers clip them first.
        default: out[0] = high(x * 3), out[1] = high(x * 3 + 1), out[2] = high(x * 3 + 2); break;
        }
    }
};

void add(Histogram& h, const std::uint8_t v[3]) {
    for (std::size_t c = 0; c < 3; ++c) ++h[c * kBins + v[c]];
}

// Rows [y0, y1] and columns [x0, x1], clipped to the rows and to the columns but the last; dark
// pixels in the border strip of width m are left out.
void countBox(const Pixels& px, std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1, std::int64_t m,
              Histogram& h) {
    x0 = std::max<std::int64_t>(x0, 0), x1 = std::min<std::int64_t>(x1, px.width - 2);
    y0 = std::max<std::int64_t>(y0, 0), y1 = std::min<std::int64_t>(y1, px.height - 1);
    std::uint8_t v[3];
    for (std::int64_t y = y0; y <= y1; ++y)
        for (std::int64_t x = x0; x <= x1; ++x) {
            px.rgb(x, y, v);
            // Dark means that no channel exceeds 63. In the border strip (40, 40, 40) is skipped
            // while (40, 64, 40) is counted; further in, both are counted.
            const bool bright = v[0] > 63 || v[1] > 63 || v[2] > 63;
            const bool inside = x >= m && y >= m && x <= px.width - m && y <= px.height - m;
            if (bright || inside) add(h, v);
        }
}

// ExpandRectangle: every corner moves outward by gx along the top side and gy across it.
void expand(Crop& c, std::int64_t gx, std::int64_t gy) {
    auto unit = [](const Point& a, const Point& b, double& ux, double& uy) {
        const double dx = double(b.x - a.x), dy = double(b.y - a.y), n = std::sqrt(dx * dx + dy * dy);
        ux = n > 0 ? dx / n : 0, uy = n > 0 ? dy / n : 0;
    };
    double ux, uy, vx, vy;
    // Both directions are taken before the loop moves p[0]. For an upright crop grown by 20,
    // corner (100, 100) moves to (80, 80) and the opposite corner by +20 on both axes. A side of
    // length 0 yields a zero direction instead of a division by zero.
    unit(c.p[0], c.p[1], ux, uy);
    unit(c.p[0], c.p[3], vx, vy);
    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};  // p0 top-left, p1 top-right, p2, p3 bottom-left
    for (int k = 0; k < 4; ++k) {
        c.p[k].x += std::llround(sx[k] * gx * ux + sy[k] * gy * vx);
        c.p[k].y += std::llround(sx[k] * gx * uy + sy[k] * gy * vy);
    }
}

// The pixels of the quadrilateral, row by row from its top corner to (not including) its bottom one.
void countQuad(const Pixels& px, const Crop& c, Histogram& h) {
    std::int64_t top = c.p[0].y, bottom = c.p[0].y;
    for (const Point& p : c.p) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    const std::int64_t y0 = std::max<std::int64_t>(top, 0), y1 = std::min<std::int64_t>(bottom - 1, px.height - 1);
    std::uint8_t v[3];
    for (std::int64_t y = y0; y <= y1; ++y) {
        std::int64_t left = INT64_MAX, right = INT64_MIN;
        for (int k = 0; k < 4; ++k) {
            const Point& a = c.p[k];
            const Point& b = c.p[(k + 1) % 4];
            // Horizontal sides are skipped since the slope below would divide by zero; the
            // neighbouring sides supply their end points.
            if (a.y == b.y || y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
            // Crossing of the row with this side: from (10, 0) to (30, 40), row 10 gives 10 + 10 *
            // 20 / 40 = 15. The outermost crossings bound the run of pixels.
            const std::int64_t x =
                a.x + static_cast<std::int64_t>(double(y - a.y) * double(b.x - a.x) / double(b.y - a.y));
            left = std::min(left, x), right = std::max(right, x);
        }
        if (left > right) continue;
        // Clipping can leave left beyond right for a crop outside the image; the loop then does
        // nothing.
        left = std::max<std::int64_t>(left, 0), right = std::min<std::int64_t>(right, px.width - 2);
        for (std::int64_t x = left; x <= right; ++x) {
            px.rgb(x, y, v);
            add(h, v);
        }
    }
}

// CalcSumDiffHistgram: the excess of a over weight x b, accumulated and scaled to 1/10000 of its end.
Histogram excess(const Histogram& a, const Histogram& b, double weight) {
    Histogram out(3 * kBins, 0);
    for (std::size_t c = 0; c < 3; ++c) {
        std::uint64_t sum = 0;
        for (std::size_t n = 0; n < kBins; ++n) {
            const double A = double(a[c * kBins + n]), B = double(b[c * kBins + n]) * weight;
            // Stops at 0 because a negative difference cannot be held unsigned. With weight 1.05,
            // counts 200 and 100 leave 95, while 100 and 98 leave nothing.
            const std::uint64_t d = std::trunc(B) >= A ? 0 : static_cast<std::uint64_t>(A - B);
            sum += d;
            out[c * kBins + n] = sum;
        }
        // Kept aside because the scaling overwrites the last bin as well. A channel without excess
        // stays all zero, which levelOf reports as binLimit.
        const std::uint64_t last = out[c * kBins + kBins - 1];
        if (last != 0)
            for (std::size_t n = 0; n < kBins; ++n)
                out[c * kBins + n] = static_cast<std::uint64_t>(double(out[c * kBins + n]) * 10000.0 / double(last));
    }
    return out;
}

// Returns the bin before the first one whose cumulative share reaches the level, counting from bin
// 1. With level 500, that is 5 %, reached at bin 130, the answer is 129. An answer of binLimit
// means that it was not reached up to that bin.
std::int32_t levelOf(const Histogram& h, std::size_t c, const Thresholds& t) {
    for (std::int32_t n = 0; n < t.binLimit && n + 1 < std::int32_t(kBins); ++n)
        if (h[c * kBins + static_cast<std::size_t>(n) + 1] >= t.level) return n;
    return t.binLimit;
}

// IsDifferentHistgram
bool isDifferentHistogram(const MC_IMAGE_INFO& image, const void* pixels, const std::vector<Crop>& crops,
                          const Thresholds& t) {
    const std::int32_t bpp = image.bitsPerPixel;
    // A depth that the histograms cannot read counts as one document, unlike an unreadable image
    // below, which leaves the crops as they are.
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 48) return true;
    // An image that cannot be read whole is not judged.
    if (!pixels || image.width < 2 || image.height < 1 ||
        std::int64_t{image.lineBytes} < std::int64_t{image.width} * (bpp / 8))
        return false;
    const Pixels px{static_cast<const std::uint8_t*>(pixels), image.lineBytes, image.width, image.height, bpp};
    try {
        Histogram h0(3 * kBins, 0), h1(3 * kBins, 0), h2(3 * kBins, 0);
        const std::int64_t m = static_cast<std::int64_t>(t.borderMM / 25.4 * image.resolution_x);
        // Three nested regions: h0 the whole image, h1 the box of entry 0, h2 the grown crops.
        // Their differences describe what lies outside the frame and what lies in the frame
        // between the crops.
        countBox(px, 0, image.width - 2, 0, image.height - 1, m, h0);
        const Crop& all = crops[0];
        countBox(px, all.min.x, all.max.x - 1, all.min.y, all.max.y, m, h1);
        for (std::size_t i = 1; i < crops.size(); ++i) {
            Crop grown = crops[i];
            // Growth is given in the entry's own pixels: 5 at 75 dpi become 20 on a 300 dpi image.
            expand(grown, std::int64_t{t.growth} * image.resolution_x / grown.resolution,
                   std::int64_t{t.growth} * image.resolution_y / grown.resolution);
            countQuad(px, grown, h2);
        }
        const Histogram c3 = excess(h0, h1, t.weight), c4 = excess(h1, h2, t.weight);
        for (std::size_t c = 0; c < 3; ++c) {
            const std::int32_t outer = levelOf(c3, c, t), inner = levelOf(c4, c, t);
            // One channel suffices. Outer 230 against inner 200 differs by 30, more than 18, so
            // the space between the crops is darker than the surroundings and belongs to a
            // document. Outer 235 against inner 220 does not. When outer sits at binLimit there is
            // nothing to compare with, and only an inner level below 128 decides.
            if ((outer < t.binLimit && outer - inner > t.binDifference) || inner < t.lowestBin) return true;
        }
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The order decides: a page wins outright, then a disc or same-sized photos end the search with
// the crops kept, before the strip, nearness and content checks could merge them. The histograms
// come last, as the one check that has to read the pixels.
bool isOneDocument(const MC_IMAGE_INFO& image, const void* pixels, const std::vector<Crop>& c, const Thresholds& t,
                   bool& keep) {
    keep = false;
    if (isPage(image, c)) return true;
    if (isDisc(image, c) || areSameSized(image, c)) {
        keep = true;
        return false;
    }
    if (isLongStrip(c, t.maxAspect)) return true;
    if (areNear(image, c, t.nearMM)) return true;
    if (hasContentBeyond(image, c, t.edgeMM)) return true;
    return isDifferentHistogram(image, pixels, c, t);
}

}  // namespace

void initialize() {
    const std::lock_guard<std::mutex> hold(gLock);
    // Values in member order: 5 mm edge, level 500, bin difference 18, lowest bin 128, bin limit
    // 240, weight 1.05, aspect 2.5, 10 mm border, growth 5, 5 mm nearness.
    gThresholds = {5, 500, 18, 128, 240, 1.05, 2.5, 10, 5, 5};
}

void searchOnImage(const MC_IMAGE_INFO& image, const void* pixels, MC_SEARCH_RESULT& result) {
    if (result.count == 1) return;
    // The count is the caller's word: the record holds no more than its entries.
    const int count = std::min<int>(result.count, kMCSearchResultEntries);
    // Also covers zero and negative counts. The resolutions must be positive because millimetre
    // limits are turned into pixels with them.
    if (count < 2 || image.resolution_x <= 0 || image.resolution_y <= 0) return;
    const Thresholds t = thresholds();
    std::vector<Crop> crops;
    try {
        // Nothing has been written to the record up to the loop below, so a failed measurement, a
        // negative answer or a lack of memory leaves it as the caller passed it.
        if (!measure(image, result, count, crops)) return;
        bool keep = false;
        if (!isOneDocument(image, pixels, crops, t, keep)) return;
    } catch (const std::bad_alloc&) {
        return;
    }
    // Entry 0 survives as the single document. The others lose their boxes, while their corners,
    // flags and resolutions stay in place.
    for (int i = 1; i < count; ++i) {
        std::memset(&result.entry[i].min, 0, sizeof(MCPoint));
        std::memset(&result.entry[i].max, 0, sizeof(MCPoint));
    }
    result.count = 1;
}

}  // namespace mc2p
