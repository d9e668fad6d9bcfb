// Generation-1 analysis: the page in linear light, the gain between neighbouring columns and lines,
// the runs where it darkens steadily, the layout of edges and gutter that fits a book best, and the
// ranges and gain tables that follow.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "filters/book_shadow/ruze_generation1.h"

namespace ruze {

// ---- the linear copy and the similarity map ----

bool MakeLinearCopy(const void* pixels, const tagRUZE_IMAGE_INFO& info, const tagRUZE_OPERATIONS2& rect,
                    const InverseTone& inv, LinearImage& out) {
    // The addressing below relies on this test: one or three samples to a pixel, of one or two
    // bytes each. Any other format is refused before the output is sized.
    if ((info.samples != 1 && info.samples != 3) || (info.depth != 8 && info.depth != 16)) return false;
    out.width = static_cast<std::int32_t>(rect.width);
    out.height = static_cast<std::int32_t>(rect.height);
    // The copy holds three bytes per pixel even for a grey image, so the pair differences and the
    // colour test need no grey case of their own.
    out.rgb.resize(std::size_t{rect.width} * rect.height * 3);
    const auto* bytes = static_cast<const std::uint8_t*>(pixels);
    const std::uint32_t S = info.samples;
    for (std::uint32_t y = 0; y < rect.height; ++y) {
        const std::uint8_t* line = bytes + std::size_t{rect.y + y} * info.lineBytes;
        std::uint8_t* o = out.rgb.data() + std::size_t{y} * rect.width * 3;
        for (std::uint32_t x = 0; x < rect.width; ++x) {
            for (std::uint32_t c = 0; c < 3; ++c) {
                // A grey image has its one sample read three times, through the tone curve of
                // channel 0, which gives three equal values in the copy.
                const std::uint32_t ch = S == 1 ? 0 : c;
                const std::size_t at = (std::size_t{rect.x + x} * S + ch);
                std::uint16_t v;
                if (info.depth == 8) {
                    v = linearOf8(inv, inv.channel(ch), line[at]);
                } else {
                    // The sample is copied out bytewise because a line may start at an odd
                    // address. It is taken in the machine's own byte order.
                    std::uint16_t s;
                    std::memcpy(&s, line + 2 * at, 2);
                    v = linearOf16(inv, inv.channel(ch), s);
                }
                // The high byte of the linear value is kept, and zero is raised to 1. A zero would
                // stay zero under any gain, so no search could tell gains apart on it. For example
                // 0x1234 is stored as 18, and 0x00FF as 1.
                const auto high = static_cast<std::uint8_t>(v >> 8);
                o[std::size_t{x} * 3 + c] = high == 0 ? 1 : high;
            }
        }
    }
    return true;
}

namespace {

struct YCC {
    std::int32_t y, cr, cb;
};
// Fixed-point weights with 15 fraction bits. The luminance weights add up to 32768, so white gives
// y = 255, and those of cr and cb add up to 0, so a grey pixel has no chroma. Both chroma values
// lie between -128 and 127.
YCC ycc(const std::uint8_t* p) {
    const std::int32_t R = p[0], G = p[1], B = p[2];
    return {(9798 * R + 19235 * G + 3735 * B) >> 15, (16384 * R - 13720 * G - 2664 * B) >> 15,
            (16384 * B - 5528 * R - 10856 * G) >> 15};
}
// The chroma tolerance shrinks with the brightness of p: the allowed difference is 2 * ct * (y +
// 1) / (y + 256). With ct = 10 that is about 10 at y = 255 but below 1 at y = 0, so two black
// pixels must agree exactly in chroma. Only p's brightness counts, so swapping p and q can change
// the answer.
bool similar(const YCC& p, const YCC& q, std::int32_t lt, std::int32_t ct) {
    return std::abs(p.y - q.y) <= lt && std::abs(p.cr - q.cr) * (p.y + 256) <= (p.y + 1) * ct * 2 &&
           std::abs(p.cb - q.cb) * (p.y + 256) <= (p.y + 1) * ct * 2;
}

}  // namespace

// Marks where neighbouring pixels look like the same paper. Bit 1 says that a pixel resembles the
// one to its right, bit 2 the one below. The pair sums skip unmarked places, so that the edges of
// print and pictures do not pass for shading. The last column has no bit 1 and the last line no
// bit 2.
void MakeSimilarityMap(LinearImage& im, std::uint32_t luminanceTolerance, std::uint32_t chromaTolerance) {
    im.map.assign(std::size_t(im.width) * std::size_t(im.height), 0);
    const auto lt = static_cast<std::int32_t>(luminanceTolerance), ct = static_cast<std::int32_t>(chromaTolerance);
    for (std::int32_t y = 0; y < im.height; ++y)
        for (std::int32_t x = 0; x < im.width; ++x) {
            const YCC p = ycc(im.at(x, y));
            std::uint8_t f = 0;
            if (x + 1 < im.width && similar(p, ycc(im.at(x + 1, y)), lt, ct)) f |= 1;
            if (y + 1 < im.height && similar(p, ycc(im.at(x, y + 1)), lt, ct)) f |= 2;
            im.map[std::size_t(y) * std::size_t(im.width) + std::size_t(x)] = f;
        }
}

// ---- pair differences ----

namespace {

// Gains are in 1/256, so 256 leaves a value as it is. The worst of the three channels counts. A =
// 100 at 256 against B = 80 at 320 gives 25600 - 25600 = 0: B needs a gain of 1.25 to match A.
inline std::int64_t mismatch(const std::uint8_t* A, std::int32_t ga, const std::uint8_t* B, std::int32_t gb) {
    std::int32_t m = 0;
    for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(ga * A[c] - gb * B[c]));
    return m;
}

// True for the places at least margin away from both ends: with n = 100 and margin = 10, for 10 to
// 89. A margin of more than half the length leaves no middle, and the weight then has no effect.
bool middle(std::int32_t i, std::int32_t n, std::int32_t margin) { return i >= margin && i <= n - 1 - margin; }

}  // namespace

// Sums run in 64 bits: with the middle weighted a long page at 200 dpi comes near 2^31.
std::int64_t ColumnPairDifference(const LinearImage& im, std::int32_t a, std::int32_t ga, std::int32_t b,
                                  std::int32_t gb, std::int32_t flag, std::int32_t margin, std::int32_t weight) {
    // The flag column is the lower of the two compared, whichever of them is a, because bit 1 of
    // the map describes a pixel and its right neighbour. A pair with no similar pixels sums to 0
    // at any gain.
    std::int64_t sum = 0;
    for (std::int32_t y = 0; y < im.height; ++y) {
        if (!(im.flags(flag, y) & 1)) continue;
        const std::int64_t m = mismatch(im.at(a, y), ga, im.at(b, y), gb);
        sum += middle(y, im.height, margin) ? m * (1 + weight) : m;
    }
    return sum;
}

// The counterpart for two neighbouring lines: it runs along x and tests bit 2, so flag must be the
// upper line of the pair.
std::int64_t RowPairDifference(const LinearImage& im, std::int32_t a, std::int32_t ga, std::int32_t b, std::int32_t gb,
                               std::int32_t flag, std::int32_t margin, std::int32_t weight) {
    std::int64_t sum = 0;
    for (std::int32_t x = 0; x < im.width; ++x) {
        if (!(im.flags(x, flag) & 2)) continue;
        const std::int64_t m = mismatch(im.at(x, a), ga, im.at(x, b), gb);
        sum += middle(x, im.width, margin) ? m * (1 + weight) : m;
    }
    return sum;
}

// Tells whether raising b's gain by step brings the two columns closer. It adds up both sums in
// one pass, with the same flags and weights as ColumnPairDifference. The answer is 1 only for a
// strictly smaller sum, so a tie, or a pair without similar pixels, counts as no improvement.
int ColumnStepImproves(const LinearImage& im, std::int32_t a, std::int32_t ga, std::int32_t b, std::int32_t gb,
                       std::int32_t flag, std::int32_t step, std::int32_t margin, std::int32_t weight) {
    std::int64_t s1 = 0, s2 = 0;
    for (std::int32_t y = 0; y < im.height; ++y) {
        if (!(im.flags(flag, y) & 1)) continue;
        const std::int64_t m1 = mismatch(im.at(a, y), ga, im.at(b, y), gb);
        const std::int64_t m2 = mismatch(im.at(a, y), ga, im.at(b, y), gb + step);
        const std::int64_t k = middle(y, im.height, margin) ? 1 + weight : 1;
        s1 += m1 * k, s2 += m2 * k;
    }
    return s1 > s2 ? 1 : 0;
}

int RowStepImproves(const LinearImage& im, std::int32_t a, std::int32_t ga, std::int32_t b, std::int32_t gb,
                    std::int32_t flag, std::int32_t step, std::int32_t margin, std::int32_t weight) {
    std::int64_t s1 = 0, s2 = 0;
    for (std::int32_t x = 0; x < im.width; ++x) {
        if (!(im.flags(x, flag) & 2)) continue;
        const std::int64_t m1 = mismatch(im.at(x, a), ga, im.at(x, b), gb);
        const std::int64_t m2 = mismatch(im.at(x, a), ga, im.at(x, b), gb + step);
        const std::int64_t k = middle(x, im.width, margin) ? 1 + weight : 1;
        s1 += m1 * k, s2 += m2 * k;
    }
    return s1 > s2 ? 1 : 0;
}

// ---- gain profiles ----

std::int32_t inverseGain(std::int32_t k) {
    // Turns the gain that matches x to its neighbour into the one that matches the neighbour to x:
    // k = 64 is a factor of 1.25, its reciprocal is 204.8 / 256, and the result is -51. k must be
    // above -256, where the divisor reaches zero.
    const auto v = static_cast<std::int32_t>(65536.0 / (k + 256) - 256);
    // Truncation would turn a small gain into none: k = 1 gives -0.996, hence 0. The sign is kept
    // instead, since the run search sorts entries by sign and would see a break in the run.
    if (v == 0 && k != 0) return k > 0 ? -1 : 1;
    return v;
}

namespace {

// Fills both gains of each entry but searches each neighbouring pair once. A positive gain means
// that the entry is darker than the neighbour it is matched to. The first entry has no previous
// neighbour and the last no next one, so those two fields keep their initial value.
template <class Difference>
void measure(tagSIDE& side, std::int32_t n, Difference pair) {
    side.entries.assign(static_cast<std::size_t>(std::max(n, 0)), RuZEGainEntry{});
    auto& e = side.entries;
    // Pairs that begin at an even index: the upper entry is scaled to match the lower one, which
    // stays at 256.
    for (std::int32_t x = 0; x + 1 < n; x += 2)
        e[std::size_t(x + 1)].toPrevious =
            static_cast<std::int16_t>(searchGain([&](std::int32_t k) { return pair(x, 256, x + 1, 256 + k, x); }));
    // Pairs that begin at an odd index: here the lower entry is scaled to match the upper one. The
    // flag argument is still x, the lower index.
    for (std::int32_t x = 1; x + 1 < n; x += 2)
        e[std::size_t(x)].toNext =
            static_cast<std::int16_t>(searchGain([&](std::int32_t k) { return pair(x + 1, 256, x, 256 + k, x); }));
    // The opposite gain of each pair comes from the reciprocal. These two loops read what the
    // searches above stored, so they have to come after them.
    for (std::int32_t x = 2; x < n; x += 2)
        e[std::size_t(x)].toPrevious = static_cast<std::int16_t>(inverseGain(e[std::size_t(x - 1)].toNext));
    for (std::int32_t x = 1; x < n; x += 2)
        e[std::size_t(x - 1)].toNext = static_cast<std::int16_t>(inverseGain(e[std::size_t(x)].toPrevious));
}

}  // namespace

void MeasureColumnGains(const LinearImage& im, const tagRUZE_PARAMETER& p, tagSIDE& side) {
    side.axis = kAxisColumns;
    const auto margin = static_cast<std::int32_t>(p.centreMargin), weight = static_cast<std::int32_t>(p.centreWeight);
    measure(side, im.width, [&](std::int32_t a, std::int32_t ga, std::int32_t b, std::int32_t gb, std::int32_t f) {
        return ColumnPairDifference(im, a, ga, b, gb, f, margin, weight);
    });
}

// The same measurement down the page: entry y compares line y with its neighbours, and the middle
// is weighted across the width.
void MeasureRowGains(const LinearImage& im, const tagRUZE_PARAMETER& p, tagSIDE& side) {
    side.axis = kAxisLines;
    const auto margin = static_cast<std::int32_t>(p.centreMargin), weight = static_cast<std::int32_t>(p.centreWeight);
    measure(side, im.height, [&](std::int32_t a, std::int32_t ga, std::int32_t b, std::int32_t gb, std::int32_t f) {
        return RowPairDifference(im, a, ga, b, gb, f, margin, weight);
    });
}

// ---- runs and marks ----

namespace {

double factor(std::int32_t k) { return (k + 256) * (1.0 / 256); }
// The classes are single bits, so that a search can ask for zero or negative in one call.
int classOf(std::int32_t k) { return k == 0 ? kClassZero : k > 0 ? kClassPositive : kClassNegative; }

template <class Gain>
bool findClass(const tagSIDE& s, std::int32_t low, std::int32_t high, int direction, int classes, std::int32_t* index,
               Gain gain) {
    const auto n = static_cast<std::int32_t>(s.count());
    // Bounds outside the profile are cut to it, and an empty range finds nothing. *index is
    // written only when an entry is found.
    low = std::max(low, 0), high = std::min(high, n - 1);
    if (direction == 1) {
        for (std::int32_t i = low; i <= high; ++i)
            if (classOf(gain(s.entries[std::size_t(i)])) & classes) return *index = i, true;
    } else if (direction == -1) {
        for (std::int32_t i = high; i >= low; --i)
            if (classOf(gain(s.entries[std::size_t(i)])) & classes) return *index = i, true;
    }
    return false;
}

std::int32_t previousOf(const RuZEGainEntry& e) { return e.toPrevious; }
std::int32_t nextOf(const RuZEGainEntry& e) { return e.toNext; }

// The running product over from..to (either direction) of a gain.
template <class Gain>
void product(const tagSIDE& s, std::int32_t from, std::int32_t to, Gain gain, Run& r) {
    // The extremes are those of the running product, not of single gains. The start values 0 and
    // 100 lie outside the usual products, so that the first step replaces them.
    r.product = 1, r.maximum = 0, r.minimum = 100;
    const std::int32_t step = from <= to ? 1 : -1;
    for (std::int32_t i = from;; i += step) {
        r.product *= factor(gain(s.entries[std::size_t(i)]));
        r.maximum = std::max(r.maximum, r.product);
        r.minimum = std::min(r.minimum, r.product);
        // The end is tested after the step, so both ends are included, from may lie above to, and
        // a range of one entry is handled once.
        if (i == to) break;
    }
}

// The span test of a merge: negative gains count double, zero gains as -1.
template <class Gain>
double penalisedMinimum(const tagSIDE& s, std::int32_t from, std::int32_t to, Gain gain) {
    // A stricter reading of the span than product() gives: a gain of -20 acts as -40, and a flat
    // entry costs a factor of 255/256. A long flat or brightening stretch therefore pulls the
    // minimum down and keeps two runs apart.
    double running = 1, minimum = 100;
    const std::int32_t step = from <= to ? 1 : -1;
    for (std::int32_t i = from;; i += step) {
        std::int32_t k = gain(s.entries[std::size_t(i)]);
        if (k < 0)
            k *= 2;
        else if (k == 0)
            k = -1;
        running *= factor(k);
        minimum = std::min(minimum, running);
        if (i == to) break;
    }
    return minimum;
}

}  // namespace

bool FindGainClassPrevious(const tagSIDE& s, std::int32_t low, std::int32_t high, int direction, int classes,
                           std::int32_t* index) {
    return findClass(s, low, high, direction, classes, index, previousOf);
}
bool FindGainClassNext(const tagSIDE& s, std::int32_t low, std::int32_t high, int direction, int classes,
                       std::int32_t* index) {
    return findClass(s, low, high, direction, classes, index, nextOf);
}

// Finds the first unbroken stretch of positive gains at or after low. With toPrevious 0, 0, 10,
// 20, 0 the run is 2 to 3 and its product 266/256 * 276/256, about 1.12: entry 3 is that much
// darker than entry 1, the last one before the run.
bool FindFallingRun(const tagSIDE& s, std::int32_t low, std::int32_t high, Run& run) {
    std::int32_t start = 0, stop = 0;
    if (low > high || !FindGainClassPrevious(s, low, high, 1, kClassPositive, &start)) return false;
    run.start = start;
    // Without a zero or negative gain up to high, the run reaches to high, cut to the last entry.
    run.end = FindGainClassPrevious(s, start + 1, high, 1, kClassZero | kClassNegative, &stop)
                  ? stop - 1
                  : std::min(high, std::int32_t(s.count()) - 1);
    product(s, run.start, run.end, previousOf, run);
    return true;
}

// The mirror image, searched from high downward over the gains to the next entry: a positive one
// means that the page gets lighter with the index. start is still the lower index, but the product
// is built from end down to start, towards the dark side.
bool FindRisingRun(const tagSIDE& s, std::int32_t low, std::int32_t high, Run& run) {
    std::int32_t end = 0, stop = 0;
    if (low > high || !FindGainClassNext(s, low, high, -1, kClassPositive, &end)) return false;
    run.end = end;
    run.start =
        FindGainClassNext(s, low, end - 1, -1, kClassZero | kClassNegative, &stop) ? stop + 1 : std::max(low, 0);
    product(s, run.end, run.start, nextOf, run);
    return true;
}

namespace {

// Marks the runs of a profile; the two generations differ only in two of the merge tests.
void markShadowRuns(tagSIDE& s, const tagRUZE_PARAMETER& p, bool generation0) {
    // Marks from an earlier call are cleared first, because finish() only adds bits.
    for (RuZEGainEntry& e : s.entries) e.marks = 0;
    const auto n = static_cast<std::int32_t>(s.count());
    if (n == 0) return;
    // A run is marked only if its running product reached markThreshold. A weaker one leaves no
    // mark, but until then it can still merge with the next run and pass the threshold together
    // with it.
    auto finish = [&](const Run& r, std::uint16_t atLow, std::uint16_t atHigh, std::int32_t low, std::int32_t high) {
        if (r.maximum < p.markThreshold) return;
        s.entries[std::size_t(low)].marks |= atLow;
        s.entries[std::size_t(high)].marks |= atHigh;
        (void)r;
    };
    // Generation 0 accepts any excess over 1, the other one needs more than 0.001.
    auto spanHolds = [&](double minimum) { return generation0 ? minimum > 1.0 : minimum - 1.0 > 0.001; };
    // Generation 0 asks only that the joined run ends higher than the first. The other one asks
    // for growth by more than the factor mergeGrowth.
    auto grows = [&](double whole, double first) {
        return generation0 ? whole > first : whole / first > p.mergeGrowth;
    };
    // Falling runs, upward.
    Run a;
    bool have = FindFallingRun(s, 0, n - 1, a);
    while (have) {
        Run b;
        if (!FindFallingRun(s, a.end + 1, n - 1, b)) {
            finish(a, kMarkFallStart, kMarkFallEnd, a.start, a.end);
            break;
        }
        // gap runs from the start of a up to just before b, so comparing it with a.product shows
        // how much of the darkening is lost in between. whole goes on to the end of b.
        Run gap, whole;
        product(s, a.start, b.start - 1, previousOf, gap);
        product(s, a.start, b.end, previousOf, whole);
        // All three tests must hold. Take gains 20, 20, 0, 20: a and gap both have a product of
        // 1.162, the penalised minimum is 1.078, and whole reaches 1.253. The runs join if
        // mergeRatio is at most 1 and, outside generation 0, mergeGrowth is below 1.078.
        const bool merge = gap.product >= a.product * p.mergeRatio &&
                           spanHolds(penalisedMinimum(s, a.start, b.start - 1, previousOf)) &&
                           grows(whole.product, a.product);
        if (merge) {
            // product() sets no bounds, so they are filled in before whole replaces a. The joined
            // run is then tried against the next one.
            whole.start = a.start, whole.end = b.end;
            a = whole;
            continue;
        }
        finish(a, kMarkFallStart, kMarkFallEnd, a.start, a.end);
        // a is settled and marked. b becomes the run that later ones may join.
        a = b;
    }
    // Rising runs, downward.
    have = FindRisingRun(s, 0, n - 1, a);
    while (have) {
        Run b;
        // The next run is looked for below a. When a starts at entry 0 nothing is left there.
        if (a.start <= 0 || !FindRisingRun(s, 0, a.start - 1, b)) {
            finish(a, kMarkRiseLow, kMarkRiseHigh, a.start, a.end);
            break;
        }
        Run gap, whole;
        // Both products start at a.end and go down, as in FindRisingRun. The gap ends just above
        // b.
        product(s, a.end, b.end + 1, nextOf, gap);
        product(s, a.end, b.start, nextOf, whole);
        const bool merge = gap.product >= a.product * p.mergeRatio &&
                           spanHolds(penalisedMinimum(s, a.end, b.end + 1, nextOf)) && grows(whole.product, a.product);
        if (merge) {
            whole.start = b.start, whole.end = a.end;
            a = whole;
            continue;
        }
        finish(a, kMarkRiseLow, kMarkRiseHigh, a.start, a.end);
        a = b;
    }
}

}  // namespace

void MarkShadowRuns(tagSIDE& s, const tagRUZE_PARAMETER& p) { markShadowRuns(s, p, false); }
void MarkShadowRuns06(tagSIDE& s, const tagRUZE_PARAMETER& p) { markShadowRuns(s, p, true); }

// ---- slopes ----

namespace {

template <class Gain>
void slopeProduct(const tagSIDE& s, std::int32_t from, std::int32_t to, Gain gain, RuZEShadowSlope& out,
                  const tagRUZE_PARAMETER& p) {
    double running = 1, maximum = 0, minimum = 100;
    const std::int32_t step = from <= to ? 1 : -1;
    for (std::int32_t i = from;; i += step) {
        running *= factor(gain(s.entries[std::size_t(i)]));
        if (running > maximum) maximum = running;
        minimum = std::min(minimum, running);
        // Each running product is counted in a histogram of bins histogramStep wide: with a step
        // of 0.05, a product of 1.12 goes to bin 22. Products beyond bin 127 are left out, a bin
        // stops at 255, and histogramCount grows only with what was counted. With a step of zero
        // or less everything falls into bin 0.
        const double bin = p.histogramStep > 0 ? running / p.histogramStep : 0;
        if (bin < 128 && out.histogram[static_cast<int>(bin)] != 255) {
            ++out.histogram[static_cast<int>(bin)];
            ++out.histogramCount;
        }
        if (i == to) break;
    }
    out.product = running, out.maximum = maximum, out.minimum = minimum;
}

}  // namespace

// Reads the marks that MarkShadowRuns left, so it must run after it. The end is looked for from
// the start entry itself, because a run of one entry carries both marks. When either mark is
// missing before high, out stays as it was.
bool NextFallingSlope(const tagSIDE& s, std::int32_t low, std::int32_t high, RuZEShadowSlope& out,
                      const tagRUZE_PARAMETER& p) {
    const auto n = static_cast<std::int32_t>(s.count());
    low = std::max(low, 0), high = std::min(high, n - 1);
    std::int32_t start = -1, end = -1;
    for (std::int32_t i = low; i <= high && start < 0; ++i)
        if (s.entries[std::size_t(i)].marks & kMarkFallStart) start = i;
    if (start < 0) return false;
    for (std::int32_t i = start; i <= high && end < 0; ++i)
        if (s.entries[std::size_t(i)].marks & kMarkFallEnd) end = i;
    if (end < 0) return false;
    // The slope is reset before slopeProduct, which adds to the histogram; the callers pass the
    // same object again and again.
    out = RuZEShadowSlope{};
    out.axis = s.axis, out.kind = 1, out.start = start, out.end = end;
    slopeProduct(s, start, end, previousOf, out, p);
    return true;
}

// Works from high downward: first the mark at the upper end, then the one at the lower end. Kind 2
// stands for a slope that gets lighter with the index, kind 1 for one that gets darker.
bool NextRisingSlope(const tagSIDE& s, std::int32_t low, std::int32_t high, RuZEShadowSlope& out,
                     const tagRUZE_PARAMETER& p) {
    const auto n = static_cast<std::int32_t>(s.count());
    low = std::max(low, 0), high = std::min(high, n - 1);
    std::int32_t start = -1, end = -1;
    for (std::int32_t i = high; i >= low && end < 0; --i)
        if (s.entries[std::size_t(i)].marks & kMarkRiseHigh) end = i;
    if (end < 0) return false;
    for (std::int32_t i = end; i >= low && start < 0; --i)
        if (s.entries[std::size_t(i)].marks & kMarkRiseLow) start = i;
    if (start < 0) return false;
    out = RuZEShadowSlope{};
    out.axis = s.axis, out.kind = 2, out.start = start, out.end = end;
    slopeProduct(s, end, start, nextOf, out, p);
    return true;
}

// Compares in how many bins one slope has more entries than the other, not by how many entries. It
// returns 1 when a leads in more bins, 2 when b does and 0 for a draw.
int CompareSlopeHistograms(const RuZEShadowSlope& a, const RuZEShadowSlope& b) {
    int more = 0, fewer = 0;
    for (int i = 0; i < 128; ++i) {
        if (a.histogram[i] > b.histogram[i])
            ++more;
        else if (a.histogram[i] < b.histogram[i])
            ++fewer;
    }
    return more > fewer ? 1 : fewer > more ? 2 : 0;
}

// Every slope meets every other once. A score has meaning only within the array it was worked out
// for, so a changed set has to be scored again.
void ScoreSlopes(RuZEShadowSlope* slopes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) slopes[i].wins = slopes[i].losses = slopes[i].ties = slopes[i].score = 0;
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = i + 1; j < count; ++j) {
            const int w = CompareSlopeHistograms(slopes[i], slopes[j]);
            if (w == 1)
                ++slopes[i].wins, ++slopes[j].losses;
            else if (w == 2)
                ++slopes[j].wins, ++slopes[i].losses;
            else
                ++slopes[i].ties, ++slopes[j].ties;
        }
    for (std::size_t i = 0; i < count; ++i) {
        RuZEShadowSlope& s = slopes[i];
        const std::int32_t all = s.wins + s.losses + s.ties;
        std::int32_t v = 0;
        if (all > 0) {
            // Of four slopes, one with two wins and one tie gets 1 + 200 / 3 = 67, then 167 for
            // being above 50, and a score of 168. With nothing to compare, the score is 1. It is
            // thus at least 1, and each slope added to a layout raises its total.
            v = s.ties + (s.wins * 100) / all;
            if (v > 50) v += 100;
        }
        s.score = static_cast<std::int16_t>(v + 1);
    }
}

// ---- the layout ----

namespace {

// member holds positions in the slope pool, with -1 for a part that the layout lacks.
struct Combination {
    std::int16_t total = 0, bestOther = 0;
    std::int16_t member[4] = {-1, -1, -1, -1};
};

// The strongest slopes of a side, at most kMaxSlopes; one more place holds a candidate.
struct SlopePool {
    RuZEShadowSlope slope[kMaxSlopes + 1];
    std::size_t held = 0;

    // A full pool keeps the candidate in place of its weakest slope, when the candidate is stronger.
    void offer(const RuZEShadowSlope& candidate) {
        if (held < kMaxSlopes) {
            slope[held++] = candidate;
            return;
        }
        slope[kMaxSlopes] = candidate;
        // The candidate is scored along with the held slopes, in the spare place. It is dropped
        // only if it scores below all of them; on a tie for the lowest score, the earliest slope
        // held gives way to it.
        ScoreSlopes(slope, kMaxSlopes + 1);
        std::size_t weakest = 0;
        for (std::size_t i = 1; i <= kMaxSlopes; ++i)
            if (slope[i].score < slope[weakest].score) weakest = i;
        if (weakest != kMaxSlopes) slope[weakest] = slope[kMaxSlopes];
    }
};

// The falling slopes from the start and the rising ones from the end, by start, scored.
void collectShadowSlopes(const tagSIDE& s, const tagRUZE_PARAMETER& p, SlopePool& pool) {
    const auto n = static_cast<std::int32_t>(s.count());
    RuZEShadowSlope slope;
    for (std::int32_t low = 0; low < n && NextFallingSlope(s, low, n - 1, slope, p);) {
        pool.offer(slope);
        low = slope.end + 1;
    }
    for (std::int32_t high = n - 1; high >= 0 && NextRisingSlope(s, 0, high, slope, p);) {
        pool.offer(slope);
        // Going on just below the upper end is enough: runs do not overlap, so the next upper-end
        // mark found belongs to another run.
        high = slope.end - 1;
    }
    // Exchange sort by start.
    for (std::size_t i = 0; i < pool.held; ++i)
        for (std::size_t j = i + 1; j < pool.held; ++j)
            if (pool.slope[j].start < pool.slope[i].start) std::swap(pool.slope[i], pool.slope[j]);
    // Scored once more, because a pool that never filled has no scores yet, and those from offer()
    // included a slope that is no longer held.
    ScoreSlopes(pool.slope, pool.held);
}

// A layout takes a left edge falling into the page, a gutter of a rising and a falling half
// together, and a right edge, in order along the side; the gutter within its width and gap.
bool layoutIsPossible(const RuZEShadowSlope* const (&m)[4], const tagRUZE_PARAMETER& p) {
    int count = 0;
    for (int i = 0; i < 4; ++i) count += m[i] != nullptr;
    if (count == 0) return false;
    // A left edge must be of kind 2, dark at the start of the side and lighter inward. A right
    // edge is the reverse, kind 1.
    if (m[kLeftEdge] && m[kLeftEdge]->kind != 2) return false;
    // The gutter darkens towards the fold and gets lighter after it: the first half is of kind 1,
    // the second of kind 2. Neither is accepted without the other.
    if (m[kFirstHalf] && (m[kFirstHalf]->kind != 1 || !m[kSecondHalf])) return false;
    if (m[kSecondHalf] && (m[kSecondHalf]->kind != 2 || !m[kFirstHalf])) return false;
    if (m[kRightEdge] && m[kRightEdge]->kind != 1) return false;
    std::int64_t last = 0;
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        if (!m[i]) continue;
        // The starts must strictly increase over the parts present, which also rules out using one
        // slope for two parts.
        if (any && m[i]->start <= last) return false;
        last = m[i]->start, any = true;
    }
    if (m[kFirstHalf] && m[kSecondHalf]) {
        const auto gmw = static_cast<std::int64_t>(p.gutterMaxWidth), gmg = static_cast<std::int64_t>(p.gutterMaxGap);
        // The width counts both ends: a gutter from 100 to 180 is 81 wide. The gap counts the
        // entries between the halves: 4 for a first half that ends at 130 and a second that starts
        // at 135.
        const std::int64_t width = std::int64_t{m[kSecondHalf]->end} + 1 - m[kFirstHalf]->start;
        const std::int64_t gap = std::int64_t{m[kSecondHalf]->start} - m[kFirstHalf]->end - 1;
        if (width > gmw || gap > gmg) return false;
    }
    return true;
}

// The layout's score and the best score of the slopes it leaves out.
Combination scoreLayout(const SlopePool& pool, const std::int32_t (&place)[4], const RuZEShadowSlope* const (&m)[4]) {
    Combination c;
    std::int32_t total = 0;
    for (int i = 0; i < 4; ++i) {
        // place is one higher than the pool position, with 0 for absent, so absent becomes -1.
        c.member[i] = static_cast<std::int16_t>(place[i] - 1);
        if (m[i]) total += m[i]->score;
    }
    // Stays 0 when the layout uses every slope of the pool.
    std::int16_t other = 0;
    for (std::int32_t j = 0; j < static_cast<std::int32_t>(pool.held); ++j) {
        bool member = false;
        for (int i = 0; i < 4; ++i) member = member || place[i] - 1 == j;
        if (!member) other = std::max(other, pool.slope[j].score);
    }
    c.total = static_cast<std::int16_t>(total), c.bestOther = other;
    return c;
}

// The best layouts seen, at most kMaxCombinations.
struct LayoutStore {
    Combination store[kMaxCombinations];
    std::size_t stored = 0;

    void keep(const Combination& c) {
        if (stored < kMaxCombinations) {
            store[stored++] = c;
            return;
        }
        // When the store is full, the lowest total goes, and of equal totals the one with the
        // strongest slope left out. The new layout must have a strictly higher total to get in, so
        // a tie keeps what is stored.
        std::size_t weakest = 0;
        for (std::size_t i = 1; i < stored; ++i)
            if (store[i].total < store[weakest].total ||
                (store[i].total == store[weakest].total && store[i].bestOther > store[weakest].bestOther))
                weakest = i;
        if (c.total > store[weakest].total) store[weakest] = c;
    }
    // The highest total; of equal totals, the one whose left-out slopes are weakest.
    const Combination& best() const {
        // At least one layout must be stored. If total and left-out score are both equal, the
        // earlier layout wins.
        std::size_t best = 0;
        for (std::size_t i = 1; i < stored; ++i)
            if (store[i].total > store[best].total ||
                (store[i].total == store[best].total && store[i].bestOther < store[best].bestOther))
                best = i;
        return store[best];
    }
};

}  // namespace

void ChooseShadowLayout(const tagSIDE& s, RuZEShadowLayout& out, const tagRUZE_PARAMETER& p) {
    out = RuZEShadowLayout{};
    SlopePool pool;
    collectShadowSlopes(s, p, pool);
    LayoutStore layouts;
    const auto choices = static_cast<std::int32_t>(pool.held) + 1;  // absent, then each slope
    std::int32_t place[4] = {0, 0, 0, 0};
    // Tries every choice of a slope or none for the four parts: with three slopes held that is 4 *
    // 4 * 4 * 4 = 256 layouts.
    for (;;) {
        const RuZEShadowSlope* m[4];
        for (int i = 0; i < 4; ++i) m[i] = place[i] == 0 ? nullptr : &pool.slope[place[i] - 1];
        if (layoutIsPossible(m, p)) layouts.keep(scoreLayout(pool, place, m));
        // The odometer: the right edge turns fastest.
        int i = 3;
        while (i >= 0 && ++place[i] == choices) place[i--] = 0;
        // The leftmost part has turned over too, so all choices have been seen.
        if (i < 0) break;
    }
    // Without a possible layout, out keeps no members, which is how ChooseWay sees that this side
    // shows no shadow.
    if (layouts.stored == 0) return;
    const Combination& best = layouts.best();
    out.axis = s.axis;
    out.length = s.count();
    for (int i = 0; i < 4; ++i)
        if (best.member[i] >= 0) {
            out.member[i] = pool.slope[best.member[i]];
            ++out.members;
        }
}

// ---- ranges ----

void StoreSideRanges(const RuZEShadowLayout& L, tagRUZE_SIDE_RANGES& r, const tagRUZE_PARAMETER& p, std::int32_t off,
                     std::uint32_t state, std::int32_t full) {
    // Turns the chosen layout into ranges of entries, both ends included. They count from the
    // start of the analysed rectangle; off is its position in the image and serves only for the
    // distance tests.
    r = tagRUZE_SIDE_RANGES{};
    r.axis = L.axis;
    const auto n = static_cast<std::int32_t>(L.length);
    const RuZEShadowSlope &a = L.member[kFirstHalf], &b = L.member[kSecondHalf];
    const RuZEShadowSlope &e1 = L.member[kLeftEdge], &e2 = L.member[kRightEdge];
    bool useLeft = L.has(kLeftEdge), useRight = L.has(kRightEdge);
    auto wholeGutter = [&] {
        r.gutterStart = a.start, r.gutterEnd = b.end;
        r.gutterInnerEnd = a.end, r.gutterInnerStart = b.start;
        r.flags |= kFoundGutter;
    };
    if (L.has(kFirstHalf) && L.has(kSecondHalf)) {
        // c names the half that is clearly weaker: 2 for the second, 1 for the first, 0 if they
        // are balanced. With a halfBalance of 0.8 and maxima of 1.6 and 1.1, 1.1 is below 1.28 and
        // c is 2. The passes after the first use their own factor for the first half.
        const double t = state == kInitialised ? p.halfBalance : p.halfBalancePass;
        int c = 0;
        if (a.maximum > b.maximum && b.maximum < a.maximum * p.halfBalance)
            c = 2;
        else if (b.maximum > a.maximum && a.maximum < b.maximum * t)
            c = 1;
        const auto edge = static_cast<std::int64_t>(p.gutterEdgeDistance);
        const bool nearStart = std::int64_t{a.start} + off <= edge;
        const bool farFromEnd = std::int64_t{n - 1 - b.end} + off > edge;
        // A gutter near the start with a weak first half is taken as the shadow of a left edge. If
        // it is near both ends, the half with the higher maximum decides which end it belongs to.
        if (nearStart && (farFromEnd || a.maximum <= b.maximum)) {
            if (c == 1) {
                // The range is widened to the start of the side, and the layout's own left edge is
                // put aside so that it cannot overwrite it below.
                r.leftStart = 0, r.leftEnd = b.end;
                r.flags |= kFoundLeftEdge;
                useLeft = false;
            } else {
                wholeGutter();
            }
        } else if (!farFromEnd) {
            if (c == 2) {
                // Likewise at the other end: a weak second half makes the gutter a right edge that
                // runs to the last entry.
                r.rightStart = a.start, r.rightEnd = n - 1;
                r.flags |= kFoundRightEdge;
                useRight = false;
            } else {
                wholeGutter();
            }
        } else {
            wholeGutter();
        }
    }
    const auto limit = static_cast<std::int64_t>(p.stepLimits[3]);
    // An edge slope counts only if it begins within the limit from its end of the side; its range
    // then covers everything out to that end. With full = 1000 and off = 0, a right slope that
    // ends at 980 is 20 away.
    if (useLeft && std::int64_t{e1.start} + off <= limit) {
        r.leftStart = 0, r.leftEnd = e1.end;
        r.flags |= kFoundLeftEdge;
    }
    if (useRight && std::int64_t{full} - e2.end - off <= limit) {
        r.rightStart = e2.start, r.rightEnd = n - 1;
        r.flags |= kFoundRightEdge;
    }
}

// Looks beside the gutter for a further long run of steady change and records the lines from the
// gutter to the end of that run. It needs the line profile and a gutter in row_ranges, both in the
// rectangle's own coordinates.
void DetectLightArea(tagRUZE_DATA& d, const tagRUZE_PARAMETER& p, const LinearImage& im, const tagSIDE& rows,
                     std::int32_t imageHeight) {
    tagRUZE_SIDE_RANGES& r = d.row_ranges;
    const std::int32_t g0 = r.gutterStart, g1 = r.gutterEnd, H = im.height;
    const auto reach = static_cast<std::int64_t>(p.lightArea[2]), longer = static_cast<std::int64_t>(p.lightArea[3]);
    const auto most = static_cast<std::int64_t>(imageHeight * p.lightAreaMaxFraction);
    if (p.lightArea[1] == 1) {
        // The side after the gutter. Runs no longer than the required length are skipped, and the
        // search gives up once it has moved reach lines from the gutter.
        std::int32_t start = g1;
        for (;;) {
            if (start >= H - 1 || start - g1 >= reach) return;
            std::int32_t first = 0, after = 0;
            if (!FindGainClassPrevious(rows, start, H - 1, 1, kClassPositive, &first)) return;
            // A run that is still going at the last line has no end to measure, so no light area
            // is recorded.
            if (!FindGainClassPrevious(rows, first + 1, H - 1, 1, kClassZero | kClassNegative, &after)) return;
            const std::int32_t end = after - 1;
            if (end - first + 1 > longer) {
                // With a gutter that ends at 200 and a run from 210 to 260, 61 lines are compared
                // with the allowed share of the image height. If they fit, the light area is 201
                // to 260.
                if (std::int64_t{end} - g1 + 1 > most) return;
                std::int32_t last = end;
                // The light area stops short of the right edge's range, so that the two do not
                // overlap.
                if ((r.flags & kFoundRightEdge) && last >= r.rightStart) last = r.rightStart - 1;
                r.lightStart = g1 + 1, r.lightEnd = last;
                r.flags |= kFoundLight;
                return;
            }
            start = after;
        }
    }
    // The same search upward from the gutter's start, over the gains to the next line. Here the
    // left edge's range limits the result.
    std::int32_t start = g0;
    for (;;) {
        if (start <= 0 || g0 - start >= reach) return;
        std::int32_t last = 0, before = 0;
        if (!FindGainClassNext(rows, 0, start, -1, kClassPositive, &last)) return;
        if (!FindGainClassNext(rows, 0, last - 1, -1, kClassZero | kClassNegative, &before)) return;
        const std::int32_t first = before + 1;
        if (last - first + 1 > longer) {
            if (std::int64_t{g0} + 1 - first > most) return;
            std::int32_t from = first;
            if ((r.flags & kFoundLeftEdge) && from <= r.leftEnd) from = r.leftEnd + 1;
            r.lightStart = from, r.lightEnd = g0 - 1;
            r.flags |= kFoundLight;
            return;
        }
        start = before;
    }
}

// ---- the analysis ----

namespace {

// Moves the ranges that were found. Those without a flag keep their zeros.
void shift(tagRUZE_SIDE_RANGES& r, std::int32_t by) {
    if (r.flags & kFoundLeftEdge) r.leftStart += by, r.leftEnd += by;
    if (r.flags & kFoundRightEdge) r.rightStart += by, r.rightEnd += by;
    if (r.flags & kFoundLight) r.lightStart += by, r.lightEnd += by;
    if (r.flags & kFoundGutter)
        r.gutterStart += by, r.gutterEnd += by, r.gutterInnerEnd += by, r.gutterInnerStart += by;
}

}  // namespace

// Returns 1 for no shadow at all, 2 for shadows along the columns and 3 for shadows along the
// lines.
std::uint32_t ChooseWay(const RuZEShadowLayout& columns, const RuZEShadowLayout& rows) {
    if (columns.members == 0) return rows.members == 0 ? 1 : 3;
    if (rows.members == 0) return 2;
    RuZEShadowSlope all[8];
    std::uint32_t wayOf[8];
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i)
        if (columns.has(i)) all[n] = columns.member[i], wayOf[n++] = 2;
    for (int i = 0; i < 4; ++i)
        if (rows.has(i)) all[n] = rows.member[i], wayOf[n++] = 3;
    // The scores from the two sides come from different sets and cannot be compared, so copies of
    // the chosen slopes are scored together. At equal scores the higher maximum wins, and if that
    // is equal too, the columns, which come first in the array.
    ScoreSlopes(all, n);
    std::size_t best = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (all[i].score > all[best].score || (all[i].score == all[best].score && all[i].maximum > all[best].maximum))
            best = i;
    return wayOf[best];
}

// A box spans the whole image across the shadow, with its last column and line included. Boxes of
// parts that were not found are left as the caller passed them.
void FillAreaBoxes(const tagRUZE_DATA& d, std::uint32_t width, std::uint32_t height, tagRUZE_AREA_INFO& a) {
    a.way = d.way;
    const bool columns = d.way == 2;
    if (d.way != 2 && d.way != 3) return;
    const tagRUZE_SIDE_RANGES& r = columns ? d.column_ranges : d.row_ranges;
    auto box = [&](std::int32_t from, std::int32_t to) {
        return columns ? tagRUZE_BOX{std::uint32_t(from), 0, std::uint32_t(to), height - 1}
                       : tagRUZE_BOX{0, std::uint32_t(from), width - 1, std::uint32_t(to)};
    };
    if (r.flags & kFoundLeftEdge) a.leftEdge = box(r.leftStart, r.leftEnd);
    if (r.flags & kFoundGutter) a.gutter = box(r.gutterStart, r.gutterEnd);
    if (r.flags & kFoundRightEdge) a.rightEdge = box(r.rightStart, r.rightEnd);
}

void FreeGainTables(tagRUZE_DATA& d) {
    for (GainTable* t : {&d.column_gutter_table, &d.column_left_table, &d.column_right_table, &d.row_gutter_table,
                         &d.row_left_table, &d.row_right_table})
        GainTable().swap(*t);
}

std::int32_t RuZE_Analyze_07(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                             const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level, tagRUZE_AREA_INFO* area,
                             tagRUZE_INFODATA* context, const tagRUZE_OPERATIONS2& rect) {
    if (!context) return kRuZEBadArgument;
    const std::uint32_t state = context->state;
    if (state < kInitialised || state > kSecondStrip) return kRuZEOutOfOrder;
    // The sum is taken in 64 bits, because in 32 bits a large x could wrap round and pass the
    // test.
    if (rect.width == 0 || rect.x + std::uint64_t{rect.width} > info->width) return kRuZEBadWidth;
    if (rect.height == 0 || rect.y + std::uint64_t{rect.height} > info->height) return kRuZEBadHeight;
    const tagRUZE_PARAMETER& p = context->parameter;
    tagRUZE_DATA& d = context->data;
    InverseTone inverse;
    LinearImage im;
    tagSIDE columns, rows;
    try {
        // The first pass sets up the tables, with 256, a gain of 1, in every place. Later passes
        // work on those same tables and cannot go on without them.
        if (state == kInitialised) {
            for (GainTable* t : {&d.column_gutter_table, &d.column_left_table, &d.column_right_table})
                t->assign(rect.width, 256);
            for (GainTable* t : {&d.row_gutter_table, &d.row_left_table, &d.row_right_table})
                t->assign(rect.height, 256);
        } else if (d.column_gutter_table.empty() || d.row_gutter_table.empty()) {
            FreeGainTables(d);
            return kRuZENoMemory;
        }
        // The tone table is inverted next, and a table that does not rise has no clear inverse.
        if (!ToneTableRises(gamma, *gammaInfo)) return kRuZEToneTableNotRising;
        // The failure is thrown so that it takes the same way out as a failed allocation.
        if (!InvertGammaTable(gamma, *gammaInfo, inverse)) throw std::bad_alloc();
        if (!MakeLinearCopy(image, *info, rect, inverse, im)) return kRuZENoMemory;
        MakeSimilarityMap(im, p.luminanceTolerance, p.chromaTolerance);
        if (state == kInitialised) {
            // The size of the first pass is kept, because the later ones measure the distance to
            // the far end against it.
            d.width = static_cast<std::int32_t>(rect.width);
            d.height = static_cast<std::int32_t>(rect.height);
        }
        RuZEShadowLayout byColumns, byRows;
        // Once the way is settled as 2 or 3, a pass measures that side alone. As long as it is
        // neither, both sides are measured and ChooseWay decides.
        if (d.way != 3) {
            MeasureColumnGains(im, p, columns);
            MarkShadowRuns(columns, p);
            ChooseShadowLayout(columns, byColumns, p);
        }
        if (d.way != 2) {
            MeasureRowGains(im, p, rows);
            MarkShadowRuns(rows, p);
            ChooseShadowLayout(rows, byRows, p);
        }
        if (d.way != 2 && d.way != 3) d.way = ChooseWay(byColumns, byRows);
        const auto x = static_cast<std::int32_t>(rect.x), y = static_cast<std::int32_t>(rect.y);
        if (d.way == 2) {
            StoreSideRanges(byColumns, d.column_ranges, p, x, state, d.width);
            // The chosen side may lose all its parts to the distance limits. In the first pass the
            // other side, measured as well, then takes its place; later passes keep the way they
            // were given.
            if (d.column_ranges.flags == 0 && state == kInitialised) {
                d.way = 3;
                StoreSideRanges(byRows, d.row_ranges, p, y, state, d.height);
            }
        } else if (d.way == 3) {
            StoreSideRanges(byRows, d.row_ranges, p, y, state, d.height);
            if (d.row_ranges.flags == 0 && state == kInitialised) {
                d.way = 2;
                StoreSideRanges(byColumns, d.column_ranges, p, x, state, d.width);
            }
        }
        // A line layout whose profile was not measured (the strip passes of a column way) has no
        // axis; keep the record's own.
        d.column_ranges.axis = kAxisColumns;
        d.row_ranges.axis = kAxisLines;
        if (p.lightArea[0] == 1 && d.way == 3 && (d.row_ranges.flags & kFoundGutter))
            DetectLightArea(d, p, im, rows, static_cast<std::int32_t>(info->height));
        const std::int32_t offset = d.way == 2 ? x : y;
        // Called before the ranges are shifted, while they still match the profiles and the linear
        // copy, which start at the rectangle's corner. The offset is handed over separately.
        const std::int32_t r = BuildCorrectionTable07(im, d, columns, rows, p, level, state, offset);
        d.resolution = p.resolution;
        if (r != 0) {
            FreeGainTables(d);
            return r;
        }
        // After a later pass the stored ranges are moved to image coordinates. Those of the first
        // pass stay relative to its rectangle, as do the boxes made from them.
        if (state != kInitialised) shift(d.way == 2 ? d.column_ranges : d.row_ranges, offset);
        if (state == kInitialised && area) FillAreaBoxes(d, rect.width, rect.height, *area);
    } catch (const std::bad_alloc&) {
        // In a later pass the tables are kept when memory runs out, since they hold the results of
        // earlier passes. A failure of BuildCorrectionTable07 frees them in any pass.
        if (state == kInitialised) FreeGainTables(d);
        return kRuZENoMemory;
    }
    return kRuZESuccess;
}

// Ends the use of a context; null is accepted. The fields are cleared before deleteContext gets
// the pointer, which the caller must not use again.
void RuZE_Terminate_07(tagRUZE_INFODATA* context) {
    if (!context) return;
    tagRUZE_DATA& d = context->data;
    FreeGainTables(d);
    d.way = 0, d.width = d.height = 0;
    context->state = 0;
    deleteContext(context);
}

}  // namespace ruze
