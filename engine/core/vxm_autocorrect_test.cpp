// The automatic photo correction's make and apply: the appearance model and cast correction, the
// base tone curve and its coded tables, the dynamic-range mask, the 3D tables with their apply,
// and the construction's edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "engine/core/vxm_ciecam02.h"
#include "engine/core/vxm_drc.h"
#include "engine/core/vxm_lut3d.h"
#include "engine/core/vxm_lut3d_make.h"
#include "engine/core/vxm_modules.h"
#include "engine/core/vxm_rpx.h"
#include "engine/core/vxm_scene.h"
#include "engine/core/vxm_tone_curve.h"
#include "engine/data/vxm_data.h"
#include "engine/facegen/facegen.h"

namespace vxm {
namespace {

// Opens the engine's data file on first use and keeps it in a function static, so the tests and
// the contexts they build share one instance.
std::shared_ptr<data::VXMDataFile> EngineData() {
    static std::shared_ptr<data::VXMDataFile> file = data::VXMDataFile::Open(VXM_DATA_FILE);
    return file;
}

// Turns a thrown VXMException into its code so that failures can be compared as numbers; 0 means
// nothing was thrown. Other exception types pass through and fail the test.
template <class F>
uint32_t CodeOf(F&& f) {
    try {
        f();
    } catch (const VXMException& e) {
        return e.code();
    }
    return 0;
}

// ---- Appearance model and cast correction.

TEST(VXMCiecam, WhiteAndRoundTrip) {
    double X, Y, Z;
    // Full luma with no chroma is the display's white, so the result must be the D65 white point
    // scaled to Y = 100.
    YccToXyz(255, 0, 0, X, Y, Z);
    EXPECT_NEAR(X, 95.05, 0.05);
    EXPECT_NEAR(Y, 100.0, 0.05);
    EXPECT_NEAR(Z, 108.9, 0.05);

    std::vector<double> xyz;
    for (double y = 20; y <= 240; y += 44)
        for (double cb = -60; cb <= 60; cb += 30)
            for (double cr = -60; cr <= 60; cr += 30) {
                double x[3];
                YccToXyz(y, cb, cr, x[0], x[1], x[2]);
                // The grid has 6 lumas by 5 by 5 chromas, 150 colours. Those with a component at
                // or below zero lie outside what the round trip is meant for and are dropped; the
                // count check below makes sure enough remain.
                if (x[0] > 0 && x[1] > 0 && x[2] > 0) xyz.insert(xyz.end(), x, x + 3);
            }
    const auto n = static_cast<int32_t>(xyz.size() / 3);
    ASSERT_GT(n, 50);
    std::vector<double> jab(xyz.size()), back(xyz.size());
    const CiecamViewing warm = AdaptationViewing(90, 100, 60, 0.7);
    // Null selects the built-in viewing conditions, the second pass a warm white with incomplete
    // adaptation. Forward and inverse must be given the same conditions, or the colours do not
    // come back.
    for (const CiecamViewing* v : {static_cast<const CiecamViewing*>(nullptr), &warm}) {
        ASSERT_EQ(CiecamForward(xyz.data(), jab.data(), v, n), 0);
        ASSERT_EQ(CiecamInverse(jab.data(), back.data(), v, n), 0);
        for (size_t i = 0; i < xyz.size(); ++i) EXPECT_NEAR(back[i], xyz[i], 1e-6) << i;
    }
}

TEST(VXMCiecam, FailuresRaiseTenAndAdaptationKeepsTheColour) {
    const double xyz[3] = {50, 50, 50};
    double out[3];
    const CiecamViewing noBackground{0, 1, 0.69, 1, 20, -1, 95, 100, 108};
    // Three separate causes share code 10: viewing conditions without a background, a count of
    // zero, and a negative J on the way back.
    EXPECT_EQ(CodeOf([&] { CiecamForward(xyz, out, &noBackground, 1); }), 10u);
    EXPECT_EQ(CodeOf([&] { CiecamForward(xyz, out, nullptr, 0); }), 10u);
    const double negativeJ[3] = {-1, 0, 0};
    EXPECT_EQ(CodeOf([&] { CiecamInverse(negativeJ, out, nullptr, 1); }), 10u);

    // Saturated colours far outside the display's gamut leave a negative achromatic response.
    int raised = 0;
    // Tries the nine combinations of -127, 0 and 127 at luma 0. Colours the model can handle are
    // skipped; for the rest AdaptColor, which works in place on its first three arguments, must
    // leave them exactly as they were and not throw.
    for (double cb = -127; cb <= 127; cb += 127)
        for (double cr = -127; cr <= 127; cr += 127) {
            double x[3], jab[3];
            YccToXyz(0, cb, cr, x[0], x[1], x[2]);
            const CiecamViewing v = AdaptationViewing(95.04, 100, 108.89, 1);
            if (CodeOf([&] { CiecamForward(x, jab, &v, 1); }) != 10u) continue;
            ++raised;
            double y = 0, b = cb, r = cr;
            AdaptColor(y, b, r, 95.04, 100, 108.89, 1);
            EXPECT_EQ(y, 0);
            EXPECT_EQ(b, cb);
            EXPECT_EQ(r, cr);
        }
    // Without this the loop could pass having skipped all nine colours.
    EXPECT_GT(raised, 0);

    // J below 0.001 and t below 0.001 take the largest double: a finite colour or 10, never NaN.
    const double edges[][3] = {{0.0005, 3, 4}, {0.0005, 0, 0}, {100, 0.0011, 0}, {50, 0, 0.0012}, {0, 0, 0}};
    for (const auto& e : edges) {
        // NaN beforehand makes an output that was never written fail the finite check when the
        // call reports success.
        double x[3] = {NAN, NAN, NAN};
        const uint32_t code = CodeOf([&] { CiecamInverse(e, x, nullptr, 1); });
        if (code == 0)
            for (double v : x) EXPECT_TRUE(std::isfinite(v)) << e[0] << " " << e[1];
        else
            EXPECT_EQ(code, 10u);
    }
}

TEST(VXMCiecam, ReferencesAndSkinTargets) {
    const std::span<const double> skin = EngineData()->SkinRefRgb();
    // Six rows of three channels. The checks below fit rows 1000 apart from 3000 to 8000: a
    // temperature under the first row takes the first row, and 5500 falls halfway between rows 2
    // and 3, which start at elements 6 and 9.
    ASSERT_EQ(skin.size(), 18u);
    const double at3000[3] = {153.8946198, 80.30608125, 17.51301675};
    const double at8000[3] = {105.9004033, 82.99270975, 91.2188455};
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(SkinReferenceAt(skin, 3000, ch), at3000[ch]);
        EXPECT_EQ(SkinReferenceAt(skin, 8000, ch), at8000[ch]);
        EXPECT_EQ(SkinReferenceAt(skin, 2500, ch), at3000[ch]);
        const double mid = SkinReferenceAt(skin, 5500, ch);
        EXPECT_NEAR(mid, (skin[6 + ch] + skin[9 + ch]) / 2, 1e-9);
    }
    double cb, cr;
    // 5500 is the neutral point of the white reference. Above it Cb rises and Cr falls, so at 5750
    // the white is expected slightly blue.
    WhiteReferenceAt(5500, cb, cr);
    EXPECT_EQ(cb, 0);
    EXPECT_EQ(cr, 0);
    WhiteReferenceAt(5750, cb, cr);
    EXPECT_NEAR(cb, 2.5, 1e-9);
    EXPECT_NEAR(cr, -3, 1e-9);

    // A colour already in the region is its own target.
    SkinRegionTarget(-17, 22, cb, cr);
    EXPECT_EQ(cb, -17);
    EXPECT_EQ(cr, 22);
    SkinRegionTarget(-40, 40, cb, cr);
    EXPECT_TRUE(InSkinRegion(cb, cr));
    // Repeats the search independently. The colour moves toward (-17, 22) in twentieths and stops
    // at the first step inside the region: step 1 from (-40, 40) is (-38.85, 39.1). Requiring a
    // step above 1 ensures the walk really had to pass over colours outside.
    int step = 0;
    for (int i = 1; i <= 19 && step == 0; ++i)
        if (InSkinRegion(((20 - i) * -40.0 + i * -17.0) / 20, ((20 - i) * 40.0 + i * 22.0) / 20)) step = i;
    ASSERT_GT(step, 1);
    EXPECT_DOUBLE_EQ(cb, ((20 - step) * -40.0 + step * -17.0) / 20);
    EXPECT_DOUBLE_EQ(cr, ((20 - step) * 40.0 + step * 22.0) / 20);
    EXPECT_FALSE(InSkinRegion(-10, 20));
}

TEST(VXMCiecam, NoCandidateWhiteSwitchesTheCastCorrectionOff) {
    auto c = std::make_unique<VXMContext>();
    c->dataFile = EngineData();
    VXMFurtherResults& f = c->further;
    f.colorTemperature = 5000;
    f.rpxCellScore = 100;
    f.rpxCastStrength = 100;
    // A bluish skin: every candidate white lies on the warm side of it.
    const int32_t skin[6] = {0, 0, 0, 150, 120, 200};
    std::copy(skin, skin + 6, f.rpxSkinColor);
    const int32_t white[6] = {250, -12, 8, 0, 0, 0};
    std::copy(white, white + 6, f.rpxWhiteColor);
    IlluminantCorrection(*c);
    // With no usable candidate the weights are zero, the degree is 1 and the adaptation white is
    // the display's own white, so adapting changes nothing. The white is compared exactly because
    // both sides come from the same conversion.
    for (double w : f.castWeights) EXPECT_EQ(w, 0);
    EXPECT_EQ(f.adaptDegree, 1);
    double X, Y, Z;
    YccToXyz(255, 0, 0, X, Y, Z);
    EXPECT_EQ(f.adaptWhite[0], X);
    EXPECT_EQ(f.adaptWhite[2], Z);

    // No estimate: nothing is touched.
    f.colorTemperature = 10000;
    // 0.25 serves as a marker. A colour temperature of 10000 stands for no estimate, and the
    // marker surviving shows that the function returned before writing its defaults.
    f.adaptDegree = 0.25;
    IlluminantCorrection(*c);
    EXPECT_EQ(f.adaptDegree, 0.25);
}

// ---- Base tone curve.

// A coded table of one class and one share entry with the given curve entries.
std::vector<uint8_t> OneListTable(uint8_t P, const std::vector<std::vector<uint8_t>>& entries) {
    // The header is 11 bytes: length in two bytes, three settings, the class count, the share
    // count, the curve entry count, the class bound 255, and the share entry (101, P). The curve
    // entries follow directly.
    std::vector<uint8_t> t = {0, 0, 10, 40, 128, 1, 1, static_cast<uint8_t>(entries.size()), 255, 101, P};
    for (const auto& e : entries) t.insert(t.end(), e.begin(), e.end());
    // The checksum's place is added before the length is written, because the length counts it.
    // The sum comes last, because it covers the length bytes too. With P = 100 and the single
    // entry {101, 1} the length is 14 and the bytes add up to 753, so the checksum is 241.
    t.push_back(0);
    t[0] = static_cast<uint8_t>(t.size()), t[1] = static_cast<uint8_t>(t.size() >> 8);
    t.back() = static_cast<uint8_t>(std::accumulate(t.begin(), t.end() - 1, 0u));
    return t;
}

// Builds a polynomial curve entry: bound, type 3, then four bytes per coefficient. Callers must
// pass six coefficients to reach the 26 bytes that a type 3 entry occupies.
std::vector<uint8_t> Polynomial(uint8_t bound, std::initializer_list<std::pair<int32_t, int8_t>> c) {
    std::vector<uint8_t> e = {bound, 3};
    for (const auto& [m, x] : c) {
        // The mantissa is stored as 24 bits in two's complement, high byte first, followed by a
        // signed power of ten. -425 becomes FF FE 57 and with exponent -1 means -42.5.
        const auto raw = static_cast<uint32_t>(m) & 0xFFFFFF;
        e.insert(e.end(), {static_cast<uint8_t>(raw >> 16), static_cast<uint8_t>(raw >> 8), static_cast<uint8_t>(raw),
                           static_cast<uint8_t>(x)});
    }
    return e;
}

// Counts climb from 100 to 355, so no level is empty and no division by a zero total can arise
// from the test data itself.
struct Histogram {
    int32_t counts[256] = {};
    Histogram() {
        for (int i = 0; i < 256; ++i) counts[i] = 100 + i;
    }
};

TEST(VXMToneCurve, TheLineEntryClipsAndTheIdentityResults) {
    // The line is -42.5 + 1.417 x. At 29 it is still negative and clips to 0; at 30 it is 0.01,
    // and 0.51 times 256 cut to a whole number is the expected 130; from 210 on it passes 255 and
    // clips to 65280.
    const DecimalNumber line[6] = {{-425, -1}, {1417, -3}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    int32_t t[256] = {};
    PolynomialCurve(line, t);
    for (int i = 1; i <= 29; ++i) EXPECT_EQ(t[i], 0) << i;
    EXPECT_EQ(t[30], 130);
    for (int i = 210; i < 256; ++i) EXPECT_EQ(t[i], 65280) << i;

    const std::vector<uint8_t> table =
        OneListTable(120, {Polynomial(101, {{-425, -1}, {1417, -3}, {0, 0}, {0, 0}, {0, 0}, {0, 0}})});
    Histogram h;
    uint32_t base[256];
    // The four levels start with highIn and shadowIn. Here the coded line ends as the identity:
    // 256 times the level, with 65280 at 255.
    BaseToneCurveWith(table, {250, 5, 250, 5}, h.counts, base);
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(base[i], 256 * i);
}

TEST(VXMToneCurve, TablesThatCannotGiveACurveRaiseTen) {
    Histogram h;
    uint32_t base[256];
    // A power byte of 100 cannot give a curve, while 125 can. The failures after this one start
    // from the 125 table and spoil one thing at a time, and the end of the test shows that table
    // working unspoiled.
    const std::vector<uint8_t> power100 = OneListTable(100, {{101, 1}});
    EXPECT_EQ(CodeOf([&] { BaseToneCurveWith(power100, {250, 5, 250, 5}, h.counts, base); }), 10u);
    const std::vector<uint8_t> power125 = OneListTable(125, {{101, 1}});
    EXPECT_EQ(CodeOf([&] {
                  BaseToneCurveWith(power125, {200, 200, 250, 5}, h.counts, base);
              }),
              10u)
        << "highIn equal to shadowIn";
    std::vector<uint8_t> wrongSum = power125;
    // One more than the right sum, so the table is refused for its checksum alone.
    ++wrongSum.back();
    EXPECT_EQ(CodeOf([&] { BaseToneCurveWith(wrongSum, {250, 5, 250, 5}, h.counts, base); }), 10u);
    EXPECT_EQ(CodeOf([&] {
                  BaseToneCurveWith(OneListTable(125, {{101, 7}}), {250, 5, 250, 5}, h.counts, base);
              }),
              10u)
        << "curve type 7";

    // Counts that run past the table, with the checksum made good: every walk stops at the end.
    const std::span<const uint8_t> real = EngineData()->CurveTable(0);
    // Overwrites one byte at a time with 250. The checksum is redone each time because otherwise
    // the table would be refused before its counts were ever walked.
    for (size_t at = 5; at < 24; ++at) {
        std::vector<uint8_t> bad(real.begin(), real.end());
        bad[at] = 250;
        bad.back() = static_cast<uint8_t>(std::accumulate(bad.begin(), bad.end() - 1, 0u));
        // Different levels can lead the lookup to different parts of the table, so each damaged
        // byte is tried with three.
        for (int32_t white : {100, 200, 250}) {
            const uint32_t code = CodeOf([&] { BaseToneCurveWith(bad, {250, 5, white, 5}, h.counts, base); });
            EXPECT_TRUE(code == 0 || code == 10) << at;
            // Byte 5 holds the class count and, with four classes, bytes 6 to 9 their share
            // counts. 250 in any of them runs past the end. Damage further on may be harmless for
            // a given lookup, so 0 is accepted there as well.
            if (at <= 9) {
                EXPECT_EQ(code, 10u) << "a class or share count past the end, at " << at;
            }
        }
    }

    // A sound power entry lifts the dark levels and keeps both ends.
    BaseToneCurveWith(power125, {250, 5, 250, 5}, h.counts, base);
    EXPECT_EQ(base[0], 0u);
    // 64 times 256 is what the identity would give, so anything above it is a real lift.
    EXPECT_GT(base[64], 64u * 256);
    EXPECT_EQ(base[255], 65280u);
}

TEST(VXMToneCurve, TheEngineTablesHoldTheirRowsAndLiftDarkerPicturesMore) {
    data::VXMDataFile& file = *EngineData();
    const std::span<const uint8_t> t0 = file.CurveTable(0);
    ASSERT_EQ(t0.size(), 509u);
    EXPECT_EQ(t0[3], 40);
    EXPECT_EQ(t0[5], 4);
    // Share entries of the first table: (101, 100), (74, 100), (101, 100), (40, 100).
    const size_t shares = 6 + 4 + (t0[6] + t0[7] + t0[8] + t0[9]) + 4;
    // Four pairs, read from the offset behind the fixed header, the four share counts, the entry
    // counts and the four class bounds.
    const uint8_t told[8] = {101, 100, 74, 100, 101, 100, 40, 100};
    EXPECT_EQ(std::vector<uint8_t>(t0.begin() + static_cast<ptrdiff_t>(shares),
                                   t0.begin() + static_cast<ptrdiff_t>(shares) + 8),
              std::vector<uint8_t>(told, told + 8));
    int polys = 0, powers = 0, knees = 0;
    // Walks each table the way a reader must. None of the positions are stored, so they have to be
    // added up from the counts.
    for (int32_t i = 0; i < 8; ++i) {
        const std::span<const uint8_t> t = file.CurveTable(i);
        EXPECT_EQ(t.size(), kCurveTableLengths[i]);
        const size_t K = t[5];
        size_t N2 = 0, N3 = 0;
        // N2 totals the share entries over all classes and N3 the curve entries over all share
        // entries. The counts come first, then one bound per class and two bytes per share entry,
        // and the curves start after that.
        for (size_t k = 0; k < K; ++k) N2 += t[6 + k];
        for (size_t e = 0; e < N2; ++e) N3 += t[6 + K + e];
        size_t pos = 6 + K + N2 + K + 2 * N2;
        for (size_t e = 0; e < N3; ++e) {
            const uint8_t type = t[pos + 1];
            polys += type == 3, powers += type == 1, knees += type == 2;
            // Entries differ in length: a power takes 2 bytes, a knee 3 and a polynomial 26. A
            // wrong length would put the reading of all later types out of step.
            pos += type == 1 ? 2 : type == 2 ? 3 : 26;
        }
        // The walk must end on the last byte, which is the checksum. This ties counts, entry
        // lengths and table length together.
        EXPECT_EQ(pos, t.size() - 1u) << i;
    }
    EXPECT_GT(polys, powers + knees);
    EXPECT_GT(powers, knees);
    EXPECT_GT(knees, 0);

    // Darker histograms through the same table: the dark levels come out higher.
    auto lifted = [&](int32_t darkCount) {
        Histogram h;
        // Levels 0 to 39 get the same count; the rest keep theirs, 53460 in total. A count of 100
        // gives the dark levels about 7 percent of the picture, 600 about 31 and 3000 about 69.
        for (int i = 0; i < 40; ++i) h.counts[i] = darkCount;
        uint32_t base[256];
        BaseToneCurveWith(file.CurveTable(1), {250, 5, 250, 5}, h.counts, base);
        return base[30];
    };
    // The first comparison allows equality, since two shares can fall under the same table entry;
    // the second spans a far larger difference and must show a lift.
    EXPECT_LE(lifted(100), lifted(600));
    EXPECT_LT(lifted(100), lifted(3000));
}

// ---- Dynamic-range mask.

struct MaskRun {
    VXMImageY8 gray, mask;
    std::unique_ptr<VXMContext> context = std::make_unique<VXMContext>();
    explicit MaskRun(int32_t w, int32_t h, uint8_t (*pixel)(int32_t, int32_t)) {
        gray.Create(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) gray.Row(y)[x] = pixel(x, y);
        // Must be set before the mask is made: MakeDRCMask sets the level to 0 when it gives up on
        // a picture, and the tests tell the outcomes apart by 40 or 0.
        context->status.drcLevel() = 40;
        MakeDRCMask(&gray, &mask, context.get());
    }
};

TEST(VXMDrcMask, UniformSinglePixelAndSizes) {
    MaskRun uniform(1024, 768, [](int32_t, int32_t) -> uint8_t { return 137; });
    EXPECT_EQ(uniform.context->status.drcLevel(), 40u) << "1,024 x 768 fits";
    ASSERT_EQ(uniform.mask.width, 1024);
    // A uniform picture must come through the smoothing without any rounding drift, so the
    // comparison is exact.
    for (int32_t y = 0; y < 768; y += 7)
        for (int32_t x = 0; x < 1024; x += 5) ASSERT_EQ(uniform.mask.Row(y)[x], 137) << x << "," << y;

    MaskRun one(1, 1, [](int32_t, int32_t) -> uint8_t { return 201; });
    EXPECT_EQ(one.mask.Row(0)[0], 201);

    MaskRun tooLarge(2000, 1600, [](int32_t, int32_t) -> uint8_t { return 10; });
    // A picture beyond the size limit is not an error; the level drops to 0, so later steps work
    // without a mask.
    EXPECT_EQ(tooLarge.context->status.drcLevel(), 0u);

    // A bright half beside a dark one: the mask is smooth across the edge and keeps the far sides.
    MaskRun edge(640, 480, [](int32_t x, int32_t) -> uint8_t { return x < 320 ? 20 : 220; });
    const uint8_t* row = edge.mask.Row(240);
    EXPECT_NEAR(row[0], 20, 3);
    EXPECT_NEAR(row[639], 220, 3);
    // The row may never fall from left to right. A dip would show up as a halo along the edge.
    for (int32_t x = 1; x < 640; ++x) ASSERT_GE(row[x], row[x - 1]) << x;
    // Column 330 is ten columns into the bright half. It must be well above the dark side's 20 and
    // yet still short of 220, which shows the transition is spread out.
    EXPECT_GT(row[330], 20 + 60);
    EXPECT_LT(row[330], 220);

    std::vector<uint8_t> work(kVXMMaskWorkBytes), source(16, 50), destination(16);
    // Drives the filter directly with a 4 by 4 picture, filling in all fields it needs except the
    // destination, so the first refusal can have no other cause.
    VXMMaskFilterBlock b{};
    b.workBuffer = work.data();
    b.workSize = kVXMMaskWorkBytes;
    b.sourcePixels = source.data();
    b.sourceWidth = b.sourceHeight = b.sourceStride = 4;
    b.outputWidth = b.outputHeight = b.regionWidth = b.regionHeight = 4;
    b.destinationSize = 16;
    b.rowLimit = 65535;
    EXPECT_FALSE(MaskFilter(&b)) << "no destination";
    b.destinationPixels = destination.data();
    EXPECT_TRUE(MaskFilter(&b));
    // The filter writes this field itself; 1 means that a picture this small is worked on at full
    // size.
    EXPECT_EQ(b.scaleFactor, 1u);
    EXPECT_EQ(destination[15], 50);
    EXPECT_FALSE(MaskFilter(nullptr));
}

// ---- 3D tables and the apply step.

TEST(VXMLut3D, IdentityCellsAndClamping) {
    VXM3DsRGB t;
    EXPECT_EQ(t.allocated, 1);
    EXPECT_EQ(t.filled, 0);
    // Offsets in array elements from a cell's base node to its other corners. With 17 nodes a side
    // and three channels the steps are 3, 51 and 867, and the far corner is their sum, 921.
    EXPECT_EQ(t.vertexOffsets[0], 3);
    EXPECT_EQ(t.vertexOffsets[6], 921);
    // 65280 lies in cell 15, with 3840 of 4096 left over, which is 960 in units of 1/1024.
    EXPECT_EQ(t.index[65280], 15u);
    EXPECT_EQ(t.fraction[65280], 960u);
    // The apply reads cells and fractions from the sample's bits: they must be the tables' values.
    for (uint32_t v = 0; v <= 65280; ++v) ASSERT_TRUE(t.index[v] == v >> 12 && t.fraction[v] == (v & 4095u) >> 2) << v;
    Lut3DSetIdentity(t);
    // The last cell runs from 61440 to 65280, not to 65536, so 65280 comes out as 61440 + 3840 *
    // 960 / 1024 = 65040. 65535 is first limited to 65280 and ends at the same value. Samples on a
    // node, like 4096, are returned exactly.
    const uint16_t cases[][2] = {{0, 0}, {4096, 4096}, {65280, 65040}, {65535, 65040}};
    for (const auto& c : cases) {
        const uint16_t in[3] = {c[0], 0, c[0]};
        uint16_t out[3];
        Lut3DPixel(t, in, out);
        EXPECT_EQ(out[0], c[1]) << c[0];
        EXPECT_EQ(out[1], 0);
        EXPECT_EQ(out[2], c[1]);
    }
    VXM3DexsRGB wide;
    // The finer table has 33 nodes a side, so its far corner is 3 + 99 + 3267 = 3369. Its index
    // has 1024 entries per cell: 32704 is cell 31 with 960 left over.
    EXPECT_EQ(wide.index.size(), 32705u);
    EXPECT_EQ(wide.vertexOffsets[6], 3369);
    EXPECT_EQ(wide.index[32704], 31u);
    EXPECT_EQ(wide.fraction[32704], 960u);
}

// A picture of 4 by 2 pixels with two tables whose results cannot be confused, and a mask of half
// its size, so one mask pixel covers two columns and both rows.
struct ApplyRun {
    std::unique_ptr<VXMContext> c = std::make_unique<VXMContext>();
    VXMImagesRAW8_8 image;
    ApplyRun() {
        image.Create(4, 2);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 12; ++x)
                image.Row(y)[x] = static_cast<uint16_t>(x == 0 ? 65535 : 4096 * (x % 4 + 1));
        Lut3DSetIdentity(c->colourTables[0]);
        // Table B: every colour to 25600 (100 in 8 bits).
        std::fill(c->colourTables[1].nodes.begin(), c->colourTables[1].nodes.end(), uint16_t{25600});
        // The nodes were written by hand, so the flag has to be set by hand too; Lut3DSetIdentity
        // does this itself for table A.
        c->colourTables[1].filled = 1;
        VXMImageY8& mask = c->grayImages[2];
        mask.Create(2, 1);
        mask.Row(0)[0] = 255;
        mask.Row(0)[1] = 0;
        // The level must not be 0, or the mask and table B are left out.
        c->status.drcLevel() = 50;
    }
};

TEST(VXMLut3D, TheMaskBlendsTableBIn) {
    ApplyRun r;
    Apply3DLut(*r.c, r.c->colourTables[0], r.image);
    // Columns 0 and 1 read mask 255 (table A alone), columns 2 and 3 mask 0 (table B).
    EXPECT_EQ(r.image.Row(0)[0], 65040) << "65535 is taken as 65280";
    // Apart from the first sample the values are multiples of 4096 and sit on nodes, so the
    // identity returns them unchanged and exact comparison is possible.
    EXPECT_EQ(r.image.Row(0)[1], 8192);
    EXPECT_EQ(r.image.Row(1)[4], 4096);
    // Samples 6 to 11 are the three channels of columns 2 and 3.
    for (int32_t x = 6; x < 12; ++x) EXPECT_EQ(r.image.Row(1)[x], 25600) << x;

    ApplyRun off;
    off.c->status.drcLevel() = 0;
    // Sample 7 belongs to column 2, where the mask would bring in table B's 25600; getting its own
    // 16384 back shows that B was not used.
    Apply3DLut(*off.c, off.c->colourTables[0], off.image);
    EXPECT_EQ(off.image.Row(1)[7], 16384) << "level 0: table A alone";

    ApplyRun noB;
    noB.c->colourTables[1].filled = 0;
    Apply3DLut(*noB.c, noB.c->colourTables[0], noB.image);
    EXPECT_EQ(noB.image.Row(1)[7], 16384);
    // An unfilled table B also resets the level, so the status tells that no dynamic-range step
    // took place.
    EXPECT_EQ(noB.c->status.drcLevel(), 0u);

    ApplyRun notFilled;
    notFilled.c->colourTables[0].filled = 0;
    Apply3DLut(*notFilled.c, notFilled.c->colourTables[0], notFilled.image);
    EXPECT_EQ(notFilled.image.Row(0)[0], 65535) << "nothing applied, no error";
    // The codes differ by argument: 3 for a missing image, 7 for a missing context.
    EXPECT_EQ(CodeOf([&] { Lut3DApply(nullptr, &notFilled.image, notFilled.c.get()); }), 3u);
    EXPECT_EQ(CodeOf([&] { Lut3DApply(&notFilled.image, &notFilled.image, nullptr); }), 7u);
}

// ---- Construction.

struct Construction {
    std::unique_ptr<VXMContext> c = std::make_unique<VXMContext>();
    std::unique_ptr<LutWorkspace> w = std::make_unique<LutWorkspace>();
    VXMImageRGB24 rgb, ycc;
    Construction() {
        c->dataFile = EngineData();
        rgb.Create(8, 8);
        ycc.Create(8, 8);
        VXMSceneStats& s = c->sceneStats;
        s.whole.groups[3] = {250, 2, 110, 0};
        s.whole.shadowY = 12;
        s.whole.groups[6].mean = 10;
        for (VXMRegionStats& cell : s.cells) {
            cell.highlightY = 236;
            cell.groups[4].mean = 20;
            cell.groups[5].mean = 20;
        }
        for (int i = 0; i < 256; ++i) s.levels[i][0] = i < 60 ? 900 : 200;
        c->rpx.valid = 1;
        c->rpx.sceneClass = 6;
        c->status.rpxClass = 6;
        c->status.drcLevel() = 60;
        c->further.colorTemperature = 10000;
        c->rpx.subjectColor[0] = 60;
    }
    // Keeps the face tones, the face count and the context's face list in step; they describe the
    // same faces and must agree in number. It also raises the cast strength, which matters to the
    // colour steps.
    void AddFace(int32_t y, int32_t cb, int32_t cr) {
        VXMSceneStats& s = c->sceneStats;
        VXMFaceTone& f = s.faces[s.faceCount++];
        f.meanY = f.maxY = y, f.meanCb = cb, f.meanCr = cr;
        c->rpx.faceCount = static_cast<int16_t>(s.faceCount);
        c->faces.Append(VXMFacePosition::NewRecord());
        c->further.rpxCastStrength = 100;
    }
    // Identity means filled and equal to a fresh identity table node by node; an untouched table
    // does not count.
    bool IsIdentityA() const {
        VXM3DsRGB id;
        Lut3DSetIdentity(id);
        return c->colourTables[0].filled && c->colourTables[0].nodes == id.nodes;
    }
    // Goes through the public entry. Tests that need the intermediate sets call Make3DLutSteps
    // with their own workspace instead.
    void Make() { Make3DLutA(&rgb, &ycc, c.get()); }
};

TEST(VXMLutMake, LevelsGainAndSkinShift) {
    int32_t highOut, shadowOut;
    LutOutputLevels(240, 10, 100, 1.0, highOut, shadowOut);
    EXPECT_EQ(highOut, 250);
    EXPECT_EQ(shadowOut, 5);
    // Equal input levels leave no range to map, hence 10.
    EXPECT_EQ(CodeOf([&] { LutOutputLevels(100, 100, 100, 1.0, highOut, shadowOut); }), 10u);

    Construction k;
    k.c->status.rpxClass = 0;
    // The single steps are called directly here, so the link from the parameters to the scene
    // statistics is set up by hand.
    k.c->rpx.sceneStats = &k.c->sceneStats;
    LutBuildSet& A = k.w->setA;
    A.Init();
    LutChromaGain(*k.c, A);
    EXPECT_DOUBLE_EQ(A.chromaGain, 1.1) << "class 0, chroma mean 10 (m 16), cells at most 72";
    k.c->status.rpxClass = 3;
    k.c->status.rpxMetaRatio = 0;
    k.AddFace(100, -10, 20);
    LutChromaGain(*k.c, A);
    EXPECT_LE(A.chromaGain, 1.1) << "faces present";

    A.faceY[0] = 100, A.faceCb[0] = -10, A.faceCr[0] = 20;
    LutSkinShift(*k.c, A);
    // The face at (-10, 20) is outside the skin region and is drawn toward (-17, 22), which makes
    // the shift (-7, 2).
    EXPECT_NEAR(A.skinShift[0], -7, 1e-12);
    EXPECT_NEAR(A.skinShift[1], 2, 1e-12);
    // The weight depends on brightness: half at 50, half of the face's own luma of 100, and
    // nothing at 255, so highlights keep their colour.
    EXPECT_NEAR(A.skinWeights[50], 0.5, 1e-12);
    EXPECT_NEAR(A.skinWeights[255], 0, 1e-12);
    // This colour is too far from the region to be corrected. It gets no shift at all, not a
    // limited one.
    A.faceCb[0] = -30, A.faceCr[0] = 40;
    LutSkinShift(*k.c, A);
    EXPECT_EQ(A.skinShift[0], 0);
    EXPECT_EQ(A.skinShift[1], 0);

    // A tone curve that reaches the top by the black level: 10, not a division by zero.
    for (int32_t& v : A.toneIn) v = 65280;
    EXPECT_EQ(CodeOf([&] { LutShadowStretch(A, 20); }), 10u);
}

TEST(VXMLutMake, EdgeCasesOfTheConstruction) {
    Construction gray;
    // Scene class 10 must be left alone: table A is a filled identity, so the apply step still
    // runs, and the dynamic-range step is off.
    gray.c->rpx.sceneClass = 10;
    gray.Make();
    EXPECT_TRUE(gray.IsIdentityA());
    EXPECT_EQ(gray.c->status.drcLevel(), 0u);
    EXPECT_EQ(gray.c->colourTables[1].filled, 0);

    Construction equal;
    VXMSceneStats& s = equal.c->sceneStats;
    // All highlight and shadow levels are set to 100, in the cells as well as the whole picture,
    // so that both output levels meet. The construction answers with the identity instead of
    // raising an error.
    s.whole.groups[3].max = s.whole.groups[3].min = 100;
    s.whole.shadowY = 100;
    for (VXMRegionStats& cell : s.cells) cell.highlightY = 100;
    equal.Make();
    EXPECT_TRUE(equal.IsIdentityA()) << "shadowOut equal to highOut";
    EXPECT_EQ(equal.c->status.drcLevel(), 0u);

    Construction brightFace;
    // A face at luma 200 needs no lifting. The level that the fixture set to 60 must be taken back
    // to 0 and table B left unfilled.
    brightFace.AddFace(200, -17, 22);
    Make3DLutSteps(*brightFace.c, *brightFace.w);
    EXPECT_GE(brightFace.w->setA.darkFaceLevel, 161);
    EXPECT_EQ(brightFace.c->status.drcLevel(), 0u);
    EXPECT_EQ(brightFace.c->colourTables[1].filled, 0);

    Construction skip;
    skip.c->status.rpxSkipDrc = 1;
    skip.c->status.rpxClass = 0;
    Make3DLutSteps(*skip.c, *skip.w);
    EXPECT_EQ(skip.c->status.drcLevel(), 0u);
    EXPECT_EQ(skip.c->colourTables[1].filled, 0);
    // Skipping leaves the input tone curve straight, limited at 65280. The step of 97 samples the
    // 65536 entries at varied positions without checking all of them.
    for (int32_t x = 0; x < 65536; x += 97) ASSERT_EQ(skip.w->setA.toneIn[x], std::min(x, 65280));
    EXPECT_GT(skip.w->setA.chromaGain, 1.0) << "the chroma gain still goes into table A";
    EXPECT_FALSE(skip.IsIdentityA());

    // A dark face with the dynamic-range level on: table B lifts it, and the skin shift moves
    // into table B.
    Construction dark;
    dark.AddFace(50, -3, 6);
    Make3DLutSteps(*dark.c, *dark.w);
    EXPECT_GT(dark.c->status.drcLevel(), 0u);
    EXPECT_EQ(dark.c->colourTables[1].filled, 1);
    EXPECT_GT(dark.w->setB.darkFaceTarget, dark.w->setA.darkFaceLevel);
    // The shift must sit in one table only; kept in both, it would be applied twice where the mask
    // blends table B in.
    EXPECT_EQ(dark.w->setA.skinShift[0], 0);
    EXPECT_NE(dark.w->setB.skinShift[0], 0)
        << dark.w->setB.faceY[0] << " " << dark.w->setB.faceCb[0] << " " << dark.w->setB.faceCr[0] << " A "
        << dark.w->setA.faceY[0] << " " << dark.w->setA.faceCb[0] << " " << dark.w->setA.faceCr[0];
    const uint16_t in[3] = {50 * 256, 45 * 256, 40 * 256};
    uint16_t a[3], b[3];
    Lut3DPixel(dark.c->colourTables[0], in, a);
    // Table B is given table A's output, not the original colour, so the comparison isolates what
    // B adds for a dark skin-like colour.
    Lut3DPixel(dark.c->colourTables[1], a, b);
    EXPECT_GT(b[1], a[1]) << "table B lifts the dark face";

    // Without the skin step (colour skipped) table B carries no shift either.
    Construction noSkin;
    noSkin.AddFace(50, -10, 20);
    // Same kind of dark face, off the region's centre, so a shift would be due if the colour step
    // were not switched off.
    noSkin.c->status.rpxSkipColor = 1;
    Make3DLutSteps(*noSkin.c, *noSkin.w);
    EXPECT_EQ(noSkin.w->setB.skinShift[0], 0);

    // Not valid: nothing is built.
    Construction invalid;
    invalid.c->rpx.valid = 0;
    invalid.Make();
    // Invalid parameters are not an error: the call returns and leaves the table unfilled, which
    // the apply step treats as nothing to do.
    EXPECT_EQ(invalid.c->colourTables[0].filled, 0);
    // The context is still marked invalid here, so the 3 shows that arguments are checked before
    // validity.
    EXPECT_EQ(CodeOf([&] { Make3DLutA(nullptr, &invalid.ycc, invalid.c.get()); }), 3u);
}

// ---- Make and apply on a drawn scene, with the faces where facegen drew them.

struct SceneMake {
    std::unique_ptr<VXMContext> c = std::make_unique<VXMContext>();
    std::unique_ptr<LutWorkspace> w = std::make_unique<LutWorkspace>();
    VXMImageRGB24 rgb, ycc;
    VXMImagesRAW8_8 image;
    explicit SceneMake(const facegen::Scene& scene) {
        VXMContext& context = *c;
        context.dataFile = EngineData();
        const facegen::Picture& p = scene.picture;
        rgb.Create(p.width, p.height);
        // Copied row by row, so the two pictures need not have the same distance between rows.
        for (int32_t y = 0; y < p.height; ++y) std::memcpy(rgb.Row(y), p.at(0, y), static_cast<size_t>(p.width) * 3);
        ConvertRGBToYCC(rgb, ycc);
        context.faceImageWidth = p.width;
        context.faceImageHeight = p.height;
        VXMFaceArray faces;
        for (const facegen::Face& f : scene.faces) {
            const auto x0 = static_cast<int32_t>(f.cx - f.size / 2), y0 = static_cast<int32_t>(f.cy - f.size / 2);
            const auto x1 = static_cast<int32_t>(f.cx + f.size / 2), y1 = static_cast<int32_t>(f.cy + f.size / 2);
            VXMFacePosition pos = VXMFacePosition::NewRecord();
            // Corners in the order top left, top right, bottom left, bottom right, taken from the
            // centre and size that facegen reports.
            pos.corners = {{{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}};
            faces.Append(pos);
            context.faces.Append(pos);
        }
        SceneAnalysis(&rgb, &ycc, &context, faces);
        context.status.rpxMode = 0;
        RpxMakeSceneParam(&context);
        RpxMakeColorParam(&rgb, &ycc, &context);
        Make3DLutSteps(context, *w);
        VXMImageY8 gray;
        gray.Create(p.width, p.height);
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) gray.Row(y)[x] = ycc.Row(y)[3 * x];
        // Comes after the tables, because building them can set the level to 0, and then no mask
        // is needed.
        if (context.status.drcLevel() != 0) MakeDRCMask(&gray, &context.grayImages[2], &context);
        image.Create(p.width, p.height);
        // Scales 8 bits to the tables' range: 255 becomes 65280, their upper limit.
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < 3 * p.width; ++x) image.Row(y)[x] = static_cast<uint16_t>(rgb.Row(y)[x] * 256);
        // Source and destination are the same image; rgb keeps the original for comparison.
        Lut3DApply(&image, &image, &context);
    }
    // Mean Cb, Cr of the face's middle before and after.
    void FaceChroma(const facegen::Face& f, double before[2], double after[2]) const {
        // Holds the sums of Cb and Cr before, then after. The patch reaches a fifth of the face
        // size each way from the centre, which keeps hair and background out. The corrected
        // samples are divided by 256 so both pairs are on the 8-bit scale.
        double s[4] = {0, 0, 0, 0};
        int64_t n = 0;
        for (auto y = static_cast<int32_t>(f.cy - f.size / 5); y < f.cy + f.size / 5; ++y)
            for (auto x = static_cast<int32_t>(f.cx - f.size / 5); x < f.cx + f.size / 5; ++x, ++n) {
                const uint8_t* a = rgb.Row(y) + 3 * x;
                const uint16_t* b = image.Row(y) + 3 * x;
                s[0] += -0.1687 * a[0] - 0.3312 * a[1] + 0.5 * a[2];
                s[1] += 0.5 * a[0] - 0.4187 * a[1] - 0.0813 * a[2];
                s[2] += (-0.1687 * b[0] - 0.3312 * b[1] + 0.5 * b[2]) / 256;
                s[3] += (0.5 * b[0] - 0.4187 * b[1] - 0.0813 * b[2]) / 256;
            }
        before[0] = s[0] / static_cast<double>(n), before[1] = s[1] / static_cast<double>(n);
        after[0] = s[2] / static_cast<double>(n), after[1] = s[3] / static_cast<double>(n);
    }
};

TEST(VXMLutScenes, AWarmCastFaceMovesTowardTheSkinRegion) {
    facegen::Scene s = facegen::ScenePicture(facegen::SceneKind::kPortrait, 853, 640);
    facegen::ApplyCast(s.picture, 1.0, 0.8, 0.55);
    SceneMake m(s);
    // Below 10000 means that an estimate was made; otherwise the cast correction would not act and
    // the distance check would be pointless.
    EXPECT_LT(m.c->further.colorTemperature, 10000);
    double a[2], b[2];
    m.FaceChroma(s.faces.at(0), a, b);
    // The distance to the skin centre has to shrink by more than 3 chroma units, so a change
    // within rounding noise does not pass.
    EXPECT_LT(std::hypot(b[0] - kSkinCentreCb, b[1] - kSkinCentreCr) + 3,
              std::hypot(a[0] - kSkinCentreCb, a[1] - kSkinCentreCr))
        << a[0] << "," << a[1] << " -> " << b[0] << "," << b[1];
}

TEST(VXMLutScenes, TheBacklitSceneGetsTableBAndTheMask) {
    const facegen::Scene s = facegen::ScenePicture(facegen::SceneKind::kBacklit, 853, 640);
    SceneMake m(s);
    EXPECT_GT(m.c->status.drcLevel(), 0u);
    EXPECT_EQ(m.c->colourTables[1].filled, 1);
    // The mask has the full width of the picture, so here one mask pixel answers to one picture
    // column.
    EXPECT_EQ(m.c->grayImages[2].width, 853);
    // Asks for a lift of more than 20 levels over what table A gives the dark face, not just any
    // increase.
    EXPECT_GT(m.w->setB.darkFaceTarget, m.w->setA.darkFaceLevel + 20);
}

}  // namespace
}  // namespace vxm
