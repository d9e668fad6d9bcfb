// Scene analysis: the shares, grid, moments and face tones on small drawn pictures, and the two
// integer functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/vxm_scene.h"

namespace vxm {
namespace {

// Set changes only the RGB side, so Convert has to run after the last Set; otherwise the YCbCr
// figures would describe an older drawing.
struct Pictures {
    VXMImageRGB24 rgb;
    VXMImageYCC24 ycc;
    Pictures(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
        rgb.Create(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) Set(x, y, r, g, b);
    }
    void Set(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = rgb.Row(y) + 3 * x;
        p[0] = r, p[1] = g, p[2] = b;
    }
    void Convert() { ConvertRGBToYCC(rgb, ycc); }
};

// Setting the face-detection size to the picture's own size scales face corners by one, so tests
// can compare stored corners with the numbers they passed in.
void Analyse(Pictures& p, VXMContext& c, VXMFaceArray& faces) {
    p.Convert();
    c.faceImageWidth = p.rgb.width;
    c.faceImageHeight = p.rgb.height;
    SceneAnalysis(&p.rgb, &p.ycc, &c, faces);
}

TEST(VXMScene, OneGrayValueIsAllNeutralAndFailsTheLevels) {
    VXMContext c;
    Pictures p(60, 40, 90, 90, 90);
    VXMFaceArray none;
    Analyse(p, c, none);
    EXPECT_EQ(c.sceneStats.neutralShare, 100);
    EXPECT_EQ(c.sceneStats.redShare + c.sceneStats.greenShare + c.sceneStats.blueShare, 0);
    EXPECT_EQ(c.sceneStats.whole.highlightY, c.sceneStats.whole.shadowY);
    EXPECT_EQ(c.rpx.valid, 0) << "highlight not above shadow raises 10, absorbed";
}

// One percent of the 10,000 pixels is 100. At a count of 101 the neutral share is 9899 / 100,
// truncated to 98, and the red share is 1, so the two need not add up to 100.
TEST(VXMScene, SharesCountOnlyClearColours) {
    struct Row {
        const char* what;
        int32_t count;  // pixels of the colour in 100 x 100 on black and white halves
        uint8_t r, g, b;
        int16_t neutral, red;
    };
    // The rest of the picture is split between (0, 0, 0) and (255, 255, 255), both neutral.
    const Row rows[] = {
        {"(100, 100, 120) counts for nothing", 5000, 100, 100, 120, 50, 0},
        {"(200, 120, 40) counts for red", 5000, 200, 120, 40, 50, 50},
        {"exactly 1 % is stored as 0", 100, 200, 120, 40, 99, 0},
        {"just over 1 % is kept", 101, 200, 120, 40, 98, 1},
    };
    for (const Row& r : rows) {
        VXMContext c;
        Pictures p(100, 100, 0, 0, 0);
        // The first r.count pixels take the colour and the rest alternate black and white by the
        // parity of i. These extremes keep the highlight above the shadow, so the record stays
        // valid.
        for (int32_t i = 0; i < 10000; ++i) {
            const int32_t x = i % 100, y = i / 100;
            if (i < r.count)
                p.Set(x, y, r.r, r.g, r.b);
            else if (i % 2)
                p.Set(x, y, 255, 255, 255);
        }
        VXMFaceArray none;
        Analyse(p, c, none);
        EXPECT_EQ(c.sceneStats.neutralShare, r.neutral) << r.what;
        EXPECT_EQ(c.sceneStats.redShare, r.red) << r.what;
        EXPECT_EQ(c.sceneStats.greenShare + c.sceneStats.blueShare, 0) << r.what;
        EXPECT_EQ(c.rpx.valid, 1) << r.what;
        EXPECT_EQ(c.sceneStats.faceCount, 0) << r.what;
    }
}

// 644 / 6 is 107 with 2 left over, so the last cell starts at 5 x 107 = 535 and is 109 wide.
TEST(VXMScene, TheLastCellTakesTheRemainder) {
    for (int32_t col = 0; col < 5; ++col) EXPECT_EQ(GridSpan(644, 6, col).length, 107);
    EXPECT_EQ(GridSpan(644, 6, 5).start, 535);
    EXPECT_EQ(GridSpan(644, 6, 5).length, 109);

    // Each cell's own statistics: the last column alone is red.
    VXMContext c;
    Pictures p(644, 60, 20, 20, 20);
    // Red begins exactly at the last cell's first column. One column of drift would show: the
    // neighbour's mean would become (106 x 20 + 240) / 107 = 22, or the last cell's minimum would
    // fall to 20.
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 535; x < 644; ++x) p.Set(x, y, 240, 30, 30);
    VXMFaceArray none;
    Analyse(p, c, none);
    for (int32_t row = 0; row < 6; ++row) {
        EXPECT_EQ(c.sceneStats.cells[6 * row + 4].groups[0].mean, 20);
        EXPECT_EQ(c.sceneStats.cells[6 * row + 5].groups[0].mean, 240);
        EXPECT_EQ(c.sceneStats.cells[6 * row + 5].groups[0].min, 240);
    }
    EXPECT_EQ(c.sceneStats.width, 644);
    // Every pixel twice in the cube, over the two levels.
    uint64_t cube = 0;
    for (uint32_t v : c.sceneStats.colourCube) cube += v;
    EXPECT_EQ(cube, 2u * 644 * 60);
}

// The corners run top left, top right, bottom left, bottom right, the P0 to P3 order of
// PointInQuad, and not a walk round the outline.
VXMFacePosition Face(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    VXMFacePosition f = VXMFacePosition::NewRecord();
    f.corners = {{{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}};
    return f;
}

// The first face covers exactly the drawn patch, 10 to 49 inclusive, so its tone must equal the
// patch's converted colour. The third lies on a background that is not black, so a mean of 0 there
// shows that it was not measured. Stored corners are flat x, y pairs: index 6 is the x of P3.
TEST(VXMScene, AnEmptyFaceEndsTheFaceLoop) {
    VXMContext c;
    Pictures p(120, 90, 30, 60, 90);
    for (int32_t y = 10; y < 50; ++y)
        for (int32_t x = 10; x < 50; ++x) p.Set(x, y, 220, 170, 140);
    VXMFaceArray faces;
    faces.Append(Face(10, 10, 49, 49));
    faces.Append(Face(60, 10, 20, 50));  // mirrored: no pixel passes its edges
    faces.Append(Face(70, 60, 100, 85));
    Analyse(p, c, faces);
    const VXMSceneStats& s = c.sceneStats;
    EXPECT_EQ(s.faceCount, 3);
    const VXMYcc skin = RgbToYcc(220, 170, 140);
    EXPECT_EQ(s.faces[0].weight, 100);
    EXPECT_EQ(s.faces[0].meanY, skin.y);
    EXPECT_EQ(s.faces[0].maxCr, skin.cr - 128);
    EXPECT_EQ(s.faces[0].corners[6], 49);
    EXPECT_EQ(s.faces[1].meanY, 0);
    EXPECT_EQ(s.faces[1].minY, 0);
    EXPECT_EQ(s.faces[2].corners[0], 70) << "the corners are copied before the loop";
    EXPECT_EQ(s.faces[2].meanY, 0) << "the loop ended at the empty face";

    // Without a face-detection picture the corners cannot be scaled: no faces.
    VXMContext d;
    p.Convert();
    SceneAnalysis(&p.rgb, &p.ycc, &d, faces);
    EXPECT_EQ(d.sceneStats.faceCount, 0);
    EXPECT_EQ(d.rpx.valid, 1);
}

TEST(VXMScene, IntegerAnglesAndRoots) {
    EXPECT_EQ(HueAngleDeg(0, 5), 90);
    EXPECT_EQ(HueAngleDeg(-3, 0), 180);
    EXPECT_EQ(HueAngleDeg(10, -10), 315);
    EXPECT_EQ(HueAngleDeg(0, 0), 0);
    EXPECT_EQ(HueAngleDeg(0, -1), 270);
    EXPECT_EQ(HueAngleDeg(1, 1), 45);
    EXPECT_EQ(HueAngleDeg(64, 9), 8);  // q = 0, f = 9
    EXPECT_EQ(HueAngleDeg(-1, -1), 225);
    EXPECT_EQ(DecimalSqrt(2), 1);
    EXPECT_EQ(DecimalSqrt(3), 2);
    EXPECT_EQ(DecimalSqrt(32768), 181);
    EXPECT_EQ(DecimalSqrt(0), 0);
    EXPECT_EQ(DecimalSqrt(-4), 0);
    // 6 and 7 lie on either side of 2.5 squared. 2147395600 is 46340 squared, and the largest
    // int32_t has to round up to 46341.
    for (int32_t x : {1, 6, 7, 99, 100, 2025, 65535, 1000000, 2147395600, 2147483647})
        EXPECT_EQ(DecimalSqrt(x), static_cast<int32_t>(std::floor(std::sqrt(static_cast<double>(x)) + 0.5))) << x;
    // Within a degree of the true angle everywhere the chroma mode looks.
    for (int32_t x = -128; x < 128; x += 7)
        for (int32_t y = -128; y < 128; y += 5) {
            if (x == 0 && y == 0) continue;
            double a = std::atan2(y, x) * 180 / 3.14159265358979323846;
            if (a < 0) a += 360;
            const int32_t h = HueAngleDeg(x, y);
            // The difference is taken both ways round the circle, so 359 against 0.5 counts as 1.5
            // degrees and not as 358.5.
            EXPECT_LT(std::min(std::fabs(h - a), 360 - std::fabs(h - a)), 2.0) << x << ", " << y;
        }
}

TEST(VXMScene, MomentsOfHugeCountsStayDefined) {
    std::vector<uint32_t> h(256, 0);
    h[255] = 1u << 31;
    const VXMHistMoments m = HistogramMoments(h.data(), 256, int64_t{1} << 31);
    EXPECT_EQ(m.mean, 255);
    EXPECT_EQ(m.max, 255);
    EXPECT_EQ(m.min, 255);
    EXPECT_EQ(m.variance, 0);
    h[0] = 1u << 31;
    // Equal piles at 0 and 255 have the mean 127.5, kept as 127, and the variance is taken about
    // that truncated mean.
    const VXMHistMoments two = HistogramMoments(h.data(), 256, int64_t{1} << 32);
    EXPECT_EQ(two.mean, 127);
    EXPECT_EQ(two.min, 0);
    EXPECT_EQ(two.variance, 16256);  // (127^2 + 128^2) / 2, truncated
    const VXMLevels lv = HighlightShadow(h.data(), int64_t{1} << 32);
    EXPECT_EQ(lv.highlight, 255);
    EXPECT_EQ(lv.shadow, 0);
    // Wrapped sums read as huge counts: the sum runs in 64 bits and the variance saturates.
    std::vector<uint32_t> sums(256, 0xFFFFFF80u);
    // A pixel count of 3 is far below the histogram's own total, which drives the quotient past
    // the int32_t range.
    const VXMHistMoments s = HistogramMoments(sums.data(), 256, 3);
    EXPECT_EQ(s.variance, 2147483647);
    EXPECT_EQ(HistogramMoments(sums.data(), 256, 0).mean, 0);
}

// A null picture or context throws to the caller, unlike the soft failure of the single gray
// value, which only clears the record's validity.
TEST(VXMScene, MissingPicturesRaise3) {
    VXMContext c;
    VXMFaceArray none;
    EXPECT_THROW(SceneAnalysis(nullptr, nullptr, &c, none), VXMException);
    Pictures p(8, 8, 1, 2, 3);
    p.Convert();
    EXPECT_THROW(SceneAnalysis(&p.rgb, &p.ycc, nullptr, none), VXMException);
}

}  // namespace
}  // namespace vxm
