/*
 * Lifts a dark subject in four steps that hand their results on through the context: measure mean
 * lumas, derive a target, build a luma curve, run the pixels through it. MeasureSubject or
 * MeasureSubjectArea must run first, because MakeBrighteningTable reads the means they store and
 * fills one correction buffer per job, which ApplyBrightening then uses. A computation failure
 * while measuring stores -1; SubjectTarget rejects that value, so the table becomes the identity.
 * Lumas are 8.8 values from 0 to 65280.
 */
#include "engine/core/vxm_subject.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/vxm_geometry.h"
#include "engine/core/vxm_modules.h"
#include "engine/core/vxm_tone_jobs.h"

namespace vxm {
namespace {

constexpr int32_t kTop = 65280;

// The negated test also sends NaN to 0. The cast truncates, so callers that want rounding add 128,
// half of an 8.8 level, beforehand.
int32_t Limited(double v) {
    if (!(v > 0)) return 0;
    return v >= kTop ? kTop : static_cast<int32_t>(v);
}

// x on the line through a and b at row y; a level line takes the smaller or the larger x.
int64_t EdgeX(VXMPoint a, VXMPoint b, int64_t y, bool larger) {
    // A level line would divide by zero below, so the caller names the end it wants: the smaller x
    // for a left edge, the larger for a right one.
    if (a.y == b.y) return larger ? std::max(a.x, b.x) : std::min(a.x, b.x);
    return a.x + (y - a.y) * (static_cast<int64_t>(b.x) - a.x) / (static_cast<int64_t>(b.y) - a.y);
}
// EdgeX with the axes swapped; here a vertical line is the case that cannot be divided.
int64_t EdgeY(VXMPoint a, VXMPoint b, int64_t x, bool larger) {
    if (a.x == b.x) return larger ? std::max(a.y, b.y) : std::min(a.y, b.y);
    return a.y + (x - a.x) * (static_cast<int64_t>(b.y) - a.y) / (static_cast<int64_t>(b.x) - a.x);
}

double PictureLumaSum(const VXMImage_sRAW8_8& image) {
    double sum = 0;
    for (int32_t y = 0; y < image.height; ++y) {
        const uint16_t* p = image.Row(y);
        for (int32_t x = 0; x < image.width; ++x, p += 3) sum += LumaChroma(p).y / 65280.0;
    }
    return sum;
}

// The arc of a fillet replaces the table between its ends when both lie on the scale.
void PlaceArc(const VXMFillet& f, int32_t* table) {
    // An arc with one end off the scale is dropped whole, and the two lines then keep their sharp
    // corner.
    if (f.startX < 0 || f.startX > kTop || f.endX < 0 || f.endX > kTop) return;
    const int32_t from = static_cast<int32_t>(f.startX + 128), to = static_cast<int32_t>(f.endX + 128);
    for (int32_t i = std::max(from, 0); i < std::min(to, 65536); ++i) {
        const double dx = i - f.cx;
        // The positive root is the upper half of the circle, which suits knees where the slope
        // falls. The inner max keeps rounding at the ends from putting a negative number under the
        // root.
        table[i] = Limited(std::sqrt(std::max(f.radius * f.radius - dx * dx, 0.0)) + f.cy + 128);
    }
}

double Hypot(double a, double b) { return std::sqrt(a * a + b * b); }

}  // namespace

// The result is at most 65535, so y can index a 65536-entry table directly. Truncation shows on
// grays: for 15000 the blue weights sum to 0.0001, which gives cb = 1 instead of 0.
VXMLumaChroma LumaChroma(const uint16_t* p) {
    const double r = p[0], g = p[1], b = p[2];
    return {static_cast<int32_t>(0.299 * r + 0.587 * g + 0.114 * b),
            static_cast<int32_t>(-0.1687 * r - 0.3312 * g + 0.5 * b),
            static_cast<int32_t>(0.5 * r - 0.4187 * g - 0.0813 * b)};
}

// Walks the rows between the top and bottom corners, takes the x range from the left and right
// edges, then tests each pixel against the upper and lower edges. Ranges are half open: normalised
// corners (10, 10) to (20, 20) cover 10 x 10 = 100 pixels.
int32_t QuadMeanLevel(const VXMImage_sRAW8_8& image, const VXMQuadrangle& quad) {
    VXMQuadrangle q;
    if (!NormalizeQuad(quad, image.width, image.height, &q)) Raise(kVXMComputation);
    const VXMPoint tl = q.p[0], tr = q.p[1], bl = q.p[2], br = q.p[3];
    const int64_t top = std::max<int64_t>(std::min(tl.y, tr.y), 0);
    const int64_t bottom = std::min<int64_t>(std::max(bl.y, br.y), image.height);
    double sum = 0;
    int64_t count = 0;
    for (int64_t y = top; y < bottom; ++y) {
        const int64_t left = std::max<int64_t>(EdgeX(tl, bl, y, false), 0);
        const int64_t right = std::min<int64_t>(EdgeX(tr, br, y, true), image.width);
        const uint16_t* row = image.Row(static_cast<int32_t>(y));
        for (int64_t x = left; x < right; ++x) {
            // The side edges are extended past their ends on slanted shapes, so the row range
            // alone would let in pixels above the top edge or below the bottom one.
            const int64_t upper = std::max<int64_t>(EdgeY(tl, tr, x, false), 0);
            const int64_t lower = std::min<int64_t>(EdgeY(bl, br, x, true), image.height);
            if (y < upper || y >= lower) continue;
            sum += LumaChroma(row + 3 * x).y / 65280.0;
            ++count;
        }
    }
    if (count == 0) Raise(kVXMComputation);
    return static_cast<int32_t>(sum / static_cast<double>(count) * 65280);
}

// Each region weighs the same whatever its size, so a small face counts as much as a large one.
// imageMean is written before the regions are measured; if one of them raises, the outputs are
// only partly updated and the caller has to reset them.
void RegionMeanLevels(const VXMImage_sRAW8_8& image, VXMFaceArray& regions, int32_t& imageMean, int32_t& regionsMean) {
    if (!image.pixels || image.width <= 0 || image.height <= 0) Raise(kVXMBadArgument);
    const double pixels = static_cast<double>(image.width) * image.height;
    imageMean = static_cast<int32_t>(PictureLumaSum(image) / pixels * 65280);
    if (regions.count() == 0) {
        regionsMean = imageMean;
        return;
    }
    double sum = 0;
    for (int32_t i = 0; i < regions.count(); ++i) sum += QuadMeanLevel(image, regions.At(i).corners) / 65280.0;
    regionsMean = static_cast<int32_t>(65280 * sum / regions.count());
}

// Append first makes room for one more entry; the tail then moves up from the end so that nothing
// is overwritten before it is copied. Inserting at 1 into three entries copies 2 to 3, then 1 to
// 2. With index equal to the count the loop does nothing.
void InsertRegion(VXMFaceArray& list, int32_t index, const VXMFacePosition& record) {
    if (index < 0 || index > list.count()) Raise(kVXMBadArgument);
    list.Append(record);
    for (int32_t i = list.count() - 1; i > index; --i) list.Set(i, list.At(i - 1));
    list.Set(index, record);
}

void AnalyseFaceLevels(const VXMImage_sRAW8_8& image, VXMFaceArray& faces, int32_t& imageMean, int32_t& faceMean) {
    if (!image.pixels) Raise(kVXMBadArgument);
    if (faces.count() == 0) Raise(kVXMComputation);
    VXMFaceArray diamonds;
    for (int32_t i = 0; i < faces.count(); ++i) {
        const VXMQuadrangle& c = faces.At(i).corners;
        // An unusable face is skipped instead of failing the job; the raise after the loop covers
        // the case where none is left.
        if (!NormalizeQuad(c, image.width, image.height, nullptr)) continue;
        const int32_t x0 = c.p[0].x, y0 = c.p[0].y, x1 = c.p[1].x, y1 = c.p[1].y, x3 = c.p[3].x, y3 = c.p[3].y;
        const int32_t hx = (x1 - x0) / 2, hy = (y1 - y0) / 2, vx = (x1 - x3) / 2, vy = (y3 - y1) / 2;
        VXMFacePosition diamond = VXMFacePosition::NewRecord();
        // The corners are the midpoints of the face box's sides, which leaves the box corners out
        // of the mean. The box (50, 40) to (150, 140) gives (100, 40), (150, 90), (50, 90) and
        // (100, 140).
        diamond.corners = {{{x0 + hx, y0 + hy}, {x1 - vx, y1 + vy}, {x0 - vx, y0 + vy}, {x3 - hx, y3 - hy}}};
        InsertRegion(diamonds, diamonds.count(), diamond);
    }
    if (diamonds.count() == 0) Raise(kVXMComputation);
    RegionMeanLevels(image, diamonds, imageMean, faceMean);
}

void AnalyseRegionLevels(const VXMImage_sRAW8_8& image, const VXMQuadrangle& quad, int32_t& imageMean,
                         int32_t& regionMean) {
    if (!image.pixels) Raise(kVXMBadArgument);
    int32_t minX = quad.p[0].x, maxX = minX, minY = quad.p[0].y, maxY = minY;
    for (const VXMPoint& c : quad.p) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    // The differences are taken in 64 bits because a caller's extreme coordinates could overflow
    // 32.
    if (static_cast<int64_t>(maxX) - minX <= 1 || static_cast<int64_t>(maxY) - minY <= 1) Raise(kVXMBadArgument);
    const int32_t x0 = quad.p[0].x, y0 = quad.p[0].y, x1 = quad.p[1].x, y1 = quad.p[1].y;
    const int32_t x2 = quad.p[2].x, y2 = quad.p[2].y, x3 = quad.p[3].x, y3 = quad.p[3].y;
    const int32_t qy1 = (y1 - y0) / 4, qy2 = (y3 - y1) / 4, qx1 = (x1 - x3) / 4, qx2 = (x1 - x0) / 4;
    VXMFaceArray regions;
    VXMFacePosition shrunk = VXMFacePosition::NewRecord();
    // Each corner moves inwards by a quarter of both sides, which halves width and height. (200,
    // 100) to (280, 160) has quarters 20 and 15 and becomes (220, 115) to (260, 145).
    shrunk.corners = {{{x0 + qx2 - qx1, y0 + qy1 + qy2},
                       {x1 - qx1 - qx2, y1 + qy2 - qy1},
                       {x2 + qx2 + qx1, y2 + qy1 - qy2},
                       {x3 + qx1 - qx2, y3 - qy1 - qy2}}};
    InsertRegion(regions, 0, shrunk);
    RegionMeanLevels(image, regions, imageMean, regionMean);
}

int32_t SubjectTarget(int32_t imageMean, int32_t subjectMean, int32_t level) {
    if (level < 1 || level > 10) Raise(kVXMBadArgument);
    if (imageMean < 0 || imageMean > kTop || subjectMean < 0 || subjectMean > kTop) Raise(kVXMComputation);
    const double g = imageMean, l = subjectMean;
    // t / 25600 is the gain on the subject, so 25600 means no change. The base falls as the
    // subject gets brighter, and its pieces nearly meet: 51200 against 51226 at 7680, and 28160 on
    // both sides of 33280.
    double t = l < 7680 ? 51200 : l < 15360 ? -1.83 * l + 65280 : l < 33280 ? -0.5 * l + 44800 : 28160;
    // Dark pictures strengthen the gain by up to 1.3 and bright ones leave it alone. For subjects
    // from 33280 to 48640 the factor fades to 1.
    double f = g <= 5119 ? 1.3 : g >= 46080 ? 1.0 : -0.3 * g / 40960 + 1.338;
    if (l >= 33280) f = l < 48640 ? (f - 1) * (48640 - l) / 15360 + 1 : 1;
    // The level scales only the distance from the neutral 25600: by 0.4 at level 1, 1 at level 5
    // and 1.75 at level 10.
    t = (t * f - 25600) * (0.25 + 0.15 * level) + 25600;
    const double target = std::trunc(l * t / 25600 + 128);
    // A target past 16 bits wraps below the subject; either way the subject keeps its level.
    if (!(target >= 0) || target > 65535 || subjectMean > target) Raise(kVXMComputation);
    return static_cast<int32_t>(target);
}

// The tangent points lie `radius` along each line from the knee, and the centre is where the
// normals at those two points meet. The circle's own radius is then the distance from the centre
// to the start point.
VXMFillet FilletArc(double s1, double s2, double kx, double ky, double radius) {
    if (std::fabs(s1) < 0.0001) Raise(kVXMComputation);
    const double n1 = std::sqrt(s1 * s1 + 1), n2 = std::sqrt(s2 * s2 + 1);
    const double xs = kx - radius / n1, ys = ky - s1 * radius / n1;
    const double xe = kx + radius / n2, ye = ky + s2 * radius / n2;
    double cx;
    // A level second line has a vertical normal, so the centre sits straight above or below the
    // end point and the division by s2 is avoided.
    if (s2 <= 0) {
        cx = kx + radius;
    } else {
        // Equal slopes have parallel normals that never meet.
        if (std::fabs(s1 - s2) < 0.0001) Raise(kVXMComputation);
        cx = s1 * s2 / (s1 - s2) * (xe / s2 + ye - (xs / s1 + ys));
    }
    const double cy = -cx / s1 + xs / s1 + ys;
    const double r = Hypot(cx - xs, cy - ys);
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) Raise(kVXMMath);
    return {cx, cy, r, xs, xe};
}

// Both branches work in a local table and copy it out last, so a raise leaves `out` untouched. K
// is the upper knee, 7680 above the subject, or the subject itself when that would reach the top.
void BuildKneeCurve(int32_t subject, int32_t target, uint16_t* out) {
    if (target == 0) Raise(kVXMComputation);
    const double L = subject, T = target;
    const int32_t K = subject + 7680 < kTop ? subject + 7680 : subject;
    std::vector<int32_t> table(65536);
    if (subject < 11520) {
        const double lt = CheckedLog(T / 65280), ll = CheckedLog(L / 65280);
        if (std::fabs(lt) < 0.0001 || std::fabs(ll) < 0.0001) Raise(kVXMComputation);
        // This exponent makes the power curve pass through (L, T). A target of 65280 has logarithm
        // 0 and would flatten the whole curve to the top, hence the check before it.
        const double g = lt / ll;
        std::vector<int32_t> gamma(65536), line(65536);
        for (int32_t i = 0; i < 65536; ++i) gamma[i] = Limited(CheckedPow(i / 65280.0, g) * 65280 + 128);
        const double s = T / L;
        for (int32_t i = 0; i <= K; ++i) line[i] = Limited(i * s + 128);
        const double s2 = (65280.0 - line[K]) / (65280.0 - K);
        for (int32_t i = K + 1; i < 65536; ++i) line[i] = Limited(i * s2 + (1 - s2) * 65280 + 128);
        // Only a clear drop in slope gets an arc: FilletArc raises on nearly equal slopes. The
        // radius is capped by the distance from the origin to the knee, which keeps the arc's
        // start on the first line.
        if (s > s2 + 0.01) {
            const double r = std::min(Hypot(line[K], K), 7680.0);
            PlaceArc(FilletArc(s, s2, K, line[K], r), line.data());
        }
        for (int32_t i = 0; i < 65536; ++i)
            table[i] = i < subject ? Limited((gamma[i] + line[i]) * 0.5 + 128)
                                   : Limited((3.0 * gamma[i] + line[i]) * 0.25 + 128);
    } else {
        // Three lines: slope s1 up to L - 7680, slope a through (L, T) up to K, then s3 to the
        // top. The middle slope falls back to 1 when 1.3 would leave too little rise above K,
        // start below the identity, or exceed s1. For L = 25600 and T = 41728 the last slope would
        // be 13568 / 32000 = 0.42, so a = 1 and s1 = 34048 / 17920 = 1.9.
        double a = 1.3;
        if (K != kTop && (65280 - (T + (K - L) * 1.3)) / (65280.0 - K) < 0.6) a = 1.0;
        const double D = L - 7680;
        if (T - 7680 * a < D) a = 1;
        if (a > (T - 7680 * a) / D) a = 1;
        const double s1 = (T - 7680 * a) / D;
        const int32_t d = subject - 7680;
        for (int32_t i = 0; i <= d; ++i) table[i] = Limited(i * s1 + 128);
        for (int32_t i = d + 1; i <= K; ++i) table[i] = Limited(i * a + (T - a * L) + 128);
        double s3 = 0;
        if (K < kTop) {
            s3 = (65280.0 - table[K]) / (65280.0 - K);
            for (int32_t i = K + 1; i < 65536; ++i) table[i] = Limited(i * s3 + (1 - s3) * 65280 + 128);
        } else {
            for (int32_t i = K + 1; i < 65536; ++i) table[i] = kTop;
        }
        double r1 = 7680;
        if (s1 > a + 0.01 && table[d] < kTop) {
            r1 = std::min(Hypot(table[d], d), 7680.0);
            PlaceArc(FilletArc(s1, a, d, table[d], r1), table.data());
        }
        if (a > s3 + 0.01 && table[K] < kTop) {
            const double r2 = std::min(Hypot(table[kTop - K], kTop - K), r1);
            PlaceArc(FilletArc(a, s3, K, table[K], r2), table.data());
        }
    }
    for (int32_t i = 0; i < 65536; ++i) out[i] = static_cast<uint16_t>(table[i]);
}

void MakeSubjectToneTable(int32_t imageMean, int32_t subjectMean, VXMBufferRecord* table, int32_t level) {
    // Checked outside SoftlyNeutral so that a bad level or a null table reaches the caller as an
    // error instead of turning into the identity.
    if (!table || level < 1 || level > 10) Raise(kVXMBadArgument);
    SoftlyNeutral(
        [&] {
            const int32_t target = SubjectTarget(imageMean, subjectMean, level);
            AllocLevelTable(*table, 65536);
            BuildKneeCurve(subjectMean, target, LevelTable(*table));
        },
        [&] {
            // SubjectTarget can fail before anything was allocated, so the fallback allocates when
            // no large enough block is there.
            if (!table->block || table->size < 65536) AllocLevelTable(*table, 65536);
            uint16_t* t = LevelTable(*table);
            for (int32_t i = 0; i < 65536; ++i) t[i] = static_cast<uint16_t>(std::min(i, kTop));
        });
}

// Source and destination may be the same image, since a pixel is read in full before it is
// written.
void ApplyLumaTable(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, VXMBufferRecord* table) {
    if (!source.pixels || !destination.pixels || source.width != destination.width ||
        source.height != destination.height)
        Raise(kVXMBadArgument);
    if (!table || !table->block || table->size < 65536) Raise(kVXMComputation);
    const uint16_t* t = LevelTable(*table);
    for (int32_t y = 0; y < source.height; ++y) {
        const uint16_t* s = source.Row(y);
        uint16_t* d = destination.Row(y);
        for (int32_t x = 0; x < source.width; ++x, s += 3, d += 3) {
            const VXMLumaChroma c = LumaChroma(s);
            // Guards the division below. Truncation makes this cover nearly black colours too: (1,
            // 0, 0) has luma 0.299, hence 0.
            if (c.y == 0) {
                d[0] = d[1] = d[2] = 0;
                continue;
            }
            const double luma = t[c.y];
            // Chroma follows 40 percent of the relative luma gain, so doubling the luma scales the
            // chroma by 1.4.
            const double m = luma / c.y * 0.4 + 0.6;
            const double cb = std::trunc(c.cb * m + 0.5), cr = std::trunc(c.cr * m + 0.5);
            d[0] = static_cast<uint16_t>(Limited(std::trunc(luma + 1.401978 * cr)));
            d[1] = static_cast<uint16_t>(Limited(std::trunc(luma - 0.34412 * cb - 0.71411 * cr)));
            d[2] = static_cast<uint16_t>(Limited(std::trunc(luma + 1.771973 * cb)));
        }
    }
}

// The modules as the pipeline calls them.

void MeasureSubject(VXMContext& context, const VXMImage_sRAW8_8& image, VXMFaceArray& faces) {
    SoftlyNeutral([&] { AnalyseFaceLevels(image, faces, context.imageMeanLevel, context.faceMeanLevel); },
                  [&] { context.imageMeanLevel = context.faceMeanLevel = -1; });
}

// imageMeanLevel is shared with MeasureSubject, so the later of the two measurements decides which
// picture mean the next table uses.
void MeasureSubjectArea(VXMContext& context, const VXMImage_sRAW8_8& image, const VXMQuadrangle& area) {
    SoftlyNeutral([&] { AnalyseRegionLevels(image, area, context.imageMeanLevel, context.regionMeanLevel); },
                  [&] { context.imageMeanLevel = context.regionMeanLevel = -1; });
}

void MakeBrighteningTable(VXMContext& context, uint32_t jobId, uint32_t mode) {
    const bool faces = jobId == 14;
    if (!faces && jobId != 15) Raise(kVXMBadArgument);
    // Modes above 10 become -1 before the cast can fold a huge value into range;
    // MakeSubjectToneTable then rejects -1 and 0 alike.
    const int32_t level = mode > 10 ? -1 : static_cast<int32_t>(mode);
    MakeSubjectToneTable(context.imageMeanLevel, faces ? context.faceMeanLevel : context.regionMeanLevel,
                         &context.correctionBuffers[faces ? 0 : 1], level);
}

void ApplyBrightening(VXMContext& context, uint32_t jobId, VXMImage_sRAW8_8& image) {
    if (jobId != 14 && jobId != 15) Raise(kVXMBadArgument);
    // The fallback is empty because ApplyLumaTable checks the table before it writes a pixel, so a
    // missing table leaves the picture as it was.
    SoftlyNeutral([&] { ApplyLumaTable(image, image, &context.correctionBuffers[jobId == 14 ? 0 : 1]); }, [] {});
}

}  // namespace vxm
