#include "ui/module/models/tone_spline.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "ui/module/models/tone_curve_lock.h"

namespace {

constexpr std::int32_t kNoPoint = 9999;  // an h this large is never chosen

}  // namespace

extern "C" void SplineCalc(std::uint8_t* table, const TagPoint* points, int count) noexcept {
    if (!table) return;
    const std::lock_guard<std::mutex> hold(uim::toneCurveMutex());
    CSpline spline;
    spline.CalculateGraph(table, points, count);
}

extern "C" void SplineCalc16(std::uint16_t* table, const TagPoint* points, int count) noexcept {
    if (!table) return;
    const std::lock_guard<std::mutex> hold(uim::toneCurveMutex());
    CSpline spline;
    spline.CalculateGraph16(table, points, count);
}

int CSpline::SortXYTable() noexcept {
    n_ = 0;
    const int count = points_ ? std::clamp(count_, 0, kToneCurveSlots) : 0;
    bool taken[kToneCurveSlots] = {};
    for (int round = 0; round < count; ++round) {
        int best = -1;
        std::int32_t bestH = kNoPoint;
        for (int i = 0; i < count; ++i) {
            if (!taken[i] && points_[i].h < bestH) {
                best = i;
                bestH = points_[i].h;
            }
        }
        if (best < 0) break;
        taken[best] = true;
        if (points_[best].v < 0) continue;
        // The earlier of two equal inputs was taken first; the later one would make an empty interval.
        if (n_ > 0 && x_[n_ - 1] == static_cast<double>(bestH)) continue;
        x_[n_] = bestH;
        y_[n_] = points_[best].v;
        ++n_;
    }
    return n_;
}

void CSpline::scale16() noexcept {
    for (int i = 0; i < n_; ++i) {
        x_[i] = x_[i] + x_[i] * 256;
        y_[i] = y_[i] + y_[i] * 256;
    }
}

void CSpline::MakeSplineTable() noexcept {
    const int n = n_;
    if (n < 3) return;
    double h[kToneCurveSlots] = {};
    for (int i = 0; i + 1 < n; ++i) {
        h[i] = x_[i + 1] - x_[i];
        s_[i] = (y_[i + 1] - y_[i]) / h[i];
    }
    double d[kToneCurveSlots] = {};
    double r[kToneCurveSlots] = {};
    for (int k = 1; k <= n - 2; ++k) {
        d[k] = 2 * (x_[k + 1] - x_[k - 1]);
        r[k] = s_[k] - s_[k - 1];
    }
    for (int k = 2; k <= n - 2; ++k) {
        const double m = h[k - 1] / d[k - 1];
        d[k] -= m * h[k - 1];
        r[k] -= m * r[k - 1];
    }
    c_[0] = c_[n - 1] = 0;
    for (int k = n - 2; k >= 1; --k) c_[k] = (r[k] - h[k] * c_[k + 1]) / d[k];
}

double CSpline::splineAt(double x) const noexcept {
    int lo = 0, hi = n_ - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (x > x_[mid])
            lo = mid + 1;
        else
            hi = mid;
    }
    const int i = lo == 0 ? 0 : lo - 1;
    const double d = x - x_[i];
    const double h = x_[i + 1] - x_[i];
    return y_[i] + d * (d * ((c_[i + 1] - c_[i]) * d / h + 3 * c_[i]) + (s_[i] - (c_[i + 1] + 2 * c_[i]) * h));
}

double CSpline::GetSpline(double x) const noexcept { return std::trunc(splineAt(x)); }

void CSpline::MakeNewtonTable() noexcept {
    double t[kToneCurveSlots] = {};
    for (int i = 0; i < n_; ++i) {
        t[i] = y_[i];
        for (int j = i - 1; j >= 0; --j) t[j] = (t[j + 1] - t[j]) / (x_[i] - x_[j]);
        c_[i] = t[0];
    }
}

double CSpline::newtonAt(double x) const noexcept {
    double p = c_[n_ - 1];
    for (int k = n_ - 2; k >= 0; --k) p = p * (x - x_[k]) + c_[k];
    return p;
}

double CSpline::GetNewton(double x) const noexcept { return std::trunc(newtonAt(x)); }

namespace {

// One entry from the curve's value: truncated toward zero, then clamped to 0 .. limit. Clamping
// the value first and casting it to 32 bits gives the same entry and lets the runs work on vectors.
template <typename Entry>
inline Entry clampedEntry(double v, double limit) noexcept {
    const double c = v < 0 ? 0.0 : (v >= limit + 1 ? limit : v);
    return static_cast<Entry>(static_cast<std::int32_t>(c));
}

}  // namespace

template <typename Entry>
CSpline::Run CSpline::fillEnds(Entry* table, std::int64_t size) const noexcept {
    const auto x0 = static_cast<std::int64_t>(x_[0]);
    const auto xN = static_cast<std::int64_t>(x_[n_ - 1]);
    const auto first = static_cast<Entry>(static_cast<std::int64_t>(y_[0]));
    const auto last = static_cast<Entry>(static_cast<std::int64_t>(y_[n_ - 1]));
    for (std::int64_t i = 0; i < std::min(x0, size); ++i) table[i] = first;
    for (std::int64_t i = std::max<std::int64_t>(xN, 0); i < size; ++i) table[i] = last;
    // Both ends of the curve's run lie in 0 .. size, so the run may count in 32 bits.
    const std::int64_t from = std::max<std::int64_t>(x0, 0), to = std::min(xN, size);
    if (from >= to) return {0, 0};
    return {static_cast<std::int32_t>(from), static_cast<std::int32_t>(to)};
}

// The spline over a run, a stretch of entries per interval: the interval of x is the one
// GetSpline's search picks, (x[i], x[i + 1]], with x[0] itself in the first.
template <typename Entry>
void CSpline::splineRun(Entry* table, Run run, double limit) const noexcept {
    std::int32_t x = run.from;
    for (int i = 0; i + 1 < n_ && x < run.to; ++i) {
        const auto end = static_cast<std::int32_t>(std::clamp<double>(x_[i + 1] + 1, x, run.to));
        // splineAt's terms that stay fixed over the interval, each computed as it computes them.
        const double xi = x_[i], yi = y_[i], h = x_[i + 1] - x_[i];
        const double a = c_[i + 1] - c_[i], b = 3 * c_[i], s = s_[i] - (c_[i + 1] + 2 * c_[i]) * h;
        for (; x < end; ++x) {
            const double d = static_cast<double>(x) - xi;
            table[x] = clampedEntry<Entry>(yi + d * (d * (a * d / h + b) + s), limit);
        }
    }
}

// Newton's polynomial over a run: the line through two points (one point leaves no run).
template <typename Entry>
void CSpline::lineRun(Entry* table, Run run, double limit) const noexcept {
    const double c0 = c_[0], c1 = c_[1], x0 = x_[0];
    for (std::int32_t x = run.from; x < run.to; ++x) {
        table[x] = clampedEntry<Entry>(c1 * (static_cast<double>(x) - x0) + c0, limit);
    }
}

void CSpline::CalcSplineGraph() noexcept { splineRun(table_, fillEnds(table_, 256), 255); }

void CSpline::CalcSplineGraph16() noexcept { splineRun(table16_, fillEnds(table16_, 65536), 65535); }

void CSpline::CalcNewtonGraph() noexcept { lineRun(table_, fillEnds(table_, 256), 255); }

void CSpline::CalcNewtonGraph16() noexcept { lineRun(table16_, fillEnds(table16_, 65536), 65535); }

void CSpline::identity8() noexcept {
    for (int i = 0; i < 256; ++i) table_[i] = static_cast<std::uint8_t>(i);
}

void CSpline::identity16() noexcept {
    for (int i = 0; i < 65536; ++i) table16_[i] = static_cast<std::uint16_t>(i);
}

void CSpline::CalculateGraph(std::uint8_t* table, const TagPoint* points, int count) noexcept {
    table_ = table;
    points_ = points;
    count_ = count;
    if (!table_) return;
    if (SortXYTable() == 0) return identity8();
    if (n_ <= 2) {
        MakeNewtonTable();
        CalcNewtonGraph();
    } else {
        MakeSplineTable();
        CalcSplineGraph();
    }
}

void CSpline::CalculateGraph16(std::uint16_t* table, const TagPoint* points, int count) noexcept {
    table16_ = table;
    points_ = points;
    count_ = count;
    if (!table16_) return;
    if (SortXYTable() == 0) return identity16();
    scale16();
    if (n_ <= 2) {
        MakeNewtonTable();
        CalcNewtonGraph16();
    } else {
        MakeSplineTable();
        CalcSplineGraph16();
    }
}
