// Integral images and their box means, against sums counted pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/vxm_integral.h"

namespace vxm {
namespace {

// Gives the code of the VXMException that f throws, or 0 when f returns normally, so an expected 3
// also fails if nothing is raised; other exception types pass through to the test.
template <class F>
uint32_t RaisedCode(F f) {
    try {
        f();
    } catch (const VXMException& e) {
        return e.code();
    }
    return 0;
}

// The unequal factors and the product term give neighbours different values, so swapped axes or a
// box shifted by one pixel show up in the sums. Values wrap at 256: (8, 5) is 296 + 55 + 40 = 391,
// stored as 135.
uint8_t GrayAt(int32_t x, int32_t y) { return static_cast<uint8_t>((x * 37 + y * 11 + x * y) & 0xFF); }

TEST(VXMIntegralTest, GrayIntegralAndItsBoxMeans) {
    VXMImageY8 one;
    one.Create(1, 1);
    one.Row(0)[0] = 200;
    VXMMatrixY32 single;
    IntegrateY8(one, single);
    ASSERT_EQ(single.width, 1);
    ASSERT_EQ(single.height, 1);
    EXPECT_EQ(single.Row(0)[0], 0u) << "a 1 x 1 picture sums nothing";

    constexpr int32_t W = 9, H = 6;
    VXMImageY8 gray;
    gray.Create(W, H);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) gray.Row(y)[x] = GrayAt(x, y);
    VXMMatrixY32 m;
    m.Create(W, H);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) m.Row(y)[x] = 0xDEADBEEF;  // the integration clears what was there
    IntegrateY8(gray, m);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            uint32_t sum = 0;
            for (int32_t v = 0; v < y; ++v)
                for (int32_t u = 0; u < x; ++u) sum += GrayAt(u, v);
            ASSERT_EQ(m.Row(y)[x], sum) << x << "," << y;
        }
    // One-pixel boxes give the pixel inside the covered rows and columns; larger ones truncate.
    for (int32_t y = 0; y + 1 < H; ++y)
        for (int32_t x = 0; x + 1 < W; ++x) ASSERT_EQ(BoxMeanY32(m, x, y, x + 1, y + 1), GrayAt(x, y)) << x << "," << y;
    // The six samples are 61, 100, 139, 73, 113 and 153, in all 639; 639 / 6 is 106.5, so the
    // expected 106 also proves the truncation.
    const uint32_t box = GrayAt(1, 2) + GrayAt(2, 2) + GrayAt(3, 2) + GrayAt(1, 3) + GrayAt(2, 3) + GrayAt(3, 3);
    EXPECT_EQ(BoxMeanY32(m, 1, 2, 4, 4), box / 6);
    EXPECT_EQ(BoxMeanY32(m, 3, 1, 3, 4), 0u) << "an empty box";
    // This matrix has only W columns, so 8 is its last corner and x2 = 9 is already outside,
    // though the picture has a column 8.
    EXPECT_EQ(RaisedCode([&] { BoxMeanY32(m, 0, 0, W, 1); }), 3u);
    EXPECT_EQ(RaisedCode([&] { BoxMeanY32(m, -1, 0, 2, 2); }), 3u);
    VXMImageY8 none;
    EXPECT_EQ(RaisedCode([&] { IntegrateY8(none, m); }), 3u);
}

TEST(VXMIntegralTest, ChannelIntegralsCountFullScaleAsOne) {
    constexpr int32_t W = 5, H = 4;
    VXMImagesRAW8_8 picture;
    picture.Create(W, H);
    // Samples at full scale add exactly 1.0 each, so the sums are whole numbers and can be
    // compared without a tolerance.
    for (int32_t y = 0; y < H; ++y)
        for (int32_t i = 0; i < W * 3; ++i) picture.Row(y)[i] = 65280;
    VXMMatrixDouble r, g, b;
    IntegrateChannels(picture, r, g, b);
    for (VXMMatrixDouble* m : {&r, &g, &b}) {
        ASSERT_EQ(m->width, W + 1);
        ASSERT_EQ(m->height, H + 1);
        for (int32_t y = 0; y <= H; ++y)
            for (int32_t x = 0; x <= W; ++x) ASSERT_EQ(m->Row(y)[x], static_cast<double>(x * y)) << x << "," << y;
    }

    // Each channel on its own, and a box mean of source pixels.
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            // Red varies only by column, green only by row and blue stays 0, so a mixed-up channel
            // or axis changes a mean below.
            uint16_t* p = picture.Row(y) + x * 3;
            p[0] = static_cast<uint16_t>(x * 256);
            p[1] = static_cast<uint16_t>(y * 256);
            p[2] = 0;
        }
    IntegrateChannels(picture, r, g, b);
    EXPECT_DOUBLE_EQ(BoxMeanDouble(r, 2, 1, 3, 2), 512 / 65280.0) << "one pixel";
    EXPECT_DOUBLE_EQ(BoxMeanDouble(r, 1, 0, 4, 4), 2 * 256 / 65280.0);    // columns 1 .. 3
    EXPECT_DOUBLE_EQ(BoxMeanDouble(g, 0, 1, 5, 3), 1.5 * 256 / 65280.0);  // rows 1 and 2
    EXPECT_EQ(BoxMeanDouble(b, 0, 0, W, H), 0.0);
    EXPECT_EQ(BoxMeanDouble(r, 2, 2, 2, 4), 0.0) << "an empty box";
    // The channel matrices have W + 1 columns, so W is a valid corner here and W + 1 is the first
    // one outside.
    EXPECT_EQ(RaisedCode([&] { BoxMeanDouble(r, 0, 0, W + 1, 1); }), 3u);
}

}  // namespace
}  // namespace vxm
