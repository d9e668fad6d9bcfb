// The tone curve values without the panel: the preset writer's slots, the custom points' copy,
// the neutral reset and the cursor's choice at the edges of the move distance.
#include <gtest/gtest.h>

#include <limits>

#include "ui/module/adjust/tonecurve/tone_curve_values.h"

namespace {

using namespace adjust;
using namespace adjust::tonecurve;

std::shared_ptr<ZEZ1800_CropInfo> crop(bool selected, const ToneCurvePoints& r = {}) {
    auto c = ZEZ1800_CropInfo::init();
    c->setSelect(selected);
    c->setToneCurve(r);
    return c;
}

TEST(uim_tonecurve_values, APresetReachesOneSlotAndNothingOutsideTheChannelsOrPresets) {
    struct Case {
        std::int32_t channel, preset;
        ChannelValues expected;
    };
    // The first two rows store a preset; the others have a channel or preset just outside its
    // range, and their all-zero expectation also means that no change is predicted.
    const Case cases[] = {
        {0, kReversed, {4, 0, 0, 0}},
        {3, kCustom, {0, 0, 0, 5}},
        {-1, kOverExposure, {}},
        {4, kOverExposure, {}},
        {1, -1, {}},
        {2, kPresetCount, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channel << "/" << c.preset);
        // Each case starts from fresh neutral crops, one selected and one not. The second must
        // stay neutral, which shows that the write reaches only the selected crop.
        CropList list = {crop(true), crop(false)};
        const auto targets = writeTargets(list, nullptr);
        // This is asked before writePreset, because once the preset is stored the answer would be
        // false for every row.
        EXPECT_EQ(wouldChangePreset(targets, c.channel, c.preset), !(c.expected == ChannelValues{}));
        const auto last = writePreset(targets, c.channel, c.preset);
        // A value is expected even for the rejected rows, since the selected crop's record is
        // written back either way.
        ASSERT_TRUE(last);
        EXPECT_EQ(*last, c.expected);
        EXPECT_EQ(list[0]->getToneCurve().selectToneCurve, c.expected);
        EXPECT_EQ(list[1]->getToneCurve(), ToneCurvePoints{});
    }
}

TEST(uim_tonecurve_values, CustomPointsCopyAllFourChannelsKeepThePresetsAndClampTheCounts) {
    ToneCurvePoints held;
    held.selectToneCurve = {1, 2, 3, 4};
    CropList list = {crop(true, held)};
    // The counts 40 and -1 lie outside the valid range on purpose; they are read back below as
    // kToneCurveSlots and 0.
    std::int32_t counts[4] = {3, 2, 40, -1};
    TagPoint points[4][kToneCurveSlots] = {};
    TagPoint squares[4][kToneCurveSlots] = {};
    points[0][2] = {128, 64};
    squares[0][2] = {73, 36};
    writeCustomPoints(writeTargets(list, nullptr), {counts, points, squares});
    const ToneCurvePoints& r = list[0]->getToneCurve();
    EXPECT_EQ(r.selectToneCurve, (ChannelValues{1, 2, 3, 4}));
    EXPECT_EQ(r.setPointCount[0], 3);
    EXPECT_EQ(r.setPointCount[2], kToneCurveSlots);
    EXPECT_EQ(r.setPointCount[3], 0);
    EXPECT_EQ(r.setPoint[0][2], (TagPoint{128, 64}));
    EXPECT_EQ(r.squarePoint[0][2], (TagPoint{73, 36}));
    EXPECT_TRUE(reset(writeTargets(list, nullptr)));
    EXPECT_EQ(list[0]->getToneCurve(), ToneCurvePoints{});
    // The second reset finds the record already neutral and so reports no change, although it
    // writes again.
    EXPECT_FALSE(reset(writeTargets(list, nullptr)));
}

TEST(uim_tonecurve_values, TheCursorMovesWithinThreeCurveUnits) {
    // The third point is the one mostly probed: h 100 accepts curve units 97 to 103. With a count
    // of 2 it is ignored, and the other two points are too far from 103 to match.
    const TagPoint points[3] = {{0, 0}, {255, 255}, {100, 120}};
    struct Case {
        double x, y;
        std::int32_t count;
        CursorChoice expected;
    };
    // The trailing numbers are x times 1.7, truncated: 56.5 gives 96.05, so 96, which is 4 away
    // from 100. At x 149 the result is 253, within reach of the point at 255. The y of 50 is far
    // from every point's second coordinate, yet Move is still chosen.
    const Case cases[] = {
        {60.6, 50, 3, CursorChoice::Move},   // 103
        {61.2, 50, 3, CursorChoice::Arrow},  // 104
        {57.1, 50, 3, CursorChoice::Move},   // 97
        {56.5, 50, 3, CursorChoice::Arrow},  // 96
        {1.0, 50, 3, CursorChoice::Move},    // 1, beside (0, 0)
        {149, 50, 3, CursorChoice::Move},    // 253
        {60.6, 50, 2, CursorChoice::Arrow},  // the point beyond the count is not there
        {60.6, 50, 0, CursorChoice::None},  {-0.5, 50, 3, CursorChoice::None},  {150, 50, 3, CursorChoice::None},
        {60.6, 0.5, 3, CursorChoice::None}, {60.6, 150, 3, CursorChoice::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " n=" << c.count);
        EXPECT_EQ(cursorAt(c.x, c.y, points, c.count), c.expected);
    }
    // x 10 becomes 17, and 17 minus the smallest 32-bit value is 2147483665, just over the largest
    // 32-bit value, so the distance only comes out right in 64 bits.
    const TagPoint far[1] = {{std::numeric_limits<std::int32_t>::min(), 0}};
    EXPECT_EQ(cursorAt(10, 10, far, 1), CursorChoice::Arrow) << "a stored h far away does not overflow";
}

}  // namespace
