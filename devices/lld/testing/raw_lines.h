// Test fixture: a driver context set up for one scan geometry and sensor layout, and the raw
// lines such a sensor sends for a known image, written from the sensor description (colour rows
// g lines apart, stagger rows, interleaved blocks), not from the ring buffer's offsets.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "devices/lld/driver/lld_context.h"

namespace linepath_testing {

struct Geometry {
    std::uint8_t sensorKind = 0;  // 1 contact sensor, else CCD
    std::uint8_t bits = 24;
    std::uint8_t blockCode = 0;
    std::uint32_t g = 0, t2 = 0, q[4] = {};
    std::uint8_t swap = 0;
    std::uint8_t lineKind = 0;
    std::uint16_t lens = 0;
    std::uint16_t dpi = 600;
    std::uint32_t rawLeft = 64, skip = 0, width = 64, rawWidth = 128, height = 20;
    std::uint8_t source = 0;
};

struct ContextDeleter {
    void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
};
using ContextPtr = std::unique_ptr<LLDContext, ContextDeleter>;

// Signed line counts of the lens adjustment: red-green gap, green-blue gap.
inline void lensGaps(const Geometry& g, std::int64_t& gap1, std::int64_t& gap2) {
    gap1 = gap2 = g.g;
    if (g.lineKind != 1 || g.lens == 0 || (g.lens >= 2573 && g.lens <= 2624)) return;
    const int sign = g.lens < 2573 ? 1 : -1;
    const auto a = [&](bool second) -> std::int64_t {
        switch (g.dpi) {
        case 1200: return second ? 0 : 1;
        case 2400: return 1;
        case 4800: return 2;
        case 9600: return 4;
        default: return 0;
        }
    };
    gap1 += sign * a(false);
    gap2 += sign * a(true);
}

inline std::uint32_t rawLines(const Geometry& g) {
    if (g.sensorKind == 1) return g.height;
    std::int64_t gap1, gap2;
    lensGaps(g, gap1, gap2);
    return static_cast<std::uint32_t>(g.height + gap1 + gap2 + (g.t2 ? g.t2 : g.q[3]));
}

inline ContextPtr makeContext(const Geometry& g) {
    ContextPtr c(newLLDContext());
    if (!c || !allocMemoryLLDC(c.get()) || !signalInit(c.get())) return nullptr;
    c->abilities->sensorKind = g.sensorKind;
    c->abilities->baseResolution = g.dpi;
    c->abilities->connectionKind = 2;
    c->deviceInfo->value24 = 65536;
    c->deviceInfo->deviceLineKind = g.lineKind;
    c->deviceInfo->sourceFlags[0] = c->deviceInfo->sourceFlags[1] = c->deviceInfo->sourceFlags[2] = g.swap;
    c->lensValue = g.lens;
    SCANPARAMETER& s = *c->scanParameter;
    s.xResolution = s.yResolution = g.dpi;
    s.left = g.rawLeft + g.skip;
    s.width = g.width;
    s.height = g.height;
    s.bitsPerPixel = g.bits;
    s.source = g.source;
    *c->requestedParameter = s;
    c->rawWindow[0] = g.rawLeft;
    c->rawWindow[1] = g.rawWidth;
    c->rawWindow[2] = rawLines(g);
    ResolutionInfo_struct& r = c->selectedResolution;
    r.colourLineGap = g.g;
    r.twoLineStaggerGap = g.t2;
    for (int i = 0; i < 4; ++i) r.fourLineStaggerGaps[i] = g.q[i];
    r.blockCode = g.blockCode;
    return c;
}

// The sample of the test image at document pixel x, line y, channel k (16-bit samples use both bytes).
inline std::uint16_t imageSample(std::uint32_t x, std::uint32_t y, std::uint32_t k) {
    return static_cast<std::uint16_t>((x * 7 + y * 131 + k * 5003) * 2654435761u >> 13);
}

// Where sensor pixel P lies in its raw line, and how many lines late its row is.
inline std::uint64_t sensorPosition(const Geometry& g, std::uint64_t P) {
    const std::uint64_t W = g.rawWidth;
    if (g.sensorKind != 1 && g.t2) {
        // Four blocks; block b carries the pixel pairs 8m + 2b and 8m + 2b + 1.
        return (P % 8 / 2) * (W / 4) + 2 * (P / 8) + P % 2;
    }
    if (g.sensorKind != 1 && (g.q[0] || g.q[1] || g.q[2] || g.q[3])) {
        static const std::uint64_t eighth[16] = {4, 0, 4, 0, 5, 1, 5, 1, 6, 2, 6, 2, 7, 3, 7, 3};
        static const std::uint64_t pixel[4] = {0, 0, 1, 1};
        return eighth[P % 16] * (W / 8) + pixel[P % 4] + 2 * (P / 16);
    }
    const std::uint64_t n = 1u << g.blockCode;
    return (P % n) * (W / n) + P / n;
}
inline std::uint64_t rowLate(const Geometry& g, std::uint64_t P) {
    if (g.sensorKind == 1) return 0;
    if (g.t2) return P % 2 == 0 ? g.t2 : 0;
    static const int gap[4] = {2, 3, 1, 0};
    return g.q[gap[P % 4]];
}

// All raw lines of the scan, one after the other.
inline std::vector<std::uint8_t> rawScan(const Geometry& g) {
    const std::uint32_t B = g.bits / 8, S = g.bits == 48 ? 2 : 1, channels = g.bits == 8 ? 1 : 3;
    const std::uint64_t L = std::uint64_t{B} * g.rawWidth;
    const std::uint32_t H = rawLines(g);
    std::vector<std::uint8_t> raw(L * H, 0);
    std::int64_t delay[3] = {0, 0, 0};
    if (g.sensorKind != 1) {
        std::int64_t gap1, gap2;
        lensGaps(g, gap1, gap2);
        if (g.swap)
            delay[2] = 0, delay[1] = gap2, delay[0] = gap1 + gap2;
        else
            delay[0] = 0, delay[1] = gap1, delay[2] = gap1 + gap2;
    }
    for (std::uint32_t k = 0; k < H; ++k)
        for (std::uint64_t P = 0; P < g.rawWidth; ++P)
            for (std::uint32_t ch = 0; ch < channels; ++ch) {
                const std::uint32_t colour = channels == 1 ? 1 : ch;
                const std::int64_t y = std::int64_t{k} - delay[colour] - static_cast<std::int64_t>(rowLate(g, P));
                const std::uint16_t v = y < 0 ? 0
                                              : imageSample(static_cast<std::uint32_t>(g.rawLeft + P),
                                                            static_cast<std::uint32_t>(y), colour);
                std::uint8_t* at = raw.data() + k * L + B * sensorPosition(g, P) + ch * S;
                if (S == 2)
                    std::memcpy(at, &v, 2);
                else
                    *at = static_cast<std::uint8_t>(v);
            }
    return raw;
}

// The finished line y as the driver must deliver it.
inline std::vector<std::uint8_t> expectedLine(const Geometry& g, std::uint32_t y) {
    const std::uint32_t S = g.bits == 48 ? 2 : 1, channels = g.bits == 8 ? 1 : 3;
    std::vector<std::uint8_t> line(std::size_t{g.width} * channels * S);
    std::uint8_t* at = line.data();
    for (std::uint32_t j = 0; j < g.width; ++j)
        for (std::uint32_t ch = 0; ch < channels; ++ch, at += S) {
            const std::uint16_t v = imageSample(g.rawLeft + g.skip + j, y, channels == 1 ? 1 : ch);
            if (S == 2)
                std::memcpy(at, &v, 2);
            else
                *at = static_cast<std::uint8_t>(v);
        }
    return line;
}

}  // namespace linepath_testing
