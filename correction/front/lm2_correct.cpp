// The correction: the final tables of the last calculation applied to the region's pixels, with the
// backlight step through the gray maps in gamma mode 0 and the saturation step for RGB images.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "correction/common/rk_file.h"
#include "correction/front/lm2_internal.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LM2_AVX2 1
#include <immintrin.h>
#else
#define LM2_AVX2 0
#endif

namespace lm2 {

namespace {

struct KernelArgs {
    const unsigned char* source;
    unsigned char* destination;
    uint32_t regionWidth, regionHeight, first, lines, bytesPerPixel;
    uint64_t bytesPerLine;
    const int32_t* table[3];
    const int32_t* final[3];
    int32_t satX, satY;
    uint16_t* satTable;
    void* scratch;  // the work record's first scratch table, free during the correction
    BlcInfo* blc;
    LmProgressCallback callback;
    void* user;
    LmProgress* progress;
    uint32_t interval;
};

typedef int32_t (*Kernel)(const KernelArgs& a);

// ---- saturation ---------------------------------------------------------------------------------

void CalcXPoint(double x, double y, double& px, double& py) {
    if (!(x * y > 0)) {
        px = py = 0;
    } else if (x > 0) {
        const double e = x - x * y + y;
        px = (1 - x) * y / e;
        py = y / e;
    } else {
        const double e = x * y + x + y;
        px = y / e;
        py = y * (x + 1) / e;
    }
}

// One entry of the saturation ratio table: the curve's gain at saturation i / 65535, times 1024.
inline uint16_t satulationRatio(uint32_t i, double px, double py) {
    if (i == 0) return 0;
    const double s = i / 65535.0;
    double c;
    if (px > s && px != 0)
        c = s * py / px;
    else if (s > px && px != 1)
        c = (s - 1) * (py - 1) / (px - 1) + 1;
    else
        c = py;
    return static_cast<uint16_t>(static_cast<int64_t>(c * 1024 / s + 0.5));
}

void CreateSatulationCorrectionRatioTable(uint16_t* table, double px, double py) {
    for (uint32_t i = 0; i < 65536; ++i) table[i] = satulationRatio(i, px, py);
}

void satulationPoint(const KernelArgs& a, double& px, double& py) {
    CalcXPoint(a.satX / 100.0, a.satY / 100.0, px, py);
}

void prepareSaturation(const KernelArgs& a) {
    double px, py;
    satulationPoint(a, px, py);
    CreateSatulationCorrectionRatioTable(a.satTable, px, py);
}

inline int64_t clamp16(int64_t v) { return v < 0 ? 0 : v > 65535 ? 65535 : v; }

// The saturation index of a pixel whose extremes differ.
inline uint32_t satulationIndex(int64_t mx, int64_t mn) {
    const uint32_t sum = uint32_t(mx + mn);
    const uint32_t d = sum <= 65536 ? sum : 131070 - sum;
    // The quotient of integers below 2^33 in double precision floors exactly: a non-integer
    // quotient lies at least 1/d from the next integer, far beyond the rounding error. It runs
    // several times faster than an integer division.
    return d ? uint32_t(std::min(double(mx - mn) * 65535.0 / double(d), 65535.0)) : 0;
}

// The saturation step on 16-bit scale values; the new extremes are kept inside the scale.
inline void saturate(int64_t& r, int64_t& g, int64_t& b, const uint16_t* ratio) {
    const int64_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx == mn) return;
    const int64_t q = ratio[satulationIndex(mx, mn)];
    const int64_t newMax = clamp16((mx * (q + 1024) - mn * (q - 1024) + 1024) >> 11);
    const int64_t newMin = clamp16((mn * (q + 1024) - mx * (q - 1024) + 1024) >> 11);
    auto middle = [&](int64_t v) { return clamp16(newMin + ((q * (v - mn) + 512) >> 10)); };
    if (r == mx && b == mn) {
        g = middle(g), r = newMax, b = newMin;
    } else if (r == mx) {
        b = middle(b), r = newMax, g = newMin;
    } else if (g == mx && r == mn) {
        b = middle(b), g = newMax, r = newMin;
    } else if (g == mx) {
        r = middle(r), g = newMax, b = newMin;
    } else if (g == mn) {
        r = middle(r), b = newMax, g = newMin;
    } else {
        g = middle(g), b = newMax, r = newMin;
    }
}

// ---- backlight ----------------------------------------------------------------------------------

struct Maps {
    const uint16_t* m[3];
    uint32_t width, height, shH, shV;
    int64_t dw, dh;
};

Maps mapsOf(BlcInfo* blc) {
    Maps m{};
    m.m[0] = BlcGetMapDimHFromHandle(blc);
    m.m[1] = BlcGetMapDimMFromHandle(blc);
    m.m[2] = BlcGetMapDimLFromHandle(blc);
    m.width = BlcGetMapWidthFromHandle(blc);
    m.height = BlcGetMapHeightFromHandle(blc);
    m.shH = BlcGetShiftValueH(blc);
    m.shV = BlcGetShiftValueV(blc);
    m.dw = int64_t{1} << m.shH;
    m.dh = int64_t{1} << m.shV;
    return m;
}

struct Axis {
    uint32_t cell, next;
    int64_t f;
};

inline Axis axis(int64_t pos, int64_t d, uint32_t shift, uint32_t size) {
    const int64_t u = pos - d / 2;
    Axis a{0, 0, 0};
    if (u >= 0) {
        a.cell = static_cast<uint32_t>(std::min<int64_t>(u >> shift, size - 1));
        a.f = u & (d - 1);
    }
    a.next = a.cell + 1 < size ? a.cell + 1 : a.cell;
    return a;
}

inline void mapValues(const Maps& m, const Axis& col, const Axis& row, uint32_t out[3]) {
    const uint64_t r0 = uint64_t{row.cell} * m.width, r1 = uint64_t{row.next} * m.width;
    const uint32_t shift = m.shH + m.shV;
    if (shift <= 16) {
        // 65535 x 2^16 fits in 32 bits: the common case, cells of at most 2^16 pixels.
        const uint32_t wy0 = uint32_t(m.dh - row.f), wy1 = uint32_t(row.f), wx0 = uint32_t(m.dw - col.f),
                       wx1 = uint32_t(col.f);
        for (int k = 0; k < 3; ++k) {
            const uint16_t* p = m.m[k];
            const uint32_t a = p[r0 + col.cell] * wy0 + p[r1 + col.cell] * wy1;
            const uint32_t b = p[r0 + col.next] * wy0 + p[r1 + col.next] * wy1;
            out[k] = (a * wx0 + b * wx1) >> shift;
        }
        return;
    }
    const int64_t wy0 = m.dh - row.f, wy1 = row.f, wx0 = m.dw - col.f, wx1 = col.f;
    for (int k = 0; k < 3; ++k) {
        const uint16_t* p = m.m[k];
        const int64_t v = (p[r0 + col.cell] * wy0 + p[r1 + col.cell] * wy1) * wx0 +
                          (p[r0 + col.next] * wy0 + p[r1 + col.next] * wy1) * wx1;
        out[k] = static_cast<uint32_t>(v >> shift);
    }
}

}  // namespace

// Pulls a pixel whose channels left the range toward its luminance, keeping the hue.
void ClipToRange(int64_t c[3], int64_t top) {
    if (c[0] >= 0 && c[0] <= top && c[1] >= 0 && c[1] <= top && c[2] >= 0 && c[2] <= top) return;
    int64_t X = (306 * c[0] + 601 * c[1] + 117 * c[2] + 512) >> 10;
    const int64_t d[3] = {c[0] - X, c[1] - X, c[2] - X};
    X = std::clamp<int64_t>(X, 0, top);
    int64_t f = 1024;
    for (int64_t dc : d) {
        if (dc == 0) continue;
        int64_t lo = (-X * 1024) / dc, hi = ((top - X) * 1024) / dc;
        if (lo < 0 || lo > 1024) lo = 1024;
        if (hi < 0 || hi > 1024) hi = 1024;
        f = std::min({f, lo, hi});
    }
    for (int k = 0; k < 3; ++k) c[k] = std::clamp<int64_t>(X + ((d[k] * f + 512) >> 10), 0, top);
}

namespace {

inline int64_t at(const int32_t* t, int64_t v, int64_t top) { return t[std::clamp<int64_t>(v, 0, top)]; }

// ---- the kernels ----------------------------------------------------------------------------------

template <class Sample>
inline void load(const unsigned char* p, int64_t* v, int count) {
    Sample s[3];
    std::memcpy(s, p, count * sizeof(Sample));
    for (int k = 0; k < count; ++k) v[k] = s[k];
}

template <class Sample>
inline void store(unsigned char* p, const int64_t* v, int count) {
    Sample s[3];
    for (int k = 0; k < count; ++k) s[k] = static_cast<Sample>(v[k]);
    std::memcpy(p, s, count * sizeof(Sample));
}

template <class Sample, bool Gray, bool Blc, bool Sat>
int32_t ImgCor(const KernelArgs& a) {
    constexpr bool k16 = sizeof(Sample) == 2;
    constexpr int64_t top = k16 ? 65535 : 255;
    if constexpr (Sat) prepareSaturation(a);
    lm::ProgressSteps steps(a.callback, a.user, a.progress, a.interval ? a.interval : kDefaultInterval);
    Maps maps{};
    const uint16_t* tab8 = nullptr;
    const double *ratioY = nullptr, *ratioL = nullptr, *clip = nullptr;
    if constexpr (Blc) {
        maps = mapsOf(a.blc);
        if constexpr (k16) {
            ratioY = BlcGetRatioTabYFromHandle(a.blc);
            ratioL = BlcGetRatioTabLFromHandle(a.blc);
            clip = BlcGetClipTabFromHandle(a.blc);
        } else {
            tab8 = BlcGetRatioTab8FromHandle(a.blc);
        }
    }
    const int32_t* const* t = a.table;
    const int32_t* const* f = a.final;
    for (uint32_t line = 0; line < a.lines; ++line) {
        const unsigned char* in = a.source + line * a.bytesPerLine;
        unsigned char* out = a.destination + line * a.bytesPerLine;
        Axis row{};
        if constexpr (Blc) row = axis(int64_t{a.first} + line, maps.dh, maps.shV, maps.height);
        for (uint32_t x = 0; x < a.regionWidth; ++x, in += a.bytesPerPixel, out += a.bytesPerPixel) {
            int64_t c[3];
            if constexpr (Gray) {
                load<Sample>(in, c, 1);
                int64_t v = t[1][c[0]];
                if constexpr (Blc) {
                    uint32_t m[3];
                    mapValues(maps, axis(x, maps.dw, maps.shH, maps.width), row, m);
                    const int64_t vi = std::clamp<int64_t>(v, 0, top);
                    if constexpr (k16) {
                        const double sum = ratioL[m[0]] + ratioL[m[1]] + ratioL[m[2]];
                        const double r = std::min(3.0 * vi * clip[vi], vi * ratioY[vi] * sum);
                        v = static_cast<int64_t>(r / 3 + 0.5);
                    } else {
                        const int64_t S =
                            tab8[(m[0] & 0xFF00) + vi] + tab8[(m[1] & 0xFF00) + vi] + tab8[(m[2] & 0xFF00) + vi];
                        v = ((2 * vi * S + 3) / 6 + 512) >> 10;
                    }
                    v = at(f[1], v, top);
                }
                store<Sample>(out, &v, 1);
            } else {
                load<Sample>(in, c, 3);
                for (int k = 0; k < 3; ++k) c[k] = t[k][c[k]];
                if constexpr (Blc) {
                    uint32_t m[3];
                    mapValues(maps, axis(x, maps.dw, maps.shH, maps.width), row, m);
                    for (int k = 0; k < 3; ++k) c[k] = std::clamp<int64_t>(c[k], 0, top);
                    const int64_t N = (306 * c[0] + 601 * c[1] + 117 * c[2] + 512) >> 10;
                    if constexpr (k16) {
                        const double l0 = ratioL[m[0]], l1 = ratioL[m[1]], l2 = ratioL[m[2]];
                        auto S = [&](int64_t v) {
                            const double y = ratioY[v], cl = clip[v];
                            return std::min(cl, l0 * y) + std::min(cl, l1 * y) + std::min(cl, l2 * y);
                        };
                        const double W = N * (S(N) - 3);
                        for (int k = 0; k < 3; ++k) c[k] = static_cast<int64_t>((c[k] * (S(c[k]) + 3) + W) / 6 + 0.5);
                    } else {
                        const uint16_t* r0 = tab8 + (m[0] & 0xFF00);
                        const uint16_t* r1 = tab8 + (m[1] & 0xFF00);
                        const uint16_t* r2 = tab8 + (m[2] & 0xFF00);
                        auto S = [&](int64_t v) { return int64_t{r0[v]} + r1[v] + r2[v]; };
                        const int64_t W = N * (S(N) - 3072);
                        for (int k = 0; k < 3; ++k) c[k] = ((c[k] * (S(c[k]) + 3072) + W + 3) / 6 + 512) >> 10;
                    }
                    ClipToRange(c, top);
                    for (int k = 0; k < 3; ++k) c[k] = at(f[k], c[k], top);
                }
                if constexpr (Sat) {
                    if constexpr (!k16)
                        for (int k = 0; k < 3; ++k) c[k] *= 257;
                    saturate(c[0], c[1], c[2], a.satTable);
                    if constexpr (!k16)
                        for (int k = 0; k < 3; ++k) c[k] = (c[k] + 128) / 257;
                }
                store<Sample>(out, c, 3);
            }
        }
        if (steps.step()) {
            steps.finish();
            return 100;
        }
    }
    steps.finish();
    return 0;
}

// ---- the fast RGB kernels -------------------------------------------------------------------------
//
// The same steps as ImgCor, restructured for speed and equal to it byte for byte (the tests hold
// them equal on random tables, maps and pixels): the maps are interpolated between their two rows
// once per line and walked along the line by adding each cell's step; the saturation's extremes
// and middle are placed without branches, and for 8-bit values the saturation gain comes from a
// table of (max, min) pairs instead of a division per pixel.

constexpr uint32_t kFastMapWidth = 4096;
constexpr uint32_t kRun = 128;
constexpr uint64_t kLevelsPerTable16 = 16 * 65536;  // a level table of a 16-bit handle

// The 8-bit saturation step by max × 256 + min (max above min, values on the 8-bit scale): its
// gain, the new min on the 16-bit scale, and the new max and min written back on the 8-bit scale.
struct Sat8 {
    uint16_t gain, newMin;
    uint8_t newMax8, newMin8;
    uint16_t unused;
};
static_assert(sizeof(Sat8) == 8, "the handle's saturation area holds 65536 of them");
constexpr size_t kSat8Bytes = 65536 * sizeof(Sat8);

inline int64_t newMaxOf(int64_t mx, int64_t mn, int64_t q) {
    return clamp16((mx * (q + 1024) - mn * (q - 1024) + 1024) >> 11);
}
inline int64_t newMinOf(int64_t mx, int64_t mn, int64_t q) {
    return clamp16((mn * (q + 1024) - mx * (q - 1024) + 1024) >> 11);
}

void prepareSaturation8(const KernelArgs& a) {
    double px, py;
    satulationPoint(a, px, py);
    Sat8* table = reinterpret_cast<Sat8*>(a.satTable);
    for (uint32_t mx = 1; mx < 256; ++mx)
        for (uint32_t mn = 0; mn < mx; ++mn) {
            const int64_t M = 257 * mx, m = 257 * mn;
            const int64_t q = satulationRatio(satulationIndex(M, m), px, py);
            const int64_t hi = newMaxOf(M, m, q), lo = newMinOf(M, m, q);
            table[mx * 256 + mn] =
                Sat8{uint16_t(q), uint16_t(lo), uint8_t((hi + 128) / 257), uint8_t((lo + 128) / 257), 0};
        }
}

inline int64_t max3(int64_t a, int64_t b, int64_t c) { return std::max(std::max(a, b), c); }
inline int64_t min3(int64_t a, int64_t b, int64_t c) { return std::min(std::min(a, b), c); }

// Which channel takes the new max, which the new min and which the middle, in the plain step's
// order of cases (ties go to the first that fits).
struct Roles {
    int hi, lo, mid;
};
inline Roles roles(int64_t r, int64_t g, int64_t b, int64_t mx, int64_t mn) {
    const int hi = r == mx ? 0 : g == mx ? 1 : 2;
    const int lo = hi == 0 ? (b == mn ? 2 : 1) : hi == 1 ? (r == mn ? 0 : 2) : (g == mn ? 1 : 0);
    return Roles{hi, lo, 3 - hi - lo};
}

// The saturation step with gain q on 16-bit scale values c (max mx, min mn, mx > mn).
inline void saturateWith(int64_t c[3], int64_t mx, int64_t mn, int64_t q) {
    const Roles k = roles(c[0], c[1], c[2], mx, mn);
    const int64_t newMax = newMaxOf(mx, mn, q), newMin = newMinOf(mx, mn, q);
    const int64_t middle = clamp16(newMin + ((q * (c[k.mid] - mn) + 512) >> 10));
    c[k.hi] = newMax;
    c[k.lo] = newMin;
    c[k.mid] = middle;
}

// 16-bit scale values.
inline void saturateFast(int64_t c[3], const uint16_t* ratio) {
    const int64_t mx = max3(c[0], c[1], c[2]), mn = min3(c[0], c[1], c[2]);
    if (mx == mn) return;
    saturateWith(c, mx, mn, ratio[satulationIndex(mx, mn)]);
}

// 8-bit values, written back on the 8-bit scale. Values outside 0..255, which only odd tables
// give, take the 16-bit step with their gain from the curve point (px, py).
inline void saturateFast8(int64_t c[3], const Sat8* table, double px, double py) {
    const int64_t mx = max3(c[0], c[1], c[2]), mn = min3(c[0], c[1], c[2]);
    if (mn >= 0 && mx <= 255) {
        if (mx == mn) return;
        const Sat8 e = table[mx * 256 + mn];
        const Roles k = roles(c[0], c[1], c[2], mx, mn);
        // The middle value lies at or above the new min.
        const uint32_t mid = uint32_t(c[0] + c[1] + c[2] - mx - mn);
        const uint64_t middle =
            std::min<uint64_t>(e.newMin + ((uint64_t{e.gain} * 257 * (mid - uint32_t(mn)) + 512) >> 10), 65535);
        const int64_t mid8 = int64_t((middle + 128) / 257);
        c[0] = k.hi == 0 ? e.newMax8 : k.lo == 0 ? e.newMin8 : mid8;
        c[1] = k.hi == 1 ? e.newMax8 : k.lo == 1 ? e.newMin8 : mid8;
        c[2] = k.hi == 2 ? e.newMax8 : k.lo == 2 ? e.newMin8 : mid8;
        return;
    }
    int64_t v[3] = {c[0] * 257, c[1] * 257, c[2] * 257};
    if (mx == mn) {
        for (int k = 0; k < 3; ++k) c[k] = (v[k] + 128) / 257;  // rounds negative values toward zero
        return;
    }
    saturateWith(v, mx * 257, mn * 257, satulationRatio(satulationIndex(mx * 257, mn * 257), px, py));
    for (int k = 0; k < 3; ++k) c[k] = (v[k] + 128) / 257;
}

struct YClip {
    double y, clip;
};
static_assert(65536 * sizeof(YClip) <= kLevelsPerTable16 * sizeof(int32_t), "the 16-bit scratch table holds them");

// What the fast kernels' steps read besides the level tables.
struct FastTables {
    double px = 0, py = 0;              // the saturation curve's point
    const uint16_t* ratio = nullptr;    // 16 bits: the saturation gain by index
    const Sat8* sat8 = nullptr;         // 8 bits: the saturation step by (max, min)
    const uint16_t* tab8 = nullptr;     // 8 bits: the backlight gains by map value's high byte and level
    const int32_t* tab8Wide = nullptr;  // the same widened to 32 bits, for the vector form
    const double* ratioL = nullptr;     // 16 bits: the gains of the map values
    const YClip* yclip = nullptr;       // 16 bits: each level's gain and limit
    const int32_t* final[3] = {nullptr, nullptr, nullptr};
};

// A run of pixels between the steps: the channels (after the level tables, then after each step)
// and the pixels' three map values, padded to whole vectors.
constexpr uint32_t kLanes = 8;
struct Run {
    uint32_t count;
    alignas(32) int32_t c[3][kRun];
    alignas(32) uint32_t m[3][kRun];
};
static_assert(kRun % kLanes == 0, "runs hold whole vectors");

// The backlight step of one pixel, with the pull back into range.
template <bool k16>
inline void backlightPixel(int64_t c[3], const uint32_t m[3], const FastTables& t) {
    constexpr int64_t top = k16 ? 65535 : 255;
    for (int k = 0; k < 3; ++k) c[k] = std::clamp<int64_t>(c[k], 0, top);
    const int64_t N = (306 * c[0] + 601 * c[1] + 117 * c[2] + 512) >> 10;
    if constexpr (k16) {
        const double l0 = t.ratioL[m[0]], l1 = t.ratioL[m[1]], l2 = t.ratioL[m[2]];
        auto S = [&](int64_t v) {
            const YClip e = t.yclip[v];
            return std::min(e.clip, l0 * e.y) + std::min(e.clip, l1 * e.y) + std::min(e.clip, l2 * e.y);
        };
        const double W = N * (S(N) - 3);
        for (int k = 0; k < 3; ++k) c[k] = static_cast<int64_t>((c[k] * (S(c[k]) + 3) + W) / 6 + 0.5);
    } else {
        const uint16_t* r0 = t.tab8 + (m[0] & 0xFF00);
        const uint16_t* r1 = t.tab8 + (m[1] & 0xFF00);
        const uint16_t* r2 = t.tab8 + (m[2] & 0xFF00);
        // Below 2^31 throughout: levels to 255, sums of three ratios to 3 x 65535.
        auto S = [&](int32_t v) { return int32_t{r0[v]} + r1[v] + r2[v]; };
        const int32_t W = int32_t(N) * (S(int32_t(N)) - 3072);
        for (int k = 0; k < 3; ++k) {
            const int32_t v = int32_t(c[k]);
            c[k] = ((v * (S(v) + 3072) + W + 3) / 6 + 512) >> 10;
        }
    }
    // top is 2^k - 1: any channel below 0 or above top sets a bit above it.
    if ((uint64_t(c[0]) | uint64_t(c[1]) | uint64_t(c[2])) > uint64_t(top)) ClipToRange(c, top);
}

template <bool k16>
inline void saturatePixel(int64_t c[3], const FastTables& t) {
    if constexpr (k16)
        saturateFast(c, t.ratio);
    else
        saturateFast8(c, t.sat8, t.px, t.py);
}

// The run's pixels j .. j + n - 1, one step of all of them after another: the table look-ups of
// different pixels do not wait on each other. Every channel value left fits 32 bits: after the
// backlight step they lie in range, after the others they are table entries or saturated values.
template <bool k16>
void backlightScalar(Run& r, uint32_t j0, uint32_t n, const FastTables& t) {
    for (uint32_t j = j0; j < j0 + n; ++j) {
        int64_t c[3] = {r.c[0][j], r.c[1][j], r.c[2][j]};
        const uint32_t m[3] = {r.m[0][j], r.m[1][j], r.m[2][j]};
        backlightPixel<k16>(c, m, t);
        for (int k = 0; k < 3; ++k) r.c[k][j] = int32_t(c[k]);
    }
}

template <bool k16, bool Blc, bool Sat>
void stepsScalar(Run& r, uint32_t j0, uint32_t n, const FastTables& t) {
    if constexpr (Blc) {
        backlightScalar<k16>(r, j0, n, t);
        for (uint32_t j = j0; j < j0 + n; ++j)
            r.c[0][j] = t.final[0][r.c[0][j]], r.c[1][j] = t.final[1][r.c[1][j]], r.c[2][j] = t.final[2][r.c[2][j]];
    }
    if constexpr (Sat) {
        for (uint32_t j = j0; j < j0 + n; ++j) {
            int64_t c[3] = {r.c[0][j], r.c[1][j], r.c[2][j]};
            saturatePixel<k16>(c, t);
            for (int k = 0; k < 3; ++k) r.c[k][j] = int32_t(c[k]);
        }
    }
}

#if LM2_AVX2
// ---- the AVX2 form of the steps, eight pixels a vector ----------------------------------------
//
// The same integer and double operations in the same order as the scalar steps, so equal to them
// bit for bit. Pixels the vector form does not cover (values outside the scale, which only odd
// tables give, and pixels to pull back into range) take the scalar step.

#define LM2_AVX2_FN __attribute__((target("avx2"))) inline

LM2_AVX2_FN __m256i v32(int32_t x) { return _mm256_set1_epi32(x); }
LM2_AVX2_FN __m256i add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
LM2_AVX2_FN __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
LM2_AVX2_FN __m256i mul(__m256i a, __m256i b) { return _mm256_mullo_epi32(a, b); }
LM2_AVX2_FN __m256i bitAnd(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
LM2_AVX2_FN __m256i bitOr(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
LM2_AVX2_FN __m256i andNot(__m256i a, __m256i b) { return _mm256_andnot_si256(a, b); }  // ~a & b
LM2_AVX2_FN __m256i equal(__m256i a, __m256i b) { return _mm256_cmpeq_epi32(a, b); }
LM2_AVX2_FN __m256i choose(__m256i mask, __m256i yes, __m256i no) { return _mm256_blendv_epi8(no, yes, mask); }
LM2_AVX2_FN __m256i loadLanes(const void* p) { return _mm256_load_si256(static_cast<const __m256i*>(p)); }
LM2_AVX2_FN void storeLanes(void* p, __m256i v) { _mm256_store_si256(static_cast<__m256i*>(p), v); }
// True when some lane has a bit of `outside` set.
LM2_AVX2_FN bool anyOutside(__m256i v, int32_t outside) { return !_mm256_testz_si256(v, v32(outside)); }

// The gathers with a zero source and a full mask: the plain forms trip GCC 12's uninitialized
// warning in its own header.
LM2_AVX2_FN __m256i gather32(const int32_t* table, __m256i index) {
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(table), index, v32(-1), 4);
}
LM2_AVX2_FN __m256d gatherDouble(const double* table, __m128i index) {
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table, index, all, 8);
}
// 16-bit entries read as the aligned 32-bit pair that holds them: never past the end of a table of
// an even number of entries.
LM2_AVX2_FN __m256i gather16(const uint16_t* table, __m256i index) {
    const __m256i pair = gather32(reinterpret_cast<const int32_t*>(table), _mm256_srli_epi32(index, 1));
    const __m256i shift = _mm256_slli_epi32(bitAnd(index, v32(1)), 4);
    return bitAnd(_mm256_srlv_epi32(pair, shift), v32(0xFFFF));
}
// x / 6 toward zero for any 32-bit x: the high word of x times ceil(2^32 / 6), plus one below 0.
LM2_AVX2_FN __m256i div6(__m256i x) {
    const __m256i m = v32(0x2AAAAAAB);
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epi32(x, m), 32);
    const __m256i odd = _mm256_mul_epi32(_mm256_srli_epi64(x, 32), m);
    return sub(_mm256_blend_epi32(even, odd, 0xAA), _mm256_srai_epi32(x, 31));
}

LM2_AVX2_FN __m256i gains8(const int32_t* tab8, const __m256i row[3], __m256i v) {
    return add(add(gather32(tab8, add(row[0], v)), gather32(tab8, add(row[1], v))), gather32(tab8, add(row[2], v)));
}

// Channel vectors to and from the run's arrays, for the steps the scalar form takes.
LM2_AVX2_FN void toRun(Run& r, uint32_t j, const __m256i c[3]) {
    for (int k = 0; k < 3; ++k) storeLanes(r.c[k] + j, c[k]);
}
LM2_AVX2_FN void fromRun(const Run& r, uint32_t j, __m256i c[3]) {
    for (int k = 0; k < 3; ++k) c[k] = loadLanes(r.c[k] + j);
}

// The quotient a / b toward zero of 32-bit integers, exact in double precision (a non-integer quotient
// lies at least 1 / |b| from the next integer); b is not 0.
LM2_AVX2_FN __m128i quotientHalf(__m128i a, __m128i b) {
    return _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(a), _mm256_cvtepi32_pd(b)));
}
LM2_AVX2_FN __m256i quotient(__m256i a, __m256i b) {
    return _mm256_set_m128i(quotientHalf(_mm256_extracti128_si256(a, 1), _mm256_extracti128_si256(b, 1)),
                            quotientHalf(_mm256_castsi256_si128(a), _mm256_castsi256_si128(b)));
}

LM2_AVX2_FN __m256i luminance(const __m256i c[3]) {
    return _mm256_srai_epi32(add(add(add(mul(c[0], v32(306)), mul(c[1], v32(601))), mul(c[2], v32(117))), v32(512)),
                             10);
}

// ClipToRange on eight 8-bit pixels whose channels are below 2^15 in size: the lanes in range
// keep their values.
LM2_AVX2_FN void clip8(__m256i c[3]) {
    const __m256i zero = _mm256_setzero_si256(), top = v32(255), full = v32(1024);
    const __m256i outside = andNot(equal(bitAnd(bitOr(bitOr(c[0], c[1]), c[2]), v32(~255)), zero), v32(-1));
    __m256i X = luminance(c);
    __m256i d[3];
    for (int k = 0; k < 3; ++k) d[k] = sub(c[k], X);
    X = _mm256_min_epi32(_mm256_max_epi32(X, zero), top);
    const __m256i below = sub(zero, _mm256_slli_epi32(X, 10)), above = _mm256_slli_epi32(sub(top, X), 10);
    __m256i f = full;
    for (int k = 0; k < 3; ++k) {
        // A channel at the luminance sets no limit; nor does a bound below 0 or above 1024.
        const __m256i none = equal(d[k], zero), divisor = choose(none, v32(1), d[k]);
        for (const __m256i& bound : {below, above}) {
            __m256i q = quotient(bound, divisor);
            q = choose(bitOr(none, bitOr(_mm256_cmpgt_epi32(zero, q), _mm256_cmpgt_epi32(q, full))), full, q);
            f = _mm256_min_epi32(f, q);
        }
    }
    for (int k = 0; k < 3; ++k) {
        const __m256i v = add(X, _mm256_srai_epi32(add(mul(d[k], f), v32(512)), 10));
        c[k] = choose(outside, _mm256_min_epi32(_mm256_max_epi32(v, zero), top), c[k]);
    }
}

LM2_AVX2_FN void backlight8(__m256i c[3], const Run& r, uint32_t j, const FastTables& t) {
    __m256i row[3];
    for (int k = 0; k < 3; ++k) {
        c[k] = _mm256_min_epi32(_mm256_max_epi32(c[k], _mm256_setzero_si256()), v32(255));
        row[k] = bitAnd(loadLanes(r.m[k] + j), v32(0xFF00));
    }
    const __m256i N = luminance(c);
    const __m256i W = mul(N, sub(gains8(t.tab8Wide, row, N), v32(3072)));
    __m256i any = _mm256_setzero_si256();
    for (int k = 0; k < 3; ++k) {
        const __m256i s = mul(c[k], add(gains8(t.tab8Wide, row, c[k]), v32(3072)));
        c[k] = _mm256_srai_epi32(add(div6(add(add(s, W), v32(3))), v32(512)), 10);
        any = bitOr(any, c[k]);
    }
    if (anyOutside(any, ~255)) clip8(c);
}

// min(clip, l y) as the scalar step takes it: l y when below clip, else clip (NaN too).
LM2_AVX2_FN __m256d limited(__m256d l, __m256d y, __m256d clip) { return _mm256_min_pd(_mm256_mul_pd(l, y), clip); }

LM2_AVX2_FN __m256d gains16(const double* yclip, const __m256d l[3], __m128i v) {
    const __m128i i = _mm_slli_epi32(v, 1);
    const __m256d y = gatherDouble(yclip, i), clip = gatherDouble(yclip + 1, i);
    return _mm256_add_pd(_mm256_add_pd(limited(l[0], y, clip), limited(l[1], y, clip)), limited(l[2], y, clip));
}

// Four 16-bit pixels, channels in range, map values m: the new channels before their truncation
// to integers. False when one of them is not exact in 32 bits (outside (-2^31 - 1, 2^31), or NaN).
LM2_AVX2_FN bool backlight16Half(const __m128i c[3], const __m128i m[3], const FastTables& t, __m128i out[3]) {
    const double* yclip = &t.yclip[0].y;
    __m256d l[3];
    for (int k = 0; k < 3; ++k) l[k] = gatherDouble(t.ratioL, m[k]);
    const __m128i N =
        _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(c[0], _mm_set1_epi32(306)),
                                                                 _mm_mullo_epi32(c[1], _mm_set1_epi32(601))),
                                                   _mm_mullo_epi32(c[2], _mm_set1_epi32(117))),
                                     _mm_set1_epi32(512)),
                       10);
    const __m256d three = _mm256_set1_pd(3);
    const __m256d W = _mm256_mul_pd(_mm256_cvtepi32_pd(N), _mm256_sub_pd(gains16(yclip, l, N), three));
    __m256d fits = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    for (int k = 0; k < 3; ++k) {
        const __m256d s = _mm256_mul_pd(_mm256_cvtepi32_pd(c[k]), _mm256_add_pd(gains16(yclip, l, c[k]), three));
        const __m256d v = _mm256_add_pd(_mm256_div_pd(_mm256_add_pd(s, W), _mm256_set1_pd(6)), _mm256_set1_pd(0.5));
        fits = _mm256_and_pd(fits, _mm256_and_pd(_mm256_cmp_pd(v, _mm256_set1_pd(2147483648.0), _CMP_LT_OQ),
                                                 _mm256_cmp_pd(v, _mm256_set1_pd(-2147483649.0), _CMP_GT_OQ)));
        out[k] = _mm256_cvttpd_epi32(v);
    }
    return _mm256_movemask_pd(fits) == 0xF;
}

// ClipToRange on four 16-bit pixels of 32-bit channels, in doubles: every product and sum below is
// an integer below 2^53, so exact, the floors of quotients by 1024 are exact, and so are the
// truncated quotients (as in `quotient`).
LM2_AVX2_FN void clip16Half(const __m128i ci[3], __m128i out[3]) {
    const __m256d zero = _mm256_setzero_pd(), top = _mm256_set1_pd(65535), full = _mm256_set1_pd(1024);
    const __m256d by1024 = _mm256_set1_pd(1.0 / 1024);
    __m256d c[3];
    for (int k = 0; k < 3; ++k) c[k] = _mm256_cvtepi32_pd(ci[k]);
    const __m256d sum = _mm256_add_pd(
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(c[0], _mm256_set1_pd(306)), _mm256_mul_pd(c[1], _mm256_set1_pd(601))),
                      _mm256_mul_pd(c[2], _mm256_set1_pd(117))),
        _mm256_set1_pd(512));
    __m256d X = _mm256_floor_pd(_mm256_mul_pd(sum, by1024));
    __m256d d[3];
    for (int k = 0; k < 3; ++k) d[k] = _mm256_sub_pd(c[k], X);
    X = _mm256_min_pd(_mm256_max_pd(X, zero), top);
    const __m256d below = _mm256_mul_pd(_mm256_sub_pd(zero, X), full),
                  above = _mm256_mul_pd(_mm256_sub_pd(top, X), full);
    __m256d f = full;
    for (int k = 0; k < 3; ++k) {
        const __m256d none = _mm256_cmp_pd(d[k], zero, _CMP_EQ_OQ);
        const __m256d divisor = _mm256_blendv_pd(d[k], full, none);
        for (const __m256d& bound : {below, above}) {
            const __m256d q = _mm256_round_pd(_mm256_div_pd(bound, divisor), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
            const __m256d unused = _mm256_or_pd(
                none, _mm256_or_pd(_mm256_cmp_pd(q, zero, _CMP_LT_OQ), _mm256_cmp_pd(q, full, _CMP_GT_OQ)));
            f = _mm256_min_pd(f, _mm256_blendv_pd(q, full, unused));
        }
    }
    for (int k = 0; k < 3; ++k) {
        const __m256d v = _mm256_add_pd(
            X, _mm256_floor_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(d[k], f), _mm256_set1_pd(512)), by1024)));
        out[k] = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(v, zero), top));
    }
}

LM2_AVX2_FN void clip16(__m256i c[3]) {
    const __m256i outside =
        andNot(equal(bitAnd(bitOr(bitOr(c[0], c[1]), c[2]), v32(~65535)), _mm256_setzero_si256()), v32(-1));
    __m128i lo[3], hi[3], outLo[3], outHi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = _mm256_castsi256_si128(c[k]);
        hi[k] = _mm256_extracti128_si256(c[k], 1);
    }
    clip16Half(lo, outLo);
    clip16Half(hi, outHi);
    for (int k = 0; k < 3; ++k) c[k] = choose(outside, _mm256_set_m128i(outHi[k], outLo[k]), c[k]);
}

LM2_AVX2_FN void backlight16(__m256i c[3], Run& r, uint32_t j, const FastTables& t) {
    __m128i lo[3], hi[3], mLo[3], mHi[3], outLo[3], outHi[3];
    for (int k = 0; k < 3; ++k) {
        const __m256i v = _mm256_min_epi32(_mm256_max_epi32(c[k], _mm256_setzero_si256()), v32(65535));
        lo[k] = _mm256_castsi256_si128(v);
        hi[k] = _mm256_extracti128_si256(v, 1);
        const __m256i m = loadLanes(r.m[k] + j);
        mLo[k] = _mm256_castsi256_si128(m);
        mHi[k] = _mm256_extracti128_si256(m, 1);
    }
    const bool fitLo = backlight16Half(lo, mLo, t, outLo), fitHi = backlight16Half(hi, mHi, t, outHi);
    if (!fitLo || !fitHi) {
        toRun(r, j, c);
        backlightScalar<true>(r, j, kLanes, t);
        fromRun(r, j, c);
        return;
    }
    __m256i any = _mm256_setzero_si256();
    for (int k = 0; k < 3; ++k) {
        c[k] = _mm256_set_m128i(outHi[k], outLo[k]);
        any = bitOr(any, c[k]);
    }
    if (anyOutside(any, ~65535)) clip16(c);
}

// Which channel takes the new max, the new min and the middle, as `roles` chooses them, and the
// new values placed; grays keep theirs.
LM2_AVX2_FN void placeSaturated(__m256i c[3], __m256i mx, __m256i mn, __m256i newMax, __m256i newMin, __m256i middle) {
    const __m256i rMax = equal(c[0], mx), gMax = equal(c[1], mx);
    const __m256i rMin = equal(c[0], mn), gMin = equal(c[1], mn), bMin = equal(c[2], mn);
    __m256i hi[3], lo[3];
    hi[0] = rMax;
    hi[1] = andNot(rMax, gMax);
    hi[2] = andNot(bitOr(rMax, gMax), v32(-1));
    lo[0] = bitOr(bitAnd(hi[1], rMin), andNot(gMin, hi[2]));
    lo[1] = bitOr(andNot(bMin, hi[0]), bitAnd(hi[2], gMin));
    lo[2] = bitOr(bitAnd(hi[0], bMin), andNot(rMin, hi[1]));
    const __m256i same = equal(mx, mn);
    for (int k = 0; k < 3; ++k) c[k] = choose(same, c[k], choose(hi[k], newMax, choose(lo[k], newMin, middle)));
}

LM2_AVX2_FN void saturate8(__m256i c[3], Run& r, uint32_t j, const FastTables& t) {
    if (anyOutside(bitOr(bitOr(c[0], c[1]), c[2]), ~255)) {
        toRun(r, j, c);
        stepsScalar<false, false, true>(r, j, kLanes, t);
        fromRun(r, j, c);
        return;
    }
    const __m256i mx = _mm256_max_epi32(_mm256_max_epi32(c[0], c[1]), c[2]);
    const __m256i mn = _mm256_min_epi32(_mm256_min_epi32(c[0], c[1]), c[2]);
    // Entry mx x 256 + mn: {gain, new min} and {new max, new min} on the 8-bit scale.
    const __m256i at = _mm256_slli_epi32(add(_mm256_slli_epi32(mx, 8), mn), 1);
    const int32_t* table = reinterpret_cast<const int32_t*>(t.sat8);
    const __m256i e0 = gather32(table, at), e1 = gather32(table + 1, at);
    const __m256i gain = bitAnd(e0, v32(0xFFFF)), newMin = _mm256_srli_epi32(e0, 16);
    const __m256i mid = sub(sub(add(add(c[0], c[1]), c[2]), mx), mn);
    // gain x 257 x (mid - mn) + 512 stays below 2^32.
    const __m256i rise = _mm256_srli_epi32(add(mul(mul(gain, v32(257)), sub(mid, mn)), v32(512)), 10);
    const __m256i middle = _mm256_min_epi32(add(newMin, rise), v32(65535));
    // (x + 128) / 257 for x to 65535.
    const __m256i mid8 = _mm256_srli_epi32(mul(add(middle, v32(128)), v32(65281)), 24);
    placeSaturated(c, mx, mn, bitAnd(e1, v32(0xFF)), bitAnd(_mm256_srli_epi32(e1, 8), v32(0xFF)), mid8);
}

LM2_AVX2_FN __m128i satIndexHalf(__m128i spread, __m128i d) {
    const __m256d s =
        _mm256_div_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(spread), _mm256_set1_pd(65535.0)), _mm256_cvtepi32_pd(d));
    return _mm256_cvttpd_epi32(_mm256_min_pd(s, _mm256_set1_pd(65535.0)));
}

LM2_AVX2_FN void saturate16(__m256i c[3], Run& r, uint32_t j, const FastTables& t) {
    if (anyOutside(bitOr(bitOr(c[0], c[1]), c[2]), ~65535)) {
        toRun(r, j, c);
        stepsScalar<true, false, true>(r, j, kLanes, t);
        fromRun(r, j, c);
        return;
    }
    const __m256i mx = _mm256_max_epi32(_mm256_max_epi32(c[0], c[1]), c[2]);
    const __m256i mn = _mm256_min_epi32(_mm256_min_epi32(c[0], c[1]), c[2]);
    const __m256i sum = add(mx, mn), spread = sub(mx, mn);
    const __m256i d = choose(_mm256_cmpgt_epi32(sum, v32(65536)), sub(v32(131070), sum), sum);
    const __m256i index =
        _mm256_set_m128i(satIndexHalf(_mm256_extracti128_si256(spread, 1), _mm256_extracti128_si256(d, 1)),
                         satIndexHalf(_mm256_castsi256_si128(spread), _mm256_castsi256_si128(d)));
    // Grays (0 / 0) look up entry 0; they keep their values.
    const __m256i q = gather16(t.ratio, andNot(equal(mx, mn), index));
    // new max = (A + B) >> 11 and new min = (A - B) >> 11 with A = 1024 (mx + mn + 1), B = q (mx - mn):
    // A below 2^28, B below 2^32, so the sum is taken in parts and a negative difference clamps to 0.
    const __m256i A = _mm256_slli_epi32(add(sum, v32(1)), 10), B = mul(q, spread);
    const __m256i low = _mm256_srli_epi32(add(bitAnd(A, v32(2047)), bitAnd(B, v32(2047))), 11);
    const __m256i newMax =
        _mm256_min_epu32(add(add(_mm256_srli_epi32(A, 11), _mm256_srli_epi32(B, 11)), low), v32(65535));
    const __m256i aboveB = equal(_mm256_max_epu32(A, B), A);
    const __m256i newMin = bitAnd(aboveB, _mm256_min_epu32(_mm256_srli_epi32(sub(A, B), 11), v32(65535)));
    const __m256i mid = sub(sub(add(add(c[0], c[1]), c[2]), mx), mn);
    const __m256i rise = _mm256_srli_epi32(add(mul(q, sub(mid, mn)), v32(512)), 10);
    placeSaturated(c, mx, mn, newMax, newMin, _mm256_min_epi32(add(newMin, rise), v32(65535)));
}

// The byte shuffles between eight packed pixels and three channel vectors. Per 128-bit half, four
// pixels: 12 bytes at 8 bits; 24 at 16 bits, the first 16 in one register (x) and the rest in a
// second (y).
struct Shuffles {
    alignas(32) int8_t load8[3][32];
    alignas(32) int8_t load16[2][3][32];
    alignas(32) int8_t store16[2][3][32];
};
constexpr Shuffles makeShuffles() {
    Shuffles s{};
    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 32; ++b) {
            const int lane = b % 16, pixel = lane / 4, inWord = lane % 4;
            s.load8[k][b] = int8_t(inWord ? -1 : 3 * pixel + k);
            // 16 bits: channel k of pixel i at byte 6 i + 2 k of the half's 24.
            const int at = 6 * pixel + 2 * k + inWord;
            for (int part = 0; part < 2; ++part)
                s.load16[part][k][b] = int8_t(inWord < 2 && at / 16 == part ? at % 16 : -1);
            // Back: byte p of part `part` is byte 16 part + p of the half's 24.
            for (int part = 0; part < 2; ++part) {
                const int o = 16 * part + lane;
                s.store16[part][k][b] = int8_t(o < 24 && (o % 6) / 2 == k ? 4 * (o / 6) + o % 2 : -1);
            }
        }
    return s;
}
constexpr Shuffles kShuffles = makeShuffles();

// Eight packed pixels' samples as three vectors.
LM2_AVX2_FN void loadPixels(uint8_t, const unsigned char* in, __m256i v[3]) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));  // bytes 0 .. 15 of 24
    const __m128i hi = _mm_alignr_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 16)), lo, 12);
    const __m256i both = _mm256_set_m128i(hi, lo);
    for (int k = 0; k < 3; ++k) v[k] = _mm256_shuffle_epi8(both, loadLanes(kShuffles.load8[k]));
}
LM2_AVX2_FN void loadPixels(uint16_t, const unsigned char* in, __m256i v[3]) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
    const __m256i x = _mm256_set_m128i(_mm_alignr_epi8(c, b, 8), a);  // bytes 0 .. 15 and 24 .. 39
    const __m256i y = _mm256_set_m128i(_mm_srli_si128(c, 8), b);      // bytes 16 .. 23 and 40 .. 47
    for (int k = 0; k < 3; ++k)
        v[k] = bitOr(_mm256_shuffle_epi8(x, loadLanes(kShuffles.load16[0][k])),
                     _mm256_shuffle_epi8(y, loadLanes(kShuffles.load16[1][k])));
}

// Three channel vectors written back as eight packed pixels, each value cut to the sample's size.
LM2_AVX2_FN void storePixels(uint8_t, unsigned char* out, const __m256i c[3]) {
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8,
                                          9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i byte = v32(0xFF);
    const __m256i rgb = bitOr(bitOr(bitAnd(c[0], byte), _mm256_slli_epi32(bitAnd(c[1], byte), 8)),
                              _mm256_slli_epi32(bitAnd(c[2], byte), 16));
    const __m256i p = _mm256_shuffle_epi8(rgb, pack);
    const __m128i lo = _mm256_castsi256_si128(p), hi = _mm256_extracti128_si256(p, 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(lo, _mm_slli_si128(hi, 12)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm_srli_si128(hi, 4));
}
LM2_AVX2_FN void storePixels(uint16_t, unsigned char* out, const __m256i c[3]) {
    __m256i part[2];
    for (int p = 0; p < 2; ++p)
        part[p] = bitOr(bitOr(_mm256_shuffle_epi8(c[0], loadLanes(kShuffles.store16[p][0])),
                              _mm256_shuffle_epi8(c[1], loadLanes(kShuffles.store16[p][1]))),
                        _mm256_shuffle_epi8(c[2], loadLanes(kShuffles.store16[p][2])));
    const __m128i x0 = _mm256_castsi256_si128(part[0]), x1 = _mm256_extracti128_si256(part[0], 1);
    const __m128i y0 = _mm256_castsi256_si128(part[1]), y1 = _mm256_extracti128_si256(part[1], 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), x0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_or_si128(y0, _mm_slli_si128(x1, 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_or_si128(_mm_srli_si128(x1, 8), _mm_slli_si128(y1, 8)));
}

// The map values of the run's pixels from their places, x0 on in the line, with cells of at least
// two pixels: eight pixels then span at most six map columns, taken in one load. The same values as
// the walk: the cell's left value times Dw plus its step per pixel into the cell, modulo 2^32.
__attribute__((target("avx2"))) void mapsAvx2(Run& r, uint32_t x0, const uint32_t* const rows[3], uint32_t width,
                                              uint32_t shH, uint32_t shift) {
    const __m128i byH = _mm_cvtsi32_si128(int(shH)), by = _mm_cvtsi32_si128(int(shift));
    const __m256i last = v32(int32_t(width - 1)), inCell = v32((1 << shH) - 1), zero = _mm256_setzero_si256();
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (uint32_t j = 0; j < r.count; j += kLanes) {
        // Position past the first cell's centre; before it, column 0 without fraction.
        const __m256i u = add(v32(int32_t(x0 + j) - (1 << shH) / 2), lanes);
        const __m256i before = _mm256_cmpgt_epi32(zero, u);
        const __m256i column = andNot(before, _mm256_min_epi32(_mm256_srl_epi32(u, byH), last));
        const __m256i f = andNot(before, bitAnd(u, inCell));
        const __m256i next = _mm256_min_epi32(add(column, v32(1)), last);
        const int32_t first = _mm256_cvtsi256_si32(column);
        const __m256i at = sub(column, v32(first)), atNext = sub(next, v32(first));
        for (int k = 0; k < 3; ++k) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + first));
            const __m256i left = _mm256_permutevar8x32_epi32(v, at), right = _mm256_permutevar8x32_epi32(v, atNext);
            storeLanes(r.m[k] + j, _mm256_srl_epi32(add(_mm256_sll_epi32(left, byH), mul(sub(right, left), f)), by));
        }
    }
}

// The run's pixels, eight at a time through every step. The first `whole` pixels are read from `in`
// and written to `out` packed; the rest come from and go to the run's arrays.
template <class Sample, bool Blc, bool Sat>
__attribute__((target("avx2"))) void stepsAvx2(Run& r, const unsigned char* in, unsigned char* out, uint32_t whole,
                                               const int32_t* const levels[3], const FastTables& t) {
    constexpr bool k16 = sizeof(Sample) == 2;
    // Two passes over the run when both steps are on: each vector's chain of dependent look-ups is
    // long, and a pass of fewer steps lets the processor overlap more vectors.
    constexpr bool split = Blc && Sat;
    for (uint32_t j = 0; j < r.count; j += kLanes) {
        __m256i c[3];
        if (j < whole) {
            loadPixels(Sample{}, in + 3 * sizeof(Sample) * j, c);
            for (int k = 0; k < 3; ++k) c[k] = gather32(levels[k], c[k]);
        } else {
            fromRun(r, j, c);
        }
        if constexpr (Blc) {
            if constexpr (k16)
                backlight16(c, r, j, t);
            else
                backlight8(c, r, j, t);
            for (int k = 0; k < 3; ++k) c[k] = gather32(t.final[k], c[k]);
        }
        if constexpr (split) {
            toRun(r, j, c);
            continue;
        }
        if constexpr (Sat) {
            if constexpr (k16)
                saturate16(c, r, j, t);
            else
                saturate8(c, r, j, t);
        }
        if (j < whole)
            storePixels(Sample{}, out + 3 * sizeof(Sample) * j, c);
        else
            toRun(r, j, c);
    }
    if constexpr (split) {
        for (uint32_t j = 0; j < r.count; j += kLanes) {
            __m256i c[3];
            fromRun(r, j, c);
            if constexpr (k16)
                saturate16(c, r, j, t);
            else
                saturate8(c, r, j, t);
            if (j < whole)
                storePixels(Sample{}, out + 3 * sizeof(Sample) * j, c);
            else
                toRun(r, j, c);
        }
    }
}

bool haveAvx2() {
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return have;
}
#undef LM2_AVX2_FN
#endif

// The fast kernel's tables: the saturation's, and with the backlight maps a level's gain and limit
// side by side; false when the maps do not suit this form (the plain kernel runs instead).
template <class Sample, bool Blc, bool Sat, bool Simd>
bool prepareFastTables(const KernelArgs& a, FastTables& ft, Maps& maps) {
    constexpr bool k16 = sizeof(Sample) == 2;
    if constexpr (Sat) {
        satulationPoint(a, ft.px, ft.py);
        if constexpr (k16)
            prepareSaturation(a);
        else
            prepareSaturation8(a);
        ft.ratio = a.satTable;
        ft.sat8 = reinterpret_cast<const Sat8*>(a.satTable);
    }
    if constexpr (Blc) {
        maps = mapsOf(a.blc);
        if (maps.width == 0 || maps.width > kFastMapWidth || maps.shH + maps.shV > 16) return false;
        if constexpr (k16) {
            const double* ratioY = BlcGetRatioTabYFromHandle(a.blc);
            const double* clip = BlcGetClipTabFromHandle(a.blc);
            ft.ratioL = BlcGetRatioTabLFromHandle(a.blc);
            // A level's gain and limit side by side: one cache line for both look-ups.
            YClip* yclip = static_cast<YClip*>(a.scratch);
            for (uint32_t i = 0; i < 65536; ++i) yclip[i] = YClip{ratioY[i], clip[i]};
            ft.yclip = yclip;
        } else {
            ft.tab8 = BlcGetRatioTab8FromHandle(a.blc);
            if constexpr (Simd) {
                // After the saturation's table in the handle's saturation area.
                int32_t* wide = reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(a.satTable) + kSat8Bytes);
                std::copy(ft.tab8, ft.tab8 + 65536, wide);
                ft.tab8Wide = wide;
            }
        }
        for (int k = 0; k < 3; ++k) ft.final[k] = a.final[k];
    }
    return true;
}

// The walk along the map columns: acc[k] is the pixel's map value times 2^shift; it grows by
// step[k] a pixel inside a cell and restarts at the next cell; `left` pixels remain in this cell.
// The first Dw / 2 pixels lie before the first cell's centre (column 0, no fraction), the last
// cell's value holds to the line's end.
struct MapWalk {
    uint32_t acc[3] = {0, 0, 0}, step[3] = {0, 0, 0}, column = 0, left = 0;
    bool before = true;

    // One step of the walk: pixel j's map values into the run.
    template <size_t N>
    inline void advance(Run& run, uint32_t j, const uint32_t (&rows)[3][N], uint32_t width, uint32_t dw,
                        uint32_t shift) {
        if (left == 0) {
            if (before)
                before = false;
            else if (column + 1 < width)
                ++column;
            const uint32_t next = column + 1 < width ? column + 1 : column;
            for (int k = 0; k < 3; ++k) {
                acc[k] = rows[k][column] * dw;
                step[k] = rows[k][next] - rows[k][column];  // modulo 2^32: acc stays exact
            }
            left = next == column ? UINT32_MAX : dw;
        }
        for (int k = 0; k < 3; ++k) {
            run.m[k][j] = acc[k] >> shift;
            acc[k] += step[k];
        }
        --left;
    }
};

// Per line: each map's column interpolated between the two map rows (weights sum to Dh). A
// vector's worth more, copies of the last column, for the vector form's loads.
template <size_t N>
inline void startMapWalk(const KernelArgs& a, const Maps& maps, uint32_t line, uint32_t (&rows)[3][N], MapWalk& w) {
    const uint32_t dw = uint32_t(maps.dw);
    const Axis row = axis(int64_t{a.first} + line, maps.dh, maps.shV, maps.height);
    const uint64_t r0 = uint64_t{row.cell} * maps.width, r1 = uint64_t{row.next} * maps.width;
    const uint32_t wy0 = uint32_t(maps.dh - row.f), wy1 = uint32_t(row.f);
    for (int k = 0; k < 3; ++k) {
        const uint16_t* p0 = maps.m[k] + r0;
        const uint16_t* p1 = maps.m[k] + r1;
        for (uint32_t c = 0; c < maps.width; ++c) rows[k][c] = p0[c] * wy0 + p1[c] * wy1;
        std::fill_n(rows[k] + maps.width, kLanes, rows[k][maps.width - 1]);
        w.acc[k] = rows[k][0] * dw;
    }
    w.left = dw / 2;
}

// One line in runs of kRun pixels: the input tables, the map walk, the correction steps, the output.
template <class Sample, bool Blc, bool Sat, bool Simd, size_t N>
inline void correctFastLine(const KernelArgs& a, const Maps& maps, const FastTables& ft, uint32_t (&rows)[3][N],
                            Run& run, MapWalk& w, const unsigned char* in, unsigned char* out) {
    const uint32_t shift = maps.shH + maps.shV, dw = uint32_t(maps.dw);
    [[maybe_unused]] const uint32_t* const rowOf[3] = {rows[0], rows[1], rows[2]};
    [[maybe_unused]] const bool packed =
        a.bytesPerPixel == 3 * sizeof(Sample);  // the vector loads take pixels back to back
    const int32_t *t0 = a.table[0], *t1 = a.table[1], *t2 = a.table[2];
    for (uint32_t x0 = 0; x0 < a.regionWidth; x0 += kRun) {
        const uint32_t count = std::min(kRun, a.regionWidth - x0);
        run.count = count;
        // With the vector form, whole vectors of packed pixels go straight from `in` through every
        // step to `out`; the others pass through the run's arrays.
        uint32_t whole = 0;
#if LM2_AVX2
        if constexpr (Simd)
            if (packed) whole = count / kLanes * kLanes;
#endif
        for (uint32_t j = whole; j < count; ++j) {
            Sample s[3];
            std::memcpy(s, in + uint64_t{j} * a.bytesPerPixel, sizeof s);
            run.c[0][j] = t0[s[0]], run.c[1][j] = t1[s[1]], run.c[2][j] = t2[s[2]];
            if constexpr (Blc && !Simd) w.advance(run, j, rows, maps.width, dw, shift);
        }
#if LM2_AVX2
        if constexpr (Simd && Blc) {
            if (dw >= 2)
                mapsAvx2(run, x0, rowOf, maps.width, maps.shH, shift);
            else
                for (uint32_t j = 0; j < count; ++j) w.advance(run, j, rows, maps.width, dw, shift);
        }
#endif
#if LM2_AVX2
        if constexpr (Simd) {
            // The last vector's spare lanes: black with map value 0, valid for every table.
            for (uint32_t j = count; j % kLanes; ++j)
                for (int k = 0; k < 3; ++k) run.c[k][j] = 0, run.m[k][j] = 0;
            stepsAvx2<Sample, Blc, Sat>(run, in, out, whole, a.table, ft);
        } else
#endif
        {
            stepsScalar<sizeof(Sample) == 2, Blc, Sat>(run, 0, count, ft);
        }
        for (uint32_t j = whole; j < count; ++j) {
            Sample o[3] = {static_cast<Sample>(run.c[0][j]), static_cast<Sample>(run.c[1][j]),
                           static_cast<Sample>(run.c[2][j])};
            std::memcpy(out + uint64_t{j} * a.bytesPerPixel, o, sizeof o);
        }
        in += uint64_t{count} * a.bytesPerPixel;
        out += uint64_t{count} * a.bytesPerPixel;
    }
}

template <class Sample, bool Blc, bool Sat, bool Simd>
int32_t ImgCorFast(const KernelArgs& a) {
    FastTables ft;
    Maps maps{};
    if (!prepareFastTables<Sample, Blc, Sat, Simd>(a, ft, maps)) return ImgCor<Sample, false, Blc, Sat>(a);
    uint32_t rows[3][Blc ? kFastMapWidth + kLanes : 1];
    Run run;
    lm::ProgressSteps steps(a.callback, a.user, a.progress, a.interval ? a.interval : kDefaultInterval);
    for (uint32_t line = 0; line < a.lines; ++line) {
        MapWalk walk;
        if constexpr (Blc) startMapWalk(a, maps, line, rows, walk);
        correctFastLine<Sample, Blc, Sat, Simd>(a, maps, ft, rows, run, walk, a.source + line * a.bytesPerLine,
                                                a.destination + line * a.bytesPerLine);
        if (steps.step()) {
            steps.finish();
            return 100;
        }
    }
    steps.finish();
    return 0;
}

#define LM_KERNEL(name, S, G, B, T) \
    int32_t name(const KernelArgs& a) { return ImgCor<S, G, B, T>(a); }
LM_KERNEL(ImgCorRGB8BitBlcOffSatOff, uint8_t, false, false, false)
LM_KERNEL(ImgCorRGB8BitBlcOffSatOn, uint8_t, false, false, true)
LM_KERNEL(ImgCorRGB8BitBlcOnSatOff, uint8_t, false, true, false)
LM_KERNEL(ImgCorRGB8BitBlcOnSatOn, uint8_t, false, true, true)
LM_KERNEL(ImgCorRGB16BitBlcOffSatOff, uint16_t, false, false, false)
LM_KERNEL(ImgCorRGB16BitBlcOffSatOn, uint16_t, false, false, true)
LM_KERNEL(ImgCorRGB16BitBlcOnSatOff, uint16_t, false, true, false)
LM_KERNEL(ImgCorRGB16BitBlcOnSatOn, uint16_t, false, true, true)
LM_KERNEL(ImgCorGray8BitBlcOffSatOff, uint8_t, true, false, false)
LM_KERNEL(ImgCorGray8BitBlcOnSatOff, uint8_t, true, true, false)
LM_KERNEL(ImgCorGray16BitBlcOffSatOff, uint16_t, true, false, false)
LM_KERNEL(ImgCorGray16BitBlcOnSatOff, uint16_t, true, true, false)
#undef LM_KERNEL

// Index: 8 x gray + 4 x 16-bit + 2 x backlight + saturation. The plain kernels, each step in turn.
constexpr Kernel lmCorFuncTabPlain[16] = {
    ImgCorRGB8BitBlcOffSatOff,   ImgCorRGB8BitBlcOffSatOn,    ImgCorRGB8BitBlcOnSatOff,   ImgCorRGB8BitBlcOnSatOn,
    ImgCorRGB16BitBlcOffSatOff,  ImgCorRGB16BitBlcOffSatOn,   ImgCorRGB16BitBlcOnSatOff,  ImgCorRGB16BitBlcOnSatOn,
    ImgCorGray8BitBlcOffSatOff,  ImgCorGray8BitBlcOffSatOff,  ImgCorGray8BitBlcOnSatOff,  ImgCorGray8BitBlcOnSatOff,
    ImgCorGray16BitBlcOffSatOff, ImgCorGray16BitBlcOffSatOff, ImgCorGray16BitBlcOnSatOff, ImgCorGray16BitBlcOnSatOff,
};

// The fast form of the RGB kernels that have a backlight or a saturation step: the vector form
// where the processor has AVX2, else the scalar one.
template <class Sample, bool Blc, bool Sat>
int32_t ImgCorScalar(const KernelArgs& a) {
    return ImgCorFast<Sample, Blc, Sat, false>(a);
}
template <class Sample, bool Blc, bool Sat>
int32_t ImgCorBest(const KernelArgs& a) {
#if LM2_AVX2
    if (haveAvx2()) return ImgCorFast<Sample, Blc, Sat, true>(a);
#endif
    return ImgCorFast<Sample, Blc, Sat, false>(a);
}

// The tables the correction runs, with the fast RGB kernels: the table look-up kernels and the
// gray ones are fast as they stand.
#define LM_FAST_TABLE(name, Form)                                                              \
    constexpr Kernel name[16] = {                                                              \
        ImgCorRGB8BitBlcOffSatOff,   Form<uint8_t, false, true>,  Form<uint8_t, true, false>,  \
        Form<uint8_t, true, true>,   ImgCorRGB16BitBlcOffSatOff,  Form<uint16_t, false, true>, \
        Form<uint16_t, true, false>, Form<uint16_t, true, true>,  ImgCorGray8BitBlcOffSatOff,  \
        ImgCorGray8BitBlcOffSatOff,  ImgCorGray8BitBlcOnSatOff,   ImgCorGray8BitBlcOnSatOff,   \
        ImgCorGray16BitBlcOffSatOff, ImgCorGray16BitBlcOffSatOff, ImgCorGray16BitBlcOnSatOff,  \
        ImgCorGray16BitBlcOnSatOff,                                                            \
    };
LM_FAST_TABLE(lmCorFuncTab, ImgCorBest)
LM_FAST_TABLE(lmCorFuncTabScalar, ImgCorScalar)
#undef LM_FAST_TABLE

int32_t ImageCorrection(KernelArgs& a, uint32_t bits, uint32_t colour, KernelForm form) {
    if (!a.source || !a.destination || a.regionWidth == 0 || a.regionHeight == 0 || a.lines == 0 ||
        a.bytesPerPixel == 0 || a.bytesPerLine == 0)
        return -1;
    if (a.first >= a.regionHeight || uint64_t{a.first} + a.lines > a.regionHeight) return -1;
    if (bits != 8 && bits != 16) return -1;
    if (colour != kLmColourRGB && colour != kLmColourGray) return -1;
    const bool gray = colour == kLmColourGray;
    const bool sat = !gray && !(int64_t{a.satX} * a.satY < 0);
    const int index = 8 * gray + 4 * (bits == 16) + 2 * (a.blc != nullptr) + sat;
    const Kernel* table = form == KernelForm::kPlain    ? lmCorFuncTabPlain
                          : form == KernelForm::kScalar ? lmCorFuncTabScalar
                                                        : lmCorFuncTab;
    return table[index](a);
}

struct Files {
    int in = -1, out = -1;
    ~Files() {
        if (in >= 0) ::close(in);
        if (out >= 0) ::close(out);
    }
};

}  // namespace

void AdjustLUT(const int32_t* source, uint32_t L, int32_t* destination, uint32_t n) {
    const uint32_t step = L / n;
    for (uint32_t i = 0; i < n; ++i) destination[i] = source[uint64_t{i} * step] / static_cast<int32_t>(step);
}

void CorrectImgL(int32_t* first, const int32_t* second, uint32_t L) {
    for (uint32_t i = 0; i < L; ++i) first[i] = second[std::clamp<int64_t>(first[i], 0, int64_t{L} - 1)];
}

int32_t LM2CorrectionSub(LmWork* work, const unsigned char* source, unsigned char* destination, uint32_t regionWidth,
                         uint32_t regionHeight, uint32_t first, uint32_t lines, uint32_t bpp, uint64_t bpl,
                         uint32_t colour, const LmCrctParam* param, LmProgressCallback callback, void* user,
                         LmProgress* progress, uint32_t interval, KernelForm form) {
    if (!work || !source || !destination || !param || regionWidth == 0 || regionHeight == 0 || lines == 0) return -1;
    LmWork& w = *work;
    const uint32_t n = w.n, L = w.L;
    int32_t* reduced = w.table[kTabReduced];
    KernelArgs a{};
    a.source = source;
    a.destination = destination;
    a.regionWidth = regionWidth;
    a.regionHeight = regionHeight;
    a.first = first;
    a.lines = lines;
    a.bytesPerPixel = bpp;
    a.bytesPerLine = bpl;
    for (int c = 0; c < 3; ++c) {
        a.table[c] = reduced + c * n;
        a.final[c] = reduced + (3 + c) * n;
    }
    a.satX = param->satX;
    a.satY = param->satY;
    a.satTable = w.satTable;
    a.scratch = w.table[kTabScratch0];
    a.callback = callback;
    a.user = user;
    a.progress = progress;
    a.interval = interval;
    if (w.gammaMode == 0) {
        for (int c = 0; c < 3; ++c) {
            AdjustLUT(w.table[kTabRed + c], L, reduced + c * n, n);
            AdjustLUT(w.table[kTabFinal1 + c], L, reduced + (3 + c) * n, n);
        }
        // Without its tables the backlight step would run on zeroed gains.
        const int32_t r = SetupBlcTable(&w, w.gamma1, w.gamma2);
        if (r < 0) return r;
        a.blc = w.blc;
    } else {
        DrawGammaCrv(w.table[kTabGamma], L, w.gamma1 > 0 ? w.gamma1 : 1.0);
        for (int c = 0; c < 3; ++c) {
            int32_t* t = w.table[kTabCorRed + c];
            std::copy(w.table[kTabRed + c], w.table[kTabRed + c] + L, t);
            CorrectImgL(t, w.table[kTabGamma], L);
            if (*w.finalMode != 0) {
                CorrectImgL(t, w.table[kTabFinal0], L);
                CorrectImgL(t, w.table[kTabFinal1 + c], L);
            }
            AdjustLUT(t, L, reduced + c * n, n);
        }
    }
    return ImageCorrection(a, w.bits, colour, form);
}

}  // namespace lm2

using namespace lm2;

namespace {

int32_t checkSide(const LmIDS* s, const LmIMGDESC& d) {
    if (!s) return -1;
    return CheckLmIDS(s, &d);
}

int32_t correctMemory(LmInfoHeader& h, const LmIDS& src, const LmIDS& dst, const LmIMGDESC& d,
                      LmProgressCallback callback, void* user) {
    const uint64_t bpl = bytesPerLine(d);
    const auto* from = static_cast<const unsigned char*>(src.data);
    auto* to = static_cast<unsigned char*>(const_cast<void*>(dst.data));
    if (to != from) std::memcpy(to, from, src.offset + uint64_t{d.height} * bpl);
    const uint64_t start = src.offset + uint64_t{d.top} * bpl + uint64_t{d.left} * bytesPerPixel(d);
    LmProgress progress{0, d.regionHeight};
    return LM2CorrectionSub(h.work, from + start, to + start, d.regionWidth, d.regionHeight, 0, d.regionHeight,
                            bytesPerPixel(d), bpl, d.colour, h.param, callback, user, &progress, h.interval);
}

int32_t correctFile(LmInfoHeader& h, const LmIDS& src, const LmIDS& dst, const LmIMGDESC& d,
                    LmProgressCallback callback, void* user) {
    if (!h.band) return -2;
    Files f;
    f.in = ::open(static_cast<const char*>(src.data), O_RDONLY | O_CLOEXEC);
    if (f.in < 0) return -5;
    f.out = lm::openDestination(static_cast<const char*>(src.data), static_cast<const char*>(dst.data));
    if (f.out < 0) return -5;
    const uint64_t bpl = bytesPerLine(d);
    const uint32_t bpp = bytesPerPixel(d);
    lm::FileRuns runs{};
    const int32_t size = lm::libRKUnixCheckFileSize2(f.in, bpl, d.height, src.offset, h.bandBytes, d.left, d.top,
                                                     d.regionWidth, d.regionHeight, bpp, &runs);
    if (size < 0) return size == -2 ? -5 : -6;
    uint64_t at = 0;
    int32_t r = lm::lmCopyFileContents2(f.in, 0, f.out, 0, runs.headBands, runs.headRest, h.band, h.bandBytes);
    if (r != 0) return r;
    at = runs.headBands * h.bandBytes + runs.headRest;
    LmProgress progress{0, d.regionHeight};
    uint32_t done = 0;
    auto band = [&](uint64_t bytes, uint32_t lines) -> int32_t {
        if (!lm::readFully(f.in, at, h.band, bytes)) return -5;
        const int32_t k = LM2CorrectionSub(h.work, h.band, h.band, d.regionWidth, d.regionHeight, done, lines, bpp, bpl,
                                           d.colour, h.param, callback, user, &progress, h.interval);
        if (k != 0) return k;
        if (!lm::writeFully(f.out, at, h.band, bytes)) return -5;
        at += bytes;
        done += lines;
        return 0;
    };
    for (uint64_t i = 0; i < runs.spanBands && r == 0; ++i) r = band(h.bandBytes, h.linesPerBand);
    if (r == 0 && runs.spanRest) r = band(runs.spanRest, static_cast<uint32_t>((runs.spanRest + bpl - 1) / bpl));
    if (r != 0) return r;
    return lm::lmCopyFileContents2(f.in, at, f.out, at, runs.tailBands, runs.tailRest, h.band, h.bandBytes);
}

}  // namespace

extern "C" int32_t LM2ImageCorrection(LmInfo* handle, const LmIDS* source, const LmIDS* destination,
                                      const LmIMGDESC* desc, LmProgressCallback callback, void* user) {
    if (!validHandle(handle)) return -1;
    LmIMGDESC d;
    int32_t r = CheckLmIMGDESC(desc, &d);
    if (r != 0) return r;
    if (ConfirmLmIMGDESC(&d, handle) != 0) return -1;
    if ((r = checkSide(source, d)) != 0) return r;
    if ((r = checkSide(destination, d)) != 0) return r;
    LmInfoHeader& h = handle->h;
    if (d.bits != h.work->bits || d.colour != h.colour) return -1;
    if (source->type != destination->type) return -1;
    if (!h.param) return -2;
    if (source->type == kLmSourceMemory) return correctMemory(h, *source, *destination, d, callback, user);
    return correctFile(h, *source, *destination, d, callback, user);
}
