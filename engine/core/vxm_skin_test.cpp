// Skin smoothing of faces (job 4) and caller quadrangles (job 5) on drawn skin patches, with the
// data file's skin-hue window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/vxm_modules.h"
#include "engine/core/vxm_redeye.h"
#include "engine/core/vxm_skin.h"
#include "engine/data/vxm_data.h"
#include "engine/facegen/facegen.h"

namespace vxm {
namespace {

// The fixture gives each test a context with the data file open and the skin-hue window taken from
// it. VXMSkinHue holds spans, which own nothing, so the context is a member beside it and is
// declared first, to be destroyed last.
class VXMSkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        context.dataFile = data::VXMDataFile::Open(VXM_DATA_FILE);
        // Needs the data file opened above: SkinHueOf raises 10 when the tables are missing.
        hue = SkinHueOf(context);
    }

    // A w x h picture of one colour, with seeded noise of +-noise levels per channel.
    static void Patch(VXMImagesRAW8_8& img, int32_t w, int32_t h, facegen::Rgb c, int noise, uint64_t seed = 1) {
        // The generator starts from the seed on each call and is drawn row by row, channel by
        // channel, so the same arguments give the same picture again.
        facegen::Rng rng(seed);
        img.Create(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint16_t* p = img.Row(y) + 3 * x;
                const int v[3] = {c.r, c.g, c.b};
                for (int ch = 0; ch < 3; ++ch) {
                    // With noise 12 the draw is one of 25 values, shifted to -12..12. Noise 0
                    // draws nothing and gives a flat patch.
                    const int n = noise ? rng.below(2 * noise + 1) - noise : 0;
                    // A level goes into the high byte, so 255 becomes 65280 and the low byte stays
                    // 0. The clamp must come before the shift: 260 << 8 is 66560, which would wrap
                    // to 1024 in 16 bits.
                    p[ch] = static_cast<uint16_t>(std::clamp(v[ch] + n, 0, 255) << 8);
                }
            }
    }
    static void Copy(const VXMImage_sRAW8_8& from, VXMImagesRAW8_8& to) {
        to.Create(from.width, from.height);
        // Six bytes a pixel are three 16-bit samples. Going through Row for each line leaves out
        // whatever may lie between rows.
        for (int32_t y = 0; y < from.height; ++y)
            std::memcpy(to.Row(y), from.Row(y), static_cast<size_t>(from.width) * 6);
    }
    // Walks the size of a, so b must be at least as large; a difference in size is not itself
    // reported.
    static bool Equal(const VXMImage_sRAW8_8& a, const VXMImage_sRAW8_8& b) {
        for (int32_t y = 0; y < a.height; ++y)
            if (std::memcmp(a.Row(y), b.Row(y), static_cast<size_t>(a.width) * 6) != 0) return false;
        return true;
    }
    static VXMQuadrangle Square(int32_t x0, int32_t y0, int32_t side) {
        // Corners go top left, top right, bottom left, bottom right: row by row, not round the
        // outline.
        return {{{x0, y0}, {x0 + side, y0}, {x0, y0 + side}, {x0 + side, y0 + side}}};
    }
    static void Faces(VXMFaceArray& list, std::initializer_list<VXMQuadrangle> quads) {
        for (const VXMQuadrangle& q : quads) list.Append(VXMFacePosition{q, {0, 0, 0, 0, 0, 0}, 0});
    }
    // Mean local variance of the high bytes of channel 0 over 3 x 3 windows inside a box.
    static double LocalVariance(const VXMImage_sRAW8_8& img, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        double sum = 0;
        int n = 0;
        // Window centres stay one pixel inside the box, so no window reads beyond it. Box 80..120
        // has centres 81..118 each way, 1,444 windows. A box narrower than 3 would leave n at 0
        // and divide by it.
        for (int32_t y = y0 + 1; y + 1 < y1; ++y)
            for (int32_t x = x0 + 1; x + 1 < x1; ++x) {
                double m = 0, m2 = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const double v = img.Row(y + dy)[3 * (x + dx)] / 256.0;
                        m += v, m2 += v * v;
                    }
                // Variance as the mean of the squares less the square of the mean, over the nine
                // samples.
                sum += m2 / 9 - (m / 9) * (m / 9);
                ++n;
            }
        return sum / n;
    }

    VXMContext context;
    VXMSkinHue hue;
    const facegen::Rgb skin = facegen::SkinTone(1);
};

TEST_F(VXMSkinTest, WindowAndRotatedHue) {
    // The rotation adds 180 and wraps at 360, which keeps reds on both sides of hue 0 together:
    // 179 gives 359 and 180 gives 0.
    EXPECT_EQ(RotatedHue(0), 180);
    EXPECT_EQ(RotatedHue(179), 359);
    EXPECT_EQ(RotatedHue(180), 0);
    const VXMHsv s = RgbToHsvInt(skin.r, skin.g, skin.b);
    EXPECT_TRUE(hue.Passes(RotatedHue(s.hue), s.saturation)) << "facegen's skin is skin";
    const VXMHsv b = RgbToHsvInt(40, 80, 200);
    EXPECT_FALSE(hue.Passes(RotatedHue(b.hue), b.saturation));
    // The angle is the direction from the first corner to the second with y pointing down: (10, 0)
    // to (10, 10) is a quarter turn, (10, 0) to (0, 0) a half turn.
    EXPECT_NEAR(QuadAngle(Square(0, 0, 10)), 0.0, 1e-12);
    EXPECT_NEAR(QuadAngle({{{10, 0}, {10, 10}, {0, 0}, {0, 10}}}), std::acos(-1) / 2, 1e-12);
    EXPECT_NEAR(QuadAngle({{{10, 0}, {0, 0}, {10, 10}, {0, 10}}}), std::acos(-1), 1e-12);
}

TEST_F(VXMSkinTest, NoSkinNoChange) {
    VXMImagesRAW8_8 img, out;
    Patch(img, 200, 200, {40, 80, 200}, 12);
    VXMFaceArray faces;
    Faces(faces, {Square(50, 50, 100)});
    // Level 10 is the strongest, so a pixel wrongly taken for skin would show most clearly here.
    SmoothSkinRegions(img, out, faces, 10, hue);
    EXPECT_TRUE(Equal(img, out));
}

TEST_F(VXMSkinTest, BlendShareByLevel) {
    // Flat skin with one brighter pixel at the centre: its target is close to the skin colour.
    for (const auto& [level, divisor] : {std::pair{10u, 380.0}, std::pair{1u, 900.0}}) {
        VXMImagesRAW8_8 img, out;
        Patch(img, 200, 200, skin, 0);
        uint16_t* c = img.Row(100) + 3 * 100;
        // Red alone is raised, by 20 levels; green and blue stay at the skin colour.
        c[0] = static_cast<uint16_t>((skin.r + 20) << 8);
        VXMFaceArray faces;
        Faces(faces, {Square(50, 50, 100)});
        SmoothSkinRegions(img, out, faces, level, hue);
        // Index 300 is the red sample of x = 100, and the division by 256 brings it back to
        // levels.
        const double o = skin.r + 20, moved = o - out.Row(100)[300] / 256.0;
        // At level 10 the pixel may move by at most 20 x 255 / 380 = 13.4 levels, at level 1 by 20
        // x 255 / 900 = 5.7. The lower bound allows a tenth less, as the target is not exactly the
        // skin colour.
        EXPECT_LE(moved, 20 * 255 / divisor + 0.01) << level;
        EXPECT_GE(moved, 0.9 * 20 * 255 / divisor) << level;
    }
}

TEST_F(VXMSkinTest, StrengthInsideAndOutsideTheEllipse) {
    VXMImagesRAW8_8 img;
    Patch(img, 200, 200, skin, 0);
    const VXMQuadrangle q = Square(50, 50, 100);  // a = 75 across, b = 100 down, centre (100, 100)
    SkinColourModel model;
    BuildSkinColourModel(model, img, q, hue);
    const VXMModelColour mc = ModelColourAt(model, 100, 100);
    // On a flat patch the halves have equal means, so the planes have no slope and the model gives
    // the input colour back exactly.
    EXPECT_EQ(mc.c[0], skin.r);
    EXPECT_EQ(mc.c[2], skin.b);
    EXPECT_TRUE(IsModelSkin(model, img, 120, 90, hue));
    VXMImageY8 mask;
    mask.Create(200, 200);
    // BuildSkinMask raises values only, so whatever the mask held before would survive; it has to
    // start at 0.
    for (int32_t y = 0; y < 200; ++y) std::memset(mask.Row(y), 0, 200);
    BuildSkinMask(img, q, model, mask, hue);
    for (int32_t x : {100, 130, 155})  // r <= 0.8 x 75 = 60
        EXPECT_EQ(mask.Row(100)[x], 255) << x;
    // At r = rho the pixel is rejected; the flood stops there, so beyond it nothing is reached.
    EXPECT_LT(mask.Row(100)[175], 255 / 4) << "the edge, r = rho";
    EXPECT_EQ(mask.Row(100)[180], 0);
    EXPECT_EQ(mask.Row(100)[199], 0);
    EXPECT_EQ(mask.Row(2)[100], 25) << "r = 98 of rho = b = 100: 255 - 255 x 18 / 20, truncated";
}

TEST_F(VXMSkinTest, OverlappingFacesBuildOnEachOther) {
    VXMImagesRAW8_8 img, once, twice;
    Patch(img, 200, 200, skin, 16);
    VXMFaceArray one, two;
    Faces(one, {Square(50, 50, 100)});
    Faces(two, {Square(50, 50, 100), Square(60, 60, 90)});
    SmoothSkinRegions(img, once, one, 10, hue);
    SmoothSkinRegions(img, twice, two, 10, hue);
    // Both ellipses cover the measured box. The second face works on the first one's result, so
    // the noise there must fall by more than a further tenth.
    EXPECT_LT(LocalVariance(twice, 80, 80, 120, 120), 0.9 * LocalVariance(once, 80, 80, 120, 120));
}

TEST_F(VXMSkinTest, SamplesAreClamped) {
    VXMImagesRAW8_8 img, out;
    Patch(img, 120, 120, {250, 190, 150}, 0);
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 120; ++x)
            img.Row(y)[3 * x] = 65535;  // above 255.0: the blend brings it below, but not under 65280
    VXMFaceArray faces;
    Faces(faces, {Square(20, 20, 80)});
    SmoothSkinRegions(img, out, faces, 1, hue);
    // Index 180 is the red sample of x = 60, at the centre of the square. 65280 is 255 << 8, the
    // largest value a blended sample may take.
    EXPECT_EQ(out.Row(60)[180], 65280);
    EXPECT_EQ(out.Row(0)[0], 65535) << "outside the region box";
}

TEST_F(VXMSkinTest, JobsFourAndFiveOnNoisySkin) {
    VXMImagesRAW8_8 before;
    Patch(before, 240, 200, skin, 14, 9);
    const VXMQuadrangle q = Square(80, 60, 80);  // region box: centre (120, 100) +- 80
    VXMImagesRAW8_8 job4, job5;
    Copy(before, job4);
    Copy(before, job5);
    VXMFaceArray faces;
    Faces(faces, {q});
    // Both calls correct their picture in place, hence the two copies of the same noisy patch.
    CorrectFaceRegions(context, job4, faces, 6);
    CorrectRegion(context, job5, q, 6);
    for (const VXMImagesRAW8_8* img : {&job4, &job5}) {
        EXPECT_LT(LocalVariance(*img, 100, 80, 140, 120), 0.8 * LocalVariance(before, 100, 80, 140, 120));
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 240; ++x) {
                if (x >= 40 && x < 200 && y >= 20) continue;
                ASSERT_EQ(std::memcmp(img->Row(y) + 3 * x, before.Row(y) + 3 * x, 6), 0) << x << "," << y;
            }
    }
    EXPECT_TRUE(Equal(job4, job5)) << "one face and one quadrangle are the same correction";

    // An empty list or no data file: unchanged, no error. A bad level or quadrangle: 3.
    VXMImagesRAW8_8 img;
    Copy(before, img);
    VXMFaceArray none;
    CorrectFaceRegions(context, img, none, 6);
    EXPECT_TRUE(Equal(img, before));
    // Without a data file there is no hue window to work with, and the job leaves the picture as
    // it is.
    VXMContext bare;
    CorrectRegion(bare, img, q, 6);
    EXPECT_TRUE(Equal(img, before));
    // Turns a raised VXMException into its code, and a normal return into 0. Other exception types
    // pass through and fail the test.
    const auto code = [](auto f) {
        try {
            f();
        } catch (const VXMException& e) {
            return e.code();
        }
        return 0u;
    };
    EXPECT_EQ(code([&] { CorrectFaceRegions(context, img, faces, 11); }), 3u);
    // This square reaches to (280, 230), beyond the 240 x 200 picture.
    EXPECT_EQ(code([&] { CorrectRegion(context, img, Square(200, 150, 80), 6); }), 3u);
    EXPECT_EQ(code([&] { CorrectRegion(context, img, q, 0); }), 3u);
    // The refused calls all ran on img, so this one comparison shows that none of them wrote a
    // pixel.
    EXPECT_TRUE(Equal(img, before));
}

TEST_F(VXMSkinTest, OnePixelWideRegionBox) {
    VXMImagesRAW8_8 img, out;
    Patch(img, 1, 24, skin, 10);
    VXMFaceArray faces;
    // The right corners lie at x = 1, equal to the picture's width, and are still accepted. The
    // point is that the call finishes on such a narrow region; pixel values are not checked.
    Faces(faces, {{{{0, 0}, {1, 0}, {0, 23}, {1, 23}}}});
    SmoothSkinRegions(img, out, faces, 10, hue);
    EXPECT_EQ(out.width, 1);
}

}  // namespace
}  // namespace vxm
