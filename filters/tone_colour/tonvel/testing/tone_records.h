// Tone-curve records for the tests: the neutral record, the identity user table and random valid
// records (every value in the ranges the callers keep).
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "filters/tone_colour/tonvel/tonvel_filter.h"

namespace tonvel_testing {

// Every step neutral: black 0, mid N/2, white M, equal greys, bytes 128, gammas 1.0.
inline ToneCurveParam neutral(std::uint32_t n) {
    ToneCurveParam p{};
    p.size = n;
    p.outputRange = n;
    p.order = 0;
    for (int c = 0; c < 4; ++c) {
        p.black[c] = 0;
        p.mid[c] = n / 2;
        p.white[c] = n - 1;
        p.gray[c] = 128 * 257;
        p.brightness[c] = p.contrast[c] = p.balance[c] = 128;
        p.gamma[c] = 1.0f;
    }
    return p;
}

// The knee every caller passes: two points at 0, inactive.
inline KunekuneData standardKnee() {
    KunekuneData k{};
    k.count = 2;
    return k;
}

inline std::vector<ToneCurveEntry> identityCurves(std::uint32_t n) {
    std::vector<ToneCurveEntry> c(n);
    for (std::uint32_t i = 0; i < n; ++i) c[i] = ToneCurveEntry{i, i, i, i};
    return c;
}

// A random record whose values lie where the callers keep them, with a random rising user table of
// n entries in `curves`.
inline ToneCurveParam randomRecord(std::mt19937& rng, std::uint32_t n, std::vector<ToneCurveEntry>& curves) {
    const std::uint32_t m = n - 1;
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
    };
    ToneCurveParam p = neutral(n);
    p.order = static_cast<std::uint8_t>(pick(0, 1));
    p.outputRange = pick(0, 1) ? n : pick(2, n);
    for (int c = 0; c < 4; ++c) {
        if (pick(0, 1)) {
            p.black[c] = pick(0, m / 3);
            p.white[c] = pick(2 * m / 3, m);
            p.mid[c] = pick(p.black[c] + 1, p.white[c] - 1);
        }
        p.gray[c] = pick(0, 3) ? pick(1, m) : 0;
        p.brightness[c] = static_cast<std::uint8_t>(pick(0, 255));
        p.contrast[c] = static_cast<std::uint8_t>(pick(0, 255));
        p.balance[c] = static_cast<std::uint8_t>(pick(0, 255));
        p.gamma[c] = pick(0, 3) ? std::uniform_real_distribution<float>(0.2f, 5.0f)(rng) : 1.0f;
    }
    curves.assign(n, ToneCurveEntry{});
    std::uint32_t level[4] = {};
    for (std::uint32_t i = 0; i < n; ++i) {
        for (auto& l : level) l = std::min(m, l + pick(0, 2));
        curves[i] = ToneCurveEntry{level[0], level[1], level[2], level[3]};
    }
    return p;
}

}  // namespace tonvel_testing
