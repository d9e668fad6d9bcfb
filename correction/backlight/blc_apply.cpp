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

struct Rows {
    const uint16_t* h0;
    const uint16_t* h1;
    const uint16_t* m0;
    const uint16_t* m1;
    const uint16_t* l0;
    const uint16_t* l1;
};

inline uint32_t bilinear(const uint16_t* r0, const uint16_t* r1, const Axis& x, uint32_t wy0, uint32_t wy1,
                         uint32_t t, uint32_t e) {
    const uint32_t wx1 = x.f, wx0 = t - x.f;
    const uint64_t v = uint64_t{r0[x.i0]} * wx0 * wy0 + uint64_t{r0[x.i1]} * wx1 * wy0 + uint64_t{r1[x.i0]} * wx0 * wy1 +
                       uint64_t{r1[x.i1]} * wx1 * wy1;
    return static_cast<uint32_t>(v >> (2 * e));
}

// The common frame of every kernel: checks, the per-line map rows, progress after each line.
template <typename PerLine>
int32_t runLines(const BlcInfo* h, const void* src, void* dst, uint32_t width, uint32_t height, uint32_t regionWidth,
                 uint32_t firstLine, uint32_t lines, uint32_t pixelBytes, LmProgressCallback callback, void* user,
                 LmProgress* progress, bool needs8, PerLine perLine) {
    if (!h || !src || !dst || !h->mapDimH || !h->mapDimM || !h->mapDimL) return -1;
    if (needs8 ? !h->ratio8 : (!h->ratioY || !h->ratioL || !h->clip)) return -1;
    if (!h->tablesFilled) return -1;
    if (width == 0 || height == 0 || h->w1 == 0 || h->h1 == 0) return -1;
    lm::ProgressSteps steps(callback, user, progress, h->interval);
    if (steps.refused()) return -100;
    const uint32_t t = h->t, e = h->shift;
    const uint64_t stride = uint64_t{width} * pixelBytes;
    for (uint32_t n = 0; n < lines; ++n) {
        const Axis y = axis(firstLine + n, t, e, h->h1);
        const uint64_t r0 = uint64_t{y.i0} * h->w1, r1 = uint64_t{y.i1} * h->w1;
        const Rows rows{h->mapDimH + r0, h->mapDimH + r1, h->mapDimM + r0,
                        h->mapDimM + r1, h->mapDimL + r0, h->mapDimL + r1};
        perLine(static_cast<const unsigned char*>(src) + n * stride, static_cast<unsigned char*>(dst) + n * stride,
                rows, y, regionWidth);
        if (steps.step()) return 100;
    }
    steps.finish();
    return 0;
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

// The 16-bit gains of the three maps at a pixel level.
struct GainsN {
    const BlcInfo* h;
    uint32_t wy0, wy1;
    bool nearest;
    void operator()(const Rows& r, const Axis& x, uint32_t level, double g[3]) const {
        const uint32_t t = h->t, e = h->shift;
        const uint16_t* pairs[3][2] = {{r.h0, r.h1}, {r.m0, r.m1}, {r.l0, r.l1}};
        const double limit = h->clip[level], own = h->ratioY[level];
        for (int i = 0; i < 3; ++i) {
            const uint32_t l = nearest ? pairs[i][0][x.i0] : bilinear(pairs[i][0], pairs[i][1], x, wy0, wy1, t, e);
            g[i] = std::min(limit, own * h->ratioL[l]);
        }
    }
};

uint32_t yOf(uint32_t r, uint32_t g, uint32_t b) { return (306 * r + 601 * g + 117 * b + 512) >> 10; }

}  // namespace

#define BLC_KERNEL_FRAME(pixelBytes, needs8)                                                                  \
    (void)top;                                                                                                 \
    (void)regionHeight;                                                                                        \
    (void)bits;                                                                                                \
    const uint32_t offsetBytes = left * (pixelBytes);                                                          \
    return runLines(handle, src, dst, width, height, regionWidth, firstLine, lines, pixelBytes, callback, user, \
                    progress, needs8,                                                                          \
                    [&](const unsigned char* in, unsigned char* out, const Rows& rows, const Axis& y,          \
                        uint32_t count)

namespace {

// The 8-bit kernels' frame. Per line, the three maps are first mixed vertically for a run of map
// columns (one multiply pair per map column, not per pixel); each pixel then mixes two of those
// and takes the rows of ratio table 8 for its three local levels.
template <uint32_t Channels, typename Pixel>
int32_t kernel8(const BlcInfo* h, const void* src, void* dst, uint32_t width, uint32_t height, uint32_t left,
                uint32_t regionWidth, uint32_t firstLine, uint32_t lines, LmProgressCallback callback, void* user,
                LmProgress* progress, Pixel pixel) {
    if (!h || !src || !dst || !h->mapDimH || !h->mapDimM || !h->mapDimL || !h->ratio8 || !h->tablesFilled) return -1;
    if (width == 0 || height == 0 || h->w1 == 0 || h->h1 == 0) return -1;
    lm::ProgressSteps steps(callback, user, progress, h->interval);
    if (steps.refused()) return -100;
    constexpr uint32_t kCols = 512;
    uint32_t mixed[3][kCols + 2];
    const uint32_t t = h->t, e = h->shift, shift = 2 * e + 8;
    const uint64_t stride = uint64_t{width} * Channels;
    const uint16_t* maps[3] = {h->mapDimH, h->mapDimM, h->mapDimL};
    for (uint32_t n = 0; n < lines; ++n) {
        const Axis y = axis(firstLine + n, t, e, h->h1);
        const uint32_t wy0 = t - y.f, wy1 = y.f;
        const uint8_t* in = static_cast<const uint8_t*>(src) + n * stride + uint64_t{left} * Channels;
        uint8_t* out = static_cast<uint8_t*>(dst) + n * stride + uint64_t{left} * Channels;
        for (uint32_t k0 = 0; k0 < regionWidth; k0 += kCols * t) {
            const uint32_t k1 = std::min(regionWidth, k0 + kCols * t);
            const uint32_t first = axis(k0, t, e, h->w1).i0, last = axis(k1 - 1, t, e, h->w1).i1;
            for (int m = 0; m < 3; ++m) {
                const uint16_t* r0 = maps[m] + uint64_t{y.i0} * h->w1;
                const uint16_t* r1 = maps[m] + uint64_t{y.i1} * h->w1;
                for (uint32_t c = first; c <= last; ++c) mixed[m][c - first] = r0[c] * wy0 + r1[c] * wy1;
            }
            for (uint32_t k = k0; k < k1; ++k) {
                const Axis x = axis(k, t, e, h->w1);
                const uint32_t a = x.i0 - first, b = x.i1 - first, wx0 = t - x.f, wx1 = x.f;
                const uint16_t* rows[3];
                for (int m = 0; m < 3; ++m) rows[m] = h->rowIndex[(mixed[m][a] * wx0 + mixed[m][b] * wx1) >> shift];
                pixel(in + uint64_t{k} * Channels, out + uint64_t{k} * Channels, rows);
            }
        }
        if (steps.step()) return 100;
    }
    steps.finish();
    return 0;
}

inline int32_t gainSum(const uint16_t* const* rows, uint32_t level) {
    return rows[0][level] + rows[1][level] + rows[2][level];
}

inline void storeCompressed(int32_t r, int32_t g, int32_t b, uint8_t* q) {
    if ((r | g | b) >= 0 && r <= 255 && g <= 255 && b <= 255) {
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

#define BLC_KERNEL8(channels)                                                                                     \
    (void)top;                                                                                                     \
    (void)regionHeight;                                                                                            \
    (void)bits;                                                                                                    \
    return kernel8<channels>(handle, src, dst, width, height, left, regionWidth, firstLine, lines, callback, user, \
                             progress,

BLC_KERNEL(ApplyCorrectionRGB8bit) {
    BLC_KERNEL8(3)[](const uint8_t* p, uint8_t* q, const uint16_t* const* rows) {
        const int32_t Y = static_cast<int32_t>(yOf(p[0], p[1], p[2]));
        const int32_t S = gainSum(rows, static_cast<uint32_t>(Y));
        const int32_t up = S + 3072, down = Y * (S - 3072) + 3;
        storeCompressed(((p[0] * up + down) / 6 + 512) >> 10, ((p[1] * up + down) / 6 + 512) >> 10,
                        ((p[2] * up + down) / 6 + 512) >> 10, q);
    });
}

BLC_KERNEL(ApplyCorrectionGray8bit) {
    BLC_KERNEL8(1)[](const uint8_t* p, uint8_t* q, const uint16_t* const* rows) {
        const int32_t v = ((2 * p[0] * gainSum(rows, p[0]) + 3) / 6 + 512) >> 10;
        q[0] = static_cast<uint8_t>(std::min(v, 255));
    });
}

BLC_KERNEL(ApplyCorrectionYCC8bit) {
    BLC_KERNEL8(3)[](const uint8_t* p, uint8_t* q, const uint16_t* const* rows) {
        const Ycc8 v = correctYcc8(p, gainSum(rows, p[0]));
        q[0] = static_cast<uint8_t>(v.y);
        q[1] = static_cast<uint8_t>(v.cb);
        q[2] = static_cast<uint8_t>(v.cr);
    });
}

BLC_KERNEL(ApplyCorrectionYCC8bitOutputRGB) {
    BLC_KERNEL8(3)[](const uint8_t* p, uint8_t* q, const uint16_t* const* rows) {
        const Ycc8 v = correctYcc8(p, gainSum(rows, p[0]));
        storeCompressed((1024 * v.y + 1436 * (v.cr - 128) + 512) >> 10,
                        (1024 * v.y - 352 * (v.cb - 128) - 731 * (v.cr - 128) + 512) >> 10,
                        (1024 * v.y + 1815 * (v.cb - 128) + 512) >> 10, q);
    });
}

BLC_KERNEL(ApplyCorrectionRGBNbit) {
    BLC_KERNEL_FRAME(6, false) {
        const GainsN gains{handle, handle->t - y.f, y.f, false};
        const int64_t max = (int64_t{1} << handle->bits) - 1;
        const uint16_t* p = reinterpret_cast<const uint16_t*>(in + offsetBytes);
        uint16_t* q = reinterpret_cast<uint16_t*>(out + offsetBytes);
        for (uint32_t k = 0; k < count; ++k, p += 3, q += 3) {
            const Axis x = axis(k, handle->t, handle->shift, handle->w1);
            const uint32_t Y = std::min<uint32_t>(yOf(p[0], p[1], p[2]), static_cast<uint32_t>(max));
            double g[3];
            gains(rows, x, Y, g);
            const double V = Y * g[0] + Y * g[1] + Y * g[2] - 3.0 * Y;
            int64_t c[3];
            for (int i = 0; i < 3; ++i) {
                const double v = p[i];
                c[i] = static_cast<int64_t>((v * g[0] + v * g[1] + v * g[2] + 3 * v + V) / 6 + 0.5);
            }
            if (!inRange(c, max)) compress(c, max);
            for (int i = 0; i < 3; ++i) q[i] = static_cast<uint16_t>(c[i]);
        }
    });
}

BLC_KERNEL(ApplyCorrectionYCCNbit) {
    BLC_KERNEL_FRAME(6, false) {
        const GainsN gains{handle, handle->t - y.f, y.f, false};
        const int64_t max = (int64_t{1} << handle->bits) - 1, c0 = max >> 1;
        const uint16_t* p = reinterpret_cast<const uint16_t*>(in + offsetBytes);
        uint16_t* q = reinterpret_cast<uint16_t*>(out + offsetBytes);
        for (uint32_t k = 0; k < count; ++k, p += 3, q += 3) {
            const Axis x = axis(k, handle->t, handle->shift, handle->w1);
            const uint32_t Y = p[0];
            double g[3];
            gains(rows, x, Y, g);
            const int64_t y = static_cast<int64_t>((Y * g[0] + Y * g[1] + Y * g[2]) / 3 + 0.5);
            q[0] = static_cast<uint16_t>(std::clamp<int64_t>(y, 0, max));
            for (int i = 1; i < 3; ++i) {
                const double d = double(p[i]) - double(c0);
                const int64_t v = c0 + static_cast<int64_t>((g[0] * d + g[1] * d + g[2] * d + 3 * d) / 6 + 0.5);
                q[i] = static_cast<uint16_t>(std::clamp<int64_t>(v, 0, max));
            }
        }
    });
}

BLC_KERNEL(ApplyCorrectionGrayNbit) {
    BLC_KERNEL_FRAME(2, false) {
        const GainsN gains{handle, handle->t - y.f, y.f, true};
        const int64_t max = (int64_t{1} << handle->bits) - 1;
        const uint16_t* p = reinterpret_cast<const uint16_t*>(in + offsetBytes);
        uint16_t* q = reinterpret_cast<uint16_t*>(out + offsetBytes);
        for (uint32_t k = 0; k < count; ++k) {
            const Axis x = axis(k, handle->t, handle->shift, handle->w1);
            const uint32_t v = p[k];
            double g[3];
            gains(rows, x, v, g);
            const int64_t r = static_cast<int64_t>((v * g[0] + v * g[1] + v * g[2]) / 3 + 0.5);
            q[k] = static_cast<uint16_t>(std::clamp<int64_t>(r, 0, max));
        }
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

int32_t applyFile(const BlcInfo* h, Kernel kernel, const BlcIDS* source, const BlcIDS* destination,
                  const BlcIMGDESC& d, LmProgressCallback callback, void* user, LmProgress* progress) {
    if (!h->bandBuffer || !source->data || !destination->data) return h->bandBuffer ? -1 : -2;
    const char* inPath = static_cast<const char*>(source->data);
    const char* outPath = static_cast<const char*>(destination->data);
    FileDescriptor in(::open(inPath, O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return -5;
    // A separate destination is never reached through a link planted at its path.
    const int outFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (std::strcmp(inPath, outPath) != 0 ? O_NOFOLLOW : 0);
    FileDescriptor out(::open(outPath, outFlags, 0644));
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
    if (lm::lmCopyFileContents(in.get(), first + region, out.get(), first + region, tail, buffer,
                               h->bandBufferSize) != 0)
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
