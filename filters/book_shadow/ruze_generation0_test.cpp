// Generation 0's own steps: its argument checks, its ranges, smoothing, scaling and merge tests.
#include <gtest/gtest.h>

#include <vector>

#include "filters/book_shadow/ruze_generation1.h"
#include "filters/book_shadow/testing/ruze_testing.h"

using namespace ruze;

namespace {

// Checks generation 0 on two levels: whole analyses and corrections through the public RuZE_
// calls, and single steps called directly on small hand-made layouts, profiles and gain tables.
// The public tests pack a parameter block into a container under this key, initialise a handle
// from it, and look into the context behind the handle before terminating it. The step tests take
// their parameters from the same source and override just the fields a case depends on. Where the
// generations differ, both versions run on equal copies of the input.
constexpr char kKey[] = "SIM-CIS         ";

// Parses the test source's block with the real reader, so the tests see the values an initialised
// handle would. The check is an EXPECT because a fatal ASSERT cannot be used in a function that
// returns a value.
tagRUZE_PARAMETER parameters() {
    tagRUZE_PARAMETER p{};
    const std::vector<std::uint8_t> block = ruze_testing::parameterBlock(ruze_testing::parameterSource(0));
    IPPBlockRef ref{const_cast<std::uint8_t*>(block.data()), static_cast<std::uint32_t>(block.size())};
    EXPECT_EQ(RuZE_GetParameter(&p, &ref), 0);
    return p;
}

// The nonzero axis is what makes has() report the member as present. Kind stays 1 even for second
// halves, which does no harm here: StoreSideRanges06 reads only the start, end, maximum and axis
// of a slope.
RuZEShadowSlope slope(std::int32_t start, std::int32_t end, double maximum) {
    RuZEShadowSlope s;
    s.axis = 1;
    s.kind = 1;
    s.start = start, s.end = end, s.maximum = maximum;
    return s;
}

// A layout of `length` positions with the members given (axis 0 leaves a place empty).
RuZEShadowLayout layout(std::uint32_t length, RuZEShadowSlope e1, RuZEShadowSlope a, RuZEShadowSlope b,
                        RuZEShadowSlope e2) {
    RuZEShadowLayout L;
    L.axis = 1;
    L.length = length;
    L.member[kLeftEdge] = e1, L.member[kFirstHalf] = a, L.member[kSecondHalf] = b, L.member[kRightEdge] = e2;
    for (const RuZEShadowSlope& m : L.member) L.members += m.axis != 0;
    return L;
}

// Its axis is 0, so has() is false for a place filled with it.
const RuZEShadowSlope kNone{};

}  // namespace

TEST(RuZEGeneration0, AnalysisChecks) {
    // Parameter resolution 75 (the test source).
    const std::vector<std::uint8_t> container =
        ruze_testing::containerWith(kKey, ruze_testing::parameterBlock(ruze_testing::parameterSource(0)));
    // 8 lines of 24 bytes, that is 8 pixels of three 8-bit samples, all of one value so that no
    // shadow can be found.
    std::vector<std::uint8_t> pixels(64 * 3, 200), tone(256);
    for (int i = 0; i < 256; ++i) tone[std::size_t(i)] = static_cast<std::uint8_t>(i);
    struct Case {
        std::uint32_t rx, ry;
        std::uint16_t level;
        std::int32_t expected;
    };
    // Resolutions below and above the parameter's 75 are both refused, and with both axes wrong
    // the X code is the one reported. Level 3 fails although the image itself is accepted.
    for (const Case c :
         {Case{75, 75, 1, 0}, Case{75, 150, 1, kRuZEBadResolutionY}, Case{150, 150, 1, kRuZEBadResolutionX},
          Case{60, 60, 1, kRuZEBadResolutionX}, Case{75, 75, 3, kRuZEBadArgument}}) {
        std::uint8_t area16[16] = {};
        tagRUZE_AREA_INFO area{};
        void* handle = nullptr;
        // Each case needs a fresh handle, because analysis is accepted only in the initialised
        // state.
        ASSERT_EQ(RuZE_Initialize(const_cast<std::uint8_t*>(container.data()), std::uint32_t(container.size()), kKey,
                                  area16, &area, &handle),
                  0);
        const tagRUZE_IMAGE_INFO info{8, 24, 8, c.rx, c.ry, 0, 0, 3, 8};
        const tagRUZE_GAMMA_INFO g3{1, 256, 3};
        std::vector<std::uint8_t> tone3;
        // One table per channel, back to back: 768 entries for the three channels g3 declares.
        for (int k = 0; k < 3; ++k) tone3.insert(tone3.end(), tone.begin(), tone.end());
        EXPECT_EQ(RuZE_Analyze(pixels.data(), &info, tone3.data(), &g3, c.level, area16, &area, handle), c.expected)
            << c.rx << " x " << c.ry << " level " << c.level;
        if (c.expected == 0) {
            const tagRUZE_DATA& d = static_cast<tagRUZE_INFODATA*>(handle)->data;
            EXPECT_EQ(d.way, 1u) << "a uniform page";
            EXPECT_EQ(area.way, 1u);
            // Way 1 leaves both tables allocated at unity gain, one entry for each of the 8
            // columns and 8 lines.
            EXPECT_EQ(d.column_gutter_table, std::vector<std::uint16_t>(8, 256));
            EXPECT_EQ(d.row_gutter_table, std::vector<std::uint16_t>(8, 256));
            // A second analysis on the same handle is out of order.
            EXPECT_EQ(RuZE_Analyze(pixels.data(), &info, tone3.data(), &g3, 1, area16, &area, handle), kRuZEOutOfOrder);
        }
        // Refused analyses still leave a live handle, so every case releases its own.
        RuZE_Terminate(area16, handle);
    }
}

TEST(RuZEGeneration0, AFallingToneTableLeavesTheTablesAndCopiesBands) {
    const std::vector<std::uint8_t> container =
        ruze_testing::containerWith(kKey, ruze_testing::parameterBlock(ruze_testing::parameterSource(0)));
    std::uint8_t area16[16] = {};
    tagRUZE_AREA_INFO area{};
    void* handle = nullptr;
    ASSERT_EQ(RuZE_Initialize(const_cast<std::uint8_t*>(container.data()), std::uint32_t(container.size()), kKey,
                              area16, &area, &handle),
              0);
    std::vector<std::uint8_t> pixels(8 * 8, 100), falling(256), rising(256);
    for (int i = 0; i < 256; ++i)
        falling[std::size_t(i)] = std::uint8_t(255 - i), rising[std::size_t(i)] = std::uint8_t(i);
    const tagRUZE_IMAGE_INFO info{8, 8, 8, 75, 75, 0, 0, 1, 8};
    const tagRUZE_GAMMA_INFO g{1, 256, 1};
    // The rise check comes after the tables are allocated but before detection, hence the way of 0
    // beside a table of 8 entries below.
    EXPECT_EQ(RuZE_Analyze(pixels.data(), &info, falling.data(), &g, 1, area16, &area, handle),
              kRuZEToneTableNotRising);
    const tagRUZE_DATA& d = static_cast<tagRUZE_INFODATA*>(handle)->data;
    EXPECT_EQ(d.way, 0u);
    EXPECT_EQ(d.column_gutter_table.size(), 8u) << "the tables stay until the release";
    // Zeros differ from the page's 100, so a band that was never copied would fail the comparison.
    std::vector<std::uint8_t> out(pixels.size(), 0);
    // The correction gets the rising table: the refused analysis does not block the handle, and
    // with no way found the band passes through unchanged.
    EXPECT_EQ(RuZE_Correction(&info, out.data(), pixels.data(), &info, rising.data(), &g, area16, handle), 0);
    EXPECT_EQ(out, pixels);
    RuZE_Terminate(area16, handle);
}

TEST(RuZEGeneration0, PairAndEdgeRanges) {
    tagRUZE_PARAMETER p = parameters();  // gutterEdgeDistance 30, halfBalance 0.5, stepLimits[3] 200
    // Lowered from 200 so that the edge cases can sit exactly on either side of the limit.
    p.stepLimits[3] = 10;
    struct Case {
        const char* what;
        RuZEShadowLayout layout;
        std::uint16_t flags;
        std::int32_t s0, e0;  // the range the case is about
    };
    // The right-edge pair shows the rule at the far end: 300 - 280 - 1 = 19 is within 30 and 4.0 *
    // 0.5 exceeds 1.5, so the range runs from 200 to the last position, 299. For lone right edges
    // the gap decides: an end of 288 leaves 11, over the limit of 10, while 289 leaves exactly 10
    // and is kept.
    const Case cases[] = {
        {"a gutter in the middle", layout(300, kNone, slope(100, 140, 2.0), slope(141, 180, 2.0), kNone), kFoundGutter,
         100, 180},
        {"a weak second half near the end is a right edge",
         layout(300, kNone, slope(200, 260, 4.0), slope(261, 280, 1.5), kNone), kFoundRightEdge, 200, 299},
        {"a weak first half near the start is a left edge",
         layout(300, kNone, slope(10, 40, 1.5), slope(41, 90, 4.0), kNone), kFoundLeftEdge, 0, 90},
        {"balanced halves near the start stay a gutter",
         layout(300, kNone, slope(10, 40, 3.0), slope(41, 90, 4.0), kNone), kFoundGutter, 10, 90},
        {"a right edge ending stepLimits[3] + 1 before the last position is dropped",
         layout(300, kNone, kNone, kNone, slope(250, 288, 2.0)), 0, 0, 0},
        {"one position closer it is stored", layout(300, kNone, kNone, kNone, slope(250, 289, 2.0)), kFoundRightEdge,
         250, 299},
        {"a left edge starting within stepLimits[3]", layout(300, slope(10, 40, 2.0), kNone, kNone, kNone),
         kFoundLeftEdge, 0, 40},
        {"a left edge starting beyond it", layout(300, slope(11, 40, 2.0), kNone, kNone, kNone), 0, 0, 0},
    };
    for (const Case& c : cases) {
        tagRUZE_SIDE_RANGES r;
        r.gutterInnerEnd = 77;  // cleared by the store
        StoreSideRanges06(c.layout, r, p);
        EXPECT_EQ(r.flags, c.flags) << c.what;
        EXPECT_EQ(r.axis, 1) << c.what;
        EXPECT_EQ(r.gutterInnerEnd, 0) << c.what;
        EXPECT_EQ(r.gutterInnerStart, 0) << c.what;
        // The expected flag selects which range is compared; a case that expects no flag compares
        // zeros, so there the flags check alone decides.
        const std::pair<std::int32_t, std::int32_t> found =
            c.flags == kFoundGutter      ? std::pair{r.gutterStart, r.gutterEnd}
            : c.flags == kFoundLeftEdge  ? std::pair{r.leftStart, r.leftEnd}
            : c.flags == kFoundRightEdge ? std::pair{r.rightStart, r.rightEnd}
                                         : std::pair{0, 0};
        EXPECT_EQ(found, (std::pair{c.s0, c.e0})) << c.what;
    }
    // A pair taken for a right edge ends the look at the right edge member, not at the left one.
    tagRUZE_SIDE_RANGES r;
    // The right-edge member 290 to 295 would pass the limit by itself, with a gap of 4. A
    // rightStart of 200 therefore proves it was skipped, while the left-edge member 0 to 5 was
    // still taken.
    StoreSideRanges06(layout(300, slope(0, 5, 2.0), slope(200, 260, 4.0), slope(261, 280, 1.5), slope(290, 295, 2.0)),
                      r, p);
    EXPECT_EQ(r.flags, kFoundRightEdge | kFoundLeftEdge);
    EXPECT_EQ(r.rightStart, 200);
    EXPECT_EQ(r.leftEnd, 5);
}

TEST(RuZEGeneration0, SmoothingReadsThePlateauOverTheWholeRange) {
    // The largest entry lies in the range's second half: generation 1 reads M over the first half only
    // and smooths the peak away; generation 0 keeps it.
    GainTable t06 = {256, 260, 270, 280, 300, 400, 300, 256};
    // Smoothing works in place, so generation 1 needs its own copy of the unsmoothed table.
    GainTable t07 = t06;
    SmoothCorrectionRange06({0, 7}, t06, 2, 50, 50);
    SmoothCorrectionRange({0, 7}, t07, 2, 50, 50, 0);
    // The peak of 400 sits at index 5 of 0 to 7, out of reach of a search over the first half,
    // where the largest entries are smaller.
    EXPECT_EQ(t06[5], 400);
    EXPECT_NE(t07[5], 400);
    EXPECT_EQ(t06.front(), 256);
    EXPECT_EQ(t06.back(), 256);
}

TEST(RuZEGeneration0, ScalingNeverDarkens) {
    GainTable t = {200, 256, 356, 40000};
    ScaleCorrectionTable06(t, t.size(), 50);
    // Only the part above 256 is scaled: 356 becomes 256 + 100 * 0.5 = 306 and 40000 becomes 256 +
    // 39744 * 0.5 = 20128. The 200 is raised to 256.
    EXPECT_EQ(t, (GainTable{256, 256, 306, 20128}));
    GainTable big = {65535};
    ScaleCorrectionTable06(big, 1, 100);
    // Full strength would keep 65535, so this result shows the upper limit of a scaled gain.
    EXPECT_EQ(big[0], 32767);
}

TEST(RuZEGeneration0, MergeTestsOfItsOwn) {
    tagRUZE_PARAMETER p = parameters();
    p.markThreshold = 1.0;
    p.mergeRatio = 0.5;
    p.mergeGrowth = 100;  // generation 1 would never merge with this
    // Two falling runs one neutral column apart.
    tagSIDE s;
    s.axis = 1;
    s.entries.resize(9);
    // Positive toPrevious values mean the position before is brighter, so entries 1 to 2 and 4 to
    // 5 are falling runs with entry 3 as the gap.
    const std::int16_t gains[] = {0, 40, 40, 0, 40, 40, 0, 0, 0};
    for (std::size_t i = 0; i < 9; ++i) s.entries[i].toPrevious = gains[i];
    // Copied before any marking, since both functions write their marks into the side.
    tagSIDE s07 = s;
    MarkShadowRuns06(s, p);
    MarkShadowRuns(s07, p);
    // Marks are bits that can share an entry, so each check masks out the one it is about. A
    // joined run starts at 1 and ends at 5; kept apart, the first run already ends at 2.
    EXPECT_EQ(s.entries[1].marks & kMarkFallStart, kMarkFallStart);
    EXPECT_EQ(s.entries[5].marks & kMarkFallEnd, kMarkFallEnd) << "generation 0 joins the two runs";
    EXPECT_EQ(s07.entries[2].marks & kMarkFallEnd, kMarkFallEnd) << "generation 1 keeps them apart";
}
