/*
 * Turns the text form of the data tables into one binary data file, and prints such a file back in
 * the same text form. ParseSourceFolder hands each source file to ParseSource, which gathers
 * numbers into sections, either listed one by one or computed by a recipe that RunRecipe picks by
 * name. Numbers travel as doubles whatever the section's layout; only WriteDataFile checks them
 * against the layout and encodes them. Failures go up as false plus a message, and ParseSource
 * puts the file name and line number in front of it. DumpDataFile goes the other way, with its
 * remarks behind a # so that ParseSource skips them.
 */
#include "engine/data/vxm_data_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "engine/core/vxm_exception.h"
#include "engine/data/vxm_cascade_recipe.h"
#include "engine/data/vxm_curve_recipes.h"
#include "engine/data/vxm_data.h"
#include "engine/data/vxm_face_recipes.h"
#include "engine/data/vxm_face_tables.h"
#include "engine/data/vxm_scene_recipes.h"

namespace vxm::data {

namespace {

// Matches the exact lower-case name and leaves layout untouched when the name is unknown. These
// names must stay the same as those LayoutName returns, because DumpDataFile writes section lines
// that ParseSource reads through this function.
bool LayoutByName(const std::string& name, uint32_t& layout) {
    static const std::map<std::string, uint32_t> names = {
        {"int32", kLayoutInt32}, {"bytes", kLayoutBytes}, {"double", kLayoutDouble}};
    const auto it = names.find(name);
    if (it == names.end()) return false;
    layout = it->second;
    return true;
}

const char* LayoutName(uint32_t layout) {
    return layout == kLayoutInt32    ? "int32"
           : layout == kLayoutBytes  ? "bytes"
           : layout == kLayoutDouble ? "double"
                                     : "?";
}

// Appends to out without clearing it, and on failure the numbers read before the bad item stay
// there. Empty items are skipped, so "1,,2" gives two numbers and an empty list succeeds with
// none; callers that need a certain count must check the size themselves.
bool ParseNumbers(const std::string& list, char separator, std::vector<double>& out) {
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, separator)) {
        if (item.empty()) continue;
        char* end = nullptr;
        const double v = std::strtod(item.c_str(), &end);
        // strtod stops at the first character it cannot use, so anything left over refuses the
        // item: "12" passes, "12x" does not.
        if (!end || *end != '\0') return false;
        out.push_back(v);
    }
    return true;
}

using Options = std::map<std::string, std::string>;

// No table of the engine comes near this; it keeps a mistyped count from taking all memory.
constexpr double kMaxGenerated = 1 << 24;

// Returns false both for a missing key and for text with something left after the number. A
// missing key leaves v as it was.
bool Number(const Options& o, const std::string& key, double& v) {
    const auto it = o.find(key);
    if (it == o.end()) return false;
    char* end = nullptr;
    v = std::strtod(it->second.c_str(), &end);
    return end && *end == '\0';
}

// A small fixed generator, so a recipe gives the same table on every machine.
struct XorShift {
    // The state must not be zero: shifts and exclusive-ors of zero give zero again, and Next would
    // return nothing else.
    uint64_t s;
    uint64_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
};

// piecewise count=N points=i:v,i:v,...: linear between the points, rounded to the nearest.
bool RecipePiecewise(const Options& o, std::vector<double>& out, std::string& error) {
    double count;
    if (!Number(o, "count", count) || count < 1 || count > kMaxGenerated || !o.count("points")) {
        error = "piecewise needs count (1 to 16777216) and points";
        return false;
    }
    std::vector<std::pair<double, double>> points;
    std::stringstream in(o.at("points"));
    std::string item;
    while (std::getline(in, item, ',')) {
        std::vector<double> pair;
        if (!ParseNumbers(item, ':', pair) || pair.size() != 2) {
            error = "bad point '" + item + "'";
            return false;
        }
        points.emplace_back(pair[0], pair[1]);
    }
    // The pairs are compared by index and then by value, so two points may share an index only if
    // the second value is not lower. Such a pair makes an upward step: with 5:1,5:9 index 5 gives
    // 1 and index 6 already starts from 9.
    if (points.size() < 2 || !std::is_sorted(points.begin(), points.end())) {
        error = "piecewise needs two or more points in index order";
        return false;
    }
    for (int i = 0; i < static_cast<int>(count); ++i) {
        // Finds the segment whose right end is the first one not below i. The search stops at the
        // last segment, so points[k + 1] exists even for an i beyond the last point.
        size_t k = 0;
        while (k + 2 < points.size() && i > points[k + 1].first) ++k;
        const auto [x0, y0] = points[k];
        const auto [x1, y1] = points[k + 1];
        // A segment of zero width would divide by zero, so it takes its left value. It can be
        // chosen when the first two points share an index.
        const double t = x1 == x0 ? 0 : (i - x0) / (x1 - x0);
        // The clamp holds the first value before the first point and the last value after the last
        // one. For points 0:0,10:5 and i = 3, t is 0.3, the value 1.5, and the floor of 2.0 gives
        // 2. Halves round upward, so -2.5 becomes -2.
        out.push_back(std::floor(y0 + (y1 - y0) * std::clamp(t, 0.0, 1.0) + 0.5));
    }
    return true;
}

// offsets count=N range=R distinct=D seed=S prefix=a,b,...: N values in 0..R-1 that begin with
// the prefix and take exactly D distinct values: D values are drawn (the prefix's first), then
// the rest of the table cycles through them in a seeded order.
bool RecipeOffsets(const Options& o, std::vector<double>& out, std::string& error) {
    double count, range, distinct, seed;
    if (!Number(o, "count", count) || !Number(o, "range", range) || !Number(o, "distinct", distinct) ||
        !Number(o, "seed", seed) || distinct < 1 || distinct > range || distinct > count || count > kMaxGenerated ||
        range > kMaxGenerated || seed < 0) {
        error = "offsets needs count and range (up to 16777216), distinct (at most both) and seed";
        return false;
    }
    std::vector<double> prefix;
    if (o.count("prefix") && !ParseNumbers(o.at("prefix"), ',', prefix)) {
        error = "bad prefix";
        return false;
    }
    // Drawn values are whole numbers below the range, and the prefix is held to the same rule, so
    // that its values and the drawn ones count as equal or distinct in the same way.
    for (double v : prefix)
        if (v < 0 || v >= range || v != std::floor(v)) {
            error = "prefix value " + std::to_string(v) + " is not in 0.." +
                    std::to_string(static_cast<int64_t>(range) - 1);
            return false;
        }
    // The multiplication spreads small seeds over all 64 bits, and the added 1 gives seed 0 the
    // state 1 instead of the zero that the generator could not leave. Adding, dropping or
    // reordering calls of Next below changes the tables that existing seeds produce.
    XorShift rng{static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ull + 1};
    std::vector<double> pool;
    std::set<double> seen;
    for (double v : prefix)
        if (seen.insert(v).second) pool.push_back(v);
    // Pool entries before this index already stand in the table through the prefix; those after it
    // still have to be placed. With prefix=4,4 and distinct=3 the pool starts as just 4,
    // fromPrefix is 1, and two more values are drawn.
    const size_t fromPrefix = pool.size();
    // Repeated draws are thrown away, so this loop can end only because distinct is at most range,
    // as checked above.
    while (pool.size() < static_cast<size_t>(distinct)) {
        const double v = static_cast<double>(rng.Next() % static_cast<uint64_t>(range));
        if (seen.insert(v).second) pool.push_back(v);
    }
    // The pool is larger than distinct when the prefix alone holds too many different values; the
    // draw loop then did not run at all.
    if (pool.size() != static_cast<size_t>(distinct) || prefix.size() > static_cast<size_t>(count)) {
        error = "the prefix does not fit the counts";
        return false;
    }
    out.insert(out.end(), prefix.begin(), prefix.end());
    // Every pool value appears at least once, so the table holds exactly `distinct` values.
    std::vector<double> rest(pool.begin() + static_cast<std::ptrdiff_t>(fromPrefix), pool.end());
    while (out.size() + rest.size() < static_cast<size_t>(count)) rest.push_back(pool[rng.Next() % pool.size()]);
    // A Fisher-Yates shuffle from the end: each place swaps with a random place at or before it.
    // Without it the values still owed to the table would stand together right after the prefix.
    // The prefix is not in rest and keeps its place.
    for (size_t i = rest.size(); i > 1; --i) std::swap(rest[i - 1], rest[rng.Next() % i]);
    out.insert(out.end(), rest.begin(), rest.end());
    out.resize(static_cast<size_t>(count));
    return true;
}

// skincolors widen=F ymin=A ymax=B peak=N: counts of the 16-level colour cells inside the skin
// region scaled by F about its centre, with luma between A and B (BuildSkinColors).
bool RecipeSkinColors(const Options& o, std::vector<double>& out, std::string& error) {
    SkinRecipe r;
    double peak = r.peak;
    if (!Number(o, "widen", r.widen) || !Number(o, "ymin", r.yMin) || !Number(o, "ymax", r.yMax) ||
        !Number(o, "peak", peak) || r.widen <= 0 || r.widen > 20 || r.yMin >= r.yMax || peak < 1 || peak > 1e9) {
        error = "skincolors needs widen=F ymin=A ymax=B peak=N";
        return false;
    }
    // The limit of 1e9 checked above keeps this conversion within int32.
    r.peak = static_cast<int32_t>(peak);
    // This option may be left out, in which case the default of SkinRecipe stands; once given, it
    // has to be a number within the limits.
    if (o.count("minchroma") && (!Number(o, "minchroma", r.minChroma) || r.minChroma < 0 || r.minChroma > 100)) {
        error = "skincolors: minchroma=C needs C from 0 to 100";
        return false;
    }
    for (int32_t v : BuildSkinColors(r)) out.push_back(v);
    return true;
}

// faceclassifier seed=S positives=P negatives=N leaf=L alpha=A pool=F mining=R pictures=M gate=G
// early=E loss=Q dark=D: the stored classifier, byte for byte, fitted to facegen's drawn windows
// (BuildFaceClassifier).
bool RecipeFaceClassifier(const Options& o, std::vector<double>& out, std::string& error) {
    ClassifierRecipe r;
    // The whole-number settings are read into doubles first and copied to the recipe only after
    // their ranges are checked. The limits written as !(a && b) also refuse a NaN, which strtod
    // can return and which a plain "less than" test would let through.
    double seed, positives, negatives, leaf, pool, mining, pictures;
    if (!Number(o, "seed", seed) || !Number(o, "positives", positives) || !Number(o, "negatives", negatives) ||
        !Number(o, "leaf", leaf) || !Number(o, "alpha", r.alpha) || !Number(o, "pool", pool) || seed < 0 ||
        positives < 10 || positives > 5000 || negatives < 10 || negatives > 50000 || leaf < 0 || leaf > 383 ||
        !(r.alpha > 0 && r.alpha < 100) || pool < 0 || pool > 10000 || !Number(o, "mining", mining) ||
        !Number(o, "pictures", pictures) || mining < 0 || mining > 5 || pictures < 0 || pictures > 1000 ||
        !Number(o, "gate", r.gate) || !(r.gate >= 0 && r.gate < 0.5) || !Number(o, "early", r.early) ||
        !(r.early >= 0 && r.early < 0.5) || !Number(o, "loss", r.loss) || !(r.loss >= 0 && r.loss < 0.5) ||
        !Number(o, "dark", r.dark) || !(r.dark >= 0 && r.dark <= 1)) {
        error =
            "faceclassifier needs seed=S positives=P negatives=N leaf=L alpha=A pool=F mining=R pictures=M gate=G "
            "early=E loss=Q dark=D";
        return false;
    }
    // Fractions are cut off here, not refused: leaf=2.9 counts as 2.
    r.seed = static_cast<uint64_t>(seed);
    r.positives = static_cast<int32_t>(positives);
    r.negatives = static_cast<int32_t>(negatives);
    r.leafFeatures = static_cast<int32_t>(leaf);
    r.pool = static_cast<int32_t>(pool);
    r.miningRounds = static_cast<int32_t>(mining);
    r.miningPictures = static_cast<int32_t>(pictures);
    const std::unique_ptr<FaceClassifierTable> table = BuildFaceClassifier(r);
    for (uint8_t b : EncodeClassifier(*table)) out.push_back(b);
    return true;
}

// cascade file=PATH stages=N scale=K growth=G sizes=F,... vote=V [raise=R]: the stored classifier, byte for
// byte, from the first N stages of a rectangle-stump cascade's XML file (BuildCascadeClassifier).
bool RecipeCascade(const Options& o, std::vector<double>& out, std::string& error) {
    CascadeRecipe r;
    double stages;
    // ParseNumbers appends, so any default sizes of the recipe have to go first or they would be
    // mixed with the given ones and counted against the limit of four.
    r.sizes.clear();
    if (!o.count("file") || !Number(o, "stages", stages) || stages < 2 || stages > 100 ||
        !Number(o, "scale", r.scale) || !(r.scale > 0 && r.scale < 1000) || !Number(o, "growth", r.growth) ||
        !(r.growth >= 1 && r.growth <= 100) || !Number(o, "vote", r.vote) || !(r.vote >= 0 && r.vote < 1000) ||
        !o.count("sizes") || !ParseNumbers(o.at("sizes"), ',', r.sizes) || r.sizes.empty() || r.sizes.size() > 4 ||
        std::any_of(r.sizes.begin(), r.sizes.end(), [](double v) { return !(v >= 0.5 && v <= 1); }) ||
        (o.count("raise") && (!Number(o, "raise", r.raise) || !(r.raise >= 0 && r.raise <= 0.25)))) {
        error =
            "cascade needs file=PATH stages=N scale=K growth=G sizes=F,... (one to four, 0.5 to 1) vote=V "
            "[raise=R (0 to 0.25)]";
        return false;
    }
    // The earliest stage's votes must stay normal floats.
    if (!(r.scale * std::pow(r.growth, -(stages - 1)) > 1e-30)) {
        // The tested product is the scale divided by the growth once for each stage but one. With
        // scale=1 and stages=20, growth=10 gives 1e-19 and passes, while growth=100 gives 1e-38
        // and is refused.
        error = "cascade: growth " + std::to_string(r.growth) + " over " + std::to_string(static_cast<int>(stages)) +
                " stages leaves the first stages' votes too small for a float";
        return false;
    }
    r.file = o.at("file");
    r.stages = static_cast<int32_t>(stages);
    const std::unique_ptr<FaceClassifierTable> table = BuildCascadeClassifier(r, error);
    // A null table means the build failed. The builder was given error for its message, so nothing
    // is added here.
    if (!table) return false;
    for (uint8_t b : EncodeClassifier(*table)) out.push_back(b);
    return true;
}

// Empty parts are dropped, so a doubled or trailing separator adds no part, and empty text gives
// an empty list.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, separator))
        if (!item.empty()) parts.push_back(item);
    return parts;
}

// "a:b,c:d,..." as integer pairs.
bool IntPairs(const Options& o, const std::string& key, std::vector<std::pair<int32_t, int32_t>>& out) {
    // A missing key and a list without a single pair both count as failure. Pairs read before a
    // bad one stay in out.
    if (!o.count(key)) return false;
    for (const std::string& item : Split(o.at(key), ',')) {
        std::vector<double> pair;
        if (!ParseNumbers(item, ':', pair) || pair.size() != 2 || pair[0] != std::floor(pair[0]) ||
            pair[1] != std::floor(pair[1]) || std::fabs(pair[0]) > 1e6 || std::fabs(pair[1]) > 1e6)
            return false;
        // Both halves are known to be whole and at most a million in size, so the conversion loses
        // nothing: "3:40" becomes the pair 3 and 40.
        out.emplace_back(static_cast<int32_t>(pair[0]), static_cast<int32_t>(pair[1]));
    }
    return !out.empty();
}

// prototypes count=P features=F selectors=id:kind,... classes=c:n,... first=v,... firstclass=C
// archetypes=c:v,v,...|c:v,...  jitter=j,... full=W seed=S: the classifier's set (BuildPrototypeSet).
bool RecipePrototypes(const Options& o, std::vector<double>& out, std::string& error) {
    PrototypeRecipe r;
    double count, features, firstClass, full, seed;
    // Read as doubles and moved to r.first once each value is known to be a whole number from 0 to
    // 100, which fits a byte.
    std::vector<double> first;
    if (!Number(o, "count", count) || !Number(o, "features", features) || !Number(o, "firstclass", firstClass) ||
        !Number(o, "full", full) || !Number(o, "seed", seed) || count < 1 || count > 100000 || features < 1 ||
        features > 64 || full < 1 || seed < 0 || !IntPairs(o, "selectors", r.selectors) ||
        !IntPairs(o, "classes", r.classCounts) || !o.count("first") || !ParseNumbers(o.at("first"), ',', first) ||
        !o.count("jitter") || !ParseNumbers(o.at("jitter"), ',', r.jitter) || !o.count("archetypes")) {
        error = "prototypes needs count features selectors classes first firstclass archetypes jitter full seed";
        return false;
    }
    for (double v : first) {
        if (v < 0 || v > 100 || v != std::floor(v)) {
            error = "prototypes: the first row holds whole numbers 0 to 100";
            return false;
        }
        r.first.push_back(static_cast<uint8_t>(v));
    }
    for (const std::string& a : Split(o.at("archetypes"), '|')) {
        // The text splits at | into archetypes, and each at its first colon into a class and its
        // values: "3:1,2|5:4,4" gives class 3 with 1 and 2, and class 5 with 4 and 4. Exactly one
        // number must stand before the colon.
        const size_t colon = a.find(':');
        std::vector<double> c, v;
        if (colon == std::string::npos || !ParseNumbers(a.substr(0, colon), ',', c) || c.size() != 1 ||
            !ParseNumbers(a.substr(colon + 1), ',', v)) {
            error = "bad archetype '" + a + "'";
            return false;
        }
        r.archetypes.emplace_back(static_cast<int32_t>(c[0]), v);
    }
    r.prototypes = static_cast<int32_t>(count);
    r.features = static_cast<int32_t>(features);
    r.firstClass = static_cast<int32_t>(firstClass);
    r.fullWeights = static_cast<int32_t>(full);
    r.seed = static_cast<uint64_t>(seed);
    RpxPrototypeSet set;
    if (!BuildPrototypeSet(r, set, error)) return false;
    for (int32_t w : EncodePrototypeSet(set)) out.push_back(w);
    return true;
}

// cusp value=chroma|lightness check=hue:v,... tolerance=T: the computed cusps, each checked
// against the known values within the share T.
bool RecipeCusp(const Options& o, std::vector<double>& out, std::string& error) {
    double tolerance;
    std::vector<std::pair<int32_t, int32_t>> unused;
    if (!o.count("value") || (o.at("value") != "chroma" && o.at("value") != "lightness") ||
        !Number(o, "tolerance", tolerance) || !(tolerance > 0 && tolerance < 1)) {
        error = "cusp needs value=chroma|lightness check=hue:v,... tolerance=T";
        return false;
    }
    const bool chroma = o.at("value") == "chroma";
    const std::vector<Cusp> cusps = ComputeCusps();
    if (o.count("check"))
        for (const std::string& item : Split(o.at("check"), ',')) {
            std::vector<double> pair;
            if (!ParseNumbers(item, ':', pair) || pair.size() != 2 || pair[0] < 0 || pair[0] > 360) {
                error = "bad check '" + item + "'";
                return false;
            }
            // The hue is used directly as the index, with any fraction cut off, so ComputeCusps
            // must return at least 361 entries for a check at hue 360 to stay inside the vector.
            const Cusp& c = cusps[static_cast<size_t>(pair[0])];
            const double v = chroma ? c.chroma : c.lightness;
            // The allowed difference is a share of the known value: with tolerance=0.02 a known 50
            // accepts 49 to 51. A known value of 0 accepts only an exact 0. One failed check
            // refuses the whole recipe before anything is added to out.
            if (std::fabs(v - pair[1]) > tolerance * std::fabs(pair[1])) {
                error = "cusp at hue " + item + " computes as " + std::to_string(v);
                return false;
            }
        }
    for (const Cusp& c : cusps) out.push_back(chroma ? c.chroma : c.lightness);
    return true;
}

// references rows=N kind=gray|skin pins=row@K:r/g/b,... zeros=Z seed=S (BuildReferenceTable).
bool RecipeReferences(const Options& o, std::vector<double>& out, std::string& error) {
    ReferenceRecipe r;
    double rows, zeros, seed;
    if (!Number(o, "rows", rows) || !Number(o, "zeros", zeros) || !Number(o, "seed", seed) || seed < 0 ||
        !o.count("kind") || (o.at("kind") != "gray" && o.at("kind") != "skin") || !o.count("pins")) {
        error = "references needs rows kind=gray|skin pins zeros seed";
        return false;
    }
    for (const std::string& item : Split(o.at("pins"), ',')) {
        // A pin such as 12@5000:1/2/3 is cut at the @ and the first colon into row 12, 5000 K and
        // the colour 1, 2, 3. The colon must come after the @, or the length of the middle piece
        // would wrap around.
        const size_t atSign = item.find('@'), colon = item.find(':');
        std::vector<double> row, kelvin, rgb;
        if (atSign == std::string::npos || colon == std::string::npos || colon < atSign ||
            !ParseNumbers(item.substr(0, atSign), ' ', row) || row.size() != 1 ||
            !ParseNumbers(item.substr(atSign + 1, colon - atSign - 1), ' ', kelvin) || kelvin.size() != 1 ||
            !ParseNumbers(item.substr(colon + 1), '/', rgb) || rgb.size() != 3 || std::fabs(row[0]) > 1e6 ||
            std::fabs(kelvin[0]) > 1e6) {
            error = "bad pin '" + item + "'";
            return false;
        }
        r.pins.push_back({static_cast<int32_t>(row[0]), static_cast<int32_t>(kelvin[0]), {rgb[0], rgb[1], rgb[2]}});
    }
    r.rows = static_cast<int32_t>(rows);
    r.skin = o.at("kind") == "skin";
    r.trailingZeros = static_cast<int32_t>(zeros);
    r.seed = static_cast<uint64_t>(seed);
    return BuildReferenceTable(r, out, error);
}

// curvetable index=N: coded curve table N (BuildCurveTable), byte for byte.
bool RecipeCurveTable(const Options& o, std::vector<double>& out, std::string& error) {
    double index;
    // The index must be whole as well as in range, so 2.5 is refused here and not taken as table
    // 2.
    if (!Number(o, "index", index) || index < 0 || index > 7 || index != std::floor(index)) {
        error = "curvetable needs index=0..7";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!BuildCurveTable(static_cast<int32_t>(index), bytes, error)) return false;
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

// skinrefs low=r/g/b high=r/g/b: the skin references at 3000 and 8000 K and the rows between.
bool RecipeSkinRefs(const Options& o, std::vector<double>& out, std::string& error) {
    std::vector<double> low, high;
    if (!o.count("low") || !o.count("high") || !ParseNumbers(o.at("low"), '/', low) ||
        !ParseNumbers(o.at("high"), '/', high) || low.size() != 3 || high.size() != 3) {
        error = "skinrefs needs low=r/g/b high=r/g/b";
        return false;
    }
    // The builder gets bare pointers without lengths, so both lists must be known to hold three
    // numbers before this call.
    BuildSkinRefRgb(low.data(), high.data(), out);
    return true;
}

// gaincurve at64=V peak=P: one of job 17's gain curves (BuildGainCurve).
bool RecipeGainCurve(const Options& o, std::vector<double>& out, std::string& error) {
    double at64, peak;
    if (!Number(o, "at64", at64) || !Number(o, "peak", peak)) {
        error = "gaincurve needs at64=V peak=P";
        return false;
    }
    return BuildGainCurve(at64, peak, out, error);
}

// The names are matched exactly, and they are the words that follow "recipe" in a source file. A
// new recipe can be reached only once it has a branch here. The numbers go into out and are not
// checked against the section's layout until WriteDataFile.
bool RunRecipe(const std::string& name, const Options& o, std::vector<double>& out, std::string& error) {
    if (name == "gaincurve") return RecipeGainCurve(o, out, error);
    if (name == "curvetable") return RecipeCurveTable(o, out, error);
    if (name == "skinrefs") return RecipeSkinRefs(o, out, error);
    if (name == "prototypes") return RecipePrototypes(o, out, error);
    if (name == "cusp") return RecipeCusp(o, out, error);
    if (name == "references") return RecipeReferences(o, out, error);
    if (name == "piecewise") return RecipePiecewise(o, out, error);
    if (name == "offsets") return RecipeOffsets(o, out, error);
    if (name == "skincolors") return RecipeSkinColors(o, out, error);
    if (name == "faceclassifier") return RecipeFaceClassifier(o, out, error);
    if (name == "cascade") return RecipeCascade(o, out, error);
    error = "unknown recipe '" + name + "'";
    return false;
}

// Tells whether a value can be stored without change. Doubles take everything; the other layouts
// need whole numbers in range, so 3.5, 256 as a byte and NaN are refused. NaN fails the first
// comparison because it is not equal even to itself, and infinity fails the range.
bool FitsLayout(uint32_t layout, double v) {
    if (layout == kLayoutDouble) return true;
    if (v != std::floor(v)) return false;
    if (layout == kLayoutBytes) return v >= 0 && v <= 255;
    return v >= -2147483648.0 && v <= 2147483647.0;
}

// Writes the lowest byte first by shifting, so the file is the same whatever the byte order of the
// machine: 0x01020304 gives 04 03 02 01.
void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// Reads the characters from the lowest byte up. Bytes outside the visible ASCII range, the space
// included, show as a question mark, so two different tags can print alike; the result is for
// messages and dumps, not for comparing.
std::string TagName(uint32_t tag) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(tag >> (8 * i));
        s += (c >= 33 && c <= 126) ? c : '?';
    }
    return s;
}

// Reads line by line and adds sections to the end of out, so several files can be gathered into
// one list. On failure the sections read so far remain in out. Each call starts without a current
// section, so values cannot carry on a section from an earlier file.
bool ParseSource(const std::string& text, const std::string& name, std::vector<SourceSection>& out,
                 std::string& error) {
    std::stringstream in(text);
    std::string line;
    int number = 0;
    SourceSection* current = nullptr;
    auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // Everything from the # on is dropped before the words are split, so no value or option, a
        // file path included, can contain that character.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::stringstream words(line);
        std::string keyword;
        if (!(words >> keyword)) continue;
        if (keyword == "section") {
            std::string tag, layout;
            if (!(words >> tag >> layout) || tag.size() != 4)
                return fail("section needs a four-character tag and a layout");
            SourceSection s;
            s.tag = Tag({tag[0], tag[1], tag[2], tag[3], '\0'});
            if (!LayoutByName(layout, s.layout)) return fail("unknown layout '" + layout + "'");
            out.push_back(std::move(s));
            // The pointer is taken anew after each push_back, because a growing vector may move
            // its elements. Nothing else may add to out while current is in use.
            current = &out.back();
            continue;
        }
        if (!current) return fail("values before the first section");
        if (keyword == "values") {
            std::string v;
            while (words >> v) {
                std::vector<double> one;
                // The word comes from a blank-separated read and holds no space, so the separator
                // never applies and the whole word must be one number. "1,2" is refused.
                if (!ParseNumbers(v, ' ', one) || one.size() != 1) return fail("bad value '" + v + "'");
                current->values.push_back(one[0]);
            }
        } else if (keyword == "recipe") {
            std::string recipe, option;
            if (!(words >> recipe)) return fail("recipe needs a name");
            Options o;
            while (words >> option) {
                const size_t eq = option.find('=');
                // The first equals sign divides key and value, and later ones belong to the value.
                // A key given twice keeps its last value. Since options end at blanks, lists such
                // as points=0:0,10:5 must be written without spaces.
                if (eq == std::string::npos) return fail("option '" + option + "' is not key=value");
                o[option.substr(0, eq)] = option.substr(eq + 1);
            }
            std::string why;
            if (!RunRecipe(recipe, o, current->values, why)) return fail(why);
        } else {
            return fail("unknown keyword '" + keyword + "'");
        }
    }
    return true;
}

bool ParseSourceFolder(const std::string& folder, std::vector<SourceSection>& out, std::string& error) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".vxs") files.push_back(entry.path());
    // If the folder cannot be opened, the iterator starts at its end, the loop does nothing, and
    // only ec shows the failure. A readable folder without matching files is no error and adds no
    // sections.
    if (ec) {
        error = folder + ": " + ec.message();
        return false;
    }
    // The directory is walked in no fixed order. Sorting gives the sections, and with them the
    // written file, the same order on every run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in && !in.eof()) {
            error = file.string() + ": cannot be read";
            return false;
        }
        if (!ParseSource(text.str(), file.filename().string(), out, error)) return false;
    }
    return true;
}

// Works in two passes: all values are checked and encoded first, then the header, directory and
// payloads are written. The directory needs the payload lengths and checksums in advance, and out
// is not touched until every check has passed.
bool WriteDataFile(const std::vector<SourceSection>& sections, std::vector<uint8_t>& out, std::string& error) {
    if (sections.size() > kMaxSections) {
        error = "more than " + std::to_string(kMaxSections) + " sections";
        return false;
    }
    std::set<uint32_t> tags;
    std::vector<std::vector<uint8_t>> payloads;
    for (const SourceSection& s : sections) {
        // The set spans all sections, so a tag repeated in another source file is caught too.
        if (!tags.insert(s.tag).second) {
            error = "section " + TagName(s.tag) + " given twice";
            return false;
        }
        std::vector<uint8_t> data;
        for (double v : s.values) {
            if (!FitsLayout(s.layout, v)) {
                error = "section " + TagName(s.tag) + ": value " + std::to_string(v) + " does not fit " +
                        LayoutName(s.layout);
                return false;
            }
            if (s.layout == kLayoutBytes) {
                data.push_back(static_cast<uint8_t>(v));
            } else if (s.layout == kLayoutInt32) {
                // The step through int32 matters for negative values: a negative double has no
                // defined conversion to an unsigned type, while int32 to uint32 wraps, so -1 is
                // stored as FF FF FF FF.
                PutLE32(data, static_cast<uint32_t>(static_cast<int32_t>(v)));
            } else {
                uint64_t bits;
                std::memcpy(&bits, &v, 8);
                // The low half goes first, which makes the eight bytes little-endian as a whole;
                // DumpDataFile joins the halves in the same order.
                PutLE32(data, static_cast<uint32_t>(bits));
                PutLE32(data, static_cast<uint32_t>(bits >> 32));
            }
        }
        payloads.push_back(std::move(data));
    }
    out.clear();
    for (char c : kMagic) out.push_back(static_cast<uint8_t>(c));
    PutLE32(out, kVersion);
    PutLE32(out, static_cast<uint32_t>(sections.size()));
    // The first payload starts right after the directory. The constants must match what is
    // written: the magic and two 32-bit fields for the header, and seven 32-bit fields, 28 bytes,
    // for each entry.
    size_t offset = kHeaderBytes + kEntryBytes * sections.size();
    for (size_t i = 0; i < sections.size(); ++i) {
        const std::vector<uint8_t>& data = payloads[i];
        PutLE32(out, sections[i].tag);
        PutLE32(out, sections[i].layout);
        PutLE32(out, ElementSize(sections[i].layout));
        PutLE32(out, static_cast<uint32_t>(sections[i].values.size()));
        PutLE32(out, static_cast<uint32_t>(offset));
        PutLE32(out, static_cast<uint32_t>(data.size()));
        PutLE32(out, Crc32(data.data(), data.size()));
        // Payloads start at multiples of four, while the length and checksum above cover only the
        // real bytes. A payload of 5 bytes is entered with length 5 and moves the next offset by
        // 8.
        offset += (data.size() + 3) / 4 * 4;
    }
    for (const std::vector<uint8_t>& data : payloads) {
        out.insert(out.end(), data.begin(), data.end());
        // Pads with zeros to match the offsets. This rounds the size of the whole output and the
        // directory rounds each payload, so the two agree only while the first payload starts at a
        // multiple of four.
        out.resize((out.size() + 3) / 4 * 4, 0);
    }
    return true;
}

// A section that fails its check gets a remark and the dump goes on with the next; only an unsound
// header ends it early.
void DumpDataFile(const std::vector<uint8_t>& bytes, std::ostream& out) {
    VXMDataFile file(bytes);
    if (!file.headerIsSound()) {
        out << "# not a data file of version " << kVersion << " (" << bytes.size() << " bytes)\n";
        return;
    }
    out << "# " << file.directory().size() << " sections, " << bytes.size() << " bytes\n";
    for (const DirectoryEntry& e : file.directory()) {
        out << "# " << TagName(e.tag) << ": layout " << e.layout << ", " << e.count << " x " << e.elementSize
            << " bytes at " << e.offset << ", length " << e.length << ", crc " << std::hex << e.crc << std::dec;
        // Known tables are checked as their accessor checks them, the others by size and CRC.
        const SectionRule* known = nullptr;
        for (const SectionRule* rule : kKnownSections)
            if (rule->tag == e.tag) known = rule;
        const SectionRule generic{e.tag, e.layout, e.count, 0, 0, ""};
        std::span<const uint8_t> data;
        // Without an element size the values cannot be told apart, so such an entry is refused
        // before any check of its bytes.
        if (ElementSize(e.layout) == 0) {
            out << ": refused\n";
            continue;
        }
        try {
            data = file.CheckedSection(known ? *known : generic);
        } catch (const VXMException&) {
            out << ": refused\n";
            continue;
        }
        out << (known ? std::string(": ") + known->name : std::string(": not a table of the engine")) << "\n";
        // The rules are compared by address, which works because known points at the rule objects
        // themselves and not at copies.
        if (known == &kWholePrototypes || known == &kCellPrototypes) {
            // Sound as a section, the set may still be refused; the counts tell why.
            try {
                const RpxPrototypeSet& set =
                    known == &kWholePrototypes ? file.WholePrototypes() : file.CellPrototypes();
                out << "# " << set.prototypeCount << " prototypes of " << set.featureCount << " features, classes";
                for (const auto& [c, n] : set.classCounts) out << " " << c << " (" << n << ")";
                out << "\n";
            } catch (const VXMException&) {
                out << "# the prototype set is refused: its counts do not add up\n";
            }
        }
        out << "section " << TagName(e.tag) << " " << LayoutName(e.layout) << "\n";
        const uint32_t size = ElementSize(e.layout);
        for (uint32_t i = 0; i < e.count; ++i) {
            // The index is widened before the multiplication, so the byte position cannot overflow
            // 32 bits in a large section.
            const uint8_t* at = data.data() + static_cast<size_t>(i) * size;
            out << (i % 16 == 0 ? "values" : "") << " ";
            if (e.layout == kLayoutBytes) {
                out << static_cast<int>(*at);
            } else if (e.layout == kLayoutInt32) {
                out << static_cast<int32_t>(ReadLE32(at));
            } else {
                const uint64_t bits = ReadLE32(at) | static_cast<uint64_t>(ReadLE32(at + 4)) << 32;
                double v;
                std::memcpy(&v, &bits, 8);
                // Seventeen significant digits are enough to read back the identical double; 0.1
                // prints as 0.10000000000000001. The separate stream leaves the precision of the
                // caller's stream alone.
                std::ostringstream exact;
                exact.precision(17);
                exact << v;
                out << exact.str();
            }
            // Ends the line after sixteen values and after the last one: 18 values give a line of
            // 16 and a line of 2, and 16 values do not leave an empty line behind.
            if (i % 16 == 15 || i + 1 == e.count) out << "\n";
        }
    }
}

}  // namespace vxm::data
