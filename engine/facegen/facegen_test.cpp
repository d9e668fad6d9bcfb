// A background planned now and painted later (as the classifier's recipe paints its windows side
// by side) is the one drawn in sequence, and the generator goes on from the same draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/facegen/facegen.h"

namespace {

TEST(facegen, APlannedBackgroundIsTheOneDrawnInSequence) {
    struct Size {
        int32_t w, h;
    };
    for (int kind = 0; kind < facegen::kBackgrounds; ++kind)
        for (const Size size : {Size{64, 64}, Size{128, 128}, Size{37, 90}, Size{1, 1}})
            for (const uint64_t seed : {3u, 47u}) {
                SCOPED_TRACE("kind " + std::to_string(kind) + ", " + std::to_string(size.w) + " x " +
                             std::to_string(size.h) + ", seed " + std::to_string(seed));
                const auto background = static_cast<facegen::Background>(kind);
                facegen::Rng drawing(seed), planning(seed);
                facegen::Picture drawn(size.w, size.h), painted(size.w, size.h);
                facegen::DrawBackground(drawn, background, drawing);
                const facegen::BackgroundPlan plan = facegen::PlanBackground(size.w, size.h, background, planning);
                EXPECT_EQ(planning.next(), drawing.next()) << "the draws after the background";
                // Painted after the generator went on, on a picture that held something else.
                std::fill(painted.rgb.begin(), painted.rgb.end(), uint8_t{77});
                plan.Draw(painted);
                EXPECT_EQ(painted.rgb, drawn.rgb);
            }
}

TEST(facegen, SkippingDrawsLeavesTheGeneratorWhereDrawingThemWould) {
    facegen::Rng drawn(11), skipped(11);
    for (int i = 0; i < 1000; ++i) drawn.next();
    skipped.skip(1000);
    EXPECT_TRUE(drawn == skipped);
    EXPECT_EQ(drawn.uniform(0, 1), skipped.uniform(0, 1));
    skipped.skip(0);
    EXPECT_EQ(drawn.below(1000), skipped.below(1000));
}

}  // namespace
