/*
 * Smooths skin inside quadrangular regions of a picture with 16-bit samples. For each region it
 * fits a linear colour model to the skin-like pixels around the centre, flood-fills a weight mask
 * guided by that model, softens the mask with box means, and then moves each masked pixel toward a
 * blend of model colour and local mean. The model has to exist before the mask, and both before
 * the first write, because later regions read and write the same picture. Local means come from
 * the unsmoothed source, and the two apply-stage entries work from a private copy of the picture.
 */
#include "engine/core/vxm_skin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

#include "engine/core/vxm_geometry.h"
#include "engine/core/vxm_integral.h"
#include "engine/core/vxm_modules.h"
#include "engine/core/vxm_redeye.h"
#include "engine/data/vxm_data.h"

namespace vxm {
namespace {

// Indexed by level - 1; a smaller divisor smooths more. At full mask weight 255 a pixel moves 255
// / 900, about 28 %, of the way to its target at level 1 and 255 / 380, about 67 %, at level 10.
constexpr int32_t kSmoothingDivisor[10] = {900, 800, 700, 650, 600, 550, 500, 460, 420, 380};
// Pixels with a lower V are refused whatever their hue and saturation.
constexpr int32_t kMinSkinValue = 56;

int32_t TruncDistance(VXMPoint a, VXMPoint b) {
    return static_cast<int32_t>(std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y)));
}

// This is the middle of the corners' bounding box, not the average of the corners, so the order of
// the corners does not matter.
VXMPoint RegionCentre(const VXMQuadrangle& q) {
    int32_t minX = q.p[0].x, maxX = minX, minY = q.p[0].y, maxY = minY;
    for (const VXMPoint& p : q.p) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return {(minX + maxX) / 2, (minY + maxY) / 2};
}

struct Box {
    int32_t x0, y0, x1, y1;  // x1 and y1 exclusive
    int32_t width() const { return x1 - x0; }
    int32_t height() const { return y1 - y0; }
};

// R is a whole edge length used as half a side, so a rectangle fits inside the box at any
// rotation. Edges of 100 and 80 around (200, 200) give 100 to 300 on both axes. A region off the
// picture gives a width or height of zero or less, which callers test before they allocate.
Box RegionBox(const VXMQuadrangle& q, int32_t w, int32_t h) {
    const int32_t R = std::max(TruncDistance(q.p[0], q.p[1]), TruncDistance(q.p[0], q.p[2]));
    const VXMPoint c = RegionCentre(q);
    return {std::max(c.x - R, 0), std::max(c.y - R, 0), std::min(c.x + R, w), std::min(c.y + R, h)};
}

struct Hsv8 {
    int32_t h, s, v;  // h rotated
};

// Only the high byte of each 16-bit sample takes part, so the skin tests ignore differences in the
// low byte.
Hsv8 PixelHsv(const VXMImage_sRAW8_8& picture, int32_t x, int32_t y) {
    const uint16_t* p = picture.Row(y) + 3 * x;
    const VXMHsv hsv = RgbToHsvInt(p[0] >> 8, p[1] >> 8, p[2] >> 8);
    return {RotatedHue(hsv.hue), hsv.saturation, hsv.value};
}

// The coarse test, independent of any region. It selects the pixels the model is fitted to, and
// the finer model test starts with it.
bool InSkinWindow(const Hsv8& c, const VXMSkinHue& hue) { return hue.Passes(c.h, c.s) && c.v >= kMinSkinValue; }

// A first-in first-out list of positions whose live entries move to the front as it runs.
class PointQueue {
public:
    // Slots freed at the front are reclaimed before the storage grows, so memory follows the
    // number of waiting points and not the number ever pushed.
    void Push(VXMPoint p) {
        if (head_ + length_ >= points_.size()) {
            Compact();
            if (length_ >= points_.size()) Grow();
        }
        points_[head_ + length_++] = p;
    }
    // The queue must not be empty: length_ is unsigned and would wrap. Draining the queue resets
    // head_ without moving anything; otherwise the live entries move down once 2048 slots have
    // been freed.
    VXMPoint Pop() {
        const VXMPoint p = points_[head_++];
        --length_;
        if (length_ == 0)
            head_ = 0;
        else if (head_ >= kStep)
            Compact();
        return p;
    }
    bool empty() const { return length_ == 0; }

private:
    static constexpr size_t kStep = 2048;
    void Compact() {
        if (head_ > 0 && length_ > 0) std::memmove(points_.data(), points_.data() + head_, length_ * sizeof(VXMPoint));
        head_ = 0;
    }
    // Runs only just after Compact, when head_ is 0 and the storage is full, so the new size
    // leaves room for kStep more points.
    void Grow() {
        try {
            points_.resize(length_ + kStep);
        } catch (const std::bad_alloc&) {
            Raise(kVXMNoMemory);
        }
    }
    std::vector<VXMPoint> points_;
    size_t head_ = 0, length_ = 0;
};

// Averages a horizontal and a vertical straight-line estimate of one channel: 0 to 2 are H', S and
// V, and 3 to 5 are R, G and B. Since 100 / 25 is 4, a slope is the change over a quarter of size.
// Each term is truncated on its own; ModelPlane has to divide in the same order to give equal
// results.
int32_t Channel(const SkinColourModel& m, int ch, int32_t x, int32_t y) {
    const int64_t u = x - m.cx + m.size, v = y - m.cy + m.size, D = 25 * static_cast<int64_t>(m.size);
    return static_cast<int32_t>(
        (m.baseX[ch] + m.baseY[ch] + (m.slopeX[ch] * 100 * u) / D + (m.slopeY[ch] * 100 * v) / D) / 2);
}

// The model's planes over a box, with each pixel's column and row terms computed once: the same
// integer arithmetic as ModelColourAt and ModelHsvAt at a fraction of the divisions.
class ModelPlane {
public:
    // The model must have been built already, since its size is part of the divisor. The terms
    // cover just this box, and Value does no bounds check, so pixels outside it must not be asked
    // for.
    ModelPlane(const SkinColourModel& m, const Box& box) : x0_(box.x0), y0_(box.y0) {
        const int64_t D = 25 * static_cast<int64_t>(m.size);
        for (int ch = 0; ch < 6; ++ch) {
            base_[ch] = m.baseX[ch] + m.baseY[ch];
            col_[ch].resize(static_cast<size_t>(std::max(box.width(), 0)));
            row_[ch].resize(static_cast<size_t>(std::max(box.height(), 0)));
            for (int32_t i = 0; i < box.width(); ++i)
                col_[ch][static_cast<size_t>(i)] =
                    static_cast<int32_t>((m.slopeX[ch] * 100 * static_cast<int64_t>(box.x0 + i - m.cx + m.size)) / D);
            for (int32_t j = 0; j < box.height(); ++j)
                row_[ch][static_cast<size_t>(j)] =
                    static_cast<int32_t>((m.slopeY[ch] * 100 * static_cast<int64_t>(box.y0 + j - m.cy + m.size)) / D);
        }
    }
    int32_t Value(int ch, int32_t x, int32_t y) const {
        return (base_[ch] + col_[ch][static_cast<size_t>(x - x0_)] + row_[ch][static_cast<size_t>(y - y0_)]) / 2;
    }
    VXMModelColour Colour(int32_t x, int32_t y) const {
        return {{std::clamp(Value(3, x, y), 0, 255), std::clamp(Value(4, x, y), 0, 255),
                 std::clamp(Value(5, x, y), 0, 255)}};
    }
    VXMModelColour Hsv(int32_t x, int32_t y) const {
        // The fitted line can run past either end of the hue circle, so hue wraps where the other
        // channels clamp: 370 becomes 10. The remainder of a negative number is negative, so -10
        // needs the added 360 to become 350.
        int32_t h = Value(0, x, y) % 360;
        if (h < 0) h += 360;
        return {{h, std::clamp(Value(1, x, y), 0, 255), std::clamp(Value(2, x, y), 0, 255)}};
    }

private:
    int32_t x0_, y0_;
    int32_t base_[6] = {};
    std::vector<int32_t> col_[6], row_[6];
};

// The tolerances have to stay equal to those in IsModelSkin, which answers the same question from
// the model without precomputed terms.
bool IsPlaneSkin(const ModelPlane& plane, const Hsv8& c, int32_t x, int32_t y, const VXMSkinHue& hue) {
    if (!InSkinWindow(c, hue)) return false;
    const VXMModelColour m = plane.Hsv(x, y);
    return std::abs(c.h - m.c[0]) <= 29 && std::abs(c.s - m.c[1]) <= 59 && std::abs(c.v - m.c[2]) < 90;
}

// H', S and V of the pixels of a box and their model-skin test, each computed on first use by the
// flood fill and kept packed in one word: V in bits 0..7, S in 8..15, H' in 16..24, then whether
// the test ran (25) and its answer (26).
class BoxHsv {
public:
    // The picture is held by reference and read lazily, so it must outlive this object and stay
    // unchanged while the fill runs. The box must not have a negative side.
    BoxHsv(const VXMImage_sRAW8_8& picture, const Box& box) : picture_(picture), box_(box), width_(box.width()) {
        values_.assign(static_cast<size_t>(box.width()) * static_cast<size_t>(box.height()), kUnset);
    }
    Hsv8 At(int32_t x, int32_t y) { return Unpack(Word(x, y)); }
    // IsPlaneSkin of the pixel; the plane and the window stay those of the first call.
    bool PlaneSkin(const ModelPlane& plane, int32_t x, int32_t y, const VXMSkinHue& hue) {
        uint32_t& v = Word(x, y);
        // A pixel that fails keeps its fill cell at 0 and may be asked about again from its other
        // neighbours; the stored answer spares that second test.
        if (!(v & kTested)) v |= kTested | (IsPlaneSkin(plane, Unpack(v), x, y, hue) ? kSkin : 0u);
        return (v & kSkin) != 0;
    }

private:
    // Real words use no bit above 26, so all ones can't be mistaken for a computed pixel.
    static constexpr uint32_t kUnset = 0xFFFFFFFFu, kTested = 1u << 25, kSkin = 1u << 26;
    static Hsv8 Unpack(uint32_t v) {
        return {static_cast<int32_t>(v >> 16 & 0x1FFu), static_cast<int32_t>(v >> 8 & 0xFFu),
                static_cast<int32_t>(v & 0xFFu)};
    }
    uint32_t& Word(int32_t x, int32_t y) {
        uint32_t& v =
            values_[static_cast<size_t>(y - box_.y0) * static_cast<size_t>(width_) + static_cast<size_t>(x - box_.x0)];
        if (v == kUnset) {
            const Hsv8 c = PixelHsv(picture_, x, y);
            v = static_cast<uint32_t>(c.h) << 16 | static_cast<uint32_t>(c.s) << 8 | static_cast<uint32_t>(c.v);
        }
        return v;
    }
    const VXMImage_sRAW8_8& picture_;
    Box box_;
    int32_t width_;
    std::vector<uint32_t> values_;
};

// The rows of the three channel integral images (IntegrateChannels) that one region's local means
// read, swept from the picture's top as the smoothing walks down the region box: only the columns
// x0 .. x1 of the last few rows are kept, with exactly the values of the whole-picture matrices.
class ChannelSumRows {
public:
    // Integral rows from first on are kept, keep of them at a time.
    ChannelSumRows(const VXMImage_sRAW8_8& picture, int32_t x0, int32_t x1, int32_t first, int32_t keep)
        : picture_(picture), x0_(x0), x1_(x1), first_(first), keep_(keep),
          stride_(3 * static_cast<size_t>(x1 - x0 + 1)), sums_(3 * (static_cast<size_t>(x1) + 1), 0.0),
          kept_(stride_ * static_cast<size_t>(keep), 0.0) {}
    // The interleaved R, G, B elements (x0 .. x1, y); y never goes back by keep rows or more.
    const double* Row(int32_t y) {
        while (next_ <= y) Advance();
        // Row y lives in slot y % keep_. The pointer holds its row until row y + keep_ is made,
        // which overwrites the same slot.
        return kept_.data() + static_cast<size_t>(y % keep_) * stride_;
    }

private:
    void Advance() {
        // Integral row n covers the picture rows above n, so row 0 stays all zero and row n adds
        // picture row n - 1.
        if (next_ > 0) AddChannelRow(picture_.Row(next_ - 1), x1_, sums_.data());
        // Rows above first_ must still be accumulated, because later rows build on them; they are
        // just not stored.
        if (next_ >= first_)
            std::copy_n(sums_.data() + 3 * static_cast<size_t>(x0_), stride_,
                        kept_.data() + static_cast<size_t>(next_ % keep_) * stride_);
        ++next_;
    }
    const VXMImage_sRAW8_8& picture_;
    int32_t x0_, x1_, first_, keep_;
    size_t stride_;
    // sums_ starts at column 0 even when x0_ is larger, since an integral needs everything to its
    // left; kept_ holds only x0_ to x1_.
    std::vector<double> sums_, kept_;
    int32_t next_ = 0;
};

// The fill mask's box means into the region mask, whose pixel (0, 0) lies at the picture's
// (originX, originY).
void SmoothIntoRegionMask(const VXMImageY8& fill, const Box& box, int32_t q, VXMImageY8& mask, int32_t originX,
                          int32_t originY) {
    VXMMatrixY32 sums;
    IntegrateY8(fill, sums);
    const int32_t w = box.width(), h = box.height();
    for (int32_t y = 0; y < h; ++y) {
        const int32_t y1 = std::max(y - q, 0), y2 = std::min(y + q, h - 1);
        // A box one pixel wide or high has nothing to average: the mask stays as it is.
        if (y2 <= y1) continue;
        const uint32_t* top = sums.Row(y1);
        const uint32_t* bottom = sums.Row(y2);
        const uint8_t* f = fill.Row(y);
        // Converts from box to mask coordinates. The shift is 0 when the mask covers just the box,
        // and the box's own position when it covers the whole picture.
        uint8_t* out = mask.Row(box.y0 - originY + y) + (box.x0 - originX);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t x1 = std::max(x - q, 0), x2 = std::min(x + q, w - 1);
            if (x2 <= x1) continue;
            // BoxMeanY32 without its corner checks; a mean that cannot pass the tests below is not
            // divided out.
            const int32_t sum = static_cast<int32_t>(top[x1] - bottom[x1] - top[x2] + bottom[x2]);
            const int32_t area = (y2 - y1) * (x2 - x1);
            uint8_t& m = out[x];
            // The smallest mean that would change this pixel. With m = 0, an unfilled cell and an
            // area of 16 it is 86, so a sum below 86 x 16 = 1376 needs no division.
            const int64_t least = (f[x] != 0 ? int64_t{m} : int64_t{std::max<uint8_t>(m, 85)}) + 1;
            if (sum >= 0 && sum < least * area) continue;
            const uint32_t M = static_cast<uint32_t>(sum / area);
            // The mask is only ever raised, so overlapping regions keep the larger weight. An
            // untouched cell needs a mean above 85, a third of full weight, which limits spill
            // past the filled edge; a visited cell, even one holding 1, takes any larger mean.
            if (M > m && (f[x] != 0 || M > 85)) m = static_cast<uint8_t>(std::min<uint32_t>(M, 255));
        }
    }
}

}  // namespace

// The table is read as two consecutive runs of 256 bounds. Without a data file there is no skin
// window, so this raises.
VXMSkinHue SkinHueOf(VXMContext& context) {
    if (!context.dataFile) Raise(kVXMComputation);
    const std::span<const int32_t> bounds = context.dataFile->SkinHueBounds();
    return {bounds.subspan(0, 256), bounds.subspan(256, 256)};
}

// Half a turn puts red in the middle of the scale: 350 becomes 170 and 10 becomes 190. Plain
// averages and differences then work for reddish hues, which would otherwise split across 0.
int32_t RotatedHue(int32_t hue) { return hue <= 179 ? hue + 180 : hue - 180; }

// The direction of the edge P0 to P1, from -pi/2 up to below 3 pi/2. A vertical edge is handled
// apart to avoid dividing by zero, and coinciding corners give 0.
double QuadAngle(const VXMQuadrangle& q) {
    const double dx = q.p[1].x - q.p[0].x, dy = q.p[1].y - q.p[0].y;
    if (dx == 0) return dy > 0 ? std::numbers::pi / 2 : dy < 0 ? -std::numbers::pi / 2 : 0.0;
    return std::atan(dy / dx) + (dx < 0 ? std::numbers::pi : 0.0);
}

void BuildSkinColourModel(SkinColourModel& m, const VXMImage_sRAW8_8& picture, const VXMQuadrangle& quad,
                          const VXMSkinHue& hue) {
    const int32_t d01 = TruncDistance(quad.p[0], quad.p[1]), d02 = TruncDistance(quad.p[0], quad.p[2]);
    m = SkinColourModel{};
    // The size is at least 1 even if all corners coincide, because the model divides by it.
    m.size = d01 >= 1 ? std::max(d02, d01) : std::max(d02, 1);
    m.half = std::max(m.size / 2, 1);
    const VXMPoint c = RegionCentre(quad);
    m.cx = c.x, m.cy = c.y;
    // Groups: left, right, top, bottom.
    int64_t sums[4][6] = {}, counts[4] = {};
    for (int32_t y = std::max(m.cy - m.half, 0); y < std::min(m.cy + m.half, picture.height); ++y)
        for (int32_t x = std::max(m.cx - m.half, 0); x < std::min(m.cx + m.half, picture.width); ++x) {
            const uint16_t* p = picture.Row(y) + 3 * x;
            const Hsv8 hsv = PixelHsv(picture, x, y);
            if (!InSkinWindow(hsv, hue)) continue;
            const int32_t v[6] = {hsv.h, hsv.s, hsv.v, p[0] >> 8, p[1] >> 8, p[2] >> 8};
            // Each accepted pixel counts twice, once for the left or right half and once for the
            // top or bottom half.
            for (int g : {x < m.cx ? 0 : 1, y < m.cy ? 2 : 3}) {
                ++counts[g];
                for (int ch = 0; ch < 6; ++ch) sums[g][ch] += v[ch];
            }
        }
    int32_t means[4][6] = {};
    // A half without skin pixels gets the mean 0 instead of a division by zero; with no skin at
    // all the whole model is 0.
    for (int g = 0; g < 4; ++g)
        for (int ch = 0; ch < 6; ++ch) means[g][ch] = counts[g] > 0 ? static_cast<int32_t>(sums[g][ch] / counts[g]) : 0;
    // Places the left mean at offset k and the right mean at k + q, where offset size is the
    // centre. For size 80, q = 20 and k = 70. Red means of 200 and 220 give slope 20 and base 200
    // - 70 x 20 / 20 = 130, so the horizontal estimate at the centre is 130 + 80 = 210.
    const int32_t q = std::max(m.size / 4, 1), k = (2 * m.size - q) / 2;
    for (int ch = 0; ch < 6; ++ch) {
        m.slopeX[ch] = means[1][ch] - means[0][ch];
        m.slopeY[ch] = means[3][ch] - means[2][ch];
        m.baseX[ch] = static_cast<int32_t>(means[0][ch] - (int64_t{k} * m.slopeX[ch]) / q);
        m.baseY[ch] = static_cast<int32_t>(means[2][ch] - (int64_t{k} * m.slopeY[ch]) / q);
    }
}

VXMModelColour ModelColourAt(const SkinColourModel& m, int32_t x, int32_t y) {
    VXMModelColour out;
    for (int ch = 0; ch < 3; ++ch) out.c[ch] = std::clamp(Channel(m, 3 + ch, x, y), 0, 255);
    return out;
}

VXMModelColour ModelHsvAt(const SkinColourModel& m, int32_t x, int32_t y) {
    int32_t h = Channel(m, 0, x, y) % 360;
    if (h < 0) h += 360;
    return {{h, std::clamp(Channel(m, 1, x, y), 0, 255), std::clamp(Channel(m, 2, x, y), 0, 255)}};
}

bool IsModelSkin(const SkinColourModel& model, const VXMImage_sRAW8_8& picture, int32_t x, int32_t y,
                 const VXMSkinHue& hue) {
    const Hsv8 c = PixelHsv(picture, x, y);
    if (!InSkinWindow(c, hue)) return false;
    const VXMModelColour m = ModelHsvAt(model, x, y);
    return std::abs(c.h - m.c[0]) <= 29 && std::abs(c.s - m.c[1]) <= 59 && std::abs(c.v - m.c[2]) < 90;
}

namespace {

// Fills outward from fixed seeds through pixels that match the model. A fill cell is 0 while
// untouched, 255 once queued, 1 when visited but given no weight, and otherwise holds its weight.
// Work happens in box coordinates; only the last step writes to the mask.
void BuildSkinMaskAt(const VXMImage_sRAW8_8& picture, const VXMQuadrangle& quad, const SkinColourModel& model,
                     VXMImageY8& mask, int32_t originX, int32_t originY, const VXMSkinHue& hue) {
    const int32_t d01 = TruncDistance(quad.p[0], quad.p[1]);
    const double a = 0.75 * d01, b = TruncDistance(quad.p[0], quad.p[2]);
    const double theta = QuadAngle(quad);
    const double cosTheta = std::cos(theta), sinTheta = std::sin(theta);
    const VXMPoint c = RegionCentre(quad);
    const Box box = RegionBox(quad, picture.width, picture.height);
    if (box.width() <= 0 || box.height() <= 0) return;
    const ModelPlane plane(model, box);
    BoxHsv hsv(picture, box);
    VXMImageY8 fill;
    fill.Create(box.width(), box.height());
    for (int32_t y = 0; y < box.height(); ++y) std::memset(fill.Row(y), 0, static_cast<size_t>(box.width()));
    const auto inBox = [&](VXMPoint p) { return p.x >= box.x0 && p.x < box.x1 && p.y >= box.y0 && p.y < box.y1; };
    const auto cell = [&](VXMPoint p) -> uint8_t& { return fill.Row(p.y - box.y0)[p.x - box.x0]; };

    PointQueue queue;
    // Seeds are queued without a skin test and may lie outside the box. Such a seed must not touch
    // the fill array and is dropped when popped.
    const auto seed = [&](VXMPoint p) {
        queue.Push(p);
        if (inBox(p)) cell(p) = 255;
    };
    const VXMPoint* P = quad.p;
    const auto mid = [](VXMPoint a0, VXMPoint b0) {
        return VXMPoint{a0.x + (b0.x - a0.x) / 2, a0.y + (b0.y - a0.y) / 2};
    };
    const VXMPoint e{P[1].x - P[0].x, P[1].y - P[0].y}, f{P[2].x - P[0].x, P[2].y - P[0].y};
    seed(c);
    seed(mid(P[0], P[1]));
    seed(mid(P[0], P[2]));
    seed(mid(P[1], P[3]));
    seed(mid(P[2], P[3]));
    // Four more starts lie three eighths of the way from edge P0 P1 toward P2. For an 80 x 80
    // square at the origin they are (30, 30), (20, 30), (50, 30) and (60, 30). Several starts let
    // the fill reach skin that is not connected to the centre.
    seed({P[0].x + 3 * e.x / 8 + 3 * f.x / 8, P[0].y + 3 * e.y / 8 + 3 * f.y / 8});
    seed({P[0].x + e.x / 4 + 3 * f.x / 8, P[0].y + e.y / 4 + 3 * f.y / 8});
    seed({P[1].x - 3 * e.x / 8 + 3 * f.x / 8, P[1].y - 3 * e.y / 8 + 3 * f.y / 8});
    seed({P[1].x - e.x / 4 + 3 * f.x / 8, P[1].y - e.y / 4 + 3 * f.y / 8});

    while (!queue.empty()) {
        const VXMPoint p = queue.Pop();
        if (p.x < 0 || p.y < 0 || p.x >= picture.width || p.y >= picture.height || !inBox(p)) continue;
        // cos and sin of the angle of p - centre less theta, without the angle itself.
        const double dx = p.x - c.x, dy = p.y - c.y;
        const double r = std::sqrt(dx * dx + dy * dy);
        // At the centre the direction is undefined, so it counts as angle 0 less theta; this also
        // avoids dividing by r = 0.
        const double cosPhi = r > 0 ? (dx * cosTheta + dy * sinTheta) / r : cosTheta;
        const double sinPhi = r > 0 ? (dy * cosTheta - dx * sinTheta) / r : -sinTheta;
        // The limit radius equals a along the edge P0 P1 and b at right angles to it, and passes
        // smoothly between them.
        const double rho = std::sqrt((a * cosPhi) * (a * cosPhi) + (b * sinPhi) * (b * sinPhi));
        if (r > rho) {
            cell(p) = 1;
            continue;
        }
        // Full weight up to 80 % of the limit, then a straight fall to 0: with rho = 100 and r =
        // 90 it is 255 - 255 x 10 / 20, truncated to 127. When rho is 0, r is 0 too and the first
        // branch avoids the division.
        const int32_t m = r <= 0.8 * rho ? 255 : static_cast<int32_t>(255 - 255 * (r - 0.8 * rho) / (0.2 * rho));
        if (m <= 0) {
            cell(p) = 1;
            continue;
        }
        for (const VXMPoint n :
             {VXMPoint{p.x - 1, p.y}, VXMPoint{p.x, p.y - 1}, VXMPoint{p.x + 1, p.y}, VXMPoint{p.x, p.y + 1}}) {
            if (!inBox(n) || cell(n) != 0) continue;
            if (hsv.PlaneSkin(plane, n.x, n.y, hue)) {
                queue.Push(n);
                // Marked at once, so that another neighbour does not queue the same pixel again.
                cell(n) = 255;
            }
        }
        // Only a seed can fail here, as other pixels passed the window before they were queued.
        // Its neighbours have been tried by then, so a seed on a non-skin spot still starts the
        // fill around it.
        cell(p) = InSkinWindow(hsv.At(p.x, p.y), hue) ? static_cast<uint8_t>(m) : 1;
    }
    SmoothIntoRegionMask(fill, box, std::max(d01 / 32, 1), mask, originX, originY);
}

}  // namespace

// Existing mask values are kept where they are higher, so masks of several regions can be gathered
// in one picture; the caller clears it beforehand.
void BuildSkinMask(const VXMImage_sRAW8_8& picture, const VXMQuadrangle& quad, const SkinColourModel& model,
                   VXMImageY8& mask, const VXMSkinHue& hue) {
    if (mask.width != picture.width || mask.height != picture.height) Raise(kVXMBadArgument);
    BuildSkinMaskAt(picture, quad, model, mask, 0, 0, hue);
}

// Writes only pixels with a non-zero mask, so the destination must already hold the picture; it
// may be the source itself. The level must be 1 to 10, as it is used as an index unchecked.
void SmoothSkinRegion(const VXMImage_sRAW8_8& source, const VXMQuadrangle& quad, uint32_t level,
                      VXMImage_sRAW8_8& destination, const VXMImage_sRAW8_8& meansOf, const VXMSkinHue& hue) {
    const int32_t w = source.width, h = source.height;
    if (meansOf.width != w || meansOf.height != h) Raise(kVXMBadArgument);
    const Box box = RegionBox(quad, w, h);
    if (box.width() <= 0 || box.height() <= 0) return;
    // The region mask only ever holds values inside the region box: it covers just that box.
    VXMImageY8 mask;
    mask.Create(box.width(), box.height());
    for (int32_t y = 0; y < box.height(); ++y) std::memset(mask.Row(y), 0, static_cast<size_t>(box.width()));
    SkinColourModel model;
    BuildSkinColourModel(model, source, quad, hue);
    BuildSkinMaskAt(source, quad, model, mask, box.x0, box.y0, hue);
    const ModelPlane plane(model, box);
    const double divisor = kSmoothingDivisor[level - 1];
    const int32_t win = std::max(TruncDistance(quad.p[0], quad.p[1]) / 48, 1);
    // The integral columns and rows that the box means of the region's pixels touch.
    const int32_t left = std::max(box.x0 - win, 0), right = std::min(box.x1 - 1 + win, w);
    // A window reaches from row y - win to y + win, which is 2 x win + 1 integral rows; keeping
    // one more leaves the top row intact when the bottom row is made.
    ChannelSumRows sums(meansOf, left, right, std::max(box.y0 - win, 0), 2 * win + 2);
    for (int32_t y = box.y0; y < box.y1; ++y) {
        const uint8_t* mrow = mask.Row(y - box.y0);
        const uint16_t* in = source.Row(y);
        uint16_t* out = destination.Row(y);
        const int32_t y1 = std::max(y - win, 0), y2 = std::min(y + win, h);
        const double* bottom = sums.Row(y2);
        const double* top = sums.Row(y1);
        for (int32_t x = box.x0; x < box.x1; ++x) {
            const int32_t m = mrow[x - box.x0];
            if (m == 0) continue;
            const int32_t x1 = std::max(x - win, 0), x2 = std::min(x + win, w);
            const VXMModelColour model3 = plane.Colour(x, y);
            const double* a = top + 3 * (x1 - left);
            const double* b = top + 3 * (x2 - left);
            const double* c = bottom + 3 * (x1 - left);
            const double* d = bottom + 3 * (x2 - left);
            // Never 0: win is at least 1 and the pixel lies inside the picture, so the window
            // holds at least the pixel itself.
            const double area = static_cast<double>(static_cast<int64_t>(y2 - y1) * (x2 - x1));
            for (int ch = 0; ch < 3; ++ch) {
                // BoxMeanDouble over the kept rows.
                const double mean = (a[ch] - b[ch] - c[ch] + d[ch]) / area;
                // The target is 35 % model colour and 65 % local mean on a scale of 0 to 255. A
                // model value of 200 and a mean of 0.8 give (7000 + 13260) / 100 = 202.6. From an
                // original of 180, weight 255 at level 10 yields 180 + 22.6 x 255 / 380, about
                // 195.2.
                const double t = (35.0 * model3.c[ch] + 65.0 * 255 * mean) / 100;
                const double o = in[3 * x + ch] / 256.0;
                const double v = std::trunc(((t - o) * m / divisor + o) * 256);
                out[3 * x + ch] = static_cast<uint16_t>(std::clamp(v, 0.0, 65280.0));
            }
        }
    }
}

// The two pictures must be distinct, since later regions still take their means from the source
// after the destination has changed.
void SmoothSkinRegions(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, VXMFaceArray& regions,
                       uint32_t level, const VXMSkinHue& hue) {
    if (!source.pixels || source.width < 1 || source.height < 1 || level < 1 || level > 10) Raise(kVXMBadArgument);
    if (regions.count() == 0) Raise(kVXMComputation);
    CopyPicture(source, destination);
    bool first = true;
    for (int32_t i = 0; i < regions.count(); ++i) {
        const VXMQuadrangle quad = regions.At(i).corners;
        // Serves purely as a test, as quad is const. A region that fails is skipped without an
        // error; if all fail, the destination is a plain copy of the source.
        if (!NormalizeQuad(quad, source.width, source.height, nullptr)) continue;
        // Local means always come from the unchanged source's channel integrals. A later region
        // builds on the result so far, which it may read in place: its model and mask are made
        // before it writes, and its smoothing reads each sample just before it writes that sample.
        SmoothSkinRegion(first ? source : destination, quad, level, destination, source, hue);
        first = false;
    }
}

// Only the corners matter to SmoothSkinRegions, so the record's other fields are left at zero.
void SmoothSkinQuad(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, const VXMQuadrangle& quad,
                    uint32_t level, const VXMSkinHue& hue) {
    VXMFaceArray regions;
    regions.Append(VXMFacePosition{quad, {0, 0, 0, 0, 0, 0}, 0});
    SmoothSkinRegions(source, destination, regions, level, hue);
}

// The apply stage's entries: corrected from a copy of the picture into the picture.
void CorrectFaceRegions(VXMContext& context, VXMImage_sRAW8_8& image, VXMFaceArray& faces, uint32_t mode) {
    if (!image.pixels || mode > 10) Raise(kVXMBadArgument);
    VXMImagesRAW8_8 copy;
    CopyPicture(image, copy);
    // The skin window is fetched inside the guarded call, so a missing data file is raised under
    // the same restoring wrapper as the smoothing.
    RestoringOnSoftFailure(copy, image, [&] { SmoothSkinRegions(copy, image, faces, mode, SkinHueOf(context)); });
}

void CorrectRegion(VXMContext& context, VXMImage_sRAW8_8& image, const VXMQuadrangle& area, uint32_t mode) {
    // An unusable area is an error here, whereas in a list of faces it would just be skipped.
    if (!image.pixels || mode > 10 || !NormalizeQuad(area, image.width, image.height, nullptr)) Raise(kVXMBadArgument);
    VXMImagesRAW8_8 copy;
    CopyPicture(image, copy);
    RestoringOnSoftFailure(copy, image, [&] { SmoothSkinQuad(copy, image, area, mode, SkinHueOf(context)); });
}

}  // namespace vxm
