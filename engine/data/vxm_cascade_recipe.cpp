#include "engine/data/vxm_cascade_recipe.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <type_traits>
#include <utility>
#include <vector>

namespace vxm::data {
namespace {

// The tree's nodes that carry the cascade: the root, level 2's middle node (one child), its child,
// both of that child's children and the upright views (tilt 0) under them. Every other node turns
// its hypothesis away at its first feature, so a window ends in views 8 to 11 or nowhere.
// Score rejections are read from level 2's third feature on (slot 4 of the first stage); level 1
// and level 2's first two features reject only on a response.
constexpr int kFirstScoreCheck = 4;
constexpr float kNever = -1e30f;
constexpr float kAlways = 1e30f;

struct Stump {
    int feature;
    double threshold, left, right;
};
struct Stage {
    double threshold;
    std::vector<Stump> stumps;
};
struct Rect {
    int x, y, w, h;
    double weight;
};

xmlNode* Child(xmlNode* parent, const char* name) {
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(c->name), name) == 0) return c;
    return nullptr;
}

std::vector<xmlNode*> Items(xmlNode* list) {
    std::vector<xmlNode*> items;
    for (xmlNode* c = list ? list->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(c->name), "_") == 0)
            items.push_back(c);
    return items;
}

std::string Text(xmlNode* n) {
    if (!n) return {};
    xmlChar* t = xmlNodeGetContent(n);
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return s;
}

// All numbers of an element's text; false when one is no number.
bool Numbers(xmlNode* n, std::vector<double>& out) {
    if (!n) return false;
    std::istringstream in(Text(n));
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (!end || *end != '\0' || !std::isfinite(v)) return false;
        out.push_back(v);
    }
    return true;
}

struct Doc {
    xmlDoc* doc = nullptr;
    ~Doc() { xmlFreeDoc(doc); }
};

HaarFeature Filler() {
    HaarFeature f{};
    f.rects[0] = {0, 0, 1, 1};
    f.areas[0] = 1;
    f.rectCount = 1;
    f.threshold = -1;  // the response of zero weights is always above: the vote (0) is added
    f.rejectResponse = -10000;
    f.rejectScore = kNever;
    return f;
}

// A vote of `amount` on every window: zero weights, a response always above the threshold.
HaarFeature Constant(double amount) {
    HaarFeature f = Filler();
    f.alpha = static_cast<float>(amount);
    return f;
}

NodeTrailer Trailer() {
    NodeTrailer t{};
    t.finalThreshold = 0;
    t.earlyRejectEnd = 3;
    t.scoreRejectStart = 4;
    t.minVariance = 0.001f;
    t.windowWidth = t.windowHeight = 20;
    t.unread6 = 2;
    t.varBoxWidth = t.varBoxHeight = 16;
    const float unread[5] = {42, 83, 55, 78, 17};
    std::memcpy(t.unread, unread, sizeof unread);
    return t;
}

bool ReadCascade(const std::string& file, std::vector<Stage>& stages, std::vector<std::vector<Rect>>& features,
                 std::string& error) {
    Doc d;
    d.doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!d.doc) {
        error = "cascade: cannot read " + file + " (the opencv-data package installs it: run scripts/setup)";
        return false;
    }
    xmlNode* cascade = Child(xmlDocGetRootElement(d.doc), "cascade");
    std::vector<double> w, h;
    if (!cascade || Text(Child(cascade, "stageType")).find("BOOST") == std::string::npos ||
        Text(Child(cascade, "featureType")).find("HAAR") == std::string::npos || !Numbers(Child(cascade, "width"), w) ||
        !Numbers(Child(cascade, "height"), h) || w.size() != 1 || h.size() != 1 || w[0] != 20 || h[0] != 20) {
        error = "cascade: " + file + " is no boosted rectangle-feature cascade of a 20 x 20 window";
        return false;
    }
    for (xmlNode* s : Items(Child(cascade, "stages"))) {
        Stage stage;
        std::vector<double> t;
        if (!Numbers(Child(s, "stageThreshold"), t) || t.size() != 1)
            return error = "cascade: a stage without its threshold", false;
        stage.threshold = t[0];
        for (xmlNode* weak : Items(Child(s, "weakClassifiers"))) {
            std::vector<double> nodes, leaves;
            // A stump: one split (left -1 ... no further node) and two leaves.
            if (!Numbers(Child(weak, "internalNodes"), nodes) || !Numbers(Child(weak, "leafValues"), leaves) ||
                nodes.size() != 4 || leaves.size() != 2 || nodes[0] != 0 || nodes[1] != -1 || nodes[2] < 0)
                return error = "cascade: " + file + " holds a weak classifier that is no stump", false;
            stage.stumps.push_back({static_cast<int>(nodes[2]), nodes[3], leaves[0], leaves[1]});
        }
        stages.push_back(std::move(stage));
    }
    for (xmlNode* f : Items(Child(cascade, "features"))) {
        std::vector<double> tilted;
        if (Numbers(Child(f, "tilted"), tilted) && !tilted.empty() && tilted[0] != 0)
            return error = "cascade: tilted features have no place in the classifier", false;
        std::vector<Rect> rects;
        for (xmlNode* r : Items(Child(f, "rects"))) {
            std::vector<double> v;
            if (!Numbers(r, v) || v.size() != 5 || v[0] < 0 || v[1] < 0 || v[2] < 1 || v[3] < 1 || v[0] + v[2] > 20 ||
                v[1] + v[3] > 20)
                return error = "cascade: a rectangle outside the 20 x 20 window", false;
            rects.push_back(
                {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]), v[4]});
        }
        if (rects.empty() || rects.size() > 5)
            return error = "cascade: a feature of no or more than five rectangles", false;
        features.push_back(std::move(rects));
    }
    for (const Stage& s : stages)
        for (const Stump& st : s.stumps)
            if (st.feature >= static_cast<int>(features.size()))
                return error = "cascade: a stump names a feature the file lacks", false;
    return true;
}

// The stages [first, last) as votes: before each stage one vote of its mean leaf values less its
// threshold, so that the stage passes where the running score stays at or above 0 after its last
// stump (a rejection at 0 means the same at every scale of the scan). The cascade's face is taken
// at `size` times the window, about its centre.
void AppendStages(const std::vector<Stage>& stages, const std::vector<std::vector<Rect>>& features, int32_t first,
                  int32_t last, const CascadeRecipe& r, double size, std::vector<HaarFeature>& out) {
    // The stumps' response is the weighted rectangle sum over the window's standard deviation
    // times the area the cascade measures it on (the window less a one-pixel border); the
    // classifier's is the weighted sum of (sum - area x mean) over the deviation, the same for
    // the cascade's features, whose weighted areas add up to 0.
    constexpr double kNormArea = 18.0 * 18.0;
    // The face sits `raise` of the window above the centre where the shrunk face leaves room.
    const double up = std::min(r.raise * 20, (1 - size) * 10);
    const auto place = [&](int v) { return static_cast<int>(std::lround(10 + size * (v - 10))); };
    const auto placeY = [&](int v) { return static_cast<int>(std::lround(10 - up + size * (v - 10))); };
    for (int32_t k = first; k < last; ++k) {
        const Stage& stage = stages[static_cast<size_t>(k)];
        const double weight = r.scale * std::pow(r.growth, k - (r.stages - 1));
        double offset = -stage.threshold;
        for (const Stump& s : stage.stumps) offset += 0.5 * (s.left + s.right);
        out.push_back(Constant(weight * offset));
        for (const Stump& s : stage.stumps) {
            HaarFeature f = Filler();
            const std::vector<Rect>& rects = features[static_cast<size_t>(s.feature)];
            f.rectCount = static_cast<int32_t>(rects.size());
            for (size_t i = 0; i < rects.size(); ++i) {
                const Rect& q = rects[i];
                const int x0 = place(q.x), y0 = placeY(q.y);
                const int x1 = std::max(x0 + 1, place(q.x + q.w)), y1 = std::max(y0 + 1, placeY(q.y + q.h));
                f.rects[i] = {static_cast<uint8_t>(x0), static_cast<uint8_t>(y0), static_cast<uint8_t>(x1),
                              static_cast<uint8_t>(y1)};
                f.areas[i] = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
                // A smaller rectangle weighs more, so that each answers as the cascade's does.
                f.weights[i] = static_cast<float>(q.weight * q.w * q.h / f.areas[i] / kNormArea);
            }
            // Below the threshold the cascade takes the left leaf: the vote is half the leaves' gap.
            f.threshold = static_cast<float>(s.threshold);
            f.alpha = static_cast<float>(weight * 0.5 * (s.right - s.left));
            out.push_back(f);
        }
        while (static_cast<int>(out.size()) <= kFirstScoreCheck) out.push_back(Filler());
        out.back().rejectScore = 0;
    }
}

}  // namespace

std::unique_ptr<FaceClassifierTable> BuildCascadeClassifier(const CascadeRecipe& r, std::string& error) {
    std::vector<Stage> stages;
    std::vector<std::vector<Rect>> features;
    if (!ReadCascade(r.file, stages, features, error)) return nullptr;
    if (r.stages < 2 || r.stages > static_cast<int32_t>(stages.size())) {
        error = "cascade: " + r.file + " has " + std::to_string(stages.size()) + " stages";
        return nullptr;
    }

    // Levels 1 to 3 (9 features) hold the first stage, shared by every view; level 4's nodes 4
    // and 5 under it pass every window on, and their children, the upright views 8 to 11, each
    // hold the other stages with the face at one of the sizes, so that faces between the scan's
    // window sizes meet one of them. The views end in the vote that weighs each hit in the merge.
    std::vector<HaarFeature> prefix;
    // Slot 0: the eye band over the cheek band, kept as the table's first feature without a vote.
    HaarFeature known = Filler();
    known.rectCount = 2;
    known.rects[0] = {2, 3, 17, 7};
    known.rects[1] = {2, 11, 17, 15};
    known.areas[0] = known.areas[1] = 60;
    known.weights[0] = -0.026f;
    known.weights[1] = 0.0059f;
    known.threshold = 0;
    prefix.push_back(known);
    AppendStages(stages, features, 0, 1, r, 1.0, prefix);
    constexpr size_t kPrefixSlots = 2 + 4 + 3, kViewSlots = kLeafCapacity;
    std::vector<std::vector<HaarFeature>> views;
    for (double size : r.sizes) {
        std::vector<HaarFeature>& v = views.emplace_back(4, Filler());  // level 5's first four: no test
        AppendStages(stages, features, 1, r.stages, r, size, v);
        v.push_back(Constant(r.vote));
    }
    if (prefix.size() > kPrefixSlots || views.front().size() > kViewSlots) {
        error = "cascade: " + std::to_string(r.stages) + " stages need " + std::to_string(prefix.size()) + " and " +
                std::to_string(views.front().size()) + " features; the classifier holds " +
                std::to_string(kPrefixSlots) + " and " + std::to_string(kViewSlots);
        return nullptr;
    }
    const size_t leafUsed = views.front().size();
    prefix.resize(kPrefixSlots, Filler());
    const std::vector<HaarFeature> pass(4, Filler());

    auto table = std::make_unique<FaceClassifierTable>();
    std::memset(static_cast<void*>(table.get()), 0, sizeof *table);
    const auto fill = [leafUsed](auto* nodes, int count, int level,
                                 std::initializer_list<std::pair<int, const HaarFeature*>> used) {
        for (int n = 0; n < count; ++n) {
            auto& node = nodes[n];
            using Node = std::remove_reference_t<decltype(node)>;
            const HaarFeature* from = nullptr;
            for (const auto& u : used)
                if (u.first == n && u.second) from = u.second;
            node.featureCount = Node::kCapacity;
            if constexpr (Node::kCapacity == kLeafCapacity)
                node.featureCount = static_cast<uint32_t>(from ? leafUsed : 4);
            node.window = {0, 0, 20, 20};
            node.trailer = Trailer();
            for (int f = 0; f < Node::kCapacity; ++f) node.features[f] = Filler();
            if (from)
                std::copy(from, from + node.featureCount, node.features);
            else if (level == 2)
                node.features[0].rejectResponse = kAlways;
            else
                node.features[0].rejectScore = kAlways;
        }
    };
    fill(table->level1, 1, 1, {{0, prefix.data()}});
    fill(table->level2, 3, 2, {{1, prefix.data() + 2}});
    fill(table->level3, 5, 3, {{2, prefix.data() + 6}});
    fill(table->level4, 10, 4, {{4, pass.data()}, {5, pass.data()}});
    const auto view = [&](size_t i) { return i < views.size() ? views[i].data() : nullptr; };
    fill(table->level5, 20, 5, {{8, view(0)}, {9, view(1)}, {10, view(2)}, {11, view(3)}});
    return table;
}

}  // namespace vxm::data
