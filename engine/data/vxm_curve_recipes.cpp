#include "engine/data/vxm_curve_recipes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_tone_curve.h"

namespace vxm::data {
namespace {

struct TablePlan {
    uint16_t length;
    uint8_t darkEnd, midEnd;
    std::vector<uint8_t> classBounds;
};

const TablePlan kPlans[8] = {{509, 40, 128, {109, 184, 215, 255}},      {509, 40, 128, {109, 184, 215, 255}},
                             {462, 40, 128, {109, 179, 229, 255}},      {243, 10, 60, {99, 199, 255}},
                             {564, 40, 128, {109, 144, 199, 224, 255}}, {509, 40, 128, {109, 184, 215, 255}},
                             {462, 40, 128, {109, 179, 229, 255}},      {272, 30, 90, {109, 199, 255}}};

struct Share {
    uint8_t bound, P;
};

struct Curve {
    uint8_t bound = 101, type = 3, knee = 0;
    double coefficients[6] = {};
    bool telling = false;
};

void Encode(double v, uint8_t* at) {
    int32_t m = 0, e = 0;
    if (v != 0) {
        e = static_cast<int32_t>(std::floor(std::log10(std::fabs(v)))) - 5;
        m = static_cast<int32_t>(std::lround(v / std::pow(10.0, e)));
    }
    const auto raw = static_cast<uint32_t>(m) & 0xFFFFFFu;
    at[0] = static_cast<uint8_t>(raw >> 16), at[1] = static_cast<uint8_t>(raw >> 8), at[2] = static_cast<uint8_t>(raw);
    at[3] = static_cast<uint8_t>(static_cast<int8_t>(e));
}

// The curve an entry gives, through the engine's own evaluation.
bool Evaluate(const Curve& c, uint8_t P, int32_t* t) {
    for (int i = 0; i < 256; ++i) t[i] = 256 * i;
    try {
        if (c.type == 1) {
            PowerCurve(P, t);
        } else if (c.type == 2) {
            KneeCurve(P, c.knee, t);
        } else {
            uint8_t bytes[4];
            DecimalNumber d[6];
            for (int j = 0; j < 6; ++j) {
                Encode(c.coefficients[j], bytes);
                const uint32_t raw =
                    static_cast<uint32_t>(bytes[0]) << 16 | static_cast<uint32_t>(bytes[1]) << 8 | bytes[2];
                d[j] = {static_cast<int32_t>(raw ^ 0x800000u) - 0x800000, static_cast<int8_t>(bytes[3])};
            }
            PolynomialCurve(d, t);
        }
    } catch (const VXMException&) {
        return false;
    }
    return true;
}

// u + a u (1 - u)^2 + b u^3 (1 - u)^2 over u = x / 255, as coefficients of x: a lift of the dark
// and middle tones that keeps both ends.
void LiftPolynomial(double a, double b, double* c) {
    // In u: u + a (u - 2u^2 + u^3) + b (u^3 - 2u^4 + u^5).
    const double inU[6] = {0, 1 + a, -2 * a, a + b, -2 * b, b};
    for (int k = 0; k < 6; ++k) c[k] = 255 * inU[k] / std::pow(255.0, k);
}

// Share entries: two per white-level class (below 60 % and the rest), more lift for the darker
// histograms; the first table begins with its known rows.
std::vector<std::vector<Share>> CurveShareClasses(int32_t index, size_t K) {
    std::vector<std::vector<Share>> classes(K);
    for (size_t k = 0; k < K; ++k) {
        const auto lift = static_cast<uint8_t>(std::max<int>(0, 16 - 4 * static_cast<int>(k)));
        classes[k] = {{60, static_cast<uint8_t>(108 + lift)}, {101, static_cast<uint8_t>(130 + 2 * lift)}};
    }
    if (index == 0) {
        classes[0] = {{101, 100}};
        classes[1] = {{74, 100}, {101, 100}};
        classes[2] = {{40, 100}, {101, 124}};
    }
    return classes;
}

// The counts of each entry kind.
struct CurveCounts {
    long polys = 0, powers = 0, knees = 0;
};

// The curve entries' bytes split into about two thirds polynomials and the rest power and knee
// curves, to fill the table's length exactly.
bool SplitCurveBudget(const TablePlan& plan, size_t K, size_t N2, CurveCounts& n, std::string& error) {
    const long budget = static_cast<long>(plan.length) - 7 - 2 * static_cast<long>(K) - 3 * static_cast<long>(N2);
    n.polys = std::lround(budget * 0.959 / 26.0);
    for (;; --n.polys) {
        const long rest = budget - 26 * n.polys;
        if (n.polys < 0) {
            error = "curve table does not fit its length";
            return false;
        }
        bool found = false;
        for (long p = std::lround(rest / 3.8); p >= 0 && !found; --p)
            if (rest - 2 * p >= 0 && (rest - 2 * p) % 3 == 0) n.powers = p, n.knees = (rest - 2 * p) / 3, found = true;
        if (found) return true;
    }
}

// The first table's first list begins with its two known curves and one to shape.
void TellFirstCurves(std::vector<Curve>& list, CurveCounts& n) {
    Curve first;
    const double told[6] = {0, 0.513523, 0.0262564, -0.000240519, 9.68661e-7, -1.20404e-9};
    std::copy(std::begin(told), std::end(told), first.coefficients);
    first.telling = true;
    first.bound = 1;
    Curve line;
    line.coefficients[0] = -42.5, line.coefficients[1] = 1.417;
    line.telling = true;
    line.bound = 2;
    list = {first, line, Curve{}};
    n.polys -= 3;
}

// Entries to the lists: power curves only where P is not 100 (there the power is undefined),
// knees in turn over every list, polynomials for the rest; each list at least one.
std::vector<std::vector<Curve>> DistributeCurves(int32_t index, const std::vector<Share>& shares, CurveCounts n) {
    const size_t N2 = shares.size();
    std::vector<std::vector<Curve>> lists(N2);
    if (index == 0) TellFirstCurves(lists[0], n);
    std::vector<size_t> powered;
    for (size_t l = 0; l < N2; ++l)
        if (shares[l].P != 100) powered.push_back(l);
    for (long i = 0; i < n.powers; ++i) {
        Curve c;
        c.type = 1;
        lists[powered[static_cast<size_t>(i) % powered.size()]].push_back(c);
    }
    for (long i = 0; i < n.knees; ++i) {
        Curve c;
        c.type = 2;
        lists[(static_cast<size_t>(i) * 3 + 1) % N2].push_back(c);
    }
    for (long i = 0; i < n.polys; ++i) {
        auto smallest = std::min_element(lists.begin() + (index == 0 ? 1 : 0), lists.end(),
                                         [](const auto& a, const auto& b) { return a.size() < b.size(); });
        (*smallest).push_back(Curve{});
    }
    return lists;
}

// Within a list the lift grows with the position, and later share entries (darker histograms)
// lift more.
void ShapeCurves(int32_t index, size_t k, size_t e, std::vector<Curve>& list) {
    const size_t n = list.size();
    size_t shaped = 0;
    for (Curve& c : list) {
        if (c.telling) continue;
        const double position = n > 1 ? static_cast<double>(shaped) / static_cast<double>(n - 1) : 0.5;
        const double lift = std::clamp(0.08 + 0.25 * static_cast<double>(e) + 0.5 * position -
                                           0.04 * static_cast<double>(k) - (index >= 4 ? 0.06 : 0.0),
                                       0.0, 0.9);
        if (c.type == 2)
            c.knee = static_cast<uint8_t>(std::lround(std::clamp(96 - 70 * lift, 24.0, 120.0)));
        else if (c.type == 3)
            LiftPolynomial(0.95 * lift, 0.3 * lift, c.coefficients);
        ++shaped;
    }
}

// Ordered by the lift each gives at level 48, so a higher dark share picks more lift; then the
// bounds in turn, each curve checked to evaluate and to rise.
bool OrderAndBoundCurves(std::vector<Curve>& list, uint8_t P, size_t told, std::string& error) {
    auto liftOf = [&](const Curve& c) {
        int32_t t[256];
        return Evaluate(c, P, t) ? t[48] : 0;
    };
    std::stable_sort(list.begin() + static_cast<std::ptrdiff_t>(told), list.end(),
                     [&](const Curve& a, const Curve& b) { return liftOf(a) < liftOf(b); });
    size_t counted = 0;
    const size_t free = list.size() - told;
    for (Curve& c : list) {
        if (c.telling) continue;
        ++counted;
        c.bound = counted == free ? 101 : static_cast<uint8_t>(3 + counted * 57 / std::max<size_t>(free, 1));
        int32_t t[256];
        if (!Evaluate(c, P, t)) {
            error = "curve entry cannot be evaluated";
            return false;
        }
        for (int i = 1; i < 256; ++i)
            if (t[i] < t[i - 1]) {
                error = "curve entry is not monotone";
                return false;
            }
    }
    return true;
}

void EncodeCurveTable(const TablePlan& plan, const std::vector<std::vector<Share>>& classes,
                      const std::vector<Share>& shares, const std::vector<std::vector<Curve>>& lists,
                      std::vector<uint8_t>& out) {
    out.assign(6, 0);
    out[2] = 10;
    out[3] = plan.darkEnd;
    out[4] = plan.midEnd;
    out[5] = static_cast<uint8_t>(classes.size());
    for (const auto& c : classes) out.push_back(static_cast<uint8_t>(c.size()));
    for (const auto& l : lists) out.push_back(static_cast<uint8_t>(l.size()));
    out.insert(out.end(), plan.classBounds.begin(), plan.classBounds.end());
    for (const Share& s : shares) out.push_back(s.bound), out.push_back(s.P);
    for (const auto& list : lists)
        for (const Curve& c : list) {
            out.push_back(c.bound);
            out.push_back(c.type);
            if (c.type == 2) out.push_back(c.knee);
            if (c.type == 3)
                for (double v : c.coefficients) {
                    uint8_t b[4];
                    Encode(v, b);
                    out.insert(out.end(), b, b + 4);
                }
        }
    out.push_back(0);
}

}  // namespace

bool BuildCurveTable(int32_t index, std::vector<uint8_t>& out, std::string& error) {
    if (index < 0 || index > 7) {
        error = "curve table index must be 0 to 7";
        return false;
    }
    const TablePlan& plan = kPlans[index];
    const size_t K = plan.classBounds.size();

    const std::vector<std::vector<Share>> classes = CurveShareClasses(index, K);
    std::vector<Share> shares;
    for (const auto& c : classes) shares.insert(shares.end(), c.begin(), c.end());

    CurveCounts counts;
    if (!SplitCurveBudget(plan, K, shares.size(), counts, error)) return false;
    std::vector<std::vector<Curve>> lists = DistributeCurves(index, shares, counts);

    for (size_t k = 0, l = 0; k < K; ++k)
        for (size_t e = 0; e < classes[k].size(); ++e, ++l) {
            ShapeCurves(index, k, e, lists[l]);
            if (!OrderAndBoundCurves(lists[l], shares[l].P, l == 0 && index == 0 ? 2 : 0, error)) return false;
        }

    EncodeCurveTable(plan, classes, shares, lists, out);
    if (out.size() != plan.length) {
        error = "curve table came out at " + std::to_string(out.size()) + " bytes";
        return false;
    }
    out[0] = static_cast<uint8_t>(plan.length), out[1] = static_cast<uint8_t>(plan.length >> 8);
    out.back() = static_cast<uint8_t>(std::accumulate(out.begin(), out.end() - 1, 0u) & 0xFF);
    return true;
}

void BuildSkinRefRgb(const double low[3], const double high[3], std::vector<double>& out) {
    for (int k = 0; k < 6; ++k) {
        const double T = 3000 + 1000 * k;
        const double w = (1 / 3000.0 - 1 / T) / (1 / 3000.0 - 1 / 8000.0);
        for (int ch = 0; ch < 3; ++ch)
            out.push_back(k == 0 ? low[ch] : k == 5 ? high[ch] : low[ch] + (high[ch] - low[ch]) * w);
    }
}

bool BuildGainCurve(double at64, double peak, std::vector<double>& out, std::string& error) {
    if (!(at64 * peak > 0) || !(std::fabs(at64) < std::fabs(peak)) || !(std::fabs(peak) <= 0.76)) {
        error = "gaincurve needs at64 and peak of one sign with |at64| < |peak| <= 0.76";
        return false;
    }
    // sin(pi x / 255)^g through the level-64 value: smooth, 0 at both ends, largest mid-way.
    const double base = std::sin(std::numbers::pi * 64 / 255);
    const double g = std::log(at64 / peak) / std::log(base);
    for (int x = 0; x < 256; ++x) {
        const double s = std::sin(std::numbers::pi * x / 255);
        out.push_back(x == 0 || x == 255 ? 0.0 : x == 64 ? at64 : peak * std::pow(s, g));
    }
    return true;
}

}  // namespace vxm::data
