// Generator recipes of the scene tables (FORMAT.md, "Sources"): the classifier's prototype sets
// from per-class archetypes with seeded jitter, the cusp of the sRGB gamut per hue degree in the
// engine's YCbCr, and reference colours under six illuminants by a per-channel adaptation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/vxm_scene_tables.h"

namespace vxm::data {

struct PrototypeRecipe {
    int32_t prototypes = 0, features = 0;
    std::vector<std::pair<int32_t, int32_t>> selectors;               // (statistic id, value kind)
    std::vector<std::pair<int32_t, int32_t>> classCounts;             // (class, prototypes)
    std::vector<std::pair<int32_t, std::vector<double>>> archetypes;  // (class, vector), several a class
    std::vector<double> jitter;                                       // per feature, half width
    std::vector<uint8_t> first;                                       // the set's first prototype
    int32_t firstClass = 0;
    int32_t fullWeights = 0;  // prototypes of weight 100 (the first among them); the rest 47 to 99
    uint64_t seed = 1;
};
// False with a message when the counts, archetypes or selectors do not fit together.
bool BuildPrototypeSet(const PrototypeRecipe& recipe, RpxPrototypeSet& set, std::string& error);

// The cusp of each whole hue degree 0..360 (360 repeats 0): the chroma and Y of the most
// saturated colour of the RGB cube in the engine's BT.601 YCbCr.
struct Cusp {
    double chroma, lightness;
};
std::vector<Cusp> ComputeCusps();

struct ReferencePin {
    int32_t row, kelvin;
    double rgb[3];
};
struct ReferenceRecipe {
    int32_t rows = 0;
    bool skin = false;  // skin-like base colours, else neutral ones
    std::vector<ReferencePin> pins;
    int32_t trailingZeros = 0;
    uint64_t seed = 1;
};
// rows x 6 illuminants (3000 to 8000 K) x RGB.
bool BuildReferenceTable(const ReferenceRecipe& recipe, std::vector<double>& out, std::string& error);

}  // namespace vxm::data
