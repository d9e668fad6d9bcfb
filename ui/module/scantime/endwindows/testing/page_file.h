// Page files as the data source writes them for the scan-result window: small RGB TIFFs with a
// gradient, made in the test.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/image_file.h"

namespace endwin::testing {

inline std::vector<std::uint8_t> pageBytes(int w, int h) {
    ui::BitmapImageRep rep(w, h, 8, 3, false);
    std::uint8_t* p = rep.bitmapData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (h > 1 ? h - 1 : 1));
            p[2] = 128;
        }
    return ui::encodeTIFF(rep, ui::TiffCompression::LZW);
}

inline void writePageFile(const std::string& path, int w = 40, int h = 60) {
    const auto bytes = pageBytes(w, h);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace endwin::testing
