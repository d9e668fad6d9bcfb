// Quadrangle helpers: standard corner order, scaling, centre and the side of an edge.
#pragma once

#include "engine/core/vxm_records.h"

namespace vxm {

// True when every corner lies in 0..width x 0..height and the corners, brought into the standard
// order, form a proper quadrangle; the ordered corners then go to `out` when it is given.
bool NormalizeQuad(const VXMQuadrangle& quad, int32_t width, int32_t height, VXMQuadrangle* out);
void ScaleQuad(VXMQuadrangle& quad, double xFactor, double yFactor);
VXMPoint QuadCentre(const VXMQuadrangle& quad);
bool EdgeSide(VXMPoint p, VXMPoint a, VXMPoint b);

}  // namespace vxm
