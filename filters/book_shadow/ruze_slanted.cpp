// The slanted-book correction: gain lines interpolated between the two strips' control points for
// every analysis line, blended for every scan line between the two analysis lines around it, and
// applied across the scan columns in linear light.
#include <algorithm>
#include <cmath>
#include <new>

#include "filters/book_shadow/ruze_slanted.h"

namespace ruze {

namespace {

// Applies gains scaled by 256, so that 256 leaves a sample as it is, to bands of a scan in linear
// light. RuZE_Diagonal_Correction_07 checks its arguments, copies the band to the destination and
// corrects that copy in place. Way 2 turns the strips' points into gain lines by looking them up
// across the columns, while way 3 looks them up along the lines, with a weight for each column. In
// both ways a scan line blends the gain lines of the two table lines around it, and
// ApplySlantedLine stretches the result over the scan columns. tagRUZE_DATA carries the gain
// lines, the line mapping and the bounds from band to band, so the bands of a pass must follow one
// another.
constexpr double kUnchanged = 256.0;

// A range counts as found only when both strips carry its flag, because every value in it is
// interpolated from one strip to the other.
bool both(const tagRUZE_DATA& d, std::uint16_t flag) {
    return (d.first_strip.flags & flag) && (d.second_strip.flags & flag);
}

// The gain at x between points (p_k, g_k) whose positions rise; `stop` gets the index the walk
// stopped at.
template <class Point>
double lookup(const Point* pts, std::int32_t count, double x, std::int32_t* stop = nullptr) {
    // Before the first point the first gain holds and after the last point the last gain holds;
    // there is no extrapolation.
    for (std::int32_t k = 0; k < count; ++k) {
        const double pk = pts[k].position;
        if (x == pk) {
            if (stop) *stop = k;
            return pts[k].gain;
        }
        if (x < pk) {
            if (stop) *stop = k;
            if (k == 0) return pts[0].gain;
            const double pj = pts[k - 1].position;
            if (pk <= pj) return pts[k - 1].gain;
            // Each neighbour's gain is weighed by the distance to the other one. With points (10,
            // 256) and (20, 300), x = 15 gives (5 × 300 + 5 × 256) / 10 = 278.
            return ((x - pj) * pts[k].gain + (pk - x) * pts[k - 1].gain) / (pk - pj);
        }
    }
    // An empty list stores -1 here and yields the unchanged gain below, without reading pts.
    if (stop) *stop = count - 1;
    return count > 0 ? pts[count - 1].gain : kUnchanged;
}

// Points placed between the strips' lists: P + (Q − P) × t.
template <class Point>
void placePoints(const std::vector<Point>& a, const std::vector<Point>& b, std::int32_t count, double t,
                 std::vector<tagCENTER_SUM_TABLE>& out) {
    // Points are paired by index, so the count is cut to the shorter list and neither is read past
    // its end.
    count = std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(std::min(a.size(), b.size())));
    out.resize(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) {
        const Point& p = a[std::size_t(k)];
        const Point& q = b[std::size_t(k)];
        // t may lie outside 0 to 1 for lines beyond the strips' midpoints, and the points are then
        // extrapolated: positions 10 and 20 with t = -0.5 give 5.
        out[std::size_t(k)] = {p.position + (q.position - p.position) * t, p.gain + (q.gain - p.gain) * t, 0};
    }
}

// Way 2: a strip value at line y, in integers.
std::int32_t placeAt(const tagRUZE_DATA& d, std::int32_t A, std::int32_t B, std::int64_t y) {
    const std::int64_t m1 = d.first_strip.midpoint, m2 = d.second_strip.midpoint;
    // Equal midpoints would divide by zero, so the first strip's value stands for every line.
    if (m1 == m2) return A;
    return static_cast<std::int32_t>(A + (std::int64_t{B - A} * (y - m1)) / (m2 - m1));
}
// The same fraction as in placeAt, but not rounded. It is 0 at the first strip's midpoint and 1 at
// the second's; equal midpoints again choose the first strip.
double tAt(const tagRUZE_DATA& d, std::int64_t y) {
    const double m1 = d.first_strip.midpoint, m2 = d.second_strip.midpoint;
    return m1 == m2 ? 0.0 : (static_cast<double>(y) - m1) / (m2 - m1);
}

// Writes columns from to to, both included, cut to the line's size. Gains under 256 are raised to
// 256, so way 2 never darkens. Columns outside the range keep their old value, which is why
// callers fill the line with kUnchanged beforehand.
void fillColumns(std::vector<double>& line, std::int32_t from, std::int32_t to,
                 const std::vector<tagCENTER_SUM_TABLE>& pts) {
    const auto n = static_cast<std::int32_t>(line.size());
    const auto count = static_cast<std::int32_t>(pts.size());
    for (std::int32_t x = std::max(from, 0); x <= to && x < n; ++x)
        line[std::size_t(x)] = std::max(lookup(pts.data(), count, x), kUnchanged);
}

// Scratch for the way 2 builders, one per thread. placePoints refills it before each fillColumns,
// so nothing in it may be relied on after that; it lives on only to reuse its memory.
thread_local std::vector<tagCENTER_SUM_TABLE> placed;

}  // namespace

// Builds way 2's gutter gains for table line y. Tables 0 and 2 hold the first half for strips 1
// and 2, tables 1 and 3 the second half. The bounds used are handed back so that the caller can
// blend just those columns.
void CalcCenterCorrectionTable_X(tagRUZE_DATA& d, std::vector<double>& line, std::int64_t y, std::int32_t width,
                                 std::int32_t* gutterStart, std::int32_t* gutterEnd) {
    const tagRUZE_ANALYZE_INFO& P1 = d.first_strip;
    const tagRUZE_ANALYZE_INFO& P2 = d.second_strip;
    const std::int32_t last = std::max(width - 1, 0);
    // Far from the strips the extrapolated bounds can leave the page, so each one is clamped to a
    // valid column.
    const std::int32_t a = std::clamp(placeAt(d, P1.gutterStart, P2.gutterStart, y), 0, last);
    const std::int32_t c = std::clamp(placeAt(d, P1.centre, P2.centre, y), 0, last);
    const std::int32_t b = std::clamp(placeAt(d, P1.gutterEnd, P2.gutterEnd, y), 0, last);
    const double t = tAt(d, y);
    placePoints(d.centre_sum_tables[0], d.centre_sum_tables[2], P1.firstHalf, t, placed);
    fillColumns(line, a, c, placed);
    placePoints(d.centre_sum_tables[1], d.centre_sum_tables[3], P1.secondHalf, t, placed);
    // Both halves include the centre column c, and the second half, written last, decides its
    // gain.
    fillColumns(line, c, b, placed);
    if (gutterStart) *gutterStart = a;
    if (gutterEnd) *gutterEnd = b;
}

// Builds way 2's edge gains for table line y, from column 0 to the left end and from the right
// start to the last column. A side not found in both strips leaves its columns and its output
// untouched, so the caller must have set those outputs first.
void CalcEdgeCorrectionTable_X(tagRUZE_DATA& d, std::vector<double>& line, std::int64_t y, std::int32_t width,
                               std::int32_t* leftEnd, std::int32_t* rightStart) {
    const tagRUZE_ANALYZE_INFO& P1 = d.first_strip;
    const tagRUZE_ANALYZE_INFO& P2 = d.second_strip;
    const std::int32_t last = std::max(width - 1, 0);
    const double t = tAt(d, y);
    if (both(d, kFoundLeftEdge)) {
        const std::int32_t e = std::clamp(placeAt(d, P1.leftEnd, P2.leftEnd, y), 0, last);
        placePoints(d.edge_sum_tables[0], d.edge_sum_tables[2], P1.leftLength, t, placed);
        fillColumns(line, 0, e, placed);
        if (leftEnd) *leftEnd = e;
    }
    if (both(d, kFoundRightEdge)) {
        const std::int32_t s = std::clamp(placeAt(d, P1.rightStart, P2.rightStart, y), 0, last);
        placePoints(d.edge_sum_tables[1], d.edge_sum_tables[3], P1.rightLength, t, placed);
        fillColumns(line, s, last, placed);
        if (rightStart) *rightStart = s;
    }
}

namespace {

// Way 3: per column x, the points of the two strips weighed by the column's weight, looked up at
// line y.
template <class Point>
double columnGain(const std::vector<Point>& a, const std::vector<Point>& b, std::int32_t count, double w, double y,
                  std::int32_t* stop, double* stopPosition, bool nonPositiveUnchanged) {
    // As in placePoints, points are paired by index up to the shorter list. The weighed points are
    // worked out one at a time during the walk, since every column has its own weight and a stored
    // list would serve one column only.
    count = std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(std::min(a.size(), b.size())));
    auto pos = [&](std::int32_t k) {
        return a[std::size_t(k)].position + (b[std::size_t(k)].position - a[std::size_t(k)].position) * w;
    };
    auto gain = [&](std::int32_t k) {
        const double g = a[std::size_t(k)].gain + (b[std::size_t(k)].gain - a[std::size_t(k)].gain) * w;
        // With nonPositiveUnchanged set, a weighed gain of zero or less counts as 256, so such a
        // point cannot turn a pixel black or take part in the interpolation with its own value.
        return nonPositiveUnchanged && g <= 0 ? kUnchanged : g;
    };
    std::int32_t k = 0;
    double g = kUnchanged;
    // The same walk as in lookup, on weighed points: the first gain before the first point, linear
    // between neighbours.
    for (; k < count; ++k) {
        const double pk = pos(k);
        if (y == pk) {
            g = gain(k);
            break;
        }
        if (y < pk) {
            if (k == 0)
                g = gain(0);
            else {
                const double pj = pos(k - 1);
                g = pk <= pj ? gain(k - 1) : ((y - pj) * gain(k) + (pk - y) * gain(k - 1)) / (pk - pj);
            }
            break;
        }
    }
    // Past the last point its gain holds, and k steps back onto that point so that the stop index
    // and position stay valid. With no points k stays 0, the gain stays 256 and the position is 0.
    if (k == count && count > 0) g = gain(--k);
    if (stop) *stop = k;
    if (stopPosition) *stopPosition = count > 0 ? pos(std::max(k, 0)) : 0;
    return g;
}

}  // namespace

// Way 3's left range at table line y. Each column weighs the two strips' points by its own entry
// in slant_weight_table and looks the result up at y, so the gains follow the slant. Results under
// 256 are raised to 256.
void CalcEdgeLCorrectionTable_Y(tagRUZE_DATA& d, std::vector<double>& line, std::int64_t y, std::int32_t width) {
    const auto n =
        std::min<std::int32_t>(width, static_cast<std::int32_t>(std::min(line.size(), d.slant_weight_table.size())));
    for (std::int32_t x = 0; x < n; ++x)
        line[std::size_t(x)] =
            std::max(columnGain(d.edge_sum_tables[0], d.edge_sum_tables[2], d.first_strip.leftLength,
                                d.slant_weight_table[std::size_t(x)], double(y), nullptr, nullptr, false),
                     kUnchanged);
}

// The right range works like the left one, with tables 1 and 3 and the right length.
void CalcEdgeRCorrectionTable_Y(tagRUZE_DATA& d, std::vector<double>& line, std::int64_t y, std::int32_t width) {
    const auto n =
        std::min<std::int32_t>(width, static_cast<std::int32_t>(std::min(line.size(), d.slant_weight_table.size())));
    for (std::int32_t x = 0; x < n; ++x)
        line[std::size_t(x)] =
            std::max(columnGain(d.edge_sum_tables[1], d.edge_sum_tables[3], d.first_strip.rightLength,
                                d.slant_weight_table[std::size_t(x)], double(y), nullptr, nullptr, false),
                     kUnchanged);
}

// Way 3's gutter range at table line y. Unlike the edge builders it can keep gains under 256, but
// only within the light range.
void CalcCenterCorrectionTable_Y(tagRUZE_DATA& d, std::vector<double>& line, std::int64_t y, std::int32_t width) {
    const auto n = std::min<std::int32_t>(
        width, static_cast<std::int32_t>(
                   std::min({line.size(), d.slant_weight_table.size(), d.centre_position_table.size()})));
    const tagRUZE_ANALYZE_INFO& P1 = d.first_strip;
    const tagRUZE_ANALYZE_INFO& P2 = d.second_strip;
    // An upper bound of 0 is how wayThreeBounds says that there is no light range, so it switches
    // darkening off.
    const bool darkens = d.light_bounds[1] != 0 && y >= d.light_bounds[0] && y <= d.light_bounds[1];
    for (std::int32_t x = 0; x < n; ++x) {
        const double w = d.slant_weight_table[std::size_t(x)];
        // The centre line lies at another height in each column, so the half is chosen per column.
        // A line exactly on the centre still belongs to the first half.
        const bool second = d.centre_position_table[std::size_t(x)] < y;
        double at = 0;
        double g = second ? columnGain(d.centre_sum_tables[1], d.centre_sum_tables[3], P1.secondHalf, w, double(y),
                                       nullptr, &at, true)
                          : columnGain(d.centre_sum_tables[0], d.centre_sum_tables[2], P1.firstHalf, w, double(y),
                                       nullptr, &at, true);
        // A darkening gain stays only if the line is within the light bounds and the point where
        // the walk stopped lies in this column's light range; otherwise the column is left
        // unchanged. The range is weighed like the points: starts of 40 and 60 with w = 0.25 give
        // 45.
        if (g < kUnchanged) {
            const double ls = P1.lightStart + (P2.lightStart - P1.lightStart) * w;
            const double le = P1.lightEnd + (P2.lightEnd - P1.lightEnd) * w;
            if (!(darkens && at >= ls && at <= le)) g = kUnchanged;
        }
        line[std::size_t(x)] = g;
    }
}

namespace {

// Advances by one scan position; true when a new table entry was entered.
bool step(TableMapping& m) {
    // P is the scan position, Plo and Phi are the positions of the entries lo and hi, and entries
    // lie D apart. Afterwards P is below Phi again, so P - Plo is the weight of hi out of D. With
    // S = 2, D = 5, P = 4 and Phi = 5, P becomes 6, Plo 5 and Phi 10, which gives hi a weight of
    // 1/5.
    m.P += m.S;
    bool entered = false;
    // A loop and not a single test, since a step S larger than D can pass several entries. D must
    // be above 0 or it would not end.
    while (m.Phi <= m.P) {
        m.lo = m.hi;
        ++m.hi;
        m.Plo = m.Phi;
        m.Phi += m.D;
        entered = true;
    }
    return entered;
}

// G2 over from … to: G0 at the lower analysis line, blended toward G1 by w of D.
void blend(std::vector<double>& G2, const std::vector<double>& G0, const std::vector<double>& G1, std::int32_t from,
           std::int32_t to, std::int64_t w, std::int64_t D) {
    // Only the given columns, cut to the shortest line, are written, so several ranges can be
    // blended into the same G2.
    const auto n = static_cast<std::int32_t>(std::min({G0.size(), G1.size(), G2.size()}));
    from = std::max(from, 0), to = std::min(to, n - 1);
    // Right on the lower table line G0 is copied exactly, without rounding and without reading G1.
    if (w == 0) {
        for (std::int32_t x = from; x <= to; ++x) G2[std::size_t(x)] = G0[std::size_t(x)];
        return;
    }
    // With D = 5 and w = 1, gains of 300 and 260 blend to (4 × 300 + 1 × 260) / 5 = 292.
    const double a = static_cast<double>(D - w), b = static_cast<double>(w), dd = static_cast<double>(D);
    for (std::int32_t x = from; x <= to; ++x)
        G2[std::size_t(x)] = (a * G0[std::size_t(x)] + b * G1[std::size_t(x)]) / dd;
}

// What one call needs to correct its lines. The references must outlive it. width counts analysis
// columns, whereas band.width counts scan columns.
struct LineContext {
    const tagRUZE_IMAGE_INFO& image;
    const tagRUZE_IMAGE_INFO& band;
    const SampleCorrector& k;
    double resolution;
    std::int32_t width;
};

// One pixel's samples times the gain g, in linear light; `fast` for 8-bit samples through a
// 256-entry table of bytes.
struct PixelGain {
    const SampleCorrector& k;
    std::uint32_t samples, depth;
    bool fast;
    // Set only when fast is true, and null otherwise.
    const std::uint16_t* inverse[3];
    const std::uint8_t* tone[3];

    // The pointer arrays have room for three samples, so the caller must have checked the sample
    // count. The fast path needs byte samples, a byte tone table and 256 entries in both tables,
    // because it indexes them without any scaling.
    PixelGain(const SampleCorrector& corrector, std::uint32_t s, std::uint32_t d)
        : k(corrector), samples(s), depth(d),
          fast(d == 8 && corrector.toneBytes == 1 && corrector.toneEntries == 256 && corrector.inv.entries == 256),
          inverse{}, tone{} {
        for (std::uint32_t i = 0; i < samples && fast; ++i) {
            const std::uint32_t ch = samples == 1 ? 0 : i;
            inverse[i] = k.inv.channel(ch);
            tone[i] = k.tone + std::size_t{ch} * 256;
        }
    }
    void operator()(std::uint8_t* p, double g) const {
        if (fast) {
            // The inverse and the table indexed directly.
            for (std::uint32_t s = 0; s < samples; ++s) {
                // The shift takes out the gain's scale of 256, and the cap stops bright samples
                // from wrapping around. A linear value of 30000 with gain 320 gives 37500 and tone
                // entry 146; 40000 with gain 512 gives 80000, which is cut to 65535 and entry 255.
                const auto v = std::min<std::uint64_t>(static_cast<std::uint64_t>(inverse[s][p[s]] * g) >> 8, 65535);
                p[s] = tone[s][v >> 8];
            }
            return;
        }
        for (std::uint32_t s = 0; s < samples; ++s) {
            const std::uint32_t ch = samples == 1 ? 0 : s;
            const std::uint16_t* inv = k.inv.channel(ch);
            if (depth == 8) {
                const double linear = linearOf8(k.inv, inv, p[s]);
                const auto v = std::min<std::uint64_t>(static_cast<std::uint64_t>(linear * g) >> 8, 65535);
                // encode's result is reduced to its upper byte for an 8-bit sample.
                p[s] = static_cast<std::uint8_t>(k.encode(static_cast<std::uint32_t>(v), ch) >> 8);
            } else {
                std::uint16_t raw;
                // Copied through memcpy because p is a byte pointer that need not be aligned for
                // 16-bit access.
                std::memcpy(&raw, p + 2 * s, 2);
                const double linear = linearOf16(k.inv, inv, raw);
                const auto v = std::min<std::uint64_t>(static_cast<std::uint64_t>(linear * g) >> 8, 65535);
                raw = static_cast<std::uint16_t>(k.encode(static_cast<std::uint32_t>(v), ch));
                std::memcpy(p + 2 * s, &raw, 2);
            }
        }
    }
};

// Colour pixels of 8-bit samples through 256-entry byte tables: the common scan, unrolled.
struct RgbByteGain {
    // Valid only for a PixelGain whose fast is true and which has three samples, as the table
    // pointers are used unchecked. It holds a reference, so that PixelGain must outlive it.
    const PixelGain& k;
    void operator()(std::uint8_t* p, double g) const {
        const auto a = std::min<std::uint64_t>(static_cast<std::uint64_t>(k.inverse[0][p[0]] * g) >> 8, 65535);
        const auto b = std::min<std::uint64_t>(static_cast<std::uint64_t>(k.inverse[1][p[1]] * g) >> 8, 65535);
        const auto c = std::min<std::uint64_t>(static_cast<std::uint64_t>(k.inverse[2][p[2]] * g) >> 8, 65535);
        p[0] = k.tone[0][a >> 8], p[1] = k.tone[1][b >> 8], p[2] = k.tone[2][c >> 8];
    }
};

// The columns between two table entries go as one run: a run between two entries of 1.0 is
// passed over without a look at its pixels.
template <class Apply>
void gainRuns(const std::vector<double>& G2, std::uint8_t* line, const LineContext& c, const Apply& apply) {
    TableMapping m;
    // The column mapping starts again at column 0 for every line; unlike the line mapping it isn't
    // kept in the context.
    MapToTableResolution(c.resolution, c.image.resolution_x, 0, m);
    const std::size_t pixelBytes = std::size_t{c.band.samples} * c.band.depth / 8;
    // Scan columns that map past the end of the table reuse its last entry.
    const std::int64_t last = std::max<std::int64_t>(std::min<std::int64_t>(c.width, std::int64_t(G2.size())) - 1, 0);
    const double D = static_cast<double>(m.D);
    const std::int64_t width = c.band.width;
    for (std::int64_t x = 0; x < width;) {
        const double lo = G2[std::size_t(std::min(m.lo, last))], hi = G2[std::size_t(std::min(m.hi, last))];
        const bool unchanged = lo == kUnchanged && hi == kUnchanged;
        std::uint8_t* p = line + std::size_t(x) * pixelBytes;
        std::int64_t w = m.P - m.Plo;
        // The columns before the mapping enters the next entry (at least this one).
        do {
            if (!unchanged) {
                const double g = w == 0 ? lo : ((D - double(w)) * lo + double(w) * hi) / D;
                // A gain of exactly 256 is skipped, because even then a trip through the inverse
                // and the tone table could change the sample.
                if (g != kUnchanged) apply(p, g);
            }
            ++x, p += pixelBytes, w += m.S, m.P += m.S;
        } while (x < width && m.P < m.Phi);
        // Moves on to the next entry as step does, but without adding S, since the run above has
        // already advanced P.
        while (m.Phi <= m.P) {
            m.lo = m.hi;
            ++m.hi;
            m.Plo = m.Phi;
            m.Phi += m.D;
        }
    }
}

// Multiplies one scan line by G2, read across the scan columns.
void ApplySlantedLine(const std::vector<double>& G2, std::uint8_t* line, const LineContext& c) {
    // Other sample layouts stay as they were copied. This test must come before PixelGain is
    // built, which has room for three samples.
    if ((c.band.samples != 1 && c.band.samples != 3) || (c.band.depth != 8 && c.band.depth != 16)) return;
    const PixelGain apply(c.k, c.band.samples, c.band.depth);
    if (apply.fast && c.band.samples == 3)
        gainRuns(G2, line, c, RgbByteGain{apply});
    else
        gainRuns(G2, line, c, apply);
}

// The straight line through (m1, A) and (m2, B) read at x, with the fraction dropped. With A =
// 100, B = 120 and midpoints 200 and 600, x = 0 gives 90 and x = 799 gives 129.
std::int32_t extend(double A, double B, double m1, double m2, double x) {
    return static_cast<std::int32_t>(m1 == m2 ? A : A + (B - A) * (x - m1) / (m2 - m1));
}

// Way 3's line bounds of each range and of the darkening beside the gutter, from the strips.
void wayThreeBounds(tagRUZE_DATA& d, const tagRUZE_PARAMETER& p) {
    const tagRUZE_ANALYZE_INFO& P1 = d.first_strip;
    const tagRUZE_ANALYZE_INFO& P2 = d.second_strip;
    const double m1 = P1.midpoint, m2 = P2.midpoint, x0 = 0, x1 = std::max(d.width - 1, 0);
    // A slanted boundary is a straight line, so its extremes over the page lie at the first and
    // last columns. Taking the outer of the two values makes each range cover every column.
    auto at0 = [&](double A, double B) { return extend(A, B, m1, m2, x0); };
    auto at1 = [&](double A, double B) { return extend(A, B, m1, m2, x1); };
    const std::int32_t last = std::max(d.height - 1, 0);
    std::int32_t* b = d.slant_bounds;
    b[0] = b[1] = b[2] = b[3] = 0;
    if (both(d, kFoundLeftEdge)) b[0] = std::max(at0(P1.leftEnd, P2.leftEnd), at1(P1.leftEnd, P2.leftEnd));
    if (both(d, kFoundGutter)) {
        b[1] = std::min(at0(P1.gutterStart, P2.gutterStart), at1(P1.gutterStart, P2.gutterStart));
        b[2] = std::max(at0(P1.gutterEnd, P2.gutterEnd), at1(P1.gutterEnd, P2.gutterEnd));
    }
    if (both(d, kFoundRightEdge)) b[3] = std::min(at0(P1.rightStart, P2.rightStart), at1(P1.rightStart, P2.rightStart));
    for (int i = 0; i < 4; ++i) b[i] = std::clamp(b[i], 0, last);
    d.light_bounds[0] = d.light_bounds[1] = 0;
    // Bounds left at 0 tell CalcCenterCorrectionTable_Y not to darken.
    if (!both(d, kFoundLight)) return;
    const GainTable* tables[2] = {&d.row_left_table, &d.row_right_table};
    const tagRUZE_ANALYZE_INFO* strips[2] = {&P1, &P2};
    double darkened[2];
    for (int k = 0; k < 2; ++k) {
        const GainTable& T = *tables[k];
        const tagRUZE_ANALYZE_INFO& P = *strips[k];
        // Also false outside the table, so the walks below end at its limits.
        auto below = [&](std::int32_t i) { return i >= 0 && std::size_t(i) < T.size() && T[std::size_t(i)] < 256; };
        std::int32_t i;
        if (p.lightArea[1] == 0) {
            for (i = P.lightEnd; i < P.centre && below(i); ++i) {
            }
            darkened[k] = std::max(i - 1, P.lightEnd);
        } else {
            for (i = P.lightStart; i > P.centre && below(i); --i) {
            }
            // The same walk mirrored, for a light range on the far side of the centre.
            darkened[k] = std::min(i + 1, P.lightStart);
        }
    }
    if (p.lightArea[1] == 0) {
        d.light_bounds[0] = std::min(at0(P1.lightStart, P2.lightStart), at1(P1.lightStart, P2.lightStart));
        // The darkening must not run past the gutter's centre, so the value at each side of the
        // page is limited by one strip's centre: the first strip's at column 0, the second's at
        // the last column.
        d.light_bounds[1] = std::max(std::min(at0(darkened[0], darkened[1]), P1.centre),
                                     std::min(at1(darkened[0], darkened[1]), P2.centre));
    } else {
        d.light_bounds[0] = std::min(std::max(at0(darkened[0], darkened[1]), P1.centre),
                                     std::max(at1(darkened[0], darkened[1]), P2.centre));
        d.light_bounds[1] = std::max(at0(P1.lightEnd, P2.lightEnd), at1(P1.lightEnd, P2.lightEnd));
    }
}

// The gain tables of a slanted pass at the page's width (kept between bands).
std::int32_t sizeSlantGainTables(tagRUZE_DATA& d) {
    // A table that already has the right size is left alone, since it holds gains from the
    // previous band that the next lines still need. Way 2 doesn't use the range pairs, so they are
    // sized for way 3 only.
    const auto W = static_cast<std::size_t>(std::max(d.width, 0));
    try {
        for (auto& t : d.slant_gain_tables)
            if (t.size() != W) t.assign(W, kUnchanged);
        if (d.way == 3)
            for (auto& pair : d.range_gain_lines)
                for (auto& t : pair)
                    if (t.size() != W) t.assign(W, kUnchanged);
    } catch (const std::bad_alloc&) {
        return kRuZENoMemory;
    }
    return 0;
}

// One band of a slanted correction: where it lies, what the strips found, and where it goes.
struct SlantBand {
    // The only part that outlives the call: what the correctors change here is where the next band
    // goes on.
    tagRUZE_DATA& d;
    const tagRUZE_IMAGE_INFO& image;
    const tagRUZE_IMAGE_INFO& band;
    const tagRUZE_PARAMETER& parameter;
    std::uint8_t* out;
    const LineContext& lc;
    bool first;
    bool gutter, lefts, rights;
};

// Column way: at a new table line the upper tables become the lower ones and the upper ones are
// built again, with the bounds between the ranges.
void rebuildColumnWayTables(const SlantBand& b) {
    tagRUZE_DATA& d = b.d;
    std::vector<double>& G0 = d.slant_gain_tables[0];
    std::vector<double>& G1 = d.slant_gain_tables[1];
    std::vector<double>& G2 = d.slant_gain_tables[2];
    const TableMapping& m = d.line_map;
    // The old upper line becomes the lower one, so just one new line has to be built. The swap
    // exchanges the contents; G0 and G1 still name slots 0 and 1.
    G0.swap(G1);
    // The builders and blend write only within their ranges, and these move with the table line.
    // Without the refill, columns that drop out of a range would keep old gains.
    std::fill(G1.begin(), G1.end(), kUnchanged);
    std::fill(G2.begin(), G2.end(), kUnchanged);
    if (b.gutter) {
        // Entries 0 and 1 hold the gutter's start at the lower and upper table line, entries 2 and
        // 3 its end. The upper values move down before new ones are computed.
        d.centre_range[0] = d.centre_range[1], d.centre_range[2] = d.centre_range[3];
        CalcCenterCorrectionTable_X(d, G1, m.hi, d.width, &d.centre_range[1], &d.centre_range[3]);
        // The blended range must cover the gutter at both table lines: starts of 400 and 396 give
        // 396, and ends of 450 and 447 give 450.
        d.slant_bounds[1] = std::min(d.centre_range[0], d.centre_range[1]);
        d.slant_bounds[2] = std::max(d.centre_range[2], d.centre_range[3]);
    }
    if (b.lefts || b.rights) {
        d.edge_range[0] = d.edge_range[1], d.edge_range[2] = d.edge_range[3];
        CalcEdgeCorrectionTable_X(d, G1, m.hi, d.width, &d.edge_range[1], &d.edge_range[3]);
        // For the edges the wider range means the larger left end and the smaller right start.
        d.slant_bounds[0] = std::max(d.edge_range[0], d.edge_range[1]);
        d.slant_bounds[3] = std::min(d.edge_range[2], d.edge_range[3]);
    }
    d.recalc_tables = 0;
}

// Column way (way 2): each line blends the tables of the table lines around it per range.
void correctColumnWayBand(const SlantBand& b) {
    tagRUZE_DATA& d = b.d;
    std::vector<double>& G0 = d.slant_gain_tables[0];
    std::vector<double>& G1 = d.slant_gain_tables[1];
    std::vector<double>& G2 = d.slant_gain_tables[2];
    TableMapping& m = d.line_map;
    if (b.first) {
        // Makes the first line go through rebuildColumnWayTables. A later band skips this block
        // and takes up the mapping and the flag where the previous band left them.
        d.recalc_tables = 1;
        MapToTableResolution(d.resolution, b.image.resolution_y, b.band.firstLine, m);
        std::fill(G1.begin(), G1.end(), kUnchanged);
        std::fill(G2.begin(), G2.end(), kUnchanged);
        if (b.gutter) {
            // The lower line is built into G1, not G0, because the rebuild at the first line swaps
            // them before it builds the upper line.
            CalcCenterCorrectionTable_X(d, G1, m.lo, d.width, &d.centre_range[1], &d.centre_range[3]);
            d.centre_range[0] = d.centre_range[1], d.centre_range[2] = d.centre_range[3];
        }
        // Starting values for a side that was not found, as CalcEdgeCorrectionTable_X doesn't
        // write its output.
        d.edge_range[1] = 0, d.edge_range[3] = d.width - 1;
        if (b.lefts || b.rights) {
            CalcEdgeCorrectionTable_X(d, G1, m.lo, d.width, &d.edge_range[1], &d.edge_range[3]);
            d.edge_range[0] = d.edge_range[1], d.edge_range[2] = d.edge_range[3];
        }
    }
    for (std::uint32_t y = 0; y < b.band.height; ++y) {
        const std::int64_t w = m.P - m.Plo;
        if (d.recalc_tables) rebuildColumnWayTables(b);
        // The ranges may overlap without harm: all three blend the same G0 and G1, so a shared
        // column gets the same gain from each.
        if (b.lefts) blend(G2, G0, G1, 0, d.slant_bounds[0], w, m.D);
        if (b.gutter) blend(G2, G0, G1, d.slant_bounds[1], d.slant_bounds[2], w, m.D);
        if (b.rights) blend(G2, G0, G1, d.slant_bounds[3], d.width - 1, w, m.D);
        // The mapping moves after the blends, which need this line's w. A new entry is only
        // flagged here, so the rebuild waits for the next line, even if that one opens the next
        // band.
        if (step(m)) d.recalc_tables = 1;
        ApplySlantedLine(G2, b.out + std::size_t{y} * b.band.lineBytes, b.lc);
    }
}

// Row way (way 3): each range the line lies in blends its own pair of table lines.
void correctRowWayBand(const SlantBand& b) {
    tagRUZE_DATA& d = b.d;
    std::vector<double>& G2 = d.slant_gain_tables[2];
    TableMapping& m = d.line_map;
    if (b.first) {
        wayThreeBounds(d, b.parameter);
        d.recalc_tables = 1;
        MapToTableResolution(d.resolution, b.image.resolution_y, b.band.firstLine, m);
        // No table line has a negative number, so -1 makes each range build both its lines on
        // first use.
        for (int r = 0; r < 3; ++r) d.range_built_line[r] = d.range_built_upper[r] = -1;
    }
    using Builder = void (*)(tagRUZE_DATA&, std::vector<double>&, std::int64_t, std::int32_t);
    // The order left, gutter, right must match that of in and of the range arrays, as r indexes
    // them all.
    const Builder builders[3] = {CalcEdgeLCorrectionTable_Y, CalcCenterCorrectionTable_Y, CalcEdgeRCorrectionTable_Y};
    for (std::uint32_t y = 0; y < b.band.height; ++y) {
        const std::int64_t lo = m.lo, hi = m.hi, w = m.P - m.Plo;
        // Membership is judged by the lower table line alone, and a line can lie in more than one
        // range.
        const bool in[3] = {b.lefts && lo <= d.slant_bounds[0],
                            b.gutter && d.slant_bounds[1] <= lo && lo <= d.slant_bounds[2],
                            b.rights && lo >= d.slant_bounds[3]};
        for (int r = 0; r < 3; ++r) {
            if (!in[r]) continue;
            std::vector<double>* pair = d.range_gain_lines[r];
            // Each range keeps its own pair: where ranges overlap, one range's lines must not
            // stand in for another's.
            if (d.range_built_line[r] != lo || d.range_built_upper[r] != hi) {
                if (d.range_built_line[r] >= 0 && d.range_built_upper[r] == lo)
                    pair[0].swap(pair[1]);
                else
                    builders[r](d, pair[0], lo, d.width);
                builders[r](d, pair[1], hi, d.width);
                d.range_built_line[r] = lo, d.range_built_upper[r] = hi;
            }
            // The blend covers the full width, so nothing from another range or line stays in G2
            // and no refill is needed.
            blend(G2, pair[0], pair[1], 0, d.width - 1, w, m.D);
            // Applied inside the range loop: where two ranges overlap, the line is multiplied by
            // each range's gains in turn.
            ApplySlantedLine(G2, b.out + std::size_t{y} * b.band.lineBytes, b.lc);
        }
        step(m);
    }
    d.recalc_tables = 0;
}

}  // namespace

std::int32_t RuZE_Diagonal_Correction_07(const tagRUZE_IMAGE_INFO* image, void* destination, const void* source,
                                         const tagRUZE_IMAGE_INFO* band, const void* gamma,
                                         const tagRUZE_GAMMA_INFO* gammaInfo, tagRUZE_INFODATA* context) {
    if (!context) return kRuZEBadArgument;
    if (const std::int32_t r =
            CheckCorrectionArguments(*context, true, image, destination, source, band, gamma, gammaInfo);
        r != 0)
        return r;
    // The tone tables are indexed by sample, so there must be one channel for each sample of the
    // image.
    if (gammaInfo->channels != image->samples) return kRuZEBadToneTable;
    tagRUZE_DATA& d = context->data;
    // Gain lines continue from the previous band: a band from elsewhere would get wrong gains. A
    // band at line 0 starts a new pass (a scan stopped before its last band leaves state 5).
    if (context->state == kSlantedCorrection && band->firstLine != 0 && band->firstLine != d.next_band_line)
        return kRuZEOutOfOrder;
    if (const std::int32_t r = cachedInverse(context->tone, gamma, *gammaInfo); r != 0) return r;
    // Must be read before the state changes below. A first band sets up the mapping and the gain
    // lines afresh.
    const bool first = context->state == kAnalysed || band->firstLine == 0;
    if (const std::int32_t r = sizeSlantGainTables(d); r != 0) return r;
    // The error returns all come before this copy, so a failed call doesn't reach it. From here on
    // the correctors read and write the destination only.
    CopyBand(*band, destination, source);
    const SampleCorrector k{context->tone.inverse, static_cast<const std::uint8_t*>(gamma), toneBytes(*gammaInfo),
                            gammaInfo->size};
    const LineContext lc{*image, *band, k, d.resolution, d.width};
    const SlantBand b{d,
                      *image,
                      *band,
                      context->parameter,
                      static_cast<std::uint8_t*>(destination),
                      lc,
                      first,
                      both(d, kFoundGutter),
                      both(d, kFoundLeftEdge),
                      both(d, kFoundRightEdge)};
    // With a way other than 2 or 3 the band stays a plain copy.
    if (d.way == 2)
        correctColumnWayBand(b);
    else if (d.way == 3)
        correctRowWayBand(b);
    // Added in 64 bits so that the sum cannot overflow; the order check of the next call compares
    // against it.
    d.next_band_line = std::int64_t{band->firstLine} + band->height;
    context->state = kSlantedCorrection;
    return kRuZESuccess;
}

}  // namespace ruze
