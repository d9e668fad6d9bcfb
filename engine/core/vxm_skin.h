// Skin smoothing of regions: each skin pixel of a face or a caller's quadrangle is blended towards
// a mix of a smooth skin colour fitted to the region and the local mean colour, with a strength
// that falls off towards the region's edge and grows with the level (1..10).
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_image.h"

namespace vxm {

// The skin-hue window by saturation 0..255 (rotated hue, skin around 180).
struct VXMSkinHue {
    std::span<const int32_t> low, high;
    bool Passes(int32_t rotatedHue, int32_t saturation) const {
        const size_t s = static_cast<size_t>(saturation);
        return low[s] <= rotatedHue && rotatedHue <= high[s];
    }
};
// The window from the data file's bounds: 256 low bounds, then 256 high bounds. Raises 10 when
// the tables are missing or a low bound lies above its high bound.
VXMSkinHue SkinHueOf(VXMContext& context);

// A smooth colour over the region: per channel (H', S, V, R, G, B) a plane through the means of
// the region's left, right, top and bottom halves.
struct SkinColourModel {
    int32_t baseX[6] = {}, baseY[6] = {}, slopeX[6] = {}, slopeY[6] = {};
    int32_t size = 1, half = 1, cx = 0, cy = 0;
};

int32_t RotatedHue(int32_t hue);
double QuadAngle(const VXMQuadrangle& quad);
void BuildSkinColourModel(SkinColourModel& model, const VXMImage_sRAW8_8& picture, const VXMQuadrangle& quad,
                          const VXMSkinHue& hue);
struct VXMModelColour {
    int32_t c[3];
};
VXMModelColour ModelColourAt(const SkinColourModel& model, int32_t x, int32_t y);
VXMModelColour ModelHsvAt(const SkinColourModel& model, int32_t x, int32_t y);
bool IsModelSkin(const SkinColourModel& model, const VXMImage_sRAW8_8& picture, int32_t x, int32_t y,
                 const VXMSkinHue& hue);
// The region's strengths 0..255 into mask (of the picture's size), raising values only.
void BuildSkinMask(const VXMImage_sRAW8_8& picture, const VXMQuadrangle& quad, const SkinColourModel& model,
                   VXMImageY8& mask, const VXMSkinHue& hue);

// One region from source into destination; the local means are those of meansOf's channel
// integral images (IntegrateChannels), read row by row as the region needs them.
void SmoothSkinRegion(const VXMImage_sRAW8_8& source, const VXMQuadrangle& quad, uint32_t level,
                      VXMImage_sRAW8_8& destination, const VXMImage_sRAW8_8& meansOf, const VXMSkinHue& hue);
// Every valid region in order, later ones on the result of earlier ones. Raises 3 for a bad level
// or picture and 10 for an empty list.
void SmoothSkinRegions(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, VXMFaceArray& regions,
                       uint32_t level, const VXMSkinHue& hue);
void SmoothSkinQuad(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, const VXMQuadrangle& quad,
                    uint32_t level, const VXMSkinHue& hue);

}  // namespace vxm
