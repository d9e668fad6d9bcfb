/*
 * Turns small recipes and a seed into the full tables of the scene classifier. Both Build
 * functions check the recipe, fill a local result from a private generator and hand it to the
 * caller at the end, so a refused recipe leaves the caller's table as it was and explains itself
 * in the error string. The order of the random draws is part of the result: moving, adding or
 * dropping one changes the values drawn after it. The cusp computation is plain geometry and takes
 * neither recipe nor seed.
 */
#include "engine/data/vxm_scene_recipes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vxm::data {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The same small generator as the other recipes: one table on every machine.
struct Draw {
    // A state of zero would stay zero, since each step only xors in shifted copies of it. The
    // constants the callers add keep seed 0 away from that.
    uint64_t s;
    uint64_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    double Uniform(double lo, double hi) {
        // The top 53 bits over 2^53 convert to a double without rounding and give a fraction from
        // 0 to just under 1.
        return lo + (hi - lo) * static_cast<double>(Next() >> 11) / 9007199254740992.0;
    }
};

struct Ycc {
    double y, cb, cr;
};
// The engine's BT.601 products (vxm_image.h), unrounded.
Ycc ToYcc(double r, double g, double b) {
    // No 128 is added to cb and cr, and each of their rows sums to zero, so grays land on the
    // origin. ComputeCusps needs that, as its rays start there.
    return {0.299 * r + 0.587 * g + 0.114 * b, -0.1687 * r - 0.3313 * g + 0.5 * b, 0.5 * r - 0.4187 * g - 0.0813 * b};
}

// The column order of the reference table. BuildReferenceTable takes column 2, 5000 K, as its
// base, and a pin must name one of these values.
constexpr int32_t kKelvin[6] = {3000, 4000, 5000, 6000, 7000, 8000};

}  // namespace

bool BuildPrototypeSet(const PrototypeRecipe& r, RpxPrototypeSet& set, std::string& error) {
    const size_t f = static_cast<size_t>(r.features);
    // Summed in 64 bits so that large counts cannot wrap round to a matching total.
    int64_t total = 0;
    for (const auto& [c, n] : r.classCounts) total += n;
    if (r.features < 1 || r.prototypes < 1 || total != r.prototypes || r.selectors.size() != f ||
        r.jitter.size() != f || r.first.size() != f || r.fullWeights < 1 || r.fullWeights > r.prototypes) {
        error = "prototypes: the class counts, selectors, jitter and first row must fit the set's size";
        return false;
    }
    // Holds pointers into the recipe, which outlives this map; the archetypes of a class keep the
    // recipe's order.
    std::map<int32_t, std::vector<const std::vector<double>*>> byClass;
    for (const auto& [c, v] : r.archetypes) {
        if (v.size() != f) {
            error = "prototypes: an archetype of class " + std::to_string(c) + " has the wrong length";
            return false;
        }
        byClass[c].push_back(&v);
    }
    bool firstCounted = false;
    for (const auto& [c, n] : r.classCounts) {
        if (!byClass.count(c) || n < 0) {
            error = "prototypes: class " + std::to_string(c) + " has no archetype";
            return false;
        }
        // The given first row uses up one place of its class. Without a place there, the class
        // would be asked for -1 rows and the set would end up one row too long.
        firstCounted |= c == r.firstClass && n >= 1;
    }
    if (!firstCounted) {
        error = "prototypes: the first row's class has no place";
        return false;
    }
    // The 7 here and the 11 in BuildReferenceTable start the two generators at different states
    // for the same seed.
    Draw rng{r.seed * 0x9E3779B97F4A7C15ull + 7};
    RpxPrototypeSet s;
    s.prototypeCount = r.prototypes;
    s.featureCount = r.features;
    s.classCounts = r.classCounts;
    for (const auto& [id, kind] : r.selectors) {
        s.statId.push_back(id);
        s.kind.push_back(kind);
    }
    s.prototypes = r.first;
    s.classes.push_back(r.firstClass);
    for (const auto& [c, n] : r.classCounts) {
        const auto& types = byClass[c];
        // With counts of 3 for class 1 and 2 for class 2, and a first row of class 1, the rows are
        // the first, two more of class 1, then two of class 2.
        const int32_t made = c == r.firstClass ? n - 1 : n;
        for (int32_t i = 0; i < made; ++i) {
            // The archetypes of a class take turns: with two of them, rows 0, 1, 2 use the first,
            // the second, the first.
            const std::vector<double>& a = *types[static_cast<size_t>(i) % types.size()];
            for (size_t k = 0; k < f; ++k) {
                // A feature without jitter takes no draw, so giving it some shifts the draws of
                // all later values.
                const double v = a[k] + (r.jitter[k] > 0 ? rng.Uniform(-r.jitter[k], r.jitter[k]) : 0);
                s.prototypes.push_back(static_cast<uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 100.0)));
            }
            s.classes.push_back(c);
        }
    }
    // The full weights: the first prototype and a seeded choice of the rest; the others 47 to 99.
    std::vector<int32_t> order;
    // Row 0 is left out of the shuffle, so its weight stays 100.
    for (int32_t i = 1; i < r.prototypes; ++i) order.push_back(i);
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng.Next() % i]);
    s.weights.assign(static_cast<size_t>(r.prototypes), 100);
    // The first fullWeights - 1 shuffled rows keep 100 beside row 0. With 10 prototypes and 4 full
    // weights, entries 3 to 8 of the 9 are lowered.
    for (size_t i = static_cast<size_t>(r.fullWeights - 1); i < order.size(); ++i)
        s.weights[static_cast<size_t>(order[i])] = static_cast<uint8_t>(47 + rng.Next() % 53);
    set = std::move(s);
    return true;
}

std::vector<Cusp> ComputeCusps() {
    // The cube's silhouette in the Cb/Cr plane is the hexagon of its six chromatic corners; the
    // cusp of a hue lies where the hue's ray leaves it, on the cube edge between two corners.
    const double corners[6][3] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}};
    std::vector<Cusp> out;
    for (int32_t h = 0; h <= 360; ++h) {
        const double dx = std::cos(h * kPi / 180), dy = std::sin(h * kPi / 180);
        Cusp best{0, 0};
        for (int32_t k = 0; k < 6; ++k) {
            const double* a = corners[k];
            const double* b = corners[(k + 1) % 6];
            const Ycc ya = ToYcc(a[0], a[1], a[2]), yb = ToYcc(b[0], b[1], b[2]);
            // a + u (b - a) = t d, with 0 <= u <= 1 and t > 0.
            const double ex = yb.cb - ya.cb, ey = yb.cr - ya.cr;
            // Taking the cross product of both sides with d removes t and leaves one equation in
            // u; a determinant near zero means the edge runs parallel to the ray.
            const double det = ex * dy - ey * dx;
            if (std::fabs(det) < 1e-12) continue;
            const double u = (ya.cr * dx - ya.cb * dy) / det;
            // The small slack keeps a ray that passes through a corner from being missed by both
            // edges that meet there.
            if (u < -1e-12 || u > 1 + 1e-12) continue;
            const double px = ya.cb + u * ex, py = ya.cr + u * ey;
            // d has length 1, so the dot product is the distance along the ray; a negative one
            // belongs to the opposite side of the hexagon.
            const double t = px * dx + py * dy;
            if (t <= 0) continue;
            // Y is interpolated with the same u. At 90 degrees the ray leaves the magenta to red
            // edge at u of about 0.66, giving chroma 120.5 and Y 86.
            if (t > best.chroma) best = {t, ya.y + u * (yb.y - ya.y)};
        }
        out.push_back(best);
    }
    return out;
}

bool BuildReferenceTable(const ReferenceRecipe& r, std::vector<double>& out, std::string& error) {
    if (r.rows < 1 || r.rows > 1000 || r.trailingZeros < 0 || r.trailingZeros > 3) {
        error = "references needs rows (1 to 1000) and at most 3 zeros";
        return false;
    }
    auto mired = [](int32_t k) { return 1e6 / k; };
    // Pins by row: (mired, log value) per channel.
    std::map<int32_t, std::vector<std::pair<double, const double*>>> pins;
    // p has to stay a reference: the map stores a pointer to its rgb, which would dangle if p were
    // a copy.
    for (const ReferencePin& p : r.pins) {
        if (p.row < 0 || p.row >= r.rows ||
            std::find(std::begin(kKelvin), std::end(kKelvin), p.kelvin) == std::end(kKelvin)) {
            error = "references: pin of row " + std::to_string(p.row) + " at " + std::to_string(p.kelvin) + " K";
            return false;
        }
        // Zero is refused because the logarithm of each value is taken below; the negated test
        // refuses NaN too.
        for (double v : p.rgb)
            if (!(v > 0 && v <= 255)) {
                error = "references: pin values must lie in 0 to 255";
                return false;
            }
        pins[p.row].emplace_back(mired(p.kelvin), p.rgb);
    }
    std::vector<double> table(static_cast<size_t>(r.rows) * 18, 0);
    auto at = [&](int32_t row, int32_t i, int32_t c) -> double& {
        return table[(static_cast<size_t>(row) * 6 + static_cast<size_t>(i)) * 3 + static_cast<size_t>(c)];
    };
    // A pinned row: each channel's log value runs linearly in mired between its pins and on along
    // the end segments, so the gain between two illuminants is a per-channel factor.
    for (auto& [row, list] : pins) {
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t i = 0; i < 6; ++i) {
                const double m = mired(kKelvin[i]);
                double v;
                // A single pin gives the row one colour under all six illuminants, so it adds a
                // gain of 1 to the mean below.
                if (list.size() == 1) {
                    v = list[0].second[c];
                } else {
                    // Stops at the last segment, so values beyond either end extend the nearest
                    // one. With 200 pinned at 3000 K and 100 at 6000 K, 4000 K lies halfway in
                    // mired (250 between 166.7 and 333.3) and gets 141.4.
                    size_t k = 0;
                    while (k + 2 < list.size() && m > list[k + 1].first) ++k;
                    const double m0 = list[k].first, m1 = list[k + 1].first;
                    const double l0 = std::log(list[k].second[c]), l1 = std::log(list[k + 1].second[c]);
                    v = std::exp(l0 + (l1 - l0) * (m - m0) / (m1 - m0));
                }
                at(row, i, c) = std::clamp(v, 0.0, 255.0);
            }
    }
    if (pins.empty()) {
        error = "references needs at least one pinned row";
        return false;
    }
    // The other rows: a base colour under 5000 K times the pinned rows' mean gains (geometric).
    double gain[6][3];
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t c = 0; c < 3; ++c) {
            double sum = 0;
            // Averaging logarithms gives the geometric mean. Column 2 is divided by itself, so its
            // gain is 1.
            for (const auto& [row, list] : pins) sum += std::log(at(row, i, c) / at(row, 2, c));
            gain[i][c] = std::exp(sum / static_cast<double>(pins.size()));
        }
    Draw rng{r.seed * 0x9E3779B97F4A7C15ull + 11};
    for (int32_t row = 0; row < r.rows; ++row) {
        // The level climbs with the row: of 10 rows, row 0 is centred on 30.75 and row 9 on
        // 224.25, each moved by up to 6.
        const double level = 20 + 215.0 * (row + 0.5) / r.rows + rng.Uniform(-6, 6);
        const double base[3] = {level, r.skin ? level * rng.Uniform(0.62, 0.75) : level,
                                r.skin ? level * rng.Uniform(0.45, 0.62) : level};
        // Skipped only after the row's draws are made, so pinning a row does not change the base
        // colours of the others.
        if (pins.count(row)) continue;
        for (int32_t i = 0; i < 6; ++i)
            for (int32_t c = 0; c < 3; ++c) at(row, i, c) = std::clamp(base[c] * gain[i][c], 0.0, 255.0);
    }
    // Overwrites the table's very last values, which are the 8000 K colour of the last row, even
    // if that row is pinned.
    for (int32_t z = 0; z < r.trailingZeros; ++z) table[table.size() - 1 - static_cast<size_t>(z)] = 0;
    // Appends, so whatever the caller already has in out stays in front.
    out.insert(out.end(), table.begin(), table.end());
    return true;
}

}  // namespace vxm::data
