// The tone-curve functions: one source, built into the framework Tonvel_08_4 and into the plug-in
// tonvel_filter. Scratch lives on the stack, in per-call blocks or in per-thread memos, so
// overlapping calls are safe.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "filters/tone_colour/tonvel/tonvel.h"

namespace {

// Channel positions in the records' arrays of four.
constexpr int kMaster = 0;
constexpr int kNeutralByte = 128;
// The exponent the knee outputs are stated for.
constexpr double kKneeGamma = 2.2222;
// maketable_Gamma's work arrays hold one entry per point; a point count is a byte.
constexpr int kMaxPoints = 256;

bool validSize(std::uint32_t n) { return n >= kToneCurveMinSize && n <= kToneCurveMaxSize; }

bool kneeActive(const KunekuneData& knee) { return knee.count >= kKneeMinCount && knee.count <= kKneeMaxCount; }

// A gamma that is not finite and positive counts as 1.0 (no change).
float usableGamma(float g) { return std::isfinite(g) && g > 0.0f ? g : 1.0f; }

// ⌊v⌋ as a table index in 0 .. last: values from settings files may lie outside the table.
std::uint32_t indexOf(double v, std::uint32_t last) {
    if (!(v > 0.0)) return 0;
    if (v >= static_cast<double>(last)) return last;
    return static_cast<std::uint32_t>(v);
}

// ⌊v⌋ (truncated) as an unsigned 32-bit value; NaN and negatives give 0.
std::uint32_t toU32(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

// m × (v ÷ m)^p for p > 0. The ends need no power: 0^p is 0 and 1^p is 1, exactly.
double powerLaw(double v, double m, double p) { return !(v > 0.0) ? 0.0 : v == m ? m : m * std::pow(v / m, p); }

// The power law's last results on this thread, by their input curve. The steps before the user
// curve (a monitor gamma, black, mid and white points) see the same input on every change of what
// follows them, and the powers are most of a table's work; a few slots let the master gamma and the
// points' gamma of one table keep theirs side by side.
class PowerMemo {
public:
    // Replaces curve[0 .. n) with its powers when they were worked out for this very input.
    bool recall(double* curve, std::uint32_t n, double p) {
        for (Slot& s : slots_) {
            if (s.n == n && s.p == p && std::memcmp(s.in.get(), curve, n * sizeof *curve) == 0) {
                std::memcpy(curve, s.out.get(), n * sizeof *curve);
                s.used = ++clock_;
                return true;
            }
        }
        return false;
    }

    // The slot for this input, its input copied; null when there is no memory for it.
    double* keep(const double* curve, std::uint32_t n, double p) {
        Slot* oldest = &slots_[0];
        for (Slot& s : slots_) {
            if (s.used < oldest->used) oldest = &s;
        }
        Slot& s = *oldest;
        if (s.size < n) {
            s.in.reset(new (std::nothrow) double[n]);
            s.out.reset(new (std::nothrow) double[n]);
            s.size = s.in && s.out ? n : 0;
        }
        s.n = 0;  // unusable until its output is stored
        if (s.size < n) return nullptr;
        std::memcpy(s.in.get(), curve, n * sizeof *curve);
        s.n = n;
        s.p = p;
        s.used = ++clock_;
        return s.out.get();
    }

private:
    struct Slot {
        std::uint32_t n = 0, size = 0;
        double p = 0;
        std::uint64_t used = 0;
        std::unique_ptr<double[]> in, out;
    };
    Slot slots_[4];
    std::uint64_t clock_ = 0;
};

// One brightness and contrast pair: contrast first below 128, brightness first above.
void brightnessAndContrast(double* curve, std::uint8_t b, std::uint8_t k, std::uint32_t n) {
    const bool bright = b != kNeutralByte, contrast = k != kNeutralByte;
    if (!bright && !contrast) return;
    if (!bright) {
        MakeContrastCurve(curve, k, n);
    } else if (!contrast) {
        MakeBrightnessCurve(curve, b, n);
    } else if (k < kNeutralByte) {
        MakeContrastCurve(curve, k, n);
        MakeBrightnessCurve(curve, b, n);
    } else {
        MakeBrightnessCurve(curve, b, n);
        MakeContrastCurve(curve, k, n);
    }
}

bool pointsMoved(const ToneCurveParam& p, int c, std::uint32_t n) {
    return p.black[c] != 0 || p.white[c] != n - 1 || p.mid[c] != n / 2;
}

std::uint32_t column(const ToneCurveEntry& e, int c) { return c == 1 ? e.red : c == 2 ? e.green : e.blue; }

bool sameColumns(const ToneCurveEntry* table, std::uint32_t n, int c, int a) {
    for (std::uint32_t i = 0; i < n; ++i)
        if (column(table[i], c) != column(table[i], a)) return false;
    return true;
}

// The working curves of red, green and blue (1 to 3). Channels whose curves are equal share one
// curve, kept by the first of them, and a step's work when their settings for it are equal: the
// result is the same value for value, since every step is a function of the curve and its
// settings alone. The three curves start equal, and the master steps treat them alike. A channel
// gets a curve of its own only when a step parts it from the one it shared; the channels that
// still agree with each other stay together.
class WorkingCurves {
public:
    explicit WorkingCurves(std::uint32_t n) : n_(n), block_(new (std::nothrow) double[3 * std::size_t{n}]) {
        if (!block_) return;
        for (std::uint32_t i = 0; i < n; ++i) block_[i] = i;
    }
    explicit operator bool() const { return block_ != nullptr; }
    const double* operator[](int c) { return curve(keeper_[c]); }

    // Runs apply(curve, c) on each channel c for which active(c) holds; same(c, a) tells whether
    // channel c's step is channel a's.
    template <class Active, class Same, class Apply>
    void step(Active active, Same same, Apply apply) {
        int before[4];
        std::memcpy(before, keeper_, sizeof before);
        bool on[4] = {};
        for (int c = 1; c <= 3; ++c) {
            on[c] = active(c);
            // The first earlier channel that held this curve before the step and takes the same step.
            int a = c;
            for (int d = 1; d < c && a == c; ++d) {
                if (before[d] == before[c] && keeper_[d] == d && on[d] == on[c] && (!on[c] || same(c, d))) a = d;
            }
            keeper_[c] = a;
        }
        // A channel parted from its keeper takes the curve before the keeper's step changes it.
        for (int c = 1; c <= 3; ++c) {
            if (keeper_[c] == c && before[c] != c) std::memcpy(curve(c), curve(before[c]), n_ * sizeof(double));
        }
        for (int c = 1; c <= 3; ++c) {
            if (keeper_[c] == c && on[c]) apply(curve(c), c);
        }
    }

private:
    double* curve(int c) { return block_.get() + static_cast<std::size_t>(c - 1) * n_; }

    std::uint32_t n_;
    std::unique_ptr<double[]> block_;
    int keeper_[4] = {0, 1, 1, 1};  // the channel whose curve each channel's curve is
};

// Step 2 of Calc_Tone_Table_Gamma: the straight line through two points, end to end.
std::int32_t straightLine(std::uint32_t range, const TonePoint* points, std::uint32_t size, std::uint32_t* out) {
    const TonePoint& p0 = points[0];
    const TonePoint& p1 = points[1];
    if (p0.x >= p1.x) return 34;
    if (p1.x >= range) return 32;
    if (p0.y >= range || p1.y >= range) return 33;
    const std::uint64_t s1 = size - 1, r1 = range - 1;
    const auto scale = [&](std::uint32_t v) { return static_cast<std::uint32_t>(s1 * v / r1); };
    const std::uint32_t x0 = scale(p0.x), x1 = scale(p1.x), y0 = scale(p0.y), y1 = scale(p1.y);
    for (std::uint32_t j = 0; j < x0; ++j) out[j] = y0;
    const double dy = static_cast<double>(y1) - static_cast<double>(y0), dx = static_cast<double>(x1 - x0);
    for (std::uint32_t c = 0; c < x1 - x0; ++c) out[x0 + c] = toU32(std::floor(y0 + c * dy / dx));
    for (std::uint32_t j = x1; j < size; ++j) out[j] = y1;
    return 0;
}

// Steps 3 to 5: the natural cubic spline, each point at the start of its block of size / range.
std::int32_t splineCurve(std::uint32_t range, std::uint8_t count, const TonePoint* points, std::uint32_t size,
                         std::uint32_t* out) {
    for (int i = 0; i < count; ++i) {
        if (points[i].x >= range) return 32;
        if (points[i].y >= range) return 33;
        if (i > 0 && points[i].x <= points[i - 1].x) return 34;
    }
    double X[kMaxPoints], Y[kMaxPoints], z[kMaxPoints];
    for (int i = 0; i < count; ++i) {
        X[i] = static_cast<double>(std::uint64_t{size} * points[i].x) / range;
        Y[i] = static_cast<double>(std::uint64_t{size} * points[i].y) / range;
    }
    maketable_Gamma(count, X, Y, z);

    const std::uint32_t first = static_cast<std::uint32_t>(X[0]);
    const std::uint32_t y0 = static_cast<std::uint32_t>(Y[0]);
    for (std::uint32_t j = 0; j <= first; ++j) out[j] = y0;
    std::uint64_t end = static_cast<std::uint64_t>(X[count - 1]) + size / range;
    if (end > size) end = size;
    if (end < first + 1) end = first + 1;
    const double top = static_cast<double>(size - 1);
    for (std::uint32_t j = first + 1; j < end; ++j) {
        const double s = spline_Gamma(count, j, X, Y, z);
        out[j] = !(s > 0.0) ? 0 : s >= top ? size - 1 : static_cast<std::uint32_t>(s);
    }
    for (std::uint64_t j = end; j < size; ++j) out[j] = out[end - 1];
    return 0;
}

}  // namespace

extern "C" {

void MakeToneCurve(const std::uint8_t*, const ToneCurveParam* param, const ToneCurveEntry* curves,
                   ToneCurveEntry* output, KunekuneData* knee) noexcept {
    if (!param || !curves || !output) return;
    const ToneCurveParam& p = *param;
    const std::uint32_t n = p.size;
    if (!validSize(n) || p.order > 1) return;
    KunekuneData inactive{};
    KunekuneData& k = knee ? *knee : inactive;
    const std::uint32_t m = n - 1;

    // 1. Three identity curves, red, green and blue.
    WorkingCurves work(n);
    if (!work) return;
    const auto always = [](int) { return true; };
    const auto alike = [](int, int) { return true; };

    // 2. Gamma, per channel and then the master on all three.
    work.step([&](int c) { return usableGamma(p.gamma[c]) != 1.0f; },
              [&](int c, int a) { return usableGamma(p.gamma[c]) == usableGamma(p.gamma[a]); },
              [&](double* curve, int c) { MakeGammaCurve(curve, usableGamma(p.gamma[c]), n, k); });
    const float master = usableGamma(p.gamma[kMaster]);
    work.step([&](int) { return master != 1.0f; }, alike,
              [&](double* curve, int) { MakeGammaCurve(curve, master, n, k); });

    // 3. Grey balance against the average of the three grey values.
    const std::uint32_t average = (p.gray[1] + p.gray[2] + p.gray[3]) / 3;
    work.step(
        always, [&](int c, int a) { return p.gray[c] == p.gray[a]; },
        [&](double* curve, int c) { AdjustGBToneCurve(curve, p.gray[c], average, n); });

    // 4. Black, mid and white points, per channel and then the master.
    work.step(
        [&](int c) { return pointsMoved(p, c, n); },
        [&](int c, int a) { return p.black[c] == p.black[a] && p.mid[c] == p.mid[a] && p.white[c] == p.white[a]; },
        [&](double* curve, int c) { MakeBlackMidWhiteCurve(curve, p.black[c], p.mid[c], p.white[c], n, k); });
    work.step([&](int) { return pointsMoved(p, kMaster, n); }, alike,
              [&](double* curve, int) {
                  MakeBlackMidWhiteCurve(curve, p.black[kMaster], p.mid[kMaster], p.white[kMaster], n, k);
              });

    // 5. The user curve: the channel's column, then the master column.
    work.step(
        always, [&](int c, int a) { return sameColumns(curves, n, c, a); },
        [&](double* curve, int c) {
            std::uint32_t ToneCurveEntry::*const field = c == 1   ? &ToneCurveEntry::red
                                                         : c == 2 ? &ToneCurveEntry::green
                                                                  : &ToneCurveEntry::blue;
            for (std::uint32_t i = 0; i < n; ++i) {
                const std::uint32_t w = curves[indexOf(curve[i], m)].*field;
                curve[i] = curves[w < m ? w : m].master;
            }
        });

    // 6. Brightness and contrast, per channel and then the master.
    work.step([&](int c) { return p.brightness[c] != kNeutralByte || p.contrast[c] != kNeutralByte; },
              [&](int c, int a) { return p.brightness[c] == p.brightness[a] && p.contrast[c] == p.contrast[a]; },
              [&](double* curve, int c) { brightnessAndContrast(curve, p.brightness[c], p.contrast[c], n); });
    work.step(always, alike,
              [&](double* curve, int) { brightnessAndContrast(curve, p.brightness[kMaster], p.contrast[kMaster], n); });

    // 7. Balance.
    work.step([&](int c) { return p.balance[c] != kNeutralByte; },
              [&](int c, int a) { return p.balance[c] == p.balance[a]; },
              [&](double* curve, int c) { MakeBalanceCurve(curve, p.balance[c], n); });

    // 8. Output, rising or falling, scaled to the output range.
    const double scale = static_cast<double>(p.outputRange) / n;
    const double *red = work[1], *green = work[2], *blue = work[3];
    for (std::uint32_t i = 0; i < n; ++i) {
        ToneCurveEntry& e = output[p.order == 0 ? i : m - i];
        e.red = toU32(scale * red[i]);
        e.green = toU32(scale * green[i]);
        e.blue = toU32(scale * blue[i]);
    }
}

std::int32_t Calc_Tone_Table_Gamma(std::uint32_t range, std::uint8_t count, const TonePoint* points, std::uint32_t size,
                                   std::uint32_t* output) noexcept {
    if (range < 2) return 16;
    if (count < 2 || !points) return 48;
    if (size < 2 || !output) return 64;
    return count == 2 ? straightLine(range, points, size, output) : splineCurve(range, count, points, size, output);
}

void MakeGammaCurve(double* curve, float gamma, std::uint32_t n, KunekuneData& knee) noexcept {
    if (!curve || n < kToneCurveMinSize || !(std::isfinite(gamma) && gamma > 0.0f)) return;
    const double p = 1.0 / static_cast<double>(gamma);
    const double m = n - 1;
    double kneeInput = 0;  // values below it come from the knee spline
    std::unique_ptr<std::uint32_t[]> table;
    if (gamma > 1.0f && kneeActive(knee) && knee.x[knee.count - 2] > 0) {
        const int count = knee.count;
        kneeInput = knee.x[count - 2];
        TonePoint points[kKneeMaxCount];
        for (int i = 0; i < count; ++i) {
            points[i].x = static_cast<std::uint32_t>(knee.x[i]);
            points[i].y = toU32(std::floor(65536.0 * std::pow(knee.y[i] / 65536.0, kKneeGamma / gamma)));
        }
        points[count - 2].y = toU32(std::floor(65536.0 * std::pow(kneeInput / 65536.0, p)));
        table.reset(new (std::nothrow) std::uint32_t[n]());
        if (!table) return;
        Calc_Tone_Table_Gamma(n, static_cast<std::uint8_t>(count), points, n, table.get());
    }
    // The knee's table hangs on the knee block as well, so only plain power laws are kept.
    thread_local PowerMemo memo;
    if (!table && memo.recall(curve, n, p)) return;
    double* kept = table ? nullptr : memo.keep(curve, n, p);
    for (std::uint32_t i = 0; i < n; ++i) {
        const double v = curve[i];
        curve[i] = !table || v >= kneeInput ? powerLaw(v, m, p) : table[indexOf(v, n - 1)];
    }
    if (kept) std::memcpy(kept, curve, n * sizeof *curve);
}

void MakeBlackMidWhiteCurve(double* curve, std::uint32_t black, std::uint32_t mid, std::uint32_t white, std::uint32_t n,
                            KunekuneData& knee) noexcept {
    // Without black < mid < white the stretch divides by zero and the mid gamma is no number.
    if (!curve || n < kToneCurveMinSize || !(black < mid && mid < white)) return;
    const double m = n - 1, b = black, w = white;
    // The stretch is worked out for every entry and chosen after, so that the loop runs on vectors.
    for (std::uint32_t i = 0; i < n; ++i) {
        const double v = curve[i];
        const double stretched = m * (v - b) / (w - b);
        const double below = v < w ? stretched : m;
        curve[i] = v <= b ? 0.0 : below;
    }
    const std::uint32_t product = n * (mid - black);
    const double t = static_cast<double>(product) / (w - b) / n;
    const float g = static_cast<float>(std::log(t) / std::log(0.5));
    MakeGammaCurve(curve, g, n, knee);
}

void AdjustGBToneCurve(double* curve, std::uint32_t gray, std::uint32_t average, std::uint32_t n) noexcept {
    if (!curve || n < kToneCurveMinSize) return;
    const double m = n - 1;
    if (gray == 0) {
        if (average == 0) return;
        curve[0] = average;
        for (std::uint32_t i = 1; i < n; ++i) curve[i] = m;
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const double v = curve[i] * average / gray;
        curve[i] = v < m ? v : m;
    }
}

void MakeBrightnessCurve(double* curve, std::uint8_t value, std::uint32_t n) noexcept {
    if (!curve || n < kToneCurveMinSize) return;
    const double m = n - 1, N = n;
    const double half = n / 2;
    if (value < kNeutralByte) {
        const double b = value, shift = N * (b - 128) / 256;
        for (std::uint32_t i = 0; i < n; ++i) {
            const double v = curve[i];
            const double bent = v * b * b * N / (16384 * N + 256 * v * (b - 128));
            curve[i] = v < half ? bent : v + shift;
        }
        return;
    }
    const double c = 256 - value, shift = N * (c - 128) / 256;
    for (std::uint32_t i = 0; i < n; ++i) {
        const double w = m - curve[i];
        const double bent = w * c * c * N / (16384 * N + 256 * w * (c - 128));
        curve[i] = w < half ? m - bent : m - (w + shift);
    }
}

void MakeContrastCurve(double* curve, std::uint8_t value, std::uint32_t n) noexcept {
    if (!curve || n < kToneCurveMinSize) return;
    const double m = n - 1, N = n, k = value;
    const double half = n / 2;
    if (value < kNeutralByte) {
        for (std::uint32_t i = 0; i < n; ++i) curve[i] = (2 * k * curve[i] + 128 * N - k * N) / 256;
        return;
    }
    const double gain = N * (256 - k) * (256 - k), base = k * k * N, bend = 1024 * (k - 128);
    // Below the middle the curve bends v, above it bends m - v and mirrors the result.
    for (std::uint32_t i = 0; i < n; ++i) {
        const double v = curve[i];
        const bool low = v < half;
        const double u = low ? v : m - v;
        const double bent = u * gain / (base - bend * u);
        curve[i] = low ? bent : m - bent;
    }
}

void MakeBalanceCurve(double* curve, std::uint8_t value, std::uint32_t n) noexcept {
    if (!curve || n < kToneCurveMinSize) return;
    const double m = n - 1, k = value;
    for (std::uint32_t i = 0; i < n; ++i) {
        const double v = curve[i];
        if (value < kNeutralByte) {
            curve[i] = v * (128 + k) / 256;
        } else {
            const double u = 256 * v / (384 - k);
            curve[i] = u < m ? u : m;
        }
    }
}

void MakeBlackWhiteCurve(double* curve, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                         std::uint32_t n) noexcept {
    if (!curve || n < kToneCurveMinSize) return;
    // Doubles hold every product of table values exactly, and any u32 input without overflow.
    const double m = n - 1, A = a, B = b, C = c, D = d;
    // Ends outside the table are clamped into it.
    const auto end = [&](double x) {
        const double e = std::floor((m * C + (D - C) * x) / m);
        return e < 0 ? std::int64_t{0} : e > m ? std::int64_t{n - 1} : static_cast<std::int64_t>(e);
    };
    const std::int64_t lo = end(A), hi = end(B), top = n - 1;
    const double span = (D - C) * (B - A);
    for (std::int64_t k = 0; k <= lo; ++k) curve[k] = 0.0;
    // A zero span is a step from 0 to the top.
    if (span != 0)
        for (std::int64_t k = lo + 1; k <= hi; ++k) curve[k] = m * (k * m + C * A - m * C - A * D) / span;
    for (std::int64_t k = hi + 1; k <= top; ++k) curve[k] = m;
}

void maketable_Gamma(std::uint8_t count, double* X, double* Y, double* z) noexcept {
    if (!X || !Y || !z || count == 0) return;
    const int n = count;
    z[0] = 0.0;
    z[n - 1] = 0.0;
    if (n < 3) return;  // a straight line bends nowhere
    double h[kMaxPoints], d[kMaxPoints];
    for (int i = 0; i < n - 1; ++i) {
        h[i] = X[i + 1] - X[i];
        d[i + 1] = (Y[i + 1] - Y[i]) / h[i];
    }
    z[1] = d[2] - d[1] - h[0] * z[0];
    d[1] = 2 * (X[2] - X[0]);
    for (int i = 1; i <= n - 3; ++i) {
        const double t = h[i] / d[i];
        z[i + 1] = d[i + 2] - d[i + 1] - z[i] * t;
        d[i + 1] = 2 * (X[i + 2] - X[i]) - h[i] * t;
    }
    z[n - 2] = z[n - 2] - h[n - 2] * z[n - 1];
    for (int i = n - 2; i >= 1; --i) z[i] = (z[i] - h[i] * z[i + 1]) / d[i];
}

double spline_Gamma(std::uint8_t count, double t, double* X, double* Y, double* z) noexcept {
    if (!X || !Y || !z || count == 0) return 0.0;
    if (count == 1) return Y[0];
    int i = 0, j = count - 1;
    while (i < j) {
        const int k = (i + j) / 2;
        if (X[k] < t)
            i = k + 1;
        else
            j = k;
    }
    if (i > 0) --i;
    const double h = X[i + 1] - X[i], e = t - X[i];
    return Y[i] + e * (((z[i + 1] - z[i]) * e / h + 3 * z[i]) * e + (Y[i + 1] - Y[i]) / h - (2 * z[i] + z[i + 1]) * h);
}

void TonvelTest(std::uint32_t, KunekuneData& knee) noexcept {
    // Position count - 1 of the record's integers; count sits at 0, so the knee input x[count - 2].
    std::int32_t value = 0;
    if (kneeActive(knee)) {
        std::int32_t words[sizeof(KunekuneData) / sizeof(std::int32_t)];
        std::memcpy(words, &knee, sizeof words);
        value = words[knee.count - 1];
    }
    std::printf("TonvelTest %d\n", value);
    std::fflush(stdout);
}

}  // extern "C"
