#include "engine/core/vxm_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_geometry.h"

namespace vxm {

namespace {

// The scratch buffer: the chroma mode's seven histograms, the longest list of the three modes.
constexpr int32_t kScratchCounters = 256 + 512 + 512 + 324 + 360 + 256 + 256;
static_assert(kScratchCounters == 2476);

enum Mode { kModeRgb, kModeYcc, kModeChroma };

struct ScratchBuffer {
    uint32_t* counters;
    explicit ScratchBuffer() : counters(static_cast<uint32_t*>(CheckedAlloc(kScratchCounters * sizeof(uint32_t)))) {}
    ~ScratchBuffer() { CheckedFree(counters); }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
};

// Per-pixel tables of the two integer functions the chroma mode needs: the chroma magnitude of
// Cb'^2 + Cr'^2 (at most 2 x 128^2) and the hue of every (Cr', Cb') pair.
const std::array<uint8_t, 32769>& ChromaTable() {
    static const std::array<uint8_t, 32769> t = [] {
        std::array<uint8_t, 32769> a{};
        for (int32_t i = 0; i <= 32768; ++i) a[static_cast<size_t>(i)] = static_cast<uint8_t>(DecimalSqrt(i));
        return a;
    }();
    return t;
}

const std::array<uint16_t, 65536>& HueTable() {
    static const std::array<uint16_t, 65536> t = [] {
        std::array<uint16_t, 65536> a{};
        for (int32_t cr = 0; cr < 256; ++cr)
            for (int32_t cb = 0; cb < 256; ++cb)
                a[static_cast<size_t>(cr * 256 + cb)] = static_cast<uint16_t>(HueAngleDeg(cr - 128, cb - 128));
        return a;
    }();
    return t;
}

// The 134 first-quadrant angles for q = |y| / |x| of 0 to 8, each floor(atan(ratio)) in degrees.
const std::array<uint8_t, 134>& AngleTable() {
    static const std::array<uint8_t, 134> t = [] {
        std::array<uint8_t, 134> a{};
        constexpr int32_t steps[9] = {64, 32, 16, 8, 4, 4, 2, 2, 2};
        size_t j = 0;
        for (int32_t q = 0; q < 9; ++q)
            for (int32_t f = 0; f < steps[q]; ++f) {
                const double ratio = q + static_cast<double>(f) / steps[q];
                // The small lift keeps exact angles (atan 1 = 45) from rounding below themselves.
                a[j++] = static_cast<uint8_t>(std::floor(std::atan(ratio) * 180.0 / 3.14159265358979323846 + 1e-9));
            }
        return a;
    }();
    return t;
}

struct Region {
    int32_t x, y, w, h;
};

// Shares of one RGB region.
struct ShareCounts {
    int64_t neutral = 0, red = 0, green = 0, blue = 0;
};

int16_t Share(int64_t count, int64_t n) {
    if (n == 0 || count <= n / 100) return 0;
    return static_cast<int16_t>(count * 100 / n);
}

void CountRgb(const VXMImage_RGB24& p, const Region& r, uint32_t* h, uint32_t* cube, ShareCounts& shares) {
    uint32_t* hr = h;
    uint32_t* hg = h + 256;
    uint32_t* hb = h + 512;
    for (int32_t y = r.y; y < r.y + r.h; ++y) {
        const uint8_t* px = p.Row(y) + 3 * static_cast<ptrdiff_t>(r.x);
        for (int32_t x = 0; x < r.w; ++x, px += 3) {
            const int32_t c0 = px[0], c1 = px[1], c2 = px[2];
            ++hr[c0];
            ++hg[c1];
            ++hb[c2];
            if (cube) ++cube[((c0 + 16) >> 5) * 81 + ((c1 + 16) >> 5) * 9 + ((c2 + 16) >> 5)];
            const int32_t d01 = std::abs(c0 - c1), d02 = std::abs(c0 - c2), d12 = std::abs(c1 - c2);
            if (d01 <= 6 && d02 <= 6) {
                ++shares.neutral;
            } else if (d01 > 6 && d02 > 6 && d12 > 6) {
                if (c0 > c1 && c0 > c2)
                    ++shares.red;
                else if (c1 > c2)
                    ++shares.green;
                else
                    ++shares.blue;
            }
        }
    }
}

// The sector of (Cb', Cr') in the two sets of eight.
inline void Sectors(int32_t cbByte, int32_t crByte, int32_t& a, int32_t& b) {
    const int32_t cb = cbByte - 128, cr = crByte - 128;
    if (cbByte >= 128 && crByte >= 128) {
        a = cbByte > crByte ? 1 : 0;
        b = cr >= 2 * cb ? 0 : (cb < 2 * cr ? 1 : 2);
    } else if (cbByte >= 128) {
        a = cbByte > crByte ? 3 : 2;
        b = 2 * -cr <= cb ? 2 : (-cr < 2 * cb ? 3 : 4);
    } else if (crByte < 128) {
        a = cbByte > crByte ? 5 : 4;
        b = 2 * -cb <= -cr ? 4 : (-cb >= 2 * -cr ? 6 : 5);
    } else {
        a = cbByte > crByte ? 7 : 6;
        b = -cb < 2 * cr ? (2 * -cb <= cr ? 0 : 7) : 6;
    }
}

void CountYcc(const VXMImage_RGB24& p, const Region& r, uint32_t* h, int64_t* sectorA, int64_t* sectorB) {
    uint32_t* hy = h;
    uint32_t* hcb = h + 256;
    uint32_t* hcr = h + 512;
    // Signed sums in wrapping counters: a huge picture cannot overflow them into undefined values.
    uint32_t* sumCb = h + 768;
    uint32_t* sumCr = h + 1024;
    for (int32_t y = r.y; y < r.y + r.h; ++y) {
        const uint8_t* px = p.Row(y) + 3 * static_cast<ptrdiff_t>(r.x);
        for (int32_t x = 0; x < r.w; ++x, px += 3) {
            const int32_t yv = px[0], cb = px[1], cr = px[2];
            ++hy[yv];
            ++hcb[cb];
            ++hcr[cr];
            sumCb[yv] += static_cast<uint32_t>(cb - 128);
            sumCr[yv] += static_cast<uint32_t>(cr - 128);
            if (sectorA) {
                int32_t a, b;
                Sectors(cb, cr, a, b);
                ++sectorA[a];
                ++sectorB[b];
            }
        }
    }
}

void CountChroma(const VXMImage_RGB24& p, const Region& r, uint32_t* h) {
    uint32_t* hy = h;
    uint32_t* hcr = h + 256;
    uint32_t* hcb = h + 768;
    uint32_t* hchroma = h + 1280;
    uint32_t* hhue = h + 1604;
    // The sums are signed; the counters wrap as two's complement, as the moments read them.
    uint32_t* sumCr = h + 1964;
    uint32_t* sumCb = h + 2220;
    const std::array<uint8_t, 32769>& chroma = ChromaTable();
    const std::array<uint16_t, 65536>& hue = HueTable();
    for (int32_t y = r.y; y < r.y + r.h; ++y) {
        const uint8_t* px = p.Row(y) + 3 * static_cast<ptrdiff_t>(r.x);
        for (int32_t x = 0; x < r.w; ++x, px += 3) {
            const int32_t yv = px[0], cb = px[1] - 128, cr = px[2] - 128;
            ++hy[yv];
            ++hcr[cr + 256];
            ++hcb[cb + 256];
            if (yv > 0 && yv < 255) {
                const int32_t c = chroma[static_cast<size_t>(cb * cb + cr * cr)];
                ++hchroma[c];
                if (c > 20) ++hhue[hue[static_cast<size_t>((cr + 128) * 256 + cb + 128)]];
                sumCr[yv] += static_cast<uint32_t>(cr);
                sumCb[yv] += static_cast<uint32_t>(cb);
            }
        }
    }
}

void StoreGroup(VXMStatGroup& g, const uint32_t* h, int32_t bins, int32_t offset, int64_t n) {
    const VXMHistMoments m = HistogramMoments(h, bins, n);
    g.max = static_cast<int16_t>(m.max - offset);
    g.min = static_cast<int16_t>(m.min - offset);
    g.mean = static_cast<int16_t>(m.mean - offset);
    g.variance = m.variance;
}

int32_t LevelMean(const uint32_t* sums, const uint32_t* counts, int32_t j) {
    return counts[j] == 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(static_cast<int32_t>(sums[j])) / counts[j]);
}

void RegionStats(const VXMImage_RGB24& p, VXMSceneStats& stats, int32_t level, Mode mode, uint32_t* scratch) {
    const int32_t n = level == 0 ? 1 : 6;
    for (int32_t row = 0; row < n; ++row)
        for (int32_t col = 0; col < n; ++col) {
            const VXMSpan xs = GridSpan(p.width, n, col);
            const VXMSpan ys = GridSpan(p.height, n, row);
            const Region r{xs.start, ys.start, xs.length, ys.length};
            const int64_t pixels = static_cast<int64_t>(r.w) * r.h;
            VXMRegionStats& out = level == 0 ? stats.whole : stats.cells[6 * row + col];
            std::memset(scratch, 0, kScratchCounters * sizeof(uint32_t));
            if (mode == kModeRgb) {
                ShareCounts shares;
                CountRgb(p, r, scratch, stats.colourCube, shares);
                for (int32_t k = 0; k < 3; ++k) StoreGroup(out.groups[k], scratch + 256 * k, 256, 0, pixels);
                if (level == 0) {
                    stats.neutralShare = Share(shares.neutral, pixels);
                    stats.redShare = Share(shares.red, pixels);
                    stats.greenShare = Share(shares.green, pixels);
                    stats.blueShare = Share(shares.blue, pixels);
                }
            } else if (mode == kModeYcc) {
                int64_t a[8] = {}, b[8] = {};
                CountYcc(p, r, scratch, level == 0 ? a : nullptr, b);
                StoreGroup(out.groups[3], scratch, 256, 0, pixels);
                StoreGroup(out.groups[4], scratch + 256, 256, 128, pixels);
                StoreGroup(out.groups[5], scratch + 512, 256, 128, pixels);
                const uint32_t* sumCb = scratch + 768;
                const uint32_t* sumCr = scratch + 1024;
                const VXMLevels lv = HighlightShadow(scratch, pixels);
                out.highlightY = lv.highlight;
                out.shadowY = lv.shadow;
                if (level == 1) {
                    out.highlightCb = LevelMean(sumCb, scratch, lv.highlight);
                    out.highlightCr = LevelMean(sumCr, scratch, lv.highlight);
                    out.shadowCb = LevelMean(sumCb, scratch, lv.shadow);
                    out.shadowCr = LevelMean(sumCr, scratch, lv.shadow);
                } else {
                    double best = 0;
                    for (const int64_t* set : {a, b})
                        for (int32_t i = 0; i < 8; ++i) {
                            const double si =
                                pixels ? static_cast<double>(set[i]) * 100 / static_cast<double>(pixels) : 0;
                            best = std::max(best, si);
                            for (int32_t j = i + 1; j < 8; ++j) {
                                const double sj =
                                    pixels ? static_cast<double>(set[j]) * 100 / static_cast<double>(pixels) : 0;
                                best = std::max(best, si + sj);
                            }
                        }
                    stats.hueConcentration = best;
                }
            } else {
                CountChroma(p, r, scratch);
                StoreGroup(out.groups[6], scratch + 1280, 324, 0, pixels);
                StoreGroup(out.groups[7], scratch + 1604, 360, 0, pixels);
                StoreGroup(out.groups[8], scratch + 1964, 256, 0, pixels);
                StoreGroup(out.groups[9], scratch + 2220, 256, 0, pixels);
                for (int32_t yv = 0; yv < 256; ++yv) {
                    stats.levels[yv][0] = static_cast<int32_t>(scratch[yv]);
                    stats.levels[yv][1] = static_cast<int32_t>(scratch[yv]);
                    stats.levels[yv][2] = static_cast<int32_t>(scratch[1964 + yv]);
                    stats.levels[yv][3] = static_cast<int32_t>(scratch[2220 + yv]);
                }
                std::memcpy(stats.chromaHist, scratch + 1280, sizeof stats.chromaHist);
                std::memcpy(stats.hueHist, scratch + 1604, sizeof stats.hueHist);
            }
        }
}

void CheckPicture(const VXMImage_RGB24* p) {
    if (!p || !p->pixels || p->width < 1 || p->height < 1) Raise(kVXMBadArgument);
}

}  // namespace

VXMSpan GridSpan(int32_t size, int32_t n, int32_t c) {
    const int32_t cell = size / n;
    return {c * cell, c == n - 1 ? size - (n - 1) * cell : cell};
}

VXMHistMoments HistogramMoments(const uint32_t* h, int32_t bins, int64_t pixels) {
    VXMHistMoments m{0, 0, 0, 0};
    int64_t sum = 0;
    bool any = false;
    for (int32_t i = 0; i < bins; ++i) {
        if (h[i] == 0) continue;
        if (!any) m.min = i;
        m.max = i;
        any = true;
        sum += static_cast<int64_t>(i) * h[i];
    }
    if (pixels == 0) return m;
    // The record keeps 32 bits: the quotient is stored truncated to them.
    m.mean = sum == 0 ? 0 : static_cast<int32_t>(sum / pixels);
    double acc = 0;
    for (int32_t i = 0; i < bins; ++i)
        if (h[i]) {
            const double d = static_cast<double>(i) - m.mean;
            acc += d * d * h[i];
        }
    const double v = acc / static_cast<double>(pixels);
    m.variance = v >= 2147483647.0 ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(v);
    return m;
}

VXMLevels HighlightShadow(const uint32_t* yHist, int64_t pixels) {
    VXMLevels lv{0, 0};
    if (pixels == 0) return lv;
    const double n = static_cast<double>(pixels);
    int64_t remaining = pixels;
    for (int32_t j = 255; j >= 0; --j) {
        remaining -= yHist[j];
        if (static_cast<double>(remaining) * 100 / n <= 99.5) {
            lv.highlight = j;
            break;
        }
    }
    int64_t below = 0;
    for (int32_t j = 0; j <= 254; ++j) {
        below += yHist[j];
        if (static_cast<double>(below) * 100 / n >= 0.5) {
            lv.shadow = j;
            break;
        }
    }
    return lv;
}

bool PointInQuad(const VXMPoint quad[4], VXMPoint point) {
    return EdgeSide(point, quad[0], quad[1]) && EdgeSide(point, quad[1], quad[3]) &&
           EdgeSide(point, quad[3], quad[2]) && EdgeSide(point, quad[2], quad[0]);
}

int32_t DecimalSqrt(int32_t x) {
    if (x < 1) return 0;
    int32_t pairs[5];
    int32_t count = 0;
    for (int32_t v = x; v > 0; v /= 100) pairs[count++] = v % 100;
    int64_t root = 0, remainder = 0;
    // One digit of the root per pair, then one more after the point: it decides the rounding.
    for (int32_t k = count; k >= 0; --k) {
        remainder = remainder * 100 + (k > 0 ? pairs[k - 1] : 0);
        int64_t digit = 9;
        while ((20 * root + digit) * digit > remainder) --digit;
        remainder -= (20 * root + digit) * digit;
        if (k == 0) return static_cast<int32_t>(root + (digit >= 5 ? 1 : 0));
        root = 10 * root + digit;
    }
    return static_cast<int32_t>(root);
}

int32_t HueAngleDeg(int32_t x, int32_t y) {
    if (x == 0) return y > 0 ? 90 : y < 0 ? 270 : 0;
    if (y == 0) return x < 0 ? 180 : 0;
    const int64_t ax = std::abs(static_cast<int64_t>(x)), ay = std::abs(static_cast<int64_t>(y));
    const int64_t q = ay / ax;
    int32_t a;
    if (q >= 120)
        a = 90;
    else if (q >= 39)
        a = 89;
    else if (q >= 23)
        a = 88;
    else if (q >= 17)
        a = 87;
    else if (q >= 13)
        a = 86;
    else if (q >= 11)
        a = 85;
    else if (q >= 9)
        a = 84;
    else {
        constexpr int32_t steps[9] = {64, 32, 16, 8, 4, 4, 2, 2, 2};
        constexpr int32_t starts[9] = {0, 64, 96, 112, 120, 124, 128, 130, 132};
        const int64_t f = (ay - q * ax) * steps[q] / ax;
        a = AngleTable()[static_cast<size_t>(starts[q] + f)];
    }
    if (x > 0 && y > 0) return a;
    if (x < 0 && y > 0) return 180 - a;
    if (x < 0) return 180 + a;
    return a == 0 ? 0 : 360 - a;
}

void SceneStatistics(const VXMImage_RGB24& rgb, const VXMImage_RGB24& ycc, VXMSceneStats& stats) {
    ScratchBuffer scratch;
    stats.width = rgb.width;
    stats.height = rgb.height;
    RegionStats(rgb, stats, 0, kModeRgb, scratch.counters);
    RegionStats(rgb, stats, 1, kModeRgb, scratch.counters);
    RegionStats(ycc, stats, 0, kModeYcc, scratch.counters);
    RegionStats(ycc, stats, 1, kModeYcc, scratch.counters);
    RegionStats(ycc, stats, 0, kModeChroma, scratch.counters);
}

void SceneFaceTones(const VXMImage_RGB24& ycc, VXMContext& context, VXMFaceArray& faces) {
    VXMSceneStats& stats = context.sceneStats;
    const int32_t fw = context.faceImageWidth, fh = context.faceImageHeight;
    // Without a face-detection picture there is nothing the corners could be scaled from.
    if (fw <= 0 || fh <= 0) {
        stats.faceCount = 0;
        return;
    }
    const int32_t n = std::min(faces.count(), 10);
    stats.faceCount = n;
    for (int32_t i = 0; i < n; ++i) {
        const VXMQuadrangle& q = faces.At(i).corners;
        stats.faces[i].weight = 100;
        for (int32_t k = 0; k < 4; ++k) {
            stats.faces[i].corners[2 * k] = static_cast<int16_t>(q.p[k].x);
            stats.faces[i].corners[2 * k + 1] = static_cast<int16_t>(q.p[k].y);
        }
    }
    const double s = (ycc.height / fh) <= (ycc.width / fw) ? static_cast<double>(ycc.width) / fw
                                                           : static_cast<double>(ycc.height) / fh;
    for (int32_t i = 0; i < n; ++i) {
        const VXMQuadrangle& q = faces.At(i).corners;
        const int64_t dx = (static_cast<int64_t>(q.p[3].x) - q.p[2].x) / 3;
        const int64_t dy = (static_cast<int64_t>(q.p[3].y) - q.p[2].y) / 3;
        const double in[4][2] = {{static_cast<double>(q.p[0].x), static_cast<double>(q.p[0].y)},
                                 {static_cast<double>(q.p[1].x), static_cast<double>(q.p[1].y)},
                                 {static_cast<double>(q.p[2].x + dx), static_cast<double>(q.p[2].y + dy)},
                                 {static_cast<double>(q.p[3].x - dx), static_cast<double>(q.p[3].y - dy)}};
        VXMPoint quad[4];
        int32_t x0 = std::numeric_limits<int32_t>::max(), y0 = x0, x1 = std::numeric_limits<int32_t>::min(), y1 = x1;
        for (int32_t k = 0; k < 4; ++k) {
            double px = std::trunc(in[k][0] * s), py = std::trunc(in[k][1] * s);
            px = std::min(std::max(px, 0.0), static_cast<double>(ycc.width - 2));
            py = std::min(std::max(py, 0.0), static_cast<double>(ycc.height - 2));
            quad[k] = {static_cast<int32_t>(px), static_cast<int32_t>(py)};
            x0 = std::min(x0, quad[k].x), x1 = std::max(x1, quad[k].x);
            y0 = std::min(y0, quad[k].y), y1 = std::max(y1, quad[k].y);
        }
        for (VXMPoint& p : quad) p = {p.x - x0, p.y - y0};
        int32_t maxY = 0, maxCb = 0, maxCr = 0, minY = 255, minCb = 255, minCr = 255;
        int64_t sumY = 0, sumCb = 0, sumCr = 0, count = 0;
        for (int32_t y = std::max(y0, 0); y <= y1; ++y) {
            const uint8_t* row = ycc.Row(y);
            for (int32_t x = std::max(x0, 0); x <= x1; ++x) {
                if (!PointInQuad(quad, {x - x0, y - y0})) continue;
                const uint8_t* px = row + 3 * static_cast<ptrdiff_t>(x);
                const int32_t yv = px[0], cb = px[1] - 128, cr = px[2] - 128;
                maxY = std::max(maxY, yv), minY = std::min(minY, yv);
                maxCb = std::max(maxCb, cb), minCb = std::min(minCb, cb);
                maxCr = std::max(maxCr, cr), minCr = std::min(minCr, cr);
                sumY += yv, sumCb += cb, sumCr += cr, ++count;
            }
        }
        VXMFaceTone& t = stats.faces[i];
        if (count == 0) {
            t.maxY = t.minY = t.meanY = t.maxCb = t.minCb = t.meanCb = t.maxCr = t.minCr = t.meanCr = 0;
            return;
        }
        t.maxY = maxY, t.minY = minY, t.meanY = static_cast<int32_t>(sumY / count);
        t.maxCb = maxCb, t.minCb = minCb, t.meanCb = static_cast<int32_t>(sumCb / count);
        t.maxCr = maxCr, t.minCr = minCr, t.meanCr = static_cast<int32_t>(sumCr / count);
    }
}

void SceneAnalysis(const VXMImage_RGB24* rgb, const VXMImage_RGB24* ycc, VXMContext* context, VXMFaceArray& faces) {
    if (!context) Raise(kVXMBadArgument);
    try {
        CheckPicture(rgb);
        CheckPicture(ycc);
        if (rgb->width != ycc->width || rgb->height != ycc->height) Raise(kVXMBadArgument);
        std::memset(&context->sceneStats, 0, sizeof context->sceneStats);
        SceneStatistics(*rgb, *ycc, context->sceneStats);
        if (context->sceneStats.whole.shadowY >= context->sceneStats.whole.highlightY) Raise(kVXMComputation);
        SceneFaceTones(*ycc, *context, faces);
    } catch (const VXMException& e) {
        if (!IsSoftCode(e.code())) throw;
        context->rpx.valid = 0;
    } catch (...) {
        Raise(kVXMOther);
    }
}

}  // namespace vxm
