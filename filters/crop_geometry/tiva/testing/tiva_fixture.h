// The film dust removal's test fixtures: "FTPPSB  " sources and containers, film strips with
// specks and a scratch beside their clean references, and a driver that streams an image a line
// per call through the plug-in's execute.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "filters/common/ipp_source.h"
#include "filters/crop_geometry/tiva/tiva_filter.h"
#include "filters/crop_geometry/tiva/tiva_param.h"
#include "filters/crop_geometry/tiva/tiva_source.h"
#include "filters/crop_geometry/tiva/tiva_stream.h"
#include "platform/cf/value.h"

namespace tiva_testing {

inline constexpr char kKey[] = "SIM-CCD2        ";  // blank-padded, as the scan module sends it
inline constexpr std::int32_t kDpi = 1200;
inline constexpr std::uint16_t kMode1Type = 0x1000, kMode2Type = 0x2000, kMode0Type = 0x0000;

inline cf::Array bytesOf(std::initializer_list<int> v) {
    cf::Array a;
    for (int x : v) a.push_back(cf::Value(x));
    return a;
}

struct Mode1 {
    int resolution = kDpi, level = 1, nearD = 1, farD = 2, edge = 90, step = 24, percent = 50, radius = 25,
        threshold = 20;
};
struct Mode2 {
    int resolution = kDpi, level = 1, radius = 25;
    int bright[4] = {40, 30, 20, 50};
    int dark[4] = {40, 30, 20, 50};
};

inline cf::Dictionary mode1Entry(const Mode1& m) {
    cf::Dictionary d;
    d.set("Resolution", m.resolution);
    d.set("Level", m.level);
    d.set("Near", m.nearD);
    d.set("Far", m.farD);
    d.set("EdgeThreshold", m.edge);
    d.set("ClusterStep", cf::Value(bytesOf({m.step, m.step, m.step})));
    d.set("ClusterPercent", m.percent);
    d.set("MedianRadius", m.radius);
    d.set("MedianThreshold", m.threshold);
    return d;
}

inline cf::Dictionary mode2Entry(const Mode2& m) {
    cf::Dictionary d;
    d.set("Resolution", m.resolution);
    d.set("Level", m.level);
    d.set("SpotRadius", m.radius);
    d.set("Bright", cf::Value(bytesOf({m.bright[0], m.bright[1], m.bright[2], m.bright[3]})));
    d.set("Dark", cf::Value(bytesOf({m.dark[0], m.dark[1], m.dark[2], m.dark[3]})));
    return d;
}

// A sub-block source: resolutions 600 and kDpi, the five document groups, one entry per mode.
inline cf::Dictionary source(const Mode1& m1 = {}, const Mode2& m2 = {}, const char* gamma = "10/10") {
    cf::Dictionary d;
    d.set("Tag", std::string(kTivaSubBlockTag));
    d.set("Resolutions", cf::Value(bytesOf({600, kDpi})));
    cf::Array types;
    for (auto [group, mode] : {std::pair{0x0000, 0}, {0xF000, 0}, {0x1000, 1}, {0x3000, 1}, {0x2000, 2}}) {
        cf::Dictionary t;
        t.set("Group", group);
        t.set("Mode", mode);
        types.push_back(cf::Value(t));
    }
    d.set("DocumentTypes", cf::Value(types));
    d.set("ClusterGamma", gamma);
    cf::Array a1, a2;
    a1.push_back(cf::Value(mode1Entry(m1)));
    a2.push_back(cf::Value(mode2Entry(m2)));
    d.set("Mode1", cf::Value(a1));
    d.set("Mode2", cf::Value(a2));
    return d;
}

inline std::vector<std::uint8_t> subBlock(const cf::Dictionary& d) {
    std::vector<std::uint8_t> b;
    std::string error;
    if (!tiva::encodeParameterBlock(d, b, error)) return {};
    return b;
}

inline ipp::Source containerSource(const std::vector<std::uint8_t>& sub, const char* key = kKey) {
    ipp::Source s;
    ipp::Module m;
    m.id = kTivaModuleId;
    ipp::Product p;
    std::memcpy(p.key.data(), key, std::min<std::size_t>(std::strlen(key), 16));
    p.subBlock = sub;
    m.products.push_back(p);
    s.modules.push_back(m);
    return s;
}

inline std::vector<std::uint8_t> container(const cf::Dictionary& d = source()) {
    return ipp::build(containerSource(subBlock(d)));
}

// A film strip: a gradient per channel with light grain, and the same strip with dark and bright
// specks and a scratch; `defect` marks the damaged pixels.
struct Strip {
    int width = 0, height = 0, bitsPerPixel = 24;
    std::size_t lineBytes = 0;
    std::vector<std::uint8_t> clean, damaged;
    std::vector<bool> defect;
    int channels() const { return bitsPerPixel == 8 || bitsPerPixel == 16 ? 1 : 3; }
    bool sixteen() const { return bitsPerPixel == 16 || bitsPerPixel == 48; }
    // The sample as an 8-bit level (16-bit samples divided by 257).
    double level(const std::vector<std::uint8_t>& img, int x, int y, int ch) const {
        const std::uint8_t* p = img.data() + std::size_t(y) * lineBytes;
        if (!sixteen()) return p[x * channels() + ch];
        std::uint16_t s;
        std::memcpy(&s, p + 2 * (x * channels() + ch), 2);
        return s / 257.0;
    }
};

inline Strip filmStrip(int bitsPerPixel, int width = 160, int height = 96) {
    Strip s;
    s.width = width, s.height = height, s.bitsPerPixel = bitsPerPixel;
    const int c = s.channels();
    const int bytes = s.sixteen() ? 2 : 1;
    s.lineBytes = std::size_t(width) * c * bytes;
    s.clean.assign(s.lineBytes * height, 0);
    s.defect.assign(std::size_t(width) * height, false);
    auto put = [&](std::vector<std::uint8_t>& img, int x, int y, int ch, double level) {
        level = std::clamp(level, 0.0, 255.0);
        std::uint8_t* p = img.data() + std::size_t(y) * s.lineBytes;
        if (bytes == 1) {
            p[x * c + ch] = static_cast<std::uint8_t>(std::lround(level));
        } else {
            const auto v = static_cast<std::uint16_t>(std::lround(level * 257));
            std::memcpy(p + 2 * (x * c + ch), &v, 2);
        }
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int ch = 0; ch < c; ++ch) {
                const unsigned h = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u) ^ (unsigned(ch) * 83492791u);
                const double grain = double(h % 5) - 2;  // -2..2 levels
                put(s.clean, x, y, ch, 70 + 90.0 * x / width + 20.0 * y / height + 10 * ch + grain);
            }
    s.damaged = s.clean;
    auto mark = [&](int x, int y, double level) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        for (int ch = 0; ch < c; ++ch) put(s.damaged, x, y, ch, level);
        s.defect[std::size_t(y) * width + x] = true;
    };
    // Specks of two and three pixels across, dark and bright, away from the margins.
    const int specks[][4] = {{30, 20, 2, 8}, {70, 40, 3, 12}, {110, 60, 2, 245}, {50, 70, 3, 235}, {130, 25, 2, 15}};
    for (const auto& k : specks)
        for (int dy = 0; dy < k[2]; ++dy)
            for (int dx = 0; dx < k[2]; ++dx) mark(k[0] + dx, k[1] + dy, k[3]);
    // A thin bright scratch running down the strip with a gentle bend.
    for (int y = 8; y < height - 8; ++y) mark(90 + int(4 * std::sin(y / 15.0)), y, 240);
    return s;
}

// Streams an image through Lune2ExecuteV2 a line per call into `out`; the counts each call
// released. False on the first non-zero result, which `result` keeps.
struct Streamed {
    std::vector<std::uint8_t> out;
    std::vector<int> counts;
    std::vector<int> firstLines;
    std::uint8_t result = 0;
};

inline Streamed stream(const std::vector<std::uint8_t>& image, int width, int height, std::size_t lineBytes,
                       int bitsPerPixel, std::uint16_t documentType, std::vector<std::uint8_t>& param,
                       std::uint16_t gamma = tiva::kGamma22, std::uint16_t level = 1, std::int32_t dpi = kDpi,
                       int bandLines = 8) {
    Streamed r;
    // At least what the scan module holds, the window height and one line more, so that a wide
    // window's last call has room for every line it releases.
    std::int32_t window = 0;
    if (Lune2BandHeight(&window, dpi, dpi, level, documentType, kKey, param.data(),
                        static_cast<std::int32_t>(param.size())) == 0)
        bandLines = std::max(bandLines, window + 1);
    std::vector<std::uint8_t> band(lineBytes * std::size_t(bandLines), 0);
    for (int y = 0; y < height; ++y) {
        LuneImageInfo in{
            width,
            static_cast<std::int32_t>(lineBytes),
            1,
            0,
            kLuneNoLine,
            dpi,
            dpi,
            static_cast<std::uint16_t>(bitsPerPixel),
            static_cast<std::uint16_t>((y == 0 ? kLuneFirstLine : 0) | (y == height - 1 ? kLuneLastLine : 0))};
        LuneImageInfo o{};
        r.result = Lune2ExecuteV2(&o, band.data(), &in, image.data() + std::size_t(y) * lineBytes, level, documentType,
                                  gamma, kKey, param.data(), static_cast<std::int32_t>(param.size()));
        if (r.result != 0) return r;
        r.counts.push_back(o.lines);
        r.firstLines.push_back(o.firstLine);
        r.out.insert(r.out.end(), band.begin(), band.begin() + std::ptrdiff_t(o.lines) * std::ptrdiff_t(lineBytes));
    }
    return r;
}

}  // namespace tiva_testing
