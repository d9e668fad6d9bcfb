// The histogram panel's point rules without views: knob positions, the placing of a knob with its
// corrections at the limits, one drag step at and beyond the stops, the typed-value checks, the
// middle that follows a moving end and the eyedropper arithmetic, all in the panel's own precision.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/module/adjust/histogram/point_rules.h"

namespace {

using namespace hist;

// The double results are compared exactly, which works because the formula cuts to whole
// positions: 2 / 1.7 + 27 = 28.18 gives 28 and 254 / 1.7 + 27 = 176.41 gives 176. Since 0 and 1
// share a position, a knob's x alone cannot tell which of them its field holds.
TEST(uim_point_rules, KnobPositionsOfValues) {
    const std::vector<std::pair<std::int32_t, double>> cases = {{0, 27},    {1, 27},    {2, 28},
                                                                {128, 102}, {254, 176}, {255, 177}};
    for (const auto& [v, x] : cases) EXPECT_EQ(knobX(v), x) << v;
}

TEST(uim_point_rules, PlacingAKnobCorrectsTheFieldAtItsLimits) {
    struct Case {
        const char* what;
        Placement got, want;
    };
    // A limit sets the two halves of a Placement separately: x from the neighbour's knob, the
    // value from the neighbour's field. Black 250 beside white 255 at 177 goes to 177 - 6 = 171
    // and 255 - 10 = 245. With white 5 at 28 the x is 28 - 6 = 22, left of the origin, while the
    // value 5 - 10 = -5 is raised to 0.
    const Case cases[] = {
        {"black 1 stays 1 at the origin", placeBlack(1, 255, 177), {27, 1}},
        {"black 0 at the origin", placeBlack(0, 255, 177), {27, 0}},
        {"a value left of the origin becomes 0", placeBlack(-4, 255, 177), {27, 0}},
        {"black 100 free", placeBlack(100, 255, 177), {85, 100}},
        {"black beyond the white knob's gap", placeBlack(250, 255, 177), {171, 245}},
        {"black against a low white never goes negative", placeBlack(200, 5, 28), {22, 0}},
        {"middle below black + 5", placeMid(2, 0, 255, 27, 177), {30, 5}},
        {"middle above white - 5", placeMid(254, 0, 255, 27, 177), {174, 250}},
        {"middle free", placeMid(128, 0, 255, 27, 177), {102, 128}},
        {"white below black + 10", placeWhite(20, 100, 85), {91, 110}},
        {"white 254 free", placeWhite(254, 0, 27), {176, 254}},
        {"white at the origin", placeWhite(255, 0, 27), {177, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(uim_point_rules, OneDragStepAtAndBeyondTheStops) {
    struct Case {
        const char* what;
        DragInput in;
        double x;
        std::optional<std::int32_t> value;
    };
    // The inputs read knob, p, startX, knobX, blackKnobX, whiteKnobX, black, white. The candidate
    // position is knobX + (p - startX): the free middle goes to 90 + (80 - 70) = 100. A candidate
    // past a stop is held there: black at 165 + (170 - 160) = 175 is held at 177 - 6 = 171, and
    // its field takes 255 - 10 = 245 instead of a value read from x.
    const Case cases[] = {
        // The black knob against its left stop: the pointer still right of 27 reads the formula's 1.
        {"black at the stop, pointer right of it", {Point::Black, 28, 31, 28, 28, 177, 1, 255}, 27, 1},
        {"black at the stop, pointer on it", {Point::Black, 27, 31, 28, 28, 177, 1, 255}, 27, 0},
        {"black at the stop, pointer left of it", {Point::Black, 20, 31, 28, 28, 177, 1, 255}, 27, 0},
        {"black free", {Point::Black, 60, 50, 50, 50, 177, 40, 255}, 60, 57},
        {"black against the white knob", {Point::Black, 170, 160, 165, 165, 177, 235, 255}, 171, 245},
        // Beyond a limit without a clamp the knob stays where it was and so does the field.
        {"pointer beyond, candidate inside", {Point::Black, 180, 185, 100, 100, 177, 50, 255}, 100, std::nullopt},
        {"white to x 176", {Point::White, 150, 149, 175, 27, 175, 0, 253}, 176, 253},
        {"white to its origin", {Point::White, 176.5, 175, 176, 27, 176, 0, 253}, 177, 255},
        {"white past its origin", {Point::White, 190, 175, 176, 27, 176, 0, 253}, 177, 255},
        {"white against the black knob", {Point::White, 40, 60, 60, 40, 60, 80, 200}, 46, 90},
        {"middle at its lower limit with black 0", {Point::Mid, 31, 40, 35, 27, 177, 0, 255}, 30, 5},
        {"middle at its upper limit", {Point::Mid, 150, 100, 160, 27, 177, 0, 255}, 174, 250},
        {"middle free", {Point::Mid, 80, 70, 90, 27, 177, 0, 255}, 100, 124},
    };
    for (const Case& c : cases) {
        // A step without a value is an expected result of its own: nullopt tells the caller to
        // leave the field alone, so it must not be confused with 0, which the black stop also
        // gives.
        const DragStep s = dragStep(c.in);
        EXPECT_EQ(s.x, c.x) << c.what;
        EXPECT_EQ(s.value, c.value) << c.what;
    }
}

TEST(uim_point_rules, TypedValuesAgainstTheOtherTwoFields) {
    struct Case {
        Point which;
        std::int32_t v;
        Points others;
        bool ok;
    };
    // Pairs of values on either side of each limit. An end is checked against the other end only:
    // black 245 passes although the middle is 128, and white 60 passes beside the same middle, so
    // the middle has to be moved by another step. The entry of others that belongs to the checked
    // point itself plays no part; the 0 there is a filler.
    const Case cases[] = {
        {Point::Black, 246, {0, 128, 255}, false}, {Point::Black, 245, {0, 128, 255}, true},
        {Point::Black, 0, {0, 128, 255}, true},    {Point::Black, -1, {0, 128, 255}, false},
        {Point::Mid, 15, {10, 0, 200}, true},      {Point::Mid, 14, {10, 0, 200}, false},
        {Point::Mid, 195, {10, 0, 200}, true},     {Point::Mid, 196, {10, 0, 200}, false},
        {Point::White, 256, {0, 128, 0}, false},   {Point::White, 255, {0, 128, 0}, true},
        {Point::White, 60, {50, 128, 0}, true},    {Point::White, 59, {50, 128, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(accepts(c.which, c.v, c.others), c.ok) << int(c.which) << " " << c.v;

    // Channel 2 is green, as the numbering starts with master at 0. The last two checks take the
    // neutral value by different ways: channel 7 has a record but no such entry, and the null
    // source has no record at all.
    HistogramPoints stored;
    stored.black.green = 12;
    stored.white.green = 240;
    EXPECT_EQ(restoreValue(Point::Black, &stored, 2), 12);
    EXPECT_EQ(restoreValue(Point::White, &stored, 2), 240);
    EXPECT_EQ(restoreValue(Point::Mid, &stored, 7), kNeutralMid) << "a channel outside 0 ... 3";
    EXPECT_EQ(restoreValue(Point::White, nullptr, 0), kNeutralWhite);
}

TEST(uim_point_rules, StoredPointsBreakingTheRuleAreNormalisedAndRatiosNeverDivideByZero) {
    struct Case {
        Points in, out;
    };
    // The order white, black, middle decides the results. For 100, 50, 80 white stays 80, black
    // drops to 70 and the middle then rises to 75. For three zeros white must first rise to 10, or
    // black would have no room at 0 or above.
    const Case cases[] = {
        {{0, 128, 255}, {0, 128, 255}},   {{100, 50, 80}, {70, 75, 80}},      {{0, 0, 0}, {0, 5, 10}},
        {{-20, 300, 400}, {0, 250, 255}}, {{250, 250, 250}, {240, 245, 250}},
    };
    for (const Case& c : cases) {
        const Points n = normalise(c.in);
        EXPECT_EQ(n, c.out) << c.in.black << " " << c.in.mid << " " << c.in.white;
        EXPECT_TRUE(n.black <= n.white - kBlackWhiteGap && n.black + kMidGap <= n.mid && n.mid <= n.white - kMidGap);
    }
    // Equal ends give a span of 0 and swapped ends one of -20; both must give the fixed half,
    // since a division would yield an infinity, a NaN or a ratio with the wrong sign.
    EXPECT_EQ(calcPerBlkToMid({50, 50, 50}), 0.5f);
    EXPECT_EQ(calcPerMidToBlk({60, 50, 40}), 0.5f);
    // A black pick against a white below 10 keeps black at 0.
    EXPECT_EQ(calcBlkMid({0, 3, 5}, 100).black, 0);
}

// The examples the panel must reproduce bit for bit: ratios in single precision.
TEST(uim_point_rules, RatioTrackingAndMasterChannelPicksInSinglePrecision) {
    const Points neutral{0, 128, 255};
    // Both ratios are taken from the points before an end moves and are then applied to the new
    // span. The comparison is exact, because a ratio computed in double could shift a truncated
    // middle by one.
    const float perBlk = calcPerBlkToMid(neutral);
    const float perWht = calcPerMidToBlk(neutral);
    EXPECT_EQ(perBlk, 128.0f / 255.0f);
    EXPECT_EQ(perWht, 127.0f / 255.0f);

    struct Case {
        const char* what;
        std::int32_t got, want;
    };
    HistogramPoints h;
    // The record goes in by value, so h keeps its starting points and the three picks do not build
    // on one another.
    const HistogramPoints black = pickInColourChannels(Point::Black, h, 200, 100, 50);
    const HistogramPoints white = pickInColourChannels(Point::White, h, 200, 100, 50);
    const HistogramPoints mid = pickInColourChannels(Point::Mid, h, 200, 2, 255);
    // Worked from the neutral ratios: black 50 gives 50 + trunc(205 * 0.50196) = 50 + 102 = 152,
    // and white 200 gives 200 - trunc(200 * 0.49804) = 200 - 99 = 101. Black 250 would give 252
    // and is raised to 255. White 10 over black 8 would give 10 and is lowered to 5; this limit
    // looks at the moving end only.
    const Case cases[] = {
        {"black typed 50: middle follows", calcSyncroBlkMid(50, 255, perBlk), 152},
        {"white typed 200: middle follows", calcSyncroMidWht(200, 0, perWht), 101},
        {"middle at least black + 5", calcSyncroBlkMid(250, 255, perBlk), 255},
        {"middle at most white - 5", calcSyncroMidWht(10, 8, perWht), 5},
        {"black pick red", black.black.red, 200},
        {"black pick green", black.black.green, 100},
        {"black pick blue", black.black.blue, 50},
        {"black pick red middle", black.mid.red, 227},
        {"black pick green middle", black.mid.green, 177},
        {"black pick blue middle", black.mid.blue, 152},
        {"white pick red", white.white.red, 200},
        {"white pick green", white.white.green, 100},
        {"white pick blue", white.white.blue, 50},
        {"white pick red middle", white.mid.red, 101},
        {"white pick green middle", white.mid.green, 51},
        {"white pick blue middle", white.mid.blue, 26},
        {"middle pick red", mid.mid.red, 200},
        {"middle pick below black + 5", mid.mid.green, 5},
        {"middle pick above white - 5", mid.mid.blue, 250},
        {"master entries stay", black.black.master + black.mid.master + white.white.master + mid.mid.master,
         0 + 128 + 255 + 128},
        {"a black pick leaves white", black.white.red, 255},
        {"a middle pick leaves black and white", mid.black.red + mid.white.red, 255},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

    // Each channel uses its own old points: a black pick beyond white - 10 stops there.
    HistogramPoints narrow;
    narrow.white.green = 100;
    narrow.mid.green = 60;
    // The pick of 95 would be allowed in a neutral channel, whose limit is 245. Green's own white
    // of 100 lowers it to 90, and the ratio 60 / 100 comes from green's old points too.
    const HistogramPoints n = pickInColourChannels(Point::Black, narrow, 0, 95, 0);
    EXPECT_EQ(n.black.green, 90);
    EXPECT_EQ(n.mid.green, 95) << "90 + trunc(10 * 0.6) = 96, at most white - 5";
}

TEST(uim_point_rules, RoundDownForString) {
    // The whole text has to be a number: "1a" gives nan, not 1. Leading zeros vanish because the
    // number is formatted anew, and 12.9 shows that the fraction is cut, as rounding to nearest
    // would give 13.
    const std::vector<std::pair<std::string, std::string>> cases = {{"", "0"},      {"7", "7"},     {"007", "7"},
                                                                    {"255", "255"}, {"12.9", "12"}, {"abc", "nan"},
                                                                    {"1a", "nan"},  {"-", "nan"},   {".", "nan"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(roundDownForString(in, 0), out) << '"' << in << '"';
    // With one decimal kept, rounding to nearest would give 1.3.
    EXPECT_EQ(roundDownForString("1.26", 1), "1.2");
}

}  // namespace
