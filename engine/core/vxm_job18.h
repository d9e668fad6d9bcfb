// Job 18: mask-guided smoothing and sharpening of the 8.8 photo. Flat parts are pulled toward a
// box-blurred copy and textured parts pushed away from it, both less where the dynamic-range
// mask says the neighbourhood is bright; in flat, not too bright parts neighbouring pixels of
// nearly equal colour are then exchanged by a fixed random table to break up banding.
#pragma once

#include <cstdint>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_image.h"

namespace vxm {

inline constexpr uint32_t kVXMJob18DefaultMode = 3972110;

// The strengths of a seven-digit mode (below 4: the default), each digit d as d x 255 / 9.
struct VXMJob18Params {
    int32_t a, b, c, d, e0, e1, p;
};
VXMJob18Params DecodeJob18Mode(uint32_t mode);

// Blend weights by edge value (t1: smoothing above 0, sharpening below) and by mask value (t2),
// and the exchange weights by edge value (t3) and mask value (t4).
struct VXMJob18Tables {
    int32_t t1[256], t2[256], t3[256], t4[256];
};
void MakeJob18Tables(const VXMJob18Params& params, VXMJob18Tables& tables);

// The local contrast of each pixel at least 3 from every edge; the border is 0, so nothing of
// what the picture's memory held before reaches the masks.
void MakeJob18EdgeImage(const VXMImageY8& gray, VXMImageY8& edge);

// The stage module: `copy` is the photo as it was, `photo` receives the result. Without a
// dynamic-range mask (or with unusable exchange offsets) the photo is restored and the job ends.
void ApplyJob18(const VXMImage_sRAW8_8& copy, VXMImage_sRAW8_8& photo, VXMContext& context);

}  // namespace vxm
