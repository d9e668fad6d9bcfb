// The face classifier on tables made here: the scan transform's failures and mapping, the margins
// per scale, and the rejection rules of the levels and of the leaf cascades.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/vxm_classifier.h"
#include "engine/core/vxm_exception.h"

namespace vxm {
namespace {

// Every feature an always-true vote of 1 that never rejects, every trailer as the detector wants.
template <class Node>
void Weak(Node& n) {
    std::memset(static_cast<void*>(&n), 0, sizeof n);
    // The leaves as long as a table fitted for the tree holds them.
    n.featureCount = Node::kCapacity == kLeafCapacity ? kTreeLeafFeatures : Node::kCapacity;
    for (HaarFeature& f : n.features) {
        f.rectCount = 1;
        f.rects[0] = {0, 0, 1, 1};
        f.areas[0] = 1;
        f.threshold = -1;
        f.alpha = 1;
        f.rejectResponse = -10000;
        f.rejectScore = -10000;
    }
    n.window = {0, 0, 20, 20};
    n.trailer.earlyRejectEnd = 3;
    n.trailer.scoreRejectStart = 4;
    n.trailer.windowWidth = n.trailer.windowHeight = 20;
    n.trailer.varBoxWidth = n.trailer.varBoxHeight = 16;
}

std::unique_ptr<FaceClassifierTable> WeakTable() {
    auto t = std::make_unique<FaceClassifierTable>();
    for (auto& n : t->level1) Weak(n);
    for (auto& n : t->level2) Weak(n);
    for (auto& n : t->level3) Weak(n);
    for (auto& n : t->level4) Weak(n);
    for (auto& n : t->level5) Weak(n);
    return t;
}

// The integral image of a plane of 1.0 over 200 x 200: I(u, v) = u x v.
struct Plane {
    static constexpr int kSide = 200;
    std::vector<float> sum = std::vector<float>(kSide * kSide);
    Plane() {
        for (int v = 0; v < kSide; ++v)
            for (int u = 0; u < kSide; ++u) sum[static_cast<size_t>(v * kSide + u)] = static_cast<float>(u * v);
    }
    CascadeState State(const FaceClassifierWork* work) const {
        CascadeState s;
        s.integral = sum.data();
        s.width = s.height = s.stride = kSide;
        s.work = work;
        s.mean = 0;
        s.invStd = 1;
        return s;
    }
};

TEST(VXMClassifier, TheTransformRefusesScalesAboveEightAndAnglesOtherThanQuarterTurns) {
    ScanTransform t;
    EXPECT_EQ(SetScanTransform(&t, 16, 16), 1);
    EXPECT_EQ(SetScanTransform(&t, 8, 8), 0);
    t.angle = 45;
    EXPECT_EQ(SetScanTransform(&t, 1, 1), 1);
    EXPECT_EQ(SetScanTransform(nullptr, 1, 1), 1);
    EXPECT_EQ(TransformClassifier(nullptr, nullptr, &t), 1);
}

TEST(VXMClassifier, TheBaseRectangleMapsForEveryQuarterTurnAndScale) {
    struct Case {
        int32_t angle;
        float scale;
        HaarRect mapped;
        HaarRect window;
    } const cases[] = {
        {0, 1, {2, 3, 17, 7}, {0, 0, 20, 20}},     {90, 1, {3, 3, 7, 18}, {0, 0, 20, 20}},
        {180, 1, {3, 13, 18, 17}, {0, 0, 20, 20}}, {270, 1, {13, 2, 17, 17}, {0, 0, 20, 20}},
        {90, 2, {6, 6, 14, 36}, {0, 0, 40, 40}},   {270, 8, {104, 16, 136, 136}, {0, 0, 160, 160}},
    };
    auto table = WeakTable();
    table->level1[0].features[0].rects[0] = {2, 3, 17, 7};
    auto work = std::make_unique<FaceClassifierWork>();
    for (const Case& c : cases) {
        ScanTransform t;
        t.angle = c.angle;
        ASSERT_EQ(SetScanTransform(&t, c.scale, c.scale), 0);
        ASSERT_EQ(TransformClassifier(work.get(), table.get(), &t), 0);
        const HaarRect r = work->level1[0].features[0].rects[0];
        const HaarRect w = work->level5[19].window;
        EXPECT_EQ((std::vector<int>{r.x0, r.y0, r.x1, r.y1}),
                  (std::vector<int>{c.mapped.x0, c.mapped.y0, c.mapped.x1, c.mapped.y1}))
            << c.angle << " degrees, scale " << c.scale;
        EXPECT_EQ((std::vector<int>{w.x0, w.y0, w.x1, w.y1}),
                  (std::vector<int>{c.window.x0, c.window.y0, c.window.x1, c.window.y1}));
        EXPECT_EQ(work->level1[0].features[0].areas[0], (r.x1 - r.x0) * (r.y1 - r.y0));
    }
}

// The transform maps whole-number matrices without floats; each point lands where MapPoint puts it,
// at the scan's scales and at one where the floats are needed.
TEST(VXMClassifier, MappedRectanglesLandWhereMapPointPutsTheirCorners) {
    for (const int32_t angle : {0, 90, 180, 270}) {
        for (const float scale : {1.0f, 2.0f, 4.0f, 8.0f, 1.5f}) {
            ScanTransform t;
            t.angle = angle;
            ASSERT_EQ(SetScanTransform(&t, scale, scale), 0);
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < 32; ++x) {
                    int32_t px, py;
                    MapPoint(t, x, y, px, py);
                    const uint8_t bx = static_cast<uint8_t>(x), by = static_cast<uint8_t>(y);
                    const HaarRect r = MapWindow(t, {bx, by, bx, by});
                    ASSERT_EQ(r.x0, static_cast<uint8_t>(px)) << angle << " " << scale << ": " << x << "," << y;
                    ASSERT_EQ(r.y0, static_cast<uint8_t>(py)) << angle << " " << scale << ": " << x << "," << y;
                }
        }
    }
}

TEST(VXMClassifier, SmallerWindowsAreJudgedWithMoreMargin) {
    auto table = WeakTable();
    HaarFeature& f = table->level3[0].features[0];
    f.threshold = 0.5f;
    f.rejectResponse = -2;
    f.rejectScore = -1;
    table->level5[0].trailer.finalThreshold = 2;
    auto work = std::make_unique<FaceClassifierWork>();
    const float margins[4] = {0.7f, 0.5f, 0.2f, 0.0f};
    for (int k = 0; k < 4; ++k) {
        ScanTransform t;
        const float s = static_cast<float>(1 << k);
        ASSERT_EQ(SetScanTransform(&t, s, s), 0);
        EXPECT_EQ(t.scaleIndex, k);
        ASSERT_EQ(TransformClassifier(work.get(), table.get(), &t), 0);
        const HaarFeature& g = work->level3[0].features[0];
        EXPECT_FLOAT_EQ(g.threshold, 0.5f * s * s);
        EXPECT_FLOAT_EQ(g.rejectResponse, -2 * s * s + margins[k] * 2 * s * s);
        EXPECT_FLOAT_EQ(g.rejectScore, -1 + margins[k]);
        EXPECT_FLOAT_EQ(work->level5[0].trailer.finalThreshold, 2 + margins[k] * 2);
    }
}

// At scale 8 the transform adds no margin, so the stored values hold as they are (times 64 for
// responses).
class VXMCascade : public ::testing::Test {
protected:
    void Transform() {
        ScanTransform t;
        ASSERT_EQ(SetScanTransform(&t, 8, 8), 0);
        ASSERT_EQ(TransformClassifier(work.get(), table.get(), &t), 0);
    }
    std::unique_ptr<FaceClassifierTable> table = WeakTable();
    std::unique_ptr<FaceClassifierWork> work = std::make_unique<FaceClassifierWork>();
    Plane plane;
};

TEST_F(VXMCascade, AResponseRejectionOfMinusTenThousandNeverRejects) {
    // The feature answers -200 x 160 x 160 on the flat plane (mean 0), far below -10000 and its
    // scaled forms.
    HaarFeature& f = table->level1[0].features[0];
    f.rects[0] = {0, 0, 20, 20};
    f.areas[0] = 400;
    f.weights[0] = -200;
    Transform();
    CascadeState s = plane.State(work.get());
    EXPECT_LT(FeatureResponse(s, work->level1[0].features[0]), -10000);
    s.level = 1;
    EXPECT_EQ(EvaluateLevel(&s), kCascadeFace);
    EXPECT_EQ(s.count, 3);
}

TEST_F(VXMCascade, ALevelOneRejectionAtTheFirstFeatureEndsTheWindow) {
    table->level1[0].features[0].rejectResponse = 1;  // 64 at scale 8; the response is 0
    Transform();
    CascadeState s = plane.State(work.get());
    CascadeResult r;
    EXPECT_EQ(EvaluateWindow(&s, &r), kCascadeNoFace);
    EXPECT_EQ(s.level, 1);
}

TEST_F(VXMCascade, ViewsEndingAtOrBelowTheirFinalThresholdAreNoFace) {
    // Every window gathers 2 + 4 + 3 + 4 + 387 = 400 votes of 1 on every path.
    for (auto& n : table->level5) n.trailer.finalThreshold = 400;
    Transform();
    CascadeState s = plane.State(work.get());
    CascadeResult r;
    EXPECT_EQ(EvaluateWindow(&s, &r), kCascadeNoFace);
    EXPECT_EQ(s.count, 20) << "every view reached the end, none rejected";
    for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(s.scores[i], 400);

    table->level5[7].trailer.finalThreshold = 399.5f;
    table->level5[3].trailer.finalThreshold = 398;
    Transform();
    s = plane.State(work.get());
    ASSERT_EQ(EvaluateWindow(&s, &r), kCascadeFace);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.views[0], 3);
    EXPECT_FLOAT_EQ(r.scores[0], 2);
    EXPECT_EQ(r.views[1], 7);
}

TEST_F(VXMCascade, ALeafRunsTheFeaturesItHoldsAndNoMore) {
    // Leaf 0 is long (a whole cascade), leaf 1 holds only level 5's four; the slots past a leaf's
    // count are never read, so a rejecting feature there changes nothing.
    table->level5[0].featureCount = kLeafCapacity;
    table->level5[1].featureCount = 4;
    table->level5[1].features[4].rejectScore = 1e9f;
    table->level5[2].featureCount = 1;  // below level 5's four: the four are read
    for (auto& n : table->level5) n.trailer.finalThreshold = 0;
    Transform();
    CascadeState s = plane.State(work.get());
    CascadeResult r;
    ASSERT_EQ(EvaluateWindow(&s, &r), kCascadeFace);
    float scoreOf[kViews] = {};
    for (int i = 0; i < r.count; ++i) scoreOf[r.views[i]] = r.scores[i];
    EXPECT_FLOAT_EQ(scoreOf[0], 2 + 4 + 3 + 4 + kLeafCapacity);
    EXPECT_FLOAT_EQ(scoreOf[1], 2 + 4 + 3 + 4 + 4);
    EXPECT_FLOAT_EQ(scoreOf[2], 2 + 4 + 3 + 4 + 4);
    EXPECT_FLOAT_EQ(scoreOf[3], 2 + 4 + 3 + 4 + kTreeLeafFeatures);
}

TEST_F(VXMCascade, ScoreRejectionsFollowTheTreeAndTheLevelTwoSwitchPoints) {
    // Level 2's node 1 loses its score at feature 2: only the children of nodes 0 and 2 go on
    // (level 3 nodes 0, 1, 3, 4), so views 8 to 11 never appear.
    HaarFeature& f = table->level2[1].features[2];
    f.threshold = 1;  // votes -1
    f.rejectScore = 4.5f;
    // Features 0 and 1 of level 2 do not reject by score; node 2 would score 3 there.
    table->level2[2].features[0].rejectScore = 1000;
    for (auto& n : table->level5) n.trailer.finalThreshold = 100;
    Transform();
    CascadeState s = plane.State(work.get());
    CascadeResult r;
    ASSERT_EQ(EvaluateWindow(&s, &r), kCascadeFace);
    EXPECT_EQ(r.count, 16);
    for (int i = 0; i < r.count; ++i) EXPECT_TRUE(r.views[i] < 8 || r.views[i] > 11) << r.views[i];
    EXPECT_THROW(EvaluateLevel(nullptr), VXMException);
    s.level = 6;
    EXPECT_EQ(EvaluateLevel(&s), kCascadeNoFace);
}

// The laid-out leaves against the working copy on votes that are known: every window of the flat
// plane reaches leaf feature 4 with 17 (2 + 4 + 3 + 4 + 4 votes of 1). Leaf 0 then loses `fall`,
// gains 1 at each of the next three features and meets the rejection `reject` at the third: a
// score that climbs back exactly to the rejection passes, one that cannot is rejected (at once by
// the plan), and a later rejection that every score meets ends the leaf either way.
TEST_F(VXMCascade, TheLaidOutLeavesAnswerAsTheWorkingCopy) {
    struct Case {
        const char* what;
        float fall, reject;
        int32_t fourRectangles;  // a feature of four rectangles: the plan leaves the leaves to the copy
        bool passes;
    } const cases[] = {
        {"climbs back exactly to the rejection", 20, 0, -1, true},
        {"falls short by a quarter", 20, 0.25f, -1, false},
        {"falls short by far", 200, 0, -1, false},
        {"never falls", 0, 0, -1, true},
        {"a feature of four rectangles", 20, 0.25f, 9, false},
    };
    for (const Case& c : cases) {
        table = WeakTable();
        Level5Node& leaf = table->level5[0];
        leaf.features[4].alpha = c.fall;
        leaf.features[4].threshold = 1;           // 64 at scale 8 above the response 0: the vote is -alpha
        leaf.features[7].rejectScore = c.reject;  // met by 17 - fall + 3
        if (c.fourRectangles >= 0) {
            HaarFeature& f = leaf.features[c.fourRectangles];
            f.rectCount = 4;
            for (int r = 1; r < 4; ++r) f.rects[r] = f.rects[0];
        }
        // A last rejection that no view of the weak table can meet ends the other views.
        for (int v = 1; v < kViews; ++v) table->level5[v].features[100].rejectScore = 1e6f;
        for (auto& n : table->level5) n.trailer.finalThreshold = 0;
        Transform();
        LeafPlan plan;
        PlanLeaves(*work, plane.kSide, plan);
        EXPECT_EQ(plan.usable, c.fourRectangles < 0) << c.what;
        CascadeState a = plane.State(work.get()), b = a;
        CascadeResult ra{}, rb{};
        const int32_t answer = EvaluateWindow(&a, &ra);
        EXPECT_EQ(answer, c.passes ? kCascadeFace : kCascadeNoFace) << c.what;
        ASSERT_EQ(EvaluateWindowPlanned(&b, plan, &rb), answer) << c.what;
        ASSERT_EQ(a.count, b.count) << c.what;
        for (int32_t i = 0; i < a.count; ++i) EXPECT_EQ(a.scores[i], b.scores[i]) << c.what << ", hypothesis " << i;
        if (answer == kCascadeFace) {
            ASSERT_EQ(rb.count, 1) << c.what;
            EXPECT_EQ(rb.views[0], 0);
            EXPECT_EQ(rb.scores[0], ra.scores[0]) << c.what;
        }
    }
}

}  // namespace
}  // namespace vxm
