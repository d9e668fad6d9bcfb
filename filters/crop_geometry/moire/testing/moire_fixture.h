// The moire reduction's test fixtures: "MOPPSB  " sources and containers, and a driver that
// streams an image a line per call through Execute, as the scan module does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "filters/common/ipp_source.h"
#include "filters/crop_geometry/moire/moire_execute.h"
#include "filters/crop_geometry/moire/moire_filter.h"
#include "filters/crop_geometry/moire/moire_source.h"
#include "platform/cf/value.h"

namespace moire_testing {

// Builds moire parameters and synthetic images in memory, then runs an image through the filter.
// Kernel tables and selections become a dictionary, which is encoded to a sub-block and wrapped as
// the one product of one module in a container. The streaming driver takes such parameter bytes
// with an image, sends the rows band by band through a single reused request and gathers the
// output rows. Samples are read back in the same layout the image builder writes, so results can
// be compared value by value.
inline constexpr char kKey[] = "SIM-CCD2        ";

struct Selection {
    int x, y, fx, fy, kernel;
};

// Writes the 13 x 13 weights as text, one string of space-separated numbers per row. The input has
// a stride of 16 bytes, so the last 3 bytes of each row are skipped: row 2, column 5 is read from
// byte 37.
inline cf::Dictionary kernelRows(const std::vector<std::uint8_t>& k) {
    cf::Array rows;
    for (int y = 0; y < 13; ++y) {
        std::string row;
        for (int x = 0; x < 13; ++x) {
            if (x) row += ' ';
            row += std::to_string(k[std::size_t(y * 16 + x)]);
        }
        rows.push_back(cf::Value(row));
    }
    cf::Dictionary d;
    d.set("Rows", cf::Value(rows));
    return d;
}

inline std::vector<std::uint8_t> centreKernel() {
    std::vector<std::uint8_t> k(kMoireKernelBytes, 0);
    // Row 6, column 6 is the middle of a 13 x 13 kernel counted from 0; with the stride of 16 it
    // is byte 102.
    k[6 * 16 + 6] = 7;
    return k;
}

// Kernels: 0 the centre alone, 1 the 5 x 5 box of ones, 2 a bell of sigma 2, 3 all zero.
inline cf::Dictionary source(std::vector<Selection> selections = {{600, 600, 1, 1, 0},
                                                                  {600, 600, 2, 2, 0},
                                                                  {300, 300, 1, 1, 1},
                                                                  {300, 300, 2, 2, 2},
                                                                  {300, 300, 1, 2, 2},
                                                                  {150, 150, 1, 1, 2},
                                                                  {600, 600, 3, 3, 9},
                                                                  {300, 300, 3, 3, 3}}) {
    cf::Dictionary d;
    d.set("Tag", std::string(kMoireSubBlockTag));
    cf::Array r;
    for (int dpi : {150, 300, 600}) r.push_back(cf::Value(dpi));
    d.set("Resolutions", cf::Value(r));
    cf::Array s;
    // In the default list, Kernel 9 has no entry among the four kernels below and Kernel 3 is all
    // zero, so the two 3 x 3 selections differ from the rest in more than their factors.
    for (const Selection& e : selections) {
        cf::Dictionary x;
        x.set("XResolution", e.x);
        x.set("YResolution", e.y);
        x.set("XFactor", e.fx);
        x.set("YFactor", e.fy);
        x.set("Kernel", e.kernel);
        s.push_back(cf::Value(x));
    }
    d.set("Selections", cf::Value(s));
    // Selections refer to kernels by position, so a new kernel belongs at the end; inserting one
    // earlier would shift what the default selections mean.
    cf::Array k;
    k.push_back(cf::Value(kernelRows(centreKernel())));
    k.push_back(cf::Value(kernelRows(moire::boxKernel(2))));
    k.push_back(cf::Value(kernelRows(moire::bellKernel(2.0))));
    k.push_back(cf::Value(kernelRows(std::vector<std::uint8_t>(kMoireKernelBytes, 0))));
    d.set("Kernels", cf::Value(k));
    return d;
}

inline std::vector<std::uint8_t> subBlock(const cf::Dictionary& d) {
    std::vector<std::uint8_t> b;
    std::string error;
    // An encoding failure comes back as an empty vector and the error text is dropped, so a caller
    // that needs a valid block must check for empty.
    if (!moire::encodeParameterBlock(d, b, error)) return {};
    return b;
}

inline ipp::Source containerSource(const std::vector<std::uint8_t>& sub, const char* key = kKey) {
    ipp::Source s;
    ipp::Module m;
    m.id = kMoireModuleId;
    ipp::Product p;
    // The key field takes at most 16 bytes and no terminator. The default key fills it exactly,
    // trailing spaces included.
    std::memcpy(p.key.data(), key, std::min<std::size_t>(std::strlen(key), 16));
    p.subBlock = sub;
    m.products.push_back(p);
    s.modules.push_back(m);
    return s;
}

inline std::vector<std::uint8_t> container(const cf::Dictionary& d = source()) {
    return ipp::build(containerSource(subBlock(d)));
}

struct Image {
    std::uint16_t channels = 3, depth = 8;
    int width = 0, height = 0;
    std::int32_t lineBytes = 0;
    std::vector<std::uint8_t> pixels;
    int bpp() const { return channels * depth / 8; }
};

inline Image image(int width, int height, std::uint16_t channels, std::uint16_t depth, std::uint32_t seed = 1,
                   bool flat = false) {
    Image im;
    im.channels = channels, im.depth = depth, im.width = width, im.height = height;
    // Rows are padded up to a multiple of 4 bytes: 5 pixels of 3 bytes make 15, stored as 16. The
    // padding stays zero from the assign below.
    im.lineBytes = (width * im.bpp() + 3) / 4 * 4;
    im.pixels.assign(std::size_t(im.lineBytes) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * channels; ++i) {
            // A linear congruential step that wraps modulo 2^32, so the same seed and size give
            // the same image. The low bits of such a generator repeat quickly, hence the shift by
            // 8 before a sample is taken.
            seed = seed * 1103515245u + 12345u;
            const std::uint32_t v = flat ? (depth == 8 ? 173u : 44444u) : (seed >> 8) & (depth == 8 ? 0xFF : 0xFFFF);
            std::uint8_t* p = im.pixels.data() + std::size_t(y) * im.lineBytes;
            if (depth == 8)
                p[i] = static_cast<std::uint8_t>(v);
            else
                std::memcpy(p + 2 * i, &v, 2);
        }
    return im;
}

struct Result {
    std::uint8_t code = 0;
    MoireImageInfo destination{};
    std::vector<std::uint8_t> lines;  // every destination line, line bytes apart
    int produced = 0;
};

inline MoireImageInfo describe(const Image& im, std::int32_t dpi, std::int32_t lines) {
    return MoireImageInfo{im.channels, im.depth, im.width, im.lineBytes, lines, dpi, dpi, 4, 0};
}

// A line per call, the last one flagged, as the scan module's adapter sends them.
inline Result stream(const Image& im, std::int32_t dpi, std::uint16_t fx, std::uint16_t fy,
                     std::vector<std::uint8_t>& param, int stopAfter = -1, int perCall = 1) {
    Result r;
    // Room for 40 lines at the source's line size plus 64 bytes; a larger perCall or a wider
    // output line has to be checked against this.
    std::vector<std::uint8_t> band(std::size_t(im.lineBytes) * 40 + 64, 0);
    MoireExecuteRequest e{};
    e.destination.alignment = 4;
    e.destinationBuffer = band.data();
    e.factorX = fx, e.factorY = fy;
    e.param = param.data();
    e.paramSize = static_cast<std::uint32_t>(param.size());
    e.deviceName = kKey;
    // stopAfter ends the stream before that row, so no call carries the last-line flag. It is
    // compared only with the first row of a band: with perCall 4, a value of 8 stops and a value
    // of 6 does not. The default of -1 matches no row.
    for (int y = 0; y < im.height && y != stopAfter; y += perCall) {
        // The last band may be short: 10 rows at 4 per call go as 4, 4 and 2.
        const int lines = std::min(perCall, im.height - y);
        e.source = describe(im, dpi, lines);
        e.sourceBuffer = im.pixels.data() + std::size_t(y) * im.lineBytes;
        e.firstLine = y == 0;
        e.lastLine = y + lines == im.height;
        // The request is reused, so the count is cleared first; a stale one would append the
        // previous band again.
        e.destination.lines = 0;
        r.code = Execute(&e);
        // On failure the lines and destination of the earlier successful calls are kept beside the
        // code.
        if (r.code != 0) return r;
        r.destination = e.destination;
        r.produced += e.destination.lines;
        // Copied out at once because the next call writes into the same band.
        r.lines.insert(r.lines.end(), band.begin(),
                       band.begin() + std::ptrdiff_t(e.destination.lines) * e.destination.lineBytes);
    }
    return r;
}

// The index counts samples, not pixels: channel c of pixel x is x * channels + c.
inline std::uint32_t sample(const std::uint8_t* line, int i, std::uint16_t depth) {
    if (depth == 8) return line[i];
    std::uint16_t v;
    std::memcpy(&v, line + 2 * i, 2);
    return v;
}

}  // namespace moire_testing
