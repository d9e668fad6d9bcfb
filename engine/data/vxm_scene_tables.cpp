/*
 * Converts a prototype set to and from one flat run of int32 words. Both directions walk the same
 * field order, so a change to one needs the same change in the other. Only the decoder checks
 * values; the encoder writes what it is given.
 */
#include "engine/data/vxm_scene_tables.h"

#include <map>

namespace vxm::data {

bool DecodePrototypeSet(std::span<const int32_t> w, int32_t prototypes, int32_t features, int32_t classes,
                        RpxPrototypeSet& set) {
    // For 10 prototypes, 4 features and 2 classes this is 3 + 4 + 8 + 40 + 20 = 75 words. The size
    // is compared before any word is read, and the loops below rely on it instead of checking
    // bounds.
    const size_t need = 3 + 2 * static_cast<size_t>(classes) + 2 * static_cast<size_t>(features) +
                        static_cast<size_t>(prototypes) * features + 2 * static_cast<size_t>(prototypes);
    if (w.size() != need || w[0] != prototypes || w[1] != features || w[2] != classes) return false;
    RpxPrototypeSet s;
    s.prototypeCount = prototypes;
    s.featureCount = features;
    size_t at = 3;
    std::map<int32_t, int64_t> expected;
    int64_t total = 0;
    for (int32_t k = 0; k < classes; ++k, at += 2) {
        // The failed emplace catches a class listed twice.
        if (w[at + 1] < 0 || !expected.emplace(w[at], w[at + 1]).second) return false;
        s.classCounts.emplace_back(w[at], w[at + 1]);
        total += w[at + 1];
    }
    if (total != prototypes) return false;
    for (int32_t f = 0; f < features; ++f, at += 2) {
        s.statId.push_back(w[at]);
        s.kind.push_back(w[at + 1]);
    }
    for (int32_t i = 0; i < prototypes * features; ++i, ++at) {
        if (w[at] < 0 || w[at] > 100) return false;
        s.prototypes.push_back(static_cast<uint8_t>(w[at]));
    }
    for (int32_t i = 0; i < prototypes; ++i, ++at) {
        const auto it = expected.find(w[at]);
        // Counts down the places left in the class. As the counts add up to the prototype total,
        // never going below zero means every class is met exactly.
        if (it == expected.end() || --it->second < 0) return false;
        s.classes.push_back(w[at]);
    }
    for (int32_t i = 0; i < prototypes; ++i, ++at) {
        if (w[at] < 0 || w[at] > 100) return false;
        s.weights.push_back(static_cast<uint8_t>(w[at]));
    }
    // Assigned last, so a refused section leaves the caller's set unchanged.
    set = std::move(s);
    return true;
}

std::vector<int32_t> EncodePrototypeSet(const RpxPrototypeSet& s) {
    std::vector<int32_t> w = {s.prototypeCount, s.featureCount, static_cast<int32_t>(s.classCounts.size())};
    for (const auto& [c, n] : s.classCounts) w.insert(w.end(), {c, n});
    for (size_t f = 0; f < s.statId.size(); ++f) w.insert(w.end(), {s.statId[f], s.kind[f]});
    w.insert(w.end(), s.prototypes.begin(), s.prototypes.end());
    w.insert(w.end(), s.classes.begin(), s.classes.end());
    w.insert(w.end(), s.weights.begin(), s.weights.end());
    return w;
}

}  // namespace vxm::data
