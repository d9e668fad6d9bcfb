// The control block of the fake auto-crop (ACROP) and tone-curve (TONVEL) plug-ins of
// FakeFilters.plugin. Tests reach it with fake_crop_tone::control() (fake_crop_tone_access.h); every
// member is guarded by `lock`.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "filters/crop_geometry/acrop/acrop_filter.h"
#include "filters/tone_colour/tonvel/tonvel_filter.h"
#include "scan_module/adapters/testing/fake_filters_control.h"

namespace fake_crop_tone {

inline constexpr char kControlSymbol[] = "FakeCropToneControlBlock";
inline constexpr fake_filters::Kind kACROP = {
    "ACROP", "D28F30E8-80DD-46B1-9069-E46FD6D48BC5", {kACROPInterfaceID.data()}};
inline constexpr fake_filters::Kind kTONVEL = {
    "TONVEL", "E912D837-312D-4B96-A6A0-DA46AB3F2C84", {kTONVELInterfaceID.data()}};

struct Control {
    std::mutex lock;

    // ---- recorded ----
    // ACROP 3: {lineBytes, width, height, left, top, right, bottom} and the image (first 64 KiB).
    // TONVEL 3: {} and the parameter record and the knee record; TONVEL 4: {range, count, size} and
    // the points.
    std::vector<fake_filters::Call> calls;

    // ---- scripted ----
    // Results an operation answers instead of 0, by (kind, op).
    std::map<std::pair<std::string, int>, std::deque<std::int32_t>> results;
    // ACROP: the frame it narrows to (left, top, right, bottom); unset leaves the frame.
    bool narrow = false;
    std::array<std::int32_t, 4> frame{};

    void reset() {
        std::lock_guard<std::mutex> g(lock);
        calls.clear();
        results.clear();
        narrow = false;
        frame = {};
    }
    std::vector<fake_filters::Call> log(const std::string& kind, int op) {
        std::lock_guard<std::mutex> g(lock);
        std::vector<fake_filters::Call> out;
        for (const auto& c : calls)
            if (c.kind == kind && c.op == op) out.push_back(c);
        return out;
    }
};

// The fake tone curve: Calc_Tone_Table_Gamma draws straight lines between the points (before the
// first point and after the last the curve is flat), entry i standing for input i * (range - 1) /
// (size - 1) and the output scaled by (size - 1) / (range - 1).
inline std::uint32_t curveEntry(const std::vector<TonePoint>& points, std::uint32_t range, std::uint32_t size,
                                std::uint32_t i) {
    if (points.empty() || range < 2 || size < 2) return 0;
    const double t = static_cast<double>(i) * (range - 1) / (size - 1);
    double y = points.front().y;
    if (t >= points.back().x) {
        y = points.back().y;
    } else {
        for (std::size_t k = 1; k < points.size(); ++k) {
            const TonePoint& a = points[k - 1];
            const TonePoint& b = points[k];
            if (t < a.x || t > b.x) continue;
            y = b.x == a.x ? b.y : a.y + (t - a.x) * (static_cast<double>(b.y) - a.y) / (b.x - a.x);
            break;
        }
    }
    return static_cast<std::uint32_t>(y * (size - 1) / (range - 1) + 0.5);
}

// The fake MakeToneCurve: output channel c (1 red, 2 green, 3 blue) of entry i is the channel's input
// curve (or i where that column is all zero), moved by 256 per step of the master and channel
// brightness from 128 and by 128 per step of their contrast, clamped to 0..size - 1.
inline std::uint32_t toneEntry(std::uint32_t base, const ToneCurveParam& p, int c) {
    const std::int64_t shift = 256 * (std::int64_t{p.brightness[0]} - 128 + p.brightness[c] - 128) +
                               128 * (std::int64_t{p.contrast[0]} - 128 + p.contrast[c] - 128);
    const std::int64_t top = p.size ? std::int64_t{p.size} - 1 : 0;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t{base} + shift, 0, top));
}

}  // namespace fake_crop_tone
