// The slanted-book analysis and correction: the strip placement, the strip decision, the slant
// level, the profile tables and the gain lines by hand-made records, then generated slanted books
// through a handle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "filters/book_shadow/ruze_slanted.h"
#include "filters/book_shadow/testing/book_checks.h"
#include "filters/book_shadow/testing/ruze_testing.h"
#include "sim/scene/book_page.h"

using namespace ruze;
using namespace ruze_testing;
using sim::scene::BookPage;
using sim::scene::BookPageOptions;

namespace {

tagRUZE_PARAMETER slantParameters() {
    tagRUZE_PARAMETER p{};
    p.firstStripPosition = 0.1, p.secondStripPosition = 0.7, p.stripThickness = 0.2, p.stripMargin = 0;
    p.gutterMaxSlant = 0.5, p.edgeMaxSlant = 0.5;
    p.gutterSlantLow = 1.0, p.gutterSlantHigh = 3.0, p.edgeSlantLow = 1.0, p.edgeSlantHigh = 3.0;
    return p;
}

// Ranges that are not set afterwards stay 0 … 0, so a test has to set the range for each flag
// whose range it relies on.
tagRUZE_ANALYZE_INFO record(std::uint16_t flags) {
    tagRUZE_ANALYZE_INFO r{};
    r.flags = flags;
    return r;
}
// Both inner bounds go to the middle, 120 for 100 … 140, which leaves the centre a single place.
// The ends are inclusive.
void gutter(tagRUZE_ANALYZE_INFO& r, std::int32_t s, std::int32_t e) {
    r.gutterStart = s, r.gutterEnd = e, r.gutterInnerEnd = (s + e) / 2, r.gutterInnerStart = (s + e) / 2;
}

// Working data of way 2 on `n` columns with every table at 256.
tagRUZE_DATA columnData(std::int32_t n, std::int32_t lines = 400) {
    // A table value of 256 is a gain of 1 and 512 doubles a sample. Starting from 256 makes any
    // entry a function writes, or resets, visible to the checks.
    tagRUZE_DATA d;
    d.way = 2, d.width = n, d.height = lines;
    // Column tables have one entry per column and row tables one per line, so their lengths differ
    // when width and height do.
    for (GainTable* t : {&d.column_gutter_table, &d.column_left_table, &d.column_right_table})
        t->assign(std::size_t(n), 256);
    for (GainTable* t : {&d.row_gutter_table, &d.row_left_table, &d.row_right_table})
        t->assign(std::size_t(lines), 256);
    return d;
}

}  // namespace

TEST(RuZESlantAnalysis, StripsArePlacedAcrossTheShading) {
    struct Case {
        const char* name;
        double margin;
        std::int32_t gs, ge;
        std::uint32_t x, width;
    };
    // The strips start 280 − 40 = 240 lines apart, and 0.25 of that is the 60 expected below. The
    // gutter 100 … 140 then widens to 40 … 200, which is 161 columns. In the last case 30 − 60 and
    // 280 + 60 both leave the page, so the strip covers its 300 columns.
    for (const Case c : {Case{"no margin", 0, 100, 140, 100, 41}, Case{"margin 0.25", 0.25, 100, 140, 40, 161},
                         Case{"clipped", 0.25, 30, 280, 0, 300}}) {
        SCOPED_TRACE(c.name);
        tagRUZE_PARAMETER p = slantParameters();
        p.stripMargin = c.margin;
        tagRUZE_ANALYZE_INFO W = record(kFoundGutter);
        W.width = 300, W.height = 400;
        gutter(W, c.gs, c.ge);
        tagRUZE_OPERATIONS2 a{}, b{};
        const std::int32_t m = set_subarea(W, a, b, 2, p);
        EXPECT_EQ(m, c.margin == 0 ? 0 : 60);
        EXPECT_EQ(a.y, 40u);
        // The thickness of 0.2 is 80 lines, counted from the strip's first line, so the last one
        // is 40 + 80 − 1 = 119.
        EXPECT_EQ(a.y + a.height - 1, 119u);
        EXPECT_EQ(b.y, 280u);
        EXPECT_EQ(b.y + b.height - 1, 359u);
        EXPECT_EQ(a.x, c.x);
        EXPECT_EQ(a.width, c.width);
        EXPECT_EQ(b.x, c.x);
        EXPECT_EQ(b.width, c.width);
    }
    // A second strip before the first widens the strips all the same.
    {
        tagRUZE_PARAMETER p = slantParameters();
        // The strips are 240 lines apart in the other direction. The margin must come from the
        // distance without its sign, or the strips would shrink by 60 on either side.
        p.firstStripPosition = 0.7, p.secondStripPosition = 0.1, p.stripMargin = 0.25;
        tagRUZE_ANALYZE_INFO W = record(kFoundGutter);
        W.width = 300, W.height = 400;
        gutter(W, 100, 140);
        tagRUZE_OPERATIONS2 a{}, b{};
        EXPECT_EQ(set_subarea(W, a, b, 2, p), 60);
        EXPECT_EQ(a.x, 40u);
        EXPECT_EQ(a.width, 161u);
    }
    // Way 3 places the strips along the columns and spans the lines.
    tagRUZE_PARAMETER p = slantParameters();
    tagRUZE_ANALYZE_INFO W = record(kFoundGutter);
    W.width = 400, W.height = 300;
    gutter(W, 100, 140);
    tagRUZE_OPERATIONS2 a{}, b{};
    set_subarea(W, a, b, 3, p);
    // The fractions now apply to the 400 columns, which gives x 40 and 280 and a width of 80. The
    // gutter's range 100 … 140 becomes the 41 lines of the strip, as the margin is 0.
    EXPECT_EQ(a.x, 40u);
    EXPECT_EQ(a.width, 80u);
    EXPECT_EQ(b.x, 280u);
    EXPECT_EQ(a.y, 100u);
    EXPECT_EQ(a.height, 41u);
}

TEST(RuZESlantAnalysis, PageWithoutShadingReturnsAtOnce) {
    tagRUZE_INFODATA c;
    c.state = kInitialised;
    c.data.way = 1;
    // Set beforehand so that the clearing can be seen; a default of 0 would pass without it.
    c.data.diagonal = 1;
    tagRUZE_ANALYZE_INFO w{}, s1{}, s2{};
    // The working record has no flags, so nothing was found on the page. The pointers are null,
    // which means the call has to come back before it reads pixels, tone data or the strips' work
    // areas, yet still leave the state at analysed.
    EXPECT_EQ(
        RuZE_Diagonal_Analyze_07(nullptr, nullptr, nullptr, nullptr, 0, nullptr, &c, {0, 0, 10, 10}, &w, &s1, &s2), 0);
    EXPECT_EQ(c.data.diagonal, 0);
    EXPECT_EQ(c.state, std::uint32_t(kAnalysed));
}

TEST(RuZESlantDecision, GutterKindsDecide) {
    tagRUZE_ANALYZE_INFO W = record(kFoundGutter | kFoundLeftEdge);
    gutter(W, 100, 140);
    W.leftStart = 0, W.leftEnd = 20;
    {
        SCOPED_TRACE("both strips inside the widened range");
        tagRUZE_DATA d = columnData(300);
        tagRUZE_ANALYZE_INFO w = W, s1 = record(kFoundGutter), s2 = record(kFoundGutter);
        // Widened by the 10 passed below, the page's gutter 100 … 140 reaches from 90 to 150. Both
        // strips lie inside it and keep the ranges they found, which is what makes the slant.
        gutter(s1, 92, 135), gutter(s2, 105, 148);
        decide_correction_way(d, w, s1, s2, 10);
        EXPECT_EQ(d.diagonal, 1);
        EXPECT_EQ(d.first_strip.gutterStart, 92);
        EXPECT_EQ(d.second_strip.gutterEnd, 148);
    }
    {
        SCOPED_TRACE("one gutter and one edge");
        tagRUZE_DATA d = columnData(300);
        // The values rise with the position, so a copy that is shifted or cut short would show,
        // which a constant would hide.
        for (std::int32_t i = 100; i <= 140; ++i) d.column_gutter_table[std::size_t(i)] = std::uint16_t(300 + i);
        tagRUZE_ANALYZE_INFO w = W, s1 = record(kFoundGutter), s2 = record(kFoundLeftEdge);
        gutter(s1, 95, 145);
        s2.leftStart = 100, s2.leftEnd = 130;
        // The left edge is taken off the page's record, so this block tests the gutter's decision
        // alone.
        w.flags = kFoundGutter;
        decide_correction_way(d, w, s1, s2, 10);
        EXPECT_EQ(d.diagonal, 1);
        // One strip found a gutter and the other an edge in the same place. Both then take the
        // page's own range 100 … 140 in place of 95 … 145 and 100 … 130, and the page's gains go
        // into both strip tables.
        EXPECT_EQ(d.first_strip.gutterStart, 100);
        EXPECT_EQ(d.second_strip.gutterEnd, 140);
        for (std::int32_t i = 100; i <= 140; ++i) {
            EXPECT_EQ(d.column_left_table[std::size_t(i)], 300 + i);
            EXPECT_EQ(d.column_right_table[std::size_t(i)], 300 + i);
        }
    }
    {
        SCOPED_TRACE("neither: the edge steps do not run");
        tagRUZE_DATA d = columnData(300);
        tagRUZE_ANALYZE_INFO w = W, s1 = record(kFoundLeftEdge), s2 = record(kFoundLeftEdge);
        s1.leftStart = s2.leftStart = 0, s1.leftEnd = s2.leftEnd = 18;
        // The page has a gutter that neither strip sees. The strips' left edges fit the page's
        // left edge, but that must not bring the slant back, and the strip records stay empty.
        decide_correction_way(d, w, s1, s2, 10);
        EXPECT_EQ(d.diagonal, 0);
        EXPECT_EQ(d.first_strip.flags, 0);
    }
    {
        SCOPED_TRACE("a right edge alone never slants");
        tagRUZE_DATA d = columnData(300);
        tagRUZE_ANALYZE_INFO w = record(kFoundRightEdge), s1 = record(kFoundRightEdge), s2 = record(kFoundRightEdge);
        w.rightStart = 260, w.rightEnd = 299;
        // The strips' edges start 20 columns apart, so there is a difference to follow; the result
        // must be 0 all the same.
        s1.rightStart = 250, s2.rightStart = 270, s1.rightEnd = s2.rightEnd = 299;
        decide_correction_way(d, w, s1, s2, 10);
        EXPECT_EQ(d.diagonal, 0);
    }
}

TEST(RuZESlantDecision, LeftEdgeOverAGutterJoinsBothStrips) {
    // (2, 4) mirrors (4, 2): the strip whose gutter lies over the left edge is joined too, so
    // neither strip is left with an empty left edge.
    tagRUZE_DATA d = columnData(300);
    for (std::int32_t i = 0; i <= 20; ++i) d.column_gutter_table[std::size_t(i)] = 400;
    tagRUZE_ANALYZE_INFO W = record(kFoundLeftEdge), s1 = record(kFoundGutter), s2 = record(kFoundLeftEdge);
    W.leftStart = 0, W.leftEnd = 20;
    // The strip's gutter 2 … 18 lies within the page's left edge 0 … 20. Both strips end up with
    // the page's edge and its gain of 400, the second one growing from 19 to 20.
    gutter(s1, 2, 18);
    s2.leftStart = 0, s2.leftEnd = 19;
    decide_correction_way(d, W, s1, s2, 5);
    EXPECT_EQ(d.first_strip.leftEnd, 20);
    EXPECT_EQ(d.second_strip.leftEnd, 20);
    EXPECT_EQ(d.column_left_table[10], 400);
    EXPECT_EQ(d.column_right_table[10], 400);
}

TEST(RuZESlantDecision, RightEdgeJoinKeepsTheLeftEdge) {
    tagRUZE_DATA d = columnData(300);
    tagRUZE_ANALYZE_INFO W = record(kFoundRightEdge);
    W.rightStart = 200, W.rightEnd = 299;
    tagRUZE_ANALYZE_INFO P = record(kFoundLeftEdge | kFoundRightEdge);
    P.leftStart = 0, P.leftEnd = 20;
    for (std::int32_t i = 0; i <= 20; ++i) d.column_left_table[std::size_t(i)] = 500;
    // The page's right edge covers 200 … 299. Position 5 lies outside it and inside the strip's
    // recorded left edge, so its 500 must survive the copy.
    copy_analyze_edgeR_correct_value(W, P, 0, d.column_gutter_table, d.column_left_table);
    EXPECT_EQ(d.column_left_table[5], 500) << "the left edge just joined stays";
}

TEST(RuZESlantDecision, SlantBetweenStripsIsChecked) {
    struct Case {
        const char* name;
        std::int32_t startApart, endApart, first, second;
        std::uint8_t diagonal;
    };
    // The slant is the shift divided by the distance between the strips, here 280 − 40 = 240. A
    // shift of 100 gives 0.42, within the limit of 0.5, and 200 gives 0.83, beyond it. Strips at
    // one place have no distance to divide by, so the slant is dropped.
    for (const Case c : {Case{"starts 100 apart pass", 100, 0, 40, 280, 1},
                         Case{"ends 200 apart reject", 0, 200, 40, 280, 0}, Case{"one place", 0, 0, 100, 100, 0}}) {
        SCOPED_TRACE(c.name);
        tagRUZE_DATA d = columnData(600);
        d.diagonal = 1;
        d.first_strip = record(kFoundGutter), d.second_strip = record(kFoundGutter);
        gutter(d.first_strip, 100, 300);
        gutter(d.second_strip, 100 + c.startApart, 300 + c.endApart);
        check_coordinate(d, slantParameters(), record(kFoundGutter), c.first, c.second);
        EXPECT_EQ(d.diagonal, c.diagonal);
    }
    // Left edges too far apart take the whole page's left edge and keep the slant.
    tagRUZE_DATA d = columnData(600);
    d.diagonal = 1;
    for (std::int32_t i = 0; i <= 30; ++i) d.column_gutter_table[std::size_t(i)] = 700;
    d.first_strip = record(kFoundGutter | kFoundLeftEdge), d.second_strip = record(kFoundGutter | kFoundLeftEdge);
    gutter(d.first_strip, 300, 340), gutter(d.second_strip, 300, 340);
    // The left edges end 300 apart over 240 lines, a slant of 1.25 against the limit of 0.5. The
    // gutters agree, so the edge alone is replaced and diagonal stays 1.
    d.first_strip.leftEnd = 10, d.second_strip.leftEnd = 310;
    for (std::int32_t i = 0; i <= 310; ++i) d.column_right_table[std::size_t(i)] = 900;
    tagRUZE_ANALYZE_INFO W = record(kFoundGutter | kFoundLeftEdge);
    W.leftEnd = 30;
    check_coordinate(d, slantParameters(), W, 40, 280);
    EXPECT_EQ(d.diagonal, 1);
    EXPECT_EQ(d.first_strip.leftEnd, 30);
    EXPECT_EQ(d.second_strip.leftEnd, 30);
    EXPECT_EQ(d.column_left_table[20], 700);
    EXPECT_EQ(d.column_right_table[20], 700);
    // The strip's old edge reached to 310. What lies beyond the page's edge at 30 has to go back
    // to 256, or the rejected edge would still brighten those columns.
    EXPECT_EQ(d.column_right_table[200], 256);
}

namespace {

// Way 2 with W's gutter 100 … 140, both strips' 110 … 150, G at g and both strip tables at t over
// 100 … 150.
tagRUZE_DATA levelData(std::uint16_t g, std::uint16_t t, std::uint16_t flags = kFoundGutter) {
    // The loop covers the union of the page's 100 … 140 and the strips' 110 … 150, so a blend
    // between the two ranges finds a value at either end.
    tagRUZE_DATA d = columnData(300);
    for (std::int32_t i = 100; i <= 150; ++i) {
        d.column_gutter_table[std::size_t(i)] = g;
        d.column_left_table[std::size_t(i)] = d.column_right_table[std::size_t(i)] = t;
    }
    d.diagonal = 1;
    d.first_strip = record(flags), d.second_strip = record(flags);
    if (flags & kFoundGutter) gutter(d.first_strip, 110, 150), gutter(d.second_strip, 110, 150);
    if (flags & kFoundLeftEdge) {
        d.first_strip.leftStart = d.second_strip.leftStart = 100;
        d.first_strip.leftEnd = d.second_strip.leftEnd = 150;
    }
    return d;
}

}  // namespace

TEST(RuZESlantLevel, DisagreementSetsTheLevel) {
    tagRUZE_ANALYZE_INFO W = record(kFoundGutter);
    gutter(W, 100, 140);
    {
        SCOPED_TRACE("equal tables: K 1.0, dropped below 1.5");
        tagRUZE_DATA d = levelData(400, 400);
        // K compares the gains above 256: here (400 − 256) / (400 − 256) = 1. Below the low
        // threshold the strips agree too closely with the whole page, and the slant is dropped.
        EXPECT_DOUBLE_EQ(calc_Kt(d.column_left_table, d.column_right_table, d.column_gutter_table, {100, 150}), 1.0);
        tagRUZE_PARAMETER p = slantParameters();
        p.gutterSlantLow = 1.5;
        EXPECT_EQ(check_diagonal_level(d, p, W), 0);
        EXPECT_EQ(d.diagonal, 0);
    }
    {
        SCOPED_TRACE("K 2.0 between 1.0 and 3.0: halfway");
        // K is (544 − 256) / (400 − 256) = 288 / 144 = 2, and the level is (2 − 1) / (3 − 1) =
        // 0.5. The range becomes the middle of 100 … 140 and 110 … 150, and the gain the middle of
        // 400 and 544, which is 472. The entries 146 … 150 fall out of the new range and return to
        // 256.
        tagRUZE_DATA d = levelData(400, 544);
        EXPECT_DOUBLE_EQ(calc_Kt(d.column_left_table, d.column_right_table, d.column_gutter_table, {100, 150}), 2.0);
        EXPECT_EQ(check_diagonal_level(d, slantParameters(), W), 0);
        EXPECT_EQ(d.diagonal, 1);
        EXPECT_EQ(d.first_strip.gutterStart, 105);
        EXPECT_EQ(d.first_strip.gutterEnd, 145);
        for (std::int32_t i = 105; i <= 145; ++i) EXPECT_EQ(d.column_left_table[std::size_t(i)], 472) << i;
        for (std::int32_t i = 146; i <= 150; ++i) EXPECT_EQ(d.column_left_table[std::size_t(i)], 256) << i;
    }
    {
        SCOPED_TRACE("K 3.5 keeps the strips");
        // K is (760 − 256) / 144 = 3.5, above the high threshold of 3, so range and table stay as
        // the strips gave them.
        tagRUZE_DATA d = levelData(400, 760);
        EXPECT_EQ(check_diagonal_level(d, slantParameters(), W), 0);
        EXPECT_EQ(d.diagonal, 1);
        EXPECT_EQ(d.first_strip.gutterStart, 110);
        EXPECT_EQ(d.column_left_table[150], 760);
    }
    {
        SCOPED_TRACE("equal thresholds judge without a blend");
        tagRUZE_PARAMETER p = slantParameters();
        // With equal thresholds the level's divisor, high − low, is 0. K of 3.5 keeps the slant
        // and K of 1 drops it, and in both cases the table must come through unchanged.
        p.gutterSlantLow = p.gutterSlantHigh = 2.0;
        for (const auto& [t, kept] : {std::pair{std::uint16_t(760), true}, std::pair{std::uint16_t(400), false}}) {
            tagRUZE_DATA d = levelData(400, t);
            EXPECT_EQ(check_diagonal_level(d, p, W), 0);
            EXPECT_EQ(d.diagonal, kept ? 1 : 0);
            EXPECT_EQ(d.column_left_table[150], t);
        }
    }
    {
        SCOPED_TRACE("edges alone are judged by the edge pair");
        tagRUZE_PARAMETER p = slantParameters();
        // The gutter pair would drop a K of 1. The slant surviving therefore shows that strips
        // with edges alone are measured against the edge pair, where 1 lies above 0.8.
        p.gutterSlantLow = 5, p.gutterSlantHigh = 6;
        p.edgeSlantLow = 0.5, p.edgeSlantHigh = 0.8;
        tagRUZE_DATA d = levelData(400, 400, kFoundLeftEdge);
        EXPECT_EQ(check_diagonal_level(d, p, W), 0);
        EXPECT_EQ(d.diagonal, 1);
        // The second call works on the same data, whose diagonal is still 1. K of 1 is now below
        // 1.5, so the edge pair can also drop the slant.
        p.edgeSlantLow = 1.5, p.edgeSlantHigh = 2;
        EXPECT_EQ(check_diagonal_level(d, p, W), 0);
        EXPECT_EQ(d.diagonal, 0);
    }
}

TEST(RuZESlantLevel, LevelAboveOneStaysOnTheTable) {
    GainTable T(50, 300), G(50, 300), scratch(50);
    // The range already ends on 49, the last of 50 entries. A level above 1 carries the blend
    // beyond the ranges it runs between, so both ends have to be limited before the table is
    // indexed.
    std::int32_t s = 30, e = 49;
    synthesize_table(s, e, 0, 20, T, G, scratch, 1.0009, 50);
    EXPECT_GE(s, 0);
    EXPECT_LE(e, 49);
}

namespace {

// A strip's first half of `count` entries of equal gain from `start`: percent rises evenly.
void evenHalf(std::vector<tagCENTER_SUM_TABLE>& t, std::int32_t start, std::int32_t count) {
    // The percent is cumulative and includes the entry itself: with a count of 10 the entries hold
    // 10, 20 and so on up to 100.
    for (std::int32_t k = 0; k < count; ++k) t[std::size_t(k)] = {double(start + k), 300, (k + 1) * 100.0 / count};
}

}  // namespace

TEST(RuZESlantProfiles, HalvesAreMatchedByCumulativeGain) {
    const std::int32_t n = 100;
    std::vector<tagCENTER_SUM_TABLE> scratch(profileRoom(n));
    {
        SCOPED_TRACE("10 entries resampled to 20");
        std::vector<tagCENTER_SUM_TABLE> a(profileRoom(n)), b(profileRoom(n));
        evenHalf(a, 40, 10), evenHalf(b, 60, 20);
        std::int32_t na = 10, nb = 20;
        ResampleByPercent(a, na, b, nb, scratch, true);
        EXPECT_EQ(na, 20);
        EXPECT_EQ(nb, 20);
        // The first entry is pinned to the strip's start. Strip 2 begins at 5 percent, below strip
        // 1's first 10, where the formula below would give 39.5. From k = 1 on it holds: k = 5
        // asks for 30 percent, which strip 1 reaches at 42.
        EXPECT_DOUBLE_EQ(a[0].position, 40);
        // Strip 1 reaches strip 2's percent (k + 1) × 5 at 40 + (k + 1) / 2 − 1.
        for (std::int32_t k = 1; k < 20; ++k)
            EXPECT_NEAR(a[std::size_t(k)].position, 40 + (k + 1) / 2.0 - 1, 1e-9) << k;
        EXPECT_DOUBLE_EQ(b[5].position, 65) << "the longer stays";
    }
    {
        SCOPED_TRACE("equal lengths");
        std::vector<tagCENTER_SUM_TABLE> a(profileRoom(n)), b(profileRoom(n));
        evenHalf(a, 40, 12), evenHalf(b, 60, 12);
        std::int32_t na = 12, nb = 12;
        // Nothing has to be resampled when the counts agree, so the positions stay. The percent of
        // strip 2 comes back as 0, so code that runs after this call cannot count on the
        // cumulative values.
        ResampleByPercent(a, na, b, nb, scratch, true);
        for (std::int32_t k = 0; k < 12; ++k) {
            EXPECT_DOUBLE_EQ(a[std::size_t(k)].position, 40 + k);
            EXPECT_DOUBLE_EQ(b[std::size_t(k)].position, 60 + k);
            EXPECT_DOUBLE_EQ(b[std::size_t(k)].percent, 0);
        }
    }
}

TEST(RuZESlantProfiles, EdgesArePaddedAndBandsJoined) {
    tagRUZE_DATA d = columnData(100);
    // The profile tables need their room before the sums are calculated, because padding and
    // joining make a profile longer than the range it came from.
    for (auto& t : d.edge_sum_tables) t.assign(profileRoom(100), {});
    d.first_strip = record(kFoundLeftEdge), d.second_strip = record(kFoundLeftEdge);
    d.first_strip.leftStart = 0, d.first_strip.leftEnd = 4, d.second_strip.leftStart = 0, d.second_strip.leftEnd = 7;
    for (std::int32_t i = 0; i < 8; ++i)
        d.column_left_table[std::size_t(i)] = d.column_right_table[std::size_t(i)] = 600;
    // The sums have to be there first, since the filling step lengthens the shorter of the two
    // profiles.
    CalcEdgeSumTable(d);
    FillUpEdgeSumTable(d);
    EXPECT_EQ(d.first_strip.leftLength, 8);
    // Strip 1 has 5 entries and strip 2 has 8, so three are put in front of strip 1 with its gain
    // of 600. Their positions run on downwards to −3, which lies off the page; a profile position
    // is therefore not a table index until it has been limited.
    EXPECT_DOUBLE_EQ(d.edge_sum_tables[0][0].position, -3);
    EXPECT_DOUBLE_EQ(d.edge_sum_tables[0][1].position, -2);
    EXPECT_DOUBLE_EQ(d.edge_sum_tables[0][2].position, -1);
    EXPECT_DOUBLE_EQ(d.edge_sum_tables[0][3].position, 0);
    EXPECT_DOUBLE_EQ(d.edge_sum_tables[0][0].gain, 600);

    // A band of 6 before a first half of 12: 18 entries from the band's first line.
    tagRUZE_DATA w;
    w.way = 3, w.width = 50, w.height = 100;
    for (auto& t : w.centre_sum_tables) t.assign(profileRoom(100), {});
    for (tagRUZE_ANALYZE_INFO* P : {&w.first_strip, &w.second_strip}) {
        *P = record(kFoundGutter | kFoundLight);
        // The band ends at 25 and the gutter starts at 26, so the two join without a gap or an
        // overlap.
        P->lightStart = 20, P->lightEnd = 25, P->gutterStart = 26, P->firstHalf = 12;
    }
    evenHalf(w.centre_sum_tables[0], 26, 12), evenHalf(w.centre_sum_tables[2], 26, 12);
    std::vector<tagLIGHT_SUM_TABLE> l1(profileRoom(100)), l2(profileRoom(100));
    evenHalf(l1, 20, 6), evenHalf(l2, 20, 6);
    tagRUZE_PARAMETER p{};
    ConnectSumTable(p, w, l1, l2, 6);
    EXPECT_EQ(w.first_strip.firstHalf, 18);
    EXPECT_EQ(w.first_strip.gutterStart, 20);
    // Index 0 is the band's first line, index 6 the gutter's old start and index 17 the last
    // entry, 26 + 12 − 1 = 37. The start of the gutter moves back to 20 with them.
    EXPECT_DOUBLE_EQ(w.centre_sum_tables[0][0].position, 20);
    EXPECT_DOUBLE_EQ(w.centre_sum_tables[0][6].position, 26);
    EXPECT_DOUBLE_EQ(w.centre_sum_tables[0][17].position, 37);
}

TEST(RuZESlantCorrection, GainLinesStayOnTheTable) {
    // Way 2: a gutter whose placement runs off the page at a far line is limited to the table.
    tagRUZE_DATA d = columnData(100);
    for (auto& t : d.centre_sum_tables) t.assign(profileRoom(100), {});
    d.first_strip = record(kFoundGutter), d.second_strip = record(kFoundGutter);
    gutter(d.first_strip, 40, 60), gutter(d.second_strip, 80, 100);
    d.first_strip.centre = 50, d.second_strip.centre = 90;
    d.first_strip.midpoint = 10, d.second_strip.midpoint = 20;
    // With both halves empty there are no profile entries to lay out, and a and b show the
    // placement alone.
    d.first_strip.firstHalf = d.first_strip.secondHalf = 0;
    std::vector<double> line(100, 256.0);
    std::int32_t a = -1, b = -1;
    CalcCenterCorrectionTable_X(d, line, 400, 100, &a, &b);
    EXPECT_EQ(a, 99);
    EXPECT_EQ(b, 99);
    CalcCenterCorrectionTable_X(d, line, -400, 100, &a, &b);
    EXPECT_EQ(a, 0);
}

TEST(RuZESlantCorrection, LinesOutsideEveryRangeAreLeftAlone) {
    // Way 3 on 50 columns and 100 lines: both strips see a level gutter over lines 40 … 60; only
    // the first strip sees a right edge from line 90.
    tagRUZE_INFODATA c;
    c.state = kAnalysed;
    c.parameter.resolution = 75;
    tagRUZE_DATA& d = c.data;
    d.way = 3, d.width = 50, d.height = 100, d.resolution = 75, d.diagonal = 1;
    for (GainTable* t : {&d.column_gutter_table, &d.column_left_table, &d.column_right_table}) t->assign(50, 256);
    for (GainTable* t : {&d.row_gutter_table, &d.row_left_table, &d.row_right_table}) t->assign(100, 256);
    for (std::int32_t i = 40; i <= 60; ++i) d.row_left_table[std::size_t(i)] = d.row_right_table[std::size_t(i)] = 512;
    for (std::int32_t i = 90; i < 100; ++i) d.row_left_table[std::size_t(i)] = 512;
    for (tagRUZE_ANALYZE_INFO* P : {&d.first_strip, &d.second_strip}) {
        *P = record(kFoundGutter);
        gutter(*P, 40, 60);
        // The centre counts in both halves: 50 + 1 − 40 = 11 and 60 + 1 − 50 = 11. The profile
        // building relies on the halves being set this way.
        P->centre = 50, P->firstHalf = 11, P->secondHalf = 11;
    }
    d.first_strip.flags |= kFoundRightEdge;
    // The range is inclusive, so its length is 99 + 1 − 90 = 10. The second strip has neither the
    // flag nor the length, so there is no matching edge to draw a line to.
    d.first_strip.rightStart = 90, d.first_strip.rightEnd = 99, d.first_strip.rightLength = 10;
    d.first_strip.midpoint = 10, d.second_strip.midpoint = 40;
    // Has to come after the tables, ranges and midpoints, from which it builds the profiles that
    // the correction reads.
    ASSERT_EQ(BuildSlantProfiles(d, c.parameter, 0, 0), 0);

    std::vector<std::uint8_t> tone(3 * 256);
    // A tone table that maps a value to itself, for three channels of 256 entries, so the gain can
    // be read straight from the pixels.
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = std::uint8_t(i % 256);
    const tagRUZE_GAMMA_INFO g{1, 256, 3};
    const tagRUZE_IMAGE_INFO whole{50, 150, 100, 75, 75, 0, 0, 3, 8};
    std::vector<std::uint8_t> px(150 * 100, 100), before = px;
    ASSERT_EQ(RuZE_Diagonal_Correction_07(&whole, px.data(), px.data(), &whole, tone.data(), &g, &c), 0);
    for (int y = 0; y < 100; ++y) {
        const bool same = std::equal(px.begin() + y * 150, px.begin() + (y + 1) * 150, before.begin() + y * 150);
        EXPECT_EQ(same, y < 40 || y > 60) << "line " << y;
    }
    // A table value of 512 is twice 256, so the sample of 100 becomes 200.
    EXPECT_EQ(px[50 * 150], 200) << "the gutter's gain of 2";
}

namespace {

// Padded with spaces to 16 characters. The container and RuZE_Initialize have to be given the same
// key, or the block would not be found.
constexpr char kKey[] = "SIM-CCD2        ";

tagRUZE_IMAGE_INFO infoOf(const BookPage& p, double dpi) {
    const auto r = static_cast<std::uint32_t>(dpi);
    // The fields are filled by position, so the order must follow the structure. The first line
    // starts at 0, which describes the whole page; the band loop sets its own.
    return tagRUZE_IMAGE_INFO{std::uint32_t(p.width),   p.lineBytes,          std::uint32_t(p.height), r, r, 0, 0,
                              std::uint16_t(p.samples), std::uint16_t(p.bits)};
}
tagRUZE_GAMMA_INFO gammaOf(const BookPage& p) {
    return tagRUZE_GAMMA_INFO{std::uint32_t(p.toneKind), p.toneEntries, std::uint32_t(p.samples)};
}

// The test block at full strength with strips that see a slanted book.
cf::Dictionary slantSource(int slanted) {
    cf::Dictionary d = parameterSource(1);
    d.set("stepLimits", numbers({40, 60, 8, 200, 30, 100, 100, 100, 2, 50, 50, 1, 3, 60, 60, 2, 4, 70, 70, 3}));
    d.set("slantedBook", slanted);
    // The strips begin at 0.15 and 0.85 of the page and are 0.1 thick, so the second ends at 0.95,
    // still on the page.
    d.set("firstStripPosition", "15/100");
    d.set("secondStripPosition", "85/100");
    d.set("stripThickness", "10/100");
    d.set("stripMargin", "25/100");
    d.set("gutterMaxSlant", "30/100");
    d.set("edgeMaxSlant", "30/100");
    // Thresholds of 1.00 and 1.01 leave almost no room for a blend: strips that disagree with the
    // whole page by more than one percent are used at full strength. The books below then test the
    // strips' own tables, not a mixture.
    d.set("gutterSlantLow", "100/100");
    d.set("gutterSlantHigh", "101/100");
    d.set("edgeSlantLow", "100/100");
    d.set("edgeSlantHigh", "101/100");
    return d;
}

// Owns one plug-in handle together with the container bytes and the 16-byte area that were passed
// in when it was made, so these live as long as the handle does. Copying is ruled out because two
// objects would terminate the same handle.
class Handle {
public:
    explicit Handle(const cf::Dictionary& source) {
        container_ = containerWith(kKey, parameterBlock(source));
        init_ = RuZE_Initialize(container_.data(), static_cast<std::uint32_t>(container_.size()), kKey, area16_, &area,
                                &handle_);
    }
    // Runs after a failed initialisation too, with the handle as that call left it.
    ~Handle() { RuZE_Terminate(area16_, handle_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    std::int32_t initResult() const { return init_; }
    std::int32_t analyse(const BookPage& p, double dpi, std::uint16_t level = 1) {
        const tagRUZE_IMAGE_INFO info = infoOf(p, dpi);
        const tagRUZE_GAMMA_INFO g = gammaOf(p);
        return RuZE_Analyze(p.pixels.data(), &info, p.tone.data(), &g, level, area16_, &area, handle_);
    }
    // Corrects the page in bands of `lines` (at least one band; a band size list cycles).
    std::int32_t correct(const BookPage& p, double dpi, std::vector<int> lines, std::vector<std::uint8_t>& out) {
        // The page's description stays the same from band to band while the band's height and
        // first line change. The correction works in place on a copy, so the page can be used for
        // another pass.
        const tagRUZE_IMAGE_INFO whole = infoOf(p, dpi);
        const tagRUZE_GAMMA_INFO g = gammaOf(p);
        out = p.pixels;
        std::size_t next = 0;
        for (int y = 0; y < p.height;) {
            const int n = lines[next++ % lines.size()];
            tagRUZE_IMAGE_INFO band = whole;
            // The last band is cut to the lines that are left, so the bands add up to the page's
            // height exactly.
            band.height = std::uint32_t(std::min(n, p.height - y));
            band.firstLine = std::uint32_t(y);
            std::uint8_t* s = out.data() + std::size_t(y) * p.lineBytes;
            // The first band that fails ends the pass with its result, and the remaining lines in
            // out keep their uncorrected pixels.
            if (const std::int32_t r = RuZE_Correction(&whole, s, s, &band, p.tone.data(), &g, area16_, handle_);
                r != 0)
                return r;
            y += int(band.height);
        }
        return 0;
    }
    // Looks into the handle's own data so that tests can check or replace the analysis. It may be
    // used only after a successful initialisation, since the pointer is followed unchecked.
    tagRUZE_INFODATA& context() { return *static_cast<tagRUZE_INFODATA*>(handle_); }
    tagRUZE_AREA_INFO area{};

private:
    std::vector<std::uint8_t> container_;
    std::uint8_t area16_[16] = {};
    void* handle_ = nullptr;
    std::int32_t init_ = -1;
};

BookPageOptions slantedOptions(int way, int bits, double dpi) {
    BookPageOptions s;
    s.way = way, s.dpi = dpi, s.bits = bits, s.gamma = 1.8;
    // The tone settings have to go with the depth: kind 2 with 65536 entries for 16 bits, kind 1
    // with 256 entries for 8.
    s.kind = bits == 16 ? 2 : 1;
    s.entries = bits == 16 ? 65536 : 256;
    return s;
}

// The strip tables a slanted book's analysis leaves, replaced by the page's true gains at each
// strip's middle line (the found ranges kept), with the records and profiles rebuilt as the
// analysis does after its decision.
void giveStripsTheTruth(tagRUZE_INFODATA& c, const BookPage& page) {
    tagRUZE_DATA& d = c.data;
    const bool upright = d.way == 2;
    for (const int k : {0, 1}) {
        tagRUZE_ANALYZE_INFO& P = k == 0 ? d.first_strip : d.second_strip;
        GainTable& T = upright ? (k == 0 ? d.column_left_table : d.column_right_table)
                               : (k == 0 ? d.row_left_table : d.row_right_table);
        // How far the book has moved at the strip's middle line. The page's gains are stored for
        // an unshifted line, so the shift is taken off each table position.
        const double shift = page.shift[std::size_t(P.midpoint)];
        const int last = int(page.gain.size()) - 1;
        for (std::size_t i = 0; i < T.size(); ++i) {
            // A position between two gains is interpolated. With a shift of 2.5, entry 10 looks up
            // 7.5 and takes half of gain 7 and half of gain 8. Positions beyond either end are
            // clamped to the stored gains.
            const double at = double(i) - shift, f = at - std::floor(at);
            const int a = std::clamp(int(std::floor(at)), 0, last), b = std::min(a + 1, last);
            // The page's gain is the brightness that is left, and the table holds its inverse: a
            // gain of 0.5 becomes 256 / 0.5 = 512.
            T[i] =
                std::uint16_t(std::lround(256 / (page.gain[std::size_t(a)] * (1 - f) + page.gain[std::size_t(b)] * f)));
        }
        // The deepest point may have moved in the new table. The centre is searched again before
        // the halves, which are counted from it.
        P.centre = search_center_point(P.gutterInnerEnd, P.gutterInnerStart, T);
        P.firstHalf = P.centre + 1 - P.gutterStart, P.secondHalf = P.gutterEnd + 1 - P.centre;
    }
    // The profiles from the analysis still hold the measured gains, and the correction would go on
    // using them without this rebuild.
    ASSERT_EQ(BuildSlantProfiles(d, c.parameter, 0, 0), 0);
}

}  // namespace

TEST(RuZESlantBook, SlantedBooksAreFollowed) {
    // The correction carries the two strips' tables along the gutter exactly (the next test); what
    // is left is how the whole-page analysis, run on each strip, measures it. A strip sees its
    // gutter smeared over the strip's thickness (its thickness times the slant's tangent: 10
    // positions for a 0.2-thick strip of this page at 5 degrees), and one gain per column pair fits
    // the smeared gutter: with 0.2-thick strips the 8-bit 5-degree way-2 strips reached 614 and 607
    // of the 640 at the deepest point (621 upright) and the page came out 5.6 % dark, the 16-bit
    // 8-degree ones 625 and 603 (6.7 %). The block's 0.1-thick strips at 0.15 and 0.85 halve the
    // smear: the worst case comes to 3.8 %.
    struct Case {
        int way, bits;
        double degrees, edge, light;
    };
    for (const Case c : {Case{2, 8, 5, 0.4, 0}, Case{2, 16, 5, 0.4, 0}, Case{2, 16, 3, 0, 0}, Case{2, 16, 8, 0, 0},
                         Case{3, 8, 5, 0.4, 0}, Case{3, 8, 3, 0.4, 0}, Case{3, 16, 5, 0, 0}, Case{3, 16, 8, 0, 0},
                         Case{3, 16, 5, 0.4, 0.3}}) {
        SCOPED_TRACE(testing::Message() << "way " << c.way << ", " << c.bits << " bits, " << c.degrees << " degrees"
                                        << (c.light > 0 ? ", over-bright band" : ""));
        BookPageOptions o = slantedOptions(c.way, c.bits, 75);
        o.edge_depth = c.edge, o.light_gain = c.light;
        const BookPage page = sim::scene::makeSlantedBookPage(o, c.degrees);
        // Indexed by the slantedBook setting, so element 0 is the straight correction of the same
        // page.
        double deviation[2] = {};
        for (const int slanted : {1, 0}) {
            Handle h(slantSource(slanted));
            ASSERT_EQ(h.initResult(), 0);
            ASSERT_EQ(h.analyse(page, 75), 0);
            if (slanted) {
                EXPECT_EQ(h.context().data.diagonal, 1);
            }
            std::vector<std::uint8_t> out;
            ASSERT_EQ(h.correct(page, 75, {1}, out), 0);
            deviation[slanted] = gutterDeviation(page, out);
        }
        EXPECT_LE(deviation[1], 0.05) << "straight: " << deviation[0];
        // The first bound alone could be met on a page where the slant hardly matters. This one
        // asks that following the slant at least halves the error left by the straight correction.
        EXPECT_LE(deviation[1], deviation[0] / 2) << "straight: " << deviation[0];
    }
}

TEST(RuZESlantBook, TheStripsTablesAreCarriedAlongTheGutter) {
    // Strip tables holding the page's true gains give a gutter within the 8-bit steps' own error
    // (0.2 %): the placement between and beyond the strips, the profile matching and the gain
    // lines add next to nothing.
    for (const int way : {2, 3})
        for (const int bits : {8, 16})
            for (const double degrees : {5.0, 8.0}) {
                SCOPED_TRACE(testing::Message() << "way " << way << ", " << bits << " bits, " << degrees << " degrees");
                const BookPage page = sim::scene::makeSlantedBookPage(slantedOptions(way, bits, 75), degrees);
                Handle h(slantSource(1));
                ASSERT_EQ(h.analyse(page, 75), 0);
                ASSERT_EQ(h.context().data.diagonal, 1);
                giveStripsTheTruth(h.context(), page);
                std::vector<std::uint8_t> out;
                ASSERT_EQ(h.correct(page, 75, {1}, out), 0);
                // The bound is looser for 8 bits because a whole step is a larger part of the
                // sample there.
                EXPECT_LE(gutterDeviation(page, out), bits == 8 ? 0.004 : 0.001);
            }
}

TEST(RuZESlantBook, BandsOfAnySizeGiveTheSamePage) {
    for (const int way : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "way " << way);
        const BookPage page = sim::scene::makeSlantedBookPage(slantedOptions(way, 8, 75), 5);
        // The analysis sees the page at 75 dpi and the correction runs at 150, so the gains must
        // be scaled between lines and columns of different size, where a band border could leave a
        // mark.
        const BookPage big = sim::scene::makeSlantedBookPage(slantedOptions(way, 8, 150), 5);
        Handle h(slantSource(1));
        ASSERT_EQ(h.analyse(page, 75), 0);
        ASSERT_EQ(h.context().data.diagonal, 1);
        std::vector<std::uint8_t> one, many, mixed, again;
        ASSERT_EQ(h.correct(big, 150, {1}, one), 0);
        // Without this check the comparisons below would also hold if no pass changed a single
        // pixel.
        EXPECT_NE(one, big.pixels);
        ASSERT_EQ(h.correct(big, 150, {64}, many), 0);
        ASSERT_EQ(h.correct(big, 150, {7, 1, 30}, mixed), 0);
        EXPECT_EQ(one, many);
        EXPECT_EQ(one, mixed);
        // The state is back at the start after the last band: a second pass corrects again.
        EXPECT_EQ(h.context().state, std::uint32_t(kAnalysed));
        ASSERT_EQ(h.correct(big, 150, {1}, again), 0);
        EXPECT_EQ(one, again);
        // A pass stopped halfway: the next pass starts again at line 0.
        const tagRUZE_IMAGE_INFO whole = infoOf(big, 150);
        const tagRUZE_GAMMA_INFO g = gammaOf(big);
        std::vector<std::uint8_t> half = big.pixels;
        tagRUZE_IMAGE_INFO band = whole;
        band.height = std::uint32_t(big.height / 2);
        std::uint8_t area[16] = {};
        // The half pass must leave the handle in the slanted correction state, which shows that
        // the next pass really starts from an unfinished one.
        ASSERT_EQ(RuZE_Correction(&whole, half.data(), half.data(), &band, big.tone.data(), &g, area, &h.context()), 0);
        ASSERT_EQ(h.context().state, std::uint32_t(kSlantedCorrection));
        ASSERT_EQ(h.correct(big, 150, {64}, again), 0);
        EXPECT_EQ(one, again);
    }
}

TEST(RuZESlantBook, BandOutOfOrderIsRefused) {
    const BookPage page = sim::scene::makeSlantedBookPage(slantedOptions(2, 8, 75), 5);
    Handle h(slantSource(1));
    ASSERT_EQ(h.analyse(page, 75), 0);
    ASSERT_EQ(h.context().data.diagonal, 1);
    const tagRUZE_IMAGE_INFO whole = infoOf(page, 75);
    const tagRUZE_GAMMA_INFO g = gammaOf(page);
    std::vector<std::uint8_t> px = page.pixels;
    tagRUZE_IMAGE_INFO band = whole;
    band.height = 10;
    std::uint8_t area[16] = {};
    void* handle = &h.context();
    ASSERT_EQ(RuZE_Correction(&whole, px.data(), px.data(), &band, page.tone.data(), &g, area, handle), 0);
    band.firstLine = 20;
    std::vector<std::uint8_t> dest(px.size(), 7);
    EXPECT_EQ(RuZE_Correction(&whole, dest.data(), px.data() + 20 * page.lineBytes, &band, page.tone.data(), &g, area,
                              handle),
              kRuZEOutOfOrder);
    EXPECT_EQ(dest, std::vector<std::uint8_t>(px.size(), 7)) << "the destination is untouched";
    // The refusal must not move the pass: the band that was due is still accepted with the same
    // handle.
    band.firstLine = 10;
    EXPECT_EQ(RuZE_Correction(&whole, dest.data(), px.data() + 10 * page.lineBytes, &band, page.tone.data(), &g, area,
                              handle),
              0);
}

TEST(RuZESlantBook, AgreeingStripsCorrectAsTheStraightCorrection) {
    // An upright book: strips that carry the whole page's gains give the straight correction's
    // pixels.
    for (const int way : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "way " << way);
        const BookPage page = sim::scene::makeBookPage(slantedOptions(way, 16, 75));
        Handle h(slantSource(0));
        // Analysed with the slanted book off, which gives the reference result. The strips are
        // then made by hand from the page's own table, so the two corrections have the same gains
        // to work from.
        ASSERT_EQ(h.analyse(page, 75), 0);
        std::vector<std::uint8_t> straight, slanted;
        ASSERT_EQ(h.correct(page, 75, {1}, straight), 0);

        tagRUZE_DATA& d = h.context().data;
        ASSERT_EQ(d.way, std::uint32_t(way));
        const GainTable& G = way == 2 ? d.column_gutter_table : d.row_gutter_table;
        (way == 2 ? d.column_left_table : d.row_left_table) = G;
        (way == 2 ? d.column_right_table : d.row_right_table) = G;
        tagRUZE_ANALYZE_INFO P{};
        set_analyze_result(d, d.width, d.height, P);
        P.flags = static_cast<std::uint16_t>(P.flags & ~kFoundLight);
        P.centre = search_center_point(P.gutterInnerEnd, P.gutterInnerStart, G);
        P.firstHalf = P.centre + 1 - P.gutterStart, P.secondHalf = P.gutterEnd + 1 - P.centre;
        P.leftLength = P.leftEnd + 1 - P.leftStart, P.rightLength = P.rightEnd + 1 - P.rightStart;
        d.first_strip = d.second_strip = P;
        // The midpoints have to differ, because the slant is measured over their distance. The
        // records are otherwise equal, so the slant itself comes to 0.
        d.first_strip.midpoint = 20, d.second_strip.midpoint = 60;
        ASSERT_EQ(BuildSlantProfiles(d, h.context().parameter, 0, 0), 0);
        // Switches the same handle to the slanted correction. This comes after the profiles are
        // built, since that path reads them.
        d.diagonal = 1;
        ASSERT_EQ(h.correct(page, 75, {1}, slanted), 0);
        std::size_t worst = 0;
        // The samples are 16 bits wide, so the loop moves by two bytes and copies them out, which
        // needs no alignment. The bound of 257 is 65535 / 255, one 8-bit step on the 16-bit scale.
        for (std::size_t i = 0; i + 1 < page.pixels.size(); i += 2) {
            std::uint16_t a, b;
            std::memcpy(&a, &straight[i], 2);
            std::memcpy(&b, &slanted[i], 2);
            worst = std::max<std::size_t>(worst, std::size_t(std::abs(int(a) - int(b))));
        }
        EXPECT_LE(worst, 257u) << "within one 8-bit level";
        EXPECT_NE(slanted, page.pixels);
    }
}

TEST(RuZESlantBook, EqualStripPositionsDropTheSlant) {
    cf::Dictionary src = slantSource(1);
    // The parameter check accepts two equal positions, so it falls to the analysis to notice that
    // there is no distance to measure a slant over. The page must still go through the straight
    // correction without an error.
    src.set("firstStripPosition", "10/100");
    src.set("secondStripPosition", "10/100");
    const BookPage page = sim::scene::makeSlantedBookPage(slantedOptions(2, 8, 75), 5);
    Handle h(src);
    ASSERT_EQ(h.analyse(page, 75), 0);
    EXPECT_EQ(h.context().data.diagonal, 0);
    std::vector<std::uint8_t> out;
    EXPECT_EQ(h.correct(page, 75, {16}, out), 0);
}

TEST(RuZESlantBook, RandomParameterBlocksRunClean) {
    BookPageOptions o = slantedOptions(2, 8, 75);
    o.width_in = 3, o.height_in = 4, o.gutter_left_in = 0.5, o.gutter_right_in = 0.6, o.edge_width_in = 0.3;
    // The fixed seed repeats the same draws, so a failing k can be run again.
    std::mt19937 random(42);
    auto percent = [&](int lo, int hi) {
        return std::to_string(std::uniform_int_distribution<int>(lo, hi)(random)) + "/100";
    };
    int ran = 0;
    for (int k = 0; k < 200; ++k) {
        SCOPED_TRACE(k);
        o.way = k % 2 ? 3 : 2;
        o.light_gain = k % 4 == 1 ? 0.3 : 0;
        // The slant runs through 0 … 8 degrees. Odd k gives way 3, and the over-bright band at k %
        // 4 == 1 therefore comes with way 3 alone.
        const BookPage page = sim::scene::makeSlantedBookPage(o, double(k % 9));
        cf::Dictionary src = slantSource(1);
        for (const char* n : {"firstStripPosition", "secondStripPosition", "stripThickness", "stripMargin",
                              "gutterMaxSlant", "edgeMaxSlant"})
            src.set(n, percent(0, 100));
        // The two thresholds are drawn independently, so the low one can lie above the high one.
        for (const char* n : {"gutterSlantLow", "gutterSlantHigh", "edgeSlantLow", "edgeSlantHigh"})
            src.set(n, percent(50, 400));
        src.set("lightArea", numbers({k % 3 ? 1 : 0, k % 5 ? 0 : 1, 50, 5}));
        const std::vector<std::uint8_t> block = parameterBlock(src);
        if (block.empty()) continue;
        Handle h(src);
        // Some draws are refused when the block is read, a stripThickness of 100/100 for one. They
        // are passed over, as this test is about blocks that are accepted.
        if (h.initResult() != 0) continue;
        ++ran;
        ASSERT_EQ(h.analyse(page, 75), 0);
        std::vector<std::uint8_t> out;
        ASSERT_EQ(h.correct(page, 75, {5}, out), 0);
    }
    // Sets a floor under the skipped draws: more than 150 of the 200 have to reach the analysis
    // and the correction, or the test would pass while trying very little.
    EXPECT_GT(ran, 150);
}
