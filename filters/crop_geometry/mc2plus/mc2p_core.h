// The result checks of mc2plus_filter, for its slots, tests and fuzz target.
#pragma once

#include <cstdint>

#include "filters/crop_geometry/mc2plus/mc2plus_filter.h"

namespace mc2p {

// Sets the fixed thresholds (process-wide, under their own lock).
void initialize();
// Decides whether the crops of `result` are one document and, if so, rewrites it to the overall
// box alone. `image` describes the preview the search ran on (the 32-bit description).
void searchOnImage(const MC_IMAGE_INFO& image, const void* pixels, MC_SEARCH_RESULT& result);

}  // namespace mc2p
