// The face classifier from a boosted cascade of rectangle stumps over a 20 x 20 window, read from
// its XML file (the stage and feature lists of the common cascade storage format): each stage's
// stumps become votes along the classifier's tree, with the stage's threshold as a score
// rejection at its last stump; up to four upright views take the face at the window's size and
// at smaller shares of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vxm_classifier.h"

namespace vxm::data {

struct CascadeRecipe {
    std::string file;     // the cascade's XML file
    int32_t stages = 22;  // stages taken from its start; they must fit one path (kLeafCapacity + 13 slots)
    double scale = 4;     // every stage vote and offset is multiplied by this
    double growth = 1;    // stage k's votes weigh growth^k: above 1 the later stages decide more
    std::vector<double> sizes = {1.0};  // each upright view's face, as a share of the window
    double raise = 0;  // a shrunk face sits this share of the window above its centre (at most its room)
    double vote = 0;   // a last vote of every window that passes all stages: each hit's weight in the merge
};

// The stored table, or null with `error` set (file missing or unreadable, not a stump cascade of
// a 20 x 20 window, tilted features, or more stages than a path holds).
std::unique_ptr<FaceClassifierTable> BuildCascadeClassifier(const CascadeRecipe& recipe, std::string& error);

}  // namespace vxm::data
