// A generated page for the platen: a sheet of paper with two printed pictures and lines of print,
// written as a PNM the simulator lays on the platen from its origin ("document=FILE,DPI").
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/sim_scene_page.h"

namespace printed_page {

inline constexpr int kDpi = 100;
// The sheet on the platen, inches.
inline constexpr double kLeft = 0.5, kTop = 0.5, kWidth = 7.0, kHeight = 9.6;

struct Rect {
    double left, top, right, bottom;  // inches
};
inline constexpr Rect kSheet{kLeft, kTop, kLeft + kWidth, kTop + kHeight};
inline constexpr Rect kPictures[] = {{1.2, 1.4, 4.2, 3.6}, {3.6, 5.2, 6.8, 7.6}};

// Writes the platen-sized page; false when the file cannot be written.
inline bool write(const std::string& path) {
    const int w = static_cast<int>(sim::kPlatenWidthInches * kDpi),
              h = static_cast<int>(sim::kPlatenHeightInches * kDpi);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3, 250);
    auto inside = [](const Rect& r, double x, double y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double xi = (x + 0.5) / kDpi, yi = (y + 0.5) / kDpi;
            if (!inside(kSheet, xi, yi)) continue;
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = 236, p[1] = 232, p[2] = 222;  // the paper
            for (std::size_t k = 0; k < std::size(kPictures); ++k)
                if (inside(kPictures[k], xi, yi)) {
                    p[0] = static_cast<std::uint8_t>(40 + (x * 3 + k * 70) % 120);
                    p[1] = static_cast<std::uint8_t>(60 + (y * 2) % 110);
                    p[2] = static_cast<std::uint8_t>(90 + ((x + y) % 90));
                }
            // Lines of print between and below the pictures: 0.08 in high, 0.2 in apart.
            const bool textBlock =
                (xi > 1.2 && xi < 6.8 && yi > 3.9 && yi < 5.0) || (xi > 1.2 && xi < 6.8 && yi > 7.9 && yi < 9.6);
            if (textBlock && std::fmod(yi, 0.2) < 0.08 && std::fmod(xi, 0.5) < 0.42) p[0] = p[1] = p[2] = 30;
        }
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return static_cast<bool>(out);
}

}  // namespace printed_page
