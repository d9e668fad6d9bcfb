// Generated test images for the front: tinted grey patches (a colour cast), a neutral ramp and a
// picture of exactly `levels` gray levels, 8 or 16 bits, RGB or gray, at an offset in their block;
// raw files of them; and a run of the whole call order.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "correction/front/lm2.h"

namespace lm2_testing {

struct Image {
    LmIMGDESC desc{};
    uint32_t offset = 0;
    std::vector<uint8_t> bytes;  // offset bytes, then the lines

    uint32_t channels() const { return desc.colour == kLmColourGray ? 1 : 3; }
    uint32_t sampleBytes() const { return desc.bits == 16 ? 2 : 1; }
    uint64_t lineBytes() const { return uint64_t{desc.width} * channels() * sampleBytes(); }
    uint32_t top() const { return desc.bits == 16 ? 65535 : 255; }
    // Sample k of pixel (x, y), on the image's own scale.
    uint32_t at(uint32_t x, uint32_t y, uint32_t k) const {
        const uint8_t* p = bytes.data() + offset + y * lineBytes() + (uint64_t{x} * channels() + k) * sampleBytes();
        if (desc.bits == 8) return *p;
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    void set(uint32_t x, uint32_t y, uint32_t k, uint32_t v) {
        uint8_t* p = bytes.data() + offset + y * lineBytes() + (uint64_t{x} * channels() + k) * sampleBytes();
        if (desc.bits == 8) {
            *p = static_cast<uint8_t>(v);
        } else {
            const uint16_t s = static_cast<uint16_t>(v);
            std::memcpy(p, &s, 2);
        }
    }
    LmIDS memory() const { return LmIDS{bytes.data(), offset, kLmSourceMemory, 0}; }
};

inline Image blank(uint16_t w, uint16_t h, uint8_t bits, uint8_t colour = kLmColourRGB, uint32_t offset = 0,
                   uint16_t storage = kLmStorageMemory) {
    Image im;
    im.desc = LmIMGDESC{w, h, 0, 0, 0, 0, storage, colour, bits};
    im.offset = offset;
    im.bytes.assign(offset + im.lineBytes() * h, 0);
    return im;
}

// An 8-bit level on the image's scale.
inline uint32_t scale(const Image& im, double v8) {
    const double v = im.desc.bits == 16 ? v8 * 257 : v8;
    return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, long(im.top())));
}

// A 4 x 3 grid of grey patches from dark to light with a warm cast (red up, blue down) and
// seeded noise, so that the histogram is full.
inline Image castPatches(uint16_t w, uint16_t h, uint8_t bits, uint32_t seed = 7, double cast = 1.0) {
    Image im = blank(w, h, bits);
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0, 3.0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const int patch = int(y * 3 / h) * 4 + int(x * 4 / w);
            const double grey = 12 + patch * 21.0;
            const double n = noise(rng);
            im.set(x, y, 0, scale(im, grey * (1 + 0.12 * cast) + 6 * cast + n));
            im.set(x, y, 1, scale(im, grey + n));
            im.set(x, y, 2, scale(im, grey * (1 - 0.15 * cast) + n));
        }
    return im;
}

// A neutral ramp with neutral noise: every channel equal.
inline Image neutralRamp(uint16_t w, uint16_t h, uint8_t bits, uint8_t colour = kLmColourRGB, uint32_t seed = 3) {
    Image im = blank(w, h, bits, colour);
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0, 2.0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t v = scale(im, 10 + 235.0 * x / (w - 1) + noise(rng));
            for (uint32_t k = 0; k < im.channels(); ++k) im.set(x, y, k, v);
        }
    return im;
}

// Neutral pixels of exactly `levels` distinct gray levels (3 apart), every one present.
inline Image fewLevels(uint16_t w, uint16_t h, uint8_t bits, uint32_t levels) {
    Image im = blank(w, h, bits);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t v = scale(im, 3.0 * ((x + y * 7) % levels));
            for (uint32_t k = 0; k < 3; ++k) im.set(x, y, k, v);
        }
    return im;
}

// A raw file holding the image's block (offset bytes included); removed with the object.
struct RawFile {
    std::string path;
    explicit RawFile(const Image& im, const std::string& name) {
        path = std::string(::testing::TempDir()) + "/" + name + "_" + std::to_string(::getpid()) + ".raw";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            const ssize_t n = ::write(fd, im.bytes.data(), im.bytes.size());
            (void)n;
            ::close(fd);
        }
    }
    ~RawFile() { ::unlink(path.c_str()); }
    std::vector<uint8_t> read() const {
        std::vector<uint8_t> out;
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return out;
        uint8_t buf[65536];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
        ::close(fd);
        return out;
    }
    LmIDS source(uint32_t offset) const { return LmIDS{path.c_str(), offset, kLmSourceFile, 0}; }
};

struct Settings {
    uint32_t strength = 50, hl = 60, sd = 60;
    uint32_t gamma1 = 1000, gamma2 = 1000;
    uint16_t thr1 = 1, thr2 = 2;
};

// The whole call order on one handle: the codes of each step, the last one that failed.
inline int32_t runAll(const LmIDS& src, const LmIDS& dst, const LmIMGDESC& desc, const Settings& s = {}) {
    LmInfo* h = LM2CreateLmInfo(&desc, nullptr, 0);
    if (!h) return -9999;
    int32_t r = LM2InitLmParam(h, &desc, nullptr);
    if (r == 0) r = LM2ImageAnalyze(h, &src, &desc, nullptr, nullptr);
    if (r == 0) r = LM2SetColorBalanceParam(h, s.strength);
    if (r == 0) r = LM2SetHlStretchParam(h, s.hl);
    if (r == 0) r = LM2SetSdStretchParam(h, s.sd);
    if (r == 0) r = LM2CalculateParam(h);
    if (r == 0) r = LM2SetGammaValue(h, s.gamma1, s.gamma2);
    if (r == 0) r = LM2SetBlcThrParam(h, s.thr1, s.thr2);
    if (r == 0) r = LM2ImageCorrection(h, &src, &dst, &desc, nullptr, nullptr);
    LM2DisposeLmInfo(h);
    return r;
}

// The mean spread (max - min of the three channels) over the image, on the 8-bit scale.
inline double channelSpread(const Image& im) {
    double s = 0;
    for (uint32_t y = 0; y < im.desc.height; ++y)
        for (uint32_t x = 0; x < im.desc.width; ++x) {
            const uint32_t r = im.at(x, y, 0), g = im.at(x, y, 1), b = im.at(x, y, 2);
            s += std::max({r, g, b}) - std::min({r, g, b});
        }
    return s / (double(im.desc.width) * im.desc.height) / (im.desc.bits == 16 ? 257 : 1);
}

}  // namespace lm2_testing
