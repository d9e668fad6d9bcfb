// The presets, the region information and the calculation of the level tables and gammas.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "correction/front/lm2_internal.h"

namespace lm2 {

namespace {

// ---- presets ----------------------------------------------------------------------------------

struct HsBlock {
    // Shadow share, target; highlight share, target; margin; then the shadow and highlight stretch
    // fractions as numerator and denominator. Shares are thousandths of the pixels, targets and
    // margin 8-bit levels.
    int32_t v[9];
};
struct BalanceBlock {
    // Strengths in percent for white, gray and black.
    int32_t v[3];
};
struct BrightnessBlock {
    // The k values of CalcTargetAve: 0, 1 and 4 are 8-bit levels, 2 / 3 and 5 / 6 are slopes.
    int32_t v[7];
};
struct FinalBlock {
    int32_t v[3];
};
struct SatBlock {
    int32_t v[2];
};

constexpr HsBlock lmHP_NEP{{10, 10, 990, 245, 51, 3, 5, 3, 5}};
constexpr HsBlock lmHP_EP_SCT_Std = lmHP_NEP;
constexpr HsBlock lmHP_EP_SCT_Lnd{{10, 10, 990, 245, 77, 4, 5, 4, 5}};
constexpr HsBlock lmHP_EP_SCT_Por{{10, 10, 990, 245, 26, 2, 5, 2, 5}};
constexpr HsBlock lmHP_EP_SCT_Ngt{{10, 10, 990, 245, 51, 4, 5, 2, 5}};
constexpr BalanceBlock lmWP_NEP{{50, 50, 50}};
constexpr BalanceBlock lmWP_EP_WB_Auto = lmWP_NEP;
constexpr BalanceBlock lmWP_EP_WB_Man{{0, 0, 0}};
constexpr BrightnessBlock lmAP_NEP{{64, 230, 14, 16, 200, 16, 16}};
constexpr BrightnessBlock lmAP_EP_FL_Off = lmAP_NEP;
constexpr BrightnessBlock lmAP_EP_FL_On{{64, 200, 10, 13, 200, 16, 16}};
constexpr FinalBlock lmDP_NEP{{1, 60, 160}};
constexpr FinalBlock lmDP_EP_EM_Auto = lmDP_NEP;
constexpr FinalBlock lmDP_EP_EM_Man{{0, 60, 160}};
constexpr SatBlock lmSP_On{{13, 8}};
constexpr SatBlock lmSP_Nightshot{{13, 25}};

struct ParamRow {
    const HsBlock* hs;
    const BalanceBlock* balance;
    const BrightnessBlock* brightness;
    const FinalBlock* final;
    const SatBlock* sat;
};

// 3 named rows and 4 scenes x 3 exposures x 2 white balances x 2 flash states.
constexpr int kRowCount = 51;

// Rows 0 to 2 by name; rows 3 to 50 by scene, exposure, white balance and flash.
constexpr ParamRow paramRow(int row) {
    if (row == 0) return {&lmHP_NEP, &lmWP_NEP, &lmAP_NEP, &lmDP_NEP, &lmSP_On};
    if (row == 1) return {&lmHP_EP_SCT_Por, &lmWP_EP_WB_Auto, &lmAP_NEP, &lmDP_NEP, &lmSP_On};
    if (row == 2) return {&lmHP_EP_SCT_Std, &lmWP_EP_WB_Man, &lmAP_EP_FL_Off, &lmDP_EP_EM_Man, &lmSP_On};
    const int k = row - 3;
    // Undoes the sum in GetParameterIndex, so the two must change together: row 26 gives k = 23,
    // which is flash 1, white balance 1, exposure 2, scene 1.
    const int flash = k % 2, wb = (k / 2) % 2, exposure = (k / 4) % 3, scene = k / 12;
    const HsBlock* hs[] = {&lmHP_EP_SCT_Std, &lmHP_EP_SCT_Lnd, &lmHP_EP_SCT_Por, &lmHP_EP_SCT_Ngt};
    const FinalBlock* final = exposure == 0 ? &lmDP_EP_EM_Auto : &lmDP_EP_EM_Man;
    // k = 40: scene 3, exposure 1, no flash, white balance 0. Among rows 3 to 50 it is the one
    // with a nonzero exposure that keeps the block of exposure 0.
    if (row == 43) final = &lmDP_EP_EM_Auto;
    return {hs[scene], wb ? &lmWP_EP_WB_Man : &lmWP_EP_WB_Auto, flash ? &lmAP_EP_FL_On : &lmAP_EP_FL_Off, final,
            scene == 3 ? &lmSP_Nightshot : &lmSP_On};
}

// Without shot information just the presence of regions counts. Custom processing overrides the
// scene and the rest, and values outside the table's ranges fall back to 0 before the row is
// summed.
int GetParameterIndex(bool hasInfo, int custom, int scene, int exposure, int wb, int flash, double ratio1,
                      int64_t regionCount) {
    if (!hasInfo) return regionCount > 0 ? 1 : 0;
    if (custom == 1) return 2;
    if (wb >= 2) wb = 0;
    if (exposure >= 3) exposure = 0;
    if (scene >= 4) scene = 0;
    // Comes after the fallback, so flash with a ratio of at least 1 selects scene 3 whatever scene
    // was given.
    if ((flash & 1) && ratio1 >= 1.0) scene = 3;
    return 3 + (flash & 1) + 2 * wb + 4 * exposure + 12 * scene;
}

// Brings the 8-bit levels of a preset to the image's depth: at 16 bits the factor is 256 and a
// target of 245 becomes 62720. Shares, strengths and slopes do not depend on depth and stay. It
// must run once per loaded preset, or the levels are scaled twice.
void AdjustCrctParam(LmCrctParam* p, uint32_t bits) {
    const int32_t f = 1 << (bits - 8);
    p->sdTarget *= f;
    p->hlTarget *= f;
    p->margin *= f;
    p->k[0] *= f;
    p->k[1] *= f;
    p->k[4] *= f;
}

// ---- curve builders ---------------------------------------------------------------------------

struct Point {
    int64_t x, y;
};

constexpr uint8_t lmCombTab[] = {1,  1,  1,  1,  2,  1,  1,  3, 3, 1,  1,  4,   6,   4,  1,  1, 5, 10, 10,
                                 5,  1,  1,  6,  15, 20, 15, 6, 1, 1,  7,  21,  35,  35, 21, 7, 1, 1,  8,
                                 28, 56, 70, 56, 28, 8,  1,  1, 9, 36, 84, 126, 126, 84, 36, 9, 1};

int32_t clampLevel(int64_t v, int64_t size) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, size - 1)); }

// Writes the line from a to b into the table, both ends included, truncated to whole levels: from
// (0, 0) to (10, 5), entry 3 becomes 1. Segments that are vertical or run backwards write nothing,
// and positions outside the table are left out.
void fillSegment(int32_t* table, uint32_t size, Point a, Point b) {
    if (b.x <= a.x) return;
    for (int64_t j = std::max<int64_t>(a.x, 0); j <= b.x && j < size; ++j)
        table[j] =
            clampLevel(static_cast<int64_t>(double(j - a.x) * double(b.y - a.y) / double(b.x - a.x) + a.y), size);
}

// Draws the Bezier curve of m control points as 100 short lines. Entries the curve does not reach
// keep their old value, so callers clear the table first.
void DrawBezierCrv(int32_t* table, uint32_t size, const Point* p, int m) {
    if (m < 1 || m > 9) return;
    // Row m of the coefficients starts after 1 + 2 + ... + (m - 1) entries: for m = 4 at index 6.
    const uint8_t* c = lmCombTab + (m - 1) * m / 2;
    Point prev = p[0];
    for (int i = 0; i < 100; ++i) {
        const double t = (i + 1) / 100.0;
        int64_t x = 0, y = 0;
        for (int k = 0; k < m; ++k) {
            const double b = c[k] * std::pow(t, k) * std::pow(1 - t, m - 1 - k);
            // Each term is truncated by itself, so a point can lie a few units low. At t = 1 just
            // the last term remains, and the curve ends exactly on the last control point.
            x += static_cast<int64_t>(b * double(p[k].x));
            y += static_cast<int64_t>(b * double(p[k].y));
        }
        const Point now{x, y};
        // A step without progress in x draws nothing, but its y becomes the start of the next
        // line.
        if (now.x == prev.x) {
            prev = now;
            continue;
        }
        fillSegment(table, size, prev, now);
        prev = now;
    }
}

void DrawContLines(int32_t* table, uint32_t size, const Point* p, int count) {
    for (int i = 0; i + 1 < count; ++i) fillSegment(table, size, p[i], p[i + 1]);
}

// Moves a point between ranges, multiplying before dividing to keep precision: 137 of 255 becomes
// 137 x 4095 / 255 = 2200 of 4095.
Point scaled(Point p, int64_t from, int64_t to) { return {p.x * to / from, p.y * to / from}; }

// Builds a balance curve from three points given in image levels, n of them, in a table of `size`
// entries. Both corners are fixed, so 0 stays 0 and the top stays the top.
void CreateLUTforWB(int32_t* table, uint32_t size, Point shadow, Point middle, Point highlight, uint32_t n) {
    const int64_t w = n - 1;
    auto clampPoint = [w](Point p) { return Point{std::clamp<int64_t>(p.x, 0, w), std::clamp<int64_t>(p.y, 0, w)}; };
    shadow = clampPoint(shadow);
    middle = clampPoint(middle);
    highlight = clampPoint(highlight);
    // Repeating a control point pulls the curve towards it: shadow and highlight count twice, the
    // middle three times. The curve passes near these points, not necessarily through them.
    Point pts[9] = {{0, 0}, shadow, shadow, middle, middle, middle, highlight, highlight, {w, w}};
    for (Point& p : pts) p = scaled(p, w, size - 1);
    std::fill(table, table + size, 0);
    DrawBezierCrv(table, size, pts, 9);
}

// Final-curve set 0; the presets select no other, and the others keep its curves.
constexpr Point kSet0[10] = {{0, 0},   {13, 10},   {17, 14},   {23, 20},   {44, 39},
                             {85, 77}, {137, 134}, {176, 175}, {215, 220}, {255, 255}};
constexpr double GCforDD[12] = {1.0, 1.0, 1.25, 1.15, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};

// Table 0 gets a gamma curve chosen by the set, tables 1 to 3 the same polyline whatever the set.
// The set must be 0 to 11.
void CreateLUTforDD(int32_t* const tables[4], uint32_t L, int set) {
    DrawGammaCrv(tables[0], L, GCforDD[set]);
    Point pts[22];
    // Points 10 to 21 repeat the last one; their segments have no width and draw nothing.
    for (int i = 0; i < 22; ++i) pts[i] = scaled(kSet0[std::min(i, 9)], 255, L - 1);
    for (int c = 1; c < 4; ++c) {
        std::fill(tables[c], tables[c] + L, 0);
        DrawContLines(tables[c], L, pts, 22);
    }
}

}  // namespace

// ---- measures ---------------------------------------------------------------------------------

static int64_t total(const uint32_t* h, uint32_t n) {
    int64_t t = 0;
    for (uint32_t i = 0; i < n; ++i) t += h[i];
    return t;
}

// Share of the pixels at levels 0 to x, x included, in thousandths and rounded down. An x outside
// the histogram or an empty histogram gives 0.
static int32_t permille(const uint32_t* h, uint32_t n, int64_t x, int64_t sum) {
    if (x < 0 || x >= n || sum == 0) return 0;
    int64_t c = 0;
    for (int64_t i = 0; i <= x; ++i) c += h[i];
    return static_cast<int32_t>(1000 * c / sum);
}

// First level at which the running count reaches q thousandths of sum: for counts 0, 4, 6 and q =
// 500, need is 5 and the answer level 2. A q beyond what the counts reach gives the last level.
int32_t CalcPoint(const uint32_t* h, uint32_t n, int64_t q, int64_t sum) {
    const int64_t need = (q * sum + 500) / 1000;
    int64_t c = 0;
    for (uint32_t i = 0; i < n; ++i) {
        c += h[i];
        // Without c > 0, a need of 0 would be met by level 0 even when it is empty; this way the
        // first occupied level is returned.
        if (c > 0 && c >= need) return static_cast<int32_t>(i);
    }
    return static_cast<int32_t>(n - 1);
}

// Mean red, green and blue of levels [from, to]; the middle of the range when no pixel lies there.
void CalcColorBalance(const uint32_t* count, double* const sums[3], uint32_t n, int64_t from, int64_t to,
                      int32_t out[3]) {
    // After clamping, a range whose start lies above its end adds nothing and gives n / 2 too.
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, n - 1);
    double s[3] = {0, 0, 0};
    int64_t c = 0;
    for (int64_t i = from; i <= to; ++i) {
        c += count[i];
        for (int k = 0; k < 3; ++k) s[k] += sums[k][i];
    }
    for (int k = 0; k < 3; ++k)
        out[k] = c == 0 ? static_cast<int32_t>(n / 2) : static_cast<int32_t>(std::floor(s[k] / double(c) + 0.5));
}

static int32_t luminance(const int32_t c[3]) {
    return static_cast<int32_t>((19595 * int64_t{c[0]} + 38470 * int64_t{c[1]} + 7471 * int64_t{c[2]} + 32768) >> 16);
}

// Sets the highlight's colour and level for the white balance. `a` is the percentage of each
// channel's own mean kept against the common level: level 200, channel 180 and 50 give 190, while
// 0 makes all channels equal. A strongly warm highlight lowers `a` by 30 or 40, so less of its
// tint counts as a cast.
void AdjustWB(int32_t& level, int32_t c[3], int32_t a, uint32_t n) {
    if (c[2] * 100 < c[0] * 80 && c[1] > c[2] && c[1] * 100 < c[0] * 90 && a > 0)
        a = std::max(a - 30, 0);
    else if (c[2] * 100 < c[1] * 75 && c[2] * 100 < c[0] * 75 && a > 0)
        a = std::max(a - 40, 0);
    for (int k = 0; k < 3; ++k) c[k] = clampLevel((int64_t{level} * (100 - a) + int64_t{c[k]} * a) / 100, n);
    // Taken before the floor below, so raising a weak channel to 80 percent of the strongest does
    // not shift the level.
    level = luminance(c);
    const int32_t top = std::max({c[0], c[1], c[2]});
    for (int k = 0; k < 3; ++k) c[k] = std::max(c[k], top * 8 / 10);
}

// The shadow's counterpart of AdjustWB, with a ceiling in place of the floor.
void AdjustBB(int32_t& level, int32_t c[3], int32_t a, uint32_t n) {
    for (int k = 0; k < 3; ++k) c[k] = clampLevel((int64_t{level} * (100 - a) + int64_t{c[k]} * a) / 100, n);
    level = luminance(c);
    const int32_t m = std::min({c[0], c[1], c[2]});
    // The ceiling lies about 5 percent of the way from the darkest channel to n: with n = 256 and
    // a darkest channel of 10, h is 233 and the others are held to 23.
    const int32_t h = static_cast<int32_t>((int64_t{n} - m) * 95 / 100);
    for (int k = 0; k < 3; ++k) c[k] = std::min<int32_t>(c[k], static_cast<int32_t>(n) - h);
}

// Mixes towards the strongest channel, not towards a luminance, and returns that channel's value
// from before the mixing.
int32_t AdjustGB(int32_t c[3], int32_t a, uint32_t n) {
    const int32_t G = std::max({c[0], c[1], c[2]});
    for (int k = 0; k < 3; ++k) c[k] = clampLevel((int64_t{G} * (100 - a) + int64_t{c[k]} * a) / 100, n);
    return G;
}

int32_t CalcAverage(const uint32_t* h, uint32_t n) {
    double s = 0, c = 0;
    for (uint32_t i = 0; i < n; ++i) {
        s += double(h[i]) * i;
        c += h[i];
    }
    if (c == 0) return 0;
    return clampLevel(static_cast<int64_t>(std::floor(s / c + 0.5)), n);
}

// Predicts the histogram after the master curve without touching the image. With n = 256 and L =
// 4096, level 100 reads entry 1600, and a value of 1760 there moves its count to level 110. `out`
// is cleared first, so it must not be `h`.
void CorrectImgH(const uint32_t* h, uint32_t* out, const int32_t* master, uint32_t n, uint32_t L) {
    std::fill(out, out + n, 0u);
    for (uint32_t i = 0; i < n; ++i) {
        const int64_t to = int64_t{master[uint64_t{i} * L / n]} * n / L;
        out[clampLevel(to, n)] += h[i];
    }
}

// Limits the stretch by the regions' second level. Needs the levels from ResolveRegionControlParam
// and a real region average in rv.
void AdjustHlSdWithRegionInfo(LmWork& w) {
    const int32_t n = static_cast<int32_t>(w.n);
    const int64_t rv2 = w.rv[1];
    // Holds the highlight point above the region's level, as far as the range allows.
    w.Hl = static_cast<int32_t>(std::max<int64_t>(w.Hl, std::min<int64_t>(n - 1, rv2 + 1)));
    const int32_t d = w.hlTarget - w.Hl;
    if (d <= 0) {
        w.hlTarget = w.Hl;
    } else if (d < w.levelC) {
        // Here the stretch would carry the region past A, so the target shifts it to the middle of
        // A and B instead: with A 192, B 223, region 180, Hl 200 and target 245 the new target is
        // 200 + 207 - 180 = 227.
        if (rv2 < w.levelA && w.levelA < rv2 + d)
            w.hlTarget = static_cast<int32_t>(std::min<int64_t>(n - 1, w.Hl + (w.levelA + w.levelB) / 2 - rv2));
    } else {
        w.hlTarget = w.Hl + w.levelC;
    }
    const int32_t raise = w.hlTarget - w.Hl;
    // Keeps shadow and highlight stretch together within levelC. Below that sum the shadow target
    // comes out unchanged; with levelC 63, raise 50, S 30 and target 10 it becomes 30 - 63 + 50 =
    // 17, a stretch of 13 beside the 50.
    w.sdTarget = w.S - std::min(w.levelC, raise + (w.S - w.sdTarget)) + raise;
}

// Replaces the defaults and turns thresholds into levels: for n = 256 the default A of 7561
// becomes 255 x 7561 / 10000 = 192.
int32_t ResolveRegionControlParam(LmWork& w, bool U) {
    if (w.thrA == -2) w.thrA = 7561;
    if (w.thrB == -2) w.thrB = 8776;
    if (w.thrC == -2) w.thrC = 2500;
    if (w.raiseFlag == -2) {
        w.raiseNum = 1;
        w.raiseDen = 3;
    }
    const int64_t n1 = w.n - 1;
    w.levelA = static_cast<int32_t>(n1 * w.thrA / 10000);
    w.levelB = static_cast<int32_t>(n1 * w.thrB / 10000);
    w.levelC = static_cast<int32_t>(n1 * w.thrC / 10000);
    // With U set, modes 1 and -1 both end as 2; an explicit 0 stays 0.
    if (w.gammaMode == 1 && U) w.gammaMode = 2;
    if (w.gammaMode == -1) w.gammaMode = U ? 2 : 0;
    // The levels are stored even when B lies below A; the caller goes on with them and reports
    // -1000 at its end.
    return w.levelB < w.levelA ? -1000 : 0;
}

// The gamma for which DrawGammaCrv's x^(1 / gamma) maps level x to y: 64 to 128 of 255 gives about
// 2. The ends are excluded, since there a logarithm would be infinite or a divisor 0.
double GammaFromLevels(int64_t x, int64_t y, int64_t w) {
    if (x > 0 && x < w && y > 0 && y < w && x != y) return std::log(double(x) / w) / std::log(double(y) / w);
    return 1.0;
}

namespace {

// Finds the average brightness to aim for by drawing a curve of wanted averages and reading it at
// the present one. Overwrites the first scratch table.
int32_t CalcTargetAve(const LmCrctParam& p, const LmWork& w, int32_t after) {
    const int64_t k0 = p.k[0], k1 = p.k[1], k2 = p.k[2], k3 = p.k[3] ? p.k[3] : 1, k4 = p.k[4], k5 = p.k[5],
                  k6 = p.k[6] ? p.k[6] : 1;
    const int64_t W = w.n - 1;
    // Two lines joined at k0: the lower passes through (k4, k4), the upper through (k1, k1) with
    // slope k2 / k3. With k0 = 64, k1 = 230 and 14 / 16, the upper line starts at 85, so dark
    // averages are raised, while those above 230 are lowered.
    Point pts[7] = {{0, k4 - k4 * k5 / k6},
                    {k0, k4 + k5 * (k0 - k4) / k6},
                    {k0, k4 + k5 * (k0 - k4) / k6},
                    {k0, k1 + k2 * (k0 - k1) / k3},
                    {k0, k1 + k2 * (k0 - k1) / k3},
                    {W, k1 + k2 * (W - k1) / k3},
                    {W, W}};
    for (Point& q : pts) {
        q.x = std::clamp<int64_t>(q.x, 0, W);
        q.y = std::clamp<int64_t>(q.y, 0, W);
        q = scaled(q, W, w.L - 1);
    }
    int32_t* t = w.table[kTabScratch0];
    std::fill(t, t + w.L, 0);
    // A joint at or beyond an end of the range leaves one line, so just that line's points are
    // used.
    if (k0 >= W)
        DrawBezierCrv(t, w.L, pts, 3);
    else if (k0 <= 0)
        DrawBezierCrv(t, w.L, pts + 3, 4);
    else if (w.S < k0 && k1 < after)
        DrawBezierCrv(t, w.L, pts, 7);
    else
        DrawBezierCrv(t, w.L, pts, 6);
    // Converts between levels and table entries by 16, which relies on 16 entries per level.
    return t[std::min<uint64_t>(uint64_t{16} * after, w.L - 1)] >> 4;
}

// Gamma 1 of gamma mode 1 with automatic flag 1 on.
double modeOneGamma(const LmWork& w, int32_t after, int32_t I, bool rounded) {
    const int64_t W = w.n - 1, L1 = w.L - 1;
    // Without regions the image's average decides; with them, the third region level as the master
    // curve leaves it.
    if (w.regionCount <= 0) return GammaFromLevels(after, I, W);
    const int64_t rv3 = std::clamp<int64_t>(w.rv[2], 0, W);
    int64_t b;
    // `rounded` chooses between rounding and truncation, both for the table position and for the
    // level read from it.
    if (rounded) {
        const int64_t i = (rv3 * L1 * 2 + W) / (2 * W);
        b = (int64_t{w.table[kTabMaster][i]} * W * 2 + L1) / (2 * L1);
    } else {
        b = W * w.table[kTabMaster][L1 * rv3 / W] / L1;
    }
    // Closes part of the gap to levelA: b = 150, levelA = 192 and 1 / 3 give 164. A level already
    // at A or above stays, and its gamma is 1.
    const int64_t r = b < w.levelA && w.raiseDen != 0 ? b + w.raiseNum * (w.levelA - b) / w.raiseDen : b;
    return GammaFromLevels(b, r, W);
}

// Settles both gammas. It reads the finished master table and w.S, so it has to follow the curve
// building; gammas set by hand are kept where their automatic flag is off, except in mode 2.
int32_t CalcGammaParam(LmWork& w, const LmCrctParam& p) {
    const int64_t W = w.n - 1;
    const int32_t before = CalcAverage(w.hist, w.n);
    CorrectImgH(w.hist, w.histMapped, w.table[kTabMaster], w.n, w.L);
    const int32_t after = CalcAverage(w.histMapped, w.n);
    const int32_t I = CalcTargetAve(p, w, after);
    if (w.gammaMode == 2) {
        // Mode 2 takes back the change in brightness: the average after the curves is mapped to
        // the one before them.
        w.gamma1 = GammaFromLevels(after, before, W);
        w.gamma2 = 1.0;
    } else if (w.gammaMode == 1) {
        if (w.auto1) w.gamma1 = modeOneGamma(w, after, I, false);
        w.gamma2 = 1.0;
    } else if (w.gammaMode == 0) {
        if (w.auto1) w.gamma1 = GammaFromLevels(after, I, W);
        if (w.auto2) {
            const BlcGammaStats stats{{static_cast<uint32_t>(w.weightSum), static_cast<uint32_t>(w.rv[0]),
                                       static_cast<uint32_t>(w.rv[1]), static_cast<uint32_t>(w.rv[2]), 0, w.bits}};
            // The backlight library takes curves of bytes or 16-bit entries only: the master table
            // goes over reduced to one 16-bit entry per level, so that its derivation can run.
            uint16_t* curve = reinterpret_cast<uint16_t*>(w.table[kTabScratch1]);
            // Reads every 16th entry, again counting on 16 entries per level. The 16-bit curve
            // borrows the second scratch table's memory.
            for (uint32_t i = 0; i < w.n; ++i)
                curve[i] = static_cast<uint16_t>(clampLevel(w.table[kTabMaster][uint64_t{i} * 16] / 16, w.n));
            // The library call takes and returns gammas in thousandths, so 0.8054 goes over as
            // 805.
            uint32_t gY = static_cast<uint32_t>(std::floor(w.gamma1 * 1000 + 0.5));
            uint32_t gL = static_cast<uint32_t>(std::floor(w.gamma2 * 1000 + 0.5));
            BlcDetermineGammaParam(&stats, curve, w.n, 2, nullptr, &gY, &gL);
            w.gamma1 = gY / 1000.0;
            w.gamma2 = gL / 1000.0;
            // A second gamma below 1 is not used: the calculation switches to mode 1, and
            // w.gammaMode keeps that change.
            if (w.gamma2 < 1.0) {
                w.gammaMode = 1;
                w.gamma1 = modeOneGamma(w, after, I, true);
                w.gamma2 = 1.0;
            }
        }
    }
    return 0;
}

}  // namespace

// Both ends of the range stay fixed; a gamma above 1 brightens: with 4096 entries and 1.25, entry
// 2048 becomes about 2352. Needs at least 2 entries and a gamma other than 0.
void DrawGammaCrv(int32_t* table, uint32_t size, double gamma) {
    const double top = size - 1;
    for (uint32_t i = 0; i < size; ++i) table[i] = static_cast<int32_t>(std::pow(i / top, 1 / gamma) * top);
}

// Loads a preset row into the parameters, chosen by the shot information when it counts.
// p->regionCount is read for that choice, so it must be set before.
int32_t LM2InitCrctParamFromTable(LmCrctParam* p, const LmShotInfo* shot, uint32_t bits) {
    if (!p || bits < 8 || bits > 16) return -1;
    bool counted = false;
    int custom = 0;
    double ratio1 = 0, ratio2 = 0;
    int16_t flag = 1;
    if (shot) {
        int v = 0;
        // Reads the four digits as one number: "0220" gives 220 and counts, "0219" does not.
        for (char ch : shot->version) v = v * 10 + (ch - '0');
        counted = v > 219;
    }
    if (counted) {
        // Exposure mode and white balance both nonzero are treated like custom processing, which
        // leads to row 2.
        custom = shot->exposureMode && shot->whiteBalance ? 1 : shot->customProcessing;
        ratio1 = shot->ratio1Denominator ? double(shot->ratio1Numerator) / shot->ratio1Denominator : 0;
        ratio2 = shot->ratio2Denominator ? double(shot->ratio2Numerator) / shot->ratio2Denominator : 0;
        flag = shot->flag == 1 ? 1 : -2;
    }
    const int row = counted ? GetParameterIndex(true, custom, shot->sceneType, shot->exposureMode, shot->whiteBalance,
                                                shot->flash, ratio1, p->regionCount)
                            : GetParameterIndex(false, 0, 0, 0, 0, 0, 0, p->regionCount);
    if (row < 0 || row >= kRowCount) return -1;
    const ParamRow r = paramRow(row);
    int32_t result = 0;
    p->sdShare = r.hs->v[0];
    p->sdTarget = r.hs->v[1];
    p->hlShare = r.hs->v[2];
    p->hlTarget = r.hs->v[3];
    p->margin = r.hs->v[4];
    p->sdNum = r.hs->v[5];
    p->sdDen = r.hs->v[6];
    p->hlNum = r.hs->v[7];
    p->hlDen = r.hs->v[8];
    if (p->sdDen == 0) p->sdDen = 1, result = 1;
    if (p->hlDen == 0) p->hlDen = 1, result = 1;
    p->white = r.balance->v[0];
    p->gray = r.balance->v[1];
    p->black = r.balance->v[2];
    std::memcpy(p->k, r.brightness->v, sizeof p->k);
    p->finalMode = r.final->v[0];
    p->final1 = r.final->v[1];
    p->final2 = r.final->v[2];
    p->satX = r.sat->v[0];
    p->satY = r.sat->v[1];
    // The fields were just reloaded with 8-bit values, so initialising again does not scale twice.
    AdjustCrctParam(p, bits);
    if (counted) {
        p->hasInfo = 1;
        p->custom = static_cast<int16_t>(custom);
        p->exposure = static_cast<int16_t>(shot->exposureMode);
        p->whiteBalance = static_cast<int16_t>(shot->whiteBalance);
        p->scene = static_cast<int16_t>(shot->sceneType);
        p->ratio1 = ratio1;
        p->ratio2 = ratio2;
        p->flag = flag;
    } else {
        p->hasInfo = p->custom = p->exposure = p->whiteBalance = p->scene = 0;
        p->ratio1 = p->ratio2 = 0;
        p->flag = 1;
    }
    p->presetsLoaded = 1;
    return result;
}

// Stores the regions' weighted mean levels and the control values, v being in the order of
// LmRegionCtrl's fields. Returns 1 when a control value had to be replaced by its default; the two
// unnamed arguments are ignored.
int32_t LM2SetRegionParam(LmCrctParam* p, const LmRegion* regions, int32_t count, int32_t, int32_t, const int32_t v[8],
                          uint32_t regionBits, uint32_t imageBits) {
    if (!p) return -1;
    // No regions resets everything to defaults without reading v.
    if (!regions) {
        p->rv[0] = p->rv[1] = p->rv[2] = -1;
        p->regionCount = p->weightSum = -1;
        p->thrA = p->thrB = p->thrC = p->raiseFlag = -2;
        p->raiseNum = p->raiseDen = 0;
        p->gamma1 = p->gamma2 = 1.0;
        p->auto1 = p->auto2 = 1;
        p->gammaMode = 1;
        return 0;
    }
    if (count > 0) {
        // Region bits outside 1..16 or a weight sum of 0 give no levels to average.
        if (regionBits < 1 || regionBits > 16) return -1;
        uint64_t W = 0;
        for (int32_t i = 0; i < count; ++i) W += regions[i].weight;
        if (W == 0) return -1;
        // Weight times value alone can fill 64 bits, before the sum is scaled to the image's
        // range.
        __extension__ typedef unsigned __int128 u128;
        const u128 top = (u128{1} << imageBits) - 1, regionTop = (u128{1} << regionBits) - 1;
        for (int j = 0; j < 3; ++j) {
            u128 sum = 0;
            for (int32_t i = 0; i < count; ++i) sum += u128{regions[i].weight} * regions[i].value[j];
            const u128 den = u128{W} * regionTop;
            // Weighted mean, rescaled and rounded: 8-bit values 100 and 200 with weights 1 and 3
            // average 175, which is 44975 in a 16-bit image.
            p->rv[j] = static_cast<int64_t>((sum * top * 2 + den) / (2 * den));
        }
        p->regionCount = count;
        p->weightSum = static_cast<int64_t>(W);
    } else if (count == 0) {
        p->rv[0] = p->rv[1] = p->rv[2] = -1;
        p->regionCount = p->weightSum = 0;
    } else {
        p->rv[0] = p->rv[1] = p->rv[2] = -1;
        p->regionCount = p->weightSum = -1;
    }
    int32_t result = 0;
    // Compared unsigned: a default B (-2) counts as above any A, so an A of 9000 against the
    // default B survives here and is caught by the level check of the calculation.
    if (static_cast<uint32_t>(v[0]) > static_cast<uint32_t>(v[1])) {
        // A and B make sense only as a pair, so both fall back together, while a valid C is kept.
        p->thrA = p->thrB = -2;
        p->thrC = (v[4] == -2 || static_cast<uint32_t>(v[4]) <= 10000) ? v[4] : -2;
        result = 1;
    } else {
        auto take = [&result](int32_t x) {
            // Seen as unsigned, negative values other than -2 are far above 10000 and fail the
            // same test.
            if (x == -2 || static_cast<uint32_t>(x) <= 10000) return x;
            result = 1;
            return -2;
        };
        p->thrA = take(v[0]);
        p->thrB = take(v[1]);
        p->thrC = take(v[4]);
    }
    if (v[2] != -2 && v[3] != -2 && v[3] != 0) {
        p->raiseFlag = 1;
        p->raiseNum = v[2];
        p->raiseDen = v[3];
    } else {
        p->raiseFlag = -2;
        // A denominator of 0 is a wrong value and is reported; -2 just asks for the default.
        if (v[3] == 0) result = 1;
    }
    const bool modeOk = v[5] >= -1 && v[5] <= 1;
    const bool g1Ok = v[6] == -1 || v[6] > 0, g2Ok = v[7] == -1 || v[7] > 0;
    // One bad value among mode and gammas resets all three to automatic.
    if (!modeOk || !g1Ok || !g2Ok) {
        p->gammaMode = -1;
        p->auto1 = p->auto2 = 1;
        p->gamma1 = p->gamma2 = 1.0;
        return 1;
    }
    p->gammaMode = v[5];
    // Thousandths become a factor, 1250 giving 1.25; for -1 the automatic flag is set and 1.0 is
    // the starting value.
    p->gamma1 = v[6] == -1 ? 1.0 : v[6] / 1000.0;
    p->auto1 = v[6] == -1 ? 1 : 0;
    p->gamma2 = v[7] == -1 ? 1.0 : v[7] / 1000.0;
    p->auto2 = v[7] == -1 ? 1 : 0;
    return result;
}

// Turns the histograms and parameters into the tables and gammas. The order matters: end points,
// then their colours, then the curves, then the gammas read from the master curve.
int32_t LM2CalculateSub(LmWork* work, LmCrctParam* param) {
    if (!work || !param) return -1;
    LmWork& w = *work;
    const LmCrctParam& p = *param;
    // These two point into `param`, which must therefore live as long as the work area uses them.
    w.finalMode = &param->finalMode;
    w.sat = &param->satX;
    const bool U = p.hasInfo && (p.exposure != 0 || p.custom == 1);
    // Copied because the steps below change them; `param` keeps the settings for the next
    // calculation.
    for (int j = 0; j < 3; ++j) w.rv[j] = p.rv[j];
    w.regionCount = p.regionCount;
    w.weightSum = p.weightSum;
    w.thrA = p.thrA;
    w.thrB = p.thrB;
    w.thrC = p.thrC;
    w.raiseFlag = p.raiseFlag;
    w.raiseNum = p.raiseNum;
    w.raiseDen = p.raiseDen;
    w.gamma1 = p.gamma1;
    w.gamma2 = p.gamma2;
    w.auto1 = p.auto1;
    w.auto2 = p.auto2;
    w.gammaMode = p.gammaMode;
    const int32_t regionResult = ResolveRegionControlParam(w, U);

    const uint32_t n = w.n;
    std::copy(w.countAll, w.countAll + n, w.hist);
    uint32_t occupied = 0;
    int64_t first = -1, last = -1;
    for (uint32_t i = 0; i < n; ++i)
        if (w.hist[i]) {
            ++occupied;
            if (first < 0) first = i;
            last = i;
        }
    // An image with fewer than 80 occupied levels is refused before any table is drawn.
    if (occupied < 80) return -10;
    const int64_t sum = total(w.hist, n);
    const int64_t s0 = first + 5 * int64_t{n} / 256;
    // The shadow point covers at least sdShare, and at least 10 thousandths more than the levels
    // just above the first occupied one. For n = 256 and a first level of 3 these reach to level
    // 8; if they hold 4 thousandths, q is max(10, 14) = 14. The highlight mirrors this from the
    // top.
    w.S = CalcPoint(w.hist, n, std::max<int64_t>(p.sdShare, permille(w.hist, n, s0, sum) + 10), sum);
    const int64_t h0 = last - 5 * int64_t{n} / 256;
    w.Hl = CalcPoint(w.hist, n, std::min<int64_t>(p.hlShare, permille(w.hist, n, h0, sum) - 10), sum);

    if (U) {
        // Targets equal to the points mean no stretch to begin with.
        w.sdTarget = w.S;
        w.hlTarget = w.Hl;
    } else {
        w.sdTarget = p.sdTarget;
        w.hlTarget = p.hlTarget;
        if (w.regionCount > 0) {
            AdjustHlSdWithRegionInfo(w);
        } else {
            // Unused range at both ends beyond the margin; half of it is taken off each stretch. S
            // = 20, Hl = 220 and margin 51 give 20 + 256 - 220 - 51 = 5, so both targets move by
            // 2, but not past their own points.
            int32_t d = w.S + static_cast<int32_t>(n) - w.Hl - p.margin;
            if (d > 0) {
                d /= 2;
                w.hlTarget = std::max(w.Hl, w.hlTarget - d);
                w.sdTarget = std::min(w.sdTarget + d, w.S);
            }
        }
    }
    CalcColorBalance(w.countAll, w.sumAll, n, w.Hl, std::max<int64_t>(w.hlTarget, 250 * int64_t{n} / 256), w.hlColour);
    // AdjustWB and AdjustBB also move w.Hl and w.S, so the targets below are measured from the new
    // points.
    AdjustWB(w.Hl, w.hlColour, p.white, n);
    CalcColorBalance(w.countAll, w.sumAll, n, std::min<int64_t>(w.sdTarget, 5 * int64_t{n} / 256), w.S, w.sdColour);
    AdjustBB(w.S, w.sdColour, p.black, n);
    const int32_t sdDen = p.sdDen ? p.sdDen : 1, hlDen = p.hlDen ? p.hlDen : 1;
    // Takes just a fraction of the stretch: S = 20, target 10 and 3 / 5 give 14.
    w.sdTarget = static_cast<int32_t>(w.S - int64_t{w.S - w.sdTarget} * p.sdNum / sdDen);
    w.hlTarget = static_cast<int32_t>(w.Hl + int64_t{w.hlTarget - w.Hl} * p.hlNum / hlDen);
    CalcColorBalance(w.countGray, w.sumGray, n, w.S, w.Hl, w.grayColour);
    w.G = AdjustGB(w.grayColour, p.gray, n);

    for (int c = 0; c < 3; ++c) {
        const Point shadow{w.sdColour[c], w.sdTarget};
        // A channel weaker than the strongest gray is raised by the difference: targets 14 and 235
        // have their middle at 124, and with G = 130 and a channel of 120 it becomes 134.
        const Point middle{(w.sdColour[c] + w.hlColour[c]) / 2, (w.sdTarget + w.hlTarget) / 2 + w.G - w.grayColour[c]};
        const Point highlight{w.hlColour[c], w.hlTarget};
        // kTabRed + c needs the three colour tables to follow one another.
        CreateLUTforWB(w.table[kTabRed + c], w.L, shadow, middle, highlight, n);
    }
    // The master curve uses the plain levels without a channel's tint, and must be ready before
    // CalcGammaParam reads it.
    CreateLUTforWB(w.table[kTabMaster], w.L, {w.S, w.sdTarget}, {w.G, w.G}, {w.Hl, w.hlTarget}, n);

    const int32_t g = CalcGammaParam(w, p);
    if (g < 0) return g;

    int32_t* const finals[4] = {w.table[kTabFinal0], w.table[kTabFinal1], w.table[kTabFinal2], w.table[kTabFinal3]};
    const int32_t m = p.finalMode;
    // Modes 1 to 12 choose sets 0 to 11; other values leave the four final tables as identity.
    if (m > 0 && m <= 12) {
        for (int32_t* t : finals) std::fill(t, t + w.L, 0);
        CreateLUTforDD(finals, w.L, m - 1);
    } else {
        for (int32_t* t : finals)
            for (uint32_t i = 0; i < w.L; ++i) t[i] = static_cast<int32_t>(i);
    }
    return g != 0 ? g : regionResult;
}

}  // namespace lm2
