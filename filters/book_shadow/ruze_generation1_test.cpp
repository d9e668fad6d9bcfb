// The steps of generation 1 against their worked numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "filters/book_shadow/ruze_generation1.h"
#include "filters/book_shadow/testing/ruze_testing.h"

using namespace ruze;

namespace {

// Builds a parameter block in memory, reads it with the real reader and returns the result by
// value. The check is an EXPECT because gtest's ASSERT macros need a function that returns void.
tagRUZE_PARAMETER parameters() {
    tagRUZE_PARAMETER p{};
    const std::vector<std::uint8_t> block = ruze_testing::parameterBlock(ruze_testing::parameterSource(1));
    IPPBlockRef ref{const_cast<std::uint8_t*>(block.data()), static_cast<std::uint32_t>(block.size())};
    EXPECT_EQ(RuZE_GetParameter(&p, &ref), 0);
    return p;
}

// Each list is written from index 0 on its own, and the entry count is that of the longer list.
// Positions a list does not reach keep the default of a fresh entry, so a test can give one
// direction only.
tagSIDE profile(std::initializer_list<std::int16_t> toPrevious, std::initializer_list<std::int16_t> toNext = {}) {
    tagSIDE s;
    s.axis = 1;
    s.entries.resize(std::max(toPrevious.size(), toNext.size()));
    std::size_t i = 0;
    for (std::int16_t k : toPrevious) s.entries[i++].toPrevious = k;
    i = 0;
    for (std::int16_t k : toNext) s.entries[i++].toNext = k;
    return s;
}

// A linear image of given column values on every line, every pixel like its neighbours.
LinearImage columnsImage(const std::vector<std::uint8_t>& columns, std::int32_t height) {
    LinearImage im;
    im.width = static_cast<std::int32_t>(columns.size());
    im.height = height;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::uint8_t v : columns) im.rgb.insert(im.rgb.end(), {v, v, v});
    im.map.assign(std::size_t(im.width) * std::size_t(height), 3);
    return im;
}

}  // namespace

// ---- gain tables (5.104) ----

TEST(RuZETables, RescaleAboveThirtyTwoTimes) {
    struct Case {
        std::uint16_t largest;
        std::uint16_t expected;
    };
    // Gains are offsets from 256, so 8448 is 32 × 256 above neutral and still passes. At 8449 the
    // offset 8193 is scaled: 8193 × 968 / 1000 = 7930 in whole numbers, and 7930 + 256 = 8186.
    for (const Case c : {Case{8448, 8448}, Case{8449, 8186}}) {
        tagRUZE_DATA d;
        d.way = 2;
        d.width = 3;
        d.column_gutter_table = {256, c.largest, 200};
        check_correction_table(d);
        EXPECT_EQ(d.column_gutter_table[1], c.expected) << c.largest;
        // The last entry shows that rescaling reaches the whole table: 200 stays while the largest
        // gain is within the limit, and becomes the neutral 256 once 8449 sets off the rescaling.
        EXPECT_EQ(d.column_gutter_table[2], c.largest == 8448 ? 200 : 256) << "a darkening gain outside a band";
    }
    // Inside a level gutter's over-bright band a darkening gain is rescaled, not dropped.
    tagRUZE_DATA d;
    d.way = 3;
    d.height = 3;
    d.row_gutter_table = {8449, 200, 256};
    // The band needs both the flag and the range. Start and end are inclusive, so 1 to 1 marks the
    // single line whose gain is 200.
    d.row_ranges.flags = kFoundLight;
    d.row_ranges.lightStart = d.row_ranges.lightEnd = 1;
    check_correction_table(d);
    // Integer division truncates towards zero: -56 × 968 / 1000 gives -54, so the expected gain is
    // 202.
    EXPECT_EQ(d.row_gutter_table[1], 256 + (-56 * 968) / 1000);
}

TEST(RuZETables, CentrePointAndBandTempering) {
    // The largest gain, 500, stands at 11 and 12, and the answer for that tie is 12. The zeros
    // before index 10 only place the searched range away from the start of the table.
    EXPECT_EQ(search_center_point(10, 13, std::vector<std::uint16_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 300, 500, 500, 400}),
              12);
    EXPECT_EQ(search_center_point(0, 2, std::vector<std::uint16_t>{1, 9, 3}), 1);

    tagRUZE_PARAMETER p = parameters();
    p.lightArea[1] = 1;
    p.stepLimits[11] = 0;  // no smoothing: the numbers stand as computed
    tagRUZE_DATA d;
    d.way = 3;
    // gutter 0..3 centred at 2 with gain 512; the band 4..6 after it.
    d.row_gutter_table = {300, 400, 512, 300, 100, 200, 250};
    // The range 0 to 3 is the gutter, 4 to 6 the band and 2 the centre. The band is worked out
    // first in the numbers below, because its first entry sets the scale for the gutter's far
    // side.
    AdjustCenterCorrectionValue(d, 0, 3, tagRANGE{4, 6}, 2, 0, p);
    EXPECT_EQ(d.row_gutter_table[4], 128) << "100 × 1.2 = 120, raised to 128";
    EXPECT_EQ(d.row_gutter_table[5], 240);
    EXPECT_EQ(d.row_gutter_table[6], 256) << "300 capped at 256";
    // From the centre to the gutter's end scaled by the band's first entry (128 / 256).
    EXPECT_EQ(d.row_gutter_table[2], 256);
    // The band's first entry ended at 128, half of 256, so 300 at the gutter's last line becomes
    // 150 and the gutter meets the band without a jump.
    EXPECT_EQ(d.row_gutter_table[3], 150);
    // Only the side facing the band is scaled. Index 0 lies before the centre, so its 300 stays.
    EXPECT_EQ(d.row_gutter_table[0], 300);
}

TEST(RuZETables, SmoothingKeepsEndsAndPlateau) {
    GainTable t = {256, 300, 420, 600, 600, 580, 400, 256, 256, 256};
    // Smoothing works in place, so the copy is the only record of the values the ends and the
    // slope are compared with.
    const GainTable before = t;
    SmoothCorrectionRange({0, 9}, t, 2, 50, 50, 0);
    EXPECT_EQ(t[0], before[0]);
    EXPECT_EQ(t[9], before[9]);
    EXPECT_EQ(t[3], 600) << "the plateau value stays";
    EXPECT_EQ(t[4], 600);
    // Index 6 lies on the slope between 580 and 256. The check asks only for a change, so it holds
    // for different weights as long as smoothing acts there.
    EXPECT_NE(t[6], before[6]) << "a slope is smoothed";
    // Radius 0 leaves the table alone.
    GainTable u = before;
    SmoothCorrectionRange({0, 9}, u, 0, 100, 100, 0);
    EXPECT_EQ(u, before);
}

TEST(RuZETables, LevelZeroSmoothsWithItsOwnGroup) {
    // A flat image: the builds add nothing, so only the cap and the level's smoothing act on a
    // strip pass's table (a strip pass keeps what the table holds).
    tagRUZE_PARAMETER p = parameters();
    // Entries 8 to 19 are cleared first, then 8 to 11 get the values of level 0's group. The other
    // levels' entries stay zero, so a build that read the wrong group would show up in the
    // comparison of levels 0 and 1.
    for (std::uint32_t i = 8; i < 20; ++i) p.stepLimits[i] = 0;
    p.stepLimits[8] = 2, p.stepLimits[9] = 100, p.stepLimits[10] = 100, p.stepLimits[11] = 1;
    p.stepLimits[5] = p.stepLimits[6] = 100;
    p.stepLimits[2] = 1;
    const LinearImage im = columnsImage(std::vector<std::uint8_t>(12, 100), 4);
    tagSIDE cols = profile({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    tagSIDE rows = profile({0, 0, 0, 0});
    const GainTable start = {256, 256, 300, 400, 500, 520, 500, 400, 300, 256, 256, 256};
    // Each call fills a fresh tagRUZE_DATA, so the level 0 build cannot leak into the level 1
    // build. The start values go into the left table, because that is the one the first strip pass
    // works on and the one returned.
    auto build = [&](std::uint16_t level) {
        tagRUZE_DATA d;
        d.way = 2;
        d.width = 12;
        d.column_gutter_table = d.column_right_table = GainTable(12, 256);
        d.column_left_table = start;
        d.row_gutter_table = d.row_left_table = d.row_right_table = GainTable(4, 256);
        d.column_ranges.flags = kFoundGutter;
        d.column_ranges.gutterStart = 2, d.column_ranges.gutterEnd = 9;
        d.column_ranges.gutterInnerEnd = 5, d.column_ranges.gutterInnerStart = 6;
        EXPECT_EQ(BuildCorrectionTable07(im, d, cols, rows, p, level, kFirstStrip, 0), 0);
        return d.column_left_table;
    };
    const GainTable zero = build(0), one = build(1);
    EXPECT_EQ(one, start) << "level 1's group has radius 0";
    EXPECT_EQ(zero[7], 398) << "window 400 500 300 256 with the left index stopped on the plateau";
    EXPECT_EQ(zero[4], 500) << "the plateau value stays";
    tagRUZE_DATA d;
    // The pass argument is checked too: 4 is not a pass this build accepts, so it answers
    // kRuZEOutOfOrder.
    EXPECT_EQ(BuildCorrectionTable07(im, d, cols, rows, p, 0, 4, 0), kRuZEOutOfOrder);
}

TEST(RuZETables, CountingPhaseStepLimit) {
    // A deep gutter measured as strong gains at every position: with stepLimits[0] = 1 the count at
    // one position reaches at most two units.
    tagRUZE_PARAMETER p = parameters();
    p.stepLimits[0] = 1, p.stepLimits[1] = 100, p.stepLimits[2] = 0;
    for (std::uint32_t i = 8; i < 20; ++i) p.stepLimits[i] = 0;
    p.stepLimits[5] = 100;
    const LinearImage im = columnsImage(std::vector<std::uint8_t>(10, 100), 2);
    tagSIDE cols = profile({0, 50, 50, 50, 50, 50, 50, 50, 50, 0}, {0, 50, 50, 50, 50, 50, 50, 50, 50, 0});
    tagSIDE rows = profile({0, 0});
    tagRUZE_DATA d;
    d.way = 2;
    d.column_gutter_table.assign(10, 256);
    d.row_gutter_table.assign(2, 256);
    d.column_ranges.flags = kFoundGutter;
    d.column_ranges.gutterStart = 0, d.column_ranges.gutterEnd = 9;
    d.column_ranges.gutterInnerEnd = 4, d.column_ranges.gutterInnerStart = 5;
    // This is an ASSERT because the loop below reads the table by index and means nothing after a
    // failed build.
    ASSERT_EQ(BuildCorrectionTable07(im, d, cols, rows, p, 0, kInitialised, 0), 0);
    for (std::size_t i = 1; i < 10; ++i)
        EXPECT_LE(std::abs(int(d.column_gutter_table[i]) - int(d.column_gutter_table[i - 1])), 2) << i;
    // A table left at 256 throughout would also satisfy the step limit. This check proves that the
    // gutter did raise the gain.
    EXPECT_GT(d.column_gutter_table[4], 256);
}

TEST(RuZETables, ScaleKeepsDarkeningOnlyInsideTheBand) {
    tagRUZE_DATA d;
    d.way = 3;
    d.row_ranges.flags = kFoundLight;
    d.row_ranges.lightStart = 1, d.row_ranges.lightEnd = 1;
    // The constant 70000 is wrapped by hand to 4464, since a braced list refuses a constant that
    // does not fit 16 bits. No expectation reads that entry.
    GainTable t = {200, 200, 456, 70000 % 65536};
    // At 50 per cent, half of each offset from 256 remains: 456 becomes 256 + 100 = 356, and 200
    // inside the band becomes 256 - 28 = 228. The same 200 outside the band goes to neutral.
    ScaleCorrectionTable(t, t.size(), d, 50, 0);
    EXPECT_EQ(t[0], 256);
    EXPECT_EQ(t[1], 228);
    EXPECT_EQ(t[2], 356);
}

// ---- slopes and layouts (5.113) ----

TEST(RuZESlopes, NoPositiveGainsGiveAnEmptyLayout) {
    const tagRUZE_PARAMETER p = parameters();
    tagSIDE s = profile({0, -3, 0, -1, 0, 0}, {-2, 0, 0, -5, 0, 0});
    MarkShadowRuns(s, p);
    for (const auto& e : s.entries) EXPECT_EQ(e.marks, 0);
    RuZEShadowLayout layout;
    ChooseShadowLayout(s, layout, p);
    // The profile has axis 1, so a layout axis of 0 shows that nothing was chosen and the
    // profile's axis was not carried over.
    EXPECT_EQ(layout.axis, 0);
    EXPECT_EQ(layout.members, 0);
}

TEST(RuZESlopes, FallingRunEndingAtTheLastIndex) {
    // The last gain is positive, so no zero or negative entry closes the run. It must be closed by
    // the end of the profile, at index 5.
    tagSIDE s = profile({0, 0, 0, 40, 60, 80});
    ruze::Run r;
    ASSERT_TRUE(FindFallingRun(s, 0, 5, r));
    EXPECT_EQ(r.start, 3);
    EXPECT_EQ(r.end, 5);
    // A gain k stands for the factor (256 + k) / 256, and a run's product multiplies them: 40, 60
    // and 80 give about 1.156 × 1.234 × 1.313 = 1.87.
    EXPECT_DOUBLE_EQ(r.product, (296 / 256.0) * (316 / 256.0) * (336 / 256.0));
    const tagRUZE_PARAMETER p = parameters();
    MarkShadowRuns(s, p);
    EXPECT_EQ(s.entries[3].marks, kMarkFallStart);
    EXPECT_EQ(s.entries[5].marks, kMarkFallEnd);
}

TEST(RuZESlopes, MergingAcrossOneNeutralColumn) {
    tagRUZE_PARAMETER p = parameters();
    // Each pair of 30s multiplies to (286 / 256)² = 1.248, above the mark threshold of 1.1, so
    // both runs count on their own and only the merge rules decide the outcome. All four together
    // reach about 1.56, far below a growth of 5.0.
    p.mergeRatio = 0.5;
    p.mergeGrowth = 1.2;
    p.markThreshold = 1.1;
    struct Case {
        std::int16_t between;
        double growth;
        bool merged;
    };
    // With a zero gain between the runs the penalised product dips by one unit; a negative one
    // counts twice and sinks the running product to 1.001 sooner.
    for (const Case c : {Case{0, 1.2, true}, Case{-60, 1.2, false}, Case{0, 5.0, false}}) {
        p.mergeGrowth = c.growth;
        tagSIDE s = profile({0, 30, 30, c.between, 30, 30, 0});
        MarkShadowRuns(s, p);
        // A merged run keeps only its outer marks, the start at 1 and the end at 5. Marks left at
        // 2 or 4 would mean that two separate runs remain.
        const bool merged = s.entries[1].marks == kMarkFallStart && s.entries[5].marks == kMarkFallEnd &&
                            s.entries[2].marks == 0 && s.entries[4].marks == 0;
        EXPECT_EQ(merged, c.merged) << c.between << " " << c.growth;
    }
}

TEST(RuZESlopes, LoneHalvesAreEdgesOnly) {
    tagRUZE_PARAMETER p = parameters();
    p.markThreshold = 1.1;
    // One falling run near the end: it can only be a right edge.
    tagSIDE s = profile({0, 0, 0, 0, 0, 0, 0, 40, 40, 40});
    MarkShadowRuns(s, p);
    RuZEShadowLayout layout;
    ChooseShadowLayout(s, layout, p);
    EXPECT_EQ(layout.members, 1);
    EXPECT_TRUE(layout.has(kRightEdge));
    EXPECT_FALSE(layout.has(kFirstHalf));
    // One rising run: a left edge.
    tagSIDE r = profile({0, 0, 0, 0, 0, 0}, {40, 40, 40, 0, 0, 0});
    MarkShadowRuns(r, p);
    // The layout still holds the right edge found above. A count of 1 shows that the choice
    // replaces an earlier result instead of adding to it.
    ChooseShadowLayout(r, layout, p);
    EXPECT_EQ(layout.members, 1);
    EXPECT_TRUE(layout.has(kLeftEdge));
}

TEST(RuZESlopes, PoolKeepsThirtyTwo) {
    tagRUZE_PARAMETER p = parameters();
    // The threshold has to be this low for the weak runs to count: two gains of 10 give (266 /
    // 256)² = 1.08.
    p.markThreshold = 1.01;
    p.mergeGrowth = 2.0;  // nothing merges
    // 40 falling runs separated by strongly brightening columns: 39 weak ones of two columns, then,
    // once the pool is full, a long strong one.
    tagSIDE s;
    s.axis = 1;
    // Only toPrevious is set, so the profile offers falling runs and no rising run can take part
    // in the layout.
    auto add = [&](std::int16_t k) {
        RuZEGainEntry e;
        e.toPrevious = k;
        s.entries.push_back(e);
    };
    for (int i = 0; i < 39; ++i)
        for (std::int16_t k : {std::int16_t(10), std::int16_t(10), std::int16_t(-100)}) add(k);
    // Eight gains of 60 multiply to about 5.4 against 1.08 for a weak run. Coming last, this run
    // would be lost if a full pool simply turned away newcomers.
    for (int i = 0; i < 8; ++i) add(60);
    add(-100);
    MarkShadowRuns(s, p);
    int starts = 0;
    for (const auto& e : s.entries) starts += (e.marks & kMarkFallStart) != 0;
    // Marking has no limit of its own: all 40 starts are marked, and the limit of 32 applies when
    // the layout is chosen.
    EXPECT_EQ(starts, 40);
    RuZEShadowLayout layout;
    ChooseShadowLayout(s, layout, p);
    EXPECT_EQ(layout.members, 1) << "falling runs alone make a right edge";
    // The pool keeps the 32 strongest of the 40: the right edge is the strongest run.
    EXPECT_EQ(layout.member[kRightEdge].start, 39 * 3);
}

TEST(RuZESlopes, Scores) {
    RuZEShadowSlope a, b, c;
    a.histogram[3] = 5;
    b.histogram[2] = 5;
    b.histogram[4] = 5;
    // The result names the winner by position: 2 means the second argument wins, and 0 is a tie.
    EXPECT_EQ(CompareSlopeHistograms(a, b), 2);
    EXPECT_EQ(CompareSlopeHistograms(a, a), 0);
    RuZEShadowSlope all[3] = {a, b, c};
    ScoreSlopes(all, 3);
    // b beats a and c: 100 % wins, above 50, so 200 + 1.
    EXPECT_EQ(all[1].score, 201);
    // a: one win (over c), one loss: 50 → 51.
    EXPECT_EQ(all[0].score, 51);
    // The score of 51 from the previous call must not survive. Scores are set anew on each call,
    // and a lone slope gets just the base of 1.
    ScoreSlopes(all, 1);
    EXPECT_EQ(all[0].score, 1) << "no comparison";
}

// ---- gains (5.112) ----

TEST(RuZEGains, PairSearch) {
    struct Case {
        std::vector<std::uint8_t> columns;
        std::int16_t previousOfSecond;
    };
    // Matching 10 to 250 would take 25 times, an offset of 6144, and the reverse about -246. The
    // expected 257 and -65 are much smaller, so the search stops at a bound on either side.
    for (const Case& c : {Case{{100, 100}, 0}, Case{{250, 10}, 257}, Case{{10, 250}, -65}}) {
        const LinearImage im = columnsImage(c.columns, 3);
        tagSIDE s;
        MeasureColumnGains(im, parameters(), s);
        EXPECT_EQ(s.entries[1].toPrevious, c.previousOfSecond) << int(c.columns[0]) << "," << int(c.columns[1]);
        // The first column has no neighbour before it, so its gain to the previous one stays 0
        // whatever the pixels are.
        EXPECT_EQ(s.entries[0].toPrevious, 0);
    }
    // A one-column rectangle has no pairs.
    tagSIDE s;
    MeasureColumnGains(columnsImage({100}, 3), parameters(), s);
    EXPECT_EQ(s.entries[0].toPrevious, 0);
    EXPECT_EQ(s.entries[0].toNext, 0);
    // The inverse of the factor (256 + k) / 256 is returned as an offset again. For 256 the factor
    // is 2, its inverse is one half or 128 / 256, and the offset is -128.
    EXPECT_EQ(inverseGain(0), 0);
    EXPECT_EQ(inverseGain(1), -1);
    EXPECT_EQ(inverseGain(-1), 1);
    EXPECT_EQ(inverseGain(256), -128);
}

TEST(RuZEGains, InverseOfSingleOutputAndLinearZero) {
    // Every entry 100: below maps to 0, 100 to the last index (its run starts at 0), above to the last.
    std::vector<std::uint8_t> tone(256, 100);
    InverseTone inv;
    ASSERT_TRUE(InvertGammaTable(tone.data(), tagRUZE_GAMMA_INFO{1, 256, 1}, inv));
    // Inverse values are table indices stretched to 16 bits by 257, so the last index 255 becomes
    // 65535.
    EXPECT_EQ(inv.values[99], 0);
    EXPECT_EQ(inv.values[100], 255 * 257);
    EXPECT_EQ(inv.values[101], 255 * 257);
    // The identity inverts to itself; between runs the nearer run's end wins.
    std::vector<std::uint8_t> steps(256);
    // Rounding down to a multiple of four makes runs of four equal outputs, 0 0 0 0 4 4 4 4 and so
    // on to 252. Outputs such as 5 or 253 never occur and test how gaps are filled.
    for (int i = 0; i < 256; ++i) steps[std::size_t(i)] = static_cast<std::uint8_t>(i / 4 * 4);
    ASSERT_TRUE(InvertGammaTable(steps.data(), tagRUZE_GAMMA_INFO{1, 256, 1}, inv));
    EXPECT_EQ(inv.values[0], 3 * 257) << "the first run gives its last index";
    EXPECT_EQ(inv.values[4], 5 * 257) << "(4 + 7) / 2";
    EXPECT_EQ(inv.values[5], 7 * 257) << "below the middle of 4 and 8: the lower run's last";
    EXPECT_EQ(inv.values[6], 8 * 257) << "at the middle: the higher run's first";
    EXPECT_EQ(inv.values[252], 252 * 257) << "the last run gives its first index";
    EXPECT_EQ(inv.values[253], 255 * 257);
    // A linear 0 is stored as 1.
    std::vector<std::uint8_t> identity(256);
    std::iota(identity.begin(), identity.end(), 0);
    ASSERT_TRUE(InvertGammaTable(identity.data(), tagRUZE_GAMMA_INFO{1, 256, 1}, inv));
    const std::uint8_t pixels[2] = {0, 77};
    LinearImage im;
    ASSERT_TRUE(MakeLinearCopy(pixels, tagRUZE_IMAGE_INFO{2, 2, 1, 75, 75, 0, 0, 1, 8}, {0, 0, 2, 1}, inv, im));
    // The one grey sample of each pixel is written to all three colour values.
    EXPECT_EQ(im.rgb, (std::vector<std::uint8_t>{1, 1, 1, 77, 77, 77}));
    const std::uint8_t falling[3] = {1, 3, 2};
    std::vector<std::uint8_t> f(identity);
    // Only the step from 3 to 2 breaks the identity table, so a single fall is enough for the
    // table to be refused.
    std::memcpy(f.data(), falling, 3);
    EXPECT_FALSE(ToneTableRises(f.data(), tagRUZE_GAMMA_INFO{1, 256, 1}));
    EXPECT_TRUE(ToneTableRises(identity.data(), tagRUZE_GAMMA_INFO{1, 256, 1}));
}

// ---- the mapping (5.115) ----

TEST(RuZEBand, MapToTableResolution) {
    TableMapping m;
    // With equal resolutions the position falls exactly on entry 7. The distance from the lower
    // entry is 0, so entry 8 adds nothing when the two are blended.
    MapToTableResolution(75, 75, 7, m);
    EXPECT_EQ(m.lo, 7);
    EXPECT_EQ(m.hi, 8);
    EXPECT_EQ(m.P - m.Plo, 0);
    MapToTableResolution(67, 600, 0, m);
    // Here 67 stands for 66 2/3: multiplied by three it gives 200 instead of 201, and 600 gives
    // 1800, so the ratio is exactly 1 to 9.
    EXPECT_EQ(m.S, 200);
    EXPECT_EQ(m.D, 1800);
    MapToTableResolution(67.0, 67, 0, m);
    EXPECT_EQ(m.S, 200);
    EXPECT_EQ(m.D, 200);
    // Neither a multiple of the other: 100 against 150 dpi.
    MapToTableResolution(100, 150, 3, m);
    // Both resolutions are again multiplied by three, and 3 × 300 / 450 = 2 puts the column
    // exactly on entry 2.
    EXPECT_EQ(m.S, 300);
    EXPECT_EQ(m.D, 450);
    EXPECT_EQ(m.lo, 2) << "column 3 at 150 dpi lies on entry 2 at 100";
}

TEST(RuZEBand, AGainPastTheTopSaturatesAtTheToneTablesLastEntry) {
    const std::vector<std::uint8_t> container =
        ruze_testing::containerWith("SIM-CCD4        ", ruze_testing::parameterBlock(ruze_testing::parameterSource(1)));
    std::uint8_t area16[16] = {};
    tagRUZE_AREA_INFO area{};
    void* handle = nullptr;
    ASSERT_EQ(RuZE_Initialize(const_cast<std::uint8_t*>(container.data()), std::uint32_t(container.size()),
                              "SIM-CCD4        ", area16, &area, &handle),
              0);
    tagRUZE_INFODATA& c = *static_cast<tagRUZE_INFODATA*>(handle);
    // No analysis runs in this test. The state is set by hand because a correction is refused as
    // out of order before kAnalysed, and the tables below are filled in by hand as well.
    c.state = kAnalysed;
    c.data.way = 2;
    c.data.width = 4, c.data.height = 1;
    c.data.resolution = 75;
    c.data.column_gutter_table = {256, 8192, 8192, 256};
    // A rising 16-bit table whose last entry is not the top.
    std::vector<std::uint16_t> tone(65536);
    for (std::uint32_t i = 0; i < 65536; ++i) tone[i] = static_cast<std::uint16_t>(i * 60000ull / 65535);
    const tagRUZE_GAMMA_INFO g{2, 65536, 1};
    // Four samples of 16 bits need exactly 8 bytes a line, the smallest line distance the argument
    // check accepts.
    const tagRUZE_IMAGE_INFO info{4, 8, 1, 75, 75, 0, 0, 1, 16};
    std::vector<std::uint16_t> line = {30000, 30000, 1000, 30000};
    // The same record serves as image and band, so one call covers the whole image, and source and
    // destination are the same buffer.
    ASSERT_EQ(RuZE_Correction(&info, line.data(), line.data(), &info, tone.data(), &g, area16, handle), 0);
    EXPECT_EQ(line[0], 30000) << "a gain of 256 leaves the sample";
    EXPECT_EQ(line[1], 60000) << "32 times past 65535 gives the table's last entry";
    // The sample 1000 is about 1092 in linear terms. Times 32 that is about 34950, which the tone
    // table turns into roughly 32000, so this gain applies without saturating.
    EXPECT_LT(line[2], 60000);
    EXPECT_GT(line[2], 1000);
    RuZE_Terminate(area16, handle);
}
