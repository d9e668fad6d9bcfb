// Test support: binary PNM files (P5 grey, P6 RGB; 8-bit samples, or 16-bit ones stored
// big-endian) as the simulator and the harness write them, read back for comparisons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace ql_testing {

struct PnmImage {
    std::uint32_t width = 0, height = 0, channels = 0, bytesPerSample = 0;
    std::vector<std::uint8_t> data;  // rows of width x channels samples

    bool empty() const { return data.empty(); }
    std::uint32_t bytesPerPixel() const { return channels * bytesPerSample; }
    // Sample k of pixel (x, y); a grey image answers its one sample for every k.
    std::uint16_t at(std::uint32_t x, std::uint32_t y, std::uint32_t k) const {
        const std::size_t i = ((std::size_t{y} * width + x) * channels + (channels == 1 ? 0 : k)) * bytesPerSample;
        return bytesPerSample == 2 ? static_cast<std::uint16_t>(data[i] << 8 | data[i + 1]) : data[i];
    }
};

// The image, or an empty one when the file is missing, short or not such a PNM.
inline PnmImage readPnm(const std::string& path) {
    PnmImage p;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    std::uint32_t maxValue = 0;
    in >> magic >> p.width >> p.height >> maxValue;
    in.get();  // the one white-space byte before the samples
    if (!in || (magic != "P5" && magic != "P6") || maxValue == 0 || maxValue > 65535) return {};
    p.channels = magic == "P6" ? 3 : 1;
    p.bytesPerSample = maxValue > 255 ? 2 : 1;
    p.data.resize(std::size_t{p.width} * p.height * p.bytesPerPixel());
    in.read(reinterpret_cast<char*>(p.data.data()), static_cast<std::streamsize>(p.data.size()));
    return in ? p : PnmImage{};
}

}  // namespace ql_testing
