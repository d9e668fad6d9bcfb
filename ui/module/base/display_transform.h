// The transform that shows a picture turned by a quarter-turn multiple and mirrored, in a box of
// the picture's size: turned first, moved back into the box, then mirrored across it. The tabs'
// preview and the frame picker's thumbnails draw through it.
#pragma once

#include "platform/ui/geometry.h"

namespace uim {

inline ui::AffineTransform displayTransform(double degrees, bool mirror, double width, double height) {
    ui::AffineTransform t;
    if (mirror) t.setTransformStruct(ui::AffineTransformStruct{-1, 0, 0, 1, width, 0});
    double mx = 0, my = 0;
    if (degrees == 90)
        mx = width;
    else if (degrees == 180)
        mx = width, my = height;
    else if (degrees == 270)
        my = height;
    // Each step applies before the ones already there.
    t.translateXBy(mx, my);
    t.rotateByDegrees(degrees);
    return t;
}

}  // namespace uim
