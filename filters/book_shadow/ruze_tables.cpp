// Gain tables of generation 1: built against the linear copy one table unit at a time, smoothed,
// scaled to the level's strength; then limited and tempered around an over-bright band.
#include <algorithm>
#include <cstdlib>

#include "filters/book_shadow/ruze_generation1.h"

namespace ruze {

namespace {

// Gains are fixed point with 256 as factor 1, so 512 doubles a pixel's linear value and 128 halves
// it.
constexpr std::int32_t kUnchanged = 256;

// radius counts table entries to each side. rise and fall are percentages of the distance to the
// window's mean, for entries below and above that mean. passes is how often the smoothing is
// repeated.
struct Smoothing {
    std::int32_t radius, rise, fall, passes;
};

std::uint32_t levelIndex(std::uint16_t level) { return level > 2 ? 2 : level; }

Smoothing smoothingOf(const tagRUZE_PARAMETER& p, std::uint16_t level) {
    // Four values per level start at index 8: level 0 reads 8..11, level 1 reads 12..15, and level
    // 2 or above reads 16..19.
    const std::uint32_t* g = p.stepLimits + 8 + 4 * levelIndex(level);
    return {static_cast<std::int32_t>(g[0]), static_cast<std::int32_t>(g[1]), static_cast<std::int32_t>(g[2]),
            static_cast<std::int32_t>(g[3])};
}

void smooth(const tagRANGE& r, GainTable& t, const Smoothing& s, std::int32_t offset) {
    // Each pass smooths the result of the pass before it, so passes widen the effect as well as
    // strengthen it.
    for (std::int32_t i = 0; i < s.passes; ++i) SmoothCorrectionRange(r, t, s.radius, s.rise, s.fall, offset);
}
void smooth06(const tagRANGE& r, GainTable& t, const Smoothing& s) {
    for (std::int32_t i = 0; i < s.passes; ++i) SmoothCorrectionRange06(r, t, s.radius, s.rise, s.fall);
}

// The step test of one axis.
struct StepTest {
    // The image is held by reference and must outlive the test. Callers pass the fixed neighbour
    // first, the entry to be stepped second, and the lower of the two positions as flag.
    const LinearImage& im;
    bool columns;
    std::int32_t margin, weight;
    bool operator()(std::int32_t a, std::int32_t ga, std::int32_t b, std::int32_t gb, std::int32_t flag,
                    std::int32_t step) const {
        return columns ? ColumnStepImproves(im, a, ga, b, gb, flag, step, margin, weight) != 0
                       : RowStepImproves(im, a, ga, b, gb, flag, step, margin, weight) != 0;
    }
};

// Adds `step` to entries from..to (positions); an entry that would leave 16..8192 keeps its value.
bool stepStretch(GainTable& t, std::int32_t from, std::int32_t to, std::int32_t step, std::int32_t offset) {
    // One refused entry does not stop the others: the rest of the stretch still moves, and the
    // result tells the edge builders to leave this position.
    bool overflow = false;
    for (std::int32_t i = from; i <= to; ++i) {
        std::uint16_t& e = t[static_cast<std::size_t>(i + offset)];
        const std::int32_t v = e + step;
        if (v < 16 || v > 8192)
            overflow = true;
        else
            e = static_cast<std::uint16_t>(v);
    }
    return overflow;
}

std::int32_t edgeLimit(std::int32_t L, std::int32_t reference) {
    // The limit grows with the neighbour's gain but does not shrink below L. With L = 100, a
    // reference of 512 allows 200 steps, while a reference of 200 still allows 100.
    return reference > kUnchanged ? (reference * L) >> 8 : L;
}

// The left edge s..e: positions from e − 1 down to s, each stretch s..x stepped toward x + 1.
void buildLeftEdge(const StepTest& test, GainTable& t, std::int32_t s, std::int32_t e, std::int32_t L,
                   std::int32_t offset) {
    auto at = [&](std::int32_t i) -> std::int32_t { return t[static_cast<std::size_t>(i + offset)]; };
    // Entry e is the fixed reference and is not changed. c counts the steps taken at x, positive
    // while rising and negative while falling, and returns to 0 whenever x moves on.
    std::int32_t x = e - 1, c = 0;
    while (x >= s) {
        const std::int32_t limit = edgeLimit(L, at(x + 1));
        if (c >= 0) {
            if (test(x + 1, at(x + 1), x, at(x), x, +1)) {
                // The whole outer stretch moves with x, so each position starts level with its
                // finished neighbour. With e = 10 and s = 7, three rises at x = 9 bring 7..9 to
                // 259, then two rises at x = 8 bring 7..8 to 261.
                const bool overflow = stepStretch(t, s, x, +1, offset);
                ++c;
                if (c >= limit || overflow) --x, c = 0;
                continue;
            }
            // A position that has risen is finished at the first rise that no longer helps. Trying
            // to fall from here could undo the last step and repeat without end.
            if (c > 0) {
                --x, c = 0;
                continue;
            }
            // Rising did not help even once, so only falling is tried from now on. Because c
            // enters this phase at −1, a limit of 10 permits ten rises but nine falls.
            c = -1;
        }
        if (test(x + 1, at(x + 1), x, at(x), x, -1)) {
            const bool overflow = stepStretch(t, s, x, -1, offset);
            --c;
            if (c <= -limit || overflow) --x, c = 0;
        } else {
            --x, c = 0;
        }
    }
}

// The right edge s..e: the mirror image, positions from s + 1 up to e stepped toward x − 1.
void buildRightEdge(const StepTest& test, GainTable& t, std::int32_t s, std::int32_t e, std::int32_t L,
                    std::int32_t offset) {
    auto at = [&](std::int32_t i) -> std::int32_t { return t[static_cast<std::size_t>(i + offset)]; };
    // Entry s is the fixed reference here. The stretch x..e moves as one, so changes made near s
    // carry through to e.
    std::int32_t x = s + 1, c = 0;
    while (x <= e) {
        const std::int32_t limit = edgeLimit(L, at(x - 1));
        if (c >= 0) {
            if (test(x - 1, at(x - 1), x, at(x), x - 1, +1)) {
                const bool overflow = stepStretch(t, x, e, +1, offset);
                ++c;
                if (c >= limit || overflow) ++x, c = 0;
                continue;
            }
            // As on the left, a position that has risen at least once does not go on to fall.
            if (c > 0) {
                ++x, c = 0;
                continue;
            }
            c = -1;
        }
        if (test(x - 1, at(x - 1), x, at(x), x - 1, -1)) {
            const bool overflow = stepStretch(t, x, e, -1, offset);
            --c;
            if (c <= -limit || overflow) ++x, c = 0;
        } else {
            ++x, c = 0;
        }
    }
}

// `capFlanks`: the darkest part between the inner ends caps both halves (generation 1 only; generation 0
// keeps no inner ends).
void buildGutter(const StepTest& test, GainTable& t, const tagSIDE& side, const tagRUZE_SIDE_RANGES& r,
                 const tagRUZE_PARAMETER& p, std::int32_t offset, bool capFlanks) {
    auto at = [&](std::int32_t i) -> std::int32_t { return t[static_cast<std::size_t>(i + offset)]; };
    // The fronts start one position inside g0 and g1, whose entries serve as the outer references
    // while the stretch between the fronts is raised.
    const std::int32_t g0 = r.gutterStart, g1 = r.gutterEnd;
    // L0 bounds the step between neighbouring entries and L1 bounds how much that step may exceed
    // the one before it, which keeps the slope from steepening abruptly.
    const auto L0 = static_cast<std::int32_t>(p.stepLimits[0]), L1 = static_cast<std::int32_t>(p.stepLimits[1]);
    const std::int32_t n = static_cast<std::int32_t>(side.count());
    // A position outside the measured side has gain 0, so a front there moves inward without
    // raising anything.
    auto gainPrevious = [&](std::int32_t i) { return i >= 0 && i < n ? side.entries[std::size_t(i)].toPrevious : 0; };
    auto gainNext = [&](std::int32_t i) { return i >= 0 && i < n ? side.entries[std::size_t(i)].toNext : 0; };
    // Counting: the stretch between the two fronts rises while each front's step stays below the
    // gain measured there.
    {
        // cL and cR count the raises made at the current fronts, and pL and pR hold the counts of
        // the positions just left behind. Since a raise lifts all of lo..hi, the inner entries
        // collect the steps of both flanks.
        std::int32_t lo = g0 + 1, hi = g1 - 1, cL = 0, cR = 0, pL = 0, pR = 0;
        while (lo <= hi) {
            bool left = false, right = false;
            while (lo <= hi) {
                // The comparison comes before the increment, so a count can reach L0 + 1. With a
                // measured gain of 3 and limits that do not bind, lo takes part in three raises
                // before the front moves on.
                if (cL < gainPrevious(lo) && cL <= L0 && cL - pL <= L1) {
                    ++cL;
                    left = true;
                    break;
                }
                pL = cL, cL = 0, ++lo;
            }
            // The right front is sought only after the left one has a step to make, because a
            // raise needs both. When either front runs past the other, counting is over.
            while (left && hi >= lo) {
                if (cR < gainNext(hi) && cR <= L0 && cR - pR <= L1) {
                    ++cR;
                    right = true;
                    break;
                }
                pR = cR, cR = 0, --hi;
            }
            if (!left || !right) break;
            stepStretch(t, lo, hi, +1, offset);
        }
    }
    // Refinement against the image itself.
    for (std::uint32_t pass = 0; pass < p.stepLimits[2]; ++pass) {
        std::int32_t lo = g0 + 1, hi = g1 - 1, dL = 0, dR = 0;
        bool raised = false;
        std::int32_t highest = 0;
        while (lo <= hi) {
            bool left = false, right = false;
            for (; lo <= hi; ++lo) {
                // The limits scale with the reference: with L0 = 40, a neighbour at 512 permits a
                // further raise while the step is at most 80. A negative step counts as 0.
                const std::int32_t ref = at(lo - 1), d = std::max(0, at(lo) - ref);
                if (test(lo - 1, ref, lo, at(lo), lo - 1, +1) && d <= ((ref * L0) >> 8) &&
                    d - dL <= ((ref * L1) >> 8)) {
                    left = true;
                    break;
                }
                // The step of the position being passed becomes the slope reference for the next
                // one inward, just as pL does while counting.
                dL = d;
            }
            if (!left) break;
            for (; hi >= lo; --hi) {
                const std::int32_t ref = at(hi + 1), d = std::max(0, at(hi) - ref);
                if (test(hi + 1, ref, hi, at(hi), hi, +1) && d <= ((ref * L0) >> 8) && d - dR <= ((ref * L1) >> 8)) {
                    right = true;
                    break;
                }
                dR = d;
            }
            if (!right) break;
            stepStretch(t, lo, hi, +1, offset);
            raised = true;
            for (std::int32_t i = lo; i <= hi; ++i) highest = std::max(highest, at(i));
        }
        // Further passes are pointless once nothing rose, and they also stop when a raised entry
        // has reached 4096, which is a gain of 16.
        if (!raised || highest > 4095) break;
    }
    if (!capFlanks) return;
    // The darkest part caps both halves.
    std::int32_t cap = 0;
    // gutterInnerEnd is the lower of the two positions and must not exceed gutterInnerStart: with
    // no entry between them cap would stay 0 and wipe out both flanks.
    for (std::int32_t i = r.gutterInnerEnd; i <= r.gutterInnerStart; ++i) cap = std::max(cap, at(i));
    for (std::int32_t i = g0; i < r.gutterInnerEnd; ++i)
        t[std::size_t(i + offset)] = static_cast<std::uint16_t>(std::min(at(i), cap));
    for (std::int32_t i = r.gutterInnerStart; i < g1; ++i)
        t[std::size_t(i + offset)] = static_cast<std::uint16_t>(std::min(at(i), cap));
}

bool inLight(const tagRUZE_DATA& d, std::int64_t position) {
    // The position is a row without the table offset, and both ends of the band belong to it.
    // Column tables have no such band, hence the test for way 3.
    return d.way == 3 && (d.row_ranges.flags & kFoundLight) && d.row_ranges.lightStart <= position &&
           position <= d.row_ranges.lightEnd;
}

}  // namespace

namespace {

// The plateau value M is the largest entry from the range's start up to `plateauTo`.
void smoothRange(const tagRANGE& range, GainTable& t, std::int32_t R, std::int32_t rise, std::int32_t fall,
                 std::int32_t offset, std::int32_t plateauTo) {
    if (R < 1) return;
    const std::int32_t s = range.start, e = range.end;
    // The end entries stay fixed as anchors, so a range needs at least three entries to have
    // something to smooth.
    if (e - s < 2) return;
    auto at = [&](std::int32_t i) -> std::int32_t { return t[static_cast<std::size_t>(i + offset)]; };
    std::int32_t M = 0;
    for (std::int32_t i = s; i <= plateauTo; ++i) M = std::max(M, at(i));
    // Every window reads the unsmoothed table.
    std::vector<std::uint16_t> smoothed(static_cast<std::size_t>(e - s + 1));
    for (std::int32_t i = s + 1; i < e; ++i) {
        std::int64_t sum = at(i);
        std::int32_t left = i, right = i, k0 = -1;
        bool leftStopped = false, rightStopped = false;
        for (std::int32_t k = 1; k <= R; ++k) {
            // A side that reaches the range's end or a plateau entry stays there and its value is
            // added again, so the sum still has 2R + 1 terms. This keeps values beyond the peak
            // from leaking into the other flank.
            if (!leftStopped && (left == s || at(left) == M)) leftStopped = true;
            if (!rightStopped && (right == e || at(right) == M)) rightStopped = true;
            // k0 is the number of free steps before the first side stopped. An entry that itself
            // equals M gets 0, which makes P zero below and preserves the plateau.
            if ((leftStopped || rightStopped) && k0 < 0) k0 = k - 1;
            if (!leftStopped) --left;
            if (!rightStopped) ++right;
            sum += at(left) + at(right);
        }
        const std::int64_t D = sum / (2 * R + 1) - at(i);
        std::int64_t P = D < 0 ? fall : rise;
        // Near an anchor the smoothing fades out. With R = 5, rise = 60 and i = s + 2, k0 is 2 and
        // P becomes 2 · 60 / 6 = 20, so an entry 30 below its mean rises by 6.
        if (k0 >= 0) P = k0 * P / (R + 1);
        smoothed[std::size_t(i - s)] = static_cast<std::uint16_t>(at(i) + P * D / 100);
    }
    for (std::int32_t i = s + 1; i < e; ++i) t[std::size_t(i + offset)] = smoothed[std::size_t(i - s)];
}

}  // namespace

void SmoothCorrectionRange(const tagRANGE& range, GainTable& t, std::int32_t R, std::int32_t rise, std::int32_t fall,
                           std::int32_t offset) {
    // The plateau is sought from the range's start up to position range.end / 2, whereas the
    // variant below searches the full range.
    smoothRange(range, t, R, rise, fall, offset, range.end / 2);
}

void SmoothCorrectionRange06(const tagRANGE& range, GainTable& t, std::int32_t R, std::int32_t rise,
                             std::int32_t fall) {
    smoothRange(range, t, R, rise, fall, 0, range.end);
}

void ScaleCorrectionTable06(GainTable& t, std::size_t length, std::int32_t percent) {
    for (std::size_t i = 0; i < length && i < t.size(); ++i) {
        // Only the distance from 256 is scaled: at 50 percent, 512 becomes 384. The lower clamp
        // removes any darkening, so 200 ends at 256.
        const std::int32_t v = (t[i] - kUnchanged) * percent / 100 + kUnchanged;
        t[i] = static_cast<std::uint16_t>(std::clamp(v, kUnchanged, 32767));
    }
}

void ScaleCorrectionTable(GainTable& t, std::size_t length, const tagRUZE_DATA& d, std::int32_t percent,
                          std::int32_t offset) {
    // Entries before the offset belong to no position and are left as they are.
    for (std::size_t i = static_cast<std::size_t>(std::max(offset, 0)); i < length && i < t.size(); ++i) {
        const std::int32_t v = (t[i] - kUnchanged) * percent / 100 + kUnchanged;
        // Darkening survives only inside the light band: at 50 percent, 128 becomes 192 there and
        // 256 anywhere else.
        if (v >= kUnchanged)
            t[i] = static_cast<std::uint16_t>(std::min(v, 32767));
        else
            t[i] = inLight(d, static_cast<std::int64_t>(i) - offset) ? static_cast<std::uint16_t>(v) : kUnchanged;
    }
}

void RescaleCorrectionTable(GainTable& t, std::size_t length, const tagRUZE_DATA& d, std::int32_t factor) {
    for (std::size_t i = 0; i < length && i < t.size(); ++i) {
        // The same rule with the factor in thousandths. Positions equal indices here, since no
        // offset is applied.
        const std::int32_t v = (t[i] - kUnchanged) * factor / 1000 + kUnchanged;
        if (v >= kUnchanged)
            t[i] = static_cast<std::uint16_t>(std::min(v, 32767));
        else
            t[i] = inLight(d, static_cast<std::int64_t>(i)) ? static_cast<std::uint16_t>(v) : kUnchanged;
    }
}

std::int32_t BuildCorrectionTable07(const LinearImage& im, tagRUZE_DATA& d, const tagSIDE& columns, const tagSIDE& rows,
                                    const tagRUZE_PARAMETER& p, std::uint16_t level, std::uint32_t state,
                                    std::int32_t offset) {
    if (state < kInitialised || state > kSecondStrip) return kRuZEOutOfOrder;
    // Only the first state clears the six tables. Later states must keep what earlier calls built,
    // so a run has to begin with kInitialised.
    if (state == kInitialised) {
        for (GainTable* t : {&d.column_gutter_table, &d.column_left_table, &d.column_right_table})
            std::fill(t->begin(), t->end(), kUnchanged);
        for (GainTable* t : {&d.row_gutter_table, &d.row_left_table, &d.row_right_table})
            std::fill(t->begin(), t->end(), kUnchanged);
    }
    if (d.way != 2 && d.way != 3) return kRuZESuccess;
    const bool byColumns = d.way == 2;
    // The states from kInitialised to kSecondStrip are used as consecutive indices: the first
    // fills the gutter table, the next the left table and the last the right one.
    const std::size_t pass = state - kInitialised;
    GainTable* tables[2][3] = {{&d.column_gutter_table, &d.column_left_table, &d.column_right_table},
                               {&d.row_gutter_table, &d.row_left_table, &d.row_right_table}};
    GainTable& t = *tables[byColumns ? 0 : 1][pass];
    const tagRUZE_SIDE_RANGES& r = byColumns ? d.column_ranges : d.row_ranges;
    const tagSIDE& side = byColumns ? columns : rows;
    const StepTest test{im, byColumns, static_cast<std::int32_t>(p.centreMargin),
                        static_cast<std::int32_t>(p.centreWeight)};
    const Smoothing sm = smoothingOf(p, level);
    const auto L = static_cast<std::int32_t>(p.stepLimits[4]);
    // Each range is smoothed directly after it is built. Scaling waits until the end because it
    // covers the whole table and would otherwise be applied more than once.
    if (r.flags & kFoundGutter) {
        buildGutter(test, t, side, r, p, offset, true);
        smooth({r.gutterStart, r.gutterEnd}, t, sm, offset);
    }
    if (!byColumns && (r.flags & kFoundLight) && p.lightArea[0] == 1) {
        // The reference lies on the side away from the gutter.
        if (p.lightArea[1] == 0)
            buildRightEdge(test, t, r.lightStart, r.lightEnd, L, offset);
        else
            buildLeftEdge(test, t, r.lightStart, r.lightEnd, L, offset);
        smooth({r.lightStart, r.lightEnd}, t, sm, offset);
    }
    if (r.flags & kFoundLeftEdge) {
        buildLeftEdge(test, t, r.leftStart, r.leftEnd, L, offset);
        smooth({r.leftStart, r.leftEnd}, t, sm, offset);
    }
    if (r.flags & kFoundRightEdge) {
        buildRightEdge(test, t, r.rightStart, r.rightEnd, L, offset);
        smooth({r.rightStart, r.rightEnd}, t, sm, offset);
    }
    ScaleCorrectionTable(t, t.size(), d, static_cast<std::int32_t>(p.stepLimits[5 + levelIndex(level)]), offset);
    return kRuZESuccess;
}

std::int32_t BuildCorrectionTable06(const LinearImage& im, tagRUZE_DATA& d, const tagSIDE& columns, const tagSIDE& rows,
                                    const tagRUZE_PARAMETER& p, std::uint16_t level) {
    // Both gutter tables are reset on every call, and the one chosen by way receives the gutter
    // and both edges.
    std::fill(d.column_gutter_table.begin(), d.column_gutter_table.end(), kUnchanged);
    std::fill(d.row_gutter_table.begin(), d.row_gutter_table.end(), kUnchanged);
    if (d.way != 2 && d.way != 3) return kRuZESuccess;
    const bool byColumns = d.way == 2;
    GainTable& t = byColumns ? d.column_gutter_table : d.row_gutter_table;
    const tagRUZE_SIDE_RANGES& r = byColumns ? d.column_ranges : d.row_ranges;
    const StepTest test{im, byColumns, static_cast<std::int32_t>(p.centreMargin),
                        static_cast<std::int32_t>(p.centreWeight)};
    const Smoothing sm = smoothingOf(p, level);
    const auto L = static_cast<std::int32_t>(p.stepLimits[4]);
    if (r.flags & kFoundGutter) {
        buildGutter(test, t, byColumns ? columns : rows, r, p, 0, false);
        smooth06({r.gutterStart, r.gutterEnd}, t, sm);
    }
    if (r.flags & kFoundLeftEdge) {
        buildLeftEdge(test, t, r.leftStart, r.leftEnd, L, 0);
        smooth06({r.leftStart, r.leftEnd}, t, sm);
    }
    if (r.flags & kFoundRightEdge) {
        buildRightEdge(test, t, r.rightStart, r.rightEnd, L, 0);
        smooth06({r.rightStart, r.rightEnd}, t, sm);
    }
    // The edge builders may have stepped entries below 256. The scaling brings those back to 256,
    // so this table only brightens.
    ScaleCorrectionTable06(t, t.size(), static_cast<std::int32_t>(p.stepLimits[5 + levelIndex(level)]));
    return kRuZESuccess;
}

// ---- adjustments after the analysis ----

void check_correction_table(tagRUZE_DATA& d) {
    auto largest = [](const GainTable& t, std::int32_t m) {
        for (std::uint16_t v : t) m = std::max<std::int32_t>(m, v);
        return m;
    };
    auto factorOf = [](std::int32_t M) {
        // The factor, in thousandths, maps the largest gain M to 8192, as 7936 is 8192 − 256. For
        // M = 16128 it is 500, and 15872 · 500 / 1000 + 256 = 8192. Callers ensure M > 8448, so
        // the divisor is positive.
        return static_cast<std::int32_t>(7936000.0f / static_cast<float>(M - kUnchanged));
    };
    if (!d.diagonal) {
        GainTable& t = d.way == 2 ? d.column_gutter_table : d.row_gutter_table;
        const std::size_t n = static_cast<std::size_t>(std::max(d.way == 2 ? d.width : d.height, 0));
        const std::int32_t M = largest(t, kUnchanged);
        if (M <= 8448) return;
        RescaleCorrectionTable(t, n, d, factorOf(M));
        return;
    }
    if (d.way != 2 && d.way != 3) return;
    GainTable& a = d.way == 2 ? d.column_left_table : d.row_left_table;
    GainTable& b = d.way == 2 ? d.column_right_table : d.row_right_table;
    // Both strips share the larger maximum and hence one factor, so their strengths keep their
    // relation to each other.
    const std::int32_t M = largest(b, largest(a, kUnchanged));
    if (M <= 8448) return;
    const std::int32_t f = factorOf(M);
    RescaleCorrectionTable(a, a.size(), d, f);
    RescaleCorrectionTable(b, b.size(), d, f);
}

std::int32_t search_center_point(std::int32_t start, std::int32_t end, const std::vector<std::uint16_t>& table) {
    std::int32_t m = 0;
    std::int64_t sum = 0, count = 0;
    for (std::int32_t i = start; i <= end; ++i) {
        if (i < 0 || static_cast<std::size_t>(i) >= table.size()) continue;
        const std::int32_t v = table[std::size_t(i)];
        if (v > m)
            m = v, sum = i, count = 1;
        else if (v == m)
            sum += i, ++count;
    }
    // A single maximum is returned as it is, and a range with no position on the table yields 0.
    if (count < 2) return static_cast<std::int32_t>(sum);
    // Equal maxima are averaged and rounded to the nearest position: 10..13 sum to 46, and (46 +
    // 2) / 4 gives 12.
    return static_cast<std::int32_t>((static_cast<double>(sum) + static_cast<double>(count) * 0.5) /
                                     static_cast<double>(count));
}

namespace {

// Tempers the band's darkening against the gutter's strength at c and keeps it at least half light:
// false when the band or the centre lies off the table.
bool temperBand(GainTable& T, std::int32_t& ls, std::int32_t& le, std::int32_t c) {
    const auto n = static_cast<std::int32_t>(T.size());
    // The clipped ends go back to the caller, which uses them as indices afterwards.
    ls = std::max(ls, 0), le = std::min(le, n - 1);
    if (c < 0 || c >= n || ls > le) return false;
    std::int32_t m = kUnchanged;
    for (std::int32_t i = ls; i <= le; ++i) m = std::min<std::int32_t>(m, T[std::size_t(i)]);
    const double r = T[std::size_t(c)] / 256.0;
    // The band is tempered only if its strongest darkening exceeds the gutter's gain. With m = 100
    // and a centre of 512, 2.56 exceeds 2, so f is 1.2 and 200 becomes 240. With r = 1.5 the
    // product 0.9 would darken further, so f stays 1.5.
    if (m > 0 && 256.0 / m > r) {
        const double f = r * 0.6 > 1.0 ? r * 0.6 : r;
        for (std::int32_t i = ls; i <= le; ++i) {
            std::uint16_t& e = T[std::size_t(i)];
            if (e < kUnchanged) e = static_cast<std::uint16_t>(e * f);
            if (e > kUnchanged) e = kUnchanged;
        }
    }
    for (std::int32_t i = ls; i <= le; ++i) T[std::size_t(i)] = std::max<std::uint16_t>(T[std::size_t(i)], 128);
    return true;
}

}  // namespace

void AdjustCenterCorrectionValue(tagRUZE_DATA& d, std::int32_t gs, std::int32_t ge, const tagRANGE& light,
                                 std::int32_t c, std::uint16_t level, const tagRUZE_PARAMETER& p) {
    GainTable& T = d.row_gutter_table;
    const auto n = static_cast<std::int32_t>(T.size());
    std::int32_t ls = light.start, le = light.end;
    if (!temperBand(T, ls, le, c)) return;
    // Only the half of the gutter on the band's side is scaled, centre included, by the gain at
    // the band's end: with v = 192, an entry of 400 becomes 300. The smoothing afterwards softens
    // the jump at c.
    const std::int32_t from = p.lightArea[1] != 0 ? c : std::max(gs, 0);
    const std::int32_t to = p.lightArea[1] != 0 ? std::min(ge, n - 1) : c;
    const std::int32_t v = T[std::size_t(p.lightArea[1] != 0 ? ls : le)];
    for (std::int32_t i = from; i <= to; ++i)
        T[std::size_t(i)] = static_cast<std::uint16_t>(T[std::size_t(i)] * v / 256);
    smooth({gs, ge}, T, smoothingOf(p, level), 0);
}

void AdjustDiagonalCenterCorrectionValue(tagRUZE_DATA& d, std::uint16_t level, const tagRUZE_PARAMETER& p) {
    tagRUZE_ANALYZE_INFO* strips[2] = {&d.first_strip, &d.second_strip};
    GainTable* tables[2] = {&d.row_left_table, &d.row_right_table};
    const Smoothing sm = smoothingOf(p, level);
    for (int k = 0; k < 2; ++k) {
        tagRUZE_ANALYZE_INFO& P = *strips[k];
        GainTable& T = *tables[k];
        const std::int32_t c = P.centre;
        std::int32_t ls = P.lightStart, le = P.lightEnd;
        // A strip that cannot be tempered is skipped without affecting the other one.
        if (!temperBand(T, ls, le, c)) continue;
        const auto n = static_cast<std::int32_t>(T.size());
        const bool before = p.lightArea[1] == 0;
        const std::int32_t v = T[std::size_t(before ? le : ls)];
        const std::int32_t from = before ? le + 1 : c + 1, to = before ? c - 1 : ls - 1;
        // Only entries strictly between the band and the centre change, and none ends below v:
        // with v = 192, 300 becomes 225, but 200 would become 150 and is held at 192.
        for (std::int32_t i = std::max(from, 0); i <= to && i < n; ++i)
            T[std::size_t(i)] = static_cast<std::uint16_t>(std::max<std::int32_t>(T[std::size_t(i)] * v / 256, v));
        smooth({P.gutterStart, P.gutterEnd}, T, sm, 0);
        if (before) {
            // The search must follow the smoothing, which can move the point where darkening
            // begins. The first entry below 256 on the way from the centre becomes the band's new
            // end, and the gutter starts right after it. Without such an entry the ranges stay.
            for (std::int32_t i = c; i > P.lightStart; --i) {
                if (i >= n || T[std::size_t(i)] >= kUnchanged) continue;
                P.lightEnd = i, P.gutterStart = i + 1;
                if (i + 1 == c) P.gutterInnerEnd = i + 1;
                break;
            }
        } else {
            // The same search upward for a band beyond the centre, moving the band's start and the
            // gutter's end.
            for (std::int32_t i = c; i < P.lightEnd; ++i) {
                if (i < 0 || i >= n || T[std::size_t(i)] >= kUnchanged) continue;
                P.lightStart = i, P.gutterEnd = i - 1;
                if (i - 1 == c) P.gutterInnerStart = i - 1;
                break;
            }
        }
    }
}

}  // namespace ruze
