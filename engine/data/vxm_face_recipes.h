// Generator recipes of the face detector's two tables (FORMAT.md, "Sources"): the skin colour
// counts from a widened skin region of the Cb/Cr plane, and the classifier fitted to facegen's
// drawn faces with a seeded selection of rectangle features.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/vxm_classifier.h"

namespace vxm::data {

struct SkinRecipe {
    double widen = 4.9;  // the skin quadrilateral scaled about its centre by this
    double yMin = 25, yMax = 250;
    double minChroma = 0;  // cells nearer gray than this (Cb/Cr distance from 0) are no skin
    int32_t peak = 11970;
};
std::vector<int32_t> BuildSkinColors(const SkinRecipe& recipe);

struct ClassifierRecipe {
    uint64_t seed = 47;
    int32_t positives = 360;    // drawn windows per view
    int32_t negatives = 5000;   // drawn windows without a face where the window wants one
    int32_t leafFeatures = 40;  // fitted features of each view, after the four of level 5's first pass
    double alpha = 2.5;         // every fitted vote is scaled by this
    int32_t pool = 400;         // random rectangle features offered to each node beside the drawn parts'
    int32_t miningRounds = 1;   // refits with the windows of faceless pictures the last fit took for faces
    int32_t miningPictures = 60;
    double gate = 0.04;    // share of a view's faces its last feature turns away
    double early = 0.003;  // share of the gate's faces each response rejection may turn away
    double loss = 0.001;   // the same for each score rejection
    double dark = 0;       // chance that a drawn face takes the darkest skin tone
};
// The whole stored table; level 1's first feature is the eye band over the cheek band.
std::unique_ptr<FaceClassifierTable> BuildFaceClassifier(const ClassifierRecipe& recipe);

}  // namespace vxm::data
