#include "engine/core/vxm_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace vxm {

bool NormalizeQuad(const VXMQuadrangle& quad, int32_t width, int32_t height, VXMQuadrangle* out) {
    for (const VXMPoint& c : quad.p)
        if (c.x < 0 || c.x > width || c.y < 0 || c.y > height) return false;
    const VXMPoint* p = quad.p;
    const int64_t d1 = std::llabs(static_cast<int64_t>(p[0].y) - p[1].y);
    const int64_t d2 = std::llabs(static_cast<int64_t>(p[0].y) - p[2].y);
    VXMQuadrangle q;
    if (d1 < d2) {
        // Given row by row.
        q = p[0].y < p[2].y ? quad : VXMQuadrangle{{p[3], p[2], p[1], p[0]}};
    } else {
        // Given column by column.
        q = p[0].x < p[2].x ? VXMQuadrangle{{p[1], p[3], p[0], p[2]}} : VXMQuadrangle{{p[2], p[0], p[3], p[1]}};
    }
    const VXMPoint &a = q.p[0], &b = q.p[1], &c = q.p[2], &d = q.p[3];
    if (!(a.x < b.x && a.y < c.y && c.x < d.x && b.y < d.y)) return false;
    if (out) *out = q;
    return true;
}

void ScaleQuad(VXMQuadrangle& quad, double xFactor, double yFactor) {
    for (VXMPoint& c : quad.p) {
        c.x = static_cast<int32_t>(c.x * xFactor);
        c.y = static_cast<int32_t>(c.y * yFactor);
    }
}

VXMPoint QuadCentre(const VXMQuadrangle& quad) {
    int32_t minX = quad.p[0].x, maxX = quad.p[0].x, minY = quad.p[0].y, maxY = quad.p[0].y;
    for (const VXMPoint& c : quad.p) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {static_cast<int32_t>((static_cast<int64_t>(minX) + maxX) / 2),
            static_cast<int32_t>((static_cast<int64_t>(minY) + maxY) / 2)};
}

bool EdgeSide(VXMPoint p, VXMPoint a, VXMPoint b) {
    // Wider words keep huge coordinates from overflowing; picture coordinates never come near.
    const int64_t dx = static_cast<int64_t>(b.x) - a.x;
    const int64_t dy = static_cast<int64_t>(b.y) - a.y;
    if (dx == 0) return a.y < b.y ? p.x < a.x : p.x >= a.x;
    if (dy == 0) return b.x <= a.x ? p.y < a.y : p.y >= a.y;
    const int64_t xe = a.x + (static_cast<int64_t>(p.y) - a.y) * dx / dy;
    const int64_t ye = a.y + (static_cast<int64_t>(p.x) - a.x) * dy / dx;
    if (b.y > a.y ? xe <= p.x : xe > p.x) return false;
    return b.x > a.x ? p.y >= ye : p.y < ye;
}

}  // namespace vxm
