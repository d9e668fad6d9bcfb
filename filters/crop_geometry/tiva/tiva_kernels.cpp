#include "filters/crop_geometry/tiva/tiva_kernels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "filters/crop_geometry/tiva/tiva_param.h"

namespace tiva {

namespace {

// The samples of one pixel format: 8-bit values for the window, full samples for mode 2's key
// comparison, and the repair's write.
template <class T, int C>
struct Pixels {
    using Sample = T;
    static constexpr int kChannels = C;
    static constexpr int kBytes = C * static_cast<int>(sizeof(T));
    static std::uint32_t full(const std::uint8_t* p, int ch) {
        if constexpr (sizeof(T) == 1) {
            return p[ch];
        } else {
            std::uint16_t s;
            std::memcpy(&s, p + 2 * ch, 2);
            return s;
        }
    }
    static std::uint8_t value(const std::uint8_t* p, int ch) {
        if constexpr (sizeof(T) == 1)
            return p[ch];
        else
            return static_cast<std::uint8_t>(full(p, ch) >> 8);
    }
    static void put(std::uint8_t* p, int ch, std::uint8_t m) {
        if constexpr (sizeof(T) == 1) {
            p[ch] = m;
        } else {
            const auto s = static_cast<std::uint16_t>(m * 257);
            std::memcpy(p + 2 * ch, &s, 2);
        }
    }
    static void putValue(std::uint8_t* p, int ch, std::uint16_t v) {
        if constexpr (sizeof(T) == 1)
            p[ch] = static_cast<std::uint8_t>(v);
        else
            std::memcpy(p + 2 * ch, &v, 2);
    }
    // A repaired pixel at byte `at` of working line `y` in its second place, if it has one.
    static void putMapped(const Band& b, int y, std::ptrdiff_t at, const std::uint8_t* m) {
        if (std::uint8_t* mapped = b.mapped[y])
            for (int ch = 0; ch < C; ++ch) putValue(mapped + at, ch, b.mappedValue[m[ch]]);
    }
};

// A 256-bin histogram with 16 coarse bins beside it, for quick minimum and maximum queries.
struct Histogram {
    std::uint16_t fine[256];
    std::uint16_t coarse[16];
    void clear() {
        std::memset(fine, 0, sizeof fine);
        std::memset(coarse, 0, sizeof coarse);
    }
    void add(std::uint8_t v) {
        ++fine[v];
        ++coarse[v >> 4];
    }
    void remove(std::uint8_t v) {
        --fine[v];
        --coarse[v >> 4];
    }
    int minimum() const {
        int c = 0;
        while (c < 16 && coarse[c] == 0) ++c;
        if (c == 16) return 256;
        int v = c * 16;
        while (fine[v] == 0) ++v;
        return v;
    }
    int maximum() const {
        int c = 15;
        while (c >= 0 && coarse[c] == 0) --c;
        if (c < 0) return -1;
        int v = c * 16 + 15;
        while (fine[v] == 0) --v;
        return v;
    }
    int countIn(int lo, int hi) const {
        int n = 0;
        for (int v = std::max(lo, 0); v <= std::min(hi, 255); ++v) n += fine[v];
        return n;
    }
    // The value of rank `rank` (1-based) from 0 upwards.
    std::uint8_t rankValue(int rank) const {
        int seen = 0;
        for (int v = 0; v < 256; ++v) {
            seen += fine[v];
            if (seen >= rank) return static_cast<std::uint8_t>(v);
        }
        return 255;
    }
};

// The point lists as byte offsets in the kernel's band.
struct Offsets {
    const std::vector<std::ptrdiff_t>&all, &right, &left, &border;
    explicit Offsets(const Kernel& k) : all(k.allAt), right(k.rightAt), left(k.leftAt), border(k.borderAt) {}
};

// Mode 1 finds a defect as a run of pixels across which the picture does not change: a run along
// the line or the column of at most min(farDistance, trunc(medianRadius)) pixels (the kernel's
// margins before and after it), whose two bounding pixels agree within `medianThreshold` and
// every pixel of which lies beyond both (below or above; findRun says how far). The window's median
// that the run would take rounds the picture's corners and erases its thin parts, and where a
// scratch crosses an outline it is the other side's colour; a picture edge has two different
// sides, so it never bounds a run, and a defect is filled from the two sides of its own run.
//
// A dark run must also be dirt, not a dark part of the picture: a speck or a scratch shadows the
// film, mixing the colour it lies on with the dark of dirt, which passes a little light, so its
// change from the sides, summed over the run, points from their colour towards that dark. A dark detail of the picture
// has a hue of its own (a tree's green tip on a hill, a brown trunk) and points elsewhere, or
// falls in one channel further than dirt could take it. A bright run is light through film that
// lost its dye, or dirt on a negative once the strip is inverted: the light it lets through or
// holds back is white, clipped where the sides are near it, so its change points at white itself
// and closely (a notch of sky between two hills points at the sky's blue), and its brightest pixel,
// or a hairline's two pixels together, goes a good part of the way there in every channel.
constexpr double kDirtDark = 16;          // the 8-bit level of dirt in every channel
constexpr double kDirtAlignment = 0.96;   // the least cosine between the change and the way to that dark
constexpr double kDirtDeepest = 1.3;      // the most of the way to that dark that dirt goes in a channel
constexpr double kDirtReach = 24;         // the least way judged so (fainter sides: as if this far)
constexpr double kClearAlignment = 0.99;  // the least cosine between a bright run's change and the way to white
constexpr double kNearWhite = 8;  // bounds this near white: a channel's share not judged (its way: half as near)
constexpr int kClearShare = 3;    // a bright run's brightest pixel: 1 / kClearShare of the way to white

struct Run {
    int before = 0, after = 0;            // the bounding pixels' distances from the pixel
    int surround = -1;                    // the bounds' dimmer sum (dark runs) or 765 - their brighter sum
    const std::uint8_t* start = nullptr;  // the bounding pixels
    const std::uint8_t* end = nullptr;
    bool bright = false;  // a run brighter than its bounds
};

template <class P>
struct Mode1Pixels {
    static int sum(const std::uint8_t* p) {
        int s = 0;
        for (int ch = 0; ch < P::kChannels; ++ch) s += P::value(p, ch);
        return P::kChannels == 1 ? 3 * s : s;
    }
    static int distance(const std::uint8_t* p, const std::uint8_t* q) {
        const std::uint8_t* diff = absoluteDifferences();
        int s = 0;
        for (int ch = 0; ch < P::kChannels; ++ch) s += diff[P::value(p, ch) * 256 + P::value(q, ch)];
        return P::kChannels == 1 ? 3 * s : s;
    }
    // Whether the run's change from the bounds' mean, summed over its `count` pixels from `first`
    // on, points at the dark of dirt (dark runs) or at white (bright runs): the optics blur each
    // channel by its own amount, which tints a thin line's fringe, but leave its sum in each channel
    // as it was. Bounds as dark as dirt leave nothing to judge.
    static bool aligned(const std::uint8_t* first, std::ptrdiff_t step, int count, const std::uint8_t* a,
                        const std::uint8_t* b, bool dark) {
        if constexpr (P::kChannels == 1) {
            return true;
        } else {
            double dot = 0, changed = 0, colour = 0;
            for (int ch = 0; ch < 3; ++ch) {
                // Twice the bounds' mean and twice the pixels, as distances from black or from white.
                double side = P::value(a, ch) + P::value(b, ch), change = 0;
                if (!dark) side = 510 - side;
                if (!dark && side <= kNearWhite) continue;
                for (int t = 0; t < count; ++t) {
                    const double here = 2.0 * P::value(first + t * step, ch);
                    change += side - (dark ? here : 510 - here);
                }
                const double towards = dark ? std::max(side - 2 * kDirtDark, 0.0) : side;
                dot += change * towards, changed += change * change, colour += towards * towards;
            }
            const double least = dark ? kDirtAlignment : kClearAlignment;
            return colour == 0 || (dot > 0 && dot * dot >= least * least * changed * colour);
        }
    }
    // Whether a dark run's pixel at `p` is no darker than dirt can make it in any channel: dirt
    // passes a little light, so no channel falls much further than the way from the bounds' mean
    // to the dark of dirt. A dark detail of the picture whose one channel is clipped to black while
    // the others keep their hue is not dirt.
    static bool withinDirt(const std::uint8_t* p, const std::uint8_t* a, const std::uint8_t* b) {
        if constexpr (P::kChannels == 1) {
            return true;
        } else {
            for (int ch = 0; ch < 3; ++ch) {
                const double side = (P::value(a, ch) + P::value(b, ch)) / 2.0, way = side - kDirtDark;
                if (way < kDirtReach && side - P::value(p, ch) > kDirtDeepest * kDirtReach) return false;
                if (way >= kDirtReach && side - P::value(p, ch) > kDirtDeepest * way) return false;
            }
            return true;
        }
    }
    // Whether `p` lies at least `threshold` from the bounds' mean, summed over the channels; above
    // bounds near white (a negative's bright sky), the way that is left to white is enough.
    static bool deep(const std::uint8_t* p, const std::uint8_t* a, const std::uint8_t* b, int threshold, bool dark) {
        int s = 0, room = 0;
        for (int ch = 0; ch < P::kChannels; ++ch) {
            s += std::abs(2 * P::value(p, ch) - P::value(a, ch) - P::value(b, ch));
            room += 510 - P::value(a, ch) - P::value(b, ch);
        }
        if (P::kChannels == 1) s *= 3, room *= 3;
        return s >= (dark ? 2 * threshold : std::min(2 * threshold, room));
    }
    // A bright run's pixel, or with `next` two neighbours together, that goes at least kClearShare's
    // part of the way to white in every channel: a hairline that falls between two pixels shares
    // its light between them.
    static bool clear(const std::uint8_t* p, const std::uint8_t* next, const std::uint8_t* a, const std::uint8_t* b) {
        for (int ch = 0; ch < P::kChannels; ++ch) {
            const int side = P::value(a, ch) + P::value(b, ch);
            if (510 - side <= 2 * kNearWhite) continue;
            int excess = 2 * P::value(p, ch) - side;
            if (next) excess += 2 * P::value(next, ch) - side;
            if (kClearShare * excess < 510 - side) return false;
        }
        return true;
    }
};

// The run of at most `widest` pixels through the pixel at `p` along `step` bytes (a line or a
// column, `across` bytes the other way), kept in `best` when it is dirt and its surround is
// brighter (dark runs) or darker (bright runs) than the best so far.
//
// A run is the stretch between the brightest (dark runs) or darkest (bright runs) pair of agreeing
// bounds whose every pixel lies edgeThreshold beyond both. Lens blur spreads dirt into a faint
// fringe, and a fill from bounds inside it would leave it: a run deep enough to count as a defect
// (a pixel medianThreshold from its bounds, summed over the channels) also takes the fringe pixels
// beside it that lie 1 / kFringeShare of edgeThreshold beyond them. Only that widest run is
// judged: a dark detail of the picture is shadowed by its own slopes, and a narrower run bounded
// on them would take it for dirt.
constexpr int kFringeShare = 3;

template <class P>
void findRun(const Lune2ParamRecord& r, const std::uint8_t* p, std::ptrdiff_t step, std::ptrdiff_t across, int widest,
             Run& best) {
    using M = Mode1Pixels<P>;
    const int here = M::sum(p);
    const int edge = r.edgeThreshold, fringe = std::max(edge / kFringeShare, 1);
    // Most pixels lie on the picture with no run through them: neither some pixel on each side
    // is brighter than they are with a pixel edgeThreshold below it, nor the same darker.
    int brightest[2] = {0, 0}, darkest[2] = {765, 765};
    for (int i = 1; i <= widest; ++i)
        for (int side = 0; side < 2; ++side) {
            const int s = M::sum(p + (side ? i : -i) * step);
            brightest[side] = std::max(brightest[side], s), darkest[side] = std::min(darkest[side], s);
        }
    const int roof = std::min(brightest[0], brightest[1]), floor = std::max(darkest[0], darkest[1]);
    const int lowest = std::min({here, darkest[0], darkest[1]}), highest = std::max({here, brightest[0], brightest[1]});
    const bool mayBeDark = here + fringe <= roof && lowest + edge <= roof;
    const bool mayBeBright = here >= floor + fringe && highest >= floor + edge;
    if (!mayBeDark && !mayBeBright) return;
    Run run;
    bool dark = false;
    for (int i = 1; i <= widest; ++i) {
        const std::uint8_t* a = p - i * step;
        for (int j = 1; i + j - 1 <= widest; ++j) {
            const std::uint8_t* b = p + j * step;
            if (M::distance(a, b) > r.medianThreshold) continue;
            const int sa = M::sum(a), sb = M::sum(b), dimmer = std::min(sa, sb), brighter = std::max(sa, sb);
            const bool below = here + fringe <= dimmer;
            if (!below && here < brighter + fringe) continue;
            const int surround = below ? dimmer : 765 - brighter;
            if (surround <= run.surround) continue;
            bool strict = true, faint = true, deep = false;
            for (int t = 1 - i; t < j && faint; ++t) {
                const std::uint8_t* q = p + t * step;
                const int s = M::sum(q);
                strict = strict && (below ? s + edge <= dimmer : s >= brighter + edge);
                faint = below ? s + fringe <= dimmer : s >= brighter + fringe;
                deep = deep || M::deep(q, a, b, r.medianThreshold, below);
            }
            if (strict || (faint && deep)) run = Run{i, j, surround, a, b}, dark = below;
        }
    }
    if (run.surround <= best.surround) return;
    // Dirt, not picture: the run's change points at dirt, and what lies deeper across the run is
    // dirt too. The line of an outline that grazes the picture's pixels is as deep as dirt, with
    // the picture beyond it deeper still and wide; beyond a speck's edge lies its middle, which
    // ends within reach, and beyond a scratch's end its next line, a run of its own.
    const std::uint8_t* first = p - (run.before - 1) * step;
    const int count = run.before + run.after - 1;
    if (!M::aligned(first, step, count, run.start, run.end, dark)) return;
    const std::uint8_t* deepest = first;
    for (int t = 1; t < count; ++t) {
        const std::uint8_t* q = first + t * step;
        if (dark ? M::sum(q) < M::sum(deepest) : M::sum(q) > M::sum(deepest)) deepest = q;
    }
    const int extreme = M::sum(deepest);
    // So is what lies darker beyond it across the run, within reach (a tree's tip above its
    // clipped body).
    if (dark) {
        if (!M::withinDirt(deepest, run.start, run.end)) return;
        for (const std::ptrdiff_t way : {-across, across})
            for (int k = 1; k <= widest && M::sum(deepest + k * way) < extreme; ++k)
                if (!M::withinDirt(deepest + k * way, run.start, run.end)) return;
    }
    const int depth = dark ? std::min(M::sum(run.start), M::sum(run.end)) - extreme
                           : extreme - std::max(M::sum(run.start), M::sum(run.end));
    auto beyond = [&](int s, int level) { return dark ? s < level : s > level; };
    const int deeper = dark ? extreme - depth : extreme + depth;
    for (const std::ptrdiff_t way : {-across, across}) {
        const int level = M::sum(deepest + way);
        if (!beyond(level, deeper)) continue;
        // Its bounds there lie outside the run's depth, on the surround, and it below them.
        const int sa = M::sum(run.start + way), sb = M::sum(run.end + way);
        const bool line = dark ? std::min(sa, sb) > extreme && level + edge <= std::min(sa, sb)
                               : std::max(sa, sb) < extreme && level >= std::max(sa, sb) + edge;
        bool ends = false;
        for (int k = 2; k <= widest && !ends; ++k) ends = !beyond(M::sum(deepest + k * way), deeper);
        if (!line && !ends) return;
    }
    bool clear = dark;
    for (int t = 0; t < count && !clear; ++t) {
        const std::uint8_t* q = first + t * step;
        clear = M::clear(q, nullptr, run.start, run.end) ||
                (count == 2 && t == 0 && M::clear(q, q + step, run.start, run.end));
    }
    // The faint edge of a clear speck: its brightest pixel lies beside one across the run.
    for (const std::ptrdiff_t way : {-across, across})
        clear = clear || M::clear(deepest + way, nullptr, run.start, run.end);
    if (clear) best = run, best.bright = !dark;
}

// A scratch on a negative, once the strip is inverted, is a bright line of the dirt's own colour
// through the film's conversion: near white in every channel but not white itself, so on a tinted
// sky it lifts one channel more than the way to white and may lower one clipped there, and above
// a sky near white it lifts by less than edgeThreshold. What tells it from the picture is its
// shape: thin across and running on over every line within reach, at least on one side (its end),
// where a notch of sky between two hills is short. A pixel lies on such a line when a run of at
// most the reach through it rises over its two bounds in some channel of every pixel; the bounds
// agree and the picture goes on beyond them as it is there (a bright rim beside an outline does
// not); the run's change, summed over it, reaches the line's near-white level in every channel
// within kLineCover times (a light stripe of the picture's own colour does not, nor a line that
// dims a channel); and each line within reach has such a run where the line would have drifted to.
constexpr int kLineRise = 3;        // the least rise in a channel over the bounds ...
constexpr int kLineLeast = 2;       // ... or a third of the way left to white, but at least this
constexpr int kLineNearWhite = 24;  // a line's colour lies this near white in every channel
constexpr double kLineCover = 2;    // the change summed over a run is at least 1 / kLineCover of the way
constexpr int kLineDrift = 4;       // a line moves by at most a pixel, and one more every this many lines

template <class P>
struct LinePixels {
    // Whether `q` rises over the brighter of `a` and `b` in some channel by kLineRise, or by a
    // third of the way to white left there when that is less (at least kLineLeast).
    static bool rises(const std::uint8_t* q, const std::uint8_t* a, const std::uint8_t* b) {
        for (int ch = 0; ch < P::kChannels; ++ch) {
            const int top = std::max(P::value(a, ch), P::value(b, ch));
            if (top < 255 && P::value(q, ch) - top >= std::max(kLineLeast, std::min(kLineRise, (255 - top + 2) / 3)))
                return true;
        }
        return false;
    }
    // Whether the run's change from the bounds' mean, summed over its `count` pixels from `first`
    // on (the blur spreads a line's light but keeps its sum) and taken on at most kLineCover times
    // (the dirt covers at least that part of a pixel), reaches the near-white level of a line in
    // every channel: a light stripe between two dark parts of the picture points at its own colour.
    static bool towardsLight(const std::uint8_t* first, std::ptrdiff_t step, int count, const std::uint8_t* a,
                             const std::uint8_t* b) {
        double lo = 1, hi = kLineCover;
        for (int ch = 0; ch < P::kChannels; ++ch) {
            const double side = (P::value(a, ch) + P::value(b, ch)) / 2.0;
            double change = 0;
            for (int t = 0; t < count; ++t) change += P::value(first + t * step, ch) - side;
            const double gap = (255 - kLineNearWhite) - side;  // from the bounds to the line's level
            if (change > 0)
                lo = std::max(lo, gap / change);
            else if (change < 0)
                hi = std::min(hi, gap / change);
            else if (gap > 0)
                return false;
        }
        return lo <= hi;
    }
    // Whether `q` may lie on a run with bounds nearer than `reach` at all: some channel of it
    // rises over a pixel on each side there (most pixels of the picture have none). Without
    // branches on the values, which grain makes unpredictable.
    static bool mayRise(const std::uint8_t* q, std::ptrdiff_t step, int reach) {
        bool rising = false;
        for (int ch = 0; ch < P::kChannels; ++ch) {
            const int v = P::value(q, ch);
            int before = 255, after = 255;
            for (int i = 1; i < reach; ++i)
                before = std::min(before, int(P::value(q - i * step, ch))),
                after = std::min(after, int(P::value(q + i * step, ch)));
            // At 250 and below, the bounds lie 7 or more short of white: the rise is kLineRise.
            const int least = v - (v > 250 ? kLineLeast : kLineRise);
            rising |= (std::max(before, after) <= least);
        }
        return rising;
    }
    // Whether a run within `widest` pixels of `q` may pass towardsLight at all: its change summed
    // over at most `widest` pixels is no more than that many times the stretch's span in each
    // channel (film grain spans a few levels far from white).
    static bool mayReachLight(const std::uint8_t* q, std::ptrdiff_t step, int widest) {
        for (int ch = 0; ch < P::kChannels; ++ch) {
            int lo = P::value(q, ch), hi = lo;
            for (int i = 1; i < widest; ++i) {
                const int a = P::value(q - i * step, ch), b = P::value(q + i * step, ch);
                lo = std::min({lo, a, b}), hi = std::max({hi, a, b});
            }
            if (hi < 255 - kLineNearWhite && kLineCover * widest * (hi - lo) < 255 - kLineNearWhite - hi) return false;
        }
        return true;
    }
    // The widest run through `q`, at most `widest` pixels and inside `reach` pixels each way of
    // it, every pixel of which rises over its two bounds, which agree within `agree`: its bounds'
    // distances, or false.
    static bool run(const std::uint8_t* q, std::ptrdiff_t step, int widest, int reach, int agree, int& before,
                    int& after) {
        int most = 0;
        for (int i = 1; i < reach; ++i)
            for (int j = 1; j < reach && i + j - 1 <= widest; ++j) {
                if (i + j - 1 <= most) continue;
                const std::uint8_t* a = q - i * step;
                const std::uint8_t* b = q + j * step;
                if (Mode1Pixels<P>::distance(a, b) > agree) continue;
                // The picture goes on beyond the bounds as it is there: a line beside an outline
                // is its rim, not dirt.
                if (2 * Mode1Pixels<P>::distance(a - step, a) > agree ||
                    2 * Mode1Pixels<P>::distance(b + step, b) > agree)
                    continue;
                bool all = true;
                for (int t = 1 - i; t < j && all; ++t) all = rises(q + t * step, a, b);
                if (all) most = i + j - 1, before = i, after = j;
            }
        return most > 0;
    }
};

template <class P>
void findLine(const Lune2ParamRecord& r, const std::uint8_t* p, std::ptrdiff_t step, std::ptrdiff_t across, int widest,
              Run& best) {
    using M = Mode1Pixels<P>;
    using Ln = LinePixels<P>;
    if (!Ln::mayReachLight(p, step, widest)) return;
    int before = 0, after = 0;
    if (!Ln::run(p, step, widest, widest, r.medianThreshold, before, after)) return;
    if (!Ln::towardsLight(p - (before - 1) * step, step, before + after - 1, p - before * step, p + after * step))
        return;
    // Line k across has a run through a pixel where the line would have drifted to.
    auto goesOn = [&](int k) {
        const std::uint8_t* q = p + k * across;
        const int drift = 1 + std::abs(k) / kLineDrift;
        for (int t = std::max(1 - before - drift, 1 - widest); t < std::min(after + drift, widest); ++t) {
            int b0 = 0, a0 = 0;
            if (Ln::mayRise(q + t * step, step, widest - std::abs(t)) &&
                Ln::run(q + t * step, step, widest, widest - std::abs(t), r.medianThreshold, b0, a0))
                return true;
        }
        return false;
    };
    // Every line within reach on one side at least, so that a scratch's end is taken too.
    bool runsOn = false;
    for (const int side : {-1, 1}) {
        int k = 1;
        while (k <= widest && goesOn(side * k)) ++k;
        runsOn = runsOn || k > widest;
    }
    if (!runsOn) return;
    const std::uint8_t* start = p - before * step;
    const std::uint8_t* end = p + after * step;
    const int surround = 765 - std::max(M::sum(start), M::sum(end));
    if (surround > best.surround) best = Run{before, after, surround, start, end, true};
}

// `Mapped`: the band has second places for repairs (a template flag, so that the loops of bands
// without them stay as lean as they were).
template <class P, bool Mapped>
void mode1Line(const Kernel& k, const Band& b, int y, int x0, int x1) {
    const Lune2ParamRecord& r = k.record;
    // Every pixel of a run finds it from where it stands, within the margins before and after it.
    const int widest = std::min(static_cast<int>(r.farDistance), static_cast<int>(std::trunc(r.medianRadius)));
    if (widest < 1) return;
    const std::uint8_t* row = b.lines + static_cast<std::size_t>(y) * b.lineBytes;
    const auto down = static_cast<std::ptrdiff_t>(b.lineBytes);
    std::uint8_t* out = b.destination[y];
    for (int x = x0; x < x1; ++x) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(x) * P::kBytes;
        Run best;
        findRun<P>(r, row + at, P::kBytes, down, widest, best);
        findRun<P>(r, row + at, down, P::kBytes, widest, best);
        if constexpr (P::kChannels == 3) {
            // A line's run takes its fringe, which a run judged by the sum may leave.
            // Most pixels rise over nothing on either side: the first check is made here.
            using Ln = LinePixels<P>;
            Run line;
            if (Ln::mayRise(row + at, P::kBytes, widest)) findLine<P>(r, row + at, P::kBytes, down, widest, line);
            if (Ln::mayRise(row + at, down, widest)) findLine<P>(r, row + at, down, P::kBytes, widest, line);
            if (line.surround >= 0 && (best.surround < 0 || line.before + line.after > best.before + best.after))
                best = line;
        }
        if (best.surround < 0) continue;
        // The fill: from one bound to the other in proportion to the distances, in the samples'
        // full precision. Bright dirt only lifts a channel, except where the bounds lie near
        // white, above its own colour: a channel of a bright run's faint edge that lies below the
        // fill is the picture's own and stays.
        const std::uint32_t span = static_cast<std::uint32_t>(best.before + best.after);
        for (int ch = 0; ch < P::kChannels; ++ch) {
            const std::uint32_t lo = P::full(best.start, ch), hi = P::full(best.end, ch);
            const std::uint32_t fill = (lo * 2 * best.after + hi * 2 * best.before + span) / (2 * span);
            if (best.bright && std::min(P::value(best.start, ch), P::value(best.end, ch)) < 255 - kLineNearWhite &&
                P::full(row + at, ch) <= fill)
                continue;
            if (out) P::putValue(out + at, ch, static_cast<std::uint16_t>(fill));
            if constexpr (Mapped)
                if (std::uint8_t* mapped = b.mapped[y])
                    P::putValue(mapped + at, ch,
                                b.mappedValue16
                                    ? b.mappedValue16[fill]
                                    : b.mappedValue[sizeof(typename P::Sample) == 1 ? fill : (fill + 128) / 257]);
        }
    }
}

template <class P, bool Mapped>
void mode2Line(const Kernel& k, const Offsets& o, const Band& b, int y, int x0, int x1) {
    const Lune2ParamRecord& r = k.record;
    constexpr int kKey = P::kChannels == 3 ? 1 : 0;
    const std::uint8_t* row = b.lines + static_cast<std::size_t>(y) * b.lineBytes;
    const int n = k.window.count();
    Histogram h;
    h.clear();
    int histAt = INT_MIN;
    std::uint32_t previous = P::full(row + static_cast<std::ptrdiff_t>(x0) * P::kBytes, kKey);
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t* px = row + static_cast<std::ptrdiff_t>(x) * P::kBytes;
        const std::uint32_t key = P::full(px, kKey);
        const std::uint32_t before = previous;
        previous = key;
        const int k8 = P::value(px, kKey);
        // The key window at this column.
        if (histAt == x - 1) {
            for (std::ptrdiff_t d : o.left) h.remove(P::value(px - P::kBytes + d, kKey));
            for (std::ptrdiff_t d : o.right) h.add(P::value(px + d, kKey));
        } else {
            h.clear();
            for (std::ptrdiff_t d : o.all) h.add(P::value(px + d, kKey));
        }
        histAt = x;

        bool bright = key > before;
        if (!bright) {
            if (h.minimum() < k8) {
                if (key < before) continue;
                bright = true;  // equal to its left neighbour and not the minimum
            }
        }
        int lo, hi, keptLo, keptHi, share, limit;
        if (!bright) {
            const int top = h.maximum();
            if (top - k8 < r.darkContrast) continue;
            lo = std::max(top - r.darkBand, 0), hi = top;
            keptLo = std::max(top - r.darkRepair, 0), keptHi = top;
            share = k.darkShare, limit = r.darkBand;
        } else {
            if (h.maximum() > k8) continue;
            const int bottom = h.minimum();
            if (k8 - bottom < r.brightContrast) continue;
            lo = bottom, hi = std::min(bottom + r.brightBand - (P::kChannels == 1 ? 1 : 0), 255);
            keptLo = bottom, keptHi = std::min(bottom + r.brightRepair, 255);
            share = k.brightShare, limit = r.brightBand;
        }
        if (h.countIn(lo, hi) < share) continue;
        bool uniform = true;
        int low[2] = {255, 255}, high[2] = {0, 0};
        for (std::ptrdiff_t d : o.border) {
            const int v = P::value(px + d, kKey);
            if (v < lo || v > hi) {
                uniform = false;
                break;
            }
            if constexpr (P::kChannels == 3) {
                for (int i = 0; i < 2; ++i) {
                    const int c = P::value(px + d, 2 * i);
                    low[i] = std::min(low[i], c), high[i] = std::max(high[i], c);
                }
            }
        }
        if (!uniform) continue;
        if constexpr (P::kChannels == 3)
            if (high[0] - low[0] + 1 > limit || high[1] - low[1] + 1 > limit) continue;

        // The repair: the window's medians over every pixel outside the kept band.
        const int rank = (n + 1) / 2;
        std::uint8_t m[P::kChannels];
        m[kKey] = h.rankValue(rank);
        if constexpr (P::kChannels == 3) {
            for (int ch : {0, 2}) {
                Histogram c;
                c.clear();
                for (std::ptrdiff_t d : o.all) ++c.fine[P::value(px + d, ch)];
                m[ch] = c.rankValue(rank);
            }
        }
        for (std::size_t i = 0; i < k.window.all.size(); ++i) {
            const int v = P::value(px + o.all[i], kKey);
            if (v >= keptLo && v <= keptHi) continue;
            const Point& p = k.window.all[i];
            if constexpr (Mapped) P::putMapped(b, y + p.dy, static_cast<std::ptrdiff_t>(x + p.dx) * P::kBytes, m);
            std::uint8_t* out = b.destination[y + p.dy];
            if (!out) continue;
            std::uint8_t* q = out + static_cast<std::ptrdiff_t>(x + p.dx) * P::kBytes;
            for (int ch = 0; ch < P::kChannels; ++ch) P::put(q, ch, m[ch]);
        }
    }
}

template <class P>
void runFormat(const Kernel& k, const Band& b, int y, int x0, int x1) {
    if (b.lineBytes != k.lineBytes) return;
    const Offsets o(k);
    if (b.mapped) {
        if (k.record.mode == 1)
            mode1Line<P, true>(k, b, y, x0, x1);
        else if (k.record.mode == 2)
            mode2Line<P, true>(k, o, b, y, x0, x1);
    } else if (k.record.mode == 1) {
        mode1Line<P, false>(k, b, y, x0, x1);
    } else if (k.record.mode == 2) {
        mode2Line<P, false>(k, o, b, y, x0, x1);
    }
}

}  // namespace

bool formatOf(std::uint16_t bitsPerPixel, Format& format) {
    switch (bitsPerPixel) {
    case 8: format = Format::Gray8; return true;
    case 16: format = Format::Gray16; return true;
    case 24: format = Format::Rgb24; return true;
    case 48: format = Format::Rgb48; return true;
    default: return false;
    }
}

int bytesPerPixel(Format f) {
    switch (f) {
    case Format::Gray8: return 1;
    case Format::Gray16: return 2;
    case Format::Rgb24: return 3;
    case Format::Rgb48: return 6;
    }
    return 0;
}

Window buildWindow(double radius) {
    constexpr int kHalf = 33;
    bool inside[2 * kHalf + 1][2 * kHalf + 1] = {};
    const bool square = !(radius < 1);
    const int t = square ? static_cast<int>(std::min(std::trunc(std::isnan(radius) ? 1.0 : radius), 32.0)) : 1;
    for (int dy = -kHalf; dy <= kHalf; ++dy)
        for (int dx = -kHalf; dx <= kHalf; ++dx)
            inside[dy + kHalf][dx + kHalf] = square ? std::abs(dx) <= t && std::abs(dy) <= t : dx * dx + dy * dy <= 1;
    auto in = [&](int dx, int dy) { return inside[dy + kHalf][dx + kHalf]; };
    Window w;
    w.extent = t;
    for (int dy = -32; dy <= 32; ++dy)
        for (int dx = -32; dx <= 32; ++dx) {
            if (!in(dx, dy)) continue;
            const Point p{dx, dy};
            const bool right = !in(dx + 1, dy), left = !in(dx - 1, dy), top = !in(dx, dy - 1), bottom = !in(dx, dy + 1);
            w.all.push_back(p);
            (right ? w.right : w.noRight).push_back(p);
            if (left) w.left.push_back(p);
            if (right || left || top || bottom) w.border.push_back(p);
        }
    return w;
}

Kernel prepareKernel(const Lune2ParamRecord& record, Format format, std::size_t lineBytes) {
    Kernel k;
    k.format = format;
    k.lineBytes = lineBytes;
    k.record = record;
    k.window = buildWindow(record.mode == 1 ? record.medianRadius : record.spotRadius);
    const int n = k.window.count();
    const int bpp = bytesPerPixel(format);
    auto offsets = [&](const std::vector<Point>& from, std::vector<std::ptrdiff_t>& to) {
        for (const Point& p : from)
            to.push_back(static_cast<std::ptrdiff_t>(p.dy) * static_cast<std::ptrdiff_t>(lineBytes) + p.dx * bpp);
    };
    offsets(k.window.all, k.allAt);
    offsets(k.window.right, k.rightAt);
    offsets(k.window.left, k.leftAt);
    offsets(k.window.border, k.borderAt);
    k.brightShare = record.brightPercent * n / 100;
    k.darkShare = record.darkPercent * n / 100;
    return k;
}

void runLine(const Kernel& kernel, const Band& band, int y, int x0, int x1) noexcept {
    switch (kernel.format) {
    case Format::Gray8: runFormat<Pixels<std::uint8_t, 1>>(kernel, band, y, x0, x1); break;
    case Format::Gray16: runFormat<Pixels<std::uint16_t, 1>>(kernel, band, y, x0, x1); break;
    case Format::Rgb24: runFormat<Pixels<std::uint8_t, 3>>(kernel, band, y, x0, x1); break;
    case Format::Rgb48: runFormat<Pixels<std::uint16_t, 3>>(kernel, band, y, x0, x1); break;
    }
}

const std::uint8_t* absoluteDifferences() {
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(256 * 256);
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j)
                t[static_cast<std::size_t>(i * 256 + j)] = static_cast<std::uint8_t>(std::abs(i - j));
        return t;
    }();
    return table.data();
}

}  // namespace tiva
