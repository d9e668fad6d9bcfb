// Jobs 14 and 15: the subject's target, the knee curve, the measurements over diamonds and the
// shrunk quadrangle, the apply, and job 14 over drawn faces through the host object's run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/vxm_host.h"
#include "engine/core/vxm_subject.h"
#include "engine/core/vxm_tone_jobs.h"
#include "engine/data/vxm_data.h"
#include "engine/facegen/facegen.h"

namespace vxm {
namespace {

// Gives 0 when nothing is thrown, so a test can compare success and failure the same way.
// Exceptions of other types pass through and fail the test.
template <class F>
uint32_t CodeOf(F&& f) {
    try {
        f();
    } catch (const VXMException& e) {
        return e.code();
    }
    return 0;
}

// The identity is clipped at 65280, so the last 255 entries all hold that value.
bool IsIdentity(VXMBufferRecord& record) {
    const uint16_t* t = LevelTable(record);
    for (int32_t i = 0; i < 65536; ++i)
        if (t[i] != std::min(i, 65280)) return false;
    return true;
}

void Gray(VXMImagesRAW8_8& img, int32_t w, int32_t h, uint16_t level) {
    img.Create(w, h);
    for (int32_t y = 0; y < h; ++y) std::fill(img.Row(y), img.Row(y) + 3 * w, level);
}

TEST(VXMSubjectTest, TargetOfASubject) {
    // Level 5 is the base gain itself: (32000 x 1.3 - 25600) x 1 + 25600 = 41600.
    EXPECT_EQ(SubjectTarget(3000, 25600, 5), 41728);
    // The base for 25600 is -0.5 x 25600 + 44800 = 32000. With factor 1 and level 5 that is also
    // the target, plus the 128 added for rounding.
    EXPECT_EQ(SubjectTarget(46080, 25600, 5), 32128) << "a bright picture takes factor 1";
    // Around the neutral 25600 the excess of 16000 is scaled by 1.75 and by 0.4, which gives 53728
    // against 32128.
    EXPECT_GT(SubjectTarget(3000, 25600, 10), SubjectTarget(3000, 25600, 1));
    EXPECT_EQ(SubjectTarget(3000, 5000, 5), 5000 * 66560 / 25600 + 128) << "a very dark subject: base 51200 x 1.3";
    EXPECT_EQ(CodeOf([] { SubjectTarget(3000, 25600, 0); }), 3u);
    EXPECT_EQ(CodeOf([] { SubjectTarget(3000, 25600, 11); }), 3u);
}

TEST(VXMSubjectTest, MeansOutOfRangeOrAboveTheTargetGiveTheIdentity) {
    // The cases fail at different points. A subject of 0 still gets a target of 128, so its
    // identity has to come from the curve build, which needs the logarithm of 0. Subject 65000 at
    // level 1 reaches 67728 and leaves 16 bits.
    struct Case {
        int32_t image, subject, level;
    } cases[] = {{3000, 0, 5},  {3000, 65281, 5},  {-1, 20000, 5},    {65281, 20000, 5},
                 {3000, -1, 5}, {50000, 65000, 1}, {50000, 62000, 10}};
    for (const Case& c : cases) {
        VXMBufferRecord table;
        MakeSubjectToneTable(c.image, c.subject, &table, c.level);
        // The fallback has to leave a real block, because ApplyLumaTable raises on a record
        // without one.
        ASSERT_TRUE(table.block);
        EXPECT_TRUE(IsIdentity(table)) << c.image << " " << c.subject << " level " << c.level;
    }
    VXMBufferRecord table;
    EXPECT_EQ(CodeOf([&] { MakeSubjectToneTable(3000, 20000, &table, 0); }), 3u);
    EXPECT_EQ(CodeOf([&] { MakeSubjectToneTable(3000, 20000, nullptr, 5); }), 3u);
}

TEST(VXMSubjectTest, KneeCurvesLiftTheSubjectToItsTarget) {
    // 3000 and 9000 take the blend of a power curve and lines; 11520 is the first subject on the
    // three-line curve.
    for (int32_t subject : {3000, 9000, 11520, 25600, 40000}) {
        SCOPED_TRACE(subject);
        VXMBufferRecord table;
        const int32_t target = SubjectTarget(2000, subject, 6);
        MakeSubjectToneTable(2000, subject, &table, 6);
        const uint16_t* t = LevelTable(table);
        EXPECT_FALSE(IsIdentity(table));
        // The three-line curve passes through the target itself plus 128, and its arcs stop short
        // of the subject, hence the tight bound. The blend adds rounding more than once and gets a
        // share of the target instead.
        EXPECT_NEAR(t[subject], target, subject < 11520 ? target * 0.1 : 400.0);
        // Entry 0 is not 0: the rounding term leaves 128 on the three-line curve, and 256 on the
        // blend, which adds it a second time.
        EXPECT_LT(t[0], 600);
        EXPECT_EQ(t[65280], 65280);
        // Rising, but for the half level that an arc's end drops back to its line.
        int falls = 0;
        for (int32_t i = 1; i <= 65280; ++i) falls += t[i] + 130 < t[i - 1];
        EXPECT_EQ(falls, 0);
    }
}

TEST(VXMSubjectTest, ABrightSubjectHasNoStepAboveIt) {
    // L = 60000: K = L, the mid line (slope 1) ends at L and the top line starts there.
    const int32_t target = SubjectTarget(50000, 60000, 1);
    // The base 28160 at level 1 keeps 0.4 of its excess, which gives 26624, and 60000 x 26624 /
    // 25600 + 128 = 62528.
    ASSERT_EQ(target, 62528);
    std::vector<uint16_t> t(65536);
    // The arc at the upper knee would end near 66877, past 65280, so PlaceArc drops it. The lines
    // on both sides of 60000 therefore stay straight and can be checked exactly.
    BuildKneeCurve(60000, target, t.data());
    // The arc at the lower knee, 52320, ends near 57879, so 58000 is already back on the middle
    // line.
    EXPECT_EQ(t[58000], 58000 + (target - 60000) + 128);
    EXPECT_EQ(t[60000], 60000 + (target - 60000) + 128);
    // The slope comes from the stored entry 62656: 2624 / 5280, about 0.497.
    const double s3 = (65280.0 - t[60000]) / (65280 - 60000);
    for (int32_t i : {60001, 62640, 65000})
        EXPECT_NEAR(t[static_cast<size_t>(i)], i * s3 + (1 - s3) * 65280 + 128, 1.0) << i;
}

TEST(VXMSubjectTest, FilletTouchesBothLines) {
    // The tangent points lie 3000 along each line from the knee, at x of about 8658 and 12683.
    // Both must be one circle radius away from the centre.
    const VXMFillet f = FilletArc(2.0, 0.5, 10000, 20000, 3000);
    for (double x : {f.startX, f.endX}) {
        const double onLine = x <= 10000 ? 20000 + 2.0 * (x - 10000) : 20000 + 0.5 * (x - 10000);
        EXPECT_NEAR(std::hypot(x - f.cx, onLine - f.cy), f.radius, 1e-6);
    }
    // A first slope near 0 and two nearly equal slopes are the cases in which the normals give no
    // centre.
    EXPECT_EQ(CodeOf([] { FilletArc(0.00005, 0.5, 1, 1, 1); }), 10u);
    EXPECT_EQ(CodeOf([] { FilletArc(0.5, 0.50005, 1, 1, 1); }), 10u);
    // With a level second line the centre's x is simply the knee plus the given length, 50000 +
    // 2000.
    const VXMFillet flat = FilletArc(1.5, 0, 50000, 60000, 2000);
    EXPECT_EQ(flat.cx, 52000);
}

TEST(VXMSubjectTest, MeasurementsOverDiamondsAndTheShrunkQuadrangle) {
    // A dark picture with a bright diamond inside a 100 x 100 face box at (50, 40), and a bright
    // central half inside a 80 x 60 quadrangle at (200, 100).
    VXMImagesRAW8_8 img;
    Gray(img, 320, 240, 5000);
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x) {
            // One more than the half diagonal of 50, so that pixels which edge rounding lets into
            // the measured diamond are bright as well.
            const bool diamond = std::abs(x - 100) + std::abs(y - 90) <= 51;
            // Exactly the half-open pixel range of the shrunk quadrangle, (220, 115) to (260,
            // 145).
            const bool half = x >= 220 && x < 260 && y >= 115 && y < 145;
            if (diamond || half) std::fill(img.Row(y) + 3 * x, img.Row(y) + 3 * x + 3, 40000);
        }
    VXMFaceArray faces;
    faces.Append(VXMFacePosition{{{{50, 40}, {150, 40}, {50, 140}, {150, 140}}}, {}, 0});
    int32_t imageMean = 0, faceMean = 0, regionMean = 0;
    AnalyseFaceLevels(img, faces, imageMean, faceMean);
    // A mean of 40000 shows that no background pixel was counted; measuring the whole box would
    // mix in the dark corners.
    EXPECT_NEAR(faceMean, 40000, 1);
    // About 6505 of the 76800 pixels are bright, which puts the picture's mean near 7964.
    EXPECT_GT(imageMean, 5000);
    EXPECT_LT(imageMean, 12000);
    AnalyseRegionLevels(img, {{{200, 100}, {280, 100}, {200, 160}, {280, 160}}}, imageMean, regionMean);
    EXPECT_NEAR(regionMean, 40000, 1);

    VXMFaceArray none;
    EXPECT_EQ(CodeOf([&] { AnalyseFaceLevels(img, none, imageMean, faceMean); }), 10u);
    VXMFaceArray outside;
    // The box reaches x = 400 in a picture 320 wide. It is skipped, and with no face left the
    // measurement raises.
    outside.Append(VXMFacePosition{{{{300, 40}, {400, 40}, {300, 140}, {400, 140}}}, {}, 0});
    EXPECT_EQ(CodeOf([&] { AnalyseFaceLevels(img, outside, imageMean, faceMean); }), 10u);
    // One pixel wide or high.
    EXPECT_EQ(CodeOf([&] {
                  // A quadrangle this thin is a caller's mistake, so the code is 3 and not the 10
                  // of a failed computation.
                  AnalyseRegionLevels(img, {{{10, 10}, {11, 10}, {10, 90}, {11, 90}}}, imageMean, regionMean);
              }),
              3u);
    EXPECT_EQ(CodeOf([&] {
                  AnalyseRegionLevels(img, {{{10, 10}, {90, 10}, {10, 11}, {90, 11}}}, imageMean, regionMean);
              }),
              3u);
}

TEST(VXMSubjectTest, ApplyKeepsBlackAndScalesTheChroma) {
    VXMBufferRecord table;
    MakeSubjectToneTable(3000, 15000, &table, 8);
    VXMImagesRAW8_8 img;
    img.Create(3, 1);
    // One black, one gray and one coloured pixel; the gray sits on the measured subject level.
    const uint16_t in[9] = {0, 0, 0, 15000, 15000, 15000, 20000, 12000, 9000};
    std::memcpy(img.pixels, in, sizeof in);
    ApplyLumaTable(img, img, &table);
    EXPECT_EQ(img.pixels[0] | img.pixels[1] | img.pixels[2], 0) << "black stays black";
    // The weighted sum of a gray 15000 can land just under it in floating point and truncate to
    // 14999.
    EXPECT_NEAR(img.pixels[3], LevelTable(table)[14999], 2);
    EXPECT_NEAR(img.pixels[4], img.pixels[3], 2) << "gray stays gray";
    EXPECT_GT(img.pixels[6], 20000);
    EXPECT_GT(img.pixels[6] - img.pixels[8], 20000 - 9000) << "the chroma grows with the luma";
    VXMBufferRecord missing;
    EXPECT_EQ(CodeOf([&] { ApplyLumaTable(img, img, &missing); }), 10u);
}

// ---- Through the interface and the host object.

std::shared_ptr<data::VXMDataFile> EngineData() {
    // The static keeps one open file for every test that asks for it.
    static std::shared_ptr<data::VXMDataFile> file = data::VXMDataFile::Open(VXM_DATA_FILE);
    return file;
}

// Averages the pixels for which `inside` equals `wanted`, so one predicate serves both the faces
// and the rest. `data` carries what the predicate needs, since a plain function pointer cannot
// capture. Both groups must hold a pixel, or the division gives NaN.
double MeanLuma(const std::vector<uint8_t>& rgb, int32_t w, bool (*inside)(int32_t, int32_t, const void*),
                const void* data, bool wanted, int32_t h) {
    double sum = 0;
    int64_t n = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (inside(x, y, data) == wanted) {
                const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                ++n;
            }
    return sum / static_cast<double>(n);
}

TEST(VXMSubjectProcessTest, JobFourteenLiftsDarkFacesMoreThanTheBackground) {
    // A frontal face before a gradient wall, the whole picture at half its light.
    const int32_t w = 853, h = 640;
    facegen::Scene scene;
    scene.picture = facegen::Picture(w, h);
    facegen::Rng rng(4);
    facegen::DrawBackground(scene.picture, facegen::Background::kGradient, rng);
    facegen::Face face;
    face.cx = 426, face.cy = 320, face.size = 260, face.skin = 1;
    facegen::DrawFace(scene.picture, face);
    scene.faces.push_back(face);
    // Halving the light makes the face dark enough to leave room for a lift.
    for (uint8_t& v : scene.picture.rgb) v = static_cast<uint8_t>(v / 2);
    std::vector<uint8_t> in(static_cast<size_t>(w) * h * 4), out(in.size());
    // RGB goes into RGBA; the fourth byte keeps the 0 the vector was filled with.
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) std::memcpy(&in[4 * i], &scene.picture.rgb[3 * i], 3);
    VXMHandle handle{nullptr, 0};
    handle.context = VXMCreate(&handle);
    handle.context->dataFile = EngineData();
    VXMSetJob14(&handle, 8);
    VXMImagesRGBA8_0 source, destination;
    source.Lend(in.data(), w, h);
    destination.Lend(out.data(), w, h);
    VXM host;
    ASSERT_TRUE(host.Process8(&handle, &source, &destination)) << host.errorCode;
    ASSERT_GT(handle.context->faces.count(), 0) << "the drawn faces are found";
    EXPECT_GT(handle.context->faceMeanLevel, 0);
    std::vector<uint8_t> after(scene.picture.rgb.size());
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) std::memcpy(&after[3 * i], &out[4 * i], 3);
    auto inFace = [](int32_t x, int32_t y, const void* data) {
        // A circle of 0.35 x 260 = 91 pixels around the centre stays well inside the drawn face,
        // away from its outline.
        for (const facegen::Face& f : *static_cast<const std::vector<facegen::Face>*>(data))
            if (std::hypot(x - f.cx, y - f.cy) < f.size * 0.35) return true;
        return false;
    };
    const double faceBefore = MeanLuma(scene.picture.rgb, w, inFace, &scene.faces, true, h);
    const double faceAfter = MeanLuma(after, w, inFace, &scene.faces, true, h);
    const double restBefore = MeanLuma(scene.picture.rgb, w, inFace, &scene.faces, false, h);
    const double restAfter = MeanLuma(after, w, inFace, &scene.faces, false, h);
    EXPECT_GT(faceAfter - faceBefore, 8.0);
    // A uniform gain would pass the line above, so the face is also compared with the rest of the
    // picture.
    EXPECT_GT(faceAfter - faceBefore, restAfter - restBefore);
    VXMDestroy(handle.context);
}

TEST(VXMSubjectProcessTest, JobFifteenLiftsItsQuadrangleAndABadOneFailsTheRun) {
    const int32_t w = 200, h = 150;
    std::vector<uint8_t> in(static_cast<size_t>(w) * h * 4, 0), out(in.size());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch)
                in[(static_cast<size_t>(y) * w + x) * 4 + ch] = static_cast<uint8_t>(x >= 50 && x < 150 ? 50 : 120);
    auto run = [&](const VXMQuadrangle& area, bool& ok) {
        VXMHandle handle{nullptr, 0};
        handle.context = VXMCreate(&handle);
        VXMSetJob15(&handle, &area, 7);
        VXMImagesRGBA8_0 source, destination;
        source.Lend(in.data(), w, h);
        destination.Lend(out.data(), w, h);
        VXM host;
        ok = host.Process8(&handle, &source, &destination);
        // The code is read before the context is destroyed, and each run gets a fresh context so
        // that no level or table carries over.
        const uint32_t code = host.errorCode;
        VXMDestroy(handle.context);
        return code;
    };
    bool ok = false;
    EXPECT_EQ(run({{{50, 20}, {150, 20}, {50, 130}, {150, 130}}}, ok), 0u);
    ASSERT_TRUE(ok);
    EXPECT_GT(out[(75 * w + 100) * 4], 65) << "the dark subject is lifted";
    EXPECT_EQ(CodeOf([] {}), 0u);
    // One pixel wide: this bad argument is not softened to an untouched picture but ends the run.
    EXPECT_EQ(run({{{60, 20}, {61, 20}, {60, 130}, {61, 130}}}, ok), 3u);
    EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace vxm
