// The tone-curve spline against a reference spline built straight from the curve's definition, and
// the final tone functions through the tone-curve framework.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "ui/module/models/final_tone_curve.h"
#include "ui/module/models/tone_spline.h"

namespace {

// ---- the reference spline ----------------------------------------------------------------------

struct Knots {
    // Parallel lists: y[i] belongs to x[i]. After usable(), x rises strictly, so the divisions by
    // knot distance below never meet zero.
    std::vector<double> x, y;
};

// Usable points in rising h: empty slots (v < 0) out, the later of equal h out, at most 15 read.
Knots usable(const std::vector<TagPoint>& points, double scale) {
    // The limit counts slots as given, before sorting and before empty ones are dropped. In the
    // "sixteen" case the last point (255, 0) is therefore ignored and the curve ends at (238,
    // 252).
    std::vector<TagPoint> sorted(points.begin(), points.begin() + std::min<std::size_t>(points.size(), 15));
    // A stable sort keeps equal h in their given order, which decides the survivor: of (100, 50)
    // and (100, 200) the first stays.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TagPoint& a, const TagPoint& b) { return a.h < b.h; });
    Knots k;
    for (const TagPoint& p : sorted) {
        // An h of 9999 or more marks a slot as unused too, whatever its v.
        if (p.v < 0 || p.h >= 9999) continue;
        if (!k.x.empty() && k.x.back() == p.h * scale) continue;
        k.x.push_back(p.h * scale);
        k.y.push_back(p.v * scale);
    }
    return k;
}

// Second derivatives of the natural cubic spline, from the full linear system by Gaussian elimination.
std::vector<double> secondDerivatives(const Knots& k) {
    const std::size_t n = k.x.size();
    // One extra column holds the right-hand side.
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
    // The end rows say 1 * m = 0, the natural condition: no curvature at either end.
    a[0][0] = a[n - 1][n - 1] = 1;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // Each inner row makes the slopes of the two neighbouring pieces agree at knot i. For (0,
        // 0), (64, 128), (255, 255) it reads 510 * m = 6 * (127/191 - 2), so m is about -0.0157.
        const double h0 = k.x[i] - k.x[i - 1], h1 = k.x[i + 1] - k.x[i];
        a[i][i - 1] = h0;
        a[i][i] = 2 * (h0 + h1);
        a[i][i + 1] = h1;
        a[i][n] = 6 * ((k.y[i + 1] - k.y[i]) / h1 - (k.y[i] - k.y[i - 1]) / h0);
    }
    for (std::size_t c = 0; c < n; ++c) {
        // The row with the largest entry in the column is swapped up before dividing by it, which
        // limits rounding errors.
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        std::swap(a[c], a[pivot]);
        // The column is cleared above the pivot as well as below, so the matrix ends up diagonal
        // and one division per row gives the answer without back substitution.
        for (std::size_t r = 0; r < n; ++r) {
            if (r == c) continue;
            const double f = a[r][c] / a[c][c];
            for (std::size_t j = c; j <= n; ++j) a[r][j] -= f * a[c][j];
        }
    }
    std::vector<double> m(n);
    for (std::size_t i = 0; i < n; ++i) m[i] = a[i][n] / a[i][i];
    return m;
}

// One knot gives a constant and two a straight line; both return before m is touched, as it is
// empty then.
double curveAt(const Knots& k, const std::vector<double>& m, double x) {
    const std::size_t n = k.x.size();
    if (n == 1) return k.y[0];
    if (n == 2) return k.y[0] + (k.y[1] - k.y[0]) * (x - k.x[0]) / (k.x[1] - k.x[0]);
    // Finds the piece that contains x. The index stops at n - 2, so i + 1 stays a valid knot and
    // an x past the last inner knot uses the last piece.
    std::size_t i = 0;
    while (i + 2 < n && x > k.x[i + 1]) ++i;
    const double h = k.x[i + 1] - k.x[i], a = k.x[i + 1] - x, b = x - k.x[i];
    // At the left knot a = h and b = 0: the m terms cancel and y[i] remains; the right knot
    // mirrors this. So the curve passes through its points.
    return m[i] * a * a * a / (6 * h) + m[i + 1] * b * b * b / (6 * h) + (k.y[i] / h - m[i] * h / 6) * a +
           (k.y[i + 1] / h - m[i + 1] * h / 6) * b;
}

// The exact value each entry stands for (before truncation); the identity without usable points.
std::vector<double> reference(const std::vector<TagPoint>& points, int size) {
    // 257 stretches 8-bit values over the 16-bit range without a gap at the top: 255 * 257 =
    // 65535.
    const double scale = size == 256 ? 1 : 257;
    const Knots k = usable(points, scale);
    std::vector<double> out(size);
    if (k.x.empty()) {
        for (int i = 0; i < size; ++i) out[i] = i;
        return out;
    }
    const std::vector<double> m = k.x.size() >= 3 ? secondDerivatives(k) : std::vector<double>{};
    // The flat parts begin at the whole-number position of the end knots. Entries before the first
    // knot take its value, and entries from the last knot on take the last value, so the spline is
    // evaluated only between them.
    const double x0 = std::trunc(k.x.front()), xN = std::trunc(k.x.back());
    for (int i = 0; i < size; ++i) {
        if (i < x0)
            out[i] = std::trunc(k.y.front());
        else if (i >= xN)
            out[i] = std::trunc(k.y.back());
        else
            out[i] = curveAt(k, m, i);
    }
    return out;
}

// An entry matches when it is the truncated, clamped reference; a reference within rounding of a
// whole number may go either way.
template <typename Table>
void expectMatchesReference(const Table& table, const std::vector<TagPoint>& points, const char* name) {
    const int size = static_cast<int>(table.size());
    const double limit = size == 256 ? 255 : 65535;
    const std::vector<double> ref = reference(points, size);
    // Stops after five mismatches, since a wrong 65536-entry table would otherwise flood the
    // report.
    int mismatches = 0;
    for (int i = 0; i < size && mismatches < 5; ++i) {
        // Values from limit up to limit + 1 truncate to limit by themselves: 255.7 gives 255. Only
        // from 256 on is the cap needed, and below 0 the result is 0.
        const auto clampTrunc = [&](double v) { return v < 0 ? 0.0 : (v >= limit + 1 ? limit : std::trunc(v)); };
        const double want = clampTrunc(ref[i]);
        const double nearWhole = std::round(ref[i]);
        // Rounding may put a true 100 at 99.9999999 in one calculation and at 100.0000001 in the
        // other, which truncate to 99 and 100. Near a whole number both are accepted, each clamped
        // like the expected value.
        const bool edge = std::fabs(ref[i] - nearWhole) < 1e-6;
        const double got = table[i];
        if (got == want || (edge && (got == clampTrunc(nearWhole) || got == clampTrunc(nearWhole - 1)))) continue;
        ++mismatches;
        ADD_FAILURE() << name << " size " << size << " entry " << i << ": " << got << ", reference " << ref[i];
    }
}

std::vector<std::uint8_t> table8(const std::vector<TagPoint>& p) {
    // The filler makes an entry that the spline leaves unwritten stand out, as 170, instead of
    // passing as zero.
    std::vector<std::uint8_t> t(256, 0xAA);
    SplineCalc(t.data(), p.data(), static_cast<int>(p.size()));
    return t;
}

std::vector<std::uint16_t> table16(const std::vector<TagPoint>& p) {
    std::vector<std::uint16_t> t(65536, 0xAAAA);
    SplineCalc16(t.data(), p.data(), static_cast<int>(p.size()));
    return t;
}

// The name goes into the failure message; the same points serve the 8-bit and the 16-bit table.
struct SplineCase {
    const char* name;
    std::vector<TagPoint> points;
};

const std::vector<SplineCase>& splineCases() {
    // Points are written as h, then v. The far cases also strain the 16-bit scaling: -2000000000 *
    // 257 is far beyond 32 bits. Others put knots on both sides of the table, so that only the
    // middle of the curve is visible.
    static const std::vector<SplineCase> cases = {
        {"identity", {{0, 0}, {255, 255}}},
        {"three points", {{0, 0}, {64, 128}, {255, 255}}},
        {"flat with empty slots", {{50, 100}, {-1, -1}, {-1, -1}, {200, 100}}},
        {"one point", {{128, 40}}},
        {"first at 10", {{10, 30}, {128, 140}, {255, 200}}},
        {"dips below 0", {{0, 0}, {20, 250}, {40, 0}, {255, 255}}},
        {"rises above 255", {{0, 0}, {100, 250}, {200, 250}, {255, 0}}},
        {"unsorted five", {{200, 180}, {30, 60}, {255, 255}, {0, 10}, {120, 90}}},
        {"fifteen",
         {{0, 0},
          {18, 30},
          {36, 40},
          {54, 70},
          {72, 65},
          {90, 100},
          {108, 120},
          {126, 110},
          {144, 150},
          {162, 170},
          {180, 160},
          {198, 210},
          {216, 220},
          {234, 240},
          {255, 250}}},
        {"duplicate h", {{0, 0}, {100, 50}, {100, 200}, {255, 255}}},
        {"sixteen",
         {{0, 0},
          {17, 20},
          {34, 40},
          {51, 60},
          {68, 80},
          {85, 100},
          {102, 120},
          {119, 140},
          {136, 160},
          {153, 180},
          {170, 200},
          {187, 220},
          {204, 240},
          {221, 250},
          {238, 252},
          {255, 0}}},
        {"h beyond the table", {{0, 0}, {128, 100}, {300, 255}}},
        {"negative h", {{-20, 10}, {128, 100}, {255, 255}}},
        {"a line far below the table", {{-2000000000, 10}, {-1000000000, 200}}},
        {"a curve far below the table", {{-2000000000, 10}, {-1000000000, 200}, {-5, 30}}},
        {"a line beyond the table", {{5000, 10}, {6000, 20}}},
        {"a curve across the table", {{-300, 0}, {100, 120}, {400, 255}}},
        {"every slot empty", {{10, -1}, {20, -1}}},
        {"no point", {}},
    };
    return cases;
}

TEST(uim_tone_spline, TablesMatchTheReferenceInBothSizes) {
    for (const SplineCase& c : splineCases()) {
        expectMatchesReference(table8(c.points), c.points, c.name);
        expectMatchesReference(table16(c.points), c.points, c.name);
    }
}

// Fixed numbers, independent of the reference above, so an error shared by the reference and the
// spline would still show.
TEST(uim_tone_spline, KnownValues) {
    const auto id8 = table8({{0, 0}, {255, 255}});
    const auto id16 = table16({{0, 0}, {255, 255}});
    for (int i = 0; i < 256; ++i) ASSERT_EQ(id8[i], i);
    for (int i = 0; i < 65536; ++i) ASSERT_EQ(id16[i], i);

    const auto three = table8({{0, 0}, {64, 128}, {255, 255}});
    // The spline gives about 68.02 here, truncated to 68; a straight line from (0, 0) to (64, 128)
    // would give 64.
    EXPECT_EQ(three[32], 68);
    EXPECT_EQ(three[64], 128);
    EXPECT_EQ(three[128], 205);
    EXPECT_EQ(three[192], 241);
    EXPECT_EQ(three[255], 255);

    for (auto v : table8({{50, 100}, {-1, -1}, {-1, -1}, {200, 100}})) ASSERT_EQ(v, 100);
    for (auto v : table8({{128, 40}})) ASSERT_EQ(v, 40);
    // One point makes the whole table flat, and its v is scaled like the rest: 40 * 257 = 10280.
    for (auto v : table16({{128, 40}})) ASSERT_EQ(v, 40 * 257);

    const auto first10 = table8({{10, 30}, {128, 140}, {255, 200}});
    // Entries before the first point repeat its v and do not extend the curve downward.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(first10[i], 30);
    EXPECT_EQ(first10[255], 200);

    // The steep fall to (40, 0) makes the spline swing below zero after that point; the entries
    // are held at 0 and do not wrap to large bytes. The next case does the same at the top, held
    // at 255.
    const auto dip = table8({{0, 0}, {20, 250}, {40, 0}, {255, 255}});
    EXPECT_EQ(dip[50], 0);
    EXPECT_EQ(dip[150], 0);
    const auto rise = table8({{0, 0}, {100, 250}, {200, 250}, {255, 0}});
    EXPECT_EQ(rise[150], 255);
}

TEST(uim_tone_spline, UnusablePointListsGiveTheIdentityAndStayInTheTable) {
    // No point, a negative v and an h of 9999 each leave no usable knot, which gives the identity
    // and not a table of zeros.
    for (const auto& t : {table8({}), table8({{10, -1}}), table8({{9999, 10}})})
        for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], i);
    const auto none16 = table16({});
    for (int i = 0; i < 65536; ++i) ASSERT_EQ(none16[i], i);
    // A null list, or a count larger than the list could hold, reads nothing past the fifteenth point.
    std::vector<std::uint8_t> t(256, 1);
    SplineCalc(t.data(), nullptr, 5);
    EXPECT_EQ(t[200], 200);
    const std::vector<TagPoint> two = {{0, 0}, {255, 255}};
    // The filler slots count as unused, so only the two copied points shape the curve and the
    // result is the identity.
    std::vector<TagPoint> fifteen(15, TagPoint{9999, 0});
    std::copy(two.begin(), two.end(), fifteen.begin());
    SplineCalc(t.data(), fifteen.data(), 1000);
    EXPECT_EQ(t[77], 77);
    SplineCalc(nullptr, two.data(), 2);  // no table: nothing happens
}

// ---- the final tone functions ------------------------------------------------------------------

std::vector<std::uint8_t> identity8() {
    std::vector<std::uint8_t> t(256);
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
    return t;
}

std::vector<std::uint16_t> identity16() {
    std::vector<std::uint16_t> t(65536);
    for (int i = 0; i < 65536; ++i) t[i] = static_cast<std::uint16_t>(i);
    return t;
}

TEST(uim_tone_final, NeutralSettingsGiveTheIdentity) {
    const auto c8 = identity8();
    const auto c16 = identity16();
    for (int count : {256, 65536}) {
        FinalToneParam p = neutralFinalToneParam();
        // The curves are untyped pointers, so the table handed over must have the width that count
        // implies: bytes for 256 entries, 16-bit values for 65536. The tables are declared outside
        // the loop and so outlive the call.
        for (auto& c : p.curve) c = count == 256 ? static_cast<const void*>(c8.data()) : c16.data();
        std::vector<std::uint16_t> r(count), g(count), b(count);
        MakeFinalToneCurve(r.data(), g.data(), b.data(), count, p);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(r[i], i) << count;
            ASSERT_EQ(g[i], i) << count;
            ASSERT_EQ(b[i], i) << count;
        }
    }
    std::uint8_t r[256], g[256], b[256], one[256];
    FinalToneCurve(r, g, b, neutralFinalToneParam());
    // 128, 128 and 1.0 are neutral for this function, as are 0, 128 and 255 with gray at 128 for
    // the ones below.
    CurveFromBCG(one, 128, 128, 1.0);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(r[i], i);
        ASSERT_EQ(b[i], i);
        ASSERT_EQ(one[i], i);
    }
    CurveFromBlackMiddleWhiteMaster(one, 0, 128, 255);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(one[i], i);
    const std::uint32_t gray[4] = {128, 128, 128, 128};
    CurveFromBlackMiddleWhite(r, g, b, 0, 128, 255, gray);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(g[i], i);
}

TEST(uim_tone_final, PointsAreScaledToTheTable) {
    FinalToneParam p = neutralFinalToneParam();
    const ToneCurveParam big = finalToneRecord(p, 65536);
    // The middle point is scaled differently from gray: 128 becomes 32768 here, while gray becomes
    // 128 * 257 = 32896.
    EXPECT_EQ(big.mid[0], 32768u);
    EXPECT_EQ(big.white[2], 65535u);
    EXPECT_EQ(big.gray[1], 128u * 257);
    EXPECT_EQ(big.size, 65536u);
    EXPECT_EQ(big.outputRange, 65536u);
    const ToneCurveParam small = finalToneRecord(p, 129);
    // With 129 entries the middle point halves to 64 and white moves to the last index, 128, while
    // gray and balance keep their 128.
    EXPECT_EQ(small.mid[0], 64u);
    EXPECT_EQ(small.gray[0], 128u);
    EXPECT_EQ(small.white[3], 128u);
    EXPECT_EQ(small.balance[0], 128);
    p.brightness[1] = 0x1FF;
    p.gamma[2] = 2.2;
    const ToneCurveParam bytes = finalToneRecord(p, 256);
    // 511 does not fit a byte, and the record holds 255 for it.
    EXPECT_EQ(bytes.brightness[1], 0xFF);
    EXPECT_FLOAT_EQ(bytes.gamma[2], 2.2f);
}

TEST(uim_tone_final, NullCurvesAreTheIdentityAndOddCountsLeaveTheOutput) {
    FinalToneParam p = neutralFinalToneParam();
    // Gamma and brightness are moved off neutral so that the curves matter; with neutral settings
    // two identity tables would agree trivially. The last expectation of this part confirms that
    // the output really changed.
    p.gamma[0] = 1.8;
    p.brightness[2] = 150;
    const auto c8 = identity8();
    std::vector<std::uint16_t> r1(256), g1(256), b1(256), r2(256), g2(256), b2(256);
    MakeFinalToneCurve(r1.data(), g1.data(), b1.data(), 256, p);  // every curve null
    for (auto& c : p.curve) c = c8.data();
    MakeFinalToneCurve(r2.data(), g2.data(), b2.data(), 256, p);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(g1, g2);
    EXPECT_EQ(b1, b2);
    EXPECT_NE(r1[100], 100);

    p = neutralFinalToneParam();
    // Counts that are refused: zero, negative, and sizes near or beyond the accepted ones.
    for (int count : {0, -4, 257, 300, 1000, 65535, 70000}) {
        // Sized for the largest count in the list, so that a wrongly accepted count writes inside
        // the buffers and shows as a changed 7.
        std::vector<std::uint16_t> r(70000, 7), g(70000, 7), b(70000, 7);
        MakeFinalToneCurve(r.data(), g.data(), b.data(), count, p);
        EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](auto v) { return v == 7; })) << count;
        EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](auto v) { return v == 7; })) << count;
    }
    std::vector<std::uint16_t> r(256);
    MakeFinalToneCurve(r.data(), nullptr, r.data(), 256, p);  // a null output: nothing happens
}

TEST(uim_tone_final, TheCurveShapingBlock) {
    // A null list resets the block to a count of 2 with zeros. The returned pointer leads to the
    // one shared block, so the checks below see later calls through it.
    const KunekuneData* block = TranslateWDParam(nullptr);
    EXPECT_EQ(block->count, 2);
    EXPECT_TRUE(std::all_of(std::begin(block->x), std::end(block->x), [](auto v) { return v == 0; }));

    // The list holds the count first, skips one entry, then gives x and y in turn: the pairs are
    // (10, 20), (30, 40) and (50, 60), so x[2] is 50 and y[0] is 20.
    const std::int32_t three[] = {3, 0, 10, 20, 30, 40, 50, 60};
    EXPECT_EQ(TranslateWDParam(three), block);
    EXPECT_EQ(block->count, 3);
    EXPECT_EQ(block->x[2], 50);
    EXPECT_EQ(block->y[0], 20);

    // Sixteen pairs with both halves equal to their rank, one more than the block has slots. The
    // count is cut to 15 and the last slot holds the fifteenth pair.
    std::vector<std::int32_t> many(2 + 2 * 16);
    many[0] = 16;
    for (int i = 1; i <= 16; ++i) many[2 * i] = many[2 * i + 1] = i;
    TranslateWDParam(many.data());
    EXPECT_EQ(block->count, 15);
    EXPECT_EQ(block->y[14], 15);

    std::uint16_t r[256], g[256], b[256];
    // Building a tone curve resets the block as well, so values put there by an earlier
    // TranslateWDParam do not last beyond this call.
    MakeFinalToneCurve(r, g, b, 256, neutralFinalToneParam());
    EXPECT_EQ(block->count, 2);
    EXPECT_EQ(block->x[3], 0);
    EXPECT_EQ(block->y[14], 0);
}

// One thread builds the same curve over and over while the other rewrites the shared block and
// runs the spline. A curve that mixed in the other thread's values would differ from the one
// computed beforehand.
TEST(uim_tone_final, TwoThreadsTakeTurns) {
    std::vector<std::uint16_t> expect(256);
    {
        std::uint16_t g[256], b[256];
        FinalToneParam p = neutralFinalToneParam();
        p.gamma[0] = 2.2;
        MakeFinalToneCurve(expect.data(), g, b, 256, p);
    }
    const auto work = [&](bool translate) {
        bool same = true;
        // Many rounds give the threads a chance to overlap; one differing round is enough to make
        // the result false for good.
        for (int round = 0; round < 200; ++round) {
            if (translate) {
                const std::int32_t list[] = {4, 0, 1, 2, 3, 4, 5, 6, 7, 8};
                TranslateWDParam(list);
                std::uint8_t t[256];
                const TagPoint pts[] = {{0, 0}, {100, 120}, {255, 255}};
                SplineCalc(t, pts, 3);
            } else {
                std::uint16_t r[256], g[256], b[256];
                FinalToneParam p = neutralFinalToneParam();
                p.gamma[0] = 2.2;
                MakeFinalToneCurve(r, g, b, 256, p);
                same = same && std::equal(r, r + 256, expect.begin());
            }
        }
        return same;
    };
    // A plain bool is enough: one thread writes it, and it is read only after join, which orders
    // the two accesses. The other thread's result is dropped because that branch compares nothing.
    bool a = false;
    std::thread one([&] { a = work(false); });
    std::thread two([&] { work(true); });
    one.join();
    two.join();
    EXPECT_TRUE(a);
}

}  // namespace
