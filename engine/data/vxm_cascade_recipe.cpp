#include "engine/data/vxm_cascade_recipe.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

namespace vxm::data {
namespace {

// The one path of the tree that carries the cascade: root, level 2's middle node (one child), its
// child, that child's first child, and the upright view 8 (tilt 0) under it. Every other node turns
// its hypothesis away at its first feature, so a window ends in view 8 or nowhere.
constexpr int kPathNode[5] = {0, 1, 2, 4, 8};
constexpr int kPathSlots = 2 + 4 + 3 + 4 + 387;
// Score rejections are read from level 2's third feature on (slot 4); level 1 and level 2's first
// two features reject only on a response.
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
        if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(c->name), name) == 0)
            return c;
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
    if (!n)
        return {};
    xmlChar* t = xmlNodeGetContent(n);
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return s;
}

// All numbers of an element's text; false when one is no number.
bool Numbers(xmlNode* n, std::vector<double>& out) {
    if (!n)
        return false;
    std::istringstream in(Text(n));
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (!end || *end != '\0' || !std::isfinite(v))
            return false;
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

// Fills every node: the path's slots in order, the others turning their hypothesis away.
template <class Node>
void FillLevel(Node* nodes, int count, int level, const std::vector<HaarFeature>& path, int& slot) {
    for (int n = 0; n < count; ++n) {
        Node& node = nodes[n];
        node.featureCount = Node::kCapacity;
        node.window = {0, 0, 20, 20};
        node.trailer = Trailer();
        for (int f = 0; f < Node::kCapacity; ++f)
            node.features[f] = Filler();
        if (n == kPathNode[level]) {
            for (int f = 0; f < Node::kCapacity; ++f)
                node.features[f] = path[static_cast<size_t>(slot + f)];
        } else if (level == 1) {
            node.features[0].rejectResponse = kAlways;
        } else {
            node.features[0].rejectScore = kAlways;
        }
    }
    slot += Node::kCapacity;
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
            rects.push_back({static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                             static_cast<int>(v[3]), v[4]});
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

}  // namespace

std::unique_ptr<FaceClassifierTable> BuildCascadeClassifier(const CascadeRecipe& r, std::string& error) {
    std::vector<Stage> stages;
    std::vector<std::vector<Rect>> features;
    if (!ReadCascade(r.file, stages, features, error))
        return nullptr;
    if (r.stages < 1 || r.stages > static_cast<int32_t>(stages.size())) {
        error = "cascade: " + r.file + " has " + std::to_string(stages.size()) + " stages";
        return nullptr;
    }

    // The stumps' response is the weighted rectangle sum over the window's standard deviation
    // times the area the cascade measures it on (the window less a one-pixel border); the
    // classifier's is the weighted sum of (sum - area x mean) over the deviation, the same for
    // the cascade's features, whose weighted areas add up to 0.
    constexpr double kNormArea = 18.0 * 18.0;
    std::vector<HaarFeature> path;
    // Slot 0: the eye band over the cheek band, kept as the table's first feature without a vote.
    HaarFeature known = Filler();
    known.rectCount = 2;
    known.rects[0] = {2, 3, 17, 7};
    known.rects[1] = {2, 11, 17, 15};
    known.areas[0] = known.areas[1] = 60;
    known.weights[0] = -0.026f;
    known.weights[1] = 0.0059f;
    known.threshold = 0;
    path.push_back(known);
    for (int32_t k = 0; k < r.stages; ++k) {
        const Stage& stage = stages[static_cast<size_t>(k)];
        const double weight = r.scale * std::pow(r.growth, k - (r.stages - 1));
        // The stage's mean leaf values less its threshold, as one vote before its stumps, so
        // that the stage passes where the running score stays at or above 0: a rejection at 0
        // means the same at every scale of the scan.
        double offset = -stage.threshold;
        for (const Stump& s : stage.stumps)
            offset += 0.5 * (s.left + s.right);
        path.push_back(Constant(weight * offset));
        for (const Stump& s : stage.stumps) {
            HaarFeature f = Filler();
            const std::vector<Rect>& rects = features[static_cast<size_t>(s.feature)];
            f.rectCount = static_cast<int32_t>(rects.size());
            for (size_t i = 0; i < rects.size(); ++i) {
                const Rect& q = rects[i];
                f.rects[i] = {static_cast<uint8_t>(q.x), static_cast<uint8_t>(q.y), static_cast<uint8_t>(q.x + q.w),
                              static_cast<uint8_t>(q.y + q.h)};
                f.areas[i] = static_cast<uint32_t>(q.w * q.h);
                f.weights[i] = static_cast<float>(q.weight / kNormArea);
            }
            // Below the threshold the cascade takes the left leaf: the vote is half the leaves' gap.
            f.threshold = static_cast<float>(s.threshold);
            f.alpha = static_cast<float>(weight * 0.5 * (s.right - s.left));
            path.push_back(f);
        }
        while (static_cast<int>(path.size()) <= kFirstScoreCheck)
            path.push_back(Filler());
        path.back().rejectScore = 0;
    }
    if (static_cast<int>(path.size()) > kPathSlots) {
        error = "cascade: " + std::to_string(r.stages) + " stages need " + std::to_string(path.size()) +
                " features; a path of the classifier holds " + std::to_string(kPathSlots);
        return nullptr;
    }
    path.resize(kPathSlots, Filler());

    auto table = std::make_unique<FaceClassifierTable>();
    std::memset(static_cast<void*>(table.get()), 0, sizeof *table);
    int slot = 0;
    FillLevel(table->level1, 1, 0, path, slot);
    FillLevel(table->level2, 3, 1, path, slot);
    FillLevel(table->level3, 5, 2, path, slot);
    FillLevel(table->level4, 10, 3, path, slot);
    FillLevel(table->level5, 20, 4, path, slot);
    return table;
}

}  // namespace vxm::data
