/*
 * Measures a page's paper and dark levels into a histogram record, then uses that record to mark
 * each pixel in a three-byte sense map. makeHistogram has to run first, because the later steps
 * read its levels, paper colour and radii. createYSSenseData builds one table for luminance and
 * one for chroma, lets SenseYS combine them and then evens out transition pixels.
 * calcBlackCharShadow works on the sense map together with an edge map and writes its shadow level
 * back into the record. The thresholds of all these steps come from the shared settings g.
 */
#include "filters/tone_colour/tdg/tdg_ys_sense.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using tdg::g;

namespace {

using std::size_t;

// Pixels are three bytes wide. The 64-bit arguments keep bpl * y from overflowing on large pages.
inline const std::uint8_t* at(const std::uint8_t* b, std::int64_t bpl, std::int64_t x, std::int64_t y) {
    return b + bpl * y + x * 3;
}
inline std::uint8_t* at(std::uint8_t* b, std::int64_t bpl, std::int64_t x, std::int64_t y) {
    return b + bpl * y + x * 3;
}

// The weights 3, 6 and 1 add up to 10, so the result stays within 0 to 255. This version truncates
// and the next one rounds: (100, 101, 101) sums to 1007 and gives 100 here but 101 there.
inline int luminance(const std::uint8_t* p) { return (3 * p[0] + 6 * p[1] + p[2]) / 10; }
inline int roundedLuminance(const std::uint8_t* p) { return (3 * p[0] + 6 * p[1] + p[2] + 5) / 10; }
// Maps a signed chroma to a table index with 128 as neutral. The clamp is needed: for (0, 0, 255)
// the luminance is 25 and 230 * 564 / 1000 is 129, which would index past the end of a 256-entry
// row.
inline int chromaIndex(int v) { return std::clamp(v, -128, 127) + 128; }
inline int cbIndex(const std::uint8_t* p, int y) { return chromaIndex((p[2] - y) * 564 / 1000); }
inline int crIndex(const std::uint8_t* p, int y) { return chromaIndex((p[0] - y) * 713 / 1000); }
// Wraps modulo 256, so -1 becomes 255 and -128 becomes 128. SenseYS counts on this in its ramps.
inline std::uint8_t low8(std::int64_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// The two end levels have a single neighbour and average two bins. h and s must be different
// arrays, since each step still needs the unsmoothed bin before it.
void smooth(const std::int64_t h[256], std::int64_t s[256]) {
    s[0] = (h[0] + h[1]) / 2;
    for (int i = 1; i < 255; ++i) s[i] = (h[i - 1] + h[i] + h[i + 1]) / 3;
    s[255] = (h[254] + h[255]) / 2;
}

// The largest count on the square ring at Chebyshev distance r around (row, col).
std::uint32_t ringMaximum(const std::vector<std::uint32_t>& table, int row, int col, int r) {
    // Each side of the square covers 2r cells and stops short of the next side's first corner, so
    // all 8r cells are read once. The caller must keep r within the distance to the table's edge.
    std::uint32_t m = 0;
    for (int k = -r; k < r; ++k) {
        m = std::max({m, table[size_t(row - r) * 256 + size_t(col + k + 1)],
                      table[size_t(row + r) * 256 + size_t(col + k)], table[size_t(row + k) * 256 + size_t(col - r)],
                      table[size_t(row + k + 1) * 256 + size_t(col + r)]});
    }
    return m;
}

// The paper value of a distance from the neutral point (the first step of calcSReliability).
int paperValue(double d) {
    // Falls linearly from 255 at SWhite to 0 at SColor: with 24 and 48, a distance of 36 gives
    // -382.5 + 510 = 127.5, cut to 127. If the settings are equal or reversed, the division is
    // never reached, because a distance that fails the first test fails the second too.
    const int white = g.g_TDG_SWhite, colour = g.g_TDG_SColor;
    if (white > d) return 255;
    if (colour > d) {
        const double f =
            -255.0 * d / (colour - white) + static_cast<double>((255 * std::int64_t{colour}) / (colour - white));
        if (f > 255) return 255;
        if (f < 0) return 0;
        return static_cast<int>(f);
    }
    return 0;
}

}  // namespace

// Both ends of the area are inclusive. Margins that use up the page leave the last row or column
// before the first, and loops over the area then do nothing.
TDGSampleArea tdgSampleArea(std::int32_t w, std::int32_t h, std::int32_t resolution, bool guardStep) {
    // A resolution of 300 gives a step of 4. Without guardStep a resolution under 75 gives 0,
    // which removes the fixed margins but not the proportional ones.
    const std::int32_t step = guardStep ? (resolution > 75 ? resolution / 75 : 1) : resolution / 75;
    double rTop = g.g_TDG_HistoAreaRateTop, rBottom = g.g_TDG_HistoAreaRateBottom;
    double rLeft = g.g_TDG_HistoAreaRateLeft, rRight = g.g_TDG_HistoAreaRateRight;
    // A square page takes this branch too.
    if (w >= h) {  // landscape: the rates turn with the page, the fixed margins stay
        std::swap(rTop, rLeft);
        std::swap(rBottom, rRight);
    }
    const auto t = [](double v) { return static_cast<std::int64_t>(std::trunc(v)); };
    // Each margin is a share of the page plus a fixed number of steps, truncated once after
    // adding. For h = 3000, a rate of 0.02 and a fixed margin of 2 at step 4, top is 60 + 8 = 68.
    const std::int64_t top = t(h * rTop + double(g.g_TDG_HistoAreaMCTop) * step);
    const std::int64_t bottom = t(h * rBottom + double(g.g_TDG_HistoAreaMCBottom) * step);
    const std::int64_t left = t(w * rLeft + double(g.g_TDG_HistoAreaMCLeft) * step);
    const std::int64_t right = t(w * rRight + double(g.g_TDG_HistoAreaMCRight) * step);
    // Margins that reach outside the page are cut at its edges.
    TDGSampleArea a;
    a.top = static_cast<std::int32_t>(std::clamp<std::int64_t>(top, 0, h));
    a.bottomRow = static_cast<std::int32_t>(std::clamp<std::int64_t>(h - bottom - 1, -1, h - 1));
    a.left = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, w));
    a.rightColumn = static_cast<std::int32_t>(std::clamp<std::int64_t>(w - right - 1, -1, w - 1));
    a.step = step;
    return a;
}

namespace {

// The sampled luminance histogram, smoothed, with its slope and the noise level of a bin.
struct LuminanceCurve {
    // s holds the smoothed counts and d[i] the change from level i to i + 1, so d is positive
    // where the count grows towards brighter levels.
    std::int64_t s[256], d[256];
    std::int64_t maxSlope = 0;
    std::uint16_t n = 0;
};

// step must be at least 1, or the loops would never advance. It applies in both directions, so a
// step of 4 reads one pixel in 16.
void sampleLuminance(const std::uint8_t* image, std::int32_t bpl, const TDGSampleArea& area, std::int32_t step,
                     LuminanceCurve& c) {
    std::int64_t h[256] = {};
    for (std::int32_t y = area.top; y <= area.bottomRow; y += step)
        for (std::int32_t x = area.left; x <= area.rightColumn; x += step) ++h[luminance(at(image, bpl, x, y))];
    smooth(h, c.s);
    for (int i = 0; i < 255; ++i) c.d[i] = c.s[i + 1] - c.s[i];
    c.d[255] = 0;
    // Only slopes above the minimum white level compete, so steep edges in the dark part cannot
    // raise the limit that findPaperWhiteStart derives from this. It stays 0 if no slope there is
    // positive.
    for (int i = g.g_TDG_MinWhiteValue + 1; i <= 254; ++i) c.maxSlope = std::max(c.maxSlope, c.d[i]);
    // At step 4 the noise level equals the setting, and it grows in proportion to the step.
    c.n = static_cast<std::uint16_t>((std::int64_t{g.g_TDG_HistoNoisePixelNum} * step) / 4);
}

// The highlight peak, its end and half width; returns the peak level.
int findHighlightPeak(const LuminanceCurve& c, _HISTO_DATA* histo) {
    const int minWhite = g.g_TDG_MinWhiteValue, minPeak = g.g_TDG_MinHLPeakValue;
    const std::int64_t* s = c.s;
    // Going down from 255, the first level above the noise whose darker neighbour has a lower
    // count is the peak. If there is none, the minimum peak level stands in.
    int L = minPeak;
    for (int i = 255; i > minPeak; --i)
        if (s[i] > c.n && s[i] > s[i - 1]) {
            L = i;
            break;
        }
    histo->hlPeak = static_cast<std::uint8_t>(L);
    histo->hlPeakCount = static_cast<std::int32_t>(s[L]);
    int end = 255;
    for (int k = L; k < 256; ++k)
        if (s[k] < c.n) {
            end = k - 1;
            break;
        }
    histo->hlEnd = low8(end);
    // The highlight is treated as symmetrical: a peak at 240 that ends at 250 has a half width of
    // 10, so its lower end is set to 230 without looking at the counts there.
    histo->hlHalfWidth = low8(histo->hlEnd - histo->hlPeak);
    histo->hlLow = low8(histo->hlPeak - histo->hlHalfWidth);
    if (histo->hlLow < minWhite) histo->hlLow = static_cast<std::uint8_t>(minWhite);
    return L;
}

// Where the paper white starts below the peak L: the first flat low level or the first level
// below the complete-paper share, at least the minimum gray range below the highlight.
void findPaperWhiteStart(const LuminanceCurve& c, int L, _HISTO_DATA* histo) {
    const int minWhite = g.g_TDG_MinWhiteValue;
    const std::int64_t* s = c.s;
    // Both count limits are shares of the peak's own count, so they adapt to the size of the page
    // and the amount of white on it.
    const std::int64_t searchLevel = static_cast<std::int64_t>(std::trunc(s[L] * g.g_TDG_HLIsearchRate));
    const std::int64_t slopeLevel = static_cast<std::int64_t>(std::trunc(c.maxSlope * g.g_TDG_YInflectionRateWht));
    // A needs a low count and a gentle slope at the same level; B below needs only a low count.
    int A = -1;
    for (int i = L; i >= minWhite; --i)
        if (s[i] < searchLevel && c.d[i] < slopeLevel) {
            A = i;
            break;
        }
    const std::int64_t completeLevel = static_cast<std::int64_t>(std::trunc(s[L] * g.g_TDG_YCompletePaperWht));
    int B = -1;
    for (int i = L; i > minWhite; --i)
        if (s[i] < completeLevel) {
            B = i;
            break;
        }
    // With both found the darker level wins, with one found that one is used, and with neither the
    // minimum white level is. The next line then forces a gap for the ramp in calcYReliability:
    // with hlLow 230 and a minimum range of 20, a start of 220 moves to 210.
    int start = A >= 0 && B >= 0 ? std::min(A, B) : A >= 0 ? A : B >= 0 ? B : minWhite;
    if (histo->hlLow - start < g.g_TDG_MinGrayRange) start = histo->hlLow - g.g_TDG_MinGrayRange;
    histo->paperWhiteStart = low8(start);
}

// The dark peak, kept within the histogram, with its end and half width.
void findDarkPeak(const LuminanceCurve& c, _HISTO_DATA* histo) {
    const std::int64_t* s = c.s;
    const int lumiMax = g.g_TDG_CharaBkLumiMax;
    // The fallback lies just above the searched range and is capped at 255 because it indexes s
    // below.
    int peak = std::min(lumiMax + 1, 255);
    int rises = 0;
    for (int i = 0; i <= lumiMax && i < 255; ++i) {
        if (s[i] <= s[i + 1]) {
            if (s[i] > c.n) ++rises;
        } else {
            // A fall counts as the end of a peak only after at least three rises above the noise,
            // with equal neighbours counted as rises. Shorter bumps reset the counter and the
            // search goes on.
            if (rises > 2) {
                peak = i;
                break;
            }
            rises = 0;
        }
    }
    histo->darkPeak = static_cast<std::uint8_t>(peak);
    histo->darkPeakCount = static_cast<std::int32_t>(s[peak]);
    // Stays 0 when the counts never sink below the noise on the way down.
    int darkEnd = 0;
    for (int j = peak; j >= 0; --j)
        if (s[j] < c.n) {
            darkEnd = j + 1;
            break;
        }
    histo->darkEnd = low8(darkEnd);
    histo->darkHalfWidth = low8(histo->darkPeak - histo->darkEnd);
    // The upper side mirrors the lower: a peak at 30 with its end at 20 gives 40, before the cap.
    // SenseYS uses this level as the top of its darkest band.
    histo->darkHigh = low8(histo->darkPeak + histo->darkHalfWidth);
    if (histo->darkHigh > g.g_TDG_CharaBkLumiMin) histo->darkHigh = g.g_TDG_CharaBkLumiMin;
}

// The chroma histogram's fullest bin: the paper colour (the neutral paper without samples).
struct PaperColour {
    // Row is the Cb index and column the Cr index, with 128 neutral. As findPaperColour replaces
    // the best bin only on a larger count, a tie keeps the bin met first.
    int row = 128, col = 128;
    std::uint32_t m = 0;
};

PaperColour findPaperColour(const std::vector<std::uint32_t>& chroma) {
    PaperColour p;
    for (int cb = 0; cb < 256; ++cb)
        for (int cr = 0; cr < 256; ++cr)
            if (chroma[size_t(cb) * 256 + size_t(cr)] > p.m) {
                p.m = chroma[size_t(cb) * 256 + size_t(cr)];
                p.row = cb;
                p.col = cr;
            }
    return p;
}

// The radii around the paper colour inside which the paper is complete, then uncertain.
void findPaperRadii(const std::vector<std::uint32_t>& chroma, const PaperColour& p, _HISTO_DATA* histo) {
    const std::int64_t tc = static_cast<std::int64_t>(std::trunc(p.m * g.g_TDG_SCompletePaperWht));
    const std::int64_t tu = static_cast<std::int64_t>(std::trunc(p.m * g.g_TDG_SUncertainPaperWht));
    // R is the distance to the nearest table edge, so no ring leaves the table. With no samples
    // the colour stays neutral, no ring count is below a limit of 0, and both searches end at R =
    // 127.
    const int R = std::min({p.row, p.col, 255 - p.row, 255 - p.col});
    int complete = R;
    int r = 1;
    for (; r < R; ++r)
        if (ringMaximum(chroma, p.row, p.col, r) < tc) {
            complete = r;
            break;
        }
    // r continues from the first search instead of restarting, so the uncertain radius cannot come
    // out smaller than the complete one.
    int uncertain = R;
    for (; r < R; ++r)
        if (ringMaximum(chroma, p.row, p.col, r) < tu) {
            uncertain = r;
            break;
        }
    histo->paperCompleteRadius = complete;
    // Guarantees a fading zone of at least g_TDG_MinMidArea: with complete 6, uncertain 8 and a
    // minimum of 5, the result is 11.
    histo->paperUncertainRadius = std::max<double>(double(g.g_TDG_MinMidArea) + complete, uncertain);
}

}  // namespace

// The page is sampled twice because paperWhiteStart, found from the first pass, decides which
// samples may vote for the paper colour in the second.
std::int32_t makeHistogram(const std::uint8_t* image, const _TDGIMAGEINFO* info, _HISTO_DATA* histo) {
    if (!image || !info || !histo) return -1;
    const std::int32_t w = info->width, hgt = info->height, bpl = info->bytesPerLine;
    const TDGSampleArea area = tdgSampleArea(w, hgt, info->resolution, true);
    const std::int32_t step = std::max(area.step, 1);

    LuminanceCurve curve;
    sampleLuminance(image, bpl, area, step, curve);
    const int L = findHighlightPeak(curve, histo);
    findPaperWhiteStart(curve, L, histo);
    findDarkPeak(curve, histo);

    // The paper colour from the chroma histogram of the paper-white samples.
    std::vector<std::uint32_t> chroma;
    // Turns a failed allocation into -1 instead of letting an exception out. The luminance fields
    // of histo are already written by then.
    try {
        chroma.assign(256 * 256, 0);
    } catch (...) {
        return -1;
    }
    for (std::int32_t y = area.top; y <= area.bottomRow; y += step)
        for (std::int32_t x = area.left; x <= area.rightColumn; x += step) {
            const std::uint8_t* p = at(image, bpl, x, y);
            const int Y = luminance(p);
            // Print darker than the paper is left out, so a large coloured picture below this
            // level cannot pass for the paper colour.
            if (Y >= histo->paperWhiteStart) ++chroma[size_t(cbIndex(p, Y)) * 256 + size_t(crIndex(p, Y))];
        }
    const PaperColour paper = findPaperColour(chroma);
    histo->paperCb = paper.row - 128;
    histo->paperCr = paper.col - 128;
    findPaperRadii(chroma, paper, histo);
    return 0;
}

// Replaces coloured fringe pixels under a bright row by their own grey. src and dst must be
// separate buffers, since tests read the unchanged rows above and below; row padding in dst is not
// written.
std::int32_t makeSMACImageOriginal(const std::uint8_t* src, std::uint8_t* dst, const _TDGIMAGEINFO* info,
                                   const _HISTO_DATA* histo) {
    if (!src || !dst || !info || !histo) return -1;
    const std::int32_t w = info->width, h = info->height, bpl = info->bytesPerLine;
    if (w < 1 || h < 1) return 0;
    const int white = g.g_TDG_SMAC_Wh, black = g.g_TDG_SMAC_Bk, start = histo->paperWhiteStart;
    const auto bright = [&](const std::uint8_t* p) { return p[0] > white && p[1] > white && p[2] > white; };
    const auto dark = [&](const std::uint8_t* p) { return p[0] < black && p[1] < black && p[2] < black; };
    const auto red = [](const std::uint8_t* p) { return p[0] > p[1] && p[0] > p[2]; };
    const auto blue = [](const std::uint8_t* p) { return p[2] > p[0] && p[2] > p[1]; };
    const auto belowWhite = [&](const std::uint8_t* p) { return luminance(p) < start; };
    // The first and last rows lack a neighbour on one side and are copied as they are. A one-row
    // image is copied once.
    std::memcpy(dst, src, size_t(w) * 3);
    if (h > 1) std::memcpy(at(dst, bpl, 0, h - 1), at(src, bpl, 0, h - 1), size_t(w) * 3);
    for (std::int32_t y = 1; y < h - 1; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint8_t* X = at(src, bpl, x, y);
            const std::uint8_t* A = at(src, bpl, x, y - 1);
            const std::uint8_t* B = at(src, bpl, x, y + 1);
            std::uint8_t* out = at(dst, bpl, x, y);
            // The colour order across the rows decides: for example, a red pixel below bright
            // paper counts if the pixel under it is dark, or blue and darker than the paper start.
            // A pixel as bright as the paper is never changed.
            const bool fringe = belowWhite(X) && bright(A) &&
                                ((red(X) && ((blue(B) && belowWhite(B)) || dark(B))) ||
                                 (blue(X) && ((red(A) && belowWhite(A)) || dark(A))));
            if (fringe)
                std::memset(out, luminance(X), 3);
            else
                std::memcpy(out, X, 3);
        }
    return 0;
}

// Builds a ramp from 0 at paperWhiteStart to 255 at hlLow. With 200 and 230, level 215 gives
// 1827.5 - 1700 = 127.5, cut to 127. Modes other than 0 are refused.
std::int32_t calcYReliability(std::uint8_t* table, const _HISTO_DATA* histo, std::int32_t mode) {
    if (!table || !histo || mode != 0) return -1;
    const std::uint8_t lo = histo->paperWhiteStart;
    std::uint8_t hi = histo->hlLow;
    // Keeps the span from becoming zero or negative; the ramp then shrinks to a step.
    if (hi <= lo) hi = static_cast<std::uint8_t>(lo + 1);
    for (int i = 0; i < 256; ++i) {
        if (i >= hi)
            table[i] = 255;
        else if (i < lo)
            table[i] = 0;
        else {
            const double span = double(hi) - double(lo);
            table[i] = static_cast<std::uint8_t>(std::trunc(i * (255.0 / span) + (-255.0 * lo) / span));
        }
    }
    return 0;
}

// rows must hold 256 pointers to 256 bytes each, indexed by Cb and then Cr. The first pass fills a
// disc around neutral; the second, for clearly tinted paper only, reworks its centre.
std::int32_t calcSReliability(std::uint8_t** rows, const _HISTO_DATA* histo, std::int32_t mode) {
    if (!rows || !histo || mode != 0) return -1;
    for (int i = 0; i < 256; ++i)
        if (!rows[i]) return -1;
    const double d = std::sqrt(double(histo->paperCb) * histo->paperCb + double(histo->paperCr) * histo->paperCr);
    // The disc reaches out to the paper colour plus each radius. With d = 10, radii 6 and 11 and
    // pv = 255, a is 16 and b is 21, so r = 18 gives -3 * -51 = 153.
    const double a = d + histo->paperCompleteRadius, b = d + histo->paperUncertainRadius;
    const int pv = paperValue(d);
    for (int cb = 0; cb < 256; ++cb)
        for (int cr = 0; cr < 256; ++cr) {
            const double x = cr - 128, y = cb - 128, r = std::sqrt(x * x + y * y);
            std::uint8_t v;
            if (r <= a)
                v = static_cast<std::uint8_t>(pv);
            else if (r > b)
                v = 0;
            else if (a == b)
                v = static_cast<std::uint8_t>(pv);
            else
                v = static_cast<std::uint8_t>(static_cast<int>(std::trunc((r - b) * (-pv / (b - a)))));
            rows[cb][cr] = v;
        }
    if (g.g_TDG_SColor <= g.g_TDG_SWhite) return -1;
    const int uv = paperValue(histo->paperUncertainRadius);
    const double c1 = std::min<double>(g.g_TDG_MaxWhiteS, d - histo->paperUncertainRadius);
    const double c2 = std::min<double>(g.g_TDG_MinColorS, d - histo->paperCompleteRadius);
    // The uncertain zone around the paper colour already reaches neutral here, so the first pass
    // is the whole answer.
    if (c1 <= 0) return 0;
    // The value at neutral rises with the paper's tint: uv 155, c1 10 and a g_TDG_MaxWhiteS of 20
    // give 155 + 100 * 10 / 20 = 205.
    const int cv = static_cast<int>(std::trunc(uv + (255 - uv) * c1 / g.g_TDG_MaxWhiteS));
    // The square 128 +- c2, kept inside the table.
    const int first = std::max(0, static_cast<int>(static_cast<std::int16_t>(std::trunc(128 - c2))));
    const int last = std::min(255, static_cast<int>(static_cast<std::int16_t>(std::trunc(128 + c2))));
    for (int cb = first; cb <= last; ++cb)
        for (int cr = first; cr <= last; ++cr) {
            const double x = cr - 128, y = cb - 128, r = std::sqrt(x * x + y * y);
            // The blend below is reached only for c1 < r <= c2, so its divisor is positive. The
            // corners of the square outside c2 receive pv.
            int v;
            if (r <= c1)
                v = cv;
            else if (r <= c2)
                v = static_cast<int>(std::trunc((r - c1) * (pv - cv) / (c2 - c1) + cv));
            else
                v = pv;
            rows[cb][cr] = static_cast<std::uint8_t>(v);
        }
    return 0;
}

// Writes one byte and then a second one twice for every pixel. Equal bytes form a grey sense
// value, while (255, 0, 0) marks clear colour; the ramps run between these without a jump at the
// band edges.
std::int32_t SenseYS(const std::uint8_t* image, std::uint8_t* out, std::int32_t w, std::int32_t h, std::int32_t bpl,
                     const std::uint8_t* yTable, std::uint8_t* const* sRows, const _HISTO_DATA* histo) {
    if (!image || !out || !yTable || !sRows || !histo) return -1;
    const int P = histo->paperWhiteStart, Lmax = g.g_TDG_CharaBkLumiMax, D = histo->darkHigh;
    // P equal to Lmax would make the span of the last band zero. A refusal happens before anything
    // is written to out.
    if (P == Lmax || yTable[P] != 0) return -1;
    const int Smin = g.g_TDG_CharaBkSatuMin, Smax = g.g_TDG_CharaBkSatuMax, dS = Smax - Smin;
    const double cR = histo->paperCompleteRadius, uR = histo->paperUncertainRadius;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = at(image, bpl, x, y);
            std::uint8_t* o = at(out, bpl, x, y);
            const int Y = luminance(p), cb = cbIndex(p, Y), cr = crIndex(p, Y);
            const int yr = yTable[Y], sr = sRows[cb][cr];
            std::uint8_t o0, o1;
            // At full paper brightness the chroma alone decides: sr 255 gives white, sr 0 gives
            // (255, 0, 0).
            if (yr == 255) {
                o0 = 255;
                o1 = static_cast<std::uint8_t>(sr);
            } else if (yr > 0) {
                // a runs from 128 to 255. With yr = 127 it is 191, and sr = 127 then gives -31 - 1
                // = -32, stored as 224, for the first byte and 95 for the second. With sr = 0 the
                // -1 wraps to 255.
                const int a = yr * 127 / 255 + 128;
                if (sr == 255) {
                    o0 = o1 = static_cast<std::uint8_t>(a);
                } else {
                    o0 = low8((a - 255) * sr / 255 - 1);
                    o1 = static_cast<std::uint8_t>(sr * a / 255);
                }
            } else {
                const int c = static_cast<int>(
                    std::trunc(std::sqrt(double(cb - 128) * (cb - 128) + double(cr - 128) * (cr - 128))));
                if (Y <= D) {
                    if (c <= Smin)
                        o0 = o1 = 0;
                    else if (c > Smax) {
                        o0 = 255;
                        o1 = 0;
                    } else {
                        // Reached only for Smin < c <= Smax, so dS is positive. With limits 10 and
                        // 30, c = 20 gives 255 - 127 = 128.
                        o0 = low8(255 * c / dS - 255 * Smin / dS);
                        o1 = 0;
                    }
                } else if (Y <= Lmax) {
                    // Rises from 0 at D to 128 at Lmax: with D 40, Lmax 100 and Y 70 it is 149 -
                    // 85 = 64. D < Y <= Lmax holds here, so the divisor is positive.
                    const std::uint8_t gray = low8(128 * Y / (Lmax - D) - 128 * D / (Lmax - D));
                    if (c <= Smin)
                        o0 = o1 = gray;
                    else if (c > Smax) {
                        o0 = 255;
                        o1 = 0;
                    } else {
                        // Apart from integer rounding, both bytes start at gray when c is Smin; at
                        // Smax the first reaches -1, which wraps to 255, and the second reaches 0.
                        const int g16 = gray, t = 255 - g16;
                        o0 = low8(t * c / dS - 1 - Smax * t / dS);
                        o1 = low8((-g16 * c) / dS + (g16 * Smax) / dS);
                    }
                } else {
                    // The chroma limits slide with Y from Smin and Smax at Lmax to the two paper
                    // radii at P, so this band meets the dark one and the paper without a break.
                    const double span = double(P - Lmax);
                    const auto lo = static_cast<std::int16_t>(
                        std::trunc(Smin + (cR - Smin) * Y / span - (cR - Smin) * Lmax / span));
                    const auto hi = static_cast<std::int16_t>(
                        std::trunc(Smax + Y * (uR - Smax) / span - Lmax * (uR - Smax) / span));
                    if (c <= lo)
                        o0 = o1 = 128;
                    else if (c > hi) {
                        o0 = 255;
                        o1 = 0;
                    } else {
                        // For lo 10, hi 30 and c 20 the first byte is 127 - 128 - 63 = -64, stored
                        // as 192, and the second is -128 + 64 - 128 = -192, stored as 64.
                        const int dH = hi - lo;
                        o0 = low8(127 * c / dH - 128 - 127 * lo / dH);
                        o1 = low8((-128 * c) / dH + (128 * lo) / dH - 128);
                    }
                }
            }
            o[0] = o0;
            o[1] = o[2] = o1;
        }
    return 0;
}

std::int32_t modifyColorGapOfYSSensedImage(const std::uint8_t* src, std::uint8_t* dst, std::int32_t w, std::int32_t h,
                                           std::int32_t bpl) {
    if (!src || !dst) return -1;
    // Copies padding and the outer border too, which the loop below never touches. The buffers
    // must not overlap.
    std::memcpy(dst, src, size_t(bpl) * size_t(h));
    const int p1 = g.g_TDG_YS_SmacParam1, p2 = g.g_TDG_YS_SmacParam2;
    const auto dark = [&](const std::uint8_t* p) { return p[0] <= p1 && p[1] <= p1 && p[2] <= p1; };
    const auto bright = [&](const std::uint8_t* p) { return p[0] >= p2 && p[1] >= p2 && p[2] >= p2; };
    // (bright neighbour, dark neighbour) offsets, in the order that lets later matches win.
    static constexpr int kPairs[8][2][2] = {{{0, -1}, {0, 1}},  {{0, 1}, {0, -1}},  {{-1, 0}, {1, 0}},
                                            {{1, 0}, {-1, 0}},  {{-1, -1}, {1, 1}}, {{1, 1}, {-1, -1}},
                                            {{1, -1}, {-1, 1}}, {{-1, 1}, {1, -1}}};
    for (std::int32_t y = 1; y < h - 1; ++y)
        for (std::int32_t x = 1; x < w - 1; ++x) {
            const std::uint8_t* X = at(src, bpl, x, y);
            // Only pixels between the two limits are candidates, for example a (255, 0, 0) left
            // between white and black, which becomes (0, 0, 0).
            if (dark(X) || bright(X)) continue;
            for (const auto& pair : kPairs) {
                const std::uint8_t* b = at(src, bpl, x + pair[0][0], y + pair[0][1]);
                const std::uint8_t* d = at(src, bpl, x + pair[1][0], y + pair[1][1]);
                // Neighbours are read from src, so a changed pixel does not influence the next
                // one. The straight pairs come first in the table, so a matching diagonal
                // overrides them.
                if (bright(b) && dark(d)) std::memset(at(dst, bpl, x, y), d[0], 3);
            }
        }
    return 0;
}

std::int32_t createYSSenseData(const std::uint8_t* image, const _TDGIMAGEINFO* info, std::uint8_t* scratch,
                               const _HISTO_DATA* histo, std::uint8_t* out) {
    // Returns -2 when memory runs out and -1 when a table is refused. scratch must hold
    // bytesPerLine * height bytes and be separate from out.
    std::unique_ptr<std::uint8_t, decltype(&std::free)> yTable(static_cast<std::uint8_t*>(std::calloc(256, 1)),
                                                               &std::free);
    if (!yTable) return -2;
    if (calcYReliability(yTable.get(), histo, 0) != 0) return -1;
    // Starting with null pointers lets freeRows run after a partial allocation. Unlike yTable, the
    // rows are not released automatically, so every later exit must call it.
    std::uint8_t* rows[256] = {};
    const auto freeRows = [&rows] {
        for (std::uint8_t*& r : rows) {
            std::free(r);
            r = nullptr;
        }
    };
    for (std::uint8_t*& r : rows)
        if (!(r = static_cast<std::uint8_t*>(std::calloc(256, 1)))) {
            freeRows();
            return -2;
        }
    if (calcSReliability(rows, histo, 0) != 0) {
        freeRows();
        return -1;
    }
    // SenseYS's refusal leaves the map as the caller put it; the run goes on.
    SenseYS(image, out, info->width, info->height, info->bytesPerLine, yTable.get(), rows, histo);
    // The correction needs an unmodified source, so it goes through scratch and the result is
    // copied back.
    modifyColorGapOfYSSensedImage(out, scratch, info->width, info->height, info->bytesPerLine);
    std::memcpy(out, scratch, size_t(info->bytesPerLine) * size_t(info->height));
    freeRows();
    return 0;
}

std::int32_t calcBlackCharShadow(const std::uint8_t* senseMap, const std::uint8_t* edgeMap, const std::uint8_t* image,
                                 const _TDGIMAGEINFO* info, _HISTO_DATA* histo) {
    if (!senseMap || !edgeMap || !image || !info || !histo) return -1;
    if (info->resolution != info->vResolution || info->resolution <= 0) return -1;
    const std::int32_t bpl = info->bytesPerLine;
    // The unguarded step may be 0 at low resolutions, but it only scales the margins here; the
    // loops below visit every pixel.
    const TDGSampleArea area = tdgSampleArea(info->width, info->height, info->resolution, false);
    std::int64_t hist[256] = {}, s[256];
    std::int64_t N = 0;
    const auto gray = [](const std::uint8_t* p) { return p[0] == p[1] && p[1] == p[2]; };
    for (std::int32_t y = area.top; y <= area.bottomRow; ++y)
        for (std::int32_t x = area.left; x <= area.rightColumn; ++x) {
            const std::uint8_t* ys = at(senseMap, bpl, x, y);
            const std::uint8_t* e = at(edgeMap, bpl, x, y);
            // Counts pixels that the sense map calls neutral and dark and that the edge map also
            // marks with a low grey value.
            if (gray(ys) && ys[0] <= g.g_TDG_BlackCharWht && gray(e) && e[0] < g.g_TDG_BlackCharEdg) {
                ++N;
                ++hist[roundedLuminance(at(image, bpl, x, y))];
            }
        }
    // Too few samples for a usable peak, so the dark end of the whole page is used.
    if (N <= g.g_TDG_BlackCharHisto1) {
        histo->blackCharShadow = histo->darkEnd;
        return 0;
    }
    smooth(hist, s);
    // The peak search starts where the running count first passes the g_TDG_ShadowPoint share of
    // all samples, so stray very dark pixels are skipped; 127 is the latest start.
    int P = 127;
    std::int64_t running = 0;
    for (int i = 0; i <= 127; ++i) {
        running += s[i];
        if (running > N * g.g_TDG_ShadowPoint) {
            P = i;
            break;
        }
    }
    bool held = false;
    int peak = 128;
    double p = 0;
    for (int i = P; i <= 128;) {
        // A local maximum is held as a candidate until the count drops below a set share of it,
        // which confirms it. A higher count before that discards it, so small dents on a rising
        // slope do not end the search.
        if (!held) {
            const bool rises = i == 0 ? s[0] > s[1] : s[i - 1] <= s[i] && s[i] > s[i + 1];
            if (rises) {
                held = true;
                peak = i;
                p = double(s[i]);
            }
            ++i;
            continue;
        }
        if (s[i] < p * g.g_TDG_BlackCharBPRate) break;
        if (s[i] > p) {
            held = false;  // dropped: level i is looked at again as a candidate
            continue;
        }
        ++i;
    }
    if (!held) peak = 128;
    int j = 0;
    for (int k = peak; k >= 0; --k)
        if (s[k] < p * g.g_TDG_BlackCharSDPRate) {
            j = k;
            break;
        }
    // Mirrors the lower foot about the peak: peak 30 and foot 22 give 38. If no candidate was ever
    // held, p and j are 0 and 2 * 128 wraps to 0, so the result becomes darkEnd.
    const std::uint8_t shadow = low8(2 * peak - j);
    // The shadow level never drops below darkEnd. Between the two sample limits it moves
    // gradually: darkEnd 20, shadow 40, limits 1000 and 3000 and N = 2000 give 20 + 20 * 1000 /
    // 2000 = 30.
    if (shadow < histo->darkEnd)
        histo->blackCharShadow = histo->darkEnd;
    else if (N > g.g_TDG_BlackCharHisto2)
        histo->blackCharShadow = shadow;
    else
        histo->blackCharShadow = low8(histo->darkEnd + (shadow - histo->darkEnd) * (N - g.g_TDG_BlackCharHisto1) /
                                                           (g.g_TDG_BlackCharHisto2 - g.g_TDG_BlackCharHisto1));
    return 0;
}
