#include "engine/data/vxm_face_tables.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace vxm::data {
namespace {

// One walk over the fields, shared by the encoder and the decoder: `word` sees each 32-bit field
// and `rect` each rectangle's four bytes, with its offset in the section. A leaf's feature count is
// seen before its features, so the decoder knows how many follow. Answers the section's length.
template <class Table, class Word, class Rect>
size_t Walk(Table& table, Word&& word, Rect&& rect) {
    const auto node = [&](auto& n, size_t at) {
        using Node = std::remove_cvref_t<decltype(n)>;
        word(at + offsetof(Node, featureCount), n.featureCount);
        int32_t used = Node::kCapacity;
        if constexpr (Node::kCapacity == kLeafCapacity) used = LeafFeatures(n);
        const size_t features = at + offsetof(Node, features);
        for (int f = 0; f < used; ++f) {
            auto& h = n.features[f];
            const size_t base = features + sizeof(HaarFeature) * static_cast<size_t>(f);
            for (int r = 0; r < 5; ++r) {
                rect(base + offsetof(HaarFeature, rects) + 4 * static_cast<size_t>(r), h.rects[r]);
                word(base + offsetof(HaarFeature, areas) + 4 * static_cast<size_t>(r), h.areas[r]);
                word(base + offsetof(HaarFeature, weights) + 4 * static_cast<size_t>(r), h.weights[r]);
            }
            word(base + offsetof(HaarFeature, rectCount), h.rectCount);
            word(base + offsetof(HaarFeature, alpha), h.alpha);
            word(base + offsetof(HaarFeature, threshold), h.threshold);
            word(base + offsetof(HaarFeature, rejectResponse), h.rejectResponse);
            word(base + offsetof(HaarFeature, rejectScore), h.rejectScore);
            word(base + offsetof(HaarFeature, unused), h.unused);
        }
        // The window and trailer follow the features in use.
        const size_t tail = features + sizeof(HaarFeature) * static_cast<size_t>(used);
        rect(tail, n.window);
        auto& t = n.trailer;
        const size_t tb = tail + 4;
        word(tb + offsetof(NodeTrailer, finalThreshold), t.finalThreshold);
        word(tb + offsetof(NodeTrailer, earlyRejectEnd), t.earlyRejectEnd);
        word(tb + offsetof(NodeTrailer, scoreRejectStart), t.scoreRejectStart);
        word(tb + offsetof(NodeTrailer, minVariance), t.minVariance);
        word(tb + offsetof(NodeTrailer, windowWidth), t.windowWidth);
        word(tb + offsetof(NodeTrailer, windowHeight), t.windowHeight);
        word(tb + offsetof(NodeTrailer, unread6), t.unread6);
        word(tb + offsetof(NodeTrailer, varBoxWidth), t.varBoxWidth);
        word(tb + offsetof(NodeTrailer, varBoxHeight), t.varBoxHeight);
        for (int i = 0; i < 5; ++i) word(tb + offsetof(NodeTrailer, unread) + 4 * static_cast<size_t>(i), t.unread[i]);
        return tb + sizeof(NodeTrailer);
    };
    static_assert(offsetof(Level1Node, window) == offsetof(Level1Node, features) + sizeof(HaarFeature) * 2);
    for (int i = 0; i < 1; ++i) node(table.level1[i], kStoredLevelOffsets[0] + sizeof(Level1Node) * i);
    for (int i = 0; i < 3; ++i) node(table.level2[i], kStoredLevelOffsets[1] + sizeof(Level2Node) * i);
    for (int i = 0; i < 5; ++i) node(table.level3[i], kStoredLevelOffsets[2] + sizeof(Level3Node) * i);
    for (int i = 0; i < 10; ++i) node(table.level4[i], kStoredLevelOffsets[3] + sizeof(Level4Node) * i);
    size_t at = kStoredLevelOffsets[4];
    for (int i = 0; i < 20; ++i) at = node(table.level5[i], at);
    return at;
}

uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

template <class T>
uint32_t Bits(T v) {
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<uint32_t>(v);
    else
        return static_cast<uint32_t>(v);
}

template <class T>
T FromBits(uint32_t v) {
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<float>(v);
    else
        return static_cast<T>(v);
}

bool RectInWindow(const HaarRect& r) { return r.x0 < r.x1 && r.y0 < r.y1 && r.x1 <= 20 && r.y1 <= 20; }

template <class Node>
bool NodeIsSound(const Node& n) {
    int32_t used = Node::kCapacity;
    if constexpr (Node::kCapacity == kLeafCapacity) {
        if (n.featureCount < 4 || n.featureCount > static_cast<uint32_t>(kLeafCapacity)) return false;
        used = LeafFeatures(n);
    } else if (n.featureCount != static_cast<uint32_t>(Node::kCapacity)) {
        return false;
    }
    for (int32_t i = 0; i < used; ++i) {
        const HaarFeature& f = n.features[i];
        if (f.rectCount < 1 || f.rectCount > 5) return false;
        for (int r = 0; r < 5; ++r) {
            const HaarRect& q = f.rects[r];
            if (r < f.rectCount ? !RectInWindow(q) : (q.x0 > 20 || q.y0 > 20 || q.x1 > 20 || q.y1 > 20)) return false;
            if (!std::isfinite(f.weights[r])) return false;
        }
        if (!std::isfinite(f.alpha) || !std::isfinite(f.threshold) || !std::isfinite(f.rejectResponse) ||
            !std::isfinite(f.rejectScore))
            return false;
    }
    const HaarRect& w = n.window;
    if (w.x0 != 0 || w.y0 != 0 || w.x1 != 20 || w.y1 != 20) return false;
    const NodeTrailer& t = n.trailer;
    if (!std::isfinite(t.finalThreshold) || !std::isfinite(t.minVariance) || t.minVariance < 0) return false;
    // What the scan reads: the switch points, the base window and the variance box.
    return t.earlyRejectEnd == 3 && t.scoreRejectStart == 4 && t.windowWidth == 20 && t.windowHeight == 20 &&
           t.varBoxWidth == 16 && t.varBoxHeight == 16;
}

}  // namespace

std::vector<uint8_t> EncodeClassifier(const FaceClassifierTable& table) {
    std::vector<uint8_t> out(Walk(
                                 table, [](size_t, const auto&) {}, [](size_t, const HaarRect&) {}),
                             0);
    Walk(
        table,
        [&](size_t at, const auto& v) {
            const uint32_t b = Bits(v);
            for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(b >> (8 * i));
        },
        [&](size_t at, const HaarRect& r) {
            out[at] = r.x0, out[at + 1] = r.y0, out[at + 2] = r.x1, out[at + 3] = r.y1;
        });
    return out;
}

bool DecodeClassifier(std::span<const uint8_t> bytes, FaceClassifierTable& table) {
    if (bytes.size() < kStoredLevelOffsets[4] || bytes.size() > kMostClassifierBytes) return false;
    std::memset(static_cast<void*>(&table), 0, sizeof table);
    // A field past the section's end reads 0 and makes it unsound (the leaves' counts decide
    // where the later fields lie).
    bool inside = true;
    const size_t length = Walk(
        table,
        [&](size_t at, auto& v) {
            const bool fits = at + 4 <= bytes.size();
            inside = inside && fits;
            v = FromBits<std::remove_reference_t<decltype(v)>>(fits ? Get32(bytes.data() + at) : 0);
        },
        [&](size_t at, HaarRect& r) {
            const bool fits = at + 4 <= bytes.size();
            inside = inside && fits;
            r = fits ? HaarRect{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]} : HaarRect{0, 0, 0, 0};
        });
    bool sound = inside && length == bytes.size();
    for (const auto& n : table.level1) sound = sound && NodeIsSound(n);
    for (const auto& n : table.level2) sound = sound && NodeIsSound(n);
    for (const auto& n : table.level3) sound = sound && NodeIsSound(n);
    for (const auto& n : table.level4) sound = sound && NodeIsSound(n);
    for (const auto& n : table.level5) sound = sound && NodeIsSound(n);
    return sound;
}

}  // namespace vxm::data
