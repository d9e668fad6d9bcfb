// The picture arithmetic of the colour pattern picker: the reduced size of the base image, the
// base image copied from a crop whose rectangle and buffer disagree, and the rotation steps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ui/module/adjust/colourpattern/pattern_images.h"

namespace {

using namespace colourpattern;

TEST(uim_colorpattern_images, ReducedSizeKeepsTheAspectAndNeverEnlarges) {
    struct Case {
        std::int32_t w, h;
        PixelSize want;
    };
    const Case cases[] = {
        {400, 300, {100, 75}},      {300, 400, {75, 100}},     {50, 80, {50, 80}},  {100, 100, {100, 100}},
        {101, 100, {100, 99}},      {1000, 5, {100, 1}},       {5, 1000, {1, 100}}, {1000, 800, {100, 80}},
        {150, 60, {100, 40}},       {90, 120, {75, 100}},      {1, 1, {1, 1}},      {0, 50, {0, 50}},
        {46340, 46340, {100, 100}}, {2147483647, 1, {100, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_EQ(reducedSize(c.w, c.h), c.want);
    }
}

std::unique_ptr<uim::RGBImage> numbered(std::int32_t w, std::int32_t h) {
    auto img = std::make_unique<uim::RGBImage>(w, h);
    for (std::size_t i = 0; i < img->bytes.size(); ++i) img->bytes[i] = static_cast<std::uint8_t>(1 + i % 250);
    return img;
}

std::uint8_t at(const uim::RGBImage& img, int x, int y, int c) {
    return img.bytes[(static_cast<std::size_t>(y) * img.width + x) * 3 + c];
}

TEST(uim_colorpattern_images, BaseImageCopiesOnlyWhatRectangleAndBufferBothCover) {
    const auto image = numbered(4, 3);
    // The rectangle is wider and taller than the buffer: the rest stays zero.
    auto big = baseImage({7.5, 2, 6.9, 5.2}, image.get());
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width, 6);
    EXPECT_EQ(big->height, 5);
    ASSERT_TRUE(big->isValid());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::uint8_t want = x < 4 && y < 3 ? at(*image, x, y, c) : 0;
                ASSERT_EQ(at(*big, x, y, c), want) << x << "," << y;
            }
    // Narrower than the buffer: the top-left part, row by row.
    auto small = baseImage({0, 0, 2, 2}, image.get());
    ASSERT_TRUE(small);
    EXPECT_EQ(at(*small, 1, 1, 2), at(*image, 1, 1, 2));
    EXPECT_EQ(at(*small, 0, 1, 0), at(*image, 0, 1, 0));
}

TEST(uim_colorpattern_images, NoBaseImageWithoutAreaOrData) {
    const auto image = numbered(4, 3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const SRectDouble rects[] = {{0, 0, 0, 3},     {0, 0, 4, 0},     {0, 0, -4, 3},   {0, 0, nan, 3},
                                 {0, 0, inf, inf}, {0, 0, 1e9, 1e9}, {0, 0, 0.5, 0.9}};
    for (const SRectDouble& r : rects) EXPECT_FALSE(baseImage(r, image.get())) << r.width << " x " << r.height;
    EXPECT_FALSE(baseImage({0, 0, 4, 3}, nullptr));
    uim::RGBImage broken(4, 3);
    broken.bytes.resize(5);  // a size that disagrees with the buffer
    EXPECT_FALSE(baseImage({0, 0, 4, 3}, &broken));
}

TEST(uim_colorpattern_images, RotationStepsInDegrees) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0}, {1, 90}, {2, 180}, {3, 270},
                                                           {4, 0}, {-1, 0}, {90, 0}};
    for (auto [step, degrees] : cases) EXPECT_EQ(rotationDegrees(step), degrees) << step;
}

}  // namespace
