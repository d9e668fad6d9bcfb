// The detector on real photographs at sizes from 0.3 to 12 megapixels (the benchmark
// BM_FacePhotos prints the whole set's figures): the portrait's face is found at every size, and
// the textures and pages without a person give no face.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/vxm_face.h"
#include "engine/data/vxm_data.h"
#include "engine/photos/vxm_photos.h"

namespace vxm {
namespace {

// The file is opened on the first call and kept by the static shared_ptr until the process ends,
// so the tests share one open data file and the raw pointer stays good between them. An Open that
// gives nothing shows up as null, which the tests assert against before they detect.
data::VXMDataFile* EngineData() {
    static std::shared_ptr<data::VXMDataFile> file = data::VXMDataFile::Open(VXM_DATA_FILE);
    return file.get();
}

// Copies the photo into an engine image, runs the detector and lets Judge compare the corners with
// the hand-made boxes. The photo's rows are packed at width x 3 bytes (row 2 of a 100-pixel-wide
// picture starts at byte 600), while the engine's rows are reached through Row, so the copy goes
// row by row.
photos::Tally Detect(const photos::Photo& p) {
    VXMImageRGB24 image;
    image.Create(p.width, p.height);
    for (int32_t y = 0; y < p.height; ++y)
        std::memcpy(image.Row(y), &p.rgb[static_cast<size_t>(y) * p.width * 3], static_cast<size_t>(p.width) * 3);
    // The array's length is not passed to FaceDetect, so the room here must cover whatever the
    // detector can write; Judge reads just the first `count` entries.
    std::vector<VXMQuadrangle> faces(1000);
    int32_t count = 0;
    FaceDetect(image, faces.data(), &count, EngineData());
    return photos::Judge(p, faces.data(), count);
}

TEST(VXMFacePhotos, ThePortraitsFaceIsFoundAndTexturesAndPagesGiveNone) {
    ASSERT_TRUE(photos::PhotosInstalled()) << "the test pictures are missing: run scripts/setup";
    ASSERT_NE(EngineData(), nullptr);
    const std::set<std::string> measured = {"astronaut", "grass", "gravel", "brick", "page", "text"};
    for (const photos::Photo& original : photos::PhotoSet()) {
        // The loop runs over the set and not over the names, so a listed picture that PhotoSet
        // left out is passed over without a failure.
        if (!measured.count(original.name)) continue;
        for (double mp : {0.3, 3.0, 12.0}) {
            const photos::Photo p = photos::Resized(original, mp);
            const photos::Tally t = Detect(p);
            std::printf("%5.1f MP %-10s %4d x %-4d faces %d found %d false %d\n", mp, p.name.c_str(), p.width, p.height,
                        t.faces, t.found, t.falseFaces);
            // Holds for pictures without people too, where both counts are 0. An extra face on the
            // portrait is printed but does not fail the test, since false faces are checked for
            // empty box lists alone.
            EXPECT_EQ(t.found, t.faces) << p.name << " at " << mp << " MP";
            if (p.faces.empty()) {
                EXPECT_EQ(t.falseFaces, 0) << p.name << " at " << mp << " MP";
            }
        }
    }
}

// The whole set (15 faces in four portraits, twelve pictures without a person) at the ends of the
// sizes and between: every face found, at most one false face in all the pictures without a
// person together (the benchmark prints the figures of every size).
TEST(VXMFacePhotos, TheWholeSetAtEverySize) {
    ASSERT_TRUE(photos::PhotosInstalled()) << "the test pictures are missing: run scripts/setup";
    ASSERT_NE(EngineData(), nullptr);
    const std::vector<photos::Photo> set = photos::PhotoSet();
    for (double mp : {0.3, 1.0, 12.0}) {
        // The sums start again at each size, so the allowance of one false face holds per size and
        // not for the three sizes together.
        int32_t faces = 0, found = 0, falseOnOthers = 0;
        for (const photos::Photo& original : set) {
            const photos::Tally t = Detect(photos::Resized(original, mp));
            faces += t.faces, found += t.found;
            if (original.faces.empty()) falseOnOthers += t.falseFaces;
        }
        std::printf("%5.1f MP faces %d found %d false on pictures without a person %d\n", mp, faces, found,
                    falseOnOthers);
        // Without this fixed number a portrait that is left out of the set would go unnoticed:
        // faces and found would drop together and still be equal.
        EXPECT_EQ(faces, 15);
        EXPECT_EQ(found, faces) << mp << " MP";
        EXPECT_LE(falseOnOthers, 1) << mp << " MP";
    }
}

// The leaves laid out for the scan (PlanLeaves: offsets, votes taken by index, rejections brought
// forward where the votes still to come cannot lift a score back) answer every window of a real
// photograph as the working copies do, bit for bit: the portrait and the cat, whose fur takes
// windows deep into the leaves, at every quarter turn and scale of the scan.
TEST(VXMFacePhotos, TheLaidOutLeavesAnswerEveryWindowAsTheWorkingCopies) {
    ASSERT_TRUE(photos::PhotosInstalled()) << "the test pictures are missing: run scripts/setup";
    ASSERT_NE(EngineData(), nullptr);
    int32_t windows = 0, faces = 0;
    for (const photos::Photo& original : photos::PhotoSet()) {
        if (original.name != "astronaut" && original.name != "chelsea") continue;
        // Each window is evaluated twice below, so the pictures are made small to keep the number
        // of windows bearable.
        const photos::Photo p = photos::Resized(original, 0.08);
        VXMImageRGB24 image;
        image.Create(p.width, p.height);
        for (int32_t y = 0; y < p.height; ++y)
            std::memcpy(image.Row(y), &p.rgb[static_cast<size_t>(y) * p.width * 3], static_cast<size_t>(p.width) * 3);
        VXMMatrixFloat sum, squareSum;
        MakeIntegralImages(image, sum, squareSum);
        const FaceTables tables = LoadFaceTables(EngineData());
        ClassifierViews views(*tables.classifier);
        // Counted in floats, not bytes, because the scan indexes the tables as float arrays: a
        // line of 1,400 bytes gives a stride of 350.
        const int32_t stride = sum.bytesPerLine / static_cast<int32_t>(sizeof(float));
        for (int32_t turn = 0; turn < 4; ++turn)
            for (int32_t k = 0; k < 4; ++k) {
                ScanTransform t;
                t.angle = 90 * turn;
                ASSERT_EQ(SetScanTransform(&t, static_cast<float>(1 << k), static_cast<float>(1 << k)), 0);
                const LeafPlan& plan = views.Plan(turn, k, t, stride);
                ASSERT_TRUE(plan.usable);
                // The window's side is 20 << k, but its brightness is measured on a centred box of
                // 16 << k: at k = 1 a 32-pixel box inside a 40-pixel window, 4 pixels in from each
                // edge.
                const int32_t side = 20 << k, box = 16 << k;
                // Windows lie on a staggered grid: with k = 1 the rows are 4 apart, y = 0 starts
                // at x = 0, y = 4 at x = 2 and y = 8 at x = 0 again. The strict comparison with
                // the table's size keeps the far corners, read at y + side at most, inside the
                // tables.
                for (int32_t y = 0; y + side < sum.height; y += 2 << k)
                    for (int32_t x = (y >> k) % 4 == 2 ? 1 << k : 0; x + side < sum.width; x += 2 << k) {
                        const int32_t bx = x + (side - box) / 2, by = y + (side - box) / 2;
                        const float area = static_cast<float>(box * box);
                        // Four corner reads give the box's sum whatever its size: bottom right
                        // plus top left, less the other two.
                        const float mean = (sum.Row(by + box)[bx + box] + sum.Row(by)[bx] - sum.Row(by + box)[bx] -
                                            sum.Row(by)[bx + box]) /
                                           area;
                        // Mean of the squares less the square of the mean: samples that are half 2
                        // and half 4 have mean 3 and mean square 10, so variance 1.
                        const float variance = (squareSum.Row(by + box)[bx + box] + squareSum.Row(by)[bx] -
                                                squareSum.Row(by + box)[bx] - squareSum.Row(by)[bx + box]) /
                                                   area -
                                               mean * mean;
                        // Flat windows are skipped before the division by the deviation, which
                        // keeps invStd below about 32. Written as a negation, the test also drops
                        // a NaN, which `variance < 0.001f` would let through.
                        if (!(variance >= 0.001f)) continue;
                        CascadeState a;
                        a.integral = sum.pixels;
                        a.width = sum.width;
                        a.height = sum.height;
                        a.stride = stride;
                        a.work = &views.Get(turn, k, t);
                        a.x = x;
                        a.y = y;
                        a.mean = mean;
                        a.invStd = 1.0f / std::sqrt(variance);
                        // Copied before either evaluation runs, so both start from the same state
                        // and any difference comes from the plan.
                        CascadeState b = a;
                        CascadeResult ra{}, rb{};
                        const int32_t answer = EvaluateWindow(&a, &ra);
                        ASSERT_EQ(EvaluateWindowPlanned(&b, plan, &rb), answer)
                            << p.name << " " << turn << "/" << k << " at " << x << "," << y;
                        ++windows;
                        ASSERT_EQ(a.count, b.count);
                        // Compares bits rather than values, so 0 and -0 count as different. The
                        // counts were asserted equal just before, which makes one length valid for
                        // both arrays.
                        ASSERT_EQ(std::memcmp(a.scores, b.scores, sizeof(float) * static_cast<size_t>(a.count)), 0)
                            << p.name << " " << turn << "/" << k << " at " << x << "," << y;
                        if (answer != kCascadeFace) continue;
                        ++faces;
                        ASSERT_EQ(ra.count, rb.count);
                        for (int32_t i = 0; i < ra.count; ++i) {
                            ASSERT_EQ(ra.views[i], rb.views[i]);
                            ASSERT_EQ(ra.scores[i], rb.scores[i]);
                        }
                    }
            }
    }
    std::printf("windows %d, faces among them %d\n", windows, faces);
    // These floors keep the test from passing with nothing compared, as it would if neither
    // picture were in the set.
    EXPECT_GT(windows, 10000);
    EXPECT_GT(faces, 0) << "the portrait's face is among the windows";
}

TEST(VXMFacePhotos, BoxesOverlapAsTheirAreasSay) {
    const photos::Box a{0, 0, 10, 10};
    EXPECT_DOUBLE_EQ(photos::Overlap(a, a), 1.0);
    // The boxes share 5 x 10 = 50, and their union is 100 + 100 - 50 = 150. The next pair only
    // touches along an edge, which counts as no overlap.
    EXPECT_DOUBLE_EQ(photos::Overlap(a, {5, 0, 15, 10}), 50.0 / 150.0);
    EXPECT_DOUBLE_EQ(photos::Overlap(a, {10, 0, 20, 10}), 0.0);
    photos::Photo p;
    p.faces = {{100, 100, 200, 200}};
    // Shifted by 10 against the true box: 90 x 100 = 9,000 shared of 11,000 in the union, about
    // 0.82 and so above the 0.5 that Judge asks for.
    const VXMQuadrangle hit{{{110, 100}, {210, 100}, {110, 200}, {210, 200}}};
    const VXMQuadrangle elsewhere{{{400, 400}, {450, 400}, {400, 450}, {450, 450}}};
    // The miss comes first, so the match must be found later in the list; the miss and the
    // repeated hit make the two false faces.
    const VXMQuadrangle found[] = {elsewhere, hit, hit};
    const photos::Tally t = photos::Judge(p, found, 3);
    EXPECT_EQ(t.found, 1);
    EXPECT_EQ(t.falseFaces, 2) << "a face is matched once; a second box on it is false";
}

}  // namespace
}  // namespace vxm
