// Face detection: clustering and selection on lists built here, the detector on facegen's drawn
// pictures with the engine's data file (the measuring seeds differ from the fitting seed), and the
// data file's two face sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/vxm_face.h"
#include "engine/core/vxm_work_images.h"
#include "engine/data/vxm_data.h"
#include "engine/data/vxm_data_writer.h"
#include "engine/data/vxm_face_tables.h"
#include "engine/facegen/facegen.h"

namespace vxm {
namespace {

// Makes a square hit around the given centre. `angle` fills only its own field and the corners
// stay upright, so a test that wants a tilted top edge has to move P1 itself. The half width
// truncates: w = 113 puts the left edge at cx - 56.
FaceCandidate Candidate(int32_t cx, int32_t cy, int32_t w, float score, int32_t angle = 0) {
    FaceCandidate c{};
    c.cx = cx, c.cy = cy, c.w = c.h = w;
    c.x = cx - w / 2, c.y = cy - w / 2;
    c.score = score;
    c.angle = angle;
    // -1 is neither a cluster number nor a count, so a value of 0 or more seen after the merge was
    // written by the merge.
    c.cluster = c.members = c.valid = -1;
    // Corners of an upright box: the top edge points along 0 degrees (weight factor 1).
    const int32_t q[8] = {c.x, c.y, c.x + w, c.y, c.x, c.y + w, c.x + w, c.y + w};
    std::copy(q, q + 8, c.corners);
    return c;
}

// Runs the merge on a copy, since MergeCandidates rewrites its list in place, with the cluster
// scratch at the smallest size it accepts, one record per candidate. An empty list is passed on as
// count 0.
std::vector<FaceCandidate> Merged(std::vector<FaceCandidate> list) {
    std::vector<FaceCandidate> clusters(list.size());
    int32_t n = static_cast<int32_t>(list.size());
    MergeCandidates(list.data(), n, clusters.data());
    // The merge has lowered n to the number of survivors, which stand at the front; the records
    // behind them are leftovers and must not be seen by the tests.
    list.resize(static_cast<size_t>(n));
    return list;
}

// The limit includes 30 itself. The centres lie 300 apart against a join reach of 40 x 10 / 24 =
// 16.7, so neither candidate can lend the other its weight: 29.9 falls and 30.0 stays.
TEST(VXMMerge, AClusterNeedsATotalWeightOfThirty) {
    const std::vector<FaceCandidate> out = Merged({Candidate(100, 100, 40, 29.9f), Candidate(400, 100, 40, 30.0f)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].cx, 400);
    EXPECT_FLOAT_EQ(out[0].score, 30.0f);
    EXPECT_EQ(out[0].members, 1);
    EXPECT_EQ(out[0].valid, 1);
}

// Each candidate forms a cluster of its own, with score 40 and one member, so the first two
// comparisons tie and only the width can decide.
TEST(VXMMerge, OfTwoOverlappingClustersAlikeInScoreAndMembersTheNarrowerStays) {
    // 50 apart: beyond the join reach of the wider (110 x 10 / 24 = 45.8), within the overlap
    // reach (sqrt(0.9 x (50^2 + 55^2)) = 70.5).
    const std::vector<FaceCandidate> out = Merged({Candidate(200, 200, 110, 40), Candidate(250, 200, 100, 40)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].w, 100);
    // The higher score wins over the narrower width.
    const std::vector<FaceCandidate> scored = Merged({Candidate(200, 200, 110, 41), Candidate(250, 200, 100, 40)});
    ASSERT_EQ(scored.size(), 1u);
    EXPECT_EQ(scored[0].w, 110);
    // The merge refuses an empty list instead of returning it, so its callers have to deal with a
    // scan that found nothing.
    EXPECT_THROW(Merged({}), VXMException);
}

TEST(VXMMerge, MembersAreWeighedAndTheClusterTakesTheirSum) {
    // Two upright members and one whose top edge runs at 20 degrees (weight factor 0.5).
    FaceCandidate tilted = Candidate(104, 100, 40, 10);
    // Only P1 moves, because the weight is taken from the direction P0 to P1: 38 across and 14
    // down is atan(14 / 38) = 20.2 degrees. The angle field stays 0.
    tilted.corners[2] = tilted.corners[0] + 38, tilted.corners[3] = tilted.corners[1] + 14;
    // The centres are at most 4 apart, within the join reach of 16.7, so one cluster forms with 20
    // + 20 + 0.5 x 10 = 45. The tilted hit still counts as a full member.
    const std::vector<FaceCandidate> out = Merged({Candidate(100, 100, 40, 20), Candidate(102, 100, 40, 20), tilted});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].score, 45.0f);
    EXPECT_EQ(out[0].members, 3);
}

TEST(VXMMerge, HitsOnBothSidesOfUprightWeighAlike) {
    // The upright representative's cluster holds hits of the scans at 45 and at 315 degrees,
    // placed to either side: both count, so the face stays upright and where it is.
    FaceCandidate left = Candidate(94, 100, 40, 10, 315), right = Candidate(106, 100, 40, 10, 45);
    // The two side hits mirror each other: -6 and +6 across cancel, as do 45 degrees to either
    // side, so centre and angle stay put while the score grows to 40 + 10 + 10 = 60. If 315 were
    // taken as a plain number and not as -45, the angle would drift.
    const std::vector<FaceCandidate> out = Merged({Candidate(100, 100, 40, 40), left, right});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].score, 60.0f);
    EXPECT_EQ(out[0].cx, 100);
    EXPECT_EQ(out[0].angle, 0);
    // Around 315 the same: a hit at 0 is 45 degrees from it, one at 180 is not counted.
    const std::vector<FaceCandidate> turned =
        Merged({Candidate(100, 100, 40, 40, 315), Candidate(100, 100, 40, 20, 0), Candidate(100, 100, 40, 5, 180)});
    ASSERT_EQ(turned.size(), 1u);
    // 40 + 20, without the 5 of the hit at 180, which is 135 degrees away from 315.
    EXPECT_FLOAT_EQ(turned[0].score, 60.0f);
    // The hit at 0 has to be read as 360 here: weighted by score, (40 x 315 + 20 x 360) / 60 =
    // 330. Averaging with the bare 0 would give 210.
    EXPECT_EQ(turned[0].angle, 330);
}

// Random lists from a fixed seed, so a failing list can be repeated by its number. A change to the
// reach rule has to be made in both clustering functions, or this test fails.
TEST(VXMMerge, TheIndexedClusteringEqualsThePlainOne) {
    facegen::Rng rng(54);
    for (int list = 0; list < 50; ++list) {
        const int32_t n = 1 + rng.below(400);
        std::vector<FaceCandidate> a;
        for (int32_t i = 0; i < n; ++i) {
            // The widths grow by about the square root of 2, and the shift of -4 to +4 added below
            // keeps them from being all alike. Centres start at -20, so the index also meets
            // negative coordinates.
            const int32_t sizes[] = {40, 56, 80, 113, 160, 226, 320, 452};
            a.push_back(Candidate(rng.below(900) - 20, rng.below(700) - 20, sizes[rng.below(8)] + rng.below(9) - 4,
                                  static_cast<float>(rng.uniform(0, 20))));
        }
        // Copied before the first call, as both functions write `cluster` into their own list.
        std::vector<FaceCandidate> b = a;
        const int32_t ca = ClusterCandidates(a.data(), n), cb = ClusterCandidatesPairwise(b.data(), n);
        // Equal counts are not enough: the loop below wants the same cluster number for each
        // candidate, so the index must also number clusters in the pairwise order.
        ASSERT_EQ(ca, cb) << "list " << list;
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(a[static_cast<size_t>(i)].cluster, b[static_cast<size_t>(i)].cluster)
                << "list " << list << " candidate " << i;
    }
}

// The centres form a 20 by 20 grid with 100 between neighbours, too far for boxes of 40 to join or
// overlap, so all 400 survive. As 37 and 400 share no factor, (i x 37) mod 400 takes each value
// once: the scores are 31 to 430 without a tie, all above the limit of 30.
TEST(VXMMerge, OfMoreThanThreeHundredFacesTheBestThreeHundredAreReported) {
    std::vector<FaceCandidate> list;
    for (int32_t i = 0; i < 400; ++i)
        list.push_back(
            Candidate(50 + 100 * (i % 20), 50 + 100 * (i / 20), 40, 31.0f + static_cast<float>((i * 37) % 400)));
    const std::vector<FaceCandidate> out = Merged(list);
    ASSERT_EQ(out.size(), 400u);
    // Room for all 400, so output that ran past 300 would show up in the count instead of writing
    // beyond the buffer.
    std::vector<VXMQuadrangle> faces(400);
    int32_t count = 0;
    OutputFaces(out.data(), static_cast<int32_t>(out.size()), faces.data(), &count);
    ASSERT_EQ(count, 300);
    for (int32_t i = 0; i < count; ++i) {
        // Score 31 + k sits at the centre of candidate i with (i x 37) mod 400 = k; the best 300
        // are the scores 131 to 430.
        const FaceCandidate& c = out[static_cast<size_t>(i)];
        EXPECT_GE(c.score, 131.0f);
        // OutputFaces has to keep the list's order, which the merge leaves best first; the corner
        // ties each reported face to its record.
        EXPECT_EQ(faces[static_cast<size_t>(i)].p[0].x, c.corners[0]);
    }
}

// ---- Detection on drawn pictures -------------------------------------------------------------

std::shared_ptr<data::VXMDataFile> EngineData() {
    // Opened at the first call and held until the program ends, which is what lets callers pass on
    // the bare pointer from `.get()`.
    static std::shared_ptr<data::VXMDataFile> file = data::VXMDataFile::Open(VXM_DATA_FILE);
    return file;
}

void ToImage(const facegen::Picture& p, VXMImage_RGB24& image) {
    image.Create(p.width, p.height);
    // Copied row by row, so the two pictures need not share a row stride.
    for (int32_t y = 0; y < p.height; ++y) std::memcpy(image.Row(y), p.at(0, y), static_cast<size_t>(p.width) * 3);
}

// The default argument takes a pointer out of a temporary shared_ptr; it stays valid because the
// static in EngineData owns the file too.
std::vector<VXMQuadrangle> Detect(const facegen::Picture& p, data::VXMDataFile* file = EngineData().get()) {
    VXMImageRGB24 image;
    ToImage(p, image);
    std::vector<VXMQuadrangle> faces(1000);
    // FaceDetect expects the caller to set the count to 0 first.
    int32_t count = 0;
    FaceDetect(image, faces.data(), &count, file);
    faces.resize(static_cast<size_t>(count));
    return faces;
}

// Direction of the top edge in degrees. With y running down, a positive angle turns clockwise on
// the screen: P1 straight below P0 gives 90, straight above gives -90, which AngleApart treats
// like 270.
double Direction(const VXMQuadrangle& q) { return std::atan2(q.p[1].y - q.p[0].y, q.p[1].x - q.p[0].x) * 180.0 / M_PI; }

// The shorter way round the circle, 0 to 180: for 350 and 10 the difference is 340, which becomes
// 20.
double AngleApart(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

// A hit: centre within 20 % of the drawn size, side 0.75 to 1.33 times, direction within 45 degrees.
bool Hits(const VXMQuadrangle& q, const facegen::Face& f) {
    // P0 and P3 are opposite corners, so their midpoint is the centre at whatever angle the square
    // is turned.
    const double cx = (q.p[0].x + q.p[3].x) / 2.0, cy = (q.p[0].y + q.p[3].y) / 2.0;
    const double side = std::hypot(q.p[1].x - q.p[0].x, q.p[1].y - q.p[0].y);
    return std::hypot(cx - f.cx, cy - f.cy) < 0.2 * f.size && side >= 0.75 * f.size && side <= 1.33 * f.size &&
           AngleApart(Direction(q), f.angle) <= 45;
}

// Pairs greedily in drawing order. A found quadrangle is used up by its first match and a drawn
// face stops at its first hit, so doubled detections cannot raise the count. Found quadrangles
// that match nothing are ignored here.
int32_t CountHits(const std::vector<VXMQuadrangle>& found, const std::vector<facegen::Face>& drawn) {
    std::vector<uint8_t> used(found.size(), 0);
    int32_t hits = 0;
    for (const facegen::Face& f : drawn)
        for (size_t k = 0; k < found.size(); ++k)
            if (!used[k] && Hits(found[k], f)) {
                used[k] = 1;
                ++hits;
                break;
            }
    return hits;
}

// The sanitizer build measures a fifth of the pictures: the figures are the plain build's.
#if defined(__SANITIZE_ADDRESS__)
constexpr int32_t kMeasuredFaces = 60, kMeasuredNegatives = 40;
#else
constexpr int32_t kMeasuredFaces = 300, kMeasuredNegatives = 200;
#endif

TEST(VXMFaceDetect, FindsTheDrawnFacesAndFewFalseOnes) {
    int32_t faces = 0, hits = 0, falseOnes = 0, negatives = 0;
    // Whole scenes are added until the wanted number is reached, so the last one may overshoot it;
    // the rate is therefore taken over `faces` and not over the constant.
    for (uint64_t seed = 1; faces < kMeasuredFaces; ++seed) {
        const facegen::Scene s = facegen::FacePicture(1000 + seed, 853, 640, 5);
        faces += static_cast<int32_t>(s.faces.size());
        // Surplus quadrangles on these pictures are dropped by CountHits. The false rate comes
        // from the pictures without faces alone.
        hits += CountHits(Detect(s.picture), s.faces);
    }
    for (uint64_t seed = 1; seed <= kMeasuredNegatives; ++seed, ++negatives)
        falseOnes += static_cast<int32_t>(Detect(facegen::NegativePicture(5000 + seed, 640, 480).picture).size());
    std::printf(
        "faces found: %d of %d (%.1f %%); false faces: %d on %d pictures (%.3f a picture); "
        "wanted: 90 %% and 0.1\n",
        hits, faces, 100.0 * hits / faces, falseOnes, negatives, static_cast<double>(falseOnes) / negatives);
    // The fitted table reaches 91.0 % and 0.05 on the plain build's pictures (93.3 % and 0.025 on
    // the sanitizer build's fifth).
    EXPECT_GE(hits, 0.9 * faces);
    EXPECT_LE(falseOnes, 0.1 * negatives);
}

TEST(VXMFaceDetect, QuarterTurnedAndTiltedFacesComeWithTheirCornersInOrder) {
    facegen::Picture p(853, 640);
    facegen::Rng rng(3);
    facegen::DrawBackground(p, facegen::Background::kGradient, rng);
    const double angles[3] = {0, 270, 45};
    std::vector<facegen::Face> drawn;
    for (int i = 0; i < 3; ++i) {
        facegen::Face f;
        f.cx = 150 + 270 * i, f.cy = 320, f.size = 150, f.angle = angles[i], f.skin = i;
        facegen::DrawFace(p, f);
        drawn.push_back(f);
    }
    const std::vector<VXMQuadrangle> found = Detect(p);
    // A hit allows 45 degrees of error, too loose to prove the corner order, hence the closer
    // checks below for the two faces at right angles. The face at 45 degrees gets only this one.
    ASSERT_EQ(CountHits(found, drawn), 3);
    for (const VXMQuadrangle& q : found) {
        const double cx = (q.p[0].x + q.p[3].x) / 2.0, cy = (q.p[0].y + q.p[3].y) / 2.0;
        // The faces are drawn at x = 150, 420 and 690, so a centre within 40 of 420 can only be
        // the second one, drawn at 270 degrees.
        if (std::fabs(cx - 420) < 40) {
            // The face whose top points up: P0 at the lower left, P1 above it, P3 at the upper right.
            EXPECT_LT(q.p[0].x, cx);
            EXPECT_GT(q.p[0].y, cy);
            EXPECT_LT(q.p[1].y, q.p[0].y);
            EXPECT_GT(q.p[3].x, cx);
            EXPECT_LT(q.p[3].y, cy);
        }
        if (std::fabs(cx - 150) < 40) {
            EXPECT_LT(q.p[0].x, q.p[1].x);
            EXPECT_LT(q.p[0].y, q.p[2].y);
        }
    }
}

facegen::Picture OneFace(int32_t width, int32_t height, double size, facegen::Background background) {
    facegen::Picture p(width, height);
    // The fixed seed gives the same background on each call with the same arguments, so tests can
    // compare runs on equal pictures.
    facegen::Rng rng(11);
    facegen::DrawBackground(p, background, rng);
    facegen::Face f;
    f.cx = width / 2.0, f.cy = height / 2.0, f.size = size, f.skin = 1;
    facegen::DrawFace(p, f);
    return p;
}

TEST(VXMFaceDetect, PicturesBelow160PixelsAreNotScanned) {
    // The face and the long side are the same in both lines; one pixel of short side is the whole
    // difference, and 160 itself is scanned.
    EXPECT_TRUE(Detect(OneFace(159, 1000, 110, facegen::Background::kFlat)).empty());
    EXPECT_EQ(Detect(OneFace(160, 1000, 110, facegen::Background::kFlat)).size(), 1u);
}

TEST(VXMFaceDetect, APictureWithoutSkinTonesHasNoFaceAndNoError) {
    facegen::Picture p(640, 480);
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            uint8_t* px = p.at(x, y);
            // Green changes between 60 and 140 every 16 pixels, so the picture is not flat and the
            // variance test alone cannot explain an empty result.
            px[0] = 20, px[1] = static_cast<uint8_t>(60 + (x / 16 % 2) * 80), px[2] = 200;
        }
    // MergeCandidates raises on an empty list, so this also holds FaceDetect to ending quietly
    // when no candidate is left.
    EXPECT_NO_THROW(EXPECT_TRUE(Detect(p).empty()));
}

TEST(VXMFaceDetect, ALargerPictureIsReducedAndItsFacesEnlarged) {
    const facegen::Picture p = OneFace(1067, 800, 300, facegen::Background::kGradient);
    VXMImageRGB24 image, reduced;
    ToImage(p, image);
    // Repeats by hand the reduction FaceDetect makes for a short side above 640, so that both runs
    // should look at the same pixels; 800 / 640 gives the factor 1.25 used below.
    DownscaleShortSide(image, reduced, 640);
    std::vector<VXMQuadrangle> small(1000);
    int32_t n = 0;
    DetectFaces(reduced, small.data(), &n, LoadFaceTables(EngineData().get()));
    ASSERT_EQ(n, 1);
    const std::vector<VXMQuadrangle> found = Detect(p);
    ASSERT_EQ(found.size(), 1u);
    for (int k = 0; k < 4; ++k) {
        // Enlarged corners are cut to whole pixels, not rounded: 103 x 1.25 = 128.75 becomes 128.
        EXPECT_EQ(found[0].p[k].x, static_cast<int32_t>(small[0].p[k].x * 1.25));
        EXPECT_EQ(found[0].p[k].y, static_cast<int32_t>(small[0].p[k].y * 1.25));
    }
}

// The turn steps the source position along each row; the per-pixel rule works it out anew.
TEST(VXMFaceDetect, TheTurnedPictureFollowsThePerPixelRule) {
    for (const int32_t degrees : {45, 90, 30}) {
        VXMImageRGB24 source, turned;
        // Both sides are odd, so the halves used as centre truncate, to 18 and 11; rounding them
        // differently would shift the whole result.
        source.Create(37, 23);
        for (int32_t y = 0; y < source.height; ++y)
            for (int32_t i = 0; i < source.width * 3; ++i) source.Row(y)[i] = static_cast<uint8_t>(y * 41 + i * 7 + 1);
        RotatePicture(source, turned, degrees);
        const VXMTurnedSize size = TurnedSize(source.width, source.height, degrees);
        ASSERT_EQ(turned.width, size.width);
        ASSERT_EQ(turned.height, size.height);
        // The short value of pi is part of the rule. At 90 degrees it gives a sine just under 1,
        // which truncates to 1023 and not 1024. One row above the centre, sx is then (18432 +
        // 1023) >> 10 = 18, where 1024 would give 19.
        const float theta = static_cast<float>(degrees) * 3.14159f / 180.0f;
        const int64_t c = static_cast<int64_t>(1024.0 * std::cos(static_cast<double>(theta)));
        const int64_t s = static_cast<int64_t>(1024.0 * std::sin(static_cast<double>(theta)));
        for (int32_t j = 0; j < size.height; ++j)
            for (int32_t i = 0; i < size.width; ++i) {
                const int64_t di = i - size.width / 2, dj = j - size.height / 2;
                // Positions carry 10 fraction bits. The shift rounds towards minus infinity, so a
                // point just left of the picture gives -1 and counts as outside; a division would
                // round it to 0 and smear the border column.
                const int64_t sx = (1024 * (source.width / 2) + di * c - dj * s) >> 10;
                const int64_t sy = (1024 * (source.height / 2) + di * s + dj * c) >> 10;
                const bool inside = sx >= 0 && sy >= 0 && sx < source.width && sy < source.height;
                for (int ch = 0; ch < 3; ++ch) {
                    const uint8_t want =
                        inside ? source.Row(static_cast<int32_t>(sy))[sx * 3 + ch] : static_cast<uint8_t>(0);
                    ASSERT_EQ(turned.Row(j)[i * 3 + ch], want) << degrees << ": " << i << "," << j << "," << ch;
                }
            }
    }
}

// One set of working copies kept over the planes finds what fresh copies for each plane find.
TEST(VXMFaceDetect, CopiesKeptOverThePlanesFindWhatFreshOnesFind) {
    facegen::Picture p(853, 640);
    facegen::Rng rng(5);
    facegen::DrawBackground(p, facegen::Background::kGradient, rng);
    for (int i = 0; i < 2; ++i) {
        facegen::Face f;
        f.cx = 250 + 350 * i, f.cy = 320, f.size = 160, f.angle = 90.0 * i, f.skin = i;
        facegen::DrawFace(p, f);
    }
    VXMImageRGB24 image;
    ToImage(p, image);
    const std::shared_ptr<data::VXMDataFile> file = EngineData();
    const FaceTables tables = LoadFaceTables(file.get());
    VXMImageY8 mask, turnedMask;
    MakeSkinMasks(image, tables.skin, mask, turnedMask);
    VXMImageRGB24 turned;
    RotatePicture(image, turned, 45);
    // Lives across both planes, so the second scan meets copies already written by the first. It
    // holds only a reference to the table, which has to outlive it.
    ClassifierViews kept(*tables.classifier);
    int32_t total = 0;
    for (int32_t turn = 0; turn < 2; ++turn) {
        VXMMatrixFloat sum, squareSum;
        MakeIntegralImages(turn == 0 ? image : turned, sum, squareSum);
        // ScanPlane is told no capacity, so each list gets the full record count. The vectors also
        // zero their records, which the byte comparison below relies on for fields a scan may
        // leave alone.
        std::vector<FaceCandidate> fresh(kScanListRecords), shared(kScanListRecords);
        int32_t freshCount = 0, sharedCount = 0;
        ScanPlane(turn == 0 ? mask : turnedMask, sum, squareSum, fresh.data(), freshCount, *tables.classifier);
        ScanPlane(turn == 0 ? mask : turnedMask, sum, squareSum, shared.data(), sharedCount, kept);
        ASSERT_EQ(sharedCount, freshCount) << "turn " << turn;
        // Comparing bytes is sound because the record has only four-byte fields and no padding. It
        // is stricter than comparing fields: order, scores and unused fields must agree to the
        // bit.
        EXPECT_EQ(std::memcmp(shared.data(), fresh.data(), sizeof(FaceCandidate) * static_cast<size_t>(freshCount)), 0);
        total += freshCount;
    }
    // Two empty lists would pass the comparisons above without showing anything.
    EXPECT_GT(total, 0) << "the picture's faces give candidates";
    ScanTransform t;
    ASSERT_EQ(SetScanTransform(&t, 2, 2), 0);
    EXPECT_EQ(&kept.Get(0, 1, t), &kept.Get(0, 1, t)) << "a copy is made once";
}

TEST(VXMFaceDetect, AMissingCountIsRefused) {
    VXMImageRGB24 image;
    ToImage(OneFace(320, 240, 100, facegen::Background::kFlat), image);
    VXMQuadrangle faces[300];
    EXPECT_THROW(FaceDetect(image, faces, nullptr, EngineData().get()), VXMException);
}

// ---- The data file's face sections -----------------------------------------------------------

std::vector<uint8_t> ReadFile(const char* path) {
    // A file that cannot be opened gives an empty vector, not an error.
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        uint8_t chunk[65536];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(f);
    }
    return bytes;
}

// The engine's file rebuilt through the writer with the classifier section's values changed.
template <class Change>
std::unique_ptr<data::VXMDataFile> Rewritten(Change change) {
    const std::vector<uint8_t> bytes = ReadFile(VXM_DATA_FILE);
    data::VXMDataFile file(bytes);
    std::vector<data::SourceSection> sections;
    for (const data::DirectoryEntry& e : file.directory()) {
        data::SourceSection s;
        s.tag = e.tag;
        s.layout = e.layout;
        // Directory offsets count from the start of the file, and `bytes` still holds the file
        // exactly as read.
        const uint8_t* at = bytes.data() + e.offset;
        for (uint32_t i = 0; i < e.count; ++i)
            s.values.push_back(e.layout == data::kLayoutBytes ? at[i]
                                                              : static_cast<int32_t>(data::ReadLE32(at + 4 * i)));
        // Changed after decoding and before writing, so a case may shorten or lengthen the section
        // as well as alter values; the other sections are written back as they were.
        if (e.tag == data::kFaceClassifier.tag) change(s.values);
        sections.push_back(std::move(s));
    }
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(data::WriteDataFile(sections, out, error)) << error;
    return std::make_unique<data::VXMDataFile>(std::move(out));
}

TEST(VXMFaceData, TheTablesHoldWhatTheDetectorReadsAndTheKnownRows) {
    // The engine's own file; the detection tests above read the drawn-face tables.
    static std::shared_ptr<data::VXMDataFile> shipped = data::VXMDataFile::Open(VXM_SHIPPED_DATA_FILE);
    data::VXMDataFile* file = shipped.get();
    ASSERT_NE(file, nullptr);
    const std::span<const int32_t> skin = file->SkinColors();
    int32_t cells = 0;
    // A cell is r x 289 + g x 17 + b. Cell 3610, for instance, is r = 12, g = 3610 / 17 % 17 = 212
    // % 17 = 8 and b = 6.
    for (size_t i = 0; i < skin.size(); ++i) {
        const int32_t r = static_cast<int32_t>(i) / 289, g = static_cast<int32_t>(i) / 17 % 17,
                      b = static_cast<int32_t>(i) % 17;
        if (skin[i] != 0) {
            ++cells;
            // An 8-bit colour divided by 16 reaches 15 at most, so the 17th step on each axis is
            // never looked up and has to stay empty.
            EXPECT_TRUE(r < 16 && g < 16 && b < 16) << "cell " << i;
        }
        EXPECT_LE(skin[i], 11970);
    }
    EXPECT_NEAR(cells, 835, 40);
    EXPECT_EQ(*std::max_element(skin.begin(), skin.end()), 11970);
    for (int tone = 0; tone < facegen::kSkinTones; ++tone)
        for (double light : {0.6, 0.8, 1.0, 1.12}) {
            const facegen::Rgb c = facegen::SkinTone(tone);
            // The clamp comes before the division: 250 in light 1.12 is 280, which would give
            // level 17 and run into a cell of another colour; clamped it gives 15.
            const auto level = [&](uint8_t v) { return std::min(255, static_cast<int>(v * light)) / 16; };
            EXPECT_GE(skin[static_cast<size_t>(level(c.r) * 289 + level(c.g) * 17 + level(c.b))], 1)
                << "tone " << tone << " in light " << light;
        }

    const FaceClassifierTable& t = file->FaceClassifier();
    const HaarFeature& root = t.level1[0].features[0];
    EXPECT_EQ(root.rectCount, 2);
    EXPECT_EQ((std::vector<int>{root.rects[0].x0, root.rects[0].y0, root.rects[0].x1, root.rects[0].y1}),
              (std::vector<int>{2, 3, 17, 7}));
    EXPECT_EQ((std::vector<int>{root.rects[1].x0, root.rects[1].y0, root.rects[1].x1, root.rects[1].y1}),
              (std::vector<int>{2, 11, 17, 15}));
    EXPECT_FLOAT_EQ(root.weights[0], -0.026f);
    EXPECT_FLOAT_EQ(root.weights[1], 0.0059f);
    int32_t features = 0;
    const auto trailer = [](const NodeTrailer& n) {
        EXPECT_EQ(n.earlyRejectEnd, 3);
        EXPECT_EQ(n.scoreRejectStart, 4);
        EXPECT_FLOAT_EQ(n.minVariance, 0.001f);
        EXPECT_EQ(n.windowWidth, 20);
        EXPECT_EQ(n.unread6, 2);
        EXPECT_EQ(n.varBoxHeight, 16);
        EXPECT_EQ((std::vector<float>(n.unread, n.unread + 5)), (std::vector<float>{42, 83, 55, 78, 17}));
    };
    // The comma makes both parts belong to the loop: the trailer is checked and the features are
    // added for each node.
    for (const auto& n : t.level1) trailer(n.trailer), features += static_cast<int32_t>(n.featureCount);
    for (const auto& n : t.level2) trailer(n.trailer), features += static_cast<int32_t>(n.featureCount);
    for (const auto& n : t.level3) trailer(n.trailer), features += static_cast<int32_t>(n.featureCount);
    for (const auto& n : t.level4) trailer(n.trailer), features += static_cast<int32_t>(n.featureCount);
    // The sum is 69 and leaves out level 5, whose counts differ by view and are checked below.
    EXPECT_EQ(features, 2 + 3 * 4 + 5 * 3 + 10 * 4);
    // The upright views 8 to 11 hold the whole cascade of real faces (its 2,132 stumps after the
    // first stage, a vote per stage and the merge's vote); every other view ends at level 5's four.
    for (int v = 0; v < kViews; ++v) {
        const Level5Node& n = t.level5[v];
        trailer(n.trailer);
        // For views 8 to 11 this comes to 2158.
        EXPECT_EQ(n.featureCount, v >= 8 && v <= 11 ? 4u + 2132 + 21 + 1 : 4u) << "view " << v;
        EXPECT_GE(n.trailer.finalThreshold, -0.3f);
        EXPECT_LE(n.trailer.finalThreshold, 4.3f);
    }
}

TEST(VXMFaceData, ABadClassifierSectionGivesNoFaceAndNoError) {
    const facegen::Picture p = OneFace(640, 480, 150, facegen::Background::kGradient);
    // The control: with the good table this picture gives one face, so the empty results below
    // come from the changed section.
    ASSERT_EQ(Detect(p).size(), 1u);
    struct Case {
        const char* what;
        void (*change)(std::vector<double>&);
    } const cases[] = {
        {"cut at the start of level 5", [](std::vector<double>& v) { v.resize(data::kStoredLevelOffsets[4]); }},
        {"a rectangle count of 0", [](std::vector<double>& v) { v[4 + 20 + 20 + 20] = 0; }},
        {"a rectangle beyond the window", [](std::vector<double>& v) { v[4 + 2] = 21; }},
        {"x0 equal to x1", [](std::vector<double>& v) { v[4 + 2] = v[4]; }},
        {"a feature count below the capacity", [](std::vector<double>& v) { v[data::kStoredLevelOffsets[1]] = 3; }},
        {"a leaf of three features", [](std::vector<double>& v) { v[data::kStoredLevelOffsets[4]] = 3; }},
        {"a leaf count above the capacity", [](std::vector<double>& v) { v[data::kStoredLevelOffsets[4] + 1] = 0x20; }},
        {"a section cut inside its last leaf", [](std::vector<double>& v) { v.resize(v.size() - 4); }},
        {"a byte after the last leaf", [](std::vector<double>& v) { v.push_back(0); }},
        {"a NaN threshold",
         [](std::vector<double>& v) {
             // The section is stored as bytes, lowest first, so these four spell 0x7FC00000, a
             // quiet NaN. It needs a check of its own, since comparisons such as < and > are false
             // for a NaN and a plain range test can let it through.
             for (int i = 0; i < 4; ++i) v[4 + 68 + static_cast<size_t>(i)] = i == 3 ? 0x7F : i == 2 ? 0xC0 : 0;
         }},
        {"a variance box of 17", [](std::vector<double>& v) { v[4 + 2 * 84 + 4 + 7 * 4] = 17; }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<data::VXMDataFile> file = Rewritten(c.change);
        // The same fault has two faces: asking the file for the table raises, while FaceDetect
        // below absorbs it and reports nothing.
        EXPECT_THROW(file->FaceClassifier(), VXMException) << c.what;
        // 17 x 17 x 17 cells. A bad classifier must not spoil the file as a whole.
        EXPECT_EQ(file->SkinColors().size(), 4913u) << c.what << ": the other sections stay readable";
        std::vector<VXMQuadrangle> found;
        EXPECT_NO_THROW(found = Detect(p, file.get())) << c.what;
        EXPECT_TRUE(found.empty()) << c.what;
    }
    // A null file is a soft failure too, unlike a null count, which raises.
    EXPECT_TRUE(Detect(p, nullptr).empty()) << "no data file";
}

}  // namespace
}  // namespace vxm
