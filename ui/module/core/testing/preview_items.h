// Items of the preview's dictionaries as the scan module sends them, for the module's tests.
#pragma once

#include <utility>

#include "platform/cf/value.h"

namespace uim::testing {

inline cf::Dictionary pointItem(double x, double y) {
    cf::Dictionary p;
    p.set("X", x);
    p.set("Y", y);
    return p;
}

// An area as the start settings and the film holders give one: origin and size.
inline cf::Dictionary rectItem(double x, double y, double w, double h) {
    cf::Dictionary r = pointItem(x, y);
    r.set("W", w);
    r.set("H", h);
    return r;
}

// A frame of its corners' bounds only.
inline cf::Dictionary boundsItem(double x0, double y0, double x1, double y1) {
    cf::Dictionary item;
    item.set("min", pointItem(x0, y0));
    item.set("max", pointItem(x1, y1));
    return item;
}

// An axis-aligned item: corners top left, top right, bottom right, bottom left, and its bounds.
inline cf::Dictionary cornersItem(double x0, double y0, double x1, double y1) {
    cf::Array points;
    for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) points.push_back(pointItem(x, y));
    cf::Dictionary item = boundsItem(x0, y0, x1, y1);
    item.set("points", points);
    return item;
}

}  // namespace uim::testing
