// Detail enhancement inside soft ellipses (job 12 around the faces, job 13 inside caller
// quadrangles) and monochrome toning (jobs 20 and 21), on the 8.8 host picture.
#pragma once

#include <cstdint>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_image.h"

namespace vxm {

// The sharpening scale of a level 1..10: 1 + (level - 1) x 14 / 9.
double DetailScale(uint32_t level);
// The window radius of an ellipse's sharpening: 1 below 2, at most 90.
int32_t DetailRadius(int32_t a, int32_t b, double scale);

// A face's ellipse: the halves a0, b0 of its top and left sides, and the semi-axes A (along the
// top side) and B (across it).
struct VXMFaceEllipse {
    int32_t a0, b0, a, b;
};
VXMFaceEllipse FaceEllipseOf(const VXMQuadrangle& face);

// Job 12's make step: one mask over the whole picture, each face's soft ellipse painted in by
// the larger value. Raises 3 for a missing argument or a level outside 1..10, 10 for no faces or
// when every face's ellipse is degenerate.
void MakeFaceDetailMask(const VXMImage_sRAW8_8* image, VXMFaceArray* faces, uint32_t level, VXMDetailRecord* record);
// Job 13's mask of one quadrangle (mode 0: the level's scale; mode 1: the level itself). Raises 3
// for a missing argument, a bad level or a quadrangle that is not one of the picture; 8 for a
// degenerate ellipse; 10 for an empty one or another mode.
void MakeRegionDetailMask(const VXMImage_sRAW8_8* image, const VXMQuadrangle* quad, uint32_t mode, uint32_t level,
                          VXMDetailRecord* record);
// Sharpens `destination` where the mask is set, reading `source` (the same size). Raises 3 for a
// missing argument, another size or a mask beyond the picture, 10 for a record not in use or
// without strength, 8 when the texture or window has no sample to measure with.
void ApplyDetailMask(const VXMImage_sRAW8_8* source, VXMImage_sRAW8_8* destination, const VXMDetailRecord* record);

// Gray (angle < 0) or toned at the hue angle (taken modulo 360) into `destination`.
void ApplyMonochrome(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, int32_t angle);

}  // namespace vxm
