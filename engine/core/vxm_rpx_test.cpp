// Photo-correction parameters: the classifier and its vote, the capture fields and strength
// limits, the tone curve and preview, the colour estimate's rules and its distinct-colour index,
// and the whole make on facegen's scenes with the engine's data file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/vxm_rpx.h"
#include "engine/core/vxm_scene.h"
#include "engine/data/vxm_data.h"
#include "engine/data/vxm_data_writer.h"
#include "engine/facegen/facegen.h"

namespace vxm {
namespace {

// The file is opened on the first call and kept in a function-local static, so the tests share one
// instance; each context that stores the returned pointer becomes a co-owner of it.
std::shared_ptr<data::VXMDataFile> EngineData() {
    static std::shared_ptr<data::VXMDataFile> file = data::VXMDataFile::Open(VXM_DATA_FILE);
    return file;
}

// ---- Classification.

TEST(VXMRpxClassify, WholeImageClassMapping) {
    // `nearest` and `second` hold classes, not prototype indexes: they go into `nearestClass` and
    // `secondClass`.
    struct Row {
        int32_t faces, nearest, second, expected;
    };
    // Without a face, class 1 cannot stand, so the second class decides: 3 or 5 gives 5, 2 or 4
    // gives 4. Nearest classes 2 and 3 likewise become 4 and 5. With a face the mapping runs the
    // other way: 4 becomes 2, 5 becomes 3, and 1 to 3 stay.
    const Row rows[] = {{0, 1, 3, 5}, {0, 1, 2, 4}, {0, 1, 4, 4}, {0, 1, 5, 5}, {0, 2, 1, 4},
                        {0, 3, 1, 5}, {0, 4, 1, 4}, {0, 5, 1, 5}, {1, 5, 1, 3}, {1, 4, 1, 2},
                        {1, 1, 4, 1}, {1, 2, 1, 2}, {1, 3, 1, 3}};
    for (const Row& r : rows) {
        VXMSceneStats stats{};
        stats.faceCount = r.faces;
        RpxClassifyResult result{};
        result.nearestClass = r.nearest;
        result.secondClass = r.second;
        EXPECT_EQ(RpxWholeImageClass(stats, result), r.expected) << r.faces << " " << r.nearest << " " << r.second;
    }
}

// Cells of the given classes, each adding weight x confidence = its value.
struct Grid {
    RpxCellVote cells[36] = {};
    // Replaces whatever the cell held, so a call after the constructor removes that cell's fill
    // value from its class sum. The confidence of 1 makes weight x confidence equal `value`;
    // `meanY` matters for the choice of the subject cell.
    void Put(int32_t k, int32_t cellClass, int32_t value, int32_t meanY = 150) {
        cells[k].cellClass = cellClass;
        cells[k].weight = value;
        cells[k].confidence = 1;
        cells[k].summary.v[0] = meanY;
    }
    // Gives all 36 cells the value 100, a total of 3600. The default class 2 serves as filler for
    // tests that set only a few cells.
    Grid(int32_t fill = 2) {
        for (int32_t k = 0; k < 36; ++k) Put(k, fill, 100);
    }
};

TEST(VXMRpxClassify, VoteTies) {
    Grid equal;
    // Twelve cells each give three sums of 1200.
    for (int32_t k = 0; k < 36; ++k) equal.Put(k, k < 12 ? 4 : k < 24 ? 5 : 6, 100);
    EXPECT_EQ(RpxGridVote(equal.cells).gridClass, 5) << "S4 = S5 = S6";
    Grid fourSix;
    // The sums are 1400 for class 4, 1400 for class 6 and 800 for class 5, so only the order
    // between 4 and 6 is at stake.
    for (int32_t k = 0; k < 36; ++k) fourSix.Put(k, k < 14 ? 4 : k < 28 ? 6 : 5, 100);
    EXPECT_EQ(RpxGridVote(fourSix.cells).gridClass, 4) << "S4 = S6 > S5";
    Grid oneTied;
    // The sums are 1800 each. Class 1 has to be strictly larger than its rival to win.
    for (int32_t k = 0; k < 36; ++k) oneTied.Put(k, k < 18 ? 1 : 5, 100);
    const RpxGridResult tied = RpxGridVote(oneTied.cells);
    EXPECT_EQ(tied.gridClass, 5) << "S1 equal to the largest is no win";
    EXPECT_EQ(tied.margin, 0);
    Grid oneWins;
    // One cell more than half tips the vote: 1900 for class 1 against 1700 for class 5.
    for (int32_t k = 0; k < 36; ++k) oneWins.Put(k, k < 19 ? 1 : 5, 100);
    const RpxGridResult one = RpxGridVote(oneWins.cells);
    EXPECT_EQ(one.gridClass, 1);
    EXPECT_EQ(one.strength, 0);
    EXPECT_EQ(one.selectedCell, 0);
    // The loser's share of the two sums, doubled, is taken from 100: 1700 x 200 / 3600 truncates
    // to 94, which leaves 6. Equal sums give 0 and a rival sum of 0 gives 100.
    EXPECT_EQ(one.margin, 100 - 1700 * 200 / 3600);
}

// With no rival sum the margin reaches its maximum of 100. There is also no cell outside class 5
// to serve as the subject, so `selectedCell` is 0; that value alone does not show that cell 0 was
// chosen.
TEST(VXMRpxClassify, AllCellsOfClassFive) {
    Grid all(5);
    const RpxGridResult g = RpxGridVote(all.cells);
    EXPECT_EQ(g.gridClass, 5);
    EXPECT_EQ(g.strength, 0);
    EXPECT_EQ(g.selectedCell, 0);
    EXPECT_EQ(g.margin, 100);
}

TEST(VXMRpxClassify, ClassOneShareScalesTheStrength) {
    struct Row {
        int32_t s1, s6, s4, strength;
    };
    // Class 6 wins with 100 - S4 x 50 / S6; a share p below 21 scales it by (20 - p) / 20.
    const Row rows[] = {{0, 60, 30, 75}, {10, 60, 30, 37}, {20, 50, 30, 0}, {30, 40, 30, 0}};
    // The share is p = S1 x 100 / (S1 + S4 + S6). In the second row p = 10 and the strength is 75
    // x (20 - 10) / 20 = 37. The 33 filler cells of class 2 must stay out of that sum, or p would
    // fall to 0 and nothing would be scaled. In the last row p = 30 must end at 0, not below it.
    for (const Row& r : rows) {
        Grid g(2);
        g.Put(3, 1, r.s1);
        g.Put(4, 6, r.s6, 120);
        g.Put(5, 4, r.s4, 40);
        const RpxGridResult out = RpxGridVote(g.cells);
        EXPECT_EQ(out.gridClass, 6) << r.s1;
        EXPECT_EQ(out.strength, r.strength) << r.s1;
    }
    // The subject cell: the one nearest the mean of the dark cells that are not of class 5.
    Grid d(5);
    // The means 20, 90, 60 and 56 average 56 after truncation, which cell 10 meets exactly while
    // cell 9 is 4 away. Weighting by the cell values gives 57 and the same choice. The other 32
    // cells, at mean 150 and class 5, must not pull the average up.
    d.Put(7, 4, 50, 20);
    d.Put(8, 4, 50, 90);
    d.Put(9, 6, 100, 60);
    d.Put(10, 6, 100, 56);
    EXPECT_EQ(RpxGridVote(d.cells).selectedCell, 10);
}

// A set of `n` prototypes of the given features, every one of class `cls`, weight 100.
RpxPrototypeSet UniformSet(int32_t features, int32_t n, int32_t cls, uint8_t value) {
    // At most 8 features can be asked for, since the id table has 8 rows; six-feature sets use its
    // first six.
    RpxPrototypeSet s;
    s.prototypeCount = n;
    s.featureCount = features;
    const int32_t ids[8][2] = {{0, 2}, {1, 2}, {2, 2}, {9, 2}, {14, 13}, {14, 14}, {10, 18}, {11, 18}};
    for (int32_t f = 0; f < features; ++f) {
        s.statId.push_back(ids[f][0]);
        s.kind.push_back(ids[f][1]);
    }
    // All prototypes are identical, so their distances tie for every input vector. The winning
    // class is `cls` whichever of them is taken as nearest, which lets a test fix the class
    // without preparing statistics.
    s.prototypes.assign(static_cast<size_t>(n * features), value);
    s.classes.assign(static_cast<size_t>(n), cls);
    s.weights.assign(static_cast<size_t>(n), 100);
    s.classCounts = {{cls, n}};
    return s;
}

TEST(VXMRpxClassify, FeaturesAndTheNeutralOverride) {
    VXMSceneStats stats{};
    stats.whole.groups[0].mean = 128;
    // The range is max - min = 20 - (-30) = 50, which becomes 20 on the feature scale.
    stats.whole.groups[4].max = 20, stats.whole.groups[4].min = -30;
    stats.whole.highlightY = 250;
    const RpxPrototypeSet set = UniformSet(8, 1, 5, 0);
    RpxPrototypeSet kinds = set;
    // Only this copy gets the changed kind.
    kinds.kind[3] = 19;  // highlightY
    uint8_t v[8];
    RpxFeatureVector(stats.whole, stats, kinds, v);
    // Byte levels are mapped from 0..255 to 0..100 with integer rounding: 128 gives 12927 / 255 =
    // 50, and 250 gives 98.
    EXPECT_EQ(v[0], (128 * 100 + 127) / 255);
    EXPECT_EQ(v[3], (250 * 100 + 127) / 255);
    EXPECT_EQ(v[4], 0) << "no face";
    EXPECT_EQ(v[5], 0) << "faceSizeShare 0";
    EXPECT_EQ(v[6], (50 * 100 + 127) / 255) << "Cb range";
    // The picture size is still 0 x 0 here, so the call without a face has to give 0 without
    // dividing by the size.
    RpxFaceSizeShare(stats);
    EXPECT_EQ(stats.faceSizeShare, 0);
    stats.faceCount = 1;
    stats.width = 300, stats.height = 400;
    // The corners are four x, y pairs, and the first lies 100 from each of the others, (60, 80)
    // included. A 300 x 400 picture has a diagonal of 500, and 100 x 100 / 500 is the expected
    // share of 20.
    const int16_t corners[8] = {0, 0, 100, 0, 0, 100, 60, 80};
    std::memcpy(stats.faces[0].corners, corners, sizeof corners);
    RpxFaceSizeShare(stats);
    EXPECT_EQ(stats.faceSizeShare, 20);
    RpxFeatureVector(stats.whole, stats, kinds, v);
    // The presence of a face is a full-scale feature, 0 or 100, while the size share next to it is
    // used as it is, already a percentage.
    EXPECT_EQ(v[4], 100);
    EXPECT_EQ(v[5], 20);

    // Every cell of class 5, nearly all pixels neutral: class 10 over the vote's 5.
    VXMContext c;
    // 98 is the lowest share that brings the override and 97 the highest that leaves the vote
    // alone. The override replaces only `sceneClass`; `gridClass` and `wholeClass` keep what the
    // classifiers found.
    c.sceneStats.neutralShare = 98;
    RpxMakeSceneParamWith(c, UniformSet(6, 2, 4, 0), UniformSet(8, 3, 5, 0));
    EXPECT_EQ(c.rpx.sceneClass, 10);
    EXPECT_EQ(c.rpx.gridClass, 5);
    EXPECT_EQ(c.rpx.wholeClass, 4);
    EXPECT_EQ(c.rpx.valid, 1);
    c.sceneStats.neutralShare = 97;
    RpxMakeSceneParamWith(c, UniformSet(6, 2, 4, 0), UniformSet(8, 3, 5, 0));
    EXPECT_EQ(c.rpx.sceneClass, 5);
}

TEST(VXMRpxClassify, SoftFailuresClearTheClassification) {
    VXMContext c;
    // The fields are written before `CheckedSqrt` raises its soft code, so the checks below tell
    // the fields the guard clears from those it leaves.
    RpxGuardSceneMake(c, [&] {
        c.rpx.drcStrength = 50;
        c.rpx.sceneClass = 6;
        c.rpx.cellClass[0] = 6;
        CheckedSqrt(-1);
    });
    EXPECT_EQ(c.rpx.valid, 0);
    EXPECT_EQ(c.rpx.drcStrength, 0);
    EXPECT_EQ(c.rpx.sceneClass, 0);
    // `cellClass` is not among the fields the guard resets, so after a failure it can hold results
    // of the broken-off run. Check `valid` before reading it.
    EXPECT_EQ(c.rpx.cellClass[0], 6) << "written before the failure";
    // A bad argument is not a soft code: it reaches the caller instead of ending as `valid` 0.
    EXPECT_THROW(RpxGuardSceneMake(c, [] { Raise(kVXMBadArgument); }), VXMException);

    // No data file: the sets are missing, a soft failure.
    VXMContext d;
    // A strength left from an earlier picture must not survive a failed make, or the second half
    // would apply it.
    d.rpx.drcStrength = 40;
    RpxMakeSceneParam(&d);
    EXPECT_EQ(d.rpx.valid, 0);
    EXPECT_EQ(d.rpx.drcStrength, 0);
}

// ---- Capture fields, limits, curve and preview.

TEST(VXMRpxCapture, MetadataFields) {
    VXMContext c;
    c.rpx.sceneClass = 6;
    c.rpx.classMargin = 31;
    c.status.rpxMode = 1;
    c.exif.exifVersion = 220;
    // Capture type 2 overrules the classifier: class 1 with confidence 100, although the scene
    // class is 6.
    c.exif.sceneCaptureType = 2;
    RpxCaptureFields(c);
    EXPECT_EQ(c.status.rpxClass, 1);
    EXPECT_EQ(c.status.rpxClassConfidence, 100);
    // With all bits set the field counts as absent, and the classifier's class returns with its
    // margin as confidence.
    c.exif.sceneCaptureType = 0xFFFFFFFFu;
    RpxCaptureFields(c);
    EXPECT_EQ(c.status.rpxClass, 6);
    EXPECT_EQ(c.status.rpxClassConfidence, 31);
    struct Row {
        uint32_t whiteBalance, exposureMode, flash;
        int32_t skipColor, skipDrc, fired;
    };
    // White balance skips colour only at 1. Exposure modes 1 and 2 pass through to `rpxSkipDrc`,
    // and 3 counts as 0. For flash only the lowest bit matters: 16 is even and did not fire; 25, 1
    // and 95 are odd and did.
    const Row rows[] = {{1, 2, 16, 1, 2, 0}, {0, 3, 25, 0, 0, 1}, {2, 1, 1, 0, 1, 1}, {0xFFFFFFFFu, 0, 95, 0, 0, 1}};
    for (const Row& r : rows) {
        c.exif.whiteBalance = r.whiteBalance;
        c.exif.exposureMode = r.exposureMode;
        c.exif.flash = r.flash;
        RpxCaptureFields(c);
        EXPECT_EQ(c.status.rpxSkipColor, r.skipColor) << r.whiteBalance;
        EXPECT_EQ(c.status.rpxSkipDrc, r.skipDrc) << r.exposureMode;
        EXPECT_EQ(c.status.rpxFlashFired, r.fired) << r.flash;
    }
    // The ratio is an integer division, 7 / 2 = 3, and a zero denominator gives 0 instead of
    // dividing.
    c.exif.sceneRational = {7, 2};
    RpxCaptureFields(c);
    EXPECT_EQ(c.status.rpxMetaRatio, 3);
    c.exif.sceneRational = {7, 0};
    RpxCaptureFields(c);
    EXPECT_EQ(c.status.rpxMetaRatio, 0);
    // Version 300: the metadata is not read, the margin rule decides.
    c.exif.exifVersion = 300;
    c.exif.sceneCaptureType = 2;
    RpxCaptureFields(c);
    EXPECT_EQ(c.status.rpxClass, 6);
    EXPECT_EQ(c.status.rpxSkipDrc, 0);
    // `exif.flash` still holds 95 from the last row, so the field is actively cleared when the
    // metadata is not read.
    EXPECT_EQ(c.status.rpxFlashFired, 0);
    // A margin must exceed 30 for the class to count. At 30 the class becomes 0, but the
    // confidence is still reported.
    c.rpx.classMargin = 30;
    RpxCaptureFields(c);
    EXPECT_EQ(c.status.rpxClass, 0);
    EXPECT_EQ(c.status.rpxClassConfidence, 30);
}

TEST(VXMRpxCapture, HandSetWhiteBalanceAndExposureSkipTheirSteps) {
    VXMContext c;
    c.dataFile = EngineData();
    VXMImageRGB24 rgb;
    VXMImageYCC24 ycc;
    rgb.Create(16, 16);
    std::memset(rgb.pixels, 90, rgb.BufferBytes());
    ConvertRGBToYCC(rgb, ycc);
    c.sceneStats.whole.highlightY = 200;
    c.rpx.sceneClass = 6;
    c.rpx.drcStrength = 60;
    c.status.rpxMode = 1;
    c.exif.exifVersion = 221;
    c.exif.whiteBalance = 1;
    c.exif.exposureMode = 2;
    // A marker the estimate would overwrite, so finding it unchanged shows the colour step did not
    // run.
    c.further.colorTemperature = 1234;
    RpxMakeColorParam(&rgb, &ycc, &c);
    // The strength of 60 is present and allowed for class 6; the exposure mode alone holds the
    // level at 0.
    EXPECT_EQ(c.status.drcLevel(), 0u);
    EXPECT_EQ(c.further.colorTemperature, 1234) << "no estimate";
    EXPECT_TRUE(c.rpxFaceColors.empty()) << "no preview";
    // Exposure mode 3 counts as 0: the strength passes its limits into the level.
    c.exif.whiteBalance = 0;
    c.exif.exposureMode = 3;
    // The same context is used again without setting `drcStrength`, so the skipped first run must
    // have left it at 60 for this level to come out.
    RpxMakeColorParam(&rgb, &ycc, &c);
    EXPECT_EQ(c.status.drcLevel(), 60u);
    EXPECT_NE(c.further.colorTemperature, 1234) << "the estimate ran";
}

TEST(VXMRpxCapture, StrengthLimits) {
    VXMSceneStats stats{};
    struct Row {
        const char* what;
        int32_t strength, sceneClass, faceY, chromaCb, expected;
    };
    const Row rows[] = {
        {"face 159 lifts", 0, 1, 159, 0, 100},    {"faces at 160 do not", 70, 1, 160, 0, 0},
        {"class 4 below 9", 8, 4, -1, 0, 0},      {"class 4 at 9", 9, 4, -1, 0, 9},
        {"class 5 below 46", 45, 5, -1, 0, 0},    {"class 5 at 46", 46, 5, -1, 0, 46},
        {"class 6 keeps", 30, 6, -1, 0, 30},      {"class 10", 80, 10, -1, 0, 0},
        {"chroma 85 halves", 80, 6, -1, 85, 40},  {"chroma 49 keeps", 80, 6, -1, 49, 80},
        {"chroma 121 zeroes", 80, 6, -1, 121, 0}, {"out of range", 101, 6, -1, 0, 0},
    };
    for (const Row& r : rows) {
        VXMRpxParam p{};
        p.sceneStats = &stats;
        // `stats` is shared by all rows through the pointer in `p`, so the cells are cleared or
        // one row's chroma would limit the next row's strength.
        std::memset(stats.cells, 0, sizeof stats.cells);
        // One cell out of 36 is enough, because the limit follows the largest cell chroma. 85 lies
        // midway between 50 and 120 and halves 80 to 40.
        stats.cells[7].groups[4].mean = static_cast<int16_t>(r.chromaCb);
        p.drcStrength = r.strength;
        p.sceneClass = r.sceneClass;
        if (r.faceY >= 0) {
            p.faceCount = 2;
            // The first face is bright in every row with faces, so the outcome has to come from
            // the darker second one. At 159 it raises the strength to 100 even from 0.
            p.faceColor[0][0] = 200;
            p.faceColor[1][0] = static_cast<int16_t>(r.faceY);
        }
        RpxLimitDrcStrength(p, 0);
        EXPECT_EQ(p.drcStrength, r.expected) << r.what;
    }
    VXMRpxParam p{};
    p.sceneStats = &stats;
    p.drcStrength = 50;
    p.sceneClass = 6;
    // The same strength and class pass unchanged in mode 0; mode 1 zeroes them.
    RpxLimitDrcStrength(p, 1);
    EXPECT_EQ(p.drcStrength, 0);
    // The lift aims at 130: at 50 percent, 100 goes half way, to 115. Very dark levels fall short
    // even at 100 percent, 20 reaching 75, and a level already above the target is not lowered.
    EXPECT_EQ(RpxFaceLiftTarget(20, 100), 75);
    EXPECT_EQ(RpxFaceLiftTarget(100, 50), 115);
    EXPECT_EQ(RpxFaceLiftTarget(200, 100), 200);
}

TEST(VXMRpxCapture, ToneCurve) {
    VXMContext c;
    c.sceneStats.whole.highlightY = 245;
    c.rpx.faceCount = 1;
    c.rpx.faceColor[0][0] = 140;  // above 130: no lift
    const std::vector<int32_t> identity = RpxToneCurve(c);
    // The index is the level x 256, so fractions of a level are kept, and the output stops at 255
    // x 256 = 65280. The step of 97 samples entries between whole levels too.
    for (int32_t i = 0; i < 65536; i += 97) EXPECT_EQ(identity[static_cast<size_t>(i)], std::min(i, 65280)) << i;
    // The highlight is moved to 245. An offset of up to 45 is used first, and the gain covers the
    // rest: (245 - 45) / 200 = 1 here, and (245 - 45) / 100 = 2 below.
    c.sceneStats.whole.highlightY = 200;  // gain 1, offset 45
    EXPECT_EQ(RpxToneCurve(c)[0], 45 * 256);
    c.sceneStats.whole.highlightY = 100;  // gain 2, offset 45
    // The subject level is measured after gain and offset: 30 x 2 + 45 = 105, which is under 130
    // and so gets the lift.
    c.rpx.faceColor[0][0] = 30;           // subject 105: lifted to 130
    const std::vector<int32_t> lifted = RpxToneCurve(c);
    EXPECT_EQ(lifted[30 * 256], 130 * 256);
    // 105 x 2 + 45 is already 255, and the lift must keep white at white while it raises the
    // subject.
    EXPECT_EQ(lifted[105 * 256], 255 * 256);
    // The gain divides by the highlight, so a highlight of 0 raises an exception instead of
    // yielding a curve.
    c.sceneStats.whole.highlightY = 0;
    EXPECT_THROW(RpxToneCurve(c), VXMException);
    EXPECT_EQ(RpxHueAngle(1, 1), 45);
    EXPECT_EQ(RpxHueAngle(-1, 0), 180);
    EXPECT_EQ(RpxHueAngle(0, -5), 270);
    // The exact angle is 348.7 degrees. The function returns a coarse value, so callers should not
    // rely on single degrees.
    EXPECT_EQ(RpxHueAngle(5, -1), 350);
}

TEST(VXMRpxCapture, PreviewKeepsChromaFiniteAtYZero) {
    // Holds the file while the two spans passed below are in use.
    std::shared_ptr<data::VXMDataFile> file = EngineData();
    VXMContext c;
    c.sceneStats.whole.highlightY = 250;
    c.rpx.faceCount = 1;
    c.rpx.faceColor[0][0] = 0;
    c.rpx.faceColor[0][1] = 10;
    c.rpx.faceColor[0][2] = -6;
    VXMImageYCC24 ycc, out;
    ycc.Create(4, 2);
    std::memset(ycc.pixels, 128, ycc.BufferBytes());
    // The first pixel gets Y 0 with a strong Cb, 200 - 128 = 72. Chroma is scaled by a ratio to
    // the old Y, which has no value at 0.
    ycc.Row(0)[0] = 0, ycc.Row(0)[1] = 200;
    RpxCorrectPreview(ycc, out, c, file->CuspChroma(), file->CuspLightness());
    ASSERT_EQ(c.rpxFaceColors.size(), 3u);
    // A face colour at Y 0 keeps its chroma by taking the factor as 1, whereas an image pixel at Y
    // 0 is set to neutral.
    EXPECT_EQ(c.rpxFaceColors[1], 10) << "m = 1 where Y is 0";
    EXPECT_EQ(c.rpxFaceColors[2], -5);
    EXPECT_EQ(out.Row(0)[1], 128) << "a pixel of Y 0 loses its chroma";
    EXPECT_EQ(out.Row(0)[2], 128);
}

// ---- Colour estimate.

TEST(VXMRpxColour, LocusSegmentsAndTemperatures) {
    EXPECT_DOUBLE_EQ(RpxLocusFactor(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(RpxLocusFactor(-32, 26), 1.0);
    EXPECT_DOUBLE_EQ(RpxLocusFactor(80, 80), 0.0);
    // The factor falls in a straight line from 1 at an excess of 5 to 0 at 15, so 10 gives (15 -
    // 10) / 10 = 0.5. The next two checks lie just outside the ends.
    EXPECT_DOUBLE_EQ(RpxLocusFactorOfExcess(10), 0.5);
    EXPECT_DOUBLE_EQ(RpxLocusFactorOfExcess(4.9), 1.0);
    EXPECT_DOUBLE_EQ(RpxLocusFactorOfExcess(15.1), 0.0);
    // Equal distances: the warm case, q = 1 (the middle point S5500, truncated: its Cr comes out
    // a hair below 22).
    const RpxSkinSegment equal = RpxSkinLocusCase(7, 7, 7);
    EXPECT_EQ(equal.which, RpxSkinCase::kWarm);
    EXPECT_DOUBLE_EQ(equal.q, 1.0);
    EXPECT_EQ(equal.p2[0], -17);
    EXPECT_EQ(equal.p2[1], 21);
    // Radius 60.8: warm with q = 0, the end point S3000 truncated.
    const RpxSkinSegment warm = RpxSkinLocusSegment(-44, 42);
    EXPECT_EQ(warm.which, RpxSkinCase::kWarm);
    EXPECT_DOUBLE_EQ(warm.q, 0.0);
    EXPECT_EQ(warm.p2[0], -43);
    EXPECT_EQ(warm.p2[1], 41);
    EXPECT_EQ(warm.firstIlluminant, 0);
    EXPECT_EQ(warm.illuminantCount, 3);
    EXPECT_TRUE(warm.cellScore);
    // Radius 27.8: the middle; without an accepted candidate 5500 K.
    const RpxSkinSegment middle = RpxSkinLocusSegment(-17, 22);
    EXPECT_EQ(middle.which, RpxSkinCase::kMiddle);
    // With all sums 0 and nothing accepted, the temperature comes from the skin case, but only
    // when there are faces: the warm segment gives 3000 with them and the neutral 5500 without.
    const double none[6] = {};
    EXPECT_EQ(RpxTemperature(none, 0, true, middle), 5500);
    EXPECT_EQ(RpxTemperature(none, 0, true, warm), 3000);
    EXPECT_EQ(RpxTemperature(none, 0, false, warm), 5500);
    const RpxSkinSegment cool = RpxSkinLocusSegment(0, 11);
    EXPECT_EQ(cool.which, RpxSkinCase::kCool);
    EXPECT_EQ(RpxTemperature(none, 0, true, cool), 8000);
    // All the weight lies on the third illuminant, so its own 5000 K comes out and the segment's
    // 5500 plays no part.
    const double two[6] = {0, 0, 7, 0, 0, 0};
    EXPECT_EQ(RpxTemperature(two, 3, true, middle), 5000);
    // Equal sums on the first and last illuminants average in kelvin: (3000 + 8000) / 2 = 5500.
    const double ends[6] = {4, 0, 0, 0, 0, 4};
    EXPECT_EQ(RpxTemperature(ends, 3, false, middle), 5500);
}

TEST(VXMRpxColour, TheWindowReadsOnlyTheHistogram) {
    std::vector<uint32_t> hist(65536, 0);
    // The bytes are the signed chroma plus 128, so column 133 is Cb 5 and row 0 is Cr -128.
    hist[0 * 256 + 133] = 10;    // Cr -128, Cb 5
    hist[255 * 256 + 133] = 99;  // Cr 127: reached only by wrapping
    int32_t cb = 0, cr = 0;
    // The window spans Cr -131 to -125, and its first three rows lie outside the histogram.
    // Wrapped, Cr -129 would land on row 255 and its 99 pixels would outweigh the 10 real ones.
    ASSERT_TRUE(RpxWindowMean(hist.data(), 2, -131, cb, cr));
    EXPECT_EQ(cb, 5);
    EXPECT_EQ(cr, -128);
    // Cr -140 to -134 is wholly outside, which counts as empty.
    EXPECT_FALSE(RpxWindowMean(hist.data(), 2, -140, cb, cr));
    // The first Cb is limited to -128 ..127: a start of 200 reads the column 127 only.
    hist[10 * 256 + 255] = 4;
    ASSERT_TRUE(RpxWindowMean(hist.data(), 200, -120, cb, cr));
    EXPECT_EQ(cb, 127);
    EXPECT_EQ(cr, -118);
}

TEST(VXMRpxColour, TheIndexEqualsTheLinearSearch) {
    // A fixed seed repeats the same pictures on each run.
    facegen::Rng rng(146);
    for (int picture = 0; picture < 50; ++picture) {
        RpxColourList indexed;
        std::vector<RpxColourCount> linear;
        const int32_t pixels = 100 + rng.below(1000);
        // A small spread makes many repeated colours, a large one many different ones. The index
        // has 64 places per channel for 256 levels, so neighbouring colours fall on the same place
        // and both situations need covering.
        const int32_t spread = 1 + rng.below(256);
        for (int32_t i = 0; i < pixels; ++i) {
            const auto r = static_cast<uint8_t>(rng.below(spread)), g = static_cast<uint8_t>(rng.below(spread)),
                       b = static_cast<uint8_t>(rng.below(spread));
            indexed.Add(r, g, b);
            RpxAddColourLinear(linear, r, g, b);
        }
        // The sizes must agree before the loop, which reads both lists by the same position.
        ASSERT_EQ(indexed.colours().size(), linear.size()) << picture;
        for (size_t k = 0; k < linear.size(); ++k) {
            const RpxColourCount &a = indexed.colours()[k], &b = linear[k];
            // Comparing position by position also checks the order of first appearance, not just
            // the set of colours and counts.
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.count == b.count) << picture << " " << k;
        }
    }
}

TEST(VXMRpxColour, NeutralPictureWithoutFacesHasNoSkinWindow) {
    VXMContext c;
    c.dataFile = EngineData();
    VXMImageRGB24 rgb;
    VXMImageYCC24 ycc;
    rgb.Create(32, 24);
    std::memset(rgb.pixels, 128, rgb.BufferBytes());
    ConvertRGBToYCC(rgb, ycc);
    for (auto& cell : c.further.rpxCellColors) cell[0] = 200, cell[1] = cell[2] = 0;
    // Marker values: the failure exit has to clear the cast strength and leave the cell score
    // alone.
    c.further.rpxCastStrength = 55;
    c.further.rpxCellScore = 77;
    RpxEstimateColor(rgb, ycc, c);
    // 30000 is the result when no skin window is found, distinct from the 10000 that a soft
    // failure of the whole second half leaves.
    EXPECT_EQ(c.further.colorTemperature, 30000);
    EXPECT_EQ(c.further.rpxCastStrength, 0);
    EXPECT_EQ(c.further.rpxCellScore, 77) << "the failure exit writes nothing else";
}

// ---- The whole make on facegen's scenes.

struct SceneRun {
    VXMContext context;
    VXMImageRGB24 rgb;
    VXMImageYCC24 ycc;

    // Runs the steps in the order they depend on each other: the YCbCr picture is made from the
    // filled RGB one, the scene analysis gathers the statistics, the first half classifies them,
    // and the second half uses that class and strength. With `withFaces` false the face array
    // stays empty.
    explicit SceneRun(const facegen::Scene& scene, bool withFaces = true) {
        context.dataFile = EngineData();
        const facegen::Picture& p = scene.picture;
        rgb.Create(p.width, p.height);
        // Copied row by row through `Row`, so the image's own row spacing does not matter; the
        // source rows are packed at 3 bytes per pixel.
        for (int32_t y = 0; y < p.height; ++y) std::memcpy(rgb.Row(y), p.at(0, y), static_cast<size_t>(p.width) * 3);
        ConvertRGBToYCC(rgb, ycc);
        // The face corners below are in pixels of this same picture, so its size is recorded as
        // the faces' reference size.
        context.faceImageWidth = p.width;
        context.faceImageHeight = p.height;
        VXMFaceArray faces;
        if (withFaces)
            for (const facegen::Face& f : scene.faces) {
                // The face's square as the detector reports it, upright.
                const auto x0 = static_cast<int32_t>(f.cx - f.size / 2), y0 = static_cast<int32_t>(f.cy - f.size / 2);
                const auto x1 = static_cast<int32_t>(f.cx + f.size / 2), y1 = static_cast<int32_t>(f.cy + f.size / 2);
                VXMFacePosition pos = VXMFacePosition::NewRecord();
                // The corners go top left, top right, bottom left, bottom right: row by row, not
                // around the square.
                pos.corners = {{{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}};
                faces.Append(pos);
            }
        SceneAnalysis(&rgb, &ycc, &context, faces);
        context.status.rpxMode = 0;
        RpxMakeSceneParam(&context);
        RpxMakeColorParam(&rgb, &ycc, &context);
    }
};

TEST(VXMRpxScenes, FacegenScenesAreClassified) {
    struct Row {
        facegen::SceneKind kind;
        int32_t sceneClass;
    };
    // Gray expects 10, the class of the neutral override, so this row also checks the neutral
    // share that the analysis measures.
    const Row rows[] = {{facegen::SceneKind::kPortrait, 1},
                        {facegen::SceneKind::kLandscape, 5},
                        {facegen::SceneKind::kNight, 4},
                        {facegen::SceneKind::kBacklit, 6},
                        {facegen::SceneKind::kGray, 10}};
    for (const Row& r : rows) {
        SceneRun run(facegen::ScenePicture(r.kind, 853, 640));
        const VXMRpxParam& p = run.context.rpx;
        EXPECT_EQ(p.valid, 1) << static_cast<int>(r.kind);
        EXPECT_EQ(p.sceneClass, r.sceneClass) << static_cast<int>(r.kind) << " grid " << p.gridClass;
        if (r.kind == facegen::SceneKind::kBacklit) {
            // Both are checked because a strength from the vote still has to pass the limits and
            // the exposure setting before it becomes the level.
            EXPECT_GT(p.drcStrength, 0);
            EXPECT_GT(run.context.status.drcLevel(), 0u);
        }
    }
}

TEST(VXMRpxScenes, TheCastOfThePortraitsLight) {
    facegen::Scene warm = facegen::ScenePicture(facegen::SceneKind::kPortrait, 853, 640);
    facegen::Scene cool = warm;
    // The casts are applied after the scene was copied, so both pictures differ only in their
    // light. The factors are per channel: the warm one weakens blue most, the cool one red.
    facegen::ApplyCast(warm.picture, 1.0, 0.8, 0.55);
    facegen::ApplyCast(cool.picture, 0.76, 0.88, 1.0);
    SceneRun w(warm), k(cool);
    // The bounds lie on either side of the neutral 5500 K, so falling back to that value would
    // fail both checks.
    EXPECT_LE(w.context.further.colorTemperature, 4500);
    EXPECT_GE(k.context.further.colorTemperature, 6500);
    EXPECT_GT(w.context.further.rpxCastStrength, 0);
    EXPECT_EQ(w.context.further.rpxSkinColor[0], w.context.rpxFaceColors[0]) << "the skin point is the first face";
}

TEST(VXMRpxScenes, ABadPrototypeSectionLeavesValidZero) {
    // The engine's file with the whole-image set's class counts no longer adding up (its CRC
    // made good, so only the set's own check refuses it).
    const data::VXMDataFile& engine = *EngineData();
    std::vector<uint8_t> bytes;
    {
        FILE* f = std::fopen(VXM_DATA_FILE, "rb");
        ASSERT_TRUE(f);
        uint8_t buffer[65536];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + got);
        std::fclose(f);
    }
    bool found = false;
    for (size_t i = 0; i < engine.directory().size(); ++i) {
        const data::DirectoryEntry& e = engine.directory()[i];
        if (e.tag != data::kWholePrototypes.tag) continue;
        // Raising a single count makes the class counts exceed the number of prototypes, while the
        // section keeps its length and layout.
        ++bytes[e.offset + 4 * 4];  // class 1's count
        const uint32_t crc = data::Crc32(bytes.data() + e.offset, e.length);
        // The directory starts at byte 12 with 28 bytes per entry, and the checksum is stored 24
        // bytes into the entry. The position i in `directory()` must therefore match the order in
        // the file.
        std::memcpy(bytes.data() + 12 + 28 * i + 24, &crc, 4);
        found = true;
    }
    // Without this check a missing section would leave the file intact, and the test would no
    // longer exercise the refusal.
    ASSERT_TRUE(found);
    VXMContext c;
    c.dataFile = std::make_shared<data::VXMDataFile>(bytes);
    facegen::Scene scene = facegen::ScenePicture(facegen::SceneKind::kLandscape, 320, 240);
    VXMImageRGB24 rgb;
    VXMImageYCC24 ycc;
    rgb.Create(320, 240);
    for (int32_t y = 0; y < 240; ++y) std::memcpy(rgb.Row(y), scene.picture.at(0, y), 320 * 3);
    ConvertRGBToYCC(rgb, ycc);
    VXMFaceArray none;
    SceneAnalysis(&rgb, &ycc, &c, none);
    // The refused set is a soft failure, so it ends inside the call as `valid` 0 and does not
    // reach the caller.
    EXPECT_NO_THROW(RpxMakeSceneParam(&c));
    EXPECT_EQ(c.rpx.valid, 0);
    EXPECT_EQ(c.rpx.drcStrength, 0);
    // The second half has to cope with a cleared classification, since the first half reports its
    // failure only through the fields.
    EXPECT_NO_THROW(RpxMakeColorParam(&rgb, &ycc, &c));
    EXPECT_NE(c.further.colorTemperature, 0) << "the second half still runs";
}

}  // namespace
}  // namespace vxm
