// The tone-curve functions of Tonvel_08_4: the record's steps at their edges, the point tables,
// and the inputs outside the ranges that callers are meant to keep (settings files reach them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "filters/tone_colour/tonvel/testing/tone_records.h"
#include "filters/tone_colour/tonvel/tonvel.h"

namespace {

using tonvel_testing::identityCurves;
using tonvel_testing::neutral;
using tonvel_testing::randomRecord;

// Tables of kN entries hold values 0 to kM = 65535; kHalf = 32768 is the first entry of the upper
// half.
constexpr std::uint32_t kN = 65536, kM = kN - 1, kHalf = kN / 2;
// Lies far above kM, so an entry that was never written cannot be mistaken for a tone value.
constexpr std::uint32_t kUntouched = 0xA5A5A5A5u;

// Allocates p.size output entries and hands over curves as they are, so curves needs at least
// p.size entries too. The knee is taken by value because MakeToneCurve wants a pointer it could
// write through; callers keep their own copy unchanged.
std::vector<ToneCurveEntry> run(const ToneCurveParam& p, const std::vector<ToneCurveEntry>& curves,
                                KunekuneData knee = tonvel_testing::standardKnee()) {
    std::vector<ToneCurveEntry> out(p.size, ToneCurveEntry{kUntouched, kUntouched, kUntouched, kUntouched});
    const std::uint8_t unused = 0;
    MakeToneCurve(&unused, &p, curves.data(), out.data(), &knee);
    return out;
}

std::vector<ToneCurveEntry> run(const ToneCurveParam& p) { return run(p, identityCurves(p.size)); }

// c follows the record's array index: 1 red, 2 green, 3 blue. Index 0, the master, is not served
// and would come back as blue.
std::uint32_t channel(const ToneCurveEntry& e, int c) { return c == 1 ? e.red : c == 2 ? e.green : e.blue; }

// ---- MakeToneCurve ----

TEST(MakeToneCurve, ANeutralRecordGivesTheIdentityAndLeavesMasterAlone) {
    for (std::uint32_t n : {2u, 256u, 4096u, kN}) {
        SCOPED_TRACE(n);
        const auto out = run(neutral(n));
        for (std::uint32_t i = 0; i < n; ++i) {
            ASSERT_EQ(out[i].red, i);
            ASSERT_EQ(out[i].green, i);
            ASSERT_EQ(out[i].blue, i);
            // The master column is input only: the output's master must keep its fill, so a caller
            // cannot read a master curve from it.
            ASSERT_EQ(out[i].master, kUntouched);
        }
    }
}

TEST(MakeToneCurve, OrderAndOutputRangeShapeTheOutput) {
    // The expected value is scaled down by outputRange / kN and truncated. With range 256, entry
    // 256 gives 1 and entry 65535 gives 255; reversed, entry 256 gives 65279 / 256 = 254, so the
    // reversal is applied before the division.
    struct Row {
        const char* name;
        std::uint8_t order;
        std::uint32_t outputRange;
        std::function<std::uint32_t(std::uint32_t)> expected;  // entry i, kUntouched for none
    } rows[] = {
        {"rising", 0, kN, [](std::uint32_t i) { return i; }},
        {"reversed", 1, kN, [](std::uint32_t i) { return kM - i; }},
        {"order 2 writes nothing", 2, kN, [](std::uint32_t) { return kUntouched; }},
        {"order 255 writes nothing", 255, kN, [](std::uint32_t) { return kUntouched; }},
        {"range 256", 0, 256, [](std::uint32_t i) { return i / 256; }},
        {"range 256 reversed", 1, 256, [](std::uint32_t i) { return (kM - i) / 256; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ToneCurveParam p = neutral(kN);
        p.order = r.order;
        p.outputRange = r.outputRange;
        const auto out = run(p);
        for (std::uint32_t i = 0; i < kN; ++i)
            for (int c = 1; c <= 3; ++c) ASSERT_EQ(channel(out[i], c), r.expected(i)) << "entry " << i;
    }
}

// One channel's step at its edge, the other two channels staying the identity.
TEST(MakeToneCurve, StepsAtTheirEdges) {
    struct Row {
        const char* name;
        // Each row may touch the settings of the other channels only where the loop below accounts
        // for it, as it does for the grey row.
        std::function<void(ToneCurveParam&)> set;  // changes the red channel
        std::function<void(std::uint32_t i, std::uint32_t v)> check;
    } rows[] = {
        {"brightness 0 clears the lower half and lowers the upper by N/2",
         [](ToneCurveParam& p) { p.brightness[1] = 0; },
         [](std::uint32_t i, std::uint32_t v) { ASSERT_EQ(v, i < kHalf ? 0 : i - kHalf) << i; }},
        {"brightness 255 lifts by 127N/256 and bends the rest toward M",
         [](ToneCurveParam& p) { p.brightness[1] = 255; },
         [](std::uint32_t i, std::uint32_t v) {
             // Holds for i up to 32767. The lift is 127 × 65536 / 256 = 32512, so entry 32767
             // becomes 65279, still below kM, and no limit has to be applied in this half.
             if (kM - i >= kHalf) {
                 ASSERT_EQ(v, i + 127 * kN / 256) << i;
             } else {
                 // The upper half has no room for the full lift: 65535 + 32512 would leave the
                 // table. The check only bounds the bend between the input and kM and does not fix
                 // its shape.
                 ASSERT_TRUE(v >= i && v <= kM) << i << " " << v;
             }
         }},
        {"contrast 0 maps everything to N/2", [](ToneCurveParam& p) { p.contrast[1] = 0; },
         [](std::uint32_t i, std::uint32_t v) { ASSERT_EQ(v, kHalf) << i; }},
        {"contrast 255 pushes toward 0 and M", [](ToneCurveParam& p) { p.contrast[1] = 255; },
         [](std::uint32_t i, std::uint32_t v) {
             // The curve turns about N/2, so values below it may only fall and values from it
             // upward may only rise. Equality is allowed, since the two ends must stay exactly
             // where they are.
             if (i < kHalf) {
                 ASSERT_LE(v, i) << i;
             } else {
                 ASSERT_GE(v, i) << i;
             }
             if (i == 0) {
                 ASSERT_EQ(v, 0u);
             }
             if (i == kM) {
                 ASSERT_EQ(v, kM);
             }
         }},
        {"grey 0 with an average sets entry 0 to it and the rest to M",
         [](ToneCurveParam& p) {
             // A red grey value of 0 would make the scale average / grey a division by zero, so
             // this row pins the separate answer: entry 0 takes the average and every later entry
             // goes to kM.
             p.gray[1] = 0;
             p.gray[2] = p.gray[3] = 30000;  // average 20000; green and blue scale by 2/3
         },
         [](std::uint32_t i, std::uint32_t v) { ASSERT_EQ(v, i == 0 ? 20000u : kM) << i; }},
        {"balance 64 scales by 3/4", [](ToneCurveParam& p) { p.balance[1] = 64; },
         [](std::uint32_t i, std::uint32_t v) { ASSERT_EQ(v, i * 3 / 4) << i; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ToneCurveParam p = neutral(kN);
        r.set(p);
        const auto out = run(p);
        // The grey step uses the average of the three channels, so changing red's grey value moves
        // green and blue as well. This flag picks out the row where the other channels are not the
        // identity.
        const bool greyRow = p.gray[2] != p.gray[1] || p.gray[1] != neutral(kN).gray[1];
        for (std::uint32_t i = 0; i < kN; ++i) {
            r.check(i, out[i].red);
            // Grey 30000 moves to the average 20000, a factor of 2/3 truncated to whole numbers:
            // entry 100 becomes 66. The product 65535 × 2 stays well inside 32 bits.
            const std::uint32_t other = greyRow && p.gray[1] == 0 ? i * 2 / 3 : i;
            ASSERT_EQ(out[i].green, other) << i;
            ASSERT_EQ(out[i].blue, other) << i;
        }
    }
}

TEST(MakeToneCurve, AMasterGammaOfOneIsSkippedAndTheNextFloatRuns) {
    // The user curve floors the power law's tiny lift away; a knee at 1000 shows whether it ran:
    // below the knee the values come from its line, which starts flat.
    KunekuneData knee{};
    // y[0] stays 0 from the initialisation, and the two x positions are in rising order. If this
    // knee is applied, entries below 1000 no longer equal their index, which makes the step
    // visible.
    knee.count = 2;
    knee.x[0] = 1000;
    knee.x[1] = 2000;
    knee.y[1] = 30000;
    ToneCurveParam p = neutral(kN);
    p.gamma[0] = 1.0f;
    const auto skipped = run(p, identityCurves(kN), knee);
    // With gamma exactly 1 the knee has no effect either: entry 500 stays 500 instead of taking
    // the knee's value.
    for (std::uint32_t i = 0; i < kN; ++i) ASSERT_EQ(skipped[i].red, i) << i;
    p.gamma[0] = 1.0000001f;
    // Floats just above 1 are about 1.19e-7 apart, so the literal rounds to the next float and not
    // back to 1. Were it to round to 1, the second run would merely repeat the first.
    ASSERT_NE(p.gamma[0], 1.0f);
    const auto ran = run(p, identityCurves(kN), knee);
    for (std::uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(ran[i].blue, ran[0].blue) << i;
    // Entry 0 would be 0 under the identity; about 1000 is the power law's value at the knee,
    // carried down to the start of the table.
    EXPECT_NEAR(ran[0].red, 1000.0, 1.0);
    EXPECT_EQ(ran[kM].green, kM);
}

TEST(MakeToneCurve, AKneeBelowItsInputFollowsItsLine) {
    // Knee at 1000: values below it take the line from (1000, 1000^p) to the second point.
    ToneCurveParam p = neutral(kN);
    // Only red gets a gamma, so green must stay the identity even below the knee, which the last
    // check confirms at entry 500.
    p.gamma[1] = 2.0f;
    KunekuneData knee{};
    knee.count = 2;
    knee.x[0] = 1000;
    knee.x[1] = 2000;
    knee.y[1] = 30000;
    const auto out = run(p, identityCurves(kN), knee);
    const double p1 = 1.0 / 2.0;
    // The knee's height is scaled with 65536, not 65535, and truncated: 65536 × sqrt(1000 / 65536)
    // is about 8095.4, so entries 0 to 999 are all 8095.
    const auto y0 = static_cast<std::uint32_t>(65536.0 * std::pow(1000.0 / 65536.0, p1));
    for (std::uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(out[i].red, y0) << i;
    // From the knee upward the plain power law holds, scaled with kM. The tolerance of 1 covers
    // the truncation to whole numbers, and a step of 97 samples the curve without testing each
    // entry.
    for (std::uint32_t i = 1000; i < kN; i += 97) ASSERT_NEAR(out[i].red, kM * std::pow(i / double(kM), p1), 1.0) << i;
    EXPECT_EQ(out[500].green, 500u);
}

// ---- Calc_Tone_Table_Gamma ----

TEST(CalcToneTableGamma, PointsAndTheirResults) {
    // Each non-zero result stands for one kind of refusal: 16 for the range, 32 for an x and 33
    // for a y at the range, 34 for x values that do not rise, 48 for too few points, 64 for the
    // table size. The range comes before the order of the points: the row with range 1 has two
    // equal x values and still answers 16.
    struct Row {
        const char* name;
        std::uint32_t range;
        std::vector<TonePoint> points;
        std::uint32_t size;
        std::int32_t result;
        bool identity;  // result 0 only
    } rows[] = {
        {"two points", 256, {{0, 0}, {255, 255}}, kN, 0, true},
        {"three collinear points", 256, {{0, 0}, {128, 128}, {255, 255}}, kN, 0, true},
        {"same x", 256, {{10, 0}, {10, 255}}, kN, 34, false},
        {"falling x", 256, {{0, 0}, {128, 128}, {100, 255}}, kN, 34, false},
        {"y at the range", 256, {{0, 0}, {255, 256}}, kN, 33, false},
        {"y at the range, spline", 256, {{0, 0}, {128, 256}, {255, 255}}, kN, 33, false},
        {"first x at the range", 256, {{256, 0}, {300, 10}, {400, 20}}, kN, 32, false},
        {"second x at the range", 256, {{0, 0}, {256, 255}}, kN, 32, false},
        {"range below 2", 1, {{0, 0}, {0, 0}}, kN, 16, false},
        {"one point", 256, {{0, 0}}, kN, 48, false},
        {"size below 2", 256, {{0, 0}, {255, 255}}, 1, 64, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Has kN entries even where the row passes size 1, so the loop below can show that a
        // refused call writes nothing at all.
        std::vector<std::uint32_t> table(kN, kUntouched);
        const auto result = Calc_Tone_Table_Gamma(r.range, static_cast<std::uint8_t>(r.points.size()), r.points.data(),
                                                  r.size, table.data());
        ASSERT_EQ(result, r.result);
        for (std::uint32_t i = 0; i < kN; ++i) ASSERT_EQ(table[i], r.identity ? i : kUntouched) << i;
    }
}

TEST(CalcToneTableGamma, ASplineThroughItsPointsStaysInTheTable) {
    const TonePoint points[] = {{0, 10}, {64, 20}, {128, 200}, {192, 250}, {255, 255}};
    std::vector<std::uint32_t> table(kN);
    ASSERT_EQ(Calc_Tone_Table_Gamma(256, 5, points, kN, table.data()), 0);
    // Points are scaled by size / range = 65536 / 256 = 256 on both axes: (64, 20) must appear at
    // entry 16384 as about 5120.
    for (const TonePoint& pt : points) EXPECT_NEAR(table[pt.x * 256], pt.y * 256.0, 1.0) << pt.x;
    // The rise from 20 to 200 is steep, and a smooth curve through such points can overshoot them
    // near the top, so the bound is checked at every entry and not just at the points.
    for (std::uint32_t i = 0; i < kN; ++i) ASSERT_LE(table[i], kM);
    EXPECT_EQ(table[0], 2560u) << "the first point's value up to it";
}

TEST(CalcToneTableGamma, AWideRangeScalesInSixtyFourBits) {
    // size × x passes 2^32 for x of 2^16 and more.
    constexpr std::uint32_t range = 1u << 20;
    // The middle point has x = 524288, and 65536 × 524288 = 2^35 would be 0 in 32 bits. Scaled
    // correctly it lands on entry 32768.
    const TonePoint points[] = {{0, 0}, {range / 2, range / 2}, {range - 1, range - 1}};
    std::vector<std::uint32_t> table(kN);
    ASSERT_EQ(Calc_Tone_Table_Gamma(range, 3, points, kN, table.data()), 0);
    for (std::uint32_t i = 0; i < kN; ++i) ASSERT_NEAR(table[i], i, 1.0) << i;
}

// ---- properties ----

TEST(MakeToneCurveProperties, RandomValidRecordsStayInTheOutputRange) {
    // A fixed seed repeats the same sequence on every run, so the record number in a failure
    // message is enough to find the record again.
    std::mt19937 rng(20261217);
    for (int k = 0; k < 60; ++k) {
        // Gives 20 records for each of the three table sizes.
        const std::uint32_t n = k % 3 == 0 ? kN : k % 3 == 1 ? 4096 : 256;
        std::vector<ToneCurveEntry> curves;
        const ToneCurveParam p = randomRecord(rng, n, curves);
        const auto out = run(p, curves);
        for (std::uint32_t i = 0; i < n; ++i)
            for (int c = 1; c <= 3; ++c)
                ASSERT_LT(channel(out[i], c), p.outputRange) << "record " << k << " entry " << i;
    }
}

// Channels share the work of equal steps; each channel's table still follows from its own
// settings (and the master's) alone.
TEST(MakeToneCurveProperties, EachChannelFollowsItsOwnSettings) {
    std::mt19937 rng(31);
    for (int k = 0; k < 18; ++k) {
        // Channels alike up to one step, where green and blue take settings of their own (round
        // 0), both take the same other settings (round 1), or green alone does (round 2).
        const int round = k / 6;
        std::vector<ToneCurveEntry> curves, other;
        ToneCurveParam p = randomRecord(rng, 4096, curves);
        const ToneCurveParam q = randomRecord(rng, 4096, other);
        for (int d = 2; d <= 3; ++d) {
            // Green and blue start as copies of red, so that up to the chosen step all three
            // channels have equal work to share. The grey values stay equal from here on, because
            // no case below changes them.
            p.black[d] = p.black[1], p.mid[d] = p.mid[1], p.white[d] = p.white[1], p.gray[d] = p.gray[1];
            p.brightness[d] = p.brightness[1], p.contrast[d] = p.contrast[1], p.balance[d] = p.balance[1];
            p.gamma[d] = p.gamma[1];
            // Leaves blue a plain copy of red, so only green departs from the shared work.
            if (round == 2 && d == 3) continue;
            const int s = round == 1 ? 2 : d;
            switch (k % 6) {
            case 0: p.gamma[d] = q.gamma[s]; break;
            case 1: p.black[d] = q.black[s], p.mid[d] = q.mid[s], p.white[d] = q.white[s]; break;
            case 2: p.brightness[d] = q.brightness[s], p.contrast[d] = q.contrast[s]; break;
            case 3: p.balance[d] = q.balance[s]; break;
            case 4: break;  // the user table's columns differ
            default: p.contrast[d] = q.contrast[s]; break;
            }
        }
        // The user columns are made equal unless they are the step under test. In that case round
        // 0 keeps three different columns, round 1 pairs blue with green, and round 2 pairs blue
        // with red.
        for (auto& e : curves) {
            if (k % 6 != 4)
                e.green = e.blue = e.red;
            else if (round == 1)
                e.blue = e.green;
            else if (round == 2)
                e.blue = e.red;
        }
        const auto out = run(p, curves);
        for (int c = 1; c <= 3; ++c) {
            SCOPED_TRACE(testing::Message() << "record " << k << " channel " << c);
            ToneCurveParam alone = p;
            std::vector<ToneCurveEntry> own = curves;
            // Grey is not copied here: its step averages the channels, and all three already have
            // the same value in p. The master's settings also stay, since they act on each
            // channel.
            for (int d = 1; d <= 3; ++d) {
                alone.black[d] = p.black[c], alone.mid[d] = p.mid[c], alone.white[d] = p.white[c];
                alone.brightness[d] = p.brightness[c], alone.contrast[d] = p.contrast[c];
                alone.balance[d] = p.balance[c], alone.gamma[d] = p.gamma[c];
            }
            // The value of channel c is read before any column is overwritten, so the chained
            // assignment spreads the old value to all three. The master column is kept.
            for (auto& e : own) e.red = e.green = e.blue = channel(e, c);
            const auto single = run(alone, own);
            for (std::uint32_t i = 0; i < p.size; ++i)
                for (int d = 1; d <= 3; ++d) ASSERT_EQ(channel(single[i], d), channel(out[i], c)) << i;
        }
    }
}

TEST(MakeToneCurveProperties, GammaBrightnessAndContrastAloneRiseMonotonically) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> gamma(0.25f, 4.0f);
    for (int k = 0; k < 40; ++k) {
        // Only gamma, brightness and contrast vary, for the master as well as the channels; the
        // rest of the record stays neutral, including the rising order, without which the
        // comparison would have to be turned round.
        ToneCurveParam p = neutral(k % 2 ? kN : 256);
        for (int c = 0; c < 4; ++c) {
            p.gamma[c] = gamma(rng);
            p.brightness[c] = static_cast<std::uint8_t>(byte(rng));
            p.contrast[c] = static_cast<std::uint8_t>(byte(rng));
        }
        const auto out = run(p);
        for (std::uint32_t i = 1; i < p.size; ++i)
            for (int c = 1; c <= 3; ++c)
                ASSERT_GE(channel(out[i], c), channel(out[i - 1], c)) << "record " << k << " entry " << i;
    }
}

// Sizes, points, gammas and knees outside the ranges: no write past a table, no division by zero,
// no conversion of a value that is no number.
TEST(MakeToneCurveProperties, InputsOutOfRangeAreSafe) {
    for (std::uint32_t size : {0u, 1u, kN + 1, 0x80000000u}) {
        SCOPED_TRACE(size);
        ToneCurveParam p = neutral(kN);
        p.size = size;
        // Four entries are enough because a refused size must write nothing. run() cannot be used
        // here: it allocates p.size entries, and 0x80000000 of them at 16 bytes each would take 32
        // GiB.
        std::vector<ToneCurveEntry> out(4, ToneCurveEntry{kUntouched, kUntouched, kUntouched, kUntouched});
        const std::vector<ToneCurveEntry> curves(4);
        KunekuneData knee = tonvel_testing::standardKnee();
        MakeToneCurve(nullptr, &p, curves.data(), out.data(), &knee);
        for (const auto& e : out) EXPECT_EQ(e.red, kUntouched);
    }
    struct Row {
        const char* name;
        std::function<void(ToneCurveParam&, std::vector<ToneCurveEntry>&, KunekuneData&)> set;
        // Where this is true, the step with the unusable setting must be skipped as a whole: black
        // 40000 with white 100 leaves every entry at its index. The other rows do change the
        // output, but it must still end at or below kM.
        bool identity;  // the output stays the identity
    } rows[] = {
        {"user values above M index the last entry",
         [](ToneCurveParam&, std::vector<ToneCurveEntry>& u, KunekuneData&) {
             // The user curve's result is the index into the master column, so 0xFFFFFFF0 would
             // read far past the table unless it is first limited to kM. The master's last entry
             // gets a value of its own to show which one was read.
             for (auto& e : u) e.red = 0xFFFFFFF0u;
             u[kM].master = 1234;
         },
         false},
        {"white below black", [](ToneCurveParam& p, auto&, KunekuneData&) { p.black[1] = 40000, p.white[1] = 100; },
         true},
        {"white equal to black", [](ToneCurveParam& p, auto&, KunekuneData&) { p.black[0] = p.white[0] = 500; }, true},
        {"mid at black", [](ToneCurveParam& p, auto&, KunekuneData&) { p.black[2] = p.mid[2] = 1000; }, true},
        {"mid at white", [](ToneCurveParam& p, auto&, KunekuneData&) { p.mid[3] = kM; }, true},
        {"mid above white", [](ToneCurveParam& p, auto&, KunekuneData&) { p.mid[0] = 70000; }, true},
        {"points far outside", [](ToneCurveParam& p, auto&, KunekuneData&) { p.white[0] = 0xFFFFFFFFu; }, false},
        {"gamma NaN", [](ToneCurveParam& p, auto&, KunekuneData&) { p.gamma[0] = std::nanf(""); }, true},
        {"gamma infinite", [](ToneCurveParam& p, auto&, KunekuneData&) { p.gamma[1] = INFINITY; }, true},
        {"gamma 0", [](ToneCurveParam& p, auto&, KunekuneData&) { p.gamma[2] = 0.0f; }, true},
        {"gamma negative", [](ToneCurveParam& p, auto&, KunekuneData&) { p.gamma[3] = -2.0f; }, true},
        {"grey values far above M",
         [](ToneCurveParam& p, auto&, KunekuneData&) { p.gray[1] = 0, p.gray[2] = 0xFFFFFFF0u; }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ToneCurveParam p = neutral(kN);
        std::vector<ToneCurveEntry> curves = identityCurves(kN);
        KunekuneData knee = tonvel_testing::standardKnee();
        r.set(p, curves, knee);
        const auto out = run(p, curves, knee);
        for (std::uint32_t i = 0; i < kN; ++i)
            for (int c = 1; c <= 3; ++c) {
                if (r.identity) {
                    ASSERT_EQ(channel(out[i], c), i) << i;
                }
                ASSERT_LE(channel(out[i], c), kM) << i;
            }
    }
}

TEST(MakeToneCurveProperties, UserValuesAboveMLookUpTheLastEntry) {
    std::vector<ToneCurveEntry> curves = identityCurves(kN);
    for (auto& e : curves) e.red = 0xFFFFFFF0u;
    curves[kM].master = 1234;
    const auto out = run(neutral(kN), curves);
    for (std::uint32_t i = 0; i < kN; ++i) {
        ASSERT_EQ(out[i].red, 1234u) << i;
        // Green's own value at the last entry is kM, which is a valid index to the same changed
        // master entry. That is why green ends in 1234 too, without any limiting.
        ASSERT_EQ(out[i].green, i < kM ? i : 1234u) << i;
    }
}

TEST(MakeToneCurveProperties, AKneeOutsideTwoToFifteenLeavesThePowerLaw) {
    ToneCurveParam p = neutral(kN);
    p.gamma[0] = 2.2f;
    const auto reference = run(p);
    // Values on both sides of the allowed 2 to 15, negative ones included, because count is
    // signed.
    for (std::int32_t count : {-5, 0, 1, 16, 31, 1000}) {
        SCOPED_TRACE(count);
        KunekuneData knee{};
        knee.count = count;
        // Fills all 15 positions with usable points, so only the count can be the reason for
        // ignoring the knee. Count 16 would otherwise find x[14] = 15000 and print that instead of
        // 0.
        for (int i = 0; i < 15; ++i) knee.x[i] = knee.y[i] = 1000 * (i + 1);
        const auto out = run(p, identityCurves(kN), knee);
        // Compares whole entries; the struct is four 32-bit values without padding, and the master
        // column holds the same fill in both runs.
        EXPECT_EQ(std::memcmp(out.data(), reference.data(), kN * sizeof(ToneCurveEntry)), 0);
        testing::internal::CaptureStdout();
        // The output has to be collected before the next capture starts, as the framework allows
        // only one at a time.
        TonvelTest(0, knee);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "TonvelTest 0\n");
    }
    KunekuneData knee = tonvel_testing::standardKnee();
    knee.count = 3;
    knee.x[1] = 77;
    testing::internal::CaptureStdout();
    TonvelTest(0, knee);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TonvelTest 77\n") << "position count - 1: x[1]";
}

// ---- the exported curve makers ----

TEST(CurveMakers, BlackWhiteClampsItsEndsAndStepsOnAZeroSpan) {
    constexpr std::uint32_t n = 256, m = n - 1;
    struct Row {
        const char* name;
        std::uint32_t a, b, c, d;
        // Gives the exact value expected at entry k, or a negative number where only the range 0
        // to m is required. In the row with d = 4m the formula comes to k / 4: entry 100 is 25,
        // and the line does not reach m inside the table.
        std::function<double(std::uint32_t)> expected;
    } rows[] = {
        {"identity line", 0, m, 0, m, [](std::uint32_t k) { return double(k); }},
        {"hi past the table", 0, m, 0, 4 * m,
         [](std::uint32_t k) { return k == 0 ? 0.0 : m * (k * m) / (4.0 * m * m); }},
        {"zero span a = b", 100, 100, 0, m, [](std::uint32_t k) { return k <= 100 ? 0.0 : double(m); }},
        {"zero span c = d", 0, m, 60, 60, [](std::uint32_t k) { return k <= 60 ? 0.0 : double(m); }},
        {"ends far outside", 0xFFFFFFF0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, [](std::uint32_t) { return -1.0; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The fill is outside 0 to m, so an entry that the call leaves unwritten fails the range
        // check.
        std::vector<double> curve(n, -7.0);
        MakeBlackWhiteCurve(curve.data(), r.a, r.b, r.c, r.d, n);
        for (std::uint32_t k = 0; k < n; ++k) {
            // Written as two comparisons that must hold, so a NaN fails here as well.
            ASSERT_TRUE(curve[k] >= 0.0 && curve[k] <= m) << k << " " << curve[k];
            if (r.expected(k) >= 0) {
                ASSERT_NEAR(curve[k], r.expected(k), 1e-9) << k;
            }
        }
    }
}

TEST(CurveMakers, GammaIsThePowerLawWhateverCameBefore) {
    // Powers are kept between calls by their input: a new size, a new gamma, a curve that differs
    // from a kept one in one entry, a stretched curve, and more gammas in turn than are kept must
    // each get their own powers.
    KunekuneData knee{};
    // The order of the cases matters. The second repeats the first, the next two change only the
    // gamma and then only the size, and the fifth differs in entry 7 alone. The gammas 1.1 to 1.4
    // then follow in turn before 2.2 and 1.8 come back, and the last case bends entry 40 of a
    // stretched curve used just before.
    struct Case {
        std::uint32_t n;
        float gamma;
        std::uint32_t bent;  // entry that is not the identity, or n for none
        double stretch;      // the input is i × stretch
    } cases[] = {{256, 2.2f, 256, 1},    {256, 2.2f, 256, 1},    {256, 1.8f, 256, 1},    {1024, 1.8f, 1024, 1},
                 {1024, 1.8f, 7, 1},     {256, 1.8f, 256, 1},    {256, 1.8f, 256, 0.75}, {256, 1.1f, 256, 1},
                 {256, 1.2f, 256, 1},    {256, 1.3f, 256, 0.75}, {256, 1.4f, 256, 1},    {256, 2.2f, 256, 1},
                 {256, 1.8f, 256, 0.75}, {256, 1.8f, 40, 0.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.gamma << " " << c.bent << " " << c.stretch);
        std::vector<double> curve(c.n);
        for (std::uint32_t i = 0; i < c.n; ++i) curve[i] = i * c.stretch;
        if (c.bent < c.n) curve[c.bent] += 0.5;
        // MakeGammaCurve works in place, so the input has to be saved for the expected values.
        const std::vector<double> before = curve;
        MakeGammaCurve(curve.data(), c.gamma, c.n, knee);
        const double m = c.n - 1, p = 1.0 / static_cast<double>(c.gamma);
        // Compares doubles exactly, so the order of the operations counts: dividing by m, raising,
        // then multiplying by m. For n = 256 and gamma 2.2, entry 64 gives about 136.0. The empty
        // knee keeps its line out of the result, and both ends are checked separately.
        for (std::uint32_t i = 1; i + 1 < c.n; ++i) ASSERT_EQ(curve[i], m * std::pow(before[i] / m, p)) << i;
        EXPECT_EQ(curve[0], 0.0);
        // Only an unstretched curve ends at m, where the power of 1 is 1 whatever the gamma. At
        // stretch 0.75 the last input is 0.75 × m.
        if (c.stretch == 1) {
            EXPECT_EQ(curve[c.n - 1], m);
        }
    }
}

TEST(CurveMakers, SizesBelowTwoChangeNothing) {
    double curve[2] = {0.5, 0.25};
    KunekuneData knee = tonvel_testing::standardKnee();
    // The highest value n - 1 is 0 for n = 1, which cannot serve as a divisor, and for n = 0 it
    // wraps to 4294967295 in unsigned arithmetic. Each maker must therefore return before using
    // it, and both entries must keep their values through all the calls.
    for (std::uint32_t n : {0u, 1u}) {
        MakeGammaCurve(curve, 2.0f, n, knee);
        MakeBlackMidWhiteCurve(curve, 0, 1, 2, n, knee);
        AdjustGBToneCurve(curve, 0, 5, n);
        MakeBrightnessCurve(curve, 0, n);
        MakeContrastCurve(curve, 255, n);
        MakeBalanceCurve(curve, 0, n);
        MakeBlackWhiteCurve(curve, 0, 1, 0, 1, n);
    }
    EXPECT_EQ(curve[0], 0.5);
    EXPECT_EQ(curve[1], 0.25);
}

}  // namespace
