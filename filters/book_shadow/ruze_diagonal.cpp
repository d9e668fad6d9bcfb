// The slanted-book analysis: two strips across the gutter, each analysed like the whole page, the
// decision which of their results the slanted correction follows, how strongly they disagree with
// the whole page, and the control-point tables the correction interpolates between.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "filters/book_shadow/ruze_slanted.h"

namespace ruze {

namespace {

// The gains are in units of 1/256, so 256 is a factor of 1.0. Filling a range with this value
// takes its correction away.
constexpr std::int32_t kUnchanged = 256;
// One slack serves three kinds of comparison here: slants against their limits, levels against
// their thresholds, and distances between cumulative percents.
constexpr double kTolerance = 0.001;

// Whether a range was found is told by its flag, not by its bounds. A cleared record holds 0 to 0,
// and as ranges are inclusive that still names position 0.
bool has(const tagRUZE_ANALYZE_INFO& r, std::uint16_t flag) { return (r.flags & flag) != 0; }

// The three tables change meaning during the slanted analysis. This one holds the whole page's
// gains, while the tables named left and right hold the complete gains of the first and second
// strip, edges and gutter together.
GainTable& gutterTable(tagRUZE_DATA& d) { return d.way == 2 ? d.column_gutter_table : d.row_gutter_table; }
GainTable& firstTable(tagRUZE_DATA& d) { return d.way == 2 ? d.column_left_table : d.row_left_table; }
GainTable& secondTable(tagRUZE_DATA& d) { return d.way == 2 ? d.column_right_table : d.row_right_table; }
// The number of positions along the axis the shading varies on, which is what the gain tables and
// the range bounds are indexed by.
std::int32_t positions(const tagRUZE_DATA& d) { return d.way == 2 ? d.width : d.height; }

// Sets t over from … to, inclusive, kept inside the table.
void fill(GainTable& t, std::int32_t from, std::int32_t to, std::uint16_t v) {
    // Bounds outside the table are cut off and an end before the start changes nothing, so callers
    // may pass ranges they have not checked.
    const auto n = static_cast<std::int32_t>(t.size());
    for (std::int32_t i = std::max(from, 0); i <= to && i < n; ++i) t[std::size_t(i)] = v;
}
// t := g over from … to.
void copyFrom(GainTable& t, const GainTable& g, std::int32_t from, std::int32_t to) {
    const auto n = static_cast<std::int32_t>(std::min(t.size(), g.size()));
    for (std::int32_t i = std::max(from, 0); i <= to && i < n; ++i) t[std::size_t(i)] = g[std::size_t(i)];
}
bool inTable(const GainTable& t, std::int32_t i) { return i >= 0 && static_cast<std::size_t>(i) < t.size(); }
// Cuts the fraction off and lifts anything below 1.0 to 256, so that scaling a range cannot turn a
// brightening gain into a darkening one: 300.9 becomes 300, and 240 becomes 256.
std::uint16_t atLeast256(double v) {
    const auto u = static_cast<std::uint16_t>(static_cast<std::int64_t>(v));
    return u < kUnchanged ? static_cast<std::uint16_t>(kUnchanged) : u;
}

// Copies the bounds alone. The found flag is left to the caller, whereas copyLight sets its own
// flag.
void copyGutter(tagRUZE_ANALYZE_INFO& to, const tagRUZE_ANALYZE_INFO& from) {
    to.gutterStart = from.gutterStart, to.gutterInnerEnd = from.gutterInnerEnd;
    to.gutterInnerStart = from.gutterInnerStart, to.gutterEnd = from.gutterEnd;
}
void copyLight(tagRUZE_ANALYZE_INFO& to, const tagRUZE_ANALYZE_INFO& from) {
    to.lightStart = from.lightStart, to.lightEnd = from.lightEnd;
    to.flags |= kFoundLight;
}

}  // namespace

// Takes a snapshot of the ranges the last analysis pass left in the working data. It has to be
// taken before the next pass, which works on the same range records. The centre, the half lengths
// and the midpoint start at 0 and are filled in later, once the slant is accepted.
void set_analyze_result(const tagRUZE_DATA& d, std::int32_t width, std::int32_t height, tagRUZE_ANALYZE_INFO& o) {
    const tagRUZE_SIDE_RANGES& r = d.way == 2 ? d.column_ranges : d.row_ranges;
    o = tagRUZE_ANALYZE_INFO{};
    o.width = width, o.height = height;
    o.leftStart = r.leftStart, o.leftEnd = r.leftEnd;
    o.gutterStart = r.gutterStart, o.gutterInnerEnd = r.gutterInnerEnd;
    o.gutterInnerStart = r.gutterInnerStart, o.gutterEnd = r.gutterEnd;
    o.rightStart = r.rightStart, o.rightEnd = r.rightEnd;
    // Light bounds are carried for way 3 alone; for way 2 they stay 0.
    if (d.way == 3) o.lightStart = r.lightStart, o.lightEnd = r.lightEnd;
    o.flags = r.flags;
}

// Places two strips across the gutter. Along the gutter each sits at its fraction of the page;
// across it both cover the same span, from the outermost range found on one side to the outermost
// on the other, widened by the margin. With strips at 200 and 800, a stripMargin of 0.25 and a
// gutter at 400 to 500, the margin is 150 and both strips span 250 to 650, which is 401 positions.
std::int32_t set_subarea(const tagRUZE_ANALYZE_INFO& W, tagRUZE_OPERATIONS2& a, tagRUZE_OPERATIONS2& b,
                         std::uint32_t way, const tagRUZE_PARAMETER& p, std::int32_t* marginOut) {
    const bool upright = way == 2;
    // The gutter of way 2 runs down the page, so strips are placed by height and span columns; for
    // way 3 both directions swap.
    const double along = upright ? W.height : W.width;
    const std::int32_t last = (upright ? W.width : W.height) - 1;
    auto place = [&](double f) { return static_cast<std::int32_t>(along * f); };
    const std::int32_t first = place(p.firstStripPosition), second = place(p.secondStripPosition);
    std::int32_t thick = place(p.stripThickness);
    // The ranges allow a strip that would reach beyond the page or have no thickness: it is kept
    // on the page with at least one position.
    const auto alongCount = static_cast<std::int32_t>(along);
    // The position is clamped first and the size then to what is left after it: on a page of 1000
    // a strip at 990 with a thickness of 50 keeps 10 positions. The inner max calls keep the upper
    // limits from falling below the lower ones, which std::clamp requires.
    auto clampStrip = [&](std::int32_t at, std::int32_t& pos, std::int32_t& size) {
        pos = std::clamp(at, 0, std::max(alongCount - 1, 0));
        size = std::clamp(thick, 1, std::max(alongCount - pos, 1));
    };
    std::int32_t p1, t1, p2, t2;
    clampStrip(first, p1, t1);
    clampStrip(second, p2, t2);

    // The span starts at the left edge if there is one, otherwise at the gutter, and ends at the
    // right edge, the gutter or the left edge, in that order of preference.
    std::int32_t start = 0, end = 0;
    if (has(W, kFoundLeftEdge))
        start = W.leftStart;
    else if (has(W, kFoundGutter))
        start = W.gutterStart;
    if (has(W, kFoundRightEdge))
        end = W.rightEnd;
    else if (has(W, kFoundGutter))
        end = W.gutterEnd;
    else if (has(W, kFoundLeftEdge))
        end = W.leftEnd;
    // With neither a left edge nor a gutter, the start would still be 0 and the span would run
    // from the page's border to the right edge. It is narrowed to the right edge itself.
    if (!has(W, kFoundLeftEdge) && !has(W, kFoundGutter)) {
        start = has(W, kFoundRightEdge) ? W.rightStart : 0;
        end = has(W, kFoundRightEdge) ? W.rightEnd : 0;
    }
    // A second strip placed before the first widens the strips as much as one after it.
    const double margin = std::abs(static_cast<double>(second - first)) * p.stripMargin;
    const std::int32_t from = std::clamp(static_cast<std::int32_t>(start - margin), 0, std::max(last, 0));
    // The end is not allowed before the start, so the strip is at least one position wide and the
    // unsigned width below cannot wrap.
    const std::int32_t to = std::max(std::min(static_cast<std::int32_t>(end + margin), last), from);
    const auto across = static_cast<std::uint32_t>(to - from + 1);
    if (upright) {
        a = {std::uint32_t(from), std::uint32_t(p1), across, std::uint32_t(t1)};
        b = {std::uint32_t(from), std::uint32_t(p2), across, std::uint32_t(t2)};
    } else {
        a = {std::uint32_t(p1), std::uint32_t(from), std::uint32_t(t1), across};
        b = {std::uint32_t(p2), std::uint32_t(from), std::uint32_t(t2), across};
    }
    // The same margin, cut to whole positions, later sets how far a strip's range may lie from the
    // page's and still count as the same one.
    const auto m = static_cast<std::int32_t>(margin);
    if (marginOut) *marginOut = m;
    return m;
}

// ---- the strip decision ----

RoughAreas set_rough_area(const tagRUZE_ANALYZE_INFO& W, const tagRUZE_DATA& d, std::int32_t m) {
    // Widening stops at the first and last position of the table. With a margin of 150 a gutter at
    // 400 to 500 accepts strip ranges within 250 to 650. A range the page did not find is widened
    // as well, so its area means something only together with the page's flag.
    const std::int32_t L = positions(d) - 1;
    auto widen = [&](std::int32_t s, std::int32_t e) { return tagRANGE{std::max(s - m, 0), std::min(e + m, L)}; };
    return {widen(W.leftStart, W.leftEnd), widen(W.gutterStart, W.gutterEnd), widen(W.rightStart, W.rightEnd)};
}

// Tells what each strip found in the place where the whole page has its gutter and its edges. The
// six entries are gutter, left edge and right edge for the first strip, then the same for the
// second. A kind of 2 stands for a gutter, 4 for a left edge, 1 for a right edge and 0 for nothing
// that fits.
void set_sub_analyze_flag(const tagRUZE_ANALYZE_INFO& W, const tagRUZE_ANALYZE_INFO& s1, const tagRUZE_ANALYZE_INFO& s2,
                          const RoughAreas& a, std::uint16_t kinds[6]) {
    // A range has to lie completely within the widened area. For an area of 250 to 650, a strip's
    // gutter at 420 to 480 fits, but one at 240 to 480 does not.
    auto inside = [](std::int32_t s, std::int32_t e, const tagRANGE& r) { return s >= r.start && e <= r.end; };
    const tagRUZE_ANALYZE_INFO* strips[2] = {&s1, &s2};
    for (int k = 0; k < 2; ++k) {
        const tagRUZE_ANALYZE_INFO& S = *strips[k];
        std::uint16_t& g = kinds[3 * k];
        std::uint16_t& l = kinds[3 * k + 1];
        std::uint16_t& r = kinds[3 * k + 2];
        g = l = r = 0;
        // A range counts only when the strip found it.
        const bool gut = has(S, kFoundGutter), left = has(S, kFoundLeftEdge), right = has(S, kFoundRightEdge);
        // The strip's gutter is tried first, so an edge counts here only if the gutter is missing
        // or does not fit. Nothing is compared when the page itself has no gutter, and the kind
        // stays 0.
        if (has(W, kFoundGutter)) {
            if (gut && inside(S.gutterStart, S.gutterEnd, a.gutter))
                g = 2;
            else if (left && inside(S.leftStart, S.leftEnd, a.gutter))
                g = 4;
            else if (right && inside(S.rightStart, S.rightEnd, a.gutter))
                g = 1;
        }
        // Here the left edge comes first. A strip whose left edge and gutter both fit the area
        // gets kind 4; the decision tests for that double fit again through insideArea.
        if (has(W, kFoundLeftEdge)) {
            if (left && inside(S.leftStart, S.leftEnd, a.left))
                l = 4;
            else if (gut && inside(S.gutterStart, S.gutterEnd, a.left))
                l = 2;
            else if (right && inside(S.rightStart, S.rightEnd, a.left))
                l = 1;
        }
        if (has(W, kFoundRightEdge)) {
            if (right && inside(S.rightStart, S.rightEnd, a.right))
                r = 1;
            else if (gut && inside(S.gutterStart, S.gutterEnd, a.right))
                r = 2;
            else if (left && inside(S.leftStart, S.leftEnd, a.right))
                l = 4;
        }
    }
}

// Gives strip result P a left edge made from the whole page's one. W and G are the page's ranges
// and gains, T the strip's gains, changed in place, and k is what the strip found there. Where the
// page's edge reaches into the strip's gutter the gains are scaled to meet it; otherwise they are
// copied as they are. The caller sets the found flag.
void copy_analyze_edgeL_correct_value(const tagRUZE_ANALYZE_INFO& W, tagRUZE_ANALYZE_INFO& P, std::uint16_t k,
                                      const GainTable& G, GainTable& T) {
    bool done = false;
    // Scales the strip's own right edge to meet the whole page's left edge.
    auto scaleRight = [&] {
        // Scaling makes sense only when the strip has a right edge that begins at or before the
        // end of the page's left edge, so that the two share a position at which to compare gains.
        if (!has(P, kFoundRightEdge) || P.rightStart > W.leftEnd) return;
        const std::int32_t e = W.leftEnd;
        // The position must exist in both tables, and a gain of 0 would be a division by zero
        // below.
        if (!inTable(T, e) || !inTable(G, e) || T[std::size_t(e)] == 0) return;
        const double r = static_cast<double>(G[std::size_t(e)]) / T[std::size_t(e)];
        for (std::int32_t i = std::max(e, 0); i <= P.rightEnd && inTable(T, i); ++i)
            T[std::size_t(i)] = atLeast256(T[std::size_t(i)] * r);
        // The right edge gives up the shared position, so the two ranges lie side by side without
        // overlapping.
        P.rightStart = e + 1;
    };
    if (k == 4 || k == 0) {
        fill(T, P.leftStart, P.leftEnd, kUnchanged);
        if (has(P, kFoundGutter)) {
            // The join lies where the strip's central shading begins: at the light band if that
            // comes before the gutter, otherwise at the gutter.
            const std::int32_t b = has(P, kFoundLight) && P.gutterStart > P.lightStart ? P.lightStart : P.gutterStart;
            if (W.leftEnd >= b && inTable(T, b) && inTable(G, b) && G[std::size_t(b)] != 0) {
                // The ratio bends the page's edge so that it arrives at the strip's own gain at b.
                // With 320 in the strip and 400 on the page it is 0.8: a page gain of 360 becomes
                // 288, and one of 300 would become 240 and is raised to 256.
                const double r = static_cast<double>(T[std::size_t(b)]) / G[std::size_t(b)];
                for (std::int32_t i = std::max(W.leftStart, 0); i <= b && inTable(T, i) && inTable(G, i); ++i)
                    T[std::size_t(i)] = atLeast256(G[std::size_t(i)] * r);
                // The edge ends one position before the join, since b belongs to the gutter or its
                // light band.
                P.leftStart = W.leftStart, P.leftEnd = b - 1;
                done = true;
            }
        } else {
            scaleRight();
        }
    } else if (k == 2) {
        fill(T, P.gutterStart, P.gutterEnd, kUnchanged);
        if (has(P, kFoundLight)) fill(T, P.lightStart, P.lightEnd, kUnchanged);
        scaleRight();
    } else if (k == 1) {
        fill(T, P.rightStart, P.rightEnd, kUnchanged);
    }
    // No join was possible, so the strip takes the page's edge with its bounds and gains
    // unchanged.
    if (!done) {
        copyFrom(T, G, W.leftStart, W.leftEnd);
        P.leftStart = W.leftStart, P.leftEnd = W.leftEnd;
    }
}

// The mirror of the left-edge join, at the upper end of the gutter. It has to run after the left
// edge was decided, because scaleLeft reads and may shorten the left edge already stored in P.
void copy_analyze_edgeR_correct_value(const tagRUZE_ANALYZE_INFO& W, tagRUZE_ANALYZE_INFO& P, std::uint16_t k,
                                      const GainTable& G, GainTable& T) {
    bool done = false;
    auto scaleLeft = [&] {
        // The counterpart of scaleRight: the strip's left edge is scaled only if it reaches the
        // start of the page's right edge.
        if (!has(P, kFoundLeftEdge) || W.rightStart > P.leftEnd) return;
        const std::int32_t s = W.rightStart;
        if (!inTable(T, s) || !inTable(G, s) || T[std::size_t(s)] == 0) return;
        // With 320 on the page and 256 in the strip at the shared position the ratio is 1.25, and
        // a strip gain of 288 becomes 360.
        const double r = static_cast<double>(G[std::size_t(s)]) / T[std::size_t(s)];
        for (std::int32_t i = std::max(P.leftStart, 0); i <= s && inTable(T, i); ++i)
            T[std::size_t(i)] = atLeast256(T[std::size_t(i)] * r);
        // The left edge now ends just before the page's right edge, which is copied in from that
        // position on.
        P.leftEnd = s - 1;
    };
    if (k == 1 || k == 0) {
        // The right edge is still empty here; the left edge may already hold the left-edge join.
        fill(T, P.rightStart, P.rightEnd, kUnchanged);
        if (has(P, kFoundGutter)) {
            // The join lies at the last position of the gutter or of its light band, whichever is
            // further out. The right edge then starts at the position after it.
            const std::int32_t b = has(P, kFoundLight) && P.gutterEnd < P.lightEnd ? P.lightEnd : P.gutterEnd;
            if (W.rightStart <= b && inTable(T, b) && inTable(G, b) && G[std::size_t(b)] != 0) {
                const double r = static_cast<double>(T[std::size_t(b)]) / G[std::size_t(b)];
                for (std::int32_t i = std::max(b, 0); i <= W.rightEnd && inTable(T, i) && inTable(G, i); ++i)
                    T[std::size_t(i)] = atLeast256(G[std::size_t(i)] * r);
                P.rightStart = b + 1, P.rightEnd = W.rightEnd;
                done = true;
            }
        } else {
            scaleLeft();
        }
    } else if (k == 2) {
        fill(T, P.gutterStart, P.gutterEnd, kUnchanged);
        if (has(P, kFoundLight)) fill(T, P.lightStart, P.lightEnd, kUnchanged);
        scaleLeft();
    } else if (k == 4) {
        fill(T, P.leftStart, P.leftEnd, kUnchanged);
    }
    if (!done) {
        // Without a join the page's right edge is taken over unscaled, as on the left side.
        copyFrom(T, G, W.rightStart, W.rightEnd);
        P.rightStart = W.rightStart, P.rightEnd = W.rightEnd;
    }
}

namespace {

// The whole page's analysis W, the two strips' S1 and S2 with their kinds at the page's gutter
// and edges (2 a gutter, 4 a left edge, 1 a right edge, 0 none), and the strip results P1 and P2
// the decision builds.
struct StripWayDecision {
    tagRUZE_DATA& d;
    // The page's analysis is changeable because its gutter bounds can move onto an edge when both
    // strips found their gutter there.
    tagRUZE_ANALYZE_INFO& W;
    const tagRUZE_ANALYZE_INFO& S1;
    const tagRUZE_ANALYZE_INFO& S2;
    tagRUZE_ANALYZE_INFO& P1;
    tagRUZE_ANALYZE_INFO& P2;
    // The page's gains, which this decision only reads. T1 and T2 are the strips' tables in the
    // working data, and joins and copies write straight into them.
    GainTable& G;
    GainTable& T1;
    GainTable& T2;
    RoughAreas areas;
    std::uint16_t g1, l1, r1, g2, l2, r2;
    // Whether the page found a gutter of its own. It stays as it was at the start, even when
    // takeStripGutters moves the page's gutter bounds.
    bool wGutter;

    // Results are flagged in pairs, since the correction interpolates between the strips and needs
    // a range in both. Later steps test both strips before they use one.
    void both(std::uint16_t flag) { P1.flags |= flag, P2.flags |= flag; }
    bool bothGutters() const { return has(P1, kFoundGutter) && has(P2, kFoundGutter); }
    // True if the strip's gutter lies within an edge's area, meaning that the strip could be read
    // either way there.
    static bool insideArea(const tagRUZE_ANALYZE_INFO& S, const tagRANGE& r) {
        return has(S, kFoundGutter) && S.gutterStart >= r.start && S.gutterEnd <= r.end;
    }
    static bool isEdge(std::uint16_t k) { return k == 4 || k == 1; }
    // The strips' own gutters; with `over`, where the page's gutter moves to (an edge's range).
    void takeStripGutters(const tagRANGE* over = nullptr) {
        copyGutter(P1, S1), copyGutter(P2, S2);
        both(kFoundGutter);
        // The page's bounds move but its flags do not. If the page had found no gutter,
        // checkGutterLevel later measures over these bounds and yet leaves the gutter unblended.
        if (over) W.gutterStart = over->start, W.gutterEnd = over->end;
        if (d.way == 3 && has(S1, kFoundLight) && has(S2, kFoundLight)) copyLight(P1, S1), copyLight(P2, S2);
        d.diagonal = 1;
    }
    // Puts the page's gutter, gains and bounds alike, into both strips. The gutter then runs
    // straight, but d.diagonal is still set so that the edges may follow a slant.
    void takeWholeGutters() {
        copyFrom(T1, G, W.gutterStart, W.gutterEnd), copyFrom(T2, G, W.gutterStart, W.gutterEnd);
        if (has(W, kFoundLight)) copyFrom(T1, G, W.lightStart, W.lightEnd), copyFrom(T2, G, W.lightStart, W.lightEnd);
        copyGutter(P1, W), copyGutter(P2, W);
        both(kFoundGutter);
        if (d.way == 3 && has(W, kFoundLight)) copyLight(P1, W), copyLight(P2, W);
        d.diagonal = 1;
    }
    // Each strip gets its own kind, so one may be scaled to its gutter while the other receives a
    // plain copy. Afterwards both count as having a left edge.
    void joinL(std::uint16_t k1, std::uint16_t k2) {
        copy_analyze_edgeL_correct_value(W, P1, k1, G, T1);
        copy_analyze_edgeL_correct_value(W, P2, k2, G, T2);
        both(kFoundLeftEdge);
    }
    void joinR(std::uint16_t k1, std::uint16_t k2) {
        copy_analyze_edgeR_correct_value(W, P1, k1, G, T1);
        copy_analyze_edgeR_correct_value(W, P2, k2, G, T2);
        both(kFoundRightEdge);
    }
    // The page alone, without a gutter, cannot be followed: `code` ends the decision.
    std::int32_t noStripWay(std::int32_t code) {
        d.diagonal = 0;
        return code;
    }

    std::int32_t decideGutter();
    std::int32_t leftEdgeFromFirstStripsLeftEdge();
    std::int32_t leftEdgeFromFirstStripsGutter();
    std::int32_t leftEdgeFromFirstStripsRightEdgeOrNone();
    std::int32_t decideLeftEdge();
    std::int32_t decideRightEdge();
};

// Settles the gutter before the edges, whose joins need the gutter bounds in P1 and P2. Two
// gutters are taken as the strips found them, a gutter with an edge falls back to the page's
// gutter, and two edges or a strip that found nothing end the decision. In those last cases
// d.diagonal is 0.
std::int32_t StripWayDecision::decideGutter() {
    if (!wGutter) return 0;
    if (g1 == 0 || g2 == 0) return 1;
    if (g1 == 2 && g2 == 2)
        takeStripGutters();
    else if (isEdge(g1) && isEdge(g2))
        return noStripWay(2);
    else
        takeWholeGutters();
    return 0;
}

// The first strip found its left edge where the page has one; the second strip's kind decides the
// rest.
std::int32_t StripWayDecision::leftEdgeFromFirstStripsLeftEdge() {
    if (l2 == 4) {
        P1.leftStart = S1.leftStart, P1.leftEnd = S1.leftEnd;
        P2.leftStart = S2.leftStart, P2.leftEnd = S2.leftEnd;
        both(kFoundLeftEdge);
        d.diagonal = 1;
        // If either strip also has its gutter in the left edge's area, the reading is ambiguous
        // and the slant is given up at this step.
        if (insideArea(S1, areas.left) || insideArea(S2, areas.left)) d.diagonal = 0;
    } else if (l2 == 2) {
        joinL(4, 2);
    } else if (l2 == 1) {
        // The second strip's right edge can stand for the page's left edge only on a page without
        // a right edge of its own. It is then read as a left edge that runs from position 0 to its
        // end.
        if (has(W, kFoundRightEdge)) return 3;
        P1.leftStart = S1.leftStart, P1.leftEnd = S1.leftEnd;
        P2.leftStart = 0, P2.leftEnd = S2.rightEnd;
        both(kFoundLeftEdge);
        d.diagonal = 1;
    } else if (l2 == 0) {
        // With nothing found in the second strip, the page's gutter is what the edge can be joined
        // to. Without it there is nothing to follow.
        if (!wGutter) return noStripWay(4);
        if (bothGutters()) joinL(4, 0);
    }
    return 0;
}

std::int32_t StripWayDecision::leftEdgeFromFirstStripsGutter() {
    if (l2 == 4) {
        // The mirror of (4, 2): a strip whose gutter lies over the left edge is joined too.
        joinL(2, 4);
    } else if (l2 == 2) {
        // Both strips have their gutter where the page saw a left edge, so that range becomes the
        // gutter. A page edge at 0 to 300 turns into the page's gutter bounds 0 to 300, and the
        // strips keep their own bounds and gains.
        const tagRANGE edge{W.leftStart, W.leftEnd};
        takeStripGutters(&edge);
    } else if (l2 == 1) {
        joinL(2, 1);
    } else if (l2 == 0) {
        if (!wGutter) return noStripWay(4);
    }
    return 0;
}

// Handles a first strip that found a right edge over the page's left edge, or nothing. As above, a
// right edge is accepted only if the page has none itself, and its range is stretched down to
// position 0.
std::int32_t StripWayDecision::leftEdgeFromFirstStripsRightEdgeOrNone() {
    if (l1 == 1) {
        if (has(W, kFoundRightEdge)) return 3;
        if (l2 == 4) {
            P1.leftStart = 0, P1.leftEnd = S1.rightEnd;
            P2.leftStart = S2.leftStart, P2.leftEnd = S2.leftEnd;
            both(kFoundLeftEdge);
            d.diagonal = 1;
        } else if (l2 == 2) {
            P1.leftStart = 0, P1.leftEnd = S1.rightEnd;
            P2.leftStart = 0, P2.leftEnd = S2.gutterEnd;
            both(kFoundLeftEdge);
            d.diagonal = 1;
            // The code ends the decision, but the slant stays accepted: the analysis goes on by
            // d.diagonal and not by the returned code.
            return 5;
        } else if (l2 == 0 && !wGutter) {
            return noStripWay(4);
        }
    } else if (l1 == 0) {
        // The first strip found nothing, so the edge can come only from a join to the gutters,
        // with the second strip's kind passed on.
        if (!wGutter) return noStripWay(4);
        if (bothGutters()) joinL(0, l2);
    }
    return 0;
}

std::int32_t StripWayDecision::decideLeftEdge() {
    if (!has(W, kFoundLeftEdge)) return 0;
    if (l1 == 4) return leftEdgeFromFirstStripsLeftEdge();
    if (l1 == 2) return leftEdgeFromFirstStripsGutter();
    return leftEdgeFromFirstStripsRightEdgeOrNone();
}

// Runs last because its joins look at the left edges already stored. Equal kinds keep the strips'
// own ranges, a mix of edge and gutter is joined, and a strip that found nothing needs the page's
// gutter.
std::int32_t StripWayDecision::decideRightEdge() {
    if (!has(W, kFoundRightEdge)) return 0;
    if (r1 == 1 && r2 == 1) {
        P1.rightStart = S1.rightStart, P1.rightEnd = S1.rightEnd;
        P2.rightStart = S2.rightStart, P2.rightEnd = S2.rightEnd;
        both(kFoundRightEdge);
        d.diagonal = 1;
        // The same ambiguity test as for the left edge: a strip's gutter in the right edge's area
        // gives up the slant.
        if (insideArea(S1, areas.right) || insideArea(S2, areas.right)) d.diagonal = 0;
    } else if ((r1 == 1 && r2 == 2) || (r1 == 2 && r2 == 1)) {
        joinR(r1, r2);
    } else if (r1 == 2 && r2 == 2) {
        // The page's gutter moves onto its right edge when both strips found a gutter there.
        const tagRANGE edge{W.rightStart, W.rightEnd};
        takeStripGutters(&edge);
    } else if (r2 == 0 || r1 == 0) {
        if (!wGutter) return noStripWay(6);
        if (bothGutters()) joinR(r1, r2);
    }
    return 0;
}

}  // namespace

std::int32_t decide_correction_way(tagRUZE_DATA& d, tagRUZE_ANALYZE_INFO& W, const tagRUZE_ANALYZE_INFO& S1,
                                   const tagRUZE_ANALYZE_INFO& S2, std::int32_t margin) {
    tagRUZE_ANALYZE_INFO& P1 = d.first_strip;
    tagRUZE_ANALYZE_INFO& P2 = d.second_strip;
    // The flags are added with OR as ranges are accepted, so the records have to start empty or
    // ranges from an earlier page would count as found.
    P1 = tagRUZE_ANALYZE_INFO{}, P2 = tagRUZE_ANALYZE_INFO{};
    d.diagonal = 0;
    const RoughAreas areas = set_rough_area(W, d, margin);
    std::uint16_t kinds[6];
    set_sub_analyze_flag(W, S1, S2, areas, kinds);
    StripWayDecision w{
        d,     W,        S1,       S2,       P1,       P2,       gutterTable(d), firstTable(d),       secondTable(d),
        areas, kinds[0], kinds[1], kinds[2], kinds[3], kinds[4], kinds[5],       has(W, kFoundGutter)};
    // The order is fixed: edges are joined to gutters already in place, and the right edge to a
    // left edge already decided. A nonzero code stops the steps that follow.
    if (const std::int32_t e = w.decideGutter(); e != 0) return e;
    if (const std::int32_t e = w.decideLeftEdge(); e != 0) return e;
    if (const std::int32_t e = w.decideRightEdge(); e != 0) return e;
    // A right edge alone is no ground for a slanted correction, whatever the strips found there.
    if (!w.wGutter && !has(W, kFoundLeftEdge)) d.diagonal = 0;
    return 0;
}

// Limits how far the strips may differ for the distance between them. A gutter that fails its test
// drops the slant altogether. An edge that fails next to an accepted gutter is merely replaced by
// the page's edge, while without a gutter it drops the slant too.
void check_coordinate(tagRUZE_DATA& d, const tagRUZE_PARAMETER& p, const tagRUZE_ANALYZE_INFO& W,
                      std::int32_t firstPosition, std::int32_t secondPosition) {
    // Strips at one place cannot tell a slant; a second strip before the first still measures the
    // slant over their distance.
    const std::int32_t dist = std::abs(secondPosition - firstPosition);
    if (dist == 0) {
        d.diagonal = 0;
        return;
    }
    tagRUZE_ANALYZE_INFO& P1 = d.first_strip;
    tagRUZE_ANALYZE_INFO& P2 = d.second_strip;
    auto tooSteep = [&](std::int32_t v, double limit) { return v != 0 && (v / dist) - limit > kTolerance; };
    const std::int32_t l = std::abs(P1.leftEnd - P2.leftEnd), r = std::abs(P1.rightStart - P2.rightStart);
    const bool lefts = has(P1, kFoundLeftEdge) && has(P2, kFoundLeftEdge);
    const bool rights = has(P1, kFoundRightEdge) && has(P2, kFoundRightEdge);
    if (has(P1, kFoundGutter) && has(P2, kFoundGutter)) {
        if (tooSteep(std::abs(P1.gutterStart - P2.gutterStart), p.gutterMaxSlant)) {
            d.diagonal = 0;
            return;
        }
        const std::int32_t e = std::abs(P1.gutterEnd - P2.gutterEnd);
        // The shift of the gutter's end is taken as a fraction of the distance: 30 positions
        // between strips 600 apart make 0.05, which is compared with the limit.
        if (e != 0 && static_cast<float>(e) / static_cast<float>(dist) - p.gutterMaxSlant > kTolerance) {
            d.diagonal = 0;
            return;
        }
        const GainTable& G = gutterTable(d);
        GainTable& T1 = firstTable(d);
        GainTable& T2 = secondTable(d);
        if (lefts && tooSteep(l, p.edgeMaxSlant)) {
            // The strips' gains are cleared before the page's are copied. If a strip's edge ran to
            // 120 and the page's to 100, positions 101 to 120 would otherwise keep gains of an
            // edge that is no longer there.
            fill(T1, 0, P1.leftEnd, kUnchanged), fill(T2, 0, P2.leftEnd, kUnchanged);
            copyFrom(T1, G, 0, W.leftEnd), copyFrom(T2, G, 0, W.leftEnd);
            // Both strips now have the page's bounds, so this edge runs straight while the gutter
            // still follows its slant.
            P1.leftStart = P2.leftStart = W.leftStart;
            P1.leftEnd = P2.leftEnd = W.leftEnd;
        }
        if (rights && tooSteep(r, p.edgeMaxSlant)) {
            // As on the left: clear the strips' own edge first, then copy the page's gains and
            // bounds.
            fill(T1, P1.rightStart, P1.rightEnd, kUnchanged), fill(T2, P2.rightStart, P2.rightEnd, kUnchanged);
            copyFrom(T1, G, W.rightStart, W.rightEnd), copyFrom(T2, G, W.rightStart, W.rightEnd);
            P1.rightStart = P2.rightStart = W.rightStart;
            P1.rightEnd = P2.rightEnd = W.rightEnd;
        }
        return;
    }
    if (lefts && tooSteep(l, p.edgeMaxSlant)) d.diagonal = 0;
    if (rights && tooSteep(r, p.edgeMaxSlant)) d.diagonal = 0;
}

// ---- the slant level ----

double calc_Kt(const GainTable& T1, const GainTable& T2, const GainTable& G, const tagRANGE& range) {
    // Compares the area under the highest of the three gain curves, A, with the area all three
    // share, B, both counted above 1.0. At one position with gains 320, 288 and 304 this adds 64
    // to A and 32 to B, a ratio of 2. Three equal curves give 1, and the ratio grows as the strips
    // move away from the page.
    double A = 0, B = 0;
    const auto n = static_cast<std::int32_t>(std::min({T1.size(), T2.size(), G.size()}));
    for (std::int32_t i = std::max(range.start, 0); i <= range.end && i < n; ++i) {
        const std::int32_t a = T1[std::size_t(i)], b = T2[std::size_t(i)], g = G[std::size_t(i)];
        const std::int32_t hi = std::max({a, b, g});
        if (hi >= kUnchanged) A += hi - kUnchanged;
        B += std::min({std::max(a, kUnchanged), std::max(b, kUnchanged), std::max(g, kUnchanged)}) - kUnchanged;
    }
    // Without any shared area the divisor becomes 1, and the max keeps the result from falling
    // below 1 even if no gain exceeds 256.
    const double b = B == 0 ? 1 : B;
    return std::max(A, b) / b;
}

// Mixes a strip's range with the page's by the level lambda, where 1 is the strip and 0 the page.
// Bounds and gains move together: a strip starting at 100 and a page range starting at 80 give 90
// at a level of 0.5. The bounds s and e are updated in the caller's record, and T is changed in
// place.
void synthesize_table(std::int32_t& s, std::int32_t& e, std::int32_t ws, std::int32_t we, GainTable& T,
                      const GainTable& G, GainTable& scratch, double lambda, std::int32_t n) {
    // The loops below index all three tables without further tests, so n is cut to the shortest of
    // them.
    n = std::min({n, static_cast<std::int32_t>(T.size()), static_cast<std::int32_t>(G.size()),
                  static_cast<std::int32_t>(scratch.size())});
    if (n <= 0) return;
    // The scratch table is shared by successive blends and would still hold gains of the previous
    // range.
    std::fill(scratch.begin(), scratch.begin() + n, static_cast<std::uint16_t>(kUnchanged));
    // A level a little above 1 moves the range beyond both: it stays on the table.
    const std::int32_t ns = std::clamp(static_cast<std::int32_t>(ws + (s - ws) * lambda), 0, n - 1);
    const std::int32_t ne = std::clamp(static_cast<std::int32_t>(we + (e - we) * lambda), 0, n - 1);
    // The mix covers the union of both ranges, because either table may hold a gain there. With
    // 288 on the page, 320 in the strip and a level of 0.25 the result is 296.
    const std::int32_t lo = std::max(std::min(s, ws), 0), hi = std::min(std::max(e, we), n - 1);
    for (std::int32_t j = lo; j <= hi; ++j)
        scratch[std::size_t(j)] = static_cast<std::uint16_t>(
            static_cast<std::int64_t>(G[std::size_t(j)] * (1 - lambda) + T[std::size_t(j)] * lambda));
    // Outside the union a ramp is needed instead of a mix. Its height is the larger of the two
    // weighted gains above 1.0.
    auto M = [&](std::int32_t j) {
        return std::max((T[std::size_t(j)] - 256.0) * lambda, (G[std::size_t(j)] - 256.0) * (1 - lambda));
    };
    auto plain = [&](std::int32_t j) { return G[std::size_t(j)] == kUnchanged && T[std::size_t(j)] == kUnchanged; };
    // Runs only if the level is above 1 and pushed the start out beyond both ranges, so lo - ns is
    // positive and the division is defined. The gain climbs from 256 at ns towards the union.
    for (std::int32_t j = ns; j < lo; ++j)
        scratch[std::size_t(j)] =
            plain(j) ? kUnchanged
                     : static_cast<std::uint16_t>(static_cast<std::int64_t>(256 + (j - ns) * M(j) / (lo - ns)));
    // The same ramp on the other side, falling to 256 at ne. Here ne lies beyond hi, so the
    // divisor is positive again.
    for (std::int32_t j = std::max(hi + 1, 0); j <= ne; ++j)
        scratch[std::size_t(j)] =
            plain(j) ? kUnchanged
                     : static_cast<std::uint16_t>(static_cast<std::int64_t>(256 + (ne - j) * M(j) / (ne - hi)));
    // The old range is cleared first, since the new one may be shorter. Then just ns to ne is
    // copied back, so mixed gains outside the new bounds are left out.
    fill(T, s, e, kUnchanged);
    for (std::int32_t j = ns; j <= ne; ++j) T[std::size_t(j)] = scratch[std::size_t(j)];
    s = ns, e = ne;
}

namespace {

// Drop gives up the slant, Keep leaves the strips as they are, and Blend mixes them with the
// page's tables by a level.
enum class Verdict { Drop, Keep, Blend };
// Where K lies against a pair of thresholds; equal thresholds allow no blend.
Verdict judge(double K, double low, double high, float& lambda) {
    // A small K means that the strips hardly differ from the page, so following them gains
    // nothing. With thresholds 1.5 and 2.5, a K of 1.5 is dropped, 3 is kept and 2 is blended at a
    // level of 0.5.
    if (K - low < kTolerance && !(K - high > kTolerance)) return Verdict::Drop;
    if (K - high > kTolerance) return Verdict::Keep;
    // Keeps the division below from having a divisor of 0.
    if (high == low) return Verdict::Keep;
    // Because of the tolerance K may lie slightly above the high threshold, so the level can come
    // out a little over 1. The caller's level is written in this case alone.
    lambda = static_cast<float>((K - low) / (high - low));
    return Verdict::Blend;
}

tagRANGE spanOf(std::initializer_list<std::int32_t> v) { return tagRANGE{std::min(v), std::max(v)}; }

// A blend level strictly between 0 and 1.
bool properLevel(float l) { return l - 1.0 <= kTolerance && l >= kTolerance && l != 0.0f && l != 1.0f; }

// The strips' tables against the whole page's: how far they may follow the slant.
struct SlantLevelCheck {
    tagRUZE_DATA& d;
    const tagRUZE_PARAMETER& p;
    const tagRUZE_ANALYZE_INFO& W;
    std::int32_t n;
    // Work space for the blends, owned by check_diagonal_level, with one entry per position.
    GainTable& scratch;
    // These references are bound from d by their default initialisers. Members are initialised in
    // the order of declaration, so d has to stay ahead of them, and the caller's braces fill just
    // the five members above.
    tagRUZE_ANALYZE_INFO& P1 = d.first_strip;
    tagRUZE_ANALYZE_INFO& P2 = d.second_strip;
    const GainTable& G = gutterTable(d);
    GainTable& T1 = firstTable(d);
    GainTable& T2 = secondTable(d);

    // Both strips are blended with one level, each against the page's edge, and their new bounds
    // go back into the strip records.
    void blendLeft(double l) {
        synthesize_table(P1.leftStart, P1.leftEnd, W.leftStart, W.leftEnd, T1, G, scratch, l, n);
        synthesize_table(P2.leftStart, P2.leftEnd, W.leftStart, W.leftEnd, T2, G, scratch, l, n);
    }
    void blendRight(double l) {
        synthesize_table(P1.rightStart, P1.rightEnd, W.rightStart, W.rightEnd, T1, G, scratch, l, n);
        synthesize_table(P2.rightStart, P2.rightEnd, W.rightStart, W.rightEnd, T2, G, scratch, l, n);
    }
    void blendGutter(float lambda);
    void blendGutterWithLightBands(float lambda);
    void checkGutterLevel(bool lefts, bool rights);
    void checkEdgeLevels(bool lefts, bool rights);
};

// The gutter and its light band blended per strip; the band's bound moves to where the blended
// table is lowest.
void SlantLevelCheck::blendGutterWithLightBands(float lambda) {
    // Light bands reach the strip results for way 3 alone, so the row tables are named directly.
    GainTable* tables[2] = {&d.row_left_table, &d.row_right_table};
    tagRUZE_ANALYZE_INFO* strips[2] = {&P1, &P2};
    for (int k = 0; k < 2; ++k) {
        tagRUZE_ANALYZE_INFO& P = *strips[k];
        GainTable& T = *tables[k];
        // With the band after the gutter, both are blended as one range from the gutter's start to
        // the band's end, which leaves the bound between them to be found anew.
        if (p.lightArea[1] != 0) {
            synthesize_table(P.gutterStart, P.lightEnd, W.gutterStart, W.lightEnd, T, G, scratch, lambda, n);
            // Walks from the band's end back towards the gutter and moves the bound to the lowest
            // gain. The comparison includes equal gains, so among equals the position nearest the
            // gutter wins.
            for (std::int32_t i = P.lightEnd; i > P.gutterEnd; --i)
                if (inTable(T, i) && inTable(T, P.lightStart) && T[std::size_t(P.lightStart)] >= T[std::size_t(i)])
                    P.lightStart = i;
            // The gutter ends directly before the band again, so that no position belongs to both.
            P.gutterEnd = P.lightStart - 1;
        } else {
            // The mirror case: the band lies before the gutter, the search runs upwards, and the
            // gutter starts directly after the band's new end.
            synthesize_table(P.lightStart, P.gutterEnd, W.lightStart, W.gutterEnd, T, G, scratch, lambda, n);
            for (std::int32_t i = P.lightStart; i < P.gutterInnerEnd; ++i)
                if (inTable(T, i) && inTable(T, P.lightEnd) && T[std::size_t(P.lightEnd)] >= T[std::size_t(i)])
                    P.lightEnd = i;
            P.gutterStart = P.lightEnd + 1;
        }
    }
}

void SlantLevelCheck::blendGutter(float lambda) {
    // The band is blended along with the gutter only if the page and both strips have one;
    // otherwise the gutter is blended alone.
    const bool bands = p.lightArea[0] == 1 && has(P1, kFoundLight) && has(P2, kFoundLight) && has(W, kFoundLight);
    if (bands) {
        blendGutterWithLightBands(lambda);
        return;
    }
    synthesize_table(P1.gutterStart, P1.gutterEnd, W.gutterStart, W.gutterEnd, T1, G, scratch, lambda, n);
    synthesize_table(P2.gutterStart, P2.gutterEnd, W.gutterStart, W.gutterEnd, T2, G, scratch, lambda, n);
}

// Both strips found the gutter: its level decides for the edges too.
void SlantLevelCheck::checkGutterLevel(bool lefts, bool rights) {
    // The span covers the gutters of the page and of both strips. A strip's gutter that lies
    // beside the page's then counts as a difference in full.
    const double K = calc_Kt(
        T1, T2, G, spanOf({W.gutterStart, W.gutterEnd, P1.gutterStart, P1.gutterEnd, P2.gutterStart, P2.gutterEnd}));
    float lambda = 1;
    const Verdict v = judge(K, p.gutterSlantLow, p.gutterSlantHigh, lambda);
    if (v == Verdict::Drop) {
        d.diagonal = 0;
        return;
    }
    if (v == Verdict::Keep) return;
    // Levels within the tolerance of an end are set to exactly 0 or 1, and at either value nothing
    // is blended.
    if (lambda - 1.0 > kTolerance) lambda = 1.0f;
    if (lambda < kTolerance) lambda = 0.0f;
    const bool blends = lambda != 0.0f && lambda != 1.0f;
    if (blends && has(W, kFoundGutter)) blendGutter(lambda);
    // The edges take the gutter's level and are not judged by their own thresholds, so that gutter
    // and edges turn by the same amount.
    if (blends && lefts) blendLeft(lambda);
    if (blends && rights) blendRight(lambda);
}

// Without the gutter: each edge both strips found has its own level.
void SlantLevelCheck::checkEdgeLevels(bool lefts, bool rights) {
    // As for the gutter, each span encloses the edge of the page and of both strips.
    const tagRANGE leftSpan = spanOf({W.leftStart, W.leftEnd, P1.leftStart, P1.leftEnd, P2.leftStart, P2.leftEnd});
    const tagRANGE rightSpan =
        spanOf({W.rightStart, W.rightEnd, P1.rightStart, P1.rightEnd, P2.rightStart, P2.rightEnd});
    if (lefts) {
        float lambdaL = 1;
        const double KL = calc_Kt(T1, T2, G, leftSpan);
        if (rights) {
            float lambdaR = 1;
            const double KR = calc_Kt(T1, T2, G, rightSpan);
            const Verdict vl = judge(KL, p.edgeSlantLow, p.edgeSlantHigh, lambdaL);
            const Verdict vr = judge(KR, p.edgeSlantLow, p.edgeSlantHigh, lambdaR);
            // With two edges the slant is dropped only if both ask for it. If one is dropped and
            // the other is not, the slant stays and an edge without a blend keeps its strip gains.
            if (vl == Verdict::Drop && vr == Verdict::Drop) {
                d.diagonal = 0;
                return;
            }
            if (vl == Verdict::Keep && vr == Verdict::Keep) return;
            if (vl == Verdict::Blend && properLevel(lambdaL)) blendLeft(lambdaL);
            if (vr == Verdict::Blend && properLevel(lambdaR)) blendRight(lambdaR);
            return;
        }
        // With a single edge there is nothing to weigh it against, so its verdict alone decides.
        const Verdict v = judge(KL, p.edgeSlantLow, p.edgeSlantHigh, lambdaL);
        if (v == Verdict::Drop)
            d.diagonal = 0;
        else if (v == Verdict::Blend && properLevel(lambdaL))
            blendLeft(lambdaL);
        return;
    }
    if (rights) {
        float lambdaR = 1;
        const Verdict v = judge(calc_Kt(T1, T2, G, rightSpan), p.edgeSlantLow, p.edgeSlantHigh, lambdaR);
        if (v == Verdict::Drop)
            d.diagonal = 0;
        else if (v == Verdict::Blend && properLevel(lambdaR))
            blendRight(lambdaR);
    }
}

}  // namespace

// Compares the strips' gains with the page's and then drops, keeps or softens the slant. The
// outcome lies in d.diagonal, the strip records and the strip tables; the returned value reports
// only a lack of memory.
std::int32_t check_diagonal_level(tagRUZE_DATA& d, const tagRUZE_PARAMETER& p, const tagRUZE_ANALYZE_INFO& W) {
    const std::int32_t n = positions(d);
    GainTable scratch;
    try {
        scratch.assign(static_cast<std::size_t>(std::max(n, 0)), kUnchanged);
    } catch (const std::bad_alloc&) {
        return kRuZENoMemory;
    }
    SlantLevelCheck check{d, p, W, n, scratch};
    const bool lefts = has(check.P1, kFoundLeftEdge) && has(check.P2, kFoundLeftEdge);
    const bool rights = has(check.P1, kFoundRightEdge) && has(check.P2, kFoundRightEdge);
    // A gutter in both strips takes precedence, and the edges are judged by themselves only when
    // there is none.
    if (has(check.P1, kFoundGutter) && has(check.P2, kFoundGutter))
        check.checkGutterLevel(lefts, rights);
    else
        check.checkEdgeLevels(lefts, rights);
    return 0;
}

// ---- profile tables ----

namespace {

// Turns running sums into percent of the total. A total of 0, as for an empty range, gives 0
// instead of a division by zero.
void toPercent(std::vector<tagCENTER_SUM_TABLE>& t, std::int32_t count, double total) {
    for (std::int32_t k = 0; k < count; ++k)
        t[std::size_t(k)].percent = total > 0 ? t[std::size_t(k)].percent / total * 100 : 0;
}
// Positions off the table count as unchanged, so a profile may reach over the border.
double gainOf(const GainTable& T, std::int32_t p) { return inTable(T, p) ? T[std::size_t(p)] : kUnchanged; }

// Fills a rising (from `from` upward) or falling (from `to` downward) profile of T over from … to
// into `t`, index 0 at `from`; the count.
std::int32_t profile(const GainTable& T, std::int32_t from, std::int32_t to, bool rising,
                     std::vector<tagCENTER_SUM_TABLE>& t, std::int32_t room) {
    // An empty range gives 0 entries. If the range is longer than the room, a rising profile keeps
    // its first positions and a falling one its last.
    const std::int32_t count = std::clamp(to + 1 - from, 0, room);
    double sum = 0;
    // The sum grows in the direction asked for. Gains of 256, 320 and 384 give percents of about
    // 26.7, 60 and 100 when rising, and 100, 73.3 and 40 when falling. In both cases index 0 is
    // the lowest position.
    if (rising) {
        for (std::int32_t k = 0; k < count; ++k) {
            const double g = gainOf(T, from + k);
            sum += g;
            t[std::size_t(k)] = {double(from + k), g, sum};
        }
    } else {
        for (std::int32_t k = count - 1; k >= 0; --k) {
            const double g = gainOf(T, to - (count - 1 - k));
            sum += g;
            t[std::size_t(k)] = {double(to - (count - 1 - k)), g, sum};
        }
    }
    toPercent(t, count, sum);
    return count;
}

}  // namespace

// Splits each strip's gutter at its darkest point, which must have been found before. The first
// half rises and the second falls, so both reach 100 percent at the centre, which belongs to both.
// The tables need their size beforehand, as it sets the room.
void CalcCenterSumTable(tagRUZE_DATA& d) {
    const auto room = static_cast<std::int32_t>(d.centre_sum_tables[0].size());
    tagRUZE_ANALYZE_INFO* strips[2] = {&d.first_strip, &d.second_strip};
    const GainTable* tables[2] = {&firstTable(d), &secondTable(d)};
    for (int k = 0; k < 2; ++k) {
        tagRUZE_ANALYZE_INFO& P = *strips[k];
        P.firstHalf = profile(*tables[k], P.gutterStart, P.centre, true, d.centre_sum_tables[2 * k], room);
        P.secondHalf = profile(*tables[k], P.centre, P.gutterEnd, false, d.centre_sum_tables[2 * k + 1], room);
    }
}

// Brings two profiles to the same number of points by resampling the shorter one. Each of its new
// points is taken where its cumulative percent equals that of the longer one, so entries of the
// same index mark the same share of the shading in both strips. That is what lets the correction
// interpolate entry by entry.
void ResampleByPercent(std::vector<tagCENTER_SUM_TABLE>& a, std::int32_t& na, std::vector<tagCENTER_SUM_TABLE>& b,
                       std::int32_t& nb, std::vector<tagCENTER_SUM_TABLE>& scratch, bool rising) {
    // For equal lengths the second table counts as the shorter and is still resampled, since equal
    // indices need not have equal percents.
    const bool aLonger = na >= nb;
    const std::vector<tagCENTER_SUM_TABLE>& L = aLonger ? a : b;
    std::vector<tagCENTER_SUM_TABLE>& S = aLonger ? b : a;
    const std::int32_t nL = std::min<std::int32_t>(aLonger ? na : nb, static_cast<std::int32_t>(scratch.size()));
    const std::int32_t nS = aLonger ? nb : na;
    // An empty profile offers nothing to interpolate between; tables and counts stay as they are.
    if (nS <= 0 || nL <= 0) return;
    std::fill(scratch.begin(), scratch.end(), tagCENTER_SUM_TABLE{});
    // The pair of neighbours only moves forward, because the percents of both tables run in the
    // same direction. Restarting it for every point would give the same result with more steps.
    std::int32_t lower = 0, upper = 0;
    for (std::int32_t k = 0; k < nL; ++k) {
        const double p = L[std::size_t(k)].percent;
        while (rising ? p >= S[std::size_t(upper)].percent : S[std::size_t(upper)].percent >= p) {
            lower = upper;
            // At the last entry both neighbours become the same one, so points beyond it repeat
            // that entry.
            if (upper == nS - 1) break;
            ++upper;
        }
        const tagCENTER_SUM_TABLE& lo = S[std::size_t(lower)];
        const tagCENTER_SUM_TABLE& hi = S[std::size_t(upper)];
        const double d1 = std::abs(p - lo.percent), d2 = std::abs(p - hi.percent);
        tagCENTER_SUM_TABLE& o = scratch[std::size_t(k)];
        // Two neighbours at practically the same percent as p would make the divisor nearly 0, so
        // their mean is used.
        if (d1 + d2 < kTolerance) {
            o.position = (lo.position + hi.position) / 2;
            o.gain = (lo.gain + hi.gain) / 2;
        } else {
            // Each neighbour is weighted by the distance of the other. For 45 percent between 40
            // at position 100 and 60 at position 102 the distances are 5 and 15, and the position
            // is 100.5.
            o.position = (d2 * lo.position + d1 * hi.position) / (d1 + d2);
            o.gain = (d2 * lo.gain + d1 * hi.gain) / (d1 + d2);
        }
        o.percent = 0;
    }
    // The result goes through the scratch table because the shorter profile is read until the last
    // point is made.
    std::copy(scratch.begin(), scratch.begin() + std::min(scratch.size(), S.size()), S.begin());
    na = nb = nL;
}

void FillUpCenterSumTable(tagRUZE_DATA& d, std::vector<tagCENTER_SUM_TABLE>& scratch, std::int32_t) {
    // Halves are paired across the strips, first with first and second with second, and each pair
    // ends with equal counts. The direction has to match the one the profile was built with.
    ResampleByPercent(d.centre_sum_tables[0], d.first_strip.firstHalf, d.centre_sum_tables[2], d.second_strip.firstHalf,
                      scratch, true);
    ResampleByPercent(d.centre_sum_tables[1], d.first_strip.secondHalf, d.centre_sum_tables[3],
                      d.second_strip.secondHalf, scratch, false);
}

void CalcLightSumTable(const tagRUZE_DATA& d, const tagRUZE_PARAMETER& p, std::vector<tagLIGHT_SUM_TABLE>& l1,
                       std::vector<tagLIGHT_SUM_TABLE>& l2, std::int32_t, std::int32_t) {
    // The band's profile runs in the direction of the gutter half it will be joined to: falling
    // after the gutter, rising before it.
    const bool after = p.lightArea[1] != 0;
    const auto room = static_cast<std::int32_t>(l1.size());
    profile(d.row_left_table, d.first_strip.lightStart, d.first_strip.lightEnd, !after, l1, room);
    profile(d.row_right_table, d.second_strip.lightStart, d.second_strip.lightEnd, !after, l2, room);
}

void FillUpLightSumTable(const tagRUZE_PARAMETER& p, std::vector<tagLIGHT_SUM_TABLE>& l1,
                         std::vector<tagLIGHT_SUM_TABLE>& l2, std::vector<tagLIGHT_SUM_TABLE>& scratch, std::int32_t,
                         std::int32_t& n1, std::int32_t& n2) {
    // The direction is the one CalcLightSumTable used. Both lengths come back equal, so a single
    // count is enough for joining the bands.
    ResampleByPercent(l1, n1, l2, n2, scratch, p.lightArea[1] == 0);
}

// Makes the light band part of the adjoining gutter half, so that the correction handles both as
// one run of points. The bands must have been brought to the same length m before.
void ConnectSumTable(const tagRUZE_PARAMETER& p, tagRUZE_DATA& d, const std::vector<tagLIGHT_SUM_TABLE>& l1,
                     const std::vector<tagLIGHT_SUM_TABLE>& l2, std::int32_t m) {
    const std::vector<tagLIGHT_SUM_TABLE>* lights[2] = {&l1, &l2};
    tagRUZE_ANALYZE_INFO* strips[2] = {&d.first_strip, &d.second_strip};
    m = std::clamp(m, 0, static_cast<std::int32_t>(l1.size()));
    for (int k = 0; k < 2; ++k) {
        tagRUZE_ANALYZE_INFO& P = *strips[k];
        const std::vector<tagLIGHT_SUM_TABLE>& L = *lights[k];
        if (p.lightArea[1] != 0) {
            std::vector<tagCENTER_SUM_TABLE>& t = d.centre_sum_tables[2 * k + 1];
            // The number of points added is limited by the room left in the table.
            const std::int32_t add = std::clamp(static_cast<std::int32_t>(t.size()) - P.secondHalf, 0, m);
            for (std::int32_t i = 0; i < add; ++i)
                t[std::size_t(P.secondHalf + i)] = {L[std::size_t(i)].position, L[std::size_t(i)].gain, 0};
            P.secondHalf += add;
            // The gutter's bound moves out to the band's end, to agree with the longer half.
            P.gutterEnd = P.lightEnd;
        } else {
            std::vector<tagCENTER_SUM_TABLE>& t = d.centre_sum_tables[2 * k];
            const std::int32_t add = std::clamp(static_cast<std::int32_t>(t.size()) - P.firstHalf, 0, m);
            // The half moves up to make room in front. Source and target overlap, so it is copied
            // from the back: with 3 points and a band of 2, entries 0 to 2 go to 2 to 4 and the
            // band fills 0 and 1.
            std::copy_backward(t.begin(), t.begin() + P.firstHalf, t.begin() + P.firstHalf + add);
            for (std::int32_t i = 0; i < add; ++i)
                t[std::size_t(i)] = {L[std::size_t(i)].position, L[std::size_t(i)].gain, 0};
            P.firstHalf += add;
            // The percents belonged to the half before the join and no longer describe the joined
            // run.
            for (std::int32_t i = 0; i < P.firstHalf; ++i) t[std::size_t(i)].percent = 0;
            P.gutterStart = P.lightStart;
        }
    }
}

void CalcEdgeSumTable(tagRUZE_DATA& d) {
    tagRUZE_ANALYZE_INFO* strips[2] = {&d.first_strip, &d.second_strip};
    const GainTable* tables[2] = {&firstTable(d), &secondTable(d)};
    // An edge gets control points only if both strips have it, since one alone gives nothing to
    // interpolate between.
    const bool lefts = has(d.first_strip, kFoundLeftEdge) && has(d.second_strip, kFoundLeftEdge);
    const bool rights = has(d.first_strip, kFoundRightEdge) && has(d.second_strip, kFoundRightEdge);
    for (int k = 0; k < 2; ++k) {
        tagRUZE_ANALYZE_INFO& P = *strips[k];
        auto put = [&](std::vector<tagEDGE_SUM_TABLE>& t, std::int32_t from, std::int32_t to) {
            // An end before the start gives no points, and a long edge is cut to the table's size.
            const std::int32_t count = std::clamp(to + 1 - from, 0, static_cast<std::int32_t>(t.size()));
            for (std::int32_t i = 0; i < count; ++i)
                t[std::size_t(i)] = {double(from + i), gainOf(*tables[k], from + i)};
            return count;
        };
        if (lefts) P.leftLength = put(d.edge_sum_tables[2 * k], P.leftStart, P.leftEnd);
        if (rights) P.rightLength = put(d.edge_sum_tables[2 * k + 1], P.rightStart, P.rightEnd);
    }
}

// Brings the edges of both strips to equal length by repeating an outer gain. Edges carry no
// percents, so they are lengthened at the page's side rather than resampled, and the ends towards
// the gutter stay aligned.
void FillUpEdgeSumTable(tagRUZE_DATA& d) {
    tagRUZE_ANALYZE_INFO& P1 = d.first_strip;
    tagRUZE_ANALYZE_INFO& P2 = d.second_strip;
    if (has(P1, kFoundLeftEdge) && has(P2, kFoundLeftEdge) && P1.leftLength != P2.leftLength) {
        const bool firstShorter = P1.leftLength < P2.leftLength;
        std::vector<tagEDGE_SUM_TABLE>& t = d.edge_sum_tables[firstShorter ? 0 : 2];
        std::int32_t& shortLength = firstShorter ? P1.leftLength : P2.leftLength;
        const std::int32_t longer =
            std::min(std::max(P1.leftLength, P2.leftLength), static_cast<std::int32_t>(t.size()));
        const std::int32_t D = longer - shortLength;
        // An empty edge has no gain to repeat and is left alone.
        if (shortLength > 0 && D > 0) {
            // The points move to the end of the table, and the gap in front gets the gain of the
            // former first point. For a difference of 3 the new positions are -3, -2 and -1,
            // before the page's first column or line.
            std::copy_backward(t.begin(), t.begin() + shortLength, t.begin() + longer);
            const double g = t[std::size_t(D)].gain;
            for (std::int32_t k = 0; k < D; ++k) t[std::size_t(k)] = {-double(D - k), g};
            shortLength = longer;
        }
    }
    if (has(P1, kFoundRightEdge) && has(P2, kFoundRightEdge) && P1.rightLength != P2.rightLength) {
        const bool firstShorter = P1.rightLength < P2.rightLength;
        std::vector<tagEDGE_SUM_TABLE>& t = d.edge_sum_tables[firstShorter ? 1 : 3];
        std::int32_t& shortLength = firstShorter ? P1.rightLength : P2.rightLength;
        const std::int32_t longer =
            std::min(std::max(P1.rightLength, P2.rightLength), static_cast<std::int32_t>(t.size()));
        if (shortLength > 0) {
            // A right edge grows at its end instead. If its last point lies at 999 and two are
            // missing, they are placed at 1000 and 1001 with the same gain.
            const tagEDGE_SUM_TABLE last = t[std::size_t(shortLength - 1)];
            for (std::int32_t k = shortLength; k < longer; ++k)
                t[std::size_t(k)] = {last.position + (k - shortLength + 1), last.gain};
            shortLength = longer;
        }
    }
}

namespace {

// Joins an edge table onto a gutter half: `edgeFirst` puts the edge before the half.
std::int32_t connectEdge(tagRUZE_DATA& d, std::int32_t n, bool right) {
    // Both work tables are allocated before anything is changed, so a lack of memory leaves the
    // strips' profiles untouched.
    std::vector<tagCENTER_SUM_TABLE> joined[2];
    try {
        joined[0].resize(profileRoom(n));
        joined[1].resize(profileRoom(n));
    } catch (const std::bad_alloc&) {
        return kRuZENoMemory;
    }
    tagRUZE_ANALYZE_INFO* strips[2] = {&d.first_strip, &d.second_strip};
    for (int k = 0; k < 2; ++k) {
        tagRUZE_ANALYZE_INFO& P = *strips[k];
        std::vector<tagCENTER_SUM_TABLE>& half = d.centre_sum_tables[2 * k + (right ? 1 : 0)];
        const std::vector<tagEDGE_SUM_TABLE>& edge = d.edge_sum_tables[2 * k + (right ? 1 : 0)];
        std::vector<tagCENTER_SUM_TABLE>& j = joined[k];
        // The joined run is copied back into the half's table, so it may not exceed either of the
        // two.
        const auto room = static_cast<std::int32_t>(std::min(j.size(), half.size()));
        std::int32_t& halfLength = right ? P.secondHalf : P.firstHalf;
        const std::int32_t edgeLength = right ? P.rightLength : P.leftLength;
        std::int32_t count = 0;
        auto putHalf = [&] {
            for (std::int32_t i = 0; i < halfLength && count < room; ++i, ++count)
                j[std::size_t(count)] = {half[std::size_t(i)].position, half[std::size_t(i)].gain, 0};
        };
        auto putEdge = [&] {
            for (std::int32_t i = 0; i < edgeLength && count < room; ++i, ++count)
                j[std::size_t(count)] = {edge[std::size_t(i)].position, edge[std::size_t(i)].gain, 0};
        };
        // The order keeps the positions rising: a right edge follows the second half, and a left
        // edge comes before the first.
        if (right)
            putHalf(), putEdge();
        else
            putEdge(), putHalf();
        std::copy(j.begin(), j.begin() + count, half.begin());
        // Set after the copying, because putHalf reads the old length through this reference.
        halfLength = count;
        if (right) {
            // The edge is now part of the gutter, so its flag is removed; otherwise its positions
            // would count both as gutter and as edge.
            P.gutterEnd = P.rightEnd;
            P.flags = static_cast<std::uint16_t>(P.flags & ~kFoundRightEdge);
        } else {
            P.gutterStart = 0;
            P.flags = static_cast<std::uint16_t>(P.flags & ~kFoundLeftEdge);
        }
    }
    return 0;
}

}  // namespace

std::int32_t ConnectEdgeRSumTable(tagRUZE_DATA& d, std::int32_t n) { return connectEdge(d, n, true); }
std::int32_t ConnectEdgeLSumTable(tagRUZE_DATA& d, std::int32_t n) { return connectEdge(d, n, false); }

// Gives each position along the gutter its place between the strips: 0 at the first midpoint, 1 at
// the second, and beyond that range outside them. With midpoints 200 and 800, position 500 gets
// 0.5 and position 50 gets -0.25.
void CalcWeightTable(tagRUZE_DATA& d) {
    const double m1 = d.first_strip.midpoint, m2 = d.second_strip.midpoint;
    for (std::size_t i = 0; i < d.slant_weight_table.size(); ++i)
        d.slant_weight_table[i] = m2 == m1 ? 0.0 : (static_cast<double>(i) - m1) / (m2 - m1);
}

// Follows the darkest point along the gutter by the weights, which must be calculated first. With
// centres at 400 and 460, a weight of 0.5 gives 430 and one of -0.25 gives 385.
void CalcCenterPositionTable(tagRUZE_DATA& d, std::int32_t n) {
    const double c1 = d.first_strip.centre, c2 = d.second_strip.centre;
    for (std::size_t i = 0; i < d.centre_position_table.size(); ++i) {
        const auto c = static_cast<std::int64_t>(c1 + (c2 - c1) * d.slant_weight_table[i]);
        // Weights outside 0 to 1 can carry the centre off the page, so it is held within the valid
        // positions.
        d.centre_position_table[i] = static_cast<std::uint32_t>(std::clamp<std::int64_t>(c, 0, std::max(n - 1, 0)));
    }
}

// ---- the sequence ----

namespace {

// Swapping with an empty vector gives the memory back at once, whereas clear would keep the
// capacity.
void freeSlantTables(tagRUZE_DATA& d) {
    for (auto& t : d.centre_sum_tables) std::vector<tagCENTER_SUM_TABLE>().swap(t);
    for (auto& t : d.edge_sum_tables) std::vector<tagEDGE_SUM_TABLE>().swap(t);
    for (auto& t : d.slant_gain_tables) std::vector<double>().swap(t);
    std::vector<double>().swap(d.slant_weight_table);
    std::vector<std::uint32_t>().swap(d.centre_position_table);
}

}  // namespace

// Turns the accepted strip ranges and gains into control-point tables. The steps build on each
// other: gutter halves first, then the light bands joined to them, then the edges. Allocations may
// throw std::bad_alloc, which the caller has to catch.
std::int32_t BuildSlantProfiles(tagRUZE_DATA& d, const tagRUZE_PARAMETER& p, std::int32_t lightLength1,
                                std::int32_t lightLength2) {
    tagRUZE_ANALYZE_INFO& P1 = d.first_strip;
    tagRUZE_ANALYZE_INFO& P2 = d.second_strip;
    const std::int32_t n = positions(d);
    const std::size_t room = profileRoom(n);
    auto both = [&](std::uint16_t f) { return has(P1, f) && has(P2, f); };
    if (both(kFoundGutter)) {
        for (auto& t : d.centre_sum_tables) t.assign(room, tagCENTER_SUM_TABLE{});
        std::vector<tagCENTER_SUM_TABLE> scratch(room);
        CalcCenterSumTable(d);
        FillUpCenterSumTable(d, scratch, n);
    }
    if (both(kFoundLight)) {
        std::vector<tagLIGHT_SUM_TABLE> l1(room), l2(room), scratch(room);
        CalcLightSumTable(d, p, l1, l2, lightLength1, lightLength2);
        FillUpLightSumTable(p, l1, l2, scratch, n, lightLength1, lightLength2);
        // After the resampling both bands have the same length, so the first one stands for both.
        if (both(kFoundGutter)) ConnectSumTable(p, d, l1, l2, lightLength1);
    }
    if (both(kFoundLeftEdge) || both(kFoundRightEdge)) {
        for (auto& t : d.edge_sum_tables) t.assign(room, tagEDGE_SUM_TABLE{});
        CalcEdgeSumTable(d);
        FillUpEdgeSumTable(d);
        // An edge is joined to the gutter only if a light band lies between them and touches the
        // edge in at least one strip, as with a band that ends at 520 and an edge that starts at
        // 521. Otherwise the edge stays a range of its own.
        if (both(kFoundLight) && both(kFoundGutter)) {
            std::int32_t r = 0;
            if (p.lightArea[1] != 0) {
                if (both(kFoundRightEdge) && (P1.rightStart == P1.lightEnd + 1 || P2.rightStart == P2.lightEnd + 1))
                    r = ConnectEdgeRSumTable(d, n);
            } else if (both(kFoundLeftEdge) && (P1.leftEnd == P1.lightStart - 1 || P2.leftEnd == P2.lightStart - 1)) {
                r = ConnectEdgeLSumTable(d, n);
            }
            if (r != 0) return r;
        }
    }
    // One gain per column, starting at 256, so a column that no range covers is left as it is.
    for (auto& t : d.slant_gain_tables) t.assign(static_cast<std::size_t>(std::max(d.width, 0)), 256.0);
    // Way 3 has its gutter across the page, so weight and centre are needed for each column of a
    // line and are prepared here.
    if (d.way == 3) {
        d.slant_weight_table.assign(static_cast<std::size_t>(std::max(d.width, 0)), 0.0);
        d.centre_position_table.assign(static_cast<std::size_t>(std::max(d.width, 0)), 0);
        CalcWeightTable(d);
        CalcCenterPositionTable(d, n);
    }
    return 0;
}

// Runs after the analysis of the whole page and refines it. It analyses two strips, decides which
// results to follow, limits and softens the slant, and builds the tables. If d.diagonal is 0 on
// success, the correction uses the whole page's result.
std::int32_t RuZE_Diagonal_Analyze_07(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                                      const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level, tagRUZE_AREA_INFO* area,
                                      tagRUZE_INFODATA* context, const tagRUZE_OPERATIONS2& rect,
                                      tagRUZE_ANALYZE_INFO* whole, tagRUZE_ANALYZE_INFO* first,
                                      tagRUZE_ANALYZE_INFO* second) {
    if (!context || !whole || !first || !second) return kRuZEBadArgument;
    tagRUZE_DATA& d = context->data;
    const tagRUZE_PARAMETER& p = context->parameter;
    d.diagonal = 0;
    freeSlantTables(d);
    // Nothing was found that could slant, so the analysis counts as finished without any strips.
    if ((d.way != 2 && d.way != 3) || (d.column_ranges.flags == 0 && d.row_ranges.flags == 0)) {
        context->state = kAnalysed;
        return kRuZESuccess;
    }
    tagRUZE_ANALYZE_INFO& W = *whole;
    set_analyze_result(d, static_cast<std::int32_t>(rect.width), static_cast<std::int32_t>(rect.height), W);
    // The strip passes use the same range record as the whole page, so the page's ranges are kept
    // aside and put back after both.
    const tagRUZE_SIDE_RANGES wholeRanges = d.way == 2 ? d.column_ranges : d.row_ranges;
    tagRUZE_OPERATIONS2 a{}, b{};
    const std::int32_t margin = set_subarea(W, a, b, d.way, p);

    // The state names the strip before each pass, and each result is saved before the next pass
    // starts.
    context->state = kFirstStrip;
    if (const std::int32_t r = RuZE_Analyze_07(image, info, gamma, gammaInfo, level, area, context, a); r != 0)
        return r;
    set_analyze_result(d, static_cast<std::int32_t>(a.width), static_cast<std::int32_t>(a.height), *first);
    context->state = kSecondStrip;
    if (const std::int32_t r = RuZE_Analyze_07(image, info, gamma, gammaInfo, level, area, context, b); r != 0)
        return r;
    set_analyze_result(d, static_cast<std::int32_t>(b.width), static_cast<std::int32_t>(b.height), *second);
    // The axis's ranges speak for the whole page again (the later limits read its band).
    (d.way == 2 ? d.column_ranges : d.row_ranges) = wholeRanges;

    tagRUZE_ANALYZE_INFO& S1 = *first;
    tagRUZE_ANALYZE_INFO& S2 = *second;
    // A band found in one strip alone cannot be interpolated. Its gains are set back to 1.0 and
    // its flag is removed before the decision sees it.
    if (p.lightArea[0] == 1 && has(S1, kFoundLight) != has(S2, kFoundLight)) {
        tagRUZE_ANALYZE_INFO& S = has(S1, kFoundLight) ? S1 : S2;
        fill(has(S1, kFoundLight) ? d.row_left_table : d.row_right_table, S.lightStart, S.lightEnd, kUnchanged);
        S.flags = static_cast<std::uint16_t>(S.flags & ~kFoundLight);
    }
    // The returned code is not needed here, as d.diagonal tells whether the following steps apply.
    decide_correction_way(d, W, S1, S2, margin);
    const bool upright = d.way == 2;
    if (d.diagonal)
        check_coordinate(d, p, W, static_cast<std::int32_t>(upright ? a.y : a.x),
                         static_cast<std::int32_t>(upright ? b.y : b.x));
    if (d.diagonal)
        if (const std::int32_t r = check_diagonal_level(d, p, W); r != 0) return r;

    tagRUZE_ANALYZE_INFO& P1 = d.first_strip;
    tagRUZE_ANALYZE_INFO& P2 = d.second_strip;
    std::int32_t light1 = 0, light2 = 0;
    if (d.diagonal) {
        auto both = [&](std::uint16_t f) { return has(P1, f) && has(P2, f); };
        const GainTable& T1 = firstTable(d);
        const GainTable& T2 = secondTable(d);
        // The darkest point is searched within the gutter's inner bounds. It is needed before the
        // halves can be measured.
        if (both(kFoundGutter)) {
            P1.centre = search_center_point(P1.gutterInnerEnd, P1.gutterInnerStart, T1);
            P2.centre = search_center_point(P2.gutterInnerEnd, P2.gutterInnerStart, T2);
        }
        if (p.lightArea[0] == 1 && both(kFoundLight)) {
            AdjustDiagonalCenterCorrectionValue(d, level, p);
        }
        if (both(kFoundLight)) {
            light1 = P1.lightEnd + 1 - P1.lightStart;
            light2 = P2.lightEnd + 1 - P2.lightStart;
        }
        if (both(kFoundGutter)) {
            for (tagRUZE_ANALYZE_INFO* P : {&P1, &P2}) {
                // The centre is counted in both halves: a gutter at 400 to 500 with its centre at
                // 440 has halves of 41 and 61, together 102 for 101 positions.
                P->firstHalf = P->centre + 1 - P->gutterStart;
                P->secondHalf = P->gutterEnd + 1 - P->centre;
            }
        }
        if (both(kFoundLeftEdge))
            for (tagRUZE_ANALYZE_INFO* P : {&P1, &P2}) P->leftLength = P->leftEnd + 1 - P->leftStart;
        if (both(kFoundRightEdge))
            for (tagRUZE_ANALYZE_INFO* P : {&P1, &P2}) P->rightLength = P->rightEnd + 1 - P->rightStart;
        // The strip's middle along the gutter, in positions of the analysed image: a strip at 200
        // with a thickness of 50 has it at 225.
        P1.midpoint = upright ? std::int32_t(a.height / 2 + a.y) : std::int32_t(a.width / 2 + a.x);
        P2.midpoint = upright ? std::int32_t(b.height / 2 + b.y) : std::int32_t(b.width / 2 + b.x);
        // The correction places between the midpoints: strips at one place cannot.
        if (P1.midpoint == P2.midpoint) d.diagonal = 0;
    }
    if (d.diagonal) {
        std::int32_t r = 0;
        try {
            r = BuildSlantProfiles(d, p, light1, light2);
        } catch (const std::bad_alloc&) {
            r = kRuZENoMemory;
        }
        // A failure must not leave half-built tables behind. They are released and the slant is
        // switched off before the error is returned.
        if (r != 0) {
            freeSlantTables(d);
            d.diagonal = 0;
            return r;
        }
        return kRuZESuccess;
    }
    // Without a slant the tables serve no purpose. For way 3 the page's own gutter is then
    // adjusted for its light band, which on the slanted path is done per strip.
    freeSlantTables(d);
    if (p.lightArea[0] == 1 && d.way == 3 && has(W, kFoundLight)) {
        const std::int32_t centre = search_center_point(W.gutterInnerEnd, W.gutterInnerStart, d.row_gutter_table);
        AdjustCenterCorrectionValue(d, W.gutterStart, W.gutterEnd, tagRANGE{W.lightStart, W.lightEnd}, centre, level,
                                    p);
    }
    return kRuZESuccess;
}

}  // namespace ruze
