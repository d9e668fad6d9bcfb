// The correction: every pixel of the region gains by its own luminance and by the brightness of
// its surroundings at three scales, read bilinearly from MapDimH, MapDimM and MapDimL.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "correction/backlight/blc_handle.h"
#include "correction/common/rk_file.h"

namespace blc {

namespace {

// Where line i and column k of the region fall between the map samples.
struct Axis {
    uint32_t i0, i1, f;
};
inline Axis axis(uint32_t pos, uint32_t t, uint32_t e, uint32_t n) {
    const int64_t p = int64_t{pos} - t / 2;
    Axis a{0, 0, 0};
    if (p >= 0) {
        a.i0 = static_cast<uint32_t>(p >> e);
        a.f = static_cast<uint32_t>(p & (t - 1));
    }
    if (a.i0 > n - 1) a.i0 = n - 1;
    a.i1 = a.i0 + 1 < n ? a.i0 + 1 : a.i0;
    return a;
}

// A colour whose corrected channels leave 0..max keeps its luminance and hue: the colour
// differences shrink by the largest factor that keeps every channel inside.
inline void compress(int64_t c[3], int64_t max) {
    int64_t y = (306 * c[0] + 601 * c[1] + 117 * c[2] + 512) >> 10;
    int64_t dc[3];
    for (int i = 0; i < 3; ++i) dc[i] = c[i] - y;
    y = std::clamp<int64_t>(y, 0, max);
    int64_t f = 1024;
    for (int i = 0; i < 3; ++i) {
        if (dc[i] == 0) continue;
        int64_t a = (-y * 1024) / dc[i], b = ((max - y) * 1024) / dc[i];
        if (a < 0 || a > 1024) a = 1024;
        if (b < 0 || b > 1024) b = 1024;
        f = std::min(f, std::min(a, b));
    }
    for (int i = 0; i < 3; ++i) c[i] = std::clamp<int64_t>(y + ((dc[i] * f + 512) >> 10), 0, max);
}

inline bool inRange(const int64_t c[3], int64_t max) {
    return c[0] >= 0 && c[0] <= max && c[1] >= 0 && c[1] <= max && c[2] >= 0 && c[2] <= max;
}

uint32_t yOf(uint32_t r, uint32_t g, uint32_t b) { return (306 * r + 601 * g + 117 * b + 512) >> 10; }

}  // namespace

namespace {

// Every kernel's frame: checks, the local levels of each pixel, progress after each line. Per
// line, the three maps are first mixed vertically for a run of map columns (one multiply pair per
// map column, not per pixel); each pixel then mixes two of those (or, Nearest, takes its sample)
// and hands its three levels H, M, L to the pixel's own correction.
template <uint32_t PixelBytes, bool Nearest, typename Pixel>
int32_t kernelFrame(const BlcInfo* h, const void* src, void* dst, uint32_t width, uint32_t height, uint32_t left,
                    uint32_t regionWidth, uint32_t firstLine, uint32_t lines, LmProgressCallback callback, void* user,
                    LmProgress* progress, Pixel pixel) {
    if (!h || !src || !dst || !h->mapDimH || !h->mapDimM || !h->mapDimL || !h->tablesFilled) return -1;
    if (h->bits == 8 ? !h->ratio8 : (!h->ratioY || !h->ratioL || !h->clip)) return -1;
    if (width == 0 || height == 0 || h->w1 == 0 || h->h1 == 0) return -1;
    lm::ProgressSteps steps(callback, user, progress, h->interval);
    if (steps.refused()) return -100;
    constexpr uint32_t kCols = 512;
    uint32_t mixed[3][kCols + 2];
    const uint32_t t = h->t, e = h->shift, shift = 2 * e;
    const uint64_t stride = uint64_t{width} * PixelBytes;
    const uint16_t* maps[3] = {h->mapDimH, h->mapDimM, h->mapDimL};
    for (uint32_t n = 0; n < lines; ++n) {
        const Axis y = axis(firstLine + n, t, e, h->h1);
        const uint32_t wy0 = Nearest ? 1 : t - y.f, wy1 = Nearest ? 0 : y.f;
        const uint8_t* in = static_cast<const uint8_t*>(src) + n * stride + uint64_t{left} * PixelBytes;
        uint8_t* out = static_cast<uint8_t*>(dst) + n * stride + uint64_t{left} * PixelBytes;
        for (uint32_t k0 = 0; k0 < regionWidth; k0 += kCols * t) {
            const uint32_t k1 = std::min(regionWidth, k0 + kCols * t);
            const uint32_t first = axis(k0, t, e, h->w1).i0, last = axis(k1 - 1, t, e, h->w1).i1;
            for (int m = 0; m < 3; ++m) {
                const uint16_t* r0 = maps[m] + uint64_t{y.i0} * h->w1;
                const uint16_t* r1 = maps[m] + uint64_t{y.i1} * h->w1;
                for (uint32_t c = first; c <= last; ++c) mixed[m][c - first] = r0[c] * wy0 + r1[c] * wy1;
            }
            // Walk the map position along the line instead of deriving it per pixel: inside a map
            // cell each map's mix grows by the same step a pixel (modulo 2^32, exact: the mix itself
            // stays below 65536 << shift).
            Axis x = axis(k0, t, e, h->w1);
            int64_t pos = int64_t{k0} - t / 2;
            uint32_t acc[3], step[3];
            auto enter = [&] {
                const uint32_t a = x.i0 - first, b = x.i1 - first;
                for (int m = 0; m < 3; ++m) {
                    acc[m] = Nearest ? mixed[m][a] : mixed[m][a] * (t - x.f) + mixed[m][b] * x.f;
                    step[m] = Nearest ? 0 : mixed[m][b] - mixed[m][a];
                }
            };
            enter();
            for (uint32_t k = k0; k < k1; ++k) {
                uint32_t levels[3];
                for (int m = 0; m < 3; ++m) levels[m] = Nearest ? acc[m] : acc[m] >> shift;
                pixel(in + uint64_t{k} * PixelBytes, out + uint64_t{k} * PixelBytes, levels);
                if (++pos > 0) {
                    if (++x.f == t) {
                        x.f = 0;
                        ++x.i0;
                        x.i1 = x.i0 + 1 < h->w1 ? x.i0 + 1 : x.i0;
                        enter();
                    } else {
                        for (int m = 0; m < 3; ++m) acc[m] += step[m];
                    }
                }
            }
        }
        if (steps.step()) return 100;
    }
    steps.finish();
    return 0;
}

// The 8-bit gain sum S (3072 = gain 1): ratio table 8 at the rows of the three local levels.
inline int32_t gainSum(const BlcInfo* h, const uint32_t* levels, uint32_t column) {
    return h->rowIndex[levels[0] >> 8][column] + h->rowIndex[levels[1] >> 8][column] +
           h->rowIndex[levels[2] >> 8][column];
}

// The 16-bit gains of the three maps at a pixel level.
inline void gainsN(const BlcInfo* h, const uint32_t* levels, uint32_t column, double g[3]) {
    const double limit = h->clip[column], own = h->ratioY[column];
    for (int i = 0; i < 3; ++i) g[i] = std::min(limit, own * h->ratioL[levels[i]]);
}

inline void storeCompressed(int32_t r, int32_t g, int32_t b, uint8_t* q) {
    // Any channel below 0 or above 255 sets a bit above the low eight.
    if ((uint32_t(r) | uint32_t(g) | uint32_t(b)) <= 255) {
        q[0] = static_cast<uint8_t>(r);
        q[1] = static_cast<uint8_t>(g);
        q[2] = static_cast<uint8_t>(b);
        return;
    }
    int64_t c[3] = {r, g, b};
    compress(c, 255);
    for (int i = 0; i < 3; ++i) q[i] = static_cast<uint8_t>(c[i]);
}

struct Ycc8 {
    int32_t y, cb, cr;
};
inline Ycc8 correctYcc8(const uint8_t* p, int32_t S) {
    auto chroma = [S](int32_t c) {
        return std::clamp<int32_t>(((((S + 3072) * (c - 128) * 2 + 3) / 6 + 1024) >> 11) + 128, 0, 255);
    };
    const int32_t y = std::min<int32_t>(((2 * p[0] * S + 3) / 6 + 512) >> 10, 255);
    return {y, chroma(p[1]), chroma(p[2])};
}

}  // namespace

#define BLC_KERNEL_FRAME(pixelBytes, nearest)                                                                     \
    (void)top;                                                                                                    \
    (void)regionHeight;                                                                                           \
    (void)bits;                                                                                                   \
    return kernelFrame<pixelBytes, nearest>(handle, src, dst, width, height, left, regionWidth, firstLine, lines, \
                                            callback, user, progress,

BLC_KERNEL(ApplyCorrectionRGB8bit) {
    BLC_KERNEL_FRAME(3, false)[handle](const uint8_t* p, uint8_t* q, const uint32_t* levels) {
        const int32_t Y = static_cast<int32_t>(yOf(p[0], p[1], p[2]));
        const int32_t S = gainSum(handle, levels, static_cast<uint32_t>(Y));
        const int32_t up = S + 3072, down = Y * (S - 3072) + 3;
        storeCompressed(((p[0] * up + down) / 6 + 512) >> 10, ((p[1] * up + down) / 6 + 512) >> 10,
                        ((p[2] * up + down) / 6 + 512) >> 10, q);
    });
}

BLC_KERNEL(ApplyCorrectionGray8bit) {
    BLC_KERNEL_FRAME(1, false)[handle](const uint8_t* p, uint8_t* q, const uint32_t* levels) {
        const int32_t v = ((2 * p[0] * gainSum(handle, levels, p[0]) + 3) / 6 + 512) >> 10;
        q[0] = static_cast<uint8_t>(std::min(v, 255));
    });
}

BLC_KERNEL(ApplyCorrectionYCC8bit) {
    BLC_KERNEL_FRAME(3, false)[handle](const uint8_t* p, uint8_t* q, const uint32_t* levels) {
        const Ycc8 v = correctYcc8(p, gainSum(handle, levels, p[0]));
        q[0] = static_cast<uint8_t>(v.y);
        q[1] = static_cast<uint8_t>(v.cb);
        q[2] = static_cast<uint8_t>(v.cr);
    });
}

BLC_KERNEL(ApplyCorrectionYCC8bitOutputRGB) {
    BLC_KERNEL_FRAME(3, false)[handle](const uint8_t* p, uint8_t* q, const uint32_t* levels) {
        const Ycc8 v = correctYcc8(p, gainSum(handle, levels, p[0]));
        storeCompressed((1024 * v.y + 1436 * (v.cr - 128) + 512) >> 10,
                        (1024 * v.y - 352 * (v.cb - 128) - 731 * (v.cr - 128) + 512) >> 10,
                        (1024 * v.y + 1815 * (v.cb - 128) + 512) >> 10, q);
    });
}

BLC_KERNEL(ApplyCorrectionRGBNbit) {
    if (!handle) return -1;
    const int64_t max = (int64_t{1} << handle->bits) - 1;
    BLC_KERNEL_FRAME(6, false)[handle, max](const uint8_t* in, uint8_t* out, const uint32_t* levels) {
        uint16_t p[3];
        std::memcpy(p, in, sizeof p);
        const uint32_t Y = yOf(p[0], p[1], p[2]);
        double g[3];
        gainsN(handle, levels, Y, g);
        const double V = Y * g[0] + Y * g[1] + Y * g[2] - 3.0 * Y;
        int64_t c[3];
        for (int i = 0; i < 3; ++i) {
            const double v = p[i];
            c[i] = static_cast<int64_t>((v * g[0] + v * g[1] + v * g[2] + 3 * v + V) / 6 + 0.5);
        }
        if (!inRange(c, max)) compress(c, max);
        const uint16_t q[3] = {static_cast<uint16_t>(c[0]), static_cast<uint16_t>(c[1]), static_cast<uint16_t>(c[2])};
        std::memcpy(out, q, sizeof q);
    });
}

BLC_KERNEL(ApplyCorrectionYCCNbit) {
    if (!handle) return -1;
    const int64_t max = (int64_t{1} << handle->bits) - 1, c0 = max >> 1;
    BLC_KERNEL_FRAME(6, false)[handle, max, c0](const uint8_t* in, uint8_t* out, const uint32_t* levels) {
        uint16_t p[3];
        std::memcpy(p, in, sizeof p);
        const uint32_t Y = p[0];
        double g[3];
        gainsN(handle, levels, Y, g);
        uint16_t q[3];
        const int64_t y = static_cast<int64_t>((Y * g[0] + Y * g[1] + Y * g[2]) / 3 + 0.5);
        q[0] = static_cast<uint16_t>(std::clamp<int64_t>(y, 0, max));
        for (int i = 1; i < 3; ++i) {
            const double d = double(p[i]) - double(c0);
            const int64_t v = c0 + static_cast<int64_t>((g[0] * d + g[1] * d + g[2] * d + 3 * d) / 6 + 0.5);
            q[i] = static_cast<uint16_t>(std::clamp<int64_t>(v, 0, max));
        }
        std::memcpy(out, q, sizeof q);
    });
}

BLC_KERNEL(ApplyCorrectionGrayNbit) {
    if (!handle) return -1;
    const int64_t max = (int64_t{1} << handle->bits) - 1;
    BLC_KERNEL_FRAME(2, true)[handle, max](const uint8_t* in, uint8_t* out, const uint32_t* levels) {
        uint16_t v;
        std::memcpy(&v, in, sizeof v);
        double g[3];
        gainsN(handle, levels, v, g);
        const int64_t r = static_cast<int64_t>((v * g[0] + v * g[1] + v * g[2]) / 3 + 0.5);
        const uint16_t q = static_cast<uint16_t>(std::clamp<int64_t>(r, 0, max));
        std::memcpy(out, &q, sizeof q);
    });
}

namespace {

Kernel kernelFor(const BlcInfo* h) {
    const bool eight = h->bits == 8;
    switch (h->colour) {
    case kBlcColourRGB: return eight ? ApplyCorrectionRGB8bit : ApplyCorrectionRGBNbit;
    case kBlcColourYCC:
        if (!eight) return ApplyCorrectionYCCNbit;
        return h->yccOutputMode == 1 ? ApplyCorrectionYCC8bitOutputRGB : ApplyCorrectionYCC8bit;
    case kBlcColourGray: return eight ? ApplyCorrectionGray8bit : ApplyCorrectionGrayNbit;
    default: return nullptr;
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

int32_t applyFile(const BlcInfo* h, Kernel kernel, const BlcIDS* source, const BlcIDS* destination, const BlcIMGDESC& d,
                  LmProgressCallback callback, void* user, LmProgress* progress) {
    if (!h->bandBuffer || !source->data || !destination->data) return h->bandBuffer ? -1 : -2;
    const char* inPath = static_cast<const char*>(source->data);
    const char* outPath = static_cast<const char*>(destination->data);
    FileDescriptor in(::open(inPath, O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return -5;
    FileDescriptor out(lm::openDestination(inPath, outPath));
    if (out.get() < 0) return -5;
    const int64_t size = lm::libRKUnixGetFileSize(in.get());
    if (size < 0) return -5;
    const uint64_t line = lineBytes(d);
    const uint64_t first = source->offset + uint64_t{d.top} * line;
    const uint64_t region = uint64_t{d.regionHeight} * line;
    // Every region line is corrected and written back whole: a shorter file would write stale bytes.
    if (static_cast<uint64_t>(size) < first + region) return -6;
    auto* buffer = static_cast<unsigned char*>(h->bandBuffer);
    if (lm::lmCopyFileContents(in.get(), 0, out.get(), 0, first, buffer, h->bandBufferSize) != 0) return -5;
    const uint32_t lb = h->linesPerBand;
    if (lb == 0) return -100;
    for (uint32_t done = 0; done < d.regionHeight; done += lb) {
        const uint32_t lines = std::min<uint32_t>(lb, d.regionHeight - done);
        const uint64_t at = first + uint64_t{done} * line, bytes = uint64_t{lines} * line;
        if (!lm::readFully(in.get(), at, buffer, bytes)) return -5;
        const int32_t r = kernel(h, buffer, buffer, d.width, d.height, d.left, d.top, d.regionWidth, d.regionHeight,
                                 done, lines, d.bits, callback, user, progress);
        if (r != 0) return r;
        if (!lm::writeFully(out.get(), at, buffer, bytes)) return -5;
    }
    const uint64_t tail = static_cast<uint64_t>(size) - first - region;
    if (lm::lmCopyFileContents(in.get(), first + region, out.get(), first + region, tail, buffer, h->bandBufferSize) !=
        0)
        return -5;
    return 0;
}

}  // namespace

int32_t ApplyCorrection(const BlcInfo* h, const BlcIDS* source, const BlcIDS* destination, const BlcIMGDESC& d,
                        LmProgressCallback callback, void* user, LmProgress* progress) {
    const Kernel kernel = kernelFor(h);
    if (!kernel) return -1;
    if (source->type != destination->type) return -1;
    if (source->type == kBlcSourceMemory || source->type == kBlcSourceBand) {
        if (!source->data || !destination->data) return -1;
        const uint64_t line = lineBytes(d);
        auto* in = static_cast<const unsigned char*>(source->data);
        auto* out = static_cast<unsigned char*>(destination->data);
        // The whole buffer reaches the destination, the bytes before line 0 included, so that
        // pixels outside the region arrive unchanged; the destination's lines sit at the same offset.
        if (in != out) std::memmove(out, in, source->offset + uint64_t{d.height} * line);
        const uint64_t first = source->offset + uint64_t{d.top} * line;
        return kernel(h, in + first, out + first, d.width, d.height, d.left, d.top, d.regionWidth, d.regionHeight, 0,
                      d.regionHeight, d.bits, callback, user, progress);
    }
    if (source->type == kBlcSourceFile) return applyFile(h, kernel, source, destination, d, callback, user, progress);
    return -1;
}

}  // namespace blc
