// Red-eye detection and correction: drawn blobs for the tracing limits, facegen portraits for
// the figures, and the host object's process for jobs 1 and 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/vxm_api.h"
#include "engine/core/vxm_host.h"
#include "engine/core/vxm_pipeline.h"
#include "engine/core/vxm_redeye.h"
#include "engine/data/vxm_data.h"
#include "engine/facegen/facegen.h"

namespace vxm {
namespace {

constexpr double kEyeU = 0.19, kEyeV = -0.21;  // facegen's eye centres in face units

// Copies row by row through Row(y), so nothing is assumed about how the rows of `out` are spaced.
// Three bytes per pixel are moved unchanged.
void ToRgb24(const facegen::Picture& p, VXMImageRGB24& out) {
    out.Create(p.width, p.height);
    for (int32_t y = 0; y < p.height; ++y) std::memcpy(out.Row(y), p.at(0, y), static_cast<size_t>(p.width) * 3);
}

// Turns 8-bit levels into 8.8 fixed point by a shift: 200 becomes 51200 and 255 becomes 65280, so
// the fraction byte is always 0. MeanRedness divides by 256 to get back to 8-bit levels.
void To88(const facegen::Picture& p, VXMImage_sRAW8_8& out) {
    out.Create(p.width, p.height);
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t* in = p.at(0, y);
        uint16_t* row = out.Row(y);
        for (int32_t x = 0; x < p.width * 3; ++x) row[x] = static_cast<uint16_t>(in[x] << 8);
    }
}

struct Point {
    double x, y;
};

// Rotates the eye's offset by the face's angle, scales it by the face size and adds the face
// centre; `side` is -1 or 1. For a face at (480, 560) of size 380 and angle 0, side -1 gives 480 -
// 72.2 = 407.8 and 560 - 79.8 = 480.2.
Point EyeCentre(const facegen::Face& f, double side) {
    const double t = f.angle * 3.14159265358979323846 / 180.0;
    const double u = side * kEyeU, v = kEyeV;
    return {f.cx + f.size * (u * std::cos(t) - v * std::sin(t)), f.cy + f.size * (u * std::sin(t) + v * std::cos(t))};
}

// Mean R - max(G, B) over the pixels within r of (x, y), in 8-bit levels.
double MeanRedness(const VXMImage_sRAW8_8& img, Point c, double r) {
    double sum = 0;
    int n = 0;
    // The loop bounds are deliberately a little too wide, because the casts truncate; the distance
    // test below decides which pixels count.
    for (int32_t y = int32_t(c.y - r); y <= int32_t(c.y + r) + 1; ++y)
        for (int32_t x = int32_t(c.x - r); x <= int32_t(c.x + r) + 1; ++x) {
            // Distances are taken from pixel centres, hence the 0.5. The range checks come first
            // in the condition, so a disc reaching past the border is averaged over its visible
            // part.
            if (x < 0 || y < 0 || x >= img.width || y >= img.height || std::hypot(x + 0.5 - c.x, y + 0.5 - c.y) > r)
                continue;
            const uint16_t* p = img.Row(y) + 3 * x;
            // A pixel whose green or blue exceeds its red contributes a negative amount, so the
            // mean can fall below 0.
            sum += (p[0] - std::max(p[1], p[2])) / 256.0;
            ++n;
        }
    // A disc that covers no pixel centre in the picture gives 0 instead of a division by zero.
    return n ? sum / n : 0;
}

// A gray picture of w x h with red discs (radius, centre) drawn in.
void Flat(VXMImageRGB24& img, int32_t w, int32_t h, uint8_t level = 128) {
    img.Create(w, h);
    // One byte value for the whole row makes R, G and B equal, so the field has no saturation of
    // its own.
    for (int32_t y = 0; y < h; ++y) std::memset(img.Row(y), level, static_cast<size_t>(w) * 3);
}

// Fills the half-open rectangle [x0, x1) x [y0, y1): 50, 50, 51, 51 is one pixel. Nothing is
// clipped, so the caller must keep it inside the picture.
void Fill(VXMImageRGB24& img, int32_t x0, int32_t y0, int32_t x1, int32_t y1, facegen::Rgb c) {
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            uint8_t* p = img.Row(y) + 3 * x;
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
}

// Starts from the InitRedEyeParam set and then zeroes the shape and size minimums, so drawn
// squares and strips are not turned down by them. The zeroing has to come after the
// initialisation, which sets the record's values.
VXMRedEyeParam Loose() {
    VXMRedEyeParam p;
    InitRedEyeParam(p);
    p.aspectMin = p.fillMin = p.perimeterRatioMin = 0;
    p.relativeSizeMin = 0;
    return p;
}

// Runs the first two stages alone, mask and then tracing, without the later filters on nesting and
// pairing. The rectangles come back in the order in which tracing found them.
std::vector<VXMRect> Trace(VXMImageRGB24& img, const VXMRedEyeParam& p) {
    VXMImageY8 mask;
    BuildRedMask(img, mask);
    std::vector<VXMRect> c;
    TraceRedCandidates(mask, p, c);
    return c;
}

TEST(VXMRedEyeTest, HsvAndDefaults) {
    const VXMHsv red = RgbToHsvInt(255, 0, 0), cyan = RgbToHsvInt(0, 200, 200), gray = RgbToHsvInt(90, 90, 90);
    EXPECT_EQ(red.hue, 0);
    EXPECT_EQ(red.saturation, 255);
    // Green and blue tie here, and the green branch gives 120 + 60 * 200 / 200 - 0 = 180.
    EXPECT_EQ(cyan.hue, 180);
    EXPECT_EQ(gray.saturation, 0);
    EXPECT_EQ(gray.hue, 0);
    // Each term truncates on its own: 60 * 10 / 30 - 60 * 20 / 30 = 20 - 40, plus 360.
    EXPECT_EQ(RgbToHsvInt(40, 10, 20).hue, 340);
    EXPECT_EQ(RgbToHsvPercent(255, 0, 0).saturation, 100);
    // 128 of 255 is 50.2 percent, which truncates to 50.
    EXPECT_EQ(RgbToHsvPercent(128, 128, 128).value, 50);

    // The divisions by reciprocal agree with plain integer divisions over every 8-bit colour
    // (blue in steps of 3, every extreme included).
    const auto plain = [](int32_t r, int32_t g, int32_t b) {
        const int32_t mx = std::max({r, g, b}), delta = mx - std::min({r, g, b});
        const int32_t s = delta == 0 || mx == 0 ? 0 : 255 * delta / mx;
        // As mx is at most 255, 255 * delta / mx is at least 1 for any delta above 0. So s is 0
        // just for grays, and returning here keeps the hue formulas from dividing by a zero delta.
        if (s == 0) return VXMHsv{0, 0, mx};
        // Red is tested first and so wins ties: (200, 200, 0) gives 60 - 0 = 60. The two quotients
        // must stay separate, since truncating their difference once could give another hue.
        int32_t h = r == mx   ? (60 * g) / delta - (60 * b) / delta
                    : g == mx ? 120 + (60 * b) / delta - (60 * r) / delta
                              : 240 + (60 * r) / delta - (60 * g) / delta;
        return VXMHsv{h < 0 ? h + 360 : h, s, mx};
    };
    // Mismatches are counted and checked once at the end, as an expectation for each of the 256 *
    // 256 * 86 colours would be slow and could flood the log.
    int32_t differing = 0;
    for (int32_t r = 0; r < 256; ++r)
        for (int32_t g = 0; g < 256; ++g)
            for (int32_t b = 0; b < 256; b += 3) {
                const VXMHsv got = RgbToHsvInt(r, g, b), want = plain(r, g, b);
                differing += got.hue != want.hue || got.saturation != want.saturation || got.value != want.value;
            }
    EXPECT_EQ(differing, 0);

    VXMRedEyeParam a, b;
    InitRedEyeParamForAuto(a);
    InitRedEyeParam(b);
    // The automatic set has each of its kRedEyeTests switches at 1. The checks after it pin values
    // in which the two sets differ, so that swapping the two initialisers is noticed.
    EXPECT_EQ(std::count(a.testOn, a.testOn + kRedEyeTests, 1), kRedEyeTests);
    EXPECT_EQ(a.redSatMin, 29);
    EXPECT_EQ(b.redSatMin, 34);
    EXPECT_EQ(a.redStepMin, 0);
    EXPECT_EQ(b.redStepMin, 5);
    EXPECT_DOUBLE_EQ(a.pairDistanceMax, 13.2);
    EXPECT_EQ(a.distChromaExp, 3);
    EXPECT_DOUBLE_EQ(b.eyeScale, 1.5);
}

// Draws one red rectangle per case and counts what tracing keeps. The steps are those around the
// outline through the border pixels: a strip of 25 x 4 has 2 * (24 + 3) = 54, and one of 37 x 4
// has 2 * (36 + 3) = 78.
TEST(VXMRedEyeTest, TracingLimits) {
    VXMImageRGB24 img;
    const VXMRedEyeParam loose = Loose();
    struct Case {
        const char* what;
        int32_t x0, y0, x1, y1;
        size_t found;
    } cases[] = {
        {"a single pixel", 50, 50, 51, 51, 0},
        {"a blob of 2 pixels", 50, 50, 52, 51, 0},
        {"a blob touching the left border", 0, 40, 6, 46, 0},
        {"a blob touching the bottom border", 50, 94, 56, 100, 0},
        {"a 6 x 6 blob", 50, 50, 56, 56, 1},
        {"a strip of 54 steps", 20, 50, 45, 54, 1},
        {"a strip of 78 steps", 20, 50, 57, 54, 0},
    };
    for (const Case& c : cases) {
        // The field is redrawn for each case, so blobs of earlier cases cannot add to the count.
        Flat(img, 200, 100);
        Fill(img, c.x0, c.y0, c.x1, c.y1, {220, 30, 30});
        EXPECT_EQ(Trace(img, loose).size(), c.found) << c.what;
    }
    // Without the direction test the long strip is kept: it is the test that drops it.
    VXMRedEyeParam noDirection = loose;
    // A share cannot exceed 1.0, so this limit rejects nothing while the other settings stay as in
    // `loose`.
    noDirection.directionShareMax = 1.0;
    Flat(img, 200, 100);
    Fill(img, 20, 50, 57, 54, {220, 30, 30});
    EXPECT_EQ(Trace(img, noDirection).size(), 1u);
}

TEST(VXMRedEyeTest, NoRedGivesNothing) {
    facegen::Rng rng(3);
    facegen::Picture p(320, 240);
    facegen::DrawBackground(p, facegen::Background::kNoise, rng);
    facegen::ApplyCast(p, 0.6, 1.0, 1.0);
    VXMImageRGB24 img;
    ToRgb24(p, img);
    VXMRectArray results;
    results.Append(VXMRect{1, 2, 3, 4});
    results.Clear();
    // Starts at a value no search can return, so the 0 expected below must have been written by
    // the call.
    int32_t count = -1;
    VXMFaceArray faces;
    VXMRedEyeParam param;
    // `param` is passed without being filled in, because the call sets it up itself; false selects
    // the set whose redSatMin is 34, as the last check shows.
    DetectRedEyes(&img, &results, &count, &faces, &param, false);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(param.redSatMin, 34) << "the record is reset to the job's set";
    uint32_t code = 0;
    try {
        // The face list is a required argument: null raises code 3. If nothing were thrown, `code`
        // would stay 0 and the check would fail.
        DetectRedEyes(&img, &results, &count, nullptr, &param, false);
    } catch (const VXMException& e) {
        code = e.code();
    }
    EXPECT_EQ(code, 3u);
}

// Draws far more blobs than the list may hold: 166 columns by 116 rows of 3 x 3 squares, 19256 in
// all, with 3 gray pixels between neighbours so that they do not merge.
TEST(VXMRedEyeTest, ManyBlobsKeepTheFirst5000) {
    VXMImageRGB24 img;
    Flat(img, 1000, 700);
    for (int32_t y = 4; y + 4 < 700; y += 6)
        for (int32_t x = 4; x + 4 < 1000; x += 6) Fill(img, x, y, x + 3, y + 3, {220, 30, 30});
    VXMRedEyeParam p = Loose();
    const std::vector<VXMRect> c = Trace(img, p);
    ASSERT_EQ(c.size(), 5000u);
    EXPECT_EQ(c[0].left, 4);
    EXPECT_EQ(c[0].top, 4);
    // Blob 4999 lies in row 4999 / 166 = 30, so its top is 4 + 6 * 30 = 184. A limit that kept
    // other blobs than the first ones met would give another row.
    EXPECT_EQ(c[4999].top, 4 + 6 * (4999 / 166)) << "in scan order";
}

TEST(VXMRedEyeTest, NestedAndPairing) {
    // A small blob 2 eye widths from a larger one goes; two equal ones stay.
    std::vector<VXMRect> c = {{100, 100, 120, 120}, {140, 100, 146, 106}, {300, 100, 320, 120}};
    RemoveNestedCandidates(c);
    ASSERT_EQ(c.size(), 2u);
    // The middle rectangle is the one removed, and the survivors keep their order.
    EXPECT_EQ(c[1].left, 300);

    VXMRedEyeParam p;
    InitRedEyeParamForAuto(p);
    std::vector<VXMRect> eyes = {{100, 100, 120, 120}, {200, 100, 220, 120}};
    // The features run parallel to the rectangles, one entry for each, so both vectors must have
    // the same length when passed in.
    std::vector<RedEyeFeatures> f(2, RedEyeFeatures{});
    KeepPairedCandidates(p, eyes, f);
    // The distance is 100 pixels over a width of 20. The set's pairDistanceMax of 13.2 lies
    // between this 5 and the 15 of the far pair below.
    EXPECT_EQ(eyes.size(), 2u) << "5 eye widths apart";
    std::vector<VXMRect> lone = {{100, 100, 120, 120}};
    std::vector<RedEyeFeatures> g(1, RedEyeFeatures{});
    KeepPairedCandidates(p, lone, g);
    // A single eye has no partner at any distance, so it is dropped.
    EXPECT_TRUE(lone.empty());
    std::vector<VXMRect> far = {{100, 100, 120, 120}, {400, 100, 420, 120}};
    KeepPairedCandidates(p, far, f);
    EXPECT_TRUE(far.empty()) << "15 eye widths apart";
}

// Totals over the portraits. The three redness sums take in only pupils that the correction
// changed, so they are divided by `found`; below30 counts over every pupil, and the last two
// fields count pixels of matched pupils.
struct PortraitResult {
    int pupils = 0, found = 0, below30 = 0, matched = 0, pupilOutsideRect = 0, measuredOutsideEllipse = 0;
    double redBefore = 0, redAfter = 0, redStrongest = 0;
};

// Detection and correction of job 1 on seeded portraits, with red negatives drawn beside them. Job 1
// corrects at level 2, whose chroma weight is at most 0.8 at the centre and falls off with the cube
// of the distance: a saturated pupil keeps a fifth of its redness at the centre and close to half at
// its rim, so the pupils are also corrected at level 3 to show what the strongest level reaches.
TEST(VXMRedEyeTest, FacegenFigures) {
    PortraitResult r;
    int negatives = 0, negativesChanged = 0;
    int64_t strayChanges = 0;
    for (int i = 0; i < 60; ++i) {
        // Pupil sizes rise evenly from 4 to 24 over the 60 portraits, so small and large eyes
        // weigh equally in the figures.
        const double pupil = 4 + 20.0 * i / 59;
        // 7 and 41 share no factor, so the angles step through every whole degree from -20 to 20
        // in a mixed order: -20, -13, -6 and so on. This keeps the tilt from growing along with
        // the pupil size.
        const double angle = ((i * 7) % 41) - 20.0;
        facegen::Scene s = facegen::RedEyePortrait(1000 + i, 1600, 1200, pupil, angle);
        // A red ball and red buttons away from the face.
        const Point objects[] = {{120, 1080}, {1480, 1080}, {1480, 120}};
        facegen::DrawRoundObject(s.picture, objects[0].x, objects[0].y, 60, {200, 30, 35});
        facegen::DrawRoundObject(s.picture, objects[1].x, objects[1].y, 8, {210, 25, 30});
        facegen::DrawRoundObject(s.picture, objects[2].x, objects[2].y, 12, {205, 30, 30});
        VXMImageRGB24 work;
        ToRgb24(s.picture, work);
        VXMImagesRAW8_8 before, after, strongest;
        To88(s.picture, before);
        // Correction runs in place, so each level gets its own copy, while `before` stays
        // untouched as the reference. A pixel takes 6 bytes, three channels of 16 bits.
        for (VXMImagesRAW8_8* copy : {&after, &strongest}) {
            copy->Create(before.width, before.height);
            for (int32_t y = 0; y < before.height; ++y)
                std::memcpy(copy->Row(y), before.Row(y), static_cast<size_t>(before.width) * 6);
        }
        VXMRectArray rects;
        int32_t count = 0;
        VXMFaceArray faces;
        VXMRedEyeParam param;
        // Detection reads the 8-bit picture and correction the 8.8 ones. They have the same size,
        // so the rectangles carry over without scaling.
        DetectRedEyes(&work, &rects, &count, &faces, &param, true);
        CorrectRedEyes(&after, &after, &rects, count, &param, 2);
        CorrectRedEyes(&strongest, &strongest, &rects, count, &param, 3);

        const facegen::Face& f = s.faces[0];
        for (double side : {-1.0, 1.0}) {
            const Point c = EyeCentre(f, side);
            // The pupil is stored as a fraction of the face size; the product is its radius in
            // pixels.
            const double radius = f.pupil * f.size;
            ++r.pupils;
            const double was = MeanRedness(before, c, radius), now = MeanRedness(after, c, radius);
            // Guards the figures: a pupil that was not strongly red to begin with would make a low
            // result meaningless.
            EXPECT_GT(was, 100) << i;
            r.below30 += now < 30;
            // What the correction of a found pupil works on: the rectangle of the nearest eye found
            // holds every pixel of the pupil (the red mask misses none of it), and its ellipse holds
            // every pixel the redness is measured over, so what stays of the redness is the level's
            // own share.
            const VXMRect* eye = nullptr;
            double nearest = 1e9;
            for (int32_t k = 0; k < count; ++k) {
                const VXMRect& e = rects.At(k);
                const double d = std::hypot((e.left + e.right) / 2.0 - c.x, (e.top + e.bottom) / 2.0 - c.y);
                if (d < nearest) nearest = d, eye = &e;
            }
            // The nearest rectangle counts as this pupil's only if its centre lies within the
            // pupil's radius. Otherwise the pupil is unmatched and the pixel checks are left out.
            if (eye && nearest < radius) {
                ++r.matched;
                // Repeats the half-axis rounding of the correction at an eyeScale of 1.5. The cast
                // binds before the division, so both steps truncate: width 8 gives 12 / 2 = 6, and
                // width 7 gives 11 / 2 = 5.
                const int32_t a = int32_t((eye->right - eye->left) * 1.5 + 0.5) / 2;
                const int32_t b = int32_t((eye->bottom - eye->top) * 1.5 + 0.5) / 2;
                for (int32_t y = int32_t(c.y - radius) - 1; y <= int32_t(c.y + radius) + 1; ++y)
                    for (int32_t x = int32_t(c.x - radius) - 1; x <= int32_t(c.x + radius) + 1; ++x) {
                        const double fromCentre = std::hypot(x + 0.5 - c.x, y + 0.5 - c.y);
                        // Pixels within half a pixel of the rim are exempt from the rectangle
                        // check, but still count for the ellipse check below.
                        if (fromCentre <= radius - 0.5)
                            r.pupilOutsideRect += x < eye->left || x >= eye->right || y < eye->top || y >= eye->bottom;
                        // The ellipse is centred on a whole pixel, by integer division, and
                        // measured from pixel indices. The 0.5 used for fromCentre must not be
                        // added here, or rim pixels would be judged against a shifted ellipse.
                        const double u = double(x - (eye->left + eye->right) / 2) / a;
                        const double v = double(y - (eye->top + eye->bottom) / 2) / b;
                        if (fromCentre <= radius) r.measuredOutsideEllipse += u * u + v * v > 1.0;
                    }
            }
            // Found is judged by effect, a drop in redness, and not by the rectangles. The later
            // check that `matched` is no smaller ties the two views together.
            if (now < was - 0.01) {
                ++r.found;
                r.redBefore += was;
                r.redAfter += now;
                r.redStrongest += MeanRedness(strongest, c, radius);
            }
        }
        const double sizes[] = {60, 8, 12};
        for (int k = 0; k < 3; ++k) {
            ++negatives;
            // A change in either direction counts, since an object wrongly taken for an eye need
            // not become less red on average.
            negativesChanged +=
                std::fabs(MeanRedness(after, objects[k], sizes[k]) - MeanRedness(before, objects[k], sizes[k])) > 0.01;
        }
        // Outside the corrected ellipses nothing changes.
        for (int32_t y = 0; y < after.height; ++y)
            for (int32_t x = 0; x < after.width; ++x) {
                if (std::memcmp(after.Row(y) + 3 * x, before.Row(y) + 3 * x, 6) == 0) continue;
                bool inside = false;
                // One ellipse that holds the pixel is enough, so the search stops at the first.
                for (int32_t k = 0; k < count && !inside; ++k) {
                    const VXMRect& e = rects.At(k);
                    const int32_t a = int32_t((e.right - e.left) * 1.5 + 0.5) / 2;
                    const int32_t b = int32_t((e.bottom - e.top) * 1.5 + 0.5) / 2;
                    const double u = double(x - (e.left + e.right) / 2) / a, v = double(y - (e.top + e.bottom) / 2) / b;
                    inside = u * u + v * v <= 1.0;
                }
                strayChanges += !inside;
            }
    }
    // Keeps the printed means finite when no pupil was changed; the checks below then report the
    // failure.
    const double found = r.found ? r.found : 1;
    std::printf(
        "red pupils corrected: %d of %d; mean redness %.1f -> %.1f at level 2 (%d pupils below 30), "
        "%.1f at level 3; red non-eye objects changed: %d of %d\n",
        r.found, r.pupils, r.redBefore / found, r.redAfter / found, r.below30, r.redStrongest / found, negativesChanged,
        negatives);
    // Nine in ten without rounding: of 120 pupils at least 108 must be corrected.
    EXPECT_GE(r.found * 10, r.pupils * 9);
    EXPECT_GE(r.matched, r.found);
    EXPECT_EQ(r.pupilOutsideRect, 0) << "pupil pixels outside the eye's rectangle";
    EXPECT_EQ(r.measuredOutsideEllipse, 0) << "measured pixels outside the corrected ellipse";
    EXPECT_LT(r.redAfter, 0.3 * r.redBefore) << "level 2 leaves between a fifth and a half of the redness";
    EXPECT_LT(r.redStrongest / found, 30);
    // At most one in twenty: of 180 objects no more than 9 may change.
    EXPECT_LE(negativesChanged * 20, negatives);
    EXPECT_EQ(strayChanges, 0);
}

// 8.8 pictures for the recolouring: a gray field with a red disc.
void RedDisc(VXMImage_sRAW8_8& img, int32_t w, int32_t h, int32_t cx, int32_t cy, double r) {
    img.Create(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint16_t* p = img.Row(y) + 3 * x;
            // Measured from pixel indices, so the disc is centred on pixel (cx, cy) itself, as the
            // correction's ellipses are.
            const bool red = std::hypot(x - cx, y - cy) <= r;
            // The field's channels differ slightly, 120, 110 and 100, so it carries a little
            // chroma, unlike the equal channels of Flat.
            p[0] = red ? 200 << 8 : 120 << 8;
            p[1] = red ? 40 << 8 : 110 << 8;
            p[2] = red ? 40 << 8 : 100 << 8;
        }
}

// Compares the three channels exactly, without a tolerance. Both pictures must contain (x, y), as
// nothing is checked.
bool Same(const VXMImage_sRAW8_8& a, const VXMImage_sRAW8_8& b, int32_t x, int32_t y) {
    return std::memcmp(a.Row(y) + 3 * x, b.Row(y) + 3 * x, 6) == 0;
}

void Copy(const VXMImage_sRAW8_8& from, VXMImage_sRAW8_8& to) {
    to.Create(from.width, from.height);
    for (int32_t y = 0; y < from.height; ++y) std::memcpy(to.Row(y), from.Row(y), static_cast<size_t>(from.width) * 6);
}

// Returns the code of a VXMException, or 0 when f returns normally, so the case tables can use 0
// for success. An exception of another type passes through and fails the test.
template <class F>
uint32_t CodeOf(F f) {
    try {
        f();
    } catch (const VXMException& e) {
        return e.code();
    }
    return 0;
}

TEST(VXMRedEyeCorrectionTest, EllipseOfANarrowRectangle) {
    VXMImagesRAW8_8 img, before;
    RedDisc(img, 32, 32, 10, 11, 6);
    Copy(img, before);
    VXMRedEyeParam p;
    InitRedEyeParam(p);
    // RecolourEye takes its strengths from the record, so the level has to be set first;
    // CorrectRedEyes is given the level as an argument instead.
    SetRedEyeLevel(p, 3);
    // Width 1 with eyeScale 1.5: wE = 2, a = 1; height 2 gives b = 1 around (10, 11).
    RecolourEye(img, img, VXMRect{10, 10, 11, 12}, p);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            // With a = b = 1 the ellipse holds the centre and its four direct neighbours, which is
            // what a sum of absolute offsets of at most 1 selects. The disc of radius 6 covers
            // these five pixels, so each has redness to lose.
            const bool inEllipse = std::abs(x - 10) + std::abs(y - 11) <= 1;
            EXPECT_EQ(!Same(img, before, x, y), inEllipse) << x << "," << y;
        }
    // Called directly, an empty rectangle is an error, whereas the list version further down
    // passes over it.
    EXPECT_EQ(CodeOf([&] { RecolourEye(img, img, VXMRect{10, 10, 10, 12}, p); }), 3u);
    // Width 0 fails the list's validation: skipped, nothing raised.
    VXMRectArray rects;
    rects.Append(VXMRect{10, 10, 10, 14});
    Copy(before, img);
    CorrectRedEyes(&img, &img, &rects, 1, &p, 2);
    for (int32_t x = 0; x < 32; ++x) EXPECT_TRUE(Same(img, before, x, 11));
}

TEST(VXMRedEyeCorrectionTest, CentreWeightsAndSkippedPixels) {
    VXMImagesRAW8_8 img, before;
    RedDisc(img, 40, 40, 20, 20, 5);
    // A bright neutral pixel sets maxY; a black one inside is left alone.
    uint16_t* white = img.Row(20) + 3 * 24;
    white[0] = white[1] = white[2] = 250 << 8;
    uint16_t* black = img.Row(18) + 3 * 20;
    black[0] = black[1] = black[2] = 0;
    Copy(img, before);
    VXMRedEyeParam p;
    InitRedEyeParam(p);
    const VXMRect eye{16, 16, 24, 24};  // ellipse a = b = 6 around (20, 20)
    for (uint32_t level : {2u, 3u}) {
        Copy(before, img);
        SetRedEyeLevel(p, level);
        RecolourEye(img, img, eye, p);
        // The centre: d = 0, sN = 0 (the most saturated pixel), so wY = (1 - yN) x lumaStrength.
        const double Y = 0.299 * 200 + 0.587 * 40 + 0.114 * 40, maxY = 250;
        const double wY = (1 - Y / maxY) * p.lumaStrength;
        const uint16_t* c = img.Row(20) + 3 * 20;
        const double outY = 0.299 * c[0] / 256 + 0.587 * c[1] / 256 + 0.114 * c[2] / 256;
        // The tolerance leaves room for rounding in the 8.8 results. The same brightness is
        // expected at both levels, because the formula reads lumaStrength from the record.
        EXPECT_NEAR(outY, (1 - wY) * Y, 0.6) << level;
        if (level == 3) {
            EXPECT_NEAR(c[0], c[1], 2) << "neutral at level 3";
            EXPECT_NEAR(c[1], c[2], 2);
        }
        EXPECT_TRUE(Same(img, before, 20, 18)) << "black pixels are skipped";
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                if (std::hypot((x - 20) / 6.0, (y - 20) / 6.0) > 1.0) {
                    // An assertion that stops at the first stray pixel, instead of a message for
                    // each one.
                    ASSERT_TRUE(Same(img, before, x, y)) << x << "," << y;
                }
            }
    }
}

TEST(VXMRedEyeCorrectionTest, ArgumentsAndAreas) {
    VXMImagesRAW8_8 img, before;
    RedDisc(img, 40, 40, 20, 20, 5);
    Copy(img, before);
    VXMRedEyeParam p;
    InitRedEyeParam(p);
    VXMRectArray rects;
    rects.Append(VXMRect{16, 16, 24, 24});
    // Corners in the order left, top, right, bottom. `wide` is 32 x 4, `outside` reaches x = 44 in
    // a picture 40 wide, and `swapped` is the eye in `rects` with its two corners exchanged.
    const int32_t wide[4] = {4, 18, 36, 22}, outside[4] = {30, 30, 44, 36}, swapped[4] = {24, 24, 16, 16};
    struct Case {
        const char* what;
        std::function<void()> call;
        uint32_t code;
        bool changes;
    } cases[] = {
        {"count 0", [&] { CorrectRedEyes(&img, &img, &rects, 0, &p, 2); }, 0, false},
        {"count 257", [&] { CorrectRedEyes(&img, &img, &rects, 257, &p, 2); }, 3, false},
        {"level 4", [&] { CorrectRedEyes(&img, &img, &rects, 1, &p, 4); }, 3, false},
        {"no list", [&] { CorrectRedEyes(&img, &img, nullptr, 1, &p, 2); }, 3, false},
        {"one eye", [&] { CorrectRedEyes(&img, &img, &rects, 1, &p, 2); }, 0, true},
        {"job 3, four times as wide as high", [&] { CorrectRedEyeManual(&img, &img, wide, 3); }, 0, false},
        {"job 3 outside the picture", [&] { CorrectRedEyeManual(&img, &img, outside, 3); }, 3, false},
        {"job 3 with swapped corners", [&] { CorrectRedEyeManual(&img, &img, swapped, 3); }, 0, true},
        {"job 3 level 0", [&] { CorrectRedEyeManual(&img, &img, swapped, 0); }, 3, false},
    };
    for (const Case& c : cases) {
        Copy(before, img);
        EXPECT_EQ(CodeOf(c.call), c.code) << c.what;
        // Pixel (20, 20) is the centre of both the disc and the eye, so it stands for the whole
        // picture in telling whether anything was corrected.
        EXPECT_EQ(!Same(img, before, 20, 20), c.changes) << c.what;
    }
}

TEST(VXMRedEyeCorrectionTest, BlackOrGrayEyeAreaRaisesBeforeChanging) {
    VXMRedEyeParam p;
    InitRedEyeParam(p);
    VXMRectArray rects;
    rects.Append(VXMRect{4, 4, 10, 10});    // a red eye, corrected first
    rects.Append(VXMRect{20, 20, 28, 28});  // then a black or gray area
    for (uint16_t level : {uint16_t{0}, uint16_t{128 << 8}}) {
        VXMImagesRAW8_8 img, before;
        RedDisc(img, 40, 40, 7, 7, 3);
        // The square from 16 to 31 covers the whole ellipse of the second eye, which has half-axis
        // 6 around (24, 24) and so spans 18 to 30. No coloured pixel can give it a usable
        // saturation.
        for (int32_t y = 16; y < 32; ++y)
            for (int32_t x = 16; x < 32; ++x) std::fill_n(img.Row(y) + 3 * x, 3, level);
        Copy(img, before);
        // The eyes are handled in list order and the exception leaves the loop at the second,
        // which is why the first has already been changed.
        EXPECT_EQ(CodeOf([&] { CorrectRedEyes(&img, &img, &rects, 2, &p, 2); }), 3u) << level;
        EXPECT_FALSE(Same(img, before, 7, 7)) << "the eye before stays corrected";
        for (int32_t y = 16; y < 32; ++y)
            for (int32_t x = 16; x < 32; ++x) ASSERT_TRUE(Same(img, before, x, y));
    }
}

TEST(VXMRedEyeCorrectionTest, OutOfRangeResultsAreClamped) {
    VXMImagesRAW8_8 img;
    RedDisc(img, 40, 40, 20, 20, 8);
    for (int32_t y = 12; y < 29; ++y)
        for (int32_t x = 12; x < 29; ++x) {
            uint16_t* q = img.Row(y) + 3 * x;
            // 65535 is above 65280, the 8.8 value of level 255, so the input itself starts out
            // beyond the nominal range.
            q[0] = 65535, q[1] = 0, q[2] = 0;
        }
    VXMRedEyeParam p;
    InitRedEyeParam(p);
    // Full darkening without any chroma change: pure reds leave the RGB cube below zero.
    RecolourEye(img, img, VXMRect{14, 14, 26, 26}, VXMRedEyeParam(p));
    p.lumaStrength = 1;
    p.chromaStrength = 0;
    p.distLumaExp = p.satLumaExp = p.lumaLumaExp = 60;
    RecolourEye(img, img, VXMRect{14, 14, 26, 26}, p);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40 * 3; ++x) ASSERT_LE(img.Row(y)[x], 65535);
    const uint16_t* c = img.Row(20) + 3 * 20;
    // 65280 is 255 in 8.8, so the upper clamp is at the top 8-bit level and not at the limit of
    // the 16-bit type.
    EXPECT_LE(c[0], 65280);
    EXPECT_EQ(c[1], 0) << "a negative green is clamped, not wrapped";
}

// Two red-eyed faces (four red pupils) in one photo, through the host object's process.
struct Photo {
    facegen::Picture picture{1600, 1200};
    std::vector<facegen::Face> faces;
    Photo() {
        facegen::Rng rng(7);
        facegen::DrawBackground(picture, facegen::Background::kFlat, rng);
        for (double cx : {480.0, 1120.0}) {
            facegen::Face f;
            f.cx = cx, f.cy = 560, f.size = 380, f.skin = 1, f.light = 1.0;
            f.redPupils = true;
            // At size 380 this gives a pupil radius of about 6.8 pixels.
            f.pupil = 0.018;
            facegen::DrawFace(picture, f);
            faces.push_back(f);
        }
    }
};

struct RunResult {
    // RGBA bytes, 1600 x 1200 x 4. The counts are the eyes in list A, filled by job 1, and in list
    // B, filled by job 2.
    std::vector<uint8_t> out;
    int32_t countA = 0, countB = 0;
};

// With `faces`, the run finds the drawn faces first (the tables fitted to facegen's drawings).
RunResult Process(const Photo& photo, uint32_t flash, bool redEyeOn, bool job2, bool paramsMade = true,
                  bool faces = true) {
    VXMHandle handle{nullptr, 0};
    handle.context = VXMCreate(&handle);
    if (faces) {
        handle.context->dataFile = data::VXMDataFile::Open(VXM_DATA_FILE);
        VXMEnableFaceDetection(&handle);
    }
    VXMSetFlash(&handle, flash);
    VXMSetAutoCorrection(&handle, redEyeOn ? 1 : 0, 0);
    // Parameter making is not under test; without the data file it would end soft and forget
    // the metadata, flash included. As made already, it is skipped.
    if (paramsMade) handle.context->status.rpxMode = 0;
    if (job2) VXMSetJob2(&handle, 2);
    std::vector<uint8_t> in(static_cast<size_t>(1600) * 1200 * 4);
    // The drawing is tightly packed RGB, so one running index serves both layouts. The fourth byte
    // of each pixel keeps its initial 0.
    for (size_t i = 0; i < static_cast<size_t>(1600) * 1200; ++i) std::memcpy(&in[4 * i], &photo.picture.rgb[3 * i], 3);
    RunResult r;
    // The vector must have its final size before its memory is lent to `destination`; resizing it
    // later would leave the image with a stale pointer.
    r.out.assign(in.size(), 0);
    VXMImagesRGBA8_0 source, destination;
    source.Lend(in.data(), 1600, 1200);
    destination.Lend(r.out.data(), 1600, 1200);
    VXM host;
    EXPECT_TRUE(host.Process8(&handle, &source, &destination)) << host.errorCode;
    // The counts live in the context, so they have to be read before it is destroyed.
    r.countA = handle.context->redEyeCountA;
    r.countB = handle.context->redEyeCountB;
    VXMDestroy(handle.context);
    return r;
}

TEST(VXMRedEyeProcessTest, JobOneAndJobTwoOnAPhoto) {
    const Photo photo;
    // The baseline goes through the same process with red-eye work off, so changes made by the
    // rest of the pipeline cancel out in the comparisons.
    const RunResult plain = Process(photo, 1, false, false);
    const RunResult fixed = Process(photo, 1, true, false);
    EXPECT_EQ(fixed.countA, 4);
    EXPECT_EQ(fixed.countB, 0);
    // Truncates the point to a pixel and returns a pointer into the run's own output, valid as
    // long as that result lives.
    const auto at = [](const RunResult& r, Point p) {
        return &r.out[(static_cast<size_t>(p.y) * 1600 + static_cast<size_t>(p.x)) * 4];
    };
    int64_t changedFar = 0;
    for (const facegen::Face& f : photo.faces)
        for (double side : {-1.0, 1.0}) {
            const Point c = EyeCentre(f, side);
            const uint8_t* a = at(plain, c);
            const uint8_t* b = at(fixed, c);
            EXPECT_LT(b[0] - std::max(b[1], b[2]), (a[0] - std::max(a[1], a[2])) / 2) << "less red";
            EXPECT_LT(b[0] + b[1] + b[2], a[0] + a[1] + a[2]) << "darker";
        }
    // Only the two ellipses of each face differ from the run without red-eye work.
    for (int32_t y = 0; y < 1200; ++y)
        for (int32_t x = 0; x < 1600; ++x) {
            bool nearEye = false;
            for (const facegen::Face& f : photo.faces)
                for (double side : {-1.0, 1.0}) {
                    const Point c = EyeCentre(f, side);
                    // The corrected ellipse is 1.5 times the eye's rectangle, and 2 pixels are
                    // added for rounding: about 12.3 pixels here.
                    nearEye |= std::hypot(x - c.x, y - c.y) < 1.5 * f.pupil * f.size + 2;
                }
            const size_t i = (static_cast<size_t>(y) * 1600 + x) * 4;
            if (!nearEye && std::memcmp(&plain.out[i], &fixed.out[i], 3) != 0) ++changedFar;
        }
    EXPECT_EQ(changedFar, 0);

    // Without a found face nothing is searched: the red pupils stay as they are.
    const RunResult faceless = Process(photo, 1, true, true, true, false);
    EXPECT_EQ(faceless.countA, 0);
    EXPECT_EQ(faceless.countB, 0);
    // Compared with a second run without faces and not with `plain`, since finding faces may
    // influence other parts of the output.
    EXPECT_EQ(faceless.out, Process(photo, 1, false, false, true, false).out);

    const RunResult noFlash = Process(photo, 0, true, false);
    EXPECT_EQ(noFlash.countA, 0);
    // The baseline was run with the flash set, so this equality also shows that the flash flag
    // alone changes no pixel.
    EXPECT_EQ(noFlash.out, plain.out);
    // Parameter making that ends soft forgets the metadata: a flash no longer given has not fired.
    const RunResult forgotten = Process(photo, 0, true, false, false);
    EXPECT_EQ(forgotten.countA, 0);

    // Job 2 in the same run takes over: list B is detected and corrected, list A is not.
    const RunResult both = Process(photo, 1, true, true);
    EXPECT_EQ(both.countA, 0);
    EXPECT_EQ(both.countB, 4);
    EXPECT_NE(both.out, plain.out);
}

}  // namespace
}  // namespace vxm
