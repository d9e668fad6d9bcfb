// Test support of the book-shadow plug-in: the light of a generated book page's columns or lines,
// to tell how flat a corrected page came out.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/scene/book_page.h"

namespace ruze_testing {

inline std::uint32_t sampleAt(const sim::scene::BookPage& p, const std::vector<std::uint8_t>& px, int x, int y, int c) {
    const std::size_t at = std::size_t(y) * p.lineBytes + (std::size_t(x) * p.samples + c) * (p.bits / 8);
    if (p.bits == 8) return px[at];
    std::uint16_t v;
    std::memcpy(&v, &px[at], 2);
    return v;
}

// The mean linear light of every column (way 2) or line (way 3) of the page's pixels `px`.
inline std::vector<double> means(const sim::scene::BookPage& p, const std::vector<std::uint8_t>& px, int way) {
    std::vector<double> linear(p.bits == 8 ? 256 : 65536);
    for (std::size_t v = 0; v < linear.size(); ++v) linear[v] = p.linearOf(static_cast<std::uint32_t>(v));
    const int n = way == 2 ? p.width : p.height;
    std::vector<double> sum(static_cast<std::size_t>(n), 0.0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < p.samples; ++c) sum[std::size_t(way == 2 ? x : y)] += linear[sampleAt(p, px, x, y, c)];
    const double across = double(way == 2 ? p.height : p.width) * p.samples;
    for (double& v : sum) v /= across;
    return sum;
}

struct Flatness {
    int checked = 0, off = 0;
    double worst = 1;
};
// Positions whose shaded light lies at least 20 % below the unshaded page, and how many of them the
// corrected page `fixed` leaves more than `tolerance` away from it.
inline Flatness flatness(const sim::scene::BookPage& p, const std::vector<std::uint8_t>& fixed, int way,
                         double tolerance) {
    const std::vector<double> plain = means(p, p.reference, way), shaded = means(p, p.pixels, way),
                              after = means(p, fixed, way);
    Flatness f;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (shaded[i] > plain[i] * 0.8) continue;
        ++f.checked;
        const double ratio = after[i] / plain[i];
        if (std::abs(ratio - 1) > std::abs(f.worst - 1)) f.worst = ratio;
        if (std::abs(ratio - 1) > tolerance) ++f.off;
    }
    return f;
}

// A slanted book's worst deviation, along the gutter, of the corrected local mean from the unshaded
// page: per block of 8 lines (way 2) or columns (way 3), the mean light over the gutter's own positions.
inline double gutterDeviation(const sim::scene::BookPage& p, const std::vector<std::uint8_t>& fixed) {
    const bool upright = p.way == 2;
    const int across = upright ? p.height : p.width, block = 8;
    std::vector<double> linear(p.bits == 8 ? 256 : 65536);
    for (std::size_t v = 0; v < linear.size(); ++v) linear[v] = p.linearOf(static_cast<std::uint32_t>(v));
    double worst = 0;
    for (int j0 = 0; j0 + block <= across; j0 += block) {
        double plain = 0, after = 0;
        for (int j = j0; j < j0 + block; ++j) {
            const int c = static_cast<int>(std::lround(p.gutterCentre + p.shift[std::size_t(j)]));
            for (int i = c - 4; i <= c + 4; ++i) {
                const int x = upright ? i : j, y = upright ? j : i;
                if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
                for (int k = 0; k < p.samples; ++k) {
                    plain += linear[sampleAt(p, p.reference, x, y, k)];
                    after += linear[sampleAt(p, fixed, x, y, k)];
                }
            }
        }
        worst = std::max(worst, std::abs(after / plain - 1));
    }
    return worst;
}

}  // namespace ruze_testing
