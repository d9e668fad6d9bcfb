// The lengths of the sizes boxes: every unit's display form rounded down, typed values back in
// preview pixels with the least-side rule, the limits and the data-size text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "ui/module/advanced/sizes/size_lengths.h"

namespace {

using namespace uim::adv::sizes;

// Pairs such as 9600 and 9599 sit on and just under a shown step, so a change from rounding down
// to rounding to nearest fails here.
TEST(adv_sizes, LengthsAreShownRoundedDownInEveryUnit) {
    struct Row {
        double px;
        std::int32_t unit, res, R;
        bool mm;
        const char* text;
    } rows[] = {
        {9600, kUnitInch, 300, 9600, false, "1.00"},
        {9599, kUnitInch, 300, 9600, false, "0.99"},  // never to nearest
        {4800, kUnitCm, 300, 9600, false, "1.27"},    // 1.27 cm
        {4800, kUnitCm, 300, 9600, true, "12.7"},     // millimetres from 1300
        {4799, kUnitCm, 300, 9600, true, "12.6"},
        {9600, kUnitPixel, 300, 9600, false, "300"},
        {9599, kUnitPixel, 300, 9600, true, "299"},
        {1536, kUnitCm, 300, 9600, false, "0.40"},  // the least side: 0.4064 cm
        {1536, kUnitPixel, 300, 9600, false, "48"},
        {9600, kUnitInch, 300, 0, false, "1.00"},  // no platen resolution: 9600
        {9600, kUnitPixel, 0, 9600, false, "0"},   // no resolution: nothing to show
        {std::numeric_limits<double>::quiet_NaN(), kUnitInch, 300, 9600, false, "0.00"},
    };
    // The pixel value, unit and millimetre flag are printed because the rows share one expectation
    // and the text alone would not tell which row failed.
    for (const Row& r : rows)
        EXPECT_EQ(shownText(r.px, r.unit, r.res, r.R, r.mm), r.text) << r.px << " unit " << r.unit << " mm " << r.mm;
    // The flag is given with inches too, to show that it changes nothing outside kUnitCm.
    EXPECT_EQ(decimalsOf(kUnitInch, true), 2);
    EXPECT_EQ(decimalsOf(kUnitCm, false), 2);
    EXPECT_EQ(decimalsOf(kUnitCm, true), 1);
    EXPECT_EQ(decimalsOf(kUnitPixel, false), 0);
    EXPECT_EQ(typedText(4.567, kUnitInch, false), "4.56");
    // 4.05 mm loses its second decimal instead of becoming 4.1, since millimetres keep one.
    EXPECT_EQ(typedText(4.05, kUnitCm, true), "4.0");
    EXPECT_EQ(typedText(2400.9, kUnitPixel, false), "2400");
}

TEST(adv_sizes, TypedValuesBecomePreviewPixelsAndTheLeastSideRuleHoldsForFortyHundredths) {
    const double min = minimumSide(9600);
    EXPECT_DOUBLE_EQ(min, 1536);
    EXPECT_DOUBLE_EQ(minimumSide(0), 1536) << "9600 while the platen resolution is not given";
    // 0.40 cm and 4.0 mm are the same 40 hundredths of a centimetre, so both forms must reach the
    // exact least side.
    EXPECT_DOUBLE_EQ(typedToPixels(0.40, kUnitCm, 300, 9600, false, true), min);
    EXPECT_DOUBLE_EQ(typedToPixels(4.0, kUnitCm, 300, 9600, true, true), min);
    // Plain conversion gives 0.40 / 2.54 * 9600, about 1511.8 pixels, which is below 1536.
    EXPECT_LT(typedToPixels(0.40, kUnitCm, 300, 9600, false, false), min) << "without the rule";
    // The neighbours 0.39 and 0.41 convert to about 1474.0 and 1549.6 pixels, one on either side
    // of 1536, so the rule must not reach them.
    EXPECT_LT(typedToPixels(0.39, kUnitCm, 300, 9600, false, true), min);
    EXPECT_GT(typedToPixels(0.41, kUnitCm, 300, 9600, false, true), min);
    // 4 inches at 9600 and 2400 pixels at 600 dpi are the same length, so both give 38400.
    EXPECT_DOUBLE_EQ(typedToPixels(4.0, kUnitInch, 300, 9600, false, true), 38400);
    EXPECT_DOUBLE_EQ(typedToPixels(2400, kUnitPixel, 600, 9600, false, true), 38400);
    EXPECT_TRUE(std::isfinite(typedToPixels(2400, kUnitPixel, 0, 9600, false, true))) << "resolution 0 held at 25";
}

// 7681 checks truncation, as 1920000 / 7681 is about 249.97 and must give 249. The values 0 and -5
// are held to 25 dpi and 40000 to 19200, so they give the two ends, 76800 and 100.
TEST(adv_sizes, TheMaximumMagnificationFollowsTheResolution) {
    struct Row {
        std::int32_t res, max;
    } rows[] = {{19200, 100}, {600, 3200}, {300, 6400}, {7681, 249}, {0, 76800}, {-5, 76800}, {40000, 100}};
    for (const Row& r : rows) EXPECT_EQ(maxMagnification(r.res), r.max) << r.res;
    EXPECT_EQ(divisorResolution(0), 25);
}

// The rows stand on both sides of the two strict limits: exactly MB and GB keep the smaller unit
// with 1024.00, and one byte more moves up.
TEST(adv_sizes, TheDataSizeIsShownInKilobytesMegabytesOrGigabytes) {
    constexpr std::uint64_t MB = std::uint64_t{1} << 20, GB = std::uint64_t{1} << 30;
    struct Row {
        std::uint64_t bytes;
        bool from1600;
        const char* value;
        const char* key;
    } rows[] = {
        {GB, false, "1024.00", "MB"},      {GB + 1, false, "1.00", "GB"}, {GB + 1, true, "1.01", "GB"},
        {0, false, "0.01", "KB"},          {MB, false, "1024.00", "KB"},  {MB + 1, false, "1.00", "MB"},
        {3 * MB / 2, false, "1.50", "MB"}, {1023, false, "0.99", "KB"},
    };
    for (const Row& r : rows) {
        const DataSizeText t = dataSizeText(r.bytes, r.from1600);
        EXPECT_EQ(t.value, r.value) << r.bytes;
        // unitKey is a plain C string, so the characters are compared and not the pointers.
        EXPECT_STREQ(t.unitKey, r.key) << r.bytes;
    }
    // 100.01 * MB is 104868085.76, and the cast drops the fraction; the added byte brings the
    // count back over the limit.
    EXPECT_TRUE(dataSizeOverLimit(static_cast<std::uint64_t>(100.01 * MB) + 1, 100));
    EXPECT_FALSE(dataSizeOverLimit(100 * MB, 100));
    // Half a hundredth above the limit is still shown as 100.00, so it must not count as over.
    EXPECT_FALSE(dataSizeOverLimit(static_cast<std::uint64_t>(100.005 * MB), 100));
}

}  // namespace
