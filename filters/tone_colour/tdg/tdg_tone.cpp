#include "filters/tone_colour/tdg/tdg_tone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using tdg::g;

namespace {

inline double clamp255(double v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
inline int clamp255i(std::int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v); }
inline int roundedLuminance(const std::uint8_t* p) { return (3 * p[0] + 6 * p[1] + p[2] + 5) / 10; }

bool gammaInRange(double gamma) { return gamma >= g.g_TDG_GammaMin && gamma <= g.g_TDG_GammaMax; }

// The level where a segment leaves 0: trunc(255 (a/255)^e + 0.5); a start below 0 has none.
int zeroRun(int a, double e) {
    if (a < 0) return 0;
    return static_cast<int>(std::trunc(255.0 * std::pow(a / 255.0, e) + 0.5));
}

// The table entry of a blended segment, and the blend toward the identity.
void toTable(const double* segment, std::uint8_t* table) {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(std::trunc(clamp255(segment[i]) + 0.5));
}

std::uint8_t* newTable(std::uint8_t*& slot) {
    if (!slot) slot = static_cast<std::uint8_t*>(std::malloc(256));
    return slot;
}

}  // namespace

std::int32_t makeStraightLine(double* seg, std::int32_t a, std::int32_t b, double gamma) {
    if (!seg || a > b || !gammaInRange(gamma)) return -1;
    const double e = 2.2 / gamma, xe = gamma / 2.2;
    const int first = zeroRun(a, e);
    const int last = static_cast<int>(std::trunc(255.0 * std::pow(std::max(b, 0) / 255.0, e) + 0.5));
    int i = 0;
    for (; i < std::min(first, 256); ++i) seg[i] = 0;
    for (; i < std::min(last, 256); ++i) {
        const double x = 255.0 * std::pow(i / 255.0, xe);
        // a = b never gets here: its zero run reaches the end level.
        const double t = clamp255((x - a) * 255.0 / (b - a));
        seg[i] = clamp255(255.0 * std::pow(t / 255.0, e));
    }
    for (; i < 256; ++i) seg[i] = 255;
    return 0;
}

std::int32_t makeCurveLine(double* seg, std::int32_t a, std::int32_t b, double gamma) {
    if (!seg || a > b || b != 255 || !gammaInRange(gamma)) return -1;
    const double e = 2.2 / gamma, xe = gamma / 2.2;
    const int first = std::min(zeroRun(a, e), 255);
    int i = 0;
    for (; i < first; ++i) seg[i] = 0;
    for (; i < 255; ++i) {
        const double x = 255.0 * std::pow(i / 255.0, xe);
        const double u = x - a;
        const double s = clamp255(u * 255.0 / (255 - a));
        const double v = clamp255((x - s) * u / (255 - a) + s);
        seg[i] = clamp255(255.0 * std::pow(v / 255.0, e));
    }
    seg[255] = 255;
    return 0;
}

std::int32_t merge(double* straight, const double* curve, const _HISTO_DATA* histo) {
    if (!straight || !curve || !histo) return -1;
    const int white = g.g_TDG_SWhite, colour = g.g_TDG_SColor;
    if (white > colour) return -1;
    const double d = std::sqrt(double(histo->paperCb * histo->paperCb + histo->paperCr * histo->paperCr));
    const double ws = d <= white ? 1.0 : d >= colour ? 0.0 : 1.0 - (d - white) / (colour - white);
    for (int i = 0; i < 256; ++i) straight[i] = ws * straight[i] + (1 - ws) * curve[i];
    return 0;
}

std::int32_t mergeLinear(double* seg, double weight) {
    if (!seg || !(weight >= 0 && weight <= 1)) return -1;
    for (int i = 0; i < 256; ++i) seg[i] = i * weight + (1 - weight) * seg[i];
    return 0;
}

std::int32_t UpdateGammaTBL_CHARA_U8toU8(_TDGWORK* work, const _HISTO_DATA* histo, double gamma, double weight) {
    if (!work || !histo) return -1;
    std::uint8_t* table = newTable(work->charaTable);
    if (!table) return -2;
    const int sd = g.g_TDG_SDLimit;
    const int k = histo->blackCharShadow > sd ? sd : std::max<int>(histo->blackCharShadow, histo->darkEnd);
    double straight[256], curve[256];
    if (makeStraightLine(straight, k, histo->paperWhiteStart, gamma) != 0) return -1;
    if (makeCurveLine(curve, k, 255, gamma) != 0) return -1;
    if (merge(straight, curve, histo) != 0) return -1;
    if (mergeLinear(straight, weight) != 0) return -1;
    toTable(straight, table);
    return 0;
}

std::int32_t UpdateGammaTBL_PHOTO_U8toU8(_TDGWORK* work, const _HISTO_DATA* histo, double gamma, double weight) {
    if (!work || !histo) return -1;
    std::uint8_t* table = newTable(work->photoTable);
    if (!table) return -2;
    const int W = histo->hlLow;
    const int S = std::min<int>(g.g_TDG_SDLimit, histo->darkEnd);
    const int offset = g.g_TDG_IllustOffsetSDP;
    double straight[256], curve[256];
    // With S = W the slope is infinite: the start's limit is W.
    int x0 = W;
    if (S != W) {
        const double k1 = double(255 - offset) / double(W - S);
        x0 = static_cast<int>(std::trunc(-(255.0 - W * k1) / k1));
    }
    if (makeStraightLine(straight, x0, W, gamma) != 0) return -1;
    if (S == 255) return -1;
    const double k2 = double(255 - offset) / double(255 - S);
    const int x1 = static_cast<int>(std::trunc(-(255.0 - 255.0 * k2) / k2));
    if (makeCurveLine(curve, x1, 255, gamma) != 0) return -1;
    if (merge(straight, curve, histo) != 0) return -1;
    mergeLinear(straight, weight);  // a weight outside 0 .. 1 leaves the segment unblended
    toTable(straight, table);
    return 0;
}

std::int32_t ycc2rgbMod(std::int32_t Y, std::int32_t Cb, std::int32_t Cr, std::int32_t s, std::uint8_t* outR,
                        std::uint8_t* outG, std::uint8_t* outB) {
    const std::int64_t rawR = std::int64_t{Y} + Cr, rawB = std::int64_t{Y} + Cb;
    const int pr = clamp255i(rawR), pb = clamp255i(rawB);
    const std::int64_t g16 = (96 * std::int64_t{Y} - 16 * std::int64_t{Cb} - 48 * std::int64_t{Cr}) / 6;
    const int pg = g16 < 0 ? 0 : std::min<std::int64_t>((g16 + 8) >> 4, 255);
    const auto plain = [&] {
        *outR = static_cast<std::uint8_t>(pr);
        *outG = static_cast<std::uint8_t>(pg);
        *outB = static_cast<std::uint8_t>(pb);
        return 0;
    };
    if (s > g.g_TDG_Clip2) return plain();
    const bool limited = rawR != pr || rawB != pb;
    if (!limited && g16 >= 0 && g16 <= 4080) return plain();
    std::int64_t R = pr, G = pg, B = pb;
    const auto error = [&] { return 10240 * std::int64_t{Y} - 1024 * (3 * R + 6 * G + B); };
    std::int64_t E = error();
    if (E == 0) return plain();
    const int dir = E > 0 ? 1 : -1;
    const auto pinnedAt = [&](std::int64_t v) { return dir > 0 ? v == 255 : v == 0; };
    bool pinR = pinnedAt(R), pinG = pinnedAt(G), pinB = pinnedAt(B);
    const int pinned = int(pinR) + int(pinG) + int(pinB);
    if (pinned == 0 || pinned == 3) return plain();
    const auto limit = [](std::int64_t& v) { v = clamp255i(v); };
    if (pinned == 1) {
        if (pinR) {
            if (dir * G >= dir * B) {
                G += G == 0 ? ((E >> 1) + 512) >> 10 : (E * G / (6 * G + B) + 512) >> 10;
                pinG = true;
            } else {
                B += (E * B / (6 * G + B) + 512) >> 10;
            }
        } else if (pinG) {
            if (dir * B >= dir * R) {
                B += B == 0 ? ((E >> 1) + 512) >> 10 : (E * B / (3 * R + B) + 512) >> 10;
            } else {
                R += (E * R / (3 * R + B) + 512) >> 10;
                pinR = true;
            }
        } else {
            if (dir * R >= dir * G) {
                R += R == 0 ? ((E >> 1) + 512) >> 10 : (E * R / (3 * R + 6 * G) + 512) >> 10;
                pinR = true;
            } else {
                G += (E * G / (3 * R + 6 * G) + 512) >> 10;
                pinG = true;
            }
        }
        limit(R);
        limit(G);
        limit(B);
        E = error();
    }
    if (!pinR)
        R += (E / 3 + 512) >> 10;
    else if (!pinG)
        G += (E / 6 + 512) >> 10;
    else
        B += E >> 10;
    limit(R);
    limit(G);
    limit(B);
    if (s > g.g_TDG_Clip1) {
        const std::int64_t t = ((std::int64_t{s} - g.g_TDG_Clip1) * 1024) / (g.g_TDG_Clip2 - g.g_TDG_Clip1);
        R = ((1024 - t) * R + t * pr) >> 10;
        G = ((1024 - t) * G + t * pg) >> 10;
        B = ((1024 - t) * B + t * pb) >> 10;
    }
    *outR = static_cast<std::uint8_t>(clamp255i(R));
    *outG = static_cast<std::uint8_t>(clamp255i(G));
    *outB = static_cast<std::uint8_t>(clamp255i(B));
    return 0;
}

namespace {

// Everything one call of the rewrite derives from its tables and parameters, so that no pixel
// divides by a runtime value: chroma of each B - Y and R - Y, the saturation of each chroma pair,
// the photo weight of each first sense byte, and the scaled chroma of each (saturation, chroma).
constexpr int kCbMax = 143, kCrMax = 181;  // 255 x 564 / 1000 and 255 x 713 / 1000
constexpr int kCbSpan = 2 * kCbMax + 1, kCrSpan = 2 * kCrMax + 1;

struct RewriteTables {
    std::int16_t cb[511], cr[511];                      // index: difference + 255
    std::uint8_t sat[kCbMax + 1][kCrMax + 1];           // index: |Cb|, |Cr|
    std::uint8_t weight[256];                           // index: the first sense byte
    std::int32_t cbn[128][kCbSpan], crn[128][kCrSpan];  // index: saturation, chroma + max
};

// Builds the tables; true when every scaled chroma lies within +-2^24.
bool buildRewriteTables(RewriteTables& t, const std::int32_t* gain, std::int32_t offset) {
    for (int d = -255; d <= 255; ++d) {
        t.cb[d + 255] = static_cast<std::int16_t>(d * 564 / 1000);
        t.cr[d + 255] = static_cast<std::int16_t>(d * 713 / 1000);
    }
    for (int i = 0; i <= kCbMax; ++i)
        for (int j = 0; j <= kCrMax; ++j) {
            const int a = std::min(i, 128), b = std::min(j, 128);
            t.sat[i][j] = static_cast<std::uint8_t>(
                std::min(static_cast<int>(std::trunc(std::sqrt(double(a * a + b * b)) + 0.5)), 127));
        }
    for (int o0 = 0; o0 < 256; ++o0)
        t.weight[o0] = static_cast<std::uint8_t>(o0 == 0 || o0 == 255 ? 0
                                                 : o0 == 128          ? 128
                                                 : o0 < 128           ? o0
                                                                      : 257 - (128 * o0) / 127);
    for (int s = 0; s < 128; ++s) {
        if (s > 0 && gain[s] == gain[s - 1]) {  // equal gains (all up to TDG_NotSUp) share their rows
            std::memcpy(t.cbn[s], t.cbn[s - 1], sizeof t.cbn[s]);
            std::memcpy(t.crn[s], t.crn[s - 1], sizeof t.crn[s]);
            continue;
        }
        const std::int64_t gk = gain[s];
        for (int c = -kCbMax; c <= kCbMax; ++c)
            t.cbn[s][c + kCbMax] = static_cast<std::int32_t>(((std::int64_t{c} * 1000 * gk) / 564) / offset);
        for (int c = -kCrMax; c <= kCrMax; ++c)
            t.crn[s][c + kCrMax] = static_cast<std::int32_t>(((std::int64_t{c} * 1000 * gk) / 713) / offset);
    }
    constexpr std::int64_t kNarrow = std::int64_t{1} << 24;
    for (int s = 0; s < 128; ++s) {
        // The extremes of a row lie at its ends: the scaled chroma is monotonic in the chroma.
        for (const std::int64_t v : {t.cbn[s][0], t.cbn[s][kCbSpan - 1], t.crn[s][0], t.crn[s][kCrSpan - 1]})
            if (v <= -kNarrow || v >= kNarrow) return false;
    }
    return true;
}

template <typename Int>
inline std::uint8_t limit255(Int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One row range of the rewrite. Wide: the scaled chroma in 64 bits, as the conversion has it;
// narrow: when every scaled chroma of the tables is below 2^24, 32 bits hold every sum exactly.
template <typename Int>
void rewriteRows(const RewriteTables& t, const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* sense,
                 std::int64_t srcBpl, std::int64_t dstBpl, std::int32_t width, const std::uint8_t* chara,
                 const std::uint8_t* photo, std::int32_t clip1, std::int32_t clip2, std::int32_t firstRow,
                 std::int32_t rowCount) {
    for (std::int32_t y = firstRow; y < firstRow + rowCount; ++y) {
        const std::uint8_t* __restrict s = src + srcBpl * y;
        std::uint8_t* __restrict d = dst + dstBpl * y;
        const std::uint8_t* __restrict m = sense + dstBpl * y;
        for (std::int32_t x = 0; x < width; ++x, s += 3, d += 3, m += 3) {
            const int R = s[0], G = s[1], B = s[2];
            const int Y = static_cast<int>(static_cast<unsigned>(3 * R + 6 * G + B + 5) / 10u);
            const int o0 = m[0], o1 = m[1], o2 = m[2];
            int w = t.weight[o0];
            if (o0 != o1 || o1 != o2) w = std::clamp(w + ((o0 - o1) * (255 - w)) / 255, 0, 255);
            const unsigned mix = unsigned(255 - w) * chara[Y] + unsigned(w) * photo[Y];
            const int Yn = static_cast<int>(((10u * mix) / 255u + 5u) / 10u);  // 0 .. 255 for w in 0 .. 255
            const int Cb = t.cb[B - Y + 255], Cr = t.cr[R - Y + 255];
            const int sat = t.sat[std::abs(Cb)][std::abs(Cr)];
            if (sat <= clip1 && (Yn == 255 || Yn == 0)) {
                d[0] = d[1] = d[2] = static_cast<std::uint8_t>(Yn);
                continue;
            }
            const std::int32_t Cbn = t.cbn[sat][Cb + kCbMax], Crn = t.crn[sat][Cr + kCrMax];
            // The plain conversion of ycc2rgbMod; the luminance-keeping correction only where it
            // would change something.
            const Int rawR = Int{Yn} + Crn, rawB = Int{Yn} + Cbn;
            const Int g16 = (96 * Int{Yn} - 16 * Int{Cbn} - 48 * Int{Crn}) / 6;
            const bool inRange = rawR >= 0 && rawR <= 255 && rawB >= 0 && rawB <= 255 && g16 >= 0 && g16 <= 4080;
            if (inRange || sat > clip2) {
                d[0] = limit255(rawR);
                d[1] = g16 < 0 ? 0 : static_cast<std::uint8_t>(std::min<Int>((g16 + 8) >> 4, 255));
                d[2] = limit255(rawB);
            } else {
                ycc2rgbMod(Yn, Cbn, Crn, sat, &d[0], &d[1], &d[2]);
            }
        }
    }
}

}  // namespace

std::int32_t correctYCCbyAdaptiveToneCurve(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* sense,
                                           const _TDGIMAGEINFO* si, const _TDGIMAGEINFO* di, const std::uint8_t* chara,
                                           const std::uint8_t* photo, const std::int32_t* gain, std::int32_t firstRow,
                                           std::int32_t rowCount) {
    if (!src || !dst || !sense || !si || !di || !chara || !photo || !gain) return -1;
    if (g.g_TDG_CalcOffset == 0) return -1;  // the set refuses it; never divide by it here
    auto* t = static_cast<RewriteTables*>(std::malloc(sizeof(RewriteTables)));
    if (!t) return -2;
    const bool narrow = buildRewriteTables(*t, gain, g.g_TDG_CalcOffset);
    const auto rows = narrow ? rewriteRows<std::int32_t> : rewriteRows<std::int64_t>;
    rows(*t, src, dst, sense, si->bytesPerLine, di->bytesPerLine, si->width, chara, photo, g.g_TDG_Clip1, g.g_TDG_Clip2,
         firstRow, rowCount);
    std::free(t);
    return 0;
}

// The rewrite as the stage is described, pixel by pixel with its divisions: the fast form above
// is tested against it.
std::int32_t tdg::correctYCCbyAdaptiveToneCurveReference(const std::uint8_t* src, std::uint8_t* dst,
                                                         const std::uint8_t* sense, const _TDGIMAGEINFO* si,
                                                         const _TDGIMAGEINFO* di, const std::uint8_t* chara,
                                                         const std::uint8_t* photo, const std::int32_t* gain,
                                                         std::int32_t firstRow, std::int32_t rowCount) {
    if (!src || !dst || !sense || !si || !di || !chara || !photo || !gain) return -1;
    static thread_local std::int32_t distance[129][129];
    for (int i = 0; i < 129; ++i)
        for (int j = 0; j < 129; ++j)
            distance[i][j] = std::min(static_cast<int>(std::trunc(std::sqrt(double(i * i + j * j)) + 0.5)), 127);
    const std::int32_t offset = g.g_TDG_CalcOffset, clip1 = g.g_TDG_Clip1;
    for (std::int32_t y = firstRow; y < firstRow + rowCount; ++y) {
        const std::uint8_t* s = src + std::int64_t{si->bytesPerLine} * y;
        std::uint8_t* d = dst + std::int64_t{di->bytesPerLine} * y;
        const std::uint8_t* m = sense + std::int64_t{di->bytesPerLine} * y;
        for (std::int32_t x = 0; x < si->width; ++x, s += 3, d += 3, m += 3) {
            const int Y = roundedLuminance(s);
            const int o0 = m[0], o1 = m[1], o2 = m[2];
            int w = o0 == 0 || o0 == 255 ? 0 : o0 == 128 ? 128 : o0 < 128 ? o0 : 257 - (128 * o0) / 127;
            if (!(o0 == o1 && o1 == o2)) w = w + ((o0 - o1) * (255 - w)) / 255;
            // The weight stays a share: a YS value whose second byte exceeds its first would
            // push it below 0 and the luminance out of range.
            w = std::clamp(w, 0, 255);
            int Yn = ((10 * ((255 - w) * chara[Y] + w * photo[Y])) / 255 + 5) / 10;
            Yn = std::clamp(Yn, 0, 255);
            const int Cb = (s[2] - Y) * 564 / 1000, Cr = (s[0] - Y) * 713 / 1000;
            const int sat = distance[std::min(std::abs(Cb), 128)][std::min(std::abs(Cr), 128)];
            const std::int64_t gk = gain[sat];
            if (Yn == 255 && sat <= clip1) {
                d[0] = d[1] = d[2] = 255;
                continue;
            }
            if (Yn == 0 && sat <= clip1) {
                d[0] = d[1] = d[2] = 0;
                continue;
            }
            const auto Cbn = static_cast<std::int32_t>(((std::int64_t{Cb} * 1000 * gk) / 564) / offset);
            const auto Crn = static_cast<std::int32_t>(((std::int64_t{Cr} * 1000 * gk) / 713) / offset);
            ycc2rgbMod(Yn, Cbn, Crn, sat, &d[0], &d[1], &d[2]);
        }
    }
    return 0;
}

void makeSaturationGainTable(std::int32_t table[128]) {
    double G[128];
    const double gm = 1.0 / g.g_TDG_SUpGamma;
    G[0] = 0;
    for (int k = 1; k < 128; ++k) G[k] = 127.0 * std::pow(k / 127.0, gm) / k;
    const int notUp = std::clamp(g.g_TDG_NotSUp, 0, 127), peak = std::clamp(g.g_TDG_SUpPeak, 0, 127);
    for (int k = 0; k <= notUp; ++k) G[k] = 1.0;
    for (int k = notUp + 1; k <= peak; ++k) G[k] = (G[peak] - 1.0) / (peak - notUp) * (k - notUp) + 1.0;
    for (int k = 0; k < 128; ++k) table[k] = static_cast<std::int32_t>(G[k] * g.g_TDG_CalcOffset + 0.5);
}
