// Generated, seeded test images for the backlight correction: gradients and a backlit scene with
// its truth, in 8 and 16 bits, RGB, gray and YCC, at an offset inside their buffer; raw files of
// them; and a feeder that hands an image over in bands.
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

#include "correction/backlight/blc.h"

namespace blc_testing {

enum class Colour { Rgb, Gray, Ycc };

inline uint8_t colourCode(Colour c) {
    return c == Colour::Rgb ? kBlcColourRGB : c == Colour::Gray ? kBlcColourGray : kBlcColourYCC;
}
inline const char* colourName(Colour c) { return c == Colour::Rgb ? "rgb" : c == Colour::Gray ? "gray" : "ycc"; }

// An 8-bit RGB picture with two truth masks (for the backlit scene: the subject and the window).
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 per pixel
    std::vector<uint8_t> subject, window;
};

inline double luma(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

// A diagonal gradient with seeded colour noise: every level, every hue.
inline Picture gradient(int w, int h, uint32_t seed) {
    Picture p{w, h, std::vector<uint8_t>(size_t(w) * h * 3), {}, {}};
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double t = (double(x) / std::max(1, w - 1) + double(y) / std::max(1, h - 1)) / 2;
            const int base = int(std::lround(255 * t));
            uint8_t* q = &p.rgb[(size_t(y) * w + x) * 3];
            q[0] = uint8_t(std::clamp(base + noise(rng), 0, 255));
            q[1] = uint8_t(std::clamp(base / 2 + 60 + noise(rng), 0, 255));
            q[2] = uint8_t(std::clamp(255 - base + noise(rng), 0, 255));
        }
    return p;
}

// A dark subject (head and shoulders) standing in front of a bright window in a dim room. The
// truth is exact: subject and window masks of the pixels drawn as each.
inline Picture backlit(int w, int h, uint32_t seed) {
    Picture p{w, h, std::vector<uint8_t>(size_t(w) * h * 3), std::vector<uint8_t>(size_t(w) * h),
              std::vector<uint8_t>(size_t(w) * h)};
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0, 2.0);
    const double wx0 = 0.12 * w, wx1 = 0.88 * w, wy0 = 0.08 * h, wy1 = 0.78 * h;
    const double hx = 0.45 * w, hy = 0.36 * h, hr = 0.11 * std::min(w, h) * 1.4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            double r, g, b;
            const double dx = (x - hx) / (0.8 * hr), dy = (y - hy) / hr;
            const bool head = dx * dx + dy * dy <= 1;
            const bool body = y >= hy + 0.8 * hr && std::abs(x - hx) <= 0.22 * w - 0.1 * (y - hy - 0.8 * hr);
            if (head || body) {
                // Skin and clothes in the shade of the backlight.
                const double t = double(y) / h;
                r = head ? 72 : 40 + 10 * t;
                g = head ? 50 : 36 + 8 * t;
                b = head ? 42 : 44;
                p.subject[i] = 1;
            } else if (x >= wx0 && x < wx1 && y >= wy0 && y < wy1) {
                const double t = (y - wy0) / (wy1 - wy0);
                r = 246 - 10 * t;
                g = 248 - 8 * t;
                b = 252 - 4 * t;
                p.window[i] = 1;
            } else {
                r = 82;
                g = 72;
                b = 66;
            }
            const double n = noise(rng);
            uint8_t* q = &p.rgb[i * 3];
            q[0] = uint8_t(std::clamp(std::lround(r + n), 0l, 255l));
            q[1] = uint8_t(std::clamp(std::lround(g + n), 0l, 255l));
            q[2] = uint8_t(std::clamp(std::lround(b + n), 0l, 255l));
        }
    return p;
}

// An image in a buffer as the library takes it: `offset` bytes, then packed lines.
struct Image {
    BlcIMGDESC desc{};
    uint32_t offset = 0;
    std::vector<uint8_t> bytes;

    uint32_t pixelBytes() const { return (desc.colour == kBlcColourGray ? 1u : 3u) * (desc.bits == 16 ? 2u : 1u); }
    uint32_t lineBytes() const { return desc.width * pixelBytes(); }
    uint8_t* line(uint32_t y) { return bytes.data() + offset + size_t(y) * lineBytes(); }
    const uint8_t* line(uint32_t y) const { return bytes.data() + offset + size_t(y) * lineBytes(); }
    BlcIDS source() { return BlcIDS{bytes.data(), offset, kBlcSourceMemory}; }
    // Luminance of a pixel in levels of 255.
    double luminance(uint32_t x, uint32_t y) const {
        const uint8_t* p = line(y) + size_t(x) * pixelBytes();
        auto sample = [&](int c) -> double {
            if (desc.bits == 8) return p[c];
            uint16_t v;
            std::memcpy(&v, p + 2 * c, 2);
            return v / 257.0;
        };
        if (desc.colour != kBlcColourRGB) return sample(0);
        return luma(sample(0), sample(1), sample(2));
    }
};

// The picture as an image of the given model and depth; 16-bit samples are v x 257 plus a seeded
// dither below one 8-bit level. YCC is the BT.601 full-range form.
inline Image toImage(const Picture& pic, Colour colour, int bits, uint32_t offset = 0, uint32_t seed = 1) {
    Image im;
    im.desc.width = uint16_t(pic.width);
    im.desc.height = uint16_t(pic.height);
    im.desc.storage = kBlcStorageMemory;
    im.desc.colour = colourCode(colour);
    im.desc.bits = uint8_t(bits);
    im.offset = offset;
    im.bytes.assign(offset + size_t(im.lineBytes()) * pic.height, 0);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> dither(-100, 100);
    for (size_t i = 0; i < size_t(offset); ++i) im.bytes[i] = uint8_t(rng());
    const int channels = colour == Colour::Gray ? 1 : 3;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const uint8_t* s = &pic.rgb[(size_t(y) * pic.width + x) * 3];
            double v[3];
            if (colour == Colour::Rgb) {
                v[0] = s[0], v[1] = s[1], v[2] = s[2];
            } else {
                const double Y = luma(s[0], s[1], s[2]);
                v[0] = Y;
                v[1] = 128 + (-0.168736 * s[0] - 0.331264 * s[1] + 0.5 * s[2]);
                v[2] = 128 + (0.5 * s[0] - 0.418688 * s[1] - 0.081312 * s[2]);
            }
            uint8_t* p = im.line(uint32_t(y)) + size_t(x) * im.pixelBytes();
            for (int c = 0; c < channels; ++c) {
                if (bits == 8) {
                    p[c] = uint8_t(std::clamp(std::lround(v[c]), 0l, 255l));
                } else {
                    const long w = std::clamp(std::lround(v[c] * 257) + dither(rng), 0l, 65535l);
                    const uint16_t u = uint16_t(w);
                    std::memcpy(p + 2 * c, &u, 2);
                }
            }
        }
    return im;
}

// The same bytes as a raw file.
inline bool writeFile(const std::string& path, const Image& im) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const bool ok = ::write(fd, im.bytes.data(), im.bytes.size()) == ssize_t(im.bytes.size());
    return ::close(fd) == 0 && ok;
}
inline std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return bytes;
    uint8_t buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
    ::close(fd);
    return bytes;
}

// Hands the image's region to the handle in bands of `lines` lines (a multiple of t), as a
// scanner would deliver it: each band a buffer of its own with the band's lines only.
inline int32_t feedBands(BlcInfo* handle, const Image& im, uint32_t lines, LmProgressCallback callback = nullptr,
                         void* user = nullptr, LmProgress* progress = nullptr) {
    const BlcIMGDESC& d = im.desc;
    const uint32_t rh = d.regionHeight ? d.regionHeight : d.height - d.top;
    for (uint32_t done = 0; done < rh; done += lines) {
        const uint32_t n = std::min(lines, rh - done);
        std::vector<uint8_t> band(im.line(d.top + done), im.line(d.top + done) + size_t(n) * im.lineBytes());
        BlcIMGDESC bd = d;
        bd.top = 0;
        bd.regionHeight = uint16_t(n);
        bd.storage = kBlcStorageBands;
        BlcIDS src{band.data(), 0, kBlcSourceBand};
        const int32_t r = BlcCreateGrayHFromImg(handle, &src, &bd, callback, user, progress);
        if (r != 0) return r;
    }
    return 0;
}

}  // namespace blc_testing
