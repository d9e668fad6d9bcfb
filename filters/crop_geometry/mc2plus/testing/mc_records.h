// Multi-crop result records from geometry in mm, as the search would report it at a resolution.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "filters/crop_geometry/multicrop/multicrop_filter.h"

namespace mc_records {

inline std::int32_t px(double mm, int dpi) { return static_cast<std::int32_t>(std::lround(mm / 25.4 * dpi)); }

// A crop of w x h mm whose top-left corner lies at (x, y) mm before it turns by `deg` (clockwise,
// y down) about its centre.
inline MCINFO crop(double x, double y, double w, double h, double deg, int dpi, std::uint32_t flag = 0) {
    const double cx = x + w / 2, cy = y + h / 2, a = deg * 3.14159265358979323846 / 180;
    const double corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    MCINFO e{};
    e.min = {INT32_MAX, INT32_MAX};
    e.max = {INT32_MIN, INT32_MIN};
    for (int k = 0; k < 4; ++k) {
        const double dx = corners[k][0] - cx, dy = corners[k][1] - cy;
        const MCPoint p{px(cx + dx * std::cos(a) - dy * std::sin(a), dpi),
                        px(cy + dx * std::sin(a) + dy * std::cos(a), dpi)};
        e.p[k] = p;
        e.min = {std::min(e.min.x, p.x), std::min(e.min.y, p.y)};
        e.max = {std::max(e.max.x, p.x), std::max(e.max.y, p.y)};
    }
    e.flag = flag;
    e.resolution = static_cast<std::uint32_t>(dpi);
    return e;
}

// An upright box from (x0, y0) to (x1, y1) mm, as the overall box is reported.
inline MCINFO box(double x0, double y0, double x1, double y1, int dpi) {
    MCINFO e = crop(x0, y0, x1 - x0, y1 - y0, 0, dpi);
    e.flag = 0;
    return e;
}

// The result: the overall box (`all`, or the crops' upright bounds when null) and the crops.
inline MC_SEARCH_RESULT result(std::initializer_list<MCINFO> crops, const MCINFO* all = nullptr) {
    MC_SEARCH_RESULT r{};
    MCINFO overall{};
    if (all) {
        overall = *all;
    } else {
        overall.min = {INT32_MAX, INT32_MAX};
        overall.max = {INT32_MIN, INT32_MIN};
        for (const MCINFO& c : crops) {
            overall.min = {std::min(overall.min.x, c.min.x), std::min(overall.min.y, c.min.y)};
            overall.max = {std::max(overall.max.x, c.max.x), std::max(overall.max.y, c.max.y)};
            overall.resolution = c.resolution;
        }
        overall.p[0] = overall.min;
        overall.p[1] = {overall.max.x, overall.min.y};
        overall.p[2] = overall.max;
        overall.p[3] = {overall.min.x, overall.max.y};
    }
    r.entry[0] = overall;
    int n = 1;
    for (const MCINFO& c : crops) r.entry[n++] = c;
    r.count = static_cast<std::uint16_t>(n);
    return r;
}

}  // namespace mc_records
