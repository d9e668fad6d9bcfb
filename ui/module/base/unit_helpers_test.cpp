/*
 * Pins down the unit conversions, the narrowing to 32-bit integers, the small geometry records and
 * the registration of the framework's bundle. Expected values are plain numbers worked out by
 * hand, so a swapped argument or an inverted factor shows at once. The conversions let infinities
 * and NaN through, and toInt32 is the step that turns such results into storable integers. The
 * bundle test depends on work done while the library loads, not on any call made here.
 */
#include "ui/module/base/unit_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "ui/module/base/uim_bundle.h"

namespace {

TEST(uim_units, InchIsTwoPointFiveFourCentimetres) {
    EXPECT_DOUBLE_EQ(cmToPixel(2.54, 300.0), 300.0);
    EXPECT_DOUBLE_EQ(pixelToCm(300.0, 300.0), 2.54);
    EXPECT_DOUBLE_EQ(cmToInch(2.54), 1.0);
    EXPECT_DOUBLE_EQ(inchToCm(2.0), 5.08);
    EXPECT_DOUBLE_EQ(inchToPixel(1.5, 600.0), 900.0);
    EXPECT_DOUBLE_EQ(pixelToInch(150.0, 300.0), 0.5);
    // The third value is scaled by second over first: 8 * 3 / 4 = 6.
    EXPECT_DOUBLE_EQ(calcRatio(4.0, 3.0, 8.0), 6.0);
}

TEST(uim_units, ConvertResolutionLeavesEqualResolutionsUntouched) {
    // 0.1 * 3 / 3 is not 0.1 in doubles: equal resolutions must skip the arithmetic.
    EXPECT_EQ(convertResolution(0.1, 3.0, 3.0), 0.1);
    EXPECT_EQ(convertResolution(123.456, 300.0, 300.0), 123.456);
    // The source resolution comes before the target: 100 * 600 / 300 = 200.
    EXPECT_DOUBLE_EQ(convertResolution(100.0, 300.0, 600.0), 200.0);
    EXPECT_DOUBLE_EQ(convertResolution(9600.0, 9600.0, 96.0), 96.0);
}

TEST(uim_units, ZeroResolutionGivesInfOrNanAndStoresSaturated) {
    EXPECT_TRUE(std::isinf(pixelToCm(300.0, 0.0)));
    EXPECT_TRUE(std::isnan(pixelToInch(0.0, 0.0)));
    EXPECT_TRUE(std::isinf(convertResolution(5.0, 0.0, 300.0)));
    // 300 pixels at resolution 0 divide to infinity, which is stored as the largest integer; 0 / 0
    // is NaN and is stored as 0.
    EXPECT_EQ(toInt32(pixelToCm(300.0, 0.0)), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(toInt32(pixelToInch(0.0, 0.0)), 0);
}

TEST(uim_units, ToInt32Saturates) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    constexpr auto min = std::numeric_limits<std::int32_t>::min();
    const struct {
        double in;
        std::int32_t out;
    } cases[] = {
        {std::nan(""), 0}, {inf, max}, {-inf, min},         {3e9, max},           {-3e9, min},
        {2.5, 2},          {-2.5, -2}, {2147483647.0, max}, {-2147483648.0, min}, {0.0, 0},
    };
    // The input is streamed into the message because the rows share one line, which alone would
    // not tell which of them failed.
    for (const auto& c : cases) EXPECT_EQ(toInt32(c.in), c.out) << c.in;
}

TEST(uim_units, RecordsHoldTheirFieldsInOrder) {
    const SPointDouble p = makeSPointDouble(1.5, -2.0);
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, -2.0);
    const SSizeDouble s = makeSSizeDouble(3.0, 4.0);
    EXPECT_EQ(s.width, 3.0);
    EXPECT_EQ(s.height, 4.0);
    const SRectDouble r = makeSRectDouble(1.0, 2.0, 3.0, 4.0);
    EXPECT_EQ(r.x, 1.0);
    EXPECT_EQ(r.y, 2.0);
    EXPECT_EQ(r.width, 3.0);
    EXPECT_EQ(r.height, 4.0);
    const SRectDouble z = zeroSRectDouble();
    EXPECT_EQ(z.x + z.y + z.width + z.height, 0.0);
    EXPECT_EQ(zeroSPointDouble().x, 0.0);
    EXPECT_EQ(zeroSSizeDouble().height, 0.0);
}

// Loading the framework registered its bundle, found by identifier with its Resources folder.
TEST(uim_units_bundle, RegisteredWhenTheLibraryLoads) {
    const auto bundle = uim::frameworkBundle();
    // Fatal, because the lines below dereference the bundle.
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->identifier(), uim::frameworkBundleIdentifier());
    EXPECT_EQ(cf::Bundle::bundleWithIdentifier(uim::frameworkBundleIdentifier()), bundle);
    EXPECT_NE(bundle->resourcesPath().find("QLUIM_10.framework"), std::string::npos);
}

}  // namespace
