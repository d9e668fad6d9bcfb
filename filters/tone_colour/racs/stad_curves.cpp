// The curve builders, the output gamma and the histogram-fitted methods of the adaptive document
// gamma: the 256-level mixed method (a power curve between fitted cuts) and the 65536-level
// methods (a ramp whose toe and shoulder are soft hyperbolic clips).
//
// Histograms can be degenerate (one level, one pixel, every pixel in one bin): every division
// below is guarded, every level is kept inside the level range before it indexes a table, and
// every entry is limited to 0..M, so no input reaches an out-of-range conversion.
#include "filters/tone_colour/racs/stad_curves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace racs {

namespace {

constexpr double kLog10Of2Half = 0.15051499783199057;  // 0.5 x log10 2

// A table value from a computed one: truncated, limited to 0..M; NaN gives 0.
std::uint32_t entryOf(double v, std::uint32_t maximum) {
    // The negated comparison also catches NaN, and the next test catches values above the maximum,
    // because converting either to an unsigned integer is undefined behaviour.
    if (!(v > 0)) return 0;
    if (v >= maximum) return maximum;
    return static_cast<std::uint32_t>(v);
}

// A level or count from a computed value, truncated and kept within +-2^52 (NaN gives 0).
std::int64_t truncated(double v) {
    if (std::isnan(v)) return 0;
    // At 2^52 every integer is still exact in a double, and callers can add or subtract a level in
    // 64 bits without overflow.
    constexpr double kLimit = 4503599627370496.0;
    return static_cast<std::int64_t>(std::clamp(v, -kLimit, kLimit));
}

// Takes a 64-bit value so that the limit is applied before the narrowing to int; narrowing first
// could wrap a huge value into a plausible level.
int clampLevel(std::int64_t v, int last) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, last)); }

// After this, c[i] is the number of pixels at levels 0..i. The counts never decrease, which the
// binary search in darkCut depends on.
void cumulate(const std::uint32_t* h, int levels, std::int64_t* c) {
    std::int64_t s = 0;
    for (int i = 0; i < levels; ++i) c[i] = s += h[i];
}

// The first level whose running count reaches k (the last level when none does).
int darkCut(const std::int64_t* c, int levels, std::int64_t k) {
    // With counts 0, 5, 5 the running counts are 0, 5, 10: k = 5 gives level 1, k = 6 gives level
    // 2, and k = 11 falls back to the last level. A k of 0 or below gives level 0 even when that
    // level is empty.
    const std::int64_t* at = std::lower_bound(c, c + levels, k);
    return at == c + levels ? levels - 1 : static_cast<int>(at - c);
}
// At most k pixels lie above the level returned. With n = 100 and k = 10 it is the first level
// whose running count reaches 90; when k is n or more the result is level 0.
int brightCut(const std::int64_t* c, int levels, std::int64_t n, std::int64_t k) { return darkCut(c, levels, n - k); }

// The interpolated median of the cumulative counts, within 0.001 .. levels - 1.001.
double interpolatedMedian(const std::int64_t* c, int levels, std::int64_t half) {
    // The pair is o, the first level reaching half, and r just below it, each weighted by the
    // other's running count. With c = 40 at level 9, c = 60 at level 10 and half = 50, the median
    // is (10 x 40 + 9 x 60) / 100 = 9.4.
    const int o = darkCut(c, levels, half);
    const int r = (c[o] == half || o == 0) ? o : o - 1;
    const double cr = static_cast<double>(c[r]), co = static_cast<double>(c[o]);
    // One pixel (or none) gives no pair: the median is o.
    const double m = cr + co > 0 ? (o * cr + r * co) / (cr + co) : o;
    // Keeps the median strictly inside the range, since AnalyzeHistogram256 divides both by m and
    // by 255 - m.
    return std::clamp(m, 0.001, levels - 1 - 0.001);
}

// A pixel count from a fraction of the block: max(1, trunc(k x N x x + 0.5)).
std::int64_t fractionCount(double k, std::int64_t n, double shaping) {
    const double v = k * static_cast<double>(n) * shaping + 0.5;
    // A count of at least 1 makes darkCut stop on a level that holds pixels; a count of 0 would
    // stop at level 0 whatever the histogram. NaN takes this branch too.
    if (!(v >= 1)) return 1;
    return truncated(v);
}

// A fraction-and-tail count of the 256-level methods: max(1, trunc(value)).
std::int64_t tailCount(double v) {
    if (!(v >= 1)) return 1;
    return truncated(v);
}

// Only the low 16 bits of the word count: 0x10005 reads as 5.
double u16Of(std::uint32_t word) { return static_cast<std::uint16_t>(word); }

}  // namespace

std::uint32_t TableGeometry::get(int t, std::uint32_t i) const {
    if (bytesPerEntry == 1) return table[t][i];
    std::uint16_t v;
    // The table is addressed as bytes, so the entry is copied out with memcpy; this needs no
    // alignment and breaks no aliasing rule.
    std::memcpy(&v, table[t] + 2 * std::size_t{i}, 2);
    return v;
}

// The value is cut to the entry width without a range check, so 256 would become 0 in a one-byte
// table. The curve builders limit their values through entryOf before calling this.
void TableGeometry::put(int t, std::uint32_t i, std::uint32_t v) const {
    if (bytesPerEntry == 1) {
        table[t][i] = static_cast<std::uint8_t>(v);
        return;
    }
    const auto w = static_cast<std::uint16_t>(v);
    std::memcpy(table[t] + 2 * std::size_t{i}, &w, 2);
}

std::uint8_t checkTableBits(std::uint16_t inputBits, std::uint16_t outputBits) {
    if (inputBits != 8 && inputBits != 16) return kBadInputBits;
    if (outputBits != inputBits) return kBadOutputBits;
    return kOK;
}

// ---- curve builders ----

void MakePowerCurve(const TableGeometry& g, int t, double high, double low, double power) {
    // The cuts arrive on the 0..255 scale and are multiplied by 256 for two-byte entries, so a
    // high cut of 255 becomes 65280 and the levels from there up get the maximum.
    const double scale = g.bytesPerEntry == 2 ? 256 : 1;
    high *= scale, low *= scale;
    for (std::uint32_t i = 0; i < g.entries; ++i) {
        const double x = g.level(i);
        std::uint32_t v = g.maximum;
        // Testing the low end first means the division below runs only for low < x < high, so high
        // - low cannot be 0 there. Equal cuts give a plain step from 0 to the maximum.
        if (x <= low)
            v = 0;
        else if (x < high)
            v = entryOf(std::pow((x - low) / (high - low), power) * g.maximum, g.maximum);
        g.put(t, i, v);
    }
}

// The same mapping as MakePowerCurve with power 1, but multiplied before it is divided. With the
// division first, rounding could leave a result just under a whole number, and the truncation in
// entryOf would then lose a level.
void MakeLinearCurve(const TableGeometry& g, int t, double high, double low) {
    const double scale = g.bytesPerEntry == 2 ? 256 : 1;
    high *= scale, low *= scale;
    for (std::uint32_t i = 0; i < g.entries; ++i) {
        const double x = g.level(i);
        std::uint32_t v = g.maximum;
        if (x <= low)
            v = 0;
        else if (x < high)
            v = entryOf((x - low) * g.maximum / (high - low), g.maximum);
        g.put(t, i, v);
    }
}

namespace {

template <typename Shape>
void baseCurve(const TableGeometry& g, int t, double top, double bottom, const std::uint16_t* base, Shape shape) {
    // Equal ends would divide by 0; a width of 1 turns the curve into a step at that base value
    // instead.
    const double a = top == bottom ? 1 : top - bottom;
    // Spreads the table index over the 65536 base entries: for one-byte tables 255 x 257 = 65535,
    // and for 65536 entries the step is 1.
    const double step = g.bytesPerEntry == 1 ? 257 : 65535.0 / (g.entries - 1);
    for (std::uint32_t i = 0; i < g.entries; ++i) {
        const auto at = static_cast<std::uint32_t>(std::min(65535.0, std::trunc(i * step)));
        const double value = std::min(a, std::max(0.0, base[at] - bottom));
        g.put(t, i, entryOf(shape(value / a) * g.maximum, g.maximum));
    }
}

}  // namespace

void MakeBasePowerCurve(const TableGeometry& g, int t, double top, double bottom, const std::uint16_t* base,
                        double power) {
    baseCurve(g, t, top, bottom, base, [power](double r) { return std::pow(r, power); });
}

void MakeBaseCurve(const TableGeometry& g, int t, double top, double bottom, const std::uint16_t* base) {
    baseCurve(g, t, top, bottom, base, [](double r) { return r; });
}

// Rounds to nearest, where the other builders truncate. When entries - 1 equals the maximum, each
// entry equals its own index.
void MakeLinearRamp(const TableGeometry& g, int t) {
    for (std::uint32_t i = 0; i < g.entries; ++i)
        g.put(t, i,
              std::min<std::uint32_t>(g.maximum, entryOf(double(i) * g.maximum / (g.entries - 1) + 0.5, g.maximum)));
}

void ApplyOutputGamma(const STADOutputGamma* output, const TableGeometry& g, int t) {
    // A missing gamma or another tag leaves the table as built. Otherwise the table is rewritten
    // in place, so this must come after the curve is complete and run once per table; a second
    // call would apply the gamma again.
    if (!output || output->tag != 0x200) return;
    const double gamma = output->gamma;
    // The gamma is judged at four decimals: 1.00004 gives 10000 and counts as the identity, and
    // 0.00004 gives 0 and is ignored. Infinity and NaN become 0 and are ignored as well.
    const double k = std::isfinite(gamma) ? std::trunc(std::clamp(gamma * 10000 + 0.5, -1e12, 1e12)) : 0;
    // 1.0 is the identity, and a gamma of 0 or below keeps exponent 1: both leave the table alone.
    if (k == 10000 || k <= 0) return;
    const double exponent = 1 / gamma;
    std::vector<std::uint16_t> power(65536);
    for (std::uint32_t v = 0; v < 65536; ++v)
        power[v] = static_cast<std::uint16_t>(entryOf(std::pow(v / 65535.0, exponent) * 65535, 65535));
    for (std::uint32_t i = 0; i < g.entries; ++i) {
        const std::uint32_t e = g.get(t, i);
        if (g.bytesPerEntry == 1) {
            // A one-byte entry is widened by 257, so 255 reaches the last element of the power
            // table, and the high byte of the result is stored.
            g.put(t, i, power[e * 257] >> 8);
        } else {
            // Two-byte entries are read as lying on 0..entries - 1. With 65536 entries the index
            // is the entry itself; the limit keeps a larger entry inside the power table.
            const double at = std::min(65535.0, std::trunc(e * 65535.0 / (g.entries - 1) + 0.5));
            g.put(t, i, power[static_cast<std::uint32_t>(at)]);
        }
    }
}

// ---- shared steps ----

void widenAdjacentCuts(int& lo, int& hi) {
    // Moves both cuts out by one level: 100 and 101 become 99 and 102. At the ends of the range
    // the pair is set two levels apart instead, to 253 and 255 or to 0 and 2.
    hi += 1;
    if (hi > 255) {
        lo = 253, hi = 255;
        return;
    }
    lo -= 1;
    if (lo < 0) lo = 0, hi = 2;
}

bool spanRule256(int& lo, int& hi) {
    // lo + d is the total number of levels cut away; more than 128 means the cuts are under 127
    // apart. Only the larger margin gives way, so the span becomes exactly 127: cuts 100 and 200
    // have margins 100 and 55, and lo moves to 128 - 55 = 73. Callers must rule out lo > hi first,
    // or the new cut could leave 0..255.
    const int d = 255 - hi;
    if (lo + d <= 128) return false;
    if (lo >= d)
        lo = 128 - d;
    else
        hi = lo + 127;
    return true;
}

// Ordinary least squares, returning just the slope because the intercept is not needed for an
// exponent. The slope has meaning only when the result is true; it may have been overwritten with
// a non-finite value when it is false.
bool FitLeastSquaresLine(const double* x, const double* y, int n, double& slope) {
    if (n <= 0) return false;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < n; ++i) sx += x[i], sy += y[i], sxx += x[i] * x[i], sxy += x[i] * y[i];
    const double d = n * sxx - sx * sx;
    if (d == 0) return false;  // every point at one abscissa: no line
    slope = (n * sxy - sx * sy) / d;
    return std::isfinite(slope);
}

bool fitExponent(const std::int64_t* c, std::int64_t n, int d, int b, double darkPercent, double brightPercent,
                 double& exponent) {
    // Set before any early return, because AnalyzeHistogram65536 ignores the result and uses the
    // exponent as it stands.
    exponent = 1;
    if (b < d || n < 1) return false;
    // Room for two sets of up to 11 points each: running counts at evenly spaced levels, then
    // levels at evenly spaced running counts. Together they sample both the flat and the steep
    // parts of the cumulative curve.
    double xs[22], ys[22];
    int count = 0;
    auto add = [&](double x, double y) {
        if (count < 22) xs[count] = x, ys[count] = y, ++count;
    };
    const int k = std::min(11, b - d + 1);
    if (k == 1) add(d, static_cast<double>(c[d]));
    for (int s = 0; k > 1 && s < k; ++s) {
        // The spacing is rounded to the nearest level: for d = 10 and b = 35, the second of 11
        // points is 10 + (25 + 5) / 10 = 13. The test k > 1 in the loop keeps the divisor from
        // being 0.
        const int x = d + (s * (b - d) + (k - 1) / 2) / (k - 1);
        add(x, static_cast<double>(c[x]));
    }
    const std::int64_t cd = c[d], span = c[b] - c[d];
    int x = d;
    for (int j = 1; j <= 11 && x <= b; ++j) {
        const std::int64_t target = cd + ((j - 1) * span + 5) / 10;
        // x goes on from where the previous target was found, which is enough because the targets
        // never decrease.
        for (; x <= b; ++x) {
            if (c[x] == target) {
                add(x, static_cast<double>(target));
                break;
            }
            if (x < b && c[x] < target && target < c[x + 1]) {
                // A target that falls between two running counts gets a fractional level: counts
                // 40 and 60 with target 45 give x + 0.25.
                add(x + static_cast<double>(target - c[x]) / static_cast<double>(c[x + 1] - c[x]),
                    static_cast<double>(target));
                break;
            }
        }
        // Once the last level matches, the remaining targets equal the same count and would only
        // repeat this point, giving it extra weight in the fit.
        if (x == b && c[x] == target) break;
    }
    // A log argument below 1/N gives coordinate 0 (so does the first point, at x = d).
    const double floor = 1.0 / static_cast<double>(n);
    for (int i = 0; i < count; ++i) {
        const double dx = xs[i] - d;
        xs[i] = dx < floor ? 0 : std::log(dx);
        ys[i] = ys[i] < floor ? 0 : std::log(ys[i]);
    }
    double slope = 0;
    // The points are now logarithms, so the slope is the power with which the running count grows
    // above the dark cut. A flat, falling or undefined fit leaves the exponent at 1.
    if (!FitLeastSquaresLine(xs, ys, count, slope) || !(slope > 0)) return false;
    const double inverse = 1 / slope;
    // The percentage sets how much of the fitted power is used: 0 gives exponent 1 and 100 gives
    // the slope itself. A slope of 4 with 50 percent gives inverse 0.25 and e = 1 / 0.25^0.5 = 2.
    // Slopes above 1 use the dark percentage, others the bright one.
    const double percent = inverse < 1 ? darkPercent : brightPercent;
    const double e = 1 / std::pow(inverse, percent / 100);
    if (!std::isfinite(e)) return false;
    exponent = e > kExponentCap ? kExponentCap : std::max(e, 1 / kExponentCap);
    return true;
}

// One branch of a hyperbola: it follows the line b x c for very negative c, bends at c = 0, where
// it is -sqrt(a x b), and flattens toward 0 from below for large c. A smaller a gives a sharper
// bend. Both a and b must be above 0.
double KneeCurveLow(double a, double b, double c) { return -(b / 2) * (std::sqrt(c * c + 4 * a / b) - c); }
// The other branch: it is near 0 for very negative c and approaches the line b x c for large c,
// which is the shape a toe needs.
double KneeCurveHigh(double a, double b, double c) { return (b / 2) * (c + std::sqrt(c * c + 4 * a / b)); }

namespace {

// The ends of the base tables shared by the three channels' curves: the top is the largest
// entry at `high` of the three tables; the bottom is one of their entries at `low`, chosen by
// the same comparisons as the top. One table: its own entries.
void baseEnds(const TableGeometry& g, int high, int low, double& top, double& bottom) {
    top = g.base[0][high], bottom = g.base[0][low];
    if (g.tables != 3) return;
    const std::uint16_t* R = g.base[0];
    const std::uint16_t* G = g.base[1];
    const std::uint16_t* B = g.base[2];
    top = std::max({R[high], G[high], B[high]});
    bottom = std::max(R[high], G[high]) > G[low] ? G[low] : R[low];
    if (top > B[low]) bottom = B[low];
}

}  // namespace

// ---- the 256-level mixed method ----

std::uint16_t AnalyzeHistogram256(const std::uint32_t* h, std::uint64_t n, double darkPercent, double brightPercent,
                                  double tail, double highlightScale, double shadowScale, std::int64_t* c,
                                  Analysis256& out) {
    const auto N = static_cast<std::int64_t>(n);
    cumulate(h, 256, c);
    int lo = darkCut(c, 256, tailCount(tail * (shadowScale * N)));
    int hi = brightCut(c, 256, N, tailCount(highlightScale * N * tail));
    const double m = interpolatedMedian(c, 256, N / 2);
    // Cuts that touch or cross leave no usable ramp, so they are moved apart before their margins
    // are compared.
    if (hi <= lo + 1) widenAdjacentCuts(lo, hi);
    // Margin balance: the larger margin, relative to its side of the median, moves toward the other.
    const double L = lo, H = hi;
    // With m = 55, lo = 44 and hi = 205, the dark side is cut by 0.8 of its width and the bright
    // side by 50 / 200 = 0.25, so lo drops to trunc(0.25 x 55) = 13. The min and max make sure
    // that a cut only moves outward.
    if (L / m > (255 - H) / (255 - m))
        lo = std::min<int>(lo, clampLevel(truncated((255 - H) / (255 - m) * m), 255));
    else
        hi = std::max<int>(hi, clampLevel(truncated(255 - (255 - m) * L / m), 255));
    lo = std::max(0, lo), hi = std::min(hi, 255);
    std::uint16_t code = 0x3010;
    // Cuts that are still crossed after the balance are replaced by the full range. This must be
    // settled before spanRule256, which relies on lo <= hi.
    if (lo > hi)
        lo = 0, hi = 255;
    else if (spanRule256(lo, hi))
        code += 8;
    if (fitExponent(c, N, lo, hi, darkPercent, brightPercent, out.exponent)) {
        out.low = lo, out.high = hi;
    } else {
        // Without a usable fit the cuts are dropped as well, giving a ramp over the full range.
        // The returned code still tells whether the span rule moved a cut.
        out.exponent = 1, out.low = 0, out.high = 255;
    }
    return code;
}

std::uint16_t MakeMixedCurve256(StadContext& ctx, const TableGeometry& g, std::uint8_t toneClass,
                                const STADOutputGamma* output) {
    const tagSTAD_PARAMS& p = ctx.params;
    STADBuffers& b = *ctx.buffers;
    Analysis256 a;
    const std::uint16_t code =
        AnalyzeHistogram256(b.analysis.data(), ctx.analysisCount, u16Of(p.method[11]), u16Of(p.method[12]), p.mixedTail,
                            u16Of(p.method[13]), u16Of(p.method[14]), b.cumulative.data(), a);
    if (toneClass == 0x11 || toneClass == 0x22) {
        // The cuts become 16-bit indices into the base tables, widened by 127 on both sides: 20
        // and 200 become 4993 and 51327. The limits matter at the ends, where a low cut of 0 would
        // give -127.
        const int lo16 = std::max(0, a.low * 256 - 127), hi16 = std::min(65535, a.high * 256 + 127);
        double top = 0, bottom = 0;
        baseEnds(g, hi16, lo16, top, bottom);
        // All tables share one top and bottom but follow their own base table, so differences
        // between the channels' base curves are kept.
        for (std::uint32_t t = 0; t < g.tables; ++t) MakeBasePowerCurve(g, t, top, bottom, g.base[t], a.exponent);
    } else {
        for (std::uint32_t t = 0; t < g.tables; ++t) MakePowerCurve(g, t, a.high, a.low, a.exponent);
    }
    for (std::uint32_t t = 0; t < g.tables; ++t) ApplyOutputGamma(output, g, t);
    return code;
}

// ---- the 65536-level methods ----

KneeParameters kneeParameters28(const std::uint32_t* w) {
    // Reads as far as w[27], so the block must hold 28 words; words 17, 19, 20, 22 and 23 are not
    // used.
    KneeParameters k;
    k.brightB = w[0], k.shoulderLimit = w[1], k.brightA = w[2], k.darkA = w[3], k.toeLimit = w[4], k.darkB = w[5];
    for (int i = 0; i < 3; ++i) k.shoulderTail[i] = w[6 + i], k.toeTail[i] = w[10 + i];
    k.shoulderExtension = w[9], k.toeExtension = w[13], k.spanLimit = w[14];
    k.darkPercent = w[15], k.brightPercent = w[16];
    k.shoulderSharpness = w[18], k.toeSharpness = w[21];
    k.shoulderKneeOffset = w[24], k.toeKneeOffset = w[25], k.rampBrightOffset = w[26], k.rampDarkOffset = w[27];
    return k;
}

KneeParameters kneeParameters22(const std::uint32_t* w, double shaping) {
    auto fixed = [shaping](double v) {
        // A shaping of 0 gives infinity, which is replaced by 0. When shaping exceeds v the
        // truncation also gives 0, which fractionCount turns into a tail of one pixel and
        // offsetFrom into no offset.
        const double f = std::trunc(v / shaping);
        return std::isfinite(f) ? f : 0.0;
    };
    KneeParameters k;
    k.brightB = w[0], k.shoulderLimit = w[1], k.toeLimit = w[2], k.darkB = w[3];
    k.brightA = k.darkA = fixed(0.01);
    for (int i = 0; i < 3; ++i) k.shoulderTail[i] = w[4 + i], k.toeTail[i] = w[8 + i];
    k.shoulderExtension = w[7], k.toeExtension = w[11], k.spanLimit = w[12];
    // Zero percentages make fitExponent return exponent 1 whatever slope it finds.
    k.darkPercent = k.brightPercent = 0;
    k.shoulderSharpness = w[14], k.toeSharpness = w[17];
    k.shoulderKneeOffset = w[20], k.toeKneeOffset = w[21];
    k.rampBrightOffset = k.rampDarkOffset = fixed(0.0001);
    return k;
}

namespace {

// The span limit on one pair of cuts; true when it moved them.
bool spanLimit(int& dark, int& bright, double limit) {
    const double margin = (65535.0 - bright) + dark;
    if (!(margin > limit)) return false;
    // Shares the excess in proportion to the two margins. For cuts 30000 and 55535 with limit
    // 20000, the margins are 30000 and 10000, so bright moves up by 5000 to 60535 and dark falls
    // to 15000: the margins now add up to the limit and keep their 3 to 1 ratio.
    const int nb = clampLevel(bright + truncated((margin - limit) * (65535.0 - bright) / margin + 0.5), 65535);
    const int nd = clampLevel(truncated(nb + limit - 65535), 65535);
    dark = nd, bright = nb;
    return true;
}

int offsetFrom(double offset, double w, double shaping) {
    // Adding 0.9 rounds most fractions up: 2.2 gives 3, while 2.05 still gives 2.
    return clampLevel(truncated(offset * w * shaping + 0.9), 65535);
}

}  // namespace

std::uint16_t AnalyzeHistogram65536(const std::uint32_t* h, std::uint64_t n, const KneeParameters& k, double x,
                                    std::int64_t* c, Analysis65536& out) {
    const auto N = static_cast<std::int64_t>(n);
    // c must have room for 65536 counts, and its former contents are overwritten. Every cut and
    // the median below are read from it.
    cumulate(h, 65536, c);
    auto dark = [&](double f) { return darkCut(c, 65536, fractionCount(f, N, x)); };
    auto bright = [&](double f) { return brightCut(c, 65536, N, fractionCount(f, N, x)); };
    int darkA = dark(k.darkA), brightA = bright(k.brightA), darkB = dark(k.darkB), brightB = bright(k.brightB);
    const int shoulderLimit = bright(k.shoulderLimit), toeLimit = dark(k.toeLimit);
    int T[3], U[3];
    for (int i = 0; i < 3; ++i) T[i] = bright(k.shoulderTail[i]), U[i] = dark(k.toeTail[i]);
    const std::int64_t half = std::max<std::int64_t>(1, truncated(0.5 * static_cast<double>(N) + 0.5));
    const double m = interpolatedMedian(c, 65536, half);

    std::uint16_t code = 0x3080;
    const int darkBefore = darkA, brightBefore = brightA;
    if (spanLimit(darkA, brightA, k.spanLimit)) {
        code = 0x3088;
        for (int i = 0; i < 3; ++i) {
            // The tail cuts move by the same distance as the A pair, so they keep their place
            // relative to it. The shift is taken from the positions saved before spanLimit changed
            // them.
            T[i] = std::min(65535, T[i] + (brightA - brightBefore));
            U[i] = std::max(0, U[i] - (darkBefore - darkA));
        }
    }
    // The B pair is held to the same limit on its own, without shifting the tails; a move of
    // either pair sets the same bit in the code.
    if (spanLimit(darkB, brightB, k.spanLimit)) code |= 0x0008;

    const int brightEnd = std::max(brightA, brightB), darkEnd = std::min(darkA, darkB);
    const double w = brightEnd - darkEnd;
    int sk = brightEnd, rb = brightEnd, rd = darkEnd, tk = darkEnd;
    if (w > 1) {
        // The knees and ramp ends move inward by their offsets but stop around the median. For m =
        // 1000.4 the shoulder knee stays at 1001 or above and the toe knee at 1000 or below, so
        // these offsets cannot make the knees cross.
        sk = std::max(brightEnd - offsetFrom(k.shoulderKneeOffset, w, x), clampLevel(truncated(m + 0.99), 65535));
        rb = std::max(brightEnd - offsetFrom(k.rampBrightOffset, w, x), clampLevel(truncated(m + 0.5), 65535));
        rd = std::min(darkEnd + offsetFrom(k.rampDarkOffset, w, x), clampLevel(truncated(m + 0.5), 65535));
        tk = std::min(darkEnd + offsetFrom(k.toeKneeOffset, w, x), clampLevel(truncated(m + 0.01), 65535));
    }
    out.darkEnd = darkEnd, out.brightEnd = brightEnd;
    out.shoulderKnee = clampLevel(std::min(sk, shoulderLimit), 65535);
    out.rampBright = clampLevel(std::min(brightA, rb), 65535);
    out.rampDark = clampLevel(std::max(darkA, rd), 65535);
    out.toeKnee = clampLevel(std::max(tk, toeLimit), 65535);
    // The result can be ignored because a failed fit leaves the exponent at 1.
    fitExponent(c, N, darkA, brightA, k.darkPercent, k.brightPercent, out.exponent);
    // The root is the geometric mean of the two gaps between neighbouring tail cuts: gaps of 100
    // and 25 give 50. It estimates how thinly the tail is spread, and the shoulder end is placed
    // that far beyond T[0], times the extension and shaping. Raising each gap to at least 1 keeps
    // the root real when cuts are out of order.
    const double shoulderRoot =
        std::trunc(std::sqrt(double(std::max(1, T[0] - T[1] + 1)) * double(std::max(1, T[1] - T[2] + 1))));
    out.shoulderEnd = clampLevel(T[0] + truncated(shoulderRoot * k.shoulderExtension * x), 65535);
    const double toeRoot =
        std::trunc(std::sqrt(double(std::max(1, U[1] - U[0] + 1)) * double(std::max(1, U[2] - U[1] + 1))));
    out.toeEnd = clampLevel(U[0] - truncated(toeRoot * k.toeExtension * x), 65535);
    return code;
}

namespace {

// The analysis levels in table units: 16-bit levels, or their high byte for one-byte entries.
struct KneeLevels {
    int rd, rb, sk, tk, se, te;
};
KneeLevels kneeLevels(const TableGeometry& g, const Analysis65536& a) {
    const int s = g.bytesPerEntry == 1 ? 8 : 0;
    return {a.rampDark >> s, a.rampBright >> s, a.shoulderKnee >> s, a.toeKnee >> s, a.shoulderEnd >> s, a.toeEnd >> s};
}

// The sharpness of a knee: a = s x x, tighter when the room beyond the knee is short.
double kneeTightness(double sharpness, double x, double ratio) {
    // A smaller result bends harder, so a ratio below 1 sharpens the knee to fit the room left.
    // The floor of 0.001 keeps the value positive for the square roots in KneeCurveLow and
    // KneeCurveHigh.
    double a = sharpness * x;
    if (ratio < 0.001)
        a *= 0.001;
    else if (ratio < 1)
        a *= ratio;
    return std::max(a, 0.001);
}

// Steps 3 and 4 of the knee shaping: the soft clip from (sk, u) up to (se, M) under the tangent
// point C, and from (te, 0) up to (tk, t) over the tangent foot B. A knee is drawn only when its
// points are in order and its denominators are not 0.
void fillKnees(const TableGeometry& g, int table, const KneeLevels& L, double C, double B, double v, double vt,
               double sharpShoulder, double sharpToe, double x) {
    const double M = g.maximum;
    // Both values come from the ramp already in the table and are read before either loop writes,
    // so drawing the shoulder cannot change the height at which the toe joins.
    const double u = g.get(table, static_cast<std::uint32_t>(L.sk)), t = g.get(table, static_cast<std::uint32_t>(L.tk));
    if (L.sk < C && C < L.se && C - L.tk > 0) {
        const double a = kneeTightness(sharpShoulder, x, (L.se - C) / (C - L.tk));
        const double G = 1 / (C - L.sk);
        auto f = [&](double z) { return KneeCurveLow(a, v, G * (z - C)); };
        const double span = f(L.se) - f(L.sk);
        if (span != 0 && std::isfinite(span)) {
            // J and the offset stretch the curve so that it equals u at sk and M at se, and thus
            // joins the ramp without a step. Entries from se upward keep their ramp values.
            const double J = (M - u) / span, offset = u - f(L.sk) * J;
            for (int z = L.sk; z < L.se; ++z) g.put(table, z, entryOf(f(z) * J + offset + 0.5, g.maximum));
        }
    }
    if (L.te < B && B < L.tk) {
        const double a = kneeTightness(sharpToe, x, (B - L.te) / double(L.tk - L.te));
        const double G = 1 / (L.tk - B);
        auto f = [&](double z) { return KneeCurveHigh(a, vt, G * (z - B)); };
        const double span = f(L.tk) - f(L.te);
        if (span != 0 && std::isfinite(span)) {
            const double J = t / span, offset = t - f(L.tk) * J;
            for (int z = L.tk; z > L.te; --z) g.put(table, z, entryOf(f(z) * J + offset + 0.5, g.maximum));
        }
    }
}

// ShapeCurveKnees: the knees of a ramp already written, with the slopes of a power ramp of
// exponent p at the knees.
void ShapeCurveKnees(const TableGeometry& g, int table, const KneeLevels& L, double p, const KneeParameters& k,
                     double x) {
    const double span = L.rb - L.rd;
    if (!(span > 0)) return;
    const double M = g.maximum;
    auto slope = [&](int level) {
        // The derivative of M x r^p at the given level. With p below 1 it is infinite at the dark
        // end; t / vt is then 0, B falls on the toe knee and fillKnees draws no toe. The floor of
        // 0.001 keeps the divisions by the slope finite on flat parts.
        const double s = (M * p / span) * std::pow(std::max(0.0, (level - L.rd) / span), p - 1);
        return std::isnan(s) ? 0.001 : std::max(0.001, s);
    };
    const double v = slope(L.sk), vt = slope(L.tk);
    const double u = g.get(table, static_cast<std::uint32_t>(L.sk)), t = g.get(table, static_cast<std::uint32_t>(L.tk));
    // C is where the tangent at the shoulder knee reaches the maximum, rounded up: sk = 200, u =
    // 205, v = 2 and M = 255 give 225. B is where the tangent at the toe knee reaches 0.
    const double C = std::min<double>(M, double(truncated(L.sk + (M - u) / v + 0.99)));
    const double B = std::max<double>(0, double(truncated(L.tk - t / vt)));
    fillKnees(g, table, L, C, B, v, vt, k.shoulderSharpness, k.toeSharpness, x);
}

template <typename Shape>
void kneeRamp(const TableGeometry& g, int table, const KneeLevels& L, Shape shape) {
    const double dark = L.rd, bright = L.rb, span = bright == dark ? 1 : bright - dark;
    for (std::uint32_t i = 0; i < g.entries; ++i) {
        const double level = g.bytesPerEntry == 1 ? i : g.level(i);
        std::uint32_t v;
        if (level <= dark)
            v = 0;
        else if (level >= bright)
            v = g.maximum;
        else
            v = entryOf(shape((level - dark) / span) * g.maximum, g.maximum);
        g.put(table, i, v);
    }
}

}  // namespace

void MakeLinearKneeCurve(const TableGeometry& g, int t, const Analysis65536& a, double x, const KneeParameters& k) {
    const KneeLevels L = kneeLevels(g, a);
    // The ramp has to be written first, because the knee step reads its heights at the two knees
    // from the table.
    kneeRamp(g, t, L, [](double r) { return r; });
    ShapeCurveKnees(g, t, L, 1, k, x);
}

void MakePowerKneeCurve(const TableGeometry& g, int t, const Analysis65536& a, double x, const KneeParameters& k) {
    const KneeLevels L = kneeLevels(g, a);
    const double e = a.exponent;
    kneeRamp(g, t, L, [e](double r) { return std::pow(r, e); });
    ShapeCurveKnees(g, t, L, e, k, x);
}

void MakeBaseKneeCurve(const TableGeometry& g, int t, const Analysis65536& a, double x, const KneeParameters& k,
                       const std::uint16_t* base) {
    const KneeLevels L = kneeLevels(g, a);
    const int s = g.bytesPerEntry == 1 ? 8 : 0;
    // The base table is indexed with the full 16-bit levels from the analysis, not the shifted
    // ones in L; only the values read are brought down to table units.
    const double lo = base[a.rampDark] >> s, hi = base[a.rampBright] >> s;
    const double span = hi == lo ? 1 : hi - lo;
    const double step = g.bytesPerEntry == 1 ? 257 : 65535.0 / (g.entries - 1);
    const double M = g.maximum;
    for (std::uint32_t i = 0; i < g.entries; ++i) {
        double v = base[static_cast<std::uint32_t>(std::min(65535.0, std::trunc(i * step)))];
        if (g.entries < 65536) v /= step;
        double d = v - lo;
        // Sets everything at or below the dark end to 0, so pow is not given a negative base, and
        // snaps values within rounding error of the bright end onto it.
        if (d < 0.001)
            d = 0;
        else if (std::fabs(d - span) < 0.001)
            d = span;
        g.put(t, i, entryOf(std::pow(d / span, a.exponent) * M, g.maximum));
    }
    // The knees take their slopes from the ramp itself.
    const double u = g.get(t, static_cast<std::uint32_t>(L.sk)), tt = g.get(t, static_cast<std::uint32_t>(L.tk));
    // The slope is that of the straight line from the knee to the first level beyond the ramp.
    // When the knee is already outside the ramp, the small constant is just a placeholder: sk is
    // then not below C, or tk not above B, and fillKnees skips that knee.
    const double v = L.sk < L.rb + 1 ? std::max(0.001, (M - u) / (L.rb + 1 - L.sk)) : 0.0001;
    const double vt = L.tk > L.rd - 1 ? std::max(0.001, tt / (L.tk - (L.rd - 1))) : 0.0001;
    const double C = std::min<double>(M, L.rb + 1), B = std::max(0, L.rd - 1);
    fillKnees(g, t, L, C, B, v, vt, k.shoulderSharpness, k.toeSharpness, x);
}

std::uint16_t MakeKneeCurve(StadContext& ctx, const TableGeometry& g, KneeMethod method, std::uint8_t toneClass,
                            const STADOutputGamma* output) {
    const tagSTAD_PARAMS& p = ctx.params;
    const double x = p.shaping;
    const KneeParameters k = method == KneeMethod::Mixed       ? kneeParameters28(p.curves + 28)
                             : method == KneeMethod::Special80 ? kneeParameters22(p.special80, x)
                                                               : kneeParameters22(p.specialC0, x);
    Analysis65536 a;
    // One analysis of the pooled histogram serves all tables, so the channels share their cuts and
    // can differ only through their base tables.
    const std::uint16_t code = AnalyzeHistogram65536(ctx.buffers->analysis16.data(), ctx.analysisCount16, k, x,
                                                     ctx.buffers->cumulative.data(), a);
    const bool followsBase = toneClass == 0x11 || toneClass == 0x22;
    for (std::uint32_t t = 0; t < g.tables; ++t) {
        if (method == KneeMethod::Mixed && followsBase)
            MakeBaseKneeCurve(g, t, a, x, k, g.base[t]);
        else if (method == KneeMethod::Mixed || (method == KneeMethod::Special80 && followsBase))
            MakePowerKneeCurve(g, t, a, x, k);
        else
            MakeLinearKneeCurve(g, t, a, x, k);
        ApplyOutputGamma(output, g, t);
    }
    return code;
}

// ---- special types ----

void MakeFixedSpecialCurve(const TableGeometry& g, std::uint8_t toneClass, const STADOutputGamma* output) {
    if (toneClass == 0x11 || toneClass == 0x22) {
        double top = 0, bottom = 0;
        // 65407 is 255 x 256 + 127, the index MakeMixedCurve256 derives from a high cut of 255, so
        // the base ends match those of full-range cuts. No histogram is read here.
        baseEnds(g, 65407, 0, top, bottom);
        for (std::uint32_t t = 0; t < g.tables; ++t) MakeBaseCurve(g, t, top, bottom, g.base[t]);
    } else {
        for (std::uint32_t t = 0; t < g.tables; ++t) MakeLinearCurve(g, t, 255, 0);
    }
    for (std::uint32_t t = 0; t < g.tables; ++t) ApplyOutputGamma(output, g, t);
}

void MakeBaseGammaCurve(const TableGeometry& g, const STADOutputGamma* output) {
    for (std::uint32_t t = 0; t < g.tables; ++t) {
        MakeBaseCurve(g, t, 65535, 0, g.base[t]);
        ApplyOutputGamma(output, g, t);
    }
}

// ---- the text method ----

std::uint16_t AnalyzeTextHistogram(const std::uint32_t* h, std::uint64_t count, const tagSTAD_PARAMS& p,
                                   TextAnalysis& out) {
    const auto N = static_cast<std::int64_t>(count);
    const double F = p.textTail, D = u16Of(p.method[9]), E = u16Of(p.method[10]), S = u16Of(p.method[7]);
    std::int64_t c[256];
    cumulate(h, 256, c);
    int sc = darkCut(c, 256, tailCount(F * (double(N) * E)));
    int hc = brightCut(c, 256, N, tailCount(D * double(N) * F));
    if (hc <= sc + 1) widenAdjacentCuts(sc, hc);

    double q[256], T = 0;
    // Logarithms keep a large paper background from swamping the strokes. A level with one pixel
    // has logarithm 0 and weighs the same as an empty one.
    for (int i = 0; i < 256; ++i) T += q[i] = (h[i] != 0 && i >= sc && i <= hc) ? std::log10(double(h[i])) : 0.0;
    int o = -1, r = 0, m = 0, l = 255;
    double s = 0;
    for (int i = 0; i < 256; ++i) {
        s += q[i];
        if (o < 0 && s >= 0.5 * T) o = i, r = (s == 0.5 * T || i == 0) ? i : i - 1;
        // The smallest nonzero term is log10 2, so half of it separates empty from occupied. m
        // ends on the level just before the first one inside the cuts with two or more pixels, or
        // stays 0 when that is level 0.
        if (s < kLog10Of2Half) m = i;
    }
    if (o < 0) o = r = 255;
    for (int i = 255; i >= 0; --i)
        if (q[i] > kLog10Of2Half) {
            l = i;
            break;
        }

    std::uint16_t code = 0x1000;
    int high = 0;
    bool widened = false;
    // The occupied levels form a single narrow peak. With level 100 alone, m = 99 and l = 100 are
    // widened to 98 and 101, and spanRule256 then extends the high end to 225.
    if (l <= m + 1) {
        l += 1;
        if (l > 255) {
            m = 253, l = 255;
        } else if (--m == -1) {
            // At the dark end there is no room to widen downward, so the range is set straight to
            // 127 levels from 0, and the code reports it like a move by the span rule.
            m = 0, high = 127, code = 0x1008, widened = true;
        }
    }
    if (!widened) {
        high = std::min(l, 255);
        if (high < m)
            m = 0, high = 255;
        else if (spanRule256(m, high))
            code = 0x1008;
    }
    out.low = static_cast<std::uint16_t>(m);
    out.high = static_cast<std::uint16_t>(high);
    out.degenerate = false;
    out.exponent = 1;

    // The middle level between the median pair, weighted by their log counts.
    const double weight = q[r] + q[o];
    if (weight == 0) {
        out.middle = static_cast<std::uint16_t>(o);
        out.degenerate = true;
        return code;
    }
    const int v = clampLevel(truncated((o * q[r] + r * q[o]) / weight + 0.5), 255);
    out.middle = static_cast<std::uint16_t>(v);
    // MakeTextCurve divides by the distances from the middle to both ends, so the middle must lie
    // strictly between them.
    if (!(m < v && v < high)) {
        out.degenerate = true;
        return code;
    }
    const int w = (m + v) / 2, b = (high + v) / 2;
    double S1 = 0, S2 = 0, S3 = 0, S4 = 0;
    for (int i = m; i <= high; ++i) (i <= w ? S1 : i <= v ? S2 : i <= b ? S3 : S4) += q[i];
    const double total = S1 + S2 + S3 + S4;
    if (total == 0) {
        out.degenerate = true;
        return code;
    }
    // The share of log counts in the two outer quarters sets the exponent: a share of 0.25 with S
    // = 50 gives 1 / 0.25^0.5 = 2. The share is at most 1, so the exponent is not below 1; an
    // empty outer share with S above 0 gives infinity, which the clamp turns into the cap.
    const double g = 1 / std::pow((S1 + S4) / total, S / 100);
    out.exponent = std::isnan(g) ? 1 : std::clamp(g, 1 / kExponentCap, kExponentCap);
    return code;
}

std::uint16_t MakeTextCurve(StadContext& ctx, const TableGeometry& g, const STADOutputGamma* output) {
    TextAnalysis a;
    const std::uint16_t code = AnalyzeTextHistogram(ctx.buffers->analysis.data(), ctx.analysisCount, ctx.params, a);
    const double C = ctx.params.method[8];
    // Both forms give 1 at C = 100, so the exponent does not jump there: 50 gives 1.5 and 200
    // gives 0.5.
    const double k = C < 100 ? (200 - C) / 100 : 100 / C;
    const double scale = g.bytesPerEntry == 2 ? 256 : 1, M = g.maximum;
    const double lo = a.low * scale, mid = a.middle * scale, hi = a.high * scale;
    if (a.degenerate || !(lo < mid && mid < hi)) {
        // Nothing to shape: the ramp from the low to the high level (the identity when they meet).
        if (a.high > a.low)
            MakeLinearCurve(g, 0, a.high, a.low);
        else
            MakeLinearRamp(g, 0);
    } else {
        // The height of a straight ramp at the middle level. Both halves of the curve below reach
        // it at mid, so they meet without a step.
        const double o = std::trunc((mid - lo) * M / (hi - lo));
        for (std::uint32_t i = 0; i < g.entries; ++i) {
            const double x = g.level(i);
            double v = M;
            if (x <= lo) {
                v = 0;
            } else if (x < hi) {
                // x is above lo here, so the division is defined. With k = 1 the factor is the
                // same for every level, M / (hi - lo).
                const double contrast = M * std::pow((x - lo) / (hi - lo), k) / (x - lo);
                v = x < mid ? o * std::pow((x - lo) / (mid - lo), a.exponent) * contrast
                            : (M - std::pow((hi - x) / (hi - mid), a.exponent) * (M - o)) * contrast;
            }
            g.put(0, i, entryOf(v, g.maximum));
        }
    }
    ApplyOutputGamma(output, g, 0);
    return code;
}

// ---- the analysis histograms ----

namespace {

// Channel histogram h (bins levels) read through the inverse of base table B at the analysis
// levels v = step x i, added into out.
void addThroughInverse(const std::uint32_t* h, int levels, const std::uint16_t* B, std::uint32_t* out) {
    const double step = levels == 256 ? 257 : 1;
    // Both positions carry over from level to level and only move forward, so the whole pass reads
    // the base table about once. This relies on B never decreasing.
    std::uint32_t lower = 0, runEnd = 0;
    for (int i = 0; i < levels; ++i) {
        const auto v = static_cast<std::uint32_t>(i * step);
        if (v < B[0]) continue;
        while (lower < 65536 && B[lower] < v) ++lower;
        if (lower == 65536) break;  // no entry reaches v: nor any higher level
        double p;
        if (B[lower] == v) {
            runEnd = std::max(runEnd, lower);
            while (runEnd < 65536 && B[runEnd] == v) ++runEnd;
            // On a flat run the inverse is not unique, so its midpoint is used: entries 10 to 13
            // equal to v give 11.5.
            p = (lower + runEnd - 1) / 2.0;
        } else {
            // lower is at least 1 here, because v is not below B[0] and an equal B[0] takes the
            // other branch. With B[9] = 100, B[10] = 104 and v = 101 the position is 9.25.
            p = (lower - 1) + double(v - B[lower - 1]) / double(B[lower] - B[lower - 1]);
        }
        const double at = levels == 256 ? (p + 128.5) / 257 : p + 0.499;
        const int f = std::clamp(static_cast<int>(at), 0, levels - 1);
        const int next = std::min(f + 1, levels - 1);
        const double frac = at - f;
        out[i] += static_cast<std::uint32_t>(h[f] * (1 - frac) + h[next] * frac);
    }
}

}  // namespace

void MakeAnalysisHistogram(StadContext& ctx, const TableGeometry& g, int samples, std::uint8_t toneClass) {
    STADBuffers& b = *ctx.buffers;
    // Both histograms are added to below, so counts from an earlier run have to be cleared first.
    b.analysis.fill(0);
    std::fill(b.analysis16.begin(), b.analysis16.end(), 0);
    const int first = samples == 1 ? 3 : 0, last = samples == 1 ? 3 : 2;
    for (int c = first; c <= last; ++c) {
        const std::uint32_t* h16 = b.value16.data() + std::size_t{65536} * c;
        if (toneClass == 0x11) {
            // A single sample uses histogram slot 3 but base table 0. Tone class 0x22 is not read
            // through the inverse, although its curves follow the base tables.
            const std::uint16_t* base = g.base[samples == 1 ? 0 : c];
            addThroughInverse(b.value[c].data(), 256, base, b.analysis.data());
            addThroughInverse(h16, 65536, base, b.analysis16.data());
        } else {
            for (int i = 0; i < 256; ++i) b.analysis[i] += b.value[c][i];
            for (int j = 0; j < 65536; ++j) b.analysis16[j] += h16[j];
        }
    }
    // The totals are summed from the finished histograms, since interpolation truncates counts and
    // the sum can differ from the number of pixels. The analyses take their cuts from these
    // totals, so this must run before the curves are made.
    ctx.analysisCount = 0;
    ctx.analysisCount16 = 0;
    for (std::uint32_t v : b.analysis) ctx.analysisCount += v;
    for (std::uint32_t v : b.analysis16) ctx.analysisCount16 += v;
}

}  // namespace racs
