#include "engine/core/vxm_classifier.h"

#include <algorithm>
#include <cmath>

#include "engine/core/vxm_exception.h"

namespace vxm {
namespace {

// Children of the nodes of levels 2, 3 and 4 in the next level.
struct Children {
    int32_t count;
    int32_t first;
};
Children ChildrenOf(int32_t level, int32_t node) {
    if (level == 2) {
        static constexpr Children kLevel2[3] = {{2, 0}, {1, 2}, {2, 3}};
        return kLevel2[node];
    }
    return {2, 2 * node};
}

const HaarFeature* FeaturesOf(const FaceClassifierWork& w, int32_t level, int32_t node) {
    switch (level) {
    case 1: return w.level1[node].features;
    case 2: return w.level2[node].features;
    case 3: return w.level3[node].features;
    case 4: return w.level4[node].features;
    default: return w.level5[node].features;
    }
}

float WithMargin(float v, float t) { return v + std::fabs(t * v); }

bool AllRejected(const CascadeState& s) {
    for (int32_t i = 0; i < s.count; ++i)
        if (std::fabs(s.scores[i] - kRejected) > 1e-7f) return false;
    return true;
}

// (node, score) pairs, highest score first; a stable order keeps equal scores in node order. At
// most kViews pairs, sorted for nearly every window: an insertion sort in place, with no buffer
// to allocate (what a library stable sort takes each call).
void SortByScore(CascadeState& s) {
    for (int32_t i = 1; i < s.count; ++i) {
        const float score = s.scores[i];
        const int32_t node = s.nodes[i];
        int32_t j = i;
        for (; j > 0 && score > s.scores[j - 1]; --j) {
            s.scores[j] = s.scores[j - 1];
            s.nodes[j] = s.nodes[j - 1];
        }
        s.scores[j] = score;
        s.nodes[j] = node;
    }
}

bool IsRejected(float score) { return std::fabs(score - kRejected) <= 1e-7f; }

}  // namespace

int SetScanTransform(ScanTransform* t, float sx, float sy) {
    if (!t || sx > 8.0f || sy > 8.0f) return 1;
    float c, s;
    switch (t->angle) {
    case 0: c = 1, s = 0; break;
    case 90: c = 0, s = 1; break;
    case 180: c = -1, s = 0; break;
    case 270: c = 0, s = -1; break;
    default: return 1;
    }
    t->sx = sx;
    t->sy = sy;
    t->areaScale = sx * sy;
    t->m11 = sx * c;
    t->m21 = sy * s;
    t->m12 = -sx * s;
    t->m22 = sy * c;
    t->ox = t->oy = 0;
    int32_t k = 0;
    while (k < 3 && static_cast<float>(1 << k) < sx) ++k;
    t->scaleIndex = k;
    const int32_t w = static_cast<int32_t>(static_cast<float>(t->windowWidth) * sx);
    const int32_t h = static_cast<int32_t>(static_cast<float>(t->windowHeight) * sy);
    switch (t->angle) {
    case 0: t->tx = 0, t->ty = 0; break;
    case 90: t->tx = 0, t->ty = w; break;
    case 180: t->tx = -w, t->ty = -h; break;
    default: t->tx = h, t->ty = 0; break;
    }
    return 0;
}

void MapPoint(const ScanTransform& t, int32_t x, int32_t y, int32_t& outX, int32_t& outY) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    outX = std::abs(t.tx - static_cast<int32_t>(fx * t.m11 + fy * t.m12 + t.ox));
    outY = std::abs(t.ty - static_cast<int32_t>(fx * t.m21 + fy * t.m22 + t.oy));
}

namespace {

// MapPoint over a whole table. When the matrix and offsets are whole numbers (the quarter turns at
// the scan's scales) the float products of MapPoint are exact, so whole-number arithmetic gives the
// same points.
class PointMap {
public:
    explicit PointMap(const ScanTransform& t) : t_(t) {
        const float m[6] = {t.m11, t.m12, t.m21, t.m22, t.ox, t.oy};
        exact_ = true;
        for (int i = 0; i < 6; ++i) {
            exact_ = exact_ && std::fabs(m[i]) <= 256.0f && m[i] == std::trunc(m[i]);
            whole_[i] = exact_ ? static_cast<int32_t>(m[i]) : 0;
        }
    }
    void operator()(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const {
        if (!exact_) {
            MapPoint(t_, x, y, outX, outY);
            return;
        }
        outX = std::abs(t_.tx - (x * whole_[0] + y * whole_[1] + whole_[4]));
        outY = std::abs(t_.ty - (x * whole_[2] + y * whole_[3] + whole_[5]));
    }

private:
    const ScanTransform& t_;
    bool exact_;
    int32_t whole_[6];
};

HaarRect MapRect(const PointMap& map, HaarRect r) {
    int32_t ax, ay, bx, by;
    map(r.x0, r.y0, ax, ay);
    map(r.x1, r.y1, bx, by);
    return {static_cast<uint8_t>(std::min(ax, bx)), static_cast<uint8_t>(std::min(ay, by)),
            static_cast<uint8_t>(std::max(ax, bx)), static_cast<uint8_t>(std::max(ay, by))};
}

template <class Node>
int32_t FeaturesUsed(const Node& n) {
    if constexpr (Node::kCapacity == kLeafCapacity)
        return LeafFeatures(n);
    else
        return Node::kCapacity;
}

// Only the features a node uses are written: a leaf's unused slots are never read.
template <class Node>
void TransformNode(const Node& in, Node& out, const ScanTransform& t, const PointMap& map, float margin) {
    out.featureCount = in.featureCount;
    const int32_t used = FeaturesUsed(in);
    for (int i = 0; i < used; ++i) {
        const HaarFeature& f = in.features[i];
        HaarFeature& g = out.features[i];
        g.rectCount = f.rectCount;
        for (int r = 0; r < 5; ++r) {
            g.rects[r] = MapRect(map, f.rects[r]);
            g.areas[r] = static_cast<uint32_t>(g.rects[r].x1 - g.rects[r].x0) *
                         static_cast<uint32_t>(g.rects[r].y1 - g.rects[r].y0);
            g.weights[r] = f.weights[r];
        }
        g.alpha = f.alpha;
        g.threshold = f.threshold * t.areaScale;
        // -10000 stays "never", whatever the scale and margin.
        g.rejectResponse =
            f.rejectResponse <= kRejected ? kRejected : WithMargin(f.rejectResponse * t.areaScale, margin);
        g.rejectScore = WithMargin(f.rejectScore, margin);
        g.unused = f.unused;
    }
    out.window = MapRect(map, in.window);
    out.trailer = in.trailer;
    out.trailer.finalThreshold = WithMargin(in.trailer.finalThreshold, margin);
}

}  // namespace

HaarRect MapWindow(const ScanTransform& t, HaarRect window) { return MapRect(PointMap(t), window); }

int TransformClassifier(FaceClassifierWork* work, const FaceClassifierTable* table, const ScanTransform* t) {
    if (!work || !table || !t) return 1;
    static constexpr float kMargins[4] = {0.7f, 0.5f, 0.2f, 0.0f};
    const float margin = kMargins[std::clamp(t->scaleIndex, 0, 3)];
    const PointMap map(*t);
    for (int n = 0; n < 1; ++n) TransformNode(table->level1[n], work->level1[n], *t, map, margin);
    for (int n = 0; n < 3; ++n) TransformNode(table->level2[n], work->level2[n], *t, map, margin);
    for (int n = 0; n < 5; ++n) TransformNode(table->level3[n], work->level3[n], *t, map, margin);
    for (int n = 0; n < 10; ++n) TransformNode(table->level4[n], work->level4[n], *t, map, margin);
    for (int n = 0; n < 20; ++n) TransformNode(table->level5[n], work->level5[n], *t, map, margin);
    return 0;
}

namespace {

// The response with the window's corner in the integral image already found: the leaf cascades
// read some hundred features a window, so it is inlined into their loops.
inline float ResponseAt(const float* base, ptrdiff_t stride, float mean, float invStd, const HaarFeature& f) {
    float sum = 0;
    const int32_t n = std::clamp(f.rectCount, 0, 5);
    for (int32_t r = 0; r < n; ++r) {
        const HaarRect& q = f.rects[r];
        const float* top = base + static_cast<ptrdiff_t>(q.y0) * stride;
        const float* bottom = base + static_cast<ptrdiff_t>(q.y1) * stride;
        const float box = bottom[q.x1] + top[q.x0] - bottom[q.x0] - top[q.x1];
        sum += f.weights[r] * (box - static_cast<float>(f.areas[r]) * mean);
    }
    return invStd * sum;
}

// A feature of one rectangle weighted 0 (the tree's and the leaves' padding votes) answers 0 in
// any window: its box and the mean are finite.
bool Padding(const HaarFeature& f) { return f.rectCount == 1 && f.weights[0] == 0; }

const float* WindowBase(const CascadeState& s) { return s.integral + static_cast<ptrdiff_t>(s.y) * s.stride + s.x; }

}  // namespace

float FeatureResponse(const CascadeState& s, const HaarFeature& f) {
    return ResponseAt(WindowBase(s), s.stride, s.mean, s.invStd, f);
}

int32_t EvaluateLevel(CascadeState* state) {
    if (!state) Raise(kVXMComputation);
    CascadeState& s = *state;
    const int32_t level = s.level;
    if (level < 1 || level > 5 || !s.work) return kCascadeNoFace;
    const FaceClassifierWork& w = *s.work;
    if (level == 1) {
        s.count = 1;
        s.nodes[0] = 0;
        s.scores[0] = 0;
    }
    const int32_t features = level == 5 ? 4 : kLevelCapacity[level - 1];
    const int32_t earlyRejectEnd = w.level2[0].trailer.earlyRejectEnd - 2;
    const int32_t scoreRejectStart = w.level2[0].trailer.scoreRejectStart - 2;
    const float* base = WindowBase(s);
    for (int32_t h = 0; h < s.count; ++h) {
        float score = s.scores[h];
        const HaarFeature* f = FeaturesOf(w, level, s.nodes[h]);
        for (int32_t i = 0; i < features; ++i) {
            const float response = Padding(f[i]) ? 0.0f : ResponseAt(base, s.stride, s.mean, s.invStd, f[i]);
            if ((level == 1 || (level == 2 && i <= earlyRejectEnd)) && f[i].rejectResponse > kRejected &&
                response < f[i].rejectResponse) {
                score = kRejected;
                break;
            }
            score += response > f[i].threshold ? f[i].alpha : -f[i].alpha;
            if (level >= 2 && (level > 2 || i >= scoreRejectStart) && score < f[i].rejectScore) {
                score = kRejected;
                break;
            }
        }
        s.scores[h] = score;
    }
    if (AllRejected(s)) return kCascadeNoFace;
    if (level == 1) {
        const float root = s.scores[0];
        s.count = 3;
        for (int32_t i = 0; i < 3; ++i) {
            s.nodes[i] = i;
            s.scores[i] = root;
        }
        s.level = 2;
        return kCascadeFace;
    }
    SortByScore(s);
    if (level == 5) {
        int32_t kept = 0;
        for (int32_t i = 0; i < s.count; ++i)
            if (!IsRejected(s.scores[i])) {
                s.nodes[kept] = s.nodes[i];
                s.scores[kept++] = s.scores[i];
            }
        s.count = kept;
        return kCascadeFace;
    }
    float scores[kViews];
    int32_t nodes[kViews];
    int32_t next = 0;
    for (int32_t i = 0; i < s.count; ++i) {
        if (IsRejected(s.scores[i])) continue;
        const Children c = ChildrenOf(level, s.nodes[i]);
        for (int32_t k = 0; k < c.count && next < kViews; ++k) {
            nodes[next] = c.first + k;
            scores[next++] = s.scores[i];
        }
    }
    std::copy(scores, scores + next, s.scores);
    std::copy(nodes, nodes + next, s.nodes);
    s.count = next;
    s.level = level + 1;
    return kCascadeFace;
}

namespace {

// Levels 1 to 5 of a window: false when a level leaves no hypothesis.
bool RunTree(CascadeState& s) {
    s.level = 1;
    s.count = 0;
    for (int32_t level = 1; level <= 5; ++level) {
        s.level = level;
        if (EvaluateLevel(&s) != kCascadeFace) return false;
    }
    return true;
}

// The views' results in descending order after the leaf cascades.
int32_t FinishWindow(const CascadeState& s, CascadeResult* result) {
    if (s.count == 0 || AllRejected(s)) return kCascadeNoFace;
    const FaceClassifierWork& w = *s.work;
    int32_t order[kViews];
    float values[kViews];
    for (int32_t h = 0; h < s.count; ++h) {
        order[h] = h;
        values[h] = s.scores[h] - w.level5[s.nodes[h]].trailer.finalThreshold;
    }
    std::stable_sort(order, order + s.count, [&](int32_t a, int32_t b) { return values[a] > values[b]; });
    int32_t positive = 0;
    for (int32_t i = 0; i < s.count; ++i) {
        result->scores[i] = values[order[i]];
        result->views[i] = s.nodes[order[i]];
        if (values[order[i]] > 0) ++positive;
    }
    if (positive == 0) return kCascadeNoFace;
    result->count = positive;
    return kCascadeFace;
}

// A running score's rounding over the rest of a leaf (at most kLeafCapacity additions, each off by
// half a unit in the last place of a partial sum no larger than the score and the votes to come)
// stays below this share of those magnitudes.
constexpr double kRoundingShare = 2e-4;

}  // namespace

int32_t EvaluateWindow(CascadeState* state, CascadeResult* result) {
    if (!state || !result) Raise(kVXMComputation);
    CascadeState& s = *state;
    if (!RunTree(s)) return kCascadeNoFace;
    const FaceClassifierWork& w = *s.work;
    for (int32_t h = 0; h < s.count; ++h) {
        const float* base = WindowBase(s);
        const Level5Node& leaf = w.level5[s.nodes[h]];
        const HaarFeature* f = leaf.features;
        float score = s.scores[h];
        const int32_t used = LeafFeatures(leaf);
        for (int32_t i = 4; i < used; ++i) {
            const float response = Padding(f[i]) ? 0.0f : ResponseAt(base, s.stride, s.mean, s.invStd, f[i]);
            score += response > f[i].threshold ? f[i].alpha : -f[i].alpha;
            if (score < f[i].rejectScore) {
                score = kRejected;
                break;
            }
        }
        s.scores[h] = score;
    }
    return FinishWindow(s, result);
}

void PlanLeaves(const FaceClassifierWork& work, int32_t stride, LeafPlan& plan) {
    plan.stride = stride;
    plan.usable = stride > 0;
    plan.features.clear();
    for (int32_t v = 0; v < kViews && plan.usable; ++v) {
        const Level5Node& leaf = work.level5[v];
        const int32_t used = LeafFeatures(leaf);
        plan.begin[v] = static_cast<int32_t>(plan.features.size());
        for (int32_t i = 4; i < used; ++i) {
            const HaarFeature& f = leaf.features[i];
            if (f.rectCount > 3) {
                plan.usable = false;
                break;
            }
            PlannedFeature p{};
            for (int32_t r = 0; r < std::max(f.rectCount, 0); ++r) {
                const HaarRect& q = f.rects[r];
                const int32_t top = q.y0 * stride, bottom = q.y1 * stride;
                p.offsets[r][0] = bottom + q.x1;
                p.offsets[r][1] = top + q.x0;
                p.offsets[r][2] = bottom + q.x0;
                p.offsets[r][3] = top + q.x1;
                p.weights[r] = f.weights[r];
                p.areas[r] = static_cast<float>(f.areas[r]);
            }
            p.threshold = f.threshold;
            p.votes[0] = -f.alpha;
            p.votes[1] = f.alpha;
            p.rejectScore = f.rejectScore;
            plan.features.push_back(p);
        }
        plan.end[v] = static_cast<int32_t>(plan.features.size());
        // Backwards: the best a score after feature i can reach at a later rejection j is its
        // value plus the votes of i + 1 .. j, each at most |alpha|. `reach` is the highest
        // rejection less those votes, `votes` the votes it counts (for the rounding margin).
        double reach = -1e300, votes = 0;
        for (int32_t i = plan.end[v] - 1; i >= plan.begin[v]; --i) {
            PlannedFeature& p = plan.features[static_cast<size_t>(i)];
            const double early = reach - kRoundingShare * votes;
            float e = static_cast<float>(std::max(early, -1e38));
            if (static_cast<double>(e) > early) e = std::nextafter(e, -HUGE_VALF);
            p.early = e;
            p.limit = std::max(p.rejectScore, p.early);
            const double a = std::fabs(static_cast<double>(p.votes[1]));
            if (static_cast<double>(p.rejectScore) >= reach) {
                reach = static_cast<double>(p.rejectScore) - a;
                votes = a;
            } else {
                reach -= a;
                votes += a;
            }
        }
    }
    if (!plan.usable) plan.features.clear();
}

int32_t EvaluateWindowPlanned(CascadeState* state, const LeafPlan& plan, CascadeResult* result) {
    if (!state || !result) Raise(kVXMComputation);
    if (!plan.usable || plan.stride != state->stride) return EvaluateWindow(state, result);
    CascadeState& s = *state;
    if (!RunTree(s)) return kCascadeNoFace;
    const float* base = WindowBase(s);
    const float mean = s.mean, invStd = s.invStd;
    const float share = static_cast<float>(kRoundingShare);
    for (int32_t h = 0; h < s.count; ++h) {
        const int32_t v = s.nodes[h];
        float score = s.scores[h];
        const PlannedFeature* f = plan.features.data() + plan.begin[v];
        const PlannedFeature* last = plan.features.data() + plan.end[v];
        for (; f != last; ++f) {
            // The same sums in the same order as ResponseAt.
            float sum = 0;
            for (int r = 0; r < 2; ++r) {
                const int32_t* o = f->offsets[r];
                const float box = base[o[0]] + base[o[1]] - base[o[2]] - base[o[3]];
                sum += f->weights[r] * (box - f->areas[r] * mean);
            }
            // A third rectangle is rare (a sixth of a cascade's features); one weighted 0 adds 0.
            if (f->weights[2] != 0) {
                const int32_t* o = f->offsets[2];
                const float box = base[o[0]] + base[o[1]] - base[o[2]] - base[o[3]];
                sum += f->weights[2] * (box - f->areas[2] * mean);
            }
            // Taken by index: the vote goes either way about as often, and a branch on it would
            // be mispredicted half the time.
            score += f->votes[invStd * sum > f->threshold];
            if (score < f->limit && (score < f->rejectScore || score + share * std::fabs(score) < f->early)) {
                score = kRejected;
                break;
            }
        }
        s.scores[h] = score;
    }
    return FinishWindow(s, result);
}

}  // namespace vxm
