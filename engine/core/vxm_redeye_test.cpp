// Red-eye detection and correction: drawn blobs for the tracing limits, facegen portraits for
// the figures, and the host object's process for jobs 1 and 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/vxm_api.h"
#include "engine/core/vxm_pipeline.h"
#include "engine/core/vxm_redeye.h"
#include "engine/facegen/facegen.h"

namespace vxm {
namespace {

constexpr double kEyeU = 0.19, kEyeV = -0.21;  // facegen's eye centres in face units

void ToRgb24(const facegen::Picture& p, VXMImageRGB24& out) {
    out.Create(p.width, p.height);
    for (int32_t y = 0; y < p.height; ++y)
        std::memcpy(out.Row(y), p.at(0, y), static_cast<size_t>(p.width) * 3);
}

void To88(const facegen::Picture& p, VXMImage_sRAW8_8& out) {
    out.Create(p.width, p.height);
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width * 3; ++x)
            out.Row(y)[x] = static_cast<uint16_t>(p.rgb[(static_cast<size_t>(y) * p.width) * 3 + x] << 8);
}

struct Point {
    double x, y;
};

Point EyeCentre(const facegen::Face& f, double side) {
    const double t = f.angle * 3.14159265358979323846 / 180.0;
    const double u = side * kEyeU, v = kEyeV;
    return {f.cx + f.size * (u * std::cos(t) - v * std::sin(t)), f.cy + f.size * (u * std::sin(t) + v * std::cos(t))};
}

// Mean R - max(G, B) over the pixels within r of (x, y), in 8-bit levels.
double MeanRedness(const VXMImage_sRAW8_8& img, Point c, double r) {
    double sum = 0;
    int n = 0;
    for (int32_t y = int32_t(c.y - r); y <= int32_t(c.y + r) + 1; ++y)
        for (int32_t x = int32_t(c.x - r); x <= int32_t(c.x + r) + 1; ++x) {
            if (x < 0 || y < 0 || x >= img.width || y >= img.height || std::hypot(x + 0.5 - c.x, y + 0.5 - c.y) > r)
                continue;
            const uint16_t* p = img.Row(y) + 3 * x;
            sum += (p[0] - std::max(p[1], p[2])) / 256.0;
            ++n;
        }
    return n ? sum / n : 0;
}

// A gray picture of w x h with red discs (radius, centre) drawn in.
void Flat(VXMImageRGB24& img, int32_t w, int32_t h, uint8_t level = 128) {
    img.Create(w, h);
    for (int32_t y = 0; y < h; ++y)
        std::memset(img.Row(y), level, static_cast<size_t>(w) * 3);
}

void Fill(VXMImageRGB24& img, int32_t x0, int32_t y0, int32_t x1, int32_t y1, facegen::Rgb c) {
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            uint8_t* p = img.Row(y) + 3 * x;
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
}

VXMRedEyeParam Loose() {
    VXMRedEyeParam p;
    InitRedEyeParam(p);
    p.aspectMin = p.fillMin = p.perimeterRatioMin = 0;
    p.relativeSizeMin = 0;
    return p;
}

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
    EXPECT_EQ(cyan.hue, 180);
    EXPECT_EQ(gray.saturation, 0);
    EXPECT_EQ(gray.hue, 0);
    // Each term truncates on its own: 60 * 10 / 30 - 60 * 20 / 30 = 20 - 40, plus 360.
    EXPECT_EQ(RgbToHsvInt(40, 10, 20).hue, 340);
    EXPECT_EQ(RgbToHsvPercent(255, 0, 0).saturation, 100);
    EXPECT_EQ(RgbToHsvPercent(128, 128, 128).value, 50);

    VXMRedEyeParam a, b;
    InitRedEyeParamForAuto(a);
    InitRedEyeParam(b);
    EXPECT_EQ(std::count(a.testOn, a.testOn + kRedEyeTests, 1), kRedEyeTests);
    EXPECT_EQ(a.redSatMin, 29);
    EXPECT_EQ(b.redSatMin, 34);
    EXPECT_EQ(a.redStepMin, 0);
    EXPECT_EQ(b.redStepMin, 5);
    EXPECT_DOUBLE_EQ(a.pairDistanceMax, 13.2);
    EXPECT_EQ(a.distChromaExp, 3);
    EXPECT_DOUBLE_EQ(b.eyeScale, 1.5);
}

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
        Flat(img, 200, 100);
        Fill(img, c.x0, c.y0, c.x1, c.y1, {220, 30, 30});
        EXPECT_EQ(Trace(img, loose).size(), c.found) << c.what;
    }
    // Without the direction test the long strip is kept: it is the test that drops it.
    VXMRedEyeParam noDirection = loose;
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
    int32_t count = -1;
    VXMFaceArray faces;
    VXMRedEyeParam param;
    DetectRedEyes(&img, &results, &count, &faces, &param, false);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(param.redSatMin, 34) << "the record is reset to the job's set";
    uint32_t code = 0;
    try {
        DetectRedEyes(&img, &results, &count, nullptr, &param, false);
    } catch (const VXMException& e) {
        code = e.code();
    }
    EXPECT_EQ(code, 3u);
}

TEST(VXMRedEyeTest, ManyBlobsKeepTheFirst5000) {
    VXMImageRGB24 img;
    Flat(img, 1000, 700);
    for (int32_t y = 4; y + 4 < 700; y += 6)
        for (int32_t x = 4; x + 4 < 1000; x += 6)
            Fill(img, x, y, x + 3, y + 3, {220, 30, 30});
    VXMRedEyeParam p = Loose();
    const std::vector<VXMRect> c = Trace(img, p);
    ASSERT_EQ(c.size(), 5000u);
    EXPECT_EQ(c[0].left, 4);
    EXPECT_EQ(c[0].top, 4);
    EXPECT_EQ(c[4999].top, 4 + 6 * (4999 / 166)) << "in scan order";
}

TEST(VXMRedEyeTest, NestedAndPairing) {
    // A small blob 2 eye widths from a larger one goes; two equal ones stay.
    std::vector<VXMRect> c = {{100, 100, 120, 120}, {140, 100, 146, 106}, {300, 100, 320, 120}};
    RemoveNestedCandidates(c);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[1].left, 300);

    VXMRedEyeParam p;
    InitRedEyeParamForAuto(p);
    std::vector<VXMRect> eyes = {{100, 100, 120, 120}, {200, 100, 220, 120}};
    std::vector<RedEyeFeatures> f(2, RedEyeFeatures{});
    KeepPairedCandidates(p, eyes, f);
    EXPECT_EQ(eyes.size(), 2u) << "5 eye widths apart";
    std::vector<VXMRect> lone = {{100, 100, 120, 120}};
    std::vector<RedEyeFeatures> g(1, RedEyeFeatures{});
    KeepPairedCandidates(p, lone, g);
    EXPECT_TRUE(lone.empty());
    std::vector<VXMRect> far = {{100, 100, 120, 120}, {400, 100, 420, 120}};
    KeepPairedCandidates(p, far, f);
    EXPECT_TRUE(far.empty()) << "15 eye widths apart";
}

struct PortraitResult {
    int pupils = 0, found = 0, below30 = 0;
    double redBefore = 0, redAfter = 0;
};

// Detection and correction of job 1 on one seeded portrait, with red negatives drawn beside it.
TEST(VXMRedEyeTest, FacegenFigures) {
    PortraitResult r;
    int negatives = 0, negativesChanged = 0;
    int64_t strayChanges = 0;
    for (int i = 0; i < 60; ++i) {
        const double pupil = 4 + 20.0 * i / 59;
        const double angle = ((i * 7) % 41) - 20.0;
        facegen::Scene s = facegen::RedEyePortrait(1000 + i, 1600, 1200, pupil, angle);
        // A red ball and red buttons away from the face.
        const Point objects[] = {{120, 1080}, {1480, 1080}, {1480, 120}};
        facegen::DrawRoundObject(s.picture, objects[0].x, objects[0].y, 60, {200, 30, 35});
        facegen::DrawRoundObject(s.picture, objects[1].x, objects[1].y, 8, {210, 25, 30});
        facegen::DrawRoundObject(s.picture, objects[2].x, objects[2].y, 12, {205, 30, 30});
        VXMImageRGB24 work;
        ToRgb24(s.picture, work);
        VXMImagesRAW8_8 before, after;
        To88(s.picture, before);
        To88(s.picture, after);
        VXMRectArray rects;
        int32_t count = 0;
        VXMFaceArray faces;
        VXMRedEyeParam param;
        DetectRedEyes(&work, &rects, &count, &faces, &param, true);
        CorrectRedEyes(&after, &after, &rects, count, &param, 2);

        const facegen::Face& f = s.faces[0];
        for (double side : {-1.0, 1.0}) {
            const Point c = EyeCentre(f, side);
            const double radius = f.pupil * f.size;
            ++r.pupils;
            const double was = MeanRedness(before, c, radius), now = MeanRedness(after, c, radius);
            EXPECT_GT(was, 100) << i;
            r.below30 += now < 30;
            if (now < was - 0.01) {
                ++r.found;
                r.redBefore += was;
                r.redAfter += now;
            }
        }
        const double sizes[] = {60, 8, 12};
        for (int k = 0; k < 3; ++k) {
            ++negatives;
            negativesChanged += std::fabs(MeanRedness(after, objects[k], sizes[k]) -
                                          MeanRedness(before, objects[k], sizes[k])) > 0.01;
        }
        // Outside the corrected ellipses nothing changes.
        for (int32_t y = 0; y < after.height; ++y)
            for (int32_t x = 0; x < after.width; ++x) {
                bool inside = false;
                for (int32_t k = 0; k < count && !inside; ++k) {
                    const VXMRect& e = rects.At(k);
                    const int32_t a = int32_t((e.right - e.left) * 1.5 + 0.5) / 2;
                    const int32_t b = int32_t((e.bottom - e.top) * 1.5 + 0.5) / 2;
                    const double u = double(x - (e.left + e.right) / 2) / a, v = double(y - (e.top + e.bottom) / 2) / b;
                    inside = u * u + v * v <= 1.0;
                }
                if (!inside && std::memcmp(after.Row(y) + 3 * x, before.Row(y) + 3 * x, 6) != 0)
                    ++strayChanges;
            }
    }
    std::printf("red pupils corrected: %d of %d (mean redness %.1f -> %.1f; below 30: %d); red non-eye objects "
                "changed: %d of %d\n",
                r.found, r.pupils, r.found ? r.redBefore / r.found : 0.0, r.found ? r.redAfter / r.found : 0.0,
                r.below30, negativesChanged, negatives);
    // What these drawn portraits reach: close to half of the pupils (the small and middle sizes) are found and lose
    // more than half of their redness at level 2; the largest pupils fail the inner edge density.
    EXPECT_GE(r.found * 5, r.pupils * 2);
    EXPECT_LT(r.redAfter, 0.5 * r.redBefore);
    EXPECT_LE(negativesChanged * 20, negatives);
    EXPECT_EQ(strayChanges, 0);
}

}  // namespace
}  // namespace vxm
