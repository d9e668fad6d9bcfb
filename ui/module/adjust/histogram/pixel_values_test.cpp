// The pixel values the advanced mode hands in: strict texts clamped to a byte, and the zoom block
// taken only whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/module/adjust/histogram/pixel_values.h"

namespace {

using namespace hist;

// The long run of nines would not fit 32 bits, so it covers the saturation. "-3" is a number and
// clamps to 0, while "-" has no digit and gives none.
TEST(uim_point_rules_pixel_values, TextsAreReadStrictlyAndClamped) {
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {{"0", 0},
                                                                                    {"17", 17},
                                                                                    {"255", 255},
                                                                                    {"256", 255},
                                                                                    {"99999999999999", 255},
                                                                                    {"-3", 0},
                                                                                    {"007", 7},
                                                                                    {"", std::nullopt},
                                                                                    {"-", std::nullopt},
                                                                                    {"12a", std::nullopt},
                                                                                    {" 12", std::nullopt},
                                                                                    {"+12", std::nullopt},
                                                                                    {"1.5", std::nullopt},
                                                                                    {"0x10", std::nullopt}};
    for (const auto& [text, want] : cases) EXPECT_EQ(readPixelText(text), want) << '"' << text << '"';
}

// One dictionary serves all rounds, each replacing the block of the one before. The case of 0
// bytes must therefore stay first, as it is the round that checks an absent key.
TEST(uim_point_rules_pixel_values, TheReadoutTakesTheZoomBlockOnlyWhole) {
    cf::Dictionary d;
    d.set(kRedValue, cf::Value("300"));
    d.set(kGreenValue, cf::Value(42));  // a number, not a text: none
    d.set(kAfterGrayValue, cf::Value("9"));
    struct Case {
        std::size_t bytes;
        bool zoom;
    };
    // The sizes surround the limit of 1323 bytes: 1322 is refused, 1323 is taken whole and 2000 is
    // taken but cut to 1323.
    for (const Case c :
         {Case{0, false}, Case{1000, false}, Case{kZoomBytes - 1, false}, Case{kZoomBytes, true}, Case{2000, true}}) {
        // For 0 bytes the key is left out rather than set to an empty block.
        if (c.bytes) d.set(kZoomViewData, cf::Value(cf::Bytes(c.bytes, 7)));
        const PixelReadout r = readPixelReadout(d);
        EXPECT_EQ(r.zoom != nullptr, c.zoom) << c.bytes;
        if (r.zoom) {
            EXPECT_EQ(r.zoom->size(), kZoomBytes);
        }
        // The texts are checked in every round, so a refused block must not disturb them: "300"
        // clamps to 255 and the number 42 stays none.
        EXPECT_EQ(r.before[0], 255);
        EXPECT_EQ(r.before[1], std::nullopt);
        EXPECT_EQ(r.after[3], 9);
        EXPECT_EQ(readoutText(r.before[1]), "");
        EXPECT_EQ(readoutText(r.before[0]), "255");
    }
    // A null dictionary must give an empty read-out instead of failing.
    const PixelReadout none = readPixelReadout(cf::Dictionary::null());
    EXPECT_EQ(none.zoom, nullptr);
    EXPECT_EQ(none.before[0], std::nullopt);
}

}  // namespace
