// The face classifier: a five-level tree of boosted cascades of rectangle features over a 20 x 20
// base window. The stored table (from the engine data file) is transformed once per scan
// orientation and scale into a working copy, so a window costs only integral-image lookups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vxm {

struct HaarRect {
    uint8_t x0, y0, x1, y1;
};

struct HaarFeature {
    HaarRect rects[5];
    uint32_t areas[5];
    float weights[5];
    int32_t rectCount;
    float alpha;
    float threshold;
    float rejectResponse;  // levels 1 and 2; -10000: never
    float rejectScore;     // levels 2 to 5
    uint32_t unused;
};
static_assert(sizeof(HaarFeature) == 84);

struct NodeTrailer {
    float finalThreshold;
    int32_t earlyRejectEnd;
    int32_t scoreRejectStart;
    float minVariance;
    int32_t windowWidth;
    int32_t windowHeight;
    int32_t unread6;
    int32_t varBoxWidth;
    int32_t varBoxHeight;
    float unread[5];
};
static_assert(sizeof(NodeTrailer) == 56);

template <int Capacity>
struct ClassifierNode {
    static constexpr int kCapacity = Capacity;
    uint32_t featureCount;
    HaarFeature features[Capacity];
    HaarRect window;
    NodeTrailer trailer;
};

// A view's leaf cascade holds up to kLeafCapacity features: a whole cascade of real faces (some
// 2,150 votes) does not fit the 387 of a table fitted for the tree, and a leaf that is cut short
// takes textures for faces. A leaf's `featureCount` says how many it uses (4 at least: level 5
// reads its first four); levels 1 to 4 always use their capacity.
inline constexpr int kLeafCapacity = 2200;
inline constexpr int kTreeLeafFeatures = 387;  // the leaves of a table fitted for the tree alone
inline constexpr int kLevelNodes[5] = {1, 3, 5, 10, 20};
inline constexpr int kLevelCapacity[5] = {2, 4, 3, 4, kLeafCapacity};
inline constexpr int kViews = 20;

using Level1Node = ClassifierNode<2>;
using Level2Node = ClassifierNode<4>;
using Level3Node = ClassifierNode<3>;
using Level4Node = ClassifierNode<4>;
using Level5Node = ClassifierNode<kLeafCapacity>;
static_assert(sizeof(Level1Node) == 232 && sizeof(Level2Node) == 400 && sizeof(Level3Node) == 316);
static_assert(sizeof(Level4Node) == 400 && sizeof(Level5Node) == 64 + 84 * kLeafCapacity);

// The features a leaf uses: its count within 4 and the capacity.
inline int32_t LeafFeatures(const Level5Node& node) {
    return node.featureCount < 4               ? 4
           : node.featureCount > kLeafCapacity ? kLeafCapacity
                                               : static_cast<int32_t>(node.featureCount);
}

// The stored table and the working copy that the transform writes: the records of each level
// back to back. (The data file stores each leaf with only the features it uses: vxm_face_tables.h.)
#pragma pack(push, 4)
struct FaceClassifierWork {
    Level1Node level1[1];
    Level2Node level2[3];
    Level3Node level3[5];
    Level4Node level4[10];
    Level5Node level5[20];
};
#pragma pack(pop)
using FaceClassifierTable = FaceClassifierWork;
static_assert(sizeof(FaceClassifierWork) == 7012 + 20 * sizeof(Level5Node));
static_assert(offsetof(FaceClassifierWork, level2) == 232 && offsetof(FaceClassifierWork, level3) == 1432);
static_assert(offsetof(FaceClassifierWork, level4) == 3012 && offsetof(FaceClassifierWork, level5) == 7012);

struct ScanTransform {
    float sx = 0, sy = 0;
    float areaScale = 0;
    float m11 = 0, m21 = 0, m12 = 0, m22 = 0, ox = 0, oy = 0;
    int32_t scaleIndex = 0;
    int32_t angle = 0;
    int32_t tx = 0, ty = 0;
    int32_t windowWidth = 20, windowHeight = 20;
};

struct CascadeState {
    const float* integral = nullptr;
    int32_t width = 0, height = 0;
    int32_t stride = 0;  // in floats
    const FaceClassifierWork* work = nullptr;
    int32_t x = 0, y = 0;
    float mean = 0, invStd = 0;
    int32_t level = 1;
    float scores[kViews] = {};
    int32_t nodes[kViews] = {};
    int32_t count = 0;
};

struct CascadeResult {
    float scores[kViews];
    int32_t views[kViews];
    int32_t count;
};

inline constexpr int32_t kCascadeFace = 16;
inline constexpr int32_t kCascadeNoFace = 32;
inline constexpr float kRejected = -10000.0f;

// Fills the transform for the angle already in it; 1 when it is missing, a scale is above 8 or the
// angle is not a quarter turn.
int SetScanTransform(ScanTransform* transform, float sx, float sy);
// Writes the whole working copy from the stored table; 1 for a missing argument.
int TransformClassifier(FaceClassifierWork* work, const FaceClassifierTable* table, const ScanTransform* transform);
// The stored point (x, y) of the base window on the scanned plane.
void MapPoint(const ScanTransform& t, int32_t x, int32_t y, int32_t& outX, int32_t& outY);
// A stored rectangle on the scanned plane, as the transform writes it (corners mapped, then
// ordered): the window of a working copy without writing the copy.
HaarRect MapWindow(const ScanTransform& t, HaarRect window);

// Runs the state's current level: 16 while hypotheses survive, 32 when none does or the level is
// not 1 to 5. A missing state raises 10.
int32_t EvaluateLevel(CascadeState* state);
// Levels 1 to 5 and the leaf cascades: 16 with the positive views in `result`, else 32.
int32_t EvaluateWindow(CascadeState* state, CascadeResult* result);

// The leaf cascades of a working copy laid out for the scan of one integral image (its row stride):
// what EvaluateWindow reads of a leaf feature, with each rectangle's corners as offsets from the
// window's corner and up to three rectangles (a missing one weighs 0), so a feature is read without
// branches. Each feature's `early` level also counts the votes still to come before the next
// rejection: a score below it cannot climb back above that rejection, so the window is rejected at
// once instead of some dozens of features later. The answers are EvaluateWindow's.
struct PlannedFeature {
    int32_t offsets[3][4];  // (x1, y1), (x0, y0), (x0, y1), (x1, y0) as y x stride + x
    float weights[3];
    float areas[3];
    float threshold;
    float votes[2];     // -alpha and alpha: the vote below or at the threshold and above it
    float rejectScore;  // the working copy's
    float early;        // below it, the next rejection is certain
    float limit;        // the larger of the two: the one comparison of the common case
};
struct LeafPlan {
    int32_t stride = 0;
    bool usable = false;                           // false when a leaf has a feature of more than three rectangles
    int32_t begin[kViews] = {}, end[kViews] = {};  // features 4 onward of each leaf in `features`
    std::vector<PlannedFeature> features;
};
// Lays out the working copy's leaves for `stride`; a plan that is not usable leaves the windows to
// EvaluateWindow.
void PlanLeaves(const FaceClassifierWork& work, int32_t stride, LeafPlan& plan);
// EvaluateWindow with the leaf cascades read from a usable plan of the state's working copy and
// stride: the same answers, results and order.
int32_t EvaluateWindowPlanned(CascadeState* state, const LeafPlan& plan, CascadeResult* result);

// The response of a feature of the working copy at the state's window.
float FeatureResponse(const CascadeState& state, const HaarFeature& feature);

}  // namespace vxm
